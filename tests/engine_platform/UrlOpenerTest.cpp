// Links go to the real xdg-open, which hands them to the browser named by $BROWSER: here a
// script that writes down the arguments it was given.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "engine/platform/FileSystem.h"
#include "engine/platform/UrlOpener.h"
#include "support/EnvironmentValue.h"
#include "support/TempFolder.h"

namespace {

using VelmTest::EnvironmentValue;

TEST(UrlOpener, TheLinkReachesTheBrowserAsOneArgumentAndNothingOfItRuns) {
    VelmTest::TempFolder dir;
    const auto browser = dir / "browser";
    const auto seen = dir / "seen";
    std::ofstream(browser) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" << (dir / "seen.tmp").string()
                           << "'\nmv '" << (dir / "seen.tmp").string() << "' '" << seen.string() << "'\n";
    ::chmod(browser.c_str(), 0755);
    // No desktop session: xdg-open takes the browser from $BROWSER.
    EnvironmentValue b("BROWSER", browser.c_str()), d("DISPLAY", nullptr), w("WAYLAND_DISPLAY", nullptr), x("XDG_CURRENT_DESKTOP", nullptr),
        s("DESKTOP_SESSION", nullptr), k("KDE_FULL_SESSION", nullptr), g("GNOME_DESKTOP_SESSION_ID", nullptr);

    const std::string link = "https://example.org/app?id=1&x=$(touch " + (dir / "ran").string() + ");y=`touch " +
                             (dir / "ran").string() + "`|z'q\"";
    ASSERT_TRUE(Velm::UrlOpener::Open(link));
    std::optional<std::string> got;
    for (int i = 0; i < 500 && !(got = Velm::FileSystem::ReadFile(seen)); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(got) << "the browser was not started";
    EXPECT_EQ(*got, "1\n" + link + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "ran"));

    for (const char* refused : {"", "--help", "-x"}) EXPECT_FALSE(Velm::UrlOpener::Open(refused)) << refused;
}

}  // namespace
