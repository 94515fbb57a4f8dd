/*
 * Compares the levers with a stored pattern and, on a match, plays a short scene that opens the
 * door. LeverSlot calls CheckCombination after each successful interaction, so nothing is polled.
 * A match sets isSolved and locks the levers before PlaySolutionSequence starts; the routine then
 * takes the player's controls and view, shows the door and gives them back in reverse order.
 */
#include "game/puzzles/LeverPuzzleController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "game/interaction/PlayerCollector.h"
#include "game/player/PlayerMovement.h"
#include "game/puzzles/FinalVaultDoor.h"
#include "game/puzzles/LeverSlot.h"

using namespace sb;

namespace game {

namespace {
constexpr float kDoorShownAfter = 0.5f;  // the cut-scene camera is on before the door moves
}

void LeverPuzzleController::describe(TypeBuilder<LeverPuzzleController>& t) {
    t.heading("Configuração da Porta");
    t.field("doorToOpen", &LeverPuzzleController::doorToOpen).tooltip("Arraste a porta (FinalVaultDoor) que vai abrir aqui.");
    t.heading("Senha Correta (True = Cima, False = Baixo)");
    t.field("correctCombination", &LeverPuzzleController::correctCombination);
    t.heading("Conexão das Alavancas");
    t.field("connectedLevers", &LeverPuzzleController::connectedLevers)
        .tooltip("Arraste as alavancas aqui na ordem visual (Esquerda -> Direita)");
    t.heading("Feedback Visual (Cutscene)");
    t.field("cutsceneCamera", &LeverPuzzleController::cutsceneCamera)
        .tooltip("A câmera que mostrará a porta abrindo (deve começar desativada).");
    t.field("cutsceneDuration", &LeverPuzzleController::cutsceneDuration).tooltip("Tempo que a câmera ficará focada na porta.");
    t.field("successSound", &LeverPuzzleController::successSound).tooltip("Som de sucesso ao acertar a senha (opcional).");
    t.heading("Referências do Jogador (Para travar movimento)");
    t.field("playerObject", &LeverPuzzleController::playerObject).tooltip("Arraste o objeto principal do Jogador aqui.");
    t.state("isSolved", &LeverPuzzleController::isSolved);
    t.state("audioSource", &LeverPuzzleController::audioSource);
    t.method("CheckCombination", &LeverPuzzleController::CheckCombination);
}

static ComponentType<LeverPuzzleController> registration("LeverPuzzleController");

void LeverPuzzleController::Start() {
    audioSource = getComponent<AudioSource>();
    if (!audioSource) audioSource = gameObject()->addComponent<AudioSource>();
}

void LeverPuzzleController::CheckCombination() {
    if (isSolved) return;
    // Protects the indexing below: every pattern entry needs a lever. More levers than entries are
    // allowed, and the position of the extra ones is not compared.
    if (connectedLevers.size() < correctCombination.size()) return;
    // One empty reference or missing handle anywhere in the list blocks the puzzle, even beyond
    // the pattern's length.
    for (auto& lever : connectedLevers)
        if (!lever || !lever->hasHandle) return;
    // For the pattern up, down, up, levers standing up, up, up fail at index 1. An empty pattern
    // passes as soon as the handle check does.
    for (size_t i = 0; i < correctCombination.size(); ++i)
        if (connectedLevers[i]->isUp != correctCombination[i]) return;

    Log::info("SENHA CORRETA! Iniciando sequência da porta...");
    isSolved = true;
    // Locked levers refuse further interaction, so the solved pattern stays visible.
    for (auto& lever : connectedLevers)
        if (lever) lever->isLocked = true;
    startRoutine(PlaySolutionSequence());
}

// The body, collider and breath go on as they are; only the view and the controls are taken.
Routine LeverPuzzleController::PlaySolutionSequence() {
    if (successSound && audioSource) audioSource->playOneShot(successSound);
    // Held across the waits so that the components turned off here are the ones turned on again at
    // the end.
    Ref<PlayerMovement> movement;
    Ref<PlayerCollector> collector;
    Ref<Camera> playerCamera;
    if (playerObject) {
        movement = playerObject->getComponent<PlayerMovement>();
        collector = playerObject->getComponent<PlayerCollector>();
        playerCamera = playerObject->getComponentInChildren<Camera>();
    }
    if (movement) movement->setEnabled(false);
    if (collector) collector->setEnabled(false);
    if (playerCamera) playerCamera->setEnabled(false);
    // Lets the frame finish with the player's camera off before the cut-scene camera takes over.
    co_await endOfFrame();

    if (cutsceneCamera) cutsceneCamera->gameObject()->setActive(true);
    co_await waitSeconds(kDoorShownAfter);

    if (doorToOpen) doorToOpen->OpenVault();
    // Counted from the door's opening, so with the default 3.5 the cut-scene camera is on for
    // about 0.5 + 3.5 = 4 seconds. A door slower than cutsceneDuration would still be moving when
    // the view returns.
    co_await waitSeconds(cutsceneDuration);

    if (cutsceneCamera) cutsceneCamera->gameObject()->setActive(false);
    if (playerCamera) playerCamera->setEnabled(true);
    co_await endOfFrame();

    // The controls come back after the view, so the player does not move while the camera is still
    // switching.
    if (movement) movement->setEnabled(true);
    if (collector) collector->setEnabled(true);
}

}  // namespace game
