/*
 * Keeps reminders in a JSON file and shows them from a worker thread when they fall due. The
 * public calls and the worker share one State behind its mutex: calls change it, store the lists,
 * raise `changes` and wake the worker. The worker takes out what is due, stores what remains,
 * shows the due ones with the mutex released, and sleeps until the next reminder or change. Open
 * loads the file before starting the worker; Close joins the worker and forgets the memory copy,
 * so a later Load reads the file again.
 */
#include "engine/platform/LocalNotifications.h"


#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Json.h"
#include "engine/platform/NotifyLibrary.h"

namespace Velm {

namespace {

// The longest the worker sleeps before it looks at the wall clock again, so that a clock set
// forward shows a reminder at most this late.
constexpr auto kLongestSleep = std::chrono::seconds(60);

// Wall-clock time, the scale of fireUnixSeconds; the worker's sleep is measured on the steady
// clock instead, which is why it is kept short.
std::int64_t NowSeconds() { return DateTime::UtcNow().UnixSeconds(); }

// A picture resource as the notification service takes it: a file URI when the resource root has
// it as a PNG, else the name, which the service looks up in the icon theme.
std::string IconFor(const NotifyLibrary& lib, const std::filesystem::path& resourceRoot, const std::string& name) {
    // An empty name gives an empty result, which Show turns into no icon or no image hint.
    if (name.empty()) return {};
    std::error_code ec;
    const std::filesystem::path file = resourceRoot / (name + ".png");
    if (!resourceRoot.empty() && std::filesystem::is_regular_file(file, ec)) {
        // g_filename_to_uri accepts absolute paths only. Should it still return null, the plain
        // name is used.
        const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
        if (gchar* uri = lib.g_filename_to_uri(absolute.c_str(), nullptr, nullptr)) {
            std::string out = uri;
            // GLib allocated the string, so it goes back through g_free once copied.
            lib.g_free(uri);
            return out;
        }
    }
    return name;
}

// The desktop's side; lives on the worker thread only.
class DesktopService {
public:
    DesktopService(const NotifyLibrary& lib, std::string appName, std::filesystem::path resourceRoot)
        : lib_(lib), appName_(std::move(appName)), resourceRoot_(std::move(resourceRoot)) {
        // Replies and signals of the notification service land here, not in a context that
        // another part of the process may own.
        context_ = lib_.g_main_context_new();
        // Push and pop must happen on the same thread; Work both creates and destroys this object.
        lib_.g_main_context_push_thread_default(context_);
    }
    // The order matters: notifications go first, then libnotify is shut down, then what that left
    // in the context is run. The context is popped and released last, since the steps before still
    // use it.
    ~DesktopService() {
        for (NotifyNotification* n : closable_) lib_.g_object_unref(n);
        for (NotifyNotification* n : kept_) lib_.g_object_unref(n);
        if (lib_.notify_is_initted()) lib_.notify_uninit();
        Drain();
        if (bus_) lib_.g_object_unref(bus_);
        lib_.g_main_context_pop_thread_default(context_);
        lib_.g_main_context_unref(context_);
    }
    DesktopService(const DesktopService&) = delete;
    DesktopService& operator=(const DesktopService&) = delete;

    void Show(const LocalNotification& n, int importance, bool closable) {
        // Comes before libnotify starts, so that exit-on-close is already off on the shared bus
        // connection libnotify will use.
        if (!Connect(n.title)) return;
        if (!lib_.notify_is_initted() && !lib_.notify_init(appName_.c_str())) {
            Log::Warning("The desktop notifications cannot start: the reminder \"" + n.title + "\" is not shown");
            return;
        }
        const std::string icon = IconFor(lib_, resourceRoot_, n.smallIcon);
        NotifyNotification* note = lib_.notify_notification_new(n.title.c_str(), n.text.c_str(), icon.empty() ? nullptr : icon.c_str());
        // Importance 1 or 2 gives low urgency; 3, the value for an unknown channel, gives normal.
        lib_.notify_notification_set_urgency(note, importance <= 2 ? NOTIFY_URGENCY_LOW : NOTIFY_URGENCY_NORMAL);
        const std::string image = IconFor(lib_, resourceRoot_, n.largeIcon);
        // The new variant has a floating reference that the hint takes over, so it is not released
        // here.
        if (!image.empty()) lib_.notify_notification_set_hint(note, "image-path", lib_.g_variant_new_string(image.c_str()));
        GError* error = nullptr;
        const bool shown = lib_.notify_notification_show(note, &error);
        Drain();
        if (!shown) {
            // `error` can be null even on failure, hence the fallback text.
            Log::Warning("The reminder \"" + n.title + "\" cannot be shown: " + (error ? error->message : "no notification service"));
            if (error) lib_.g_error_free(error);
            lib_.g_object_unref(note);
            return;
        }
        Log::Info("Reminder shown: \"" + n.title + "\"");
        (closable ? closable_ : kept_).push_back(note);
    }

