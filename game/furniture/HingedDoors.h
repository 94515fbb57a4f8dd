#pragma once
// What the furniture with hinged doors shares: each piece has an optional left and right door
// whose local rotation it drives, pivoted at the hinge. At level start a door's local rotation is
// its rest rotation, and its open rotation is the rest rotation times its swing, so each door
// turns about the axis in its own rest frame.
#include "engine/core/Math.h"

namespace sb {
class Transform;
}

namespace game {

enum class DoorSide { Left, Right };

// The Euler rotation of rotationAxis times the angle in degrees: minus for the left door, plus for
// the right, so that the two swing in mirror-image senses.
sb::Quat doorSwing(DoorSide side, const sb::Vec3& rotationAxis, float doorOpenAngle);

// Records a door's rest and open rotations; a missing door records nothing.
void recordDoor(const sb::Transform* door, DoorSide side, const sb::Vec3& rotationAxis, float doorOpenAngle,
                sb::Quat& rest, sb::Quat& open);

// Turns a door to the interpolation from `from` to `to` at t (clamped to 0..1, shorter arc).
void turnDoor(sb::Transform* door, const sb::Quat& from, const sb::Quat& to, float t);

// Turns a door from where it stands toward `target` by the fraction t of what is left.
void closeInOn(sb::Transform* door, const sb::Quat& target, float t);

}  // namespace game
