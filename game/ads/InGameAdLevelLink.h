// The in-level ad break's view of the level being played: whether enough of it is still
// dirty to be worth interrupting, and the player's confetti. The gameplay controller
// owns both and implements this beside its Behaviour base:
//
//   class GamePlayHandler : public rw::Behaviour, public WashableLevelLink, public InGameAdLevelLink { ... };
//
// Contract:
// - Find() is the first live component in the loaded scenes that implements it, or
//   null. Without one the break never starts (nothing says much is left to wash).
// - Main thread only.
#pragma once

#include "engine/Runtime.h"

class InGameAdLevelLink {
public:
    virtual ~InGameAdLevelLink() = default;
    // The current level's objective has much left (ThereIsMuchLeft: below 95 %); false
    // when there is no current level.
    virtual bool LevelHasMuchLeft() const = 0;
    // Shows (true) or hides (false) the player's confetti.
    virtual void PlayConfetti(bool value) = 0;

    static InGameAdLevelLink* Find() { return rw::FindObjectOfType<InGameAdLevelLink>(); }
};
