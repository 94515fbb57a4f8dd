// The renderer's 3D view: the shadow maps that changed, then the meshes of the view camera,
// opaque near to far and see-through far to near, lit per pixel by the lights that reach each
// most, then the particles.
#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderScene.h"
#include "engine/render/RendererGpu.h"

namespace sb {

using namespace render_detail;

namespace {
struct DrawItem {
    const MeshRenderer* renderer;
    Mat4 model;
    Vec3 centre;
    float radius;
    float distance;
    Vec4 tiling;
    Vec3 halfExtents;  // of the drawn part about its centre, in the mesh's units
    Vec3 partCentre{0}, partSize{1};  // the part of the mesh drawn, in the mesh's units
};

struct LightData {
    const Light* light;
    Vec4 position, color, direction;
    Vec3 centre, forward;
    float range;
    float sinHalf, cosHalf;  // of a spot's cone
    bool directional, spot;
};

// How far the nearest point of the item's box lies from `p` (0 inside it).
float distanceToBox(const DrawItem& item, const Vec3& p) {
    Vec3 v = p - item.centre;
    Vec3 outside(0);
    for (int k = 0; k < 3; ++k) {
        Vec3 axis(item.model[k]);
        float length = glm::length(axis);
        if (length <= 0) continue;
        axis /= length;
        float along = glm::dot(v, axis), extent = item.halfExtents[k] * length;
        outside += axis * (along - std::clamp(along, -extent, extent));
    }
    return glm::length(outside);
}

// How much light `l` can bring to `item` (0 when none of it reaches the item's box or, for a
// spot, the box lies behind the lamp or its cone misses the item's bounding sphere), to rank
// the lights an item gets.
float reachOf(const LightData& l, const DrawItem& item) {
    if (l.directional) return 1e9f;
    float d = distanceToBox(item, l.centre);
    if (d >= l.range) return 0;
    if (l.spot) {
        Vec3 v = item.centre - l.centre;
        float along = glm::dot(v, l.forward);
        // All of the box behind the lamp (a ceiling above a spot shining down).
        float reach = along;
        for (int k = 0; k < 3; ++k) reach += item.halfExtents[k] * std::abs(glm::dot(Vec3(item.model[k]), l.forward));
        if (reach <= 0) return 0;
        float across = std::sqrt(std::max(glm::dot(v, v) - along * along, 0.0f));
        if (across * l.cosHalf - along * l.sinHalf > item.radius) return 0;
    }
    float x = d / l.range;
    return std::max((1 - x * x) * (l.color.x + l.color.y + l.color.z), 1e-9f);
}

// uTiling of the mesh shader: how many texture repeats the mesh's own axes (boxes and planes) or
// its own coordinates (round meshes: around and along) span at the object's size.
Vec4 tilingOf(PrimitiveMesh mesh, const Vec3& scale, float tileSize) {
    if (tileSize <= 0) return {1, 1, 1, 0};
    Vec3 s = scale / tileSize;
    float around = math::kPi * std::max(s.x, s.z);
    switch (mesh) {
        case PrimitiveMesh::Box:
        case PrimitiveMesh::Plane: return {s, 1};
        case PrimitiveMesh::Sphere: return {around, around * 0.5f, 0, 0};
        case PrimitiveMesh::Capsule:
        case PrimitiveMesh::Cylinder: return {around, 2 * s.y, 0, 0};
    }
    return {1, 1, 1, 0};
}

// A wall, floor or ceiling spans more lights than reach any one place on it; drawn in parts of
// about this size, each part shades only the lights that reach it.
constexpr float kPartSize = 5;
constexpr int kMostParts = 8;  // along an axis: a power of two, so parts meet exactly

Vec3 halfExtentsOf(PrimitiveMesh mesh) {
    switch (mesh) {
        case PrimitiveMesh::Plane: return {0.5f, 0, 0.5f};
        case PrimitiveMesh::Capsule:
        case PrimitiveMesh::Cylinder: return {0.5f, 1, 0.5f};
        default: return Vec3(0.5f);
    }
}
}  // namespace

void Renderer::drawView(RenderScene& rs, int w, int h) {
    Gpu& g = *gpu_;
    const Environment& env = rs.environment();
    Camera* camera = rs.viewCamera();

    glBindFramebuffer(GL_FRAMEBUFFER, g.scene.fbo);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glClearColor(env.background.r, env.background.g, env.background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (camera) {
        float aspect = float(w) / float(h);
        Mat4 view = camera->viewMatrix();
        Mat4 viewProjection = camera->projectionMatrix(aspect) * view;
        Vec3 eye = camera->transform()->position();
        Frustum frustum(viewProjection);

        float fogMode = env.fog == FogMode::None ? 0.0f : env.fog == FogMode::Linear ? 1.0f : 2.0f;
        Vec4 fog(fogMode, env.fogDensity, env.fogStart, 1.0f / std::max(env.fogEnd - env.fogStart, 1e-4f));
        auto setFog = [&](Program& p) {
            glUniform3fv(p["uCameraPosition"], 1, &eye.x);
            glUniform3f(p["uFogColor"], env.fogColor.r, env.fogColor.g, env.fogColor.b);
            glUniform4fv(p["uFog"], 1, &fog.x);
        };

        std::vector<LightData> lights;
        for (const Light* l : rs.lights()) {
            if (l->intensity <= 0) continue;
            LightData d;
            d.light = l;
            Transform* t = l->transform();
            d.centre = t->position();
            d.forward = math::normalized(t->forward());
            d.range = std::max(l->range, 0.001f);
            d.directional = l->lightType == LightType::Directional;
            d.spot = l->lightType == LightType::Spot;
            float half = std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * math::kDegToRad;
            d.sinHalf = std::sin(half);
            d.cosHalf = std::cos(half);
            // The shader's one formula: a directional light shines from its way back at no
            // distance and never fades; a point light is a spot whose cone is all round.
            d.position = d.directional ? Vec4(-d.forward, 0) : Vec4(d.centre, 1);
            d.color = Vec4(l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity,
                           d.directional ? 0.0f : 1.0f / (d.range * d.range));
            d.direction = Vec4(d.forward, d.spot ? d.cosHalf : -2.0f);
            lights.push_back(d);
        }
        stats_.lights = int(lights.size());

        // How many of the lights reach an item.
        auto lightsReaching = [&](const DrawItem& item) {
            int n = 0;
            for (const LightData& l : lights) n += reachOf(l, item) > 0;
            return n;
        };
        // A large box or plane textured at its world size is drawn in parts, when more than two
        // lights reach it. The parts' sizes are powers of two of the whole, so their corners in
        // the mesh's units are exact and they meet without cracks; their texture coordinates
        // come from the same place on the whole, so the surface shows no seam.
        auto addParts = [&](const DrawItem& whole, std::vector<DrawItem>& out) {
            const Vec3 half = whole.halfExtents;
            int parts[3] = {1, 1, 1};
            for (int k = 0; k < 3; ++k) {
                float extent = 2 * half[k] * glm::length(Vec3(whole.model[k]));
                while (parts[k] < kMostParts && extent / float(parts[k]) > kPartSize) parts[k] *= 2;
            }
            if (parts[0] * parts[1] * parts[2] == 1 || lightsReaching(whole) <= 2) {
                out.push_back(whole);
                return;
            }
            Vec3 size(1.0f / float(parts[0]), 1.0f / float(parts[1]), 1.0f / float(parts[2]));
            for (int i = 0; i < parts[0]; ++i)
                for (int j = 0; j < parts[1]; ++j)
                    for (int k = 0; k < parts[2]; ++k) {
                        DrawItem part = whole;
                        part.partSize = size;
                        part.partCentre = (Vec3(float(i), float(j), float(k)) + 0.5f) * size - 0.5f;
                        part.halfExtents = half * size;
                        part.centre = Vec3(whole.model * Vec4(part.partCentre * (half * 2.0f), 1));
                        Vec3 reach(0);
                        for (int a = 0; a < 3; ++a) reach += glm::abs(Vec3(whole.model[a])) * part.halfExtents[a];
                        part.radius = glm::length(reach);
                        if (!frustum.sees(part.centre, part.radius)) continue;
                        part.distance = glm::distance(part.centre, eye);
                        out.push_back(part);
                    }
        };

        // Every opaque mesh casts, seen or not: what stands outside the view still shadows it.
        std::vector<DrawItem> opaque, translucent;
        g.casters.clear();
        for (const MeshRenderer* m : rs.meshRenderers()) {
            Transform* t = m->transform();
            Mat4 model = t->localToWorldMatrix();
            Vec3 centre(model[3]);
            Vec3 scale(glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2])));
            const GpuMesh& mesh = g.meshes[size_t(m->mesh)];
            float radius = mesh.radius * std::max({scale.x, scale.y, scale.z});
            bool seeThrough = m->color.a < 0.999f;
            if (m->castShadows && !seeThrough)
                g.casters.push_back({mesh.vao, int(mesh.count), model, centre, radius, halfExtentsOf(m->mesh)});
            if (!frustum.sees(centre, radius)) continue;
            DrawItem item{m,      model, centre, radius, glm::distance(centre, eye), tilingOf(m->mesh, scale, m->tileSize),
                          halfExtentsOf(m->mesh)};
            bool flat = m->mesh == PrimitiveMesh::Box || m->mesh == PrimitiveMesh::Plane;
            if (seeThrough) translucent.push_back(item);
            else if (flat && m->tileSize > 0) addParts(item, opaque);
            else opaque.push_back(item);
        }
        g.shadowLights.clear();
        for (const LightData& l : lights) g.shadowLights.push_back(l.light);
        g.shadows.update(g.shadowLights, rs.keyLight(), g.casters, eye);
        stats_.shadowTilesDrawn = g.shadows.tilesDrawnLastFrame();
        stats_.shadowedLights = g.shadows.shadowedLights();
        glBindFramebuffer(GL_FRAMEBUFFER, g.scene.fbo);
        glViewport(0, 0, w, h);
        // Near to far saves shading hidden surfaces; see-through ones go last, far to near.
        std::sort(opaque.begin(), opaque.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
        std::sort(translucent.begin(), translucent.end(), [](auto& a, auto& b) { return a.distance > b.distance; });

        // Each build of the mesh shader gets the view's uniforms when it is first used in it.
        long viewFrame = ++g.viewFrame;
        const MeshVariant* current = nullptr;
        auto use = [&](MeshVariant& v) {
            if (&v == current) return;
            current = &v;
            Program& mp = v.program;
            glUseProgram(mp.id);
            if (v.frame == viewFrame) return;
            v.frame = viewFrame;
            glUniformMatrix4fv(mp["uViewProjection"], 1, GL_FALSE, &viewProjection[0][0]);
            glUniform3f(mp["uAmbient"], env.ambient.r, env.ambient.g, env.ambient.b);
            glUniform1i(mp["uTexture"], 0);
            glUniform1i(mp["uNormalMap"], 1);
            setFog(mp);
            g.shadows.bind(mp.id, 2);
        };
        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, g.repeatSampler);
        glBindSampler(1, g.repeatSampler);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Our world is left-handed (+Z forward) and the view flips Z: faces wound counter-clockwise
        // about their outward normals come out clockwise on screen.
        glFrontFace(GL_CW);

