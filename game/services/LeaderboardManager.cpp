/*
 * Talks to the leaderboard service over HTTP and turns its text answers into entries. The reading
 * calls all go through CRReadBoard, which sends one request, waits for it in a sequence and hands
 * the text to a callback that parses, sorts or searches it. Submitting takes the name and level
 * from the player record and checks the name before it goes into the request path. LoadSettings
 * must have supplied the service address and codes before requests are made, since both URLs are
 * built from them.
 */
#include "game/services/LeaderboardManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Json.h"
#include "engine/platform/Regex.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/services/LeaderboardComparer.h"

namespace Quillmoor {

namespace {

// Stops a read that nobody waits for any more: the sequence watching it was stopped.
struct AbortWhenDropped {
    std::shared_ptr<Velm::HttpRequest> request;
    ~AbortWhenDropped() {
        if (request) request->Abort();
    }
};

// The caller sets the size limit: a board read allows kMaxBoardBytes, while a submission, whose
// answer text is not used, allows 4096.
std::shared_ptr<Velm::HttpRequest> Send(const std::string& url, double timeoutSeconds, std::size_t maxBytes) {
    Velm::HttpRequestOptions options;
    options.timeoutSeconds = timeoutSeconds;
    options.maxResponseBytes = maxBytes;
    return Velm::HttpClient::Shared().Get(url, std::move(options));
}

// Waits for the request; one that outlives the time-out (a client nobody polls) is aborted.
Velm::Wait::Awaiter Completion(const std::shared_ptr<Velm::HttpRequest>& request, double timeoutSeconds) {
    // One second beyond the request's own time-out, so the client normally reports the time-out
    // itself: with 10 seconds this fallback acts at 11. The steady clock keeps changes of the
    // device's time from moving the deadline.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(timeoutSeconds + 1));
    // The lambda holds its own reference to the request, so the request lives as long as the wait
    // does.
    return Velm::Wait::Until([request, deadline] {
        if (!request->IsDone() && std::chrono::steady_clock::now() >= deadline) request->Abort();
        return request->IsDone();
    });
}

// Names that would split a board line or break the request path: the service refuses them too.
bool IsSubmittableName(std::string_view name) {
    // A UTF-8 character takes at most 4 bytes, so more than 32 × 4 = 128 bytes cannot fit the
    // limit and is refused before the loop.
    if (name.empty() || name.size() > LeaderboardManager::kMaxUsernameCharacters * 4) return false;
    std::size_t characters = 0;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '|') return false;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a two-byte
        // "é" counts as one.
        if ((b & 0xC0) != 0x80) ++characters;
    }
    return characters <= LeaderboardManager::kMaxUsernameCharacters;
}

// The whole text must be a number that fits an int: "12" and "-3" pass, while "12a", "+5" and " 5"
// fail. The level may be written even on failure, so callers go by the result.
bool ParseLevel(std::string_view text, int& level) {
    if (text.empty()) return false;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), level);
    return code == std::errc() && end == text.data() + text.size();
}

}  // namespace

void LeaderboardManager::Awake() {
    // The first manager to wake stays the instance; a later one does not replace it, and OnDestroy
    // clears the pointer only for its owner.
    if (!Instance) Instance = this;
}

void LeaderboardManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

std::filesystem::path LeaderboardManager::DefaultSettingsFile() {
    const auto local = Velm::Application::PersistentDataPath() / kSettingsFile;
    // The error_code form does not throw; a lookup that fails counts as a missing file and leads
    // to the packaged one.
    std::error_code error;
    if (std::filesystem::exists(local, error)) return local;
    return Velm::Application::PackagedRoot() / kSettingsFile;
}

