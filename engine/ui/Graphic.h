#pragma once
// What a UI object draws: a tinted picture (Image) or a text label (Text). A graphic with
// raycastTarget set takes pointer events for its object.
#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace sb {

class Overlay;
class Texture;

// Drawing into the overlay: rectangles in screen pixels (bottom-left, y up) become quads in
// overlay pixels (top-left, y down).
struct UiDraw {
    Overlay& overlay;
    float screenHeight;
    float scale;  // screen pixels per canvas unit
    void quad(const Rect& screen, Color color, const Texture* texture = nullptr, Vec2 uvMin = {0, 0},
              Vec2 uvMax = {1, 1}) const;
};

// Anything a UI object draws, in component order on its object.
class UiDrawable {
public:
    virtual ~UiDrawable() = default;
    virtual void drawUi(const UiDraw& draw, const Rect& screen) = 0;
};

class Graphic : public Behaviour, public UiDrawable {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    // The colour as drawn: the tint times the state colour of a control on the same object.
    Color drawnColor() const;

    static void describe(TypeBuilder<Graphic>& t);
};

}  // namespace sb
