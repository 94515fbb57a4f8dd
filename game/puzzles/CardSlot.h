#pragma once
#include <string>

#include "engine/core/Component.h"

namespace game {

class FinalPuzzleController;

// A slot that takes one access card from the inventory, shows it and reports it to its counter.
class CardSlot : public sb::Script {
public:
    std::string requiredCardName = "Cartão Acesso 1";
    sb::Ref<sb::GameObject> visualCardOnTable;

    sb::Ref<FinalPuzzleController> puzzleController;

    void Start() override;

    void Interact();

    static void describe(sb::TypeBuilder<CardSlot>& t);

private:
    bool isFilled = false;
};

}  // namespace game
