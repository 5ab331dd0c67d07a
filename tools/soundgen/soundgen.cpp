// Makes the game's own sound clips (content/sounds/*.wav): 22050 Hz, 16-bit mono PCM, all from
// fixed seeds, so running it again writes the same bytes. The .wav files are committed; this
// is kept to change or add a sound. Rebuild by hand from the repository root:
//   g++ -std=c++20 -O2 tools/soundgen/soundgen.cpp -o /tmp/soundgen && /tmp/soundgen content/sounds

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Builds each clip as a vector of doubles by layering filtered noise, sine sweeps and ringing
// partials, then scales it and saves it as a WAV file. While layers are summed the samples may go
// well beyond 1.0; Finish brings them down to a chosen peak, so it has to come after the last Mix
// or filter and before Write, which clips whatever is still too loud. The recipes that loop, and
// the footsteps and grunts, call Finish themselves, while Gunshot and the basic layers leave it to
// main. Noise state lives inside each generator call, so clips do not depend on the order in which
// they are made.
constexpr int kRate = 22050;
constexpr double kTau = 2.0 * std::numbers::pi;

using Samples = std::vector<double>;

/// The deterministic noise source (xorshift), uniform in [-1, 1].
struct Noise {
    std::uint32_t state;
    // Xorshift can never leave state 0, so a zero seed would give a constant instead of noise; it
    // is replaced by 1.
    explicit Noise(std::uint32_t seed) : state(seed ? seed : 1u) {}
    double operator()() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The divisor is half of 2^32 - 1, so the states 1 to 4294967295 map from just above -1 to
        // exactly 1.
        return static_cast<double>(state) / 2147483647.5 - 1.0;
    }
};

// The sample count is cut to a whole number: 0.45 s is 9922.5 samples and gives 9922.
Samples Silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * kRate), 0.0); }

double T(std::size_t i) { return static_cast<double>(i) / kRate; }

/// One-pole low-pass at `hz` (in place).
void LowPass(Samples& s, double hz) {
    // The share of the gap to the input that the output closes at each sample: about 0.29 at 1200
    // Hz and 0.68 at 4000 Hz.
    const double a = 1.0 - std::exp(-kTau * hz / kRate);
    double y = 0.0;
    for (double& x : s) x = y += a * (x - y);
}

/// One-pole high-pass at `hz` (in place).
void HighPass(Samples& s, double hz) {
    // The low-pass works in place, so it runs on a copy; what remains after subtracting that copy
    // is the high part.
    Samples low = s;
    LowPass(low, hz);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] -= low[i];
}

/// Adds `src` into `dst` from `at` seconds, times `gain`.
void Mix(Samples& dst, const Samples& src, double at = 0.0, double gain = 1.0) {
    const auto start = static_cast<std::size_t>(at * kRate);
    // A layer that runs past the end lengthens the clip instead of being cut. In the empty-gun
    // click, 1102 samples placed at 551 stretch a clip of 1323 to 1653. `at` must not be negative,
    // since it becomes an unsigned index.
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0);
    for (std::size_t i = 0; i < src.size(); ++i) dst[start + i] += gain * src[i];
}

/// A burst of filtered noise with an exponential decay (time constant `decay` seconds).
Samples NoiseBurst(double seconds, double decay, double lowHz, double highHz, std::uint32_t seed) {
    Noise n(seed);
    Samples s = Silence(seconds);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = n() * std::exp(-T(i) / decay);
    // A limit of 0 switches that filter off; Click passes 0 as `highHz` to keep the top end open.
    if (highHz > 0) LowPass(s, highHz);
    if (lowHz > 0) HighPass(s, lowHz);
    return s;
}

/// A sine sweeping from `f0` to `f1` Hz, decaying with time constant `decay`.
Samples Thump(double seconds, double f0, double f1, double decay) {
    Samples s = Silence(seconds);
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double k = T(i) / seconds;
        // The phase is summed step by step because the frequency changes. Taking sin(kTau * f(t) *
        // t) instead would sweep twice as far: a 60 to 25 Hz sweep would arrive at -10 Hz.
        phase += kTau * (f0 + (f1 - f0) * k) / kRate;
        s[i] = std::sin(phase) * std::exp(-T(i) / decay);
    }
    return s;
}

/// A short metallic click: a few inharmonic partials that ring out quickly.
Samples Click(double seconds, double baseHz, double decay, std::uint32_t seed) {
    Samples s = NoiseBurst(seconds, decay * 0.3, 1500, 0, seed);
    const double partials[] = {1.0, 2.76, 5.40, 8.93};
    // Dividing the decay by the partial's ratio makes high partials die first: with a decay of
    // 0.04 s the 8.93 partial has a time constant of about 0.0045 s.
    for (std::size_t i = 0; i < s.size(); ++i)
        for (double p : partials)
            s[i] += 0.25 * std::sin(kTau * baseHz * p * T(i)) * std::exp(-T(i) * p / decay);
    return s;
}

