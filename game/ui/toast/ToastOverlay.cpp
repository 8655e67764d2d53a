/*
 * Carries a toast from request to release. Show and ShowNumeric go through Submit, which merges
 * the request into a fresh toast, shows it through TryShow or hands it to Enqueue. LateUpdate
 * drives the passing of time: it drops expired toasts, measures the area again, lets ShowHead
 * serve the queue and sets the fades. These paths share the visible list in showing order, the
 * pending list sorted by priority, the pool of cards and nextShowAt. Reflow places the visible
 * cards again after expiries, merges, targeted removals and area changes, and may send a toast
 * back to the queue.
 */
#include "game/ui/toast/ToastOverlay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Font.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"

namespace Quillmoor {

ToastOverlay* ToastOverlay::instance = nullptr;

namespace {

// Over every other surface of the app.
constexpr int kSortingOrder = 32767;

// True for empty text as well, since all_of holds for an empty range. It knows ASCII white space
// alone, so a no-break space counts as text.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; });
}

// A sum can overflow only when both operands have the same sign, so the sign of b tells which
// limit was passed: the maximum plus 1 stays at the maximum, the minimum plus -1 at the minimum.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// min/max rather than std::clamp: a card wider than the area would make the range empty.
float ClampRange(float value, float low, float high) { return std::min(std::max(value, low), high); }

}  // namespace

// The reference is writable, so code may tune the defaults. Submit copies the options into each
// new toast, and later changes reach later toasts.
ToastOptions& ToastOverlay::Defaults() {
    static ToastOptions defaults;
    return defaults;
}

double ToastOverlay::Now() { return Velm::Engine::Current().GetClock().RealTime(); }

// Returns null while no engine runs, which Show and ShowNumeric turn into handle 0.
ToastOverlay* ToastOverlay::EnsureInstance() {
    if (instance) return instance;
    if (!Velm::Engine::HasCurrent()) return nullptr;
    Velm::GameObject& object = Velm::GameObject::Create("Toast Overlay");
    Velm::UI::RectTransform::Ensure(object);
    object.AddComponent<Velm::UI::Canvas>();
    object.AddComponent<Velm::UI::CanvasGroup>();
    ToastOverlay& overlay = object.AddComponent<ToastOverlay>();
    // While a scene is being built, Awake waits for the whole tree; the overlay is needed now.
    overlay.SetUp();
    return instance;
}

void ToastOverlay::Awake() { SetUp(); }

// Reached from both Awake and EnsureInstance, in either order; the setUp flag turns the second
// call into a no-op, so the safe area object and the scene listener exist once.
void ToastOverlay::SetUp() {
    if (setUp) return;
    setUp = true;
    // A second overlay leaves the first one in charge.
    if (!instance) instance = this;
    Velm::GameObject& object = gameObject();
    Velm::GameObject::DontDestroyOnLoad(object);
    canvas = object.GetComponent<Velm::UI::Canvas>();
    if (!canvas) canvas = &object.AddComponent<Velm::UI::Canvas>();
    canvas->SetSortingOrder(kSortingOrder);
    Velm::UI::CanvasGroup* group = object.GetComponent<Velm::UI::CanvasGroup>();
    if (!group) group = &object.AddComponent<Velm::UI::CanvasGroup>();
    // The overlay lies above the whole UI, so it must let touches through to what is below.
    group->SetBlocksRaycasts(false);
    group->SetInteractable(false);
    defaultFont = Velm::Font::Default();

    Velm::GameObject& safe = Velm::GameObject::Create("Safe Area", &object.transform());
    safeRoot = &Velm::UI::RectTransform::Ensure(safe);
    // Stretches over the whole parent for now; UpdateSafeArea narrows the anchors to the real
    // area.
    safeRoot->SetAnchors({0, 0}, {1, 1});
    safeRoot->SetSizeDelta({0, 0});
    safeRoot->SetAnchoredPosition({0, 0});

    visible.reserve(MaxVisible);
    // One slot more than the limit, because Enqueue inserts first and trims afterwards.
    pending.reserve(MaxQueued + 1);
    cardPool.reserve(MaxVisible);
    cards.reserve(MaxVisible);

    // Kept so that OnDestroy can disconnect from the same engine without asking for the current
    // one.
    engine = &Velm::Engine::Current();
    sceneChangedSlot = engine->Scenes().ActiveSceneChanged().Connect([](const std::string&, const std::string&) { HideAll(); });
}

