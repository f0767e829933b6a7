// The stand-ins' hub: per-runtime state, options, the timed main-thread queue, the
// event log (ring and JSON-lines file) and the survivor object with the panels.
#include "kits/services/ServiceHub.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/DeviceInfo.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/UntrustedInput.h"
#include "kits/services/ServiceHost.h"

namespace rw::services {

namespace detail {

namespace {
// One hub per runtime. A runtime's hub goes in its shutdown hooks; the entry stays
// "closed" until the runtime is really gone (its late systems, which hold the token,
// are destroyed after the hooks), so nothing touched during the rest of its shutdown
// makes a new hub, while a new runtime that happens to get the same address does.
struct HubEntry {
    std::unique_ptr<Hub> hub;
    std::weak_ptr<int> alive;
    bool closed = false;
};
std::map<rw::Runtime*, HubEntry>& Hubs() {
    static std::map<rw::Runtime*, HubEntry> hubs;
    return hubs;
}
bool g_creating = false;

std::string WallClockNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[64];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms));
    return out;
}

constexpr std::uintmax_t kRotateBytes = 8u * 1024u * 1024u;

// Deeper than anything the stand-ins record themselves (outside JSON is refused past
// kMaxJsonDepth before it gets here); a deeper tree would only risk the stack when dumped.
constexpr int kMaxRecordDepth = 2 * rw::untrusted::kMaxJsonDepth;

// Text that goes into the ring and the file: valid UTF-8 everywhere (invalid bytes
// become U+FFFD), nesting bounded, so any reader can dump a record without throwing.
void MakeLoggable(nlohmann::json& j, int depth) {
    if (depth > kMaxRecordDepth && (j.is_object() || j.is_array())) {
        j = "(nested too deeply)";
        return;
    }
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (!rw::untrusted::IsUtf8(s)) j = rw::untrusted::ToValidUtf8(s);
    } else if (j.is_array()) {
        for (auto& item : j) MakeLoggable(item, depth + 1);
    } else if (j.is_object()) {
        bool badKey = false;
        for (auto it = j.begin(); it != j.end(); ++it) {
            badKey = badKey || !rw::untrusted::IsUtf8(it.key());
            MakeLoggable(it.value(), depth + 1);
        }
        if (badKey) {
            nlohmann::json fixed = nlohmann::json::object();
            for (auto it = j.begin(); it != j.end(); ++it) fixed[rw::untrusted::ToValidUtf8(it.key())] = std::move(it.value());
            j = std::move(fixed);
        }
    }
}

// The options as they go into the event log: the purpose texts written on an answer
// are consent strings, so only whether one is set is shown.
nlohmann::json OptionsForLog(const ServiceOptions& options) {
    nlohmann::json j = OptionsToJson(options);
    for (const char* key : {"acceptedPurposes", "refusedPurposes"}) j["consent"][key] = Redact(j["consent"][key].get<std::string>());
    return j;
}
} // namespace

Hub* Hub::Existing() {
    rw::Runtime* rt = rw::Runtime::TryCurrent();
    if (!rt) return nullptr;
    auto it = Hubs().find(rt);
    if (it == Hubs().end() || it->second.closed) return nullptr;
    return it->second.hub.get();
}

Hub* Hub::Get() {
    rw::Runtime* rt = rw::Runtime::TryCurrent();
    if (!rt) return nullptr;
    auto& hubs = Hubs();
    auto it = hubs.find(rt);
    if (it != hubs.end()) {
        if (!it->second.closed) return it->second.hub.get();
        if (!it->second.alive.expired()) return nullptr;  // still shutting down
        hubs.erase(it);
    }
    if (g_creating) return nullptr;  // a service touched while the hub is being made
    g_creating = true;
    auto token = std::make_shared<int>(0);
    auto hub = std::make_unique<Hub>(*rt);
    Hub* raw = hub.get();
    raw->m_lateSystem = rt->AddLateSystem([raw, token] { raw->Drain(); });
    hubs[rt] = HubEntry{std::move(hub), token, false};
    g_creating = false;
    rt->AtShutdown([rt] {
        auto found = Hubs().find(rt);
        if (found == Hubs().end()) return;
        std::unique_ptr<Hub> dying = std::move(found->second.hub);
        found->second.closed = true;
        dying.reset();
    });
    // services.json last, so its note lands in the new hub's log. A refused file has
    // already been reported (once) by ReloadOptionsFile.
    if (raw->FilesOn()) {
        std::string error;
        const std::filesystem::path file = raw->DataPath(kOptionsFileName);
        bool present = false;
        if (ReloadOptionsFile(&error, &present)) {
            if (present) raw->Record("Services", "note", "OptionsFileRead", {{"file", file.native()}});
        } else {
            raw->Record("Services", "note", "OptionsFileRefused", {{"file", file.native()}, {"error", error}});
        }
    }
    return raw;
}

