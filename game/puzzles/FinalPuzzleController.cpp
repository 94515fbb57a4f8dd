/*
 * Counts calls to CheckCompletion and opens the final door once the count reaches
 * totalCardsNeeded. It keeps no record of the callers, so the total is right only if a slot
 * reports once, as CardSlot does through its isFilled flag.
 */
#include "game/puzzles/FinalPuzzleController.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "game/puzzles/FinalVaultDoor.h"

using namespace sb;

namespace game {

void FinalPuzzleController::describe(TypeBuilder<FinalPuzzleController>& t) {
    t.heading("Configuração");
    t.field("finalDoor", &FinalPuzzleController::finalDoor).tooltip("Arraste aqui a Porta Final do script FinalVaultDoor");
    t.field("totalCardsNeeded", &FinalPuzzleController::totalCardsNeeded);
    t.state("cardsInserted", &FinalPuzzleController::cardsInserted);
    t.method("CheckCompletion", &FinalPuzzleController::CheckCompletion);
}

static ComponentType<FinalPuzzleController> registration("FinalPuzzleController");

// Every card past the needed count opens the door again, which it ignores.
void FinalPuzzleController::CheckCompletion() {
    ++cardsInserted;
    Log::info("Cartões inseridos: " + std::to_string(cardsInserted) + " / " + std::to_string(totalCardsNeeded));
    // With 3 needed, the first two calls stop here and the third goes on to the door.
    if (cardsInserted < totalCardsNeeded) return;
    Log::info("ACESSO LIBERADO! Abrindo porta...");
    if (finalDoor) finalDoor->OpenVault();
}

}  // namespace game
