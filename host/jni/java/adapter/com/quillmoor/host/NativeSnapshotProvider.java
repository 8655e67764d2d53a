package com.quillmoor.host;

import com.orvex.sdk.velm.OrvexSdkVelmBridge;

/**
 * The game's snapshot provider as the host sees it. Each call waits for the game's main thread;
 * a call that fails or times out throws IllegalStateException with the game's message.
 */
final class NativeSnapshotProvider implements OrvexSdkVelmBridge.VelmSnapshotProvider {
    private final long handle;

    NativeSnapshotProvider(long handle) {
        this.handle = handle;
        NativeRelease.watch(this, NativeRelease.SNAPSHOTS, handle);
    }

    @Override
    public String buildSnapshot() {
        return build(handle);
    }

    @Override
    public String migrateSnapshot(String dataJson) {
        return migrate(handle, dataJson);
    }

    @Override
    public boolean tryApplySnapshot(String expectedLocalJson, String dataJson) {
        return tryApply(handle, expectedLocalJson, dataJson);
    }

    @Override
    public void applySnapshot(String dataJson) {
        apply(handle, dataJson);
    }

    @Override
    public boolean hasPersistableData(String dataJson) {
        return persistable(handle, dataJson);
    }

    private native String build(long handle);

    private native String migrate(long handle, String dataJson);

    private native boolean tryApply(long handle, String expectedLocalJson, String dataJson);

    private native void apply(long handle, String dataJson);

    private native boolean persistable(long handle, String dataJson);
}
