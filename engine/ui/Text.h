#pragma once
// A text label: UTF-8 text in DejaVu Sans at a size in canvas units, coloured, aligned in its
// rectangle and wrapped at its width.
#include <string>
#include <vector>

#include "engine/data/FieldTraits.h"
#include "engine/ui/Graphic.h"

namespace sb {

class FontAtlas;

enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};
SB_ENUM_NAMES(TextAlignment, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
              "LowerLeft", "LowerCenter", "LowerRight")

// Laid-out text: glyph boxes in pixels relative to the top-left of the box, y down.
struct TextLayout {
    struct Quad {
        Vec2 min{0}, max{0};
        Vec2 uvMin{0}, uvMax{0};
        char32_t codepoint = 0;
    };
    struct Line {
        size_t firstQuad = 0, quadCount = 0;
        float width = 0;
    };
    std::vector<Quad> quads;
    std::vector<Line> lines;
    float height = 0;
    const FontAtlas* atlas = nullptr;
};

// Lays text out in a box `size` pixels wide and high; with wrap, lines break between words
// (a word longer than the width breaks between letters). Without a font the layout is empty.
TextLayout layoutText(const std::string& utf8, int pixelSize, Vec2 size, TextAlignment alignment, bool wrap);

namespace ui {
// Draws one text in a rectangle (screen pixels) as a Text would.
void drawText(const UiDraw& draw, const Rect& screen, const std::string& text, float fontSize, Color color,
              TextAlignment alignment, bool wrap);
// Draws a layout made for that rectangle.
void drawLayout(const UiDraw& draw, const Rect& screen, const TextLayout& layout, Color color);
}  // namespace ui


class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 24;  // canvas units
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool wrap = true;

    // The layout as drawn this frame, in screen pixels relative to the rectangle's top-left.
    const TextLayout& layout(float scale, Vec2 pixelSize) const;
    void SetText(std::string value) { text = std::move(value); }

    void drawUi(const UiDraw& draw, const Rect& screen) override;
    static void describe(TypeBuilder<Text>& t);

private:
    mutable TextLayout cached_;
    mutable std::string cachedText_;
    mutable int cachedPixels_ = 0;
    mutable Vec2 cachedSize_{0};
    mutable TextAlignment cachedAlignment_ = TextAlignment::UpperLeft;
    mutable bool cachedWrap_ = true;
    mutable bool cacheValid_ = false;
};

}  // namespace sb
