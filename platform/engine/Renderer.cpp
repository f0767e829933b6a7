// What every renderer shares: visibility, light choice, captures; and the null renderer.
#include "engine/Renderer.h"

#include <algorithm>
#include <cmath>

#include <stb/stb_image_write.h>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/QualitySettings.h"
#include "engine/Transform.h"

namespace rw {

// === Captures ==========================================================================

glm::vec4 FrameCapture::Mean(const PixelRect& r) const {
    // Clamping both edges clips the rectangle to the image: x = -5 with width 10 gives x0 = 0 and
    // x1 = 5, so only the covered pixels are averaged.
    int x0 = std::clamp(r.x, 0, width), y0 = std::clamp(r.y, 0, height);
    int x1 = std::clamp(r.x + r.width, 0, width), y1 = std::clamp(r.y + r.height, 0, height);
    glm::dvec4 sum(0.0);
    long count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Color32 c = At(x, y);
            sum += glm::dvec4(c.r, c.g, c.b, c.a);
            ++count;
        }
    // A rectangle wholly outside the image, or an empty one, has count 0 and yields zeros instead
    // of a division by zero.
    return count ? glm::vec4(sum / static_cast<double>(count)) : glm::vec4(0.0f);
}

bool FrameCapture::WritePng(const std::filesystem::path& file) const {
    if (empty()) {
        Log::Error("WritePng: the capture is empty; render a frame before capturing");
        return false;
    }
    // Rows are written last to first. The flag is global in stb, so it is put back right after the
    // write, before the failure check can return.
    stbi_flip_vertically_on_write(1);
    int ok = stbi_write_png(file.c_str(), width, height, 4, pixels.data(), width * 4);
    stbi_flip_vertically_on_write(0);
    if (!ok) {
        Log::Error("WritePng: could not write \"" + file.string() + "\" (does its folder exist?)");
        return false;
    }
    return true;
}

// === Visibility ========================================================================

namespace RenderQueue {

// glm indexes m[column][row], hence the swapped look of the rows. A point is inside when
// dot(plane, (p, 1)) >= 0 for all six planes. The planes stay unnormalised, which is enough for
// sign tests but not for measuring distances.
Frustum Frustum::FromMatrix(const glm::mat4& m) {
    // Rows of the clip matrix combined (Gribb & Hartmann): -w <= x, y, z <= w.
    glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    Frustum f;
    f.planes[0] = row3 + row0;
    f.planes[1] = row3 - row0;
    f.planes[2] = row3 + row1;
    f.planes[3] = row3 - row1;
    f.planes[4] = row3 + row2;
    f.planes[5] = row3 - row2;
    return f;
}

bool Frustum::Intersects(const Bounds& b) const {
    for (const glm::vec4& p : planes) {
        glm::vec3 n(p);
        // The box's reach along the plane normal. With n = (1, 0, 0), w = 1, centre x = -3 and
        // extent 1, the sum is -3 + 1 + 1 = -1, so the box is rejected. A box outside near a
        // frustum corner may still pass, which costs a draw but never hides something visible.
        float r = glm::dot(glm::abs(n), b.extents);
        if (glm::dot(n, b.center) + p.w + r < 0.0f) return false;
    }
    return true;
}

void CollectVisible(const Camera& camera, std::vector<DrawItem>& out) {
    out.clear();
    const Frustum frustum = Frustum::FromMatrix(camera.viewProjectionMatrix());
    const glm::vec3 eye = camera.transform()->position();
    for (const MeshRenderer* r : MeshRenderer::Enabled()) {
        if (!r->mesh || !r->sharedMaterial() || r->mesh->triangleCount() == 0) continue;
        // The mask with 31 keeps the shift within 32 bits; layer 33 would test bit 1.
        if (!(camera.cullingMask & (1u << (r->layer() & 31)))) continue;
        const glm::mat4& model = r->transform()->localToWorldMatrix();
        Bounds wb = r->mesh->bounds().Transformed(model);
        if (!frustum.Intersects(wb)) continue;
        out.push_back({r, r->mesh.get(), r->sharedMaterial().get(), model, wb, glm::length(wb.center - eye)});
    }
    // Nearest first, by the distance from the eye to the centre of the world bounds. Items at
    // equal distance have no guaranteed order.
    std::sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) { return a.distance < b.distance; });
}

// Fills out with directional lights first, then the others, each group strongest first, and
// returns the count. Entries past that count are left untouched, so callers must not read them.
int PickLights(const Bounds& bounds, int layer, int qualityLevel, LightPick (&out)[kMaxLights]) {
    const uint32_t bit = 1u << (layer & 31);
    struct Scored {
        const Light* l;
        float score;
    };
    Scored dirs[kMaxDirectional];
    Scored points[kMaxPoint];
    int nd = 0, np = 0;
    // Keeps arr sorted by descending score. With cap 2 and scores 5, 3, a new 4 takes the last
    // slot and stops behind 5, giving 5, 4. On a tie the light met first stays ahead.
    auto insert = [](Scored* arr, int& n, int cap, Scored s) {
        int i;
        if (n < cap) {
            i = n++;
        } else {
            if (s.score <= arr[cap - 1].score) return;  // weaker than every kept one
            i = cap - 1;
        }
        while (i > 0 && arr[i - 1].score < s.score) {
            arr[i] = arr[i - 1];
            --i;
        }
        arr[i] = s;
    };
    for (const Light* l : Light::Enabled()) {
        if (!(l->cullingMask & bit) || l->intensity <= 0.0f) continue;
        const glm::vec3 c(l->color);
        // Ranks by the strongest channel, so a pure blue light counts as much as a white one of
        // equal intensity.
        const float brightness = l->intensity * std::max({c.r, c.g, c.b});
        if (l->type == LightType::Directional) {
            insert(dirs, nd, kMaxDirectional, {l, brightness});
        } else {
            glm::vec3 p = l->transform()->position();
            // Measured to the closest point of the box, not its centre, so a large object is lit
            // when only an edge is in range; a light inside the box has d = 0.
            glm::vec3 nearest = glm::clamp(p, bounds.min(), bounds.max());
            float d = glm::length(nearest - p);
            if (d >= l->range) continue;
            float x = d / std::max(l->range, 1e-4f);
            // Falls from full brightness at d = 0 to zero at the range: with range 10 and d = 5, x
            // is 0.5 and the factor 0.75.
            insert(points, np, kMaxPoint, {l, brightness * (1.0f - x * x)});
        }
    }
    int n = 0;
    for (int i = 0; i < nd; ++i) out[n++] = {dirs[i].l, dirs[i].l->PerPixelAt(qualityLevel)};
    for (int i = 0; i < np; ++i) out[n++] = {points[i].l, points[i].l->PerPixelAt(qualityLevel)};
    return n;
}

} // namespace RenderQueue

// === Null renderer =====================================================================

void NullRenderer::RenderFrame() {
    Overlay2D::Collect(m_overlay, Screen::width(), Screen::height());
    ++m_renderedFrames;
}

} // namespace rw
