/*
 * Makes the template for one board cell. The root carries the picture, the tap box and the
 * controller, and the controller gets the renderer so that the cell's look can be changed later.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "app/scenes/ingame/IngameTemplates.h"
#include "game/rules/CellController.h"

namespace Quillmoor {

// A board cell: its tinted picture and the box that the tap query finds.
Velm::Template CellTemplate(const IngameSceneSettings& settings) {
    return Velm::Template("Cell", [s = settings](Velm::GameObject& root) {
        auto& picture = root.AddComponent<Velm::SpriteRenderer>();
        picture.SetSprite(Velm::Engine::Current().GetResources().Load<Velm::Sprite>("Board/Cell"));
        picture.SetSize({s.cellSize, s.cellSize});
        picture.SetSortingLayer(s.boardLayer);
        // The box is exactly as large as the picture, so a tap counts for the cell it is seen on.
        root.AddComponent<Velm::BoxCollider2D>().SetSize({s.cellSize, s.cellSize});
        auto& cell = root.AddComponent<CellController>();
        cell.spriteRenderer = &picture;
    });
}

}  // namespace Quillmoor
