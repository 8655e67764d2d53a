/*
 * Composes and renders the looping music tracks from tables of chords and drum patterns, then
 * encodes them as Ogg files. MakeAll goes through the names and calls Render, which finds the
 * matching Song and passes it to RenderSong. There, small instrument functions each return one
 * mono note, and a Mixer places it in a stereo loop with a separate reverb feed. ComposeMelody
 * invents the tune by a seeded random walk over the chords. The random generators are seeded per
 * song and shared by successive calls, so the order of draws is part of the result: an extra draw
 * changes what follows it.
 */
#include "tools/artgen/MusicComposer.h"

#include "tools/artgen/ProcessRunner.h"
#include "tools/artgen/Synth.h"
#include "tools/artgen/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace Quillmoor::ArtGen {

namespace {

using Buffer = std::vector<float>;

// Music sits under the effects: about -21 dBFS RMS over the loop, peaks at most -3 dBFS.
constexpr double kRmsDb = -21.0;
// RenderSong applies whichever of the two limits asks for less gain, so a peaky song may end up
// below the RMS target.
constexpr double kPeakDb = -3.0;
constexpr int kStepsPerBar = 16;
// The tune moves around this scale step above the key's tonic (a fifth and a bit up).
constexpr int kMelodyCentre = 5;
// Semitones of the seven major scale steps above the tonic.
constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};

enum class Lead { Mallet, Whistle, Pluck, Glock };
enum class Comp { Strum, Piano, Accordion };

// Describes one loop. chords and parts need one entry per bar, in whole eight-bar sections, since
// the melody is written in two-bar phrases grouped by four. Each pattern string needs sixteen
// characters because it is indexed by every step of the bar. The seed fixes the noise, the timing
// jitter and the tune.
struct Song {
    const char* name;
    double bpm;
    int root;                 // MIDI note of the key's tonic, lead octave
    int melodyShift;          // semitones added to the tune (keeps a bright lead out of the shrill range)
    std::vector<int> chords;  // scale degree (0 = I) of each bar
    std::vector<char> parts;  // section letter of each bar
    Lead leadA;
    Lead leadB;
    Comp comp;
    double swing;             // 0 straight, 1/3 for a triplet lilt
    std::uint32_t seed;
    const char* kick;         // one character per sixteenth: '.' or a velocity 1..9
    const char* snare;
    const char* hat;
    const char* shaker;
    const char* compHits;
    const char* bass;         // 'R' root, 'F' fifth, 'O' octave, 'T' third, 'A' approach, '.' rest
};

