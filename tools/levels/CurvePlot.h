#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "LevelMeasure.h"

namespace Quillmoor::LevelTool {

// The difficulty curve as a picture: the bot's mean time left and win rate per level, with the
// blocks of ten marked. Drawn by gnuplot (a Debian package the set-up script installs).
class CurvePlot {
public:
    // The gnuplot script that draws `data` (columns: level, mean time left, win percent, mean
    // stars) into `png`; empty with `error` for a path gnuplot could not be given safely.
    static std::string Script(const std::filesystem::path& data, const std::filesystem::path& png, std::string& error);
    // Writes the picture; false with `error` when gnuplot is missing or fails.
    static bool Draw(const std::vector<LevelSummary>& levels, const std::filesystem::path& png, std::string& error);
};

}  // namespace Quillmoor::LevelTool
