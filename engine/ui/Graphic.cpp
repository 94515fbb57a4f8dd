/*
 * Converts y-up screen rectangles to y-down overlay quads for the drawables, and multiplies a
 * graphic's colour by the state colour of a Selectable on the same object.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Overlay.h"
#include "engine/ui/Selectable.h"

namespace sb {

void UiDraw::quad(const Rect& screen, Color color, const Texture* texture, Vec2 uvMin, Vec2 uvMax) const {
    if (color.a <= 0) return;
    OverlayQuad q;
    // The flip also swaps the edges: at a screenHeight of 600, a rectangle from y 100 to 150
    // becomes 450 to 500, so min stays the smaller corner.
    q.min = {screen.min.x, screenHeight - screen.max.y};
    q.max = {screen.max.x, screenHeight - screen.min.y};
    q.uvMin = uvMin;
    q.uvMax = uvMax;
    q.color = color;
    q.texture = texture;
    overlay.add(q);
}

Color Graphic::drawnColor() const {
    Color c = color;
    if (auto* s = gameObject()->getComponent<Selectable>()) {
        Color t = s->stateColor();
        c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
    }
    return c;
}

void Graphic::describe(TypeBuilder<Graphic>& t) {
    t.field("color", &Graphic::color);
    t.field("raycastTarget", &Graphic::raycastTarget).tooltip("takes pointer events for its object");
}

static ComponentType<Graphic> registration("Graphic");

}  // namespace sb
