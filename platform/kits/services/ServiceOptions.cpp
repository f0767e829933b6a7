// Service options: the JSON form (services.json, flags) and strict merging.
#include "kits/services/ServiceOptions.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "engine/Log.h"
#include "engine/UntrustedInput.h"
#include "kits/services/ServiceHub.h"

namespace rw::services {

using nlohmann::json;

namespace {

// The floats widen to double here and narrow back in Reader::Seconds, so a range that passes the
// checks returns with the same values.
json LatencyToJson(const LatencyRange& l) { return json{{"min", l.min}, {"max", l.max}}; }

// Writes each member even at its default, because MergeChecked refuses a key that is absent here
// and Reader::Format fetches each one with at(). An unset latency becomes null, which lets a patch
// later put a whole range in its place.
json FormatToJson(const FormatOptions& f) {
    return json{{"fillRate", f.fillRate},
                {"failNextLoads", f.failNextLoads},
                {"alwaysFailLoads", f.alwaysFailLoads},
                {"failNextShows", f.failNextShows},
                {"latency", f.latency ? LatencyToJson(*f.latency) : json(nullptr)},
                {"revenue", f.revenue},
                {"showSeconds", f.showSeconds}};
}

// The inverse of the answer chain in FromFullJson. The two sets of names must match, or options
// written by OptionsToJson would be refused when read back.
const char* AnswerName(ConsentAnswerScript a) {
    switch (a) {
    case ConsentAnswerScript::Accept: return "accept";
    case ConsentAnswerScript::Refuse: return "refuse";
    default: return "none";
    }
}

// Must stay in step with the names FromFullJson accepts for "files"; Auto takes the default
// branch.
const char* FilesName(FileMode m) {
    switch (m) {
    case FileMode::On: return "on";
    case FileMode::Off: return "off";
    default: return "auto";
    }
}

// Ranges of the numeric options. A value outside is refused by name, never clamped or
// converted (a float or a count cannot hold every JSON number).
constexpr double kMaxSeconds = 3600.0;        // latencies, countdowns, delays
// Small enough for an int, so the cast in Reader::Count loses nothing.
constexpr int64_t kMaxCount = 1000000;        // failNext* counters
constexpr double kMaxRevenue = 1000.0;        // USD per impression
constexpr uint64_t kMaxRingSize = 1000000;

// Stream formatting keeps the text short: 0 and 3600 give "0..3600", where std::to_string on
// doubles would add six decimals. Whole builds its own text from integers.
std::string RangeText(double lo, double hi) {
    std::ostringstream s;
    s << lo << ".." << hi;
    return s.str();
}

// Reading the full form back. Type errors throw inside this file only; the public
// entry points catch them and turn them into an error text.
struct Reader {
    // Dotted name of the object being read, such as "network.banner"; empty at the root. It only
    // serves the error texts.
    std::string path;
    [[noreturn]] void Fail(const std::string& what) const { throw std::runtime_error(path + ": " + what); }

