/*
 * Tests reminders at two levels: what the file keeps from one Close() to the next use, and what
 * reaches a real notification daemon over D-Bus. The fixture gives each test a fresh data folder
 * and closes the shared LocalNotifications state before and after it. The desktop test builds a
 * private session in order of dependence: the bus comes before the monitor and the daemon, and the
 * daemon also needs the X display. Results come from elsewhere and later, so they are polled for
 * with time limits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/LocalNotifications.h"
#include "support/ChildProcess.h"
#include "support/EnvironmentValue.h"
#include "support/TempFolder.h"

using Velm::LocalNotification;
using Velm::LocalNotifications;
using namespace std::chrono_literals;

namespace {

std::int64_t Now() { return Velm::DateTime::UtcNow().UnixSeconds(); }

// The text differs from the title by its suffix, so a search for string "Soon" with both quotes
// finds the title in the monitor's output and not "Soon text".
LocalNotification Reminder(const std::string& title, std::int64_t fire) { return {"daily", title, title + " text", "icon", "icon", fire}; }

// Counts matches that do not overlap, since each search resumes behind the last match: "aa" in
// "aaa" gives 1. The part must not be empty, or the position would never advance.
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// A desktop session of its own: a virtual X server, a private D-Bus session bus, the dunst
// notification daemon on both, and dbus-monitor watching what is said to the daemon. The test
// process talks to this bus for as long as the session lives.
class DesktopSession {
public:
    // Returns early when a part of the session does not come up, which leaves ready_ false for the
    // test to assert on.
    DesktopSession() {
        std::ofstream(dir_ / "bus.conf") << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=)" << (dir_ / "bus").string() << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
        // Shown until closed, so that what the daemon holds does not depend on the test's speed.
        std::filesystem::create_directories(dir_ / "dunst");
        std::ofstream(dir_ / "dunst" / "dunstrc") << "[urgency_low]\n    timeout = 0\n[urgency_normal]\n    timeout = 0\n";

        // With -displayfd 1 the server picks a free display itself and writes its number to
        // standard output, where DisplayNumber() reads it; a fixed number could clash with a
        // running server.
        xvfb_ = std::make_unique<VelmTest::ChildProcess>(
            std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
        bus_ = std::make_unique<VelmTest::ChildProcess>(std::vector<std::string>{
            "dbus-daemon", "--config-file=" + (dir_ / "bus.conf").string(), "--nofork", "--print-address=1"});
        if (!bus_->WaitForOutput([](const std::string& out) { return out.find("guid=") != std::string::npos; }, 10s)) return;
        const std::string out = bus_->Output();
        address_ = out.substr(out.find("unix:"), out.find('\n', out.find("unix:")) - out.find("unix:"));
        display_ = DisplayNumber();
        if (display_.empty()) return;

        monitor_ = std::make_unique<VelmTest::ChildProcess>(
            std::vector<std::string>{"dbus-monitor", "--address", address_, "interface='org.freedesktop.Notifications'"});
        // The bus takes a connection's names away when it becomes a monitor, so NameLost marks the
        // point from which traffic is recorded. Waiting for it before the daemon starts keeps the
        // first messages from being missed.
        if (!monitor_->WaitForOutput([](const std::string& o) { return o.find("NameLost") != std::string::npos; }, 10s)) return;
        dunst_ = std::make_unique<VelmTest::ChildProcess>(std::vector<std::string>{
            "env", "DISPLAY=" + display_, "DBUS_SESSION_BUS_ADDRESS=" + address_, "XDG_CONFIG_HOME=" + dir_.Path().string(), "dunst"});
        // dunst can be reached once it owns org.freedesktop.Notifications. The loop sleeps at most
        // 100 times 50 ms, 5 s in all, and the check after it tells success from running out of
        // tries.
        for (int i = 0; i < 100 && !DaemonOwnsItsName(); ++i) std::this_thread::sleep_for(50ms);
        if (!DaemonOwnsItsName()) return;
        busAddress_.emplace("DBUS_SESSION_BUS_ADDRESS", address_.c_str());
        ready_ = true;
    }

    bool Ready() const { return ready_; }
    // monitor_ is null when the constructor gave up before starting it, and the test's failure
    // message calls this in just that case.
    std::string Monitored() const { return monitor_ ? monitor_->Output() : ""; }
    bool WaitForMonitored(const std::string& part, std::size_t times = 1, std::chrono::milliseconds limit = 10s) {
        return monitor_ && monitor_->WaitForOutput([&](const std::string& o) { return Occurrences(o, part) >= times; }, limit);
    }
    // Waits until the daemon has this many notifications on screen; true when it had.
    bool WaitForDisplayed(int count) {
        // Up to 100 tries with 20 ms between them, so about 2 s or more. A failed query gives -1,
        // which matches no real count and is simply tried again.
        for (int i = 0; i < 100; ++i) {
            if (Displayed() == count) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // How many notifications the daemon has on screen.
    int Displayed() {
        std::string out;
        if (VelmTest::ChildProcess::Run({"env", "DBUS_SESSION_BUS_ADDRESS=" + address_, "dunstctl", "count", "displayed"}, &out) != 0)
            return -1;
        return std::atoi(out.c_str());
    }

private:
    std::string DisplayNumber() {
        for (int i = 0; i < 100; ++i) {
            // Complete lines only: the number is written whole, then its line feed.
            const std::string out = xvfb_->Output();
            // Drops what follows the last line feed: "99\n1" leaves "99\n" and gives ":99", while
            // "9" alone leaves nothing and is polled again.
            std::istringstream lines(out.substr(0, out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1));
            for (std::string line; std::getline(lines, line);)
                if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return ":" + line;
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }
    bool DaemonOwnsItsName() {
        std::string out;
        VelmTest::ChildProcess::Run({"dbus-send", "--bus=" + address_, "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.Notifications"},
                                    &out);
        return out.find("boolean true") != std::string::npos;
    }

    // Members are destroyed in reverse order: first the environment value, then the daemon,
    // monitor, bus and X server, and last the folder that holds the bus socket and the
    // configuration.
    VelmTest::TempFolder dir_;
    std::unique_ptr<VelmTest::ChildProcess> xvfb_, bus_, monitor_, dunst_;
    std::string address_, display_;
    bool ready_ = false;
    std::optional<VelmTest::EnvironmentValue> busAddress_;
};

class LocalNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reminders are static state, so what an earlier test left open is closed before the
        // path changes.
        LocalNotifications::Close();
        Velm::Application::SetPersistentDataPath(data_.Path());
    }
    void TearDown() override { LocalNotifications::Close(); }

    VelmTest::TempFolder data_;
};

// What the next run finds: the reminders still to come, in order; a damaged file or entry is
// dropped with a warning, and scheduling works again after it.
TEST_F(LocalNotificationsTest, RemindersAreKeptInTheDataFolderAndDamagedOnesAreDropped) {
    ASSERT_TRUE(LocalNotifications::Schedule(Reminder("first", Now() + 3600)));
    ASSERT_TRUE(LocalNotifications::Schedule(Reminder("second", Now() + 60)));
    // After Close() the list has to come from the file, as in a new run. "first" is due later than
    // "second" yet stays in front: the order is that of scheduling.
    LocalNotifications::Close();
    auto kept = LocalNotifications::Scheduled();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].title, "first");
    EXPECT_EQ(kept[1].title, "second");
    EXPECT_EQ(kept[1].text, "second text");
    EXPECT_EQ(kept[1].largeIcon, "icon");
    LocalNotifications::CancelAll();
    LocalNotifications::Close();
    EXPECT_TRUE(LocalNotifications::Scheduled().empty());

    const std::string later = std::to_string(Now() + 600);
    // readable is the number of entries that survive. In the last case it is 1 of 4: one has no
    // time, one is a bare number and one has its time as text.
    const struct {
        const char* what;
        std::string bytes;
        std::size_t readable;
    } cases[] = {
        {"not JSON", "{\"scheduled\": [", 0},
        {"no list", R"({"scheduled": 3})", 0},
        {"a bad entry among good ones",
         R"({"scheduled": [{"title": "ok", "fireUnixSeconds": )" + later + R"(}, {"title": "no time"}, 7, {"title": "x", "fireUnixSeconds": "soon"}]})", 1},
    };
    for (const auto& c : cases) {
        LocalNotifications::Close();
        std::filesystem::remove(LocalNotifications::FilePath().string() + ".bak");
        ASSERT_TRUE(Velm::FileSystem::WriteFile(LocalNotifications::FilePath(), c.bytes)) << c.what;
        Velm::LogCapture log;
        EXPECT_EQ(LocalNotifications::Scheduled().size(), c.readable) << c.what;
        EXPECT_TRUE(log.Contains(Velm::LogLevel::Warning, "reminder")) << c.what;
        ASSERT_TRUE(LocalNotifications::Schedule(Reminder("after", Now() + 60))) << c.what;
        LocalNotifications::Close();
        EXPECT_EQ(LocalNotifications::Scheduled().size(), c.readable + 1) << c.what;
    }
}

// Through a real notification daemon: a reminder that fell due while the app was closed is shown
// as delivery opens, one that falls due while it runs at its time, and cancelling closes only the
// latter.
TEST_F(LocalNotificationsTest, DueRemindersAreShownByTheDesktopsNotificationDaemon) {
    DesktopSession desktop;
    ASSERT_TRUE(desktop.Ready()) << desktop.Monitored();
    ASSERT_TRUE(LocalNotifications::Schedule(Reminder("Missed while closed", Now() - 120)));
    ASSERT_TRUE(LocalNotifications::Schedule(Reminder("Much later", Now() + 7200)));
    LocalNotifications::Close();

    LocalNotifications::Open("Quillmoor", LocalNotifications::Delivery::Desktop);
    ASSERT_TRUE(desktop.WaitForMonitored("string \"Missed while closed\"")) << desktop.Monitored();
    EXPECT_TRUE(desktop.WaitForDisplayed(1));
    EXPECT_NE(desktop.Monitored().find("string \"Quillmoor\""), std::string::npos) << "the sender's name";
    EXPECT_NE(desktop.Monitored().find("icon.png"), std::string::npos) << "the app's icon";
    // The missed reminder left the list when it was shown; "Much later" is the one that remains.
    ASSERT_EQ(LocalNotifications::Scheduled().size(), 1u);

    ASSERT_TRUE(LocalNotifications::Schedule(Reminder("Soon", Now() + 1)));
    ASSERT_TRUE(desktop.WaitForMonitored("string \"Soon\"")) << desktop.Monitored();
    EXPECT_TRUE(desktop.WaitForDisplayed(2));
    EXPECT_EQ(Occurrences(desktop.Monitored(), "string \"Much later\""), 0u);

    LocalNotifications::CancelAll();
    ASSERT_TRUE(desktop.WaitForMonitored("member=CloseNotification")) << desktop.Monitored();
    EXPECT_TRUE(desktop.WaitForDisplayed(1)) << "the reminder of the closed app stays";
    EXPECT_TRUE(LocalNotifications::Scheduled().empty());
    // Closes while the session still exists: desktop is destroyed at the end of this body, before
    // TearDown() runs.
    LocalNotifications::Close();
    EXPECT_TRUE(LocalNotifications::Scheduled().empty());
}

// Without a session bus a due reminder is reported and dropped; the app goes on.
TEST_F(LocalNotificationsTest, WithoutANotificationServiceADueReminderIsLoggedAndDropped) {
    // A path without a socket makes the connection fail, whereas D-Bus clients may fall back to
    // another bus when the variable is unset.
    const VelmTest::EnvironmentValue bus("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (data_ / "no-bus").string()).c_str());
    Velm::LogCapture log;
    LocalNotifications::Open("Quillmoor", LocalNotifications::Delivery::Desktop);
    ASSERT_TRUE(LocalNotifications::Schedule(Reminder("Nobody listens", Now())));
    // Delivery need not have happened when Schedule() returns, so the log is polled for about 2 s.
    for (int i = 0; i < 200 && !log.Contains(Velm::LogLevel::Warning, "Nobody listens"); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Warning, "\"Nobody listens\" is not shown"));
    EXPECT_TRUE(LocalNotifications::Scheduled().empty());
    LocalNotifications::Close();
    EXPECT_TRUE(LocalNotifications::Scheduled().empty());
}

}  // namespace
