#pragma once
// Drawing a test scene offscreen and reading back what it shows.
#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "tests/support/Harness.h"

namespace sb::test {

inline HarnessOptions offscreen() {
    HarnessOptions o;
    o.renderOffscreen = true;
    return o;
}

inline float brightness(const Color& c) { return (c.r + c.g + c.b) / 3; }

struct Frame {
    Texture image;
    Color at(int x, int y) const { return image.pixel(x, y); }
    Color centre() const { return at(image.width() / 2, image.height() / 2); }
    float luminance(int x, int y) const { return brightness(at(x, y)); }
};

// Steps `frames` frames and reads back the last one drawn.
inline Frame draw(Harness& h, int frames = 1) {
    h.step(frames);
    Frame f;
    auto* renderer = h.engine().system<Renderer>();
    EXPECT_TRUE(renderer && renderer->capture(f.image)) << "nothing was drawn";
    return f;
}

}  // namespace sb::test
