#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <stdexcept>
#include <vector>

#include "ToastWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/toast/ToastCard.h"

using namespace ToastTest;
using Quillmoor::ToastCard;
using Quillmoor::ToastQueuePolicy;

namespace {

ToastOptions CoinOptions() {
    ToastOptions o;
    o.MergeKey = "currency.coin";
    return o;
}

const ToastOverlay::Toast* FindVisible(ToastOverlay::Handle id) {
    for (const auto& t : ToastOverlay::Instance()->Visible())
        if (t->Id == id) return t.get();
    return nullptr;
}

// Visible or queued.
const ToastOverlay::Toast* Find(ToastOverlay::Handle id) {
    if (const auto* t = FindVisible(id)) return t;
    for (const auto& t : ToastOverlay::Instance()->Pending())
        if (t->Id == id) return t.get();
    return nullptr;
}

}  // namespace

// Ten gains in quick succession are one toast counting up; it stays for the hold and the fade
// after the last gain, measured on the real clock.
TEST(ToastMerge, TenQuickGainsMakeOneToastReachingTheSum) {
    ToastWorld w;
    const ToastOptions coin = CoinOptions();
    ToastOverlay::Handle first = 0;
    for (int i = 0; i < 10; ++i) {
        const ToastOverlay::Handle h = ToastOverlay::ShowNumeric(5, Coins, coin);
        if (i == 0) first = h;
        EXPECT_EQ(h, first) << "gain " << i;
        if (i < 9) w.Step(0.05);
    }
    const double last = w.Now();
    ASSERT_NE(first, 0);
    ASSERT_EQ(w.VisibleCount(), 1u);
    EXPECT_EQ(w.PendingCount(), 0u);
    const ToastOverlay::Toast& toast = *w.Overlay().Visible()[0];
    EXPECT_EQ(toast.Amount, 50);
    EXPECT_EQ(toast.Text, "coin +50");
    EXPECT_EQ(toast.Card->Label().GetText(), "coin +50");
    EXPECT_NEAR(toast.EndsAt - last, 1.25 + 0.25, 1e-9);

    w.Step(1.49);
    EXPECT_EQ(w.VisibleCount(), 1u);
    w.Step(0.02);
    EXPECT_EQ(w.VisibleCount(), 0u);
}

TEST(ToastMerge, AfterTheWindowOrOfAnotherKindItIsASecondToast) {
    ToastWorld w;
    const ToastOptions coin = CoinOptions();
    const auto a = ToastOverlay::ShowNumeric(5, Coins, coin);
    w.Step(0.7);
    const auto b = ToastOverlay::ShowNumeric(5, Coins, coin);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b) << "0.7 s after the last change, past the 0.65 s window";
    ASSERT_EQ(w.VisibleCount(), 2u);
    EXPECT_EQ(w.Overlay().Visible()[1]->Text, "coin +5");

    // A text toast never merges into a numeric one, even with the same key; a window of 0 never
    // takes merges.
    const auto c = ToastOverlay::Show("coins", coin);
    EXPECT_NE(c, b);
    ToastOptions closed = CoinOptions();
    closed.MergeKey = "closed";
    closed.MergeWindow = 0;
    const auto d = ToastOverlay::Show("one", closed);
    w.Step(0.01);
    EXPECT_NE(ToastOverlay::Show("two", closed), d);
}

TEST(ToastMerge, TextMergesAndSaturatingSums) {
    ToastWorld w;
    ToastOptions joined;
    joined.MergeKey = "notice";
    joined.MergeText = [](const std::string& a, const std::string& b) { return a + " / " + b; };
    const auto h = ToastOverlay::Show("Saved", joined);
    EXPECT_EQ(ToastOverlay::Show("Synced", joined), h);
    EXPECT_EQ(Find(h)->Text, "Saved / Synced");
    EXPECT_EQ(Find(h)->Card->Label().GetText(), "Saved / Synced") << "the visible card is refitted";

    ToastOptions replacing;
    replacing.MergeKey = "plain";
    const auto p = ToastOverlay::Show("first", replacing);
    EXPECT_EQ(ToastOverlay::Show("second", replacing), p);
    EXPECT_EQ(Find(p)->Text, "second") << "no merge function: the new text replaces the old, also in the queue";

    // A merge that would leave nothing to read changes nothing.
    ToastOptions blanking;
    blanking.MergeKey = "blank";
    blanking.MergeText = [](const std::string&, const std::string&) { return std::string("  "); };
    const auto b = ToastOverlay::Show("kept", blanking);
    EXPECT_EQ(ToastOverlay::Show("lost", blanking), b);
    EXPECT_EQ(Find(b)->Text, "kept");

    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    ToastOptions big;
    big.MergeKey = "big";
    ToastOptions small;
    small.MergeKey = "small";
    const auto up = ToastOverlay::ShowNumeric(kMax - 2, Coins, big);
    EXPECT_EQ(ToastOverlay::ShowNumeric(5, Coins, big), up);
    EXPECT_EQ(Find(up)->Amount, kMax);
    EXPECT_EQ(Find(up)->Text, Coins(kMax));
    const auto down = ToastOverlay::ShowNumeric(kMin + 2, Coins, small);
    EXPECT_EQ(ToastOverlay::ShowNumeric(-5, Coins, small), down);
    EXPECT_EQ(Find(down)->Amount, kMin);

    EXPECT_THROW(ToastOverlay::ShowNumeric(1, ToastOverlay::Format{}, big), std::invalid_argument);
    EXPECT_EQ(ToastOverlay::Show("   \n\t"), 0);
    EXPECT_EQ(ToastOverlay::Show(""), 0);
    EXPECT_EQ(ToastOverlay::ShowNumeric(1, [](std::int64_t) { return std::string(" "); }), 0);
}

