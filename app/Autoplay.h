// The autoplay bot: plays a washing level the way a player would. It looks at what a
// player can see — where the objects are and where dirt is left on them — and acts
// only by touching the on-screen controls (the joystick, the look pad and the spray
// button) with fingers of its own, never by setting game state.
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
