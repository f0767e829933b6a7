// The OpenGL 3.3 core renderer.
#include "sdl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleRenderer.h"
#include "engine/QualitySettings.h"
#include "engine/RenderSettings.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "sdl/GlShaders.h"

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
// The ARB extension and core 4.6 use the same two values as the EXT names, so this pair serves
// each of the support checks in Init.
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif

namespace rw::sdl {

namespace {

// What each quality level buys (documented in QualitySettings.h).
struct QualityPreset {
    // A factor on the output size for the 3D scene: at 0.5 an output of 1280x720 renders its scene
    // at 640x360 and is scaled up afterwards. The overlay is drawn after that step, at full output
    // size.
    float sceneScale;
    // 1 means no multisampling. ConfigureTargets lowers a higher count to what the driver reports
    // in GL_MAX_SAMPLES.
    int samples;
    bool trilinear;  // else bilinear with the nearest mip level (much cheaper on software GL)
    // An upper bound, reduced to the driver's maximum in ConfigureTargets.
    float anisotropy;
    int shadowMapSize;  // 0: no shadows
    // Used for lights that ask for soft shadows; the others take one tap whatever the preset says.
    int softShadowTaps;
};
// The row number is the quality level. Preset and ConfigureTargets both clamp the level to 0..3,
// so a row added here stays out of reach until both clamps are widened.
constexpr QualityPreset kPresets[] = {
    {0.5f, 1, false, 1.0f, 0, 1},     // Low
    {1.0f, 1, false, 1.0f, 0, 1},     // Medium
    {1.0f, 4, true, 1.0f, 1024, 1},   // High
    {1.0f, 4, true, 8.0f, 2048, 4},   // Ultra
};

const QualityPreset& Preset() { return kPresets[std::clamp(QualitySettings::GetQualityLevel(), 0, 3)]; }

// Keywords in bits 0-2, per-pixel directional lights 3-4, point lights 5-7, shadow
// taps 8-9 (0 none, 1 one tap, 2 four taps), extras (fog, reflect, wet, sky) 10-13.
uint32_t VariantKey(uint32_t keywords, int dirs, int points, int shadowTaps = 0, uint32_t extras = 0) {
    // Taps are folded into a two-bit code, while dirs and points are shifted in unmasked: a dirs
    // of 4 would spill into the point bits, so Lit clamps both first. Example: keywords 1, one
    // directional light, no point lights, four taps and no extras give 1 + 8 + 512 = 521.
    const uint32_t shadow = shadowTaps <= 0 ? 0u : (shadowTaps == 1 ? 1u : 2u);
    return (keywords & 7u) | (static_cast<uint32_t>(dirs) << 3) | (static_cast<uint32_t>(points) << 5) | (shadow << 8) |
           ((extras & 15u) << 10);
}
// KeyDirs, KeyPoints and KeyShadowTaps undo VariantKey, so the warm-up hook can turn a remembered
// light combination back into arguments for Lit.
int KeyDirs(uint32_t key) { return static_cast<int>((key >> 3) & 3u); }
int KeyPoints(uint32_t key) { return static_cast<int>((key >> 5) & 7u); }
int KeyShadowTaps(uint32_t key) {
    const uint32_t s = (key >> 8) & 3u;
    return s == 0 ? 0 : (s == 1 ? 1 : 4);
}

// Counted in rendered frames, but checked just once in 60 frames by Evict. An entry last used in
// frame 0 survives the sweep at frame 300, since 300 < 300 is false, and goes at frame 360.
constexpr uint64_t kEvictAfterFrames = 300;
// A texture gives its CPU copy up at its first upload, and again once uploaded whole
// and unchanged this many frames (never updated by regions, as painted masks are): the GPU holds it, and the texture takes
// it back exactly (a read of level 0) if anything asks for its pixels again.
constexpr uint64_t kReleaseAfterFrames = 30;

// Returns 0 after logging when the source does not compile, with the shader object already
// deleted. Otherwise the caller owns the shader. The label serves the log message alone.
GLuint Compile(GLenum stage, const std::string& source, const char* label) {
    GLuint s = glCreateShader(stage);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("GlRenderer: shader \"") + label + "\" does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Both stages are compiled before either result is tested, so one attempt logs the errors of both.
// On failure the stage that did compile is deleted here and 0 is returned.
GLuint Link(const std::string& vs, const std::string& fs, const char* label) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, label), f = Compile(GL_FRAGMENT_SHADER, fs, label);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader just marks it; GL frees it together with the program. Doing it
    // before the status check covers the failure path as well.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error(std::string("GlRenderer: program \"") + label + "\" does not link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Tiling value noise (four octaves) for the clouds, levelled so that a threshold at
// 1 - cover leaves about `cover` of the texels above it.
std::vector<uint8_t> CloudNoise(int size, uint32_t seed) {
    // Lattice coordinates wrap at the period, so column `period` hashes like column 0 and opposite
    // edges of the image meet without a seam. The result lies in 0..1 and depends on nothing but
    // the coordinates, the period and the seed.
    auto hash = [seed](int x, int y, int period) {
        x = ((x % period) + period) % period;
        y = ((y % period) + period) % period;
        uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
    };
    std::vector<float> v(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float sum = 0.0f, amp = 0.5f;
            // Four octaves with 4, 8, 16 and 32 lattice cells across the image, weighted 0.5,
            // 0.25, 0.125 and 0.0625. Each period is a whole number of cells, so the sum tiles as
            // its parts do.
            for (int o = 0, period = 4; o < 4; ++o, period *= 2, amp *= 0.5f) {
                const float fx = static_cast<float>(x) * period / size, fy = static_cast<float>(y) * period / size;
                const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
                float tx = fx - ix, ty = fy - iy;
                // The smoothstep curve has zero slope at both ends of a cell, which hides the
                // creases plain linear interpolation would leave along the lattice lines.
                tx = tx * tx * (3 - 2 * tx);
                ty = ty * ty * (3 - 2 * ty);
                const float a = hash(ix, iy, period), b = hash(ix + 1, iy, period);
                const float c = hash(ix, iy + 1, period), d = hash(ix + 1, iy + 1, period);
                sum += amp * ((a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty);
            }
            v[static_cast<size_t>(y) * size + x] = sum;
        }
    std::vector<uint32_t> order(v.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    // Sorts texel indices instead of values, so each rank can be written back to the place it came
    // from.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return v[a] < v[b]; });
    std::vector<uint8_t> out(v.size());
    // Replacing a value by its rank spreads the texels evenly over 0..255. At 128x128 rank 0
    // becomes 0 and rank 16383 becomes 255, so about 30 percent of the texels lie above a
    // threshold of 0.7. The division needs at least two texels.
    for (size_t rank = 0; rank < order.size(); ++rank)
        out[order[rank]] = static_cast<uint8_t>(rank * 255 / (order.size() - 1));
    return out;
}

// The upload reads four bytes straight from the argument, so Color32 must stay four packed bytes
// in red, green, blue, alpha order. The caller owns the texture, which is left bound on the active
// unit.
GLuint SolidTexture(Color32 c) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &c);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return t;
}

// Counts level 0 too, and halves each side with a floor of 1: 8x2, 4x1, 2x1, 1x1 gives 4.
int MipCount(int w, int h) {
    int n = 1;
    while (w > 1 || h > 1) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        ++n;
    }
    return n;
}

// Box-filters the texels of `dst` (level k) in [x0, x1) x [y0, y1) from `src` (level k-1).
void Downsample(const Color32* src, int sw, int sh, Color32* dst, int dw, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y) {
        // The clamp to the last row matters when the source is one texel high: both rows are then
        // row 0, and the filter averages across alone. With an odd size the last row or column
        // goes unread: a width of 5 halves to 2, and target column 1 reads columns 2 and 3.
        int sy0 = std::min(2 * y, sh - 1), sy1 = std::min(2 * y + 1, sh - 1);
        for (int x = x0; x < x1; ++x) {
            int sx0 = std::min(2 * x, sw - 1), sx1 = std::min(2 * x + 1, sw - 1);
            const Color32& a = src[sy0 * sw + sx0];
            const Color32& b = src[sy0 * sw + sx1];
            const Color32& c = src[sy1 * sw + sx0];
            const Color32& d = src[sy1 * sw + sx1];
            // Adding 2 before the shift rounds to the nearest value: 10, 11, 11 and 11 sum to 43,
            // and 45 >> 2 is 11, where plain truncation would give 10.
            dst[y * dw + x] = {static_cast<uint8_t>((a.r + b.r + c.r + d.r + 2) >> 2),
                               static_cast<uint8_t>((a.g + b.g + c.g + d.g + 2) >> 2),
                               static_cast<uint8_t>((a.b + b.b + c.b + d.b + 2) >> 2),
                               static_cast<uint8_t>((a.a + b.a + c.a + d.a + 2) >> 2)};
        }
    }
}

// The CPU copies of mip levels 1..n of a w x h image.
void BuildMipLevels(const Color32* src, int w, int h, std::vector<std::vector<Color32>>& levels) {
    // Levels are appended, so the caller passes an empty list; entry 0 then holds mip level 1, the
    // numbering UploadRegion relies on.
    const int count = MipCount(w, h);
    for (int k = 1; k < count; ++k) {
        const int dw = std::max(1, w / 2), dh = std::max(1, h / 2);
        levels.emplace_back(static_cast<size_t>(dw) * dh);
        Downsample(src, w, h, levels.back().data(), dw, 0, 0, dw, dh);
        // This pointer outlives a growth of the outer vector: the inner vectors are moved, which
        // keeps their buffers where they are.
        src = levels.back().data();
        w = dw;
        h = dh;
    }
}

// Turns a variant string into a keyword mask by collecting the bit of each word. Separators may be
// repeated or mixed, since an empty word between two of them is skipped; an empty string gives 0.
uint32_t ParseVariant(const std::string& variant) {
    uint32_t mask = 0;
    size_t i = 0;
    while (i < variant.size()) {
        size_t j = variant.find_first_of(" \t,;", i);
        if (j == std::string::npos) j = variant.size();
        if (j > i) mask |= Material::KeywordBit(std::string_view(variant).substr(i, j - i));
        i = j + 1;
    }
    return mask;
}

} // namespace

// =============================================================================
// Creation
// =============================================================================

std::unique_ptr<GlRenderer> GlRenderer::Create() {
    // epoxy reports the version as ten times the major number plus the minor one, so 33 is OpenGL
    // 3.3. The query needs a current context, so the window side must have made one before this
    // call.
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
        Log::Error("GlRenderer: needs a current OpenGL 3.3 core context (have version " +
                   std::to_string(epoxy_gl_version()) + "); run with --headless to go without one");
        return nullptr;
    }
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    // On failure the half-built renderer is destroyed on return. That works because the destructor
    // tests the program names, and GL ignores the name 0 in its delete calls.
    if (!r->Init()) return nullptr;
    return r;
}

