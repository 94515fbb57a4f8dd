#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class SmartEnemyAI;

// Turns the creature's face toward the player it hunts: while the creature chases or attacks,
// the part eases toward the player's head within its turning limits, otherwise back to where it
// rests. It moves a part below the animated head, so the animation's head moves stay and the
// face turns on top of them.
class HeadTracking : public sb::Script {
public:
    sb::Ref<SmartEnemyAI> creature;
    sb::Ref<sb::Transform> face;
    float lookHeight = 0.6f;  // above the player's origin: about where the eyes are
    float maxYaw = 70;
    float maxPitch = 35;
    float turnRate = 6;

    void Start() override;
    void Update() override;

    static void describe(sb::TypeBuilder<HeadTracking>& t);

private:
    sb::Quat restRotation{1, 0, 0, 0};
};

}  // namespace game
