// Device queries against this machine, with overrides.
#include "engine/DeviceInfo.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rw {

namespace {
// One row links a language to its display name and its two-letter locale code.
struct LanguageName {
    SystemLanguage language;
    const char* name;
    const char* code;
};
// Serves lookups in both directions, so a language added here is known to all three functions
// below. Names and codes are matched exactly, case included.
constexpr LanguageName kLanguages[] = {
    {SystemLanguage::Arabic, "Arabic", "ar"},       {SystemLanguage::Chinese, "Chinese", "zh"},
    {SystemLanguage::Czech, "Czech", "cs"},         {SystemLanguage::Danish, "Danish", "da"},
    {SystemLanguage::Dutch, "Dutch", "nl"},         {SystemLanguage::English, "English", "en"},
    {SystemLanguage::Finnish, "Finnish", "fi"},     {SystemLanguage::French, "French", "fr"},
    {SystemLanguage::German, "German", "de"},       {SystemLanguage::Greek, "Greek", "el"},
    {SystemLanguage::Hebrew, "Hebrew", "he"},       {SystemLanguage::Hungarian, "Hungarian", "hu"},
    {SystemLanguage::Indonesian, "Indonesian", "id"}, {SystemLanguage::Italian, "Italian", "it"},
    {SystemLanguage::Japanese, "Japanese", "ja"},   {SystemLanguage::Korean, "Korean", "ko"},
    {SystemLanguage::Norwegian, "Norwegian", "nb"}, {SystemLanguage::Polish, "Polish", "pl"},
    {SystemLanguage::Portuguese, "Portuguese", "pt"}, {SystemLanguage::Romanian, "Romanian", "ro"},
    {SystemLanguage::Russian, "Russian", "ru"},     {SystemLanguage::Spanish, "Spanish", "es"},
    {SystemLanguage::Swedish, "Swedish", "sv"},     {SystemLanguage::Thai, "Thai", "th"},
    {SystemLanguage::Turkish, "Turkish", "tr"},     {SystemLanguage::Ukrainian, "Ukrainian", "uk"},
    {SystemLanguage::Vietnamese, "Vietnamese", "vi"},
};
} // namespace

const char* ToString(SystemLanguage language) {
    for (const auto& l : kLanguages)
        if (l.language == language) return l.name;
    // Reached for Unknown, which has no row in the table.
    return "Unknown";
}

SystemLanguage LanguageFromLocale(const std::string& locale) {
    // Keeps the part before the territory, encoding or modifier: "pt_BR.UTF-8" becomes "pt".
    // Without a separator the whole string is the code.
    std::string code = locale.substr(0, locale.find_first_of("_.@"));
    // Other codes for Norwegian are folded into the one the table holds.
    if (code == "no" || code == "nn") code = "nb";
    for (const auto& l : kLanguages)
        if (code == l.code) return l.language;
    return SystemLanguage::Unknown;
}

std::optional<SystemLanguage> LanguageFromName(const std::string& name) {
    for (const auto& l : kLanguages)
        if (name == l.name) return l.language;
    // Accepts the text ToString gives for Unknown, so names round-trip; an empty result means the
    // name was not recognised.
    if (name == "Unknown") return SystemLanguage::Unknown;
    return std::nullopt;
}

// One shared instance, built at first use, so overrides set on it affect every later query made
// through it.
DeviceInfo& DeviceInfo::Current() {
    static DeviceInfo info;
    return info;
}

int DeviceInfo::SystemMemoryMB() const {
    if (overrides.memoryMB) return *overrides.memoryMB;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    long long kb = 0;
    // Reads a label and a number per line, then drops the unit. A missing file or unreadable line
    // ends the loop and leads to the default.
    while (meminfo >> key >> kb) {
        // The value is in kB, so 8388608 becomes 8192 MB.
        if (key == "MemTotal:") return static_cast<int>(kb / 1024);
        meminfo.ignore(256, '\n');
    }
    return 4096;  // a machine that hides its memory gets a middling profile
}

bool DeviceInfo::SupportsRenderTextureFormat(RenderTextureFormat format) const {
    // Counted before any lookup, so overridden answers are included.
    ++m_formatQueries;
    // An override wins over what the renderer reported, which wins over the default.
    if (auto it = overrides.formatSupport.find(format); it != overrides.formatSupport.end())
        return it->second;
    if (auto it = m_rendererSupport.find(format); it != m_rendererSupport.end()) return it->second;
    // With nothing reported, every format but Depth is assumed to be supported.
    return format != RenderTextureFormat::Depth;
}

// A later report for the same format replaces the earlier one.
void DeviceInfo::SetRendererFormatSupport(RenderTextureFormat format, bool supported) {
    m_rendererSupport[format] = supported;
}

NetworkReachability DeviceInfo::InternetReachability() const {
    // An override can only yield local network or not reachable.
    if (overrides.internetReachable)
        return *overrides.internetReachable ? NetworkReachability::ReachableViaLocalAreaNetwork
                                            : NetworkReachability::NotReachable;
    // A default route through any interface means the machine thinks it can reach out.
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);  // header
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string iface, destination;
        fields >> iface >> destination;
        // An all-zero destination marks the default route. Loopback is skipped because it never
        // leaves the machine.
        if (iface != "lo" && destination == "00000000")
            return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    return NetworkReachability::NotReachable;
}

SystemLanguage DeviceInfo::Language() const {
    if (overrides.language) return *overrides.language;
    // Follows the POSIX precedence, in which LC_ALL outranks the category variable and LANG comes
    // last.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // Unset, empty, "C" and "POSIX" values name no language, so the next variable is tried.
        // The first other value decides, even if it maps to Unknown.
        if (v && *v && std::string(v) != "C" && std::string(v) != "POSIX")
            return LanguageFromLocale(v);
    }
    return SystemLanguage::English;
}

std::string DeviceInfo::AppVersion() const {
    // Without an override the version is the one fixed at build time by the macro.
    if (overrides.appVersion) return *overrides.appVersion;
    return RW_APP_VERSION;
}

namespace SystemInfo {
// Free functions that forward to the shared instance, so they see the same overrides.
int systemMemorySize() { return DeviceInfo::Current().SystemMemoryMB(); }
bool SupportsRenderTextureFormat(RenderTextureFormat format) {
    return DeviceInfo::Current().SupportsRenderTextureFormat(format);
}
} // namespace SystemInfo

} // namespace rw
