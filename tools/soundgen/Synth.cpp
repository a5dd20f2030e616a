/*
 * Renders sixteen mono sounds as float buffers, from seeded noise run through small filters and
 * from decaying sine waves. Each recipe seeds its own Noise, fills or mixes a buffer sample by
 * sample, scales it with Normalize, and then treats the ends: Edges for one-shots, MakeSeamless or
 * a wrapping Mix for loops. Levels before Normalize matter only relative to each other. Noise is a
 * running stream, so adding or removing a draw changes everything drawn after it in that sound.
 */
#include "tools/soundgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace SoundGen {
namespace {

constexpr double kPi = std::numbers::pi;
using Buffer = std::vector<float>;

// Rounds to the nearest whole sample, so 0.004 s is 88.2 and gives 88. Used for buffer lengths and
// start positions alike.
size_t Samples(double seconds) {
    return static_cast<size_t>(std::lround(seconds * kRate));
}

// Deterministic across compilers: no std:: distributions.
class Noise {
public:
    explicit Noise(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    // A SplitMix64 step: the state advances by a constant and the shifts and multiplications
    // scramble a copy of it. The unsigned arithmetic wraps by definition, so the sequence is the
    // same on every platform.
    uint64_t Next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, which a double holds exactly, and divides by 2^53, so the result can
    // be 0 but never reaches 1.
    double Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }  // 0..1
    float White() { return float(Uniform() * 2.0 - 1.0); }
    double Range(double a, double b) { return a + (b - a) * Uniform(); }

private:
    uint64_t s_;
};

// Low-pass that moves y towards the input by the fraction a on each call; at 600 Hz, a is about
// 0.157. With the default a of 0 the output stays 0, so SetCutoff must come first.
struct OnePole {
    double a = 0, y = 0;
    void SetCutoff(double hz) { a = 1.0 - std::exp(-2.0 * kPi * hz / kRate); }
    float Low(float x) { return float(y += a * (x - y)); }
};

// RBJ band-pass (constant peak gain).
struct BandPass {
    // The middle feed-forward coefficient of this filter is zero, hence no b1. The x and y values
    // hold the last two inputs and outputs; Set leaves them alone, so Wind and Scrape can retune
    // on every sample without restarting the filter.
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void Set(double hz, double q) {
        double w = 2.0 * kPi * hz / kRate, alpha = std::sin(w) / (2.0 * q), a0 = 1.0 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2.0 * std::cos(w) / a0;
        a2 = (1.0 - alpha) / a0;
    }
    float operator()(float x) {
        double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return float(y);
    }
};

// Scales the loudest sample to `peak`: with a maximum of 2.0 and a peak of 0.6, everything is
// multiplied by 0.3. A silent buffer is left as it is, which avoids dividing by zero.
void Normalize(Buffer& b, float peak) {
    float m = 0.f;
    for (float s : b)
        m = std::max(m, std::abs(s));
    if (m > 0.f)
        for (float& s : b)
            s *= peak / m;
}

// Fades the tail past `length` into the head with equal power, so the loop has no seam.
Buffer MakeSeamless(Buffer b, size_t length) {
    // The buffer must be at least `length` long, or this unsigned subtraction wraps; the tail must
    // not be longer than `length` either.
    size_t fade = b.size() - length;
    for (size_t i = 0; i < fade; ++i) {
        double t = double(i) / double(fade);
        // At i = 0 the result is exactly b[length], the sample that followed the last one kept, so
        // the jump from end to start continues the original signal. By the end of the fade the
        // head's own samples have taken over.
        b[i] = float(b[i] * std::sin(t * kPi / 2) + b[length + i] * std::cos(t * kPi / 2));
    }
    b.resize(length);
    return b;
}

// Fade in and out over a few milliseconds so one-shots start and end without a click.
void Edges(Buffer& b, double seconds = 0.004) {
    // Capped at half the buffer so the two ramps never overlap. The gain starts at 0, so the first
    // and last samples become exactly 0.
    size_t n = std::min(Samples(seconds), b.size() / 2);
    for (size_t i = 0; i < n; ++i) {
        float g = float(i) / float(n);
        b[i] *= g;
        b[b.size() - 1 - i] *= g;
    }
}

// Adds `src` into `dst` at `at` samples, wrapping around for loops.
void Mix(Buffer& dst, const Buffer& src, size_t at, float gain, bool wrap) {
    for (size_t i = 0; i < src.size(); ++i) {
        size_t j = at + i;
        if (j >= dst.size()) {
            if (!wrap) break;
            // With 10 samples in dst and at = 8, src[3] lands on 11 % 10 = 1.
            j %= dst.size();
        }
        dst[j] += src[i] * gain;
    }
}

Buffer Wind(uint64_t seed, double seconds) {
    Noise n(seed);
    // The extra half second is rendered only to be folded into the head by MakeSeamless.
    size_t len = Samples(seconds), extra = Samples(0.5);
    Buffer out(len + extra);
    BandPass howl, hiss;
    OnePole gust, body;
    gust.SetCutoff(0.4);
    body.SetCutoff(600);
    double target = 0.5;
    for (size_t i = 0; i < out.size(); ++i) {
        // A new target comes about every 93 ms, but the 0.4 Hz low-pass turns these steps into
        // slow swells. The smoothed value drives both filter pitches and the loudness, so they
        // rise together.
        if (i % 2048 == 0) target = n.Range(0.2, 1.0);  // gusts wander
        float g = gust.Low(float(target));
        howl.Set(220 + 380 * g, 6.0);
        hiss.Set(1800 + 1200 * g, 1.2);
        float w = n.White();
        out[i] = (howl(w) * 1.6f + hiss(w) * 0.25f + body.Low(w) * 0.35f) * (0.3f + g);
    }
    // The crossfade can add up to a factor of about 1.41 where head and tail peaks coincide; from
    // 0.6 that is 0.85, still below 1.
    Normalize(out, 0.6f);
    return MakeSeamless(std::move(out), len);
}

Buffer Rain(uint64_t seed, double seconds) {
    Noise n(seed);
    size_t len = Samples(seconds), extra = Samples(0.4);
    Buffer out(len + extra, 0.f);
    OnePole low, high;
    low.SetCutoff(5000);
    high.SetCutoff(400);
    for (size_t i = 0; i < out.size(); ++i) {
        float w = low.Low(n.White());
        // Subtracting the 400 Hz low-pass leaves roughly the band from 400 to 5000 Hz.
        out[i] = (w - high.Low(w)) * 0.35f;  // band of steady patter
    }
    for (int drop = 0; drop < int(seconds * 90); ++drop) {  // single drops on leaves and sills
        Buffer d(Samples(n.Range(0.01, 0.03)));
        double f = n.Range(1500, 5000), amp = n.Range(0.05, 0.25);
        for (size_t i = 0; i < d.size(); ++i)
            d[i] = float(amp * std::sin(2 * kPi * f * double(i) / kRate) *
                         std::exp(-double(i) / (0.004 * kRate)));
        // Drops may also start in the extra tail. One cut off at the buffer's end is not heard, as
        // the crossfade has brought the tail close to zero there.
        Mix(out, d, size_t(n.Uniform() * double(out.size())), 1.f, false);
    }
    Normalize(out, 0.55f);
    return MakeSeamless(std::move(out), len);
}

// Wood under strain: stick-slip pulses exciting the board's resonances.
Buffer Creak(uint64_t seed, double seconds, double baseHz) {
    Noise n(seed);
    Buffer out(Samples(seconds), 0.f);
    BandPass r1, r2, r3;
    // The resonances scale with baseHz: at 22 they sit at 143, 308 and 682 Hz.
    r1.Set(baseHz * 6.5, 12);
    r2.Set(baseHz * 14.0, 10);
    r3.Set(baseHz * 31.0, 8);
    double phase = 0, rate = baseHz;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / double(out.size());
        rate = baseHz * (0.7 + 0.6 * std::sin(kPi * t * n.Range(0.9, 1.1))) * n.Range(0.9, 1.1);
        // Phase counts pulse periods: at a rate of 22 Hz a pulse comes about every 1002 samples.
        // Subtracting 1 rather than resetting to 0 keeps the remainder, so the timing does not
        // drift.
        phase += rate / kRate;
        float pulse = 0.f;
        if (phase >= 1.0) {
            phase -= 1.0;
            pulse = float(n.Range(0.5, 1.0));
        }
        float x = pulse + n.White() * 0.02f;
        // The half sine closes the sound at both ends, while the second factor moves between 0.2
        // and 1 to make the strain uneven.
        float env = float(std::sin(kPi * t) * (0.6 + 0.4 * std::sin(7 * kPi * t)));
        out[i] = (r1(x) + r2(x) * 0.7f + r3(x) * 0.3f) * env;
    }
    Normalize(out, 0.8f);
    Edges(out);
    return out;
}

