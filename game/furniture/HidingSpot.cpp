/*
 * Moves the player in and out of a piece of furniture with routines that wait on one another.
 * Interact picks EnterHiding or ExitHiding from isPlayerInside, and each runs MoveDoors twice, to
 * open and to shut, with the player moved in between. The isAnimating flag covers the whole
 * sequence. Entering also looks for hunting creatures nearby and sends them to camp at the exit.
 */
#include "game/furniture/HidingSpot.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/creature/SmartEnemyAI.h"
#include "game/furniture/HingedDoors.h"
#include "game/player/PlayerMovement.h"

using namespace sb;

namespace game {

void HidingSpot::describe(TypeBuilder<HidingSpot>& t) {
    t.require("AudioSource");
    t.heading("Posições");
    t.field("insidePosition", &HidingSpot::insidePosition);
    t.field("exitPosition", &HidingSpot::exitPosition);
    t.heading("Portas");
    t.field("leftDoor", &HidingSpot::leftDoor);
    t.field("rightDoor", &HidingSpot::rightDoor);
    t.field("doorOpenAngle", &HidingSpot::doorOpenAngle);
    t.field("doorSpeed", &HidingSpot::doorSpeed);
    t.field("rotationAxis", &HidingSpot::rotationAxis);
    t.heading("Configuração do Jogador");
    t.field("playerTag", &HidingSpot::playerTag);
    t.heading("Áudio (Novo)");
    t.field("openSound", &HidingSpot::openSound);
    t.field("closeSound", &HidingSpot::closeSound);
    t.state("audioSource", &HidingSpot::audioSource);
    t.state("isPlayerInside", &HidingSpot::isPlayerInside);
    t.state("isAnimating", &HidingSpot::isAnimating);
    t.state("initialLeftRot", &HidingSpot::initialLeftRot);
    t.state("initialRightRot", &HidingSpot::initialRightRot);
    t.state("openLeftRot", &HidingSpot::openLeftRot);
    t.state("openRightRot", &HidingSpot::openRightRot);
    t.state("playerObject", &HidingSpot::playerObject);
    t.state("moveScript", &HidingSpot::moveScript);
    t.state("playerCollider", &HidingSpot::playerCollider);
    t.state("playerRb", &HidingSpot::playerRb);
    t.method("Interact", &HidingSpot::Interact);
}

static ComponentType<HidingSpot> registration("HidingSpot");

static Transform* transformOf(const Ref<GameObject>& door) { return door ? door->transform() : nullptr; }

void HidingSpot::Start() {
    audioSource = getComponent<AudioSource>();
    // The pose the doors have in the level counts as shut. A missing door leaves its rotations at
    // identity, and they are never applied because closeInOn skips it too.
    recordDoor(transformOf(leftDoor), DoorSide::Left, rotationAxis, doorOpenAngle, initialLeftRot, openLeftRot);
    recordDoor(transformOf(rightDoor), DoorSide::Right, rotationAxis, doorOpenAngle, initialRightRot, openRightRot);
}

void HidingSpot::Interact() {
    // Uses during a sequence are dropped, not queued. Otherwise two routines would drive the same
    // doors and isPlayerInside could be read halfway through a change.
    if (isAnimating) return;
    startRoutine(isPlayerInside ? ExitHiding() : EnterHiding());
}

Routine HidingSpot::EnterHiding() {
    isAnimating = true;
    // The player is looked up on the first use and kept; a later use searches again only if the
    // reference is empty.
    if (!playerObject) playerObject = scene()->findWithTag(playerTag);
    if (playerObject) {
        moveScript = playerObject->getComponent<PlayerMovement>();
        playerCollider = playerObject->getComponent<Collider>();
        playerRb = playerObject->getComponent<Rigidbody>();
    }
    // The player can still walk off while the leaves open; it is taken in wherever it went.
    co_await startRoutine(MoveDoors(true));
    // Tested again because frames have passed since the lookup.
    if (playerObject) {
        // Movement, physics and collision go off before the player is placed, so the furniture's
        // own colliders cannot push the player back out of the marker.
        if (moveScript) moveScript->setEnabled(false);
        if (playerRb) playerRb->setKinematic(true);
        if (playerCollider) playerCollider->setEnabled(false);
        if (insidePosition) PlacePlayerAt(*insidePosition);
    }
    // The creatures are judged by their state at this moment, with the player already inside and
    // the leaves still open.
    AlertEnemyIfChasing();
    co_await startRoutine(MoveDoors(false));
    // Set only once the leaves are shut, so the next accepted use is the one that lets the player
    // out.
    isPlayerInside = true;
    isAnimating = false;
}

Routine HidingSpot::ExitHiding() {
    isAnimating = true;
    co_await startRoutine(MoveDoors(true));
    // Out and perceptible again while the leaves still stand open.
    if (playerObject) {
        // The reverse of entering: the player is moved clear first, then gets the collider back
        // before the body turns dynamic, so it neither wakes up inside the furniture nor falls
        // without a collider.
        if (exitPosition) PlacePlayerAt(*exitPosition);
        if (playerCollider) playerCollider->setEnabled(true);
        if (playerRb) playerRb->setKinematic(false);
        if (moveScript) moveScript->setEnabled(true);
    }
    isPlayerInside = false;
    co_await startRoutine(MoveDoors(false));
    isAnimating = false;
}

// Each step turns the leaves from where they stand by the motion's progress so far, so they
// close in on the target and land on it in the step in which the progress reaches 1.
Routine HidingSpot::MoveDoors(bool opening) {
    if (audioSource) {
        const Asset<AudioClip>& sound = opening ? openSound : closeSound;
        if (sound) {
            audioSource->clip = sound;
            audioSource->play();
        }
    }
    float t = 0;
    do {
        // With doorSpeed 2 and frames of 0.125 s, t runs 0.25, 0.5, 0.75, 1. The part of the turn
        // still left is then 0.75, 0.375, 0.094 and 0, so the leaves start fast, ease in and
        // finish after half a second.
        t += Time::deltaTime() * doorSpeed;
        closeInOn(transformOf(leftDoor), opening ? openLeftRot : initialLeftRot, t);
        closeInOn(transformOf(rightDoor), opening ? openRightRot : initialRightRot, t);
        co_await nextFrame();
    } while (t < 1);
}

// Reads playerObject without a test, so callers check it first.
void HidingSpot::PlacePlayerAt(const Transform& marker) {
    Transform* player = playerObject->transform();
    player->setPosition(marker.position());
    player->setRotation(math::euler(0, marker.eulerAngles().y, 0));
}

void HidingSpot::AlertEnemyIfChasing() {
    using State = SmartEnemyAI::State;
    Vec3 spot = transform()->position();
    for (SmartEnemyAI* creature : scene()->findAll<SmartEnemyAI>()) {
        State s = creature->currentState;
        bool hunting = s == State::Chasing || s == State::Searching || s == State::Roaring;
        // A chasing creature 15 units away is sent to the exit, while one 25 away keeps chasing.
        // Without an exit marker there is nowhere to wait, so none is sent.
        if (hunting && math::distance(spot, creature->transform()->position()) < hidingAlertRadius && exitPosition)
            creature->StartCamping(exitPosition);
    }
}

}  // namespace game
