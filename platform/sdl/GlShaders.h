// GLSL sources of the GL renderer (3.3 core), kept as C++ raw strings so the
// executable needs no shader files. The lit shader is compiled once per keyword set
// ("#define EMISSION", "#define DECAL", "#define DECAL_EMISSION" prepended) and
// per-pixel light count ("#define NUM_DIR n", "#define NUM_POINT m"), and with
// "#define SHADOWS" and "#define SHADOW_TAPS 1|4" where it receives the sun's shadow.
// Environment and surface extras are variants too, so a scene or material that does
// not use them pays nothing: "#define FOG" (distance fog on), "#define REFLECT" (the
// material reflects: "_Reflectivity" above 0), "#define WET" (a "_WetMask" is set),
// "#define SKY" (what reflects is the sky; without it, the ambient light).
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

// The sky as a function of the (normalised) view direction: the gradient from ground
// through horizon to zenith, the sun's glow and disc. The sky pass draws it behind
// everything and reflective surfaces look it up along their reflected ray, so both
// always agree. uSunColor is black without a sun.
inline constexpr const char* kSkyCommon = R"(
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uSunDir;     // towards the sun
uniform vec3 uSunColor;
uniform vec2 uSunDisc;    // cosines of the disc's outer and inner edge

vec3 SkyGradient(vec3 d) {
    float y = d.y;
    vec3 c = y >= 0.0 ? mix(uSkyHorizon, uSkyZenith, sqrt(y)) : mix(uSkyHorizon, uSkyGround, min(-y * 6.0, 1.0));
    float s = max(dot(d, uSunDir), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s32 = s8 * s8 * s8 * s8;
    c += uSunColor * (0.22 * s8 + 0.4 * s32 + 1.5 * smoothstep(uSunDisc.x, uSunDisc.y, s));
    return c;
}
)";

inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;  // rgb tint, a baked occlusion; white when absent
layout(location = 4) in vec2 aUv2;    // metre UVs; meaningful when uUseUv2 is 1

uniform mat4 uModel;
uniform float uUseUv2;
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
out vec4 vTint;
#ifdef FOG
uniform vec4 uFogPlane;  // fog amount (unclamped) = dot(xyz, world) + w: linear, so exact per vertex
out float vFog;
#endif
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
    // The grime pattern follows the metre UVs when the mesh has them (one size on
    // every object); the base texture (often a colour atlas painted in the mesh's
    // unwrap) and the painted masks follow the mesh's own unwrap.
    vec2 tiling = mix(aUv, aUv2, uUseUv2);
    vUvMain = aUv * uMainST.xy + uMainST.zw;
    vUvMesh = aUv;
    vUvDecal = tiling * uDecalST.xy + uDecalST.zw;
    vTint = aColor;
#ifdef FOG
    vFog = dot(uFogPlane.xyz, world.xyz) + uFogPlane.w;
#endif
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
in vec4 vTint;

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
uniform float uSpecular;
uniform float uReflectivity;
uniform vec2 uDirtBounds;  // world y of the object's bottom, 1 / its height
#ifdef WET
uniform sampler2D uWetMask;
#endif
#ifdef FOG
in float vFog;
uniform vec3 uFogColor;
#endif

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
float Highlight(float x, float e) { return x / (e - e * x + x); }

void main() {
    vec3 n = normalize(vNormal);
    vec4 base = texture(uMainTex, vUvMain);
    vec3 albedo = (uColor * base).rgb * vTint.rgb;
    float ao = vTint.a;
    // The base texture's alpha masks the shine: one material serves paint, glass, tyres.
    float shine = uGloss * uSpecular * base.a;
    float exponent = uExponent;
#if defined(REFLECT) || defined(WET)
    float refl = uReflectivity * base.a;
#endif
#ifdef WET
    // Freshly washed: darker, glossier, and it mirrors a little.
    float wet = texture(uWetMask, vUvMesh).r;
    albedo *= 1.0 - 0.3 * wet;
    shine = mix(shine, max(shine, 0.7), wet);
    exponent = mix(exponent, 80.0, wet);
    refl = mix(refl, max(refl, 0.3), wet);
#endif
    float dirt = 0.0;
#if defined(DECAL) || defined(DECAL_EMISSION)
    dirt = texture(uDecalMask, vUvMesh).a;
#endif
#ifdef DECAL
    // Dirt lies over the clean surface: a soft ramp of the mask gives the wash edge;
    // it is thicker low down, in occluded corners and where its own texture is dark
    // (patchy), but never thinner than a clearly visible film where the mask is dirty.
    vec4 dt = texture(uDecalTex, vUvDecal);
    vec4 d = uDecalColor * dt;
    float ramp = smoothstep(0.0, 1.0, dirt);
    float low = 1.0 - clamp((vWorldPos.y - uDirtBounds.x) * uDirtBounds.y, 0.0, 1.0);
    float thick = clamp(0.5 + 0.5 * low + 0.6 * (1.0 - ao) + 0.35 * (1.0 - dt.g), 0.0, 1.0);
    float cover = ramp * d.a * max(thick, 0.7);
    albedo = mix(albedo * (1.0 - 0.25 * ramp), d.rgb, cover);  // the film darkens what it covers
    shine *= 1.0 - cover;   // dirt is matte
#if defined(REFLECT) || defined(WET)
    refl *= 1.0 - cover;
#endif
#endif
    // A little sky-versus-ground shaping so faces away from every light still read;
    // occlusion takes all of the ambient light and a little of the direct.
    float aoDirect = 1.0 - 0.25 * (1.0 - ao);
    vec3 diffuse = uAmbient * (0.8 + 0.2 * n.y) * ao + vVertexLight * aoDirect;
    vec3 spec = vec3(0.0);
#if NUM_DIR + NUM_POINT > 0 || defined(REFLECT) || defined(WET)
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
        diffuse += c * (max(ndl, 0.0) * aoDirect);
        spec += c * Highlight(max(dot(n, normalize(l + v)), 0.0), exponent) * float(ndl > 0.0);
    }