bool LeaderboardManager::LoadSettings(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        Velm::Log::Warning("leaderboard: no settings at " + file.string() + "; the board stays unavailable");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto doc = Velm::ParseJsonObject(text.str(), &error);
    std::optional<std::string> url, publicCode, privateCode;
    if (doc) {
        url = Velm::JsonGetString(*doc, "serviceUrl", &error);
        publicCode = Velm::JsonGetString(*doc, "leaderboardPublicCode", &error);
        privateCode = Velm::JsonGetString(*doc, "leaderboardPrivateCode", &error);
    }
    // All three values must be present before the first member is assigned, so a failed load never
    // leaves old and new settings mixed.
    if (!url || !publicCode || !privateCode) {
        Velm::Log::Warning("leaderboard: settings " + file.string() + " not used: " + error);
        return false;
    }
    // Slashes at the end are cut because the URL builders add "/lb/" themselves.
    serviceUrl = *url;
    while (!serviceUrl.empty() && serviceUrl.back() == '/') serviceUrl.pop_back();
    leaderboardPublicCode = *publicCode;
    leaderboardPrivateCode = *privateCode;
    // Optional: a missing or unreadable amount keeps the current one, and the load still succeeds.
    if (doc->contains("maxUserAmount")) {
        if (const auto amount = Velm::JsonGetInt(*doc, "maxUserAmount", &error))
            maxUserAmount = *amount;
        else
            Velm::Log::Warning("leaderboard: " + error + "; keeping " + std::to_string(maxUserAmount));
    }
    return true;
}

bool LeaderboardManager::IsSetUsername() const { return !PlayerDataHandler::GetUserName().empty(); }

Velm::Sequence LeaderboardManager::CRReadBoard(std::function<void(bool succeeded, const std::string& text)> done) {
    AbortWhenDropped read{Send(GetLeaderboardDataUrl() + "/pipe", requestTimeoutSeconds, kMaxBoardBytes)};
    auto answered = Completion(read.request, requestTimeoutSeconds);
    co_await answered;
    const bool succeeded = read.request->Succeeded();
    if (!succeeded)
        Velm::Log::Warning(std::string("leaderboard: the board could not be read (") +
                           Velm::HttpResultName(read.request->Result()) + ")");
    // On failure the text is empty, which ParseBoard turns into an empty list.
    done(succeeded, succeeded ? read.request->Text() : std::string());
}

Velm::Sequence LeaderboardManager::CRConnectLeaderboardService(std::function<void(bool isConnected)> callback) {
    // Named rather than a temporary of the co_await: GCC 12 destroys such temporaries twice.
    Velm::Sequence read = CRReadBoard([callback](bool succeeded, const std::string&) { callback(succeeded); });
    co_await read;
}

void LeaderboardManager::CheckConnectedToLeaderboardService(std::function<void(bool isConnected)> callback) {
    StartSequence(CRConnectLeaderboardService(std::move(callback)));
}

void LeaderboardManager::GetPlayerLeaderboardData(std::function<void(std::vector<LeaderboardParams>)> callback) {
    // Copied now, so a settings change during the read does not alter this call's limit.
    const int limit = maxUserAmount;
    StartSequence(CRReadBoard([callback, limit](bool, const std::string& text) {
        callback(SortAndLimit(ParseBoard(text), limit));
    }));
}

void LeaderboardManager::CheckUsernameExists(std::string username, std::function<void(bool isExists)> callback,
                                             std::function<void()> onUnavailable) {
    // The name and both callbacks are captured by value, because the answer arrives after this
    // call has returned.
    StartSequence(CRReadBoard([username, callback, onUnavailable](bool succeeded, const std::string& text) {
        if (!succeeded) {
            if (onUnavailable)
                onUnavailable();
            else
                callback(true);
            // Ends here so that a failed read is not searched as an empty board, which would
            // report the name as free.
            return;
        }
        const auto entries = ParseBoard(text);
        callback(std::any_of(entries.begin(), entries.end(),
                             [&](const LeaderboardParams& entry) { return entry.Username == username; }));
    }));
}

void LeaderboardManager::SetPlayerLeaderboardData() { StartSequence(CRUpdateLeaderboardData()); }

