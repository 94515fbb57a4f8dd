/*
 * Trades a named inventory item for a filled slot. Interact checks that the item is there, removes
 * it, shows the card model that Start had hidden and then reports to the puzzle controller. The
 * isFilled flag makes this happen once per slot, which matters because the controller counts calls
 * and does not ask who made them.
 */
#include "game/puzzles/CardSlot.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "game/interaction/SimpleInventory.h"
#include "game/puzzles/FinalPuzzleController.h"

using namespace sb;

namespace game {

void CardSlot::describe(TypeBuilder<CardSlot>& t) {
    t.heading("Configuração");
    t.field("requiredCardName", &CardSlot::requiredCardName).tooltip("Nome do item no inventário (ex: 'Cartão A')");
    t.field("visualCardOnTable", &CardSlot::visualCardOnTable).tooltip("O objeto 3D do cartão na mesa (começa invisível)");
    t.heading("Conexão");
    t.field("puzzleController", &CardSlot::puzzleController);
    t.state("isFilled", &CardSlot::isFilled);
    t.method("Interact", &CardSlot::Interact);
}

static ComponentType<CardSlot> registration("CardSlot");

void CardSlot::Start() {
    if (visualCardOnTable) visualCardOnTable->setActive(false);
}

void CardSlot::Interact() {
    if (isFilled) return;
    SimpleInventory* inventory = SimpleInventory::Instance.get();
    if (!inventory) return;
    if (!inventory->HasItem(requiredCardName)) {
        Log::info("Você não tem o item: " + requiredCardName);
        return;
    }
    inventory->RemoveItem(requiredCardName);
    if (visualCardOnTable) visualCardOnTable->setActive(true);
    // Set only after the item was found, so a failed try leaves the slot usable.
    isFilled = true;
    if (puzzleController) puzzleController->CheckCompletion();
}

}  // namespace game
