// The OpenGL 3.3 core renderer: lit meshes, particles and the 2D overlay into an
// offscreen render target at the render resolution, shown in the window by a blit.
//
// Usage:
//   auto window = rw::sdl::SdlWindow::Create({});         // makes the GL context current
//   auto renderer = rw::sdl::GlRenderer::Create();
//   runtime.SetRenderCallback([&] {
//       renderer->SetDrawableSize(window->drawableWidth(), window->drawableHeight());
//       renderer->RenderFrame();
//       window->Swap();
//   });
//
// Contract:
// - Needs a current GL 3.3 core (or later) context on the calling thread for its whole
//   life; Create returns null (logged) without one. Main thread only.
// - Frame: every enabled camera by depth into the scene target, the scene resolved into
//   the output (rw::Screen width x height), the overlay drawn there. The output is the
//   window's drawable itself when it has that size; otherwise an offscreen target
//   that is then stretched onto the drawable (skipped while the drawable is 0 x 0).
//   CaptureFrame reads the offscreen target; after a frame drawn straight to the
//   window it first draws the same, unchanged state there again. So captures never
//   depend on the window, and their alpha is always 255.
// - Quality levels (read every frame; see QualitySettings.h for what each buys):
//   scene scale, MSAA samples, texture filtering, the sun's shadow map, and Auto
//   lights per vertex at 0.
// - Shadows: per camera, before its meshes, the shadow light (Light.h) draws the
//   casters' depth into a map fitted to a sphere round the camera's view out to the
//   shadow distance, snapped to whole texels so it does not shimmer as the camera
//   moves. Receivers lit by that light per pixel look it up (hardware-filtered).
// - The lit shader is compiled per keyword set, count of per-pixel lights and shadow
//   filter, when first drawn or by ShaderVariantCollection::WarmUp (which
//   compiles each listed keyword set for every light count drawn so far, and for one
//   sun, with the current level's shadow filters too, and with the fog and sky the
//   scene has set; a set with "DECAL" also wet, as a washed surface will be).
// - Vertex colours (rgb tint, a = occlusion) and second UVs go to attributes 3 and 4
//   when the mesh has them; without them the attributes are constant (white, open;
//   first UVs), so such meshes draw exactly as they did before those existed.
// - Environment (RenderSettings): with the sky on, a camera that clears to a colour
//   gets the sky drawn behind its opaque meshes (only where nothing covers the view),
//   the sun towards the brightest directional light; fog fades meshes and particles
//   towards its colour by distance along the view. Neither costs anything when off.
// - Textures are uploaded on first use (all of it, with a mip chain when
//   Texture2D::mipmaps), then only the region Texture2D::TakeUploadRegion hands over,
//   mip levels of that region included. Meshes re-upload when their version changes.
//   GPU copies not used for a while are freed and rebuilt from the CPU copy if needed.
// - On creation it reports which render-texture formats the context can render into
//   (DeviceInfo::SetRendererFormatSupport) and becomes the shader warm-up hook.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

#include "engine/DeviceInfo.h"
#include "engine/Renderer.h"

namespace rw {
class Camera;
class Texture2D;
class Mesh;
class ParticleRenderer;
} // namespace rw

namespace rw::sdl {

struct GlFrameStats {
    int drawCalls = 0;
    int triangles = 0;
    int particles = 0;
    uint64_t texelsUploaded = 0;
    int shadowCasters = 0;    // draws into the shadow map (not in drawCalls)
    int shadowTriangles = 0;  // not in triangles
};

class GlRenderer final : public rw::Renderer {
public:
    static std::unique_ptr<GlRenderer> Create();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // The window's framebuffer size in pixels; 0 x 0 renders without presenting.
    void SetDrawableSize(int width, int height);
    void RenderFrame() override;
    bool CaptureFrame(FrameCapture& out) override;

    // Uploads what changed in `texture` since its last upload; returns its GL name.
    GLuint EnsureTexture(const Texture2D& texture);
    // Waits for the GPU (benchmarks).
    void Finish();

