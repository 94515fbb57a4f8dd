#pragma once
#include "engine/core/Component.h"

namespace game {

class FinalVaultDoor;

// Counts the access cards that its slots took; at the needed count it opens its vault door.
class FinalPuzzleController : public sb::Script {
public:
    sb::Ref<FinalVaultDoor> finalDoor;
    int totalCardsNeeded = 3;

    void CheckCompletion();

    static void describe(sb::TypeBuilder<FinalPuzzleController>& t);

private:
    int cardsInserted = 0;
};

}  // namespace game
