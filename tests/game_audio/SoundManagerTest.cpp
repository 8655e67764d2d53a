/*
 * Runs the game's sound player on a silent audio backend and checks the volumes, fades and clip
 * starts of its two sources. Each test calls Start, which saves a player record and creates the
 * player on it, then issues music or effect calls and steps the engine by fixed frames so that
 * fades advance by known amounts. Preferences live in a temporary folder, and the cached player
 * record is reset before each test.
 */
#include <gtest/gtest.h>

#include "app/templates/sound/SoundManagerTemplate.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/platform/Prefs.h"
#include "game/audio/SoundManager.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "support/TempFolder.h"

namespace {

using namespace Quillmoor;
// At this step a fade of 0.5 s takes 30 frames, the figure behind the frame counts below.
constexpr double kFrame = 1.0 / 60.0;

class SoundManagerTest : public ::testing::Test {
protected:
    // The cache is reset once the new preferences are open, so a record kept from an earlier test
    // cannot supply the volumes.
    void SetUp() override {
        Velm::Log::SetStderrLevel(Velm::LogLevel::Error);
        Velm::AudioSystem::Open(Velm::AudioBackend::Silent);
        ASSERT_TRUE(Velm::Prefs::Open(data_ / "preferences.db"));
        PlayerDataHandler::ResetCache();
    }
    // Scenes are unloaded first, so the sound player and its sources go while preferences and
    // audio are still open.
    void TearDown() override {
        engine_.Scenes().UnloadAll();
        Velm::Prefs::Close();
        Velm::AudioSystem::Close();
        Velm::Log::SetStderrLevel(Velm::LogLevel::Info);
    }
    // A player record with these volumes, and the game's sound player started on it.
    SoundManager& Start(float sound, float music) {
        // The record has to be saved before the player is added, because the player takes its
        // starting volumes from it.
        PlayerData record = PlayerData::CreateFresh(500);
        record.SoundValue = sound;
        record.MusicValue = music;
        PlayerDataHandler::SaveData(record, true, false);
        SoundManager& player = AddSoundManager(Velm::GameObject::Create("Sound"));
        engine_.RunFrames(2, kFrame);  // the volumes apply one frame after the start
        return player;
    }
    std::shared_ptr<Velm::AudioClip> Music() { return engine_.GetResources().Load<Velm::AudioClip>("Audio/Music/Music_0"); }

    // Declared before the engine so that it is destroyed after it; TearDown has closed the
    // preferences file by then.
    VelmTest::TempFolder data_;
    Velm::Engine engine_{2};
};

TEST_F(SoundManagerTest, EachSourceTakesItsOwnVolumeFromTheRecord) {
    SoundManager& a = Start(0, 0.6f);
    ASSERT_TRUE(a.Button() && a.LevelCompleted() && a.CountStar()) << "the effect clips are in the resource root";
    EXPECT_FALSE(a.MaleAudios().empty());
    EXPECT_FALSE(a.FemaleAudios().empty());
    EXPECT_EQ(a.soundSource->Volume(), 0.0f) << "effects silent";
    EXPECT_FLOAT_EQ(a.musicSource->Volume(), 0.6f) << "music at its own setting";
    PlayerDataHandler::UpdateSoundValue(0.8f);
    PlayerDataHandler::UpdateMusicValue(0);
    // One call carries both changed settings from the record to the sources.
    a.UpdateVolumes();
    EXPECT_FLOAT_EQ(a.soundSource->Volume(), 0.8f);
    EXPECT_EQ(a.musicSource->Volume(), 0.0f);
}

TEST_F(SoundManagerTest, MusicFadesInLinearlyToTheMusicVolume) {
    SoundManager& player = Start(1, 0.6f);
    player.PlayMusic(Music(), 0.5f);
    EXPECT_TRUE(player.musicSource->IsPlaying());
    EXPECT_TRUE(player.musicSource->Loop());
    std::vector<float> volumes;
    for (int i = 0; i < 30; ++i) {
        engine_.Step(kFrame);
        volumes.push_back(player.musicSource->Volume());
    }
    // Index 14 is read after 15 steps. The expected 0.6 * 16 / 30 = 0.32 counts one frame more,
    // and the tolerance of 0.02 equals one frame's share of the fade, 0.6 / 30.
    EXPECT_NEAR(volumes[14], 0.6f * 16 / 30, 0.02f) << "halfway, half the volume";
    for (std::size_t i = 1; i < volumes.size(); ++i) EXPECT_GE(volumes[i], volumes[i - 1]);
    EXPECT_FLOAT_EQ(volumes.back(), 0.6f) << "at 0.5 s";
    engine_.RunFrames(10, kFrame);
    EXPECT_FLOAT_EQ(player.musicSource->Volume(), 0.6f);
}

TEST_F(SoundManagerTest, FadesOfNoTimeSetTheVolumeAtOnce) {
    SoundManager& player = Start(1, 0.7f);
    // No frame is stepped in this loop, so both calls must take full effect before they return.
    // The second pass starts from the stopped, silent source the first one left, so playing has to
    // restore the volume as well.
    for (float seconds : {0.0f, -1.0f}) {
        player.PlayMusic(Music(), seconds);
        EXPECT_FLOAT_EQ(player.musicSource->Volume(), 0.7f) << seconds;
        player.StopMusic(seconds);
        EXPECT_EQ(player.musicSource->Volume(), 0.0f) << seconds;
        EXPECT_FALSE(player.musicSource->IsPlaying()) << seconds;
    }
}

TEST_F(SoundManagerTest, NewMusicCancelsTheFadeOutStillRunning) {
    SoundManager& player = Start(1, 1);
    player.PlayMusic(Music(), 0);
    player.StopMusic(0.5f);  // the level ends...
    engine_.RunFrames(10, kFrame);
    player.PlayMusic(Music(), 0.5f);  // ...and the next one starts before the fade is over
    // Sixty frames outlast both fades: the old one had 20 frames left and would have stopped the
    // source within this run, while the new one needs 30.
    engine_.RunFrames(60, kFrame);
    EXPECT_TRUE(player.musicSource->IsPlaying()) << "the old fade-out must not stop the new music";
    EXPECT_FLOAT_EQ(player.musicSource->Volume(), 1.0f);
}

TEST_F(SoundManagerTest, AWonLevelFadesTheMusicOutWhileItsEffectPlaysAtFullVolume) {
    SoundManager& player = Start(1, 0.5f);
    player.PlayMusic(Music(), 0);
    // Starts are counted relative to this value, so clips begun earlier do not matter.
    const int before = player.soundSource->ClipsStarted();
    player.StopMusic(0.5f);
    player.PlaySound(player.LevelCompleted());
    player.PlaySound(nullptr);  // a missing clip plays nothing
    EXPECT_EQ(player.soundSource->ClipsStarted(), before + 1);
    // Fifteen of the fade's 30 frames bring the music from 0.5 to about 0.25, while the effect
    // source keeps its own volume.
    engine_.RunFrames(15, kFrame);
    EXPECT_NEAR(player.musicSource->Volume(), 0.25f, 0.02f);
    EXPECT_EQ(player.soundSource->Volume(), 1.0f);
    // This makes 35 frames in all, past the end of the fade, where the source must be stopped and
    // not merely silent.
    engine_.RunFrames(20, kFrame);
    EXPECT_EQ(player.musicSource->Volume(), 0.0f);
    EXPECT_FALSE(player.musicSource->IsPlaying());
}

}  // namespace
