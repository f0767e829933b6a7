// TestScript: pins the application's target frame rate, every frame, so nothing else
// in the scene can change it behind the game's back.
//
// Usage: scene->AddComponent<TestScript>()->frameRate = 30;
#pragma once

#include "engine/Behaviour.h"

class TestScript : public rw::Behaviour {
public:
    int frameRate = 60;

    void Update() override;
};
