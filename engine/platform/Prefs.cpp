/*
 * Forwards each preference call to one process-wide store picked at the moment of the call: the
 * one Open put in place, or else a memory-only one created on first use. A single mutex guards
 * that choice and stays held while the store does its work, so neither Open nor Close can destroy
 * a store another thread is still using.
 */
#include "engine/platform/Prefs.h"

#include <memory>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"

namespace Velm {
namespace {

struct PrefsState {
    std::mutex mutex;
    std::unique_ptr<PreferenceStore> store;
    std::unique_ptr<PreferenceStore> unopened;
    bool warned = false;
};

PrefsState& State() {
    static PrefsState state;
    return state;
}

// Called with the state's mutex held.
PreferenceStore& Current(PrefsState& state) {
    if (state.store) return *state.store;
    if (!state.warned) {
        state.warned = true;
        Log::Warning("Preferences used before Prefs::Open: they are kept in memory only");
    }
    if (!state.unopened) state.unopened = PreferenceStore::CreateInMemory();
    return *state.unopened;
}

template <typename Action>
auto WithStore(Action action) {
    // The mutex is not recursive, so an action must work on the store it is given and not call
    // back into Prefs, which would deadlock.
    PrefsState& state = State();
    std::lock_guard lock(state.mutex);
    return action(Current(state));
}

}  // namespace

bool Prefs::Open(const std::filesystem::path& path) {
    // Built before the lock is taken, so other threads keep using the previous store while the
    // file opens.
    auto store = std::make_unique<PreferenceStore>(path);
    const bool persistent = store->IsPersistent();
    PrefsState& state = State();
    std::lock_guard lock(state.mutex);
    state.store = std::move(store);
    state.unopened.reset();
    // Arms the warning again, so use after a later Close is reported too.
    state.warned = false;
    return persistent;
}

void Prefs::Close() {
    PrefsState& state = State();
    std::lock_guard lock(state.mutex);
    state.store.reset();
}

bool Prefs::IsOpen() {
    PrefsState& state = State();
    std::lock_guard lock(state.mutex);
    return state.store != nullptr;
}

bool Prefs::HasKey(std::string_view key) {
    return WithStore([&](PreferenceStore& store) { return store.HasKey(key); });
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    return WithStore([&](PreferenceStore& store) { return store.GetString(key, defaultValue); });
}

bool Prefs::SetString(std::string_view key, std::string_view value) {
    return WithStore([&](PreferenceStore& store) { return store.SetString(key, value); });
}

bool Prefs::DeleteKey(std::string_view key) {
    return WithStore([&](PreferenceStore& store) { return store.DeleteKey(key); });
}

bool Prefs::DeleteAll() {
    return WithStore([&](PreferenceStore& store) { return store.DeleteAll(); });
}

bool Prefs::Save() {
    return WithStore([&](PreferenceStore& store) { return store.Save(); });
}

std::optional<std::string> Prefs::KeepAside(std::string_view key, std::string_view value) {
    // The search and the write share one locked call, so no other Prefs caller can take the free
    // name in between.
    return WithStore([&](PreferenceStore& store) -> std::optional<std::string> {
        const std::string base = std::string(key) + ".corrupt";
        for (int n = 0;; ++n) {
            const std::string aside = n == 0 ? base : base + "." + std::to_string(n);
            if (!store.HasKey(aside)) {
                if (!store.SetString(aside, value)) return std::nullopt;
                return aside;
            }
            // Reached when the name is taken: equal text is reused, different text moves on to the
            // next number. If "save.corrupt" holds other text and "save.corrupt.1" is free, n = 0
            // fails here and n = 1 stores the value.
            if (store.GetString(aside) == value) return aside;
        }
    });
}

}  // namespace Velm
