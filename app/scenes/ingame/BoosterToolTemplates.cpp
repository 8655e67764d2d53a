/*
 * Makes the templates for the three booster tools. Each one puts a controller on the root, adds
 * the tool's picture as a child part, adds particles, and gives the controller pointers to the
 * part and the particles together with its animation curve. The hammer and the disruptor share a
 * short glitter, while the cooler has a spray that loops. Particles do not play on awake, so they
 * wait to be started through the controller's pointer.
 */
#include "app/scenes/ingame/BoosterToolTemplates.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/rules/boosters/CoolerController.h"
#include "game/rules/boosters/DisruptorController.h"
#include "game/rules/boosters/HammerController.h"

namespace Quillmoor {

namespace {

std::shared_ptr<Velm::Sprite> Picture(const std::string& name) {
    return Velm::Engine::Current().GetResources().Load<Velm::Sprite>(name);
}

// The moving part of a tool: its picture on a child at `offset` from the piece.
Velm::Transform& AddPart(Velm::GameObject& root, const char* name, const char* picture, Velm::Vector3 offset,
                         const IngameSceneSettings& s) {
    auto& part = Velm::GameObject::Create(name, &root.transform());
    part.transform().SetLocalPosition(offset);
    auto& r = part.AddComponent<Velm::SpriteRenderer>();
    r.SetSprite(Picture(picture));
    r.SetSize({s.toolSize, s.toolSize});
    r.SetSortingLayer(s.toolLayer);
    // The caller stores this transform in the controller, which can then move the picture while
    // the root stays on the piece.
    return part.transform();
}

// A short glitter around the tool while it works; it plays when the tool starts.
Velm::ParticleSystem& AddGlitter(Velm::GameObject& root, Velm::Color colour, const IngameSceneSettings& s) {
    auto& o = Velm::GameObject::Create("Glitter", &root.transform());
    auto& particles = o.AddComponent<Velm::ParticleSystem>();
    particles.SetSprite(Picture("Particles/Sparkle"));
    auto& p = particles.Settings();
    // Room for both bursts together, 10 + 6 = 16: a particle of the first may live 0.6 seconds and
    // so still be there when the second comes at 0.3.
    p.maxParticles = 16;
    p.duration = 0.6f;
    p.looping = false;
    p.playOnAwake = false;
    p.bursts = {{0.0f, 10}, {0.3f, 6}};
    p.lifetime = {0.3f, 0.6f};
    p.speed = {0.6f, 1.6f};
    p.size = {0.08f, 0.16f};
    p.startColor = colour;
    p.startColorAlt = Velm::Color::White();
    p.colorOverLifeEnd = Velm::Color{1, 1, 1, 0};
    p.emitRadius = s.toolSize * 0.3f;
    // Particles already emitted keep their place in the world when the tool moves.
    p.worldSpace = true;
    particles.SetSortingLayer(s.toolLayer);
    particles.SetSortingOrder(1);
    return particles;
}

}  // namespace

Velm::Template HammerTemplate(const IngameSceneSettings& settings) {
    // The settings are copied into the lambda because it runs at each instantiation, when the
    // caller's reference may be gone.
    return Velm::Template("Hammer", [s = settings](Velm::GameObject& root) {
        auto& hammer = root.AddComponent<HammerController>();
        hammer.animationCurve = s.hammerCurve;
        hammer.hammerTrans = &AddPart(root, "Hammer", "Boosters/Hammer", s.hammerOffset, s);
        // The glitter hangs on the root and not on the hammer part, so it does not swing with the
        // picture.
        hammer.particle = &AddGlitter(root, Velm::Color::FromRgb(0xCFE9FF), s);
    });
}

Velm::Template CoolerTemplate(const IngameSceneSettings& settings) {
    return Velm::Template("Cooler", [s = settings](Velm::GameObject& root) {
        auto& cooler = root.AddComponent<CoolerController>();
        cooler.animationCurve = s.coolerCurve;
        Velm::Transform& can = AddPart(root, "Spray", "Boosters/Spray", s.coolerOffset, s);
        cooler.coolerTrans = &can;

        // The cold spray comes out of the can's nozzle, down and to the left onto the piece.
        auto& nozzle = Velm::GameObject::Create("ColdSpray", &can);
        // The nozzle is a child of the can and follows its movement. Its place scales with the
        // tool: at a toolSize of 2 it is 0.5 to the left and 0.6 up.
        nozzle.transform().SetLocalPosition({-s.toolSize * 0.25f, s.toolSize * 0.3f, 0});
        auto& spray = nozzle.AddComponent<Velm::ParticleSystem>();
        spray.SetSprite(Picture("Particles/Sparkle"));
        auto& p = spray.Settings();
        // A particle lives 0.6 seconds at most, so 48 are enough for a spray rate of up to 80 per
        // second; above that the cap can hold back new ones.
        p.maxParticles = 48;
        // The spray has no end of its own and goes on until it is stopped or its object goes away.
        p.looping = true;
        p.playOnAwake = false;
        p.rateOverTime = s.coolerSprayRate;
        p.lifetime = {0.35f, 0.6f};
        p.speed = {1.2f, 2.2f};
        p.size = {0.06f, 0.14f};
        p.direction = 225;
        p.spread = 40;
        p.startColor = Velm::Color::FromRgb(0xBFEFFF);
        p.startColorAlt = Velm::Color::White();
        p.colorOverLifeEnd = Velm::Color{1, 1, 1, 0};
        p.drag = 1.5f;
        p.worldSpace = true;
        spray.SetSortingLayer(s.toolLayer);
        spray.SetSortingOrder(1);
        cooler.coolerEffect = &spray;
    });
}

Velm::Template DisruptorTemplate(const IngameSceneSettings& settings) {
    return Velm::Template("Disruptor", [s = settings](Velm::GameObject& root) {
        auto& disruptor = root.AddComponent<DisruptorController>();
        disruptor.animationCurve = s.disruptorCurve;
        // Besides its curve, this tool takes a loop count from the settings.
        disruptor.loopCount = s.disruptorLoopCount;
        disruptor.wrenchTrans = &AddPart(root, "Wrench", "Boosters/Wrench", s.wrenchOffset, s);
        disruptor.particle = &AddGlitter(root, Velm::Color::FromRgb(0xFFE066), s);
    });
}

}  // namespace Quillmoor
