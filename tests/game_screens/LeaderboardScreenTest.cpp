// The leaderboard screen of the running app against the real service on loopback: choosing a
// name, the board with its coloured top five and the player's own rank, and the unavailable panel.
#include "tests/game_screens/AppFixture.h"

#include <chrono>
#include <memory>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/platform/HttpClient.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/screens/HomeViewController.h"
#include "game/screens/LeaderboardItemController.h"
#include "game/screens/LeaderboardViewController.h"
#include "game/screens/ServicesManager.h"
#include "game/screens/SettingPanelController.h"
#include "game/services/LeaderboardManager.h"
#include "support/LeaderboardServiceProcess.h"

namespace QuillmoorTest {
namespace {

using VelmTest::LeaderboardServiceProcess;

// Runs the leaderboard screen inside the app while a service process, started for the test on its
// own database file, answers its requests. SetUp hooks HTTP polling into the engine's frames and
// points the app's client at that service, so a reply reaches the screen only while frames are
// being stepped. A test seeds the board or stores a name, opens the screen, waits in real time,
// and then reads which panel, error text and rows are showing. What was sent is judged from the
// service's own log.
class LeaderboardScreen : public AppFixture {
protected:
    void SetUp() override {
        service_ = std::make_unique<LeaderboardServiceProcess>("sqlite:" + (data_ / "board.db").string());
        // Polling is tied to the frame, so waiting for a reply means stepping the engine; sleeping
        // alone would not deliver it.
        poll_ = engine.BeforeUpdate().Connect([] { Velm::HttpClient::Shared().Poll(); });
        Start(HOME_SCENE);
        Frames(2);
        // The client can be reached once the home scene has started. Its address and codes are
        // replaced here, before a test opens the leaderboard and sends the first request.
        LeaderboardManager* client = ServicesManager::Instance->LeaderboardManager();
        ASSERT_NE(client, nullptr);
        client->serviceUrl = service_->BaseUrl();
        client->leaderboardPublicCode = LeaderboardServiceProcess::kReadCode;
        client->leaderboardPrivateCode = LeaderboardServiceProcess::kWriteCode;
    }
    void TearDown() override {
        // The hook comes off while the engine is still up, so frames run by the base teardown no
        // longer poll through it.
        engine.BeforeUpdate().Disconnect(poll_);
        AppFixture::TearDown();
    }

