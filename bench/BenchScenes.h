// The scenes a benchmark was asked for that can be loaded, in the order asked; every
// other name is skipped with a line saying why.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/SceneManager.h"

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

} // namespace bench
