package com.quillmoor.host;

import java.lang.ref.Cleaner;

/**
 * Frees the native side of a listener once the host has let go of the Java object: each listener
 * owns one native handle, released on the cleaner's thread after the object became unreachable.
 */
final class NativeRelease implements Runnable {
    static final int EVENTS = 1;
    static final int SNAPSHOTS = 2;
    static final int CATALOG = 3;

    private static final Cleaner CLEANER = Cleaner.create();

    private final int kind;
    private final long handle;

    private NativeRelease(int kind, long handle) {
        this.kind = kind;
        this.handle = handle;
    }

    static void watch(Object owner, int kind, long handle) {
        CLEANER.register(owner, new NativeRelease(kind, handle));
    }

    @Override
    public void run() {
        release(kind, handle);
    }

    private static native void release(int kind, long handle);
}
