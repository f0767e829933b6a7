// MakeWashable: fits a grimy scene object with everything the washing needs, all
// switched off until the level's adapter says what the object is in this task.
#include "content/Place.h"

#include "content/WasherGuns.h"
#include "engine/Log.h"
#include "engine/MeshCollider.h"
#include "engine/MeshRenderer.h"
#include "game/core/PerformanceAdapter.h"
#include "game/washing/ChannelCounter_Optimized.h"
#include "game/washing/Paint3D_Activation.h"
#include "game/washing/Paint3D_AlphaChannelCounter.h"
#include "game/washing/Paint3D_ObjectToBeWashed.h"
#include "kits/paint/MaterialCloner.h"
#include "kits/paint/Paintable.h"
#include "kits/paint/PaintableTexture.h"

namespace content {

Paint3D_Activation* MakeWashable(rw::GameObject* go, const WashableSpec& spec) {
    auto* renderer = go ? go->GetComponent<rw::MeshRenderer>() : nullptr;
    if (!renderer || !renderer->mesh) {
        rw::Log::Error("MakeWashable: '" + spec.name + "' needs a MeshRenderer with a mesh (make it with Props::Solid)");
        return nullptr;
    }
    // The collider stays on whatever the task makes of the object: washed or not,
    // it is solid and the water splashes on it.
    auto* collider = go->AddComponent<rw::MeshCollider>();
    collider->SetSharedMesh(renderer->mesh);
    collider->SetStatic(true);
    collider->sharedMaterial = WasherSurface(spec.surface);

    go->AddComponent<rw::paint::MaterialCloner>();
    auto* perf = go->AddComponent<PerformanceAdapter>();
    perf->OnAwake = false;  // paint activation asks it, for the objects this task washes
    auto* paintable = go->AddComponent<rw::paint::Paintable>();
    auto* mask = go->AddComponent<rw::paint::PaintableTexture>();
    mask->width = spec.maskWidth;
    mask->height = spec.maskHeight;
    mask->grime.seed = spec.seed;
    mask->grime.coverage = spec.coverage;
    auto* pixels = go->AddComponent<ChannelCounter_Optimized>();
    auto* counter = go->AddComponent<Paint3D_AlphaChannelCounter>();
    auto* washable = go->AddComponent<Paint3D_ObjectToBeWashed>();
    washable->ObjectName = spec.name;
    washable->TargetWashPercentage = spec.target;
    // The mask keeps running (its Awake makes the dirt the player sees); the rest
    // waits for the adapter.
    paintable->activation = rw::paint::Paintable::ActivationMode::OnFirstUse;
    paintable->SetEnabled(false);
    pixels->SetEnabled(false);
    counter->SetEnabled(false);
    washable->SetEnabled(false);

    auto* activation = go->AddComponent<Paint3D_Activation>();
    activation->paintable = paintable;
    activation->pixelCounter = pixels;
    activation->performance = perf;
    activation->paintTexture = mask;
    activation->objToBeWashed = washable;
    activation->channelCounter = counter;
    return activation;
}

} // namespace content
