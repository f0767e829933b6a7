// Records of the ad network stand-in: positions and sizes, requests and their extras,
// errors, paid values, rewards, the request configuration and the start-up status.
//
// Usage:
//   rw::services::AdRequest request;
//   request.AddExtra("npa", "1");                        // non-personalized
//   auto size = rw::services::AdSize::AnchoredAdaptive(rw::services::AdSize::kFullWidth);
//
// Contract: plain values; no service state. Sizes are in density-independent units
// (the stand-in treats one unit as one window pixel).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rw::services {

// Screen positions of banner views (values as the game stores them).
enum class AdPosition : int {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6,
    Custom = -1,   // set by a view created or moved with x, y
};
const char* ToString(AdPosition position);

struct AdSize {
    int width = 320;
    int height = 50;
    bool adaptive = false;

    // Full width of the screen; resolved when the size is made.
    static constexpr int kFullWidth = -1;

    static AdSize Banner() { return {320, 50, false}; }
    static AdSize MediumRectangle() { return {300, 250, false}; }
    // The anchored adaptive banner for the current orientation at `width` (kFullWidth:
    // the window's width): height = width / 6.4, clamped to 50..90 (at most 15 % of the
    // window's height, never below 50).
    static AdSize AnchoredAdaptive(int width);
    bool operator==(const AdSize&) const = default;
};

struct AdRequest {
    std::map<std::string, std::string> extras;   // "npa" = "1": non-personalized ads
    std::vector<std::string> keywords;
    AdRequest& AddExtra(std::string key, std::string value) {
        extras[std::move(key)] = std::move(value);
        return *this;
    }
    bool NonPersonalized() const {
        auto it = extras.find("npa");
        return it != extras.end() && it->second == "1";
    }
};

enum class AdErrorCode : int {
    Internal = 0,
    InvalidRequest = 1,   // empty ad unit, service not started
    NetworkError = 2,     // no internet
    NoFill = 3,
    AlreadyUsed = 4,      // show: the ad was shown or destroyed already
    NotReady = 5,         // show: not loaded
    AnotherAdShowing = 6, // show: a full-screen ad is on screen
};

struct AdError {
    AdErrorCode code = AdErrorCode::Internal;
    std::string message;
    std::string domain = "rw.services.ads";
    int Code() const { return static_cast<int>(code); }
};

enum class AdValuePrecision : int { Unknown = 0, Estimated = 1, PublisherProvided = 2, Precise = 3 };

// A paid event: what one impression earned.
struct AdValue {
    int64_t valueMicros = 0;         // 250000 = 0.25 in `currencyCode`
    std::string currencyCode = "USD";
    AdValuePrecision precision = AdValuePrecision::Estimated;
};

struct Reward {
    std::string type = "coins";
    double amount = 1.0;
};

enum class TagForUnderAgeOfConsent : int { Unspecified = -1, False = 0, True = 1 };
enum class TagForChildDirectedTreatment : int { Unspecified = -1, False = 0, True = 1 };

struct RequestConfiguration {
    TagForUnderAgeOfConsent tagForUnderAgeOfConsent = TagForUnderAgeOfConsent::Unspecified;
    TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
    std::string maxAdContentRating;           // "", "G", "PG", "T", "MA"
    std::vector<std::string> testDeviceIds;   // hashed ids; this device listed: test ads
};

enum class AdapterState : int { NotReady = 0, Ready = 1 };

struct AdapterStatus {
    AdapterState state = AdapterState::NotReady;
    std::string description;
    float latencySeconds = 0.0f;
};

struct InitializationStatus {
    std::map<std::string, AdapterStatus> adapters;   // by adapter class name
};

// App state of the ad network service: Background when the game's window goes away
// (loses focus), Foreground when it comes back.
enum class AppState : int { Background = 0, Foreground = 1 };

} // namespace rw::services
