#pragma once
// The rectangle of a UI object, beside its Transform. Canvas space has its origin at the
// bottom-left of the screen with y up, in canvas units (pixels of the canvas's reference
// resolution). Anchors are fractions of the parent's rectangle; the offsets are in canvas units.
#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"
#include "engine/core/Math.h"

namespace sb {

struct Rect {
    Vec2 min{0}, max{0};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};        // size beyond the anchors' span
    Vec2 anchoredPosition{0, 0};     // pivot's offset from the anchors' reference point

    // This rectangle inside a parent rectangle (both in the same space).
    Rect rectIn(const Rect& parent) const;

    // Canvas space of the object's canvas; a zero rect outside any canvas.
    Rect rect() const;
    // Screen pixels from the bottom-left, y up (the space of touches and the pointer).
    Rect screenRect() const;

    static void describe(TypeBuilder<RectTransform>& t);
};

class Canvas;
namespace ui {
// The root canvas above an object (the nearest Canvas with no Canvas above it), or null.
Canvas* canvasOf(const GameObject* object);
// The object's rectangle in screen pixels, following the rect transforms up to its canvas; an
// object without a RectTransform fills its parent.
Rect screenRectOf(const GameObject* object);
}  // namespace ui

}  // namespace sb