void ToastOverlay::OnDestroy() {
    // Slot 0 stands for "not connected", as when SetUp never ran. The listener itself holds no
    // pointer to this overlay; it calls the static HideAll.
    if (engine && sceneChangedSlot) engine->Scenes().ActiveSceneChanged().Disconnect(sceneChangedSlot);
    sceneChangedSlot = 0;
    // The cards' objects die with the overlay's object; nothing may point at them any more.
    for (auto& toast : visible) toast->Card = nullptr;
    visible.clear();
    pending.clear();
    cardPool.clear();
    cards.clear();
    // Lets the next Show build a new overlay; another overlay's registration is left alone.
    if (instance == this) instance = nullptr;
}

ToastOverlay::Handle ToastOverlay::Show(std::string_view text, const ToastOptions* options) {
    // Tested before EnsureInstance, so blank text does not bring an overlay into being.
    if (IsBlank(text)) return 0;
    ToastOverlay* overlay = EnsureInstance();
    if (!overlay) return 0;
    return overlay->Submit(text, 0, nullptr, options ? *options : Defaults());
}

ToastOverlay::Handle ToastOverlay::ShowNumeric(std::int64_t amount, const Format& format, const ToastOptions* options) {
    if (!format) throw std::invalid_argument("format");
    ToastOverlay* overlay = EnsureInstance();
    if (!overlay) return 0;
    // The non-null format pointer is what marks the toast as numeric in Submit; the empty text is
    // not used there.
    return overlay->Submit({}, amount, &format, options ? *options : Defaults());
}

void ToastOverlay::Hide(Handle handle) {
    if (handle == 0 || !instance) return;
    instance->RemoveWhere([handle](const Toast& t) { return t.Id == handle; });
}

void ToastOverlay::ClearByKey(std::string_view key) {
    // Toasts without a merge key store an empty one, so an empty key would match all of them.
    if (key.empty() || !instance) return;
    instance->RemoveWhere([key](const Toast& t) { return t.Options.MergeKey == key; });
}

void ToastOverlay::HideAll() {
    if (!instance) return;
    instance->Clear();
}

template <typename Predicate>
void ToastOverlay::RemoveWhere(Predicate predicate) {
    std::erase_if(pending, [&](const std::unique_ptr<Toast>& t) { return predicate(*t); });
    bool removed = false;
    // Runs from back to front, because erasing an entry shifts those behind it and a forward loop
    // would skip one.
    for (std::size_t i = visible.size(); i-- > 0;)
        if (predicate(*visible[i])) {
            RemoveVisibleAt(i);
            removed = true;
        }
    // The others close up towards their anchors.
    if (removed) Reflow();
}

// No Reflow is needed, as no card stays. Resetting nextShowAt lifts the spacing left by the last
// toast shown.
void ToastOverlay::Clear() {
    pending.clear();
    for (std::size_t i = visible.size(); i-- > 0;) RemoveVisibleAt(i);
    nextShowAt = 0;
}

bool ToastOverlay::Holds(Handle handle) const {
    auto has = [handle](const std::unique_ptr<Toast>& t) { return t->Id == handle; };
    return std::any_of(visible.begin(), visible.end(), has) || std::any_of(pending.begin(), pending.end(), has);
}