// Builds what does not depend on the output size: the fixed programs, the fallback textures, the
// samplers and the streaming vertex arrays. Targets wait for ConfigureTargets, as they depend on
// the screen size and the quality level. Returns false as soon as a needed program is missing.
bool GlRenderer::Init() {
    if (const GLubyte* name = glGetString(GL_RENDERER)) m_rendererName = reinterpret_cast<const char*>(name);
    const std::string prefix = "#version 330 core\n";
    m_overlayProgram.id = Link(prefix + shaders::kOverlayVertex, prefix + shaders::kOverlayFragment, "Overlay");
    m_particleProgram.id = Link(prefix + shaders::kParticleVertex, prefix + shaders::kParticleFragment, "Particles");
    m_shadowProgram.id = Link(prefix + shaders::kShadowVertex, prefix + shaders::kShadowFragment, "Shadow");
    const std::string fog = prefix + "#define FOG\n";
    m_particleFogProgram.id = Link(fog + shaders::kParticleVertex, fog + shaders::kParticleFragment, "Particles in fog");
    m_skyProgram.id = Link(prefix + shaders::kSkyVertex, prefix + shaders::kSkyCommon + shaders::kSkyFragment, "Sky");
    // The plain lit variant with one directional light is compiled here as well, so a broken lit
    // shader stops creation instead of showing up at the first draw. It also becomes the first
    // entry of the variant cache.
    if (!m_overlayProgram.id || !m_particleProgram.id || !m_shadowProgram.id || !m_particleFogProgram.id ||
        !m_skyProgram.id || !Lit(0, 1, 0))
        return false;
    {
        FogParticleProgram& f = m_particleFogProgram;
        f.viewProj = glGetUniformLocation(f.id, "uViewProj");
        f.fogPlane = glGetUniformLocation(f.id, "uFogPlane");
        f.fogColor = glGetUniformLocation(f.id, "uFogColor");
        f.fogAdditive = glGetUniformLocation(f.id, "uFogAdditive");
        glUseProgram(f.id);
        glUniform1i(glGetUniformLocation(f.id, "uTexture"), 0);
        SkyProgram& k = m_skyProgram;
        auto loc = [&](const char* n) { return glGetUniformLocation(k.id, n); };
        k.invViewProj = loc("uInvViewProj");
        k.eye = loc("uEye");
        k.cloud = loc("uCloud");
        k.sky.Locate(k.id);
        glUseProgram(k.id);
        // The clouds have unit 5 to themselves; units 0 to 4 belong to the lit programs, so
        // drawing the sky does not disturb their bindings.
        glUniform1i(loc("uCloudTex"), 5);
        // The sky draw reads no vertex arrays, but the core profile still demands that a vertex
        // array object is bound when drawing.
        glGenVertexArrays(1, &m_skyVao);
    }
    // What meshes without colours or second UVs read: white and open; the first UVs
    // (uUseUv2 = 0 ignores attribute 4).
    glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
    // Constant attribute values belong to the context and not to a vertex array object, so they do
    // not have to be repeated for each mesh.
    glVertexAttrib2f(4, 0.0f, 0.0f);
    m_shadowProgram.a = glGetUniformLocation(m_shadowProgram.id, "uMvp");
    m_overlayProgram.a = glGetUniformLocation(m_overlayProgram.id, "uInvSize");
    m_particleProgram.a = glGetUniformLocation(m_particleProgram.id, "uViewProj");
    for (GLuint p : {m_overlayProgram.id, m_particleProgram.id}) {
        glUseProgram(p);
        glUniform1i(glGetUniformLocation(p, "uTexture"), 0);
    }

    // White stands in for a missing colour texture. The clear texel stands in for a missing mask,
    // so that an absent mask reads as zero everywhere.
    m_white = SolidTexture({255, 255, 255, 255});
    m_clear = SolidTexture({0, 0, 0, 0});

    glGetIntegerv(GL_MAX_SAMPLES, &m_maxSamples);
    // Without support m_maxAnisotropy keeps its initial value, and ConfigureTargets sets the
    // sampler parameter just when it is above 1, so an unknown enum is not passed to the driver.
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic") || epoxy_gl_version() >= 46)
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_maxAnisotropy);

    GLuint samplers[4];
    glGenSamplers(4, samplers);
    m_samplerRepeatMip = samplers[0];
    m_samplerRepeat = samplers[1];
    m_samplerClampMip = samplers[2];
    m_samplerClamp = samplers[3];
    // Samplers 0 and 1 repeat, 2 and 3 clamp, and the even ones use mip levels. A bound sampler
    // object overrides the filter and wrap settings stored in the texture, so the same texture can
    // be repeated in one draw and clamped in another.
    for (int i = 0; i < 4; ++i) {
        GLuint s = samplers[i];
        bool mip = i == 0 || i == 2;
        GLint wrap = i < 2 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // A starting value for the two mip samplers: ConfigureTargets replaces it with the filter
        // of the current quality preset.
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    }

    // Overlay: Vertex2D as it is (position, uv, colour).
    glGenVertexArrays(1, &m_overlayVao);
    glGenBuffers(1, &m_overlayVbo);
    glGenBuffers(1, &m_overlayEbo);
    glBindVertexArray(m_overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_overlayVbo);
    // The index buffer binding is recorded in the vertex array object. DrawOverlay relies on that:
    // it binds the array and then fills GL_ELEMENT_ARRAY_BUFFER without naming the buffer again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_overlayEbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, color)));

    glGenVertexArrays(1, &m_particleVao);
    glGenBuffers(1, &m_particleVbo);
    glGenBuffers(1, &m_particleEbo);
    glBindVertexArray(m_particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_particleVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_particleEbo);
    // A particle vertex is nine floats: three for position, two for uv and four for colour, hence
    // the offsets of 0, 3 and 5 floats below. A change to ParticleVertex has to be repeated here
    // and where DrawParticles fills it.
    const GLsizei ps = sizeof(ParticleVertex);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(5 * sizeof(float)));
    // Unbound so that a later index buffer binding is not recorded in the particle array by
    // accident.
    glBindVertexArray(0);

    ProbeFormats();
    // Warm-up compiles variants ahead of the draws that would need them. The hook holds a bare
    // pointer to this renderer, which is why the destructor removes it before anything else.
    ShaderVariantCollection::SetWarmUpHook([this](const ShaderVariantCollection& c) {
        // The scene's fog and sky are known by now; a dirty surface will get wet.
        const uint32_t env = (RenderSettings::fog().enabled ? VariantFog : 0u) |
                             (RenderSettings::sky().enabled ? VariantSky : 0u);
        for (const std::string& v : c.variants()) {
            const uint32_t kw = ParseVariant(v);
            // Two passes: the surface dry with the scene's fog, then wet with fog and sky. The dry
            // pass leaves the sky out because Lit would drop that bit anyway for a surface that
            // neither reflects nor is wet.
            for (uint32_t extras : {env & VariantFog, env | VariantWet}) {
                // The wet pass is limited to keyword sets with a decal; other surfaces skip it and
                // save the compile time.
                if ((extras & VariantWet) && !(kw & Material::KeywordDecal)) continue;
                Lit(kw, 1, 0, 0, extras);
                const QualityPreset& q = Preset();
                if (q.shadowMapSize) {
                    Lit(kw, 1, 0, 1, extras);
                    if (q.softShadowTaps > 1) Lit(kw, 1, 0, q.softShadowTaps, extras);
                }
                // Also replays the light and shadow combinations DrawMeshes has met so far. Lit
                // adds to the program cache but not to this list, so the loop does not change what
                // it walks over.
                for (uint32_t combo : m_lightCombos)
                    Lit(kw, KeyDirs(combo), KeyPoints(combo), KeyShadowTaps(combo), extras);
            }
        }
    });

    // Drawing straight into the window needs a depth buffer there.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint depthBits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    // An error, from this query or still pending from earlier calls, counts as no depth buffer.
    // The cost is at most the direct path in RenderFrame, which then goes through the output
    // target.
    if (glGetError() != GL_NO_ERROR) depthBits = 0;
    m_windowHasDepth = depthBits >= 16;
    CheckErrors("initialisation");
    return true;
}

// Needs the GL context current on this thread, both for the deletes and because a texture without
// a CPU copy is read back from the GPU first.
GlRenderer::~GlRenderer() {
    ShaderVariantCollection::SetWarmUpHook(nullptr);
    // The key may be the address of a texture that no longer exists, so it is dereferenced only
    // after the life check. The read-back has to come before the delete, which destroys the last
    // copy.
    for (auto& [k, e] : m_textures) {
        // A live texture whose CPU copy is only on the GPU takes it back first.
        if (!e.life.expired()) k->EnsureResident();
        glDeleteTextures(1, &e.id);
    }
    for (auto& [k, e] : m_meshes) {
        glDeleteVertexArrays(1, &e.vao);
        glDeleteBuffers(1, &e.vbo);
        glDeleteBuffers(1, &e.ebo);
    }
    for (auto& [key, p] : m_lit) glDeleteProgram(p.id);
    if (m_overlayProgram.id) glDeleteProgram(m_overlayProgram.id);
    if (m_particleProgram.id) glDeleteProgram(m_particleProgram.id);
    if (m_shadowProgram.id) glDeleteProgram(m_shadowProgram.id);
    if (m_particleFogProgram.id) glDeleteProgram(m_particleFogProgram.id);
    if (m_skyProgram.id) glDeleteProgram(m_skyProgram.id);
    if (m_skyVao) glDeleteVertexArrays(1, &m_skyVao);
    if (m_cloudTex) glDeleteTextures(1, &m_cloudTex);
    if (m_shadowFbo) glDeleteFramebuffers(1, &m_shadowFbo);
    if (m_shadowTex) glDeleteTextures(1, &m_shadowTex);
    DestroyTarget(m_scene);
    DestroyTarget(m_out);
    GLuint tex[2] = {m_white, m_clear};
    glDeleteTextures(2, tex);
    GLuint samplers[4] = {m_samplerRepeatMip, m_samplerRepeat, m_samplerClampMip, m_samplerClamp};
    glDeleteSamplers(4, samplers);
    GLuint vaos[2] = {m_overlayVao, m_particleVao};
    glDeleteVertexArrays(2, vaos);
    GLuint bufs[4] = {m_overlayVbo, m_overlayEbo, m_particleVbo, m_particleEbo};
    glDeleteBuffers(4, bufs);
}

