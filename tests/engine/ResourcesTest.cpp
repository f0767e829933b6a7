// Resources by path, device information with overrides, layers and quality levels.
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "engine/AudioClip.h"
#include "engine/DeviceInfo.h"
#include "engine/Layers.h"
#include "engine/QualitySettings.h"
#include "engine/Resources.h"
#include "engine/UntrustedInput.h"
#include "support/Headless.h"

using namespace rw;

namespace {

// Checks path-based asset loading against real files, then the tables for device information,
// layers and quality levels. The fixture points the process-wide asset roots at a throwaway
// directory and empties the cache around every test. Its tests put files there, load them by a
// path without extension, and judge the result by the returned object, the failed mark and the
// captured log. The tests without the fixture work on shared state directly, so the ones that
// change it clean up after themselves.
class ResourcesTest : public rwtest::HeadlessTest {
protected:
    // The current roots are read before they are replaced, or TearDown would have nothing to put
    // back. The random suffix keeps test processes running side by side out of each other's
    // directory.
    void SetUp() override {
        HeadlessTest::SetUp();
        saved = Resources::AssetRoots();
        root = std::filesystem::temp_directory_path() / ("rw-res-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root / "Data");
        Resources::SetAssetRoots({root});
        // Several tests use the same path, such as Data/Guns, so an object cached by an earlier
        // one must not answer here.
        Resources::ClearCache();
    }
    // Undoes SetUp in reverse: the roots stop pointing at the directory and the cache is emptied
    // before the files go, and the base fixture closes last.
    void TearDown() override {
        Resources::SetAssetRoots(saved);
        Resources::ClearCache();
        std::filesystem::remove_all(root);
        HeadlessTest::TearDown();
    }
    // rel includes the extension and its directory must exist, because ofstream creates files but
    // no directories. The temporary stream closes at the end of the statement, so the text is on
    // disk before the next load.
    void Write(const std::string& rel, const std::string& text) {
        std::ofstream(root / rel, std::ios::binary) << text;
    }
    std::vector<std::filesystem::path> saved;
    std::filesystem::path root;
};

TEST_F(ResourcesTest, JsonAssetsLoadOnceKeepMemberOrderAndFailCleanly) {
    Write("Data/Guns.json", R"({"zeta":1,"alpha":2})");
    auto a = Resources::Load<JsonAsset>("Data/Guns");
    ASSERT_TRUE(a);
    // A map sorted by key would put alpha first, so zeta in front proves the file's order
    // survived.
    EXPECT_EQ(a->json().begin().key(), "zeta") << "member order is kept";
    EXPECT_EQ(Resources::Load<JsonAsset>("Data/Guns"), a) << "the same object until the cache is cleared";

    EXPECT_EQ(Resources::Load<JsonAsset>("Data/Missing"), nullptr);
    EXPECT_TRUE(Resources::HasFailed("Data/Missing"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Data/Missing\""));

    // The text stops after the colon, so the file exists and opens but can't be parsed.
    Write("Data/Broken.json", R"({"zeta":)");
    EXPECT_EQ(Resources::Load<JsonAsset>("Data/Broken"), nullptr);
    EXPECT_TRUE(Resources::HasFailed("Data/Broken"));
}

// Deep nesting, a pipe (no writer: a blocking open waits for ever), a directory and a
// device in an asset's place: each load fails at once with one warning saying what.
TEST_F(ResourcesTest, AssetsThatAreNotPlainFilesOrNestTooDeepFailWithOneWarning) {
    // Every bracket is closed, so the text is valid JSON and depth is the only ground for refusing
    // it.
    Write("Data/Deep.json", std::string(100000, '[') + std::string(100000, ']'));
    // Here the depth sits below an object member, which shows that nesting counts wherever it
    // starts.
    Write("Data/DeepObject.json", "{\"a\":" + std::string(50000, '[') + std::string(50000, ']') + "}");
    // Both pipes answer to the path Data/Pipe; the type asked for decides whether the .json or the
    // .png is tried.
    ASSERT_EQ(::mkfifo((root / "Data/Pipe.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((root / "Data/Pipe.png").c_str(), 0600), 0);
    std::filesystem::create_directory(root / "Data/Folder.json");
    // The expected message names a character device, so the check must look through the link at
    // its target.
    std::filesystem::create_symlink("/dev/zero", root / "Data/Zero.png");
    struct Case {
        const char* path;
        bool json;
        const char* says;
    } cases[] = {
        {"Data/Deep", true, "Deep.json' is nested too deeply"},
        {"Data/DeepObject", true, "DeepObject.json' is nested too deeply"},
        {"Data/Pipe", true, "Pipe.json' is a named pipe, not a file"},
        {"Data/Folder", true, "Folder.json' is a directory, not a file"},
        {"Data/Pipe", false, "Pipe.png' is a named pipe, not a file"},
        {"Data/Zero", false, "Zero.png' is a character device, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Emptied for each case, so that the count of one below covers this load alone.
        log.Clear();
        if (c.json) EXPECT_EQ(Resources::Load<JsonAsset>(c.path), nullptr);
        else EXPECT_EQ(Resources::Load<Texture2D>(c.path), nullptr);
        EXPECT_TRUE(Resources::HasFailed(c.path));
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.says));
    }

    // A plain file in a later root still wins over a pipe in an earlier one.
    const auto second = root / "second";
    // The second root lies inside the first but has its own Data directory, so Data/Pipe under the
    // first root still means the pipe.
    std::filesystem::create_directories(second / "Data");
    std::ofstream(second / "Data/Pipe.json") << R"({"ok":true})";
    Resources::SetAssetRoots({root, second});
    // Data/Pipe already failed above under the old roots; that outcome must not decide this load.
    Resources::ClearCache();
    auto fromSecond = Resources::Load<JsonAsset>("Data/Pipe");
    ASSERT_TRUE(fromSecond);
    EXPECT_EQ(fromSecond->json()["ok"], true);
}

// The readers behind textures and sounds never block on a pipe either.
TEST_F(ResourcesTest, TextureAndSoundReadersRefuseAPipeAtOnce) {
    // These files sit outside Data because both readers take a full file path and don't search the
    // asset roots.
    ASSERT_EQ(::mkfifo((root / "pipe.png").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((root / "pipe.wav").c_str(), 0600), 0);
    EXPECT_FALSE(Texture2D::FromFile(root / "pipe.png").has_value());
    EXPECT_EQ(AudioClip::LoadWav(root / "pipe.wav"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "pipe.wav': a named pipe, not a file"));
    // /dev/zero never reports an end of file, so a reader that went on to the end would never
    // return.
    EXPECT_EQ(AudioClip::LoadWav("/dev/zero"), nullptr) << "a device is not read without end";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "a character device, not a file"));
}

TEST_F(ResourcesTest, RegisteredObjectsWinAndTexturesLoadFromPng) {
    Write("Data/Guns.json", R"({"from":"file"})");
    auto made = std::make_shared<JsonAsset>("Data/Guns", "{}", nlohmann::ordered_json::object());
    // The path now has both a file and a registered object. The object wins while registered, and
    // after Unregister the same path gives a different object, built from the file.
    Resources::Register("Data/Guns", made);
    EXPECT_EQ(Resources::Load<JsonAsset>("Data/Guns"), made);
    Resources::Unregister("Data/Guns");
    EXPECT_NE(Resources::Load<JsonAsset>("Data/Guns"), made);

    // A 2x2 PNG: bottom row red/green, top row blue/white (PNG files are top row first).
    const unsigned char px[] = {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255};
    // The stride of 8 is two pixels of four bytes. The first 8 bytes, blue and white, become the
    // top row of the file, so GetPixel(0, 0) must find the red that starts the second row.
    ASSERT_TRUE(stbi_write_png((root / "Data/Tiny.png").c_str(), 2, 2, 4, px, 8));
    auto tex = Resources::Load<Texture2D>("Data/Tiny");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 2);
    EXPECT_EQ(tex->GetPixel(0, 0), (Color32{255, 0, 0, 255})) << "row 0 is the bottom row";
    EXPECT_EQ(tex->GetPixel(0, 1), (Color32{0, 0, 255, 255}));

    auto variants = std::make_shared<ShaderVariantCollection>("GamePlay", std::vector<std::string>{"DECAL"});
    Resources::Register("ShaderVarient/GamePlay", variants);
    auto loaded = Resources::Load<ShaderVariantCollection>("ShaderVarient/GamePlay");
    ASSERT_TRUE(loaded);
    // Warmed through the loaded pointer and checked through the registered one, which only agree
    // if Load hands out the same object.
    loaded->WarmUp();
    EXPECT_TRUE(variants->isWarmedUp());
    Resources::Unregister("ShaderVarient/GamePlay");
}

TEST(DeviceInfoTest, OverridesWinOverTheMachine) {
    DeviceInfo& d = DeviceInfo::Current();
    // Current() returns a reference to shared state, so the overrides are copied here and put back
    // on the last line. The checks between are EXPECTs, because a failed ASSERT would return
    // before the restore.
    DeviceOverrides saved = d.overrides;
    d.overrides = {};
    EXPECT_GT(d.SystemMemoryMB(), 0);
    d.overrides.memoryMB = 1900;
    d.overrides.internetReachable = false;
    d.overrides.language = SystemLanguage::German;
    d.overrides.appVersion = "9.9.9";
    // Only ARGBHalf gets an entry; ARGB32 has none and must still be reported as supported.
    d.overrides.formatSupport[RenderTextureFormat::ARGBHalf] = false;
    EXPECT_EQ(SystemInfo::systemMemorySize(), 1900);
    EXPECT_EQ(d.InternetReachability(), NetworkReachability::NotReachable);
    EXPECT_EQ(d.Language(), SystemLanguage::German);
    EXPECT_EQ(d.AppVersion(), "9.9.9");
    EXPECT_FALSE(SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::ARGBHalf));
    EXPECT_TRUE(SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::ARGB32));
    d.overrides = saved;
}

