/*
 * Runs a level's game over once, from the killing blow to the panel. TriggerGameOver takes the
 * first killer and starts DeathSequence, which freezes the player, turns the camera into a falling
 * physics body and steers it toward the killer for four seconds. ShowGameOverUI then frees the
 * pointer and stops time, and the two load methods, exposed for buttons, start time again before
 * they change scene.
 */
#include "game/flow/GameManager.h"

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"

using namespace sb;

namespace game {

void GameManager::describe(TypeBuilder<GameManager>& t) {
    t.heading("UI Game Over");
    t.field("gameOverPanel", &GameManager::gameOverPanel);
    t.heading("Cena do Menu");
    t.field("mainMenuSceneName", &GameManager::mainMenuSceneName);
    t.state("isGameOver", &GameManager::isGameOver);
    t.method("RestartGame", &GameManager::RestartGame);
    t.method("LoadMainMenu", &GameManager::LoadMainMenu);
}

static ComponentType<GameManager> registration("GameManager");

void GameManager::Awake() { Instance = this; }

void GameManager::TriggerGameOver(Ref<Transform> killer) {
    // The first killer wins: later calls do nothing, so two hits cannot run two sequences on the
    // same camera.
    if (isGameOver) return;
    isGameOver = true;
    startRoutine(DeathSequence(killer));
}

Routine GameManager::DeathSequence(Ref<Transform> killer) {
    Camera* camera = Camera::main();
    if (!camera) {
        // With no main camera there is nothing to animate, so the panel comes up at once.
        ShowGameOverUI();
        co_return;
    }
    if (GameObject* player = scene()->findWithTag("Player")) {
        // The manager skips itself in case it sits on the player's own object.
        for (Component* c : player->componentList())
            if (c->isScript() && c != this) static_cast<Script*>(c)->setEnabled(false);
        if (Collider* collider = player->getComponent<Collider>()) collider->setEnabled(false);
        // With its collider off, a dynamic body would drop through the floor; a kinematic one
        // stays put.
        if (Rigidbody* body = player->getComponent<Rigidbody>()) body->setKinematic(true);
    }

    Ref<GameObject> cameraObject(camera->gameObject());
    // Detached first, so that a parent's movement no longer carries the camera while physics moves
    // it.
    cameraObject->transform()->detach();
    if (!cameraObject->getComponent<SphereCollider>()) cameraObject->addComponent<SphereCollider>()->setRadius(0.2f);
    Ref<Rigidbody> cameraBody(cameraObject->getComponent<Rigidbody>());
    if (!cameraBody) cameraBody = cameraObject->addComponent<Rigidbody>();
    cameraBody->setMass(5);
    cameraBody->setLinearDamping(2);
    cameraBody->setAngularDamping(5);
    cameraBody->setUseGravity(true);
    // The body must be dynamic before the impulses below, since a kinematic one does not respond
    // to them.
    cameraBody->setKinematic(false);
    Transform* cam = cameraObject->transform();
    // At mass 5, the 2.0 backward and 0.5 upward impulses change the velocity by 0.4 and 0.1 units
    // per second.
    cameraBody->addImpulse(Vec3(0, 1, 0) * 0.5f - cam->forward() * 2.0f);
    cameraBody->addTorqueImpulse(Random::onUnitSphere() * 0.5f);

    float timer = 0;
    const float duration = 4.0f;
    do {
        // All three can vanish between frames, so they are tested each time; the timer runs on
        // regardless and the panel still appears.
        if (killer && cameraObject && cameraBody) {
            Vec3 direction = math::normalized(killer->position() - cameraObject->transform()->position());
            // A direction of almost no length gives nothing to look along, so that frame keeps its
            // rotation.
            if (glm::dot(direction, direction) >= 9.99999944e-11f) {
                Quat target = math::lookRotation(direction, Vec3(0, 1, 0));
                Quat turned = math::slerp(cameraObject->transform()->rotation(), target, Time::deltaTime() * 5.0f);
                cameraBody->moveRotation(turned);
            }
        }
        timer += Time::deltaTime();
        co_await nextFrame();
    } while (timer < duration);
    ShowGameOverUI();
}

void GameManager::ShowGameOverUI() {
    if (gameOverPanel) gameOverPanel->setActive(true);
    Input::freePointer();
    Time::setTimeScale(0);
}

void GameManager::RestartGame() {
    // ShowGameOverUI left the time scale at 0, and the reloaded level must not begin frozen.
    Time::setTimeScale(1);
    SceneManager::loadScene(SceneManager::activeSceneName());
}

void GameManager::LoadMainMenu() {
    Time::setTimeScale(1);
    SceneManager::loadScene(mainMenuSceneName);
}

}  // namespace game
