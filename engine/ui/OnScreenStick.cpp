/*
 * Turns one pointer's position into a knob offset kept in canvas units. The down event claims the
 * stick by storing the pointer's id, drags with that id go through follow, and the matching up
 * clears the offset. Drawing and the two axis readings share that one stored offset.
 */
#include "engine/ui/OnScreenStick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace sb {

float OnScreenStick::horizontal() const {
    return movementRange > 0 ? std::clamp(offset_.x / movementRange, -1.0f, 1.0f) : 0.0f;
}

float OnScreenStick::vertical() const {
    return movementRange > 0 ? std::clamp(offset_.y / movementRange, -1.0f, 1.0f) : 0.0f;
}

void OnScreenStick::follow(Vec2 p) {
    Canvas* canvas = ui::canvasOf(gameObject());
    float scale = canvas ? canvas->scaleFactor() : 1.0f;
    Vec2 d = (p - ui::screenRectOf(gameObject()).center()) / scale;
    float range = std::max(0.0f, movementRange);
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Shortening the offset along its own direction keeps the knob in a circle: with a range of
    // 50, (60, 80) has length 100 and becomes (30, 40), which reads as 0.6 and 0.8.
    if (len > range) d = len > 0 ? d * (range / len) : Vec2(0);
    offset_ = d;
}

void OnScreenStick::OnPointerDown(const PointerEvent& e) {
    if (held_) return;
    held_ = true;
    pointer_ = e.pointerId;
    follow(e.position);
}

void OnScreenStick::OnDrag(const PointerEvent& e) {
    if (held_ && e.pointerId == pointer_) follow(e.position);
}

void OnScreenStick::OnPointerUp(const PointerEvent& e) {
    if (!held_ || e.pointerId != pointer_) return;
    held_ = false;
    offset_ = Vec2(0);
}

void OnScreenStick::OnDisable() {
    // A disabled stick lets go, so it does not keep reporting a push and the next down can claim
    // it.
    held_ = false;
    offset_ = Vec2(0);
}

void OnScreenStick::drawUi(const UiDraw& draw, const Rect& r) {
    Vec2 c = r.center() + offset_ * draw.scale;
    float half = knobSize * draw.scale * 0.5f;
    draw.quad({c - Vec2(half), c + Vec2(half)}, knobColor, &ui::discTexture());
}

void OnScreenStick::describe(TypeBuilder<OnScreenStick>& t) {
    t.field("movementRange", &OnScreenStick::movementRange).tooltip("how far the knob moves, in canvas units");
    t.field("knobSize", &OnScreenStick::knobSize);
    t.field("knobColor", &OnScreenStick::knobColor);
    t.stateFn("horizontal", [](const OnScreenStick& s) { return s.horizontal(); });
    t.stateFn("vertical", [](const OnScreenStick& s) { return s.vertical(); });
    t.require("Image");
}

static ComponentType<OnScreenStick> registration("OnScreenStick");

}  // namespace sb
