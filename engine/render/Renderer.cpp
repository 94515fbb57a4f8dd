#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <filesystem>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Meshes.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Overlay.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostProcess.h"
#include "engine/render/RenderScene.h"

namespace sb {

static EngineSystemType<Renderer> registration(200);

namespace {

constexpr int kMaxLights = 8;  // per object: the ones that reach it most

// The shaders keep to GLSL ES 3.00; only the first line differs between desktop and ES.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    gl_Position = uViewProjection * world;
}
)";

const char* kFog = R"(
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec4 uFog;  // x: 0 none, 1 linear, 2 exponential; y: density; z: start; w: 1 / (end - start)
vec3 applyFog(vec3 c, vec3 world) {
    if (uFog.x < 0.5) return c;
    float d = distance(world, uCameraPosition);
    float f;
    if (uFog.x < 1.5) f = clamp((d - uFog.z) * uFog.w, 0.0, 1.0);
    else { float e = uFog.y * d; f = 1.0 - exp(-e * e); }
    return mix(c, uFogColor, f);
}
)";

const char* kMeshFragment = R"(
const int kMaxLights = 8;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTexture;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec4 uLightPosition[kMaxLights];   // xyz; w: 0 point, 1 spot, 2 directional
uniform vec4 uLightColor[kMaxLights];      // colour times intensity; w: 1 / range^2
uniform vec4 uLightDirection[kMaxLights];  // where it shines; w: cosine of half the cone
out vec4 fragColor;
void main() {
    vec4 albedo = uColor * texture(uTexture, vUv);
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient;
    for (int i = 0; i < uLightCount; ++i) {
        vec4 p = uLightPosition[i];
        vec3 l;
        float att = 1.0;
        if (p.w > 1.5) {
            l = -uLightDirection[i].xyz;
        } else {
            vec3 d = p.xyz - vWorld;
            float d2 = dot(d, d);
            l = d * inversesqrt(max(d2, 1e-8));
            float x = clamp(1.0 - d2 * uLightColor[i].w, 0.0, 1.0);
            att = x * x;
            if (p.w > 0.5) {
                float outer = uLightDirection[i].w;
                att *= smoothstep(outer, mix(outer, 1.0, 0.25), dot(-l, uLightDirection[i].xyz));
            }
        }
        light += uLightColor[i].rgb * (max(dot(n, l), 0.0) * att);
    }
    vec3 c = albedo.rgb * light + uEmission;
    fragColor = vec4(applyFog(c, vWorld), albedo.a);
}
)";

const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vec3 world = aCentreSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * (0.5 * aCentreSize.w);
    vCorner = aCorner;
    vColor = aColor;
    vWorld = world;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in vec3 vWorld;
out vec4 fragColor;
void main() {
    float a = vColor.a * smoothstep(1.0, 0.4, length(vCorner));
    if (a <= 0.004) discard;
    fragColor = vec4(applyFog(vColor.rgb, vWorld), a);
}
)";

const char* kFullScreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kPostFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform float uExposure;
uniform float uVignette;
uniform vec4 uVignetteColor;
out vec4 fragColor;
void main() {
    vec3 c = texture(uScene, vUv).rgb * uExposure;
    vec2 d = (vUv - 0.5) * 2.0;
    float r2 = dot(d, d) * 0.5;  // 0 at the centre, 1 in the corners
    float amount = smoothstep(0.0, 1.0, clamp(r2 * uVignette * 2.0, 0.0, 1.0));
    c = mix(c, uVignetteColor.rgb, amount * uVignetteColor.a);
    fragColor = vec4(c, 1.0);
}
)";

const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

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

Renderer* g_renderer = nullptr;

// The mesh program's per-draw uniforms, looked up once.
struct MeshUniforms {
    GLint model, normalMatrix, color, emission, lightCount, lightPosition, lightColor, lightDirection;
    void find(Program& p) {
        model = p["uModel"];
        normalMatrix = p["uNormalMatrix"];
        color = p["uColor"];
        emission = p["uEmission"];
        lightCount = p["uLightCount"];
        lightPosition = p["uLightPosition"];
        lightColor = p["uLightColor"];
        lightDirection = p["uLightDirection"];
    }
};

}  // namespace