        std::vector<std::pair<float, int>> ranked;
        Vec4 lp[kMaxLights], lc[kMaxLights], ld[kMaxLights], ls[kMaxLights];
        Mat4 lm[kMaxLights];
        auto drawItem = [&](const DrawItem& item) {
            const MeshRenderer* m = item.renderer;
            // The lights that reach this object, strongest first.
            ranked.clear();
            for (size_t i = 0; i < lights.size(); ++i)
                if (float weight = reachOf(lights[i], item); weight > 0) ranked.push_back({weight, int(i)});
            std::sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first > b.first; });
            int count = std::min(int(ranked.size()), kMaxLights);
            // Of the lights it gets, the ones with shadow maps go first (the shader's first loop).
            std::stable_partition(ranked.begin(), ranked.begin() + count, [&](const std::pair<float, int>& r) {
                return g.shadows.firstTile(lights[size_t(r.second)].light) >= 0;
            });
            int shadowed = 0, cubes = 0;
            for (int i = 0; i < count; ++i) {
                const LightData& l = lights[size_t(ranked[size_t(i)].second)];
                lp[i] = l.position;
                lc[i] = l.color;
                ld[i] = l.direction;
                ls[i] = g.shadows.lightInfo(l.light);
                if (ls[i].x < 0) continue;
                lm[shadowed] = g.shadows.lightMatrix(l.light);
                if (ls[i].w > 1) cubes |= 1 << shadowed;
                ++shadowed;
            }
            MeshVariant* variant = g.meshVariant(shadowed, cubes, count, m->normalMap != nullptr);
            if (!variant) return;
            use(*variant);
            const MeshUniforms& mu = variant->uniforms;
            if (count > 0) {
                glUniform4fv(mu.lightPosition, count, &lp[0].x);
                glUniform4fv(mu.lightColor, count, &lc[0].x);
                glUniform4fv(mu.lightDirection, count, &ld[0].x);
                glUniform4fv(mu.lightShadow, count, &ls[0].x);
            }
            if (shadowed > 0) glUniformMatrix4fv(mu.lightShadowMatrix, shadowed, GL_FALSE, &lm[0][0][0]);
            Mat3 normalMatrix = glm::transpose(glm::inverse(Mat3(item.model)));
            glUniformMatrix4fv(mu.model, 1, GL_FALSE, &item.model[0][0]);
            glUniformMatrix3fv(mu.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
            glUniform4f(mu.color, m->color.r, m->color.g, m->color.b, m->color.a);
            glUniform3f(mu.emission, m->emission.r, m->emission.g, m->emission.b);
            glUniform4fv(mu.tiling, 1, &item.tiling.x);
            glUniform3fv(mu.partCentre, 1, &item.partCentre.x);
            glUniform3fv(mu.partSize, 1, &item.partSize.x);
            if (m->normalMap) {
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, g.texture(*m->normalMap));
                glActiveTexture(GL_TEXTURE0);
            }
            glBindTexture(GL_TEXTURE_2D, m->texture ? g.texture(*m->texture) : g.white);
            const GpuMesh& mesh = g.meshes[size_t(m->mesh)];
            glBindVertexArray(mesh.vao);
            glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_SHORT, nullptr);
            stats_.meshesDrawn++;
        };
        for (const DrawItem& item : opaque) drawItem(item);
        if (!translucent.empty()) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
            for (const DrawItem& item : translucent) drawItem(item);
        }

        // Particles: soft discs facing the camera, blended over what is drawn.
        g.instanceData.clear();
        for (const ParticleSystem* ps : rs.particleSystems()) {
            for (const Particle& p : ps->particles()) {
                float fade = std::clamp((1 - p.age / p.lifetime) * 2, 0.0f, 1.0f);
                g.instanceData.insert(g.instanceData.end(), {p.position.x, p.position.y, p.position.z, ps->size,
                                                             ps->color.r, ps->color.g, ps->color.b, ps->color.a * fade});
            }
        }
        stats_.particles = int(g.instanceData.size() / 8);
        if (stats_.particles > 0) {
            Program& pp = g.particle;
            glUseProgram(pp.id);
            Mat4 world = glm::inverse(view);
            Vec3 right = Vec3(world[0]), up = Vec3(world[1]);
            glUniformMatrix4fv(pp["uViewProjection"], 1, GL_FALSE, &viewProjection[0][0]);
            glUniform3fv(pp["uCameraRight"], 1, &right.x);
            glUniform3fv(pp["uCameraUp"], 1, &up.x);
            setFog(pp);
            glBindVertexArray(g.quadVao);
            glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.instanceData.size() * sizeof(float)), g.instanceData.data(),
                         GL_STREAM_DRAW);
            glDisable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, stats_.particles);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
    }
}

}  // namespace sb
