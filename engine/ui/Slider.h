#pragma once
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace sb {

// A value between minValue and maxValue, dragged left to right along the object's rectangle
// (its Image is the track), or stepped with left and right while selected. Setting the value
// notifies onValueChanged when it changes; setValueWithoutNotify does not.
class Slider : public Selectable, public DragHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Color fillColor{0.75f, 0.75f, 0.75f, 1};
    Color handleColor = Color::white();
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // The value as a fraction of the range, 0..1.
    float normalizedValue() const;
    bool dragging() const { return dragging_; }

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    bool onMove(MoveDirection d) override;
    void drawUi(const UiDraw& draw, const Rect& screen) override;
    static void describe(TypeBuilder<Slider>& t);

private:
    float clampValue(float v) const;
    void setFromPointer(Vec2 screenPoint);
    float handleHalfWidth(const Rect& screen) const;
    // The file sets the value before the range may be known: it is clamped when the slider wakes.
    void setValueFromFile(float v) { value_ = v; }

    float value_ = 0;
    bool dragging_ = false;
    int dragPointer_ = 0;
};

}  // namespace sb
