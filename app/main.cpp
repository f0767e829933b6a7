// The rinseworks executable: parses flags, makes the runtime and steps the frame loop.
#include <cstdio>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "content/Scenes.h"
#include "engine/DeviceInfo.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

namespace {

struct Options {
    bool headless = false;
    int frames = -1;
    std::string scene = "Empty";
    std::string dataDir;
    uint32_t seed = 0;
    int memoryMB = -1;
    std::string internet;  // "on" / "off"
    std::string language;
    std::string appVersion;
    std::vector<std::string> noFormats;
};

rw::RenderTextureFormat ParseFormat(const std::string& s) {
    if (s == "ARGBHalf") return rw::RenderTextureFormat::ARGBHalf;
    if (s == "ARGB4444") return rw::RenderTextureFormat::ARGB4444;
    return rw::RenderTextureFormat::ARGB32;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"Rinseworks - a first-person pressure-washing game"};
    app.set_version_flag("--version", std::string("rinseworks ") + RW_APP_VERSION);
    app.add_flag("--headless", o.headless, "Run without a window or sound device");
    app.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    app.add_option("--scene", o.scene, "Start in this registered scene");
    app.add_option("--data-dir", o.dataDir, "Directory for saves and preferences");
    app.add_option("--seed", o.seed, "Seed of the random generator");
    app.add_option("--memory-mb", o.memoryMB, "Pretend the device has this much memory (MB)")
        ->check(CLI::PositiveNumber);
    app.add_option("--internet", o.internet, "Pretend the internet is reachable or not")
        ->check(CLI::IsMember({"on", "off"}));
    app.add_option("--language", o.language, "Pretend the system language is this (e.g. German)");
    app.add_option("--app-version", o.appVersion, "Pretend the app has this version");
    app.add_option("--no-texture-format", o.noFormats, "Pretend a render-texture format is unsupported")
        ->check(CLI::IsMember({"ARGBHalf", "ARGB4444", "ARGB32"}));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        std::cerr << "rinseworks: " << e.what() << " (see --help)\n";
        return 2;
    }

    rw::RuntimeOptions ro;
    ro.dataDir = o.dataDir;
    ro.seed = o.seed;
    if (o.memoryMB > 0) ro.device.memoryMB = o.memoryMB;
    if (!o.internet.empty()) ro.device.internetReachable = o.internet == "on";
    if (!o.language.empty()) {
        auto lang = rw::LanguageFromName(o.language);
        if (!lang) {
            std::cerr << "rinseworks: --language: unknown language \"" << o.language << "\" (see --help)\n";
            return 2;
        }
        ro.device.language = *lang;
    }
    if (!o.appVersion.empty()) ro.device.appVersion = o.appVersion;
    for (const auto& f : o.noFormats) ro.device.formatSupport[ParseFormat(f)] = false;

    rw::Runtime runtime(ro);
    content::RegisterScenes();
    if (rw::SceneManager::GetBuildIndexByName(o.scene) < 0) {
        std::cerr << "rinseworks: --scene: no scene named \"" << o.scene << "\"\n";
        return 2;
    }
    rw::SceneManager::LoadScene(o.scene);

    // Until the window arrives every run is headless: fixed 60 Hz steps, paced only
    // when running without a frame limit so it does not spin a core forever.
    rw::FramePacer pacer;
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; (o.frames < 0 || frame < o.frames) && !runtime.QuitRequested(); ++frame) {
        runtime.Step(dt);
        if (o.frames < 0) pacer.Wait(rw::Application::EffectiveFrameRate());
    }
    rw::Log::Info("rinseworks: ran " + std::to_string(rw::Time::frameCount()) + " frames of \"" + o.scene + "\"");
    return 0;
}
