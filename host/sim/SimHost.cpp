/*
 * Plays the host platform's side of the bridge on a desktop machine, with files in one folder
 * standing in for the services. Bridge calls change state under mutex_, post slower work to
 * worker_ and report back through Emit. bootstrap posts StartUp, which settles the player, opens
 * that player's ledger, merges the cloud copy and then redelivers unfinished purchases, so the
 * listener and the snapshot provider have to be in place before it runs. A purchase goes from
 * startConsumablePurchase through ResolvePurchase to finishPurchase, and a save from a dirty mark
 * to Upload. The listener and the provider are called with mutex_ released.
 */
#include "host/sim/SimHost.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/app/MessageDialog.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Json.h"
#include "host/bridge/Json.h"
#include "host/bridge/OrvexSdkVelm.h"
#include "host/bridge/SdkEvents.h"
#include "host/dispatch/VelmMainThreadDispatcher.h"

namespace OrvexSDK {
namespace {

using namespace std::chrono_literals;

std::filesystem::path DefaultFolder(const SimHostOptions& options) {
    return options.folder.empty() ? Velm::Application::PersistentDataPath() / "orvex-sim" : options.folder;
}

// The value the merge compares. A snapshot that does not parse or lacks the member counts as 0, so
// it loses to a copy with a positive value.
std::int64_t WalletOf(const std::string& snapshot) {
    const auto doc = Velm::ParseJsonObject(snapshot);
    return doc ? Velm::JsonGetInt64(*doc, "WalletUpdatedAt").value_or(0) : 0;
}

// Hashing gives a name of fixed length in hex digits, so an id with slashes or other characters a
// file name cannot hold still maps to one file. Cloud copies and ledgers both use it; a change
// here would leave existing files of both kinds unfound.
std::string PlayerKey(const std::string& player) { return Velm::Crypto::Sha256HexUpper(player); }

}  // namespace

// Members are initialised in the order the class declares them, so folder_ is ready when
// cloudFolder_ and telemetry_ derive their paths from it.
SimHost::SimHost(SimHostOptions options)
    : folder_(DefaultFolder(options)),
      cloudFolder_(options.cloudFolder.empty() ? folder_ / "cloud" : options.cloudFolder),
      requestedPlayer_(options.playerId),
      telemetry_(folder_ / "telemetry.jsonl"),
      script_(std::move(options.script)),
      catalogFile_(std::move(options.catalogFile)) {
    Velm::FileSystem::EnsureDirectory(folder_);
    // Needed on its own because a given cloud folder may lie outside folder_.
    Velm::FileSystem::EnsureDirectory(cloudFolder_);
}

SimHost::~SimHost() {
    // A worker call may be waiting for the main thread; serve it while the worker ends.
    worker_.Stop([] { VelmMainThreadDispatcher::RunPendingWork(); });
}

// The options are captured by value and copied into each host, so a new host starts with a full
// script queue even if an earlier one used its answers up. It must be owned by a shared_ptr,
// because startConsumablePurchase takes weak references to it.
void SimHost::Install(SimHostOptions options) {
    OrvexSdkVelm::SetBridgeFactory([options] { return std::make_shared<SimHost>(options); });
}

std::filesystem::path SimHost::CloudCopyPath(const std::filesystem::path& cloudFolder, const std::string& playerId) {
    return cloudFolder / (PlayerKey(playerId) + ".json");
}

// Keeps the player the same from run to run. The id is the input of PlayerKey, so losing or
// changing it would select another cloud copy and another ledger.
std::string SimHost::LocalPlayerId(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / "player-id";
    if (const auto stored = Velm::FileSystem::ReadFile(path)) {
        // The file ends with a newline that is not part of the id: "local-1\n" gives "local-1". A
        // file with nothing but blanks and line ends counts as missing and gets a new id.
        std::string id = *stored;
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
        if (!id.empty()) return id;
    }
    const std::string id = "local-" + Velm::Crypto::NewGuid();
    Velm::FileSystem::EnsureDirectory(folder);
    Velm::AtomicFile::Write(path, id + "\n");
    return id;
}

// Takes mutex_, which is not recursive, so callers must not hold it. Zero means no script or a
// script without delay.
std::chrono::milliseconds SimHost::Latency() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return std::chrono::milliseconds(script_ ? script_->latencyMs : 0);
}

