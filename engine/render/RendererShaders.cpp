// The renderer's shaders. They keep to GLSL ES 3.00; only the first line differs between desktop
// and ES (RendererResources.cpp adds it), so an Android build needs no new shader.
//
// Lit surfaces: textures repeat at the object's world size (boxes and planes per face, the round
// meshes along their own coordinates), an optional normal map bends the normal per pixel, up to
// 8 lights with their shadows from the ShadowAtlas (whose sampling code goes before the mesh
// fragment shader), ambient light, emission and fog. The final pass: exposure, the vignette,
// and a dither of about one 8-bit step so dark gradients do not band (black and white stay exact).
#include "engine/render/RendererGpu.h"

namespace sb::render_detail {

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec4 uTiling;
uniform vec3 uPartCentre;
uniform vec3 uPartSize;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec3 position = uPartCentre + uPartSize * aPosition;
    vec4 world = uModel * vec4(position, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    if (uTiling.w > 0.5) {
        // Metres across each face over the tile size, from the middle of the object; seen from
        // outside, u runs to the right and v down, so pictures on walls stand upright.
        vec3 p = position * uTiling.xyz;
        vec3 a = abs(aNormal);
        if (a.x > 0.5) vUv = vec2(p.z * sign(aNormal.x), -p.y);
        else if (a.y > 0.5) vUv = vec2(p.x, -p.z * sign(aNormal.y));
        else vUv = vec2(-p.x * sign(aNormal.z), -p.y);
    } else {
        vUv = aUv * uTiling.xy;
    }
    gl_Position = uViewProjection * world;
}
)";

const char* const kFog = R"(
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec4 uFog;  // x: 0 none, 1 linear, 2 exponential; y: density; z: start; w: 1 / (end - start)
vec3 applyFog(vec3 c, vec3 world) {
    if (uFog.x < 0.5) return c;
    float d = distance(world, uCameraPosition);
    float f;
    if (uFog.x < 1.5) f = clamp((d - uFog.z) * uFog.w, 0.0, 1.0);
    else { float e = uFog.y * d; f = 1.0 - exp(-e * e); }
    return mix(c, uFogColor, f);
}
)";

// Built once for each count of lights and shadowed lights and with or without a normal map
// (meshFragmentSource): the lights are written out one by one and nothing is left to a uniform
// branch, because a software rasteriser runs both sides of every branch and one more turn of
// every loop on all its pixels.
const char* const kMeshFragment = R"(
const int kMaxLights = 8;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTexture;
uniform sampler2D uNormalMap;
uniform vec3 uAmbient;
// The first SHADOWED_LIGHTS of the LIGHTS are those with shadow maps.
uniform vec4 uLightPosition[kMaxLights];   // xyz: where it is, or the way towards it; w: 1, or 0 directional
uniform vec4 uLightColor[kMaxLights];      // colour times intensity; w: 1 / range^2 (0 directional)
uniform vec4 uLightDirection[kMaxLights];  // where a spot shines; w: cosine of half the cone (-2 all round)
out vec4 fragColor;

// The normal map's normal in the world, on a frame made from how position and texture
// coordinates change across the pixel (no tangents stored in the meshes).
vec3 bentNormal(vec3 n) {
    vec3 dp1 = dFdx(vWorld), dp2 = dFdy(vWorld);
    vec2 duv1 = dFdx(vUv), duv2 = dFdy(vUv);
    vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    float scale = inversesqrt(max(max(dot(t, t), dot(b, b)), 1e-20));
    scale *= dot(n, cross(dp1, dp2)) < 0.0 ? -1.0 : 1.0;
    vec3 m = texture(uNormalMap, vUv).xyz * 2.0 - 1.0;
    return normalize(mat3(t * scale, b * scale, n) * m);
}

