#include <gtest/gtest.h>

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
    EXPECT_EQ(r.LoadText("Levels/Level_10").get(), level.get());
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
    EXPECT_TRUE(op->IsDone());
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

}  // namespace
