/*
 * Handles one lever, which first needs its handle from the inventory and can then be flipped.
 * Start adds the lever to its controller's list if needed and matches the model to the initial
 * state. Interact either fits the handle or flips the lever, then asks the controller to check the
 * pattern.
 */
#include "game/puzzles/LeverSlot.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "game/interaction/SimpleInventory.h"
#include "game/puzzles/LeverPuzzleController.h"

using namespace sb;

namespace game {

void LeverSlot::describe(TypeBuilder<LeverSlot>& t) {
    t.heading("Configuração");
    t.field("requiredItemName", &LeverSlot::requiredItemName)
        .tooltip("Nome do item da alavanca no inventário (ex: 'Alavanca Enferrujada')");
    t.heading("Referências");
    t.field("controller", &LeverSlot::controller);
    t.field("handleObject", &LeverSlot::handleObject).tooltip("O objeto 3D da alavanca (o cabo que mexe). Arraste aqui.");
    t.heading("Estado Inicial");
    t.field("hasHandle", &LeverSlot::hasHandle);
    t.field("isUp", &LeverSlot::isUp);
    t.heading("Animação (Rotação)");
    t.field("angleUp", &LeverSlot::angleUp);
    t.field("angleDown", &LeverSlot::angleDown);
    t.hiddenField("isLocked", &LeverSlot::isLocked);
    t.method("Interact", &LeverSlot::Interact);
}

static ComponentType<LeverSlot> registration("LeverSlot");

void LeverSlot::Start() {
    if (controller) {
        auto& levers = controller->connectedLevers;
        // A lever already listed keeps its place; an unlisted one goes to the end. The index
        // decides which pattern entry it is compared with, so levers added here depend on the
        // order in which their Start methods run.
        if (std::find(levers.begin(), levers.end(), Ref<LeverSlot>(this)) == levers.end()) levers.emplace_back(this);
    }
    if (handleObject) handleObject->gameObject()->setActive(hasHandle);
    UpdateVisuals();
}

void LeverSlot::UpdateVisuals() {
    if (handleObject) handleObject->setLocalRotation(math::euler(isUp ? angleUp : angleDown, 0, 0));
}

void LeverSlot::Interact() {
    if (isLocked) return;
    if (hasHandle) {
        isUp = !isUp;
        UpdateVisuals();
    } else {
        SimpleInventory* inventory = SimpleInventory::Instance.get();
        if (!inventory) return;
        if (!inventory->HasItem(requiredItemName)) {
            Log::info("Preciso de uma alavanca para encaixar aqui.");
            return;
        }
        inventory->RemoveItem(requiredItemName);
        // Fitting the handle does not flip the lever; that takes another interaction.
        hasHandle = true;
        if (handleObject) handleObject->gameObject()->setActive(true);
    }
    // Reached from both branches, since fitting the last handle can complete a pattern that
    // already stands right.
    if (controller) controller->CheckCombination();
}

}  // namespace game
