// The renderer as an engine system: the frame (the 3D view, post-processing, the overlay),
// screenshots and presenting. The passes and resources live in files of their own (see
// RendererGpu.h).
#include "engine/render/Renderer.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderScene.h"
#include "engine/render/RendererGpu.h"

namespace sb {

static EngineSystemType<Renderer> registration(200);

Renderer::Renderer() = default;

// start() sets started_ before it tries anything, so only a non-null gpu_ shows that it succeeded.
bool Renderer::isDrawing() const { return started_ && gpu_ != nullptr; }

void Renderer::pollInput() {
    // The UI fills the overlay afresh at every frame's step 8; what a scene without UI left
    // behind must not stay on screen.
    Overlay::frame().clear();
}

void Renderer::render(Scene& scene) {
    // Starting waits for the first frame and happens once: after a failure started_ stays true and
    // gpu_ null, so later frames return early instead of trying again.
    if (!started_) start();
    std::vector<std::string> shots = InputState::of(engine()).takeScreenshots();
    if (!gpu_) {
        // One message per renderer, naming only the first shot asked for, so repeated requests do
        // not flood the log.
        if (!shots.empty() && !reportedUndrawn_) {
            reportedUndrawn_ = true;
            Log::error("screenshot \"" + shots.front() + "\" not written: nothing is drawn in this run");
        }
        return;
    }
    draw(scene);
    // In a window capture() reads the back buffer, whose contents are undefined after a swap, so
    // the shots must be written before present().
    for (auto& name : shots) writeScreenshot(name);
    if (auto* window = engine().system<Window>()) window->present();
}

void Renderer::draw(Scene& scene) {
    Gpu& g = *gpu_;
    auto* window = engine().system<Window>();
    // Used without a null check: gpu_ exists only if start() found a window.
    bool offscreen = window->isOffscreen();
    int w = offscreen ? std::max(1, engine().options().screenWidth) : window->width();
    int h = offscreen ? std::max(1, engine().options().screenHeight) : window->height();
    w = std::max(w, 1);
    h = std::max(h, 1);
    // A width above 0 also tells capture() that a frame has been drawn.
    stats_ = FrameStats{};
    stats_.width = w;
    stats_.height = h;

    // The last argument asks for a depth buffer and a colour format finer than 8 bits; the final
    // target needs neither.
    g.resize(g.scene, w, h, true);
    if (offscreen) g.resize(g.final, w, h, false);
    // Framebuffer 0 is the window's own.
    GLuint target = offscreen ? g.final.fbo : 0;

    RenderScene& rs = scene.system<RenderScene>();
    drawView(rs, w, h);
    drawPostProcess(rs, target, w, h);
    drawOverlay(w, h);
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
    // GL_BACK names a buffer of the window's framebuffer only; a framebuffer object reads from its
    // colour attachment.
    if (!target) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL reads rows from the bottom up; images keep them from the top.
    image.resize(w, h);
    std::vector<uint8_t>& out = image.editPixels();
    size_t stride = size_t(w) * 4;
    // With h = 3, image rows 0, 1 and 2 come from GL rows 2, 1 and 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(rows.begin() + long(size_t(h - 1 - y) * stride), stride, out.begin() + long(size_t(y) * stride));
    return true;
}

bool Renderer::writeScreenshot(const std::string& name) {
    const std::string& dir = engine().options().screenshotDir;
    // Both kinds of slash are refused on every platform, so "a/b" and "a\b" fail while "a.b"
    // passes and becomes "a.b.png".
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
    // writePng() runs only after a successful capture; either failure ends in the same message.
    if (!capture(image) || !image.writePng(file)) {
        Log::error("screenshot \"" + name + "\" not written to " + file);
        return false;
    }
    Log::info("screenshot " + file);
    return true;
}

}  // namespace sb
