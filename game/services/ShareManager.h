#pragma once

#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace Quillmoor {

// The link to the game's store page, which the rate-app buttons open with the system's URL
// opener. One per run of the app, on the services holder.
class ShareManager : public Velm::Component {
public:
    static ShareManager* Instance;

    // Editor-supplied.
    std::string appUrl;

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
