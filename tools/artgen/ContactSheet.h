#pragma once

#include "tools/artgen/PictureManifest.h"

#include <string>
#include <vector>

namespace Quillmoor::ArtGen {

// One review page with every generated picture on a checkerboard (so transparency shows),
// each labelled with its resource name and size. Not loaded by the game.
class ContactSheet {
public:
    static void Make(const std::vector<PictureEntry>& entries, const std::string& resourceDir,
                     const std::string& sheetPath);
};

}
