package com.orvex.sdk.velm;

import java.io.IOException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.List;
import java.util.Map;
import java.util.concurrent.RejectedExecutionException;
import java.util.concurrent.ScheduledThreadPoolExecutor;
import java.util.concurrent.TimeUnit;

/**
 * The host SDK's entry class as a desktop stand-in for the Java side of the bridge. It behaves as
 * the desktop stand-in host does: signs in a local player (a stable id kept in its folder, or the
 * one configured), sells the catalogue's coin packs (answering as its test script says, else
 * "buy"), keeps completed purchases until they are finished and delivers them again at the next
 * start, answers the store catalogue with the envelope, keeps a cloud copy of each player's
 * snapshot in a folder (merged at start, uploaded on "markCloudDirty" / "saveCloudNow" and
 * before pause, stop and destroy) and writes telemetry as JSON lines. Everything it reports comes
 * from a thread of its own.
 *
 * The files are those of the desktop stand-in, so that either host can read what the other left.
 */
public class OrvexSdkVelmBridge {
    public interface VelmEventListener {
        void onVelmEvent(String event, String payloadJson);
    }

    public interface VelmSnapshotProvider {
        String buildSnapshot();

        String migrateSnapshot(String dataJson);

        boolean tryApplySnapshot(String expectedLocalJson, String dataJson);

        void applySnapshot(String dataJson);

        boolean hasPersistableData(String dataJson);
    }

    public interface VelmStoreCatalogCallback {
        void onStoreCatalogResult(String requestId, String resultJson);
    }

    private static String nextOptions;

    /**
     * Sets up the bridges made from now on, as a JSON object: "folder" (the host's own data),
     * "playerId", "cloudFolder", "catalogFile", "packagedRoot" (where a configured "catalogFile"
     * is found) and "script" (the test mode). Throws IllegalArgumentException for a bad document.
     */
    public static synchronized void configure(String optionsJson) {
        Map<String, Object> doc = StandInJson.parseObject(optionsJson);
        if (doc == null) throw new IllegalArgumentException("the stand-in options are not a JSON object");
        Object script = doc.get("script");
        if (script != null && !(script instanceof Map)) throw new IllegalArgumentException("\"script\" is not an object");
        if (script != null) StandInScript.from(asObject(script));
        nextOptions = optionsJson;
    }

    static void log(String line) {
        System.err.println("[OrvexStandIn] " + line);
    }

    private final Object lock = new Object();
    private final Object cloudLock = new Object();
    private final Path folder;
    private final Path cloudFolder;
    private final Path packagedRoot;
    private final String requestedPlayer;
    private final StandInTelemetry telemetry;
    private final StandInScript script;
    private final ScheduledThreadPoolExecutor worker;

    private Path catalogFile;
    private VelmEventListener listener;
    private VelmSnapshotProvider provider;
    private String userId;
    private StandInLedger ledger;
    private boolean purchaseInFlight;
    private boolean dirty;
    private boolean uploadScheduled;
    private boolean destroyed;
    private int uploadsRunning;
    // Uploads are numbered when they start; an older one never replaces a newer cloud copy.
    private long uploadTickets;
    private long writtenTicket;

