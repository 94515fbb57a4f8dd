/*
 * Draws depth tiles for the chosen lights, keeps them between frames, and builds the GLSL that
 * looks them up. start() must supply the depth program before the first update(); setQuality() may
 * come earlier or later. update() matches the chosen lights to slots_, compares each slot's
 * signature with the light and casters as they are now, and calls draw() where they differ. The
 * lookups then read slots_, so they answer for the latest update(). The face tables and viewFrom()
 * serve both draw() and the generated GLSL, which keeps the two sides agreeing on a cube's faces.
 */
#include "engine/render/ShadowAtlas.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/Transform.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"

namespace sb {

namespace {

constexpr float kNear = 0.1f;
constexpr float kCubeFaceFov = 96;  // a little over 90, so filtering at a face's edge stays on it
constexpr float kDirectionalRadius = 20;  // metres around the eye that a directional light shadows
constexpr int kFaces = 6;

// The six faces of a point light: +X, -X, +Y, -Y, +Z, -Z (the lit shader picks them in that order).
const Vec3 kFaceDirections[kFaces] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
// An up vector must not be parallel to its face's direction, so the two Y faces take theirs from
// Z.
const Vec3 kFaceUps[kFaces] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};

// Our view space looks down +Z; GL's down -Z (as the camera's view matrix).
Mat4 viewFrom(const Vec3& position, const Quat& rotation) {
    Mat4 world = glm::translate(Mat4(1), position) * glm::mat4_cast(rotation);
    // The flip comes after the inverse: a point 3 m ahead of the light has z 3 in its own space
    // and -3 in the view.
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
}

// Rounds each component to the nearest multiple of step, halves upwards: with step 1, 2.4 gives 2,
// 2.5 gives 3 and -2.5 gives -2.
Vec3 snapped(const Vec3& v, float step) { return glm::floor(v / step + 0.5f) * step; }

// Tests the light's sphere against the caster's. A directional light counts every caster as
// reached, so a move by any of them changes its signature.
bool reaches(const Light& light, const ShadowCaster& c) {
    if (light.lightType == LightType::Directional) return true;
    return glm::distance(light.transform()->position(), c.centre) < light.range + c.radius;
}

// A light inside a mesh (a bulb in its glass, a lamp in its shade) is not shadowed by it.
bool encloses(const ShadowCaster& c, const Vec3& point) {
    // The inverse model undoes the mesh's scale as well as its place, so halfExtents must be in
    // unscaled mesh units.
    Vec3 local = Vec3(glm::inverse(c.model) * Vec4(point, 1));
    return glm::all(glm::lessThanEqual(glm::abs(local), c.halfExtents));
}

// Carries on from the hash in h, so several calls chain into one. Order matters, and raw bytes are
// compared: 0.0 and -0.0 count as different.
void mix(uint64_t& h, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
}

}  // namespace

// Casters' vertex arrays must supply the position at attribute 0. The two uniform names are the
// ones start() looks up.
const char* const ShadowAtlas::kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * (uModel * vec4(aPosition, 1.0)); }
)";

const char* const ShadowAtlas::kDepthFragment = R"(
void main() {}
)";

// SHADOW_TAPS (1, 4 or 9) is the quality's filter, fixed when the lit shader is built. Every
// matrix a pixel uses is the light's own uniform: a cube face is turned to by swapping the
// point's axes (faceSwizzles) rather than by picking one of six matrices per pixel, which a
// software rasteriser would fetch pixel by pixel.
const char* const kSamplingHead = R"(
uniform highp sampler2DShadow uShadowAtlas;
uniform vec4 uShadowAtlasInfo;       // x: tiles along a row, y: one texel in atlas units
uniform vec4 uLightShadow[8];        // x: first tile, y: normal offset per metre, z: constant offset, w: faces
uniform mat4 uLightShadowMatrix[8];  // world to the light's tile, or a cube face's projection

