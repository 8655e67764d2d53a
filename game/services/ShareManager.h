#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace Quillmoor {

// The link to the game's store page, which the rate-app buttons open with the system's URL
// opener. One per run of the app, on the services holder.
class ShareManager : public Velm::Component {
public:
    static ShareManager* Instance;

    // The settings file looked for first in the data folder, then among the packaged files.
    static constexpr const char* kSettingsFile = "share.json";

    // Settings.
    std::string appUrl;

    // Reads "appUrl" from a JSON document; false (logged, the link unchanged) when the file is
    // missing or wrong.
    bool LoadSettings(const std::filesystem::path& file);
    // <data folder>/share.json when it exists, else <packaged files>/share.json.
    static std::filesystem::path DefaultSettingsFile();

    const std::string& AppUrl() const { return appUrl; }
    // Opens the store page. Only http and https links are handed to the opener: the link is
    // configuration, and the opener would run anything else it is given.
    bool OpenAppUrl() const;
    static bool IsWebLink(std::string_view url);

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Quillmoor
