#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "game/services/LeaderboardParams.h"

namespace Quillmoor {

// The game's client for the leaderboard service. Every request is a GET whose path carries the
// data; answers are plain text, one "name|level" entry per line. Requests run in the engine's
// HTTP client and are watched by sequences on this component, so every callback runs on the main
// thread, and a call whose component is hidden or destroyed before the answer comes never calls
// back (reads are dropped, a submission still goes out).
//
// Every request gives up after requestTimeoutSeconds and then counts as failed. The write code
// never appears in a log line.
class LeaderboardManager : public Velm::Component {
public:
    static inline LeaderboardManager* Instance = nullptr;

    static constexpr std::size_t kMaxBoardBytes = 1 << 20;
    static constexpr std::size_t kMaxBoardLines = 10000;
    static constexpr std::size_t kMaxUsernameCharacters = 32;
    // The settings file looked for first in the data folder, then among the packaged files.
    static constexpr const char* kSettingsFile = "leaderboard.json";

    // Settings.
    // The most entries handed to a reader after sorting; 0 or below means all of them.
    int maxUserAmount = 100;
    // The board's write code: a secret, kept in the settings file and never logged.
    std::string leaderboardPrivateCode;
    std::string leaderboardPublicCode;
    // Scheme, host and port of the service, e.g. http://127.0.0.1:8787.
    std::string serviceUrl;
    // A request without an answer by then has failed.
    double requestTimeoutSeconds = 10;

    // Reads the settings from a JSON document with "serviceUrl", "leaderboardPublicCode",
    // "leaderboardPrivateCode" and optionally "maxUserAmount"; false (logged, settings unchanged)
    // when the file is missing or wrong.
    bool LoadSettings(const std::filesystem::path& file);
    // <data folder>/leaderboard.json when it exists, else <packaged files>/leaderboard.json.
    static std::filesystem::path DefaultSettingsFile();

    std::string SetLeaderboardDataUrl() const { return serviceUrl + "/lb/" + leaderboardPrivateCode; }
    std::string GetLeaderboardDataUrl() const { return serviceUrl + "/lb/" + leaderboardPublicCode; }

    // Whether a read of the board succeeds.
    void CheckConnectedToLeaderboardService(std::function<void(bool isConnected)> callback);
    // True when the player record holds a non-empty user name.
    bool IsSetUsername() const;
    // Whether the board has an entry of exactly this name (case-sensitive). An empty board means
    // the name is free. When the board cannot be read, `onUnavailable` is called instead, or,
    // without one, the name counts as taken.
    void CheckUsernameExists(std::string username, std::function<void(bool isExists)> callback,
                             std::function<void()> onUnavailable = {});
    // Submits the player's name and current level; the answer is only logged when it is a failure.
    void SetPlayerLeaderboardData();
    // The board, highest level first, at most maxUserAmount entries; empty when it cannot be read.
    void GetPlayerLeaderboardData(std::function<void(std::vector<LeaderboardParams>)> callback);

    // The submission itself, for callers that start it on this manager directly.
    Velm::Sequence CRUpdateLeaderboardData();
    Velm::Sequence CRConnectLeaderboardService(std::function<void(bool isConnected)> callback);

    // The entries of a board text in the order they came. A line that is empty, has fewer than
    // two "|" fields or whose level is not a decimal integer is skipped; at most kMaxBoardLines.
    static std::vector<LeaderboardParams> ParseBoard(std::string_view text);
    // Sorted highest level first and cut to `maxUserAmount` (0 or below: all).
    static std::vector<LeaderboardParams> SortAndLimit(std::vector<LeaderboardParams> entries, int maxUserAmount);
    // A name as typed on the leaderboard screen: it must match ^[A-z][A-z|\.|\s]+$, hold no "|"
    // and no white space but plain spaces, and still match once trimmed, within 32 characters.
    static bool IsValidUsername(std::string_view typed);
    // The typed name without spaces at either end.
    static std::string TrimUsername(std::string_view typed);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Reads the board text; calls `done` with success and the text (empty on failure).
    Velm::Sequence CRReadBoard(std::function<void(bool succeeded, const std::string& text)> done);
};

}  // namespace Quillmoor
