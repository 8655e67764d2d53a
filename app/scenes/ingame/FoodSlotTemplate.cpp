/*
 * Makes the template for one tray slot, a square picture with its controller. The slot sets no
 * position: BuildTray spaces the slots by slotSpacing, so changing slotSize alone alters the
 * picture and not the distance between slots.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "app/scenes/ingame/IngameTemplates.h"
#include "game/rules/FoodSlotController.h"

namespace Quillmoor {

// One slot of the tray.
Velm::Template FoodSlotTemplate(const IngameSceneSettings& settings) {
    return Velm::Template("Slot", [s = settings](Velm::GameObject& root) {
        auto& picture = root.AddComponent<Velm::SpriteRenderer>();
        picture.SetSprite(Velm::Engine::Current().GetResources().Load<Velm::Sprite>("Tray/Slot"));
        picture.SetSize({s.slotSize, s.slotSize});
        picture.SetSortingLayer(s.trayLayer);
        root.AddComponent<FoodSlotController>();
    });
}

}  // namespace Quillmoor
