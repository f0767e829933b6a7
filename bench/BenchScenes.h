// The scenes a benchmark was asked for that can be loaded, in the order asked; every
// other name is skipped with a line saying why.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "game/washing/ChannelCounter_Optimized.h"

namespace bench {

inline std::vector<std::string> LoadableScenes(const std::vector<std::string>& asked) {
    std::vector<std::string> scenes;
    for (const std::string& name : asked) {
        if (rw::SceneManager::HasBuilder(name)) {
            scenes.push_back(name);
            continue;
        }
        const bool reserved = rw::SceneManager::GetBuildIndexByName(name) >= 0;
        std::printf("skipping %s: %s\n", name.c_str(), reserved ? "it has no content yet" : "no scene of that name");
    }
    return scenes;
}

// Every enabled dirt counter of the loaded scenes has its first count (and there is
// one): the scene is interactive.
inline bool Interactive() {
    bool any = false;
    for (ChannelCounter_Optimized* c : rw::FindObjectsOfType<ChannelCounter_Optimized>()) {
        if (!c->isActiveAndEnabled()) continue;
        any = true;
        if (!c->isInitialized) return false;
    }
    return any;
}

} // namespace bench
