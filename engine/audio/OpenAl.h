#pragma once
// OpenAL inside the audio module only. OpenAL is right-handed with -Z ahead; the world is
// +X right, +Y up, +Z forward, so Z flips on the way in and out.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "engine/core/Math.h"

namespace sb::al {

inline Vec3 toAl(const Vec3& v) { return {v.x, v.y, -v.z}; }
inline Vec3 fromAl(const Vec3& v) { return {v.x, v.y, -v.z}; }

}  // namespace sb::al
