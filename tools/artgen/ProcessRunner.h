#pragma once

#include <string>
#include <vector>

namespace Quillmoor::ArtGen {

// Runs an external tool directly (no shell), so file names never pass through a command line
// interpreter. Throws when the tool cannot start or ends with a non-zero status.
class ProcessRunner {
public:
    static void Run(const std::vector<std::string>& argv);
};

}
