// A new player's first visit played by an event script against the game command, on a plain
// screen and on a notched phone: every screen on the way is shown and saved, and the record ends
// with the claimed reward, the changed setting and the level's coins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/FileSystem.h"
#include "engine/platform/Json.h"
#include "support/TempFolder.h"
#include "tests/app_events/FirstVisitScript.h"
#include "tests/app_events/Picture.h"

namespace fs = std::filesystem;

namespace {

// An unreadable file counts as empty, which the checks below report as a missing picture or
// record.
std::string ReadFile(const fs::path& path) { return Velm::FileSystem::ReadFile(path).value_or(""); }

struct Visit {
    QuillmoorTest::FirstVisitScript script;
    std::string log;
    Velm::Json record;
};

// The tag starts the name of each file and folder of a run, so both runs can share one folder
// while each begins with its own player data and cloud.
Visit Play(const fs::path& folder, const std::string& tag, const QuillmoorTest::BotTaps& taps, bool notched) {
    Visit visit;
    visit.script = QuillmoorTest::MakeFirstVisitScript(folder, tag, taps, notched);
    const fs::path file = folder / (tag + ".txt");
    // The temporary stream is closed at the end of this statement, so the script is fully written
    // before the game reads it.
    std::ofstream(file) << visit.script.text;
    const fs::path data = folder / (tag + "-data");
    const std::string command = std::string("'") + QUILLMOOR_GAME + "' --headless --data '" + data.string() + "' --cloud '" +
                                (folder / (tag + "-cloud")).string() + "'" + (notched ? " --safe-area phone" : "") + " --events '" +
                                file.string() + "' > '" + (folder / (tag + ".log")).string() + "' 2>&1";
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. The log
    // is still collected after a failed run.
    EXPECT_EQ(std::system(command.c_str()), 0) << tag;
    visit.log = ReadFile(folder / (tag + ".log"));
    // The search goes through the whole tree, so the test need not know the player's folder name.
    // If no profile turns up, the record stays as default-made and the object check in
    // ExpectTheWholeVisit decides.
    for (const auto& entry : fs::recursive_directory_iterator(data / "players"))
        if (entry.path().filename() == "profile.json") visit.record = Velm::ParseJsonObject(ReadFile(entry.path())).value_or(Velm::Json());
    return visit;
}

// A failed ASSERT leaves only this function, so the test still goes on to its next step.
void ExpectTheWholeVisit(const Visit& visit, const std::string& tag) {
    // The screens in the script's order.
    std::size_t at = 0;
    for (const char* line : {"view HOME_VIEW shown", "view DAILY_REWARD_VIEW shown", "view HOME_VIEW shown", "view LEVEL_VIEW shown",
                             "view INGAME_VIEW shown", "view ENDGAME_VIEW shown", "scene Home loaded", "view HOME_VIEW shown"}) {
        const std::size_t found = visit.log.find(line, at);
        ASSERT_NE(found, std::string::npos) << tag << ": " << line << " after offset " << at << "\n" << visit.log;
        // Searching on from past each match makes the three HOME_VIEW entries need three separate
        // places in the log: at the start, after the daily reward and after the end screen. Other
        // log lines may stand between them.
        at = found + 1;
    }
    for (const auto& shot : visit.script.shots) EXPECT_FALSE(ReadFile(shot.file).empty()) << tag << ": " << shot.screen;
    ASSERT_TRUE(visit.record.is_object()) << tag;
    // Here and below, each fallback is a value its check rejects, so a missing field fails: -1 is
    // not 1, and the empty string is just what the next check refuses.
    EXPECT_EQ(visit.record.value("CurrentRewardIndex", -1), 1) << tag << ": the first day claimed\n" << visit.record.dump();
    EXPECT_NE(visit.record.value("TimeOfLastReward", std::string()), "") << tag;
    const float music = visit.record.value("MusicValue", -1.0f);
    // The script taps the slider at about a fifth; the wide range leaves room for pixel rounding
    // but rules out both silence and full volume.
    EXPECT_GT(music, 0.05f) << tag;
    EXPECT_LT(music, 0.5f) << tag << ": the music was turned down";
    // Still full, which shows that the tap moved the music alone.
    EXPECT_EQ(visit.record.value("SoundValue", -1.0f), 1.0f) << tag;
    EXPECT_GE(visit.record.value("CurrentLevel", -1), 2) << tag << ": level 1 won";
    // A new player's 500 coins, the first day's 50, and what the level paid.
    EXPECT_GT(visit.record.value("TotalCoins", -1), 550) << tag << "\n" << visit.record.dump();
}

TEST(FirstVisit, FromTheFirstStartThroughTheDailyRewardTheSettingsAndALevelBackHome) {
    VelmTest::TempFolder folder;
    // The bot plays once and both runs use its taps, so their coins can be compared; the script
    // moves the taps to fit the notched layout.
    const auto taps = QuillmoorTest::RunBot(folder.Path(), QUILLMOOR_PLAY_TOOL, QUILLMOOR_RESOURCE_ROOT_DIR "/Levels/Level_1.json");
    ASSERT_TRUE(taps.won) << "the bot did not win level 1";

    const Visit plain = Play(folder.Path(), "plain", taps, false);
    ExpectTheWholeVisit(plain, "plain");
    const Visit notched = Play(folder.Path(), "notched", taps, true);
    ExpectTheWholeVisit(notched, "notched");
    // The fallbacks differ so that two missing totals do not pass as equal.
    EXPECT_EQ(plain.record.value("TotalCoins", -1), notched.record.value("TotalCoins", -2)) << "the same visit";

    // Every screen of the visit has controls along its top edge, which the notch pushes down.
    const int below = static_cast<int>(Velm::UI::SafeArea::NotchedPhone({540, 960}).top) + 60;
    // The loop pairs the shots of the two runs by index.
    ASSERT_EQ(plain.script.shots.size(), notched.script.shots.size());
    for (std::size_t i = 0; i < plain.script.shots.size(); ++i) {
        const auto& shot = plain.script.shots[i];
        const QuillmoorTest::Picture picture = QuillmoorTest::Picture::Load(shot.file);
        const QuillmoorTest::Picture onPhone = QuillmoorTest::Picture::Load(notched.script.shots[i].file);
        // Both pictures must be loaded and equal in size before their rows are compared.
        ASSERT_FALSE(picture.Empty()) << shot.screen;
        ASSERT_EQ(picture.rgb.size(), onPhone.rgb.size()) << shot.screen;
        // The band runs from row 10 to 60 rows below the notch: an inset of 40 would give rows 10
        // to 100.
        EXPECT_GT(QuillmoorTest::BandDifference(picture, onPhone, 10, below), 4.0) << shot.screen << ": the notch moves the top edge";
        if (i > 0) {
            // Each shot is compared only with the one before it, so the last home screen may look
            // like the first. EXPECT_TRUE keeps a failure from printing two whole PNG files.
            EXPECT_TRUE(ReadFile(shot.file) != ReadFile(plain.script.shots[i - 1].file)) << shot.screen << " shows something new";
        }
    }
}

}  // namespace
