/*
 * Parses the picture list line by line into entries in file order, and throws with path and line
 * number at the first malformed line, so a caller gets the complete list or none.
 */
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
        // '#' opens a comment at the start of a line or after a blank; inside a value
        // ("light=#FFE57A") it is a colour.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
                text.erase(i);
                break;
            }
        }
        std::istringstream fields(text);
        PictureEntry entry;
        // Blank lines and lines holding only a comment end here. They were counted already, so the
        // numbers in error messages match the file.
        if (!(fields >> entry.name)) {
            continue;
        }
        if (!(fields >> entry.source >> entry.width >> entry.height) || entry.width <= 0 || entry.height <= 0) {
            throw std::runtime_error(path + ":" + std::to_string(lineNumber) + ": expected name source width height");
        }
        std::string pair;
        // Fields are split at whitespace, so a value cannot contain blanks.
        while (fields >> pair) {
            const auto eq = pair.find('=');
            if (eq == std::string::npos || eq == 0) {
                throw std::runtime_error(path + ":" + std::to_string(lineNumber) + ": bad value " + pair);
            }
            // Splits at the first '=', so "a=b=c" stores "b=c" under "a". A repeated key keeps its
            // last value.
            entry.values[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
        entry.line = lineNumber;
        entries.push_back(std::move(entry));
    }
    return entries;
}

}
