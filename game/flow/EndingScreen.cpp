/*
 * Gives the mouse back to the player when this screen starts, and does nothing else.
 */
#include "game/flow/EndingScreen.h"

#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"

using namespace sb;

namespace game {

void EndingScreen::describe(TypeBuilder<EndingScreen>&) {}

static ComponentType<EndingScreen> registration("EndingScreen");

void EndingScreen::Start() { Input::freePointer(); }

}  // namespace game
