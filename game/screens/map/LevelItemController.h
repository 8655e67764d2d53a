#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"

namespace Velm {
class Sprite;
class SphereCollider;
class SpriteRenderer;
class TextMesh;
class Transform;
}  // namespace Velm

namespace Quillmoor {

// One stop on the level map: its number, whether it is unlocked, the stars earned on it and the
// connector to the next stop. The stop's first child is its visual, whose scale shows focus.
class LevelItemController : public Velm::Component {
public:
    static constexpr Velm::Vector3 NormalScale{0.01f, 0.01f, 1};
    static constexpr Velm::Vector3 FocusScale{0.015f, 0.015f, 1};
    static constexpr float ScaleTime = 0.25f;

    Velm::TextMesh* levelText = nullptr;
    Velm::Transform* activeTrans = nullptr;
    Velm::Transform* disableTrans = nullptr;
    Velm::Transform* lineTrans = nullptr;
    Velm::SpriteRenderer* leftStar = nullptr;
    Velm::SpriteRenderer* centerStar = nullptr;
    Velm::SpriteRenderer* rightStar = nullptr;
    Velm::SphereCollider* sphereCollider = nullptr;
    Velm::Color activeColor{1, 1, 1, 1};
    Velm::Color disableColor{0.5f, 0.5f, 0.5f, 1};
    // The player's own level wears its own picture on the unlocked look (both optional).
    Velm::SpriteRenderer* stopPicture = nullptr;
    std::shared_ptr<Velm::Sprite> currentSprite;

    int Level() const { return level_; }

    // Shows the level's number, its locked or unlocked look and its stars.
    void OnInit(int level);
    // Points the connector at the next stop and stretches it to reach it (hidden without one).
    void CacheNextLevel(const LevelItemController* next);

    // Scales the visual to the focus size or back over ScaleTime; a new scaling replaces one
    // under way.
    void Enlarge() { ScaleTo(FocusScale); }
    void Shrink() { ScaleTo(NormalScale); }
    // The scale the visual is heading for (its present one when nothing runs).
    Velm::Vector3 TargetScale() const { return targetScale_; }
    Velm::Transform* Visual() const;

private:
    void ScaleTo(Velm::Vector3 target);
    Velm::Sequence CRScale(Velm::Vector3 target);

    int level_ = 0;
    Velm::Vector3 targetScale_ = NormalScale;
    Velm::SequenceHandle scaling_;
};

}  // namespace Quillmoor