struct Renderer::Gpu {
    bool gles = false;
    Program mesh, particle, post, overlay;
    MeshUniforms meshUniforms{};
    std::array<GpuMesh, 5> meshes;
    GLuint emptyVao = 0;
    GLuint quadVao = 0, quadVbo = 0, instanceVbo = 0;
    GLuint overlayVao = 0, overlayVbo = 0;
    GLuint white = 0;
    GLuint repeatSampler = 0, clampSampler = 0;
    Target scene, final;
    std::map<GLuint, const Texture*> owners;
    std::vector<float> instanceData;
    std::vector<OverlayVertex> overlayData;

    std::string build(Program& p, const char* vertex, const char* fragment, bool fog);
    GLuint texture(const Texture& t);
    void release(const Texture& t);
    void resize(Target& t, int w, int h, bool depth);
    ~Gpu();
};

namespace {
std::string compile(GLuint shader, const std::string& source) {
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return {};
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    return log;
}
}  // namespace

std::string Renderer::Gpu::build(Program& p, const char* vertex, const char* fragment, bool fog) {
    std::string header = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
    std::string error = compile(vs, header + vertex);
    if (error.empty()) error = compile(fs, header + (fog ? kFog : "") + fragment);
    if (error.empty()) {
        p.id = glCreateProgram();
        glAttachShader(p.id, vs);
        glAttachShader(p.id, fs);
        glLinkProgram(p.id);
        GLint ok = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
            error = log;
        }
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
    return error;
}

GLuint Renderer::Gpu::texture(const Texture& t) {
    if (t.width() <= 0 || t.height() <= 0) return white;
    auto it = owners.find(t.gpuHandle);
    // A handle from another context, or copied from another texture, is not ours.
    if (!t.gpuHandle || it == owners.end() || it->second != &t) {
        GLuint name = 0;
        glGenTextures(1, &name);
        owners[name] = &t;
        t.gpuHandle = name;
        t.gpuVersion = 0;
    }
    if (t.gpuVersion != t.version()) {
        glBindTexture(GL_TEXTURE_2D, t.gpuHandle);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels().data());
        t.gpuVersion = t.version();
    }
    return t.gpuHandle;
}

void Renderer::Gpu::release(const Texture& t) {
    auto it = owners.find(t.gpuHandle);
    if (it == owners.end() || it->second != &t) return;
    glDeleteTextures(1, &it->first);
    owners.erase(it);
}

