/*
 * Resolves a UI object's rectangle by recursion up the Transform parents. unitsRect climbs to the
 * root canvas, takes its rectangle, and on the way back lets ui::childRect place each object
 * inside its parent's. The work stays in canvas units until screenRectOf multiplies by the
 * canvas's scale factor. Results are not cached here, so each query walks the chain again.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"

namespace sb {

Rect RectTransform::rectIn(const Rect& parent) const {
    Vec2 size = parent.size();
    Vec2 aMin = parent.min + size * anchorMin;
    Vec2 aMax = parent.min + size * anchorMax;
    // The pivot decides how sizeDelta is split between the sides: anchors 0 and 1 in a parent 200
    // wide, with sizeDelta -20 and pivot 0.5, give offsets 10 and -10, so the result runs from 10
    // to 190.
    Vec2 offsetMin = anchoredPosition - sizeDelta * pivot;
    Vec2 offsetMax = offsetMin + sizeDelta;
    return {aMin + offsetMin, aMax + offsetMax};
}

namespace {

bool isRootCanvas(const GameObject* o) {
    if (!o->getComponent<Canvas>()) return false;
    // A Canvas below another one is not a root; it is placed in its parent like an ordinary
    // object.
    for (Transform* t = o->transform()->parent(); t; t = t->parent())
        if (t->gameObject()->getComponent<Canvas>()) return false;
    return true;
}

// The rectangle in canvas units, and the canvas it belongs to.
Rect unitsRect(const GameObject* o, Canvas*& canvas) {
    if (isRootCanvas(o)) {
        canvas = o->getComponent<Canvas>();
        return canvas->rect();
    }
    Transform* parent = o->transform()->parent();
    if (!parent) {
        canvas = nullptr;
        return {};
    }
    Rect p = unitsRect(parent->gameObject(), canvas);
    if (!canvas) return {};
    return ui::childRect(o, p);
}

}  // namespace

namespace ui {

Canvas* canvasOf(const GameObject* object) {
    Canvas* found = nullptr;
    // The walk goes on past the first Canvas it meets, so the outermost one wins.
    for (const Transform* t = object->transform(); t; t = t->parent())
        if (auto* c = t->gameObject()->getComponent<Canvas>()) found = c;
    return found;
}

Rect screenRectOf(const GameObject* object) {
    Canvas* canvas = nullptr;
    Rect r = unitsRect(object, canvas);
    if (!canvas) return {};
    float s = canvas->scaleFactor();
    return {r.min * s, r.max * s};
}

}  // namespace ui

Rect RectTransform::rect() const {
    Canvas* canvas = nullptr;
    return unitsRect(gameObject(), canvas);
}

Rect RectTransform::screenRect() const { return ui::screenRectOf(gameObject()); }

void RectTransform::describe(TypeBuilder<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin).tooltip("fractions of the parent's rectangle, (0, 0) bottom-left");
    t.field("anchorMax", &RectTransform::anchorMax);
    t.field("pivot", &RectTransform::pivot).tooltip("the point that anchoredPosition places, as fractions of this rectangle");
    t.field("sizeDelta", &RectTransform::sizeDelta).tooltip("size beyond the anchors' span, in canvas units");
    t.field("anchoredPosition", &RectTransform::anchoredPosition);
}

static ComponentType<RectTransform> registration("RectTransform");

}  // namespace sb