// `s`: where in the atlas (xy) and at what depth (z) tile `t` is looked up.
float shadowLookup(vec3 s, float t) {
    float perRow = uShadowAtlasInfo.x, texel = uShadowAtlasInfo.y;
    vec2 origin = vec2(mod(t, perRow), floor(t / perRow)) / perRow;
    vec2 lo = origin + vec2(1.5 * texel), hi = origin + vec2(1.0 / perRow - 1.5 * texel);
#if SHADOW_TAPS <= 1
    float lit = texture(uShadowAtlas, vec3(clamp(s.xy, lo, hi), s.z));
#else
    const int side = SHADOW_TAPS > 4 ? 3 : 2;
    const float spacing = SHADOW_TAPS > 4 ? 1.0 : 0.5;
    const float middle = float(side - 1) * 0.5;
    float lit = 0.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            vec2 o = (vec2(float(x), float(y)) - middle) * (2.0 * spacing * texel);
            lit += texture(uShadowAtlas, vec3(clamp(s.xy + o, lo, hi), s.z));
        }
    lit /= float(side * side);
#endif
    return s.z >= 1.0 ? 1.0 : lit;
}

// Pushed out along the normal by about a texel where it lands: no surface shadows itself.
vec3 offsetFromLight(vec4 info, vec3 fromLight, vec3 normal) {
    return fromLight + normal * (info.y * length(fromLight) + info.z);
}

// A spot or directional light: one tile.
float shadowAt(int i, vec3 world, vec3 normal, vec3 lightPosition) {
    vec4 info = uLightShadow[i];
    vec3 p = lightPosition + offsetFromLight(info, world - lightPosition, normal);
    vec4 s = uLightShadowMatrix[i] * vec4(p, 1.0);
    return shadowLookup(s.xyz / s.w, floor(info.x + 0.5));
}

// A point light: the face of its cube that the pixel lies in, +X, -X, +Y, -Y, +Z, -Z.
float shadowCubeAt(int i, vec3 world, vec3 normal, vec3 lightPosition) {
    vec4 info = uLightShadow[i];
    vec3 fromLight = world - lightPosition;
    vec3 p = offsetFromLight(info, fromLight, normal);
    vec3 a = abs(fromLight);
    bool x = a.x >= a.y && a.x >= a.z, y = !x && a.y >= a.z;
    float face = x ? (fromLight.x > 0.0 ? 0.0 : 1.0) : y ? (fromLight.y > 0.0 ? 2.0 : 3.0) : (fromLight.z > 0.0 ? 4.0 : 5.0);
)";

// Takes up shadowCubeAt after samplingSource() has declared q. The tile is chosen here because the
// matrix is projection only: first tile 4 and face 3 give t 7, which is column 3, row 1 with four
// a row, and the middle of that face lands at ((0.5 + 3) / 4, (0.5 + 1) / 4) = (0.875, 0.375).
const char* const kSamplingTail = R"(
    vec4 c = uLightShadowMatrix[i] * vec4(q, 1.0);
    vec3 ndc = c.xyz / c.w;
    float t = floor(info.x + 0.5) + face, perRow = uShadowAtlasInfo.x;
    vec2 tile = vec2(mod(t, perRow), floor(t / perRow));
    return shadowLookup(vec3((ndc.xy * 0.5 + 0.5 + tile) / perRow, ndc.z * 0.5 + 0.5), t);
}
)";

// A cube face's turn from the light's axes to the face's view axes, as GLSL of the point `p`
// relative to the light: each face's view matrix only swaps axes and signs.
std::string faceSwizzle(int face) {
    // Each row of the view has one entry near 1 or -1, which names the axis and sign to copy; the
    // 0.5 threshold ignores rounding noise. glm indexes by column first. The +Z face comes out as
    // "vec3(p.x, p.y, -p.z)".
    Mat4 view = viewFrom(Vec3(0), math::lookRotation(kFaceDirections[face], kFaceUps[face]));
    std::string out = "vec3(";
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            float v = view[column][row];
            if (std::abs(v) > 0.5f) out += std::string(row ? ", " : "") + (v < 0 ? "-p." : "p.") + "xyz"[column];
        }
    }
    return out + ")";
}

