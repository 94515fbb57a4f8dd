#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sb {
class Animator;
class AudioSource;
class Rigidbody;
}  // namespace sb

namespace game {

// A wardrobe with a corpse inside: the first opening is a jump scare. The scare sound starts with
// the doors, and once they stand fully open the corpse, posed by its animation until then, turns
// into a ragdoll and is thrown out. Later openings and every closing only move the doors.
class WardrobeTrap : public sb::Script {
public:
    sb::Ref<sb::Transform> leftDoor;
    sb::Ref<sb::Transform> rightDoor;
    float doorOpenAngle = 120;
    float doorSpeed = 2;
    sb::Vec3 rotationAxis{0, 1, 0};

    sb::Ref<sb::GameObject> corpseRootObject;
    sb::Ref<sb::Rigidbody> corpsePelvisBone;
    sb::Ref<sb::Animator> corpseAnimator;
    float ejectionForce = 200;
    sb::Vec3 pushDirection{0, 0, 1};

    sb::Ref<sb::AudioSource> scareSoundSource;

    void Start() override;
    void Interact();

    static void describe(sb::TypeBuilder<WardrobeTrap>& t);

private:
    sb::Routine OpenDoorsSequence();
    sb::Routine CloseDoorsSequence();
    // One door move between the fixed rotations, at a constant angular speed.
    sb::Routine SwingDoors(bool opening);
    void Scare();
    void SetCorpseKinematic(bool state);

    bool isOpen = false;
    bool hasScareHappened = false;
    bool isAnimating = false;
    sb::Quat initialLeftRot{1, 0, 0, 0};
    sb::Quat initialRightRot{1, 0, 0, 0};
    sb::Quat openLeftRot{1, 0, 0, 0};
    sb::Quat openRightRot{1, 0, 0, 0};
    std::vector<sb::Ref<sb::Rigidbody>> allCorpseRb;
};

}  // namespace game
