#pragma once
// The renderer: at frame step 8 it draws the 3D view of the scene's view camera (the enabled
// camera of highest depth) with its lights, their shadows, fog and particles, applies the
// post-processing volumes (exposure, vignette) and a dither, draws the UI's overlay quads on top, writes the screenshots the
// input asked for, and presents the frame. It draws only when the window has a GL context; a
// run without one goes on undrawn (screenshots are then reported as not written).
#include <memory>
#include <optional>
#include <string>

#include "engine/core/EngineCore.h"
#include "engine/render/ShadowAtlas.h"
#include "engine/render/Texture.h"

namespace sb {

class RenderScene;

class Renderer : public EngineSystem {
public:
    Renderer();
    ~Renderer() override;

    void pollInput() override;
    void render(Scene& scene) override;

    // A GL context is there and the renderer's shaders built.
    bool isDrawing() const;
    // The frame drawn last, rows from the top (offscreen runs; in a window it is valid only until
    // the frame is presented). Returns false when nothing was drawn.
    bool capture(Texture& image);

    struct FrameStats {
        int meshesDrawn = 0;
        int lights = 0;
        int particles = 0;
        int overlayQuads = 0;
        int shadowedLights = 0;
        int shadowTilesDrawn = 0;  // tiles of the shadow atlas drawn again this frame
        int width = 0, height = 0;
    };
    const FrameStats& lastFrame() const { return stats_; }

    // Writes `name`.png into the screenshot directory from the frame drawn last.
    bool writeScreenshot(const std::string& name);

    // How much shadow to draw. Unless set, the renderer chooses: High, or Low on a software
    // rasteriser (the key light and one more, unfiltered), which has no GPU to spare.
    void setShadowQuality(ShadowQuality q);
    ShadowQuality shadowQuality() const;

private:
    struct Gpu;
    bool start();
    void draw(Scene& scene);
    ShadowQuality chooseShadowQuality() const;
    // The passes of a frame: the 3D view into the scene target, post-processing from it into the
    // window or the offscreen target, the UI's overlay on top.
    void drawView(RenderScene& rs, int w, int h);
    void drawPostProcess(RenderScene& rs, unsigned target, int w, int h);
    void drawOverlay(int w, int h);

    std::unique_ptr<Gpu> gpu_;
    bool started_ = false;
    bool reportedUndrawn_ = false;
    std::optional<ShadowQuality> requestedShadows_;
    FrameStats stats_;
};

}  // namespace sb
