#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Velm::UI {

class Graphic;
class Canvas;
class CanvasGroup;
class RectMask;
class LayoutGroup;
class LayoutElement;
class ContentSizeFitter;

// The layout rectangle of a user-interface object. It lives as a component next to the object's
// Transform and drives the transform's local x and y: the object sits at its pivot, placed
// relative to the anchors inside the parent's rectangle. Local scale and rotation stay on the
// Transform. Canvas world units are screen pixels from the bottom-left.
//
// The rectangle is recomputed lazily, only when a field here changed, the parent changed, or the
// parent's rectangle changed (each computed rectangle gets a new version number from one global
// counter, which children compare against the one they last saw).
class RectTransform final : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    Vector2 AnchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 v);
    Vector2 AnchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    Vector2 Pivot() const { return pivot_; }
    void SetPivot(Vector2 v);
    // The pivot's position relative to the anchor reference point (the anchors' corners
    // interpolated by the pivot).
    Vector2 AnchoredPosition();
    void SetAnchoredPosition(Vector2 v);
    // The size less the distance between the anchors.
    Vector2 SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 v);
    // Lower-left corner relative to the lower-left anchor, upper-right relative to the upper-right.
    Vector2 OffsetMin();
    void SetOffsetMin(Vector2 v);
    Vector2 OffsetMax();
    void SetOffsetMax(Vector2 v);
    // Keeps the anchors and changes sizeDelta so that the rectangle has this size on the axis.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors at one edge of the parent, inset from it, with a fixed size along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Stretch over the whole parent with no offsets.
    void Stretch();

    // The rectangle in local units, relative to the pivot.
    Rect GetRect();
    Vector2 Size() { const Rect r = GetRect(); return {r.width, r.height}; }
    // Bottom-left, top-left, top-right, bottom-right, in world units (screen pixels).
    std::array<Vector3, 4> GetWorldCorners();
    // The axis-aligned screen box around the world corners.
    Rect GetScreenBounds();

    void SetAsLastSibling();
    void SetAsFirstSibling();
    void SetSiblingIndex(std::size_t index);

    RectTransform* ParentRect();
    // Brings the rectangle and the transform's local position up to date (parents first).
    void ForceUpdateRectTransform();

    // The local point of the rectangle's plane under a screen point; false when the rectangle
    // is seen edge-on or has zero scale.
    static bool ScreenPointToLocalPointInRectangle(RectTransform& rect, Vector2 screenPoint, Vector2& localPoint);
    static bool RectangleContainsScreenPoint(RectTransform& rect, Vector2 screenPoint);
    // The world point of the rectangle's plane under a screen point.
    static bool ScreenPointToWorldPointInRectangle(RectTransform& rect, Vector2 screenPoint, Vector3& worldPoint);

    // Version of the last computed rectangle; changes whenever the rectangle changes.
    std::uint64_t LayoutVersion() { ForceUpdateRectTransform(); return version_; }

    // What the canvas walk needs to know about the object, cached until a component is added.
    struct Parts {
        Graphic* graphic = nullptr;
        CanvasGroup* group = nullptr;
        Canvas* canvas = nullptr;
        RectMask* mask = nullptr;
        LayoutGroup* layoutGroup = nullptr;
        LayoutElement* layoutElement = nullptr;
        ContentSizeFitter* fitter = nullptr;
    };
    const Parts& GetParts();
    // The rectangle of a child object, or null when it has none.
    static RectTransform* Of(const GameObject& object);

    // Internal: brings this rectangle up to date given its already up-to-date parent (or null).
    void RefreshWith(RectTransform* parent);
    // Internal, for passes that have just refreshed the tree: the same queries without the
    // walk up to the root.
    Rect CurrentScreenBounds() const;
    bool CurrentRectContainsScreenPoint(Vector2 screenPoint) const;
    // Internal: the root canvas places its rectangle over the screen, whatever its parent.
    void DriveAsRoot(Vector2 size, Vector2 worldCenter, float scale);
    void ReleaseRootDrive() { if (rootDriven_) { rootDriven_ = false; dirty_ = true; } }
    bool RootDriven() const { return rootDriven_; }

    // The rectangle of an object, added when it has none.
    static RectTransform& Ensure(GameObject& object);

private:
    void AdoptTransformEdits();
    Rect ParentRectOf(RectTransform* parent) const;
    std::array<Vector3, 4> CurrentWorldCorners() const;
    bool CurrentLocalPoint(Vector2 screenPoint, Vector2& localPoint) const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{};
    Vector2 sizeDelta_{100, 100};

    Rect rect_{};
    std::uint64_t version_ = 0;
    bool dirty_ = true;
    bool rootDriven_ = false;
    const void* parentSeen_ = nullptr;
    std::uint64_t parentVersionSeen_ = 0;
    // The local x and y last written into the transform; a different value means someone moved
    // the transform directly, which moves the anchored position along.
    Vector2 writtenLocal_{};
    bool wroteLocal_ = false;

    // Cached lookups. The parent's rectangle is re-found when the parent object changes; the
    // cached pointer is only compared, never followed, until it is confirmed among the parent's
    // components.
    const GameObject* parentObject_ = nullptr;
    RectTransform* parentRect_ = nullptr;
    Parts parts_{};
    std::size_t partsComponentCount_ = static_cast<std::size_t>(-1);
};

}  // namespace Velm::UI