    LeaderboardViewController& Screen() {
        return *dynamic_cast<LeaderboardViewController*>(Views().ScreenOf(ViewType::LEADERBOARD_VIEW));
    }
    // Passing through the home view makes this a fresh visit even when the leaderboard is already
    // showing, which the repeated visits below depend on.
    void Open() {
        Views().OnShowView(ViewType::HOME_VIEW);
        Views().OnShowView(ViewType::LEADERBOARD_VIEW);
    }
    // Frames in real time until the condition holds: answers come over loopback.
    bool Until(const std::function<bool()>& condition, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the deadline, so one that already holds costs no frame.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Game time moves by kFrame a pass however little real time went by; the short sleep
            // leaves the service process time to answer.
            engine.Step(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Frames until no request is in flight and the service has logged every one of them.
    void Settle() {
        ASSERT_TRUE(Until([] { return Velm::HttpClient::Shared().InFlightCount() == 0; }));
        // The log comes from another process and may lag behind the reply, and Submissions()
        // counts what has been logged.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Frames(2);
    }
    static bool Shown(Velm::UI::RectTransform* panel) { return panel && panel->gameObject().ActiveInHierarchy(); }
    // Names of visible panels are joined, so two at once would read "nameboard" and fail a
    // comparison with either; no panel gives an empty string.
    std::string Panel() {
        LeaderboardViewController& s = Screen();
        std::string shown;
        if (Shown(s.setUsernamePanelTrans)) shown += "name";
        if (Shown(s.leaderboardPanelTrans)) shown += "board";
        if (Shown(s.servicesUnavailablePanelTrans)) shown += "unavailable";
        return shown;
    }
    // A hidden label counts as no error, whatever text it still holds.
    std::string Error() {
        Velm::UI::Text* error = Screen().usernameErrorText;
        return error->gameObject().ActiveInHierarchy() ? error->GetText() : "";
    }
    // The screen's list also keeps switched-off rows for reuse, so its size says nothing about how
    // many players are shown.
    std::vector<LeaderboardItemController*> ActiveRows() {
        std::vector<LeaderboardItemController*> rows;
        for (auto* row : Screen().listLeaderboardItemController)
            if (row->gameObject().ActiveSelf()) rows.push_back(row);
        return rows;
    }
    // Counts over the whole log since the service started, so tests compare a count taken before
    // with one taken after.
    int Submissions() {
        const std::string out = service_->Output();
        int n = 0;
        for (std::size_t at = 0; (at = out.find("/add-pipe/", at)) != std::string::npos; ++at) ++n;
        return n;
    }
    // The name goes into the URL as given and must already be escaped. Waiting for the reply means
    // the player is on the board before the next step.
    void Add(const std::string& escapedName, int level) {
        auto request = Velm::HttpClient::Shared().Get(service_->AddUrl(escapedName, std::to_string(level)));
        ASSERT_TRUE(Until([&] { return request->IsDone(); }));
        ASSERT_TRUE(request->Succeeded()) << escapedName;
    }
    // Calls the click handler directly, so a disabled button does not hold it back; the handler
    // itself has to refuse a second call.
    void Confirm(const std::string& typed) {
        Screen().usernameInputField->SetText(typed);
        Screen().OnClickConfirmButton();
    }

    // Destroyed with the fixture object, after TearDown has returned, so the service outlives the
    // app's shutdown.
    std::unique_ptr<LeaderboardServiceProcess> service_;
    int poll_ = 0;
};

TEST_F(LeaderboardScreen, HomeOpensItAndANameIsCheckedByPatternThenOnTheBoard) {
    Frames(70);
    TapOn(*Views().HomeViewController()->settingButtonTrans);
    Seconds(0.6);
    TapOn(*Views().HomeViewController()->settingPanel->leaderboardButtonTrans);
    Frames(2);
    ASSERT_EQ(Views().ActiveViewType(), ViewType::LEADERBOARD_VIEW);
    EXPECT_EQ(Panel(), "name");
    EXPECT_EQ(Screen().localUsernameText->GetText(), "");

    // Each typed name: refused by the pattern, taken on the board, or stored (trimmed) and sent.
    const struct {
        const char* typed;
        const char* error;
        // Empty means no name was kept, and the screen must then still be on the name panel.
        const char* stored;
        // Null means nothing may reach the service. Otherwise this is the logged path with the
        // HTTP status, a space in the name being escaped as a plus sign.
        const char* sent;
    } cases[] = {
        {"A", LeaderboardViewController::kInvalidUsername, "", nullptr},
        {" Ann", LeaderboardViewController::kInvalidUsername, "", nullptr},
        {"Ann3", LeaderboardViewController::kInvalidUsername, "", nullptr},
        {"Ann|x", LeaderboardViewController::kInvalidUsername, "", nullptr},
        {"Ann\nBoss|999", LeaderboardViewController::kInvalidUsername, "", nullptr},
        {"Ann ", "", "Ann", "/add-pipe/Ann/1 200"},  // the empty board: every name is free
        {"Ann", LeaderboardViewController::kUsernameExists, "", nullptr},
        {"Mary Jane", "", "Mary Jane", "/add-pipe/Mary+Jane/1 200"},
        {"J.R.", "", "J.R.", "/add-pipe/J.R./1 200"},
        {"Ann_", "", "Ann_", "/add-pipe/Ann_/1 200"},
    };
    // The cases share one board and their order matters: "Ann" is refused as taken because the row
    // before it, "Ann ", was trimmed and submitted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A name left from the previous case would open the board instead of the name panel.
        PlayerDataHandler::UpdateUserName("");
        Open();
        const int before = Submissions();
        Confirm(c.typed);
        Settle();
        EXPECT_EQ(Error(), c.error);
        EXPECT_EQ(PlayerDataHandler::GetUserName(), c.stored);
        EXPECT_EQ(Panel(), *c.stored ? "board" : "name");
        EXPECT_EQ(Submissions(), before + (c.sent ? 1 : 0));
        if (c.sent) {
            EXPECT_NE(service_->Output().find(c.sent), std::string::npos);
            EXPECT_EQ(Screen().usernameInputField->GetText(), c.stored);
        }
    }
}

TEST_F(LeaderboardScreen, TwelvePlayersShowInRankColoursWithTheOwnRank) {
    // The names are out of alphabetical order, so the ranking has to come from the levels, 100
    // down to 89. Ann is at index 6, with level 94 and rank 7.
    const char* names[] = {"Ivy", "Hal", "Gus", "Fay", "Eve", "Dan", "Ann", "Cid", "Bob", "Abe", "Zoe", "Yan"};
    for (int i = 0; i < 12; ++i) Add(names[i], 100 - i);
    PlayerDataHandler::UpdateUserName("Ann");
    Open();
    // Read before a frame has run: the line shows at once, with the rank left blank until the
    // board arrives.
    EXPECT_EQ(Screen().localUsernameText->GetText(), "#. Ann");
    ASSERT_TRUE(Until([&] { return ActiveRows().size() == 12; }));
    Seconds(0.2);
    const auto rows = ActiveRows();
    const Velm::Color colours[] = {{1, 0, 0, 1}, {1, 0.92156863f, 0.015686275f, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}, {1, 0, 1, 1}};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(rows[i]->usernameText->GetText(), "#" + std::to_string(i + 1) + ". " + names[i]);
        EXPECT_EQ(rows[i]->levelText->GetText(), "Level: " + std::to_string(100 - i));
        if (i < 5) {
            EXPECT_EQ(rows[i]->usernameText->GetColor(), colours[i]) << i;
            EXPECT_EQ(rows[i]->levelText->GetColor(), colours[i]) << i;
        }
    }
    EXPECT_NE(rows[5]->usernameText->GetColor(), colours[4]);
    EXPECT_EQ(Screen().localUsernameText->GetText(), "#7. Ann");

