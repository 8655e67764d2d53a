#include "app/demo/DemoScene.h"

#include <memory>
#include <string>
#include <vector>

#include "app/demo/Bouncer.h"
#include "app/demo/Caption.h"
#include "app/demo/ClickBurst.h"
#include "app/demo/Pulse.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace Quillmoor::Demo {

using namespace Velm;

namespace {

// Authored values of the scene.
constexpr int kColumns = 5;
constexpr int kRows = 6;
constexpr float kCell = 1.6f;
constexpr float kPiece = 1.3f;
constexpr Vector3 kBoardCentre{0, 0.8f, 0};
constexpr Color kBackground = Color::FromRgb(0x24414F);
constexpr Color kBoardColour = Color::FromRgb(0x152A33, 0.85f);
constexpr Color kTilePalette[] = {Color::FromRgb(0xE85D4A), Color::FromRgb(0xF2B33D), Color::FromRgb(0x7BC96F),
                                  Color::FromRgb(0x4FA3D9), Color::FromRgb(0xB07CD8), Color::FromRgb(0xF08BB0)};
constexpr const char* kCaption =
    "Tap the board to throw confetti. The pieces breathe, drift and spin; this scene runs on the "
    "engine alone until the game's own screens take its place.";

struct Piece {
    std::shared_ptr<Sprite> sprite;
    Color tint;
};

std::vector<Piece> Pieces() {
    Resources& resources = Engine::Current().GetResources();
    std::vector<Piece> pieces;
    for (const std::string& name : resources.List("FoodIcons")) {
        if (auto sprite = resources.Load<Sprite>("FoodIcons/" + name)) pieces.push_back({sprite, Color::White()});
        if (pieces.size() >= 12) break;
    }
    if (pieces.empty())
        for (Color c : kTilePalette) pieces.push_back({Sprite::White(), c});
    return pieces;
}

SpriteRenderer& AddPicture(const std::string& name, const Piece& piece, Vector3 at, Transform* parent, int order) {
    GameObject& o = GameObject::Create(name, parent);
    o.transform().SetLocalPosition(at);
    auto& r = o.AddComponent<SpriteRenderer>();
    r.SetSprite(piece.sprite);
    r.SetColor(piece.tint);
    r.SetSize({kPiece, kPiece});
    r.SetSortingOrder(order);
    return r;
}

ParticleSystem& AddSparkles(Transform* parent) {
    GameObject& o = GameObject::Create("Sparkles", parent);
    auto& ps = o.AddComponent<ParticleSystem>();
    ParticleSettings& s = ps.Settings();
    s.maxParticles = 60;
    s.looping = true;
    s.duration = 2;
    s.rateOverTime = 14;
    s.lifetime = {1.0f, 1.8f};
    s.speed = {0.2f, 0.8f};
    s.size = {0.15f, 0.4f};
    s.emitRadius = 4.5f;
    s.startColor = Color::FromRgb(0xFFF2B0);
    s.startColorAlt = Color::FromRgb(0xFFFFFF);
    s.colorOverLifeStart = {1, 1, 1, 0.9f};
    s.colorOverLifeEnd = {1, 1, 1, 0};
    s.sizeOverLifeEnd = 0.4f;
    ps.SetSortingOrder(5);
    return ps;
}

ParticleSystem& AddConfetti() {
    GameObject& o = GameObject::Create("Confetti");
    auto& ps = o.AddComponent<ParticleSystem>();
    ParticleSettings& s = ps.Settings();
    s.maxParticles = 80;
    s.playOnAwake = false;
    s.duration = 0.1f;
    s.bursts = {{0, 48}};
    s.lifetime = {0.7f, 1.2f};
    s.speed = {3, 8};
    s.size = {0.18f, 0.32f};
    s.rotation = {0, 360};
    s.spin = {-360, 360};
    s.gravity = {0, -9};
    s.drag = 1.2f;
    s.startColor = Color::FromRgb(0xFF5A5F);
    s.startColorAlt = Color::FromRgb(0xFFD23F);
    s.colorOverLifeEnd = {1, 1, 1, 0};
    ps.SetSprite(Sprite::White());
    ps.SetSortingOrder(10);
    return ps;
}

TextMesh& AddText(const std::string& name, const std::string& text, Vector3 at, int size) {
    GameObject& o = GameObject::Create(name);
    o.transform().SetPosition(at);
    auto& t = o.AddComponent<TextMesh>();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetCharacterSize(0.01f);
    t.SetAnchor(TextAnchor::MiddleCenter);
    t.SetSortingOrder(20);
    return t;
}

}  // namespace

void BuildDemoScene(Scene&) {
    GameObject& cameraObject = GameObject::Create("Main Camera");
    cameraObject.transform().SetPosition({0, 0, -10});
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.SetOrthographicSize(9.6f);  // 100 pixels per unit at the reference height
    camera.SetBackgroundColor(kBackground);

    const std::vector<Piece> pieces = Pieces();
    GameObject& board = GameObject::Create("Board");
    board.transform().SetPosition(kBoardCentre);
    auto& backdrop = board.AddComponent<SpriteRenderer>();
    backdrop.SetSprite(Sprite::White());
    backdrop.SetColor(kBoardColour);
    backdrop.SetSize({kColumns * kCell + 0.4f, kRows * kCell + 0.4f});
    backdrop.SetSortingOrder(-10);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            const int i = y * kColumns + x;
            const Vector3 at{(x - (kColumns - 1) * 0.5f) * kCell, ((kRows - 1) * 0.5f - y) * kCell, 0};
            auto& r = AddPicture("Cell " + std::to_string(i), pieces[static_cast<std::size_t>(i * 7 % static_cast<int>(pieces.size()))],
                                 at, &board.transform(), 0);
            auto& pulse = r.gameObject().AddComponent<Pulse>();
            pulse.phase = static_cast<float>(i) * 0.7f;
            pulse.amount = 0.06f;
        }
    AddSparkles(&board.transform());

    for (int i = 0; i < 6; ++i) {
        auto& r = AddPicture("Drifter " + std::to_string(i), pieces[static_cast<std::size_t>((i * 5 + 3) % static_cast<int>(pieces.size()))],
                             {-3.5f + i * 1.4f, -7.5f + (i % 3) * 5.0f, 0}, nullptr, 2);
        r.transform().SetLocalScale(0.8f);
        auto& b = r.gameObject().AddComponent<Bouncer>();
        b.velocity = {1.2f + 0.3f * i, (i % 2 ? -1.0f : 1.0f) * (1.5f + 0.2f * i)};
        b.spin = i % 2 ? 45.0f * (i - 2) : 0.0f;
        b.area = {-4.6f, -8.8f, 9.2f, 17.6f};
    }

    TextMesh& title = AddText("Title", "Quillmoor", {0, 7.9f, 0}, 120);
    title.SetBold(true);
    title.SetColor(Color::FromRgb(0xFFF4D6));
    title.SetOutline(Color::FromRgb(0x3A1F12), 5);
    TextMesh& counter = AddText("Counter", "bursts: 0", {0, -5.6f, 0}, 44);
    counter.SetColor(Color::FromRgb(0xCFE8F2));

    GameObject& controller = GameObject::Create("Demo Controller");
    auto& clicks = controller.AddComponent<ClickBurst>();
    clicks.burst = &AddConfetti();
    clicks.counter = &counter;
    auto& caption = controller.AddComponent<Caption>();
    caption.text = kCaption;
}

void RegisterDemoScene(SceneManager& scenes) { scenes.Register(kSceneName, BuildDemoScene); }

}  // namespace Quillmoor::Demo
