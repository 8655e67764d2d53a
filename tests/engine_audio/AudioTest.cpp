/*
 * Checks how sound clips load, decode, stream and play, using sine tones written to a temporary
 * folder that becomes the engine's resource root. Clips are loaded by name and played through
 * AudioSource components, and the results are read back from the source, from AudioSystem's
 * channel count or from the mixer itself. On the device backend sound runs in real time, so tests
 * wait on the wall clock; on the silent backend it runs on the engine's frames, so tests step and
 * count them. The backend is shared by the whole process, which is why teardown closes it after
 * the engine is gone.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

using namespace Velm;
namespace fs = std::filesystem;

namespace {

// A mono 16-bit sine tone.
void WriteWav(const fs::path& path, double seconds, int rate = 44100) {
    // 0.25 s at 44100 Hz gives 11025 frames and 0.2 s at 22050 Hz gives 4410. Rounding matters
    // because a product just below a whole number would lose a frame if it were truncated.
    const auto frames = static_cast<std::uint32_t>(std::lround(seconds * rate));
    std::vector<std::int16_t> samples(frames);
    // The phase expression starts with a double, so 440 * i is never computed in integers and
    // cannot wrap on long tones. A peak of 8000 stays well inside the 16-bit range.
    for (std::uint32_t i = 0; i < frames; ++i)
        samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / rate));
    // Both helpers copy the integer's bytes in the host's order, which matches the little-endian
    // fields of a WAV header on a little-endian machine.
    auto u32 = [](std::ofstream& o, std::uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, std::uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    // An output stream does not create folders, so they must exist before the file is opened.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    const std::uint32_t dataBytes = frames * 2;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header make 36, then the samples follow.
    u32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // Size of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    u32(out, 16);
    u16(out, 1);  // PCM
    u16(out, 1);  // mono
    u32(out, static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame, then bits per sample: 88200, 2 and 16 at the default
    // rate. They must agree with the mono 16-bit samples above.
    u32(out, static_cast<std::uint32_t>(rate * 2));
    u16(out, 2);
    u16(out, 16);
    out.write("data", 4);
    u32(out, dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(dataBytes));
}

class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run side by side out of each other's
        // files. Process ids are reused, so a folder left by an earlier run is removed before the
        // tones are written.
        root_ = fs::temp_directory_path() / ("velm_audio_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        WriteWav(root_ / "Audio/Sfx/button.wav", 0.25);
        WriteWav(root_ / "Audio/Sfx/pop.wav", 0.2, 22050);
        WriteWav(root_ / "Audio/Music/theme.wav", 0.1);
        engine_ = std::make_unique<Engine>();
        engine_->GetResources().SetRoot(root_);
    }
    void TearDown() override {
        // The order matters: sources go with the engine while the audio system is still there for
        // them, and the files go last because a streamed clip reads from its file as it plays.
        engine_.reset();
        AudioSystem::Close();
        fs::remove_all(root_);
    }

    // Takes a path below the root without its extension, and gives null when the clip is missing
    // or cannot be read.
    std::shared_ptr<AudioClip> Load(const char* name) { return engine_->GetResources().Load<AudioClip>(name); }
    // The reference is owned by its game object, so it dangles once that object is destroyed.
    AudioSource& Source(const char* name = "sound") { return GameObject::Create(name).AddComponent<AudioSource>(); }

    // The device mixes in real time; waits for a condition on the wall clock.
    static bool WaitFor(const std::function<bool()>& done, int milliseconds = 3000) {
        // Only the sleeps are counted, so the real wait can run longer than the limit. The check
        // after the loop gives the condition a last chance after the final sleep.
        for (int waited = 0; waited < milliseconds; waited += 10) {
            if (done()) return true;
            SDL_Delay(10);
        }
        return done();
    }

    fs::path root_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(Audio, ClipsLoadByNameWithTheirLength) {
    auto button = Load("Audio/Sfx/button");
    ASSERT_TRUE(button);
    EXPECT_EQ(AudioSystem::Backend(), AudioBackend::Device) << "the dummy driver is a device";
    EXPECT_EQ(button->Name(), "button");
    EXPECT_NEAR(button->Length(), 0.25, 0.005);
    auto pop = Load("Audio/Sfx/pop");  // another rate, converted to the mixer's
    ASSERT_TRUE(pop);
    EXPECT_NEAR(pop->Length(), 0.2, 0.005);
    // Shared pointers compare by address, so this needs the very same clip object, not an equal
    // one.
    EXPECT_EQ(Load("Audio/Sfx/button"), button) << "cached";
}

TEST_F(Audio, OggClipsLoad) {
    // The shell returns non-zero when the encoder is not found, and the test is then skipped
    // rather than failed.
    if (std::system("command -v oggenc >/dev/null 2>&1") != 0) GTEST_SKIP() << "oggenc (vorbis-tools) is not installed";
    WriteWav(root_ / "tone.wav", 0.5);
    // The single quotes keep a temporary path with spaces in one argument.
    const std::string command = "oggenc -Q -o '" + (root_ / "Audio/Music/tone.ogg").string() + "' '" +
                                (root_ / "tone.wav").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto tone = Load("Audio/Music/tone");
    ASSERT_TRUE(tone);
    EXPECT_NEAR(tone->Length(), 0.5, 0.01);
}

// An Ogg Vorbis clip's length is read from its first and last pages, without opening the mixer,
// and it is the length the mixer itself gives the stream: the generated tone's and the shipped
// music's.
TEST_F(Audio, OggLengthsComeFromTheStreamsPagesAsTheMixerReadsThem) {
    if (std::system("command -v oggenc >/dev/null 2>&1") != 0) GTEST_SKIP() << "oggenc (vorbis-tools) is not installed";
    WriteWav(root_ / "tone.wav", 1.3, 22050);
    ASSERT_EQ(std::system(("oggenc -Q -o '" + (root_ / "tone.ogg").string() + "' '" + (root_ / "tone.wav").string() + "'").c_str()), 0);
    std::vector<fs::path> streams{root_ / "tone.ogg"};
    for (const auto& entry : fs::directory_iterator(fs::path(QUILLMOOR_RESOURCE_ROOT_DIR) / "Audio" / "Music"))
        if (entry.path().extension() == ".ogg") streams.push_back(entry.path());
    // One stream is the generated tone, so a second proves that the music folder was found and not
    // silently empty.
    ASSERT_GE(streams.size(), 2u);
    // Every clip is loaded before the Open below, so no length can come from the mixer opened
    // there.
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (const fs::path& stream : streams) clips.push_back(AudioClip::LoadFromFile(stream));
    // The mixer, on SDL's dummy driver, only to compare with.
    ASSERT_TRUE(AudioSystem::Open(AudioBackend::Silent) && AudioSystem::CanDecode());
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const fs::path& stream = streams[i];
        const auto& clip = clips[i];
        ASSERT_TRUE(clip) << stream;
        Mix_Music* music = Mixer().LoadMUS(stream.c_str());
        ASSERT_TRUE(music) << stream;
        // EXPECT does not leave the test, so the music is still freed below when the lengths
        // differ.
        EXPECT_NEAR(clip->Length(), Mixer().MusicDuration(music), 1e-4) << stream;
        Mixer().FreeMusic(music);
    }
    // A stream cut short still loads, with the length of what is left.
    std::string bytes;
    {
        std::ifstream in(root_ / "tone.ogg", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The temporary stream closes at the end of this statement, so the shortened file is complete
    // on disk before it is loaded. Dropping the last third removes the stream's final page, and
    // the length must come out below the tone's 1.3 s.
    std::ofstream(root_ / "cut.ogg", std::ios::binary) << bytes.substr(0, bytes.size() * 2 / 3);
    auto cut = AudioClip::LoadFromFile(root_ / "cut.ogg");
    ASSERT_TRUE(cut);
    EXPECT_LT(cut->Length(), 1.3f);
}

TEST_F(Audio, ClipsAreDecodedWhenFirstPlayedAndOnlyOnce) {
    auto button = Load("Audio/Sfx/button");
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->Decoded()) << "loading reads the header only";
    AudioSource& sfx = Source();
    sfx.PlayOneShot(button);
    EXPECT_TRUE(button->Decoded());
    Mix_Chunk* decoded = button->Chunk();
    sfx.PlayOneShot(button);
    EXPECT_EQ(button->Chunk(), decoded) << "not decoded again";
    EXPECT_EQ(sfx.OneShotsPlaying(), 2);

    // The same check after a change of backend. This clip was not played before, so a decoded
    // state could only come from the silent play.
    ASSERT_TRUE(AudioSystem::Open(AudioBackend::Silent));
    engine_->GetResources().ClearCache();
    auto silent = Load("Audio/Sfx/pop");
    Source("quiet").PlayOneShot(silent);
    EXPECT_FALSE(silent->Decoded()) << "the silent backend needs the length only";
}

// Music longer than a few seconds streams from its file: never decoded whole, one stream at a
// time, with the same pause, volume and stop as any clip.
TEST_F(Audio, LongMusicStreams) {
    // Lengths are set relative to the threshold, so both clips stay above it if the constant
    // changes, while the 0.1 s theme stays below.
    WriteWav(root_ / "Audio/Music/long.wav", AudioClip::kStreamSeconds + 2);
    WriteWav(root_ / "Audio/Music/other.wav", AudioClip::kStreamSeconds + 1);
    auto longTheme = Load("Audio/Music/long");
    ASSERT_TRUE(longTheme);
    EXPECT_TRUE(longTheme->Streamed());
    EXPECT_FALSE(Load("Audio/Music/theme")->Streamed());
    AudioSource& music = Source("music");
    music.SetClip(longTheme);
    music.SetLoop(true);
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_FALSE(longTheme->Decoded());
    EXPECT_EQ(Velm::Mixer().PlayingMusic(), 1);
    music.SetVolume(0.5f);
    // A volume of -1 asks without setting. Half of the mixer's maximum of 128 is 64.
    EXPECT_EQ(Velm::Mixer().VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    music.Pause();
    EXPECT_FALSE(music.IsPlaying());
    // The mixer still counts paused music as playing, so the pause has to be read from
    // PausedMusic.
    EXPECT_EQ(Velm::Mixer().PausedMusic(), 1);
    music.UnPause();
    EXPECT_TRUE(music.IsPlaying());

    AudioSource& next = Source("next");
    next.SetClip(Load("Audio/Music/other"));
    // The mixer has one music stream. Starting the second clip ends the first, whose source must
    // notice although nobody called Stop on it.
    next.Play();
    EXPECT_TRUE(next.IsPlaying());
    EXPECT_FALSE(music.IsPlaying()) << "the other stream took over";
    next.Stop();
    EXPECT_EQ(Velm::Mixer().PlayingMusic(), 0);
    EXPECT_EQ(AudioSystem::PlayingChannelCount(), 0);
}

TEST_F(Audio, MissingOrBrokenClipsWarnAndPlayNothing) {
    {
        // The file exists but has no RIFF header, so this load fails on the content, while the
        // missing clip fails on the search.
        std::ofstream(root_ / "Audio/Sfx/broken.wav") << "not a sound";
    }
    LogCapture log;
    EXPECT_FALSE(Load("Audio/Sfx/missing"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Audio/Sfx/missing"));
    EXPECT_FALSE(Load("Audio/Sfx/broken"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "broken.wav"));

    // A failed load yields null, and both ways of playing must accept it: nothing starts and the
    // counter stays at 0.
    AudioSource& source = Source();
    source.PlayOneShot(Load("Audio/Sfx/missing"));
    source.SetClip(nullptr);
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.ClipsStarted(), 0);
}

TEST_F(Audio, OneShotsOverlapAndEndOnTheDevice) {
    auto button = Load("Audio/Sfx/button");
    auto pop = Load("Audio/Sfx/pop");
    AudioSource& source = Source();
    EXPECT_FALSE(source.IsPlaying());
    source.SetVolume(0.5f);
    source.PlayOneShot(button);
    source.PlayOneShot(pop, 0.5f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(source.OneShotsPlaying(), 2);
    EXPECT_EQ(source.ClipsStarted(), 2);

    // Each channel plays at the source's volume times its own scale, and follows volume changes.
    auto channelVolumes = [] {
        std::vector<int> v;
        // Channels are read in number order, so the expected lists rely on the first one-shot
        // holding the lower channel.
        for (int ch = 0; ch < AudioSystem::kChannels; ++ch)
            if (Velm::Mixer().Playing(ch)) v.push_back(Velm::Mixer().Volume(ch, -1));
        return v;
    };
    // Source volume times the shot's scale times 128: 0.5 * 1 gives 64 and 0.5 * 0.5 gives 32. At
    // source volume 1 the same shots give 128 and 64, so the scale is kept for each shot.
    EXPECT_EQ(channelVolumes(), (std::vector<int>{64, 32}));
    source.SetVolume(1);
    EXPECT_EQ(channelVolumes(), (std::vector<int>{128, 64}));

    EXPECT_TRUE(WaitFor([&] { return !source.IsPlaying(); })) << "a 0.25 s clip ends";
    EXPECT_EQ(source.OneShotsPlaying(), 0);
}

TEST_F(Audio, MusicLoopsUntilStoppedAndPauses) {
    auto theme = Load("Audio/Music/theme");  // 0.1 s, so a loop is needed to keep playing
    AudioSource& music = Source("music");
    music.SetClip(theme);
    music.SetLoop(true);
    music.SetVolume(0.6f);
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    SDL_Delay(400);
    EXPECT_TRUE(music.IsPlaying()) << "still playing after four lengths";

    music.Pause();
    EXPECT_TRUE(music.IsPaused());
    EXPECT_FALSE(music.IsPlaying());
    // A paused sound does not count as a playing channel.
    EXPECT_EQ(AudioSystem::PlayingChannelCount(), 0);
    music.UnPause();
    EXPECT_TRUE(music.IsPlaying());

    music.Play();  // restarts on its own channel
    EXPECT_EQ(AudioSystem::PlayingChannelCount(), 1);
    // Two calls to Play make two starts; resuming from the pause adds none.
    EXPECT_EQ(music.ClipsStarted(), 2);

    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(AudioSystem::PlayingChannelCount(), 0);
    EXPECT_FLOAT_EQ(music.Volume(), 0.6f);
    // Volume is clamped to the range 0 to 1, so 3 becomes 1 and -1 becomes 0.
    music.SetVolume(3);
    EXPECT_FLOAT_EQ(music.Volume(), 1);
    music.SetVolume(-1);
    EXPECT_FLOAT_EQ(music.Volume(), 0);
}

TEST_F(Audio, DisablingOrDestroyingASourceStopsItsSounds) {
    auto theme = Load("Audio/Music/theme");
    AudioSource& music = Source("music");
    music.SetClip(theme);
    // Looping keeps the 0.1 s theme from ending by itself, so only the disabling can silence it.
    music.SetLoop(true);
    music.Play();
    AudioSource& sfx = Source("sfx");
    sfx.PlayOneShot(Load("Audio/Sfx/button"));
    EXPECT_EQ(AudioSystem::PlayingChannelCount(), 2);

    music.SetEnabled(false);
    EXPECT_FALSE(music.IsPlaying());
    LogCapture log;
    music.Play();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "inactive audio source"));

    // The sfx reference is dead after this line, so only the global channel count can be checked.
    GameObject::DestroyImmediate(&sfx.gameObject());
    EXPECT_EQ(AudioSystem::PlayingChannelCount(), 0);
}

// The silent backend keeps the same state on the engine's clock: a stepped run is repeatable.
TEST_F(Audio, SilentBackendFollowsTheEngineClock) {
    ASSERT_TRUE(AudioSystem::Open(AudioBackend::Silent));
    auto button = Load("Audio/Sfx/button");  // 0.25 s = 15 frames
    ASSERT_TRUE(button);
    EXPECT_NEAR(button->Length(), 0.25, 0.005);
    AudioSource& sfx = Source("sfx");
    AudioSource& music = Source("music");
    music.SetClip(Load("Audio/Music/theme"));
    music.SetLoop(true);
    music.Play();
    sfx.PlayOneShot(button);
    sfx.PlayOneShot(button);
    EXPECT_EQ(sfx.OneShotsPlaying(), 2);

    // Of the clip's 15 frames, 10 are played here and the paused 10 do not count. Four more make
    // 14, so it still sounds, and the next two pass its end.
    engine_->RunFrames(10);
    sfx.Pause();  // held for 10 frames: the clip ends 10 frames later
    engine_->RunFrames(10);
    EXPECT_FALSE(sfx.IsPlaying());
    sfx.UnPause();
    engine_->RunFrames(4);
    EXPECT_TRUE(sfx.IsPlaying());
    engine_->RunFrames(2);
    EXPECT_FALSE(sfx.IsPlaying());
    EXPECT_EQ(sfx.ClipsStarted(), 2);

    EXPECT_TRUE(music.IsPlaying()) << "the loop goes on";
    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
}

// Thirty plays of one clip, a frame apart (twice its length): it never holds more than its share
// of the effect channels, each new play restarts its oldest copy, so the last plays are heard to
// their end, and another clip still finds a channel.
TEST_F(Audio, ABurstOfOneClipRestartsItsOldestCopies) {
    ASSERT_TRUE(AudioSystem::Open(AudioBackend::Silent));
    auto button = Load("Audio/Sfx/button");  // 15 frames
    auto pop = Load("Audio/Sfx/pop");        // 12 frames
    AudioSource& sfx = Source();
    LogCapture log;
    for (int i = 0; i < 30; ++i) {
        sfx.PlayOneShot(button);
        ASSERT_EQ(sfx.OneShotsPlaying(), std::min(i + 1, AudioSystem::kPlaysOfOneClip)) << i;
        engine_->RunFrames(1);
    }
    // Played at frame 30, when the other clip already holds its full share, so the total is that
    // share plus one.
    sfx.PlayOneShot(pop);
    EXPECT_EQ(sfx.OneShotsPlaying(), AudioSystem::kPlaysOfOneClip + 1);
    // At frame 40 the oldest copy, from frame 26, has played 14 of its 15 frames and the other
    // clip 10 of its 12.
    engine_->RunFrames(10);  // the last four plays, from frames 26 to 29, still sound
    EXPECT_EQ(sfx.OneShotsPlaying(), AudioSystem::kPlaysOfOneClip + 1);
    // At frame 46 all have ended: the copy from frame 29 at frame 44 and the other clip at frame
    // 42.
    engine_->RunFrames(6);
    EXPECT_FALSE(sfx.IsPlaying());
    EXPECT_EQ(sfx.ClipsStarted(), 31);
    // Restarting old copies must keep the channels from running out, so no log line may mention
    // one.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("channel"), std::string::npos) << line.text;
}

TEST_F(Audio, UnopenableDeviceWarnsOnceAndGoesSilent) {
    // The destructor puts the dummy driver back even when an ASSERT leaves the test early, so
    // later tests can open a device again.
    struct DriverGuard {
        DriverGuard() { setenv("SDL_AUDIODRIVER", "no-such-driver", 1); }
        ~DriverGuard() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    } guard;
    LogCapture log;
    AudioSystem::Open();
    EXPECT_EQ(AudioSystem::Backend(), AudioBackend::Silent);
    // Closing forces a second real attempt, which fails as well but must not repeat the warning.
    AudioSystem::Close();
    AudioSystem::Open();
    std::size_t warnings = 0;
    for (const auto& line : log.Lines())
        if (line.text.find("cannot open the audio device") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1u);

    auto button = Load("Audio/Sfx/button");
    ASSERT_TRUE(button) << "clips still load";
    AudioSource& sfx = Source();
    sfx.PlayOneShot(button);
    EXPECT_TRUE(sfx.IsPlaying());
    // One frame more than the clip's 15, so the fallback must end sounds on the engine's clock.
    engine_->RunFrames(16);
    EXPECT_FALSE(sfx.IsPlaying());
}

}  // namespace
