// The renderer's screen passes: post-processing from the drawn view into the target, then the
// UI's overlay quads on top.
#include <algorithm>
#include <cmath>

#include "engine/render/Overlay.h"
#include "engine/render/PostProcess.h"
#include "engine/render/RenderScene.h"
#include "engine/render/RendererGpu.h"

namespace sb {

using namespace render_detail;

// Draws the scene's colour texture through the post program into the whole target. The target
// stays bound, with its viewport set and depth testing off; drawOverlay sets none of these itself,
// so it must come after.
void Renderer::drawPostProcess(RenderScene& rs, unsigned target, int w, int h) {
    Gpu& g = *gpu_;
    PostProcessSettings post = resolvePostProcess(rs);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    Program& pp = g.post;
    glUseProgram(pp.id);
    glActiveTexture(GL_TEXTURE0);
    // A sampler object overrides the texture's own filtering, and drawOverlay leaves one on this
    // unit, so it is taken off first.
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, g.scene.color);
    glUniform1i(pp["uScene"], 0);
    glUniform1f(pp["uExposure"], post.exposure);
    glUniform1f(pp["uVignette"], post.vignetteIntensity);
    glUniform4f(pp["uVignetteColor"], post.vignetteColor.r, post.vignetteColor.g, post.vignetteColor.b,
                post.vignetteColor.a);
    glBindVertexArray(g.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void Renderer::drawOverlay(int w, int h) {
    Gpu& g = *gpu_;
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
        // Alpha has its own factors so that coverage adds up: a half-clear quad over an opaque
        // pixel gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(g.overlayVao);
        glBindBuffer(GL_ARRAY_BUFFER, g.overlayVbo);
        g.overlayData.clear();
        for (const OverlayQuad& q : quads) {
            Vec4 c = q.color.toVec4();
            OverlayVertex a{{q.min.x, q.min.y}, {q.uvMin.x, q.uvMin.y}, c}, b{{q.max.x, q.min.y}, {q.uvMax.x, q.uvMin.y}, c};
            OverlayVertex cc{{q.max.x, q.max.y}, {q.uvMax.x, q.uvMax.y}, c}, d{{q.min.x, q.max.y}, {q.uvMin.x, q.uvMax.y}, c};
            // Two triangles share the diagonal from a to cc. Six vertices for every quad, with
            // none skipped, let the draws below begin at start * 6.
            g.overlayData.insert(g.overlayData.end(), {a, b, cc, a, cc, d});
        }
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.overlayData.size() * sizeof(OverlayVertex)), g.overlayData.data(),
                     GL_STREAM_DRAW);
        size_t start = 0;
        // Only neighbours are merged, since regrouping would change what covers what: textures A,
        // A, B, A make three draws, of 12, 6 and 6 vertices.
        while (start < quads.size()) {
            const OverlayQuad& first = quads[start];
            size_t end = start + 1;
            auto sameBatch = [&](const OverlayQuad& q) {
                return q.texture == first.texture && q.clipMin == first.clipMin && q.clipMax == first.clipMax;
            };
            while (end < quads.size() && sameBatch(quads[end])) ++end;
            // A clip whose minimum lies past its maximum on either axis means no clipping.
            bool clipped = first.clipMin.x <= first.clipMax.x && first.clipMin.y <= first.clipMax.y;
            if (clipped) {
                glEnable(GL_SCISSOR_TEST);
                int x0 = int(std::floor(first.clipMin.x)), x1 = int(std::ceil(first.clipMax.x));
                int y0 = int(std::floor(first.clipMin.y)), y1 = int(std::ceil(first.clipMax.y));
                // GL counts scissor rows from the bottom, the clip from the top: with h 600, a
                // clip from y 100 to 150 starts at 450.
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
}

}  // namespace sb
