#pragma once
// Inside the render module only: the renderer's GL objects, shared by the files that implement
// it (Renderer.cpp: the frame and screenshots; RendererResources.cpp: shaders, meshes, textures
// and targets; ViewPass.cpp: the 3D view; ScreenPass.cpp: post-processing and the UI overlay;
// ShadowAtlas.cpp: the shadow maps).
#include <epoxy/gl.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShadowAtlas.h"

namespace sb {

namespace render_detail {

constexpr int kMaxLights = 8;  // per object: the ones that reach it most
constexpr float kAnisotropy = 4;  // samples along a slanted surface, where a GPU offers it

// Attributes aPosition, aNormal, aUv; uTiling: xyz the object's size along its own axes over the
// tile size, w 1 to map boxes and planes per face, 0 to scale the mesh's own coordinates by xy;
// uPartCentre and uPartSize: the part of a box or plane drawn (0 and 1 for the whole).
extern const char* const kMeshVertex;
extern const char* const kFog;
// Needs the fog and ShadowAtlas::samplingSource() before it.
extern const char* const kMeshFragment;
// The mesh fragment shader (after the fog) for `lights` lights, the first `shadowed` of them with
// shadow maps filtered by `shadowTaps` lookups (light i a point light's cube when bit i of
// `cubes` is set), with or without a normal map.
std::string meshFragmentSource(int shadowed, int cubes, int lights, bool normalMap, int shadowTaps);
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kFullScreenVertex;
extern const char* const kPostFragment;
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;

struct Program {
    GLuint id = 0;
    std::map<std::string, GLint> uniforms;
    GLint operator[](const char* name) {
        auto it = uniforms.find(name);
        if (it != uniforms.end()) return it->second;
        GLint loc = glGetUniformLocation(id, name);
        uniforms[name] = loc;
        return loc;
    }
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    float radius = 0;
};

struct OverlayVertex {
    Vec2 position, uv;
    Vec4 color;
};

struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};

// The mesh program's per-draw uniforms, looked up once.
struct MeshUniforms {
    GLint model, normalMatrix, color, emission, lightPosition, lightColor, lightDirection;
    GLint tiling, lightShadow, lightShadowMatrix, partCentre, partSize;
    void find(Program& p) {
        partCentre = p["uPartCentre"];
        partSize = p["uPartSize"];
        tiling = p["uTiling"];
        lightShadow = p["uLightShadow"];
        lightShadowMatrix = p["uLightShadowMatrix"];
        model = p["uModel"];
        normalMatrix = p["uNormalMatrix"];
        color = p["uColor"];
        emission = p["uEmission"];
        lightPosition = p["uLightPosition"];
        lightColor = p["uLightColor"];
        lightDirection = p["uLightDirection"];
    }
};

// One build of the mesh shader (see meshFragmentSource); `frame` is the view it last had its
// camera, fog and shadow uniforms for.
struct MeshVariant {
    Program program;
    MeshUniforms uniforms{};
    long frame = -1;
};

}  // namespace render_detail

struct Renderer::Gpu {
    bool gles = false;
    using Program = render_detail::Program;
    using Target = render_detail::Target;
    Program particle, post, overlay, depth;
    ShadowAtlas shadows;
    bool floatScene = false;  // the 3D view renders into half floats (else 10 bits a channel)
    // The mesh shader's builds, made when first drawn with.
    std::map<int, render_detail::MeshVariant> meshVariants;
    long viewFrame = 0;  // counts the views drawn
    std::array<render_detail::GpuMesh, 5> meshes;
    GLuint emptyVao = 0;
    GLuint quadVao = 0, quadVbo = 0, instanceVbo = 0;
    GLuint overlayVao = 0, overlayVbo = 0;
    GLuint white = 0;
    GLuint repeatSampler = 0, clampSampler = 0;
    Target scene, final;
    std::map<GLuint, const Texture*> owners;
    std::vector<float> instanceData;
    std::vector<ShadowCaster> casters;
    std::vector<const Light*> shadowLights;
    std::vector<render_detail::OverlayVertex> overlayData;

    std::string build(Program& p, const char* vertex, const std::string& fragment, bool fog);
    // The mesh shader for that many lights and shadowed lights (and which of those are cubes,
    // see meshFragmentSource) at the atlas's filter, or null
    // when it does not build (reported once).
    render_detail::MeshVariant* meshVariant(int shadowed, int cubes, int lights, bool normalMap);
    GLuint texture(const Texture& t);
    void release(const Texture& t);
    void resize(Target& t, int w, int h, bool depth);
    ~Gpu();
};

}  // namespace sb