/// Scales the clip to a peak of `peak` and fades its ends so nothing pops.
void Finish(Samples& s, double peak, double fadeIn = 0.002, double fadeOut = 0.01) {
    // The tiny starting value keeps the division below defined for a silent clip, which stays
    // silent.
    double max = 1e-9;
    for (double x : s) max = std::max(max, std::fabs(x));
    const auto in = static_cast<std::size_t>(fadeIn * kRate);
    const auto out = static_cast<std::size_t>(fadeOut * kRate);
    for (std::size_t i = 0; i < s.size(); ++i) {
        double g = peak / max;
        // The default fades cover 44 and 220 samples. With a fade of 0 the matching condition is
        // never true, so there is no division by zero and the ends stay untouched, as the loops
        // need.
        if (i < in) g *= static_cast<double>(i) / static_cast<double>(in);
        if (i + out > s.size()) g *= static_cast<double>(s.size() - i) / static_cast<double>(out);
        s[i] *= g;
    }
}

void Write(const std::string& folder, const std::string& name, const Samples& s) {
    std::vector<std::uint8_t> out;
    auto u32 = [&](std::uint32_t v) {
        // Bytes are pushed lowest first, as RIFF requires, whatever the byte order of the machine.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto bytes = static_cast<std::uint32_t>(s.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the fmt chunk and 8
    // for the data chunk header make 36.
    u32(36 + bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(bytes);
    // Clamping comes before the narrowing cast, because a value past the 16-bit range would wrap
    // to the opposite sign and crackle. A peak of 0.95 is stored as 31129.
    for (double x : s)
        u16(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0, 1.0) * 32767.0))));
    const std::string path = folder + "/" + name + ".wav";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    std::printf("%-28s %6.3f s %7zu bytes\n", (name + ".wav").c_str(), static_cast<double>(s.size()) / kRate,
                out.size());
}

// ---- the clips ----

Samples Gunshot(double seconds, double crackDecay, double tailDecay, double body, std::uint32_t seed) {
    Samples s = NoiseBurst(seconds, crackDecay, 300, 9000, seed);
    // The tail takes the next seed so that its noise is not the same sequence as the crack's.
    Mix(s, NoiseBurst(seconds, tailDecay, 60, 1200, seed + 1), 0.0, 0.6);
    Mix(s, Thump(seconds, body, body * 0.35, tailDecay * 0.6), 0.0, 0.9);
    return s;
}

Samples Footstep(const std::string& surface, int variant) {
    // Only the length of the surface name enters the seed, so grass and metal share seeds (1672
    // for variant 1) and differ through their recipes alone.
    const auto seed = static_cast<std::uint32_t>(1000 + variant * 17 + surface.size() * 131);
    const double v = 1.0 + 0.06 * (variant - 1);  // each variant a little different
    Samples s;
    if (surface == "concrete") {
        s = NoiseBurst(0.18, 0.025 * v, 400, 5000, seed);
        Mix(s, Thump(0.18, 110 * v, 70, 0.02), 0.0, 0.5);
    } else if (surface == "ground") {
        s = NoiseBurst(0.22, 0.04 * v, 80, 1200, seed);
        Mix(s, Thump(0.22, 80 * v, 50, 0.03), 0.0, 0.8);
    } else if (surface == "grass") {
        s = NoiseBurst(0.28, 0.06 * v, 1500, 7000, seed);  // a rustle
        Mix(s, NoiseBurst(0.28, 0.05, 3000, 0, seed + 3), 0.03, 0.4);
        Mix(s, Thump(0.2, 70, 45, 0.025), 0.0, 0.4);
    } else if (surface == "metal") {
        s = Click(0.3, 420 * v, 0.12, seed);
        Mix(s, NoiseBurst(0.3, 0.02, 200, 4000, seed + 5), 0.0, 0.7);
    } else {  // wood
        // This branch also takes any surface name not matched above.
        s = NoiseBurst(0.2, 0.02 * v, 150, 2500, seed);
        const double partials[] = {190 * v, 410 * v, 730 * v};
        Samples ring = Silence(0.2);
        for (std::size_t i = 0; i < ring.size(); ++i)
            for (double p : partials) ring[i] += std::sin(kTau * p * T(i)) * std::exp(-T(i) / 0.03);
        Mix(s, ring, 0.0, 0.3);
    }
    Finish(s, 0.7);
    return s;
}