// Four toasts in one frame: the first at once, the others 0.18 s apart, never more than three
// on screen; the fourth waits for the first to leave.
TEST(ToastQueue, FourInOneFrameAppearSpacedNeverMoreThanThree) {
    ToastWorld w;
    std::vector<ToastOverlay::Handle> ids;
    for (const char* text : {"one", "two", "three", "four"}) ids.push_back(ToastOverlay::Show(text));
    for (auto id : ids) EXPECT_NE(id, 0);
    EXPECT_EQ(w.VisibleCount(), 1u);
    EXPECT_EQ(w.PendingCount(), 3u);

    std::map<ToastOverlay::Handle, double> shownAt{{ids[0], w.Now()}};
    std::size_t most = 0;
    const double start = w.Now();
    while (w.Now() - start < 2.5) {
        w.Step(1.0 / 60);
        most = std::max(most, w.VisibleCount());
        for (const auto& t : w.Overlay().Visible()) shownAt.emplace(t->Id, t->ShownAt);
    }
    EXPECT_EQ(most, 3u);
    ASSERT_EQ(shownAt.size(), 4u);
    for (int i : {1, 2}) {
        const double gap = shownAt[ids[i]] - shownAt[ids[i - 1]];
        EXPECT_GE(gap, 0.18 - 1e-9) << i;
        EXPECT_LT(gap, 0.18 + 1.0 / 60) << i;
    }
    // The first leaves after 0.15 + 1.25 + 0.25 s; only then is there room for the fourth.
    EXPECT_GT(shownAt[ids[3]] - start, 1.65);
    EXPECT_LT(shownAt[ids[3]] - start, 1.65 + 2.0 / 60);
}

TEST(ToastQueue, FullQueueRefusesTheLastAndAHigherPriorityPushesItOut) {
    ToastWorld w;
    ToastOverlay::Show("on screen");
    std::vector<ToastOverlay::Handle> queued;
    for (int i = 0; i < 24; ++i) queued.push_back(ToastOverlay::Show("queued " + std::to_string(i)));
    ASSERT_EQ(w.PendingCount(), 24u);
    EXPECT_EQ(ToastOverlay::Show("one too many"), 0);
    EXPECT_EQ(w.PendingCount(), 24u);

    ToastOptions urgent;
    urgent.Priority = 1;
    const auto h = ToastOverlay::Show("urgent", urgent);
    EXPECT_NE(h, 0);
    const auto& pending = w.Overlay().Pending();
    ASSERT_EQ(pending.size(), 24u);
    EXPECT_EQ(pending.front()->Id, h);
    EXPECT_EQ(pending.back()->Id, queued[22]) << "the last queued toast was dropped";
    for (std::size_t i = 1; i < pending.size(); ++i) EXPECT_EQ(pending[i]->Id, queued[i - 1]);

    // While the screen is busy, a drop-if-busy toast is not kept.
    ToastOptions drop;
    drop.QueuePolicy = ToastQueuePolicy::DropIfBusy;
    drop.Priority = 5;
    EXPECT_EQ(ToastOverlay::Show("now or never", drop), 0);
    EXPECT_EQ(pending.front()->Id, h);
}

