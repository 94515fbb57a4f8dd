#pragma once
// Shadow maps for the lights that cast them, as square tiles of one depth texture: a spot or a
// directional light takes one tile, a point light six (the faces of a cube around it). Each
// frame the atlas chooses which lights get tiles (the scene's key light first, then the
// shadow-casting spot and directional lights nearest the eye, then point lights while tiles
// remain) and redraws a light's tiles only when the light or something that casts within its
// reach has moved, so a still room costs nothing after its first frame.
//
// The renderer hands it the GL program that draws depth (ShadowAtlas::kDepthVertex); lit
// shaders sample the atlas through ShadowAtlas::samplingSource().
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace sb {

class Light;

// How much shadow a frame may have. Each step down halves the cost of what is left.
enum class ShadowQuality { Off, Low, Medium, High };
const char* shadowQualityName(ShadowQuality q);  // "off", "low", "medium", "high"

struct ShadowBudget {
    int tileSize = 0;        // texels along a tile's side
    int tilesPerRow = 0;     // of the atlas, so it is tileSize * tilesPerRow texels wide
    int maxLights = 0;       // lights with shadows in one frame
    bool pointLights = false;  // besides the key light, which always gets its six faces
    int filterTaps = 1;      // bilinear comparisons per lookup (1, 4 or 9)
    static ShadowBudget of(ShadowQuality q);
};

// What a shadow pass draws: one mesh at its place.
struct ShadowCaster {
    uint32_t vao = 0;
    int indexCount = 0;
    Mat4 model{1};
    Vec3 centre{0};
    float radius = 0;
    Vec3 halfExtents{0.5f};  // of the mesh about its origin: a light inside (its own bulb) is not shadowed by it
};

class ShadowAtlas {
public:
    static const char* const kDepthVertex;    // aPosition; uModel, uLightViewProjection
    static const char* const kDepthFragment;  // writes nothing but depth
    // GLSL for lit shaders: `float shadowAt(int light, vec3 world, vec3 normal, vec3 lightPosition)`
    // for a spot or directional light with a tile, `shadowCubeAt` (same arguments) for a point
    // light with six, 1 fully lit. bind() sets the atlas's uniforms, the draw each light's
    // lightInfo() and lightMatrix(); the shader defines SHADOW_TAPS as filterTaps() before it.
    static const std::string& samplingSource();
    static constexpr int kMaxTiles = 16;

    ShadowAtlas() = default;
    ~ShadowAtlas();
    ShadowAtlas(const ShadowAtlas&) = delete;
    ShadowAtlas& operator=(const ShadowAtlas&) = delete;

    // `depthProgram` is built from kDepthVertex and kDepthFragment.
    void start(uint32_t depthProgram);
    void setQuality(ShadowQuality q);
    ShadowQuality quality() const { return quality_; }
    int filterTaps() const { return budget_.filterTaps; }

    // Chooses this frame's shadowed lights among `lights` and redraws what changed; leaves the
    // framebuffer, viewport and depth state for the caller to set again.
    void update(const std::vector<const Light*>& lights, const Light* keyLight,
                const std::vector<ShadowCaster>& casters, const Vec3& eye);

    // The first tile of a light this frame, or -1 when it casts no shadow.
    int firstTile(const Light* light) const;
    // Sets the atlas's uniforms in `program` (in use) and binds the atlas to texture `unit`.
    void bind(uint32_t program, int unit) const;
    // For each shadowed light handed to a draw: the shader's vector (first tile -1 without one)
    // and matrix (world to its tile, or a cube face's projection).
    Vec4 lightInfo(const Light* light) const;
    Mat4 lightMatrix(const Light* light) const;

    int tilesDrawnLastFrame() const { return tilesDrawn_; }
    int shadowedLights() const { return int(slots_.size()); }

private:
    struct Slot {
        const Light* light = nullptr;
        int firstTile = 0;
        int faces = 1;
        uint64_t signature = 0;  // of what the tiles hold; 0 when they hold nothing yet
        float offsetPerMetre = 0, offsetConstant = 0;
        Mat4 matrix{1};  // world to the tile, or a point light's face projection
    };
    void resize();
    void draw(Slot& slot, const std::vector<ShadowCaster>& casters, uint64_t signature);
    static uint64_t signatureOf(const Light& light, const std::vector<ShadowCaster>& casters);

    ShadowQuality quality_ = ShadowQuality::High;
    ShadowBudget budget_ = ShadowBudget::of(ShadowQuality::High);
    uint32_t program_ = 0;
    int uModel_ = -1, uViewProjection_ = -1;
    uint32_t texture_ = 0, framebuffer_ = 0;
    int size_ = 0;
    std::vector<Slot> slots_;
    Vec3 eye_{0};
    int tilesDrawn_ = 0;
};

}  // namespace sb
