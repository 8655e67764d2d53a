#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/platform/Json.h"
#include "host/bridge/SdkEventHandler.h"
#include "host/session/VeskProductOffer.h"
#include "host/session/VeskSessionLink.h"

namespace Velm {
class HttpRequest;
}

namespace OrvexSDK {

class VeskFailureOverlay;

// The game's conversation with the host platform, held by the "SignIn" scene's object and kept
// for the whole run. Starts the host SDK from the packaged configuration, binds the signed-in
// player's profile at "BootstrapReady" and enters the home scene; from then on it turns host events
// into game reactions, runs purchases, asks for cloud saves, forwards pause and resume, and signs
// out. A failed start shows an overlay with "Retry" and "Quit".
//
// Grants are idempotent: the player record keeps the transaction keys already granted and the
// product and coins of each started purchase until it is finished, so a completion delivered again,
// or in a later run, grants what was offered exactly once.
//
// Main thread only.
class VeskSdk : public Velm::Component {
public:
    static constexpr const char* ConfigPath = "/config/orvexsdk_direct_config.json";
    static constexpr const char* SignInScene = "SignIn";
    static constexpr const char* HomeEnteredEvent = "game_home_entered";
    static constexpr double ConfigTimeoutSeconds = 30;

    enum class State { Starting, Waiting, Ready, Failed, SignedOut };

    static VeskSdk* Instance() { return instance_; }
    static bool Ready() { return ready_; }
    // Ready, no purchase under way, and the host can take payments now.
    static bool CanPay();

    // Cloud backup after a change of the player record: marked as changed, or saved now.
    static void Backup(bool immediate);
    static void Logout();
    static void Buy(const VeskProductOffer& card);

    // The game's side; installed by the app before the session starts.
    static void SetLink(std::shared_ptr<VeskSessionLink> link);

    // The scene entered once the player's profile is bound ("Home"); empty stays in the current
    // scene (the play tool plays its level directly).
    std::string enterScene = "Home";
    // Holds the frame loop while the host starts (up to HoldLimitSeconds), so that a run with fixed
    // frames reaches the entered scene on the same frame every time. For hosts that answer at once
    // (the desktop stand-in); a phone's host may take seconds.
    bool holdFramesWhileStarting = false;
    static constexpr double HoldLimitSeconds = 10;

    State CurrentState() const { return state_; }
    bool StartupFailed() const { return startupFailed_; }
    const std::optional<std::string>& ActivePurchase() const { return activePurchase_; }
    std::size_t EarlyOrderCount() const { return earlyOrders_.size(); }
    // The entered scene has loaded and the early completed purchases were handled.
    bool HomeEntered() const { return homeEntered_; }
    VeskFailureOverlay* FailureOverlay() const { return overlay_; }

    // The failure overlay's buttons.
    void Retry();
    void Quit();

    void EndPurchase(const std::string& message);
    void Handle(const std::string& name, const std::string& raw);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Velm::Sequence StartUp();
    // The configuration's text, or nothing when it could not be read.
    Velm::Sequence ReadConfiguration(int attempt, std::optional<std::string>& text);
    void HoldUntilSignedIn();
    Velm::Sequence EnterHome();
    // Told after the game's own pause-time saves, so that the host uploads what they wrote.
    void ForwardPause(bool paused);
    void Unsubscribe();
    void Fail(const char* why);
    void BootstrapReady();
    void PurchaseStopped(const std::string& name, const Velm::Json& payload);
    void CompletePurchase(const Velm::Json& report);
    void DoLogout();
    void DoBuy(const VeskProductOffer& card);

    static inline VeskSdk* instance_ = nullptr;
    static inline bool ready_ = false;

    SdkEventHandlerRef listener_;
    int generation_ = 0;
    bool startupFailed_ = false;
    State state_ = State::Starting;
    bool homeEntered_ = false;
    std::vector<Velm::Json> earlyOrders_;
    std::optional<std::string> activePurchase_;
    std::optional<VeskProductOffer> clickedCard_;
    VeskFailureOverlay* overlay_ = nullptr;
    int pauseConnection_ = 0;
    std::shared_ptr<Velm::HttpRequest> configRequest_;
};

}  // namespace OrvexSDK