// The listener is copied under the lock and called after it is released, so a handler may call
// straight back into the host without a deadlock. The copy also keeps it alive if attachVelm
// replaces it meanwhile. Without a listener the event is dropped.
void SimHost::Emit(const std::string& event, const std::string& payloadJson) {
    std::shared_ptr<VelmEventListener> listener;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        listener = listener_;
    }
    if (listener) listener->onVelmEvent(event, payloadJson);
}

void SimHost::SyncState(const char* state) { Emit(SdkEvents::CloudSyncStateChanged, Json::Object({"state", state})); }

void SimHost::attachVelm(std::shared_ptr<VelmEventListener> listener) {
    std::lock_guard<std::mutex> guard(mutex_);
    listener_ = std::move(listener);
}

void SimHost::initialize(const std::string& configJson) {
    std::string error;
    const auto config = Velm::ParseJsonObject(configJson, &error);
    // Thrown before any member changes, so a bad configuration leaves the host as it was.
    if (!config) throw std::runtime_error("the host configuration is not a JSON object: " + error);
    std::lock_guard<std::mutex> guard(mutex_);
    // A file named in the options, or set by an earlier call, is kept.
    if (catalogFile_.empty()) {
        const std::string name = Velm::JsonGetString(*config, "catalogFile").value_or("config/orvexsim_store_catalog.json");
        catalogFile_ = Velm::Application::PackagedRoot() / name;
    }
}

bool SimHost::installBuiltinUi() {
    std::lock_guard<std::mutex> guard(mutex_);
    return !script_ || script_->builtinUi;
}

// Returns at once. The worker task can hold a plain this, because the destructor stops the worker
// before any member goes; later posts rely on the same rule.
void SimHost::bootstrap() {
    worker_.Post([this] { StartUp(); }, Latency());
}

void SimHost::StartUp() {
    bool initOk = true;
    std::string player;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (script_) initOk = script_->init;
        // A scripted id goes first, then the requested one, then the one kept in the folder. A
        // scripted empty id is taken as it is: the player counts as signed in, but merge, uploads
        // and purchases by canUsePayments stay off.
        if (script_ && script_->userId)
            player = *script_->userId;
        else
            player = requestedPlayer_ ? *requestedPlayer_ : LocalPlayerId(folder_);
    }
    // Stops before userId_ and ledger_ are set, so startConsumablePurchase goes on refusing and
    // Upload goes on returning early.
    if (!initOk) {
        Emit(SdkEvents::OnInitResult, Json::Object({"ok", false, "errorCode", "HOST_UNAVAILABLE"}));
        return;
    }
    Emit(SdkEvents::OnInitResult, Json::Object({"ok", true}));
    std::vector<SimPurchaseLedger::Entry> unfinished;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        userId_ = player;
        ledger_ = std::make_unique<SimPurchaseLedger>(folder_ / "purchases" / (PlayerKey(player) + ".json"));
        Velm::FileSystem::EnsureDirectory(folder_ / "purchases");
        // A copy, so that the loop below can emit without the lock while finishPurchase removes
        // entries from the ledger.
        unfinished = ledger_->Entries();
    }
    Emit(SdkEvents::LoginStateChanged, Json::Object({"signedIn", true}));
    // Comes before BootstrapReady, so a cloud copy that wins is already applied when the game
    // hears that it may go on.
    if (!player.empty()) MergeAtStart();
    Emit(SdkEvents::BootstrapReady, Json::Object({"userId", player}));
    Emit(SdkEvents::PaymentUiStateChanged, Json::Object({"canUsePayments", true}));
    // Each entry goes out under its stored transactionKey, so a purchase that was delivered in an
    // earlier run comes back with the same key. Pending purchases are in the ledger too and first
    // arrive as verified here.
    for (const auto& e : unfinished)
        Emit(SdkEvents::PurchaseVerified,
             Json::Object({"transactionKey", e.transactionKey, "clientPurchaseId", e.clientPurchaseId, "productId",
                           e.productId, "rewardJson", e.rewardJson, "source", "recovery"}));
}

