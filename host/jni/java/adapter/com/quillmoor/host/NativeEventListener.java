package com.quillmoor.host;

import com.orvex.sdk.velm.OrvexSdkVelmBridge;

/** The game's event listener as the host sees it; each event enters the game's event proxy. */
final class NativeEventListener implements OrvexSdkVelmBridge.VelmEventListener {
    private final long handle;

    NativeEventListener(long handle) {
        this.handle = handle;
        NativeRelease.watch(this, NativeRelease.EVENTS, handle);
    }

    @Override
    public void onVelmEvent(String event, String payloadJson) {
        event(handle, event, payloadJson);
    }

    // Instance methods: the object stays reachable, and its handle alive, while a call runs.
    private native void event(long handle, String event, String payloadJson);
}
