// Sprite: a texture, or a region of one, that an Image draws.
//
// Usage:
//   auto atlas = rw::Resources::Load<rw::Texture2D>("UI/Icons");
//   rw::Sprite coin{atlas, rw::PixelRect{0, 64, 64, 64}};  // x, y from the bottom row
//   image->sprite = coin;
//   image->sprite = rw::Sprite{tex};                        // the whole texture
//
// Contract: an empty rect means the whole texture; a rect is clipped to the texture.
// Texture rows run bottom-up (row 0 is texture coordinate v = 0).
#pragma once

#include <algorithm>
#include <memory>

#include <glm/glm.hpp>

#include "engine/Texture2D.h"

namespace rw {

struct Sprite {
    std::shared_ptr<Texture2D> texture;
    PixelRect rect;  // empty: the whole texture

    explicit operator bool() const { return texture != nullptr; }

    // The region in texels, clipped to the texture.
    PixelRect Region() const {
        if (!texture) return {};
        if (rect.Empty()) return {0, 0, texture->width(), texture->height()};
        int x0 = std::clamp(rect.x, 0, texture->width()), y0 = std::clamp(rect.y, 0, texture->height());
        int x1 = std::clamp(rect.x + rect.width, 0, texture->width());
        int y1 = std::clamp(rect.y + rect.height, 0, texture->height());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    glm::vec2 uvMin() const {
        PixelRect r = Region();
        return texture ? glm::vec2(float(r.x) / texture->width(), float(r.y) / texture->height()) : glm::vec2(0.0f);
    }
    glm::vec2 uvMax() const {
        PixelRect r = Region();
        return texture ? glm::vec2(float(r.x + r.width) / texture->width(), float(r.y + r.height) / texture->height())
                       : glm::vec2(1.0f);
    }
};

} // namespace rw
