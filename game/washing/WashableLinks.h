// The two places washable objects and gun brushes reach out of the washing folder:
// the in-game user interface (stats panel, in-game ad) and the gameplay controller
// (the current level's spray-channel table). The classes that own those jobs
// implement these interfaces beside their Behaviour base, so this folder needs no
// header from the folders above it:
//
//   class UIManager : public rw::Behaviour, public WashableUiLink { ... };
//   class GamePlayHandler : public rw::Behaviour, public WashableLevelLink { ... };
//
// Contract:
// - Find() is the first live component in the loaded scenes that implements the
//   interface (FindObjectOfType), or null: "the user-interface manager exists" and "a
//   gameplay controller exists" mean Find() is not null. Only called on rare events
//   (aim changes, an object becoming clean, a brush starting), never per frame.
// - Main thread only.
#pragma once

#include "engine/Runtime.h"

class Paint3D_ObjectToBeWashed;
struct SprayChannels;

class WashableUiLink {
public:
    virtual ~WashableUiLink() = default;
    // Forwards to the progress readout's SetObjectToBeWashed (its stats panel).
    virtual void SetObjectToBeWashed(bool activatePanel, Paint3D_ObjectToBeWashed* targetObj) = 0;
    // Forwards to the in-game ad break's ShowAd.
    virtual void ShowInGameAd() = 0;

    static WashableUiLink* Find() { return rw::FindObjectOfType<WashableUiLink>(); }
};

class WashableLevelLink {
public:
    virtual ~WashableLevelLink() = default;
    // The current level scenario's table, or null when there is no current level.
    virtual const SprayChannels* CurrentSprayChannels() const = 0;

    static WashableLevelLink* Find() { return rw::FindObjectOfType<WashableLevelLink>(); }
};
