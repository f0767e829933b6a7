// LoadingPanel: the animated loading screen shown while the splash and the main menu
// load scenes in the background — two stacked pictures cross-fading through a
// slideshow, and a tip line that changes now and then.
//
// Usage (the content builder sets the scene values, then the object wakes):
//   panel->PrevImg = backImage;  panel->NextImg = frontImage;  panel->TipsTxt = tipLabel;
//   panel->AnimationSprites = {a, b, c};  panel->GameTips = {"...", "..."};
//   panel->IsMainMenu = true;
//
// Contract:
// - Awake: spriteIndex = random in [1, sprites) and NextImg shows that sprite;
//   tipIndex = random in [1, tips). Index 0 is never the first choice.
// - Start: the picture routine starts; then a main-menu panel with the in-game ad
//   switch on shows "Ads will be shown during the game" at font size 30 instead of
//   tips, and every other panel starts the tips routine.
// - Picture routine: shows "Tip : " + the tip, waits 2.5 s of real time, then forever:
//   cross-fade (t += frame time x 0.5 each frame, PrevImg opaque -> transparent and
//   NextImg transparent -> opaque by clamp(t, 0, 1), until t reaches 1), wait 3 s of
//   real time, SwapSprites; the next cross-fade starts in the swap's frame.
// - Tips routine, forever: wait 4.5 s of game time, ChangeTip.
// - SwapSprites / ChangeTip step their index by one, wrapping to 0 at the end.
// - A panel needs two sprites and two tips. With fewer it logs a warning once on Awake
//   and uses index 0 (one picture, one tip) or nothing (none); missing widgets are
//   skipped. Nothing indexes outside its list.
// - Shown again after Start (its object reactivated, or the component re-enabled), it
//   starts both routines afresh from the tip line, as Start does; they never run twice.
// - The routines end with the object (the loading scene being replaced).
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

class LoadingPanel : public rw::Behaviour {
public:
    bool IsMainMenu = false;
    rw::Ref<rw::Image> PrevImg;
    rw::Ref<rw::Image> NextImg;
    std::vector<rw::Sprite> AnimationSprites;
    rw::Ref<rw::Text> TipsTxt;
    std::vector<std::string> GameTips;
    int32_t tipIndex = 0;
    int32_t spriteIndex = 0;
    glm::vec4 opaque{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 transparent{1.0f, 1.0f, 1.0f, 0.0f};

    void SwapSprites();
    void ChangeTip();

    void Awake() override;
    void Start() override;
    void OnEnable() override;

private:
    void RunScreen();
    rw::Routine AnimateSprites();
    rw::Routine RotateTips();
    void ShowTip();
};
