/*
 * Keeps an image in memory as tightly packed rows of 8-bit RGBA, filled with a colour, decoded
 * from bytes or set pixel by pixel. Each change to the pixels ends by raising version_, so a copy
 * made elsewhere can be seen to be stale. The loader registered at the end reads a file and hands
 * its bytes to decode().
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/Files.h"
#include "engine/data/Assets.h"

namespace sb {

// Clamps before scaling, so the cast cannot wrap; 0.5 becomes 127.5 and rounds to 128.
static uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void (*Texture::releaseGpu)(const Texture&) = nullptr;

Texture::Texture(int width, int height, Color fill) { resize(width, height, fill); }

Texture::~Texture() {
    if (gpuHandle && releaseGpu) releaseGpu(*this);
}

void Texture::resize(int width, int height, Color fill) {
    // Negative sizes become an empty image, for which pixel() returns clear black and writePng()
    // fails.
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = toByte(fill.r);
        pixels_[i + 1] = toByte(fill.g);
        pixels_[i + 2] = toByte(fill.b);
        pixels_[i + 3] = toByte(fill.a);
    }
    ++version_;
}

Color Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::setPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
    ++version_;
}

bool Texture::decode(const std::vector<uint8_t>& bytes, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // stb_image takes the length as an int, so a larger count would not survive the cast.
    if (bytes.size() > size_t(INT32_MAX)) {
        error = "image too large";
        return false;
    }
    // The last argument asks for four channels whatever the file holds, which the copy below
    // relies on.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    // Failing here leaves the old pixels, size and version as they were.
    if (!data) {
        error = std::string("cannot decode image: ") + stbi_failure_reason();
        return false;
    }
    width_ = w;
    height_ = h;
    pixels_.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    ++version_;
    return true;
}

bool Texture::writePng(const std::string& file) const {
    if (width_ <= 0 || height_ <= 0) return false;
    return stbi_write_png(file.c_str(), width_, height_, 4, pixels_.data(), width_ * 4) != 0;
}

static AssetLoaderRegistration<Texture> textureLoader([](const std::string& fullPath, std::string& error)
                                                          -> std::shared_ptr<Resource> {
    std::string text;
    if (error = files::read(fullPath, text, files::kMaxMediaBytes); !error.empty()) return nullptr;
    std::vector<uint8_t> bytes(text.begin(), text.end());
    auto t = std::make_shared<Texture>();
    if (!t->decode(bytes, error)) return nullptr;
    return t;
});

}  // namespace sb