void SimHost::MergeAtStart() {
    std::shared_ptr<VelmSnapshotProvider> provider;
    std::string player;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        provider = provider_;
        player = userId_.value_or("");
    }
    // Leaves before the first state event, so the game sees no merge at all.
    if (!provider) return;
    SyncState("MERGING");
    try {
        const std::optional<std::string> remote = ReadCloudCopy(player);
        // A local change between reading and applying makes the guarded apply refuse; read again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Taken anew on each attempt, because tryApplySnapshot is given it as the state the
            // change is based on; an old one would be refused again.
            const std::string local = provider->buildSnapshot();
            const bool localHas = provider->hasPersistableData(local);
            if (remote) {
                // Migrated before it is judged, so the test for progress and the comparison see
                // the record in the form that would be applied.
                const std::string migrated = provider->migrateSnapshot(*remote);
                // With local coins changed at 150 and the cloud's at 200, the cloud copy is
                // applied. With both at 200 the local record stays and is written up below. If the
                // local record has no progress, the times do not matter.
                if (provider->hasPersistableData(migrated) && (!localHas || WalletOf(migrated) > WalletOf(local))) {
                    if (!provider->tryApplySnapshot(local, migrated)) continue;
                    // Logs the first eight hex digits of the hash, which are enough to tell
                    // players apart without putting the id in the log.
                    Velm::Log::Info("[OrvexSim] cloud copy applied for player hash " + PlayerKey(player).substr(0, 8));
                    break;
                }
            }
            // Reached when there is no cloud copy or it did not win. A local record without
            // progress is not written, so a fresh install leaves the cloud folder unchanged.
            if (localHas) WriteCloudCopy(player, local);
            break;
        }
        SyncState("IDLE");
    } catch (const std::exception& e) {
        Velm::Log::Warning(std::string("[OrvexSim] cloud merge failed: ") + e.what());
        SyncState("ERROR");
    }
}

void SimHost::Upload() {
    std::shared_ptr<VelmSnapshotProvider> provider;
    std::string player;
    bool fails = false;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Cleared before the early return as well; otherwise markCloudDirty would believe an
        // upload was still queued and never post another.
        uploadScheduled_ = false;
        // When the player or the provider is missing, dirty_ stays set, and a later upload can
        // still send the change.
        if (!provider_ || !userId_ || userId_->empty() || !dirty_) return;
        // Cleared before the snapshot is built. A change that arrives during the build sets it
        // again and gets an upload of its own; clearing it afterwards would lose that change.
        dirty_ = false;
        provider = provider_;
        player = *userId_;
        fails = script_ && script_->cloudFails;
    }
    try {
        const std::string snapshot = provider->buildSnapshot();
        // Thrown inside the try block, so a scripted failure takes the same path as a failed
        // write: dirty again, then "ERROR".
        if (fails) throw std::runtime_error("the cloud is unreachable (test script)");
        if (provider->hasPersistableData(snapshot)) WriteCloudCopy(player, snapshot);
        SyncState("IDLE");
    } catch (const std::exception& e) {
        Velm::Log::Warning(std::string("[OrvexSim] cloud upload failed: ") + e.what());
        {
            std::lock_guard<std::mutex> guard(mutex_);
            dirty_ = true;  // tried again at the next change or flush
        }
        SyncState("ERROR");
    }
}

