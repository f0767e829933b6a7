// The generated sound library: small DSP building blocks (noise, one-pole and
// state-variable filters, envelopes, loop crossfades) and one recipe per clip.
#include "content/Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

#include "engine/Log.h"

namespace content::Sounds {

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// =============================================================================
// Building blocks
// =============================================================================

// White noise in -1..1 from a fixed seed (xorshift32), so every run sounds the same.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 1u) {}
    float Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<float>(m_state >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }
    float Uniform(float lo, float hi) { return lo + (Next() * 0.5f + 0.5f) * (hi - lo); }

private:
    uint32_t m_state;
};

class LowPass {
public:
    explicit LowPass(double cutoffHz) : m_a(static_cast<float>(1.0 - std::exp(-kTwoPi * cutoffHz / kRate))) {}
    float operator()(float x) { return m_z += m_a * (x - m_z); }

private:
    float m_a;
    float m_z = 0.0f;
};

class HighPass {
public:
    explicit HighPass(double cutoffHz) : m_low(cutoffHz) {}
    float operator()(float x) { return x - m_low(x); }

private:
    LowPass m_low;
};

// A band-pass whose centre may move every sample (Chamberlin state-variable filter,
// stable well above the frequencies used here).
class SweptBandPass {
public:
    float operator()(float x, double centreHz, float damping) {
        auto f = static_cast<float>(2.0 * std::sin(kPi * centreHz / kRate));
        float high = x - m_low - damping * m_band;
        m_band += f * high;
        m_low += f * m_band;
        return m_band;
    }

private:
    float m_low = 0.0f;
    float m_band = 0.0f;
};

int FramesFor(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }
double TimeOf(int frame) { return static_cast<double>(frame) / kRate; }

void Normalize(std::vector<float>& x, float peak) {
    float top = 0.0f;
    for (float v : x) top = std::max(top, std::abs(v));
    if (top <= 0.0f) return;
    for (float& v : x) v *= peak / top;
}

// Linear fades so a one-shot starts and ends at silence.
void FadeEdges(std::vector<float>& x, double inSeconds, double outSeconds) {
    int n = static_cast<int>(x.size());
    int in = std::min(n, FramesFor(inSeconds));
    int out = std::min(n, FramesFor(outSeconds));
    for (int i = 0; i < in; ++i) x[static_cast<std::size_t>(i)] *= static_cast<float>(i) / static_cast<float>(in);
    for (int i = 0; i < out; ++i)
        x[static_cast<std::size_t>(n - 1 - i)] *= static_cast<float>(i) / static_cast<float>(out);
}

// `x` holds the loop plus `fade` frames more; the extra tail is blended into the head
// (equal power: the noise halves are unrelated) and dropped, so the end runs on into
// the start.
void LoopCrossfade(std::vector<float>& x, int fade) {
    int loop = static_cast<int>(x.size()) - fade;
    for (int i = 0; i < fade; ++i) {
        float w = (static_cast<float>(i) + 0.5f) / static_cast<float>(fade);
        auto head = static_cast<std::size_t>(i);
        auto tail = static_cast<std::size_t>(loop + i);
        x[head] = x[head] * std::sqrt(w) + x[tail] * std::sqrt(1.0f - w);
    }
    x.resize(static_cast<std::size_t>(loop));
}

// A tone of summed harmonics, (multiple of the fundamental, amplitude).
float Harmonics(double phase, std::initializer_list<std::pair<int, float>> partials) {
    float s = 0.0f;
    for (auto [n, a] : partials) s += a * static_cast<float>(std::sin(phase * n));
    return s;
}

// =============================================================================
// Recipes
// =============================================================================

// Spray on a hard surface: band-limited noise with a slow, uneven swell.
std::vector<float> WaterHiss() {
    const int loop = FramesFor(2.0), fade = FramesFor(0.25);
    std::vector<float> x(static_cast<std::size_t>(loop + fade));
    Noise noise(0x5EEDu);
    Noise flutterNoise(0xF1u);
    HighPass hp(350.0);
    LowPass lp1(5200.0), lp2(5200.0), flutter(6.0);
    for (int i = 0; i < static_cast<int>(x.size()); ++i) {
        double t = TimeOf(i);
        float v = lp2(lp1(hp(noise.Next())));
        float swell = 1.0f + 0.12f * static_cast<float>(std::sin(kTwoPi * 1.5 * t)) +
                      0.08f * static_cast<float>(std::sin(kTwoPi * 3.7 * t + 1.0)) + 1.5f * flutter(flutterNoise.Next());
        x[static_cast<std::size_t>(i)] = v * swell;
    }
    LoopCrossfade(x, fade);
    Normalize(x, 0.35f);
    return x;
}