// Takes the caller's Noise by reference, so successive thuds continue one stream and differ. The
// result is not normalized; callers balance it through the gain given to Mix.
Buffer Thud(Noise& n, double seconds, double hz, double decay) {
    Buffer b(Samples(seconds));
    OnePole lp;
    lp.SetCutoff(hz * 4);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate, env = std::exp(-t / decay);
        // The pitch starts at 1.5 times hz and settles to hz within a few hundredths of a second,
        // which gives the impact its punch.
        double bend = hz * (1.0 + 0.5 * std::exp(-t / 0.01));
        b[i] = float((std::sin(2 * kPi * bend * t) * 0.8 + lp.Low(n.White()) * 0.6) * env);
    }
    return b;
}

Buffer Knocks(uint64_t seed) {  // three knocks somewhere in the house
    Noise n(seed);
    Buffer out(Samples(1.6), 0.f);
    // Knocks start near 0.10, 0.42 and 0.74 s, each up to 0.04 s late, so the last ends by 1.08 s
    // and fits the buffer.
    for (int k = 0; k < 3; ++k)
        Mix(out, Thud(n, 0.3, n.Range(90, 120), 0.05), Samples(0.1 + 0.32 * k + n.Range(0, 0.04)), 1.f,
            false);
    Normalize(out, 0.8f);
    Edges(out);
    return out;
}

