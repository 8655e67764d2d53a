#pragma once

namespace Quillmoor {

class LeaderboardManager;

// The leaderboard client lives for the whole run on an object of its own that survives scene
// loads, with its settings from the settings file (LeaderboardManager::DefaultSettingsFile).
// Made on first call; later calls return the same one.
LeaderboardManager& EnsureLeaderboardManager();

}  // namespace Quillmoor
