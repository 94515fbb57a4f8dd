#pragma once
// The UI's typeface: DejaVu Sans, found through fontconfig and baked with stb_truetype into one
// texture atlas per pixel size (Latin-1 with the Portuguese accents, typographic quotes and
// dashes). Text layout works on the metrics alone, so it needs no renderer.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace sb {

struct Glyph {
    Vec2 offsetMin{0}, offsetMax{0};  // box relative to the pen on the baseline, pixels, y down
    Vec2 uvMin{0}, uvMax{0};
    float advance = 0;
};

// One baked size.
class FontAtlas {
public:
    int pixelSize = 0;
    float ascent = 0, descent = 0, lineGap = 0;  // pixels; descent is negative
    float lineHeight() const { return ascent - descent + lineGap; }
    // The glyph of a code point; '?' for one the atlas lacks.
    const Glyph& glyph(char32_t c) const;
    float kerning(char32_t a, char32_t b) const;
    const Texture& texture() const { return texture_; }

private:
    friend class Font;
    Texture texture_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    Glyph missing_;
    const void* info_ = nullptr;  // the font's stbtt_fontinfo, for kerning
    float scale_ = 0;
    mutable std::unordered_map<uint64_t, float> kerning_;  // the font's tables are slow to search
};

class Font {
public:
    ~Font();
    // The UI font, loaded on first use; unavailable (with one error line) when fontconfig finds
    // no DejaVu Sans.
    static Font& ui();
    bool available() const { return info_ != nullptr; }
    const std::string& file() const { return file_; }
    // The atlas for a pixel size (clamped to 4..256), baked on first use; null if unavailable.
    const FontAtlas* atlas(int pixelSize);

    bool load(const std::string& file, std::string& error);

private:
    std::string file_;
    std::vector<unsigned char> data_;
    void* info_ = nullptr;
    std::map<int, std::unique_ptr<FontAtlas>> atlases_;
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view text);

}  // namespace sb
