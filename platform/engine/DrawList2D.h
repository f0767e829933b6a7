// Screen-space 2D drawing: the user interface and the immediate-mode label layer
// produce textured, coloured triangles; the renderer draws them over the 3D frame.
//
// Usage (a producer):
//   int id = rw::Overlay2D::AddProducer(/*sortOrder*/ 0, [this](rw::DrawList2D& dl) { ... });
//   dl.AddQuad({x0, y0}, {x1, y1}, {0, 0}, {1, 1}, color, texture);
//   rw::Overlay2D::RemoveProducer(id);
//
// Contract: positions are render-target pixels, origin bottom-left, y up; texture
// coordinates have v = 0 at the texture's bottom row (Texture2D row 0). A null
// texture draws plain colour. Colours are straight (not premultiplied) alpha; the
// renderer blends with src-alpha / one-minus-src-alpha. Commands draw in the order
// added; a clip rectangle (pixels) scissors a command when set. Producers run in
// ascending sort order, ties in registration order, once per rendered frame; the
// null renderer runs them too, so headless runs exercise the same layout.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Texture2D.h"

namespace rw {

struct Vertex2D {
    glm::vec2 position;
    glm::vec2 uv;
    glm::vec4 color;
};

struct DrawCommand2D {
    const Texture2D* texture = nullptr;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    std::optional<PixelRect> clip;
};

class DrawList2D {
public:
    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
    // Starts a new command unless the last one has the same texture and clip.
    void SetState(const Texture2D* texture, std::optional<PixelRect> clip = std::nullopt);
    void AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color,
                 const Texture2D* texture = nullptr);
    // A triangle list in the current state (used for radial fills and text).
    void AddTriangles(const Vertex2D* verts, uint32_t vertexCount, const uint32_t* idx, uint32_t indexCount);

    // Vector shapes in plain colour (no texture), edges anti-aliased by a `feather`
    // pixels wide fringe fading to transparent outside the shape.
    // A rounded rectangle (radius clamped to half the shorter side; 0: square corners).
    void AddRoundedRect(glm::vec2 min, glm::vec2 max, float radius, glm::vec4 color, float feather = 1.0f);
    // Its outline, `width` pixels wide, inside the rectangle's edge.
    void AddRoundedRectOutline(glm::vec2 min, glm::vec2 max, float radius, float width, glm::vec4 color,
                               float feather = 1.0f);
    // A soft shadow: the rounded rectangle grown by `blur`, fading from `color` at the
    // shape's edge to nothing `blur` pixels out.
    void AddRoundedRectShadow(glm::vec2 min, glm::vec2 max, float radius, float blur, glm::vec4 color);
    // A band between radii inner and outer (inner 0: a disc, a pie), from angle a0 to
    // a1 (degrees, counter-clockwise from +x; a1 < a0 goes clockwise).
    void AddArc(glm::vec2 centre, float inner, float outer, float a0, float a1, glm::vec4 color, float feather = 1.0f);

    int width = 0;   // render-target size the list was built for
    int height = 0;
    std::vector<Vertex2D> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCommand2D> commands;
};

namespace Overlay2D {
using Producer = std::function<void(DrawList2D&)>;
int AddProducer(int sortOrder, Producer producer);
void RemoveProducer(int id);
// Clears `out`, sets its size, and runs every producer into it.
void Collect(DrawList2D& out, int width, int height);
} // namespace Overlay2D

} // namespace rw
