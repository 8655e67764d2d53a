#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/ui/toast/ToastCard.h"
#include "game/ui/toast/ToastOptions.h"

namespace Velm {
class Engine;
class Font;
namespace UI {
class Canvas;
class RectTransform;
}  // namespace UI
}  // namespace Velm

namespace Quillmoor {

// Short messages that float over every scene for a moment and fade away. Any code may show a
// text or a numeric toast at any time; the overlay creates itself on first use and survives
// scene loads. At most three toasts show at once, stacked without overlap inside the device's
// safe area; up to 24 more wait by priority; new toasts appear at least 0.18 s apart; toasts
// that share a merge key merge while they are fresh (numeric amounts add up). It runs on the
// real clock, so toasts keep their timing while the game is slowed or paused. Main thread only.
class ToastOverlay : public Velm::Component {
public:
    static constexpr int MaxVisible = 3;
    static constexpr int MaxQueued = 24;
    static constexpr double MinShowInterval = 0.18;
    static constexpr float StackGap = 12;
    static constexpr Velm::Vector2 ReferenceResolution{1080, 1920};

    using Handle = std::int64_t;
    using Format = std::function<std::string(std::int64_t)>;

    struct Toast {
        Handle Id = 0;
        ToastOptions Options;
        std::string Text;
        std::int64_t Amount = 0;
        bool IsNumeric = false;
        // Seconds on the real clock.
        double ChangedAt = 0;
        double ShownAt = 0;
        double FadeInEndsAt = 0;
        double FadeOutStartsAt = 0;
        double EndsAt = 0;
        // While visible.
        ToastCard* Card = nullptr;
    };

    // Shows a text toast. 0 when nothing was shown or queued (blank text, dropped, or a text that
    // fits at no size); otherwise the toast's handle, or that of the toast it merged into.
    // No options: Defaults().
    static Handle Show(std::string_view text, const ToastOptions* options = nullptr);
    static Handle Show(std::string_view text, const ToastOptions& options) { return Show(text, &options); }
    // Shows format(amount); merges add the amounts (saturating) and format the sum. Throws
    // std::invalid_argument naming "format" when format is empty.
    static Handle ShowNumeric(std::int64_t amount, const Format& format, const ToastOptions* options = nullptr);
    static Handle ShowNumeric(std::int64_t amount, const Format& format, const ToastOptions& options) {
        return ShowNumeric(amount, format, &options);
    }
    // Removes the toast, queued or visible; nothing for 0 or an unknown handle.
    static void Hide(Handle handle);
    // Removes every toast whose merge key equals `key`; nothing for an empty key.
    static void ClearByKey(std::string_view key);
    // Empties the queue, removes every visible toast and allows the next toast at once.
    static void HideAll();

    // The options used when a caller passes none.
    static ToastOptions& Defaults();
    // The overlay, or null before the first toast.
    static ToastOverlay* Instance() { return instance; }

    const std::vector<std::unique_ptr<Toast>>& Visible() const { return visible; }
    const std::vector<std::unique_ptr<Toast>>& Pending() const { return pending; }
    // The safe area in layout units; (0, 0) until first measured.
    Velm::Vector2 SafeSize() const { return safeSize; }
    Velm::UI::Canvas& GetCanvas() const { return *canvas; }
    Velm::UI::RectTransform& GetSafeRoot() const { return *safeRoot; }
    // Every card ever made (at most three).
    std::size_t CardCount() const { return cards.size(); }

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    enum class ShowResult { Shown, NoRoom, Unfitting };

    static ToastOverlay* EnsureInstance();
    static double Now();

    void SetUp();
    Handle Submit(std::string_view text, std::int64_t amount, const Format* format, const ToastOptions& options);
    Toast* FindMergeTarget(const ToastOptions& options, bool numeric, double now);
    Handle Merge(Toast& target, std::string_view text, std::int64_t amount, const Format* format, double now);
    bool Enqueue(std::unique_ptr<Toast> toast);
    ShowResult TryShow(std::unique_ptr<Toast>& toast, double now);
    // Shows the head of the queue when the spacing allows; queued toasts that fit at no size
    // are dropped on the way.
    void ShowHead(double now);
    bool TryPlace(Toast& toast, std::size_t placedCount);
    bool IsFree(float x, float y, float halfWidth, float halfHeight, std::size_t placedCount) const;
    void RefreshExpiry(Toast& toast, double now) const;
    void Expire(double now);
    void UpdateSafeArea();
    void Reflow();
    void ReleaseCard(Toast& toast);
    void RemoveVisibleAt(std::size_t index);
    void Clear();
    template <typename Predicate>
    void RemoveWhere(Predicate predicate);
    bool Holds(Handle handle) const;
    bool SafeSizePositive() const { return safeSize.x > 0 && safeSize.y > 0; }

    static ToastOverlay* instance;

    std::vector<std::unique_ptr<Toast>> visible;
    std::vector<std::unique_ptr<Toast>> pending;
    std::vector<ToastCard*> cardPool;
    std::vector<std::unique_ptr<ToastCard>> cards;
    Velm::UI::Canvas* canvas = nullptr;
    Velm::UI::RectTransform* safeRoot = nullptr;
    std::shared_ptr<Velm::Font> defaultFont;
    Velm::Vector2 safeSize{0, 0};
    Handle nextId = 0;
    double nextShowAt = 0;
    bool setUp = false;
    Velm::Engine* engine = nullptr;
    int sceneChangedSlot = 0;
};

}  // namespace Quillmoor
