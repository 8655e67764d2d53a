/*
 * Formats log lines and hands them to stderr, an optional file and registered hooks. One
 * process-wide state behind one mutex holds the file, the stderr threshold and the hooks. Write
 * builds and outputs a line under that mutex, then calls copies of the hooks after releasing it.
 * LogCapture is such a hook, storing lines under a mutex of its own.
 */
#include "engine/core/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>

namespace Velm {
namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream file;
    LogLevel stderrLevel = LogLevel::Info;
    int nextHookId = 1;
    std::vector<std::pair<int, Log::Hook>> hooks;
};

// A function-local static is built on first use, with thread-safe initialisation, so logging works
// even from another file's static initialisers.
LogState& State() {
    static LogState state;
    return state;
}

std::string Timestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Keeps only the part below one second: 1234567 ms since the epoch leaves 567.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    // The _r form fills the caller's struct instead of a buffer shared between threads.
    localtime_r(&seconds, &local);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return buffer;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "info";
}

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    std::vector<Hook> hooks;
    {
        std::lock_guard lock(state.mutex);
        const std::string line = Timestamp() + " [" + LogLevelName(level) + "] " + std::string(message);
        // Relies on the enumerators being declared in rising severity: with the threshold at
        // Warning, Info (0) is below 1 and is skipped here.
        if (level >= state.stderrLevel) std::cerr << line << '\n';
        if (state.file.is_open()) {
            state.file << line << '\n';
            // Flushing each line hands it to the system at once, so it is not lost in the stream's
            // buffer if the process dies.
            state.file.flush();
        }
        hooks.reserve(state.hooks.size());
        for (auto& entry : state.hooks) hooks.push_back(entry.second);
    }
    // Hooks run outside the lock so that a hook may log or remove itself.
    for (auto& hook : hooks) hook(level, message);
}

void Log::SetFile(const std::filesystem::path& path) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // Closing comes before the empty-path check, which is how an empty path ends file logging; a
    // stream that is still open would also refuse the next open.
    if (state.file.is_open()) state.file.close();
    if (path.empty()) return;
    std::error_code ec;
    // The error_code overload reports failure without throwing. If the file then fails to open,
    // Write finds it closed and skips it.
    std::filesystem::create_directories(path.parent_path(), ec);
    state.file.open(path, std::ios::app);
}

void Log::SetStderrLevel(LogLevel level) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.stderrLevel = level;
}

int Log::AddHook(Hook hook) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // Ids count up from 1 and are not reused, so removing an old id cannot hit a newer hook.
    const int id = state.nextHookId++;
    state.hooks.emplace_back(id, std::move(hook));
    return id;
}

void Log::RemoveHook(int id) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.hooks, [id](const auto& entry) { return entry.first == id; });
}

LogCapture::LogCapture() {
    // The hook holds this object's address, which is why a LogCapture cannot be copied and must
    // unregister in its destructor. The text is copied because the view refers to the writer's
    // message.
    hookId_ = Log::AddHook([this](LogLevel level, std::string_view text) {
        std::lock_guard lock(mutex_);
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() { Log::RemoveHook(hookId_); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

// An empty fragment matches every line, so it returns true as soon as anything has been captured.
bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    for (const auto& line : lines_)
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    for (const auto& line : lines_)
        if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
    return false;
}

std::size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& line : lines_) n += line.level == level ? 1 : 0;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace Velm