Buffer Scrape(uint64_t seed) {  // furniture dragged on the floor above
    Noise n(seed);
    Buffer out(Samples(1.8));
    BandPass bp;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / double(out.size());
        bp.Set(500 + 900 * t + 150 * std::sin(40 * t), 3.0);
        // Rough gain between 0.2 and 1 whose pulsing speeds up from about 13 to 20 times a second
        // over the 1.8 s.
        double grit = 0.6 + 0.4 * std::sin(2 * kPi * 23 * t * (1 + 0.3 * t));
        out[i] = float(bp(n.White()) * std::sin(kPi * t) * grit);
    }
    Normalize(out, 0.7f);
    Edges(out);
    return out;
}

Buffer Fall(uint64_t seed) {  // something heavy falls, then settles
    Noise n(seed);
    Buffer out(Samples(1.4), 0.f);
    // One second is more than five decay times of 0.18 s, so the main impact has died away before
    // its buffer ends.
    Mix(out, Thud(n, 1.0, 60, 0.18), 0, 1.f, false);
    Mix(out, Thud(n, 0.4, 140, 0.05), Samples(0.22), 0.5f, false);
    Mix(out, Thud(n, 0.3, 180, 0.03), Samples(0.37), 0.25f, false);
    Normalize(out, 0.85f);
    Edges(out);
    return out;
}

