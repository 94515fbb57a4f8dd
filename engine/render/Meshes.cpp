/*
 * Builds the vertices, indices and bounding radius of a primitive mesh. buildPrimitive starts from
 * an empty MeshData and hands it to helpers that append to it: quads for the box and plane, rings
 * turned about Y for the round shapes, discs for the cylinder's ends. Each helper notes the vertex
 * count before adding its own, so its indices stay right after earlier parts. Triangles go in
 * through addTriangle, which settles the winding, so callers need not order the corners.
 */
#include "engine/render/Meshes.h"

#include <cmath>

namespace sb {

namespace {
void addTriangle(MeshData& m, uint16_t a, uint16_t b, uint16_t c) {
    // Keep every face counter-clockwise about its outward normal.
    const Vec3& pa = m.vertices[a].position;
    const Vec3& pb = m.vertices[b].position;
    const Vec3& pc = m.vertices[c].position;
    Vec3 n = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal;
    // The cross product points to the side from which a, b, c run counter-clockwise; if that is
    // against the summed vertex normals, swapping two corners turns the face round.
    if (glm::dot(glm::cross(pb - pa, pc - pa), n) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

void addQuad(MeshData& m, Vec3 centre, Vec3 u, Vec3 v, Vec3 normal) {
    // Indices are 16 bits wide, so one mesh can address at most 65536 vertices; the largest here,
    // the capsule, has 18 rings of 25, or 450.
    auto base = uint16_t(m.vertices.size());
    m.vertices.push_back({centre - u - v, normal, {0, 1}});
    m.vertices.push_back({centre + u - v, normal, {1, 1}});
    m.vertices.push_back({centre + u + v, normal, {1, 0}});
    m.vertices.push_back({centre - u + v, normal, {0, 0}});
    addTriangle(m, base, uint16_t(base + 1), uint16_t(base + 2));
    addTriangle(m, base, uint16_t(base + 2), uint16_t(base + 3));
}

// A surface of revolution about Y: rings of (radius, height, normal) from bottom to top.
struct Ring {
    float radius, y;
    Vec2 normal;  // (outward, up)
    float v;
};
// Each ring gets segments + 1 vertices: the first and last share a place but carry u = 0 and u =
// 1, so the texture does not run backwards across the seam.
void addLathe(MeshData& m, const std::vector<Ring>& rings, int segments) {
    auto base = uint16_t(m.vertices.size());
    for (const Ring& r : rings)
        for (int s = 0; s <= segments; ++s) {
            float a = float(s) / float(segments) * 2 * math::kPi;
            Vec3 out(std::sin(a), 0, std::cos(a));
            Vec3 n = glm::normalize(out * r.normal.x + Vec3(0, r.normal.y, 0));
            m.vertices.push_back({out * r.radius + Vec3(0, r.y, 0), n, {float(s) / float(segments), r.v}});
        }
    int stride = segments + 1;
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (int s = 0; s < segments; ++s) {
            auto a = uint16_t(base + int(i) * stride + s), b = uint16_t(a + 1);
            auto c = uint16_t(a + stride), d = uint16_t(c + 1);
            if (rings[i].radius > 0 || rings[i + 1].radius > 0) {
                // On a ring of radius 0 all vertices coincide, so the triangle with two corners
                // there has no area and is left out; each pole gets one triangle a segment instead
                // of two.
                if (rings[i].radius > 0) addTriangle(m, a, b, d);
                if (rings[i + 1].radius > 0) addTriangle(m, a, d, c);
            }
        }
}

void addDisc(MeshData& m, float y, float radius, bool up, int segments) {
    auto centre = uint16_t(m.vertices.size());
    Vec3 n(0, up ? 1 : -1, 0);
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        float a = float(s) / float(segments) * 2 * math::kPi;
        m.vertices.push_back({{std::sin(a) * radius, y, std::cos(a) * radius}, n,
                              {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}});
    }
    // The rim starts at centre + 1 and repeats its first point at the end, so with 24 segments the
    // last triangle uses centre + 24 and centre + 25 without wrapping.
    for (int s = 0; s < segments; ++s) addTriangle(m, centre, uint16_t(centre + 1 + s), uint16_t(centre + 2 + s));
}
}  // namespace

MeshData buildPrimitive(PrimitiveMesh mesh) {
    MeshData m;
    const int segments = 24;
    switch (mesh) {
        case PrimitiveMesh::Box: {
            const float h = 0.5f;
            Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            for (int i = 0; i < 3; ++i)
                for (float sign : {1.0f, -1.0f}) {
                    Vec3 n = axes[i] * sign;
                    // The other two axes span the face: for i = 1 (Y) they are Z and X. Six faces
                    // with four vertices of their own give 24, which keeps the edges sharp.
                    Vec3 u = axes[(i + 1) % 3] * h, v = axes[(i + 2) % 3] * h;
                    addQuad(m, n * h, u, v, n);
                }
            m.radius = std::sqrt(3.0f) * h;
            break;
        }
        case PrimitiveMesh::Plane:
            addQuad(m, Vec3(0), Vec3(0.5f, 0, 0), Vec3(0, 0, 0.5f), Vec3(0, 1, 0));
            m.radius = std::sqrt(0.5f);
            break;
        case PrimitiveMesh::Sphere: {
            std::vector<Ring> rings;
            const int stacks = 16;
            for (int i = 0; i <= stacks; ++i) {
                float phi = -math::kPi / 2 + math::kPi * float(i) / float(stacks);
                rings.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), {std::cos(phi), std::sin(phi)},
                                 1 - float(i) / float(stacks)});
            }
            // The cosine of a rounded quarter turn need not be exactly 0, and addLathe tests for
            // radius > 0 to skip the flat triangles at the poles.
            rings.front().radius = rings.back().radius = 0;
            addLathe(m, rings, segments);
            m.radius = 0.5f;
            break;
        }
        case PrimitiveMesh::Capsule: {
            // Radius 0.5, 2 m from end to end: two half spheres on a 1 m cylinder.
            std::vector<Ring> rings;
            const int cap = 8;
            for (int i = 0; i <= cap; ++i) {
                float phi = -math::kPi / 2 + math::kPi / 2 * float(i) / float(cap);
                float y = -0.5f + 0.5f * std::sin(phi);
                rings.push_back({0.5f * std::cos(phi), y, {std::cos(phi), std::sin(phi)}, 1 - (y + 1) / 2});
            }
            // Both loops include phi = 0, giving rings of full radius at y = -0.5 and y = 0.5; the
            // band between them is the straight cylinder.
            for (int i = 0; i <= cap; ++i) {
                float phi = math::kPi / 2 * float(i) / float(cap);
                float y = 0.5f + 0.5f * std::sin(phi);
                rings.push_back({0.5f * std::cos(phi), y, {std::cos(phi), std::sin(phi)}, 1 - (y + 1) / 2});
            }
            rings.front().radius = rings.back().radius = 0;
            addLathe(m, rings, segments);
            m.radius = 1.0f;
            break;
        }
        case PrimitiveMesh::Cylinder:
            addLathe(m, {{0.5f, -1, {1, 0}, 1}, {0.5f, 1, {1, 0}, 0}}, segments);
            // The side's normals point straight out, so the ends need vertices of their own, with
            // normals up and down.
            addDisc(m, 1, 0.5f, true, segments);
            addDisc(m, -1, 0.5f, false, segments);
            // The farthest points are on the rims, 1 up and 0.5 out: the root of 1.25, about
            // 1.118.
            m.radius = std::sqrt(1.0f + 0.25f);
            break;
    }
    return m;
}

}  // namespace sb
