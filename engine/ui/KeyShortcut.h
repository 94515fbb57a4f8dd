#pragma once
// Keys that press the Button on the same object as a click would: a keypad's digit keys, Return
// for its enter key. A shortcut acts while its button can be pressed (interactable, on an active
// object), whether or not the pointer is locked; a key it used that frame is not also menu input,
// so Return does not press the selected control as well.
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/KeyCode.h"

namespace sb {

class InputState;

class KeyShortcut : public Behaviour {
public:
    std::vector<KeyCode> keys;

    // Presses the button when one of the keys went down this frame; true when it did.
    bool process(const InputState& input);

    void OnEnable() override;
    void OnDisable() override;
    static void describe(TypeBuilder<KeyShortcut>& t);
};

}  // namespace sb