TEST(ToastQueue, ShowImmediatelyEvictsTheLowestPriorityAtFullOpacity) {
    ToastWorld w;
    ToastOptions high;
    high.Priority = 1;
    const auto a = ToastOverlay::Show("important", high);
    w.Step(0.2);
    const auto b = ToastOverlay::Show("older");
    w.Step(0.2);
    const auto c = ToastOverlay::Show("newer");
    w.Step(0.2);
    ASSERT_EQ(w.VisibleCount(), 3u);

    ToastOptions now;
    now.ShowImmediately = true;
    const auto d = ToastOverlay::Show("right now", now);
    ASSERT_NE(d, 0);
    EXPECT_EQ(w.VisibleCount(), 3u);
    EXPECT_NE(FindVisible(a), nullptr);
    EXPECT_EQ(FindVisible(b), nullptr) << "lowest priority, the oldest of the two";
    EXPECT_NE(FindVisible(c), nullptr);
    EXPECT_EQ(w.PendingCount(), 0u) << "the evicted toast is not queued again";
    const ToastOverlay::Toast* shown = FindVisible(d);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->FadeInEndsAt, shown->ShownAt);
    EXPECT_FLOAT_EQ(shown->Card->Group().Alpha(), 1.0f);
}

// The first toast sits on its anchor; the second goes just below it with the stack gap (below
// and above are equally near, and below wins the tie); a third goes above.
TEST(ToastPlacement, StackedBelowThenAboveWithTheGap) {
    ToastWorld w;
    ToastOverlay::Show("first");
    w.Step(0.2);
    ToastOverlay::Show("second");
    w.Step(0.2);
    ToastOverlay::Show("third");
    ASSERT_EQ(w.VisibleCount(), 3u);
    const auto& v = w.Overlay().Visible();
    const Velm::Rect a = v[0]->Card->Bounds(), b = v[1]->Card->Bounds(), c = v[2]->Card->Bounds();
    EXPECT_NEAR(a.Center().x, 540, 1e-3f);
    EXPECT_NEAR(a.Center().y, 1920 * 0.64f, 1e-3f);
    EXPECT_NEAR(a.y - b.YMax(), ToastOverlay::StackGap, 1e-3f);
    EXPECT_NEAR(c.y - a.YMax(), ToastOverlay::StackGap, 1e-3f);

    // When the first leaves, the others close up towards the anchor.
    ToastOverlay::Hide(v[0]->Id);
    ASSERT_EQ(w.VisibleCount(), 2u);
    EXPECT_NEAR(v[0]->Card->Bounds().Center().y, 1920 * 0.64f, 1e-3f);
}

TEST(ToastPlacement, StaysInsideTheSafeAreaAndFollowsItsChanges) {
    ToastWorld w;
    ToastOptions low;
    low.Anchor = {0.5f, 0};
    ToastOverlay::Show("at the bottom", low);
    const Velm::Rect before = w.Overlay().Visible()[0]->Card->Bounds();
    EXPECT_NEAR(before.y, 0, 1e-3f) << "pulled up so that it is wholly inside";

    Velm::UI::SafeArea::SimulateNotch({0, 132, 0, 102});
    w.Step(1.0 / 60);
    EXPECT_NEAR(w.Overlay().SafeSize().y, 1920 - 234, 1e-3f);
    ToastCard& card = *w.Overlay().Visible()[0]->Card;
    const Velm::Rect screen = card.Label().GetRectTransform().ParentRect()->GetScreenBounds();
    EXPECT_NEAR(screen.y, 102, 0.5f) << "above the gesture bar";
}

TEST(ToastLifetime, HideClearAndSceneChanges) {
    ToastWorld w;
    w.engine.Scenes().Register("Other", [](Velm::Scene&) {});
    ToastOptions keyed;
    keyed.MergeKey = "k";
    keyed.MergeWindow = 0;
    const auto a = ToastOverlay::Show("a", keyed);
    const auto b = ToastOverlay::Show("b", keyed);
    const auto c = ToastOverlay::Show("c");
    ASSERT_EQ(w.VisibleCount() + w.PendingCount(), 3u);
    ToastOverlay::Hide(0);
    ToastOverlay::Hide(c);
    ToastOverlay::ClearByKey("");
    EXPECT_EQ(w.VisibleCount() + w.PendingCount(), 2u);
    ToastOverlay::ClearByKey("k");
    EXPECT_EQ(w.VisibleCount() + w.PendingCount(), 0u);
    EXPECT_NE(a, b);

    // After clearing, the next toast shows at once, without the spacing.
    ToastOverlay::Show("x");
    ToastOverlay::HideAll();
    ToastOverlay::Show("y");
    EXPECT_EQ(w.VisibleCount(), 1u);

    // A scene change clears every toast; the overlay itself carries on in the new scene.
    ToastOverlay* overlay = ToastOverlay::Instance();
    ToastOverlay::Show("z");
    w.engine.Scenes().LoadScene("Other");
    w.Step(1.0 / 60);
    EXPECT_EQ(ToastOverlay::Instance(), overlay);
    EXPECT_EQ(w.VisibleCount() + w.PendingCount(), 0u);
    EXPECT_NE(Velm::GameObject::Find("Toast Overlay"), nullptr);
    EXPECT_NE(ToastOverlay::Show("after"), 0);
    EXPECT_LE(overlay->CardCount(), 3u) << "cards are reused";
}

