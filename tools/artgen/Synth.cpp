/*
 * Synthesises and levels audio sample by sample. The oscillators and the envelope are pure
 * functions of phase or time, while the reverb carries its delay lines from one call to the next
 * and so must be fed samples in order. The level tools work on a finished buffer: Normalise
 * measures it with LoudestWindowDb and PeakDb, then applies a single gain, and Declick ramps its
 * ends to zero.
 */
#include "tools/artgen/Synth.h"

#include <algorithm>

namespace Quillmoor::ArtGen {

// The right channel's delay lines are longer by `stereoSpread` samples, so the same mono input
// yields two different tails. `roomSize` is the comb feedback and has to stay below 1 for the tail
// to die away.
Synth::Reverb::Reverb(float roomSize, float damping, int stereoSpread) : feedback(roomSize), damp(damping)
{
    static constexpr int combLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr int passLengths[4] = {556, 441, 341, 225};
    for (const int length : combLengths) {
        combsL.push_back({std::vector<float>(static_cast<std::size_t>(length), 0.0f), 0, 0.0f});
        combsR.push_back({std::vector<float>(static_cast<std::size_t>(length + stereoSpread), 0.0f), 0, 0.0f});
    }
    for (const int length : passLengths) {
        passesL.push_back({std::vector<float>(static_cast<std::size_t>(length), 0.0f), 0});
        passesR.push_back({std::vector<float>(static_cast<std::size_t>(length + stereoSpread), 0.0f), 0});
    }
}

float Synth::Reverb::ProcessChannel(float input, std::vector<Comb>& combs, std::vector<AllPass>& passes)
{
    float out = 0.0f;
    for (Comb& c : combs) {
        const float y = c.buffer[c.index];
        // A one-pole low-pass inside the feedback loop: the higher `damp` is, the faster treble
        // fades with each pass.
        c.store = y * (1.0f - damp) + c.store * damp;
        c.buffer[c.index] = input + c.store * feedback;
        c.index = (c.index + 1) % c.buffer.size();
        out += y;
    }
    for (AllPass& p : passes) {
        const float b = p.buffer[p.index];
        const float y = -out + b;
        p.buffer[p.index] = out + b * 0.5f;
        p.index = (p.index + 1) % p.buffer.size();
        out = y;
    }
    return out;
}

// Gives the reverberation alone, with no dry signal in it: the combs are read before they are
// written, so an impulse first emerges after 1116 samples, about 25 ms.
void Synth::Reverb::Process(float inL, float inR, float& outL, float& outR)
{
    const float input = (inL + inR) * 0.015f;
    outL = ProcessChannel(input, combsL, passesL);
    outR = ProcessChannel(input, combsR, passesR);
}

double Synth::Saw(double phase, double freq)
{
    // Keeps partials under 19845 Hz so none alias: 1000 Hz gets 19, and low notes stop at 40.
    // Phase counts cycles, not radians.
    const int harmonics = std::max(1, std::min(40, static_cast<int>(kRate * 0.45 / std::max(freq, 1.0))));
    double sum = 0.0;
    for (int k = 1; k <= harmonics; ++k) {
        sum += std::sin(kTau * phase * k) / k;
    }
    return sum * (2.0 / std::numbers::pi);
}

double Synth::Square(double phase, double freq)
{
    const int harmonics = std::max(1, std::min(40, static_cast<int>(kRate * 0.45 / std::max(freq, 1.0))));
    double sum = 0.0;
    for (int k = 1; k <= harmonics; k += 2) {
        sum += std::sin(kTau * phase * k) / k;
    }
    return sum * (4.0 / std::numbers::pi);
}

double Synth::Triangle(double phase)
{
    // Subtracting the floor wraps negative phases too. The wave is -1 at phase 0, 0 at 0.25 and 1
    // at 0.5.
    const double p = phase - std::floor(phase);
    return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
}

double Synth::Adsr(double t, double attack, double decay, double sustain, double length, double release)
{
    if (t < 0.0) {
        return 0.0;
    }
    auto held = [&](double u) {
        if (u < attack) {
            return u / attack;
        }
        const double d = (u - attack) / decay;
        return sustain + (1.0 - sustain) * std::exp(-d);
    };
    if (t < length) {
        return held(t);
    }
    // Release starts from the level actually reached, so a note cut off during its attack does not
    // jump: attack 0.1 and length 0.05 release from 0.5.
    const double level = held(length);
    return level * std::exp(-(t - length) / release);
}

double Synth::PeakDb(const std::vector<float>& samples)
{
    float peak = 1e-9f;
    for (const float s : samples) {
        peak = std::max(peak, std::fabs(s));
    }
    return 20.0 * std::log10(peak);
}

double Synth::LoudestWindowDb(const std::vector<float>& samples, int channels)
{
    // Counted in interleaved values: 2205 for mono, 4410 for stereo.
    const std::size_t window = static_cast<std::size_t>(Samples(0.05)) * static_cast<std::size_t>(channels);
    double best = 1e-12;
    double sum = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
        if (i >= window) {
            sum -= static_cast<double>(samples[i - window]) * samples[i - window];
        }
        const double count = static_cast<double>(std::min(window, i + 1));
        best = std::max(best, sum / count);
    }
    return 10.0 * std::log10(best);
}

void Synth::Normalise(std::vector<float>& samples, int channels, double windowDb, double peakDb)
{
    const double byWindow = windowDb - LoudestWindowDb(samples, channels);
    const double byPeak = peakDb - PeakDb(samples);
    // The smaller gain wins: if the window allows +6 dB but the peak only +2 dB, samples are
    // scaled by about 1.26.
    const double gain = std::pow(10.0, std::min(byWindow, byPeak) / 20.0);
    for (float& s : samples) {
        s = static_cast<float>(s * gain);
    }
}

void Synth::Declick(std::vector<float>& samples, double seconds)
{
    // Half the clip at most, so the two fades never overlap.
    const std::size_t n = std::min(samples.size() / 2, static_cast<std::size_t>(Samples(seconds)));
    for (std::size_t i = 0; i < n; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(n);
        samples[i] *= g;
        samples[samples.size() - 1 - i] *= g;
    }
}

}