    // A finite number within lo..hi (checked as a double, before any narrowing).
    double Number(const json& j, const char* key, double lo, double hi, const char* unit = "") {
        // at() throws when the key is absent, which can happen after a free-form merge: {"min":
        // 0.1} put over an unset format latency has no "max". OptionsFromJson catches that
        // exception like those from Fail.
        const json& v = j.at(key);
        const std::string expected = "expected a number " + RangeText(lo, hi) + unit;
        if (!v.is_number()) Sub(key).Fail(expected);
        const double d = v.get<double>();
        // NaN compares false against both limits, so the range tests alone would let it through;
        // isfinite stops it.
        if (!std::isfinite(d) || d < lo || d > hi) Sub(key).Fail(expected + ", got " + v.dump());
        return d;
    }
    // The upper limit is checked on the double first, so the cast to float may round but cannot
    // overflow.
    float Seconds(const json& j, const char* key) {
        return static_cast<float>(Number(j, key, 0.0, kMaxSeconds, " (seconds)"));
    }
    // A whole number within lo..hi: 1.5, 1e20 or -1 for a count are refused, not cut.
    int64_t Whole(const json& j, const char* key, int64_t lo, int64_t hi) {
        // Tells whole numbers by how the JSON library stored them, not by their value: 2 is
        // accepted, while 2.0 is held as a float, leaves `ok` false and is refused.
        const json& v = j.at(key);
        const std::string expected = "expected a whole number " + std::to_string(lo) + ".." + std::to_string(hi);
        bool ok = false;
        int64_t out = 0;
        // Must come before the signed case, because is_number_integer() is also true for unsigned
        // values. Read as int64_t, 18446744073709551615 would turn into -1.
        if (v.is_number_unsigned()) {
            const uint64_t u = v.get<uint64_t>();
            // Comparing as unsigned first keeps huge values from wrapping. The cast of `hi` needs
            // a limit that is not negative, which holds for the callers here.
            ok = u <= static_cast<uint64_t>(hi) && static_cast<int64_t>(u) >= lo;
            out = static_cast<int64_t>(u);
        } else if (v.is_number_integer()) {
            out = v.get<int64_t>();
            ok = out >= lo && out <= hi;
        }
        // Fail throws, so an `out` that did not pass is never returned. The value is quoted only
        // when it is a number, since other kinds could be long text or whole objects.
        if (!ok) Sub(key).Fail(v.is_number() ? expected + ", got " + v.dump() : expected);
        return out;
    }
    int Count(const json& j, const char* key) { return static_cast<int>(Whole(j, key, 0, kMaxCount)); }
    bool Bool(const json& j, const char* key) {
        const json& v = j.at(key);
        if (!v.is_boolean()) Sub(key).Fail("expected true or false");
        return v.get<bool>();
    }
    std::string String(const json& j, const char* key) {
        const json& v = j.at(key);
        if (!v.is_string()) Sub(key).Fail("expected a text");
        return v.get<std::string>();
    }
    // Returns a new Reader and leaves this one as it was, so one parent can serve several
    // children: Sub("network") and then Sub("banner") report as "network.banner".
    Reader Sub(const char* key) const { return Reader{path.empty() ? std::string(key) : path + "." + key}; }