// The name of each entry must also be listed in MusicComposer::Names, since MakeAll takes its work
// from that list and Render compares against the names here.
std::vector<Song> Songs()
{
    std::vector<Song> songs;
    // A sunny market morning: marimba tune over ukulele chops, a bouncing bass, 120 bpm.
    songs.push_back({"Music_0", 120.0, 72, 0,
                     {0, 4, 5, 3, 0, 4, 3, 4, 3, 0, 4, 5, 3, 0, 1, 4, 0, 4, 5, 3, 0, 4, 3, 4},
                     {'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'B', 'B', 'B', 'B', 'B', 'B', 'B', 'B',
                      'C', 'C', 'C', 'C', 'C', 'C', 'C', 'C'},
                     Lead::Mallet, Lead::Whistle, Comp::Strum, 0.0, 0x51A7u,
                     "8.......8.5.....", "....8.......8...", "4.2.5.2.4.2.5.2.", ".3.2.3.2.3.2.3.3",
                     "..x...x...x...x.", "R.....R.F...R.A."});
    // A bright kitchen: whistled tune, electric piano, busier drums, 128 bpm.
    songs.push_back({"Music_1", 128.0, 77, -12,
                     {0, 5, 1, 4, 0, 5, 1, 4, 3, 4, 2, 5, 1, 4, 0, 4, 0, 5, 1, 4, 3, 4, 0, 4},
                     {'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'B', 'B', 'B', 'B', 'B', 'B', 'B', 'B',
                      'C', 'C', 'C', 'C', 'C', 'C', 'C', 'C'},
                     Lead::Whistle, Lead::Glock, Comp::Piano, 0.0, 0xC0FFu,
                     "8.....6.8.......", "....8.......8..4", "5353535353535353", "................",
                     "x..x..x...x..x..", "R..R..F.R..O..A."});
    // A picnic polka: plucked tune with swing, accordion oom-pah, 104 bpm.
    songs.push_back({"Music_2", 104.0, 67, 0,
                     {0, 3, 0, 4, 0, 3, 4, 0, 3, 3, 0, 0, 1, 4, 0, 4},
                     {'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'B', 'B', 'B', 'B', 'B', 'B', 'B', 'B'},
                     Lead::Pluck, Lead::Mallet, Comp::Accordion, 1.0 / 3.0, 0xB00Bu,
                     "8.......7.......", "....7.......7...", "..4...4...4...4.", "3.2.3.2.3.2.3.2.",
                     "..x...x...x...x.", "R...F...R...A..."});
    return songs;
}

// Turns a scale step counted from the tonic into a MIDI note, for negative steps as well. Step 9
// is octave 1, degree 2, so root + 16. Step -1 floors to octave -1, degree 6, so root - 1; plain
// integer division would give a negative array index.
int ScaleNote(int root, int index)
{
    const int octave = static_cast<int>(std::floor(static_cast<double>(index) / 7.0));
    const int degree = index - octave * 7;
    return root + kMajor[degree] + 12 * octave;
}

// A triad consists of every second scale step, so offsets 0, 2 and 4 from the chord's root count,
// in any octave. The second + 7 keeps the remainder positive when index is below the chord's root.
bool IsChordTone(int index, int chordDegree)
{
    const int d = ((index - chordDegree) % 7 + 7) % 7;
    return d == 0 || d == 2 || d == 4;
}

// ---- instruments: each renders one mono note ----

Buffer Mallet(double freq, double length, double velocity)
{
    // The note rings 0.8 s past its written length, up to 1.6 s in all, because a struck bar is
    // not damped.
    const int n = Synth::Samples(std::min(1.6, length + 0.8));
    Buffer b(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Synth::kRate;
        // The higher partials die away much faster than the fundamental, which leaves a knock at
        // the start and a pure tone after it.
        const double v = std::sin(Synth::kTau * freq * t) * std::exp(-t / 0.32) +
                         0.22 * std::sin(Synth::kTau * freq * 4.0 * t) * std::exp(-t / 0.05) +
                         0.06 * std::sin(Synth::kTau * freq * 9.9 * t) * std::exp(-t / 0.015);
        const double attack = std::min(1.0, t / 0.002);
        b[static_cast<std::size_t>(i)] = static_cast<float>(v * attack * velocity);
    }
    return b;
}

// Like Mallet, but with partials that are not whole multiples of the pitch and slower decays,
// which gives a bell-like ring.
Buffer Glock(double freq, double length, double velocity)
{
    const int n = Synth::Samples(std::min(2.0, length + 1.0));
    Buffer b(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Synth::kRate;
        const double v = std::sin(Synth::kTau * freq * t) * std::exp(-t / 0.6) +
                         0.35 * std::sin(Synth::kTau * freq * 2.756 * t) * std::exp(-t / 0.25) +
                         0.15 * std::sin(Synth::kTau * freq * 5.404 * t) * std::exp(-t / 0.09);
        b[static_cast<std::size_t>(i)] = static_cast<float>(v * std::min(1.0, t / 0.001) * velocity * 0.7);
    }
    return b;
}

Buffer Whistle(double freq, double length, double velocity, Synth::Random& random)
{
    const double release = 0.08;
    // Keeps four release times after the note's end so that the envelope can fade instead of being
    // cut off.
    const int n = Synth::Samples(length + release * 4);
    Buffer b(static_cast<std::size_t>(n));
    double phase = 0.0;
    Synth::Filter breath;
    breath.Set(freq * 2.0, 2.0);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Synth::kRate;
        // Vibrato starts after 0.12 s and reaches its full depth of 0.4 % at 0.32 s, so short
        // notes stay steady.
        const double vibrato = std::min(1.0, std::max(0.0, (t - 0.12) / 0.2)) * 0.004 * std::sin(Synth::kTau * 5.2 * t);
        // Since the frequency varies, the phase is added up sample by sample; computing it from t
        // directly would distort the pitch.
        phase += freq * (1.0 + vibrato) / Synth::kRate;
        phase -= std::floor(phase);
        const double env = Synth::Adsr(t, 0.03, 0.15, 0.75, length, release);
        // Called for its effect on the filter's state; the band output is read below as breath
        // noise around the octave above the note.
        breath.Step(random.Signed());
        const double v = std::sin(Synth::kTau * phase) + 0.12 * std::sin(2.0 * Synth::kTau * phase) +
                         0.05 * std::sin(3.0 * Synth::kTau * phase) + 0.25 * breath.band;
        b[static_cast<std::size_t>(i)] = static_cast<float>(v * env * velocity * 0.8);
    }
    return b;
}

