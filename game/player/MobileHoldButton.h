#pragma once
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace game {

// An on-screen button that reports whether a finger (or the mouse) is down on it. It does not
// count fingers: with two on it, the first one lifted clears isHeld.
class MobileHoldButton : public sb::Script, public sb::PointerDownHandler, public sb::PointerUpHandler {
public:
    bool isHeld = false;

    void OnPointerDown(const sb::PointerEvent&) override { isHeld = true; }
    void OnPointerUp(const sb::PointerEvent&) override { isHeld = false; }

    static void describe(sb::TypeBuilder<MobileHoldButton>& t);
};

}  // namespace game