// What light `i` brings to a surface of normal `n` (shading with `shading`), before shadow. One
// formula for every kind: a directional light is a point at no distance that never fades, a
// point light a spot whose cone is all round.
vec3 lightFrom(int i, vec3 n, vec3 shading) {
    vec4 p = uLightPosition[i];
    vec3 d = p.xyz - vWorld * p.w;
    float d2 = dot(d, d);
    vec3 l = d * inversesqrt(max(d2, 1e-8));
    float x = clamp(1.0 - d2 * uLightColor[i].w, 0.0, 1.0);
    float outer = uLightDirection[i].w;
    float att = x * x * smoothstep(outer, mix(outer, 1.0, 0.25), dot(-l, uLightDirection[i].xyz));
    // Lit only from in front of the surface itself, whatever its normal map says.
    float facing = dot(n, l) > 0.0 ? max(dot(shading, l), 0.0) : 0.0;
    return uLightColor[i].rgb * (facing * att);
}

void main() {
    vec4 albedo = uColor * texture(uTexture, vUv);
    vec3 n = normalize(vNormal);
#if NORMAL_MAP
    vec3 shading = bentNormal(n);
#else
    vec3 shading = n;
#endif
    vec3 light = uAmbient;
    ADD_LIGHTS
    vec3 c = albedo.rgb * light + uEmission;
    fragColor = vec4(applyFog(c, vWorld), albedo.a);
}
)";

std::string meshFragmentSource(int shadowed, int cubes, int lights, bool normalMap, int shadowTaps) {
    std::string s = "#define NORMAL_MAP " + std::to_string(normalMap ? 1 : 0) + "\n";
    s += "#define SHADOW_TAPS " + std::to_string(shadowTaps) + "\n";
    s += "#define ADD_LIGHTS";
    for (int i = 0; i < lights; ++i) {
        std::string k = std::to_string(i);
        s += " light += lightFrom(" + k + ", n, shading)";
        if (i < shadowed)
            s += std::string(" * ") + (cubes & (1 << i) ? "shadowCubeAt(" : "shadowAt(") + k + ", vWorld, n, uLightPosition[" + k + "].xyz)";
        s += ";";
    }
    return s + "\n" + ShadowAtlas::samplingSource() + kMeshFragment;
}

const char* const kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vec3 world = aCentreSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * (0.5 * aCentreSize.w);
    vCorner = aCorner;
    vColor = aColor;
    vWorld = world;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* const kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in vec3 vWorld;
out vec4 fragColor;
void main() {
    float a = vColor.a * smoothstep(1.0, 0.4, length(vCorner));
    if (a <= 0.004) discard;
    fragColor = vec4(applyFog(vColor.rgb, vWorld), a);
}
)";

const char* const kFullScreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kPostFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform float uExposure;
uniform float uVignette;
uniform vec4 uVignetteColor;
out vec4 fragColor;
// Noise in 0..1 that changes from pixel to pixel without a pattern the eye picks up.
float noise(vec2 p) { return fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715)))); }
void main() {
    // The view is as large as the target: each pixel reads its own texel, without filtering.
    vec3 c = texelFetch(uScene, ivec2(gl_FragCoord.xy), 0).rgb * uExposure;
    vec2 d = (vUv - 0.5) * 2.0;
    float r2 = dot(d, d) * 0.5;  // 0 at the centre, 1 in the corners
    float amount = smoothstep(0.0, 1.0, clamp(r2 * uVignette * 2.0, 0.0, 1.0));
    c = clamp(mix(c, uVignetteColor.rgb, amount * uVignetteColor.a), 0.0, 1.0);
    // Up to one 8-bit step either way (two noises: triangular, so the grain does not follow the
    // picture), faded out within a step of black and white so those stay exact.
    float dither = noise(gl_FragCoord.xy) + noise(gl_FragCoord.xy + vec2(57.0, 23.0)) - 1.0;
    c += dither * clamp(min(c, 1.0 - c) * 255.0, 0.0, 1.0) / 255.0;
    fragColor = vec4(c, 1.0);
}
)";

const char* const kOverlayVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* const kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

}  // namespace sb::render_detail
