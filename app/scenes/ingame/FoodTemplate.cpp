/*
 * Makes the template for a food piece. The root carries the controller; below it are the food's
 * picture, one child for each of the frozen, decay, rainbow and bomb states, and a trail of
 * sparkles. Each state child has its own controller, which gets the renderers, counter or
 * particles it works with, and the food controller gets a pointer to each state. The state
 * children are switched off at the end, so a new piece shows plain food.
 */
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "app/scenes/ingame/IngameTemplates.h"
#include "game/rules/BombStateController.h"
#include "game/rules/DecayStateController.h"
#include "game/rules/FoodController.h"
#include "game/rules/FrozenStateController.h"
#include "game/rules/RainbowStateController.h"

namespace Quillmoor {

namespace {

std::shared_ptr<Velm::Sprite> Picture(const std::string& name) {
    return Velm::Engine::Current().GetResources().Load<Velm::Sprite>(name);
}

// Pictures are square, with one size for both sides. The order decides between pictures on the
// same layer.
Velm::SpriteRenderer& AddPicture(Velm::GameObject& o, const std::string& name, float size, int layer, int order = 0) {
    auto& r = o.AddComponent<Velm::SpriteRenderer>();
    r.SetSprite(Picture(name));
    r.SetSize({size, size});
    r.SetSortingLayer(layer);
    r.SetSortingOrder(order);
    return r;
}

Velm::TextMesh& AddCounter(Velm::GameObject& parent, Velm::Vector3 at, const IngameSceneSettings& s) {
    // The counter is a child of its overlay, so it is hidden and shown along with it.
    auto& o = Velm::GameObject::Create("Count", &parent.transform());
    o.transform().SetLocalPosition(at);
    auto& text = o.AddComponent<Velm::TextMesh>();
    text.SetFontSize(s.counterFontSize);
    text.SetCharacterSize(s.counterCharacterSize);
    text.SetColor(s.counterColor);
    text.SetOutline(Velm::Color::Black(), 3);
    text.SetBold(true);
    text.SetAnchor(Velm::TextAnchor::MiddleCenter);
    text.SetSortingLayer(s.counterLayer);
    return text;
}

// A looping emitter of small sparkles below `parent`.
Velm::ParticleSystem& AddSparkles(Velm::GameObject& parent, const char* name, float rate, float lifetime, bool worldSpace,
                                  Velm::Color colour, const IngameSceneSettings& s) {
    auto& o = Velm::GameObject::Create(name, &parent.transform());
    auto& particles = o.AddComponent<Velm::ParticleSystem>();
    particles.SetSprite(Picture("Particles/Sparkle"));
    auto& p = particles.Settings();
    // At most 24 sparkles at once. With a lifetime of 0.8 seconds that is enough for a rate of up
    // to 30 per second.
    p.maxParticles = 24;
    p.looping = true;
    p.playOnAwake = false;
    p.rateOverTime = rate;
    // The shortest life is 60 percent of the longest: 0.8 gives 0.48 to 0.8 seconds, so the
    // sparkles do not vanish in step.
    p.lifetime = {lifetime * 0.6f, lifetime};
    p.speed = {0.1f, 0.4f};
    p.size = {0.06f, 0.14f};
    p.startColor = colour;
    p.startColorAlt = Velm::Color::White();
    p.colorOverLifeEnd = Velm::Color{1, 1, 1, 0};
    p.emitRadius = s.foodSize * 0.35f;
    // When false, the sparkles move along with the piece, as the ice shimmer needs; when true,
    // they stay behind where they were emitted, which makes the trail.
    p.worldSpace = worldSpace;
    particles.SetSortingLayer(s.hazardLayer);
    // Above the overlays on the hazard layer, which are drawn at order 0.
    particles.SetSortingOrder(1);
    return particles;
}

}  // namespace

// One food piece: the food's picture and the four hazard overlays, each a hidden child until the
// piece is in its state. The counters show as text.
Velm::Template FoodTemplate(const IngameSceneSettings& settings) {
    return Velm::Template("Food", [s = settings](Velm::GameObject& root) {
        auto& food = root.AddComponent<FoodController>();

        auto& picture = Velm::GameObject::Create("Picture", &root.transform());
        // The apple is just the picture a new piece starts with; the controller holds the renderer
        // through which another can be set.
        food.spriteRenderer = &AddPicture(picture, "FoodIcons/Apple", s.foodSize, s.foodLayer);

        auto& frozen = Velm::GameObject::Create("Frozen", &root.transform());
        auto& frozenState = frozen.AddComponent<FrozenStateController>();
        frozenState.frozenOverlay = &AddPicture(frozen, "Hazards/Ice", s.hazardOverlaySize, s.hazardLayer);
        // Built with playOnAwake off, so showing the ice does not by itself start the shimmer; it
        // is started through this pointer.
        frozenState.frozenEffect = &AddSparkles(frozen, "Shimmer", s.frozenShimmerRate, 0.8f, false, Velm::Color::FromRgb(0xCFF4FF), s);
        food.frozenState = &frozenState;

        auto& decay = Velm::GameObject::Create("Decay", &root.transform());
        auto& decayState = decay.AddComponent<DecayStateController>();
        decayState.flamesRenderer = &AddPicture(decay, "Hazards/Decay_0", s.hazardOverlaySize, s.hazardLayer);
        // Loads Decay_0 to Decay_5 in playing order. Frame 0 is also the overlay's first picture,
        // so the count here must match the pictures that exist.
        for (int i = 0; i < 6; ++i) decayState.flamesSprites.push_back(Picture("Hazards/Decay_" + std::to_string(i)));
        decayState.flamesAnimSpeed = s.flamesAnimSpeed;
        decayState.countdownText = &AddCounter(decay, s.decayCounterOffset, s);
        food.decayState = &decayState;

        auto& rainbow = Velm::GameObject::Create("Rainbow", &root.transform());
        rainbow.AddComponent<RainbowStateController>();
        // Same size and layer as the food's picture, unlike the ice and decay overlays, which use
        // the hazard layer and their own size.
        AddPicture(rainbow, "Hazards/Rainbow", s.foodSize, s.foodLayer);
        food.rainbowState = rainbow.GetComponent<RainbowStateController>();

        auto& bomb = Velm::GameObject::Create("Bomb", &root.transform());
        auto& bombState = bomb.AddComponent<BombStateController>();
        AddPicture(bomb, "Hazards/Bomb", s.foodSize, s.foodLayer);
        // The fuse is a child of the bomb, so it needs no hiding of its own. It lies on the hazard
        // layer, apart from the bomb's picture on the food layer.
        auto& fuse = Velm::GameObject::Create("Fuse", &bomb.transform());
        fuse.transform().SetLocalPosition(s.bombFuseOffset);
        bombState.flameRenderer = &AddPicture(fuse, "Hazards/BombFuse_0", s.bombFuseSize, s.hazardLayer);
        // Four frames, BombFuse_0 to BombFuse_3, starting with the one already shown.
        for (int i = 0; i < 4; ++i) bombState.flameSprites.push_back(Picture("Hazards/BombFuse_" + std::to_string(i)));
        bombState.flameAnimSpeed = s.flameAnimSpeed;
        bombState.countdownText = &AddCounter(bomb, {0, -0.05f, 0}, s);
        food.bombState = &bombState;

        // Sparkles by the distance flown: a piece standing on the board shows none.
        food.foodTrailEffect = &AddSparkles(root, "Trail", 0, 0.3f, true, Velm::Color::FromRgb(0xFFF3B0), s);
        // The trail was made with a rate of 0 over time, so this rate over distance is its sole
        // source of sparkles.
        food.foodTrailEffect->Settings().rateOverDistance = s.trailRate;

        // Done last, when the children are complete and the pointers to them are stored. The
        // picture and the trail hang on the root directly and stay active.
        for (auto* overlay : {&frozen, &decay, &rainbow, &bomb}) overlay->SetActive(false);
    });
}


}  // namespace Quillmoor
