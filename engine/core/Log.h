#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Velm {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

// The engine's log: every line goes to stderr, to the log file once one is set, and to every
// capture hook. Safe to call from any thread.
class Log {
public:
    using Hook = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Opens (appending) the log file; an empty path closes it.
    static void SetFile(const std::filesystem::path& path);
    // Lines below this level are not written to stderr (hooks and the file still see them).
    static void SetStderrLevel(LogLevel level);

    static int AddHook(Hook hook);
    static void RemoveHook(int id);
};

// Collects every log line written while it lives; tests assert on what was logged.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    // True when some line of the given level contains the fragment.
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    std::size_t Count(LogLevel level) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    int hookId_ = 0;
};

}  // namespace Velm
