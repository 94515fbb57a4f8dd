// The renderer's GL resources: shader programs, the primitive meshes, textures uploaded on
// first use, and the framebuffers it draws into.
#include <algorithm>
#include <cstddef>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Meshes.h"
#include "engine/render/RendererGpu.h"

namespace sb {

using namespace render_detail;

namespace {
// The renderer whose GL context textures are freed in.
Renderer* g_renderer = nullptr;

// Drawing on the CPU (Mesa's llvmpipe and softpipe, SwiftShader): no GPU to spend on extras.
bool softwareRasteriser() {
    auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string renderer = name ? name : "";
    for (const char* kind : {"llvmpipe", "softpipe", "SwiftShader", "Software"})
        if (renderer.find(kind) != std::string::npos) return true;
    return false;
}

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

std::string Renderer::Gpu::build(Program& p, const char* vertex, const std::string& fragment, bool fog) {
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

MeshVariant* Renderer::Gpu::meshVariant(int shadowed, int cubes, int lights, bool normalMap) {
    int taps = shadows.filterTaps();
    int key = shadowed | lights << 4 | int(normalMap) << 8 | taps << 9 | cubes << 13;
    auto it = meshVariants.find(key);
    if (it != meshVariants.end()) return it->second.program.id ? &it->second : nullptr;
    MeshVariant& v = meshVariants[key];
    std::string error = build(v.program, kMeshVertex, meshFragmentSource(shadowed, cubes, lights, normalMap, taps), true);
    if (!error.empty()) {
        Log::error("renderer: the mesh shader for " + std::to_string(lights) + " lights does not build: " + error);
        if (v.program.id) glDeleteProgram(v.program.id);
        v.program.id = 0;
        return nullptr;
    }
    v.uniforms.find(v.program);
    return &v;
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
        // Surfaces seen far off or at a slant sample the smaller levels instead of shimmering.
        glGenerateMipmap(GL_TEXTURE_2D);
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
    // The 3D view keeps more than 8 bits a channel, so the final pass can dither its darks.
    if (!depth) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    else if (floatScene) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    else glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB10_A2, w, h, 0, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, nullptr);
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
    for (Program* p : {&particle, &post, &overlay, &depth})
        if (p->id) glDeleteProgram(p->id);
    for (auto& [key, variant] : meshVariants)
        if (variant.program.id) glDeleteProgram(variant.program.id);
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


Renderer::~Renderer() {
    if (g_renderer == this) {
        g_renderer = nullptr;
        Texture::releaseGpu = nullptr;
    }
    // The window (an earlier system) still holds the context here.
    gpu_.reset();
}

ShadowQuality Renderer::chooseShadowQuality() const {
    if (requestedShadows_) return *requestedShadows_;
    return softwareRasteriser() ? ShadowQuality::Low : ShadowQuality::High;
}

void Renderer::setShadowQuality(ShadowQuality q) {
    requestedShadows_ = q;
    if (gpu_) gpu_->shadows.setQuality(q);
}

ShadowQuality Renderer::shadowQuality() const {
    if (gpu_) return gpu_->shadows.quality();
    return requestedShadows_.value_or(ShadowQuality::High);
}

bool Renderer::start() {
    started_ = true;
    auto* window = engine().system<Window>();
    if (!window || !window->ensureGraphics()) return false;
    auto gpu = std::make_unique<Gpu>();
    gpu->gles = window->isGles();
    std::string error;
    struct {
        Program* program;
        const char* vertex;
        std::string fragment;
        bool fog;
        const char* name;
    } programs[] = {{&gpu->particle, kParticleVertex, kParticleFragment, true, "particle"},
                    {&gpu->post, kFullScreenVertex, kPostFragment, false, "post-processing"},
                    {&gpu->overlay, kOverlayVertex, kOverlayFragment, false, "overlay"},
                    {&gpu->depth, ShadowAtlas::kDepthVertex, ShadowAtlas::kDepthFragment, false, "shadow"}};
    for (auto& p : programs) {
        error = gpu->build(*p.program, p.vertex, p.fragment, p.fog);
        if (!error.empty()) {
            Log::error(std::string("renderer: the ") + p.name + " shader does not build: " + error +
                       "; the game runs without drawing");
            return false;
        }
    }

#if defined(__GLIBC__)
    // Mesa's software rasteriser takes the memory for its bins afresh in every frame; left to
    // itself, glibc hands it back to the system after each frame and the next one pays for
    // the page faults again, on the thread that feeds the rasteriser.
    if (softwareRasteriser()) {
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_MMAP_THRESHOLD, 16 << 20);
    }
#endif
    gpu->shadows.start(gpu->depth.id);
    gpu->shadows.setQuality(chooseShadowQuality());
    // The mesh shader with all its parts (a shadowed spot, a shadowed cube, a plain light, a
    // normal map), so a shader that does not build stops the renderer here rather than at the
    // first mesh.
    if (!gpu->meshVariant(2, 2, 3, true)) {
        Log::error("renderer: the mesh shader does not build; the game runs without drawing");
        return false;
    }
    // Half floats render on desktop GL and on ES with either colour-buffer extension.
    gpu->floatScene = !gpu->gles || epoxy_has_gl_extension("GL_EXT_color_buffer_float") ||
                      epoxy_has_gl_extension("GL_EXT_color_buffer_half_float");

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
    glSamplerParameteri(gpu->repeatSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // A software rasteriser pays for every extra sample on the CPU (and llvmpipe's smears
    // magnified texels), so it filters along the slant on a GPU only.
    bool anisotropic = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                       epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    if (anisotropic && !softwareRasteriser()) {
        float most = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
        glSamplerParameterf(gpu->repeatSampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(most, kAnisotropy));
    }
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

}  // namespace sb