    public OrvexSdkVelmBridge() {
        Map<String, Object> options;
        synchronized (OrvexSdkVelmBridge.class) {
            options = nextOptions == null ? null : StandInJson.parseObject(nextOptions);
        }
        String folderOption = StandInJson.string(options, "folder");
        folder = Paths.get(folderOption != null ? folderOption : Paths.get(System.getProperty("java.io.tmpdir"), "orvex-sim").toString());
        String cloudOption = StandInJson.string(options, "cloudFolder");
        cloudFolder = cloudOption != null && !cloudOption.isEmpty() ? Paths.get(cloudOption) : folder.resolve("cloud");
        String packaged = StandInJson.string(options, "packagedRoot");
        packagedRoot = Paths.get(packaged != null ? packaged : ".");
        requestedPlayer = StandInJson.string(options, "playerId");
        String catalog = StandInJson.string(options, "catalogFile");
        catalogFile = catalog != null && !catalog.isEmpty() ? Paths.get(catalog) : null;
        Object scriptDoc = options == null ? null : options.get("script");
        script = scriptDoc == null ? null : StandInScript.from(asObject(scriptDoc));
        telemetry = new StandInTelemetry(folder.resolve("telemetry.jsonl"));
        try {
            java.nio.file.Files.createDirectories(folder);
            java.nio.file.Files.createDirectories(cloudFolder);
        } catch (IOException e) {
            throw new IllegalStateException("cannot make the host folder " + folder + ": " + e.getMessage());
        }
        worker = new ScheduledThreadPoolExecutor(1, task -> {
            Thread thread = new Thread(task, "orvex-standin");
            thread.setDaemon(true);
            return thread;
        });
        // An idle host keeps no thread: old bridges a test drops leave nothing running.
        worker.setKeepAliveTime(2, TimeUnit.SECONDS);
        worker.allowCoreThreadTimeOut(true);
        // A destroyed host runs nothing more, also not what it had planned for later.
        worker.setExecuteExistingDelayedTasksAfterShutdownPolicy(false);
    }

    @SuppressWarnings("unchecked")
    private static Map<String, Object> asObject(Object value) {
        return (Map<String, Object>) value;
    }

    /** The cloud copy of a player's snapshot below a cloud folder. */
    public static Path cloudCopyPath(Path cloudFolder, String playerId) {
        return cloudFolder.resolve(StandInFiles.playerKey(playerId) + ".json");
    }

    /** The player this folder signs in when none is named (made on first use). */
    public static String localPlayerId(Path folder) {
        Path path = folder.resolve("player-id");
        String stored = StandInFiles.read(path);
        if (stored != null && !stored.trim().isEmpty()) return stored.trim();
        String id = "local-" + StandInFiles.newGuid();
        try {
            StandInFiles.write(path, id + "\n");
        } catch (IOException e) {
            log("cannot keep the local player id in " + path + ": " + e.getMessage());
        }
        return id;
    }

    private long latency() {
        return script == null ? 0 : script.latencyMs;
    }

    private void post(Runnable task, long delayMs) {
        try {
            worker.schedule(() -> {
                try {
                    task.run();
                } catch (RuntimeException e) {
                    log("task failed: " + e);
                }
            }, delayMs, TimeUnit.MILLISECONDS);
        } catch (RejectedExecutionException e) {
            log("destroyed: dropping a task");
        }
    }

    private void emit(String event, String payloadJson) {
        VelmEventListener target;
        synchronized (lock) {
            target = listener;
        }
        if (target != null) target.onVelmEvent(event, payloadJson);
    }

    private void syncState(String state) {
        emit("CloudSyncStateChanged", StandInJson.object("state", state));
    }

    public void attachVelm(VelmEventListener listener) {
        synchronized (lock) {
            this.listener = listener;
        }
    }

    public void initialize(Object context, String configJson) {
        Map<String, Object> config;
        try {
            Object doc = StandInJson.parse(configJson);
            if (!(doc instanceof Map)) throw new IllegalArgumentException("not an object");
            config = asObject(doc);
        } catch (IllegalArgumentException e) {
            throw new IllegalArgumentException("the host configuration is not a JSON object: " + e.getMessage());
        }
        synchronized (lock) {
            if (catalogFile == null) {
                String name = StandInJson.string(config, "catalogFile");
                catalogFile = packagedRoot.resolve(name != null ? name : "config/orvexsim_store_catalog.json");
            }
        }
    }

    public boolean installBuiltinUi() {
        return script == null || script.builtinUi;
    }

    public void bootstrap() {
        post(this::startUp, latency());
    }

