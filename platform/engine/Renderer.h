// The rendering backend interface, what every backend shares (what a camera sees,
// which lights reach an object, frame captures), and the null renderer of headless
// runs.
//
// Usage:
//   rw::NullRenderer renderer;                          // headless
//   runtime.SetRenderCallback([&] { renderer.RenderFrame(); });
//   ...
//   rw::FrameCapture shot;
//   if (glRenderer.CaptureFrame(shot)) shot.WritePng("out.png");
//
// Contract:
// - RenderFrame draws every enabled camera in depth order into the render target
//   (rw::Screen width x height), then the 2D overlay (Overlay2D::Collect at that
//   size) on top. Only enabled renderers on objects active in the hierarchy are
//   drawn (they enlist themselves on enable), within a camera's cullingMask and view.
// - The null renderer draws nothing but runs the overlay producers the same way, so
//   headless runs lay out the UI exactly as a window does. Its CaptureFrame is false.
// - CaptureFrame copies the last rendered frame (overlay included) as RGBA8, rows
//   from the bottom up (pixel (0, 0) is the bottom-left, as in Texture2D).
// - renderedFrameCount counts RenderFrame calls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Bounds.h"
#include "engine/DrawList2D.h"
#include "engine/Texture2D.h"

namespace rw {

class Camera;
class Light;
class Material;
class Mesh;
class MeshRenderer;

struct FrameCapture {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;  // bottom row first

    bool empty() const { return pixels.empty(); }
    Color32 At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Mean colour (0..255 per channel) of a pixel rectangle, clipped to the image.
    glm::vec4 Mean(const PixelRect& r) const;
    // PNG, top row first as image files expect; false (logged) when it cannot write.
    bool WritePng(const std::filesystem::path& file) const;
};

struct DrawItem {
    const MeshRenderer* renderer = nullptr;
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    glm::mat4 model{1.0f};
    Bounds worldBounds;
    float distance = 0.0f;  // camera to the bounds' centre
};

struct LightPick {
    const Light* light = nullptr;
    bool perPixel = true;
};

namespace RenderQueue {

constexpr int kMaxDirectional = 2;
constexpr int kMaxPoint = 4;
constexpr int kMaxLights = kMaxDirectional + kMaxPoint;

struct Frustum {
    glm::vec4 planes[6];  // inward normals; a point p is inside when dot(n, p) + w >= 0 for all
    static Frustum FromMatrix(const glm::mat4& viewProjection);
    bool Intersects(const Bounds& b) const;
};

// The enabled mesh renderers `camera` sees (layer mask and view), nearest first.
// Reuses `out`'s storage.
void CollectVisible(const Camera& camera, std::vector<DrawItem>& out);

// The lights that reach an object with these bounds and layer: directional lights
// first (brightest first), then the strongest point lights. Returns the count.
int PickLights(const Bounds& bounds, int layer, int qualityLevel, LightPick (&out)[kMaxLights]);

} // namespace RenderQueue

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void RenderFrame() = 0;
    virtual bool CaptureFrame(FrameCapture& out) = 0;

    uint64_t renderedFrameCount() const { return m_renderedFrames; }
    // The overlay as collected for the last frame.
    const DrawList2D& overlay() const { return m_overlay; }

protected:
    DrawList2D m_overlay;
    uint64_t m_renderedFrames = 0;
};

class NullRenderer final : public Renderer {
public:
    void RenderFrame() override;
    bool CaptureFrame(FrameCapture&) override { return false; }
};

} // namespace rw
