// Internal to the stand-ins (not for game code): the per-runtime hub that holds every
// service's state, the options, the stand-ins' own random generator, the timed
// main-thread queue drained by a runtime late system, the event log, and the survivor
// object that carries the panels.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Behaviour.h"
#include "engine/Callback.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/UntrustedInput.h"
#include "kits/services/AdMediationService.h"
#include "kits/services/AdNetworkService.h"
#include "kits/services/AdPanel.h"
#include "kits/services/ConsentFormPanel.h"
#include "kits/services/ConsentService.h"
#include "kits/services/EventAnalyticsService.h"
#include "kits/services/RemoteConfigService.h"
#include "kits/services/ServiceEventLog.h"
#include "kits/services/ServiceOptions.h"
#include "kits/services/ToastPanel.h"

namespace rw {
class Runtime;
}

namespace rw::services {
class BannerLayer;
}

namespace rw::services::detail {

struct NetworkState {
    bool initialized = false;
    bool initializing = false;
    std::string applicationId;
    RequestConfiguration configuration;
    bool eventsOnMainThread = true;
    bool pauseOnFullScreenAd = false;
    rw::Callback<AppState> appStateChanged;
    std::vector<std::function<void(const InitializationStatus&)>> pendingInit;
    std::vector<std::weak_ptr<BannerView>> banners;
    uint64_t nextSerial = 1;
    uint64_t loads = 0, fills = 0, failures = 0, shows = 0;
};

struct MediationUnit {
    bool loaded = false;
    bool loading = false;
    uint64_t token = 0;
    MediationAdInfo info;
};

struct MediationBanner {
    MediationBannerPosition position = MediationBannerPosition::BottomCenter;
    glm::vec4 background{0, 0, 0, 1};
    float width = -1.0f;   // -1: full width
    std::map<std::string, std::string> extras;
    bool visible = false;
    bool loaded = false;
    bool loading = false;
    bool autoRefresh = false;
    bool impressionDone = false;
    float refreshTimer = 0.0f;
    uint64_t token = 0;
    MediationAdInfo info;
};

struct MediationState {
    std::string sdkKey;
    bool verbose = false;
    std::vector<std::string> testDevices;
    bool ageRestricted = false;
    bool hasConsent = true;
    bool initializing = false;
    bool answered = false;
    bool success = false;
    std::vector<std::string> adUnits;
    rw::Callback<const MediationSdkConfiguration&> sdkInitialized;
    MediationFormatEvents bannerEvents, interstitialEvents, rewardedEvents;
    std::map<std::string, MediationUnit> interstitials, rewardeds;
    std::map<std::string, MediationBanner> banners;
    uint64_t nextToken = 1;
    uint64_t loads = 0, fills = 0, failures = 0, shows = 0;
};

struct ConsentState {
    ConsentStatus status = ConsentStatus::Unknown;
    bool updated = false;
    bool inEEA = false;
    bool underAge = false;
    bool updating = false;
    bool formPending = false;   // a form is loading or on screen
    int updates = 0;
};

struct AnalyticsState {
    bool available = false;
    bool collection = false;
    AnalyticsLogLevel level = AnalyticsLogLevel::Info;
    std::map<AnalyticsConsentType, AnalyticsConsentStatus> consent;
    uint64_t logged = 0, dropped = 0;
};

struct MetricsState {
    bool initialized = false;
    std::vector<std::pair<std::string, nlohmann::json>> pending;   // name, fields
    uint64_t sent = 0;
};

struct AttributionState {
    bool started = false;
    std::vector<std::pair<std::string, nlohmann::json>> pending;
    std::map<std::pair<std::string, std::string>, std::string> granular;
    uint64_t sent = 0;
};

struct RemoteState {
    nlohmann::json served = nlohmann::json::object();
    ConfigOrigin origin = ConfigOrigin::Default;
    ConfigRequestStatus last = ConfigRequestStatus::None;
    rw::Callback<const ConfigResponse&> fetchCompleted;
    bool cacheRead = false;
    uint64_t fetches = 0;
};

struct DeviceState {
    std::string advertisingId;
    bool advertisingIdRead = false;
    uint64_t toasts = 0, urlsOpened = 0, urlsRefused = 0;
};

class Hub {
public:
    // The hub of the current runtime, made on first use; null without a runtime.
    static Hub* Get();
    // The existing hub of the current runtime, or null (never makes one).
    static Hub* Existing();