Hub::Hub(rw::Runtime& runtime) : m_runtime(runtime), m_rng(m_options.seed) {
    Record("Services", "note", "Started", {{"files", FilesOn()}, {"dataDir", runtime.DataDir().native()}});
}

Hub::~Hub() {
    if (m_touchedInternet) rw::DeviceInfo::Current().overrides.internetReachable = m_savedInternet;
    if (m_fd >= 0) ::close(m_fd);
}

// ---- options -----------------------------------------------------------------------

bool Hub::FilesOn() const {
    switch (m_options.files) {
    case FileMode::On: return true;
    case FileMode::Off: return false;
    default: return !m_runtime.Prefs().File().empty();
    }
}

std::filesystem::path Hub::DataPath(std::string_view name) const { return m_runtime.DataDir() / std::string(name); }

void Hub::SetOptions(const ServiceOptions& options, const char* source) {
    const bool reseed = options.seed != m_options.seed;
    m_options = options;
    if (reseed) m_rng.seed(m_options.seed);
    while (ring.size() > m_options.eventRingSize) ring.pop_front();
    ApplyInternetOverride();
    Record("Services", "note", "OptionsApplied", {{"source", source}, {"options", OptionsForLog(m_options)}});
}

void Hub::ApplyInternetOverride() {
    auto& overrides = rw::DeviceInfo::Current().overrides;
    if (m_options.internetReachable) {
        if (!m_touchedInternet) {
            m_savedInternet = overrides.internetReachable;
            m_touchedInternet = true;
        }
        overrides.internetReachable = *m_options.internetReachable;
    } else if (m_touchedInternet) {
        overrides.internetReachable = m_savedInternet;
        m_touchedInternet = false;
    }
}

// ---- randomness --------------------------------------------------------------------

float Hub::Uniform(float a, float b) {
    if (b <= a) return a;
    std::uniform_real_distribution<float> d(a, b);
    return d(m_rng);
}

bool Hub::Chance(float p) {
    if (p >= 1.0f) return true;
    if (p <= 0.0f) return false;
    return Uniform(0.0f, 1.0f) < p;
}

float Hub::Latency(const LatencyRange& range) { return Uniform(range.min, range.max); }

float Hub::Latency(const FormatOptions* format) {
    return Latency(format && format->latency ? *format->latency : m_options.latency);
}

// ---- queue -------------------------------------------------------------------------

double Hub::Now() const { return m_runtime.TimeData().realtime; }

void Hub::Post(float delaySeconds, std::function<void()> fn) {
    std::lock_guard lock(m_queueMutex);
    m_queue.push_back({Now() + std::max(0.0f, delaySeconds), ++m_queueSeq, std::move(fn)});
}

std::size_t Hub::PendingCount() const {
    std::lock_guard lock(m_queueMutex);
    return m_queue.size();
}

