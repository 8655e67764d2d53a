#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/ChildProcess.h"
#include "support/ReadWholeFile.h"

namespace VelmTest {

inline bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

// What a shell command prints.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        ::pclose(p);
    }
    return out;
}

// A virtual X server of the phone window's size, on a display of its own choosing (so that tests
// can run side by side); it goes with the object.
class VirtualScreen {
public:
    explicit VirtualScreen(const std::filesystem::path& folder)
        : server_({"sh", "-c",
                   "exec Xvfb -displayfd 3 -screen 0 540x960x24 -nolisten tcp 3>'" + (folder / "display").string() + "'"}) {
        for (int i = 0; i < 100 && display_.empty(); ++i) {
            std::string number = ReadWholeFile(folder / "display");
            number.erase(number.find_last_not_of(" \n") + 1);
            if (!number.empty())
                display_ = ":" + number;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // ":N", or empty when the server did not start.
    const std::string& Display() const { return display_; }

private:
    ChildProcess server_;
    std::string display_;
};

}  // namespace VelmTest