// A motor at 60 Hz with its harmonics and a slight beat. Every partial and the
// wobble complete whole cycles in the two seconds, so the loop is seamless as made.
std::vector<float> MachineHum() {
    const int n = FramesFor(2.0);
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        double t = TimeOf(i);
        double phase = kTwoPi * 60.0 * t;
        float tone = Harmonics(phase, {{1, 1.0f}, {2, 0.6f}, {3, 0.35f}, {4, 0.2f}, {5, 0.12f}, {7, 0.06f}});
        tone += 0.25f * static_cast<float>(std::sin(kTwoPi * 120.5 * t));  // beats against the 2nd harmonic
        float wobble = 1.0f + 0.08f * static_cast<float>(std::sin(kTwoPi * 5.0 * t));
        x[static_cast<std::size_t>(i)] = tone * wobble;
    }
    Normalize(x, 0.4f);
    return x;
}

// -----------------------------------------------------------------------------
// The washer guns: one spray loop each (the water as it leaves the nozzle and
// lands) and a machine loop per kind of gun. Spray loops are noise made two
// seconds plus a crossfade long; anything periodic in them repeats a whole number
// of times in the two seconds, so the crossfade only has the noise to blend.
// -----------------------------------------------------------------------------

constexpr double kSprayLoopSeconds = 2.0;
constexpr double kSprayFadeSeconds = 0.25;

// Runs `sample(t)` over a spray loop's length plus its crossfade, joins the ends and
// brings the peak to `peak`.
template <class Sample>
std::vector<float> SprayLoop(float peak, Sample&& sample) {
    const int loop = FramesFor(kSprayLoopSeconds), fade = FramesFor(kSprayFadeSeconds);
    std::vector<float> x(static_cast<std::size_t>(loop + fade));
    for (int i = 0; i < static_cast<int>(x.size()); ++i) x[static_cast<std::size_t>(i)] = sample(TimeOf(i));
    LoopCrossfade(x, fade);
    Normalize(x, peak);
    return x;
}

float Sine(double hz, double t, double phase = 0.0) { return static_cast<float>(std::sin(kTwoPi * hz * t + phase)); }

// The wide fan: a broad sheet of water landing over a big patch, soft and dark,
// with a slow swell as the sheet wavers.
std::vector<float> WideFanSpray() {
    Noise noise(0x51DEu), flutterNoise(0x51D1u), sizzleNoise(0x51D2u);
    HighPass hp(160.0);
    LowPass lp1(1700.0), lp2(2400.0), flutter(3.0);
    HighPass sizzleHp(4500.0);
    return SprayLoop(0.4f, [&](double t) {
        float body = lp2(lp1(hp(noise.Next())));
        float sizzle = 0.05f * sizzleHp(sizzleNoise.Next());  // the fine droplets at the sheet's edges
        float swell = 1.0f + 0.14f * Sine(0.5, t) + 0.06f * Sine(1.5, t, 2.0) + 1.8f * flutter(flutterNoise.Next());
        return (body + sizzle) * swell;
    });
}

// The medium fan: a narrower sheet, more hiss than body, centred in the upper mids.
std::vector<float> MediumFanSpray() {
    Noise noise(0x3ED1u), flutterNoise(0x3ED2u);
    HighPass hp1(600.0), hp2(600.0);
    LowPass lp1(4200.0), lp2(4200.0), flutter(5.0);
    SweptBandPass presence;
    return SprayLoop(0.33f, [&](double t) {
        float hiss = lp2(lp1(hp2(hp1(noise.Next()))));
        float v = hiss + 0.35f * presence(hiss, 3200.0, 0.9f);
        float swell = 1.0f + 0.08f * Sine(1.0, t, 0.5) + 0.05f * Sine(3.5, t) + 1.4f * flutter(flutterNoise.Next());
        return v * swell;
    });
}

