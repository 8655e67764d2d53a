#pragma once

#include <map>
#include <string>
#include <vector>

namespace Quillmoor::ArtGen {

// One picture to make: its resource name, where it comes from and its size. The source is
// either "emoji:<hex code point>" or an SVG file below the art folder; the values fill the
// SVG's {{key}} placeholders, so frames of one animation share one drawing.
struct PictureEntry {
    std::string name;
    std::string source;
    int width = 0;
    int height = 0;
    std::map<std::string, std::string> values;
    int line = 0;
};

class PictureManifest {
public:
    // Reads the list: one picture per line, "name source width height [key=value ...]",
    // '#' after a blank starts a comment.
    static std::vector<PictureEntry> Load(const std::string& path);
};

}
