/*
 * Builds the five listed primitives as plain vertex and index data and checks bounds, radius,
 * normals and winding, without starting an engine or graphics.
 */
#include <gtest/gtest.h>

#include "engine/render/Meshes.h"

using namespace sb;

// Back faces are culled, so a face wound against its normal would vanish from view.
TEST(Meshes, EveryPrimitiveIsClosedAroundItsOutwardNormals) {
    struct Case {
        PrimitiveMesh mesh;
        Vec3 half;  // half extents of the bounds
    } cases[] = {{PrimitiveMesh::Box, {0.5f, 0.5f, 0.5f}},      {PrimitiveMesh::Plane, {0.5f, 0, 0.5f}},
                 {PrimitiveMesh::Sphere, {0.5f, 0.5f, 0.5f}},   {PrimitiveMesh::Capsule, {0.5f, 1, 0.5f}},
                 {PrimitiveMesh::Cylinder, {0.5f, 1, 0.5f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(enumNames(PrimitiveMesh{})[size_t(c.mesh)]);
        MeshData m = buildPrimitive(c.mesh);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // The corners start inside out, so the first vertex replaces both and no special case is
        // needed.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const MeshVertex& v : m.vertices) {
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            EXPECT_LE(glm::length(v.position), m.radius + 1e-4f);
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        for (int i = 0; i < 3; ++i) {
            // Checking both sides also pins the centre: a box running from 0 to 1 has the right
            // size but fails here with hi at 1 against 0.5.
            EXPECT_NEAR(hi[i], c.half[i], 1e-4f);
            EXPECT_NEAR(lo[i], -c.half[i], 1e-4f);
        }
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                             &d = m.vertices[m.indices[i + 2]];
            // The cross product follows index order. Swapping two indices flips its sign, and the
            // dot products below turn negative.
            Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << i / 3;
            EXPECT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0.0f) << "triangle " << i / 3;
            // Closed solids face away from their centre.
            if (c.mesh != PrimitiveMesh::Plane) {
                // The three corners sum to three times the triangle's centroid, which points
                // outward because the solid surrounds the origin.
                EXPECT_GT(glm::dot(face, a.position + b.position + d.position), 0.0f);
            }
        }
    }
}
