// What the game may ask about the device: memory, render-texture formats, internet
// reachability, language and app version. Values come from this machine and can be
// overridden (the app's flags), so every memory profile and offline path can be run.
//
// Usage:
//   int mb = rw::SystemInfo::systemMemorySize();
//   if (rw::Application::internetReachability() == rw::NetworkReachability::NotReachable) ...
//   rw::DeviceInfo::Current().overrides.memoryMB = 2048;   // in a test
//
// Contract: main thread. Each query reads the override first; without one it asks the
// machine (memory from /proc/meminfo, reachability from the kernel's routing table,
// language from LANG/LC_ALL, formats from the renderer's answer, or "supported" when
// no renderer has answered). FormatQueryCount counts format queries (tests use it to
// check that a choice is made once).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace rw {

enum class RenderTextureFormat : int32_t {
    ARGB32 = 0,
    Depth = 1,
    ARGBHalf = 2,
    ARGB4444 = 5,
    R16 = 28,
};

enum class NetworkReachability : int32_t {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

enum class SystemLanguage : int32_t {
    Arabic, Chinese, Czech, Danish, Dutch, English, Finnish, French, German, Greek,
    Hebrew, Hungarian, Indonesian, Italian, Japanese, Korean, Norwegian, Polish,
    Portuguese, Romanian, Russian, Spanish, Swedish, Thai, Turkish, Ukrainian,
    Vietnamese, Unknown,
};

const char* ToString(SystemLanguage language);
// "de_DE.UTF-8" -> German; an empty or unknown code -> Unknown.
SystemLanguage LanguageFromLocale(const std::string& locale);
// "English" -> English (for the --language flag); unknown -> std::nullopt.
std::optional<SystemLanguage> LanguageFromName(const std::string& name);

struct DeviceOverrides {
    std::optional<int> memoryMB;
    std::optional<bool> internetReachable;
    std::optional<SystemLanguage> language;
    std::optional<std::string> appVersion;
    std::map<RenderTextureFormat, bool> formatSupport;
};

class DeviceInfo {
public:
    static DeviceInfo& Current();

    int SystemMemoryMB() const;
    bool SupportsRenderTextureFormat(RenderTextureFormat format) const;
    NetworkReachability InternetReachability() const;
    SystemLanguage Language() const;
    std::string AppVersion() const;

    // The renderer reports what its context can render into.
    void SetRendererFormatSupport(RenderTextureFormat format, bool supported);
    uint64_t FormatQueryCount() const { return m_formatQueries; }

    DeviceOverrides overrides;

private:
    std::map<RenderTextureFormat, bool> m_rendererSupport;
    mutable uint64_t m_formatQueries = 0;
};

namespace SystemInfo {
int systemMemorySize();
bool SupportsRenderTextureFormat(RenderTextureFormat format);
} // namespace SystemInfo

} // namespace rw
