#pragma once

#include <libnotify/notify.h>

namespace Velm {

// The functions of libnotify (and of the GLib libraries it brings) that desktop reminders call,
// from the library opened at run time by the reminders' own thread (see SharedLibrary).
struct NotifyLibrary {
    decltype(&::g_filename_to_uri) g_filename_to_uri;
    decltype(&::g_free) g_free;
    decltype(&::g_main_context_new) g_main_context_new;
    decltype(&::g_main_context_push_thread_default) g_main_context_push_thread_default;
    decltype(&::g_main_context_pop_thread_default) g_main_context_pop_thread_default;
    decltype(&::g_main_context_unref) g_main_context_unref;
    decltype(&::g_main_context_iteration) g_main_context_iteration;
    decltype(&::g_object_unref) g_object_unref;
    decltype(&::g_variant_new_string) g_variant_new_string;
    decltype(&::g_error_free) g_error_free;
    decltype(&::g_bus_get_sync) g_bus_get_sync;
    decltype(&::g_dbus_connection_set_exit_on_close) g_dbus_connection_set_exit_on_close;
    decltype(&::notify_is_initted) notify_is_initted;
    decltype(&::notify_init) notify_init;
    decltype(&::notify_uninit) notify_uninit;
    decltype(&::notify_notification_new) notify_notification_new;
    decltype(&::notify_notification_set_urgency) notify_notification_set_urgency;
    decltype(&::notify_notification_set_hint) notify_notification_set_hint;
    decltype(&::notify_notification_show) notify_notification_show;
    decltype(&::notify_notification_close) notify_notification_close;

    // The functions, opening libnotify first if needed; null when it cannot be opened, which is
    // logged once.
    static const NotifyLibrary* Get();
};

}  // namespace Velm
