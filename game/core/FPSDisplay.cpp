// FPSDisplay: smoothed frame time drawn as an immediate-mode label.
#include "game/core/FPSDisplay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/GameObject.h"
#include "engine/QualitySettings.h"
#include "engine/Time.h"
#include "game/core/RuntimeScope.h"

namespace {

// Keeps a running average of the unscaled frame time and draws it as a label along the top of the
// screen. Update feeds the average, Readout turns it into text through FormatReadout, and OnGUI
// draws that text after a fresh Layout. Start and OnDestroy keep s_instance pointing at the one
// registered display.
constexpr float kSmoothing = 0.1f;

RuntimeInstance<FPSDisplay> s_instance;

// One value by a digit pattern: "0.0" gives one decimal, "0.##" up to two, "0." or
// "0" none (halves round away from zero); no pattern gives the shortest exact text.
std::string FormatValue(double value, std::string_view pattern) {
    if (!std::isfinite(value)) return value != value ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    if (pattern.empty()) {
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
        return ec == std::errc() ? std::string(buf, end) : std::string();
    }
    int required = 0, optional = 0;
    if (size_t dot = pattern.find('.'); dot != std::string_view::npos)
        for (char c : pattern.substr(dot + 1)) {
            // A '0' makes the '#' places before it required too: "0.#0" ends with required 2 and
            // optional 0.
            if (c == '0') required += 1 + optional, optional = 0;
            else if (c == '#') ++optional;
        }
    const int decimals = required + optional;
    const double scale = std::pow(10.0, decimals);
    // Rounding first settles the halves: 2.5 without decimals becomes 3, where printf alone would
    // normally give 2.
    const double rounded = std::round(value * scale) / scale;
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
    if (n < 0) return std::string();
    // snprintf returns the length it wanted to write, which can exceed the buffer, so the count is
    // capped at 63.
    std::string text(buf, static_cast<size_t>(std::min<int>(n, sizeof buf - 1)));
    // Optional digits drop their trailing zeros (and the point when none is left).
    if (optional > 0) {
        // With "0.##", 1.5 is printed as "1.50" and cut to "1.5"; 2 is printed as "2.00", loses
        // both zeros and then its point.
        size_t keep = text.size();
        int dropped = 0;
        while (dropped < optional && keep > 0 && text[keep - 1] == '0') --keep, ++dropped;
        if (required == 0 && keep > 0 && text[keep - 1] == '.') --keep;
        text.resize(keep);
    }
    // A small negative such as -0.4 rounds to negative zero, which prints with a sign.
    if (text == "-0") text = "0";
    return text;
}

} // namespace

FPSDisplay* FPSDisplay::Instance() { return s_instance.Get(); }

std::string FPSDisplay::FormatReadout(std::string_view pattern, double milliseconds, double fps) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Doubled braces are tested before items, so "{{0}}" comes out as "{0}" and is not filled.
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '{') {
            const size_t close = pattern.find('}', i);
            if (close != std::string_view::npos) {
                std::string_view item = pattern.substr(i + 1, close - i - 1);
                std::string_view spec;
                if (size_t colon = item.find(':'); colon != std::string_view::npos) {
                    spec = item.substr(colon + 1);
                    item = item.substr(0, colon);
                }
                // Another index, such as "{2}", falls through: its brace is copied below and the
                // rest follows as plain text.
                if (item == "0" || item == "1") {
                    out += FormatValue(item == "0" ? milliseconds : fps, spec);
                    // The loop's own increment then steps past the closing brace.
                    i = close;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

void FPSDisplay::Awake() {
    if (SetCustomFrames) rw::Application::SetTargetFrameRate(frameRate);
    Layout();
}

void FPSDisplay::Layout() {
    const int w = rw::Screen::width();
    const int h = rw::Screen::height();
    // Integer division: a height of 1080 gives u = 21, so the default fontSize of 3 becomes 63.
    // Below 50 pixels u is 0.
    const int u = (2 * h) / 100;
    // Pixels here have their origin at the bottom-left: the top strip starts at h - u.
    m_area = {0.0f, static_cast<float>(h - u), static_cast<float>(w), static_cast<float>(u)};
    m_style.alignment = fpsAnchor;
    m_style.fontSize = fontSize * u;
    m_style.color = color;
}

void FPSDisplay::Start() {
    // A duplicate leaves before it registers, so the first display stays the instance.
    if (FPSDisplay* existing = Instance(); existing && existing != this) {
        rw::Object::Destroy(gameObject());
        return;
    }
    s_instance.Set(this);
    rw::Object::DontDestroyOnLoad(gameObject());
}

// Each frame closes a tenth of the gap: from 0, steady frames of 0.020 s give 0.002, then 0.0038,
// so the first readouts show too high a frame rate.
void FPSDisplay::Update() { deltaTime += (rw::Time::unscaledDeltaTime() - deltaTime) * kSmoothing; }

std::string FPSDisplay::Readout() const {
    const double fps = deltaTime > 0.0f ? 1.0 / deltaTime : 0.0;
    return FormatReadout(format, deltaTime * 1000.0, fps);
}

void FPSDisplay::OnGUI() {
    Layout();  // the window may have changed size, the scene may have restyled it
    rw::GUI::Label(m_area, Readout(), m_style);
}

void FPSDisplay::OnDestroy() {
    // A duplicate that Start destroyed also ends here and must not clear the registered display.
    if (s_instance.Get() == this) s_instance.Reset();
}