// Karplus-Strong string: a burst of seeded noise circulating in a damped delay line.
Buffer Pluck(double freq, double length, double velocity, double brightness, Synth::Random& random)
{
    const int n = Synth::Samples(std::min(2.5, length + 0.6));
    Buffer b(static_cast<std::size_t>(n));
    // The delay, in samples, that sets the pitch. It is rarely whole: a period of 100.25 gives
    // whole = 100, frac = 0.25 and size = 102.
    const double period = Synth::kRate / freq;
    const int size = static_cast<int>(period) + 2;
    std::vector<double> line(static_cast<std::size_t>(size));
    double previous = 0.0;
    for (double& s : line) {
        const double x = random.Signed();
        // One-pole low-pass on the noise burst. Brightness 1 would leave the noise as it is, and
        // smaller values make a duller pluck.
        previous = previous + brightness * (x - previous);
        s = previous;
    }
    const double frac = period - std::floor(period);
    const int whole = static_cast<int>(std::floor(period));
    // The whole string history is kept in one growing line instead of a ring buffer. The burst
    // fills the first size entries, and the two spare samples in size keep the furthest look-back
    // inside the array.
    std::vector<double> history(static_cast<std::size_t>(n) + static_cast<std::size_t>(size) + 2, 0.0);
    for (int i = 0; i < size; ++i) {
        history[static_cast<std::size_t>(i)] = line[static_cast<std::size_t>(i)];
    }
    const double damping = 0.996;
    const int release = Synth::Samples(length);
    for (int i = 0; i < n; ++i) {
        const std::size_t idx = static_cast<std::size_t>(i + size);
        const double a = history[idx - static_cast<std::size_t>(whole)];
        const double c = history[idx - static_cast<std::size_t>(whole) - 1];
        // Linear interpolation between the samples whole and whole + 1 steps back, which tunes the
        // string to fractional periods.
        const double delayed = a * (1.0 - frac) + c * frac;
        // The same reading one sample later. Averaging the two is the low-pass that makes the
        // string lose its treble as it rings.
        const double d2 = history[idx - static_cast<std::size_t>(whole) + 1] * (1.0 - frac) + a * frac;
        // The factor applies once per trip round the delay line, so after the written length the
        // string fades faster.
        const double damp = i > release ? 0.985 : damping;
        history[idx] = 0.5 * (delayed + d2) * damp;
        const double attack = std::min(1.0, i / 40.0);
        b[static_cast<std::size_t>(i)] = static_cast<float>(history[idx] * velocity * attack);
    }
    return b;
}

// Two-operator FM electric piano.
Buffer Piano(double freq, double length, double velocity)
{
    const int n = Synth::Samples(std::min(2.5, length + 0.5));
    Buffer b(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Synth::kRate;
        // The modulation depth falls from 1.55 towards 0.15, so a note begins bright and mellows
        // as it is held.
        const double index = 1.4 * std::exp(-t / 0.25) + 0.15;
        const double mod = std::sin(Synth::kTau * freq * t) * index;
        const double tine = 0.12 * std::sin(Synth::kTau * freq * 14.0 * t) * std::exp(-t / 0.02);
        const double v = std::sin(Synth::kTau * freq * t + mod) + tine;
        const double env = Synth::Adsr(t, 0.003, 0.6, 0.35, length, 0.12);
        b[static_cast<std::size_t>(i)] = static_cast<float>(v * env * velocity);
    }
    return b;
}

// A sawtooth with its jump smoothed to reduce aliasing. dt is the phase step per sample, and phase
// must lie in 0..1. Only the samples within one step of the wrap are corrected: at phase 0 the raw
// value -1 becomes 0, halfway through the jump.
double PolyBlepSaw(double phase, double dt)
{
    double v = 2.0 * phase - 1.0;
    if (phase < dt) {
        const double x = phase / dt;
        v -= x + x - x * x - 1.0;
    } else if (phase > 1.0 - dt) {
        const double x = (phase - 1.0) / dt;
        v -= x * x + x + x + 1.0;
    }
    return v;
}

// Reed organ with two slightly detuned voices and a gentle tremolo.
Buffer Accordion(double freq, double length, double velocity)
{
    const double release = 0.06;
    const int n = Synth::Samples(length + release * 5);
    Buffer b(static_cast<std::size_t>(n));
    double p1 = 0.0;
    // The second voice starts at another phase so that the two jumps do not coincide at the
    // beginning.
    double p2 = 0.3;
    Synth::Filter filter;
    filter.Set(2200.0, 0.7);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Synth::kRate;
        // The voices lie 0.7 % apart, which at 440 Hz makes them beat about three times a second.
        const double f1 = freq * 1.0035;
        const double f2 = freq * 0.9965;
        p1 += f1 / Synth::kRate;
        p1 -= std::floor(p1);
        p2 += f2 / Synth::kRate;
        p2 -= std::floor(p2);
        const double raw = PolyBlepSaw(p1, f1 / Synth::kRate) + PolyBlepSaw(p2, f2 / Synth::kRate);
        const double env = Synth::Adsr(t, 0.015, 0.1, 0.8, length, release);
        const double tremolo = 1.0 + 0.08 * std::sin(Synth::kTau * 6.0 * t);
        b[static_cast<std::size_t>(i)] = static_cast<float>(filter.Step(raw) * env * tremolo * velocity * 0.35);
    }
    return b;
}

