/*
 * Each frame picks a target rotation for the face, either the rest rotation or a clamped look at
 * the player, and eases toward it. Everything is worked out in the parent's space, since the local
 * rotation is what gets written.
 */
#include "game/creature/HeadTracking.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "game/creature/SmartEnemyAI.h"

using namespace sb;

namespace game {

static ComponentType<HeadTracking> registration("HeadTracking");

void HeadTracking::describe(TypeBuilder<HeadTracking>& t) {
    t.field("creature", &HeadTracking::creature).tooltip("Whose prey the face follows");
    t.field("face", &HeadTracking::face).tooltip("The part that turns, below the animated head");
    t.field("lookHeight", &HeadTracking::lookHeight).tooltip("Metres above the player's origin to look at");
    t.field("maxYaw", &HeadTracking::maxYaw).tooltip("Degrees to either side");
    t.field("maxPitch", &HeadTracking::maxPitch).tooltip("Degrees up or down");
    t.field("turnRate", &HeadTracking::turnRate);
}

void HeadTracking::Start() {
    // Taken before Update first turns the face, so it is the pose to come back to.
    if (face) restRotation = face->localRotation();
}

void HeadTracking::Update() {
    if (!face) return;
    Quat target = restRotation;
    bool hunting = creature && creature->player &&
                   (creature->currentState == SmartEnemyAI::State::Chasing ||
                    creature->currentState == SmartEnemyAI::State::Attacking);
    Transform* parent = face->parent();
    if (hunting && parent) {
        Vec3 eyes = creature->player->position() + Vec3(0, lookHeight, 0);
        Vec3 d = parent->inverseTransformDirection(eyes - face->position());
        float across = std::sqrt(d.x * d.x + d.z * d.z);
        // With the eyes exactly at the face there is no direction, and the rest rotation stays the
        // target. A player straight overhead still passes through d.y.
        if (across > math::kNormalizeEpsilon || std::abs(d.y) > math::kNormalizeEpsilon) {
            // Measured from the parent's +Z: x = 1, z = 1 gives 45 degrees, while a player behind
            // at 170 is held to maxYaw.
            float yaw = std::clamp(std::atan2(d.x, d.z) * math::kRadToDeg, -maxYaw, maxYaw);
            float pitch = std::clamp(std::atan2(-d.y, across) * math::kRadToDeg, -maxPitch, maxPitch);
            target = math::euler(pitch, yaw, 0);
        }
    }
    // The share of the remaining turn made this frame: 0.02 s at a rate of 6 gives 0.12. The clamp
    // keeps a long frame from overshooting.
    float f = std::clamp(Time::deltaTime() * turnRate, 0.0f, 1.0f);
    face->setLocalRotation(math::slerp(face->localRotation(), target, f));
}

}  // namespace game