/// An engine: cylinder firings at `fireHz` (and its harmonics) under a rumble. Every partial
/// is a whole number of cycles in `seconds`, so the clip loops without a seam.
Samples EngineLoop(double seconds, double fireHz, std::uint32_t seed) {
    Samples s = Silence(seconds);
    Noise n(seed);
    // The rate is rounded to whole cycles per loop. The count must also be even, because the
    // half-order partial below makes half as many: 42 firings give it 21 whole cycles, while an
    // odd count would leave it half a cycle off at the seam.
    const int cyclesPerLoop = static_cast<int>(std::lround(fireHz * seconds));
    const double f = cyclesPerLoop / seconds;
    double phases[12];
    // Scattered start phases keep the twelve harmonics from lining up into one sharp pulse per
    // cycle.
    for (double& p : phases) p = (n() + 1.0) * std::numbers::pi;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double x = 0.0;
        for (int h = 1; h <= 12; ++h)
            x += std::sin(kTau * f * h * T(i) + phases[h - 1]) / (1.0 + 0.35 * h * h * 0.25);
        x += 0.35 * std::sin(kTau * (f / 2.0) * T(i));  // the half-order rock of a four-stroke
        s[i] = x;
    }
    // No fades here, since they would be heard as a dip on every pass of the loop.
    Finish(s, 0.8, 0.0, 0.0);
    return s;
}

Samples RotorLoop(double seconds, double bladeHz, std::uint32_t seed) {
    Samples s = Silence(seconds);
    // Blade slaps: a noise slap repeated at exactly bladeHz, the noise itself periodic per slap.
    const int slaps = static_cast<int>(std::lround(bladeHz * seconds));
    // At 18 slaps in one second this is 1225 samples. `slaps` must not be 0, and the period must
    // hold at least the 44 samples of the onset ramp below.
    const auto period = s.size() / static_cast<std::size_t>(slaps);
    Samples slap = NoiseBurst(static_cast<double>(period) / kRate, 0.025, 60, 900, seed);
    Mix(slap, Thump(static_cast<double>(period) / kRate, 70, 55, 0.04), 0.0, 0.8);
    for (std::size_t i = 0; i < 44; ++i) slap[i] *= static_cast<double>(i) / 44.0;  // soft onset
    for (int k = 0; k < slaps; ++k)
        Mix(s, slap, static_cast<double>(period * static_cast<std::size_t>(k)) / kRate);
    // Drops the remainder when the length does not divide evenly, so the last slap is followed by
    // the first at the usual spacing.
    s.resize(period * static_cast<std::size_t>(slaps));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] += 0.25 * std::sin(kTau * 2.0 * slaps / seconds * T(i));
    Finish(s, 0.8, 0.0, 0.0);
    return s;
}

