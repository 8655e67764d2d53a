#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "app/scenes/ingame/IngameTemplates.h"
#include "game/rules/GridStraightController.h"

namespace Quillmoor {

// A straight border piece, placed at the centre of an edge cell. Its "Sprite" child turns about
// the cell's centre and carries the strip along the cell's top edge.
Velm::Template BorderStraightTemplate(const IngameSceneSettings& settings) {
    return Velm::Template("BorderStraight", [s = settings](Velm::GameObject& root) {
        auto& turn = Velm::GameObject::Create("Sprite", &root.transform());
        auto& strip = Velm::GameObject::Create("Strip", &turn.transform());
        strip.transform().SetLocalPosition({0, s.cellSize * 0.5f + s.borderThickness * 0.5f, 0});
        auto& picture = strip.AddComponent<Velm::SpriteRenderer>();
        picture.SetSprite(Velm::Engine::Current().GetResources().Load<Velm::Sprite>("Board/BorderStraight"));
        picture.SetSize({s.cellSize + s.borderOverlap, s.borderThickness});
        picture.SetSortingLayer(s.borderLayer);
        root.AddComponent<GridStraightController>().sprite = &turn.transform();
    });
}

}  // namespace Quillmoor