    private void startUp() {
        if (script != null && !script.init) {
            emit("OnInitResult", StandInJson.object("ok", false, "errorCode", "HOST_UNAVAILABLE"));
            return;
        }
        String player = script != null && script.userId != null ? script.userId
                : requestedPlayer != null ? requestedPlayer : localPlayerId(folder);
        emit("OnInitResult", StandInJson.object("ok", true));
        List<StandInLedger.Entry> unfinished;
        synchronized (lock) {
            userId = player;
            ledger = new StandInLedger(folder.resolve("purchases").resolve(StandInFiles.playerKey(player) + ".json"));
            unfinished = ledger.entries();
        }
        emit("LoginStateChanged", StandInJson.object("signedIn", true));
        if (!player.isEmpty()) mergeAtStart(player);
        emit("BootstrapReady", StandInJson.object("userId", player));
        emit("PaymentUiStateChanged", StandInJson.object("canUsePayments", true));
        for (StandInLedger.Entry e : unfinished)
            emit("PurchaseVerified", StandInJson.object("transactionKey", e.transactionKey, "clientPurchaseId",
                    e.clientPurchaseId, "productId", e.productId, "rewardJson", e.rewardJson, "source", "recovery"));
    }

    private static long walletOf(String snapshot) {
        return StandInJson.integer(StandInJson.parseObject(snapshot), "WalletUpdatedAt", 0);
    }

    // The copy with real progress wins, and of two the one whose coins changed last.
    private void mergeAtStart(String player) {
        VelmSnapshotProvider source;
        synchronized (lock) {
            source = provider;
        }
        if (source == null) return;
        syncState("MERGING");
        try {
            String remote = StandInFiles.read(cloudCopyPath(cloudFolder, player));
            // A local change between reading and applying makes the guarded apply refuse; read again.
            for (int attempt = 0; attempt < 3; attempt++) {
                String local = source.buildSnapshot();
                boolean localHas = source.hasPersistableData(local);
                if (remote != null) {
                    String migrated = source.migrateSnapshot(remote);
                    if (source.hasPersistableData(migrated) && (!localHas || walletOf(migrated) > walletOf(local))) {
                        if (!source.tryApplySnapshot(local, migrated)) continue;
                        log("cloud copy applied for player hash " + StandInFiles.playerKey(player).substring(0, 8));
                        break;
                    }
                }
                if (localHas) writeCloudCopy(player, local, nextTicket());
                break;
            }
            syncState("IDLE");
        } catch (RuntimeException | IOException e) {
            log("cloud merge failed: " + e.getMessage());
            syncState("ERROR");
        }
    }

    private long nextTicket() {
        synchronized (lock) {
            return ++uploadTickets;
        }
    }

    private void writeCloudCopy(String player, String snapshot, long ticket) throws IOException {
        synchronized (cloudLock) {
            if (ticket < writtenTicket) return;
            StandInFiles.write(cloudCopyPath(cloudFolder, player), snapshot);
            writtenTicket = ticket;
        }
    }

    // Uploads the game's snapshot when something changed, on the calling thread: a call on the
    // game's main thread builds the snapshot at once. A flush also uploads while an upload still
    // waits on the worker (for the game's main thread, which is the caller then): this one is
    // newer. Both are judged under the one lock that claims the upload, so that a worker upload
    // starting in between cannot leave the flush with nothing to do and the host gone before it.
    private void upload(boolean scheduled, boolean flush) {
        VelmSnapshotProvider source;
        String player;
        long ticket;
        synchronized (lock) {
            if (scheduled) uploadScheduled = false;
            boolean wanted = dirty || (flush && uploadsRunning > 0);
            if (provider == null || userId == null || userId.isEmpty() || !wanted) return;
            dirty = false;
            source = provider;
            player = userId;
            ticket = ++uploadTickets;
            uploadsRunning++;
        }
        try {
            String snapshot = source.buildSnapshot();
            if (script != null && script.cloudFails) throw new IllegalStateException("the cloud is unreachable (test script)");
            if (source.hasPersistableData(snapshot)) writeCloudCopy(player, snapshot, ticket);
            syncState("IDLE");
        } catch (RuntimeException | IOException e) {
            log("cloud upload failed: " + e.getMessage());
            synchronized (lock) {
                dirty = true; // tried again at the next change or flush
            }
            syncState("ERROR");
        } finally {
            synchronized (lock) {
                uploadsRunning--;
            }
        }
    }

    // Uploads now, before the caller goes on.
    private void flush() {
        upload(false, true);
    }

    public void loginInteractive() {}

    public void acceptLegalDocuments() {}

