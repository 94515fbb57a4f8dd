/*
 * Registers the hold button's component type and describes isHeld as a hidden field.
 */
#include "game/player/MobileHoldButton.h"

#include "engine/data/TypeRegistry.h"

namespace game {

void MobileHoldButton::describe(sb::TypeBuilder<MobileHoldButton>& t) { t.hiddenField("isHeld", &MobileHoldButton::isHeld); }

static sb::ComponentType<MobileHoldButton> registration("MobileHoldButton");

}  // namespace game