// Fills the gap between head and tail with the choice of q. The inserted lines use the head's
// locals x, y, fromLight and p, and must keep the face order by which the head numbers `face`. The
// string is built on the first call and lives on, so the reference stays good.
const std::string& ShadowAtlas::samplingSource() {
    static const std::string source = [] {
        std::string s = kSamplingHead;
        s += "    vec3 q = x ? (fromLight.x > 0.0 ? " + faceSwizzle(0) + " : " + faceSwizzle(1) + ")\n";
        s += "           : y ? (fromLight.y > 0.0 ? " + faceSwizzle(2) + " : " + faceSwizzle(3) + ")\n";
        s += "           : (fromLight.z > 0.0 ? " + faceSwizzle(4) + " : " + faceSwizzle(5) + ");\n";
        return s + kSamplingTail;
    }();
    return source;
}

// Indexed by the enumerator's value, so the names must stay in the order of ShadowQuality.
const char* shadowQualityName(ShadowQuality q) {
    static const char* names[] = {"off", "low", "medium", "high"};
    return names[int(q)];
}

// Values follow the order of ShadowBudget's fields. High gives an atlas 512 * 4 = 2048 texels wide
// with 16 tiles. Off still has one tile a row, which keeps the divisions by tilesPerRow defined,
// while its maxLights of 0 stops any light being chosen.
ShadowBudget ShadowBudget::of(ShadowQuality q) {
    switch (q) {
        case ShadowQuality::Off: return {512, 1, 0, false, 1};
        case ShadowQuality::Low: return {512, 4, 2, false, 1};
        case ShadowQuality::Medium: return {512, 4, 4, false, 4};
        case ShadowQuality::High: return {512, 4, 8, true, 9};
    }
    return {};
}

// The GL context must still be current here. The depth program is not deleted, as it was handed in
// by the caller.
ShadowAtlas::~ShadowAtlas() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
}

// A non-zero program_ also tells setQuality() that GL objects may be made.
void ShadowAtlas::start(uint32_t depthProgram) {
    program_ = depthProgram;
    uModel_ = glGetUniformLocation(program_, "uModel");
    uViewProjection_ = glGetUniformLocation(program_, "uLightViewProjection");
    resize();
}

void ShadowAtlas::setQuality(ShadowQuality q) {
    if (q == quality_) return;
    quality_ = q;
    budget_ = ShadowBudget::of(q);
    // Slots describe tiles of the old budget, so they go even when the atlas keeps its size, as
    // between Low and High. Every light chosen next gets a new slot and is drawn again.
    slots_.clear();
    if (program_) resize();
}

void ShadowAtlas::resize() {
    // With no lights allowed the atlas shrinks to one texel rather than none, so bind() still has
    // a depth texture to offer the shader.
    int size = budget_.maxLights > 0 ? budget_.tileSize * budget_.tilesPerRow : 1;
    if (size == size_ && texture_) return;
    size_ = size;
    if (!texture_) glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // sampler2DShadow needs comparison switched on: a lookup then returns how far the reference
    // depth is at or before the stored one, 1 being lit, rather than the depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!framebuffer_) glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    // There is no colour attachment, and some GL versions hold a framebuffer incomplete if its
    // draw or read buffer names one that is absent.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // New storage has lost the old depths, so every slot is marked as holding nothing.
    for (Slot& s : slots_) s.signature = 0;
}

uint64_t ShadowAtlas::signatureOf(const Light& light, const std::vector<ShadowCaster>& casters) {
    uint64_t h = 0xcbf29ce484222325ull;
    Transform* t = light.transform();
    // A directional light shadows the same wherever it stands, so its position is left out;
    // update() mixes in the snapped eye instead.
    Vec3 position = light.lightType == LightType::Directional ? Vec3(0) : t->position();
    Quat rotation = t->rotation();
    float params[3] = {light.range, light.spotAngle, float(int(light.lightType))};
    mix(h, &position, sizeof position);
    mix(h, &rotation, sizeof rotation);
    mix(h, params, sizeof params);
    // Casters beyond the light's reach are skipped, so their moves cost no redraw. The rest are
    // hashed in list order, so the same casters in another order do cause one.
    for (const ShadowCaster& c : casters) {
        if (!reaches(light, c)) continue;
        mix(h, &c.vao, sizeof c.vao);
        mix(h, &c.model, sizeof c.model);
    }
    return h | 1;  // never 0, which means "holds nothing"
}

