/*
 * Synthesises short mono sound effects from code and writes them as WAV files. Each recipe starts
 * with an empty buffer and layers tones, bells, mallets, noise and coins into it; the Add
 * functions sum their samples into whatever is there and lengthen the buffer when needed. Recipes
 * therefore care about the balance between layers, not about the final level. Make looks a recipe
 * up by name, trims and fades its tail and then sets the loudness, and MakeAll does this for the
 * listed names. Random details come from generators with fixed seeds.
 */
#include "tools/artgen/SfxBank.h"

#include "tools/artgen/Synth.h"
#include "tools/artgen/WavWriter.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>

namespace Quillmoor::ArtGen {

namespace {

using Buffer = std::vector<float>;

// Effects stand out over the music: their loudest 50 ms reach -9 dBFS, peaks stay under -1.
constexpr double kWindowDb = -9.0;
constexpr double kPeakDb = -1.0;

// Grows the buffer with silence but never shortens it, so layers can be added in any order without
// losing earlier ones.
void Ensure(Buffer& b, int length)
{
    if (static_cast<int>(b.size()) < length) {
        b.resize(static_cast<std::size_t>(length), 0.0f);
    }
}

enum class Wave { Sine, Triangle, Square, Saw };

// One voice, with times in seconds and frequencies in hertz. The decay shapes the fading while
// length cuts the voice off, so a length of only a few decay constants relies on the closing fade
// in AddTone.
struct Tone {
    double start = 0.0;
    double length = 0.2;
    double freq = 440.0;
    double freqEnd = 0.0;     // 0: no glide
    double glideCurve = 1.0;  // >1 glides late, <1 early
    Wave wave = Wave::Sine;
    double amp = 0.5;
    double attack = 0.003;
    double decay = 0.1;       // exponential decay constant
    double vibratoRate = 0.0;
    double vibratoDepth = 0.0; // semitones
    double cutoff = 0.0;      // low-pass, 0: none
};

// Adds one voice to the buffer sample by sample: pitch, oscillator, optional low-pass, envelope.
// The sum may go beyond 1.0, as Make sets the level afterwards.
void AddTone(Buffer& b, const Tone& t)
{
    const int first = Synth::Samples(t.start);
    const int count = Synth::Samples(t.length);
    Ensure(b, first + count);
    double phase = 0.0;
    Synth::Filter filter;
    if (t.cutoff > 0.0) {
        filter.Set(t.cutoff, 0.7);
    }
    // Fades out the step that remains when length cuts a ringing note. A quarter of the note is
    // the limit, so short notes keep their body. With fewer than four samples fade is 0, and the
    // test in the loop is then never true, so nothing is divided by it.
    const int fade = std::min(count / 4, Synth::Samples(0.006));
    for (int i = 0; i < count; ++i) {
        const double time = static_cast<double>(i) / Synth::kRate;
        const double u = static_cast<double>(i) / count;
        double freq = t.freq;
        if (t.freqEnd > 0.0) {
            // Glides by equal ratios, as the ear hears pitch. From 520 to 1250 Hz with curve 0.6,
            // the halfway point is already at about 928 Hz; with curve 1 it would be 806 Hz.
            freq = t.freq * std::pow(t.freqEnd / t.freq, std::pow(u, t.glideCurve));
        }
        if (t.vibratoRate > 0.0) {
            // Depth is in semitones to either side: 0.6 swings the frequency by about 3.5 percent.
            freq *= std::pow(2.0, t.vibratoDepth * std::sin(Synth::kTau * t.vibratoRate * time) / 12.0);
        }
        // The phase is summed step by step because the frequency changes. Computing it as
        // frequency times time would make the wave jump during glides and vibrato.
        phase += freq / Synth::kRate;
        phase -= std::floor(phase);
        double v = 0.0;
        switch (t.wave) {
        case Wave::Sine: v = std::sin(Synth::kTau * phase); break;
        case Wave::Triangle: v = Synth::Triangle(phase); break;
        case Wave::Square: v = Synth::Square(phase, freq); break;
        case Wave::Saw: v = Synth::Saw(phase, freq); break;
        }
        if (t.cutoff > 0.0) {
            v = filter.Step(v);
        }
        double env = Synth::Pluck(time, t.attack, t.decay);
        if (i > count - fade) {
            env *= static_cast<double>(count - i) / fade;
        }
        b[static_cast<std::size_t>(first + i)] += static_cast<float>(v * env * t.amp);
    }
}

// Glockenspiel-like bar: inharmonic partials that die away faster the higher they are.
void AddBell(Buffer& b, double start, double freq, double amp, double decay)
{
    // Partial ratios are not whole numbers, which gives the metallic colour. The decay below is
    // divided by 1, 2.5, 4 and 5.5, so the strike is bright and the fundamental rings on.
    static constexpr double ratios[4] = {1.0, 2.756, 5.404, 8.933};
    static constexpr double gains[4] = {1.0, 0.45, 0.22, 0.1};
    for (int k = 0; k < 4; ++k) {
        // Partials close to or beyond half the sample rate would fold back as false lower tones,
        // so they are dropped.
        if (freq * ratios[k] > Synth::kRate * 0.45) {
            continue;
        }
        Tone t;
        t.start = start;
        t.freq = freq * ratios[k];
        t.amp = amp * gains[k];
        t.attack = 0.002;
        t.decay = decay / (1.0 + k * 1.5);
        // After six decay constants an exponential has fallen by about 52 dB, so little is lost by
        // stopping there; four seconds is the upper limit.
        t.length = std::min(4.0, decay * 6.0);
        AddTone(b, t);
    }
}

// Wooden mallet: a short, round note with a knock in the attack.
void AddMallet(Buffer& b, double start, double freq, double amp, double decay)
{
    // One Tone is reused for three layers, so start and length carry over. With a decay of 0.1 the
    // upper two die with constants of 0.018 and 0.006 and are heard as the knock. There is no
    // frequency limit as in AddBell, so the highest layer, 9.2 times the note, has to stay below
    // half the sample rate.
    Tone t;
    t.start = start;
    t.freq = freq;
    t.amp = amp;
    t.decay = decay;
    t.length = decay * 6.0;
    AddTone(b, t);
    t.freq = freq * 3.93;
    t.amp = amp * 0.25;
    t.decay = decay * 0.18;
    AddTone(b, t);
    t.freq = freq * 9.2;
    t.amp = amp * 0.08;
    t.decay = decay * 0.06;
    AddTone(b, t);
}

struct Noise {
    double start = 0.0;
    double length = 0.2;
    double amp = 0.3;
    double attack = 0.002;
    double decay = 0.05;
    double cutoff = 4000.0;
    // 0 keeps the cutoff fixed.
    double cutoffEnd = 0.0;
    double q = 0.8;
    int mode = 0; // 0 low-pass, 1 band-pass, 2 high-pass
    // Layers that overlap should differ in seed, or they would add up the same noise instead of
    // thickening it.
    std::uint32_t seed = 1;
};

void AddNoise(Buffer& b, const Noise& n)
{
    const int first = Synth::Samples(n.start);
    const int count = Synth::Samples(n.length);
    Ensure(b, first + count);
    Synth::Random random(n.seed);
    Synth::Filter filter;
    const int fade = std::min(count / 4, Synth::Samples(0.006));
    for (int i = 0; i < count; ++i) {
        const double time = static_cast<double>(i) / Synth::kRate;
        const double u = static_cast<double>(i) / count;
        // The sweep moves by equal ratios: from 800 to 5000 Hz it passes 2000 Hz halfway.
        const double cutoff = n.cutoffEnd > 0.0 ? n.cutoff * std::pow(n.cutoffEnd / n.cutoff, u) : n.cutoff;
        // Updating the filter every 16 samples is fine enough for a sweep and saves work. The
        // first pass, at i = 0, also sets it up before its first step.
        if (i % 16 == 0) {
            filter.Set(cutoff, n.q);
        }
        filter.Step(random.Signed());
        // One filter step yields the three outputs together, and mode picks which of them is
        // heard.
        const double v = n.mode == 0 ? filter.low : (n.mode == 1 ? filter.band : filter.high);
        double env = Synth::Pluck(time, n.attack, n.decay);
        if (i > count - fade) {
            env *= static_cast<double>(count - i) / fade;
        }
        b[static_cast<std::size_t>(first + i)] += static_cast<float>(v * env * n.amp);
    }
}

// Two square notes five semitones apart, both moved by pitch semitones. The second starts at 65
// ms, while the first, 70 ms long, is in its closing fade, so no gap is heard. The long decay of
// 1.0 keeps the first note nearly level.
void AddCoin(Buffer& b, double start, double amp, double pitch)
{
    Tone t;
    t.start = start;
    t.wave = Wave::Square;
    t.cutoff = 7000.0;
    t.freq = Synth::Midi(83 + pitch);
    t.length = 0.07;
    t.decay = 1.0;
    t.amp = amp * 0.6;
    AddTone(b, t);
    t.start = start + 0.065;
    t.freq = Synth::Midi(88 + pitch);
    t.length = 0.35;
    t.decay = 0.12;
    AddTone(b, t);
    AddBell(b, start + 0.065, Synth::Midi(100 + pitch), amp * 0.2, 0.15);
}

Buffer Button()
{
    Buffer b;
    Tone t;
    t.freq = 520;
    t.freqEnd = 1250;
    t.glideCurve = 0.6;
    t.length = 0.07;
    t.decay = 0.03;
    t.amp = 0.8;
    t.wave = Wave::Sine;
    AddTone(b, t);
    AddMallet(b, 0.0, 1046.5, 0.3, 0.025);
    return b;
}

Buffer CountStar()
{
    Buffer b;
    AddBell(b, 0.0, Synth::Midi(88), 0.6, 0.35);
    AddBell(b, 0.0, Synth::Midi(95), 0.3, 0.25);
    for (int i = 0; i < 5; ++i) {
        // The sparkle cycles through 100, 104, 108, 100 and 104, one note every 35 ms.
        AddBell(b, 0.05 + i * 0.035, Synth::Midi(100 + (i % 3) * 4), 0.12, 0.08);
    }
    Noise shimmer;
    shimmer.length = 0.35;
    shimmer.amp = 0.12;
    shimmer.decay = 0.12;
    shimmer.cutoff = 9000;
    shimmer.mode = 2;
    shimmer.seed = 11;
    AddNoise(b, shimmer);
    return b;
}

Buffer CollectCoin()
{
    Buffer b;
    AddCoin(b, 0.0, 0.6, 0.0);
    return b;
}

Buffer SelectFood()
{
    Buffer b;
    Tone t;
    t.freq = 880;
    t.freqEnd = 620;
    // The square root makes the pitch drop early: a quarter of the way through it has covered half
    // the interval and stands near 739 Hz.
    t.glideCurve = 0.5;
    t.wave = Wave::Triangle;
    t.length = 0.12;
    t.decay = 0.045;
    t.amp = 0.7;
    AddTone(b, t);
    AddMallet(b, 0.0, 659.3, 0.35, 0.05);
    return b;
}

Buffer MergeFoods()
{
    Buffer b;
    Noise whoosh;
    whoosh.length = 0.18;
    // The swell lasts 90 ms, exactly until the first note below starts, so the whoosh leads into
    // the chime.
    whoosh.attack = 0.09;
    whoosh.decay = 0.04;
    whoosh.cutoff = 800;
    whoosh.cutoffEnd = 5000;
    whoosh.q = 1.5;
    whoosh.mode = 1;
    whoosh.amp = 0.5;
    whoosh.seed = 3;
    AddNoise(b, whoosh);
    const int notes[3] = {72, 76, 79};
    for (int i = 0; i < 3; ++i) {
        AddMallet(b, 0.09 + i * 0.055, Synth::Midi(notes[i]), 0.45, 0.09);
        AddBell(b, 0.09 + i * 0.055, Synth::Midi(notes[i] + 12), 0.15, 0.12);
    }
    Tone pop;
    pop.start = 0.25;
    pop.freq = 300;
    pop.freqEnd = 900;
    pop.length = 0.06;
    pop.decay = 0.025;
    pop.amp = 0.5;
    AddTone(b, pop);
    AddBell(b, 0.26, Synth::Midi(91), 0.3, 0.2);
    return b;
}

Buffer FrozenBreak()
{
    Buffer b;
    Noise crack;
    crack.length = 0.08;
    crack.decay = 0.02;
    crack.cutoff = 3500;
    crack.mode = 2;
    crack.amp = 0.9;
    crack.seed = 5;
    AddNoise(b, crack);
    Synth::Random random(77);
    for (int i = 0; i < 14; ++i) {
        // Scatters the shards over about a third of a second. Their gain falls with start, to 0.85
        // of full at 0.1 s and 0.55 at 0.3 s; it would turn negative beyond 0.67 s, so widening
        // the spread means changing that factor too.
        const double start = 0.01 + random.Unit() * 0.32;
        AddBell(b, start, 2200.0 + random.Unit() * 3200.0, 0.18 * (1.0 - start * 1.5), 0.05 + random.Unit() * 0.05);
        Noise shard;
        shard.start = start;
        shard.length = 0.05;
        shard.decay = 0.012;
        shard.cutoff = 6000;
        shard.mode = 2;
        shard.amp = 0.3;
        // A separate seed per shard keeps the clicks from sounding identical.
        shard.seed = static_cast<std::uint32_t>(100 + i);
        AddNoise(b, shard);
    }
    return b;
}

Buffer DecayDisable()
{
    Buffer b;
    Noise fizz;
    fizz.length = 0.3;
    fizz.attack = 0.01;
    fizz.decay = 0.09;
    fizz.cutoff = 5000;
    fizz.cutoffEnd = 1500;
    fizz.mode = 2;
    fizz.amp = 0.45;
    fizz.seed = 9;
    AddNoise(b, fizz);
    Tone up;
    // The octave glide runs from 0.12 to 0.34 s, so the bell at 0.3 s rings in before it ends.
    up.start = 0.12;
    up.freq = Synth::Midi(72);
    up.freqEnd = Synth::Midi(84);
    up.length = 0.22;
    up.decay = 0.1;
    up.wave = Wave::Triangle;
    up.amp = 0.45;
    AddTone(b, up);
    AddBell(b, 0.3, Synth::Midi(88), 0.25, 0.15);
    return b;
}

Buffer FoodDecay()
{
    Buffer b;
    Tone blob;
    blob.freq = 330;
    blob.freqEnd = 70;
    blob.glideCurve = 0.7;
    blob.length = 0.55;
    blob.decay = 0.25;
    blob.attack = 0.01;
    blob.wave = Wave::Triangle;
    // A fast wobble of 1.5 semitones either way on top of the long fall gives the rubbery sound.
    blob.vibratoRate = 16;
    blob.vibratoDepth = 1.5;
    blob.cutoff = 1200;
    blob.amp = 0.9;
    AddTone(b, blob);
    Noise squelch;
    squelch.length = 0.35;
    squelch.attack = 0.02;
    squelch.decay = 0.1;
    squelch.cutoff = 900;
    squelch.cutoffEnd = 250;
    squelch.q = 3.0;
    squelch.mode = 1;
    squelch.amp = 0.7;
    squelch.seed = 21;
    AddNoise(b, squelch);
    return b;
}

Buffer BombDisable()
{
    Buffer b;
    Noise hiss;
    hiss.length = 0.22;
    hiss.attack = 0.005;
    hiss.decay = 0.06;
    hiss.cutoff = 7000;
    hiss.cutoffEnd = 2000;
    hiss.mode = 2;
    hiss.amp = 0.55;
    hiss.seed = 31;
    AddNoise(b, hiss);
    // The two notes, a fifth apart, begin while the hiss is dying away and answer it.
    AddMallet(b, 0.15, Synth::Midi(67), 0.5, 0.08);
    AddMallet(b, 0.23, Synth::Midi(74), 0.5, 0.12);
    AddBell(b, 0.23, Synth::Midi(86), 0.15, 0.15);
    return b;
}

Buffer BombExplode()
{
    Buffer b;
    Tone boom;
    boom.freq = 140;
    boom.freqEnd = 38;
    boom.glideCurve = 0.4;
    boom.length = 0.9;
    boom.decay = 0.3;
    boom.amp = 1.0;
    AddTone(b, boom);
    Noise blast;
    blast.length = 1.0;
    blast.attack = 0.004;
    blast.decay = 0.22;
    blast.cutoff = 3500;
    blast.cutoffEnd = 200;
    blast.amp = 1.1;
    blast.seed = 41;
    AddNoise(b, blast);
    Noise debris;
    debris.start = 0.05;
    debris.length = 0.5;
    debris.decay = 0.12;
    debris.cutoff = 2500;
    debris.q = 2.0;
    debris.mode = 1;
    debris.amp = 0.4;
    debris.seed = 43;
    AddNoise(b, debris);
    // Soft saturation keeps the boom full without hard clipping.
    for (float& s : b) {
        // Works on the finished sum, so layers added later would escape it. Quiet samples grow,
        // 0.1 to about 0.16, while 1.0 is held at about 0.92 and nothing passes 1.
        s = static_cast<float>(std::tanh(s * 1.6));
    }
    return b;
}

Buffer SelectRainbow()
{
    Buffer b;
    // A pentatonic scale has no semitone steps, so the bells, only 40 ms apart and ringing into
    // each other, still blend.
    const int scale[8] = {72, 74, 76, 79, 81, 84, 86, 88};
    for (int i = 0; i < 8; ++i) {
        AddBell(b, i * 0.04, Synth::Midi(scale[i]), 0.35, 0.18);
    }
    Tone sweep;
    sweep.freq = 600;
    sweep.freqEnd = 2400;
    sweep.length = 0.4;
    sweep.attack = 0.15;
    sweep.decay = 0.15;
    sweep.amp = 0.15;
    sweep.vibratoRate = 9;
    sweep.vibratoDepth = 0.5;
    AddTone(b, sweep);
    return b;
}

Buffer FoodServed()
{
    Buffer b;
    Tone pop;
    pop.freq = 400;
    pop.freqEnd = 1000;
    pop.glideCurve = 0.5;
    pop.length = 0.06;
    pop.decay = 0.03;
    pop.amp = 0.55;
    AddTone(b, pop);
    AddMallet(b, 0.03, Synth::Midi(79), 0.5, 0.08);
    // The second note is higher, louder and longer than the first, and the bell an octave above it
    // starts at the same moment.
    AddMallet(b, 0.11, Synth::Midi(84), 0.55, 0.14);
    AddBell(b, 0.11, Synth::Midi(96), 0.18, 0.2);
    return b;
}

Buffer QuestComplete()
{
    Buffer b;
    const int notes[4] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        // Each note rings longer than the one before, with decays of 0.12, 0.17, 0.22 and 0.27.
        AddMallet(b, i * 0.085, Synth::Midi(notes[i]), 0.45, 0.12 + i * 0.05);
        AddBell(b, i * 0.085, Synth::Midi(notes[i] + 12), 0.2, 0.2 + i * 0.05);
    }
    Tone shine;
    // Equals 3 * 0.085, the start of the last note, whose pitch it holds.
    shine.start = 0.255;
    shine.freq = Synth::Midi(84);
    shine.length = 0.6;
    shine.attack = 0.02;
    shine.decay = 0.25;
    shine.wave = Wave::Triangle;
    shine.vibratoRate = 6;
    shine.vibratoDepth = 0.15;
    shine.amp = 0.2;
    AddTone(b, shine);
    return b;
}

Buffer RowSpawn()
{
    Buffer b;
    Noise rise;
    rise.length = 0.25;
    // The noise swells for most of its length, and the thump at 0.2 s lands just after its peak;
    // move both together.
    rise.attack = 0.18;
    rise.decay = 0.03;
    rise.cutoff = 300;
    rise.cutoffEnd = 2500;
    rise.q = 2.0;
    rise.mode = 1;
    rise.amp = 0.7;
    rise.seed = 51;
    AddNoise(b, rise);
    Tone thump;
    thump.start = 0.2;
    thump.freq = 160;
    thump.freqEnd = 60;
    thump.length = 0.2;
    thump.decay = 0.06;
    thump.amp = 0.9;
    AddTone(b, thump);
    AddMallet(b, 0.2, Synth::Midi(55), 0.35, 0.08);
    return b;
}

Buffer Payout()
{
    Buffer b;
    Synth::Random random(61);
    for (int i = 0; i < 9; ++i) {
        // The jitter is small against the 75 ms spacing, so the coins stay in order but do not
        // tick like a clock.
        const double start = i * 0.075 + random.Unit() * 0.02;
        AddCoin(b, start, 0.4 + 0.2 * random.Unit(), static_cast<double>(random.Below(3)) * 2.0);
    }
    return b;
}

Buffer LevelCompleted()
{
    Buffer b;
    // A bright little fanfare: C major arpeggio up, then the full chord with a shine on top.
    const int run[5] = {60, 64, 67, 72, 76};
    for (int i = 0; i < 5; ++i) {
        Tone brass;
        brass.start = i * 0.11;
        brass.freq = Synth::Midi(run[i]);
        brass.wave = Wave::Saw;
        brass.cutoff = 2400;
        // Longer than the 0.11 s step, so neighbouring notes overlap by 50 ms and the run sounds
        // joined.
        brass.length = 0.16;
        brass.attack = 0.01;
        brass.decay = 0.3;
        brass.amp = 0.22;
        AddTone(b, brass);
        AddMallet(b, i * 0.11, Synth::Midi(run[i] + 12), 0.3, 0.1);
    }
    const int chord[4] = {60, 64, 67, 72};
    for (int i = 0; i < 4; ++i) {
        Tone hold;
        // The held chord, two bells and the kick share this start; changing one means changing
        // them all.
        hold.start = 0.58;
        hold.freq = Synth::Midi(chord[i]);
        hold.wave = Wave::Saw;
        hold.cutoff = 2000;
        hold.length = 1.3;
        hold.attack = 0.02;
        hold.decay = 0.6;
        hold.vibratoRate = 5.5;
        hold.vibratoDepth = 0.08;
        hold.amp = 0.16;
        AddTone(b, hold);
    }
    AddBell(b, 0.58, Synth::Midi(84), 0.35, 0.5);
    AddBell(b, 0.58, Synth::Midi(91), 0.2, 0.4);
    Synth::Random random(71);
    for (int i = 0; i < 10; ++i) {
        // Steps of two semitones upward from 96 pick the glitter notes.
        AddBell(b, 0.6 + i * 0.07, Synth::Midi(96 + 2 * random.Below(5)), 0.08, 0.1);
    }
    Tone kick;
    kick.start = 0.58;
    kick.freq = 150;
    kick.freqEnd = 50;
    kick.length = 0.25;
    kick.decay = 0.08;
    kick.amp = 0.6;
    AddTone(b, kick);
    return b;
}

Buffer LevelFailed()
{
    Buffer b;
    // The sad trombone: three falling steps and a long wobbling last note.
    const int notes[4] = {67, 66, 65, 64};
    for (int i = 0; i < 4; ++i) {
        Tone horn;
        horn.start = i * 0.36;
        horn.freq = Synth::Midi(notes[i]);
        horn.wave = Wave::Saw;
        horn.cutoff = 1300;
        // The first three notes fill 0.34 of their 0.36 s slots, which leaves a short gap between
        // them.
        horn.length = i < 3 ? 0.34 : 1.0;
        horn.attack = 0.03;
        horn.decay = i < 3 ? 0.5 : 0.9;
        horn.amp = 0.35;
        if (i == 3) {
            horn.vibratoRate = 5.0;
            horn.vibratoDepth = 0.6;
            horn.freqEnd = Synth::Midi(notes[i] - 1);
            // Keeps the last note on pitch and lets it sag late: halfway through it has fallen
            // only an eighth of the semitone.
            horn.glideCurve = 3.0;
        }
        AddTone(b, horn);
        // Adds the same horn an octave lower. Start and end are halved alike, so both voices fall
        // by the same interval, and an end of 0 still means no glide.
        horn.freq *= 0.5;
        horn.freqEnd = horn.freqEnd > 0.0 ? horn.freqEnd * 0.5 : 0.0;
        horn.amp = 0.2;
        AddTone(b, horn);
    }
    return b;
}

Buffer Rewarded()
{
    Buffer b;
    // "Ta-da": a pick-up note, a bright chord and glitter falling down.
    AddMallet(b, 0.0, Synth::Midi(79), 0.4, 0.06);
    const int chord[4] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        AddBell(b, 0.1, Synth::Midi(chord[i]), 0.3, 0.45);
        Tone pad;
        pad.start = 0.1;
        pad.freq = Synth::Midi(chord[i] - 12);
        pad.wave = Wave::Triangle;
        pad.length = 0.9;
        pad.attack = 0.01;
        pad.decay = 0.4;
        pad.amp = 0.18;
        AddTone(b, pad);
    }
    Synth::Random random(81);
    for (int i = 0; i < 12; ++i) {
        // Falls by 1.5 semitones per step, from 108 to 91.5 before the random part, so the glitter
        // mostly lands between the keys.
        AddBell(b, 0.15 + i * 0.05, Synth::Midi(108 - i * 1.5 - 2 * random.Unit()), 0.1, 0.08);
    }
    AddCoin(b, 0.12, 0.3, 0.0);
    return b;
}