    explicit Hub(rw::Runtime& runtime);
    ~Hub();
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    // ---- options ----
    const ServiceOptions& Options() const { return m_options; }
    // For counters that the stand-ins consume (failNextLoads and the like).
    ServiceOptions& MutableOptions() { return m_options; }
    void SetOptions(const ServiceOptions& options, const char* source);
    bool FilesOn() const;
    std::filesystem::path DataPath(std::string_view name) const;

    // ---- randomness and latency ----
    float Uniform(float a, float b);
    bool Chance(float p);
    float Latency(const FormatOptions* format);
    float Latency(const LatencyRange& range);
    template <class T> const T& Pick(const std::vector<T>& items) {
        std::uniform_int_distribution<std::size_t> d(0, items.size() - 1);
        return items[d(m_rng)];
    }

    // ---- queue: fn runs in the drain once `delay` seconds of real time have passed ----
    void Post(float delaySeconds, std::function<void()> fn);
    std::size_t PendingCount() const;
    double Now() const;

    // ---- event log ----
    void Record(std::string_view service, std::string_view kind, std::string_view name,
                nlohmann::json fields = nlohmann::json::object());
    std::deque<ServiceEvent> ring;
    uint64_t recordedTotal = 0;
    rw::Callback<const ServiceEvent&> recorded;
    std::string EventFilePath() const;

    // ---- survivor object and panels ----
    void EnsureHost();
    AdPanel* Panel();
    ToastPanel* Toasts();
    ConsentFormPanel* ConsentForm();
    // The same without making anything (safe while objects are being torn down).
    AdPanel* PanelIfAny() const { return m_panel.Get(); }
    ConsentFormPanel* ConsentFormIfAny() const { return m_consentForm.Get(); }
    // A full-screen ad is on screen or about to be (reserved by a Show).
    bool fullScreenBusy = false;
    // Set while the stand-ins change the focus themselves.
    bool ownFocusChange = false;
    void SetFocusFromPanel(bool focused);
    void OnFocusChanged(bool focused);   // from the host behaviour

    NetworkState network;
    MediationState mediation;
    ConsentState consent;
    AnalyticsState analytics;
    MetricsState metrics;
    AttributionState attribution;
    RemoteState remote;
    DeviceState device;

    rw::Runtime& runtime() { return m_runtime; }

private:
    void Drain();
    void TickBanners(float dt);
    void ApplyInternetOverride();
    void OpenEventFile();
    bool AppendLine(const std::string& line);

    rw::Runtime& m_runtime;
    ServiceOptions m_options;
    std::mt19937 m_rng;
    struct Item {
        double due;
        uint64_t seq;
        std::function<void()> fn;
    };
    mutable std::mutex m_queueMutex;
    std::vector<Item> m_queue;
    uint64_t m_queueSeq = 0;
    int m_lateSystem = 0;

    int m_fd = -1;   // the event log file, opened for appending; -1 when none
    bool m_fileOpened = false;
    bool m_fileFailed = false;
    std::filesystem::path m_filePath;

    bool m_touchedInternet = false;
    std::optional<bool> m_savedInternet;

    rw::Ref<rw::GameObject> m_host;
    rw::Ref<AdPanel> m_panel;
    rw::Ref<ToastPanel> m_toasts;
    rw::Ref<ConsentFormPanel> m_consentForm;
    rw::Ref<BannerLayer> m_banners;
};

// Stand-in logic shared between files.
void MediationTickBanners(Hub& hub, float dt);
void MediationClickBanner(Hub& hub, const std::string& adUnit);
bool InternetReachable();

// The outcome of an ad network load, decided when it is asked for: none = fill.
// `latency` is how long the answer takes.
std::optional<AdError> DecideNetworkLoad(Hub& hub, FormatOptions& format, const std::string& adUnit,
                                         const char* formatName, float& latency);
// Consumes an injected show failure of `format`; true when this show must fail.
bool TakeShowFailure(FormatOptions& format);
// Revenue of one impression in micros (halved when non-personalized).
int64_t RevenueMicros(const FormatOptions& format, bool nonPersonalized);
// Runs a listener call; a throwing listener is logged, never let through the frame loop.
void Guarded(const char* what, const std::function<void()>& fn);

// Reads a data-directory file that must be a regular file, never blocking on anything
// else. On anything but Ok / Missing `what` says, for a log line, what is wrong
// ("is a named pipe", "is larger than ... bytes", "cannot be read: ...").
rw::untrusted::FileRead ReadDataFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& what);

} // namespace rw::services::detail