void SimHost::Flush() {
    // Always through the worker: an upload it is running now (waiting for the main thread's
    // snapshot) must finish before the host may go.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The flag is shared with the task rather than a local variable, because the loop below can
    // leave before the task has run.
    worker_.Post([this, done] {
        Upload();
        done->store(true);
    });
    while (!done->load()) {
        // Without this the worker would wait for the main thread to build the snapshot while the
        // main thread waits here for the worker.
        VelmMainThreadDispatcher::RunPendingWork();
        std::this_thread::sleep_for(1ms);
        // The flag is read a second time because the task may have finished between the loop's
        // test and the Busy call.
        if (!worker_.Busy() && !done->load()) break;  // the worker stopped
    }
}

std::optional<std::string> SimHost::ReadCloudCopy(const std::string& player) const {
    const auto contents = Velm::AtomicFile::Read(CloudCopyPath(cloudFolder_, player));
    if (!contents) return std::nullopt;
    return contents->bytes;
}

// A failed write becomes an exception, which the catch blocks in Upload and MergeAtStart turn into
// the "ERROR" state. The separate cloudMutex_ keeps a slow write from holding up bridge calls that
// need mutex_.
void SimHost::WriteCloudCopy(const std::string& player, const std::string& snapshot) {
    std::lock_guard<std::mutex> guard(cloudMutex_);
    std::string error;
    if (!Velm::AtomicFile::Write(CloudCopyPath(cloudFolder_, player), snapshot, &error))
        throw std::runtime_error(error);
}

// Nothing to ask for: StartUp signs the player in by itself.
void SimHost::loginInteractive() {}
void SimHost::acceptLegalDocuments() {}

// An empty id counts as signed in here, while canUsePayments also wants it not to be empty.
bool SimHost::isSignedIn() {
    std::lock_guard<std::mutex> guard(mutex_);
    return userId_.has_value();
}

std::optional<std::string> SimHost::getUserId() {
    std::lock_guard<std::mutex> guard(mutex_);
    return userId_;
}

std::optional<std::string> SimHost::getDisplayName() {
    std::lock_guard<std::mutex> guard(mutex_);
    return userId_;
}

void SimHost::startPurchase(const std::string& productId) {
    Velm::Log::Warning("[OrvexSim] only consumable purchases are sold here; ignoring " + productId);
}

// Reads the catalogue on every call, outside the lock, so edits to the file take effect without a
// restart. A missing file, a document without an "iap" array and an unknown product all give
// nullopt.
std::optional<SimHost::Product> SimHost::FindProduct(const std::string& productId) const {
    std::filesystem::path file;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        file = catalogFile_;
    }
    const auto text = Velm::FileSystem::ReadFile(file);
    const auto doc = text ? Velm::ParseJsonObject(*text) : std::nullopt;
    const Velm::Json* items = doc ? Velm::JsonGetArray(*doc, "iap") : nullptr;
    if (!items) return std::nullopt;
    for (const Velm::Json& item : *items) {
        if (Velm::JsonGetString(item, "productId").value_or("") != productId) continue;
        // The first entry with the id decides: without a "rewards" object it is not for sale, and
        // later entries are not tried.
        const Velm::Json* rewards = Velm::JsonGetObject(item, "rewards");
        if (!rewards) return std::nullopt;
        return Product{productId, Velm::JsonGetString(item, "title").value_or(productId),
                       Velm::JsonGetString(item, "priceUsd").value_or(""),
                       // Only the extras: the game pays the pack's own coins from its catalogue.
                       item.contains("extraRewards") ? Velm::DumpJson(item.at("extraRewards")) : std::string()};
    }
    return std::nullopt;
}

