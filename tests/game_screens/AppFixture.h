#pragma once
// The whole app headless: its real scenes and screens on a 540 × 960 screen with a fresh player
// folder, stepped 1/60 s at a time, tapped through the scripted input source.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/scenes/AppScenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/core/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/screens/LoadingManager.h"
#include "game/screens/ViewManager.h"
#include "host/profile/VeskProfile.h"
#include "support/TempFolder.h"

namespace QuillmoorTest {

using namespace Quillmoor;

class AppFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    AppFixture() {
        Velm::Log::SetStderrLevel(Velm::LogLevel::Error);
        Resize(540, 960);
        Velm::UI::SafeArea::ClearSimulation();
        LoadingManager::targetScene.clear();
        // The sign-in scene's host and the player's profile keep their files in the data folder.
        Velm::Application::SetPersistentDataPath(data_.Path());
        Velm::Prefs::Open(data_ / "preferences.db");
        PlayerDataHandler::ResetCache();
        hook_ = Velm::Log::AddHook([this](Velm::LogLevel level, std::string_view line) {
            log.push_back({level, std::string(line)});
        });
    }
    ~AppFixture() override {
        Velm::Log::RemoveHook(hook_);
        Velm::Log::SetStderrLevel(Velm::LogLevel::Info);
        Velm::UI::SafeArea::ClearSimulation();
    }
    // The session goes with the scenes; the player it bound goes too, so that the next test
    // (in the same process) starts with its record in its own folder.
    void TearDown() override {
        engine.Scenes().UnloadAll();
        OrvexSDK::VeskProfile::Unbind();
        Velm::Prefs::Close();
    }

    static void Resize(int w, int h) {
        Velm::Screen::SetSize(w, h);
        Velm::InputSystem::SetScreenSize(w, h);
    }

    // Registers the app's scenes and loads one (the first frame builds it).
    void Start(const std::string& scene = SIGNIN_SCENE, IngameSceneSettings ingame = {}) {
        RegisterAppScenes(engine.Scenes(), std::move(ingame));
        engine.Scenes().LoadScene(scene);
        engine.Scenes().ProcessPendingLoad();
    }

    void Frames(int n) { engine.RunFrames(n, kFrame); }
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
    bool FramesUntil(const std::function<bool()>& condition, int maxFrames = 1200) {
        return engine.RunUntil(condition, maxFrames, kFrame);
    }
    std::string SceneName() { return engine.Scenes().ActiveScene().Name(); }
    ViewManager& Views() { return *ViewManager::Instance; }

    // A press and release on the middle of a user-interface element, as a finger would.
    void TapOn(Velm::UI::RectTransform& rect) {
        const Velm::Rect box = rect.GetScreenBounds();
        Velm::InputSystem::Get().Scripted().Tap(box.Center());
    }

    bool Logged(const std::string& text, Velm::LogLevel level = Velm::LogLevel::Info) const {
        for (const auto& [l, line] : log)
            if (l == level && line.find(text) != std::string::npos) return true;
        return false;
    }
    int CountLogged(const std::string& text) const {
        int n = 0;
        for (const auto& entry : log) n += entry.second.find(text) != std::string::npos;
        return n;
    }

    VelmTest::TempFolder data_;
    Velm::Engine engine{5};
    std::vector<std::pair<Velm::LogLevel, std::string>> log;
    int hook_ = 0;
};

}  // namespace QuillmoorTest
