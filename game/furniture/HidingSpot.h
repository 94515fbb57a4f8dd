#pragma once
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sb {
class AudioSource;
class Collider;
class Rigidbody;
}  // namespace sb

namespace game {

class PlayerMovement;

// A wardrobe or locker the player climbs into: one use takes the player in (the leaves open, the
// player is frozen out of sight at the inside marker, hunting creatures nearby are sent to wait at
// the exit, the leaves shut), the next takes the player out at the exit marker.
class HidingSpot : public sb::Script {
public:
    sb::Ref<sb::Transform> insidePosition;
    sb::Ref<sb::Transform> exitPosition;

    sb::Ref<sb::GameObject> leftDoor;
    sb::Ref<sb::GameObject> rightDoor;
    float doorOpenAngle = 120;
    float doorSpeed = 2;
    sb::Vec3 rotationAxis{0, 1, 0};

    std::string playerTag = "Player";

    sb::Asset<sb::AudioClip> openSound;
    sb::Asset<sb::AudioClip> closeSound;

    void Start() override;
    void Interact();

    static void describe(sb::TypeBuilder<HidingSpot>& t);

private:
    static constexpr float hidingAlertRadius = 20;

    sb::Routine EnterHiding();
    sb::Routine ExitHiding();
    sb::Routine MoveDoors(bool opening);
    void AlertEnemyIfChasing();
    // Puts the player at a marker, level, facing the marker's yaw.
    void PlacePlayerAt(const sb::Transform& marker);

    sb::Ref<sb::AudioSource> audioSource;
    bool isPlayerInside = false;
    bool isAnimating = false;
    sb::Quat initialLeftRot{1, 0, 0, 0};
    sb::Quat initialRightRot{1, 0, 0, 0};
    sb::Quat openLeftRot{1, 0, 0, 0};
    sb::Quat openRightRot{1, 0, 0, 0};
    sb::Ref<sb::GameObject> playerObject;
    sb::Ref<PlayerMovement> moveScript;
    sb::Ref<sb::Collider> playerCollider;
    sb::Ref<sb::Rigidbody> playerRb;
};

}  // namespace game