    // Takes the range object itself, not its parent, so the caller passes a Reader already moved
    // down with Sub.
    LatencyRange Latency(const json& j) {
        if (!j.is_object()) Fail("expected {\"min\": seconds, \"max\": seconds}");
        LatencyRange l{Seconds(j, "min"), Seconds(j, "max")};
        // Checked on the merged pair, not on the patch alone. With the default 0.3..1.0, a patch
        // of {"latency": {"min": 2}} gives min 2 and max 1 and is refused, though 2 is a valid
        // number of seconds.
        if (l.max < l.min) Fail("needs 0 <= min <= max");
        return l;
    }
    FormatOptions Format(const json& j) {
        FormatOptions f;
        f.fillRate = static_cast<float>(Number(j, "fillRate", 0.0, 1.0));
        f.failNextLoads = Count(j, "failNextLoads");
        f.alwaysFailLoads = Bool(j, "alwaysFailLoads");
        f.failNextShows = Count(j, "failNextShows");
        // Null leaves the optional empty, which makes the format use the global latency.
        if (!j.at("latency").is_null()) f.latency = Sub("latency").Latency(j.at("latency"));
        f.revenue = Number(j, "revenue", 0.0, kMaxRevenue, " (USD)");
        f.showSeconds = Seconds(j, "showSeconds");
        return f;
    }
};

// Builds a fresh ServiceOptions from the full form and throws at the first bad member, so a caller
// never sees a partly filled result. The order of the reads decides which error is reported when
// there are several.
ServiceOptions FromFullJson(const json& j) {
    Reader r;
    ServiceOptions o;
    // The upper limit, 4294967295, fits in int64_t, so Whole can check it before the cast to 32
    // bits.
    o.seed = static_cast<uint32_t>(r.Whole(j, "seed", 0, std::numeric_limits<uint32_t>::max()));
    o.latency = r.Sub("latency").Latency(j.at("latency"));
    const json& n = j.at("network");
    Reader rn = r.Sub("network");
    o.network.banner = rn.Sub("banner").Format(n.at("banner"));
    o.network.mrec = rn.Sub("mrec").Format(n.at("mrec"));
    o.network.interstitial = rn.Sub("interstitial").Format(n.at("interstitial"));
    o.network.rewarded = rn.Sub("rewarded").Format(n.at("rewarded"));
    o.network.appOpen = rn.Sub("appOpen").Format(n.at("appOpen"));
    const json& m = j.at("mediation");
    Reader rm = r.Sub("mediation");
    o.mediation.banner = rm.Sub("banner").Format(m.at("banner"));
    o.mediation.interstitial = rm.Sub("interstitial").Format(m.at("interstitial"));
    o.mediation.rewarded = rm.Sub("rewarded").Format(m.at("rewarded"));
    o.mediation.bannerRefreshSeconds = rm.Seconds(m, "bannerRefreshSeconds");
    // Seconds allows 0, so zero is refused separately. The test is on the float, so a tiny number
    // such as 1e-50, which rounds to 0, is refused as well.
    if (o.mediation.bannerRefreshSeconds <= 0) rm.Sub("bannerRefreshSeconds").Fail("expected a number of seconds > 0");
    o.mediation.initFails = rm.Bool(m, "initFails");
    // The new object starts with the default names; without the clear the names read below would
    // be added after them, and each round trip would make the list longer.
    o.mediation.networks.clear();
    // A load picks one of these names, so there must be at least one. Hub::Pick relies on that
    // too: it takes size() - 1 as the top index, which would wrap for an empty vector.
    if (!m.at("networks").is_array() || m.at("networks").empty()) rm.Sub("networks").Fail("expected a list of names");
    for (const json& name : m.at("networks")) {
        if (!name.is_string() || name.get<std::string>().empty()) rm.Sub("networks").Fail("expected names");
        o.mediation.networks.push_back(name.get<std::string>());
    }
    const json& c = j.at("consent");
    Reader rc = r.Sub("consent");
    // The names accepted here must be the ones ToString(DebugGeography) gives, because
    // OptionsToJson writes the current value through it and each merge reads it back.
    std::string geo = rc.String(c, "geography");
    if (geo == "EEA") o.consent.geography = DebugGeography::EEA;
    else if (geo == "NotEEA") o.consent.geography = DebugGeography::NotEEA;
    else if (geo == "Disabled") o.consent.geography = DebugGeography::Disabled;
    else rc.Sub("geography").Fail("expected EEA, NotEEA or Disabled");
    std::string answer = rc.String(c, "answer");
    if (answer == "accept") o.consent.answer = ConsentAnswerScript::Accept;
    else if (answer == "refuse") o.consent.answer = ConsentAnswerScript::Refuse;
    else if (answer == "none") o.consent.answer = ConsentAnswerScript::None;
    else rc.Sub("answer").Fail("expected accept, refuse or none");
    o.consent.answerDelay = rc.Seconds(c, "answerDelay");
    o.consent.acceptedPurposes = rc.String(c, "acceptedPurposes");
    o.consent.refusedPurposes = rc.String(c, "refusedPurposes");
    o.consent.failNextUpdates = rc.Count(c, "failNextUpdates");
    o.consent.alwaysFailUpdates = rc.Bool(c, "alwaysFailUpdates");
    o.consent.failNextForms = rc.Count(c, "failNextForms");
    o.consent.updateLatency = rc.Sub("updateLatency").Latency(c.at("updateLatency"));
    o.consent.formLatency = rc.Sub("formLatency").Latency(c.at("formLatency"));
    const json& a = j.at("analytics");
    Reader ra = r.Sub("analytics");
    o.analytics.available = ra.Bool(a, "available");
    o.analytics.checkLatency = ra.Sub("checkLatency").Latency(a.at("checkLatency"));
    const json& rcfg = j.at("remoteConfig");
    Reader rr = r.Sub("remoteConfig");
    // Only the outer shape is checked. The values inside are free-form and are copied as they
    // come.
    if (!rcfg.at("values").is_object()) rr.Sub("values").Fail("expected an object of key: value");
    o.remoteConfig.values = rcfg.at("values");
    o.remoteConfig.alwaysFail = rr.Bool(rcfg, "alwaysFail");
    o.remoteConfig.failNextFetches = rr.Count(rcfg, "failNextFetches");
    o.remoteConfig.latency = rr.Sub("latency").Latency(rcfg.at("latency"));
    const json& d = j.at("device");
    Reader rd = r.Sub("device");
    o.device.advertisingIdAvailable = rd.Bool(d, "advertisingIdAvailable");
    o.device.allowExternalLaunch = rd.Bool(d, "allowExternalLaunch");
    // Null needs no assignment, since the optional in the new object starts empty. Anything but a
    // boolean or null is refused here, because MergeChecked lets other kinds through while the
    // option is unset.
    const json& net = j.at("internetReachable");
    if (net.is_boolean()) o.internetReachable = net.get<bool>();
    else if (!net.is_null()) r.Sub("internetReachable").Fail("expected true, false or null");
    o.autoCloseAds = r.Bool(j, "autoCloseAds");
    o.appStateFromAdPanels = r.Bool(j, "appStateFromAdPanels");
    o.eventRingSize = static_cast<std::size_t>(r.Whole(j, "eventRingSize", 1, kMaxRingSize));
    std::string files = r.String(j, "files");
    if (files == "auto") o.files = FileMode::Auto;
    else if (files == "on") o.files = FileMode::On;
    else if (files == "off") o.files = FileMode::Off;
    else r.Sub("files").Fail("expected auto, on or off");
    return o;
}

// The JSON library has separate types for signed, unsigned and float numbers. Treating them as one
// kind lets a fill rate be written as 1 where the base holds 1.0; Reader later refuses a fraction
// where a count is needed.
bool SameKind(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) return true;
    return a.type() == b.type();
}

// An option name as it goes into a message: quoted and escaped when it holds control
// characters (a name from outside must not forge a log line).
std::string Shown(const std::string& name) {
    // The bytes are read as unsigned char because UTF-8 bytes from 0x80 up are negative where char
    // is signed and would then count as control characters. The replace handler keeps dump from
    // throwing on invalid UTF-8.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return json(name).dump(-1, ' ', false, json::error_handler_t::replace);
    return name;
}

// Merges `patch` onto `base` (the full form), refusing unknown members and values of
// another kind. Free-form members (remote values, nullable ones) take what comes and
// are checked when read back.
bool MergeChecked(json& base, const json& patch, const std::string& path, std::string& error) {
    // Also the check for nested groups: {"network": 5} recurses with the number as the patch and
    // gives "network: expected an object".
    if (!patch.is_object()) {
        error = (path.empty() ? std::string("options") : Shown(path)) + ": expected an object";
        return false;
    }
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        const std::string key = it.key();
        const std::string sub = path.empty() ? key : path + "." + key;
        // Must come before base[key], which would insert a missing key instead of reporting it.
        if (!base.contains(key)) {
            error = Shown(sub) + ": no such option";
            return false;
        }
        json& target = base[key];
        const json& value = it.value();
        // Remote values are replaced as a whole, so keys missing from the patch are dropped. A
        // null is stored even where it makes no sense: {"seed": null} passes here and is then
        // refused by Reader::Whole with the allowed range.
        const bool freeForm = sub == "remoteConfig.values" || target.is_null() || value.is_null();
        if (freeForm) {
            target = value;
        } else if (target.is_object()) {
            // Members merged before a refusal stay changed in `base`, so callers must pass a copy
            // they can throw away, as OptionsFromJson does.
            if (!MergeChecked(target, value, sub, error)) return false;
        } else if (!SameKind(target, value)) {
            error = Shown(sub) + ": expected a " + std::string(target.type_name()) + ", got a " + value.type_name();
            return false;
        } else {
            target = value;
        }
    }
    return true;
}

} // namespace

