/*
 * Keeps a number inside a range and moves it by pointer or by menu input. Both paths end in
 * setValue, which clamps, stores and then notifies, while loading and setValueWithoutNotify stay
 * silent. One pointer owns a drag from its down to its up, and drawing uses the same handle width
 * as the pointer mapping, so the handle's centre follows the pointer.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace sb {

float Slider::clampValue(float v) const {
    // The bounds are ordered first because std::clamp needs lo <= hi, and a slider may run
    // backwards with minValue above maxValue.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setValue(float v) {
    v = clampValue(v);
    // Compared after clamping: at 1 in a 0..1 range, setting 1.7 stores nothing and raises no
    // event.
    if (v == value_) return;
    value_ = v;
    onValueChanged.invoke(value_);
}

void Slider::setValueWithoutNotify(float v) { value_ = clampValue(v); }

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::Awake() { value_ = clampValue(value_); }

void Slider::OnDisable() {
    dragging_ = false;
    Selectable::OnDisable();
}

// The handle travels inside the track, so its centre spans the track less a handle's width.
float Slider::handleHalfWidth(const Rect& r) const {
    // A 200 by 20 track gives min(50, max(2, 7)) = 7. The quarter-width cap leaves the handle's
    // centre at least half the track to travel.
    return std::min(r.size().x * 0.25f, std::max(2.0f, r.size().y * 0.35f));
}

void Slider::setFromPointer(Vec2 p) {
    Rect r = ui::screenRectOf(gameObject());
    float half = handleHalfWidth(r);
    float w = r.size().x - 2 * half;
    if (w <= 0) return;
    // On a 200 by 20 track starting at x = 0, a pointer at x = 100 gives (100 - 7) / 186 = 0.5.
    float t = std::clamp((p.x - r.min.x - half) / w, 0.0f, 1.0f);
    setValue(minValue + t * (maxValue - minValue));
}

void Slider::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    // A second finger still counts as a press in the base class but cannot take over the drag.
    if (!isInteractable() || dragging_) return;
    dragging_ = true;
    dragPointer_ = e.pointerId;
    setFromPointer(e.position);
}

void Slider::OnPointerUp(const PointerEvent& e) {
    Selectable::OnPointerUp(e);
    if (dragging_ && e.pointerId == dragPointer_) dragging_ = false;
}

void Slider::OnDrag(const PointerEvent& e) {
    if (dragging_ && e.pointerId == dragPointer_ && isInteractable()) setFromPointer(e.position);
}

bool Slider::onMove(MoveDirection d) {
    if (d != MoveDirection::Left && d != MoveDirection::Right) return false;
    float step = wholeNumbers ? 1.0f : (maxValue - minValue) * 0.1f;
    setValue(value_ + (d == MoveDirection::Right ? step : -step));
    return true;
}

void Slider::drawUi(const UiDraw& draw, const Rect& r) {
    Color tint = stateColor();
    auto times = [&](Color c) { return Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a); };
    float h = r.size().y;
    float half = handleHalfWidth(r);
    float x = r.min.x + half + (r.size().x - 2 * half) * normalizedValue();
    draw.quad({{r.min.x, r.min.y + h * 0.25f}, {x, r.max.y - h * 0.25f}}, times(fillColor));
    draw.quad({{x - half, r.min.y}, {x + half, r.max.y}}, times(handleColor));
    Selectable::drawUi(draw, r);
}

void Slider::describe(TypeBuilder<Slider>& t) {
    t.field("minValue", &Slider::minValue);
    t.field("maxValue", &Slider::maxValue);
    // Loading bypasses setValue: a 7 meant for a 0..10 range would be cut to 1 if the default
    // range still applied.
    t.property("value", &Slider::value, &Slider::setValueFromFile);
    t.field("wholeNumbers", &Slider::wholeNumbers);
    t.field("fillColor", &Slider::fillColor);
    t.field("handleColor", &Slider::handleColor);
    t.field("onValueChanged", &Slider::onValueChanged).tooltip("called with the new value");
    t.stateFn("dragging", [](const Slider& s) { return s.dragging(); });
    t.method("SetValue", &Slider::setValue);
    t.require("Image");
}

static ComponentType<Slider> registration("Slider", "Selectable");

}  // namespace sb
