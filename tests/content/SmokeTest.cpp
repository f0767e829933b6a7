// Every registered scene runs headless for a few hundred frames without an error in
// the log; build indices are the AllScenes numbers, development scenes after them.
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "content/Scenes.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "game/core/AllScenes.h"
#include "support/Headless.h"

namespace {

class SmokeTest : public rwtest::HeadlessTest {};

TEST_F(SmokeTest, EveryRegisteredSceneRunsCleanly) {
    content::RegisterScenes();
    const int count = rw::SceneManager::sceneCountInBuildSettings();
    int built = 0;
    for (int i = 0; i < count; ++i) {
        if (!rw::SceneManager::HasBuilder(i)) continue;  // reserved: no content yet
        ++built;
        const std::string name = rw::SceneManager::GetSceneNameByBuildIndex(i);
        SCOPED_TRACE(name);
        log.Clear();
        rw::SceneManager::LoadScene(name);
        Step(300);
        EXPECT_EQ(rw::SceneManager::GetActiveScene().name(), name);
        for (const auto& r : log.Records())
            EXPECT_LT(r.level, rw::LogLevel::Error) << r.text;
    }
    EXPECT_GE(built, 4);
}

TEST_F(SmokeTest, BuildIndicesAreTheAllScenesNumbersThenTheDevelopmentScenes) {
    content::RegisterScenes();
    for (int32_t i = 0; i < kAllScenesCount; ++i) {
        const char* name = ToString(static_cast<AllScenes>(i));
        EXPECT_EQ(rw::SceneManager::GetSceneNameByBuildIndex(i), name);
        EXPECT_EQ(rw::SceneManager::GetBuildIndexByName(name), i);
    }
    std::vector<std::string> development;
    for (int i = kAllScenesCount; i < rw::SceneManager::sceneCountInBuildSettings(); ++i)
        development.push_back(rw::SceneManager::GetSceneNameByBuildIndex(i));
    EXPECT_THAT(development, ::testing::ElementsAre("Sandbox", "WashYard", "AdsLab", "Empty", "CanvasLab",
                                                    "Place_Driveway", "Place_BackYard", "Place_ShopFront",
                                                    "Place_BusDepot", "Place_HouseFront", "Place_Jetty"));

    content::RegisterScenes();  // again on the same runtime: nothing moves
    EXPECT_EQ(rw::SceneManager::GetBuildIndexByName("Empty"), kAllScenesCount + 3);
    EXPECT_FALSE(log.Contains(rw::LogLevel::Error, "instead of"));
}

TEST_F(SmokeTest, LoadingByAllScenesNumberReachesThatScene) {
    content::RegisterScenes();
    rw::SceneManager::LoadScene("Empty");
    // A game scene without content is refused by its number and the current one stays.
    rw::SceneManager::LoadScene(static_cast<int>(AllScenes::Splash));
    EXPECT_TRUE(log.Contains(rw::LogLevel::Error, "'Splash' (build index 0)"));
    EXPECT_EQ(rw::SceneManager::GetActiveScene().name(), "Empty");

    // Once a builder is registered under the name, the number reaches it.
    for (AllScenes scene : {AllScenes::Splash, AllScenes::MainMenu, AllScenes::GamePlay_Challenge_2}) {
        rw::SceneManager::Register(ToString(scene), [](rw::Scene) { rw::GameObject::Create("Root"); });
        rw::SceneManager::LoadScene(static_cast<int>(scene));
        EXPECT_EQ(rw::SceneManager::GetActiveScene().name(), ToString(scene));
        EXPECT_EQ(rw::SceneManager::GetActiveScene().buildIndex(), static_cast<int>(scene));
    }
}

} // namespace