    // Touches only closable_. Reminders that fell due while the app was closed stay on the
    // desktop, as the player may not have seen them yet.
    void CloseShown() {
        for (NotifyNotification* note : closable_) {
            // Already gone when the player dismissed it or it timed out; nothing to report.
            GError* error = nullptr;
            if (!lib_.notify_notification_close(note, &error) && error) lib_.g_error_free(error);
            lib_.g_object_unref(note);
        }
        // The references were just dropped; clearing keeps the destructor from dropping them a
        // second time.
        closable_.clear();
        Drain();
    }

private:
    // The session bus, held for the life of the service: a bus that goes away (the desktop
    // session restarts) must not end the game, which is what the shared connection does by default.
    bool Connect(const std::string& title) {
        // After a failure bus_ stays null, so the next reminder tries the bus again.
        if (bus_) return true;
        GError* error = nullptr;
        bus_ = lib_.g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!bus_) {
            Log::Warning("No desktop session bus: the reminder \"" + title + "\" is not shown (" +
                         (error ? error->message : "unknown error") + ")");
            if (error) lib_.g_error_free(error);
            return false;
        }
        lib_.g_dbus_connection_set_exit_on_close(bus_, FALSE);
        return true;
    }

    // No main loop runs this context, so replies and signals wait in it until this call. FALSE
    // makes it return once nothing is pending instead of blocking.
    void Drain() {
        while (lib_.g_main_context_iteration(context_, FALSE)) {
        }
    }