// Built on the first call. Names and this table have to be kept in step: a listed name without a
// recipe makes MakeAll throw when it gets there.
const std::map<std::string, std::function<Buffer()>>& Recipes()
{
    static const std::map<std::string, std::function<Buffer()>> recipes = {
        {"button", Button},
        {"countStar", CountStar},
        {"collectCoin", CollectCoin},
        {"selectFood", SelectFood},
        {"mergeFoods", MergeFoods},
        {"frozenBreak", FrozenBreak},
        {"decayDisable", DecayDisable},
        {"foodDecay", FoodDecay},
        {"bombDisable", BombDisable},
        {"bombExplode", BombExplode},
        {"selectRainbow", SelectRainbow},
        {"foodServed", FoodServed},
        {"questComplete", QuestComplete},
        {"rowSpawn", RowSpawn},
        {"payout", Payout},
        {"levelCompleted", LevelCompleted},
        {"levelFailed", LevelFailed},
        {"rewarded", Rewarded},
    };
    return recipes;
}

}

// A list of its own because the map is sorted by key, whereas MakeAll works in this order.
const std::vector<std::string>& SfxBank::Names()
{
    static const std::vector<std::string> names = {
        "button", "countStar", "collectCoin", "selectFood", "mergeFoods", "frozenBreak",
        "decayDisable", "foodDecay", "bombDisable", "bombExplode", "selectRainbow", "foodServed",
        "questComplete", "rowSpawn", "payout", "levelCompleted", "levelFailed", "rewarded"};
    return names;
}

