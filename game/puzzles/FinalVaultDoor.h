#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sb {
class Light;
}

namespace game {

// A vault door that a puzzle opens: its status light goes from red to green and the door slides
// by moveOffset (world axes) at a constant pace. It opens once and never closes.
class FinalVaultDoor : public sb::Script {
public:
    sb::Ref<sb::Transform> doorModel;
    sb::Ref<sb::Light> statusLight;

    sb::Vec3 moveOffset{0, 3, 0};
    float animationSpeed = 1;

    void Start() override;

    void OpenVault();

    static void describe(sb::TypeBuilder<FinalVaultDoor>& t);

private:
    sb::Routine AnimateDoor();

    sb::Vec3 closedPos{0};
    sb::Vec3 openPos{0};
    bool isOpen = false;
};

}  // namespace game
