// DynamicSound: one row of a gun's surface-sound table: the physics material of a
// surface and the volume and pitch the water-on-surface loop glides to on it.
#pragma once

#include <memory>

#include "engine/PhysicsMaterial.h"

struct DynamicSound {
    std::shared_ptr<rw::PhysicsMaterial> MatType;
    float Volume = 1.0f;
    float Pitch = 1.0f;
};
