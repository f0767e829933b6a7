// Paint3D_HitParticleFade: on a water particle effect with the painting kit's particle
// paint-hit component and sphere brush, lets the brush's strength follow how hard the
// latest particle hit (close, fast water cleans more than spent spray).
//
// Contract: Start sets its own enabled state to shouldFade and looks up paintHit and
// paintSphere on its object (unless set). Every LateUpdate copies paintHit's latest
// pressure into hitPressure and into paintSphere's opacity.
#pragma once

#include "engine/Behaviour.h"
#include "kits/paint/ParticlePaintHit.h"
#include "kits/paint/SphereBrush.h"

class Paint3D_HitParticleFade : public rw::Behaviour {
public:
    rw::Ref<rw::paint::ParticlePaintHit> paintHit;
    rw::Ref<rw::paint::SphereBrush> paintSphere;
    bool shouldFade = true;
    float hitPressure = 0.0f;

    void Start() override;
    void LateUpdate() override;
};
