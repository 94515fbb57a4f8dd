#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace sb {

// A pressable control: a click (or Enter / pad A while selected) calls onClick, unless the
// button is not interactable.
class Button : public Selectable, public PointerClickHandler {
public:
    UiEvent<> onClick;

    // Clicks the button as a player would.
    void press();

    void OnPointerClick(const PointerEvent& e) override;
    void onSubmit() override { press(); }
    static void describe(TypeBuilder<Button>& t);
};

}  // namespace sb
