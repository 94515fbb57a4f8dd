/*
 * Finds the UI typeface, bakes it into one texture per pixel size and decodes text into the code
 * points that glyphs are looked up by. Font::ui() tries to find and load the file once; atlas()
 * bakes a size on first request and returns the stored one afterwards. The atlases borrow the
 * font's stbtt_fontinfo, which in turn reads from data_, so load() replaces the bytes, the info
 * and the atlases together.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <fontconfig/fontconfig.h>
#include <stb_truetype.h>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace sb {

namespace {

// Code points baked into every atlas besides Latin-1.
constexpr char32_t kExtras[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2026, 0x20AC, 0x25B2, 0x25BC, 0xFFFD};

std::string findUiFontFile() {
    std::string found;
    if (!FcInit()) return found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:style=Book"));
    if (!pattern) return found;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* family = nullptr;
        FcChar8* file = nullptr;
        // fontconfig always answers with something; only the family asked for will do.
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            std::string(reinterpret_cast<char*>(family)) == "DejaVu Sans" &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            found = reinterpret_cast<char*>(file);
        // The file name belongs to match, so it has to be copied into found before this.
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

const Glyph& FontAtlas::glyph(char32_t c) const {
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return it->second;
    return missing_;
}

float FontAtlas::kerning(char32_t a, char32_t b) const {
    if (!info_) return 0;
    // The pair packs into one key with a in the upper 32 bits, so AV and VA are separate entries.
    uint64_t key = (uint64_t(a) << 32) | uint64_t(b);
    auto it = kerning_.find(key);
    if (it != kerning_.end()) return it->second;
    // Font units, scaled to this atlas's pixels. A pair without kerning is stored as 0, so it too
    // is searched only once.
    float k = scale_ * float(stbtt_GetCodepointKernAdvance(static_cast<const stbtt_fontinfo*>(info_), int(a), int(b)));
    kerning_.emplace(key, k);
    return k;
}

Font::~Font() { delete static_cast<stbtt_fontinfo*>(info_); }

Font& Font::ui() {
    static Font font;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt: after a failure, later calls return the empty font without
        // searching or logging again.
        tried = true;
        std::string file = findUiFontFile();
        std::string error;
        if (file.empty()) Log::error("ui: fontconfig finds no DejaVu Sans (package fonts-dejavu-core); text is not drawn");
        else if (!font.load(file, error)) Log::error("ui: " + error + "; text is not drawn");
    }
    return font;
}

bool Font::load(const std::string& file, std::string& error) {
    std::string bytes;
    if (auto e = files::read(file, bytes, files::kMaxMediaBytes); !e.empty()) {
        error = file + ": " + e;
        return false;
    }
    std::vector<unsigned char> data(bytes.begin(), bytes.end());
    // A new info is tried while the old one stays, so a file that fails leaves the loaded font and
    // its atlases usable.
    auto* info = new stbtt_fontinfo();
    if (data.empty() || !stbtt_InitFont(info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        delete info;
        error = file + ": not a font stb_truetype can read";
        return false;
    }
    delete static_cast<stbtt_fontinfo*>(info_);
    // The atlases point to the info just deleted, so they go too, and with them the pointers that
    // atlas() gave out.
    atlases_.clear();
    data_ = std::move(data);
    // stbtt_fontinfo points into the bytes; they moved, so initialise again on the kept copy.
    stbtt_InitFont(info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0));
    info_ = info;
    file_ = file;
    return true;
}

const FontAtlas* Font::atlas(int pixelSize) {
    if (!info_) return nullptr;
    // Clamped before the lookup, so sizes 1 and 4 share one atlas.
    pixelSize = std::clamp(pixelSize, 4, 256);
    if (auto it = atlases_.find(pixelSize); it != atlases_.end()) return it->second.get();

    auto* info = static_cast<stbtt_fontinfo*>(info_);
    std::vector<int> codepoints;
    for (int c = 32; c < 127; ++c) codepoints.push_back(c);
    for (int c = 160; c < 256; ++c) codepoints.push_back(c);
    for (char32_t c : kExtras) codepoints.push_back(int(c));

    std::vector<stbtt_packedchar> packed(codepoints.size());
    // The range points into codepoints and packed, so neither may be resized until packing is
    // done.
    stbtt_pack_range range{};
    range.font_size = float(pixelSize);
    range.array_of_unicode_codepoints = codepoints.data();
    range.num_chars = int(codepoints.size());
    range.chardata_for_range = packed.data();

    int side = 128;
    std::vector<unsigned char> bitmap;
    // The square doubles from 128 until all glyphs fit, and gives up after a failure at 4096. Each
    // try starts from a cleared bitmap.
    for (;; side *= 2) {
        bitmap.assign(size_t(side) * size_t(side), 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, bitmap.data(), side, side, 0, 1, nullptr)) return nullptr;
        int ok = stbtt_PackFontRanges(&pc, data_.data(), 0, &range, 1);
        stbtt_PackEnd(&pc);
        if (ok) break;
        if (side >= 4096) {
            Log::error("ui: glyphs of size " + std::to_string(pixelSize) + " do not fit an atlas");
            return nullptr;
        }
    }

    auto a = std::make_unique<FontAtlas>();
    a->pixelSize = pixelSize;
    // stb_truetype packs a positive font_size at this same pixel-height scale, so the line metrics
    // match the glyph boxes.
    float scale = stbtt_ScaleForPixelHeight(info, float(pixelSize));
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
    a->ascent = float(ascent) * scale;
    a->descent = float(descent) * scale;
    a->lineGap = float(gap) * scale;
    a->info_ = info;
    a->scale_ = scale;
    // White everywhere with the coverage in alpha alone, so a tint colours the text. Bitmap byte 2
    // lands in byte 11, the alpha of the third pixel.
    a->texture_.resize(side, side, Color(1, 1, 1, 0));
    auto& px = a->texture_.editPixels();
    for (size_t i = 0; i < bitmap.size(); ++i) px[i * 4 + 3] = bitmap[i];
    for (size_t i = 0; i < codepoints.size(); ++i) {
        const stbtt_packedchar& p = packed[i];
        Glyph g;
        g.offsetMin = {p.xoff, p.yoff};
        g.offsetMax = {p.xoff2, p.yoff2};
        g.uvMin = {float(p.x0) / float(side), float(p.y0) / float(side)};
        g.uvMax = {float(p.x1) / float(side), float(p.y1) / float(side)};
        g.advance = p.xadvance;
        a->glyphs_[char32_t(codepoints[i])] = g;
    }
    a->missing_ = a->glyphs_['?'];
    // The map holds only the owning pointer, so the atlas keeps this address when more sizes are
    // added.
    const FontAtlas* result = a.get();
    atlases_[pixelSize] = std::move(a);
    return result;
}

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // The lead byte's high bits give the number of continuation bytes; a stray continuation
        // byte or an invalid lead gives -1.
        int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        char32_t cp = 0;
        bool ok = extra > 0 && i + size_t(extra) < n;
        if (ok) {
            // Keeps the lead's payload bits: for C3 A9 that is 3, and the loop makes it (3 << 6) |
            // 0x29 = 0xE9.
            cp = c & (0x3F >> extra);
            for (int k = 1; k <= extra && ok; ++k) {
                unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
                ok = (cc >> 6) == 0x2;
                cp = (cp << 6) | (cc & 0x3F);
            }
            static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
            // Rejects overlong forms, surrogates and values past U+10FFFF: C0 80 decodes to 0,
            // below the two-byte minimum of 0x80.
            ok = ok && cp >= minimum[extra] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips one byte only, so a valid character right after a broken lead is still
            // decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

}  // namespace sb
