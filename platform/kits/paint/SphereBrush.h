// SphereBrush: erases a paintable mask inside a sphere in world space. Every texel
// whose surface point (SurfaceMap) lies inside the sphere loses dirt, so an erase is
// continuous across UV seams and does not depend on how the object is unwrapped.
//
// Usage:
//   auto* brush = jet->AddComponent<rw::paint::SphereBrush>();
//   brush->radius = 0.12f;
//   brush->hardness = 0.6f;
//   brush->blendMode.channels = {1, 1, 1, 0};      // leave alpha alone
//   brush->HandleHitPoint(hitPoint);               // paints every paintable it meets
//
//   // or straight onto one texture (tests, tools):
//   rw::paint::PaintSphere(*target, map, localToWorld, {.center = p, .radius = 0.1f});
//
// Contract (per texel of a painted texture):
// - Inside means |world point - center| < radius, the world point being the map's
//   decoded object-space point through the object's current transform (any scale,
//   also non-uniform).
// - t = distance / radius; falloff f = 1 when hardness >= 1, else
//   min(1, (1 - t) / (1 - hardness)), and never below 1e-6 inside the sphere.
//   Each channel c loses ceil(255 * opacity * weight_c * f) (opacity and weights
//   clamped to 0..1), floored at 0 and to the format's precision. So every texel inside
//   loses at least one unit of each channel with a non-zero weight; a weight of 0
//   leaves that channel untouched; opacity 1 and hardness 1 clear it at once.
// - Cost: only the 16 x 16 tiles whose point bounds meet the sphere are visited
//   (found through the map's tile hierarchy), and the tile loop runs eight texels at a
//   time with AVX2, or four with SSE2, as kernels::ActiveIsa() picks (every version
//   erases the same bytes); a hit of a 10 cm sphere on a 1024 x 1024 van mask costs a
//   few microseconds at most.
// - The changed rectangle is returned and committed to the render target (uploaded
//   region, snapshot tiles, view).
// - The component paints only while it is enabled and active; HandleHitPoint visits
//   every enabled Paintable (Paintable.h) whose world bounds meet the sphere.
#pragma once

#include <cstddef>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/Texture2D.h"
#include "kits/paint/RenderTarget.h"
#include "kits/paint/SurfaceMap.h"

namespace rw::paint {

struct SphereStroke {
    glm::vec3 center{0.0f};   // world space
    float radius = 0.1f;
    float hardness = 1.0f;    // 1: full strength to the rim; 0: fades from the centre
    float opacity = 1.0f;
    glm::vec4 channels{1.0f}; // weights R, G, B, A
};

struct PaintResult {
    PixelRect changed;            // texels whose value changed
    size_t texelsChanged = 0;
    size_t tilesVisited = 0;
};

// Paints one stroke; the map and target must have the same size (else nothing).
PaintResult PaintSphere(RenderTarget& target, const SurfaceMap& map, const glm::mat4& localToWorld,
                        const SphereStroke& stroke);

class SphereBrush : public Behaviour {
public:
    struct BlendMode {
        glm::vec4 channels{1.0f};  // how strongly each of R, G, B, A is written
    };

    float radius = 0.1f;
    float hardness = 1.0f;
    float opacity = 1.0f;
    BlendMode blendMode;

    SphereStroke StrokeAt(const glm::vec3& worldPoint) const;
    // Paints at a world point; returns how many textures were painted.
    int HandleHitPoint(const glm::vec3& worldPoint);
};

} // namespace rw::paint