// Returns the handle under which the toast lives on, or 0 when it ended up in neither list. The
// order of attempts matters: merge first, then immediate showing, then a free place, then the
// queue.
ToastOverlay::Handle ToastOverlay::Submit(std::string_view text, std::int64_t amount, const Format* format, const ToastOptions& options) {
    const double now = Now();
    const bool numeric = format != nullptr;
    // Expired toasts must go before the merge search, or a finished toast could take the new text.
    // Measuring here lets a first toast show without waiting for LateUpdate.
    Expire(now);
    UpdateSafeArea();

    if (Toast* target = FindMergeTarget(options, numeric, now)) return Merge(*target, text, amount, format, now);

    std::string shown = numeric ? (*format)(amount) : std::string(text);
    if (IsBlank(shown)) return 0;
    auto toast = std::make_unique<Toast>();
    // Ids start at 1 and rise, which keeps 0 free for "nothing" and lets a smaller id mean an
    // older toast.
    toast->Id = ++nextId;
    toast->Options = options.Copy();
    toast->Text = std::move(shown);
    toast->Amount = numeric ? amount : 0;
    toast->IsNumeric = numeric;
    toast->ChangedAt = now;
    const Handle id = toast->Id;

    // Without a measured area TryShow cannot succeed, and evicting toasts would gain nothing.
    if (options.ShowImmediately && SafeSizePositive()) {
        // Evicts one visible toast per round until the new one finds a place, even if those
        // evicted have a higher priority. With priorities 2, 1, 1 the middle one goes first, since
        // the strict comparison keeps the earlier of two equals.
        for (;;) {
            const ShowResult result = TryShow(toast, now);
            if (result == ShowResult::Shown) return id;
            if (result == ShowResult::Unfitting || visible.empty()) break;
            // Lowest priority goes first, the oldest among equals; it does not come back.
            std::size_t lowest = 0;
            for (std::size_t i = 1; i < visible.size(); ++i)
                if (visible[i]->Options.Priority < visible[lowest]->Options.Priority) lowest = i;
            RemoveVisibleAt(lowest);
        }
        // TryShow empties the pointer when the text fits at no size. If room alone was lacking,
        // the toast still exists and takes the normal path below.
        if (!toast) return 0;
    }
    // A newcomer may skip the queue only when nobody waits in it; otherwise it would overtake
    // toasts that came earlier.
    if (pending.empty() && now >= nextShowAt) {
        const ShowResult result = TryShow(toast, now);
        if (result == ShowResult::Shown) return id;
        if (result == ShowResult::Unfitting) return 0;
    }
    if (options.QueuePolicy == ToastQueuePolicy::DropIfBusy) return 0;
    // The toast joins by priority and ShowHead then runs at once, so a newcomer that sorts to the
    // front can still show within this call.
    if (!Enqueue(std::move(toast))) return 0;
    ShowHead(now);
    // The head may have been dropped for fitting nowhere.
    return Holds(id) ? id : 0;
}

// Looks through visible and queued toasts alike and picks the one changed last, the higher id on a
// tie. Text and numeric toasts do not mix, even under the same key.
ToastOverlay::Toast* ToastOverlay::FindMergeTarget(const ToastOptions& options, bool numeric, double now) {
    if (options.MergeKey.empty()) return nullptr;
    Toast* best = nullptr;
    auto consider = [&](Toast& t) {
        if (t.IsNumeric != numeric || t.Options.MergeKey != options.MergeKey) return;
        // The window is the existing toast's own, counted from its last change: with a window of 2
        // and a change at 5.0, a request at 7.0 still merges and one at 7.1 does not. Each
        // completed merge restarts it.
        if (t.Options.MergeWindow <= 0 || now - t.ChangedAt > t.Options.MergeWindow) return;
        if (!best || t.ChangedAt > best->ChangedAt || (t.ChangedAt == best->ChangedAt && t.Id > best->Id)) best = &t;
    };
    for (auto& t : visible) consider(*t);
    for (auto& t : pending) consider(*t);
    return best;
}

