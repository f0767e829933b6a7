// Every registered scene runs headless for a few hundred frames without an error in
// the log.
#include <string>

#include <gtest/gtest.h>

#include "content/Scenes.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "support/Headless.h"

namespace {

class SmokeTest : public rwtest::HeadlessTest {};

TEST_F(SmokeTest, EveryRegisteredSceneRunsCleanly) {
    content::RegisterScenes();
    const int count = rw::SceneManager::sceneCountInBuildSettings();
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        const std::string name = rw::SceneManager::GetSceneNameByBuildIndex(i);
        SCOPED_TRACE(name);
        log.Clear();
        rw::SceneManager::LoadScene(name);
        Step(300);
        EXPECT_EQ(rw::SceneManager::GetActiveScene().name(), name);
        for (const auto& r : log.Records())
            EXPECT_LT(r.level, rw::LogLevel::Error) << r.text;
    }
}

} // namespace