    // A second visit reuses the same rows, in the same order, and never stacks a second set.
    const auto firstVisit = Screen().listLeaderboardItemController;
    Open();
    // The old rows are gone as soon as the screen reopens, so the wait below cannot be satisfied
    // by the first visit's rows.
    EXPECT_TRUE(ActiveRows().empty());
    ASSERT_TRUE(Until([&] { return ActiveRows().size() == 12; }));
    Seconds(0.2);
    // The lists hold pointers, so equality means the very same row objects in the same order.
    EXPECT_EQ(Screen().listLeaderboardItemController, firstVisit);
    EXPECT_EQ(ActiveRows().size(), 12u);

    // A player missing from the board keeps the line without a rank.
    PlayerDataHandler::UpdateUserName("Quinn");
    Open();
    ASSERT_TRUE(Until([&] { return ActiveRows().size() == 12; }));
    Seconds(0.2);
    EXPECT_EQ(Screen().localUsernameText->GetText(), "#. Quinn");
}

TEST_F(LeaderboardScreen, ConfirmTakesOneTapAtATimeAndAnswersForAClosedScreenAreDropped) {
    Open();
    Confirm("Ann");
    // Comes in the same frame as the first confirm, before a reply can have been polled.
    Screen().OnClickConfirmButton();
    EXPECT_FALSE(Screen().confirmButton->IsInteractable());
    Settle();
    EXPECT_EQ(Submissions(), 1);
    EXPECT_TRUE(Screen().confirmButton->IsInteractable());

    // Closed while the board is being probed and read: nothing comes back to the screen.
    Open();
    // "Ann" is stored by now, so opening goes for the board; leaving without a frame in between
    // means the replies find the screen closed.
    Views().OnShowView(ViewType::HOME_VIEW);
    Settle();
    Seconds(0.5);
    EXPECT_TRUE(ActiveRows().empty());
    EXPECT_FALSE(Screen().gameObject().ActiveSelf());
}

TEST_F(LeaderboardScreen, AnUnreachableServiceShowsTheUnavailablePanel) {
    // Stopped after SetUp handed out its address, so the client calls a port where the service no
    // longer listens.
    ASSERT_EQ(service_->Stop(), 0);
    Open();
    Confirm("Ann");
    Settle();
    EXPECT_EQ(Panel(), "unavailable");
    EXPECT_EQ(PlayerDataHandler::GetUserName(), "");
    EXPECT_TRUE(Screen().confirmButton->IsInteractable());

    // With a name stored the screen skips the name panel, so this covers failure while reading the
    // board, where the part above covers failure while checking a name.
    PlayerDataHandler::UpdateUserName("Ann");
    Open();
    Settle();
    EXPECT_EQ(Panel(), "unavailable");
    EXPECT_EQ(Screen().localUsernameText->GetText(), "#. Ann");
}

}  // namespace
}  // namespace QuillmoorTest