// The small fan: a thin, sharp hiss of fine high-pressure droplets, almost no body,
// with a quick shimmer.
std::vector<float> SmallFanSpray() {
    Noise noise(0x5A11u), shimmerNoise(0x5A12u);
    HighPass hp1(2800.0), hp2(2800.0), hp3(2800.0);
    LowPass lp1(7500.0), lp2(7500.0), shimmer(9.0);
    SweptBandPass edge;
    return SprayLoop(0.3f, [&](double t) {
        float hiss = lp2(lp1(hp3(hp2(hp1(noise.Next())))));
        float v = hiss + 0.25f * edge(hiss, 7200.0, 0.5f);  // a whistling edge to the hiss
        float swell = 1.0f + 0.05f * Sine(2.0, t) + 2.2f * shimmer(shimmerNoise.Next());
        return v * swell;
    });
}

// The direct beam: one hard, concentrated jet. Bright broadband water over the
// thud of the stream striking, roughened by fast turbulence and pushed into soft
// saturation so it sounds forceful rather than airy.
std::vector<float> BeamJet() {
    Noise noise(0xBEA1u), thudNoise(0xBEA2u), roughNoise(0xBEA3u);
    HighPass hp(800.0);
    LowPass lp1(6500.0), lp2(6500.0), rough1(30.0), rough2(30.0);
    SweptBandPass thud;
    return SprayLoop(0.38f, [&](double t) {
        float bright = lp2(lp1(hp(noise.Next())));
        float strike = thud(thudNoise.Next(), 380.0, 0.8f);
        float turbulence = 1.0f + 4.0f * rough2(rough1(roughNoise.Next()));
        float v = (bright + 0.12f * strike) * turbulence * (1.0f + 0.04f * Sine(1.0, t));
        return std::tanh(1.5f * v);
    });
}

// How often the rotating beam's swirl comes round, in hertz: the jet circles the
// aim at 2.5 turns a second, five turns in the two-second loop.
constexpr double kRotorSwirlHz = 2.5;

// The rotating beam: a hard jet whose brightness and loudness swirl once a turn as
// the circling stream sweeps across the surface and back.
std::vector<float> RotorJet() {
    Noise noise(0x4070u), airNoise(0x4071u), roughNoise(0x4072u);
    HighPass hp(700.0), airHp(1500.0);
    LowPass airLp(7000.0), rough(40.0);
    SweptBandPass sweep;
    return SprayLoop(0.4f, [&](double t) {
        double turn = kTwoPi * kRotorSwirlHz * t;
        double centre = 2300.0 * std::pow(2.0, 0.9 * std::sin(turn));  // about 1.2 to 4.3 kHz
        float swept = sweep(hp(noise.Next()), centre, 0.7f);
        float air = airLp(airHp(airNoise.Next()));
        float swirl = 0.6f + 0.3f * static_cast<float>(std::sin(turn + 0.6)) + 0.1f * static_cast<float>(std::sin(2.0 * turn));
        float v = (1.3f * swept + 0.35f * air) * swirl * (1.0f + 3.0f * rough(roughNoise.Next()));
        return std::tanh(1.8f * v);
    });
}

// The beam guns' pump: a piston pump pulsing under pressure, heavier and buzzier
// than the fans' motor hum. The stroke rate and every partial complete whole
// cycles in the two seconds, so the loop is seamless as made.
std::vector<float> BeamPump() {
    const int n = FramesFor(2.0);
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        double t = TimeOf(i);
        double phase = kTwoPi * 45.0 * t;
        float tone = Harmonics(phase, {{1, 1.0f}, {2, 0.3f}, {3, 0.55f}, {5, 0.35f}, {7, 0.2f}, {9, 0.12f}, {11, 0.07f}});
        tone += 0.2f * static_cast<float>(std::sin(kTwoPi * 135.5 * t));  // beats against the 3rd harmonic
        // Three pistons on a 15 Hz shaft make the 45 Hz; one pushes a little harder,
        // so the pressure throbs once a turn.
        double shaft = 0.5 + 0.5 * std::cos(kTwoPi * 15.0 * t);
        float pulse = 0.65f + 0.35f * static_cast<float>(std::pow(shaft, 6.0));
        x[static_cast<std::size_t>(i)] = tone * pulse;
    }
    Normalize(x, 0.42f);
    return x;
}

