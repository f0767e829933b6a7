// The rinseworks executable: parses flags, makes the runtime, opens the window (or
// runs headless) and steps the frame loop.
//
// Start: --mode selects the mode in the save record (and saves it); the game services
// are made once; then --scene, or else the selected mode's gameplay scene for its
// saved progress, loads.
//
// Loops:
//   window     real frame times, paced to Application::EffectiveFrameRate(); on
//              software OpenGL the quality level starts at 0
//              ("Low"), which is what holds 60 Hz in the gameplay scenes there
//   --offscreen  the window on SDL's offscreen driver (no display): fixed 1/60 s
//              steps, unpaced, so captures are reproducible and CI is quick
//   --headless no window, no GL, no sound device: the null renderer, fixed 1/60 s
//              steps (paced only when running without --frames)
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <sys/stat.h>

#include <CLI/CLI.hpp>

#include "app/Autoplay.h"
#include "app/FrameBench.h"
#include "content/GameServices.h"
#include "content/Scenes.h"
#include "game/core/GameData.h"
#include "game/core/SceneHandler.h"
#include "kits/paint/TextureReader.h"
#include "kits/services/ServiceOptions.h"
#include "engine/DeviceInfo.h"
#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "engine/Renderer.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/UntrustedInput.h"
#include "sdl/GlRenderer.h"
#include "sdl/SdlAudio.h"
#include "sdl/SdlWindow.h"

