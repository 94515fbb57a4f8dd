/*
 * Tracks whether a control is pressed, highlighted or disabled, and turns that into one tint and a
 * frame. Pointer events keep a count of the pointers holding it, and a press also makes it the
 * event system's selection. Enabling and disabling add it to and take it from UiSystem's list, so
 * an override of either has to call the base.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"

namespace sb {

bool Selectable::isHighlighted() const {
    EventSystem* es = EventSystem::current();
    if (es && es->selected() == gameObject()) return true;
    return scene()->system<UiSystem>().hovered() == this;
}

// The order of the tests is the priority: disabled beats pressed, and pressed beats highlighted.
Color Selectable::stateColor() const {
    if (!isInteractable()) return disabledColor;
    if (isPressed()) return pressedColor;
    if (isHighlighted()) return highlightedColor;
    return normalColor;
}

void Selectable::drawUi(const UiDraw& draw, const Rect& r) {
    if (!isInteractable() || !isHighlighted() || outlineWidth <= 0) return;
    float w = outlineWidth * draw.scale;
    // The top and bottom bars take the corners and the side bars fit between them, so the
    // translucent colour never blends twice. A width of 3 at scale 2 gives bars 6 pixels thick,
    // all outside the rectangle.
    draw.quad({{r.min.x - w, r.max.y}, {r.max.x + w, r.max.y + w}}, outlineColor);
    draw.quad({{r.min.x - w, r.min.y - w}, {r.max.x + w, r.min.y}}, outlineColor);
    draw.quad({{r.min.x - w, r.min.y}, {r.min.x, r.max.y}}, outlineColor);
    draw.quad({{r.max.x, r.min.y}, {r.max.x + w, r.max.y}}, outlineColor);
}

void Selectable::OnPointerDown(const PointerEvent&) {
    if (!isInteractable()) return;
    ++pressedPointers_;
    if (EventSystem* es = EventSystem::current()) es->setSelected(gameObject());
}

void Selectable::OnPointerUp(const PointerEvent&) {
    // OnDisable may have zeroed the count while a finger was still down, so a late up must not
    // take it below zero.
    if (pressedPointers_ > 0) --pressedPointers_;
}

void Selectable::OnEnable() { scene()->system<UiSystem>().addSelectable(this); }

void Selectable::OnDisable() {
    pressedPointers_ = 0;
    scene()->system<UiSystem>().removeSelectable(this);
}

void Selectable::describe(TypeBuilder<Selectable>& t) {
    t.field("interactable", &Selectable::interactable).tooltip("off: ignores pointers and menu input, drawn dimmed");
    t.field("normalColor", &Selectable::normalColor);
    t.field("highlightedColor", &Selectable::highlightedColor);
    t.field("pressedColor", &Selectable::pressedColor);
    t.field("disabledColor", &Selectable::disabledColor);
    t.field("outlineColor", &Selectable::outlineColor).tooltip("the frame drawn around the control while it is highlighted");
    t.field("outlineWidth", &Selectable::outlineWidth).tooltip("canvas units; 0 draws no frame");
}

static ComponentType<Selectable> registration("Selectable");

}  // namespace sb
