/*
 * Appends one JSON object per tracked event to a file that is opened anew for each call, so no
 * stream stays open in between. The line is built before the mutex is taken; the lock covers
 * opening, writing and the warning, which keeps lines from different threads whole.
 */
#include "host/sim/SimTelemetry.h"

#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Json.h"

namespace OrvexSDK {

void SimTelemetry::Track(const std::string& player, const std::string& name, const std::string& propertiesJson) {
    Velm::Json line = Velm::Json::object();
    line["timeMs"] = Velm::DateTime::UtcNow().UnixMilliseconds();
    line["player"] = player;
    line["event"] = name;
    // Properties that are not a JSON object are kept as text rather than lost.
    if (auto properties = Velm::ParseJsonObject(propertiesJson))
        line["properties"] = std::move(*properties);
    else
        line["propertiesText"] = propertiesJson;
    std::lock_guard<std::mutex> guard(mutex_);
    // Append mode keeps the earlier lines, and binary mode keeps the line end a single byte on
    // Windows too.
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    out << Velm::DumpJson(line) << '\n';
    if (!out) Velm::Log::Warning("[OrvexSim] cannot write telemetry to " + path_.string());
}

}  // namespace OrvexSDK
