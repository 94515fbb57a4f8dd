#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sb {
class AudioSource;
}

namespace game {

// A cupboard, cabinet or drawer with one or two hinged doors: each use toggles them between
// closed and open, and every move plays the door sound.
class SimpleContainer : public sb::Script {
public:
    sb::Ref<sb::Transform> leftDoor;
    sb::Ref<sb::Transform> rightDoor;
    float doorOpenAngle = 120;
    float doorSpeed = 2;
    sb::Vec3 rotationAxis{0, 1, 0};

    sb::Ref<sb::AudioSource> doorSound;

    void Start() override;
    void Interact();

    static void describe(sb::TypeBuilder<SimpleContainer>& t);

private:
    sb::Routine MoveDoors(bool opening);

    bool isOpen = false;
    bool isAnimating = false;
    sb::Quat initialLeftRot{1, 0, 0, 0};
    sb::Quat initialRightRot{1, 0, 0, 0};
    sb::Quat openLeftRot{1, 0, 0, 0};
    sb::Quat openRightRot{1, 0, 0, 0};
};

}  // namespace game