// Defines which keys exist, for MergeChecked as well as for the output. A new option has to be
// added both here and in FromFullJson: written only here, it would be accepted and ignored; read
// only there, at() would throw and each merge would fail.
nlohmann::json OptionsToJson(const ServiceOptions& o) {
    json j;
    j["seed"] = o.seed;
    j["latency"] = LatencyToJson(o.latency);
    j["network"] = json{{"banner", FormatToJson(o.network.banner)},
                        {"mrec", FormatToJson(o.network.mrec)},
                        {"interstitial", FormatToJson(o.network.interstitial)},
                        {"rewarded", FormatToJson(o.network.rewarded)},
                        {"appOpen", FormatToJson(o.network.appOpen)}};
    j["mediation"] = json{{"banner", FormatToJson(o.mediation.banner)},
                          {"interstitial", FormatToJson(o.mediation.interstitial)},
                          {"rewarded", FormatToJson(o.mediation.rewarded)},
                          {"bannerRefreshSeconds", o.mediation.bannerRefreshSeconds},
                          {"initFails", o.mediation.initFails},
                          {"networks", o.mediation.networks}};
    j["consent"] = json{{"geography", ToString(o.consent.geography)},
                        {"answer", AnswerName(o.consent.answer)},
                        {"answerDelay", o.consent.answerDelay},
                        {"acceptedPurposes", o.consent.acceptedPurposes},
                        {"refusedPurposes", o.consent.refusedPurposes},
                        {"failNextUpdates", o.consent.failNextUpdates},
                        {"alwaysFailUpdates", o.consent.alwaysFailUpdates},
                        {"failNextForms", o.consent.failNextForms},
                        {"updateLatency", LatencyToJson(o.consent.updateLatency)},
                        {"formLatency", LatencyToJson(o.consent.formLatency)}};
    j["analytics"] = json{{"available", o.analytics.available}, {"checkLatency", LatencyToJson(o.analytics.checkLatency)}};
    j["remoteConfig"] = json{{"values", o.remoteConfig.values},
                             {"alwaysFail", o.remoteConfig.alwaysFail},
                             {"failNextFetches", o.remoteConfig.failNextFetches},
                             {"latency", LatencyToJson(o.remoteConfig.latency)}};
    j["device"] = json{{"advertisingIdAvailable", o.device.advertisingIdAvailable},
                       {"allowExternalLaunch", o.device.allowExternalLaunch}};
    // The key is written even when unset, as null, so that a patch may set it.
    j["internetReachable"] = o.internetReachable ? json(*o.internetReachable) : json(nullptr);
    j["autoCloseAds"] = o.autoCloseAds;
    j["appStateFromAdPanels"] = o.appStateFromAdPanels;
    j["eventRingSize"] = o.eventRingSize;
    j["files"] = FilesName(o.files);
    return j;
}

