#pragma once
// The base of the controls a player can select and press (Button, Slider, Dropdown). A
// selectable draws its object's Image with the colour of its state, and a frame around itself
// while it is selected or under the pointer, so the control that Enter or pad A would press
// stands out on any background.
#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"
#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace sb {

enum class MoveDirection { Left, Right, Up, Down };

class Selectable : public Behaviour, public PointerDownHandler, public PointerUpHandler, public UiDrawable {
public:
    bool interactable = true;
    Color normalColor = Color::white();
    Color highlightedColor = Color::white();  // selected or under the mouse: never dimmer than normal
    Color pressedColor{0.64f, 0.64f, 0.64f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
    Color outlineColor{1, 0.96f, 0.86f, 0.9f};  // the frame of the highlighted control
    float outlineWidth = 3;                     // canvas units

    // Interactable, on an active object, enabled.
    bool isInteractable() const { return interactable && isActiveAndEnabled(); }
    bool isPressed() const { return pressedPointers_ > 0; }
    bool isHighlighted() const;
    Color stateColor() const;

    // Menu input while this is the selected object; true when the control used it.
    virtual bool onMove(MoveDirection) { return false; }
    virtual void onSubmit() {}
    virtual bool onCancel() { return false; }

    // The frame while highlighted; controls that draw more call this last.
    void drawUi(const UiDraw& draw, const Rect& screen) override;

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnEnable() override;
    void OnDisable() override;

    static void describe(TypeBuilder<Selectable>& t);

private:
    int pressedPointers_ = 0;
};

}  // namespace sb
