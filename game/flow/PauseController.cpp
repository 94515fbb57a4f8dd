/*
 * Switches the game between paused and running. PauseGame and ResumeGame are mirror images: each
 * sets the shared isPaused flag, the panel, the time scale and the pointer together, so these four
 * stay in step. Update picks one of them from the flag, and buttons can call them directly.
 */
#include "game/flow/PauseController.h"

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"

using namespace sb;

namespace game {

void PauseController::describe(TypeBuilder<PauseController>& t) {
    t.heading("UI");
    t.field("pausePanel", &PauseController::pausePanel)
        .tooltip("Arraste o Painel de Pause (aquele que tem os botões) aqui.");
    t.heading("Configuração");
    t.field("mainMenuSceneName", &PauseController::mainMenuSceneName).tooltip("Nome da cena do Menu Principal");
    t.stateFn("isPaused", [](const PauseController&) { return bool(PauseController::isPaused); });
    t.method("PauseGame", &PauseController::PauseGame);
    t.method("ResumeGame", &PauseController::ResumeGame);
    t.method("LoadMenu", &PauseController::LoadMenu);
}

static ComponentType<PauseController> registration("PauseController");

void PauseController::Start() {
    if (pausePanel) pausePanel->setActive(false);
    // The flag outlives a scene, so a level clears it here along with time and the pointer.
    ResumeGame();
}

void PauseController::Update() {
    // Leaving the game (another window, a minimised window, a phone call) pauses it as Escape
    // does, so the player comes back to the pause menu.
    if (Input::wentToBackground() && !isPaused) {
        PauseGame();
        // Stopping here keeps an Escape press in the same frame from resuming the game at once.
        return;
    }
    // The pad's Start button (7) is the pad player's Escape.
    if (!Input::getKeyDown(KeyCode::Escape) && !Input::getKeyDown(KeyCode::GamepadButton7)) return;
    if (isPaused) ResumeGame();
    else PauseGame();
}

void PauseController::PauseGame() {
    isPaused = true;
    if (pausePanel) pausePanel->setActive(true);
    Time::setTimeScale(0);
    Input::freePointer();
}

void PauseController::ResumeGame() {
    isPaused = false;
    if (pausePanel) pausePanel->setActive(false);
    Time::setTimeScale(1);
    Input::lockPointer();
}

void PauseController::LoadMenu() {
    Time::setTimeScale(1);
    // Cleared by hand rather than through ResumeGame, which would also lock the pointer that the
    // menu needs.
    isPaused = false;
    SceneManager::loadScene(mainMenuSceneName);
}

}  // namespace game