    public boolean isSignedIn() {
        synchronized (lock) {
            return userId != null;
        }
    }

    public String getUserId() {
        synchronized (lock) {
            return userId;
        }
    }

    public String getDisplayName() {
        synchronized (lock) {
            return userId;
        }
    }

    public void startPurchase(String productId) {
        log("only consumable purchases are sold here; ignoring " + productId);
    }

    private static final class Product {
        final String productId, title, priceUsd, rewardJson;

        Product(String productId, String title, String priceUsd, String rewardJson) {
            this.productId = productId;
            this.title = title;
            this.priceUsd = priceUsd;
            this.rewardJson = rewardJson;
        }
    }

    private Product findProduct(String productId) {
        Path file;
        synchronized (lock) {
            file = catalogFile;
        }
        Map<String, Object> doc = file == null ? null : StandInJson.parseObject(StandInFiles.read(file));
        Object items = doc == null ? null : doc.get("iap");
        if (!(items instanceof List)) return null;
        for (Object item : (List<?>) items) {
            if (!(item instanceof Map)) continue;
            Map<String, Object> m = asObject(item);
            if (!productId.equals(StandInJson.string(m, "productId"))) continue;
            if (!(m.get("rewards") instanceof Map)) return null;
            String title = StandInJson.string(m, "title");
            String price = StandInJson.string(m, "priceUsd");
            // Only the extras: the game pays the pack's own coins from its catalogue.
            String extras = m.containsKey("extraRewards") ? StandInJson.dump(m.get("extraRewards")) : "";
            return new Product(productId, title != null ? title : productId, price != null ? price : "", extras);
        }
        return null;
    }

    public boolean startConsumablePurchase(String productId, String clientPurchaseId) {
        Product product = findProduct(productId);
        String answer = "buy";
        synchronized (lock) {
            if (userId == null || purchaseInFlight || destroyed || product == null) return false;
            if (script != null && !script.purchases.isEmpty()) answer = script.purchases.poll();
            if (answer.equals("refuse")) return false;
            purchaseInFlight = true;
        }
        emit("PaymentUiStateChanged", StandInJson.object("canUsePayments", false));
        emit("PurchaseStarted", StandInJson.object("clientPurchaseId", clientPurchaseId, "productId", productId));
        String decided = answer;
        post(() -> resolvePurchase(decided, product, clientPurchaseId), latency());
        return true;
    }

    private void resolvePurchase(String answer, Product product, String clientPurchaseId) {
        if (answer.equals("buy") || answer.equals("pending")) {
            StandInLedger.Entry entry = new StandInLedger.Entry(StandInFiles.newGuid(), clientPurchaseId, product.productId,
                    product.rewardJson);
            synchronized (lock) {
                if (ledger != null) ledger.add(entry);
            }
            if (answer.equals("buy"))
                emit("PurchaseVerified", StandInJson.object("transactionKey", entry.transactionKey, "clientPurchaseId",
                        clientPurchaseId, "productId", product.productId, "rewardJson", product.rewardJson, "source", "purchase"));
            else // completes later: delivered at the next start
                emit("PurchasePending", StandInJson.object("clientPurchaseId", clientPurchaseId));
        } else if (answer.equals("cancel")) {
            emit("PurchaseCanceled", StandInJson.object("clientPurchaseId", clientPurchaseId));
        } else if (answer.startsWith("fail:")) {
            emit("PurchaseStartFailed", StandInJson.object("clientPurchaseId", clientPurchaseId, "billingResponseCode",
                    Long.parseLong(answer.substring(5))));
        } else {
            emit("PurchaseStartFailed", StandInJson.object("clientPurchaseId", clientPurchaseId));
        }
        synchronized (lock) {
            purchaseInFlight = false;
        }
        emit("PaymentUiStateChanged", StandInJson.object("canUsePayments", true));
    }

    public void registerConsumableProducts(String productsJson) {}

    public boolean canUsePayments() {
        synchronized (lock) {
            return userId != null && !userId.isEmpty() && !purchaseInFlight && !destroyed;
        }
    }

    public String getLocalizedProductPrice(String productId) {
        Product product = findProduct(productId);
        return product == null ? null : "$" + product.priceUsd;
    }

