/*
 * Overwrites the input modes of three other components once, at Awake, when the application is
 * played by touch, and otherwise leaves them alone.
 */
#include "game/flow/TouchModeSelector.h"

#include "engine/runtime/Application.h"
#include "engine/data/TypeRegistry.h"
#include "game/interaction/PlayerInspector.h"
#include "game/interaction/SimpleInventory.h"
#include "game/player/PlayerMovement.h"

using namespace sb;

namespace game {

void TouchModeSelector::describe(TypeBuilder<TouchModeSelector>& t) {
    t.heading("Jogo por Toque");
    t.field("player", &TouchModeSelector::player);
    t.field("inventory", &TouchModeSelector::inventory);
    t.field("inspector", &TouchModeSelector::inspector);
}

static ComponentType<TouchModeSelector> registration("TouchModeSelector");

void TouchModeSelector::Awake() {
    if (!Application::playsByTouch()) return;
    // Each reference is optional: with no inspector assigned, the player and the inventory are
    // still switched.
    if (player) player->controlType = ControlType::Touchscreen;
    if (inventory) inventory->currentInputMode = InputMode::Mobile;
    if (inspector) inspector->currentInputMode = InputMode::Mobile;
}

}  // namespace game