Buffer Drone(uint64_t seed) {  // low beating drone with a breathy layer
    Noise n(seed);
    Buffer out(Samples(4.0));
    BandPass breath;
    breath.Set(900, 2.0);
    // 55.0 and 55.7 Hz beat 0.7 times a second, the same rate at which the breath layer pulses
    // below. The loop over the partials relies on there being five.
    const double partials[] = {55.0, 55.7, 82.4, 110.9, 164.0};
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate, u = double(i) / double(out.size());
        double s = 0;
        for (size_t p = 0; p < 5; ++p)
            s += std::sin(2 * kPi * partials[p] * t + p) / double(p + 1);
        double swell = std::sin(kPi * u);
        out[i] = float((s * 0.5 + breath(n.White()) * 0.6 * (0.5 + 0.5 * std::sin(2 * kPi * 0.7 * t))) *
                       swell * swell);
    }
    Normalize(out, 0.7f);
    Edges(out);
    return out;
}

Buffer Ring(uint64_t seed) {  // a distant metal pipe struck once: inharmonic, slow decay
    Noise n(seed);
    Buffer out(Samples(3.0));
    const double ratios[] = {1.0, 2.76, 5.40, 8.93};
    double f0 = n.Range(300, 340);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate, s = 0;
        // Higher partials decay faster, at rates from 0.9 to 5.4 per second, so the bright strike
        // fades into the fundamental.
        for (size_t p = 0; p < 4; ++p)
            s += std::sin(2 * kPi * f0 * ratios[p] * t) * std::exp(-t * (0.9 + 1.5 * double(p))) /
                 double(p + 1);
        double wobble = 1.0 + 0.15 * std::sin(2 * kPi * 3.1 * t);
        out[i] = float(s * wobble * (1.0 - std::exp(-t / 0.002)));
    }
    Normalize(out, 0.6f);
    // The fundamental still has about 7% of its level after 3 s, so without this fade the end
    // would click.
    Edges(out);
    return out;
}

Buffer Footsteps(uint64_t seed) {  // eight steps on creaky boards, two per second
    Noise n(seed);
    Buffer out(Samples(4.0), 0.f);
    for (int s = 0; s < 8; ++s) {
        Buffer step = Thud(n, 0.25, n.Range(70, 95), 0.035);
        BandPass grit;
        grit.Set(n.Range(1800, 2600), 2.0);
        for (size_t i = 0; i < step.size(); ++i)
            step[i] += grit(n.White()) * float(0.5 * std::exp(-double(i) / (0.02 * kRate)));
        Mix(out, step, Samples(0.5 * s + n.Range(-0.02, 0.02)) % out.size(), s % 2 ? 0.8f : 1.f, true);
    }
    // No Edges here, because the sound loops: Mix wraps whatever runs past the end round to the
    // start.
    Normalize(out, 0.7f);
    return out;
}

// Raw level, not normalized. The length is ten decay times, so the click is practically silent
// where it stops.
Buffer Latch(Noise& n) {
    Buffer b(Samples(0.06));
    BandPass bp;
    bp.Set(3200, 4.0);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = bp(n.White()) * float(std::exp(-double(i) / (0.006 * kRate))) * 3.f;
    return b;
}

Buffer DoorOpen(uint64_t seed) {
    Noise n(seed);
    Buffer out(Samples(1.5), 0.f);
    Mix(out, Latch(n), 0, 1.f, false);
    // Creak builds its own Noise from a seed instead of sharing n, and returns a buffer already
    // normalized to 0.8, so this gain is relative to that.
    Mix(out, Creak(seed + 1, 1.2, 28), Samples(0.12), 0.7f, false);
    Normalize(out, 0.8f);
    Edges(out);
    return out;
}

