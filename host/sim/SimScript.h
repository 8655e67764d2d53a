#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/Json.h"

namespace OrvexSDK {

// The stand-in host's test mode: what it answers instead of asking a person, as a JSON object.
//   "init": false            OnInitResult reports ok false
//   "builtinUi": false       installBuiltinUi answers false
//   "userId": "ID"           the signed-in id (also "" to sign in without one)
//   "latencyMs": N           every answer and event comes N ms later
//   "purchases": [...]       one answer per purchase, in order, then "buy":
//                            "buy", "cancel", "pending", "fail", "fail:<billing code>", "refuse"
//   "catalog": [{...}, ...]  per catalogue request, members that replace the answer's envelope
//                            ("httpStatus", "code", "error_code", "message", "data"), then a plain 200
//   "signOut": false         signOut is refused
//   "cloudFails": true       uploads to the cloud copy fail (state "ERROR")
struct SimScript {
    bool init = true;
    bool builtinUi = true;
    std::optional<std::string> userId;
    int latencyMs = 0;
    std::deque<std::string> purchases;
    std::deque<Velm::Json> catalog;
    bool signOut = true;
    bool cloudFails = false;

    // Nothing, with `error` set, when the text is not such an object.
    static std::optional<SimScript> Parse(std::string_view text, std::string* error = nullptr);
    static std::optional<SimScript> Load(const std::filesystem::path& path, std::string* error = nullptr);
};

}  // namespace OrvexSDK
