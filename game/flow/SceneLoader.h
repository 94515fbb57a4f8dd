#pragma once
#include <string>

#include "engine/core/Component.h"

namespace game {

// A button target that loads a scene by name.
class SceneLoader : public sb::Script {
public:
    std::string sceneName;

    void LoadTargetScene();

    static void describe(sb::TypeBuilder<SceneLoader>& t);
};

}  // namespace game