void Hub::Drain() {
    EnsureHost();
    MediationTickBanners(*this, m_runtime.TimeData().unscaledDeltaTime);
    // Take what is due now; anything posted while these run waits for the next drain.
    std::vector<Item> due;
    {
        std::lock_guard lock(m_queueMutex);
        const double now = Now();
        auto split = std::stable_partition(m_queue.begin(), m_queue.end(), [now](const Item& i) { return i.due > now; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(m_queue.end()));
        m_queue.erase(split, m_queue.end());
    }
    std::sort(due.begin(), due.end(), [](const Item& a, const Item& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (Item& item : due) Guarded("a service event", item.fn);
}

// ---- event log ---------------------------------------------------------------------

namespace {
// Opens `path` for appending without ever waiting: O_NONBLOCK makes a FIFO without a
// reader fail at once instead of blocking, and anything but a regular file is refused
// (a pipe with a reader, a device, a socket or a directory would take lines for ever
// or swallow them). Returns the descriptor, or -1 with `why` set.
int OpenForAppend(const std::filesystem::path& path, std::string& why) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) why = rw::untrusted::DescribeFileType(st.st_mode);
        else why = std::strerror(err);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        why = rw::untrusted::DescribeFileType(st.st_mode);
        ::close(fd);
        return -1;
    }
    // A regular file never blocks; plain writes from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
} // namespace

void Hub::OpenEventFile() {
    m_fileOpened = true;
    if (!FilesOn()) return;
    std::error_code ec;
    std::filesystem::create_directories(m_runtime.DataDir(), ec);
    m_filePath = DataPath(kEventLogFileName);
    std::string why;
    m_fd = OpenForAppend(m_filePath, why);
    struct stat st {};
    if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && static_cast<std::uintmax_t>(st.st_size) > kRotateBytes) {
        // Only ever a regular file is set aside (the descriptor proved it is one).
        ::close(m_fd);
        m_fd = -1;
        std::filesystem::path old = m_filePath;
        old += ".1";
        std::filesystem::rename(m_filePath, old, ec);
        m_fd = OpenForAppend(m_filePath, why);
    }
    if (m_fd < 0) {
        m_fileFailed = true;
        Log::Warning("services: cannot write the event log " + rw::untrusted::PathForLog(m_filePath) + " (" + why +
                     "); events stay in memory");
    }
}

bool Hub::AppendLine(const std::string& line) {
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string Hub::EventFilePath() const { return m_fd >= 0 ? m_filePath.string() : std::string(); }

void Hub::Record(std::string_view service, std::string_view kind, std::string_view name, nlohmann::json fields) {
    ServiceEvent e;
    e.seq = ++recordedTotal;
    e.time = m_runtime.TimeData().realtime;
    e.frame = m_runtime.TimeData().frameCount;
    e.wallClock = WallClockNow();
    e.service = rw::untrusted::ToValidUtf8(service);
    e.kind = rw::untrusted::ToValidUtf8(kind);
    e.name = rw::untrusted::ToValidUtf8(name);
    e.fields = fields.is_object() ? std::move(fields) : nlohmann::json{{"value", std::move(fields)}};
    MakeLoggable(e.fields, 1);
    if (!m_fileOpened) OpenEventFile();
    if (m_fd >= 0 && !m_fileFailed) {
        // One write per line: nothing is buffered, so a crash keeps every line before it.
        if (!AppendLine(e.ToJsonLine() + '\n')) {
            m_fileFailed = true;
            Log::Warning("services: writing the event log " + rw::untrusted::PathForLog(m_filePath) +
                         " failed; events stay in memory");
        }
    }
    ring.push_back(std::move(e));
    while (ring.size() > m_options.eventRingSize) ring.pop_front();
    recorded.Invoke(ring.back());
}

// ---- survivor object ---------------------------------------------------------------

void Hub::EnsureHost() {
    if (m_host && m_panel && m_toasts && m_consentForm && m_banners) return;
    if (m_host) {
        // Someone removed a part: start over with a fresh object.
        rw::Object::Destroy(m_host.Get());
    }
    fullScreenBusy = false;
    consent.formPending = false;
    rw::GameObject* go = rw::GameObject::Create("ServiceStandIns");
    rw::Object::DontDestroyOnLoad(go);
    go->AddComponent<ServiceHost>();
    m_banners = go->AddComponent<BannerLayer>();
    m_panel = go->AddComponent<AdPanel>();
    m_toasts = go->AddComponent<ToastPanel>();
    m_consentForm = go->AddComponent<ConsentFormPanel>();
    m_host = go;
}

AdPanel* Hub::Panel() {
    EnsureHost();
    return m_panel.Get();
}
ToastPanel* Hub::Toasts() {
    EnsureHost();
    return m_toasts.Get();
}
ConsentFormPanel* Hub::ConsentForm() {
    EnsureHost();
    return m_consentForm.Get();
}

void Hub::SetFocusFromPanel(bool focused) {
    ownFocusChange = true;
    m_runtime.SendApplicationFocus(focused);
    ownFocusChange = false;
}

void Hub::OnFocusChanged(bool focused) {
    if (ownFocusChange && !m_options.appStateFromAdPanels) return;
    const AppState state = focused ? AppState::Foreground : AppState::Background;
    Record("AdNetwork", "note", "FocusChanged", {{"focused", focused}, {"own", ownFocusChange}});
    Post(0.0f, [this, state] {
        Record("AdNetwork", "event", "AppStateChanged", {{"state", state == AppState::Foreground ? "Foreground" : "Background"}});
        network.appStateChanged.Invoke(state);
    });
}

rw::untrusted::FileRead ReadDataFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& what) {
    rw::untrusted::FileRead read = rw::untrusted::ReadRegularFile(path, maxBytes);
    using rw::untrusted::FileStatus;
    switch (read.status) {
    case FileStatus::Ok:
    case FileStatus::Missing: what.clear(); break;
    case FileStatus::IoError: what = "cannot be read: " + read.what; break;
    default: what = "is " + read.what; break;
    }
    return read;
}

} // namespace detail