#endif
#if NUM_POINT > 0
    for (int i = 0; i < NUM_POINT; ++i) {
        vec3 dl = uPointLight[i].xyz - vWorldPos;
        float d2 = dot(dl, dl);
        vec3 l = dl * inversesqrt(max(d2, 1e-8));
        vec3 c = uPointColor[i] * Falloff(d2, uPointLight[i].w);
        float ndl = dot(n, l);
        diffuse += c * (max(ndl, 0.0) * aoDirect);
        spec += c * Highlight(max(dot(n, normalize(l + v)), 0.0), exponent) * float(ndl > 0.0);
    }
#endif
    vec3 color = albedo * diffuse + spec * (shine * aoDirect);
#if defined(REFLECT) || defined(WET)
    // Schlick's Fresnel: about refl^2 of the sky head-on, refl of it at grazing angles.
    float f = 1.0 - max(dot(n, v), 0.0);
    float f2 = f * f;
    float fres = refl * (refl + (1.0 - refl) * f2 * f2 * f);
    vec3 r = reflect(-v, n);
#ifdef SKY
    vec3 env = SkyGradient(r);
#else
    vec3 env = uAmbient * (0.8 + 0.2 * r.y);
#endif
    color = mix(color, env, fres * aoDirect);
#endif
#ifdef EMISSION
    color += uEmission.rgb;
#endif
#ifdef DECAL_EMISSION
    color += uDecalEmission.rgb * dirt;
#endif
#ifdef FOG
    color = mix(color, uFogColor, clamp(vFog, 0.0, 1.0));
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
#ifdef FOG
uniform vec4 uFogPlane;
out float vFog;
#endif
void main() {
    vUv = aUv;
    vColor = aColor;
#ifdef FOG
    vFog = clamp(dot(uFogPlane.xyz, aPosition) + uFogPlane.w, 0.0, 1.0);
#endif
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Under fog, alpha-blended particles take the fog colour with distance and additive
// ones (uFogAdditive 1) fade out, so far jets melt into the haze either way.
inline constexpr const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
#ifdef FOG
in float vFog;
uniform vec3 uFogColor;
uniform float uFogAdditive;
#endif
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
#ifdef FOG
    fragColor.rgb = mix(fragColor.rgb, uFogColor * (1.0 - uFogAdditive), vFog);
#endif
}
)";

// The sky behind everything: one triangle covering the view at the far plane, drawn
// after the opaque meshes with the depth test, so only uncovered pixels pay for it.
// Clouds: a small tiling noise projected on a plane high above, scrolling slowly;
// uCloud.x is the cover (0 clear .. 1 overcast), yz the scroll.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec4 vFar;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vFar = uInvViewProj * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec4 vFar;
uniform vec3 uEye;
uniform vec3 uCloud;
uniform sampler2D uCloudTex;
out vec4 fragColor;
void main() {
    vec3 d = normalize(vFar.xyz / vFar.w - uEye);
    vec3 c = SkyGradient(d);
    if (d.y > 0.0 && uCloud.x > 0.0) {
        vec2 p = d.xz / (d.y + 0.12) * 0.25 + uCloud.yz;
        float n = texture(uCloudTex, p).r * 0.75 + texture(uCloudTex, p * 2.7 + 0.31).r * 0.25;
        float edge = 1.0 - uCloud.x;
        float k = smoothstep(edge - 0.12, edge + 0.18, n) * smoothstep(0.0, 0.2, d.y);
        float lit = 0.85 + 0.15 * max(dot(d, uSunDir), 0.0);
        vec3 cloud = mix(uSkyHorizon, vec3(1.0), 0.75) * lit * (1.0 - 0.25 * smoothstep(0.5, 1.0, uCloud.x));
        c = mix(c, cloud, k * 0.92);
    }
    fragColor = vec4(c, 1.0);
}
)";

} // namespace rw::sdl::shaders