// Folds new content into an existing toast, which keeps its own options; those of the new request
// served only to find it. Nothing is stored until the result is known to be non-blank and, for a
// visible toast, to fit its card.
ToastOverlay::Handle ToastOverlay::Merge(Toast& target, std::string_view text, std::int64_t amount, const Format* format, double now) {
    std::int64_t sum = 0;
    std::string merged;
    if (format) {
        sum = SaturatingAdd(target.Amount, amount);
        merged = (*format)(sum);
    } else {
        // Without a MergeText callback the new text simply replaces the old one.
        merged = target.Options.MergeText ? target.Options.MergeText(target.Text, std::string(text)) : std::string(text);
    }
    if (IsBlank(merged)) return target.Id;
    // A queued toast has no card yet, so its merged text is first measured when TryShow takes it
    // up.
    if (target.Card && !target.Card->Fit(merged, target.Options, defaultFont, safeSize)) {
        // A merged text that fits nowhere leaves the toast as it was.
        target.Card->Fit(target.Text, target.Options, defaultFont, safeSize);
        return 0;
    }
    target.Text = std::move(merged);
    target.Amount = sum;
    target.ChangedAt = now;
    if (target.Card) {
        // A visible toast gets a full new hold time. If it was already fading out and its hold is
        // positive, it returns to full opacity.
        RefreshExpiry(target, now);
        Reflow();
    }
    return target.Id;
}

// Keeps pending sorted by falling priority, then rising id. A toast sent back by Reflow therefore
// lands ahead of younger ones of its priority.
bool ToastOverlay::Enqueue(std::unique_ptr<Toast> toast) {
    const auto at = std::find_if(pending.begin(), pending.end(), [&](const std::unique_ptr<Toast>& q) {
        return q->Options.Priority < toast->Options.Priority || (q->Options.Priority == toast->Options.Priority && q->Id > toast->Id);
    });
    // A full queue refuses a toast that would come last, but one that sorts earlier pushes out the
    // tail: inserted at position 3 of 24, it makes 25 entries and the last is dropped.
    if (at - pending.begin() >= MaxQueued) return false;
    pending.insert(at, std::move(toast));
    if (pending.size() > static_cast<std::size_t>(MaxQueued)) pending.pop_back();
    return true;
}

// Takes the toast out of the slot on Shown, destroys it on Unfitting and leaves it untouched in
// the slot on NoRoom, so the caller may try again or queue it.
ToastOverlay::ShowResult ToastOverlay::TryShow(std::unique_ptr<Toast>& slot, double now) {
    if (visible.size() >= static_cast<std::size_t>(MaxVisible) || !SafeSizePositive()) return ShowResult::NoRoom;
    Toast& toast = *slot;
    ToastCard* card = nullptr;
    if (!cardPool.empty()) {
        card = cardPool.back();
        cardPool.pop_back();
    } else {
        // Reached when no released card is left. The cards list owns the card; the pool and the
        // toasts hold plain pointers to it.
        cards.push_back(std::make_unique<ToastCard>(safeRoot->transform()));
        card = cards.back().get();
    }
    card->SetActive(true);
    toast.Card = card;
    if (!card->Fit(toast.Text, toast.Options, defaultFont, safeSize)) {
        Velm::Log::Warning("A toast was not shown: its text fits the screen at no size");
        ReleaseCard(toast);
        slot.reset();
        return ShowResult::Unfitting;
    }
    if (!TryPlace(toast, visible.size())) {
        ReleaseCard(toast);
        return ShowResult::NoRoom;
    }
    toast.ShownAt = now;
    // An immediate toast skips its fade-in and starts opaque. Negative durations count as zero
    // here and in RefreshExpiry.
    toast.FadeInEndsAt = now + (toast.Options.ShowImmediately ? 0.0 : std::max<double>(toast.Options.FadeIn, 0));
    RefreshExpiry(toast, now);
    card->SetAlpha(now < toast.FadeInEndsAt ? 0.0f : 1.0f);
    visible.push_back(std::move(slot));
    nextShowAt = now + MinShowInterval;
    return ShowResult::Shown;
}

