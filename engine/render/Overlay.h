#pragma once
// The 2D layer drawn over the 3D view and its post-processing: the UI fills it each frame at
// frame step 8 (scene systems render before the renderer), the renderer draws it last. Quads are
// in pixels from the top-left corner of the screen, in drawing order.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace sb {

struct OverlayQuad {
    Vec2 min{0}, max{0};             // pixels, top-left origin
    Vec2 uvMin{0, 0}, uvMax{1, 1};   // texture coordinates, v from the top row
    Color color = Color::white();    // multiplies the texture
    const Texture* texture = nullptr;  // null: a plain coloured quad
    // Clip rectangle in pixels; min > max means none.
    Vec2 clipMin{1, 1}, clipMax{0, 0};
};

class Overlay {
public:
    static Overlay& frame();
    void clear() { quads_.clear(); }
    void add(const OverlayQuad& q) { quads_.push_back(q); }
    const std::vector<OverlayQuad>& quads() const { return quads_; }

private:
    std::vector<OverlayQuad> quads_;
};

inline Overlay& Overlay::frame() {
    static Overlay overlay;
    return overlay;
}

}  // namespace sb
