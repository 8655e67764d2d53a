/*
 * Builds the template of one stop on the level map. The root carries the LevelItemController, the
 * tap collider and two children: a visual tilted towards the camera, and a connector lying flat on
 * the water. The visual holds two complete looks, unlocked and locked. Nothing here picks between
 * them; the controller is given pointers to both, and to the parts it may change.
 */
#include "app/scenes/level/MapTemplates.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/screens/map/LevelItemController.h"

namespace Quillmoor {

namespace {
// The island is drawn at order 0, so these stack above it: connector, then stop, then the number
// and stars.
constexpr int kConnectorOrder = 1;
constexpr int kStopOrder = 2;
constexpr int kMarkOrder = 3;

// The fallback colour is applied only when the picture is missing, as a tint on the plain white
// sprite, so that loaded art keeps its own colours.
Velm::SpriteRenderer& Picture(const std::string& name, Velm::Transform& parent, const char* picture, Velm::Vector2 size, int order,
                              Velm::Color fallback) {
    auto& o = Velm::GameObject::Create(name, &parent);
    auto& r = o.AddComponent<Velm::SpriteRenderer>();
    auto sprite = Velm::Engine::Current().GetResources().Load<Velm::Sprite>(picture);
    r.SetSprite(sprite ? sprite : Velm::Sprite::White());
    if (!sprite) r.SetColor(fallback);
    r.SetSize(size);
    r.SetSortingOrder(order);
    return r;
}
}  // namespace

Velm::Template LevelItemTemplate(const LevelSceneSettings& s) {
    // The settings are captured by value because the builder may run after the caller's settings
    // are gone.
    return Velm::Template("LevelItem", [s](Velm::GameObject& root) {
        auto& item = root.AddComponent<LevelItemController>();

        // The first child is the visual, turned to face the camera; its scale shows focus.
        auto& visual = Velm::GameObject::Create("Visual", &root.transform());
        // The same pitch as the camera's puts the visual parallel to the screen, so round stops
        // don't look squashed.
        visual.transform().SetLocalEulerAngles({s.cameraPitch, 0, 0});
        visual.transform().SetLocalScale(LevelItemController::NormalScale);

        // The unlocked look carries the number and the stars; the locked one shows its lock.
        auto& active = Velm::GameObject::Create("Active", &visual.transform());
        item.stopPicture = &Picture("Stop", active.transform(), "Map/Stop", {s.stopSize, s.stopSize}, kStopOrder, Velm::Color::FromRgb(0x4CB648));
        item.currentSprite = Velm::Engine::Current().GetResources().Load<Velm::Sprite>("Map/StopCurrent");
        auto& number = Velm::GameObject::Create("Number", &active.transform());
        number.transform().SetLocalPosition({0, 4, 0});
        auto& text = number.AddComponent<Velm::TextMesh>();
        text.SetFontSize(s.numberSize);
        text.SetCharacterSize(1);
        text.SetAnchor(Velm::TextAnchor::MiddleCenter);
        text.SetBold(true);
        text.SetColor(s.numberColor);
        text.SetSortingOrder(kMarkOrder);
        Velm::SpriteRenderer* stars[3];
        const char* names[3] = {"LeftStar", "CenterStar", "RightStar"};
        for (int i = 0; i < 3; ++i) {
            // Names, offsets and pointers share the order left, centre, right; the controller's
            // star fields below rely on it.
            stars[i] = &Picture(names[i], active.transform(), "UI/Star", {s.starSize, s.starSize}, kMarkOrder, Velm::Color::FromRgb(0xFFC21C));
            stars[i]->transform().SetLocalPosition({s.starOffsets[i].x, s.starOffsets[i].y, 0});
        }
        auto& locked = Velm::GameObject::Create("Locked", &visual.transform());
        Picture("Stop", locked.transform(), "Map/StopLocked", {s.stopSize, s.stopSize}, kStopOrder, Velm::Color::FromRgb(0xB8BFC8));

        // The connector to the next stop: one dash lying on the water along its forward axis,
        // from the stop to the far end of its unit length; the stop stretches it to the next.
        auto& line = Velm::GameObject::Create("Line", &root.transform());
        auto& dash = Picture("Dash", line.transform(), "Map/Connector", {1, s.connectorWidth}, kConnectorOrder,
                             Velm::Color::FromRgb(0xFFF1C2));
        // A dash of length 1 centred at 0.5 runs from z = 0 to z = 1. Stretching the line's z
        // scale to 2.5 therefore moves only the far end, to 2.5.
        dash.transform().SetLocalPosition({0, 0, 0.5f});
        dash.transform().SetLocalEulerAngles({90, 0, 90});

        // The collider sits on the root rather than the visual, so the visual's small scale and
        // its focus change don't affect the tap radius.
        auto& tap = root.AddComponent<Velm::SphereCollider>();
        tap.SetRadius(s.tapRadius);

        item.levelText = &text;
        item.activeTrans = &active.transform();
        item.disableTrans = &locked.transform();
        item.lineTrans = &line.transform();
        item.leftStar = stars[0];
        item.centerStar = stars[1];
        item.rightStar = stars[2];
        item.sphereCollider = &tap;
    });
}

}  // namespace Quillmoor
