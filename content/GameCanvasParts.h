// What the in-game interface's builders share (content/GameCanvas*.cpp only): the
// style's names for it, the widget makers and the pictures drawn in code.
//
// The look lives in content/look/Style.h so a restyle touches one place. Every label
// is at least kFontSmall canvas units at the 1280 x 720 reference, but for two
// secondary lines of the controls (the gun slots' names and the key hints).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "content/look/Icons.h"
#include "content/look/Style.h"
#include "engine/GameObject.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/economy/InventoryType.h"

class InGameShop;
class InGameStaticAd;
class UIManager;

namespace content::canvas {

// ---- palette and type scale: the one style of content/look/Style.h --------------
inline const glm::vec4 kPanel = look::kSurface;               // dark translucent panels
inline const glm::vec4 kPanelSolid = look::kSurfaceSolid;     // screens that hide the world
inline const glm::vec4 kPanelRaised = look::kSurfaceRaised;   // cards on a panel
inline const glm::vec4 kScrim = look::kScrim;                 // dims the scene behind a panel
inline const glm::vec4 kAccent = look::kAccent;               // the one accent: clean water
inline const glm::vec4 kAccentDeep = look::kSecondary;        // secondary buttons
inline const glm::vec4 kText = look::kText;
inline const glm::vec4 kTextSoft = look::kTextDim;
inline const glm::vec4 kWarn = look::kWarn;                   // warnings only
inline const glm::vec4 kCoin = look::kCoin;
inline const glm::vec4 kTicket = look::kTicket;
inline const glm::vec4 kClear = look::kClear;

inline constexpr int kFontTitle = look::kTitle;
inline constexpr int kFontLarge = look::kHeading;
inline constexpr int kFontBody = look::kBody;
inline constexpr int kFontSmall = look::kCaption;
inline constexpr float kMargin = 20.0f;
inline constexpr float kButtonWidth = 300.0f;
inline constexpr float kButtonHeight = 66.0f;
inline constexpr float kBannerSpace = 96.0f;    // the banner's room at the bottom (90 px at most)
inline constexpr float kControlsLift = 56.0f;   // the controls' lowest edge clears the banner
inline constexpr int kCanvasSortOrder = 20;     // panels over the controls
inline constexpr int kControlsSortOrder = 10;

// ---- widget makers ------------------------------------------------------------
// A rect at an anchor point (pivot as given), `position` from it, `size` big.
rw::GameObject* Node(const char* name, rw::Transform* parent, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position,
                     glm::vec2 size);
// A rect filling its parent, inset by `inset` on every side.
rw::GameObject* Fill(const char* name, rw::Transform* parent, float inset = 0.0f);
rw::Image* Paint(rw::GameObject* go, glm::vec4 color, bool blocksPresses = false);
// A styled panel face (rounded, bordered, shadowed) on `go`.
rw::RoundedRect* Surface(rw::GameObject* go, glm::vec4 color, float radius = look::kRadiusPanel, bool lifted = true,
                         bool blocksPresses = false);
rw::Text* Words(rw::GameObject* go, const std::string& text, int size, glm::vec4 color = kText,
                rw::TextAnchor align = rw::TextAnchor::MiddleCenter, bool bold = true);
// A child label filling `parent`.
rw::Text* LabelIn(rw::GameObject* parent, const char* name, const std::string& text, int size,
                  glm::vec4 color = kText, rw::TextAnchor align = rw::TextAnchor::MiddleCenter);
// A button with a rounded face (the style's pressed and disabled tints) and a
// centred caption; with an icon, the icon leads the caption.
rw::Button* MakeButton(const char* name, rw::Transform* parent, glm::vec2 anchor, glm::vec2 position,
                       const std::string& caption, glm::vec4 face = kAccent, glm::vec2 size = {kButtonWidth, kButtonHeight},
                       int fontSize = kFontBody);
rw::Button* MakeIconButton(const char* name, rw::Transform* parent, glm::vec2 anchor, glm::vec2 position,
                           const std::string& caption, look::Icon icon, glm::vec4 face = kAccent,
                           glm::vec2 size = {kButtonWidth, kButtonHeight}, int fontSize = kFontBody);

// ---- pictures drawn in code ---------------------------------------------------------
// A white rounded rectangle drawn for this size (canvas units), so corners stay round
// (images stretch their sprite); tinted by the image colour.
rw::Sprite RoundedBox(glm::vec2 size, float radius = 14.0f);
rw::Sprite Disc();                  // white filled circle
rw::Sprite Ring();                  // white ring, for the crosshair and the progress circle
rw::Sprite CoinIcon();
rw::Sprite TicketIcon();
rw::Sprite GunPicture(InventoryType type);   // the gun seen from its side, its colour
std::vector<rw::Sprite> LoadingSlides();      // stylised scenes for the loading screen
std::vector<rw::Sprite> AdBreakFrames();      // a splash that grows, for the ad break
std::vector<std::string> LoadingTips();

// ---- panels (content/GameCanvasPanels.cpp), each built hidden under `root` -----------
// The screen shown while the next scene builds ("LoadingScreen", LoadingPanel).
rw::GameObject* BuildLoadingScreen(rw::Transform* root);
// "PausePanel": Resume, Restart, Main menu, and the balances (ui's TotalCoins / TotalTickets).
rw::GameObject* BuildPausePanel(rw::Transform* root, UIManager* ui, rw::GameObject* loading);
// "LevelCompletePanel": the reward, Next, Main menu and the rewarded x2.
rw::GameObject* BuildLevelCompletePanel(rw::Transform* root, UIManager* ui, rw::GameObject* loading);
// "RequiredGunPanel": the shop's gun displays, texts and buttons, and "ShopPanel".
rw::GameObject* BuildRequiredGunPanel(rw::Transform* root, UIManager* ui, InGameShop* shop);
// "InGameAd" (InGameStaticAd, ui's InGameAd) with its hidden "AdPanel".
InGameStaticAd* BuildAdBreak(rw::Transform* root, UIManager* ui);
// Button bindings that leave the scene: show `loading`, then run `leave` on the
// manager (the load happens at the frame's end, after this frame shows the screen).
void BindLeave(rw::Button* button, rw::GameObject* loading, UIManager* ui, void (UIManager::*leave)());

} // namespace content::canvas