TEST(DeviceInfoTest, LocalesMapToLanguages) {
    // The cases cover a locale with and without an encoding suffix, a Norwegian variant that isn't
    // spelled "no", and input that matches no language.
    struct Case {
        const char* locale;
        SystemLanguage language;
    } cases[] = {{"de_DE.UTF-8", SystemLanguage::German}, {"en_GB", SystemLanguage::English},
                 {"pt_BR.UTF-8", SystemLanguage::Portuguese}, {"nn_NO", SystemLanguage::Norwegian},
                 {"xx_YY", SystemLanguage::Unknown}, {"", SystemLanguage::Unknown}};
    for (const auto& c : cases) EXPECT_EQ(LanguageFromLocale(c.locale), c.language) << c.locale;
    EXPECT_EQ(LanguageFromName("French"), SystemLanguage::French);
    // An unknown name gives an empty optional, where an unknown locale gives
    // SystemLanguage::Unknown.
    EXPECT_FALSE(LanguageFromName("Klingon").has_value());
}

TEST(LayersTest, TheProjectTableHasTheGameLayers) {
    EXPECT_EQ(LayerMask::NameToLayer("Environment"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("Washable"), 9);
    EXPECT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);
    // A mask has one bit for each layer number: layers 0 and 9 give 1 + 512 = 513. The -1 of an
    // unknown name is therefore no valid shift.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Washable"}), (1u << 0) | (1u << 9));
    EXPECT_EQ(LayerMask::LayerToName(8), "Environment");
}

TEST(QualityTest, LevelsAreClampedAndAnnounced) {
    // No level is -1, so reading 1 later proves that the listener ran.
    int announced = -1;
    ListenerId id = QualitySettings::levelChanged().AddListener([&](int l) { announced = l; });
    QualitySettings::SetQualityLevel(1);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(announced, 1);
    QualitySettings::SetQualityLevel(9);
    // Level 9 is past the end and becomes the highest index, count() - 1.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), QualitySettings::count() - 1);
    // The listener writes to a local of this test, so it has to be removed before the test
    // returns.
    QualitySettings::levelChanged().RemoveListener(id);
    QualitySettings::SetQualityLevel(2);
}

} // namespace