namespace {

struct Options {
    bool headless = false;
    bool offscreen = false;
    bool fullScreen = false;
    int frames = -1;
    std::string scene;  // empty: the selected mode's gameplay scene
    std::string screenshot;
    std::string dataDir;
    uint32_t seed = 0;
    int memoryMB = -1;
    std::string internet;  // "on" / "off"
    std::string language;
    std::string appVersion;
    std::vector<std::string> noFormats;
    std::vector<std::string> serviceOptions;  // "path=value" onto the service stand-ins
    bool autoplay = false;
    float autoplaySeconds = 600.0f;
    bool autoplayVerbose = false;
    int levels = 1;
    bool autoplayDouble = false;
    std::string mode;  // "career" / "challenge"
    bool bench = false;
    std::string midwayShot;  // with --autoplay: the frame the level is first midwayPercent washed
    float midwayPercent = 50.0f;
};

rw::RenderTextureFormat ParseFormat(const std::string& s) {
    if (s == "ARGBHalf") return rw::RenderTextureFormat::ARGBHalf;
    if (s == "ARGB4444") return rw::RenderTextureFormat::ARGB4444;
    return rw::RenderTextureFormat::ARGB32;
}

// Flag values come from whoever started the game: a message that repeats one is one
// line of valid UTF-8, with control characters written as \xNN.
std::string OneLine(std::string_view text) {
    std::string out;
    for (char c : rw::untrusted::ToValidUtf8(text)) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// A value quoted for a message, cut short when long.
std::string Shown(std::string_view value) {
    constexpr std::size_t kLongest = 120;
    if (value.size() <= kLongest) return "\"" + OneLine(value) + "\"";
    return "\"" + OneLine(value.substr(0, kLongest)) + "...\"";
}

int Fail(const std::string& message, int code) {
    std::cerr << "rinseworks: " << OneLine(message) << "\n";
    return code;
}

// A whole number in plain decimal within [lo, hi]. Rewritten in canonical form because
// CLI11 would otherwise read "010" as octal and "0x10" as hex.
CLI::Validator WholeNumber(long long lo, long long hi) {
    return CLI::Validator(
        [lo, hi](std::string& v) -> std::string {
            long long n = 0;
            const char* end = v.data() + v.size();
            auto [stop, ec] = std::from_chars(v.data(), end, n);
            if (ec != std::errc() || stop != end || n < lo || n > hi)
                return "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " +
                       Shown(v);
            v = std::to_string(n);
            return {};
        },
        "");
}

// A finite decimal number within [lo, hi] (no hex, no inf or nan), so it also fits a float.
CLI::Validator Decimal(double lo, double hi) {
    return CLI::Validator(
        [lo, hi](std::string& v) -> std::string {
            double x = 0;
            const char* end = v.data() + v.size();
            auto [stop, ec] = std::from_chars(v.data(), end, x);
            if (ec != std::errc() || stop != end || !std::isfinite(x) || x < lo || x > hi) {
                char range[64];
                std::snprintf(range, sizeof range, "%g to %g", lo, hi);
                return std::string("expected a number from ") + range + ", got " + Shown(v);
            }
            return {};
        },
        "");
}

// Names of scenes, languages, versions and service options end up in saved JSON and
// in logs: only UTF-8 without control characters.
const CLI::Validator kText(
    [](std::string& v) -> std::string {
        bool ok = rw::untrusted::IsUtf8(v);
        for (char c : v) ok = ok && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
        return ok ? std::string() : "expected UTF-8 text without control characters, got " + Shown(v);
    },
    "");

// Paths are bytes and are taken as given; only something that exists and is of the
// wrong kind is refused (a pipe as the screenshot would block the write for ever).
std::string WrongKind(const std::string& path, bool wantFolder) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    if (wantFolder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) return {};
    return rw::untrusted::PathForLog(path) + " is " + rw::untrusted::DescribeFileType(st.st_mode) + ", not a " +
           (wantFolder ? "folder" : "file");
}

// Until the menus exist the game starts where the menu's play button would: the
// selected mode's gameplay scene for its saved progress. SceneHandler clamps odd
// counters to a real level; a mode scene without content yet falls back to the Sandbox.
std::string StartScene() {
    const GameData& data = DataBase<GameData>::Instance();
    const ModesData* mode = data.ActiveMode();
    const std::optional<AllScenes> scene = SceneHandler::ModeScene(data.SelectedMode, mode ? mode->LevelsCompleted : 0);
    if (scene && rw::SceneManager::HasBuilder(ToString(*scene))) return ToString(*scene);
    rw::Log::Warning(std::string("rinseworks: the scene of the selected mode ") +
                     (scene ? "\"" + std::string(ToString(*scene)) + "\" has no content yet" : "is not known") +
                     "; starting the Sandbox");
    return "Sandbox";
}

// The frame on screen now, as a PNG; false (and a line saying so) when it cannot be written.
bool WriteScreenshot(rw::sdl::GlRenderer& renderer, const std::string& path) {
    rw::FrameCapture shot;
    if (renderer.CaptureFrame(shot) && shot.WritePng(path)) return true;
    std::cerr << "rinseworks: could not write the screenshot " << rw::untrusted::PathForLog(path) << "\n";
    return false;
}

// --screenshot-midway: once, after the first frame the bot reads the level as at least
// `percent` washed. Reports whether it still waits for that frame.
class MidwayShot {
public:
    MidwayShot(std::string path, float percent) : m_path(std::move(path)), m_percent(percent) {}
    bool pending() const { return !m_path.empty() && !m_taken; }
    // After the bot's Tick; false when the capture failed.
    bool AfterFrame(const app::Autoplay& bot, rw::sdl::GlRenderer& renderer) {
        if (!pending() || bot.overallPercent() < m_percent) return true;
        m_taken = true;
        return WriteScreenshot(renderer, m_path);
    }

private:
    std::string m_path;
    float m_percent;
    bool m_taken = false;
};

} // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"Rinseworks - a first-person pressure-washing game"};
    app.set_version_flag("--version", std::string("rinseworks ") + RW_APP_VERSION);
    auto* headless = app.add_flag("--headless", o.headless, "Run without a window or sound device");
    app.add_flag("--offscreen", o.offscreen, "Render without a display (SDL's offscreen video driver)")
        ->excludes(headless);
    app.add_flag("--fullscreen", o.fullScreen, "Open the window full screen (F11 toggles)")->excludes(headless);
    app.add_option("--frames", o.frames, "Stop after N frames (0 to 2147483647)")
        ->transform(WholeNumber(0, INT_MAX));
    app.add_option("--scene", o.scene,
                   "Start in this registered scene (default: the selected mode's gameplay scene for its saved progress)")
        ->check(kText);
    app.add_option("--mode", o.mode, "Select this game mode in the save record and save it, as the menu does")
        ->check(CLI::IsMember({"career", "challenge"}));
    app.add_option("--screenshot", o.screenshot, "Write the last frame to this PNG file (needs a renderer)");
    app.add_option("--data-dir", o.dataDir, "Directory for saves and preferences");
    app.add_option("--seed", o.seed, "Seed of the random generator (0 to 4294967295)")
        ->transform(WholeNumber(0, UINT32_MAX));
    app.add_option("--memory-mb", o.memoryMB, "Pretend the device has this much memory (MB, 1 to 1048576)")
        ->transform(WholeNumber(1, 1 << 20));
    app.add_option("--internet", o.internet, "Pretend the internet is reachable or not")
        ->check(CLI::IsMember({"on", "off"}));
    app.add_option("--language", o.language, "Pretend the system language is this (e.g. German)")->check(kText);
    app.add_option("--app-version", o.appVersion, "Pretend the app has this version")->check(kText);
    app.add_option("--no-texture-format", o.noFormats, "Pretend a render-texture format is unsupported")
        ->check(CLI::IsMember({"ARGBHalf", "ARGB4444", "ARGB32"}));
    auto* autoplay = app.add_flag(
        "--autoplay", o.autoplay,
        "Let the bot play levels until --levels of them are complete (exit 0) or it gives up or one fails (exit 1)");
    app.add_option("--autoplay-seconds", o.autoplaySeconds,
                   "Game seconds the bot may take for each level before giving up (0.1 to 86400; default 600)")
        ->transform(Decimal(0.1, 86400));
    app.add_option("--levels", o.levels, "With --autoplay: levels to play one after another (1 to 1000; default 1)")
        ->transform(WholeNumber(1, 1000))
        ->needs(autoplay);
    app.add_flag("--autoplay-double", o.autoplayDouble,
                 "With --autoplay: take the doubled reward (a rewarded advert) at every level complete")
        ->needs(autoplay);
    app.add_option("--screenshot-midway", o.midwayShot,
                   "With --autoplay: also write the frame at which the level is first --midway-percent washed to this PNG")
        ->needs(autoplay);
    app.add_option("--midway-percent", o.midwayPercent,
                   "The washed percentage --screenshot-midway waits for (0 to 100; default 50)")
        ->transform(Decimal(0, 100));
    app.add_flag("--bench", o.bench, "Headless only: time every frame's step and count its allocations, and report")
        ->needs(headless);
    app.add_flag("--autoplay-verbose", o.autoplayVerbose, "Print what the bot is doing once a second");
    app.add_flag("--logs")->description("Print the engine log even when the in-game log switch (\"UseLogs\") is "
                                        "off, as a developer build does; also turns on the advertising stack's own log");
    app.add_option("--service", o.serviceOptions,
                   "Set a service stand-in option, e.g. network.interstitial.fillRate=0.5 (repeatable; "
                   "same names as services.json in the data directory)")
        ->check(kText);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        return Fail(std::string(e.what()) + " (see --help)", 2);
    }
    rw::Log::ForceConsoleOn(app.count("--logs") > 0);
    if (o.headless && !o.screenshot.empty())
        return Fail("--screenshot needs a renderer; use --offscreen instead of --headless", 2);
    if (!o.screenshot.empty()) {
        std::filesystem::path dir = std::filesystem::absolute(o.screenshot).parent_path();
        if (!std::filesystem::is_directory(dir))
            return Fail("--screenshot: the folder " + rw::untrusted::PathForLog(dir) + " does not exist", 2);
        if (std::string why = WrongKind(o.screenshot, false); !why.empty()) return Fail("--screenshot: " + why, 2);
    }
    if (!o.midwayShot.empty()) {
        if (o.headless) return Fail("--screenshot-midway needs a renderer; use --offscreen instead of --headless", 2);
        std::filesystem::path dir = std::filesystem::absolute(o.midwayShot).parent_path();
        if (!std::filesystem::is_directory(dir))
            return Fail("--screenshot-midway: the folder " + rw::untrusted::PathForLog(dir) + " does not exist", 2);
        if (std::string why = WrongKind(o.midwayShot, false); !why.empty()) return Fail("--screenshot-midway: " + why, 2);
    }
    if (!o.dataDir.empty()) {
        if (std::string why = WrongKind(o.dataDir, true); !why.empty()) return Fail("--data-dir: " + why, 2);
    }

    rw::RuntimeOptions ro;
    ro.dataDir = o.dataDir;
    ro.backgroundPrefsWrites = true;  // a save never stalls a frame on the disk
    ro.seed = o.seed;
    if (o.memoryMB > 0) ro.device.memoryMB = o.memoryMB;
    if (!o.internet.empty()) ro.device.internetReachable = o.internet == "on";
    if (!o.language.empty()) {
        auto lang = rw::LanguageFromName(o.language);
        if (!lang) return Fail("--language: unknown language " + Shown(o.language) + " (see --help)", 2);
        ro.device.language = *lang;
    }
    if (!o.appVersion.empty()) ro.device.appVersion = o.appVersion;
    for (const auto& f : o.noFormats) ro.device.formatSupport[ParseFormat(f)] = false;

    rw::Runtime runtime(ro);
    // Flags go on top of services.json, which the stand-ins read when they first start.
    for (const auto& assignment : o.serviceOptions) {
        std::string why;
        // The value is read as JSON; one nested without end would exhaust the stack.
        const auto eq = assignment.find('=');
        if (eq != std::string::npos && !rw::untrusted::JsonDepthWithin(std::string_view(assignment).substr(eq + 1)))
            return Fail("--service " + Shown(assignment) + ": nested deeper than " +
                            std::to_string(rw::untrusted::kMaxJsonDepth) + " levels",
                        2);
        if (!rw::services::ApplyOptionAssignment(assignment, &why))
            return Fail("--service " + Shown(assignment) + ": " + why, 2);
    }
    content::RegisterScenes();
    // Game scenes keep their build index before their content exists; only scenes
    // that can be built are offered. Checked before the save record is touched: a
    // refused command line leaves it as it was.
    if (!o.scene.empty() && !rw::SceneManager::HasBuilder(o.scene)) {
        std::string known;
        for (int i = 0; i < rw::SceneManager::sceneCountInBuildSettings(); ++i)
            if (rw::SceneManager::HasBuilder(i))
                known += (known.empty() ? "" : ", ") + rw::SceneManager::GetSceneNameByBuildIndex(i);
        const bool reserved = rw::SceneManager::GetBuildIndexByName(o.scene) >= 0;
        return Fail("--scene: " + (reserved ? "the scene " + Shown(o.scene) + " has no content yet"
                                            : "no scene named " + Shown(o.scene)) +
                        " (there are: " + known + ")",
                    2);
    }
    // The mode before the scene, which follows from it.
    if (!o.mode.empty()) {
        DataBase<GameData>::Instance().SelectedMode = o.mode == "career" ? GameModes::Career : GameModes::Challenge;
        DataBase<GameData>::Save();
    }
    if (o.scene.empty()) o.scene = StartScene();

    const float fixedStep = 1.0f / 60.0f;
    std::unique_ptr<app::Autoplay> bot;
    if (o.autoplay) {
        app::AutoplayOptions ao;
        ao.timeLimit = o.autoplaySeconds;
        ao.verbose = o.autoplayVerbose;
        ao.levels = o.levels;
        ao.doubleReward = o.autoplayDouble;
        bot = std::make_unique<app::Autoplay>(ao);
    }
    auto keepGoing = [&](int frame) { return (o.frames < 0 || frame < o.frames) && !runtime.QuitRequested(); };

    if (o.headless) {
        rw::NullRenderer renderer;
        runtime.SetRenderCallback([&] { renderer.RenderFrame(); });
        // Same seed, same run: read-backs arrive a fixed frame after their request
        // instead of whenever the worker thread happens to finish.
        rw::paint::TextureReader::SetDeliveryFrames(1);
        content::StartGameServices();
        rw::SceneManager::LoadScene(o.scene);
        rw::FramePacer pacer;
        int code = 0;
        // Three seconds of warm-up: the dirt masks are made and first counted then.
        std::optional<app::FrameBench> bench;
        if (o.bench) bench.emplace(180);
        for (int frame = 0; keepGoing(frame); ++frame) {
            if (bench) bench->Begin();
            runtime.Step(fixedStep);
            if (bench) bench->End();
            if (bot && bot->Tick()) {
                code = bot->exitCode();
                break;
            }
            // The bot plays as fast as the machine goes; a person watches in real time.
            if (o.frames < 0 && !bot) pacer.Wait(rw::Application::EffectiveFrameRate());
        }
        if (bot && !bot->finished()) code = 1;  // stopped by --frames before the objective
        if (bench) std::cout << bench->Report() << std::endl;
        runtime.SetRenderCallback(nullptr);
        rw::Log::Info("rinseworks: ran " + std::to_string(rw::Time::frameCount()) + " frames of \"" + o.scene + "\" headless");
        return code;
    }

    if (o.offscreen) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        rw::paint::TextureReader::SetDeliveryFrames(1);  // fixed steps: reproducible captures
    } else {
        // Only a player at a real window may have the browser or network settings opened.
        auto so = rw::services::CurrentOptions();
        so.device.allowExternalLaunch = true;
        rw::services::ApplyOptions(so);
    }
    rw::sdl::WindowOptions wo;
    wo.fullScreen = o.fullScreen;
    auto window = rw::sdl::SdlWindow::Create(wo);
    if (!window) return Fail("cannot open a window (see the log above); try --offscreen or --headless", 1);
    auto renderer = rw::sdl::GlRenderer::Create();
    if (!renderer) return Fail("cannot render with this OpenGL context; try --headless", 1);
    if (int hz = window->refreshRate(); hz > 0) rw::Application::SetPlatformDefaultFrameRate(hz);
    rw::Log::Info("rinseworks: rendering with " + renderer->rendererName());
    // The device profile picks its quality level as the services start; without a GPU
    // the gameplay scenes hold 60 frames per second only at the lowest level
    // (full-resolution shading alone costs 22-30 ms a frame there; see bench_RenderBench).
    content::StartGameServices();
    if (renderer->isSoftware() && rw::QualitySettings::GetQualityLevel() > 0) {
        rw::QualitySettings::SetQualityLevel(0);
        rw::Log::Info("rinseworks: software OpenGL; quality level 0 (\"Low\") to keep 60 frames per second");
    }
    rw::sdl::StartAudioDevice();

    runtime.SetRenderCallback([&] {
        renderer->SetDrawableSize(window->drawableWidth(), window->drawableHeight());
        renderer->RenderFrame();
        window->Swap();
    });
    rw::SceneManager::LoadScene(o.scene);

    using clock = std::chrono::steady_clock;
    rw::FramePacer pacer;
    auto last = clock::now();
    MidwayShot midway(o.midwayShot, o.midwayPercent);
    bool shotsWritten = true;
    for (int frame = 0; keepGoing(frame); ++frame) {
        window->PumpEvents();
        if (runtime.QuitRequested()) break;
        if (o.offscreen) {
            runtime.Step(fixedStep);
        } else {
            auto now = clock::now();
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            runtime.Step(frame == 0 ? fixedStep : dt);
            pacer.Wait(rw::Application::EffectiveFrameRate());
        }
        const bool botDone = bot && bot->Tick();
        if (bot) shotsWritten = midway.AfterFrame(*bot, *renderer) && shotsWritten;
        if (botDone) break;
    }

    int code = bot ? (bot->finished() ? bot->exitCode() : 1) : 0;
    if (!shotsWritten) code = 1;
    if (midway.pending()) {
        std::cerr << "rinseworks: --screenshot-midway: the level never reached " << o.midwayPercent << " % washed\n";
        code = 1;
    }
    if (!o.screenshot.empty() && !WriteScreenshot(*renderer, o.screenshot)) code = 1;
    runtime.SetRenderCallback(nullptr);
    rw::sdl::StopAudioDevice();
    rw::Log::Info("rinseworks: ran " + std::to_string(rw::Time::frameCount()) + " frames of \"" + o.scene + "\"");
    return code;
}