// False means refused, with no event sent. True means the outcome follows later through
// ResolvePurchase.
bool SimHost::startConsumablePurchase(const std::string& productId, const std::string& clientPurchaseId) {
    // Looked up before the lock is taken, since FindProduct locks mutex_ itself.
    const std::optional<Product> product = FindProduct(productId);
    std::optional<std::string> scripted;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!userId_ || purchaseInFlight_ || destroyed_ || !product) return false;
        if (script_) {
            // An empty queue answers "buy", so a script with just "cancel" cancels the first
            // purchase and completes those after it. The answer is taken after the checks above,
            // so a call they turn away does not use one up.
            scripted = script_->purchases.empty() ? "buy" : script_->purchases.front();
            if (!script_->purchases.empty()) script_->purchases.pop_front();
            if (*scripted == "refuse") return false;
        }
        // Set under the same lock as the test above, so two calls cannot both pass it.
        purchaseInFlight_ = true;
    }
    Emit(SdkEvents::PaymentUiStateChanged, Json::Object({"canUsePayments", false}));
    Emit(SdkEvents::PurchaseStarted, Json::Object({"clientPurchaseId", clientPurchaseId, "productId", productId}));
    if (scripted && Latency().count() == 0) {
        // Test mode answers as the dialog would, on the main loop's next pass: a run with fixed
        // frames then sees the answer on the same frame every time, however busy the machine is.
        std::weak_ptr<SimHost> self = weak_from_this();
        // The dispatcher's queue does not belong to the host and may run the task after the host
        // is gone, hence the weak reference.
        VelmMainThreadDispatcher::Enqueue([self, answer = *scripted, product = *product, clientPurchaseId] {
            if (auto host = self.lock()) host->ResolvePurchase(answer, product, clientPurchaseId);
        });
        return true;
    }
    // Where no dialog can be shown and no script answers, the purchase goes through as "buy".
    if (scripted || !Velm::MessageDialog::Available()) {
        const std::string answer = scripted.value_or("buy");
        worker_.Post([this, answer, product = *product, clientPurchaseId] { ResolvePurchase(answer, product, clientPurchaseId); },
                     Latency());
        return true;
    }
    // The built-in purchase dialog, shown by the main loop once this call has returned.
    std::weak_ptr<SimHost> self = weak_from_this();
    VelmMainThreadDispatcher::Enqueue([self, product = *product, clientPurchaseId] {
        const std::string message = product.title + "\n" + "$" + product.priceUsd;
        const Velm::MessageDialog::Answer pressed = Velm::MessageDialog::Ask("Purchase", message, {"Buy", "Cancel"});
        // Locked only after the dialog closes, so an open dialog does not keep the host alive.
        auto host = self.lock();
        if (!host) return;
        std::string answer = "cancel";  // Cancel, or the dialog closed without a button
        // Button 0 is "Buy" by its place in the list given to Ask; the two must change together.
        if (pressed.outcome == Velm::MessageDialog::Outcome::Answered && pressed.button == 0) {
            answer = "buy";
        } else if (pressed.outcome == Velm::MessageDialog::Outcome::NotShown) {
            // The player saw nothing and chose nothing: a failure to start, never a cancel.
            Velm::Log::Error("[OrvexSim] purchase_dialog_failed clientPurchaseId=" + clientPurchaseId + " error=" + pressed.error);
            answer = "unshown";
        }
        // A plain pointer on purpose of lifetime: a shared_ptr held by the task could be the last
        // one, and the destructor would then try to stop the worker from the worker's own thread.
        host->worker_.Post([host = host.get(), answer, product, clientPurchaseId] {
            host->ResolvePurchase(answer, product, clientPurchaseId);
        });
    });
    return true;
}

