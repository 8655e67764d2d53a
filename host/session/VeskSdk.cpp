/*
 * Drives the host session from start to sign-out, fed by host events. StartUp subscribes, reads
 * the configuration, initialises the host and bootstraps it; the ready event then reaches Handle,
 * which binds the profile, sets ready_ and starts EnterHome. Purchases verified too early for the
 * game to take are queued and paid out there, later ones at once. activePurchase_ and clickedCard_
 * track the one purchase the player has under way, and generation_ silences what an abandoned
 * start left behind.
 */
#include "host/session/VeskSdk.h"

#include <chrono>
#include <optional>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/HttpClient.h"
#include "host/bridge/OrvexSdkVelm.h"
#include "host/bridge/SdkEvents.h"
#include "host/common/InvalidDataError.h"
#include "host/common/InvalidOperationError.h"
#include "host/common/JsonFormatError.h"
#include "host/common/StorageError.h"
#include "host/common/UnsupportedFormatError.h"
#include "host/dispatch/VelmMainThreadDispatcher.h"
#include "host/profile/VeskProfile.h"
#include "host/profile/VeskSnapshot.h"
#include "host/session/VeskFailureOverlay.h"

namespace OrvexSDK {
namespace {

// Begins as a plain VeskSessionLink, whose methods do nothing, and SetLink turns null into the
// same, so callers use it without a null check.
std::shared_ptr<VeskSessionLink>& Link() {
    static std::shared_ptr<VeskSessionLink> link = std::make_shared<VeskSessionLink>();
    return link;
}

std::string Text(const Velm::Json& payload, const char* member) {
    return Velm::JsonGetString(payload, member).value_or("");
}

constexpr const char* kPaymentFailed = "Payment failed. Please contact Customer Support";
constexpr const char* kUnableToPay = "Unable to start payment";

}  // namespace

void VeskSdk::SetLink(std::shared_ptr<VeskSessionLink> link) {
    Link() = link ? std::move(link) : std::make_shared<VeskSessionLink>();
}

bool VeskSdk::CanPay() {
    return ready_ && instance_ && !instance_->activePurchase_ && OrvexSdkVelm::CanUsePayments();
}

void VeskSdk::Backup(bool immediate) {
    if (!ready_) return;
    if (immediate) {
        Velm::Log::Info("save_requested reason=game_transaction");
        OrvexSdkVelm::SaveCloudNow("game_transaction");
    } else {
        OrvexSdkVelm::MarkCloudDirty("player_change");
    }
}

void VeskSdk::Logout() {
    if (ready_ && instance_) instance_->DoLogout();
}

void VeskSdk::Buy(const VeskProductOffer& card) {
    if (!instance_) {
        Link()->ShowToast(kUnableToPay);
        return;
    }
    instance_->DoBuy(card);
}

void VeskSdk::Awake() {
    instance_ = this;
    // This object owns the listener and the running sequences, so it has to survive the scene
    // change made by EnterHome.
    Velm::GameObject::DontDestroyOnLoad(gameObject());
    overlay_ = &VeskFailureOverlay::Create(transform());
    overlay_->OnRetry().Connect([this] { Retry(); });
    overlay_->OnQuit().Connect([this] { Quit(); });
    pauseConnection_ = Velm::Engine::Current().PauseForwarding().Connect([this](bool paused) { ForwardPause(paused); });
}

void VeskSdk::Start() { StartSequence(StartUp()); }

void VeskSdk::OnDestroy() {
    // The connected handler captures this object, so it must be gone before the object is.
    Velm::Engine::Current().PauseForwarding().Disconnect(pauseConnection_);
    // DoLogout clears the listener and sees to the host itself, so after a logout this block is
    // skipped and the host is not reset a second time.
    if (listener_) {
        Unsubscribe();
        OrvexSdkVelm::OnHostDestroy();
        // The host goes with the session, while the main loop that serves it still exists.
        OrvexSdkVelm::ResetForColdStart();
    }
    // If another instance has taken over the statics, they describe that one and must stay.
    if (instance_ == this) {
        instance_ = nullptr;
        ready_ = false;
    }
}

void VeskSdk::ForwardPause(bool paused) {
    if (paused) {
        OrvexSdkVelm::OnHostPause();
        OrvexSdkVelm::OnHostStop();
    } else {
        OrvexSdkVelm::OnHostResume();
    }
}

void VeskSdk::Unsubscribe() {
    // A StartUp still waiting for its configuration sees the changed number and returns, and a
    // closure of the old listener that is called once more drops its event.
    ++generation_;
    if (listener_) OrvexSdkVelm::RemoveOnEvent(listener_);
    listener_.reset();
}

void VeskSdk::Fail(const char* why) {
    Velm::Log::Error(std::string("startup_failed reason=") + why);
    // Besides being reported, this flag makes BootstrapReady ignore a late ready event and ends
    // HoldUntilSignedIn. It stays set until the next StartUp.
    startupFailed_ = true;
    state_ = State::Failed;
    if (overlay_) overlay_->Show(true);
}

void VeskSdk::Retry() {
    // Unsubscribed first, so that nothing the host reports while it is being reset reaches Handle.
    Unsubscribe();
    OrvexSdkVelm::ResetForColdStart();
    StartSequence(StartUp());
}

void VeskSdk::Quit() { Velm::Application::Quit(); }

Velm::Sequence VeskSdk::StartUp() {
    startupFailed_ = false;
    state_ = State::Starting;
    if (overlay_) overlay_->Show(false);
    VelmMainThreadDispatcher::EnsureExists();
    // Each run has its own number. The first start is attempt 1; a Retry raises the count to 2 in
    // Unsubscribe and to 3 here, so the closure made for attempt 1 no longer matches.
    const int attempt = ++generation_;
    listener_ = std::make_shared<SdkEventHandler>([this, attempt](const std::string& name, const std::string& raw) {
        if (generation_ == attempt) Handle(name, raw);
    });
    OrvexSdkVelm::AddOnEvent(listener_);

    // ReadConfiguration fills this local through a reference, which holds because this coroutine's
    // frame lives on while it awaits the read.
    std::optional<std::string> config;
    // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice, so an
    // awaited object or condition must own nothing.
    Velm::Sequence read = ReadConfiguration(attempt, config);
    co_await read;
    // If the number moved during the wait, a newer run or a teardown owns the state and the
    // overlay, and this run must not touch them.
    if (generation_ != attempt) co_return;
    if (!config) {
        Fail("configuration");
    } else if (!OrvexSdkVelm::Initialize(*config)) {
        // The listener is already attached, so a failed init result may have come in during
        // Initialize. Its reason is then kept.
        if (!startupFailed_) Fail("initialize");
    } else if (!OrvexSdkVelm::InstallBuiltinUi()) {
        Fail("builtin_ui");
    } else {
        // The session mark and the provider precede Bootstrap, so that a snapshot call made during
        // it finds both. After a sign-out, EnsureBound would refuse to bind without this call.
        VeskProfile::BeginSession();
        OrvexSdkVelm::SetSnapshotProvider(std::make_shared<VeskSnapshot>());
        // Set before Bootstrap, because an answer delivered inside that call sets Ready or Failed,
        // which a later assignment would overwrite.
        state_ = State::Waiting;
        OrvexSdkVelm::Bootstrap();
        if (holdFramesWhileStarting) HoldUntilSignedIn();
    }
}

Velm::Sequence VeskSdk::ReadConfiguration(int attempt, std::optional<std::string>& text) {
    Velm::HttpRequestOptions options;
    options.timeoutSeconds = ConfigTimeoutSeconds;
    const std::string url = "file://" + Velm::Application::PackagedRoot().string() + ConfigPath;
    configRequest_ = Velm::HttpClient::Shared().Get(url, options);
    if (holdFramesWhileStarting) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(ConfigTimeoutSeconds);
        // The frame loop stands still here, so the request is pumped by hand, and the deadline
        // bounds the hold.
        while (!configRequest_->IsDone() && std::chrono::steady_clock::now() < end) {
            Velm::HttpClient::Shared().Poll();
            if (!configRequest_->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } else {
        // The request is held in a member, not captured (see StartUp).
        co_await Velm::Wait::Until([this] { return !configRequest_ || configRequest_->IsDone(); });
    }
    // Another run may have replaced or taken the request during the wait; this one then leaves it
    // alone.
    if (generation_ != attempt || !configRequest_) co_return;
    // Released in every case once read.
    const std::shared_ptr<Velm::HttpRequest> request = std::move(configRequest_);
    // A failed request leaves the text unset, which StartUp turns into the "configuration"
    // failure.
    if (request->Succeeded()) text = request->Text();
}

void VeskSdk::HoldUntilSignedIn() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(HoldLimitSeconds);
    // The held frame cannot run the main-thread work queue, so this loop does. Reaching the limit
    // is no failure: the state stays as it is and the start goes on over normal frames.
    while (!ready_ && !startupFailed_ && std::chrono::steady_clock::now() < end) {
        VelmMainThreadDispatcher::RunPendingWork();
        // Woken by the host's next answer rather than a fixed nap: the sign-in is several
        // round trips through the host's threads, each on the way to the first picture.
        if (!ready_ && !startupFailed_) VelmMainThreadDispatcher::WaitForWork(std::chrono::milliseconds(1));
    }
}

void VeskSdk::Handle(const std::string& name, const std::string& raw) {
    // Text that does not parse becomes an empty object, so an event that needs no members, such as
    // BootstrapReady, still takes effect.
    const Velm::Json payload = Velm::ParseJsonObject(raw).value_or(Velm::Json::object());
    if (name == SdkEvents::BootstrapReady) {
        BootstrapReady();
    } else if (name == SdkEvents::OnInitResult) {
        // A late report from a host that already signed the player in changes nothing.
        const bool starting = state_ == State::Starting || state_ == State::Waiting;
        if (starting && Velm::JsonGetBool(payload, "ok") == false) Fail("init_result");
    } else if (name == SdkEvents::PaymentUiStateChanged || name == SdkEvents::RecoveryStateChanged) {
        if (Link()->ServicesExist()) Link()->RefreshButtons();
    } else if (name == SdkEvents::PurchaseCanceled || name == SdkEvents::PurchasePending ||
               name == SdkEvents::PurchaseStartFailed) {
        PurchaseStopped(name, payload);
    } else if (name == SdkEvents::PurchaseVerified) {
        // A grant goes into the player's record, so it needs the bound profile that ready_ stands
        // for and a game side able to take it. Until then the report waits for EnterHome.
        if (ready_ && (homeEntered_ || Link()->ServicesExist()))
            CompletePurchase(payload);
        else
            earlyOrders_.push_back(payload);
    } else if (name == SdkEvents::PurchaseFinished) {
        if (Velm::JsonGetBool(payload, "localHandled") == false || Text(payload, "finalizationState") == "FINALIZATION_PENDING")
            Velm::Log::Warning("Purchase finalization pending.");
    } else if (name == SdkEvents::CloudSyncStateChanged) {
        const std::string state = Text(payload, "state");
        if (state == "ERROR" || state == "IDLE" || state == "DIRTY" || state == "MERGING")
            Velm::Log::Info("sync_state state=" + state);
    }
}

void VeskSdk::BootstrapReady() {
    // A repeated ready event must not start a second EnterHome, and after a failure the way on is
    // Retry.
    if (ready_ || startupFailed_) return;
    const std::string userId = OrvexSdkVelm::GetUserId();
    // An empty id and one made up of blanks, tabs or line ends both give npos and count as
    // missing.
    if (userId.find_first_not_of(" \t\r\n") == std::string::npos) {
        // Without an id there is no profile to open, and waiting would never end.
        Velm::Log::Error("Player profile could not be opened.");
        Fail("missing_user_id");
        return;
    }
    // A profile that cannot be read or is not ours stops the start; other errors are faults of
    // the program and go on up.
    std::optional<std::string> failure;
    try {
        VeskProfile::Bind(userId);
    } catch (const StorageError& e) {
        failure = e.what();
    } catch (const UnsupportedFormatError& e) {
        failure = e.what();
    } catch (const InvalidDataError& e) {
        failure = e.what();
    } catch (const JsonFormatError& e) {
        failure = e.what();
    }
    if (failure) {
        Velm::Log::Error("Player profile could not be opened. " + *failure);
        Fail("profile");
        return;
    }
    // Set after Bind has succeeded, since this flag opens payments, backups and logout.
    ready_ = true;
    state_ = State::Ready;
    StartSequence(EnterHome());
}

Velm::Sequence VeskSdk::EnterHome() {
    Velm::SceneManager& scenes = Velm::Engine::Current().Scenes();
    if (!enterScene.empty()) {
        if (scenes.IsRegistered(enterScene)) {
            // Replaces the scene at the end of this frame; this object is kept.
            scenes.LoadScene(enterScene);
            // The payout below waits a frame, so that it finds the new scene in place.
            co_await Velm::Wait::NextFrame();
        } else {
            Velm::Log::Warning("The scene \"" + enterScene + "\" is not part of this build; staying in the current one");
        }
    }
    homeEntered_ = true;
    // Taken into a local, so the loop does not depend on the member while CompletePurchase calls
    // into the game. With homeEntered_ already true, a purchase verified meanwhile is handled
    // directly instead of queued.
    std::vector<Velm::Json> orders = std::move(earlyOrders_);
    // A moved-from vector has no guaranteed content, and DoLogout refuses to sign out while this
    // one is not empty.
    earlyOrders_.clear();
    for (const Velm::Json& order : orders) CompletePurchase(order);
    OrvexSdkVelm::TrackEvent(HomeEnteredEvent, "{}");
}

void VeskSdk::PurchaseStopped(const std::string& name, const Velm::Json& payload) {
    const std::string purchaseId = Text(payload, "clientPurchaseId");
    // A report about a purchase other than the tracked one, such as one from an earlier run, must
    // not release the buttons.
    if (!activePurchase_ || *activePurchase_ != purchaseId) return;
    std::string message;
    // A failed start that carries a billingResponseCode reads "Payment Error"; without the code it
    // reads "Unable to start payment".
    if (name == SdkEvents::PurchaseCanceled)
        message = "Payment canceled";
    else if (name == SdkEvents::PurchasePending || payload.contains("billingResponseCode"))
        message = "Payment Error";
    else
        message = kUnableToPay;
    // A pending purchase may still complete, in this run or a later one: keep what was offered.
    if (name != SdkEvents::PurchasePending) {
        // An error while forgetting is logged and no more, so that EndPurchase still runs and
        // frees the buttons.
        try {
            Link()->ForgetPurchase(purchaseId);
        } catch (const std::exception& e) {
            Velm::Log::Error(std::string("purchase_forget_failed error=") + e.what());
        }
    }
    // A pending purchase gives up its place too, so the player can buy again. When it is verified
    // later it is no longer live, and its coins come from RememberedCoins.
    EndPurchase(message);
}

void VeskSdk::CompletePurchase(const Velm::Json& report) {
    const std::string key = Text(report, "transactionKey");
    const std::string purchaseId = Text(report, "clientPurchaseId");
    const std::string rewardJson = Text(report, "rewardJson");
    // Fixed before EndPurchase clears the id. A purchase that is not live, queued or left from an
    // earlier run, is settled without a toast or a change to the one under way.
    const bool live = activePurchase_ && *activePurchase_ == purchaseId;
    try {
        bool added = false;
        if (key.empty()) {
            Velm::Log::Warning("purchase_ignored reason=missing_transaction_key");
        } else if (Link()->WasGranted(key)) {
            Velm::Log::Info("purchase_repeated hash8=" + VeskProfile::Hash8(key));
            // Nothing is added now, but the rewards are already in the record, so the host is told
            // of success.
            added = true;
        } else {
            // The clicked card counts first, then the remembered offer, then the catalogue. If a
            // pack was offered with 500 coins and the catalogue now says 600, a remembered
            // purchase still gives 500; 600 applies when the memory returns 0.
            int coins = live && clickedCard_ ? clickedCard_->coins : Link()->RememberedCoins(purchaseId);
            if (coins <= 0) {
                // A paid purchase this record does not know of (its record was replaced by a
                // newer copy from another device, or lost): the pack as the catalogue offers it.
                coins = Link()->CatalogCoins(Text(report, "productId"));
                Velm::Log::Warning("purchase_offer_unknown product=" + Text(report, "productId") + " coins=" + std::to_string(coins));
            }
            // Called even if coins is still 0, because rewardJson is passed along and Grant
            // decides whether anything could be added.
            added = Link()->Grant(coins, rewardJson, key, purchaseId, live);
        }
        // Reported after the grant has been saved. If the run stops between the two, a repeated
        // delivery is recognised by WasGranted; in the opposite order the reward could be lost.
        OrvexSdkVelm::FinishPurchase(key, added);
        if (!live) return;
        if (added) {
            // Copied because EndPurchase clears clickedCard_.
            const std::optional<VeskProductOffer> card = clickedCard_;
            EndPurchase("Payment successful");
            if (card) Link()->PurchasedProduct(card->productId);
        } else {
            EndPurchase(kPaymentFailed);
        }
    } catch (const std::exception& e) {
        // Never leave the buy buttons disabled for the run: end the purchase with the reason.
        Velm::Log::Error(std::string("purchase_failed error=") + e.what());
        if (live) EndPurchase(e.what());
    }
}

void VeskSdk::EndPurchase(const std::string& message) {
    if (activePurchase_) Velm::Log::Info("purchase_ended message=\"" + message + "\"");
    // Cleared before the buttons refresh, since CanPay stays false while a purchase is active.
    activePurchase_.reset();
    clickedCard_.reset();
    if (Link()->ServicesExist()) Link()->RefreshButtons();
    if (!message.empty()) Link()->ShowToast(message);
}

void VeskSdk::DoBuy(const VeskProductOffer& card) {
    if (!CanPay()) {
        Link()->ShowToast(kUnableToPay);
        return;
    }
    const std::string purchaseId = Velm::Crypto::NewGuid();
    // Set before the host is called, so that an event raised during the call already matches this
    // id.
    activePurchase_ = purchaseId;
    clickedCard_ = card;
    bool started = false;
    try {
        // Recorded before the purchase starts, so that a completion in a later run still finds its
        // product and coins.
        Link()->RememberPurchase(purchaseId, card.productId, card.coins);
        Link()->RefreshButtons();
        started = OrvexSdkVelm::StartConsumablePurchase(card.productId, purchaseId);
    } catch (const std::exception& e) {
        Velm::Log::Error(std::string("purchase_start_failed error=") + e.what());
        // A second error here must not keep EndPurchase from releasing the buttons.
        try {
            Link()->ForgetPurchase(purchaseId);
        } catch (const std::exception&) {
        }
        EndPurchase(e.what());
        return;
    }
    if (!started) {
        Link()->ForgetPurchase(purchaseId);
        EndPurchase(kUnableToPay);
    }
}

void VeskSdk::DoLogout() {
    // Either one is a purchase not yet settled for this player, and signing out would unbind the
    // record its reward belongs in.
    if (activePurchase_ || !earlyOrders_.empty()) {
        Link()->ShowToast("Unable to sign out. Please try again.");
        return;
    }
    // Asked before anything is torn down, so a refusal leaves the session running as it was.
    if (!OrvexSdkVelm::SignOut()) {
        Link()->ShowToast("Unable to sign out. Please try again.");
        return;
    }
    ready_ = false;
    state_ = State::SignedOut;
    homeEntered_ = false;
    Unsubscribe();
    // Ends an EnterHome that is still waiting for its frame, which would otherwise mark the home
    // scene as entered after the sign-out.
    StopAllSequences();
    Link()->ClearLoadingTarget();
    Link()->HideAllToasts();
    Link()->DestroyPersistentObjects();
    // Unbound after the game's persistent objects are told to go, so that what they write on the
    // way out still has its record.
    VeskProfile::Unbind();
    // If the application cannot be restarted, the cold start happens inside the process: the host
    // is reset and this object makes way for the one the sign-in scene brings.
    if (!OrvexSdkVelm::RestartApplication()) {
        OrvexSdkVelm::ResetForColdStart();
        Velm::GameObject::Destroy(&gameObject());
        Velm::SceneManager& scenes = Velm::Engine::Current().Scenes();
        if (scenes.IsRegistered(SignInScene)) scenes.LoadScene(SignInScene);
    }
}

}  // namespace OrvexSDK
