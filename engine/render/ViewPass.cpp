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
};

struct LightData {
    const Light* light;
    Vec4 position, color, direction;
    Vec3 centre;
    float range;
    bool directional;
};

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
            d.range = std::max(l->range, 0.001f);
            d.directional = l->lightType == LightType::Directional;
            float type = l->lightType == LightType::Point ? 0.0f : l->lightType == LightType::Spot ? 1.0f : 2.0f;
            d.position = Vec4(d.centre, type);
            d.color = Vec4(l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity,
                           1.0f / (d.range * d.range));
            float half = std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * math::kDegToRad;
            d.direction = Vec4(math::normalized(t->forward()), std::cos(half));
            lights.push_back(d);
        }
        stats_.lights = int(lights.size());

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
            DrawItem item{m, model, centre, radius, glm::distance(centre, eye), tilingOf(m->mesh, scale, m->tileSize)};
            (seeThrough ? translucent : opaque).push_back(item);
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

        Program& mp = g.mesh;
        const MeshUniforms& mu = g.meshUniforms;
        glUseProgram(mp.id);
        glUniformMatrix4fv(mp["uViewProjection"], 1, GL_FALSE, &viewProjection[0][0]);
        glUniform3f(mp["uAmbient"], env.ambient.r, env.ambient.g, env.ambient.b);
        glUniform1i(mp["uTexture"], 0);
        glUniform1i(mp["uNormalMap"], 1);
        setFog(mp);
        g.shadows.bind(mp.id, 2);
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
        auto drawItem = [&](const DrawItem& item) {
            const MeshRenderer* m = item.renderer;
            // The lights that reach this object, strongest first.
            ranked.clear();
            for (size_t i = 0; i < lights.size(); ++i) {
                const LightData& l = lights[i];
                float weight;
                if (l.directional) {
                    weight = 1e9f;
                } else {
                    float d = glm::distance(l.centre, item.centre) - item.radius;
                    if (d > l.range) continue;
                    float x = std::max(d, 0.0f) / l.range;
                    weight = (1 - x * x) * (l.color.x + l.color.y + l.color.z);
                }
                ranked.push_back({weight, int(i)});
            }
            std::sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first > b.first; });
            int count = std::min(int(ranked.size()), kMaxLights);
            // Of the lights it gets, the ones with shadow maps go first (the shader's first loop).
            std::stable_partition(ranked.begin(), ranked.begin() + count, [&](const std::pair<float, int>& r) {
                return g.shadows.firstTile(lights[size_t(r.second)].light) >= 0;
            });
            int shadowed = 0;
            for (int i = 0; i < count; ++i) {
                const LightData& l = lights[size_t(ranked[size_t(i)].second)];
                lp[i] = l.position;
                lc[i] = l.color;
                ld[i] = l.direction;
                ls[i] = g.shadows.lightInfo(l.light);
                shadowed += ls[i].x >= 0;
            }
            glUniform1i(mu.lightCount, count);
            glUniform1i(mu.shadowedLights, shadowed);
            if (count > 0) {
                glUniform4fv(mu.lightPosition, count, &lp[0].x);
                glUniform4fv(mu.lightColor, count, &lc[0].x);
                glUniform4fv(mu.lightDirection, count, &ld[0].x);
                glUniform4fv(mu.lightShadow, count, &ls[0].x);
            }
            Mat3 normalMatrix = glm::transpose(glm::inverse(Mat3(item.model)));
            glUniformMatrix4fv(mu.model, 1, GL_FALSE, &item.model[0][0]);
            glUniformMatrix3fv(mu.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
            glUniform4f(mu.color, m->color.r, m->color.g, m->color.b, m->color.a);
            glUniform3f(mu.emission, m->emission.r, m->emission.g, m->emission.b);
            glUniform4fv(mu.tiling, 1, &item.tiling.x);
            glUniform1f(mu.hasNormalMap, m->normalMap ? 1.0f : 0.0f);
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