// Works in three steps: choose the lights, give them tiles, redraw the tiles that are out of date.
// The light pointers stay in slots_ afterwards, but a slot whose light is not chosen again is
// dropped by comparing pointers, without reading the light.
void ShadowAtlas::update(const std::vector<const Light*>& lights, const Light* keyLight,
                         const std::vector<ShadowCaster>& casters, const Vec3& eye) {
    tilesDrawn_ = 0;
    eye_ = eye;
    const int totalTiles = std::min(kMaxTiles, budget_.tilesPerRow * budget_.tilesPerRow);
    // Who casts this frame: the key light, then the others nearest the eye.
    struct Candidate {
        const Light* light;
        float distance;
        int faces;
    };
    std::vector<Candidate> candidates;
    for (const Light* l : lights) {
        // The key light gets in whatever its castShadows flag and the budget's pointLights say.
        bool key = l == keyLight;
        if (!key && !l->castShadows) continue;
        bool point = l->lightType == LightType::Point;
        if (point && !key && !budget_.pointLights) continue;
        // Measured to the edge of the light's range, not its centre: a light 12 m off with range
        // 10 counts as 2, and one whose range holds the eye as 0.
        float d = l->lightType == LightType::Directional
                      ? 0.0f
                      : std::max(0.0f, glm::distance(eye, l->transform()->position()) - l->range);
        // Other distances are 0 or more, so -1 sorts the key light first.
        candidates.push_back({l, key ? -1.0f : d, point ? kFaces : 1});
    }
    // Ties are common, as every light around the eye has distance 0. A stable sort leaves them in
    // the order of `lights`, so the choice does not flip between frames while that order holds.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    std::vector<Candidate> chosen;
    int tiles = 0;
    for (const Candidate& c : candidates) {
        if (int(chosen.size()) >= budget_.maxLights) break;
        // Skips rather than stops, since a smaller light may still fit: with 16 tiles, two point
        // lights take 12, a third would need 18 and is passed over, and a spot can have the
        // thirteenth.
        if (tiles + c.faces > totalTiles) continue;
        tiles += c.faces;
        chosen.push_back(c);
    }

    // Lights that keep casting keep their tiles (and what is drawn in them); the others get free ones.
    std::vector<Slot> kept;
    std::vector<bool> used(size_t(totalTiles), false);
    for (const Slot& s : slots_) {
        bool stays = std::any_of(chosen.begin(), chosen.end(), [&](const Candidate& c) { return c.light == s.light; });
        if (!stays) continue;
        kept.push_back(s);
        for (int f = 0; f < s.faces; ++f) used[size_t(s.firstTile + f)] = true;
    }
    for (const Candidate& c : chosen) {
        if (std::any_of(kept.begin(), kept.end(), [&](const Slot& s) { return s.light == c.light; })) continue;
        int first = -1;
        // Takes the first run of neighbouring tiles that is long enough. They must be neighbours
        // because draw() and the shader find a face by adding its number to the first tile.
        for (int t = 0; t + c.faces <= totalTiles && first < 0; ++t) {
            bool free = true;
            for (int f = 0; f < c.faces; ++f) free = free && !used[size_t(t + f)];
            if (free) first = t;
        }
        if (first < 0) {
            // No run of free tiles long enough: lay every slot out afresh.
            std::fill(used.begin(), used.end(), false);
            // Packing always makes room, because the faces of all chosen lights together were held
            // to totalTiles above. Moved slots lose their signature, as their depths lie in the
            // old tiles.
            int next = 0;
            for (Slot& s : kept) {
                s.firstTile = next;
                s.signature = 0;
                for (int f = 0; f < s.faces; ++f) used[size_t(next++)] = true;
            }
            first = next;
        }
        Slot s;
        s.light = c.light;
        s.firstTile = first;
        s.faces = c.faces;
        for (int f = 0; f < c.faces; ++f) used[size_t(first + f)] = true;
        kept.push_back(s);
    }
    slots_ = std::move(kept);
    // Returns before any GL state is touched, so callers cannot count on the framebuffer being
    // unbound.
    if (slots_.empty()) return;

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glUseProgram(program_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Both sides of a triangle are drawn, so open or single-sided meshes cast shadows from either
    // side.
    glDisable(GL_CULL_FACE);
    // glClear ignores the viewport. Without the scissor, clearing one tile would wipe its
    // neighbours, including those kept from earlier frames.
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the drawn depths a little away from the light, more on steep slopes, so that surfaces
    // do not shadow themselves through rounding.
    glPolygonOffset(1.5f, 2.0f);
    for (Slot& s : slots_) {
        uint64_t signature = signatureOf(*s.light, casters);
        if (s.light->lightType == LightType::Directional) {
            // The directional tile is centred on this point, so it belongs in the signature: going
            // from 2.4 to 2.6 along an axis moves the centre from 2 to 3 and forces a redraw.
            Vec3 centre = snapped(eye_, 1.0f);
            mix(signature, &centre, sizeof centre);
        }
        if (signature != s.signature) draw(s, casters, signature);
        // How far a texel reaches at a metre: the normal offset that keeps a surface off itself.
        const Light& l = *s.light;
        float texelAngle = 0;
        if (l.lightType == LightType::Spot) texelAngle = std::tan(std::clamp(l.spotAngle, 1.0f, 170.0f) * 0.5f * math::kDegToRad);
        if (l.lightType == LightType::Point) texelAngle = std::tan(kCubeFaceFov * 0.5f * math::kDegToRad);
        // A tile is 2 * tan(half angle) wide at one metre, and the offset is one and a half of its
        // texels. A 90 degree spot with 512 texels gets 2 / 512 * 1.5, about 0.006 per metre.
        s.offsetPerMetre = 2.0f * texelAngle / float(budget_.tileSize) * 1.5f;
        // A directional tile has the same width at any depth, so its whole offset is constant: 40
        // / 512 * 1.5, about 0.12 m.
        s.offsetConstant = l.lightType == LightType::Directional ? 2.0f * kDirectionalRadius / float(budget_.tileSize) * 1.5f : 0.005f;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ShadowAtlas::draw(Slot& s, const std::vector<ShadowCaster>& casters, uint64_t signature) {
    const Light& l = *s.light;
    Transform* t = l.transform();
    Vec3 position = t->position();
    // Keeps the far plane beyond the near one, as a perspective with the two equal divides by
    // zero.
    float range = std::max(l.range, kNear * 2);
    // From clip space to the tile's part of the atlas: x, y and depth into 0..1, then into the tile.
    float inv = 1.0f / float(budget_.tilesPerRow);
    for (int f = 0; f < s.faces; ++f) {
        int tile = s.firstTile + f;
        int tx = tile % budget_.tilesPerRow, ty = tile / budget_.tilesPerRow;
        Mat4 viewProjection;
        switch (l.lightType) {
            case LightType::Spot: {
                // Two degrees wider than the cone, so filter taps at its rim still land on drawn
                // depth. The cap stays short of 180, where the projection breaks down.
                float fov = std::clamp(l.spotAngle + 2.0f, 2.0f, 170.0f);
                viewProjection = glm::perspective(fov * math::kDegToRad, 1.0f, kNear, range) * viewFrom(position, t->rotation());
                break;
            }
            case LightType::Point: {
                Quat face = math::lookRotation(kFaceDirections[f], kFaceUps[f]);
                viewProjection =
                    glm::perspective(kCubeFaceFov * math::kDegToRad, 1.0f, kNear, range) * viewFrom(position, face);
                break;
            }
            case LightType::Directional: {
                // Around the eye, moved in whole metres so a walking player does not redraw it every frame.
                float r = kDirectionalRadius;
                Quat rotation = t->rotation();
                Vec3 forward = rotation * Vec3(0, 0, 1);
                Vec3 at = snapped(eye_, 1.0f);
                // The view starts 40 m behind the snapped eye and is 80 m deep, so the box reaches
                // 40 m either way along the light and 20 m to each side.
                viewProjection = glm::ortho(-r, r, -r, r, 0.0f, 4 * r) * viewFrom(at - forward * (2 * r), rotation);
                break;
            }
        }
        // One projection serves all six faces, since the shader turns the point to the face
        // itself. It must match the projection used for drawing above.
        if (l.lightType == LightType::Point) s.matrix = glm::perspective(kCubeFaceFov * math::kDegToRad, 1.0f, kNear, range);
        // Read from right to left: halve, shift by a half, shrink to a tile, move to it. Clip x 0
        // in column 3 of four goes 0, 0.5, 0.125, 0.875. Drawing uses the plain viewProjection, as
        // the viewport already places the tile.
        Mat4 toTile = glm::translate(Mat4(1), Vec3(float(tx) * inv, float(ty) * inv, 0)) *
                      glm::scale(Mat4(1), Vec3(inv, inv, 1)) * glm::translate(Mat4(1), Vec3(0.5f)) *
                      glm::scale(Mat4(1), Vec3(0.5f));
        if (l.lightType != LightType::Point) s.matrix = toTile * viewProjection;

        int x = tx * budget_.tileSize, y = ty * budget_.tileSize;
        glViewport(x, y, budget_.tileSize, budget_.tileSize);
        glScissor(x, y, budget_.tileSize, budget_.tileSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, &viewProjection[0][0]);
        Frustum planes(viewProjection);
        for (const ShadowCaster& c : casters) {
            // The mesh around the light is left out, or it would darken everything outside it.
            if (!planes.sees(c.centre, c.radius) || encloses(c, position)) continue;
            glUniformMatrix4fv(uModel_, 1, GL_FALSE, &c.model[0][0]);
            glBindVertexArray(c.vao);
            // Indices must be 16-bit and start at the beginning of the element buffer recorded in
            // the caster's vertex array.
            glDrawElements(GL_TRIANGLES, c.indexCount, GL_UNSIGNED_SHORT, nullptr);
        }
        ++tilesDrawn_;
    }
    // Stored once all faces are drawn, so the next update() can leave these tiles alone if nothing
    // has changed.
    s.signature = signature;
}

int ShadowAtlas::firstTile(const Light* light) const {
    for (const Slot& s : slots_)
        if (s.light == light) return s.firstTile;
    return -1;
}

Mat4 ShadowAtlas::lightMatrix(const Light* light) const {
    for (const Slot& s : slots_)
        if (s.light == light) return s.matrix;
    return Mat4(1);
}

Vec4 ShadowAtlas::lightInfo(const Light* light) const {
    for (const Slot& s : slots_)
        if (s.light == light) return {float(s.firstTile), s.offsetPerMetre, s.offsetConstant, float(s.faces)};
    // A first tile of -1 marks a light without a shadow, as in firstTile().
    return {-1, 0, 0, 0};
}

void ShadowAtlas::bind(uint32_t program, int unit) const {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture_);
    // A sampler object left on the unit would override the texture's comparison mode, which the
    // shadow lookups need.
    glBindSampler(GLuint(unit), 0);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(glGetUniformLocation(program, "uShadowAtlas"), unit);
    // size_ is 0 until start() has run, so the divisor is held to at least 1.
    glUniform4f(glGetUniformLocation(program, "uShadowAtlasInfo"), float(budget_.tilesPerRow), 1.0f / float(std::max(size_, 1)),
                0, 0);
}

}  // namespace sb
