/*
 * Runs the OrvexSdkVelm bridge against a Java host in a VM inside the test process and checks what
 * crosses between them: text, exceptions, catalogue answers, snapshot calls, events and
 * references. The tests call the bridge from the main thread and use CallJavaStatic to make the
 * probe class fail, answer or call back. Work sent from Java threads is handled on the main thread
 * while the engine steps, so a test has to run frames before it can see the result. The bridge is
 * static and shared by all tests, which is why the fixture resets it before and after each one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Json.h"
#include "host/bridge/OrvexSdkVelm.h"
#include "host/dispatch/VelmMainThreadDispatcher.h"
#include "host/jni/JavaException.h"
#include "host/jni/JavaVm.h"
#include "host/jni/JniGlobalRef.h"
#include "host/jni/JniHost.h"
#include "host/jni/JniListeners.h"
#include "support/HostKinds.h"
#include "support/JavaTestVm.h"
#include "support/StepUntil.h"
#include "support/TextSnapshotProvider.h"
#include "support/TempFolder.h"

using namespace OrvexSDK;
using namespace std::chrono_literals;
using namespace std::string_literals;
using VelmTest::CallJavaStatic;

namespace {

// The bridge factory gets this class and the tests also call it directly, so a test can steer the
// very host that the bridge talks to.
const std::string Probe = "com.quillmoor.hosttest.ProbeBridge";

using TextProvider = VelmTest::TextSnapshotProvider;

// The adapter against the probe host: the Java stand-in with handles for the test.
struct JniHostTest : ::testing::Test {
    Velm::Engine engine;
    VelmTest::TempFolder root;
    std::vector<std::pair<std::string, std::string>> events;
    // Kept in a field because TearDown must remove the same object that SetUp added. It captures
    // this, so it may not stay registered after the fixture is gone.
    SdkEventHandlerRef recorder = std::make_shared<SdkEventHandler>(
        [this](const std::string& e, const std::string& p) { events.emplace_back(e, p); });

    // The order matters: the VM must run before the first CallJavaStatic, and the factory must be
    // in place before a test calls Initialize.
    void SetUp() override {
        ASSERT_TRUE(VelmTest::StartJavaVm());
        OrvexSdkVelm::ResetForColdStart();
        ASSERT_TRUE(VelmMainThreadDispatcher::InitializeOnMainThread());
        CallJavaStatic(Probe, "failIn", "(Ljava/lang/String;)V", {""});
        OrvexSdkVelm::SetBridgeFactory(VelmTest::JavaHostKind::Factory(Setup(), Probe));
        OrvexSdkVelm::AddOnEvent(recorder);
    }
    // The time-out is put back because JniSnapshotTest lowers it, and a static setting would carry
    // over into later tests. The last two frames let work that is still queued run while the
    // engine exists.
    void TearDown() override {
        OrvexSdkVelm::RemoveOnEvent(recorder);
        OrvexSdkVelm::ResetForColdStart();
        OrvexSdkVelm::SetBridgeFactory(nullptr);
        OrvexSdkVelm::SetSnapshotTimeoutMs(VelmMainThreadDispatcher::MainThreadDispatchTimeoutMs);
        engine.RunFrames(2);
    }
    VelmTest::HostSetup Setup() const { return {root / "host", std::string("ada"), root / "cloud", ""}; }
    // The limit only bounds a hang; a run ends as soon as done returns true.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        return VelmTest::StepUntil(engine, done, limit);
    }
};

TEST_F(JniHostTest, TextCrossesIntactBothWays) {
    ASSERT_TRUE(OrvexSdkVelm::Initialize("{}"));
    CallJavaStatic(Probe, "useWideDisplayName", "()V");
    EXPECT_EQ(OrvexSdkVelm::GetDisplayName(), "Zo\u00eb \U0001F355");
    // Four UTF-8 bytes are one character outside the basic plane: two UTF-16 units; NUL stays.
    OrvexSdkVelm::TrackEvent("pizza_\U0001F355", "{\"a\":\"x\0y\"}"s);
    // The numbers are lengths in UTF-16 units: "pizza_" has 6 and the emoji 2, which makes 8, and
    // the JSON has 11 with its NUL. The s suffix keeps the text after the NUL, where a plain C
    // string would end.
    EXPECT_EQ(CallJavaStatic(Probe, "lastTracked", "()Ljava/lang/String;"), "8:pizza_\U0001F355|11:{\"a\":\"x\0y\"}"s);
}

// The same Java exception ends in three ways, depending on the call: RestartApplication logs it
// and returns false, GetUserId throws it on to the caller as JavaException, and
// RequestStoreCatalog logs it and gives its callback the fixed not-ready answer.
TEST_F(JniHostTest, JavaExceptionsBecomeTheBridgesErrors) {
    ASSERT_TRUE(OrvexSdkVelm::Initialize("{}"));
    Velm::LogCapture log;
    CallJavaStatic(Probe, "failIn", "(Ljava/lang/String;)V", {"restartApplication"});
    EXPECT_FALSE(OrvexSdkVelm::RestartApplication());
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Error, "[OrvexSDK] restartApplication failed: no launcher"));

    CallJavaStatic(Probe, "failIn", "(Ljava/lang/String;)V", {"getUserId"});
    try {
        OrvexSdkVelm::GetUserId();
        ADD_FAILURE() << "no exception";
    } catch (const JavaException& e) {
        EXPECT_EQ(e.ClassName(), "java.lang.IllegalStateException");
        EXPECT_STREQ(e.what(), "no launcher");
    }
    EXPECT_FALSE(OrvexSdkVelm::IsSignedIn());  // the exception was cleared: the next call works

    CallJavaStatic(Probe, "failIn", "(Ljava/lang/String;)V", {"requestStoreCatalog"});
    std::vector<std::string> answers;
    OrvexSdkVelm::RequestStoreCatalog([&](const std::string& a) { answers.push_back(a); });
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Error, "[OrvexSDK] requestStoreCatalog failed: no launcher"));
    engine.RunFrames(1);
    EXPECT_EQ(answers, std::vector<std::string>{std::string(OrvexSdkVelm::StoreCatalogNotReadyJson)});
    // A failed request must not stay pending, or a late answer could complete it a second time.
    EXPECT_EQ(OrvexSdkVelm::PendingStoreCatalogRequests(), 0u);
}

// Catalogue answers as a host may send them from its own threads: Java's null, another request's
// id, the same answer twice.
TEST_F(JniHostTest, CatalogueAnswersFromJavaThreadsCompleteOnceForTheirOwnRequest) {
    ASSERT_TRUE(OrvexSdkVelm::Initialize(R"({"catalogFile":"no/such/catalog.json"})"));
    std::vector<std::string> answers;
    const std::string id = OrvexSdkVelm::RequestStoreCatalog([&](const std::string& a) { answers.push_back(a); });
    ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }));  // the stand-in's own answer: not found
    EXPECT_EQ(Velm::ParseJsonObject(answers[0]).value()["httpStatus"], 404);

    answers.clear();
    const std::string second = OrvexSdkVelm::RequestStoreCatalog([&](const std::string& a) { answers.push_back(a); });
    ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }));
    // The real answer is dropped here, so whatever turns up from now on is one too many.
    answers.clear();
    CallJavaStatic(Probe, "answerCatalog", "(Ljava/lang/String;Ljava/lang/String;)V", {second, nullptr});
    CallJavaStatic(Probe, "answerCatalog", "(Ljava/lang/String;Ljava/lang/String;)V", {"foreign", "{}"});
    // Gives a wrongly accepted answer time to arrive; without these frames the check below could
    // pass too early.
    engine.RunFrames(2);
    EXPECT_TRUE(answers.empty()) << "answered already";
    EXPECT_EQ(OrvexSdkVelm::PendingStoreCatalogRequests(), 0u);
}

// Adds a snapshot provider and a 300 ms time-out, short enough to wait out in a test. The base
// SetUp has to come first, since it resets the bridge and sets the factory that Initialize needs.
struct JniSnapshotTest : JniHostTest {
    std::shared_ptr<TextProvider> provider = std::make_shared<TextProvider>();
    void SetUp() override {
        JniHostTest::SetUp();
        OrvexSdkVelm::SetSnapshotTimeoutMs(300);
        ASSERT_TRUE(OrvexSdkVelm::Initialize("{}"));
        OrvexSdkVelm::SetSnapshotProvider(provider);
    }
    // A provider call made by a Java thread of the host; a native thread asks for it, so that
    // the main loop is free to run (or to stay paused).
    std::future<std::string> FromJava(const char* method, const char* first = "", const char* second = "") {
        // The capture copies the pointers, not the text, so the strings passed in must stay alive
        // and unchanged until the future is ready.
        return std::async(std::launch::async, [=] {
            return CallJavaStatic(Probe, "callProvider", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                                  {method, first, second});
        });
    }
};

// The probe returns each outcome as text, "ok:" with the result or "error:" with the exception, so
// a failure on the Java side can be compared like a value.
TEST_F(JniSnapshotTest, CallsFromAJavaThreadRunOnTheMainThread) {
    auto built = FromJava("build");
    EXPECT_EQ(VelmTest::StepUntilReady(engine, built), R"(ok:{"TotalCoins":500})");
    EXPECT_EQ(provider->ranOn, std::this_thread::get_id());
    auto migrated = FromJava("migrate", "{}");
    EXPECT_EQ(VelmTest::StepUntilReady(engine, migrated), "ok:{}!");
    auto persistable = FromJava("persistable", R"({"TotalCoins":1})");
    EXPECT_EQ(VelmTest::StepUntilReady(engine, persistable), "ok:true");

    // Same length and only the last character changed, so the guard in tryApply has to compare the
    // whole text to refuse it.
    std::string oneOff = provider->local;
    oneOff.back() = ' ';
    auto refused = FromJava("tryApply", oneOff.c_str(), "remote");
    EXPECT_EQ(VelmTest::StepUntilReady(engine, refused), "ok:false");
    EXPECT_TRUE(provider->applied.empty());
    auto applied = FromJava("tryApply", provider->local.c_str(), R"({"TotalCoins":9})");
    EXPECT_EQ(VelmTest::StepUntilReady(engine, applied), "ok:true");
    EXPECT_EQ(provider->applied, std::vector<std::string>{R"({"TotalCoins":9})"});

    // Whitespace alone counts as an empty snapshot.
    provider->local = " \n";
    auto blank = FromJava("build");
    EXPECT_EQ(VelmTest::StepUntilReady(engine, blank), "error:java.lang.IllegalStateException: Snapshot provider returned an empty snapshot.");
    // Java sees the dispatcher's general message here, not the one from the provider.
    auto thrown = FromJava("apply", "boom");
    EXPECT_EQ(VelmTest::StepUntilReady(engine, thrown), "error:java.lang.IllegalStateException: Velm main-thread dispatch failed.");
}

// The app is in the background and its main loop does not run: each Java call gives up after the
// time-out with its own message, and none of the work runs when the loop goes on.
TEST_F(JniSnapshotTest, CallsTimeOutWhileTheMainLoopIsPaused) {
    struct Case {
        const char* method;
        const char* message;
    };
    const Case cases[] = {
        {"build", "Velm main-thread snapshot build timed out."},
        {"migrate", "Velm main-thread snapshot migration timed out."},
        {"tryApply", "Velm guarded snapshot apply timed out."},
        {"apply", "Velm main-thread snapshot apply timed out."},
        {"persistable", "Velm main-thread snapshot data check timed out."},
    };
    // The current local text is what tryApply accepts, so if its work did run after the pause, it
    // would show up in applied.
    const std::string expected = provider->local;
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        // Waiting in get() on the main thread is the pause itself: no frame runs until the Java
        // call has given up.
        EXPECT_EQ(FromJava(c.method, expected.c_str(), "{}").get(), std::string("error:java.lang.IllegalStateException: ") + c.message);
        EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms) << c.method;
    }
    // The loop goes on: work that was not discarded would run in these frames and show in the
    // counts below.
    engine.RunFrames(2);
    EXPECT_EQ(provider->builds, 0);
    EXPECT_TRUE(provider->applied.empty());
}

// Four Java threads of the host send 2,500 events each at once: every one arrives on the main
// thread exactly once, and each thread's events in the order it sent them.
TEST_F(JniHostTest, TenThousandEventsFromFourJavaThreadsArriveOnceEachInOrder) {
    ASSERT_TRUE(OrvexSdkVelm::Initialize("{}"));
    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(4);
    bool offMain = false;
    auto counter = std::make_shared<SdkEventHandler>([&](const std::string& e, const std::string& p) {
        // Other events may come in as well, and their payloads need not have the thread and n
        // fields read below.
        if (e != "SdkLog") return;
        offMain |= std::this_thread::get_id() != main;
        const Velm::Json doc = Velm::ParseJsonObject(p).value();
        seen.at(doc["thread"].get<std::size_t>()).push_back(doc["n"].get<int>());
    });
    OrvexSdkVelm::AddOnEvent(counter);
    // Called on the main thread, so no frame runs until flood returns. A drain handles a limited
    // number of items, so the events may then need several frames.
    EXPECT_EQ(CallJavaStatic(Probe, "flood", "(II)Ljava/lang/String;", {4, 2500}), "ok");
    auto total = [&] { return seen[0].size() + seen[1].size() + seen[2].size() + seen[3].size(); };
    EXPECT_TRUE(RunUntil([&] { return total() >= 10000; }));
    // The wait above ends at 10,000 events; a duplicate still in the queue would arrive in these
    // extra frames.
    engine.RunFrames(3);
    OrvexSdkVelm::RemoveOnEvent(counter);
    EXPECT_FALSE(offMain);
    // Comparing with the full list 0 to 2499 finds a lost, a doubled and a misplaced event alike.
    std::vector<int> inOrder(2500);
    for (int n = 0; n < 2500; ++n) inOrder[n] = n;
    for (const auto& thread : seen) EXPECT_EQ(thread, inOrder);
}

// Every global reference the adapter makes goes with its host, every listener's native side goes
// once Java has collected the listener, and a native thread is detached when it ends.
TEST_F(JniHostTest, NoReferenceOrThreadOutlivesItsUse) {
    OrvexSdkVelm::SetBridgeFactory(VelmTest::JavaHostKind::Factory(Setup()));  // the plain stand-in
    // The counts cover the whole process and may include what earlier tests left, so the checks
    // compare with a starting value and not with zero.
    const int globals = JniGlobalRef::Live();
    // System.gc is only a request, so it is repeated with pauses to let listeners of earlier tests
    // go before the handles are counted.
    for (int i = 0; i < 3; ++i) {
        CallJavaStatic("java.lang.System", "gc", "()V");
        std::this_thread::sleep_for(50ms);
    }
    const int handles = JniListeners::LiveHandles();  // the last probe host's, when one ran before
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(OrvexSdkVelm::Initialize("{}"));
        OrvexSdkVelm::SetSnapshotProvider(std::make_shared<TextProvider>());
        bool answered = false;
        OrvexSdkVelm::RequestStoreCatalog([&](const std::string&) { answered = true; });
        OrvexSdkVelm::Bootstrap();
        ASSERT_TRUE(RunUntil([&] { return answered; }));
        // The main thread is a native one with no Java frame to return from, so local references
        // left behind by a call would pile up over 5,000 calls.
        for (int i = 0; i < 5000; ++i) OrvexSdkVelm::GetLocalizedProductPrice("quillmoor.coins.pouch");
        // Shows that the host does hold global references, which gives the equal count after the
        // reset its meaning.
        EXPECT_GT(JniGlobalRef::Live(), globals);
        OrvexSdkVelm::OnHostDestroy();
        OrvexSdkVelm::ResetForColdStart();
        EXPECT_EQ(JniGlobalRef::Live(), globals) << "round " << round;
    }
    // The listeners' native sides outlive the reset: they wait for Java's collector, which the
    // loop below asks for on each step. The count may even fall below the starting value if older
    // listeners are collected too, hence the <= there.
    EXPECT_GT(JniListeners::LiveHandles(), handles);
    EXPECT_TRUE(RunUntil([&] {
        CallJavaStatic("java.lang.System", "gc", "()V");
        return JniListeners::LiveHandles() <= handles;
    }, 20s)) << JniListeners::LiveHandles() - handles << " listener handles left";

    const int attached = JavaVm::AttachedThreads();
    // Made on this thread but first used on the native one, whose call into Java attaches it and
    // raises the count by one.
    auto host = std::make_shared<JniHost>();
    std::thread native([&] {
        EXPECT_FALSE(host->isSignedIn());
        EXPECT_EQ(JavaVm::AttachedThreads(), attached + 1);
    });
    // Detaching comes with the end of the thread, so the count is read only after the join.
    native.join();
    EXPECT_EQ(JavaVm::AttachedThreads(), attached);
}

}  // namespace