    int outputWidth() const { return m_outW; }
    int outputHeight() const { return m_outH; }
    int sceneWidth() const { return m_sceneW; }
    int sceneHeight() const { return m_sceneH; }
    int msaaSamples() const { return m_samples; }
    float anisotropy() const { return m_anisotropy; }
    bool SupportsFormat(RenderTextureFormat format) const;
    int compiledVariantCount() const { return static_cast<int>(m_lit.size()); }
    // shadowTaps: 0 without shadows, else 1 or 4 filter taps.
    // Extras: VariantFog | VariantReflect | VariantWet | VariantSky.
    enum VariantExtra : uint32_t { VariantFog = 1, VariantReflect = 2, VariantWet = 4, VariantSky = 8 };
    bool IsVariantCompiled(uint32_t keywordMask, int pixelDirectional, int pixelPoint, int shadowTaps = 0,
                           uint32_t extras = 0) const;
    // Whether the last frame drew the sky pass (any camera).
    bool lastFrameDrewSky() const { return m_skyDrawn; }
    // The side of the shadow map the last camera drew, 0 when it drew none.
    int shadowMapSize() const { return m_shadowActive ? m_shadowSize : 0; }
    // True when the last frame went straight to the window (no output copy).
    bool lastFrameDirect() const { return m_lastDirect; }
    const GlFrameStats& lastFrameStats() const { return m_stats; }
    // GL_RENDERER, and whether it is a software rasteriser (no GPU).
    const std::string& rendererName() const { return m_rendererName; }
    bool isSoftware() const;

private:
    GlRenderer() = default;
    bool Init();

    // The sky's uniforms, shared by the sky pass and the lit variants that reflect it.
    struct SkyUniforms {
        GLint zenith = -1, horizon = -1, ground = -1, sunDir = -1, sunColor = -1, sunDisc = -1;
        void Locate(GLuint program);
    };
    struct LitProgram {
        GLuint id = 0;
        GLint model, viewProj, normalMatrix, mainST, decalST;
        GLint dirToLight, dirColor, pointLight, pointColor, vertexCount, vertexPos, vertexColor;
        GLint color, ambient, cameraPos, gloss, exponent, decalColor, emission, decalEmission;
        GLint shadowMatrix, shadowNormalOffset, shadowTexel, dirShadow;
        GLint useUv2, specular, reflectivity, dirtBounds, fogPlane, fogColor;
        SkyUniforms sky;
    };
    struct SkyProgram {
        GLuint id = 0;
        GLint invViewProj, eye, cloud;
        SkyUniforms sky;
    };
    // The sky as this frame draws it (RenderSettings' sky and the sun's direction).
    struct SkyState {
        glm::vec3 zenith{0.0f}, horizon{0.0f}, ground{0.0f}, sunDir{0, 1, 0}, sunColor{0.0f};
        glm::vec2 sunDisc{2.0f, 2.0f};
    };
    struct SimpleProgram {
        GLuint id = 0;
        GLint a = -1;  // uInvSize (overlay) or uViewProj (particles)
    };
    struct TextureEntry {
        GLuint id = 0;
        int width = 0, height = 0;
        bool mips = false;
        std::vector<std::vector<Color32>> levels;  // CPU copies of mip levels 1..n
        uint64_t lastUsed = 0;
        // For giving the texture's CPU copy up: the texture's life as of the last full
        // upload, its version and the frame it last changed, whether it had a region update.
        std::weak_ptr<const void> life;
        uint64_t version = 0, changedFrame = 0;
        bool regionUpdated = false;
    };
    struct MeshEntry {
        GLuint vao = 0, vbo = 0, ebo = 0;
        uint64_t version = 0;
        GLsizei indexCount = 0;
        uint64_t lastUsed = 0;
        bool hasUv2 = false;
    };
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;  // color: a texture, or a renderbuffer when multisampled
        int width = 0, height = 0;
        bool colorIsTexture = true;
    };