    const NotifyLibrary& lib_;
    std::string appName_;
    std::filesystem::path resourceRoot_;
    GMainContext* context_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    std::vector<NotifyNotification*> closable_;  // shown while the app ran
    std::vector<NotifyNotification*> kept_;      // fell due while it was closed
};

// The mutex guards these fields, except that Close joins `worker` without it.
struct State {
    std::mutex mutex;
    std::condition_variable wake;
    bool loaded = false;
    std::filesystem::path file;
    std::filesystem::path resourceRoot;
    std::vector<LocalNotification> scheduled;  // still to come
    std::vector<LocalNotification> missed;     // fell due while the app was closed, not shown yet
    std::vector<NotificationChannel> channels;
    // Set by CancelAll and taken by the worker, which alone may touch the desktop objects.
    bool closeShown = false;
    // Raised by Schedule and CancelAll; a value other than the one the worker last saw means its
    // sleep time may be stale.
    std::uint64_t changes = 0;
    bool stop = false;
    bool open = false;
    std::thread worker;
};

State& S() {
    static State state;
    return state;
}

// The keys must match those FromJson reads, or stored reminders are lost at the next load.
Json ToJson(const LocalNotification& n) {
    return Json{{"channel", n.channel}, {"title", n.title},         {"text", n.text},
                {"smallIcon", n.smallIcon}, {"largeIcon", n.largeIcon}, {"fireUnixSeconds", n.fireUnixSeconds}};
}

// The fire time must be an integer, and title and text must not both be empty; any other missing
// or mistyped field just becomes empty.
std::optional<LocalNotification> FromJson(const Json& item) {
    if (!item.is_object()) return std::nullopt;
    const auto fire = item.find("fireUnixSeconds");
    if (fire == item.end() || !fire->is_number_integer()) return std::nullopt;
    const auto text = [&item](const char* name) {
        const auto it = item.find(name);
        return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    LocalNotification n{text("channel"), text("title"), text("text"), text("smallIcon"), text("largeIcon"), fire->get<std::int64_t>()};
    if (n.title.empty() && n.text.empty()) return std::nullopt;
    return n;
}

// Callers hold the mutex.
bool Store(State& s) {
    // Both lists go into one array, as Load separates them again by time. Missed ones are included
    // so that a store made before they are shown does not lose them.
    Json list = Json::array();
    for (const auto& n : s.missed) list.push_back(ToJson(n));
    for (const auto& n : s.scheduled) list.push_back(ToJson(n));
    return AtomicFile::Write(s.file, DumpJson(Json{{"scheduled", list}}, 2));
}

void Load(State& s) {
    if (s.loaded) return;
    // Set before reading, so a file that cannot be read is reported once and not tried again until
    // Close resets the flag.
    s.loaded = true;
    s.file = Application::PersistentDataPath() / LocalNotifications::kFileName;
    s.resourceRoot = Application::ResourceRoot();
    s.scheduled.clear();
    s.missed.clear();
    const auto readable = [](std::string_view bytes) { return ParseJsonObject(bytes).has_value(); };
    const auto contents = AtomicFile::Read(s.file, AtomicFile::Fallback::ToBackup, readable);
    if (!contents) {
        // A file that does not exist is the normal first run and gets no warning.
        std::error_code ec;
        if (std::filesystem::exists(s.file, ec))
            Log::Warning("The stored reminders cannot be read (" + s.file.string() + "); none are kept");
        return;
    }
    const std::optional<Json> doc = ParseJsonObject(contents->bytes);
    // Points into `doc`, which must outlive the loop below. The contains test is needed because a
    // const lookup with [] requires the key to exist.
    const Json* list = doc && doc->contains("scheduled") ? &(*doc)["scheduled"] : nullptr;
    if (!list || !list->is_array()) {
        Log::Warning("The stored reminders have no list (" + s.file.string() + "); none are kept");
        return;
    }
    // One reading of the clock splits the whole list. With now at 1000, a reminder for 1000 is
    // missed and one for 1001 is still scheduled.
    const std::int64_t now = NowSeconds();
    int dropped = 0;
    for (const auto& item : *list) {
        auto n = FromJson(item);
        if (!n) {
            // One bad entry costs only itself; the rest of the list is kept.
            ++dropped;
            continue;
        }
        (n->fireUnixSeconds <= now ? s.missed : s.scheduled).push_back(std::move(*n));
    }
    if (dropped > 0) Log::Warning(std::to_string(dropped) + " stored reminder(s) cannot be read and are dropped");
}

int ImportanceOf(const State& s, const std::string& channel) {
    for (const auto& c : s.channels)
        if (c.id == channel) return c.importance;
    // A reminder may name a channel that was not registered in this run; it is then shown with
    // normal urgency.
    return 3;
}

void Work(std::string appName, LocalNotifications::Delivery delivery, std::filesystem::path resourceRoot) {
    State& s = S();
    // Stays null for a headless run or when the library cannot be had; due reminders are then only
    // logged. Being declared before `lock`, it is destroyed after the mutex is released, so
    // closing down the desktop side holds up no caller.
    std::unique_ptr<DesktopService> desktop;
    if (delivery == LocalNotifications::Delivery::Desktop)
        if (const NotifyLibrary* lib = NotifyLibrary::Get())
            desktop = std::make_unique<DesktopService>(*lib, appName, resourceRoot);
    struct Due {
        LocalNotification notification;
        int importance;
        bool closable;
    };
    std::unique_lock lock(s.mutex);
    while (!s.stop) {
        const std::int64_t now = NowSeconds();
        std::vector<Due> due;
        for (auto& n : s.missed) {
            // Looked up before the move below, which may leave the channel name empty.
            const int importance = ImportanceOf(s, n.channel);
            due.push_back({std::move(n), importance, false});
        }
        s.missed.clear();
        // Moves reminders still to come to the front and keeps the order within both groups. With
        // now at 100, the times 90, 150, 100 become 150, then 90 and 100 as due.
        const auto come = std::stable_partition(s.scheduled.begin(), s.scheduled.end(),
                                                [now](const LocalNotification& n) { return n.fireUnixSeconds > now; });
        for (auto it = come; it != s.scheduled.end(); ++it) {
            const int importance = ImportanceOf(s, it->channel);
            due.push_back({std::move(*it), importance, true});
        }
        s.scheduled.erase(come, s.scheduled.end());
        // Forgotten before they are shown: a crash while showing shows none twice.
        if (!due.empty()) Store(s);
        // Taken and reset under the mutex, so a CancelAll arriving while reminders are shown sets
        // it anew. The next round then also closes a reminder that was already on its way.
        const bool close = std::exchange(s.closeShown, false);
        // Noted before unlocking: a change made during the showing differs from it and ends the
        // wait below at once.
        const std::uint64_t seen = s.changes;

        // Calls to the desktop can take time, and the game's own calls would wait for the mutex
        // meanwhile.
        lock.unlock();
        // Closing comes first, so it cannot remove the reminders shown in this same round.
        if (close && desktop) desktop->CloseShown();
        for (const Due& d : due) {
            if (desktop)
                desktop->Show(d.notification, d.importance, d.closable);
            else
                Log::Info("Reminder due (not shown in a headless run): \"" + d.notification.title + "\"");
        }
        lock.lock();

        // Worked out after relocking, since the list may have changed meanwhile. The maximum
        // stands for "none scheduled".
        std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
        for (const auto& n : s.scheduled) earliest = std::min(earliest, n.fireUnixSeconds);
        // The sleep is the shorter of the limit and the time to the next reminder, plus a
        // millisecond: 25 s ahead sleeps 25.001 s, 300 s ahead sleeps 60 s.
        auto sleep = std::chrono::duration_cast<std::chrono::steady_clock::duration>(kLongestSleep);
        if (earliest != std::numeric_limits<std::int64_t>::max())
            sleep = std::min(sleep, std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::seconds(std::max<std::int64_t>(0, earliest - NowSeconds())) +
                                        std::chrono::milliseconds(1)));
        s.wake.wait_for(lock, sleep, [&s, seen] { return s.stop || s.closeShown || !s.missed.empty() || s.changes != seen; });
    }
}

}  // namespace