// Tries each render texture format for real, by attaching a small texture to a framebuffer and
// asking whether it is complete. The answers go into m_formats for SupportsFormat and into
// DeviceInfo for the rest of the engine.
void GlRenderer::ProbeFormats() {
    struct Probe {
        RenderTextureFormat format;
        GLenum internal, type;
    };
    const Probe probes[] = {{RenderTextureFormat::ARGBHalf, GL_RGBA16F, GL_HALF_FLOAT},
                            {RenderTextureFormat::ARGB4444, GL_RGBA4, GL_UNSIGNED_SHORT_4_4_4_4},
                            {RenderTextureFormat::ARGB32, GL_RGBA8, GL_UNSIGNED_BYTE}};
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    for (const Probe& p : probes) {
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(p.internal), 4, 4, 0, GL_RGBA, p.type, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
        // Reading the error also clears it, so a format the driver refused does not count against
        // the next probe. Both tests are needed: a texture may be created without error and still
        // not be renderable.
        bool ok = glGetError() == GL_NO_ERROR && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        m_formats[p.format] = ok;
        DeviceInfo::Current().SetRendererFormatSupport(p.format, ok);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glDeleteTextures(1, &tex);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
}

// Looks for the names of known software rasterizers inside the renderer string kept by Init. The
// match is case-sensitive, and an empty string gives false.
bool GlRenderer::isSoftware() const {
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
        if (m_rendererName.find(soft) != std::string::npos) return true;
    return false;
}

// A format that ProbeFormats did not try counts as unsupported.
bool GlRenderer::SupportsFormat(RenderTextureFormat format) const {
    auto it = m_formats.find(format);
    return it != m_formats.end() && it->second;
}

bool GlRenderer::IsVariantCompiled(uint32_t keywordMask, int pixelDirectional, int pixelPoint, int shadowTaps,
                                   uint32_t extras) const {
    // The same sky rule as in Lit; without it the lookup would use a key that Lit does not store.
    // The light counts and taps go in as given, so they must already be in Lit's range, and shadow
    // taps without a directional light find nothing.
    if (!(extras & (VariantReflect | VariantWet))) extras &= ~static_cast<uint32_t>(VariantSky);
    return m_lit.count(VariantKey(keywordMask, pixelDirectional, pixelPoint, shadowTaps, extras)) > 0;
}

// Returns the cached program for a combination, building it on first use. Arguments are normalised
// before the key is made, so equivalent requests share one program. Null means it did not build,
// and DrawMeshes then skips the item. DrawMeshes also keeps the pointer across later calls, so
// entries of m_lit must not move when others are added.
const GlRenderer::LitProgram* GlRenderer::Lit(uint32_t keywords, int dirs, int points, int shadowTaps,
                                              uint32_t extras) {
    dirs = std::clamp(dirs, 0, RenderQueue::kMaxDirectional);
    points = std::clamp(points, 0, RenderQueue::kMaxPoint);
    if (dirs == 0) shadowTaps = 0;  // only the sun casts
    // Anything above one tap becomes 4, matching the two-bit code in the key, which cannot tell 2
    // from 4.
    shadowTaps = shadowTaps <= 0 ? 0 : (shadowTaps == 1 ? 1 : 4);
    // The sky only matters to what reflects.
    if (!(extras & (VariantReflect | VariantWet))) extras &= ~static_cast<uint32_t>(VariantSky);
    const uint32_t key = VariantKey(keywords, dirs, points, shadowTaps, extras);
    if (auto it = m_lit.find(key); it != m_lit.end()) return &it->second;
    // GLSL wants the version line before all else, so the defines follow it and the shared shader
    // text comes after both.
    std::string defines = "#version 330 core\n";
    if (keywords & Material::KeywordEmission) defines += "#define EMISSION\n";
    if (keywords & Material::KeywordDecal) defines += "#define DECAL\n";
    if (keywords & Material::KeywordDecalEmission) defines += "#define DECAL_EMISSION\n";
    defines += "#define NUM_DIR " + std::to_string(dirs) + "\n#define NUM_POINT " + std::to_string(points) + "\n";
    if (shadowTaps) defines += "#define SHADOWS\n#define SHADOW_TAPS " + std::to_string(shadowTaps) + "\n";
    if (extras & VariantFog) defines += "#define FOG\n";
    if (extras & VariantReflect) defines += "#define REFLECT\n";
    if (extras & VariantWet) defines += "#define WET\n";
    if (extras & VariantSky) defines += "#define SKY\n";
    // The label carries the numeric key, so a failing variant in the log can be taken apart with
    // the bit layout of VariantKey.
    const std::string label = "Lit " + std::to_string(key);
    LitProgram p;
    p.id = Link(defines + shaders::kLitCommon + shaders::kLitVertex,
                defines + shaders::kLitCommon + ((extras & VariantSky) ? shaders::kSkyCommon : "") + shaders::kLitFragment,
                label.c_str());
    if (!p.id) return nullptr;
    // A uniform the variant does not use gets location -1, and GL ignores writes to that location.
    // DrawMeshes can therefore set most values without asking which variant it has.
    auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    p.model = loc("uModel");
    p.viewProj = loc("uViewProj");
    p.normalMatrix = loc("uNormalMatrix");
    p.mainST = loc("uMainST");
    p.decalST = loc("uDecalST");
    p.dirToLight = loc("uDirToLight");
    p.dirColor = loc("uDirColor");
    p.pointLight = loc("uPointLight");
    p.pointColor = loc("uPointColor");
    p.vertexCount = loc("uVertexLightCount");
    p.vertexPos = loc("uVertexLightPos");
    p.vertexColor = loc("uVertexLightColor");
    p.color = loc("uColor");
    p.ambient = loc("uAmbient");
    p.cameraPos = loc("uCameraPos");
    p.gloss = loc("uGloss");
    p.exponent = loc("uExponent");
    p.decalColor = loc("uDecalColor");
    p.emission = loc("uEmission");
    p.decalEmission = loc("uDecalEmission");
    p.shadowMatrix = loc("uShadowMatrix");
    p.shadowNormalOffset = loc("uShadowNormalOffset");
    p.shadowTexel = loc("uShadowTexel");
    p.dirShadow = loc("uDirShadow");
    p.useUv2 = loc("uUseUv2");
    p.specular = loc("uSpecular");
    p.reflectivity = loc("uReflectivity");
    p.dirtBounds = loc("uDirtBounds");
    p.fogPlane = loc("uFogPlane");
    p.fogColor = loc("uFogColor");
    p.sky.Locate(p.id);
    // The sampler units are stored in the program, so once is enough. This leaves the new program
    // current in GL, which is harmless to DrawMeshes: a freshly built program differs from the one
    // it remembers as bound, so it binds and fills it.
    glUseProgram(p.id);
    glUniform1i(loc("uWetMask"), 4);
    glUniform1i(loc("uShadowMap"), 3);
    glUniform1i(loc("uMainTex"), 0);
    glUniform1i(loc("uDecalMask"), 1);
    glUniform1i(loc("uDecalTex"), 2);
    return &m_lit.emplace(key, p).first->second;
}

// =============================================================================
// Targets
// =============================================================================

void GlRenderer::DestroyTarget(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    if (t.color) {
        // Textures and renderbuffers have separate name spaces in GL, so the flag has to be right,
        // or some unrelated object with the same number would be deleted.
        if (t.colorIsTexture)
            glDeleteTextures(1, &t.color);
        else
            glDeleteRenderbuffers(1, &t.color);
    }
    // Back to zeros, so destroying a target twice does nothing and a zero fbo can stand for no
    // target.
    t = {};
}

// A texture colour target (linear, no mips) with an optional depth-stencil buffer.
void GlRenderer::CreateColorTarget(Target& t, int width, int height, bool depth) {
    // Releasing the old contents first lets the same call serve both creation and resizing.
    DestroyTarget(t);
    t.width = width;
    t.height = height;
    t.colorIsTexture = true;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (depth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    // An incomplete target is logged but kept, so its fbo name stays non-zero and callers go on
    // treating it as present.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("GlRenderer: a render target is incomplete at " + std::to_string(width) + "x" + std::to_string(height));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Allocated on demand: a renderer that draws straight into the window needs this target just for
// captures. It is rebuilt whenever the screen size differs.
void GlRenderer::EnsureOutputTarget() {
    const int outW = std::max(1, Screen::width()), outH = std::max(1, Screen::height());
    if (m_out.fbo && m_out.width == outW && m_out.height == outH) return;
    CreateColorTarget(m_out, outW, outH, true);
}

// Runs at the start of each frame and compares the wanted setup with the current one, so a changed
// window size or quality level takes effect without a notification. When nothing changed it
// returns before touching a target.
void GlRenderer::ConfigureTargets() {
    const int outW = std::max(1, Screen::width()), outH = std::max(1, Screen::height());
    const int quality = std::clamp(QualitySettings::GetQualityLevel(), 0, 3);
    const QualityPreset& q = kPresets[quality];
    // The inner maximum keeps the upper bound at 1 or more, as std::clamp needs a low bound that
    // is not above the high one.
    const int samples = std::clamp(q.samples, 1, std::max(1, m_maxSamples));
    // Rounded to the nearest pixel and at least 1: an output width of 1281 at scale 0.5 gives 641.
    const int sceneW = std::max(1, static_cast<int>(std::lround(outW * q.sceneScale)));
    const int sceneH = std::max(1, static_cast<int>(std::lround(outH * q.sceneScale)));
    // Sampler settings depend on the quality level alone, so resizing the window leaves them as
    // they are.
    if (quality != m_configuredQuality) {
        m_anisotropy = std::min(q.anisotropy, m_maxAnisotropy);
        for (GLuint s : {m_samplerRepeatMip, m_samplerClampMip}) {
            glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, q.trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
            if (m_maxAnisotropy > 1.0f) glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY_EXT, m_anisotropy);
        }
        m_configuredQuality = quality;
    }
    m_outW = outW;
    m_outH = outH;
    // The last test asks whether a separate scene target exists exactly when one is needed. Sizes
    // alone would miss a case: going from Low at 1280x720 to Medium at 640x360 keeps a 640x360
    // scene with one sample, yet the target must go because scene and output now match.
    if (sceneW == m_sceneW && sceneH == m_sceneH && samples == m_samples &&
        (m_scene.fbo != 0) == (samples > 1 || sceneW != outW || sceneH != outH))
        return;

    DestroyTarget(m_scene);
    m_sceneW = sceneW;
    m_sceneH = sceneH;
    m_samples = samples;
    // Three outcomes: a scaled scene gets a texture target, a multisampled one gets renderbuffers,
    // and a single-sample scene at output size gets none. In the last case m_scene.fbo stays 0 and
    // RenderInto draws into the output itself.
    if (samples == 1 && (sceneW != outW || sceneH != outH)) {
        CreateColorTarget(m_scene, sceneW, sceneH, true);
    } else if (samples > 1) {
        m_scene.colorIsTexture = false;
        m_scene.width = sceneW;
        m_scene.height = sceneH;
        glGenFramebuffers(1, &m_scene.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_scene.fbo);
        glGenRenderbuffers(1, &m_scene.color);
        glBindRenderbuffer(GL_RENDERBUFFER, m_scene.color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, sceneW, sceneH);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_scene.color);
        glGenRenderbuffers(1, &m_scene.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_scene.depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, sceneW, sceneH);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_scene.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("GlRenderer: the scene target is incomplete (" + std::to_string(samples) + " samples)");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Negative sizes become 0. A zero drawable does not match the output size, which is at least 1, so
// the frame goes to the output target and Present has nothing to copy.
void GlRenderer::SetDrawableSize(int width, int height) {
    m_drawableW = std::max(0, width);
    m_drawableH = std::max(0, height);
}

// =============================================================================
// The frame
// =============================================================================

void GlRenderer::RenderFrame() {
    m_stats = {};
    m_shadowActive = false;
    m_skyDrawn = false;
    // Comes first because the choice of the direct path below reads the output size and the scene
    // target set up here.
    ConfigureTargets();
    PrepareSky();
    // Straight into the window when it has the render resolution (and, without a
    // separate scene target, a depth buffer): saves a full-screen copy.
    const bool direct = m_drawableW == m_outW && m_drawableH == m_outH && (m_scene.fbo || m_windowHasDepth);
    if (direct) {
        RenderInto(0);
    } else {
        EnsureOutputTarget();
        RenderInto(m_out.fbo);
        Present();
    }
    // Tells CaptureFrame whether m_out holds this frame or has to be drawn again.
    m_lastDirect = direct;
    // Sweeps once in 60 frames, after drawing, so entries used in this frame already carry its
    // number.
    if (m_renderedFrames % 60 == 0) Evict();
    CheckErrors("a frame");
    // Raised last: during the frame the counter is the frame's own index, the value stored as
    // lastUsed and changedFrame.
    ++m_renderedFrames;
}

// Draws the complete picture into the given framebuffer: cameras into the scene target if there is
// one, then the copy to the output, then the overlay. CaptureFrame calls it a second time for the
// same state, so it must not advance anything from frame to frame.
void GlRenderer::RenderInto(GLuint outputFbo) {
    const GLuint sceneFbo = m_scene.fbo ? m_scene.fbo : outputFbo;
    Camera::GetAllCameras(m_cameras);
    const std::vector<Camera*>& cameras = m_cameras;
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    // glClear obeys the scissor rectangle and the write masks, so whatever an earlier pass left
    // behind is reset before clearing.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, m_sceneW, m_sceneH);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Without a camera clearing all of it first, start from black (an empty screen).
    const bool firstClearsAll = !cameras.empty() && cameras[0]->clearFlags == CameraClearFlags::SolidColor &&
                                cameras[0]->rect.x <= 0.0f && cameras[0]->rect.y <= 0.0f &&
                                cameras[0]->rect.x + cameras[0]->rect.width >= 1.0f &&
                                cameras[0]->rect.y + cameras[0]->rect.height >= 1.0f;
    if (!firstClearsAll) {
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Only the first camera may clear without a scissor; for a later one that would wipe what the
    // earlier cameras drew.
    for (size_t i = 0; i < cameras.size(); ++i) DrawCamera(*cameras[i], sceneFbo, i == 0 && firstClearsAll);

    if (m_scene.fbo) {
        // One pass over the output either way (software GL: about as dear as a
        // textured full-screen triangle, measured).
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_scene.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, outputFbo);
        glDisable(GL_SCISSOR_TEST);
        // Resolving a multisampled target needs source and destination of equal size. That holds
        // because the presets with more than one sample have a scene scale of 1; a preset that
        // combined both would break this copy.
        glBlitFramebuffer(0, 0, m_sceneW, m_sceneH, 0, 0, m_outW, m_outH, GL_COLOR_BUFFER_BIT,
                          m_samples > 1 ? GL_NEAREST : GL_LINEAR);
    }
    // Drawn after the copy, so text and panels stay at output resolution even when the scene is
    // scaled.
    DrawOverlay(outputFbo);
}

void GlRenderer::DrawCamera(const Camera& cam, GLuint fbo, bool clearsAll) {
    // The camera's pixel rectangle is in output pixels and is converted to scene pixels. With a
    // 1280 wide output and a 640 wide scene, a camera at x 640 with width 640 lands at x 320 with
    // width 320.
    const float sx = static_cast<float>(m_sceneW) / static_cast<float>(m_outW);
    const float sy = static_cast<float>(m_sceneH) / static_cast<float>(m_outH);
    const int x = static_cast<int>(std::lround(cam.pixelX() * sx)), y = static_cast<int>(std::lround(cam.pixelY() * sy));
    const int w = std::max(1, static_cast<int>(std::lround(cam.pixelWidth() * sx)));
    const int h = std::max(1, static_cast<int>(std::lround(cam.pixelHeight() * sy)));
    // Shadows come first because that pass binds its own framebuffer and viewport and switches the
    // scissor off. The lines below put the camera's own state back.
    m_shadowActive = RenderShadows(cam);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(x, y, w, h);
    // A whole-target clear is nearly free on software GL; a scissored one is a fill.
    if (clearsAll) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glScissor(x, y, w, h);
        glEnable(GL_SCISSOR_TEST);
    }
    // With any other clear flag this stays 0, and the camera draws over the colour and depth
    // already there.
    GLbitfield clear = 0;
    if (cam.clearFlags == CameraClearFlags::SolidColor) {
        const glm::vec4& c = cam.backgroundColor;
        glClearColor(c.r, c.g, c.b, 1.0f);
        clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    } else if (cam.clearFlags == CameraClearFlags::Depth) {
        clear = GL_DEPTH_BUFFER_BIT;
    }
    if (clear) {
        // A depth clear has no effect while depth writes are off, and the sky, particle and
        // overlay passes switch them off.
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        glClear(clear);
    }
    if (!clearsAll) {
        glScissor(x, y, w, h);
        glEnable(GL_SCISSOR_TEST);
    }
    DrawMeshes(cam);
    // The order matters. After the meshes, the sky fills just the pixels they left open. Before
    // the particles, because those write no depth and the sky would paint over them.
    if (cam.clearFlags == CameraClearFlags::SolidColor && RenderSettings::sky().enabled) DrawSky(cam);
    DrawParticles(cam);
    glDisable(GL_SCISSOR_TEST);
}

// =============================================================================
// Sky
// =============================================================================

void GlRenderer::PrepareSky() {
    const RenderSettings::Sky sky = RenderSettings::sky();
    m_sky.zenith = sky.zenith;
    m_sky.horizon = sky.horizon;
    m_sky.ground = sky.ground;
    // The sun sits where the brightest directional light comes from.
    const Light* sun = nullptr;
    // Starting at 0 with a strict comparison means a black light is not picked, and of two equally
    // bright lights the first one stays.
    float best = 0.0f;
    for (const Light* l : Light::Enabled()) {
        if (l->type != LightType::Directional || l->intensity <= 0.0f) continue;
        const glm::vec3 c(l->color);
        const float brightness = l->intensity * std::max({c.r, c.g, c.b});
        if (brightness > best) {
            best = brightness;
            sun = l;
        }
    }
    // Without a sun the colour is black, which removes its light from the sky; the direction still
    // gets a valid unit vector for the shaders.
    m_sky.sunColor = sun ? sky.sunColor : glm::vec3(0.0f);
    m_sky.sunDir = sun ? -glm::normalize(sun->transform()->forward()) : glm::vec3(0, 1, 0);
    const float r = glm::radians(std::clamp(sky.sunSize, 0.05f, 20.0f));
    // Cosines at 1.15 and 0.85 of the radius, an outer and an inner rim for a soft edge. Cosine
    // falls as the angle grows, so the first value is the smaller: a sunSize of 2 gives about
    // 0.99919 and 0.99956.
    m_sky.sunDisc = {std::cos(r * 1.15f), std::cos(r * 0.85f)};
}

// Used for the sky program and for the lit variants alike. Variants without a sky get -1 here,
// which DrawMeshes tests through the zenith location.
void GlRenderer::SkyUniforms::Locate(GLuint program) {
    zenith = glGetUniformLocation(program, "uSkyZenith");
    horizon = glGetUniformLocation(program, "uSkyHorizon");
    ground = glGetUniformLocation(program, "uSkyGround");
    sunDir = glGetUniformLocation(program, "uSunDir");
    sunColor = glGetUniformLocation(program, "uSunColor");
    sunDisc = glGetUniformLocation(program, "uSunDisc");
}

// Writes to the current program, so the program these locations came from must be in use.
void GlRenderer::SetSkyUniforms(const SkyUniforms& u) const {
    glUniform3fv(u.zenith, 1, glm::value_ptr(m_sky.zenith));
    glUniform3fv(u.horizon, 1, glm::value_ptr(m_sky.horizon));
    glUniform3fv(u.ground, 1, glm::value_ptr(m_sky.ground));
    glUniform3fv(u.sunDir, 1, glm::value_ptr(m_sky.sunDir));
    glUniform3fv(u.sunColor, 1, glm::value_ptr(m_sky.sunColor));
    glUniform2fv(u.sunDisc, 1, glm::value_ptr(m_sky.sunDisc));
}

void GlRenderer::EnsureCloudTexture(uint32_t seed) {
    // The noise is rebuilt just when the seed changes, since filling and sorting 128x128 values is
    // too much work for a frame.
    if (m_cloudTex && m_cloudSeed == seed) return;
    constexpr int kSize = 128;
    const std::vector<uint8_t> noise = CloudNoise(kSize, seed);
    if (!m_cloudTex) glGenTextures(1, &m_cloudTex);
    glBindTexture(GL_TEXTURE_2D, m_cloudTex);
    // One byte per texel, so rows are declared tightly packed; the default of 4 is put back
    // afterwards for the colour uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, noise.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    m_cloudSeed = seed;
}

void GlRenderer::DrawSky(const Camera& cam) {
    const RenderSettings::Sky sky = RenderSettings::sky();
    const float cover = std::clamp(sky.cloudCover, 0.0f, 1.0f);
    // Selected before EnsureCloudTexture, which binds to whichever unit is active and would
    // otherwise replace a material's texture.
    glActiveTexture(GL_TEXTURE5);
    if (cover > 0.0f) {
        EnsureCloudTexture(sky.cloudSeed);
        glBindTexture(GL_TEXTURE_2D, m_cloudTex);
    } else {
        glBindTexture(GL_TEXTURE_2D, m_white);
    }
    // Repeat lets the drifting offset run past the edge of the tile. The sampler without mips is
    // needed as the cloud texture has a single level.
    glBindSampler(5, m_samplerRepeat);
    glUseProgram(m_skyProgram.id);
    SetSkyUniforms(m_skyProgram.sky);
    const glm::mat4 inv = glm::inverse(cam.viewProjectionMatrix());
    glUniformMatrix4fv(m_skyProgram.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(m_skyProgram.eye, 1, glm::value_ptr(cam.transform()->position()));
    // A slow drift; wrapped so the offset keeps its precision over a long session.
    const float t = static_cast<float>(std::fmod(static_cast<double>(Time::time()), 4000.0));
    glUniform3f(m_skyProgram.cloud, cover, t * 0.0025f, t * 0.0011f);
    // Behind everything drawn so far: only where the depth is still the clear value.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The sky tests depth but does not write it, so the buffer still describes the meshes alone
    // when the particles are drawn.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(m_skyVao);
    // Three vertices with no arrays enabled: the vertex shader has to make up their positions
    // itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    ++m_stats.drawCalls;
    m_skyDrawn = true;
}

// Draws the visible meshes of one camera. For each item it sorts the picked lights into per-pixel
// and per-vertex sets, asks Lit for the program that matches the counts, keywords and extras, sets
// its uniforms and textures, and draws. Values shared by the whole camera are sent on a program
// change alone.
void GlRenderer::DrawMeshes(const Camera& cam) {
    RenderQueue::CollectVisible(cam, m_items);
    if (m_items.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // meshes are wound clockwise seen from the front
    glDisable(GL_BLEND);

    const glm::mat4 viewProj = cam.viewProjectionMatrix();
    const glm::vec3 eye = cam.transform()->position();
    const glm::vec3 ambient(RenderSettings::ambientLight());
    const int quality = QualitySettings::GetQualityLevel();
    const RenderSettings::Fog fog = RenderSettings::fog();
    const uint32_t envExtras = (fog.enabled ? VariantFog : 0u) | (RenderSettings::sky().enabled ? VariantSky : 0u);
    glm::vec4 fogPlane(0.0f);
    if (fog.enabled) {
        // Fog by depth along the view: linear in the world, so per vertex is exact.
        const glm::vec3 f = glm::normalize(cam.transform()->forward());
        // The lower bound keeps the division finite when the fog's end is at or before its start.
        const float inv = 1.0f / std::max(fog.end - fog.start, 1e-3f);
        // The plane's dot product with a world position gives the fog amount before clamping,
        // (depth - start) / (end - start). With a start of 10 and an end of 60, a point 35 units
        // ahead gets 25 * 0.02 = 0.5.
        fogPlane = glm::vec4(f * inv, (-glm::dot(f, eye) - fog.start) * inv);
    }
    // Null again for each camera, so the first item sends this camera's matrices even when the
    // same program is still in use from the last one.
    const LitProgram* bound = nullptr;
    if (m_shadowActive) {
        // Bound once for the whole loop: the BindTexture calls below use units 0, 1, 2 and 4 and
        // leave unit 3 alone.
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, m_shadowTex);
        glBindSampler(3, 0);  // the map's own compare state
    }
    for (const DrawItem& item : m_items) {
        const Material& m = *item.material;
        MeshEntry* me = EnsureMesh(*item.mesh);
        if (!me) continue;

        // Lights: per pixel in fixed counts (the program's), the rest per vertex.
        LightPick picks[RenderQueue::kMaxLights];
        const int n = RenderQueue::PickLights(item.worldBounds, item.renderer->layer(), quality, picks);
        glm::vec3 dirTo[2], dirCol[2], pointCol[4];
        glm::vec4 point[4], vPos[RenderQueue::kMaxLights], vCol[RenderQueue::kMaxLights];
        int nd = 0, np = 0, nv = 0;
        float dirShadow[2] = {0.0f, 0.0f};
        bool shadowed = false;
        for (int i = 0; i < n; ++i) {
            const Light& l = *picks[i].light;
            const glm::vec3 c = glm::vec3(l.color) * l.intensity;
            const bool dir = l.type == LightType::Directional;
            // For a directional light this is the unit vector towards the light, hence the minus;
            // for the others it is the world position.
            const glm::vec3 where = dir ? -l.transform()->forward() : l.transform()->position();
            // A per-pixel light beyond the fixed array sizes falls through to the vertex branch,
            // so it is shaded more coarsely instead of being dropped or written past the array.
            if (picks[i].perPixel && dir && nd < 2) {
                // m_shadowActive is tested first because m_shadowLight may still point at the
                // light of an earlier pass when this camera has no shadow map.
                if (m_shadowActive && &l == m_shadowLight && item.renderer->receiveShadows) {
                    dirShadow[nd] = std::clamp(l.shadowStrength, 0.0f, 1.0f);
                    shadowed = true;
                }
                dirTo[nd] = where;
                dirCol[nd++] = c;
            } else if (picks[i].perPixel && !dir && np < 4) {
                point[np] = glm::vec4(where, l.range);
                pointCol[np++] = c;
            } else {
                // The fourth component tells the two kinds apart in the shader: 0 for a direction,
                // 1 for a position.
                vPos[nv] = glm::vec4(where, dir ? 0.0f : 1.0f);
                vCol[nv++] = glm::vec4(c, l.range);
            }
        }
        const int taps = shadowed ? m_shadowTaps : 0;
        const float reflectivity = std::clamp(m.GetFloat("_Reflectivity"), 0.0f, 1.0f);
        const Texture2D* wetMask = m.GetTexture("_WetMask").get();
        const uint32_t extras = envExtras | (reflectivity > 0.0f ? VariantReflect : 0u) | (wetMask ? VariantWet : 0u);
        const LitProgram* p = Lit(m.keywordMask(), nd, np, taps, extras);
        if (!p) continue;
        // Remembered without keywords or extras, since the warm-up hook combines each light setup
        // with the keywords and extras it is warming.
        const uint32_t combo = VariantKey(0, nd, np, taps);
        if (std::find(m_lightCombos.begin(), m_lightCombos.end(), combo) == m_lightCombos.end())
            m_lightCombos.push_back(combo);
        if (p != bound) {
            glUseProgram(p->id);
            glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
            glUniform3fv(p->cameraPos, 1, glm::value_ptr(eye));
            glUniform3fv(p->ambient, 1, glm::value_ptr(ambient));
            if (extras & VariantFog) {
                glUniform4fv(p->fogPlane, 1, glm::value_ptr(fogPlane));
                glUniform3fv(p->fogColor, 1, glm::value_ptr(fog.color));
            }
            // The location is tested because a variant without the sky define has none of these
            // uniforms, and the six writes can be saved.
            if (p->sky.zenith >= 0) SetSkyUniforms(p->sky);
            if (taps) {
                glUniformMatrix4fv(p->shadowMatrix, 1, GL_FALSE, glm::value_ptr(m_shadowMatrix));
                glUniform1f(p->shadowNormalOffset, m_shadowNormalOffset);
                glUniform2f(p->shadowTexel, 1.0f / static_cast<float>(m_shadowSize), 1.0f / static_cast<float>(m_shadowSize));
            }
            bound = p;
        }
        if (taps) glUniform1fv(p->dirShadow, 2, dirShadow);
        if (nd) {
            glUniform3fv(p->dirToLight, nd, glm::value_ptr(dirTo[0]));
            glUniform3fv(p->dirColor, nd, glm::value_ptr(dirCol[0]));
        }
        if (np) {
            glUniform4fv(p->pointLight, np, glm::value_ptr(point[0]));
            glUniform3fv(p->pointColor, np, glm::value_ptr(pointCol[0]));
        }
        glUniform1i(p->vertexCount, nv);
        if (nv) {
            glUniform4fv(p->vertexPos, nv, glm::value_ptr(vPos[0]));
            glUniform4fv(p->vertexColor, nv, glm::value_ptr(vCol[0]));
        }

        // Normals need the inverse transpose to stay perpendicular under uneven scale. For a scale
        // of (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0), whereas the model matrix itself
        // would tilt it the wrong way.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(item.model));
        glUniformMatrix3fv(p->normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        const glm::vec2 ms = m.GetTextureScale("_MainTex"), mo = m.GetTextureOffset("_MainTex");
        glUniform4f(p->mainST, ms.x, ms.y, mo.x, mo.y);
        glUniform4fv(p->color, 1, glm::value_ptr(m.color()));
        const float gloss = std::clamp(m.GetFloat("_Glossiness"), 0.0f, 1.0f);
        glUniform1f(p->gloss, gloss);
        // Maps gloss 0..1 to a highlight exponent of 8 to 96; 0.5 gives 52.
        glUniform1f(p->exponent, 8.0f + 88.0f * gloss);
        glUniform1f(p->specular, std::max(m.GetFloat("_Specular"), 0.0f));
        glUniform1f(p->useUv2, me->hasUv2 ? 1.0f : 0.0f);
        if (extras & VariantReflect) glUniform1f(p->reflectivity, reflectivity);
        // Masks are clamped so their edges do not bleed round to the opposite side.
        if (extras & VariantWet) BindTexture(4, wetMask, m_clear, true);
        BindTexture(0, m.mainTexture().get(), m_white, false);

        const uint32_t kw = m.keywordMask();
        // Both decal keywords read the same mask, so it is bound when either is set.
        if (kw & (Material::KeywordDecal | Material::KeywordDecalEmission))
            BindTexture(1, m.GetTexture("_DecalMask").get(), m_clear, true);
        if (kw & Material::KeywordDecal) {
            const glm::vec2 ds = m.GetTextureScale("_DecalTex"), d0 = m.GetTextureOffset("_DecalTex");
            glUniform4f(p->decalST, ds.x, ds.y, d0.x, d0.y);
            glUniform4fv(p->decalColor, 1, glm::value_ptr(m.GetColor("_DecalColor")));
            // Dirt gathers low down: the object's bottom and height in the world.
            const float bottom = item.worldBounds.min().y, height = item.worldBounds.max().y - bottom;
            // Sent as a reciprocal so the shader can multiply. The floor of 0.01 keeps a flat
            // object from dividing by zero and caps the factor at 100.
            glUniform2f(p->dirtBounds, bottom, 1.0f / std::max(height, 0.01f));
            BindTexture(2, m.GetTexture("_DecalTex").get(), m_white, false);
        }
        if (kw & Material::KeywordEmission) glUniform4fv(p->emission, 1, glm::value_ptr(m.GetColor("_EmissionColor")));
        if (kw & Material::KeywordDecalEmission)
            glUniform4fv(p->decalEmission, 1, glm::value_ptr(m.GetColor("_DecalEmissionColor")));

        // Bound right before the draw, since EnsureMesh may have left some other array bound or,
        // for an unchanged mesh, none of its own.
        glBindVertexArray(me->vao);
        glDrawElements(GL_TRIANGLES, me->indexCount, GL_UNSIGNED_INT, nullptr);
        ++m_stats.drawCalls;
        m_stats.triangles += me->indexCount / 3;
    }
    glBindVertexArray(0);
}

// =============================================================================
// Shadows
// =============================================================================

void GlRenderer::EnsureShadowMap(int size) {
    // Rebuilt for a new size alone, which happens when the quality preset changes. Old objects are
    // deleted first, so two maps are not held at once.
    if (m_shadowTex && m_shadowSize == size) return;
    if (m_shadowFbo) glDeleteFramebuffers(1, &m_shadowFbo);
    if (m_shadowTex) glDeleteTextures(1, &m_shadowTex);
    m_shadowSize = size;
    glGenTextures(1, &m_shadowTex);
    glBindTexture(GL_TEXTURE_2D, m_shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // beyond the map: in the light
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // With compare mode on, a lookup returns the result of the depth test instead of the stored
    // depth, and with linear filtering drivers commonly blend neighbouring results into a softer
    // edge. The border depth of 1 passes the less-or-equal test.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &m_shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadowTex, 0);
    // The framebuffer has depth and no colour attachment, so colour output is switched off; in
    // OpenGL 3.3 it could otherwise count as incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("GlRenderer: the shadow map is incomplete at " + std::to_string(size));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Fills the shadow map for one camera and leaves the matrix, offset, tap count and light for
// DrawMeshes. Returns false when there is nothing to cast or to receive, and the camera is then
// drawn unshadowed. The caller must set framebuffer, viewport and culling again afterwards.
bool GlRenderer::RenderShadows(const Camera& cam) {
    const QualityPreset& q = Preset();
    const int quality = QualitySettings::GetQualityLevel();
    const float nearZ = cam.nearClipPlane;
    const float farZ = std::min(cam.farClipPlane, QualitySettings::shadowDistance());
    // A zero map size is how the lower presets say no shadows. The second test covers a shadow
    // distance that ends before the near plane.
    if (!q.shadowMapSize || farZ <= nearZ) return false;

    // The shadow light: the brightest directional one that casts (as PickLights ranks).
    const Light* sun = nullptr;
    float best = 0.0f;
    for (const Light* l : Light::Enabled()) {
        // A light shaded per vertex is ruled out too, because DrawMeshes applies the map to
        // per-pixel lights only and the pass would be wasted.
        if (l->type != LightType::Directional || l->shadows == LightShadows::None || l->intensity <= 0.0f ||
            l->shadowStrength <= 0.0f || !l->PerPixelAt(quality))
            continue;
        const glm::vec3 c(l->color);
        const float brightness = l->intensity * std::max({c.r, c.g, c.b});
        if (brightness > best) {
            best = brightness;
            sun = l;
        }
    }
    if (!sun) return false;

    // A sphere round the view out to the shadow distance: its size does not change as
    // the camera turns, and snapping its centre to texels keeps the edges still.
    glm::vec3 corners[8];
    glm::vec3 centre(0.0f);
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: bit 0 is x, bit 1 is y, and bit 2 selects the far end.
        // The eight points are averaged into the centre by the factor of 0.125.
        corners[i] = cam.ViewportToWorldPoint({static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1),
                                               (i & 4) ? farZ : nearZ});
        centre += corners[i] * 0.125f;
    }
    float radius = 0.0f;
    for (const glm::vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
    // Rounded up to the next sixteenth so that float noise from turning the camera does not change
    // the texel size from frame to frame: 10.01 becomes 10.0625.
    radius = std::ceil(radius * 16.0f) / 16.0f;

    const glm::vec3 f = glm::normalize(sun->transform()->forward());
    // lookAt breaks down when the up vector is parallel to the view direction, so a light shining
    // almost straight down or up uses the Z axis instead.
    const glm::vec3 up = std::abs(f.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 rot = glm::lookAt(glm::vec3(0.0f), f, up);  // light space: looks along -Z
    glm::vec3 c = glm::vec3(rot * glm::vec4(centre, 1.0f));
    const float texel = 2.0f * radius / static_cast<float>(q.shadowMapSize);
    // Moves the centre in whole texels. With a radius of 32 and a 1024 map a texel is 0.0625, so
    // 1.10 snaps to 1.0625 and a still object keeps covering the same texels as the camera moves.
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;

    // Casters inside the map's square; those nearer the light than the sphere still
    // cast into it, so the depth range reaches up to them.
    float zTop = c.z + radius, zBottom = c.z - radius;
    m_casters.clear();
    m_casterModels.clear();
    for (const MeshRenderer* r : MeshRenderer::Enabled()) {
        if (!r->castShadows || !r->mesh || !r->sharedMaterial() || r->mesh->triangles().empty()) continue;
        // The layer is masked to 0..31 so that the shift stays defined for a 32-bit value.
        if (!(sun->cullingMask & (1u << (r->layer() & 31)))) continue;
        const glm::mat4& model = r->transform()->localToWorldMatrix();
        const Bounds ls = r->mesh->bounds().Transformed(model).Transformed(rot);
        const glm::vec3 mn = ls.min(), mx = ls.max();
        // Rejects boxes outside the square, and those wholly beyond the sphere as seen from the
        // light, whose shadows fall away from it. Nothing is rejected for being too near the
        // light, because such a caster can still throw its shadow into the view.
        if (mx.x < c.x - radius || mn.x > c.x + radius || mx.y < c.y - radius || mn.y > c.y + radius ||
            mx.z < zBottom)
            continue;
        // Light space looks along -Z, so a larger z is nearer the light. The top rises to take in
        // the highest caster kept.
        zTop = std::max(zTop, mx.z);
        m_casters.push_back(r);
        m_casterModels.push_back(model);
    }
    if (m_casters.empty()) return false;

    // glm::ortho takes near and far as distances along -Z, hence the signs. With zTop 20 and
    // zBottom -20 the range runs from -20.5 to 20.5, leaving half a unit spare at either end.
    const glm::mat4 proj = glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius, -(zTop + 0.5f),
                                      -(zBottom - 0.5f));
    const glm::mat4 lightViewProj = proj * rot;
    const glm::mat4 toMap = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    // Takes a world position straight to map coordinates: clip space of -1..1 is halved and then
    // moved to 0..1. An orthographic projection keeps w at 1, so no division is needed.
    m_shadowMatrix = toMap * lightViewProj;
    // One and a half texels in world units, so the offset shrinks as the map gets finer.
    m_shadowNormalOffset = texel * 1.5f;
    m_shadowTaps = sun->shadows == LightShadows::Soft ? q.softShadowTaps : 1;
    m_shadowLight = sun;

    // Reached only once there is at least one caster, so a scene without any does not allocate the
    // map.
    EnsureShadowMap(q.shadowMapSize);
    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
    glViewport(0, 0, m_shadowSize, m_shadowSize);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both sides cast (a one-sided ground or wall still throws its shadow), pushed
    // back a little so lit surfaces do not shadow themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The first number scales with the slope of the triangle and the second is a constant step.
    // Both are positive, which moves the stored depth away from the light.
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(m_shadowProgram.id);
    for (size_t i = 0; i < m_casters.size(); ++i) {
        // May upload the mesh on the spot, as a caster outside the camera's view can be needed
        // here before it is ever drawn.
        MeshEntry* me = EnsureMesh(*m_casters[i]->mesh);
        if (!me) continue;
        const glm::mat4 mvp = lightViewProj * m_casterModels[i];
        glUniformMatrix4fv(m_shadowProgram.a, 1, GL_FALSE, glm::value_ptr(mvp));
        glBindVertexArray(me->vao);
        glDrawElements(GL_TRIANGLES, me->indexCount, GL_UNSIGNED_INT, nullptr);
        ++m_stats.shadowCasters;
        m_stats.shadowTriangles += me->indexCount / 3;
    }
    glBindVertexArray(0);
    // Has to go off again, or the offset would also shift the meshes DrawMeshes draws next.
    glDisable(GL_POLYGON_OFFSET_FILL);
    return true;
}

// Builds camera-facing quads for the visible particle renderers on the CPU, uploads them in one
// buffer, and draws one range per renderer in the order they are listed. Sorting happens inside a
// renderer, not between renderers.
void GlRenderer::DrawParticles(const Camera& cam) {
    const auto& renderers = ParticleRenderer::Enabled();
    if (renderers.empty()) return;
    const glm::vec3 eye = cam.transform()->position();
    const glm::vec3 fwd = cam.transform()->forward(), right = cam.transform()->right(), up = cam.transform()->up();

    // Ribbons: camera-facing strips through consecutive points of one strip id; each
    // point's side is across its tangent and its view ray; u runs across (0 .. 1), v
    // stays in the texture's middle row (the dot's profile: soft edge, bright core).
    auto appendRibbon = [&](const std::vector<ParticleInstance>& ps) {
        // The tangent runs from the previous point to the next one, and at the ends of the strip
        // from the point itself. When it points at the eye the cross product vanishes, and the
        // camera's right vector is used so the strip keeps its width.
        auto sideAt = [&](size_t i, size_t s, size_t e) {
            const glm::vec3 tangent = ps[std::min(i + 1, e - 1)].position - ps[i > s ? i - 1 : s].position;
            glm::vec3 side = glm::cross(tangent, eye - ps[i].position);
            const float l = glm::length(side);
            return (l > 1e-8f ? side / l : right) * (ps[i].size * 0.5f);
        };
        size_t s = 0;
        while (s < ps.size()) {
            size_t e = s + 1;
            while (e < ps.size() && ps[e].strip == ps[s].strip) ++e;
            // A single point has no direction and yields no quad; a run of n points yields n - 1.
            if (e - s >= 2) {
                glm::vec3 prevSide = sideAt(s, s, e);
                for (size_t i = s; i + 1 < e; ++i) {
                    const glm::vec3 nextSide = sideAt(i + 1, s, e);
                    const glm::vec3 p0 = ps[i].position, p1 = ps[i + 1].position;
                    const glm::vec4& k0 = ps[i].color;
                    const glm::vec4& k1 = ps[i + 1].color;
                    const glm::vec3 a = p0 - prevSide, b = p1 - nextSide, c = p1 + nextSide, d = p0 + prevSide;
                    m_particleVerts.push_back({a.x, a.y, a.z, 0, 0.5f, k0.r, k0.g, k0.b, k0.a});
                    m_particleVerts.push_back({b.x, b.y, b.z, 0, 0.5f, k1.r, k1.g, k1.b, k1.a});
                    m_particleVerts.push_back({c.x, c.y, c.z, 1, 0.5f, k1.r, k1.g, k1.b, k1.a});
                    m_particleVerts.push_back({d.x, d.y, d.z, 1, 0.5f, k0.r, k0.g, k0.b, k0.a});
                    // The far edge of this segment becomes the near edge of the next, so
                    // neighbouring quads share their corners and no gap opens at a bend.
                    prevSide = nextSide;
                }
            }
            s = e;
        }
    };
    struct Batch {
        const ParticleRenderer* r;
        size_t first, count;
    };
    // A fixed array keeps this off the heap. It also sets the limit of 64 drawn renderers per
    // camera, enforced by the break below.
    Batch batches[64];
    int batchCount = 0;
    m_particleVerts.clear();
    for (const ParticleRenderer* pr : renderers) {
        if (pr->particles.empty() || !(cam.cullingMask & (1u << (pr->layer() & 31)))) continue;
        if (batchCount == 64) break;
        // Counted in quads, not vertices: four vertices make a quad, and the draw turns this into
        // an index offset.
        const size_t first = m_particleVerts.size() / 4;
        const auto& ps = pr->particles;
        if (pr->mode == ParticleRenderMode::Ribbon) {
            appendRibbon(ps);
            const size_t quads = m_particleVerts.size() / 4 - first;
            if (quads > 0) batches[batchCount++] = {pr, first, quads};
            continue;
        }
        // Alpha blending needs far-to-near; additive does not care.
        m_particleOrder.resize(ps.size());
        for (size_t i = 0; i < ps.size(); ++i) m_particleOrder[i] = static_cast<uint32_t>(i);
        if (pr->blend == ParticleBlend::Alpha) {
            m_particleDepth.resize(ps.size());
            // Depth is measured along the view direction. The sort then runs on indices, largest
            // depth first, and leaves the particle list itself in its order.
            for (size_t i = 0; i < ps.size(); ++i) m_particleDepth[i] = glm::dot(ps[i].position - eye, fwd);
            std::sort(m_particleOrder.begin(), m_particleOrder.end(),
                      [&](uint32_t a, uint32_t b) { return m_particleDepth[a] > m_particleDepth[b]; });
        }
        for (uint32_t idx : m_particleOrder) {
            const ParticleInstance& p = ps[idx];
            const float h = p.size * 0.5f;
            glm::vec3 a, b, c, d;  // bottom-left, top-left, top-right, bottom-right
            // The part of the velocity along the view is removed, leaving the movement seen on
            // screen.
            glm::vec3 vScreen = p.velocity - fwd * glm::dot(p.velocity, fwd);
            const float speed = glm::length(p.velocity);
            // A particle at rest, or one flying straight at or away from the camera, has no usable
            // screen direction and is drawn as a plain square instead.
            if (pr->mode == ParticleRenderMode::Stretched && glm::length(vScreen) > 1e-4f && speed > 1e-4f) {
                glm::vec3 dir = glm::normalize(vScreen);
                glm::vec3 toEye = eye - p.position;
                glm::vec3 side = glm::cross(dir, toEye);
                float sl = glm::length(side);
                side = sl > 1e-6f ? side / sl * h : right * h;
                glm::vec3 head = p.position + dir * h;
                // The tail grows with speed while the head stays half a size ahead. With size 0.2,
                // speed 5 and lengthScale 0.1 the head is 0.1 in front and the tail 0.6 behind,
                // 0.7 in total.
                glm::vec3 tail = p.position - dir * (h + speed * pr->lengthScale);
                a = tail - side;
                b = head - side;
                c = head + side;
                d = tail + side;
            } else {
                a = p.position - right * h - up * h;
                b = p.position - right * h + up * h;
                c = p.position + right * h + up * h;
                d = p.position + right * h - up * h;
            }
            const glm::vec4& k = p.color;
            m_particleVerts.push_back({a.x, a.y, a.z, 0, 0, k.r, k.g, k.b, k.a});
            m_particleVerts.push_back({b.x, b.y, b.z, 0, 1, k.r, k.g, k.b, k.a});
            m_particleVerts.push_back({c.x, c.y, c.z, 1, 1, k.r, k.g, k.b, k.a});
            m_particleVerts.push_back({d.x, d.y, d.z, 1, 0, k.r, k.g, k.b, k.a});
        }
        batches[batchCount++] = {pr, first, ps.size()};
    }
    const size_t quads = m_particleVerts.size() / 4;
    if (quads == 0) return;

    glBindVertexArray(m_particleVao);
    // The index pattern is the same for each quad, so the index buffer is rewritten only when it
    // must grow. It at least doubles: a capacity of 100 asked for 150 quads becomes 200. The
    // vertex array has to be bound already, as the index buffer is reached through it.
    if (quads > m_particleQuadCapacity) {
        m_particleQuadCapacity = std::max(quads, m_particleQuadCapacity * 2);
        std::vector<uint32_t> idx(m_particleQuadCapacity * 6);
        for (size_t q = 0; q < m_particleQuadCapacity; ++q) {
            uint32_t v = static_cast<uint32_t>(q * 4);
            uint32_t* o = &idx[q * 6];
            // Two triangles over the corners in the order they were pushed: 0, 1, 2 and 0, 2, 3.
            o[0] = v, o[1] = v + 1, o[2] = v + 2, o[3] = v, o[4] = v + 2, o[5] = v + 3;
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_particleVerts.size() * sizeof(ParticleVertex)),
                 m_particleVerts.data(), GL_STREAM_DRAW);

    const glm::mat4 viewProj = cam.viewProjectionMatrix();
    const RenderSettings::Fog fog = RenderSettings::fog();
    if (fog.enabled) {
        const FogParticleProgram& f = m_particleFogProgram;
        const glm::vec3 fw = glm::normalize(fwd);
        const float inv = 1.0f / std::max(fog.end - fog.start, 1e-3f);
        // The same plane as in DrawMeshes, so a particle fades at the same depth as the surface
        // beside it. The two must be changed together.
        const glm::vec4 plane(fw * inv, (-glm::dot(fw, eye) - fog.start) * inv);
        glUseProgram(f.id);
        glUniformMatrix4fv(f.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform4fv(f.fogPlane, 1, glm::value_ptr(plane));
        glUniform3fv(f.fogColor, 1, glm::value_ptr(fog.color));
    } else {
        glUseProgram(m_particleProgram.id);
        glUniformMatrix4fv(m_particleProgram.a, 1, GL_FALSE, glm::value_ptr(viewProj));
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Particles are tested against the scene's depth but write none, so one transparent quad does
    // not cut a hole into another behind it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    for (int i = 0; i < batchCount; ++i) {
        const Batch& b = batches[i];
        // The alpha channel has its own factors. Additive leaves the target's alpha as it was,
        // while normal blending accumulates coverage.
        if (b.r->blend == ParticleBlend::Additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (fog.enabled)
            glUniform1f(m_particleFogProgram.fogAdditive, b.r->blend == ParticleBlend::Additive ? 1.0f : 0.0f);
        const Texture2D* tex = b.r->texture ? b.r->texture.get() : ParticleRenderer::DefaultTexture().get();
        BindTexture(0, tex, m_white, true);
        // Six indices of four bytes per quad: a batch starting at quad 10 begins at index 60, byte
        // 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(b.first * 6 * sizeof(uint32_t)));
        ++m_stats.drawCalls;
        m_stats.particles += static_cast<int>(b.count);
    }
    // Depth writes and blending return to the state opaque drawing expects, since another camera
    // may follow.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Gathers the 2D interface for the output size and draws it over the finished picture. The
// viewport is the full output, so camera rectangles do not affect it. It returns before changing
// GL state when there is nothing to draw.
void GlRenderer::DrawOverlay(GLuint outputFbo) {
    Overlay2D::Collect(m_overlay, m_outW, m_outH);
    if (m_overlay.indices.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, outputFbo);
    glViewport(0, 0, m_outW, m_outH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_overlayProgram.id);
    // One over the size lets the vertex shader bring pixel positions into a 0..1 range by
    // multiplying.
    glUniform2f(m_overlayProgram.a, 1.0f / m_outW, 1.0f / m_outH);
    glBindVertexArray(m_overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_overlay.vertices.size() * sizeof(Vertex2D)),
                 m_overlay.vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_overlay.indices.size() * sizeof(uint32_t)),
                 m_overlay.indices.data(), GL_STREAM_DRAW);
    // With the depth test off, the order of the commands alone decides what lies on top, so they
    // must not be regrouped by texture.
    for (const DrawCommand2D& cmd : m_overlay.commands) {
        if (cmd.indexCount == 0) continue;
        if (cmd.clip) {
            glEnable(GL_SCISSOR_TEST);
            // GL raises an error for a negative scissor size, so an inside-out clip rectangle
            // becomes an empty one and its command draws nothing.
            glScissor(cmd.clip->x, cmd.clip->y, std::max(0, cmd.clip->width), std::max(0, cmd.clip->height));
        } else {
            // Needed because the command before may have left a clip switched on.
            glDisable(GL_SCISSOR_TEST);
        }
        BindTexture(0, cmd.texture, m_white, true);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(cmd.firstIndex) * sizeof(uint32_t)));
        ++m_stats.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

// Copies the output target into the window, scaling when the sizes differ. With equal sizes
// nearest filtering gives an exact copy. A window with no area is skipped.
void GlRenderer::Present() {
    if (m_drawableW <= 0 || m_drawableH <= 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_out.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    const bool same = m_drawableW == m_out.width && m_drawableH == m_out.height;
    glBlitFramebuffer(0, 0, m_out.width, m_out.height, 0, 0, m_drawableW, m_drawableH, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Reads the last frame back as pixels. Returns false before the first frame, when there is no
// picture. Rows come out bottom first, as glReadPixels delivers them.
bool GlRenderer::CaptureFrame(FrameCapture& out) {
    if (m_renderedFrames == 0) return false;
    if (m_lastDirect) {
        // The window's back buffer is gone after the swap: draw the same state again.
        const GlFrameStats stats = m_stats;
        // The output target may not exist yet when frames have gone straight to the window. The
        // counters are saved before and restored after the extra pass, so they still describe the
        // frame itself.
        EnsureOutputTarget();
        RenderInto(m_out.fbo);
        m_stats = stats;
    }
    out.width = m_out.width;
    out.height = m_out.height;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_out.fbo);
    // Four bytes per texel make each row a multiple of 4, so rows arrive without padding and fit
    // the vector exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The target's alpha is a by-product of blending; the capture is made opaque so a saved image
    // does not show holes.
    for (Color32& c : out.pixels) c.a = 255;
    CheckErrors("a capture");
    return true;
}

// Blocks until the GPU has completed the commands issued so far.
void GlRenderer::Finish() { glFinish(); }

void GlRenderer::CheckErrors(const char* where) {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) return;
    // GL may hold more than one error flag. They are emptied here so that an old error is not
    // blamed on the next place that checks.
    while (glGetError() != GL_NO_ERROR) {
    }
    // At most five messages in the renderer's lifetime, so an error that returns each frame does
    // not flood the log.
    if (m_errorReports++ < 5) Log::Error(std::string("GlRenderer: GL error ") + std::to_string(e) + " during " + where);
}

// =============================================================================
// Meshes and textures
// =============================================================================

GlRenderer::MeshEntry* GlRenderer::EnsureMesh(const Mesh& mesh) {
    // Creates the entry on first use. It is found by the mesh's address, and its stored version
    // tells whether the buffers still match.
    MeshEntry& e = m_meshes[&mesh];
    e.lastUsed = m_renderedFrames;
    if (e.vao && e.version == mesh.version()) return &e;
    if (!e.vao) {
        glGenVertexArrays(1, &e.vao);
        glGenBuffers(1, &e.vbo);
        glGenBuffers(1, &e.ebo);
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ebo);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
    } else {
        // A changed mesh reuses its GL objects. The vertex buffer is bound again because
        // glVertexAttribPointer records whichever one is bound, while the index buffer comes with
        // the vertex array.
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    }
    const auto& v = mesh.vertices();
    const bool hasN = mesh.normals().size() == v.size(), hasUv = mesh.uv().size() == v.size();
    // Colours and second UVs only when the mesh has them: else the constant attributes.
    const bool hasColor = !v.empty() && mesh.colors().size() == v.size();
    const bool hasUv2 = !v.empty() && mesh.uv2().size() == v.size();
    // Validate is called when some array does not match the vertex count. The mesh is still
    // uploaded: normals then point up, the first UVs are zero, and mismatched colours or second
    // UVs are left out.
    if (!hasN || !hasUv || (!mesh.colors().empty() && !hasColor) || (!mesh.uv2().empty() && !hasUv2)) mesh.Validate();
    // Floats per vertex: 3 for position, 3 for the normal and 2 for the uv, then 4 for colour and
    // 2 for second UVs if present. With both that is 14 floats, a stride of 56 bytes.
    const size_t floats = 8 + (hasColor ? 4 : 0) + (hasUv2 ? 2 : 0);
    const GLsizei stride = static_cast<GLsizei>(floats * sizeof(float));
    // Set on each upload, since the stride changes when a mesh gains or loses colours or second
    // UVs.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    if (hasColor) {
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    } else {
        // With the array disabled the attribute reads the constant set in Init. It must be
        // switched off explicitly, as an earlier version of the mesh may have had colours.
        glDisableVertexAttribArray(3);
    }
    if (hasUv2) {
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>((hasColor ? 12 : 8) * sizeof(float)));
    } else {
        glDisableVertexAttribArray(4);
    }
    std::vector<float> data(v.size() * floats);
    for (size_t i = 0; i < v.size(); ++i) {
        float* o = &data[i * floats];
        glm::vec3 n = hasN ? mesh.normals()[i] : glm::vec3(0, 1, 0);
        glm::vec2 t = hasUv ? mesh.uv()[i] : glm::vec2(0.0f);
        o[0] = v[i].x, o[1] = v[i].y, o[2] = v[i].z, o[3] = n.x, o[4] = n.y, o[5] = n.z, o[6] = t.x, o[7] = t.y;
        float* extra = o + 8;
        if (hasColor) {
            const glm::vec4 c = glm::clamp(mesh.colors()[i], 0.0f, 1.0f);
            extra[0] = c.r, extra[1] = c.g, extra[2] = c.b, extra[3] = c.a;
            // Moves past the colour, so second UVs land at float 12 with colours and at float 8
            // without, matching the attribute offset above.
            extra += 4;
        }
        if (hasUv2) extra[0] = mesh.uv2()[i].x, extra[1] = mesh.uv2()[i].y;
    }
    e.hasUv2 = hasUv2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.triangles().size() * sizeof(uint32_t)),
                 mesh.triangles().data(), GL_STATIC_DRAW);
    e.indexCount = static_cast<GLsizei>(mesh.triangles().size());
    e.version = mesh.version();
    return &e;
}

// Brings the GPU copy up to date and returns its name. Uploads bind to the active unit, so
// BindTexture selects the unit before calling this.
GLuint GlRenderer::EnsureTexture(const Texture2D& texture) {
    // The upload region is bookkeeping between the texture and its one renderer, not
    // a change of the image, hence the cast.
    Texture2D& t = const_cast<Texture2D&>(texture);
    TextureEntry& e = m_textures[&texture];
    e.lastUsed = m_renderedFrames;
    if (e.version != t.Version()) {
        e.version = t.Version();
        // Records when the content last changed; Evict waits a while after this before the CPU
        // copy may be given up.
        e.changedFrame = m_renderedFrames;
    }
    // Taken before the choice below, so a region left from before a resize is not applied on top
    // of the full upload that follows.
    const PixelRect region = t.TakeUploadRegion();
    // A new size or a switched mip setting changes the storage itself, which a region update
    // cannot do.
    if (!e.id || e.width != t.width() || e.height != t.height() || e.mips != t.mipmaps) {
        UploadFull(e, t);
    } else if (!region.Empty()) {
        if (region.width == t.width() && region.height == t.height())
            UploadFull(e, t);
        else
            UploadRegion(e, t, region);
    }
    return e.id;
}

namespace {
// Gives the texture's CPU copy up to the GPU copy of `e`; the texture takes it back
// with an exact read of level 0 (the renderer's thread has the context).
void GiveCopyUp(GLuint id, int w, int h, Texture2D& t) {
    // The callback holds the GL name by value, so the texture must not be deleted while a live
    // Texture2D may still need it. That is why both Evict and the destructor call EnsureResident
    // before deleting.
    t.ReleasePixels([id, w, h, name = t.name(), thread = std::this_thread::get_id()] {
        // Sized before the thread check, so a call from another thread still gets a zeroed image
        // of the right size.
        std::vector<Color32> pixels(static_cast<size_t>(w) * h);
        if (std::this_thread::get_id() != thread) {
            // Only the renderer's thread has the GL context: say so rather than guess.
            Log::Error("Texture '" + name + "': its pixels were asked for off the main thread while only the GPU held them");
            return pixels;
        }
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    });
}
} // namespace

void GlRenderer::UploadFull(TextureEntry& e, const Texture2D& t) {
    if (!e.id) glGenTextures(1, &e.id);
    // Another texture at a remembered address starts afresh.
    const std::weak_ptr<const void> life = t.life();
    // Two weak pointers share an owner when neither orders before the other. This works after the
    // object has expired too, and a fresh entry with an empty pointer counts as different.
    const bool first = e.life.owner_before(life) || life.owner_before(e.life);
    if (first) e.regionUpdated = false;
    e.life = life;
    e.changedFrame = m_renderedFrames;
    e.width = t.width();
    e.height = t.height();
    e.mips = t.mipmaps;
    glBindTexture(GL_TEXTURE_2D, e.id);
    // Sets the unpack state this upload needs: the source is one tightly packed image read from
    // its first texel.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.width, e.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.Pixels().data());
    m_stats.texelsUploaded += static_cast<uint64_t>(e.width) * e.height;
    // The CPU copies of the mip levels are only for region updates (a painted mask):
    // kept for a texture that has had one, else dropped after the upload.
    const bool keepLevels = !e.levels.empty();
    // Cleared only after keepLevels has looked at it; the loop below then fills it again from the
    // new pixels.
    e.levels.clear();
    int levels = e.mips ? MipCount(e.width, e.height) : 1;
    const Color32* src = t.Pixels().data();
    int sw = e.width, sh = e.height;
    for (int k = 1; k < levels; ++k) {
        int dw = std::max(1, sw / 2), dh = std::max(1, sh / 2);
        e.levels.emplace_back(static_cast<size_t>(dw) * dh);
        // Each level is filtered from the one before, the same chain as in BuildMipLevels, so
        // levels rebuilt later by UploadRegion match what is uploaded here.
        Downsample(src, sw, sh, e.levels.back().data(), dw, 0, 0, dw, dh);
        glTexImage2D(GL_TEXTURE_2D, k, GL_RGBA8, dw, dh, 0, GL_RGBA, GL_UNSIGNED_BYTE, e.levels.back().data());
        src = e.levels.back().data();
        sw = dw;
        sh = dh;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Names the last level that exists. Without it GL would expect a full chain and treat a
    // texture without mips as incomplete under a mip filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    // Swapping with an empty vector frees the memory, which clear alone would not promise.
    if (!keepLevels) std::vector<std::vector<Color32>>().swap(e.levels);
    // A texture's first upload (content made at load) gives its copy up at once, so a
    // scene's images are never held twice; one that changes then takes it back once.
    if (first) GiveCopyUp(e.id, e.width, e.height, const_cast<Texture2D&>(t));
}

void GlRenderer::UploadRegion(TextureEntry& e, const Texture2D& t, const PixelRect& r) {
    // Marks the texture as one that is painted on, so Evict leaves its CPU copy in place for the
    // next stroke.
    e.regionUpdated = true;
    // The first region update: the levels as uploaded, from the texels outside the
    // region (unchanged since, as every change is marked) — no full re-upload.
    if (e.mips && e.levels.empty()) BuildMipLevels(t.Pixels().data(), e.width, e.height, e.levels);
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Row length and the two skips let GL pick the rectangle out of the full image, so the region
    // needs no copy of its own.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, e.width);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, r.x);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, r.y);
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, t.Pixels().data());
    m_stats.texelsUploaded += static_cast<uint64_t>(r.width) * r.height;
    // The changed region's footprint in each mip level, rebuilt from the level above.
    int x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    const Color32* src = t.Pixels().data();
    int sw = e.width, sh = e.height;
    for (size_t k = 0; k < e.levels.size(); ++k) {
        int dw = std::max(1, sw / 2), dh = std::max(1, sh / 2);
        // The start rounds down and the end rounds up, so a texel touched in part is rebuilt too:
        // columns 5..8, end excluded, become 2..4 and then 1..2. At an odd width the last column
        // has no target texel, and the range comes out empty.
        x0 = x0 / 2;
        y0 = y0 / 2;
        x1 = std::min(dw, (x1 + 1) / 2);
        y1 = std::min(dh, (y1 + 1) / 2);
        Color32* dst = e.levels[k].data();
        Downsample(src, sw, sh, dst, dw, x0, y0, x1, y1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, dw);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, x0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, y0);
        // Entry 0 of the list is mip level 1, hence k + 1.
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(k + 1), x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, dst);
        src = dst;
        sw = dw;
        sh = dh;
    }
    // Put back to the defaults because EnsureCloudTexture sets just the alignment and would
    // otherwise read its noise from a shifted position.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
}

