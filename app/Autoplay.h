// The autoplay bot: plays a washing level the way a player would. It looks at what a
// player can see — where the objects are and where dirt is left on them — and acts
// only by touching the on-screen controls (the joystick, the look pad, the spray
// button and the gun switch) with fingers of its own, never by setting game state.
//
// Usage (the app's frame loop):
//   app::Autoplay bot({.timeLimit = 900.0f});
//   for (;;) { runtime.Step(dt); if (bot.Tick()) break; }
//   return bot.exitCode();
//
// Contract:
// - Tick() runs after a frame: it reads the scene, moves its fingers, and returns
//   true once the level's objective reports 100 % (exit code 0) or the time limit of
//   game time has passed or the scene has nothing the bot can play (exit code 1, with
//   reason()).
// - Once per second of game time it prints each object's cleaned percentage and the
//   objective's overall percentage (through `print`, stdout by default).
// - The bot finds the player through its FirstPersonController and the controls
//   (joystick, look pad, spray button) through the UIManager; a level without them
//   is one it cannot play. The spray button toggles the water: the bot taps it
//   whenever the button shows the water off.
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
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace app {

struct AutoplayOptions {
    float timeLimit = 900.0f;  // seconds of game time before giving up
    std::function<void(const std::string&)> print;  // default: a line on stdout
    bool verbose = false;  // also print what the bot is doing, once a second
    // A stall: no object gains stallStep percentage points in stallSeconds of game
    // time while the bot still sees dirt it can reach. It then changes its approach.
    float stallSeconds = 20.0f;
    float stallStep = 1.0f;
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

    struct State;

private:
    std::unique_ptr<State> m;
};

} // namespace app