// Works on the full JSON form in three steps: write out `inOut`, merge the patch, read everything
// back. The whole set is checked again, so an out-of-range value already in `inOut` also refuses
// the merge unless the patch replaces it.
bool OptionsFromJson(const nlohmann::json& patch, ServiceOptions& inOut, std::string* error) {
    std::string why;
    json full = OptionsToJson(inOut);
    if (!MergeChecked(full, patch, "", why)) {
        if (error) *error = why;
        return false;
    }
    try {
        // The assignment happens only after FromFullJson has returned, so an exception leaves
        // `inOut` untouched.
        inOut = FromFullJson(full);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

// With a runtime this refers to the hub's own options, so it shows later changes and must not
// outlive the hub; copy it to edit. The static defaults keep the reference valid when there is no
// runtime.
const ServiceOptions& CurrentOptions() {
    static const ServiceOptions defaults;
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->Options() : defaults;
}

// Hands the struct straight to the hub; the range checks of the JSON path are not run here.
void ApplyOptions(const ServiceOptions& options) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) {
        Log::Error("services::ApplyOptions: no runtime; create the runtime first");
        return;
    }
    hub->SetOptions(options, "code");
}

namespace {

// The largest services.json read (far above any real one).
constexpr std::size_t kMaxOptionsFileBytes = 1u << 20;

// Merges a parsed patch onto the hub's options; false (nothing changed) with `why`.
bool ApplyPatch(detail::Hub& hub, const json& patch, const char* source, std::string& why) {
    // Edits a copy, so a refused patch never reaches the hub. The copy holds what is left of the
    // failNext* counters, so merging an unrelated option does not refill them.
    ServiceOptions o = hub.Options();
    if (!OptionsFromJson(patch, o, &why)) return false;
    hub.SetOptions(o, source);
    return true;
}

std::string TooDeep() {
    return "nested too deeply (more than " + std::to_string(rw::untrusted::kMaxJsonDepth) + " levels)";
}

// The text as options JSON, without logging: refused as a whole when it is not UTF-8,
// not JSON or nested deeper than the game accepts anywhere.
bool ApplyText(detail::Hub& hub, std::string_view text, std::string& why) {
    // Logs nothing itself, nor does ApplyPatch; the public callers do, which keeps it to one
    // warning per refusal.
    if (!rw::untrusted::IsUtf8(text)) {
        why = "not UTF-8 text";
        return false;
    }
    std::string parseWhy;
    json patch = rw::untrusted::ParseJson(text, &parseWhy);
    if (patch.is_discarded()) {
        // Compares with the exact text ParseJson reports. If that text changes, this line and the
        // same test in ApplyOptionAssignment must change with it.
        why = parseWhy == "nested too deeply" ? TooDeep() : parseWhy;
        return false;
    }
    return ApplyPatch(hub, patch, "json", why);
}

// Callers may pass no error string, so the null test is kept in one place.
void Report(std::string* error, const std::string& why) {
    if (error) *error = why;
}

} // namespace

bool ApplyOptionsJson(std::string_view jsonText, std::string* error) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) {
        Report(error, "no runtime");
        Log::Error("services::ApplyOptionsJson: no runtime; create the runtime first");
        return false;
    }
    std::string why;
    if (ApplyText(*hub, jsonText, why)) return true;
    Log::Warning("services: options refused (" + why + "); nothing changed");
    Report(error, why);
    return false;
}

