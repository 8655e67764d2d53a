#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Velm {

// A reminder for the player, shown by the system at its time.
struct LocalNotification {
    std::string channel;
    std::string title;
    std::string text;
    // Resource names (without extension) of the pictures shown with it.
    std::string smallIcon;
    std::string largeIcon;
    // An absolute instant: a change of the zone's offset (daylight saving) moves nothing.
    std::int64_t fireUnixSeconds = 0;
};

// A kind of reminder the app sends. Importance as on phones: 1 minimum to 4 high, 3 default.
struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;
};

// The system's local notifications on the desktop. Scheduled reminders are kept in
// "notifications.json" in the data folder, so that they outlive the run. Once delivery is open, a
// worker thread shows each one when its time comes through the desktop's notification service
// (freedesktop notifications over D-Bus), and those that fell due while the app was closed as
// the app opens. The frame loop does nothing for it, and a slow or missing notification service
// never holds up a frame.
//
// Reminders shown while the app runs are closed again by CancelAll; those of a closed app are left
// for the player to dismiss. Main-thread calls; the worker only shows and closes.
class LocalNotifications {
public:
    enum class Delivery {
        Desktop,  // the desktop's notification service
        LogOnly,  // a log line each (headless runs: tests, bots, screenshots)
    };

    static constexpr const char* kFileName = "notifications.json";

    // Starts delivery for the current data folder; `appName` is the sender the desktop shows.
    static void Open(const std::string& appName, Delivery delivery);
    // Stops delivery and forgets what was read; reminders still to come stay in the file.
    static void Close();
    static bool IsOpen();

    static void RegisterChannel(const NotificationChannel& channel);
    static std::vector<NotificationChannel> Channels();

    // Keeps a reminder until its time. False (logged) when it could not be stored.
    static bool Schedule(const LocalNotification& notification);
    // Drops every reminder still to come and closes those shown in this run.
    static void CancelAll();
    // The reminders still to come, in the order they were scheduled.
    static std::vector<LocalNotification> Scheduled();

    static std::filesystem::path FilePath();
};

}  // namespace Velm
