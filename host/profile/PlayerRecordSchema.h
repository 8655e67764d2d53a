#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Json.h"

namespace OrvexSDK {

// What the profile needs to know of the game's player record. The game installs it before a
// player can be bound (the host layer does not see the game's types).
struct PlayerRecordSchema {
    // The record of defaults as a JSON object, members in stored order: the template that every
    // accepted document must match member by member.
    Velm::Json defaults;
    // Members a document may leave out, each with the test its value must pass when present.
    std::vector<std::pair<std::string, std::function<bool(const Velm::Json& value)>>> optionalMembers;
    // The record a new player starts with; a legacy document equal to it holds no progress.
    Velm::Json firstRun;
    // The record's own JSON text of a validated document (members in template order).
    std::function<std::string(const Velm::Json& record)> write;
    // Called whenever the profile's document is replaced, bound or unbound.
    std::function<void()> documentReplaced;
    // Called after a cloud snapshot was applied.
    std::function<void()> snapshotApplied;
};

}  // namespace OrvexSDK
