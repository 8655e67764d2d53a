#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Prefs.h"
#include "game/progress/HostSessionLink.h"
#include "host/bridge/OrvexSdkVelm.h"
#include "host/profile/VeskProfile.h"
#include "host/session/VeskSdk.h"
#include "tests/support/StepUntil.h"

namespace VelmTest {

// One run of the app on one device as far as the host session goes: its data folder and
// preferences, the HTTP client polled by the main loop, and the session on a "SignIn" object.
// The owner sets the bridge factory and registers "Home", then calls SignIn. Whatever the run set
// up is undone when it ends, so that the next run in the same process starts cold.
class SessionRun {
public:
    Velm::Engine engine;
    const std::filesystem::path data;
    // Every toast the owner's link reports.
    std::vector<std::string> toasts;
    int signInLoads = 0;

    explicit SessionRun(std::filesystem::path folder) : data(std::move(folder)) {
        Velm::Application::SetPersistentDataPath(data);
        Velm::Prefs::Open(data / "preferences.db");
        connection_ = engine.BeforeUpdate().Connect([] { Velm::HttpClient::Shared().Poll(); });
        Quillmoor::HostSessionLink::Connect(500);
    }
    ~SessionRun() { End(); }
    SessionRun(const SessionRun&) = delete;
    SessionRun& operator=(const SessionRun&) = delete;

    // Installs the game's link and loads the "SignIn" scene, whose first frame starts the host.
    void SignIn(std::shared_ptr<OrvexSDK::VeskSessionLink> link) {
        OrvexSDK::VeskSdk::SetLink(std::move(link));
        engine.Scenes().Register("SignIn", [this](Velm::Scene&) {
            ++signInLoads;
            Velm::GameObject::Create("SignIn").AddComponent<OrvexSDK::VeskSdk>();
        });
        engine.Scenes().LoadScene("SignIn");
        engine.Step(1.0 / 60);
    }

    OrvexSDK::VeskSdk& Session() { return *OrvexSDK::VeskSdk::Instance(); }

    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return StepUntil(engine, done, limit);
    }

protected:
    // Stops the session and the host and unloads the scenes. An owner whose link reads its own
    // members calls this in its destructor, while they are still there; later calls do nothing.
    void End() {
        if (ended_) return;
        ended_ = true;
        if (auto* session = OrvexSDK::VeskSdk::Instance()) Velm::GameObject::DestroyImmediate(&session->gameObject());
        OrvexSDK::OrvexSdkVelm::ResetForColdStart();
        OrvexSDK::OrvexSdkVelm::SetBridgeFactory(nullptr);
        OrvexSDK::VeskSdk::SetLink(nullptr);
        OrvexSDK::VeskProfile::Unbind();
        engine.BeforeUpdate().Disconnect(connection_);
        engine.Scenes().UnloadAll();
        Velm::Prefs::Close();
    }

private:
    int connection_ = 0;
    bool ended_ = false;
};

}  // namespace VelmTest
