/*
 * Reads a test script, a JSON object that sets the host's scripted answers, and checks it
 * strictly. Load reads the file and hands the text to Parse, which returns either a complete
 * script or nothing, with the reason in the error string.
 */
#include "host/sim/SimScript.h"

#include "engine/platform/FileSystem.h"

namespace OrvexSDK {
namespace {

// The caller may pass no error string; the message is then dropped.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

bool ValidPurchase(const std::string& answer) {
    if (answer == "buy" || answer == "cancel" || answer == "pending" || answer == "fail" || answer == "refuse") return true;
    // A code needs at least one digit and nothing else: "fail:7" passes, while "fail:" and
    // "fail:-1" do not. ResolvePurchase converts the rest to a number and relies on this.
    if (answer.rfind("fail:", 0) != 0 || answer.size() == 5) return false;
    for (std::size_t i = 5; i < answer.size(); ++i)
        if (answer[i] < '0' || answer[i] > '9') return false;
    return true;
}

}  // namespace

std::optional<SimScript> SimScript::Parse(std::string_view text, std::string* error) {
    std::string parseError;
    const std::optional<Velm::Json> doc = Velm::ParseJsonObject(text, &parseError);
    if (!doc) {
        Fail(error, parseError);
        return std::nullopt;
    }
    SimScript script;
    for (const auto& [name, value] : doc->items()) {
        bool ok = true;
        // The type is part of each match, so a known name with a wrong value, such as "init": 1 or
        // a latency of 60001, falls through to the last branch like an unknown name.
        if (name == "init" && value.is_boolean()) script.init = value.get<bool>();
        else if (name == "builtinUi" && value.is_boolean()) script.builtinUi = value.get<bool>();
        else if (name == "signOut" && value.is_boolean()) script.signOut = value.get<bool>();
        else if (name == "cloudFails" && value.is_boolean()) script.cloudFails = value.get<bool>();
        else if (name == "userId" && value.is_string()) script.userId = value.get<std::string>();
        else if (name == "latencyMs" && value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
                 value.get<std::int64_t>() <= 60000)
            script.latencyMs = value.get<int>();
        else if (name == "purchases" && value.is_array()) {
            // One bad item rejects the whole script, so a misspelt answer cannot shift the ones
            // after it to other purchases.
            for (const Velm::Json& item : value) {
                if (!item.is_string() || !ValidPurchase(item.get<std::string>())) ok = false;
                else script.purchases.push_back(item.get<std::string>());
            }
        } else if (name == "catalog" && value.is_array()) {
            for (const Velm::Json& item : value) {
                if (!item.is_object()) ok = false;
                else script.catalog.push_back(item);
            }
        } else ok = false;
        if (!ok) {
            Fail(error, "test script member \"" + name + "\" is unknown or has the wrong form");
            return std::nullopt;
        }
    }
    return script;
}

std::optional<SimScript> SimScript::Load(const std::filesystem::path& path, std::string* error) {
    const std::optional<std::string> text = Velm::FileSystem::ReadFile(path);
    if (!text) {
        Fail(error, "cannot read " + path.string());
        return std::nullopt;
    }
    return Parse(*text, error);
}

}  // namespace OrvexSDK
