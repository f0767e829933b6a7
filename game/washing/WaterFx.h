// WaterFx: one water particle effect of a gun and how it stops when the water goes
// off (let the drops already in the air land, or clear them at once).
#pragma once

#include "engine/Object.h"
#include "engine/ParticleSystem.h"

struct WaterFx {
    rw::Ref<rw::ParticleSystem> FX;
    rw::ParticleSystemStopBehavior StopBehavior = rw::ParticleSystemStopBehavior::StopEmitting;
};
