#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "app/scenes/ingame/IngameTemplates.h"
#include "game/rules/GridCornerController.h"

namespace Quillmoor {

// A corner border piece, placed at the centre of a corner cell. Unturned it is the top-left
// corner: the corner picture and the strips along the cell's top and left edges, all children of
// the "Sprite" child that turns about the cell's centre.
Velm::Template BorderCornerTemplate(const IngameSceneSettings& settings) {
    return Velm::Template("BorderCorner", [s = settings](Velm::GameObject& root) {
        auto& resources = Velm::Engine::Current().GetResources();
        auto& turn = Velm::GameObject::Create("Sprite", &root.transform());
        const float edge = s.cellSize * 0.5f + s.borderThickness * 0.5f;

        auto& corner = Velm::GameObject::Create("Corner", &turn.transform());
        corner.transform().SetLocalPosition({-edge, edge, 0});
        auto& cornerPicture = corner.AddComponent<Velm::SpriteRenderer>();
        cornerPicture.SetSprite(resources.Load<Velm::Sprite>("Board/BorderCorner"));
        cornerPicture.SetSize({s.borderThickness, s.borderThickness});
        cornerPicture.SetSortingLayer(s.borderLayer);

        const auto strip = [&](const char* name, Velm::Vector3 at, float degrees) {
            auto& o = Velm::GameObject::Create(name, &turn.transform());
            o.transform().SetLocalPosition(at);
            o.transform().SetLocalEulerAngles({0, 0, degrees});
            auto& picture = o.AddComponent<Velm::SpriteRenderer>();
            picture.SetSprite(resources.Load<Velm::Sprite>("Board/BorderStraight"));
            picture.SetSize({s.cellSize + s.borderOverlap, s.borderThickness});
            picture.SetSortingLayer(s.borderLayer);
        };
        strip("Top", {0, edge, 0}, 0);
        strip("Left", {-edge, 0, 0}, 90);
        root.AddComponent<GridCornerController>().sprite = &turn.transform();
    });
}

}  // namespace Quillmoor