void Renderer::Gpu::resize(Target& t, int w, int h, bool depth) {
    if (t.fbo && t.width == w && t.height == h) return;
    if (!t.fbo) glGenFramebuffers(1, &t.fbo);
    if (!t.color) glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (depth) {
        if (!t.depth) glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    t.width = w;
    t.height = h;
}

Renderer::Gpu::~Gpu() {
    for (Program* p : {&mesh, &particle, &post, &overlay})
        if (p->id) glDeleteProgram(p->id);
    for (GpuMesh& m : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    GLuint vaos[] = {emptyVao, quadVao, overlayVao};
    glDeleteVertexArrays(3, vaos);
    GLuint buffers[] = {quadVbo, instanceVbo, overlayVbo};
    glDeleteBuffers(3, buffers);
    glDeleteTextures(1, &white);
    GLuint samplers[] = {repeatSampler, clampSampler};
    glDeleteSamplers(2, samplers);
    for (Target* t : {&scene, &final}) {
        glDeleteFramebuffers(1, &t->fbo);
        glDeleteTextures(1, &t->color);
        glDeleteRenderbuffers(1, &t->depth);
    }
    // Textures keep their stale handles; the next renderer sees they are not its own.
    for (auto& [name, texture] : owners) glDeleteTextures(1, &name);
}

Renderer::Renderer() = default;

Renderer::~Renderer() {
    if (g_renderer == this) {
        g_renderer = nullptr;
        Texture::releaseGpu = nullptr;
    }
    // The window (an earlier system) still holds the context here.
    gpu_.reset();
}

bool Renderer::isDrawing() const { return started_ && gpu_ != nullptr; }

bool Renderer::start() {
    started_ = true;
    auto* window = engine().system<Window>();
    if (!window || !window->ensureGraphics()) return false;
    auto gpu = std::make_unique<Gpu>();
    gpu->gles = window->isGles();
    std::string error;
    struct {
        Program* program;
        const char *vertex, *fragment;
        bool fog;
        const char* name;
    } programs[] = {{&gpu->mesh, kMeshVertex, kMeshFragment, true, "mesh"},
                    {&gpu->particle, kParticleVertex, kParticleFragment, true, "particle"},
                    {&gpu->post, kFullScreenVertex, kPostFragment, false, "post-processing"},
                    {&gpu->overlay, kOverlayVertex, kOverlayFragment, false, "overlay"}};
    for (auto& p : programs) {
        error = gpu->build(*p.program, p.vertex, p.fragment, p.fog);
        if (!error.empty()) {
            Log::error(std::string("renderer: the ") + p.name + " shader does not build: " + error +
                       "; the game runs without drawing");
            return false;
        }
    }

    gpu->meshUniforms.find(gpu->mesh);

    for (int i = 0; i < 5; ++i) {
        MeshData data = buildPrimitive(PrimitiveMesh(i));
        GpuMesh& m = gpu->meshes[size_t(i)];
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &m.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint16_t)), data.indices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
        m.count = GLsizei(data.indices.size());
        m.radius = data.radius;
    }

    // Particles: one quad, drawn once per particle with the particle's centre, size and colour.
    glGenVertexArrays(1, &gpu->quadVao);
    glBindVertexArray(gpu->quadVao);
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenBuffers(1, &gpu->quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, gpu->quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &gpu->instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, gpu->instanceVbo);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), (void*)(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);

    glGenVertexArrays(1, &gpu->overlayVao);
    glBindVertexArray(gpu->overlayVao);
    glGenBuffers(1, &gpu->overlayVbo);
    glBindBuffer(GL_ARRAY_BUFFER, gpu->overlayVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), (void*)offsetof(OverlayVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), (void*)offsetof(OverlayVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), (void*)offsetof(OverlayVertex, color));

    // The full-screen pass draws without vertex data, but the core profile wants a bound array.
    glGenVertexArrays(1, &gpu->emptyVao);
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &gpu->white);
    glBindTexture(GL_TEXTURE_2D, gpu->white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glGenSamplers(1, &gpu->repeatSampler);
    glSamplerParameteri(gpu->repeatSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(gpu->repeatSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(gpu->repeatSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(gpu->repeatSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glGenSamplers(1, &gpu->clampSampler);
    glSamplerParameteri(gpu->clampSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(gpu->clampSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(gpu->clampSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(gpu->clampSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        Log::error("renderer: GL error " + std::to_string(e) + " while starting; the game runs without drawing");
        return false;
    }
    gpu_ = std::move(gpu);
    g_renderer = this;
    Texture::releaseGpu = [](const Texture& t) {
        if (g_renderer && g_renderer->gpu_) g_renderer->gpu_->release(t);
    };
    return true;
}

void Renderer::pollInput() {
    // The UI fills the overlay afresh at every frame's step 8; what a scene without UI left
    // behind must not stay on screen.
    Overlay::frame().clear();
}

void Renderer::render(Scene& scene) {
    if (!started_) start();
    std::vector<std::string> shots = InputState::of(engine()).takeScreenshots();
    if (!gpu_) {
        if (!shots.empty() && !reportedUndrawn_) {
            reportedUndrawn_ = true;
            Log::error("screenshot \"" + shots.front() + "\" not written: nothing is drawn in this run");
        }
        return;
    }
    draw(scene);
    for (auto& name : shots) writeScreenshot(name);
    if (auto* window = engine().system<Window>()) window->present();
}

namespace {
struct DrawItem {
    const MeshRenderer* renderer;
    Mat4 model;
    Vec3 centre;
    float radius;
    float distance;
};

// A sphere wholly outside one of the six planes of the view is not drawn.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        Mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (Vec4& p : planes) p /= glm::length(Vec3(p));
    }
    bool sees(const Vec3& c, float r) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

struct LightData {
    Vec4 position, color, direction;
    Vec3 centre;
    float range;
    bool directional;
};
}  // namespace

void Renderer::draw(Scene& scene) {
    Gpu& g = *gpu_;
    auto* window = engine().system<Window>();
    bool offscreen = window->isOffscreen();
    int w = offscreen ? std::max(1, engine().options().screenWidth) : window->width();
    int h = offscreen ? std::max(1, engine().options().screenHeight) : window->height();
    w = std::max(w, 1);
    h = std::max(h, 1);
    stats_ = FrameStats{};
    stats_.width = w;
    stats_.height = h;

    g.resize(g.scene, w, h, true);
    if (offscreen) g.resize(g.final, w, h, false);
    GLuint target = offscreen ? g.final.fbo : 0;

    RenderScene& rs = scene.system<RenderScene>();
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

        std::vector<DrawItem> opaque, translucent;
        for (const MeshRenderer* m : rs.meshRenderers()) {
            Transform* t = m->transform();
            Mat4 model = t->localToWorldMatrix();
            Vec3 centre(model[3]);
            Vec3 scale(glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2])));
            float radius = g.meshes[size_t(m->mesh)].radius * std::max({scale.x, scale.y, scale.z});
            if (!frustum.sees(centre, radius)) continue;
            DrawItem item{m, model, centre, radius, glm::distance(centre, eye)};
            (m->color.a < 0.999f ? translucent : opaque).push_back(item);
        }
        // Near to far saves shading hidden surfaces; see-through ones go last, far to near.
        std::sort(opaque.begin(), opaque.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
        std::sort(translucent.begin(), translucent.end(), [](auto& a, auto& b) { return a.distance > b.distance; });

        Program& mp = g.mesh;
        const MeshUniforms& mu = g.meshUniforms;
        glUseProgram(mp.id);
        glUniformMatrix4fv(mp["uViewProjection"], 1, GL_FALSE, &viewProjection[0][0]);
        glUniform3f(mp["uAmbient"], env.ambient.r, env.ambient.g, env.ambient.b);
        glUniform1i(mp["uTexture"], 0);
        setFog(mp);
        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, g.repeatSampler);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Our world is left-handed (+Z forward) and the view flips Z: faces wound counter-clockwise
        // about their outward normals come out clockwise on screen.
        glFrontFace(GL_CW);

        std::vector<std::pair<float, int>> ranked;
        Vec4 lp[kMaxLights], lc[kMaxLights], ld[kMaxLights];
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
            for (int i = 0; i < count; ++i) {
                const LightData& l = lights[size_t(ranked[size_t(i)].second)];
                lp[i] = l.position;
                lc[i] = l.color;
                ld[i] = l.direction;
            }
            glUniform1i(mu.lightCount, count);
            if (count > 0) {
                glUniform4fv(mu.lightPosition, count, &lp[0].x);
                glUniform4fv(mu.lightColor, count, &lc[0].x);
                glUniform4fv(mu.lightDirection, count, &ld[0].x);
            }
            Mat3 normalMatrix = glm::transpose(glm::inverse(Mat3(item.model)));
            glUniformMatrix4fv(mu.model, 1, GL_FALSE, &item.model[0][0]);
            glUniformMatrix3fv(mu.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
            glUniform4f(mu.color, m->color.r, m->color.g, m->color.b, m->color.a);
            glUniform3f(mu.emission, m->emission.r, m->emission.g, m->emission.b);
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

    // Post-processing into the target.
    PostProcessSettings post = resolvePostProcess(rs);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    Program& pp = g.post;
    glUseProgram(pp.id);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, g.scene.color);
    glUniform1i(pp["uScene"], 0);
    glUniform1f(pp["uExposure"], post.exposure);
    glUniform1f(pp["uVignette"], post.vignetteIntensity);
    glUniform4f(pp["uVignetteColor"], post.vignetteColor.r, post.vignetteColor.g, post.vignetteColor.b,
                post.vignetteColor.a);
    glBindVertexArray(g.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    // The UI on top, in its order, batched while texture and clip stay the same.
    const auto& quads = Overlay::frame().quads();
    stats_.overlayQuads = int(quads.size());
    if (!quads.empty()) {
        Program& op = g.overlay;
        glUseProgram(op.id);
        glUniform2f(op["uScreen"], float(w), float(h));
        glUniform1i(op["uTexture"], 0);
        glBindSampler(0, g.clampSampler);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(g.overlayVao);
        glBindBuffer(GL_ARRAY_BUFFER, g.overlayVbo);
        g.overlayData.clear();
        for (const OverlayQuad& q : quads) {
            Vec4 c = q.color.toVec4();
            OverlayVertex a{{q.min.x, q.min.y}, {q.uvMin.x, q.uvMin.y}, c}, b{{q.max.x, q.min.y}, {q.uvMax.x, q.uvMin.y}, c};
            OverlayVertex cc{{q.max.x, q.max.y}, {q.uvMax.x, q.uvMax.y}, c}, d{{q.min.x, q.max.y}, {q.uvMin.x, q.uvMax.y}, c};
            g.overlayData.insert(g.overlayData.end(), {a, b, cc, a, cc, d});
        }
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.overlayData.size() * sizeof(OverlayVertex)), g.overlayData.data(),
                     GL_STREAM_DRAW);
        size_t start = 0;
        while (start < quads.size()) {
            const OverlayQuad& first = quads[start];
            size_t end = start + 1;
            auto sameBatch = [&](const OverlayQuad& q) {
                return q.texture == first.texture && q.clipMin == first.clipMin && q.clipMax == first.clipMax;
            };
            while (end < quads.size() && sameBatch(quads[end])) ++end;
            bool clipped = first.clipMin.x <= first.clipMax.x && first.clipMin.y <= first.clipMax.y;
            if (clipped) {
                glEnable(GL_SCISSOR_TEST);
                int x0 = int(std::floor(first.clipMin.x)), x1 = int(std::ceil(first.clipMax.x));
                int y0 = int(std::floor(first.clipMin.y)), y1 = int(std::ceil(first.clipMax.y));
                glScissor(x0, h - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, first.texture ? g.texture(*first.texture) : g.white);
            glDrawArrays(GL_TRIANGLES, GLint(start * 6), GLsizei((end - start) * 6));
            start = end;
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glBindSampler(0, 0);
}

bool Renderer::capture(Texture& image) {
    if (!gpu_ || stats_.width <= 0) return false;
    auto* window = engine().system<Window>();
    GLuint target = window && window->isOffscreen() ? gpu_->final.fbo : 0;
    int w = stats_.width, h = stats_.height;
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    if (!target) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL reads rows from the bottom up; images keep them from the top.
    image.resize(w, h);
    std::vector<uint8_t>& out = image.editPixels();
    size_t stride = size_t(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(rows.begin() + long(size_t(h - 1 - y) * stride), stride, out.begin() + long(size_t(y) * stride));
    return true;
}

bool Renderer::writeScreenshot(const std::string& name) {
    const std::string& dir = engine().options().screenshotDir;
    bool safe = !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                name != "." && name != "..";
    if (!safe) {
        Log::error("screenshot \"" + name + "\" not written: a name may not hold a path");
        return false;
    }
    if (dir.empty()) {
        Log::error("screenshot \"" + name + "\" not written: no screenshot directory was given");
        return false;
    }
    Texture image;
    std::string file = (std::filesystem::path(dir) / (name + ".png")).string();
    if (!capture(image) || !image.writePng(file)) {
        Log::error("screenshot \"" + name + "\" not written to " + file);
        return false;
    }
    Log::info("screenshot " + file);
    return true;
}

}  // namespace sb
