// GLSL sources of the GL renderer (3.3 core), kept as C++ raw strings so the
// executable needs no shader files. The lit shader is compiled once per keyword
// set, with "#define EMISSION", "#define DECAL", "#define DECAL_EMISSION" prepended.
#pragma once

namespace rw::sdl::shaders {

// Light data shared by the lit vertex and fragment stages. Directional lights carry
// the direction towards the light (w = 0); point lights their position (w = 1) and
// their range in the colour's alpha.
inline constexpr const char* kLitCommon = R"(
#define MAX_LIGHTS 6
uniform int uLightCount;
uniform vec4 uLightPos[MAX_LIGHTS];
uniform vec4 uLightColor[MAX_LIGHTS];
uniform int uLightPixel[MAX_LIGHTS];

// Colour reaching p from light i (attenuated, not yet times N.L), and the direction to it.
vec3 LightArrival(int i, vec3 p, out vec3 toLight) {
    vec4 lp = uLightPos[i];
    vec4 lc = uLightColor[i];
    if (lp.w < 0.5) {
        toLight = lp.xyz;
        return lc.rgb;
    }
    vec3 d = lp.xyz - p;
    float dist = length(d);
    toLight = d / max(dist, 1e-4);
    float x = dist / max(lc.a, 1e-4);
    float f = clamp(1.0 - x * x, 0.0, 1.0);
    return lc.rgb * (f * f);
}
)";

inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;

uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uMainST;   // xy scale, zw offset
uniform vec4 uDecalST;

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUvMain;
out vec2 vUvMesh;
out vec2 vUvDecal;
out vec3 vVertexLight;

void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec3 n = normalize(uNormalMatrix * aNormal);
    vWorldPos = world.xyz;
    vNormal = n;
    vUvMain = aUv * uMainST.xy + uMainST.zw;
    vUvMesh = aUv;
    vUvDecal = aUv * uDecalST.xy + uDecalST.zw;
    vec3 light = vec3(0.0);
    for (int i = 0; i < uLightCount; ++i) {
        if (uLightPixel[i] != 0) continue;
        vec3 l;
        vec3 c = LightArrival(i, world.xyz, l);
        light += c * max(dot(n, l), 0.0);
    }
    vVertexLight = light;
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUvMain;
in vec2 vUvMesh;
in vec2 vUvDecal;
in vec3 vVertexLight;

uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform float uGloss;
uniform sampler2D uDecalMask;
uniform sampler2D uDecalTex;
uniform vec4 uDecalColor;
uniform vec4 uEmission;
uniform vec4 uDecalEmission;

out vec4 fragColor;

void main() {
    vec3 n = normalize(vNormal);
    vec3 albedo = (uColor * texture(uMainTex, vUvMain)).rgb;
    float shine = 1.0;
    float dirt = 0.0;
#if defined(DECAL) || defined(DECAL_EMISSION)
    dirt = texture(uDecalMask, vUvMesh).a;
#endif
#ifdef DECAL
    vec4 d = uDecalColor * texture(uDecalTex, vUvDecal);
    float cover = dirt * d.a;
    albedo = mix(albedo, d.rgb, cover);
    shine = 1.0 - cover;   // dirt is matte
#endif
    // A little sky-versus-ground shaping so faces away from every light still read.
    vec3 diffuse = uAmbient * (0.8 + 0.2 * n.y) + vVertexLight;
    vec3 spec = vec3(0.0);
    vec3 v = normalize(uCameraPos - vWorldPos);
    float exponent = mix(8.0, 96.0, uGloss);
    for (int i = 0; i < uLightCount; ++i) {
        if (uLightPixel[i] == 0) continue;
        vec3 l;
        vec3 c = LightArrival(i, vWorldPos, l);
        float ndl = max(dot(n, l), 0.0);
        diffuse += c * ndl;
        if (ndl > 0.0) spec += c * pow(max(dot(n, normalize(l + v)), 0.0), exponent);
    }
    vec3 color = albedo * diffuse + spec * (uGloss * shine);
#ifdef EMISSION
    color += uEmission.rgb;
#endif
#ifdef DECAL_EMISSION
    color += uDecalEmission.rgb * dirt;
#endif
    fragColor = vec4(color, 1.0);
}
)";

inline constexpr const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uInvSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition * uInvSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

} // namespace rw::sdl::shaders
