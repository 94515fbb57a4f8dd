#pragma once
// The primitive meshes as triangle lists: positions, outward normals and texture coordinates,
// wound counter-clockwise seen from outside in a right-handed frame.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"

namespace sb {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    float radius = 0;  // of the bounding sphere about the origin
};

MeshData buildPrimitive(PrimitiveMesh mesh);

}  // namespace sb
