// Paint3D_Activation: a level's washable object becomes something to wash or scenery.
#include "game/washing/Paint3D_Activation.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MeshRenderer.h"
#include "engine/Object.h"
#include "game/core/GameConstants.h"

namespace {

// A reference that is already set wins, so a scene may point it at a component elsewhere; only an
// empty one is looked up on go.
template <class T>
void Fill(rw::Ref<T>& ref, rw::GameObject* go) {
    if (!ref) ref = go->GetComponent<T>();
}

// A missing component is skipped, so an object may carry just some of the washing parts.
template <class T>
void Switch(const rw::Ref<T>& ref, bool enabled) {
    if (T* c = ref.Get()) c->SetEnabled(enabled);
}

} // namespace

void Paint3D_Activation::Awake() {
    rw::GameObject* go = gameObject();
    Fill(paintable, go);
    Fill(pixelCounter, go);
    Fill(performance, go);
    Fill(paintTexture, go);
    Fill(objToBeWashed, go);
    Fill(channelCounter, go);
}

// Acts on the objStatus held at the moment of the call, so the status has to be set first, and
// Awake must have filled the references or the parts left unset are passed over.
void Paint3D_Activation::ActivateObject() {
    auto switchAll = [this](bool on) {
        Switch(channelCounter, on);
        Switch(objToBeWashed, on);
        Switch(paintable, on);
        Switch(pixelCounter, on);
        Switch(paintTexture, on);
    };
    auto toScenery = [&] {
        gameObject()->SetLayer(GameConstants::Layer_Env());
        switchAll(false);
        // Only this component is destroyed; the other four stay on the object, disabled.
        if (Paint3D_ObjectToBeWashed* w = objToBeWashed.Get()) rw::Object::Destroy(w);
    };
    switch (objStatus) {
        case WashableStatus::NeedsToBeWashed:
            if (performance) performance->Optimize();
            // The activation mode and mask format are written before switchAll(true), so they are
            // in place when the paint components are enabled.
            if (paintable) paintable->activation = rw::paint::Paintable::ActivationMode::OnStart;
            if (paintTexture) paintTexture->SetFormat(GameConstants::RTFormat());
            gameObject()->SetLayer(GameConstants::Layer_Washable());
            switchAll(true);
            break;
        case WashableStatus::RemainsDirty:
            if (paintable) paintable->activation = rw::paint::Paintable::ActivationMode::OnFirstUse;
            toScenery();
            break;
        case WashableStatus::IsClean: {
            if (paintable) paintable->activation = rw::paint::Paintable::ActivationMode::OnFirstUse;
            auto* renderer = GetComponent<rw::MeshRenderer>();
            rw::Material* material = renderer ? renderer->material() : nullptr;
            // The material is checked before toScenery, so on failure the layer and the enabled
            // states stay as they were; the paintable's change to OnFirstUse has already been made
            // and remains.
            if (!material) {
                // The other steps are skipped: the object keeps its washing parts.
                rw::Log::Error("Paint3D_Activation: '" + gameObject()->name() +
                               "' has no renderer, so its dirt cannot be hidden; give it a MeshRenderer");
                return;
            }
            // This keyword draws the dirt, so turning it off is what makes the object look clean.
            material->DisableKeyword(GameConstants::ShaderKeyword_Decal);
            toScenery();
            break;
        }
    }
}