std::vector<float> SfxBank::Make(const std::string& name)
{
    const auto it = Recipes().find(name);
    if (it == Recipes().end()) {
        throw std::runtime_error("no effect named " + name);
    }
    Buffer b = it->second();
    // Cut the tail once it has fallen 40 dB below the peak, so that overlapping one-shots stay
    // light, and fade the last 30 ms.
    float peak = 0.0f;
    for (const float s : b) {
        peak = std::max(peak, std::fabs(s));
    }
    std::size_t end = b.size();
    // A factor of 0.01 is 40 dB. At least one sample of a filled buffer is kept, and a silent one
    // is not trimmed, since nothing is below a peak of 0.
    while (end > 1 && std::fabs(b[end - 1]) < peak * 0.01f) {
        --end;
    }
    b.resize(end);
    // At most half the effect is faded, so a very short one keeps its attack.
    const std::size_t fade = std::min(b.size() / 2, static_cast<std::size_t>(Synth::Samples(0.03)));
    for (std::size_t i = 0; i < fade; ++i) {
        // Counts back from the end: the last sample becomes 0 and the gain rises towards the start
        // of the fade.
        b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
    // Comes after trimming and fading, so the level is set on what will really be heard.
    Synth::Normalise(b, 1, kWindowDb, kPeakDb);
    Synth::Declick(b, 0.002);
    return b;
}

void SfxBank::MakeAll(const std::string& outDir, const std::string& only)
{
    for (const std::string& name : Names()) {
        // The filter matches the start of the name: "food" makes foodDecay and foodServed. An
        // empty filter makes everything, and one that fits no name writes nothing without an
        // error.
        if (!only.empty() && name.rfind(only, 0) != 0) {
            continue;
        }
        const auto path = std::filesystem::path(outDir) / "Audio" / "Sfx" / (name + ".wav");
        WavWriter::Write(path.string(), Make(name), 1, Synth::kRate);
    }
}

}