// Toasts keep their timing on the real clock while the game is stopped.
TEST(ToastLifetime, RunsOnRealTimeWhileTheGameIsStopped) {
    ToastWorld w;
    w.engine.GetClock().SetTimeScale(0);
    ToastOverlay::Show("paused");
    w.Step(0.075);
    EXPECT_NEAR(w.Overlay().Visible()[0]->Card->Group().Alpha(), 0.5f, 1e-3f) << "half way through the fade-in";
    w.Step(1.5);
    EXPECT_NEAR(w.Overlay().Visible()[0]->Card->Group().Alpha(), 0.3f, 1e-3f) << "0.075 s of the 0.25 s fade-out left";
    w.Step(0.2);
    EXPECT_EQ(w.VisibleCount(), 0u);
}

// A text that fits the screen at no font size is refused, not shown as an empty card, and it
// does not hold up the queue. A safe area of no size shows nothing until it has a size again.
TEST(ToastFitting, TextThatFitsAtNoSizeIsRefused) {
    ToastWorld w;
    Velm::UI::SafeArea::SimulateNotch({0, 1000, 0, 918});
    EXPECT_EQ(ToastOverlay::Show("no room at all"), 0);
    EXPECT_EQ(w.VisibleCount() + w.PendingCount(), 0u);

    Velm::UI::SafeArea::SimulateNotch({0, 1000, 0, 920});
    const auto waiting = ToastOverlay::Show("waiting");
    EXPECT_NE(waiting, 0);
    EXPECT_EQ(w.PendingCount(), 1u);
    Velm::UI::SafeArea::ClearSimulation();
    w.Step(1.0 / 60);
    ASSERT_EQ(w.VisibleCount(), 1u);
    EXPECT_EQ(w.Overlay().Visible()[0]->Id, waiting);

    // The area shrinks: the visible toast fits no more and goes, and the queued one is dropped
    // when its turn comes instead of blocking the queue.
    EXPECT_NE(ToastOverlay::Show("queued"), 0);
    EXPECT_EQ(w.PendingCount(), 1u);
    Velm::UI::SafeArea::SimulateNotch({0, 1000, 0, 918});
    w.Step(0.2);
    EXPECT_EQ(w.VisibleCount() + w.PendingCount(), 0u);

    Velm::UI::SafeArea::ClearSimulation();
    EXPECT_NE(ToastOverlay::Show("room again"), 0);
    EXPECT_EQ(w.VisibleCount(), 1u);
    EXPECT_FALSE(w.Overlay().Visible()[0]->Card->Label().GetText().empty());
}

// The first toast may come from code that runs while a template or scene is being put together,
// before the engine wakes the new objects: the overlay is ready at once all the same.
TEST(ToastLifetime, FirstShowWhileObjectsAreBeingBuilt) {
    ToastWorld w;
    w.engine.BeginConstruction();
    const auto h = ToastOverlay::Show("early");
    EXPECT_NE(h, 0);
    EXPECT_EQ(w.VisibleCount(), 1u);
    w.engine.EndConstruction();
    w.Step(0.3);
    ASSERT_EQ(w.VisibleCount(), 1u);
    EXPECT_FLOAT_EQ(w.Overlay().Visible()[0]->Card->Group().Alpha(), 1.0f);
    EXPECT_EQ(w.Overlay().GetCanvas().SortingOrder(), 32767);
}

namespace {
// Shows a toast as it goes, as a manager settling its accounts on the way out would.
struct FarewellToast : Velm::Component {
    void OnDestroy() override { ToastOverlay::Show("bye"); }
};
}  // namespace

// A toast asked for while the engine shuts down, after the overlay has gone, leaves no overlay
// behind that would point into the dead engine.
TEST(ToastLifetime, ShowDuringShutdownLeavesNothingBehind) {
    {
        ToastWorld w;
        ToastOverlay::Show("first");
        Velm::GameObject& keeper = Velm::GameObject::Create("Keeper");
        keeper.AddComponent<FarewellToast>();
        Velm::GameObject::DontDestroyOnLoad(keeper);
        Velm::GameObject::Create("Scene object").AddComponent<FarewellToast>();
    }
    EXPECT_EQ(ToastOverlay::Instance(), nullptr);
}
