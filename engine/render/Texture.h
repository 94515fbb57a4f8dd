#pragma once
// A 2D image in memory (RGBA, 8 bits a channel, rows from the top). Loaded from PNG/JPG under
// content/ or made in code; the renderer uploads it when it first draws it and again whenever
// its version changes, so it works the same with and without a display.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/FieldTraits.h"

namespace sb {

class Texture : public Resource {
public:
    Texture() = default;
    Texture(int width, int height, Color fill = Color::white());
    ~Texture() override;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& editPixels() {
        ++version_;
        return pixels_;
    }
    void resize(int width, int height, Color fill = Color::white());
    Color pixel(int x, int y) const;
    void setPixel(int x, int y, Color c);
    // Bumped on every change; the renderer re-uploads when it differs from what it holds.
    uint64_t version() const { return version_; }

    // Decodes PNG or JPG bytes; returns false and an error when it cannot.
    bool decode(const std::vector<uint8_t>& bytes, std::string& error);
    bool writePng(const std::string& file) const;

    // Renderer-side handle; 0 until uploaded.
    mutable uint32_t gpuHandle = 0;
    mutable uint64_t gpuVersion = 0;
    // The renderer's way to free what it uploaded when a texture goes (null without one).
    static void (*releaseGpu)(const Texture&);

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
};

}  // namespace sb
