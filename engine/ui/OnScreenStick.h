#pragma once
// An on-screen thumb-stick: a finger (or the mouse) that goes down on it drags its knob up to
// movementRange canvas units from the centre; horizontal() and vertical() report the knob's
// offset as -1..1 and return to 0 when that pointer goes up. Other fingers are ignored while one
// holds it. Its Image is the base; the knob is drawn as a disc.
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace sb {

class OnScreenStick : public Behaviour, public PointerDownHandler, public PointerUpHandler, public DragHandler,
                      public UiDrawable {
public:
    float movementRange = 50;  // canvas units (pixels of the reference resolution)
    float knobSize = 60;
    Color knobColor{1, 1, 1, 0.8f};

    float horizontal() const;
    float vertical() const;
    bool isHeld() const { return held_; }

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnDisable() override;
    void drawUi(const UiDraw& draw, const Rect& screen) override;
    static void describe(TypeBuilder<OnScreenStick>& t);

private:
    void follow(Vec2 screenPoint);

    Vec2 offset_{0};  // canvas units
    bool held_ = false;
    int pointer_ = 0;
};

}  // namespace sb