// ---- host behaviours ---------------------------------------------------------------

void ServiceHost::OnApplicationFocus(bool hasFocus) {
    if (detail::Hub* hub = detail::Hub::Existing()) hub->OnFocusChanged(hasFocus);
}

// ---- public event log --------------------------------------------------------------

std::string ServiceEvent::ToJsonLine() const {
    nlohmann::json j;
    j["seq"] = seq;
    j["t"] = std::round(time * 1000.0) / 1000.0;
    j["frame"] = frame;
    j["wall"] = wallClock;
    j["service"] = service;
    j["kind"] = kind;
    j["name"] = name;
    j["fields"] = fields;
    // Replace, never throw, on text that is not valid UTF-8.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace EventLog {

void Record(std::string_view service, std::string_view kind, std::string_view name, nlohmann::json fields) {
    if (detail::Hub* hub = detail::Hub::Get()) hub->Record(service, kind, name, std::move(fields));
}

const std::deque<ServiceEvent>& Recent() {
    static const std::deque<ServiceEvent> empty;
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->ring : empty;
}

std::vector<ServiceEvent> Find(std::string_view service, std::string_view name) {
    std::vector<ServiceEvent> out;
    for (const ServiceEvent& e : Recent())
        if (e.service == service && (name.empty() || e.name == name)) out.push_back(e);
    return out;
}

std::size_t Count(std::string_view service, std::string_view name) {
    std::size_t n = 0;
    for (const ServiceEvent& e : Recent())
        if (e.service == service && (name.empty() || e.name == name)) ++n;
    return n;
}

const ServiceEvent* Last(std::string_view service, std::string_view name) {
    const auto& ring = Recent();
    for (auto it = ring.rbegin(); it != ring.rend(); ++it)
        if (it->service == service && (name.empty() || it->name == name)) return &*it;
    return nullptr;
}

uint64_t TotalRecorded() {
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->recordedTotal : 0;
}

void ClearRecent() {
    if (detail::Hub* hub = detail::Hub::Get()) hub->ring.clear();
}

rw::Callback<const ServiceEvent&>& Recorded() {
    static rw::Callback<const ServiceEvent&> orphan;  // no runtime: listeners go nowhere
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->recorded : orphan;
}

std::string FilePath() {
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->EventFilePath() : std::string();
}

} // namespace EventLog

std::string Redact(std::string_view secret) { return secret.empty() ? std::string() : std::string(kRedacted); }

} // namespace rw::services