// Shows at most one toast per call, as a success moves nextShowAt forward.
void ToastOverlay::ShowHead(double now) {
    while (!pending.empty() && now >= nextShowAt) {
        const ShowResult result = TryShow(pending.front(), now);
        // The head keeps its turn when there is no room, so toasts of lower rank behind it wait
        // too, even if they would fit elsewhere.
        if (result == ShowResult::NoRoom) return;
        // The slot is already empty here, either moved into visible or reset as unfitting.
        pending.erase(pending.begin());
        if (result == ShowResult::Shown) return;
    }
}

// The hold starts when the fade-in ends, or now if that is past. With a fade-in ending at 10.2 and
// a hold of 2, a merge at 10.1 gives a fade-out at 12.2, and a merge at 11 gives 13.
void ToastOverlay::RefreshExpiry(Toast& toast, double now) const {
    toast.FadeOutStartsAt = std::max(toast.FadeInEndsAt, now) + std::max<double>(toast.Options.HoldDuration, 0);
    toast.EndsAt = toast.FadeOutStartsAt + std::max<double>(toast.Options.FadeOut, 0);
}

// Tests a card centred at (x, y) against the area's height and the first placedCount visible
// cards. Cards whose sides merely touch do not overlap across.
bool ToastOverlay::IsFree(float x, float y, float halfWidth, float halfHeight, std::size_t placedCount) const {
    if (y < halfHeight || y > safeSize.y - halfHeight) return false;
    for (std::size_t i = 0; i < placedCount; ++i) {
        const Velm::Rect b = visible[i]->Card->Bounds();
        const bool across = !(x + halfWidth <= b.x || x - halfWidth >= b.XMax());
        // The 0.01 slack keeps rounding from rejecting a card set exactly StackGap away, which is
        // where TryPlace puts its candidates.
        const bool within = y + halfHeight > b.y - StackGap + 0.01f && y - halfHeight < b.YMax() + StackGap - 0.01f;
        if (across && within) return false;
    }
    return true;
}

// Tries the anchored spot first, then the spots directly below and above each placed card, and
// takes the free one nearest to the wish. x stays fixed, so toasts move only up or down. With a
// card from 400 to 500, a card 80 high that wants 470 may go to 348 or 552 and takes 552, being 82
// away instead of 122.
bool ToastOverlay::TryPlace(Toast& toast, std::size_t placedCount) {
    const Velm::Vector2 size = toast.Card->Size();
    const float hw = size.x * 0.5f, hh = size.y * 0.5f;
    const ToastOptions& o = toast.Options;
    const float x = ClampRange(safeSize.x * std::clamp(o.Anchor.x, 0.0f, 1.0f) + o.Offset.x, hw, safeSize.x - hw);
    const float y = ClampRange(safeSize.y * std::clamp(o.Anchor.y, 0.0f, 1.0f) + o.Offset.y, hh, safeSize.y - hh);
    if (IsFree(x, y, hw, hh, placedCount)) {
        toast.Card->Place({x, y});
        return true;
    }
    // With no cards in the way, the refusal came from the height: the card is taller than the
    // area.
    if (placedCount == 0) return false;
    float bestDistance = std::numeric_limits<float>::infinity();
    float bestY = y;
    for (std::size_t i = 0; i < placedCount; ++i) {
        const Velm::Rect b = visible[i]->Card->Bounds();
        for (const float candidate : {b.y - StackGap - hh, b.YMax() + StackGap + hh}) {
            const float distance = std::abs(candidate - y);
            if (distance < bestDistance && IsFree(x, candidate, hw, hh, placedCount)) {
                bestDistance = distance;
                bestY = candidate;
            }
        }
    }
    if (bestDistance == std::numeric_limits<float>::infinity()) return false;
    toast.Card->Place({x, bestY});
    return true;
}