Buffer Bass(double freq, double length, double velocity)
{
    const double release = 0.05;
    const int n = Synth::Samples(length + release * 5);
    Buffer b(static_cast<std::size_t>(n));
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Synth::kRate;
        phase += freq / Synth::kRate;
        phase -= std::floor(phase);
        const double v = std::sin(Synth::kTau * phase) + 0.35 * Synth::Triangle(phase * 2.0) * std::exp(-t / 0.08);
        const double env = Synth::Adsr(t, 0.005, 0.25, 0.55, length, release);
        // The saturation comes before the envelope and the velocity, so the tone colour does not
        // change with loudness.
        b[static_cast<std::size_t>(i)] = static_cast<float>(std::tanh(v * 1.3) * env * velocity);
    }
    return b;
}

Buffer Kick(double velocity)
{
    const int n = Synth::Samples(0.35);
    Buffer b(static_cast<std::size_t>(n));
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Synth::kRate;
        // The pitch drops quickly from 158 Hz towards 48 Hz, which is heard as the thump; the 3 ms
        // term in the next sum adds the click.
        const double freq = 48.0 + 110.0 * std::exp(-t / 0.035);
        phase += freq / Synth::kRate;
        const double v = std::sin(Synth::kTau * phase) * std::exp(-t / 0.12) + 0.3 * std::exp(-t / 0.003);
        // Every note starts with a short ramp: no instant step anywhere, loop start included.
        b[static_cast<std::size_t>(i)] = static_cast<float>(v * velocity * std::min(1.0, t / 0.0015));
    }
    return b;
}

// Filtered noise with an exponential decay; mode 0 takes the low-pass output, 1 the band-pass and
// any other value the high-pass. It draws one random number per sample, so changing a hit's length
// also changes the noise of later hits.
Buffer NoiseHit(double length, double decay, double cutoff, int mode, double q, double velocity, Synth::Random& random)
{
    const int n = Synth::Samples(length);
    Buffer b(static_cast<std::size_t>(n));
    Synth::Filter filter;
    filter.Set(cutoff, q);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Synth::kRate;
        filter.Step(random.Signed());
        const double v = mode == 0 ? filter.low : (mode == 1 ? filter.band : filter.high);
        b[static_cast<std::size_t>(i)] = static_cast<float>(v * std::exp(-t / decay) * std::min(1.0, t / 0.0008) * velocity);
    }
    return b;
}

// Band-passed noise for the wires, with a short 185 Hz tone added for the drum's body.
Buffer Snare(double velocity, Synth::Random& random)
{
    Buffer b = NoiseHit(0.25, 0.07, 2500.0, 1, 0.6, velocity * 1.1, random);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / Synth::kRate;
        b[i] += static_cast<float>(std::sin(Synth::kTau * 185.0 * t) * std::exp(-t / 0.04) * velocity * 0.6);
    }
    return b;
}

// ---- arrangement ----

struct Mixer {
    // The buffers hold interleaved stereo, hence twice the length; loop counts frames, not floats.
    explicit Mixer(int length) : loop(length), dry(static_cast<std::size_t>(length) * 2), send(static_cast<std::size_t>(length) * 2) {}

    // Adds a note at `time` seconds; whatever rings past the loop's end wraps to its start.
    void Add(const Buffer& voice, double time, double gain, double pan, double reverb)
    {
        // Equal-power panning: -1 is fully left, 1 fully right, and 0 gives both sides about
        // 0.707, so loudness stays even across the field.
        const double angle = (pan + 1.0) * std::numbers::pi / 4.0;
        const double left = std::cos(angle) * gain;
        const double right = std::sin(angle) * gain;
        long start = std::lround(time * Synth::kRate);
        // Jitter can put a note just before the loop's start. The second remainder folds that
        // round: -50 in a loop of 1000 becomes 950.
        start = ((start % loop) + loop) % loop;
        for (std::size_t i = 0; i < voice.size(); ++i) {
            const auto at = static_cast<std::size_t>((start + static_cast<long>(i)) % loop);
            dry[at * 2] += static_cast<float>(voice[i] * left);
            dry[at * 2 + 1] += static_cast<float>(voice[i] * right);
            // The reverb feed carries the same panned note, scaled by its own amount, and leaves
            // the dry signal unaffected.
            send[at * 2] += static_cast<float>(voice[i] * left * reverb);
            send[at * 2 + 1] += static_cast<float>(voice[i] * right * reverb);
        }
    }

