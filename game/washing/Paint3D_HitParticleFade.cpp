// Paint3D_HitParticleFade: brush opacity follows particle pressure.
#include "game/washing/Paint3D_HitParticleFade.h"

#include "engine/GameObject.h"

// Feeds the pressure of the latest particle hit into the sphere brush's opacity every late update,
// unless Start has disabled the component because shouldFade is false.
void Paint3D_HitParticleFade::Start() {
    SetEnabled(shouldFade);
    if (!paintHit) paintHit = GetComponent<rw::paint::ParticlePaintHit>();
    if (!paintSphere) paintSphere = GetComponent<rw::paint::SphereBrush>();
}

void Paint3D_HitParticleFade::LateUpdate() {
    if (!paintHit || !paintSphere) return;
    hitPressure = paintHit->pressure();
    paintSphere->opacity = hitPressure;
}
