#pragma once
#include <string>

#include "engine/core/ClassWide.h"
#include "engine/core/Component.h"

namespace game {

// The level's game over: the death sequence (the camera falls away from the body and turns
// toward the killer), then the game-over panel at time scale 0.
class GameManager : public sb::Script {
public:
    static inline sb::SceneInstance<GameManager> Instance;

    sb::Ref<sb::GameObject> gameOverPanel;
    std::string mainMenuSceneName = "MainMenu";

    void Awake() override;

    void TriggerGameOver(sb::Ref<sb::Transform> killer);
    void RestartGame();
    void LoadMainMenu();


    static void describe(sb::TypeBuilder<GameManager>& t);

private:
    sb::Routine DeathSequence(sb::Ref<sb::Transform> killer);
    void ShowGameOverUI();

    bool isGameOver = false;
};

}  // namespace game