    long loop;
    Buffer dry;
    Buffer send;
};

// Step and length count sixteenths, with step measured from the start of the song; swing is
// applied later by StepTime.
struct MelodyNote {
    int step;
    int length;
    int midi;
    double velocity;
};

// Rhythm cells of two bars (32 sixteenths): start and length of each note.
const std::vector<std::vector<std::pair<int, int>>>& RhythmCells()
{
    // A cell must end by step 32, because the next phrase starts there. Gaps between entries are
    // rests.
    static const std::vector<std::vector<std::pair<int, int>>> cells = {
        {{0, 2}, {2, 2}, {4, 4}, {8, 2}, {10, 2}, {12, 4}, {16, 4}, {20, 2}, {22, 2}, {24, 8}},
        {{0, 3}, {3, 1}, {4, 2}, {6, 2}, {8, 4}, {12, 4}, {16, 2}, {18, 2}, {20, 2}, {22, 2}, {24, 6}},
        {{2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 4}, {18, 2}, {20, 2}, {22, 2}, {24, 4}, {28, 4}},
        {{0, 4}, {4, 4}, {8, 2}, {10, 2}, {12, 4}, {16, 6}, {22, 2}, {24, 8}},
        {{0, 2}, {2, 1}, {3, 1}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}, {14, 2}, {16, 8}, {26, 2}, {28, 4}},
        {{0, 6}, {6, 2}, {8, 4}, {12, 4}, {16, 2}, {18, 2}, {20, 4}, {24, 8}},
    };
    return cells;
}

// Walks up and down the scale, one two-bar phrase at a time. Each note gets a move, then
// corrections for range, repetition, harmony and phrase ending in that order, and the corrected
// position is where the next move starts.
std::vector<MelodyNote> ComposeMelody(const Song& song, Synth::Random& random)
{
    std::vector<MelodyNote> notes;
    const int bars = static_cast<int>(song.chords.size());
    const auto& cells = RhythmCells();
    // Each section letter gets two cells: phrases 1, 2 and 4 share the first, phrase 3 the
    // second, so that the tune repeats enough to be hummed.
    int index = kMelodyCentre;
    // Moves of a section's first phrase, which the second phrase replays over its own chords.
    std::vector<int> contour;
    for (int phraseStart = 0; phraseStart < bars; phraseStart += 2) {
        const char part = song.parts[static_cast<std::size_t>(phraseStart)];
        // Phrase number 0 to 3 within the eight-bar section: phraseStart 12 gives 4 / 2 = 2.
        const int inSection = (phraseStart % 8) / 2;
        // Sections A, B and C begin at cells 0, 2 and 4. For Music_0, seed % 3 is 2, so section A
        // uses cell 3 in its third phrase.
        const int cellA = (part - 'A') * 2 % static_cast<int>(cells.size());
        const int cellB = (cellA + 1 + static_cast<int>(song.seed % 3)) % static_cast<int>(cells.size());
        const auto& cell = cells[static_cast<std::size_t>(inSection == 2 ? cellB : cellA)];
        const bool reuse = inSection == 1 && !contour.empty();
        std::vector<int> moves;
        for (std::size_t k = 0; k < cell.size(); ++k) {
            const int step = phraseStart * kStepsPerBar + cell[k].first;
            const int bar = step / kStepsPerBar;
            const int chord = song.chords[static_cast<std::size_t>(bar)];
            int move = 0;
            if (reuse && k < contour.size()) {
                move = contour[k];
            } else {
                const int roll = random.Below(10);
                const bool rising = k < cell.size() / 2;
                // The first half of a phrase mostly rises and the second half mostly falls. Rolls
                // below 3 move one step, 3 and 4 two steps, 5 and 6 one step the other way, 7
                // stays, and the rest leap three.
                move = roll < 3 ? (rising ? 1 : -1) : roll < 5 ? (rising ? 2 : -2) : roll < 7 ? (rising ? -1 : 1) : roll < 8 ? 0 : (rising ? 3 : -3);
            }
            // The walk leans back towards the middle of the range, so the tune arches instead of
            // sticking to its top or bottom.
            if ((index + move > kMelodyCentre + 3 && move > 0) || (index + move < kMelodyCentre - 3 && move < 0)) {
                // From index 7, a move of 2 would reach 9, above the limit of 8, so it becomes -2
                // and lands on 5.
                move = -move;
            }
            if (move == 0 && !notes.empty() && notes.back().midi == ScaleNote(song.root - 12, index + 7) + song.melodyShift) {
                // Replaces a repeated pitch with a neighbour. The comparison uses final MIDI
                // numbers; root - 12 with index + 7 is the same note as root with index.
                move = (k % 2 == 0) ? 1 : -1;
            }
            // Saved before the harmony corrections, so a replay keeps the shape of the tune and
            // fits itself to the new chords.
            moves.push_back(move);
            int target = index + move;
            // Notes on a half bar, or at least a quarter long, are exposed enough that a clash
            // with the chord would be heard.
            const bool strong = (step % 8) == 0 || cell[k].second >= 4;
            if (strong && !IsChordTone(target, chord)) {
                // One step is enough to reach a chord tone: offsets 1, 3 and 6 go up to 2, 4 and
                // the next root, and offset 5 goes down to 4.
                target += IsChordTone(target + 1, chord) ? 1 : -1;
            }
            const bool last = k + 1 == cell.size();
            if (last && (inSection == 3 || inSection == 1)) {
                // Phrase ends rest on the chord's root (or the tonic at a section's end).
                int best = target;
                // Searches outwards for the closest root of the current chord. One lies within
                // seven steps, so the search succeeds. With chord 0 and target 5, d = 2 finds 7.
                for (int d = 0; d < 7; ++d) {
                    if (IsChordTone(target - d, chord) && ((target - d - chord) % 7 + 7) % 7 == 0) {
                        best = target - d;
                        break;
                    }
                    if (IsChordTone(target + d, chord) && ((target + d - chord) % 7 + 7) % 7 == 0) {
                        best = target + d;
                        break;
                    }
                }
                target = best;
            }
            // These two loops keep the tune within scale steps 0 to 10, whatever the corrections
            // above did.
            while (target < kMelodyCentre - 5) {
                target += 2;
            }
            while (target > kMelodyCentre + 5) {
                target -= 2;
            }
            index = target;
            const double accent = (step % 4) == 0 ? 1.0 : 0.82;
            notes.push_back({step, cell[k].second, ScaleNote(song.root - 12, index + 7) + song.melodyShift, accent * (0.9 + 0.1 * random.Unit())});
        }
        if (inSection == 0) {
            contour = moves;
        }
    }
    return notes;
}