bool ApplyOptionAssignment(std::string_view assignment, std::string* error) {
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) {
        Report(error, "no runtime");
        Log::Error("services::ApplyOptionAssignment: no runtime; create the runtime first");
        return false;
    }
    std::string why;
    // Splits at the first '=', so the value may hold more of them: "a.b=x=y" gives the path "a.b"
    // and the value "x=y".
    const auto eq = assignment.find('=');
    if (!rw::untrusted::IsUtf8(assignment)) {
        // Refused before anything is built from it: every message below quotes the path.
        why = "not UTF-8 text";
    } else if (eq == std::string_view::npos || eq == 0) {
        why = "expected path=value";
    } else {
        const std::string path(assignment.substr(0, eq));
        const std::string_view text = assignment.substr(eq + 1);
        std::vector<std::string> keys;
        std::stringstream ss(path);
        // getline yields no empty last piece for a trailing dot: "a.b." gives just "a" and "b".
        // That is why the next line looks at path.back(); empty names from a leading or double dot
        // are caught by the loop after it.
        for (std::string k; std::getline(ss, k, '.');) keys.push_back(k);
        bool ok = !keys.empty() && path.back() != '.' && keys.size() <= static_cast<std::size_t>(rw::untrusted::kMaxJsonDepth);
        for (const auto& k : keys) ok = ok && !k.empty();
        // Tested before `ok`, which is also false for a path that is too long, so that the message
        // gives the real reason.
        if (keys.size() > static_cast<std::size_t>(rw::untrusted::kMaxJsonDepth)) {
            why = "the option path has more than " + std::to_string(rw::untrusted::kMaxJsonDepth) + " names";
        } else if (!ok) {
            // dump() quotes the path and escapes control characters. It throws on invalid UTF-8,
            // so it depends on the check at the top of this chain.
            why = "bad option path " + json(path).dump();
        } else {
            // JSON when it parses; a plain string ("consent.geography=EEA") otherwise. A
            // text too deeply nested to parse is refused, not taken as a string.
            std::string parseWhy;
            json value = rw::untrusted::ParseJson(text, &parseWhy);
            if (value.is_discarded() && parseWhy == "nested too deeply") {
                why = "the value is " + TooDeep();
            } else {
                // Taking it as a string does not skip the type check: "seed=abc" is still refused
                // by MergeChecked with "seed: expected a number, got a string".
                if (value.is_discarded()) value = std::string(text);
                // Build {"a":{"b":{"c":value}}} from the innermost key outwards.
                json patch = std::move(value);
                // The JSON library turns a braced list of {name, value} pairs into an object. For
                // "network.rewarded.failNextLoads=2" the loop makes {"failNextLoads":2}, wraps it
                // in "rewarded" and then in "network".
                for (auto it = keys.rbegin(); it != keys.rend(); ++it) patch = json{{*it, std::move(patch)}};
                if (ApplyPatch(*hub, patch, "json", why)) return true;
            }
        }
    }
    Log::Warning("services: option refused (" + why + "); nothing changed");
    Report(error, why);
    return false;
}

bool ReloadOptionsFile(std::string* error, bool* present) {
    // Set first so that the early returns also leave a defined answer. It turns true for anything
    // found at the path, even something that cannot be read.
    if (present) *present = false;
    detail::Hub* hub = detail::Hub::Get();
    if (!hub) {
        Report(error, "no runtime");
        return false;
    }
    if (!hub->FilesOn()) {
        Report(error, "files are off");
        return false;
    }
    const std::filesystem::path file = hub->DataPath(kOptionsFileName);
    std::string why;
    const rw::untrusted::FileRead read = detail::ReadDataFile(file, kMaxOptionsFileBytes, why);
    if (read.status == rw::untrusted::FileStatus::Missing) return true;  // no file: nothing to merge
    if (present) *present = true;
    // `why` comes from ReadDataFile when the read failed and from ApplyText when the content was
    // refused, so the one warning below serves both.
    if (read.status == rw::untrusted::FileStatus::Ok && ApplyText(*hub, read.text, why)) return true;
    Log::Warning("services: " + rw::untrusted::PathForLog(file) + " ignored (" + why + "); the options stay as they were");
    Report(error, why);
    return false;
}

bool FilesEnabled() {
    detail::Hub* hub = detail::Hub::Get();
    return hub && hub->FilesOn();
}

// Without a runtime the bare name comes back, which is relative to the working directory. The path
// is given whether or not files are on, so callers have to ask FilesEnabled first.
std::filesystem::path DataFile(std::string_view name) {
    detail::Hub* hub = detail::Hub::Get();
    return hub ? hub->DataPath(name) : std::filesystem::path(name);
}

} // namespace rw::services
