#pragma once

#include <filesystem>
#include <mutex>
#include <string>

namespace OrvexSDK {

// Telemetry events as JSON lines in a file: {"timeMs":..,"player":..,"event":..,"properties":{..}}.
class SimTelemetry {
public:
    explicit SimTelemetry(std::filesystem::path path) : path_(std::move(path)) {}

    void Track(const std::string& player, const std::string& name, const std::string& propertiesJson);
    const std::filesystem::path& Path() const { return path_; }

private:
    std::mutex mutex_;
    std::filesystem::path path_;
};

}  // namespace OrvexSDK
