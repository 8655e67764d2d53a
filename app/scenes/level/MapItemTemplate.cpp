#include "app/scenes/level/MapTemplates.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/screens/map/MapItemController.h"

namespace Quillmoor {

namespace {
constexpr int kIslandOrder = 0;
}

Velm::Template MapItemTemplate(const LevelSceneSettings& s, const std::string& island) {
    return Velm::Template("MapItem", [s, island](Velm::GameObject& root) {
        auto& piece = root.AddComponent<MapItemController>();
        // The island lies on the water centred on the piece's start; its size, not its art, gives
        // the piece's length, so the map keeps its shape without the pictures.
        auto& ground = Velm::GameObject::Create("Island", &root.transform());
        ground.transform().SetLocalPosition({s.cameraTarget.x, 0, 0});
        ground.transform().SetLocalEulerAngles({90, 0, 0});
        auto& picture = ground.AddComponent<Velm::SpriteRenderer>();
        auto sprite = Velm::Engine::Current().GetResources().Load<Velm::Sprite>(island);
        picture.SetSprite(sprite ? sprite : Velm::Sprite::White());
        if (!sprite) picture.SetColor(s.islandFallback);
        picture.SetSize(s.islandSize);
        picture.SetSortingOrder(kIslandOrder);
        piece.mapSprite = &picture;
        piece.levelItemTemplate = LevelItemTemplate(s);
    });
}

}  // namespace Quillmoor
