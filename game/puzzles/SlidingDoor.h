#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sb {
class AudioSource;
class Light;
}  // namespace sb

namespace game {

// An automatic door: its leaf rises while the player or the creature stands in the door's
// trigger zone and comes down once the zone is empty, each move after its delay and with its
// sounds. A locked door ignores its zone until UnlockDoor. A creature walking into an unlocked
// zone is told to wait while the leaf goes up.
class SlidingDoor : public sb::Script {
public:
    sb::Ref<sb::GameObject> doorModel;

    float moveHeight = 3;
    float moveSpeed = 2;
    float openDelay = 0;
    float closeDelay = 1;

    bool isLocked = false;
    sb::Ref<sb::Light> statusLight;

    sb::Asset<sb::AudioClip> openSound;
    sb::Asset<sb::AudioClip> closeSound;
    sb::Asset<sb::AudioClip> closeImpactSound;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(sb::Collider& col) override;
    void OnTriggerStay(sb::Collider& col) override;
    void OnTriggerExit(sb::Collider& col) override;

    void UnlockDoor();

    static void describe(sb::TypeBuilder<SlidingDoor>& t);

private:
    static constexpr float kCreatureWaitBeyondDelay = 1.5f;

    bool IsValidTarget(sb::Collider& col) const;
    bool IsListed(const sb::Collider& col) const;
    sb::Routine MoveDoor(sb::Vec3 targetPosition, float delay, bool opening);

    sb::Ref<sb::AudioSource> audioSource;
    sb::Vec3 openPosition{0};
    sb::Vec3 closedPosition{0};
    std::vector<sb::Ref<sb::Collider>> objectsInZone;
    bool isOpen = false;
};

}  // namespace game
