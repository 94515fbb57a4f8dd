// The renderer's shaders. They keep to GLSL ES 3.00; only the first line differs between desktop
// and ES (RendererResources.cpp adds it), so an Android build needs no new shader.
#include "engine/render/RendererGpu.h"

namespace sb::render_detail {

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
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

const char* const kMeshFragment = R"(
const int kMaxLights = 8;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTexture;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec4 uLightPosition[kMaxLights];   // xyz; w: 0 point, 1 spot, 2 directional
uniform vec4 uLightColor[kMaxLights];      // colour times intensity; w: 1 / range^2
uniform vec4 uLightDirection[kMaxLights];  // where it shines; w: cosine of half the cone
out vec4 fragColor;
void main() {
    vec4 albedo = uColor * texture(uTexture, vUv);
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient;
    for (int i = 0; i < uLightCount; ++i) {
        vec4 p = uLightPosition[i];
        vec3 l;
        float att = 1.0;
        if (p.w > 1.5) {
            l = -uLightDirection[i].xyz;
        } else {
            vec3 d = p.xyz - vWorld;
            float d2 = dot(d, d);
            l = d * inversesqrt(max(d2, 1e-8));
            float x = clamp(1.0 - d2 * uLightColor[i].w, 0.0, 1.0);
            att = x * x;
            if (p.w > 0.5) {
                float outer = uLightDirection[i].w;
                att *= smoothstep(outer, mix(outer, 1.0, 0.25), dot(-l, uLightDirection[i].xyz));
            }
        }
        light += uLightColor[i].rgb * (max(dot(n, l), 0.0) * att);
    }
    vec3 c = albedo.rgb * light + uEmission;
    fragColor = vec4(applyFog(c, vWorld), albedo.a);
}
)";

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
void main() {
    vec3 c = texture(uScene, vUv).rgb * uExposure;
    vec2 d = (vUv - 0.5) * 2.0;
    float r2 = dot(d, d) * 0.5;  // 0 at the centre, 1 in the corners
    float amount = smoothstep(0.0, 1.0, clamp(r2 * uVignette * 2.0, 0.0, 1.0));
    c = mix(c, uVignetteColor.rgb, amount * uVignetteColor.a);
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
