#include "game/services/ShareManager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace Quillmoor {

ShareManager* ShareManager::Instance = nullptr;

void ShareManager::Awake() {
    if (!Instance) Instance = this;
}

void ShareManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

bool ShareManager::IsWebLink(std::string_view url) {
    const auto starts = [url](std::string_view scheme) {
        if (url.size() <= scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    if (!starts("https://") && !starts("http://")) return false;
    // No blanks or control characters: the opener takes it as one argument.
    return std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
}

bool ShareManager::OpenAppUrl() const {
    if (!IsWebLink(appUrl)) {
        Velm::Log::Warning("The store link is not a web address and is not opened: \"" + appUrl + "\"");
        return false;
    }
    Velm::Application::OpenURL(appUrl);
    return true;
}

}  // namespace Quillmoor