Samples Pain(double f0, double seconds, std::uint32_t seed) {
    // A short voiced grunt: a falling buzz through two vowel-like resonances.
    Samples src = Silence(seconds);
    Noise n(seed);
    double phase = 0.0;
    for (std::size_t i = 0; i < src.size(); ++i) {
        const double k = T(i) / seconds;
        const double pitch = f0 * (1.15 - 0.45 * k) * (1.0 + 0.01 * n());
        // Phase is counted in cycles, not radians, and wrapped to 0..1, so that 2 * phase - 1 is a
        // sawtooth.
        phase += pitch / kRate;
        phase -= std::floor(phase);
        // The sine arch closes at k = 1 / 1.4, about 0.71 of the clip; after that the source is
        // silent and only the resonators ring on.
        const double env = std::sin(std::numbers::pi * std::min(1.0, k * 1.4)) * std::exp(-1.5 * k);
        src[i] = (2.0 * phase - 1.0) * env + 0.08 * n() * env;
    }
    Samples s = Silence(seconds);
    for (double formant : {650.0, 1100.0, 2400.0}) {
        // Two-pole resonator.
        const double r = 0.985, w = kTau * formant / kRate;
        const double a1 = 2 * r * std::cos(w), a2 = -r * r;
        double y1 = 0, y2 = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const double y = src[i] + a1 * y1 + a2 * y2;
            y2 = y1;
            y1 = y;
            s[i] += y * (formant < 1000 ? 1.0 : 0.6);
        }
    }
    HighPass(s, 120);
    Finish(s, 0.8, 0.01, 0.05);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "content/sounds";

    auto pistol = Gunshot(0.45, 0.018, 0.09, 160, 11);
    Finish(pistol, 0.95);
    Write(out, "gunshot_pistol", pistol);
    auto rifle = Gunshot(0.6, 0.012, 0.14, 120, 23);
    Mix(rifle, NoiseBurst(0.6, 0.2, 40, 500, 29), 0.05, 0.3);  // the echo off the world
    Finish(rifle, 0.95);
    Write(out, "gunshot_rifle", rifle);
    auto sniper = Gunshot(0.9, 0.008, 0.25, 90, 37);
    Mix(sniper, NoiseBurst(0.8, 0.3, 40, 400, 41), 0.12, 0.35);
    Finish(sniper, 0.95);
    Write(out, "gunshot_sniper", sniper);
    auto enemy = Gunshot(0.5, 0.015, 0.11, 140, 53);
    // Filtering lowers the level, so it is done before Finish sets the peak.
    LowPass(enemy, 4000);  // heard from afar
    Finish(enemy, 0.9);
    Write(out, "gunshot_enemy", enemy);

    auto empty = Click(0.06, 2600, 0.01, 61);
    Mix(empty, Click(0.05, 3100, 0.008, 67), 0.025, 0.6);
    Finish(empty, 0.7);
    Write(out, "gun_empty_click", empty);

    auto magOut = Click(0.15, 900, 0.04, 71);
    Mix(magOut, NoiseBurst(0.12, 0.03, 500, 4000, 73), 0.02, 0.5);
    Finish(magOut, 0.7);
    Write(out, "reload_mag_out", magOut);
    auto magIn = Click(0.12, 1200, 0.03, 79);
    Mix(magIn, Click(0.08, 1800, 0.015, 83), 0.05, 0.9);  // the latch
    Finish(magIn, 0.8);
    Write(out, "reload_mag_in", magIn);
    auto cock = Click(0.1, 1600, 0.02, 89);
    // Starts 0.01 s after the first click has ended, so two separate clicks are heard.
    Mix(cock, Click(0.12, 1100, 0.03, 97), 0.11, 1.0);
    Finish(cock, 0.8);
    Write(out, "reload_cock", cock);

    auto change = Click(0.2, 700, 0.05, 101);
    Mix(change, NoiseBurst(0.15, 0.04, 800, 5000, 103), 0.06, 0.5);
    Finish(change, 0.7);
    Write(out, "weapon_change", change);

    auto zoomIn = NoiseBurst(0.25, 0.5, 1500, 6000, 107);
    // The ramp is applied before the click is mixed in, so it shapes only the noise. Its 0.25 must
    // match the burst length to end at full level.
    for (std::size_t i = 0; i < zoomIn.size(); ++i) zoomIn[i] *= T(i) / 0.25;  // swelling
    Mix(zoomIn, Click(0.05, 2200, 0.01, 109), 0.2, 0.4);
    Finish(zoomIn, 0.5);
    Write(out, "zoom_in", zoomIn);
    auto zoomOut = NoiseBurst(0.22, 0.08, 1200, 5000, 113);
    Mix(zoomOut, Click(0.05, 1800, 0.01, 127), 0.0, 0.4);
    Finish(zoomOut, 0.5);
    Write(out, "zoom_out", zoomOut);

    for (const char* surface : {"concrete", "ground", "grass", "metal", "wood"})
        for (int v = 1; v <= 3; ++v)
            Write(out, std::string("footstep_") + surface + "_" + std::to_string(v), Footstep(surface, v));

    auto jump = NoiseBurst(0.2, 0.06, 300, 3000, 131);
    Mix(jump, Thump(0.15, 90, 60, 0.03), 0.0, 0.5);
    Finish(jump, 0.6);
    Write(out, "jump", jump);
    auto land = NoiseBurst(0.3, 0.05, 60, 1500, 137);
    Mix(land, Thump(0.3, 75, 40, 0.06), 0.0, 1.0);
    Finish(land, 0.8);
    Write(out, "land", land);

    auto explosion = NoiseBurst(1.8, 0.45, 25, 700, 139);
    Mix(explosion, NoiseBurst(0.3, 0.04, 200, 6000, 149), 0.0, 0.6);  // the crack of the blast
    Mix(explosion, Thump(1.2, 60, 25, 0.35), 0.0, 1.2);
    Mix(explosion, NoiseBurst(1.4, 0.5, 800, 3000, 151), 0.2, 0.08);  // falling debris
    // The long fade-out is needed because the main rumble is still at about 2% when the clip
    // stops; the short fade-in keeps the onset hard.
    Finish(explosion, 0.95, 0.001, 0.2);
    Write(out, "explosion", explosion);

    Write(out, "pain_1", Pain(150, 0.38, 157));
    Write(out, "pain_2", Pain(175, 0.32, 163));
    Write(out, "pain_3", Pain(135, 0.45, 167));

    auto ui = Click(0.05, 3400, 0.008, 173);
    // Shorter fades than the default, which would soften too much of a click that decays in 0.008
    // s.
    Finish(ui, 0.5, 0.0005, 0.005);
    Write(out, "ui_click", ui);

    Write(out, "car_engine_loop", EngineLoop(1.0, 42.0, 179));
    Write(out, "helicopter_loop", RotorLoop(1.0, 18.0, 181));

    auto hitMarker = Click(0.08, 2000, 0.015, 191);
    Finish(hitMarker, 0.5);
    Write(out, "hit_marker", hitMarker);
    return 0;
}
