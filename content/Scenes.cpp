// Scene registry of the shipped game. Today it holds the empty start scene the
// headless runtime steps; the game's own scenes join it as they are built.
#include "content/Scenes.h"

#include "engine/GameObject.h"
#include "engine/SceneManager.h"

namespace content {

void RegisterScenes() {
    rw::SceneManager::Register("Empty", [](rw::Scene) { rw::GameObject::Create("Main Camera"); });
}

} // namespace content