// Binds a texture, or the fallback when it is null, together with the sampler that fits. This is
// where textures get uploaded on demand, so the first draw with a new image pays for it.
void GlRenderer::BindTexture(int unit, const Texture2D* texture, GLuint fallback, bool clamp) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    bool mips = false;
    if (texture) {
        glBindTexture(GL_TEXTURE_2D, EnsureTexture(*texture));
        mips = texture->mipmaps;
    } else {
        glBindTexture(GL_TEXTURE_2D, fallback);
    }
    // A mip sampler is chosen just for a texture that has mip levels; the one-texel fallbacks take
    // the plain one.
    GLuint sampler = clamp ? (mips ? m_samplerClampMip : m_samplerClamp) : (mips ? m_samplerRepeatMip : m_samplerRepeat);
    glBindSampler(static_cast<GLuint>(unit), sampler);
}

// Frees memory in three passes: CPU copies of settled textures, GPU copies of textures not drawn
// lately, and buffers of meshes not drawn lately. An evicted item is uploaded again when it is
// next drawn.
void GlRenderer::Evict() {
    for (auto& [key, e] : m_textures) {
        // The key is the live texture the entry was uploaded from while its life holds
        // (a texture destroyed, or given new contents, expires it).
        if (e.life.expired() || e.regionUpdated || e.changedFrame + kReleaseAfterFrames > m_renderedFrames) continue;
        auto* t = const_cast<Texture2D*>(key);
        // The version must match what was uploaded. A texture changed since then has newer pixels
        // on the CPU than on the GPU, and giving them up would lose the change.
        if (!t->pixelsResident() || t->Version() != e.version) continue;
        GiveCopyUp(e.id, e.width, e.height, *t);
    }
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second.lastUsed + kEvictAfterFrames < m_renderedFrames) {
            // Its GPU copy goes: a live texture that gave its CPU copy up takes it back.
            if (!it->second.life.expired()) it->first->EnsureResident();
            glDeleteTextures(1, &it->second.id);
            // erase returns the next entry, so the iterator moves on in the other branch only.
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
    // Meshes need no read-back: their entry is dropped without touching the key, which may by now
    // be the address of a destroyed mesh.
    for (auto it = m_meshes.begin(); it != m_meshes.end();) {
        if (it->second.lastUsed + kEvictAfterFrames < m_renderedFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = m_meshes.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace rw::sdl
