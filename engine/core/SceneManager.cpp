/*
 * Forwards game code's scene calls to the current engine core; without a scene, the name is empty
 * and the pointer null.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/EngineCore.h"

namespace sb {

void SceneManager::loadScene(const std::string& name) { EngineCore::current().requestSceneLoad(name); }

std::string SceneManager::activeSceneName() {
    Scene* s = EngineCore::current().scene();
    return s ? s->name() : std::string();
}

Scene* SceneManager::activeScene() { return EngineCore::current().scene(); }

}  // namespace sb
