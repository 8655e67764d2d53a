// The store link goes to the system's URL opener only when it is a plain web address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/FileSystem.h"
#include "game/services/ShareManager.h"
#include "support/TempFolder.h"

namespace {

using Quillmoor::ShareManager;

TEST(ShareManager, OnlyWebLinksReachTheOpener) {
    Velm::Engine engine;
    std::vector<std::string> opened;
    Velm::Application::SetUrlOpener([&](std::string_view url) {
        opened.emplace_back(url);
        return true;
    });
    auto& o = Velm::GameObject::Create("ShareManager");
    auto& share = o.AddComponent<ShareManager>();
    // The scheme may be in capitals, but it has to be http or https with something after it. A
    // space or a line break anywhere refuses the whole link.
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.org/app?id=1", true},
        {"HTTP://example.org/", true},
        {"https://", false},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--x", false},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the size below counts this link alone.
        opened.clear();
        share.appUrl = c.url;
        EXPECT_EQ(share.OpenAppUrl(), c.opens) << c.url;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
        if (c.opens && !opened.empty()) {
            EXPECT_EQ(opened[0], c.url);
        }
    }
    // The opener captures the local `opened`, so it is removed before that goes out of scope.
    Velm::Application::SetUrlOpener(nullptr);
    Velm::GameObject::DestroyImmediate(&o);
}

// The link is a setting: the packaged one is a store page the opener takes, a data-folder file
// replaces it, and a damaged file changes nothing.
TEST(ShareManager, TheStoreLinkIsASettingOfThePackagedFiles) {
    Velm::Engine engine;
    VelmTest::TempFolder data;
    // The data folder is still empty, so the default settings file is the packaged one.
    Velm::Application::SetPersistentDataPath(data.Path());
    auto& o = Velm::GameObject::Create("ShareManager");
    auto& share = o.AddComponent<ShareManager>();
    ASSERT_EQ(ShareManager::DefaultSettingsFile(), Velm::Application::PackagedRoot() / "share.json");
    ASSERT_TRUE(share.LoadSettings(ShareManager::DefaultSettingsFile()));
    EXPECT_TRUE(ShareManager::IsWebLink(share.AppUrl())) << share.AppUrl();

    ASSERT_TRUE(Velm::FileSystem::WriteFile(data / "share.json", R"({"appUrl": "https://example.org/quillmoor"})"));
    // The choice is made anew at each call: once the data folder has a share.json, the same call
    // returns that file.
    ASSERT_EQ(ShareManager::DefaultSettingsFile(), data / "share.json");
    ASSERT_TRUE(share.LoadSettings(ShareManager::DefaultSettingsFile()));
    EXPECT_EQ(share.AppUrl(), "https://example.org/quillmoor");

    // A value of the wrong type, a text cut off in the middle, and an object without the key. Each
    // load returns false and the link from the last good file stays.
    for (const char* bad : {R"({"appUrl": 7})", "{\"appUrl\":", "{}"}) {
        ASSERT_TRUE(Velm::FileSystem::WriteFile(data / "share.json", bad));
        EXPECT_FALSE(share.LoadSettings(data / "share.json")) << bad;
        EXPECT_EQ(share.AppUrl(), "https://example.org/quillmoor") << bad;
    }
    // A missing file is reported as a failed load, just like a damaged one.
    EXPECT_FALSE(share.LoadSettings(data / "missing.json"));
    Velm::GameObject::DestroyImmediate(&o);
}

}  // namespace
