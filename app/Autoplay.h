// The autoplay bot: plays washing levels the way a player would, one after another.
// It looks at what a player can see — where the objects are, where dirt is left on
// them, which panel is up — and acts only by touching the on-screen controls (the
// joystick, the look pad, the spray button, the gun switch and the panels' buttons)
// with fingers of its own, never by setting game state.
//
// Usage (the app's frame loop):
//   app::Autoplay bot({.timeLimit = 900.0f, .levels = 3});
//   for (;;) { runtime.Step(dt); if (bot.Tick()) break; }
//   return bot.exitCode();
//
// Contract:
// - Tick() runs after a frame: it reads the scene, moves its fingers, and returns
//   true once `levels` levels are complete (exit code 0), or a level took more than
//   timeLimit seconds of game time, or the scene has nothing the bot can play, or a
//   panel or the next level never came, or the game's clock stood still for 120 s of
//   real time, or an advert stayed up that long (exit code 1, with reason()).
// - The level is the gameplay controller's current level (its objective's objects);
//   without a controller, the dev yard's objective. Its objective's isCompleted ends
//   the washing. The dev yard has no level-complete panel: there the objective alone
//   completes the (single) level.
// - Once per second of game time it prints each object's cleaned percentage and the
//   objective's overall percentage (through `print`, stdout by default).
// - A full-screen advert is closed with its close button once the countdown allows;
//   until then the bot waits. The required-gun panel: BuyGunBtn when the coins cover
//   the price, else (or once "ShopPanel" says the coins do not suffice) TryGunBtn.
// - Level complete (the panel with NextBtn, MainMenuBtn, DoubleRewardBtn): after a
//   moment (an interstitial may come first), with doubleReward it presses
//   DoubleRewardBtn once and waits for the rewarded advert; it prints
//   "level complete: <mode> level L[ task T], reward C coins T tickets[ x2], balances
//   C coins T tickets" (level and task as played, the reward granted, the balances
//   after) and presses NextBtn unless that was the last level it was to play, then
//   waits for the next level's scene. It never presses the skip buttons, pause or
//   MainMenuBtn.
// - The bot finds the player through its FirstPersonController and the controls
//   (joystick, look pad, spray button) through the UIManager; a level still without
//   them after 10 s of its start is one it cannot play. The spray button toggles the
//   water: the bot taps it whenever the button shows the water off.
// - Its fingers are touches injected into the input system (InputFeed::InjectTouch)
//   at the screen points where the widgets are drawn, so the event system's hit test
//   decides what they press: a widget under a panel, on a canvas whose raycaster is
//   off, or otherwise out of a finger's reach gets nothing from the bot either. A
//   touch made in Tick() is dispatched in the next frame.
// - It washes a spot from a place where it can stand and see it (a face turned
//   towards it, ground under its feet), walks round what is in the way, and leaves
//   a spot alone for a minute when 3 s of water take nothing off it.
// - A stall (no object gaining stallStep points in stallSeconds of game time while
//   it has dirt it can reach) changes its approach, in turn: another part of the
//   level (the farthest reachable dirt), another standing distance, another gun
//   (a tap on the gun switch's next button). It prints one line for each change.
//   With no reachable dirt for 2 s it goes straight to another distance or gun.
// - It holds no pointer into a scene across frames (references, or a fresh look).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace app {

struct AutoplayOptions {
    float timeLimit = 900.0f;  // seconds of game time a level may take before the bot gives up
    std::function<void(const std::string&)> print;  // default: a line on stdout
    bool verbose = false;  // also print what the bot is doing, once a second
    // A stall: no object gains stallStep percentage points in stallSeconds of game
    // time while the bot still sees dirt it can reach. It then changes its approach.
    float stallSeconds = 20.0f;
    float stallStep = 1.0f;
    int levels = 1;             // levels to complete one after another
    bool doubleReward = false;  // take the doubled reward (a rewarded advert) at level complete
};

class Autoplay {
public:
    explicit Autoplay(AutoplayOptions options = {});
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // After each frame; true when the bot is done (see exitCode / reason).
    bool Tick();

    bool finished() const;
    int exitCode() const;
    const std::string& reason() const;

    // The overall percentage the bot read last (0..100).
    float overallPercent() const;
    // Levels completed so far.
    int levelsCompleted() const;

    struct State;

private:
    std::unique_ptr<State> m;
};

} // namespace app
