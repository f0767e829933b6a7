// The stand-ins' hub: per-runtime state, options, the timed main-thread queue, the
// event log (ring and JSON-lines file) and the survivor object with the panels.
#include "kits/services/ServiceHub.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <sstream>

#include "engine/DeviceInfo.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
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
    // services.json last, so its note lands in the new hub's log.
    if (raw->FilesOn()) {
        std::string error;
        std::filesystem::path file = raw->DataPath(kOptionsFileName);
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) {
            if (ReloadOptionsFile(&error)) {
                raw->Record("Services", "note", "OptionsFileRead", {{"file", file.string()}});
            } else {
                Log::Warning("services: " + file.string() + " ignored: " + error);
                raw->Record("Services", "note", "OptionsFileRefused", {{"file", file.string()}, {"error", error}});
            }
        }
    }
    return raw;
}

Hub::Hub(rw::Runtime& runtime) : m_runtime(runtime), m_rng(m_options.seed) {
    Record("Services", "note", "Started", {{"files", FilesOn()}, {"dataDir", runtime.DataDir().string()}});
}

Hub::~Hub() {
    if (m_touchedInternet) rw::DeviceInfo::Current().overrides.internetReachable = m_savedInternet;
    if (m_file.is_open()) m_file.flush();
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
    Record("Services", "note", "OptionsApplied", {{"source", source}, {"options", OptionsToJson(m_options)}});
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

void Hub::OpenEventFile() {
    m_fileOpened = true;
    if (!FilesOn()) return;
    std::error_code ec;
    std::filesystem::create_directories(m_runtime.DataDir(), ec);
    m_filePath = DataPath(kEventLogFileName);
    if (std::filesystem::exists(m_filePath, ec) && std::filesystem::file_size(m_filePath, ec) > kRotateBytes) {
        std::filesystem::path old = m_filePath;
        old += ".1";
        std::filesystem::rename(m_filePath, old, ec);
    }
    m_file.open(m_filePath, std::ios::app | std::ios::binary);
    if (!m_file) {
        m_fileFailed = true;
        Log::Warning("services: cannot write the event log " + m_filePath.string() + "; events stay in memory");
    }
}

std::string Hub::EventFilePath() const { return m_file.is_open() ? m_filePath.string() : std::string(); }

void Hub::Record(std::string_view service, std::string_view kind, std::string_view name, nlohmann::json fields) {
    ServiceEvent e;
    e.seq = ++recordedTotal;
    e.time = m_runtime.TimeData().realtime;
    e.frame = m_runtime.TimeData().frameCount;
    e.wallClock = WallClockNow();
    e.service = service;
    e.kind = kind;
    e.name = name;
    e.fields = fields.is_object() ? std::move(fields) : nlohmann::json{{"value", std::move(fields)}};
    if (!m_fileOpened) OpenEventFile();
    if (m_file.is_open() && !m_fileFailed) {
        m_file << e.ToJsonLine() << '\n';
        m_file.flush();
        if (!m_file) {
            m_fileFailed = true;
            Log::Warning("services: writing the event log " + m_filePath.string() + " failed; events stay in memory");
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

std::string Redact(std::string_view secret) {
    if (secret.empty()) return {};
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : secret) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "h:%08x", static_cast<unsigned>((h >> 32) ^ (h & 0xffffffffu)));
    return buf;
}

} // namespace rw::services