void SimHost::ResolvePurchase(const std::string& answer, const Product& product, const std::string& clientPurchaseId) {
    if (answer == "buy" || answer == "pending") {
        SimPurchaseLedger::Entry entry{Velm::Crypto::NewGuid(), clientPurchaseId, product.productId, product.rewardJson};
        {
            std::lock_guard<std::mutex> guard(mutex_);
            // Recorded before the event goes out, so a handler that calls finishPurchase at once
            // finds the entry, and a purchase cut off by a crash comes back at the next start.
            if (ledger_) ledger_->Add(entry);
        }
        if (answer == "buy")
            Emit(SdkEvents::PurchaseVerified,
                 Json::Object({"transactionKey", entry.transactionKey, "clientPurchaseId", clientPurchaseId, "productId",
                               product.productId, "rewardJson", product.rewardJson, "source", "purchase"}));
        else  // completes later: delivered at the next start
            Emit(SdkEvents::PurchasePending, Json::Object({"clientPurchaseId", clientPurchaseId}));
    } else if (answer == "cancel") {
        Emit(SdkEvents::PurchaseCanceled, Json::Object({"clientPurchaseId", clientPurchaseId}));
    } else if (answer.rfind("fail:", 0) == 0) {
        // The prefix is five characters long, so "fail:7" reports code 7. A plain "fail" ends in
        // the last branch and carries no code.
        Emit(SdkEvents::PurchaseStartFailed,
             Json::Object({"clientPurchaseId", clientPurchaseId, "billingResponseCode", std::stoi(answer.substr(5))}));
    } else if (answer == "unshown") {
        Emit(SdkEvents::PurchaseStartFailed, Json::Object({"clientPurchaseId", clientPurchaseId, "reason", "dialog_not_shown"}));
    } else {
        Emit(SdkEvents::PurchaseStartFailed, Json::Object({"clientPurchaseId", clientPurchaseId}));
    }
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Cleared after the outcome event but before the next one, so a handler that waits for
        // payments to be usable again can start a new purchase right there.
        purchaseInFlight_ = false;
    }
    Emit(SdkEvents::PaymentUiStateChanged, Json::Object({"canUsePayments", true}));
}

// The list is not needed, because FindProduct reads the catalogue itself.
void SimHost::registerConsumableProducts(const std::string&) {}

bool SimHost::canUsePayments() {
    std::lock_guard<std::mutex> guard(mutex_);
    return userId_ && !userId_->empty() && !purchaseInFlight_ && !destroyed_;
}

std::optional<std::string> SimHost::getLocalizedProductPrice(const std::string& productId) {
    const auto product = FindProduct(productId);
    if (!product) return std::nullopt;
    return "$" + product->priceUsd;
}

// The entry is removed only when the game handled the purchase. Finishing the same key twice does
// no harm: the second Remove finds nothing and the state is "ALREADY_FINALIZED".
void SimHost::finishPurchase(const std::string& transactionKey, bool localHandled) {
    bool known = false;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (ledger_ && localHandled) known = ledger_->Remove(transactionKey);
    }
    // A purchase the game could not handle stays unfinished and comes again at the next start.
    const char* state = !localHandled ? "FINALIZATION_PENDING" : known ? "FINALIZED" : "ALREADY_FINALIZED";
    worker_.Post(
        [this, transactionKey, localHandled, state] {
            Emit(SdkEvents::PurchaseFinished, Json::Object({"transactionKey", transactionKey, "localHandled", localHandled,
                                                            "finalizationState", state}));
        },
        Latency());
}

void SimHost::setSnapshotProvider(std::shared_ptr<VelmSnapshotProvider> provider) {
    std::lock_guard<std::mutex> guard(mutex_);
    provider_ = std::move(provider);
}

// Only the mark that finds no upload queued posts one. Without latency, marks at 0, 10 and 30 ms
// share one upload after about 50 ms; with a latency of 200 ms the wait is 200 ms.
void SimHost::markCloudDirty(const std::string&) {
    bool schedule = false;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        dirty_ = true;
        schedule = !uploadScheduled_;
        uploadScheduled_ = true;
    }
    if (!schedule) return;
    SyncState("DIRTY");
    // Changes that come in a burst go up together.
    worker_.Post([this] { Upload(); }, std::max(Latency(), std::chrono::milliseconds(50)));
}

// Posts even if a delayed upload is already queued. Whichever runs second finds dirty_ cleared and
// returns, unless something changed in between.
void SimHost::saveCloudNow(const std::string&) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        dirty_ = true;
        uploadScheduled_ = true;
    }
    SyncState("DIRTY");
    worker_.Post([this] { Upload(); }, Latency());
}