// A button: a tick of noise over a short high ping.
std::vector<float> Click() {
    const int n = FramesFor(0.03);
    std::vector<float> x(static_cast<std::size_t>(n));
    Noise noise(0xC11Cu);
    HighPass hp(1500.0);
    for (int i = 0; i < n; ++i) {
        double t = TimeOf(i);
        float tick = hp(noise.Next()) * static_cast<float>(std::exp(-t / 0.002));
        float ping = static_cast<float>(std::sin(kTwoPi * 2200.0 * t) * std::exp(-t / 0.006));
        x[static_cast<std::size_t>(i)] = 0.6f * tick + ping;
    }
    FadeEdges(x, 0.0003, 0.003);
    Normalize(x, 0.7f);
    return x;
}

// Two rising notes (B5 then E6) of a soft square wave, the second ringing out.
std::vector<float> Coin() {
    const int n = FramesFor(0.45);
    const double split = 0.07;
    std::vector<float> x(static_cast<std::size_t>(n));
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        double t = TimeOf(i);
        double freq = t < split ? 987.77 : 1318.51;
        phase += kTwoPi * freq / kRate;
        float env = t < split ? 0.8f : static_cast<float>(std::exp(-(t - split) / 0.11));
        x[static_cast<std::size_t>(i)] = env * Harmonics(phase, {{1, 1.0f}, {3, 0.3f}, {5, 0.15f}});
    }
    FadeEdges(x, 0.001, 0.005);
    Normalize(x, 0.6f);
    return x;
}

// A brass-like arpeggio, C5 E5 G5, landing on a held C6 over a chord.
std::vector<float> Fanfare() {
    struct Note {
        double start, length, freq;
        float level;
    };
    const Note notes[] = {
        {0.00, 0.15, 523.25, 1.0f}, {0.15, 0.15, 659.26, 1.0f}, {0.30, 0.15, 783.99, 1.0f},
        {0.45, 1.10, 1046.50, 1.0f}, {0.45, 1.10, 659.26, 0.45f}, {0.45, 1.10, 783.99, 0.45f},
    };
    const int n = FramesFor(1.6);
    std::vector<float> x(static_cast<std::size_t>(n), 0.0f);
    for (const Note& note : notes) {
        int from = FramesFor(note.start);
        int to = std::min(n, FramesFor(note.start + note.length + 0.05));
        double phase = 0.0;
        for (int i = from; i < to; ++i) {
            double t = TimeOf(i) - note.start;
            // attack, a dip to the sustain, and a release past the note's length
            double env = t < 0.02 ? t / 0.02 : 0.7 + 0.3 * std::exp(-(t - 0.02) / 0.06);
            if (t > note.length) env *= std::max(0.0, 1.0 - (t - note.length) / 0.05);
            if (note.length > 0.5) env *= std::exp(-std::max(0.0, t - 0.5) / 0.5);  // the held note fades
            double vibrato = note.length > 0.5 && t > 0.2 ? 1.0 + 0.005 * std::sin(kTwoPi * 5.5 * t) : 1.0;
            phase += kTwoPi * note.freq * vibrato / kRate;
            float brass = 0.0f;
            float bright = static_cast<float>(std::min(1.0, t / 0.05));  // harmonics bloom in the attack
            for (int h = 1; h <= 8; ++h)
                brass += (h == 1 ? 1.0f : bright) * static_cast<float>(std::sin(phase * h)) / static_cast<float>(h);
            x[static_cast<std::size_t>(i)] += note.level * static_cast<float>(env) * brass;
        }
    }
    FadeEdges(x, 0.001, 0.02);
    Normalize(x, 0.7f);
    return x;
}