Buffer DoorClose(uint64_t seed) {
    Noise n(seed);
    Buffer out(Samples(0.9), 0.f);
    // The creak lasts 0.35 s and overlaps the thud at 0.3 s and the latch at 0.33 s, so movement,
    // impact and click run together.
    Mix(out, Creak(seed + 1, 0.35, 40), 0, 0.4f, false);
    Mix(out, Thud(n, 0.5, 75, 0.07), Samples(0.3), 1.f, false);
    Mix(out, Latch(n), Samples(0.33), 0.6f, false);
    Normalize(out, 0.85f);
    Edges(out);
    return out;
}

Buffer Pickup(uint64_t seed) {  // cloth rustle and a soft rising chime
    Noise n(seed);
    Buffer out(Samples(0.45), 0.f);
    BandPass rustle;
    rustle.Set(2500, 1.5);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate, u = double(i) / double(out.size());
        double f = 520 + 380 * u;
        // The rustle dies away with an 80 ms decay while the chime swells to its loudest halfway
        // through.
        out[i] = float(rustle(n.White()) * 0.4 * std::exp(-t / 0.08) +
                       std::sin(2 * kPi * f * t) * 0.35 * std::sin(kPi * u));
    }
    Normalize(out, 0.7f);
    Edges(out);
    return out;
}

Buffer Place(uint64_t seed) {  // set down on a wooden surface
    Noise n(seed);
    Buffer out(Samples(0.4), 0.f);
    Mix(out, Thud(n, 0.35, 130, 0.04), 0, 1.f, false);
    Mix(out, Thud(n, 0.2, 210, 0.015), Samples(0.06), 0.3f, false);
    Normalize(out, 0.75f);
    Edges(out);
    return out;
}

Buffer Dream(uint64_t seed) {  // a slow swell of detuned voices drifting downwards
    Noise n(seed);
    Buffer out(Samples(5.0));
    const double notes[] = {220.0, 261.6, 329.6, 392.0};
    double detune[8];
    for (double& d : detune)
        d = n.Range(-0.006, 0.006);
    OnePole air;
    air.SetCutoff(1200);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate, u = double(i) / double(out.size());
        double drift = 1.0 - 0.06 * u, s = 0;
        // Each note sounds twice, with separate detunings of up to 0.6%, so the pairs beat slowly.
        // The phase offset v keeps the voices from all starting in step.
        for (size_t v = 0; v < 8; ++v)
            s += std::sin(2 * kPi * notes[v % 4] * (1 + detune[v]) * drift * t + double(v));
        // The exponent moves the peak forward to about 37% of the length, 1.9 s in, leaving a
        // longer fade than rise.
        double env = std::sin(kPi * std::pow(u, 0.7));
        out[i] = float((s / 8 + air.Low(n.White()) * 0.3) * env);
    }
    Normalize(out, 0.6f);
    Edges(out);
    return out;
}

}  // namespace

// The loop flag must agree with how the recipe treats its ends: the three looping sounds skip
// Edges. The file name becomes the output name in main. Each entry has its own fixed seed, so
// changing one leaves the other sounds as they were.
std::vector<Sound> MakeAll() {
    return {
        {"wind.ogg", true, Wind(1, 6.0)},         {"rain.ogg", true, Rain(2, 6.0)},
        {"creak1.ogg", false, Creak(3, 1.4, 22)}, {"creak2.ogg", false, Creak(4, 1.0, 35)},
        {"creak3.ogg", false, Creak(5, 1.8, 16)}, {"noise1.ogg", false, Knocks(6)},
        {"noise2.ogg", false, Scrape(7)},         {"noise3.ogg", false, Fall(8)},
        {"eerie1.ogg", false, Drone(9)},          {"eerie2.ogg", false, Ring(10)},
        {"footsteps.ogg", true, Footsteps(11)},   {"door_open.ogg", false, DoorOpen(12)},
        {"door_close.ogg", false, DoorClose(13)}, {"pickup.ogg", false, Pickup(14)},
        {"place.ogg", false, Place(15)},          {"dream.ogg", false, Dream(16)},
    };
}

}  // namespace SoundGen
