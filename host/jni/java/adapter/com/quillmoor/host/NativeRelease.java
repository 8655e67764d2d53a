package com.quillmoor.host;

import java.lang.ref.PhantomReference;
import java.lang.ref.ReferenceQueue;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;

/**
 * Frees the native side of a listener once the host has let go of the Java object: each listener
 * owns one native handle, released on this class's daemon thread after the object became
 * unreachable. (A phantom reference queue rather than java.lang.ref.Cleaner, which older Android
 * versions do not have.)
 */
final class NativeRelease extends PhantomReference<Object> {
    static final int EVENTS = 1;
    static final int SNAPSHOTS = 2;
    static final int CATALOG = 3;

    private static final ReferenceQueue<Object> QUEUE = new ReferenceQueue<>();
    // Keeps each watcher itself reachable until its owner has gone.
    private static final Set<NativeRelease> WATCHING = ConcurrentHashMap.newKeySet();

    static {
        Thread releaser = new Thread(NativeRelease::releaseCollected, "quillmoor-native-release");
        releaser.setDaemon(true);
        releaser.start();
    }

    private final int kind;
    private final long handle;

    private NativeRelease(Object owner, int kind, long handle) {
        super(owner, QUEUE);
        this.kind = kind;
        this.handle = handle;
    }

    static void watch(Object owner, int kind, long handle) {
        WATCHING.add(new NativeRelease(owner, kind, handle));
    }

    private static void releaseCollected() {
        while (true) {
            NativeRelease collected;
            try {
                collected = (NativeRelease) QUEUE.remove();
            } catch (InterruptedException e) {
                return;
            }
            WATCHING.remove(collected);
            release(collected.kind, collected.handle);
        }
    }

    private static native void release(int kind, long handle);
}
