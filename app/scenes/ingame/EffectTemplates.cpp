/*
 * Makes the particle effects of the level from one shared recipe. A Burst holds what differs
 * between effects, such as picture, count, colours and motion, and BurstTemplate adds the settings
 * they have in common. SetEffectTemplates gives one template to each list of the effect manager,
 * and ConfettiTemplate uses the same recipe for the confetti on another layer.
 */
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "app/scenes/ingame/IngameTemplates.h"
#include "game/effects/EffectManager.h"

namespace Quillmoor {

namespace {

// The effects below fill this struct by position, so the order of the fields matters: swapping
// speed, size or lifetime would still compile and silently change every effect.
struct Burst {
    const char* picture;
    int count;
    Velm::Color colour;
    Velm::Color colourAlt;
    Velm::FloatRange speed;
    Velm::FloatRange size;
    Velm::FloatRange lifetime;
    // Last and with a default, so that an effect without falling particles can leave it out; a
    // negative y pulls downwards.
    Velm::Vector2 gravity{0, 0};
};

// A one-shot burst that plays each time its object is shown.
Velm::Template BurstTemplate(const std::string& name, Burst b, int layer) {
    // The burst is copied into the lambda, but its picture is a bare pointer. The text it points
    // to must outlive the template, as the string literals used below do.
    return Velm::Template(name, [b, layer](Velm::GameObject& root) {
        auto& particles = root.AddComponent<Velm::ParticleSystem>();
        particles.SetSprite(Velm::Engine::Current().GetResources().Load<Velm::Sprite>(b.picture));
        auto& p = particles.Settings();
        // The cap equals the size of the single burst, so the whole burst fits and no room is kept
        // for more.
        p.maxParticles = b.count;
        p.duration = 0.5f;
        p.looping = false;
        // Showing the object is enough to play the effect. BuildIngameScene switches this off for
        // the confetti, which has to wait.
        p.playOnAwake = true;
        p.bursts = {{0.0f, b.count}};
        p.lifetime = b.lifetime;
        p.speed = b.speed;
        p.size = b.size;
        p.spin = {-180, 180};
        p.startColor = b.colour;
        p.startColorAlt = b.colourAlt;
        p.colorOverLifeEnd = Velm::Color{1, 1, 1, 0};
        p.sizeOverLifeEnd = 0.4f;
        p.gravity = b.gravity;
        p.drag = 2.0f;
        // Once emitted, the particles no longer follow the object, even if it moves.
        p.worldSpace = true;
        particles.SetSortingLayer(layer);
    });
}

}  // namespace

void SetEffectTemplates(EffectManager& effects, const IngameSceneSettings& s) {
    using C = Velm::Color;
    const int layer = s.effectLayer;
    // Shards have weight: with a gravity of -6 and leaving drag aside, one that lives 0.6 seconds
    // falls about 1.1 units below its straight path.
    effects.listHammerEffect.effectTemplate =
        BurstTemplate("HammerEffect", {"Particles/Shard", 12, C::FromRgb(0xCFE9FF), C::White(), {2, 4}, {0.12f, 0.22f}, {0.35f, 0.6f}, {0, -6}}, layer);
    // No gravity is given here, so the puffs drift outwards and slow down by drag alone.
    effects.listFoodDisableEffect.effectTemplate =
        BurstTemplate("FoodDisableEffect", {"Particles/Puff", 10, C::FromRgb(0x8C7A5B), C::FromRgb(0x5E5446), {1, 2.2f}, {0.2f, 0.35f}, {0.4f, 0.7f}}, layer);
    effects.listFoodMergeEffect.effectTemplate =
        BurstTemplate("FoodMergeEffect", {"Particles/Sparkle", 16, C::FromRgb(0xFFE066), C::White(), {1.5f, 3.5f}, {0.12f, 0.25f}, {0.35f, 0.6f}}, layer);
    effects.listFoodSelectedEffect.effectTemplate =
        BurstTemplate("FoodSelectedEffect", {"Particles/Sparkle", 8, C::White(), C::FromRgb(0xFFF3B0), {1, 2}, {0.1f, 0.18f}, {0.25f, 0.4f}}, layer);
    effects.listFoodSpawnEffect.effectTemplate =
        BurstTemplate("FoodSpawnEffect", {"Particles/Sparkle", 6, C::White(), C::FromRgb(0xBFE3FF), {0.6f, 1.4f}, {0.08f, 0.15f}, {0.25f, 0.4f}}, layer);
    effects.listQuestCompletedEffect.effectTemplate =
        BurstTemplate("QuestCompletedEffect", {"Particles/Sparkle", 24, C::FromRgb(0x7CFC9A), C::FromRgb(0xFFE066), {2, 4}, {0.14f, 0.26f}, {0.5f, 0.9f}}, layer);
    effects.listFrozenBreakEffect.effectTemplate =
        BurstTemplate("FrozenBreakEffect", {"Particles/Shard", 12, C::FromRgb(0xBFEFFF), C::White(), {1.5f, 3}, {0.12f, 0.24f}, {0.4f, 0.7f}, {0, -5}}, layer);
    // The largest of these bursts: 28 particles, with greater speeds and sizes than the other
    // effects in this function.
    effects.listBombExplodeEffect.effectTemplate =
        BurstTemplate("BombExplodeEffect", {"Particles/Flame", 28, C::FromRgb(0xFF9A2E), C::FromRgb(0xFFE066), {3, 6}, {0.25f, 0.45f}, {0.4f, 0.8f}}, layer);
    effects.listDecayDisableEffect.effectTemplate =
        BurstTemplate("DecayDisableEffect", {"Particles/Puff", 10, C::FromRgb(0x9BE58A), C::FromRgb(0xD8F5C8), {1, 2}, {0.15f, 0.28f}, {0.35f, 0.6f}}, layer);
    effects.listBombDisableEffect.effectTemplate =
        BurstTemplate("BombDisableEffect", {"Particles/Puff", 10, C::FromRgb(0xB8B8B8), C::White(), {1, 2}, {0.15f, 0.28f}, {0.35f, 0.6f}}, layer);
    effects.listRainbowUpdatedEffect.effectTemplate =
        BurstTemplate("RainbowUpdatedEffect", {"Particles/Sparkle", 14, C::FromRgb(0xFF6B9A), C::FromRgb(0x6BD6FF), {1.2f, 2.6f}, {0.12f, 0.22f}, {0.35f, 0.6f}}, layer);
}

// Drawn on the message layer instead of the effect layer. Its 90 pieces live 1.5 to 2.5 seconds,
// far longer than the effects above.
Velm::Template ConfettiTemplate(const IngameSceneSettings& s) {
    return BurstTemplate("Confetti",
                         {"Particles/Confetti", 90, Velm::Color::FromRgb(0xFF5E7E), Velm::Color::FromRgb(0x5EC8FF), {4, 9},
                          {0.15f, 0.28f}, {1.5f, 2.5f}, {0, -7}},
                         s.messageLayer);
}

}  // namespace Quillmoor
