/*
 * Keeps a list of the colliders standing in the door's zone and moves the leaf when that list
 * fills or empties. The trigger callbacks edit the list and, on entry, hold the creature back;
 * Update prunes the list, works out from it and the lock whether the door should be open, and
 * starts one MoveDoor routine per change. Start has to run first, since it records the two
 * positions the routines travel between.
 */
#include "game/puzzles/SlidingDoor.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "game/creature/SmartEnemyAI.h"

using namespace sb;

namespace game {

namespace {
// Closer than this counts as arrived; MoveDoor then sets the exact position.
constexpr float kArrivalDistance = 0.01f;
}

void SlidingDoor::describe(TypeBuilder<SlidingDoor>& t) {
    t.require("AudioSource");
    t.heading("1. Objeto da Porta");
    t.field("doorModel", &SlidingDoor::doorModel);
    t.heading("2. Configurações");
    t.field("moveHeight", &SlidingDoor::moveHeight);
    t.field("moveSpeed", &SlidingDoor::moveSpeed);
    t.field("openDelay", &SlidingDoor::openDelay);
    t.field("closeDelay", &SlidingDoor::closeDelay);
    t.heading("3. Sistema de Trava");
    t.field("isLocked", &SlidingDoor::isLocked);
    t.field("statusLight", &SlidingDoor::statusLight);
    t.heading("4. Áudio (Novo)");
    t.field("openSound", &SlidingDoor::openSound);
    t.field("closeSound", &SlidingDoor::closeSound);
    t.field("closeImpactSound", &SlidingDoor::closeImpactSound);
    t.state("audioSource", &SlidingDoor::audioSource);
    t.state("openPosition", &SlidingDoor::openPosition);
    t.state("closedPosition", &SlidingDoor::closedPosition);
    t.state("objectsInZone", &SlidingDoor::objectsInZone);
    t.state("isOpen", &SlidingDoor::isOpen);
    t.method("UnlockDoor", &SlidingDoor::UnlockDoor);
}

static ComponentType<SlidingDoor> registration("SlidingDoor");

void SlidingDoor::Start() {
    audioSource = getComponent<AudioSource>();
    if (!doorModel) return;
    // Wherever the leaf stands at the start is taken as closed, so it has to be placed shut in the
    // scene.
    closedPosition = doorModel->transform()->position();
    openPosition = closedPosition + Vec3(0, moveHeight, 0);
    if (statusLight) statusLight->color = isLocked ? Color::red() : Color::green();
}

// Moves nothing itself: OnTriggerStay lists whoever is already in the zone, and Update then opens
// the door.
void SlidingDoor::UnlockDoor() {
    isLocked = false;
    if (statusLight) statusLight->color = Color::green();
}

bool SlidingDoor::IsValidTarget(Collider& col) const {
    return col.gameObject()->compareTag("Player") || col.gameObject()->compareTag("Enemy");
}

bool SlidingDoor::IsListed(const Collider& col) const {
    return std::find(objectsInZone.begin(), objectsInZone.end(), &col) != objectsInZone.end();
}

// Every entry of the creature into an unlocked zone makes it wait, listed before or not.
void SlidingDoor::OnTriggerEnter(Collider& col) {
    if (isLocked || !IsValidTarget(col)) return;
    if (!IsListed(col)) objectsInZone.emplace_back(&col);
    // With the defaults the wait is 0 + 1.5 s, just the time a leaf needs to rise 3 at speed 2.
    // The 1.5 is fixed and does not follow moveHeight or moveSpeed.
    if (col.gameObject()->compareTag("Enemy"))
        if (auto* creature = col.gameObject()->getComponent<SmartEnemyAI>())
            creature->WaitForDoorToOpen(openDelay + kCreatureWaitBeyondDelay);
}

// Whoever stood in the zone when it was unlocked, or was switched on again inside it.
void SlidingDoor::OnTriggerStay(Collider& col) {
    if (isLocked || !IsValidTarget(col) || IsListed(col)) return;
    objectsInZone.emplace_back(&col);
}

// Not gated by the lock, so whoever leaves a locked door's zone does not stay listed.
void SlidingDoor::OnTriggerExit(Collider& col) { std::erase(objectsInZone, &col); }

void SlidingDoor::Update() {
    // Colliders gone, switched off (a hiding or dead player) or on inactive objects hold nothing.
    for (size_t i = objectsInZone.size(); i-- > 0;) {
        // Going backwards, an erase shifts only entries that were already checked.
        Collider* col = objectsInZone[i].get();
        if (!col || !col->enabled() || !col->gameObject()->activeInHierarchy())
            objectsInZone.erase(objectsInZone.begin() + std::ptrdiff_t(i));
    }
    // Locking the door with someone inside also makes this false: it closes, and the list is kept.
    bool wanted = !objectsInZone.empty() && !isLocked;
    if (wanted == isOpen) return;
    // Holds the goal, not where the leaf is: it flips before the delay, so one change starts one
    // routine.
    isOpen = wanted;
    // Ends the opposite move or its pending delay, or two routines would pull the leaf both ways.
    // Someone who returns within closeDelay finds the leaf still up.
    stopAllRoutines();
    if (isOpen) startRoutine(MoveDoor(openPosition, openDelay, true));
    else startRoutine(MoveDoor(closedPosition, closeDelay, false));
}

// From wherever the leaf stands, so a move cut short turns back from there.
Routine SlidingDoor::MoveDoor(Vec3 targetPosition, float delay, bool opening) {
    co_await waitSeconds(delay);
    const Asset<AudioClip>& startSound = opening ? openSound : closeSound;
    if (startSound && audioSource) {
        audioSource->clip = startSound;
        audioSource->play();
    }
    if (!doorModel) co_return;
    // A speed of 0 or less holds the leaf where it is.
    float speed = std::max(moveSpeed, 0.0f);
    // The model is tested on each pass because it may be gone after the wait for the next frame.
    while (doorModel && math::distance(doorModel->transform()->position(), targetPosition) > kArrivalDistance) {
        Transform* leaf = doorModel->transform();
        leaf->setPosition(math::moveTowards(leaf->position(), targetPosition, speed * Time::deltaTime()));
        co_await nextFrame();
    }
    if (!doorModel) co_return;
    doorModel->transform()->setPosition(targetPosition);
    if (!audioSource) co_return;
    // The move's sound ends on arrival, however long its clip, before the closing impact plays.
    if (audioSource->isPlaying()) audioSource->stop();
    if (!opening && closeImpactSound) audioSource->playOneShot(closeImpactSound);
}

}  // namespace game