void LocalNotifications::Open(const std::string& appName, Delivery delivery) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Assigning a new thread over one still running would terminate the program.
    if (s.open) {
        Log::Warning("Local notifications are open already");
        return;
    }
    // Must come before the thread starts: it fills resourceRoot and sorts out the missed reminders
    // for the worker's first round.
    Load(s);
    s.open = true;
    s.stop = false;
    s.worker = std::thread(Work, appName, delivery, s.resourceRoot);
}

void LocalNotifications::Close() {
    State& s = S();
    {
        // Set under the mutex so that the worker cannot miss it between testing its condition and
        // falling asleep.
        std::lock_guard lock(s.mutex);
        s.stop = true;
    }
    s.wake.notify_all();
    // Joined without the mutex, which the worker needs in order to leave its wait. The test lets
    // Close run without an Open.
    if (s.worker.joinable()) s.worker.join();
    std::lock_guard lock(s.mutex);
    s.open = false;
    s.stop = false;
    // Only memory is cleared; the file keeps the reminders for the next Load. Channels are not
    // stored and must be registered again.
    s.loaded = false;
    s.closeShown = false;
    s.scheduled.clear();
    s.missed.clear();
    s.channels.clear();
}

bool LocalNotifications::IsOpen() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.open;
}

void LocalNotifications::RegisterChannel(const NotificationChannel& channel) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // A known id is replaced in place, so its new importance applies to reminders that fall due
    // from then on.
    const auto it = std::find_if(s.channels.begin(), s.channels.end(), [&](const NotificationChannel& c) { return c.id == channel.id; });
    if (it != s.channels.end())
        *it = channel;
    else
        s.channels.push_back(channel);
}

std::vector<NotificationChannel> LocalNotifications::Channels() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.channels;
}

bool LocalNotifications::Schedule(const LocalNotification& notification) {
    State& s = S();
    bool stored;
    {
        std::lock_guard lock(s.mutex);
        Load(s);
        s.scheduled.push_back(notification);
        stored = Store(s);
        // The mutex is still held, so the last element is the one just added; memory and file stay
        // in step.
        if (!stored) s.scheduled.pop_back();
        ++s.changes;
    }
    // Notified after unlocking, so the worker does not wake only to wait for the mutex.
    s.wake.notify_all();
    if (!stored) Log::Warning("The reminder \"" + notification.title + "\" cannot be kept and is not scheduled");
    return stored;
}

void LocalNotifications::CancelAll() {
    State& s = S();
    {
        std::lock_guard lock(s.mutex);
        Load(s);
        // Without a worker nobody would take the request, and nothing is on screen to close.
        if (s.open) s.closeShown = true;
        // Missed reminders are left in place and written back with the emptied list.
        if (!s.scheduled.empty()) {
            s.scheduled.clear();
            Store(s);
        }
        ++s.changes;
    }
    s.wake.notify_all();
}

std::vector<LocalNotification> LocalNotifications::Scheduled() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    Load(s);
    // A copy, without the missed ones; a reminder just due may still be in it until the worker's
    // next round.
    return s.scheduled;
}

std::filesystem::path LocalNotifications::FilePath() { return Application::PersistentDataPath() / kFileName; }

}  // namespace Velm
