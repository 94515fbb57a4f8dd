/*
 * Loads the scene named in nextSceneName as soon as a collider tagged Player enters the trigger,
 * and ignores other colliders.
 */
#include "game/flow/LevelExit.h"

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"

using namespace sb;

namespace game {

void LevelExit::describe(TypeBuilder<LevelExit>& t) { t.field("nextSceneName", &LevelExit::nextSceneName); }

static ComponentType<LevelExit> registration("LevelExit");

void LevelExit::OnTriggerEnter(Collider& other) {
    // The entering collider's own object, not its parents.
    if (other.gameObject()->compareTag("Player")) LoadNextLevel();
}

void LevelExit::LoadNextLevel() {
    // The time scale is not part of the scene, so it is set to normal before the next one loads.
    Time::setTimeScale(1);
    SceneManager::loadScene(nextSceneName);
}

}  // namespace game