    public void finishPurchase(String transactionKey, boolean localHandled) {
        boolean known = false;
        synchronized (lock) {
            if (ledger != null && localHandled) known = ledger.remove(transactionKey);
        }
        // A purchase the game could not handle stays unfinished and comes again at the next start.
        String state = !localHandled ? "FINALIZATION_PENDING" : known ? "FINALIZED" : "ALREADY_FINALIZED";
        post(() -> emit("PurchaseFinished", StandInJson.object("transactionKey", transactionKey, "localHandled", localHandled,
                "finalizationState", state)), latency());
    }

    public void setSnapshotProvider(VelmSnapshotProvider provider) {
        synchronized (lock) {
            this.provider = provider;
        }
    }

    public void markCloudDirty(String reason) {
        boolean schedule;
        synchronized (lock) {
            dirty = true;
            schedule = !uploadScheduled;
            uploadScheduled = true;
        }
        if (!schedule) return;
        syncState("DIRTY");
        // Changes that come in a burst go up together.
        post(() -> upload(true, false), Math.max(latency(), 50));
    }

    public void saveCloudNow(String reason) {
        synchronized (lock) {
            dirty = true;
            uploadScheduled = true;
        }
        syncState("DIRTY");
        post(() -> upload(true, false), latency());
    }

    public boolean checkpointCloudLocal() {
        synchronized (lock) {
            dirty = true;
        }
        flush();
        return true;
    }

    public String getCachedRemoteSnapshot() {
        String player;
        synchronized (lock) {
            if (userId == null) return null;
            player = userId;
        }
        return StandInFiles.read(cloudCopyPath(cloudFolder, player));
    }

    public void trackEvent(String name, String propertiesJson) {
        String player;
        synchronized (lock) {
            player = userId == null ? "" : userId;
        }
        telemetry.track(player, name, propertiesJson);
    }

    public void flushTelemetry() {}

    public boolean signOut() {
        synchronized (lock) {
            if (script != null && !script.signOut) return false;
            if (userId == null) return false;
        }
        flush();
        synchronized (lock) {
            userId = null;
            ledger = null;
        }
        emit("LoginStateChanged", StandInJson.object("signedIn", false));
        return true;
    }

    // A desktop process cannot relaunch itself; the game then starts its sign-in scene again.
    public boolean signOutAndRestart() {
        return signOut() && restartApplication();
    }

    public boolean restartApplication() {
        return false;
    }

    public void requestBootstrapExit(String reason) {
        emit("BootstrapExitRequested", StandInJson.object("reason", reason));
    }

    public void onHostResume() {}

    public void onHostPause() {
        flush();
    }

    public void onHostStop() {
        flush();
    }

    public void onHostDestroy() {
        flush();
        synchronized (lock) {
            destroyed = true;
        }
        worker.shutdown();
    }

    @SuppressWarnings("unchecked")
    private String catalogAnswer() {
        Path file;
        Map<String, Object> scripted = null;
        synchronized (lock) {
            file = catalogFile;
            if (script != null && !script.catalog.isEmpty()) scripted = script.catalog.poll();
        }
        Map<String, Object> doc = file == null ? null : StandInJson.parseObject(StandInFiles.read(file));
        Map<String, Object> answer = new java.util.LinkedHashMap<>();
        if (doc != null) {
            answer.put("httpStatus", 200L);
            answer.put("code", 0L);
            answer.put("message", "ok");
            answer.put("data", doc);
            answer.put("error_code", "");
        } else {
            log("the store catalogue " + file + " cannot be read");
            answer.put("httpStatus", 404L);
            answer.put("code", -1L);
            answer.put("message", "catalogue not found");
            answer.put("data", new java.util.LinkedHashMap<String, Object>());
            answer.put("error_code", "NOT_FOUND");
        }
        if (scripted != null) answer.putAll(scripted);
        return StandInJson.dump(answer);
    }

    public void requestStoreCatalog(String requestId, VelmStoreCatalogCallback callback) {
        if (callback == null) return;
        post(() -> callback.onStoreCatalogResult(requestId, catalogAnswer()), latency());
    }
}
