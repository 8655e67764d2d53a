#pragma once

namespace Quillmoor {

// The editor values of the coin manager.
struct ProgressServicesSettings {
    int initialCoins = 500;
};

// Makes the coin manager when it does not exist yet, on an object that survives scene loads, so
// that every scene reaches the same one for the whole run.
void EnsureProgressServices(const ProgressServicesSettings& settings = {});

}  // namespace Quillmoor
