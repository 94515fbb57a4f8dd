#pragma once
#include "engine/core/Component.h"

namespace game {

// The body of a keypad safe: using it opens the keypad panel with a free pointer.
class SafeObject : public sb::Script {
public:
    sb::Ref<sb::GameObject> keypadPanelUI;

    void Interact();

    static void describe(sb::TypeBuilder<SafeObject>& t);
};

}  // namespace game
