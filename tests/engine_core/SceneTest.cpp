/*
 * Checks resource lookup, scene loading, and the folders that the application and its tests run
 * in. Resource tests work on a small temporary tree, and scene tests step an engine by hand
 * because loads advance with its frames. The last tests look at the process's own environment, so
 * they depend on how the test run was started.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"

using namespace Velm;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("velm-res-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Levels");
        std::ofstream(root / "Levels" / "Level_2.json") << "{\"a\":2}";
        std::ofstream(root / "Levels" / "Level_10.json") << "{\"a\":10}";
        std::ofstream(root / "secret.txt") << "outside";
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};

TEST_F(ResourcesTest, LoadsByNameListsAndCaches) {
    Engine engine;
    Resources& r = engine.GetResources();
    r.SetRoot(root);
    auto level = r.LoadText("Levels/Level_10");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->text, "{\"a\":10}");
    // Comparing addresses shows that the second load returns the cached object.
    EXPECT_EQ(r.LoadText("Levels/Level_10").get(), level.get());
    // Names are sorted as text, not by number: '1' comes before '2', so Level_10 precedes Level_2.
    EXPECT_EQ(r.List("Levels"), (std::vector<std::string>{"Level_10", "Level_2"}));
    EXPECT_TRUE(r.List("Nothing").empty());

    LogCapture capture;
    EXPECT_FALSE(r.LoadText("Levels/Level_99"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Levels/Level_99"));
    // Names never climb out of the root.
    EXPECT_FALSE(r.LoadText("Levels/../secret"));
    EXPECT_FALSE(r.LoadText("/etc/hostname"));
}

TEST(SceneManager, UnknownSceneIsAnErrorNotACrash) {
    Engine engine;
    LogCapture capture;
    engine.Scenes().LoadScene("Missing");
    auto op = engine.Scenes().LoadSceneAsync("Missing");
    engine.Step(1.0 / 60);
    // An operation for an unknown scene must still finish, or code that waits for it would loop
    // forever.
    EXPECT_TRUE(op->IsDone());
    // One error for each of the two calls.
    EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(capture.Contains("Missing"));
}

TEST(SceneManager, BackgroundLoadReportsProgressOverFrames) {
    Engine engine;
    std::vector<std::string> preloaded;
    engine.GetResources().AddPreloader([&](std::string_view name) {
        preloaded.emplace_back(name);
        return true;
    });
    bool built = false;
    engine.Scenes().Register("Big", [&](Scene&) { built = true; }, {"A", "B", "C", "D"});
    auto op = engine.Scenes().LoadSceneAsync("Big");
    std::vector<float> progress;
    while (!op->IsDone()) {
        engine.Step(1.0 / 60);
        progress.push_back(op->Progress());
    }
    EXPECT_TRUE(built);
    EXPECT_EQ(preloaded, (std::vector<std::string>{"A", "B", "C", "D"}));
    ASSERT_EQ(progress.size(), 4u);
    // Each step preloads one of the four names, and preloading makes up 0.9 of the progress: 0.9 *
    // 1/4 is 0.225. The fourth step loads the last name and also builds the scene, so it reports 1
    // and no fifth step is needed.
    EXPECT_FLOAT_EQ(progress[0], 0.225f);
    EXPECT_FLOAT_EQ(progress[3], 1.0f);
}

TEST(Application, ASetDataFolderIsCreatedAndUsed) {
    const auto dir = std::filesystem::temp_directory_path() / ("velm-data-" + std::to_string(::getpid()));
    Application::SetPersistentDataPath(dir);
    EXPECT_EQ(Application::PersistentDataPath(), dir);
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    std::filesystem::remove_all(dir);
}

// A test runs with a home of its own below the build tree: the default data folder, settings and
// desktop session of everything it starts are never the user's.
TEST(Application, ATestRunsInAHomeOfItsOwn) {
    const std::string home = std::getenv("HOME");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(home.rfind(QUILLMOOR_BINARY_DIR "/test-homes/", 0), 0u) << home;
    // The account database gives the user's real home whatever HOME says, which makes the
    // comparison below meaningful.
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_NE(std::filesystem::path(home), std::filesystem::path(user->pw_dir));
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const char* value = std::getenv(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(std::string(value).rfind(home + "/", 0), 0u) << name << "=" << value;
    }
    struct stat runtime {};
    ASSERT_EQ(::stat(std::getenv("XDG_RUNTIME_DIR"), &runtime), 0);
    // The mask drops the file type bits and leaves the permissions, which must give access to the
    // owner alone.
    EXPECT_EQ(runtime.st_mode & 0777, 0700u);
    EXPECT_EQ(std::string(std::getenv("DBUS_SESSION_BUS_ADDRESS")).rfind("unix:path=" + home + "/", 0), 0u);
}

}  // namespace
