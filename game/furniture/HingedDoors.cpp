/*
 * Holds the rotation arithmetic for hinged doors as free functions that keep no state; callers
 * store the rotations and advance t.
 */
#include "game/furniture/HingedDoors.h"

#include "engine/core/Transform.h"

using namespace sb;

namespace game {

Quat doorSwing(DoorSide side, const Vec3& rotationAxis, float doorOpenAngle) {
    return math::euler(rotationAxis * (side == DoorSide::Left ? -doorOpenAngle : doorOpenAngle));
}

void recordDoor(const Transform* door, DoorSide side, const Vec3& rotationAxis, float doorOpenAngle, Quat& rest,
                Quat& open) {
    if (!door) return;
    rest = door->localRotation();
    open = rest * doorSwing(side, rotationAxis, doorOpenAngle);
}

// The shorter arc limits useful angles: a single-axis swing of 200 degrees would turn 160 the
// other way.
void turnDoor(Transform* door, const Quat& from, const Quat& to, float t) {
    if (door) door->setLocalRotation(math::slerp(from, to, t));
}

void closeInOn(Transform* door, const Quat& target, float t) {
    if (door) turnDoor(door, door->localRotation(), target, t);
}

}  // namespace game
