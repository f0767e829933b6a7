// The one interface style: palette, type scale, panels, and the pressed / selected /
// disabled states, shared by every screen of the game (the play canvas, its panels,
// CanvasLab, the Sandbox HUD, AdsLab).
//
// Usage:
//   using namespace content::look;
//   rw::RoundedRect* card = Panel(go, kSurface);            // rounded, bordered, shadowed
//   button->colors = ButtonColors();
//   slotFace->color = Selected(kSurfaceRaised);              // brighter, never washed out
//   lockedFace->color = Disabled(kSurfaceRaised);            // dim and grey (with a lock icon)
//
// Contract:
// - Selected(c) is brighter and more saturated than c; Disabled(c) is darker, less
//   saturated and fainter than c (so the two never read alike).
// - ButtonColors(): the Selectable tints: normal white, hover a touch brighter,
//   pressed darker (the accent's pressed shade on an accent face), disabled dim.
// - Sizes are canvas units at the 1280 x 720 reference; no label below kCaption.
#pragma once

#include <glm/glm.hpp>

#include "engine/GameObject.h"
#include "engine/ui/RoundedRect.h"
#include "engine/ui/Selectable.h"

namespace content::look {

// ---- palette ------------------------------------------------------------------
inline const glm::vec4 kSurface{0.055f, 0.085f, 0.135f, 0.86f};       // panels over the world
inline const glm::vec4 kSurfaceSolid{0.045f, 0.07f, 0.115f, 1.0f};    // screens that hide the world
inline const glm::vec4 kSurfaceRaised{0.12f, 0.17f, 0.25f, 0.95f};    // cards and slots on a panel
inline const glm::vec4 kScrim{0.0f, 0.02f, 0.05f, 0.62f};             // dims the scene behind a panel
inline const glm::vec4 kAccent{0.13f, 0.72f, 0.96f, 1.0f};            // the one accent: clean water
inline const glm::vec4 kAccentPressed{0.07f, 0.46f, 0.70f, 1.0f};
inline const glm::vec4 kSecondary{0.17f, 0.25f, 0.36f, 1.0f};         // secondary buttons
inline const glm::vec4 kText{1.0f, 1.0f, 1.0f, 1.0f};
inline const glm::vec4 kTextDim{0.70f, 0.78f, 0.87f, 1.0f};
inline const glm::vec4 kTextOnLight{0.04f, 0.07f, 0.12f, 1.0f};       // labels on coin-gold / accent faces
inline const glm::vec4 kGood{0.33f, 0.86f, 0.52f, 1.0f};
inline const glm::vec4 kWarn{1.0f, 0.60f, 0.20f, 1.0f};
inline const glm::vec4 kCoin{1.0f, 0.80f, 0.22f, 1.0f};
inline const glm::vec4 kTicket{0.96f, 0.40f, 0.58f, 1.0f};
inline const glm::vec4 kBorder{1.0f, 1.0f, 1.0f, 0.13f};
inline const glm::vec4 kShadow{0.0f, 0.0f, 0.0f, 0.42f};
inline const glm::vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};

// ---- type scale -----------------------------------------------------------------
inline constexpr int kTitle = 46;
inline constexpr int kHeading = 32;
inline constexpr int kBody = 24;
inline constexpr int kCaption = 20;

// ---- radii ------------------------------------------------------------------------
inline constexpr float kRadiusPanel = 22.0f;
inline constexpr float kRadiusCard = 16.0f;
inline constexpr float kRadiusButton = 16.0f;

// ---- states -------------------------------------------------------------------------
glm::vec4 Selected(glm::vec4 c);
glm::vec4 Disabled(glm::vec4 c);
rw::Selectable::ColorBlock ButtonColors();
// Perceived brightness (Rec. 709 luma) and HSV saturation, for comparing states.
float Luma(glm::vec4 c);
float Saturation(glm::vec4 c);

// ---- panels ------------------------------------------------------------------------
// A RoundedRect on `go` in `face` with the style's border and shadow (`lifted`: a
// larger shadow, for cards floating over the world).
rw::RoundedRect* Panel(rw::GameObject* go, glm::vec4 face, float radius = kRadiusPanel, bool lifted = true,
                       bool blocksPresses = false);

} // namespace content::look
