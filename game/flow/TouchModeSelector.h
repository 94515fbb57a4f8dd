#pragma once
#include "engine/core/Component.h"

namespace game {

class PlayerInspector;
class PlayerMovement;
class SimpleInventory;

// Puts a level into touch play when the game runs on a touch screen: the player's touch scheme
// and the Mobile input mode of the inventory and the inspector, set when the level loads, before
// anything starts, as if the level had been made that way. The inventory then shows the
// on-screen controls. Elsewhere the level keeps the modes it was made with.
class TouchModeSelector : public sb::Script {
public:
    sb::Ref<PlayerMovement> player;
    sb::Ref<SimpleInventory> inventory;
    sb::Ref<PlayerInspector> inspector;

    void Awake() override;

    static void describe(sb::TypeBuilder<TouchModeSelector>& t);
};

}  // namespace game
