package com.quillmoor.host;

import com.orvex.sdk.velm.OrvexSdkVelmBridge;

/** One catalogue request's callback as the host sees it; the answer enters the game's proxy. */
final class NativeStoreCatalogCallback implements OrvexSdkVelmBridge.VelmStoreCatalogCallback {
    private final long handle;

    NativeStoreCatalogCallback(long handle) {
        this.handle = handle;
        NativeRelease.watch(this, NativeRelease.CATALOG, handle);
    }

    @Override
    public void onStoreCatalogResult(String requestId, String resultJson) {
        result(handle, requestId, resultJson);
    }

    private native void result(long handle, String requestId, String resultJson);
}