void ToastOverlay::ReleaseCard(Toast& toast) {
    if (!toast.Card) return;
    toast.Card->SetActive(false);
    cardPool.push_back(toast.Card);
    toast.Card = nullptr;
}

// Leaves the other cards where they are; callers that want the gap closed run Reflow once after
// their removals.
void ToastOverlay::RemoveVisibleAt(std::size_t index) {
    ReleaseCard(*visible[index]);
    visible.erase(visible.begin() + static_cast<std::ptrdiff_t>(index));
}

void ToastOverlay::Expire(double now) {
    bool removed = false;
    for (std::size_t i = visible.size(); i-- > 0;)
        if (now > visible[i]->EndsAt) {
            RemoveVisibleAt(i);
            removed = true;
        }
    if (removed) Reflow();
}

// Places the visible toasts anew in showing order, so earlier ones get first choice. A toast that
// finds no place gives up its card and returns to the queue if its policy allows, otherwise it is
// gone.
void ToastOverlay::Reflow() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        std::unique_ptr<Toast> toast = std::move(visible[i]);
        // Passing kept limits the overlap test to the front entries already placed again; those
        // between kept and i are empty pointers.
        if (SafeSizePositive() && TryPlace(*toast, kept)) {
            visible[kept++] = std::move(toast);
            continue;
        }
        ReleaseCard(*toast);
        if (toast->Options.QueuePolicy == ToastQueuePolicy::Queue) Enqueue(std::move(toast));
    }
    visible.resize(kept);
}

void ToastOverlay::UpdateSafeArea() {
    const int width = Velm::Screen::Width(), height = Velm::Screen::Height();
    // Keeps the last known area while the screen reports no size.
    if (width <= 0 || height <= 0) return;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const Velm::Rect area = Velm::UI::SafeArea::Get();
    // Set on each call, before the early return below, because the area can move while its size
    // stays the same.
    safeRoot->SetAnchors({area.x / w, area.y / h}, {area.XMax() / w, area.YMax() / h});
    // The tighter side decides, so the reference layout fits whole: a 1080 by 2400 screen gives
    // min(1, 1.25) = 1, and a 540 by 960 one gives 0.5.
    const float scale = std::min(w / ReferenceResolution.x, h / ReferenceResolution.y);
    const Velm::Vector2 size{area.width / scale, area.height / scale};
    if ((size - safeSize).SqrLength() < 1e-10f && canvas->ScaleFactor() == scale) return;
    canvas->SetScaleFactor(scale);
    safeSize = size;
    if (SafeSizePositive()) {
        for (std::size_t i = visible.size(); i-- > 0;) {
            Toast& toast = *visible[i];
            // A toast whose text fits the new area at no size goes.
            if (!toast.Card->Fit(toast.Text, toast.Options, defaultFont, safeSize)) RemoveVisibleAt(i);
        }
    }
    // If the area has become empty, this takes down every card and queues the toasts that may
    // wait.
    Reflow();
}

void ToastOverlay::LateUpdate() {
    const double now = Now();
    // Expiring comes first so that the head of the queue can use the freed place in the same
    // frame; the fades come last so that they include it.
    Expire(now);
    UpdateSafeArea();
    ShowHead(now);
    for (const auto& toast : visible) {
        float alpha = 1;
        if (now < toast->FadeInEndsAt) {
            // Shown at 10.0 with the fade-in ending at 10.2, a toast has alpha 0.25 at 10.05. The
            // span cannot be zero here, because now lies before its end.
            alpha = static_cast<float>((now - toast->ShownAt) / (toast->FadeInEndsAt - toast->ShownAt));
        } else if (now > toast->FadeOutStartsAt && toast->EndsAt > toast->FadeOutStartsAt) {
            alpha = static_cast<float>((toast->EndsAt - now) / (toast->EndsAt - toast->FadeOutStartsAt));
        }
        toast->Card->SetAlpha(std::clamp(alpha, 0.0f, 1.0f));
    }
}

}  // namespace Quillmoor