Velm::Sequence LeaderboardManager::CRUpdateLeaderboardData() {
    // Name and level are taken before the wait, so the request carries the values of the moment
    // the sequence ran its first step.
    const std::string name = PlayerDataHandler::GetUserName();
    const int level = PlayerDataHandler::GetCurrentLevel();
    if (!IsSubmittableName(name)) {
        Velm::Log::Warning("leaderboard: the stored name cannot be submitted; nothing sent");
        co_return;
    }
    // Not aborted when this sequence is stopped: the submission goes out regardless.
    const auto request =
        Send(SetLeaderboardDataUrl() + "/add-pipe/" + Velm::HttpClient::UrlEscapeForm(name) + "/" + std::to_string(level),
             requestTimeoutSeconds, 4096);
    auto answered = Completion(request, requestTimeoutSeconds);
    co_await answered;
    if (!request->Succeeded())
        Velm::Log::Warning(std::string("leaderboard: the submission was not accepted (") +
                           Velm::HttpResultName(request->Result()) +
                           (request->StatusCode() ? " " + std::to_string(request->StatusCode()) : std::string()) + ")");
}

// The lines "a|7|x", an empty one, "b|z" and "c|3" give a with 7 and c with 3. Only "b|z" counts
// as skipped: fields after the level are ignored, and empty lines are passed over without
// counting.
std::vector<LeaderboardParams> LeaderboardManager::ParseBoard(std::string_view text) {
    std::vector<LeaderboardParams> entries;
    std::size_t skipped = 0;
    // The limit applies to accepted entries, so malformed lines do not use it up.
    while (!text.empty() && entries.size() < kMaxBoardLines) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may lack a line break. Without this case npos + 1 would wrap to 0 and the
        // same line would be read again.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty()) continue;
        const std::size_t first = line.find('|');
        if (first == std::string_view::npos) {
            ++skipped;
            continue;
        }
        const std::string_view rest = line.substr(first + 1);
        int level = 0;
        if (!ParseLevel(rest.substr(0, rest.find('|')), level)) {
            ++skipped;
            continue;
        }
        // The name is copied out of the view, so the entries do not depend on the board text.
        entries.push_back({std::string(line.substr(0, first)), level});
    }
    if (skipped) Velm::Log::Warning("leaderboard: skipped " + std::to_string(skipped) + " malformed board lines");
    return entries;
}

std::vector<LeaderboardParams> LeaderboardManager::SortAndLimit(std::vector<LeaderboardParams> entries,
                                                                int maxUserAmount) {
    // The stable sort keeps the board's order among equal levels: levels 3, 9, 3 cut to two leave
    // 9 and the first 3.
    std::stable_sort(entries.begin(), entries.end(), LeaderboardComparer());
    if (maxUserAmount > 0 && entries.size() > static_cast<std::size_t>(maxUserAmount))
        entries.resize(static_cast<std::size_t>(maxUserAmount));
    return entries;
}

std::string LeaderboardManager::TrimUsername(std::string_view typed) {
    const std::size_t first = typed.find_first_not_of(' ');
    // Empty or all spaces gives an empty name; past this point a last non-space character is
    // certain to exist.
    if (first == std::string_view::npos) return {};
    return std::string(typed.substr(first, typed.find_last_not_of(' ') - first + 1));
}

bool LeaderboardManager::IsValidUsername(std::string_view typed) {
    static const Velm::Regex pattern("^[A-z][A-z|\\.|\\s]+$");
    if (!pattern.IsMatch(typed)) return false;
    // The pattern lets through "|" and every kind of white space, which would split a board line.
    for (const char c : typed)
        if (c == '|' || (c != ' ' && std::isspace(static_cast<unsigned char>(c)))) return false;
    const std::string trimmed = TrimUsername(typed);
    // Trimming can break a match: "a " passes as typed, but "a" fails because the pattern needs at
    // least two characters. The length limit applies to the trimmed name, so spaces at the end do
    // not count.
    return pattern.IsMatch(trimmed) && trimmed.size() <= kMaxUsernameCharacters;
}

}  // namespace Quillmoor
