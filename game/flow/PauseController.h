#pragma once
#include <string>

#include "engine/core/ClassWide.h"
#include "engine/core/Component.h"

namespace game {

// Pauses and resumes with Escape, the pad's Start or buttons; puts time and the pointer into play when a level starts.
class PauseController : public sb::Script {
public:
    // One flag for every pause controller, kept for the whole run.
    static inline sb::EngineWide<bool> isPaused{false};

    sb::Ref<sb::GameObject> pausePanel;
    std::string mainMenuSceneName = "MainMenu";

    void Start() override;
    void Update() override;

    void PauseGame();
    void ResumeGame();
    void LoadMenu();

    static void describe(sb::TypeBuilder<PauseController>& t);
};

}  // namespace game
