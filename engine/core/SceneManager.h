#pragma once
// Scene loading for game code.
#include <string>

namespace sb {

class Scene;

class SceneManager {
public:
    // Replaces the current scene with the named one at the end of the frame. A name that is not
    // in the build list logs an error and loads nothing.
    static void loadScene(const std::string& name);
    static std::string activeSceneName();
    static Scene* activeScene();
};

}  // namespace sb
