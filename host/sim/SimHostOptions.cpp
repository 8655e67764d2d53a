/*
 * Turns the app's extra arguments into host options, passing over those it does not know and
 * stopping with an error at the first missing value or unusable script.
 */
#include "host/sim/SimHostOptions.h"

namespace OrvexSDK {

std::optional<SimHostOptions> SimHostOptions::FromArguments(const std::vector<std::string>& args, std::string& error) {
    SimHostOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg != "--player" && arg != "--cloud" && arg != "--sim-script") continue;
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        // Steps over the value, so it is not read as an option: "--player --cloud" names a player
        // "--cloud". A repeated option keeps its last value.
        const std::string& value = args[++i];
        if (arg == "--player") {
            options.playerId = value;
        } else if (arg == "--cloud") {
            options.cloudFolder = value;
        } else {
            std::string scriptError;
            options.script = SimScript::Load(value, &scriptError);
            if (!options.script) {
                error = "--sim-script: " + scriptError;
                return std::nullopt;
            }
        }
    }
    return options;
}

}  // namespace OrvexSDK
