#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace Quillmoor::ArtGen {

// Small building blocks of our synthesis: seeded noise, oscillators, envelopes, filters, a
// reverb and level tools. Everything is plain arithmetic on floats, so a run is repeatable.
class Synth {
public:
    static constexpr int kRate = 44100;
    static constexpr double kTau = 2.0 * std::numbers::pi;

    // xorshift32: the same numbers on every machine.
    class Random {
    public:
        explicit Random(std::uint32_t seed) : state(seed == 0 ? 0x9E3779B9u : seed) {}
        std::uint32_t Next()
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return state;
        }
        // Uniform in [0, 1).
        float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }
        // Uniform in [-1, 1).
        float Signed() { return Unit() * 2.0f - 1.0f; }
        int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

    private:
        std::uint32_t state;
    };

    // Topology-preserving state-variable filter (Zavalishin), stable under fast sweeps.
    class Filter {
    public:
        void Set(double cutoff, double q)
        {
            const double fc = std::fmin(cutoff, kRate * 0.45);
            g = std::tan(std::numbers::pi * fc / kRate);
            k = 1.0 / q;
            a1 = 1.0 / (1.0 + g * (g + k));
        }
        // Returns the low-pass output; band and high are kept for the caller.
        double Step(double x)
        {
            const double v3 = x - ic2;
            const double v1 = a1 * ic1 + g * a1 * v3;
            const double v2 = ic2 + g * v1;
            ic1 = 2.0 * v1 - ic1;
            ic2 = 2.0 * v2 - ic2;
            low = v2;
            band = v1;
            high = x - k * v1 - v2;
            return low;
        }
        double low = 0.0;
        double band = 0.0;
        double high = 0.0;

    private:
        double g = 0.0;
        double k = 1.0;
        double a1 = 0.0;
        double ic1 = 0.0;
        double ic2 = 0.0;
    };

    // A Freeverb-style room: eight damped combs and four all-passes per channel.
    class Reverb {
    public:
        Reverb(float roomSize, float damping, int stereoSpread);
        void Process(float inL, float inR, float& outL, float& outR);

    private:
        struct Comb {
            std::vector<float> buffer;
            std::size_t index = 0;
            float store = 0.0f;
        };
        struct AllPass {
            std::vector<float> buffer;
            std::size_t index = 0;
        };
        float ProcessChannel(float input, std::vector<Comb>& combs, std::vector<AllPass>& passes);
        std::vector<Comb> combsL, combsR;
        std::vector<AllPass> passesL, passesR;
        float feedback;
        float damp;
    };

    static double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
    static int Samples(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

    // Band-limited waves built from harmonics below the Nyquist limit.
    static double Saw(double phase, double freq);
    static double Square(double phase, double freq);
    static double Triangle(double phase);

    // Attack-decay shape for one-shots: linear rise over `attack`, exponential fall with time
    // constant `decay`.
    static double Pluck(double t, double attack, double decay)
    {
        if (t < 0.0) {
            return 0.0;
        }
        if (t < attack) {
            return t / attack;
        }
        return std::exp(-(t - attack) / decay);
    }
    // Sustained notes: attack, hold at `sustain` until `length`, release.
    static double Adsr(double t, double attack, double decay, double sustain, double length, double release);

    // Level tools. Peak and loudest 50 ms window, both in dBFS.
    static double PeakDb(const std::vector<float>& samples);
    static double LoudestWindowDb(const std::vector<float>& samples, int channels);
    // Scales so that the loudest 50 ms window sits at `windowDb`, never letting the peak pass
    // `peakDb`.
    static void Normalise(std::vector<float>& samples, int channels, double windowDb, double peakDb);
    // Fades the first and last milliseconds so that a clip never starts or ends with a click.
    static void Declick(std::vector<float>& samples, double seconds);
};

}
