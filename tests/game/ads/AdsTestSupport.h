// Shared fixture of the advertising tests: a headless runtime with a loaded scene,
// the service stand-ins set to fast, fixed latencies, and helpers that build the ads
// object the way a scene does and drive time.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/DeviceInfo.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "game/ads/AdNetworkAdmob.h"
#include "game/ads/AdNetworkAppLovin.h"
#include "game/ads/AdmobConsentController.h"
#include "game/ads/AdsManager.h"
#include "game/ads/FetchAdsRemoteSettings.h"
#include "game/ads/InternetPanelManager.h"
#include "kits/services/AdPanel.h"
#include "kits/services/ServiceEventLog.h"
#include "kits/services/ServiceOptions.h"
#include "support/Headless.h"

namespace adstest {

namespace svc = rw::services;

class AdsTest : public rwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        rw::SceneManager::Register("AdsTestScene", [](rw::Scene) { rw::GameObject::Create("Main Camera"); });
        rw::SceneManager::LoadScene("AdsTestScene");
        Step(1);
        svc::ServiceOptions o = svc::CurrentOptions();
        o.latency = {0.1f, 0.1f};
        // A ring drops its oldest entries once full, so a size this large keeps Count and
        // FirstTime correct in long tests.
        o.eventRingSize = 200000;
        o.internetReachable = true;
        o.consent.geography = svc::DebugGeography::NotEEA;
        o.consent.updateLatency = {0.1f, 0.1f};
        o.consent.formLatency = {0.1f, 0.1f};
        o.analytics.checkLatency = {0.1f, 0.1f};
        o.remoteConfig.latency = {0.1f, 0.1f};
        // The pointers lead into the local copy, so the shorter ads take effect only with
        // ApplyOptions below.
        for (svc::FormatOptions* f : {&o.network.interstitial, &o.network.rewarded, &o.network.appOpen,
                                      &o.mediation.interstitial, &o.mediation.rewarded})
            f->showSeconds = 0.5f;
        svc::ApplyOptions(o);
        rw::PlayerPrefs::SetInt("UseLogs", 1);
    }

    void TearDown() override {
        HeadlessTest::TearDown();
        // These overrides outlive the fixture, so one left set would change the device seen by the
        // next test.
        rw::DeviceInfo::Current().overrides.memoryMB.reset();
        rw::DeviceInfo::Current().overrides.language.reset();
        AdsManager::ASTC4x4Override.reset();
        AdsManager::InstancingOverride.reset();
    }

    static void Options(const std::function<void(svc::ServiceOptions&)>& change) {
        svc::ServiceOptions o = svc::CurrentOptions();
        change(o);
        svc::ApplyOptions(o);
    }

    static void SetInternet(bool reachable) {
        Options([&](svc::ServiceOptions& o) { o.internetReachable = reachable; });
    }

    // The ads object as the start-up scene builds it.
    AdsManager* MakeStack(bool mediation = true) {
        rw::GameObject* go = rw::GameObject::Create("AdsManager");
        // Wake-up is held until the batch ends, so the manager wakes with its adapter, consent and
        // popup pointers already set.
        runtime->BeginWakeBatch();
        auto* m = go->AddComponent<AdsManager>();
        m->Admob = go->AddComponent<AdNetworkAdmob>();
        if (mediation) m->Applovin = go->AddComponent<AdNetworkAppLovin>();
        m->ConsentSettings = go->AddComponent<AdmobConsentController>();
        m->InternetPanel = go->AddComponent<InternetPanelManager>();
        // Read here once, so a test has to set popupMode before it calls MakeStack.
        m->InternetPanel->Visibility = popupMode;
        m->RemoteConfig = go->AddComponent<FetchAdsRemoteSettings>();
        runtime->EndWakeBatch();
        return m;
    }

    // Starts the adapters directly (no start-up routine) and lets their first loads land.
    void StartAdapters(AdsManager* m) {
        m->Admob->Initialize();
        if (m->Applovin && m->MaxShouldInitialize()) m->Applovin->Initialize();
        // Five times the fixed 0.1 s latency, which leaves room for start-up followed by a load.
        Seconds(0.5f);
    }

    // Rounds up to whole frames; the small subtraction stops float error from adding one, so a
    // quotient of 30.00001 gives 30 steps and 30.5 gives 31.
    void Seconds(float s) { Step(static_cast<int>(std::ceil(s / kFrame - 1e-4f))); }

    // Steps until `done` holds, at most `limit` seconds; false on time-out.
    bool Until(const std::function<bool()>& done, float limit = 30.0f) {
        // The condition is tested before each step and once more after the last, so a limit of 0
        // still tests it once without stepping.
        const int frames = static_cast<int>(limit / kFrame);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step(1);
        }
        return done();
    }

    static svc::AdPanel* Panel() { return svc::AdPanel::Instance(); }
    static bool AdOnScreen() { return Panel() && Panel()->IsOpen(); }

    // Waits out the countdown of the ad on screen and closes it.
    bool CloseAd() {
        if (!Until([] { return Panel() && Panel()->CanClose(); }, 20.0f)) return false;
        const bool closed = Panel()->Close();
        Step(2);
        return closed;
    }

    static std::vector<svc::ServiceEvent> Events(std::string_view service, std::string_view name) {
        return svc::EventLog::Find(service, name);
    }
    static std::size_t Count(std::string_view service, std::string_view name) {
        return svc::EventLog::Count(service, name);
    }

    // Metrics custom events named `event`, as their "data" texts, oldest first.
    static std::vector<std::string> CustomEvents(std::string_view event) {
        std::vector<std::string> out;
        for (const auto& e : svc::EventLog::Find("Metrics", "CustomEvent"))
            if (e.fields.value("event", "") == event) out.push_back(e.fields.value("data", ""));
        return out;
    }

    static double FirstTime(std::string_view service, std::string_view name) {
        auto found = svc::EventLog::Find(service, name);
        // -1 lies before any event time, so check that the event exists before comparing two of
        // these.
        return found.empty() ? -1.0 : found.front().time;
    }

    PopupStatus popupMode = PopupStatus::OnSceneChange;
};

} // namespace adstest
