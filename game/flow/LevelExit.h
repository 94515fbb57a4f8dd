#pragma once
#include <string>

#include "engine/core/Component.h"

namespace game {

// The trigger at the end of a level: the player walking in loads the next level.
class LevelExit : public sb::Script {
public:
    std::string nextSceneName = "Level_02";

    void OnTriggerEnter(sb::Collider& other) override;

    static void describe(sb::TypeBuilder<LevelExit>& t);

private:
    void LoadNextLevel();
};

}  // namespace game
