#pragma once
// The base of the controls a player can select and press (Button, Slider, Dropdown). A
// selectable draws its object's Image with the colour of its state.
#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEvents.h"

namespace sb {

enum class MoveDirection { Left, Right, Up, Down };

class Selectable : public Behaviour, public PointerDownHandler, public PointerUpHandler {
public:
    bool interactable = true;
    Color normalColor = Color::white();
    Color highlightedColor{0.82f, 0.82f, 0.82f, 1};  // selected or under the mouse
    Color pressedColor{0.64f, 0.64f, 0.64f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};

    // Interactable, on an active object, enabled.
    bool isInteractable() const { return interactable && isActiveAndEnabled(); }
    bool isPressed() const { return pressedPointers_ > 0; }
    bool isHighlighted() const;
    Color stateColor() const;

    // Menu input while this is the selected object; true when the control used it.
    virtual bool onMove(MoveDirection) { return false; }
    virtual void onSubmit() {}
    virtual bool onCancel() { return false; }

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnEnable() override;
    void OnDisable() override;

    static void describe(TypeBuilder<Selectable>& t);

private:
    int pressedPointers_ = 0;
};

}  // namespace sb
