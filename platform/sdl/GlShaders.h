// GLSL sources of the GL renderer (3.3 core), kept as C++ raw strings so the
// executable needs no shader files. The lit shader is compiled once per keyword set
// ("#define EMISSION", "#define DECAL", "#define DECAL_EMISSION" prepended) and
// per-pixel light count ("#define NUM_DIR n", "#define NUM_POINT m"), and with
// "#define SHADOWS" and "#define SHADOW_TAPS 1|4" where it receives the sun's shadow.
#pragma once

namespace rw::sdl::shaders {

// Light data of the lit shader. Lights computed per pixel come in fixed counts
// (NUM_DIR directional, NUM_POINT point lights, compiled in, so the loops unroll:
// software GL pays dearly for loops of uniform length); lights computed per vertex
// are a uniform-length list the vertex stage walks. Directional lights carry the
// direction towards the light; point lights their position and, in .w, their range.
inline constexpr const char* kLitCommon = R"(
#define MAX_VERTEX_LIGHTS 6
uniform vec3 uDirToLight[2];
uniform vec3 uDirColor[2];
uniform vec4 uPointLight[4];
uniform vec3 uPointColor[4];
uniform int uVertexLightCount;
uniform vec4 uVertexLightPos[MAX_VERTEX_LIGHTS];    // w = 0 directional, 1 point
uniform vec4 uVertexLightColor[MAX_VERTEX_LIGHTS];  // a = range

// Smooth fall-off to zero at the range: (1 - (d/r)^2)^2.
float Falloff(float distSq, float range) {
    float f = clamp(1.0 - distSq / max(range * range, 1e-8), 0.0, 1.0);
    return f * f;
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
#ifdef SHADOWS
uniform mat4 uShadowMatrix;        // world to shadow-map coordinates (0..1)
uniform float uShadowNormalOffset; // pushes the lookup off the surface: no acne
out vec3 vShadowPos;
#endif

void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec3 n = normalize(uNormalMatrix * aNormal);
    vWorldPos = world.xyz;
    vNormal = n;
    vUvMain = aUv * uMainST.xy + uMainST.zw;
    vUvMesh = aUv;
    vUvDecal = aUv * uDecalST.xy + uDecalST.zw;
    vec3 light = vec3(0.0);
    for (int i = 0; i < uVertexLightCount; ++i) {
        vec4 lp = uVertexLightPos[i];
        vec4 lc = uVertexLightColor[i];
        if (lp.w < 0.5) {
            light += lc.rgb * max(dot(n, lp.xyz), 0.0);
        } else {
            vec3 d = lp.xyz - world.xyz;
            float d2 = dot(d, d);
            light += lc.rgb * Falloff(d2, lc.a) * max(dot(n, d * inversesqrt(max(d2, 1e-8))), 0.0);
        }
    }
    vVertexLight = light;
#ifdef SHADOWS
    vShadowPos = (uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0)).xyz;
#endif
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
uniform float uExponent;
uniform sampler2D uDecalMask;
uniform sampler2D uDecalTex;
uniform vec4 uDecalColor;
uniform vec4 uEmission;
uniform vec4 uDecalEmission;

out vec4 fragColor;

#ifdef SHADOWS
in vec3 vShadowPos;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;   // one texel of the map
uniform float uDirShadow[2]; // how much a shadow takes from each directional light
// 1 in the light, 0 in shadow; outside the map (border depth 1) in the light.
float SunVisibility() {
    vec3 p = vec3(vShadowPos.xy, min(vShadowPos.z, 1.0));
#if SHADOW_TAPS > 1
    vec2 t = uShadowTexel * 0.75;
    return 0.25 * (texture(uShadowMap, p + vec3(-t.x, -t.y, 0.0)) + texture(uShadowMap, p + vec3(t.x, -t.y, 0.0)) +
                   texture(uShadowMap, p + vec3(-t.x, t.y, 0.0)) + texture(uShadowMap, p + vec3(t.x, t.y, 0.0)));
#else
    return texture(uShadowMap, p);
#endif
}
#endif

// Schlick's stand-in for pow(x, n): one division instead of exp and log.
float Highlight(float x) { return x / (uExponent - uExponent * x + x); }

void main() {
    vec3 n = normalize(vNormal);
    vec3 albedo = (uColor * texture(uMainTex, vUvMain)).rgb;
    float shine = uGloss;
    float dirt = 0.0;
#if defined(DECAL) || defined(DECAL_EMISSION)
    dirt = texture(uDecalMask, vUvMesh).a;
#endif
#ifdef DECAL
    vec4 d = uDecalColor * texture(uDecalTex, vUvDecal);
    float cover = dirt * d.a;
    albedo = mix(albedo, d.rgb, cover);
    shine *= 1.0 - cover;   // dirt is matte
#endif
    // A little sky-versus-ground shaping so faces away from every light still read.
    vec3 diffuse = uAmbient * (0.8 + 0.2 * n.y) + vVertexLight;
    vec3 spec = vec3(0.0);
#if NUM_DIR + NUM_POINT > 0
    vec3 v = normalize(uCameraPos - vWorldPos);
#endif
#if NUM_DIR > 0
#ifdef SHADOWS
    float sunVisible = SunVisibility();
#endif
    for (int i = 0; i < NUM_DIR; ++i) {
        vec3 l = uDirToLight[i];
        vec3 c = uDirColor[i];
#ifdef SHADOWS
        c *= 1.0 - uDirShadow[i] * (1.0 - sunVisible);
#endif
        float ndl = dot(n, l);
        diffuse += c * max(ndl, 0.0);
        spec += c * Highlight(max(dot(n, normalize(l + v)), 0.0)) * float(ndl > 0.0);
    }
#endif
#if NUM_POINT > 0
    for (int i = 0; i < NUM_POINT; ++i) {
        vec3 dl = uPointLight[i].xyz - vWorldPos;
        float d2 = dot(dl, dl);
        vec3 l = dl * inversesqrt(max(d2, 1e-8));
        vec3 c = uPointColor[i] * Falloff(d2, uPointLight[i].w);
        float ndl = dot(n, l);
        diffuse += c * max(ndl, 0.0);
        spec += c * Highlight(max(dot(n, normalize(l + v)), 0.0)) * float(ndl > 0.0);
    }
#endif
    vec3 color = albedo * diffuse + spec * shine;
#ifdef EMISSION
    color += uEmission.rgb;
#endif
#ifdef DECAL_EMISSION
    color += uDecalEmission.rgb * dirt;
#endif
    fragColor = vec4(color, 1.0);
}
)";

// Depth only, from the sun: the shadow map.
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPosition, 1.0); }
)";

inline constexpr const char* kShadowFragment = R"(
void main() {}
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
