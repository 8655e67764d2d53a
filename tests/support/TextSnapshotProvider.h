#pragma once

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/bridge/OrvexSdkSnapshotProvider.h"

namespace VelmTest {

// A snapshot provider over one text, noting what it was asked: "boom" cannot be applied,
// "blank" migrates to white space, other texts migrate with a "!" added, and data holding
// "Coins" is worth keeping.
class TextSnapshotProvider : public OrvexSDK::OrvexSdkSnapshotProvider {
public:
    std::string local = R"({"TotalCoins":500})";
    std::vector<std::string> applied;
    int builds = 0;
    std::thread::id ranOn;

    std::string BuildSnapshot() override {
        ++builds;
        ranOn = std::this_thread::get_id();
        return local;
    }
    void ApplySnapshot(const std::string& data) override {
        if (data == "boom") throw std::runtime_error("cannot apply");
        applied.push_back(data);
        local = data;
    }
    std::string MigrateSnapshot(const std::string& data) override { return data == "blank" ? " \n\t" : data + "!"; }
    bool HasPersistableData(const std::string& data) override { return data.find("Coins") != std::string::npos; }
};

}  // namespace VelmTest
