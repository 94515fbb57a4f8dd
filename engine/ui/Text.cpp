/*
 * Lays text out as glyph quads and draws them. layoutText decodes the string, splits it at
 * newlines, wraps each paragraph and then places the glyphs, in pixels from the rectangle's
 * top-left corner with y down. Text keeps its last layout and redoes it when an input changes,
 * while ui::drawText lays out on each call. Both end in ui::drawLayout, which converts to y-up
 * screen pixels for UiDraw::quad. A layout with a null atlas has nothing to draw, and both callers
 * test for that.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/data/TypeRegistry.h"
#include "engine/ui/Font.h"

namespace sb {

namespace {

// Kerning is counted between neighbours inside the string alone, so whoever joins two strings must
// add the pair at the seam, as append and widthWith do.
float measure(const FontAtlas& a, const std::u32string& s) {
    float w = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        w += a.glyph(s[i]).advance;
        if (i + 1 < s.size()) w += a.kerning(s[i], s[i + 1]);
    }
    return w;
}

bool isSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// Greedy word wrap of one paragraph; widths are added up as words are placed.
void wrapParagraph(const FontAtlas& a, const std::u32string& para, float width, bool wrap,
                   std::vector<std::u32string>& lines) {
    // Without wrapping the paragraph stays one line, however far it runs past the width.
    if (!wrap) {
        lines.push_back(para);
        return;
    }
    std::u32string line;
    float lineWidth = 0;
    auto append = [&](const std::u32string& piece) {
        if (piece.empty()) return;
        if (!line.empty()) lineWidth += a.kerning(line.back(), piece.front());
        lineWidth += measure(a, piece);
        line += piece;
    };
    auto widthWith = [&](const std::u32string& piece) {
        if (piece.empty()) return lineWidth;
        return lineWidth + (line.empty() ? 0 : a.kerning(line.back(), piece.front())) + measure(a, piece);
    };
    auto breakLine = [&] {
        lines.push_back(line);
        line.clear();
        lineWidth = 0;
    };
    size_t i = 0;
    while (i < para.size()) {
        // Each turn takes a run of blanks and the word after it: in "ab  cd", the second turn gets
        // two blanks and "cd".
        size_t spaceEnd = i;
        while (spaceEnd < para.size() && isSpace(para[spaceEnd])) ++spaceEnd;
        size_t wordEnd = spaceEnd;
        while (wordEnd < para.size() && !isSpace(para[wordEnd])) ++wordEnd;
        std::u32string spaces = para.substr(i, spaceEnd - i);
        std::u32string word = para.substr(spaceEnd, wordEnd - spaceEnd);
        i = wordEnd;
        if (word.empty()) {  // trailing blanks
            append(spaces);
            break;
        }
        // The line is closed before the blanks are added, so they vanish at the break instead of
        // indenting the next line.
        if (!line.empty() && widthWith(spaces + word) > width) breakLine();  // the word starts a new line
        // A line that is not empty here has already passed the width test above. On an empty line
        // the word goes in without its blanks, so a wrapped paragraph also loses its leading
        // indent.
        if (!line.empty() || measure(a, word) <= width) {
            append(line.empty() ? word : spaces + word);
            continue;
        }
        // Too long for a line of its own: break it between letters.
        for (char32_t c : word) {
            std::u32string letter(1, c);
            // The first letter on a line is accepted even when it is wider than the width, so no
            // empty lines are produced and the loop moves on.
            if (!line.empty() && widthWith(letter) > width) breakLine();
            append(letter);
        }
    }
    // This also runs for an empty paragraph, which is how a blank line in the text keeps its
    // height.
    lines.push_back(line);
}

}  // namespace

TextLayout layoutText(const std::string& utf8, int pixelSize, Vec2 size, TextAlignment alignment, bool wrap) {
    TextLayout out;
    const FontAtlas* a = Font::ui().atlas(pixelSize);
    if (!a || utf8.empty()) return out;
    out.atlas = a;
    std::u32string all = decodeUtf8(utf8);
    std::vector<std::u32string> lines;
    size_t start = 0;
    // The test includes the end position, so text that ends in a newline gets a last empty line:
    // "a" plus a newline makes two lines.
    while (start <= all.size()) {
        size_t nl = all.find(U'\n', start);
        std::u32string para = all.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
        if (!para.empty() && para.back() == U'\r') para.pop_back();
        wrapParagraph(*a, para, size.x, wrap, lines);
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }

    // Alignment values run across a row of three and then down: 5 gives column 2 and row 1, the
    // right edge at middle height.
    int column = int(alignment) % 3, row = int(alignment) / 3;
    float lineHeight = std::round(a->lineHeight());
    out.height = lineHeight * float(lines.size());
    // Text taller than the rectangle makes this negative for the middle and bottom rows, so the
    // block then starts above the top edge.
    float top = row == 0 ? 0 : row == 1 ? (size.y - out.height) * 0.5f : size.y - out.height;
    top = std::round(top);
    for (size_t li = 0; li < lines.size(); ++li) {
        std::u32string& s = lines[li];
        while (!s.empty() && isSpace(s.back())) s.pop_back();
        TextLayout::Line line;
        line.firstQuad = out.quads.size();
        // Measured after the trailing blanks are cut, so they do not push centred or right-aligned
        // text to the left.
        line.width = measure(*a, s);
        float x = column == 0 ? 0 : column == 1 ? (size.x - line.width) * 0.5f : size.x - line.width;
        x = std::round(x);
        // Rounding the ascent and the line height apart keeps baselines on whole pixels: with top
        // 0, ascent 15.4 and line height 20, the second line sits at 15 + 20 = 35.
        float baseline = top + std::round(a->ascent) + lineHeight * float(li);
        for (size_t i = 0; i < s.size(); ++i) {
            const Glyph& g = a->glyph(s[i]);
            // Blanks and glyphs with an empty box add no quad, yet the pen still advances past
            // them below. Quad indices therefore do not match character indices, and each line
            // records its own range of quads.
            if (!isSpace(s[i]) && g.offsetMax.x > g.offsetMin.x) {
                TextLayout::Quad q;
                q.min = {x + g.offsetMin.x, baseline + g.offsetMin.y};
                q.max = {x + g.offsetMax.x, baseline + g.offsetMax.y};
                q.uvMin = g.uvMin;
                q.uvMax = g.uvMax;
                q.codepoint = s[i];
                out.quads.push_back(q);
            }
            x += g.advance;
            if (i + 1 < s.size()) x += a->kerning(s[i], s[i + 1]);
        }
        line.quadCount = out.quads.size() - line.firstQuad;
        out.lines.push_back(line);
    }
    return out;
}

const TextLayout& Text::layout(float scale, Vec2 pixelSize) const {
    // The font size is rounded to whole pixels before the comparison, so a tiny change of scale
    // does not by itself force a new layout.
    int px = int(std::lround(fontSize * scale));
    // Labels rarely change: lay out again only when something that moves a glyph has.
    if (!cacheValid_ || cachedText_ != text || cachedPixels_ != px || cachedSize_ != pixelSize ||
        cachedAlignment_ != alignment || cachedWrap_ != wrap) {
        cached_ = layoutText(text, px, pixelSize, alignment, wrap);
        cachedText_ = text;
        cachedPixels_ = px;
        cachedSize_ = pixelSize;
        cachedAlignment_ = alignment;
        cachedWrap_ = wrap;
        // A missing font leaves the cache invalid, so the next call tries again. Empty text also
        // has a null atlas, but that result is final and may be kept.
        cacheValid_ = cached_.atlas != nullptr || text.empty();
    }
    return cached_;
}

void Text::drawUi(const UiDraw& draw, const Rect& screen) {
    if (text.empty()) return;
    const TextLayout& l = layout(draw.scale, screen.size());
    if (l.atlas) ui::drawLayout(draw, screen, l, drawnColor());
}

void Text::describe(TypeBuilder<Text>& t) {
    t.field("text", &Text::text);
    t.field("fontSize", &Text::fontSize).range(4, 256);
    t.field("alignment", &Text::alignment);
    t.field("wrap", &Text::wrap).tooltip("breaks lines between words at the rectangle's width");
    t.method("SetText", &Text::SetText);
    t.require("RectTransform");
}

static ComponentType<Text> registration("Text", "Graphic");

}  // namespace sb


namespace sb::ui {

void drawText(const UiDraw& draw, const Rect& screen, const std::string& text, float fontSize, Color color,
              TextAlignment alignment, bool wrap) {
    TextLayout l = layoutText(text, int(std::lround(fontSize * draw.scale)), screen.size(), alignment, wrap);
    if (l.atlas) drawLayout(draw, screen, l, color);
}

void drawLayout(const UiDraw& draw, const Rect& screen, const TextLayout& l, Color color) {
    Vec2 origin{screen.min.x, screen.max.y};
    for (auto& q : l.quads) {
        // Layout y grows downwards, so the quad's max.y gives the lower edge: with the rectangle's
        // top at 300, a quad from 4 to 16 covers screen y 284 to 296.
        Rect r{{origin.x + q.min.x, origin.y - q.max.y}, {origin.x + q.max.x, origin.y - q.min.y}};
        draw.quad(r, color, &l.atlas->texture(), q.uvMin, q.uvMax);
    }
}

}  // namespace sb::ui
