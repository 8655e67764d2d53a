package com.quillmoor.hosttest;

import com.orvex.sdk.velm.OrvexSdkVelmBridge;

import java.util.ArrayList;
import java.util.List;

/**
 * The Java stand-in host with a few handles for the adapter's tests: it keeps what the game gave
 * it, calls the game back from fresh Java threads, and fails the method it is told to.
 */
public class ProbeBridge extends OrvexSdkVelmBridge {
    private static volatile ProbeBridge last;
    private static volatile String failing = "";
    private static volatile String displayName;
    private static volatile String tracked = "";

    private volatile VelmEventListener listener;
    private volatile VelmSnapshotProvider provider;

    public ProbeBridge() {
        last = this;
    }

    /** The next calls of this method throw IllegalStateException("no launcher"); "" for none. */
    public static void failIn(String method) {
        failing = method;
    }

    /** Names the player with characters outside the basic plane, written here in UTF-16. */
    public static void useWideDisplayName() {
        displayName = "Zo\u00eb \uD83C\uDF55";
    }

    public static String lastTracked() {
        return tracked;
    }

    /** Sends `each` "SdkLog" events from each of `threads` new threads: {"thread":T,"n":N}. */
    public static String flood(int threads, int each) throws InterruptedException {
        VelmEventListener target = last.listener;
        List<Thread> started = new ArrayList<>();
        List<Throwable> failures = new ArrayList<>();
        for (int t = 0; t < threads; t++) {
            int thread = t;
            Thread worker = new Thread(() -> {
                for (int n = 0; n < each; n++)
                    target.onVelmEvent("SdkLog", "{\"thread\":" + thread + ",\"n\":" + n + "}");
            }, "probe-flood-" + t);
            worker.setUncaughtExceptionHandler((th, e) -> {
                synchronized (failures) {
                    failures.add(e);
                }
            });
            started.add(worker);
        }
        for (Thread worker : started) worker.start();
        for (Thread worker : started) worker.join();
        return failures.isEmpty() ? "ok" : "error:" + failures.get(0);
    }

    /** Calls the game's snapshot provider on a new Java thread: "ok:" and the answer, or "error:" and the exception. */
    public static String callProvider(String method, String first, String second) throws InterruptedException {
        VelmSnapshotProvider target = last.provider;
        String[] answer = new String[1];
        Thread caller = new Thread(() -> {
            try {
                switch (method) {
                    case "build": answer[0] = "ok:" + target.buildSnapshot(); break;
                    case "migrate": answer[0] = "ok:" + target.migrateSnapshot(first); break;
                    case "tryApply": answer[0] = "ok:" + target.tryApplySnapshot(first, second); break;
                    case "apply": target.applySnapshot(first); answer[0] = "ok:"; break;
                    case "persistable": answer[0] = "ok:" + target.hasPersistableData(first); break;
                    default: answer[0] = "error:unknown method " + method;
                }
            } catch (RuntimeException e) {
                answer[0] = "error:" + e.getClass().getName() + ": " + e.getMessage();
            }
        }, "probe-snapshot");
        caller.start();
        caller.join();
        return answer[0];
    }

    /** Answers the last catalogue request again, from a new Java thread, with this id and text (null allowed). */
    public static void answerCatalog(String requestId, String resultJson) throws InterruptedException {
        VelmStoreCatalogCallback target = last.catalog;
        Thread caller = new Thread(() -> target.onStoreCatalogResult(requestId, resultJson), "probe-catalog");
        caller.start();
        caller.join();
    }

    private volatile VelmStoreCatalogCallback catalog;

    private static void check(String method) {
        if (method.equals(failing)) throw new IllegalStateException("no launcher");
    }

    @Override
    public void attachVelm(VelmEventListener l) {
        listener = l;
        super.attachVelm(l);
    }

    @Override
    public void setSnapshotProvider(VelmSnapshotProvider p) {
        provider = p;
        super.setSnapshotProvider(p);
    }

    @Override
    public void requestStoreCatalog(String requestId, VelmStoreCatalogCallback callback) {
        check("requestStoreCatalog");
        catalog = callback;
        super.requestStoreCatalog(requestId, callback);
    }

    @Override
    public boolean restartApplication() {
        check("restartApplication");
        return super.restartApplication();
    }

    @Override
    public String getUserId() {
        check("getUserId");
        return super.getUserId();
    }

    @Override
    public String getDisplayName() {
        return displayName != null ? displayName : super.getDisplayName();
    }

    @Override
    public void trackEvent(String name, String propertiesJson) {
        // The lengths in UTF-16 units show how the text arrived.
        tracked = name.length() + ":" + name + "|" + propertiesJson.length() + ":" + propertiesJson;
        super.trackEvent(name, propertiesJson);
    }
}
