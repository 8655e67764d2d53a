/*
 * Resolves the libnotify and GLib functions at run time into one table shared by the whole
 * process. Get() has Load() do the work and hands out either the complete table or null, so a
 * caller checks one pointer rather than each entry.
 */
#include "engine/platform/NotifyLibrary.h"

#include "engine/core/Log.h"
#include "engine/core/SharedLibrary.h"

namespace Velm {

namespace {

const NotifyLibrary* Load() {
    // Static, because the addresses bound below stay in use after this function returns.
    static SharedLibrary lib(QUILLMOOR_NOTIFY_SONAME);
    if (!lib.Open()) {
        Log::Warning(lib.Error() + "; reminders are not shown on the desktop");
        return nullptr;
    }
    static NotifyLibrary api{};
    // The chain stops at the first name not found, leaving later entries null, so a partly filled
    // table is never handed out. A function added to the struct needs its own Bind here, or its
    // pointer stays null.
    if (!(lib.Bind(api.g_filename_to_uri, "g_filename_to_uri") && lib.Bind(api.g_free, "g_free") &&
          lib.Bind(api.g_main_context_new, "g_main_context_new") &&
          lib.Bind(api.g_main_context_push_thread_default, "g_main_context_push_thread_default") &&
          lib.Bind(api.g_main_context_pop_thread_default, "g_main_context_pop_thread_default") &&
          lib.Bind(api.g_main_context_unref, "g_main_context_unref") &&
          lib.Bind(api.g_main_context_iteration, "g_main_context_iteration") &&
          lib.Bind(api.g_object_unref, "g_object_unref") &&
          lib.Bind(api.g_variant_new_string, "g_variant_new_string") && lib.Bind(api.g_error_free, "g_error_free") &&
          lib.Bind(api.g_bus_get_sync, "g_bus_get_sync") &&
          lib.Bind(api.g_dbus_connection_set_exit_on_close, "g_dbus_connection_set_exit_on_close") &&
          lib.Bind(api.notify_is_initted, "notify_is_initted") && lib.Bind(api.notify_init, "notify_init") &&
          lib.Bind(api.notify_uninit, "notify_uninit") &&
          lib.Bind(api.notify_notification_new, "notify_notification_new") &&
          lib.Bind(api.notify_notification_set_urgency, "notify_notification_set_urgency") &&
          lib.Bind(api.notify_notification_set_hint, "notify_notification_set_hint") &&
          lib.Bind(api.notify_notification_show, "notify_notification_show") &&
          lib.Bind(api.notify_notification_close, "notify_notification_close"))) {
        Log::Warning(lib.Name() + " lacks a function reminders need; they are not shown on the desktop");
        return nullptr;
    }
    return &api;
}

}  // namespace

const NotifyLibrary* NotifyLibrary::Get() {
    // The initialiser runs once, even if threads arrive together. A null result is kept too: a
    // failed load is not retried in this run.
    static const NotifyLibrary* api = Load();
    return api;
}

}  // namespace Velm
