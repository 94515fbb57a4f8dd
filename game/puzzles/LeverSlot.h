#pragma once
#include <string>

#include "engine/core/Component.h"

namespace game {

class LeverPuzzleController;

// One lever of a lever puzzle: empty until the player fits a handle from the inventory, then
// flipped up and down at each use; the puzzle is asked to test after every change.
class LeverSlot : public sb::Script {
public:
    std::string requiredItemName = "Alavanca";

    sb::Ref<LeverPuzzleController> controller;
    sb::Ref<sb::Transform> handleObject;

    bool hasHandle = false;
    bool isUp = true;

    float angleUp = -45;
    float angleDown = 45;

    // Set by the puzzle once it is solved.
    bool isLocked = false;

    void Start() override;

    void Interact();

    static void describe(sb::TypeBuilder<LeverSlot>& t);

private:
    void UpdateVisuals();
};

}  // namespace game