bool SimHost::checkpointCloudLocal() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Upload skips a record that is not dirty, so the mark makes the flush write even when no
        // change was reported.
        dirty_ = true;
    }
    Flush();
    return true;
}

// Reads the file on each call, so it also shows a copy written by another game folder that shares
// the cloud folder.
std::optional<std::string> SimHost::getCachedRemoteSnapshot() {
    std::string player;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!userId_) return std::nullopt;
        player = *userId_;
    }
    return ReadCloudCopy(player);
}

void SimHost::trackEvent(const std::string& name, const std::string& propertiesJson) {
    std::string player;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Events tracked before sign-in or after sign-out carry an empty player id.
        player = userId_.value_or("");
    }
    telemetry_.Track(player, name, propertiesJson);
}

void SimHost::flushTelemetry() {}

bool SimHost::signOut() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (script_ && !script_->signOut) return false;
        if (!userId_) return false;
    }
    // Has to come before the reset, since Upload needs the player to find the file and would
    // otherwise skip the last changes. It runs without the lock, which Upload takes on the worker.
    Flush();
    {
        std::lock_guard<std::mutex> guard(mutex_);
        userId_.reset();
        ledger_.reset();
    }
    Emit(SdkEvents::LoginStateChanged, Json::Object({"signedIn", false}));
    return true;
}

// A desktop process cannot relaunch itself here; the game then starts its sign-in scene again.
bool SimHost::signOutAndRestart() { return signOut() && restartApplication(); }
bool SimHost::restartApplication() { return false; }

void SimHost::requestBootstrapExit(const std::string& reason) {
    Emit(SdkEvents::BootstrapExitRequested, Json::Object({"reason", reason}));
}

void SimHost::onHostResume() {}
void SimHost::onHostPause() { Flush(); }
void SimHost::onHostStop() { Flush(); }

void SimHost::onHostDestroy() {
    // Flushing with mutex_ held would deadlock, because the worker needs it to finish the upload.
    // Once destroyed_ is set, new purchases are refused.
    Flush();
    std::lock_guard<std::mutex> guard(mutex_);
    destroyed_ = true;
}

std::string SimHost::CatalogAnswer() {
    Velm::Json answer = Velm::Json::object();
    std::filesystem::path file;
    std::optional<Velm::Json> scripted;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        file = catalogFile_;
        if (script_ && !script_->catalog.empty()) {
            // Each request uses up one scripted answer; when none are left, the catalogue file
            // alone decides.
            scripted = script_->catalog.front();
            script_->catalog.pop_front();
        }
    }
    const auto text = Velm::FileSystem::ReadFile(file);
    const auto doc = text ? Velm::ParseJsonObject(*text) : std::nullopt;
    if (doc) {
        answer = {{"httpStatus", 200}, {"code", 0}, {"message", "ok"}, {"data", *doc}, {"error_code", ""}};
    } else {
        Velm::Log::Warning("[OrvexSim] the store catalogue " + file.string() + " cannot be read");
        answer = {{"httpStatus", 404}, {"code", -1}, {"message", "catalogue not found"}, {"data", Velm::Json::object()},
                  {"error_code", "NOT_FOUND"}};
    }
    // Scripted members replace those of the real answer one by one: {"httpStatus": 500} changes
    // the status and keeps the code and the data.
    if (scripted)
        for (const auto& [name, value] : scripted->items()) answer[name] = value;
    return Velm::DumpJson(answer);
}

void SimHost::requestStoreCatalog(const std::string& requestId, std::shared_ptr<VelmStoreCatalogCallback> callback) {
    if (!callback) return;
    // The callback is called on the worker's thread rather than through Emit, and the task's
    // shared_ptr keeps it alive until then.
    worker_.Post([this, requestId, callback] { callback->onStoreCatalogResult(requestId, CatalogAnswer()); }, Latency());
}

}  // namespace OrvexSDK
