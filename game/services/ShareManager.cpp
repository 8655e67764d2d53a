/*
 * Holds the store link, fills it from a JSON settings file and hands it to the system's URL
 * opener. LoadSettings stores the text without judging it; the form of the link is checked in
 * OpenAppUrl, so a link set directly in appUrl passes the same test.
 */
#include "game/services/ShareManager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Json.h"

namespace Quillmoor {

ShareManager* ShareManager::Instance = nullptr;

void ShareManager::Awake() {
    if (!Instance) Instance = this;
}

void ShareManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

std::filesystem::path ShareManager::DefaultSettingsFile() {
    const auto local = Velm::Application::PersistentDataPath() / kSettingsFile;
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be examined counts as absent, and
    // the packaged file is used.
    if (std::filesystem::exists(local, error)) return local;
    return Velm::Application::PackagedRoot() / kSettingsFile;
}

bool ShareManager::LoadSettings(const std::filesystem::path& file) {
    const auto text = Velm::FileSystem::ReadFile(file);
    if (!text) {
        Velm::Log::Warning("share: no settings at " + file.string() + "; the store link stays unset");
        return false;
    }
    std::string error;
    const auto doc = Velm::ParseJsonObject(*text, &error);
    // When parsing fails the lookup is skipped, so `error` still holds the parser's message for
    // the warning below.
    const auto url = doc ? Velm::JsonGetString(*doc, "appUrl", &error) : std::nullopt;
    if (!url) {
        Velm::Log::Warning("share: settings " + file.string() + " not used: " + error);
        return false;
    }
    appUrl = *url;
    return true;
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