// Converts a sixteenth count to seconds. At 120 bpm a step lasts 0.125 s.
double StepTime(const Song& song, double step)
{
    const double stepLength = 60.0 / song.bpm / 4.0;
    const double beat = std::floor(step / 4.0);
    const double inBeat = step - beat * 4.0;
    double shifted = inBeat;
    if (song.swing > 0.0) {
        // Swing pushes the off-beat eighth later; sixteenths between follow proportionally.
        const double mid = 2.0 + song.swing * 2.0;
        // With swing 1/3, mid is 2.667, so steps 1, 2 and 3 of a beat move to 1.333, 2.667 and
        // 3.333. Step 0 stays in place, and the beat keeps its length.
        shifted = inBeat <= 2.0 ? inBeat * (mid / 2.0) : mid + (inBeat - 2.0) * ((4.0 - mid) / 2.0);
    }
    return (beat * 4.0 + shifted) * stepLength;
}

// Returns 0 for rests and any other character, which the callers' if conditions treat as no hit.
int Velocity(char c)
{
    return (c >= '1' && c <= '9') ? c - '0' : 0;
}

// Places drums, bass and chords bar by bar, then the melody, then adds reverb and sets the level.
// The result is interleaved stereo of exactly one loop.
Buffer RenderSong(const Song& song)
{
    const int bars = static_cast<int>(song.chords.size());
    // For Music_0 this is 24 * 4 * 60 / 120 = 48 seconds.
    const double loopSeconds = bars * 4.0 * 60.0 / song.bpm;
    const int length = Synth::Samples(loopSeconds);
    Mixer mixer(length);
    Synth::Random random(song.seed);
    // Drum noise has its own stream. Jitter, strummed strings and the melody share the other one,
    // so adding a snare hit still alters the tune composed afterwards.
    Synth::Random drums(song.seed ^ 0xD00Du);
    const double stepLength = 60.0 / song.bpm / 4.0;
    // Shifts a hit by up to 3 ms either way. Kick, bass and chords do not use it and hold the beat
    // steady.
    const auto jitter = [&]() { return (random.Unit() - 0.5) * 0.006; };

    for (int bar = 0; bar < bars; ++bar) {
        const int chord = song.chords[static_cast<std::size_t>(bar)];
        // The last bar looks ahead to the first chord, so the bass leads back into the loop.
        const int nextChord = song.chords[static_cast<std::size_t>((bar + 1) % bars)];
        const bool fillBar = (bar % 8) == 7;
        for (int s = 0; s < kStepsPerBar; ++s) {
            const int step = bar * kStepsPerBar + s;
            const double time = StepTime(song, step);
            // Drums.
            if (const int v = Velocity(song.kick[s])) {
                mixer.Add(Kick(v / 9.0), time, 0.9, 0.0, 0.05);
            }
            const char* snarePattern = fillBar ? "....8...8.5.7979" : song.snare;
            if (const int v = Velocity(snarePattern[s])) {
                // The noise and the jitter draw from different generators, so the order in which
                // the arguments are evaluated does not matter.
                mixer.Add(Snare(v / 9.0, drums), time + jitter(), 0.45, 0.1, 0.25);
            }
            if (const int v = Velocity(song.hat[s])) {
                // In every second bar the hit on the last eighth rings longer, like an open
                // hi-hat.
                const bool open = s == 14 && (bar % 2) == 1;
                mixer.Add(NoiseHit(open ? 0.3 : 0.08, open ? 0.09 : 0.025, 8000.0, 2, 0.7, v / 9.0, drums), time + jitter(), 0.28, -0.3, 0.1);
            }
            if (const int v = Velocity(song.shaker[s])) {
                mixer.Add(NoiseHit(0.08, 0.03, 5500.0, 1, 1.2, v / 9.0, drums), time + jitter(), 0.25, 0.45, 0.1);
            }
            // Bass.
            const char b = song.bass[s];
            if (b != '.' && b != '\0') {
                // 'R' matches none of the branches below and keeps the chord's root.
                int degree = chord;
                int shift = 0;
                if (b == 'F') {
                    degree = chord + 4;
                } else if (b == 'T') {
                    degree = chord + 2;
                } else if (b == 'O') {
                    shift = 12;
                } else if (b == 'A') {
                    // One scale step above the next bar's root, so the bass steps down into the
                    // coming chord.
                    degree = nextChord + 1;
                }
                int len = 1;
                // A note lasts until the next bass hit or the bar's end, and is capped at four
                // steps below.
                while (s + len < kStepsPerBar && song.bass[s + len] == '.') {
                    ++len;
                }
                // The remainder folds the degree into one octave so that the bass stays low: chord
                // 4 with 'F' gives 8 % 7 = 1, which is MIDI 38 in Music_0.
                const int midi = ScaleNote(song.root - 36, degree % 7) + shift;
                mixer.Add(Bass(Synth::Midi(midi), std::min(len, 4) * stepLength * 0.9, 0.9), time, 0.55, 0.0, 0.03);
            }
            // Chords.
            if (song.compHits[s] == 'x') {
                int len = 1;
                while (s + len < kStepsPerBar && song.compHits[s + len] != 'x') {
                    ++len;
                }
                const double noteLength = std::min(len, 4) * stepLength * 0.85;
                for (int voice = 0; voice < 3; ++voice) {
                    // Adding 0, 2 and 4 scale steps stacks the triad.
                    const int midi = ScaleNote(song.root - 12, chord + voice * 2);
                    // Notes more than two semitones above the tonic drop an octave, which keeps
                    // the chords close together and mostly under the tune. In Music_0, chord 5
                    // gives 69, 72 and 76, and the 76 becomes 64.
                    const double freq = Synth::Midi(midi > song.root + 2 ? midi - 12 : midi);
                    const double pan = (voice - 1) * 0.25 + 0.2;
                    switch (song.comp) {
                    case Comp::Strum:
                        // Each string sounds 8 ms after the one before, as in a strum.
                        mixer.Add(Pluck(freq, noteLength, 0.55, 0.6, random), time + voice * 0.008, 0.5, pan, 0.25);
                        break;
                    case Comp::Piano:
                        mixer.Add(Piano(freq, noteLength, 0.35), time, 0.5, pan, 0.3);
                        break;
                    case Comp::Accordion:
                        mixer.Add(Accordion(freq, noteLength, 0.5), time, 0.5, pan, 0.25);
                        break;
                    }
                }
            }
        }
    }
    // Melody, with the B section on a second instrument for colour.
    for (const MelodyNote& note : ComposeMelody(song, random)) {
        const int bar = note.step / kStepsPerBar;
        const Lead lead = song.parts[static_cast<std::size_t>(bar)] == 'B' ? song.leadB : song.leadA;
        const double time = StepTime(song, note.step) + jitter();
        const double seconds = note.length * stepLength * 0.92;
        const double freq = Synth::Midi(note.midi);
        switch (lead) {
        case Lead::Mallet:
            mixer.Add(Mallet(freq, seconds, note.velocity), time, 0.55, -0.15, 0.3);
            break;
        case Lead::Whistle:
            mixer.Add(Whistle(freq, seconds, note.velocity, random), time, 0.38, -0.1, 0.35);
            break;
        case Lead::Pluck:
            mixer.Add(Pluck(freq, seconds, note.velocity, 0.8, random), time, 0.6, -0.15, 0.3);
            // A faint glockenspiel an octave higher adds sparkle to the plucked lead.
            mixer.Add(Glock(freq * 2.0, seconds, note.velocity), time, 0.08, 0.3, 0.4);
            break;
        case Lead::Glock:
            mixer.Add(Glock(freq, seconds, note.velocity), time, 0.45, -0.1, 0.4);
            break;
        }
    }

    // The reverb runs over three copies of the loop and keeps the middle one, so its tail at
    // the end flows into the start exactly as it does while looping.
    Synth::Reverb reverb(0.82f, 0.35f, 23);
    Buffer out(static_cast<std::size_t>(length) * 2);
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < length; ++i) {
            const auto at = static_cast<std::size_t>(i) * 2;
            float wetL = 0.0f;
            float wetR = 0.0f;
            reverb.Process(mixer.send[at], mixer.send[at + 1], wetL, wetR);
            // The first pass fills the reverb with the loop's tail, so the second one starts with
            // the echo that a repeat would have.
            if (pass == 1) {
                out[at] = mixer.dry[at] + wetL;
                out[at + 1] = mixer.dry[at + 1] + wetR;
            }
        }
    }
    // Gentle saturation tames the drum peaks before the level is set.
    double sum = 0.0;
    for (float& s : out) {
        // Quiet samples pass almost unchanged, 1.0 becomes about 0.83, and no sample can exceed
        // 1.25.
        s = static_cast<float>(std::tanh(s * 0.8) / 0.8);
        sum += static_cast<double>(s) * s;
    }
    // The floor of 1e-12 avoids the logarithm of zero for a silent loop.
    const double rmsDb = 10.0 * std::log10(std::max(1e-12, sum / static_cast<double>(out.size())));
    // An RMS of -30 dB with peaks at -6 would allow 9 dB by loudness but 3 dB by peak, so 3 is
    // used.
    const double gainDb = std::min(kRmsDb - rmsDb, kPeakDb - Synth::PeakDb(out));
    const double gain = std::pow(10.0, gainDb / 20.0);
    for (float& s : out) {
        s = static_cast<float>(s * gain);
    }
    return out;
}

}