// A rising whistle, a bang with a low thump, then crackles thinning out.
std::vector<float> Fireworks() {
    const int n = FramesFor(2.6);
    const double bang = 0.85;
    std::vector<float> x(static_cast<std::size_t>(n), 0.0f);
    Noise noise(0xF12Eu);
    LowPass bangLp1(1200.0), bangLp2(1200.0);
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        double t = TimeOf(i);
        float v = 0.0f;
        if (t < 0.8) {
            double freq = 900.0 * std::pow(2400.0 / 900.0, t / 0.8);
            phase += kTwoPi * freq / kRate;
            float env = static_cast<float>(std::min(1.0, t / 0.1) * (1.0 - 0.5 * t / 0.8));
            v += 0.3f * env * static_cast<float>(std::sin(phase));
        }
        float burst = bangLp2(bangLp1(noise.Next()));
        if (t >= bang) {
            double since = t - bang;
            v += 3.0f * burst * static_cast<float>(std::exp(-since / 0.25));
            v += 0.8f * static_cast<float>(std::sin(kTwoPi * 60.0 * since) * std::exp(-since / 0.12));
        }
        x[static_cast<std::size_t>(i)] = v;
    }
    // Crackles: short bursts of bright noise at random moments, sparser as they fade.
    Noise events(0xC2ACu);
    HighPass crackleHp(2500.0);
    for (double t = 1.0; t < 2.4;) {
        float amp = events.Uniform(0.2f, 0.6f) * static_cast<float>(1.0 - (t - 1.0) / 1.6);
        int from = FramesFor(t);
        int len = FramesFor(events.Uniform(0.003f, 0.006f));
        for (int k = 0; k < len && from + k < n; ++k)
            x[static_cast<std::size_t>(from + k)] +=
                amp * crackleHp(noise.Next()) * (1.0f - static_cast<float>(k) / static_cast<float>(len));
        double mean = 0.02 * (1.0 + 2.0 * (t - 1.0));
        t += -mean * std::log(std::max(1e-4f, events.Uniform(0.0f, 1.0f)));
    }
    FadeEdges(x, 0.001, 0.02);
    Normalize(x, 0.8f);
    return x;
}

// Air rushing past: noise through a band-pass that sweeps up and back down.
std::vector<float> Whoosh() {
    const int n = FramesFor(0.7);
    std::vector<float> x(static_cast<std::size_t>(n));
    Noise noise(0x3005u);
    SweptBandPass band;
    for (int i = 0; i < n; ++i) {
        double u = static_cast<double>(i) / n;
        double s = std::sin(kPi * u);
        double centre = 250.0 + 2200.0 * s * s;
        float env = static_cast<float>(std::pow(s, 1.5));
        x[static_cast<std::size_t>(i)] = env * band(noise.Next(), centre, 0.6f);
    }
    FadeEdges(x, 0.001, 0.005);
    Normalize(x, 0.6f);
    return x;
}

// A relaxed background loop: soft pad chords, a plucked bass and a little melody over
// a four-chord progression, seamless at its ends (notes die out before the loop point).
// A music loop's length in frames: the progression of four bars, twice.
int MusicFrames(double bpm) { return FramesFor(4.0 * (4.0 * 60.0 / bpm) * 2.0); }

std::vector<float> MusicLoop(const int (&roots)[4], const int (&melody)[16], double bpm, uint32_t seed) {
    const double beat = 60.0 / bpm;
    const double bar = 4.0 * beat;
    const int n = MusicFrames(bpm);
    std::vector<float> x(static_cast<std::size_t>(n), 0.0f);
    auto hz = [](int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); };
    auto note = [&](double start, double length, double freq, float level, double attack, double decay, int harmonics) {
        start = std::max(0.0, start);
        int from = FramesFor(start);
        int to = std::min(n, FramesFor(start + length));
        // The phase turns by a fixed step a sample: rotate (cos, sin) instead of calling
        // sin per harmonic (minutes of music would otherwise cost most of start-up),
        // and get the harmonics by the recurrence sin(kp) = 2 cos(p) sin((k-1)p) - sin((k-2)p).
        const double step = kTwoPi * freq / kRate;
        const double stepCos = std::cos(step), stepSin = std::sin(step);
        double c = stepCos, sn = stepSin;  // the phase after the first step, as before
        const double decayPerSample = std::exp(-1.0 / (decay * kRate));
        double fall = 1.0;  // exp(-(t - attack) / decay), kept by multiplying
        for (int i = from; i < to; ++i) {
            double t = TimeOf(i) - start;
            double env = (t < attack ? t / attack : fall) * std::min(1.0, (length - t) / 0.05);
            if (t >= attack) fall *= decayPerSample;
            double v = 0.0, prev = 0.0, cur = sn;
            for (int h = 1; h <= harmonics; ++h) {
                v += cur / (h * h);
                const double next = 2.0 * c * cur - prev;
                prev = cur;
                cur = next;
            }
            x[static_cast<std::size_t>(i)] += level * static_cast<float>(env * v);
            const double nc = c * stepCos - sn * stepSin;
            sn = sn * stepCos + c * stepSin;
            c = nc;
        }
    };
    Noise noise(seed);
    for (int rep = 0; rep < 2; ++rep) {
        for (int c = 0; c < 4; ++c) {
            const double t0 = (rep * 4 + c) * bar;
            const int r = roots[c];
            for (int iv : {0, 4, 7, 12}) note(t0, bar, hz(r + iv - 12), 0.16f, 0.4, 1.6, 3);  // pad
            for (int b = 0; b < 4; ++b) note(t0 + b * beat, beat * 0.9, hz(r - 24), 0.35f, 0.01, 0.25, 4);  // bass
            for (int m = 0; m < 4; ++m) {
                const int step = melody[(c * 4 + m) % 16];
                if (step < 0) continue;
                const double swing = noise.Next() * 0.005;
                note(t0 + m * beat + swing, beat * 0.95, hz(r + step), 0.22f, 0.005, 0.18, 6);  // pluck
            }
        }
    }
    LowPass lp(3200.0);
    for (float& v : x) v = lp(v);
    Normalize(x, 0.5f);
    return x;
}

