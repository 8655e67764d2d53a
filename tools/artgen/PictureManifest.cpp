#include "tools/artgen/PictureManifest.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Quillmoor::ArtGen {

std::vector<PictureEntry> PictureManifest::Load(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::vector<PictureEntry> entries;
    std::string text;
    int lineNumber = 0;
    while (std::getline(in, text)) {
        ++lineNumber;
        if (const auto hash = text.find('#'); hash != std::string::npos) {
            text.erase(hash);
        }
        std::istringstream fields(text);
        PictureEntry entry;
        if (!(fields >> entry.name)) {
            continue;
        }
        if (!(fields >> entry.source >> entry.width >> entry.height) || entry.width <= 0 || entry.height <= 0) {
            throw std::runtime_error(path + ":" + std::to_string(lineNumber) + ": expected name source width height");
        }
        std::string pair;
        while (fields >> pair) {
            const auto eq = pair.find('=');
            if (eq == std::string::npos || eq == 0) {
                throw std::runtime_error(path + ":" + std::to_string(lineNumber) + ": bad value " + pair);
            }
            entry.values[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
        entry.line = lineNumber;
        entries.push_back(std::move(entry));
    }
    return entries;
}

}
