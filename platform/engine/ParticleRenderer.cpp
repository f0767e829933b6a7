// Particle renderers, their enabled list and the default dot texture.
#include "engine/ParticleRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"

namespace rw {

namespace {
// The code tracks enabled particle renderers in a list and builds one shared fallback texture on
// first use. Enabling searches the list first, so a renderer is listed at most once, and disabling
// keeps the others in order.
std::vector<ParticleRenderer*>& List() {
    static std::vector<ParticleRenderer*> list;
    return list;
}
} // namespace

const std::vector<ParticleRenderer*>& ParticleRenderer::Enabled() { return List(); }

void ParticleRenderer::OnEnable() {
    if (std::find(List().begin(), List().end(), this) == List().end()) List().push_back(this);
}

void ParticleRenderer::OnDisable() { std::erase(List(), this); }

int ParticleRenderer::layer() const { return gameObject()->layer(); }

std::shared_ptr<Texture2D> ParticleRenderer::DefaultTexture() {
    static std::shared_ptr<Texture2D> dot = [] {
        const int n = 64;
        auto t = std::make_shared<Texture2D>("ParticleDot", n, n, Color32{255, 255, 255, 0});
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Pixel centres map to -1..1, so x = 0 gives 0.5 / 64 * 2 - 1 = -0.984 and the dot
                // is symmetric about the middle.
                float dx = (x + 0.5f) / n * 2.0f - 1.0f, dy = (y + 0.5f) / n * 2.0f - 1.0f;
                float r = std::sqrt(dx * dx + dy * dy);
                float a = std::clamp(1.0f - r, 0.0f, 1.0f);
                // Smoothstep flattens the falloff at centre and rim: 0.5 stays 0.5, while 0.25
                // drops to about 0.156.
                a = a * a * (3.0f - 2.0f * a);
                t->SetPixel(x, y, {255, 255, 255, static_cast<uint8_t>(a * 255.0f + 0.5f)});
            }
        t->Apply();
        return t;
    }();
    return dot;
}

} // namespace rw