constexpr double kYardBpm = 96.0, kBreezeBpm = 84.0;

std::vector<float> MusicYard() {
    static const int roots[4] = {-9, -4, -7, -2};  // C, F, A minor, G
    static const int melody[16] = {12, 16, 19, 16, 12, 17, 21, -1, 12, 16, 15, 12, 14, 19, 17, 14};
    return MusicLoop(roots, melody, kYardBpm, 0x5EEDu);
}
int MusicYardFrames() { return MusicFrames(kYardBpm); }

std::vector<float> MusicBreeze() {
    static const int roots[4] = {-7, -2, -9, -4};  // D minor feel: A minor, G, C, F
    static const int melody[16] = {12, -1, 15, 19, 17, 15, 12, -1, 10, 14, 17, 14, 12, 16, 19, 24};
    return MusicLoop(roots, melody, kBreezeBpm, 0xB4EEu);
}
int MusicBreezeFrames() { return MusicFrames(kBreezeBpm); }

struct Recipe {
    const char* name;
    std::vector<float> (*make)();
    // Known length: the clip is made lazily, when first played (the music: seconds of
    // synthesis and megabytes held that gameplay, playing none, never needs).
    int (*frames)() = nullptr;
};

const Recipe kRecipes[] = {
    {"WaterHiss", &WaterHiss}, {"MachineHum", &MachineHum}, {"Click", &Click},   {"Coin", &Coin},
    {"Fanfare", &Fanfare},     {"Fireworks", &Fireworks},   {"Whoosh", &Whoosh},
    {"WideFanSpray", &WideFanSpray}, {"MediumFanSpray", &MediumFanSpray}, {"SmallFanSpray", &SmallFanSpray},
    {"BeamJet", &BeamJet},           {"RotorJet", &RotorJet},             {"BeamPump", &BeamPump},
    {"MusicYard", &MusicYard, &MusicYardFrames}, {"MusicBreeze", &MusicBreeze, &MusicBreezeFrames},
};

} // namespace

const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Recipe& r : kRecipes) out.emplace_back(r.name);
        return out;
    }();
    return names;
}

std::vector<float> Render(std::string_view name) {
    for (const Recipe& r : kRecipes)
        if (name == r.name) return r.make();
    return {};
}

std::shared_ptr<rw::AudioClip> Get(std::string_view name) {
    static std::map<std::string, std::shared_ptr<rw::AudioClip>, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    for (const Recipe& r : kRecipes) {
        if (name != r.name) continue;
        auto clip = r.frames ? rw::AudioClip::CreateLazy(r.name, 1, kRate, r.frames(), r.make)
                             : rw::AudioClip::Create(r.name, 1, kRate, r.make());
        cache.emplace(r.name, clip);
        return clip;
    }
    std::string known;
    for (const Recipe& r : kRecipes) known += std::string(known.empty() ? "" : ", ") + r.name;
    rw::Log::Warning("Sounds: no sound named '" + std::string(name) + "' (known: " + known + ")");
    return nullptr;
}

} // namespace content::Sounds
