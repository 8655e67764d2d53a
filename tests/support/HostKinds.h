#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/platform/Json.h"
#include "host/bridge/OrvexSdkVelm.h"
#include "host/sim/SimHost.h"
#if defined(QUILLMOOR_HAVE_JNI)
#include "host/jni/JniHost.h"
#include "support/JavaTestVm.h"
#endif

namespace VelmTest {

// What a test asks of the host it runs against: its folder, the player it signs in, the shared
// cloud folder and its test script (the desktop stand-in's script format, which both hosts read).
struct HostSetup {
    std::filesystem::path folder;
    std::optional<std::string> playerId;
    std::filesystem::path cloudFolder;
    std::string script;  // "" for none
};

// The desktop stand-in host, in C++.
struct SimHostKind {
    static OrvexSDK::OrvexSdkVelm::BridgeFactory Factory(const HostSetup& setup) {
        OrvexSDK::SimHostOptions options;
        options.folder = setup.folder;
        options.playerId = setup.playerId;
        options.cloudFolder = setup.cloudFolder;
        if (!setup.script.empty()) {
            options.script = OrvexSDK::SimScript::Parse(setup.script);
            EXPECT_TRUE(options.script) << setup.script;
        }
        return [options] { return std::make_shared<OrvexSDK::SimHost>(options); };
    }
};

#if defined(QUILLMOOR_HAVE_JNI)
// The Java stand-in of the host SDK in the tests' VM, through the JNI adapter.
struct JavaHostKind {
    static OrvexSDK::OrvexSdkVelm::BridgeFactory Factory(const HostSetup& setup, const std::string& bridgeClass = "") {
        EXPECT_TRUE(StartJavaVm());
        Velm::Json options = Velm::Json::object();
        options["folder"] = setup.folder.string();
        if (setup.playerId) options["playerId"] = *setup.playerId;
        options["cloudFolder"] = setup.cloudFolder.string();
        options["packagedRoot"] = Velm::Application::PackagedRoot().string();
        if (!setup.script.empty()) options["script"] = Velm::ParseJsonObject(setup.script).value_or(Velm::Json::object());
        OrvexSDK::JniHostSettings settings;
        if (!bridgeClass.empty()) settings.bridgeClass = bridgeClass;
        return [text = Velm::DumpJson(options), settings] {
            CallJavaStatic(std::string(OrvexSDK::OrvexSdkVelm::BridgeClass), "configure", "(Ljava/lang/String;)V", {text});
            return std::make_shared<OrvexSDK::JniHost>(settings);
        };
    }
};
#endif

// Names the host in the test's name: "HostContract/SimHostKind", "HostContract/JavaHostKind".
struct HostKindName {
    template <typename T>
    static std::string GetName(int) {
        if constexpr (std::is_same_v<T, SimHostKind>) return "SimHost";
#if defined(QUILLMOOR_HAVE_JNI)
        if constexpr (std::is_same_v<T, JavaHostKind>) return "JavaHost";
#endif
        return "Host";
    }
};

#if defined(QUILLMOOR_HAVE_JNI)
using HostKinds = ::testing::Types<SimHostKind, JavaHostKind>;
#else
using HostKinds = ::testing::Types<SimHostKind>;
#endif

}  // namespace VelmTest