// The order matters as well as the names, because MakeAll derives each Ogg serial from the
// position.
const std::vector<std::string>& MusicComposer::Names()
{
    static const std::vector<std::string> names = {"Music_0", "Music_1", "Music_2"};
    return names;
}

// Does the full synthesis on each call and keeps no cache. An unknown name throws.
std::vector<float> MusicComposer::Render(const std::string& name)
{
    for (const Song& song : Songs()) {
        if (name == song.name) {
            return RenderSong(song);
        }
    }
    throw std::runtime_error("no song named " + name);
}

// Renders each selected song to a temporary WAV in workDir, encodes it with the oggenc tool into
// Audio/Music under outDir, and deletes the WAV.
void MusicComposer::MakeAll(const std::string& outDir, const std::string& workDir, const std::string& only)
{
    std::filesystem::create_directories(workDir);
    const std::filesystem::path music = std::filesystem::path(outDir) / "Audio" / "Music";
    std::filesystem::create_directories(music);
    int serial = 0x5111;
    for (const std::string& name : Names()) {
        // Counted before the filter, so a song keeps its serial when rendered alone: Music_1 gets
        // 0x5113 either way.
        ++serial;
        // The filter is a name prefix: empty selects every song, and "Music_1" selects just that
        // one.
        if (!only.empty() && name.rfind(only, 0) != 0) {
            continue;
        }
        const std::string wav = (std::filesystem::path(workDir) / (name + ".wav")).string();
        WavWriter::Write(wav, Render(name), 2, Synth::kRate);
        // A fixed stream serial keeps the Ogg file the same from run to run.
        ProcessRunner::Run({"oggenc", "--quiet", "--quality", "4", "--serial", std::to_string(serial),
                            "--output", (music / (name + ".ogg")).string(), wav});
        std::filesystem::remove(wav);
    }
}

}