    const LitProgram* Lit(uint32_t keywordMask, int pixelDirectional, int pixelPoint, int shadowTaps = 0,
                          uint32_t extras = 0);
    void PrepareSky();
    void DrawSky(const Camera& camera);
    void EnsureCloudTexture(uint32_t seed);
    void SetSkyUniforms(const SkyUniforms& u) const;
    bool RenderShadows(const Camera& camera);
    void EnsureShadowMap(int size);
    void ConfigureTargets();
    void EnsureOutputTarget();
    void DestroyTarget(Target& t);
    void CreateColorTarget(Target& t, int width, int height, bool depth);
    void RenderInto(GLuint outputFbo);
    void DrawCamera(const Camera& camera, GLuint fbo, bool first);
    void DrawMeshes(const Camera& camera);
    void DrawParticles(const Camera& camera);
    void DrawOverlay(GLuint outputFbo);
    void Present();
    MeshEntry* EnsureMesh(const Mesh& mesh);
    void UploadFull(TextureEntry& e, const Texture2D& t);
    void UploadRegion(TextureEntry& e, const Texture2D& t, const PixelRect& r);
    void BindTexture(int unit, const Texture2D* texture, GLuint fallback, bool clamp);
    void Evict();
    void CheckErrors(const char* where);
    void ProbeFormats();

    // Programs: lit ones keyed by keywords | directional count << 3 | point count << 5.
    std::unordered_map<uint32_t, LitProgram> m_lit;
    std::vector<uint32_t> m_lightCombos;  // light-count parts of keys drawn so far
    SimpleProgram m_overlayProgram, m_particleProgram, m_shadowProgram;
    struct FogParticleProgram {
        GLuint id = 0;
        GLint viewProj = -1, fogPlane = -1, fogColor = -1, fogAdditive = -1;
    } m_particleFogProgram;
    SkyProgram m_skyProgram;
    GLuint m_skyVao = 0;
    GLuint m_cloudTex = 0;
    uint32_t m_cloudSeed = 0;
    SkyState m_sky;
    bool m_skyDrawn = false;

    // The sun's shadow map, as drawn for the camera being drawn.
    GLuint m_shadowFbo = 0, m_shadowTex = 0;
    int m_shadowSize = 0;
    int m_shadowTaps = 1;
    bool m_shadowActive = false;
    const Light* m_shadowLight = nullptr;
    glm::mat4 m_shadowMatrix{1.0f};
    float m_shadowNormalOffset = 0.0f;
    std::vector<const MeshRenderer*> m_casters;
    std::vector<glm::mat4> m_casterModels;

    // Targets. The scene target is separate only when it is multisampled or scaled.
    // The output is the window itself when the window's drawable has the render
    // resolution (no copy), else the output target, which is also what captures read.
    Target m_out, m_scene;
    bool m_lastDirect = false;
    bool m_windowHasDepth = false;
    int m_outW = 0, m_outH = 0;
    int m_sceneW = 0, m_sceneH = 0, m_samples = 1;
    int m_configuredQuality = -1;
    int m_maxSamples = 1;
    float m_maxAnisotropy = 1.0f, m_anisotropy = 1.0f;
    int m_drawableW = 0, m_drawableH = 0;

    // Shared GL objects
    GLuint m_white = 0, m_clear = 0;
    GLuint m_samplerRepeatMip = 0, m_samplerRepeat = 0, m_samplerClampMip = 0, m_samplerClamp = 0;
    GLuint m_overlayVao = 0, m_overlayVbo = 0, m_overlayEbo = 0;
    GLuint m_particleVao = 0, m_particleVbo = 0, m_particleEbo = 0;
    size_t m_particleQuadCapacity = 0;

    std::unordered_map<const Texture2D*, TextureEntry> m_textures;
    std::unordered_map<const Mesh*, MeshEntry> m_meshes;
    std::map<RenderTextureFormat, bool> m_formats;

    // Per-frame scratch (kept to avoid allocating every frame)
    std::vector<DrawItem> m_items;
    std::vector<Camera*> m_cameras;
    struct ParticleVertex {
        float x, y, z, u, v, r, g, b, a;
    };
    std::vector<ParticleVertex> m_particleVerts;
    std::vector<uint32_t> m_particleOrder;
    std::vector<float> m_particleDepth;

    std::string m_rendererName;
    GlFrameStats m_stats;
    int m_errorReports = 0;
};

} // namespace rw::sdl
