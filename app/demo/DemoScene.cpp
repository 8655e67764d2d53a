/*
 * Assembles the demo world object by object and hands the pointers to the controls and the click
 * component. The pieces are loaded first, since the board and the drifters both pick from them by
 * index. The board then fills in the cells, the drifters are added, and caption, counter and
 * confetti follow. The canvas comes last and is connected to the finished controls.
 */
#include "app/demo/DemoScene.h"

#include <memory>
#include <string>
#include <vector>

#include "app/demo/Bouncer.h"
#include "app/demo/ClickBurst.h"
#include "app/demo/DemoCanvas.h"
#include "app/demo/DemoControls.h"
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

// Authored values of the scene, in world units (100 reference pixels each). The board sits
// between the interface's title panel (down to y 6.3) and its control panel (up from -4.9).
constexpr int kColumns = 5;
constexpr int kRows = 6;
constexpr float kCell = 1.5f;
// Leaves a gap of 0.28 between neighbouring pieces at rest.
constexpr float kPiece = 1.22f;
// The backdrop is 9.4 high, so around this centre it spans y -3.4 to 6.0. The caption at -3.95 and
// the counter at -4.55 fit between its lower edge and the control panel.
constexpr Vector3 kBoardCentre{0, 1.3f, 0};
// Spans x -4.4 to 4.4 and y -3.6 to 5.8. Bouncer tests a piece's centre, so its picture reaches
// about half its size beyond these edges.
constexpr Rect kDriftArea{-4.4f, -3.6f, 8.8f, 9.4f};
constexpr Vector3 kCaptionAt{0, -3.95f, 0};
constexpr Vector3 kCounterAt{0, -4.55f, 0};
constexpr Color kBackground = Color::FromRgb(0x24414F);
// What the Tint button steps through after the scene's own background.
constexpr Color kTints[] = {Color::FromRgb(0x5B2E5E), Color::FromRgb(0x2E5E3A), Color::FromRgb(0x6B4226),
                            Color::FromRgb(0x243B6B)};
constexpr Color kBoardColour = Color::FromRgb(0x152A33, 0.85f);
constexpr Color kTilePalette[] = {Color::FromRgb(0xE85D4A), Color::FromRgb(0xF2B33D), Color::FromRgb(0x7BC96F),
                                  Color::FromRgb(0x4FA3D9), Color::FromRgb(0xB07CD8), Color::FromRgb(0xF08BB0)};
constexpr const char* kCaption = "Hello from the kitchen!";

// Gathers up to 12 food pictures, or the coloured tiles when none loads. The result is never
// empty, which the scene needs because it takes indexes modulo the number of pieces.
std::vector<DemoPiece> Pieces() {
    Resources& resources = Engine::Current().GetResources();
    std::vector<DemoPiece> pieces;
    for (const std::string& name : resources.List("FoodIcons")) {
        if (auto sprite = resources.Load<Sprite>("FoodIcons/" + name)) pieces.push_back({sprite, Color::White()});
        // Counts the pictures that loaded, not the names listed, so a failed one does not use up a
        // place.
        if (pieces.size() >= 12) break;
    }
    if (pieces.empty())
        for (Color c : kTilePalette) pieces.push_back({Sprite::White(), c});
    return pieces;
}

SpriteRenderer& AddPicture(const std::string& name, const DemoPiece& piece, Vector3 at, Transform* parent, int order) {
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
    // At 14 a second and at most 1.8 seconds each, about 25 sparkles are alive at once, well below
    // this cap.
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
    // Stays idle until ClickBurst has moved it and calls Play; otherwise confetti would appear at
    // the origin on start.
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
    // One reference pixel in world units, at 100 pixels to the unit.
    t.SetCharacterSize(0.01f);
    t.SetAnchor(TextAnchor::MiddleCenter);
    // The highest order in the scene: the backdrop has -10, cells 0, drifters 2, sparkles 5 and
    // confetti 10.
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

    GameObject& controller = GameObject::Create("Demo Controller");
    auto& controls = controller.AddComponent<DemoControls>();
    controls.camera = &camera;
    controls.pieces = Pieces();
    // The scene's own colour has to be first, because the controls start at index 0 and the first
    // Tint click moves on to index 1.
    controls.backgrounds.push_back(kBackground);
    for (Color c : kTints) controls.backgrounds.push_back(c);
    // Refers to the controls' own vector, so pieces must not be added or replaced while the scene
    // is being built.
    const std::vector<DemoPiece>& pieces = controls.pieces;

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
            // Centres the grid on the board, with row 0 at the top. Cell 0 lies at (-3, 3.75) and
            // cell 29 at (3, -3.75).
            const Vector3 at{(x - (kColumns - 1) * 0.5f) * kCell, ((kRows - 1) * 0.5f - y) * kCell, 0};
            // Steps of 7 spread the pictures. With 12 pieces the first cells show 0, 7, 2, 9, 4,
            // and all 12 turn up within the first 12 cells.
            const auto piece = static_cast<std::size_t>(i * 7 % static_cast<int>(pieces.size()));
            auto& r = AddPicture("Cell " + std::to_string(i), pieces[piece], at, &board.transform(), 0);
            auto& pulse = r.gameObject().AddComponent<Pulse>();
            // Each cell runs 0.7 radians ahead of the one before, so the pulse travels over the
            // board instead of beating in step.
            pulse.phase = static_cast<float>(i) * 0.7f;
            // The scale peaks at 1.06, making a piece about 1.29 wide, still inside its cell of
            // 1.5.
            pulse.amount = 0.06f;
            // The index is stored with the picture so that Shuffle can avoid dealing the same
            // piece again.
            controls.cells.push_back({&r, piece});
        }
    AddSparkles(&board.transform());

    for (int i = 0; i < 6; ++i) {
        // With 12 pieces this picks 3, 8, 1, 6, 11 and 4, so no two drifters look alike. They have
        // no parent, so the local position that Bouncer moves is also the world position its area
        // is given in.
        auto& r = AddPicture("Drifter " + std::to_string(i), pieces[static_cast<std::size_t>((i * 5 + 3) % static_cast<int>(pieces.size()))],
                             {-3.5f + i * 1.4f, -3.0f + (i % 3) * 3.5f, 0}, nullptr, 2);
        r.transform().SetLocalScale(0.8f);
        auto& b = r.gameObject().AddComponent<Bouncer>();
        // Every drifter gets its own speed, and odd ones set off downward: number 1 starts with
        // (1.5, -1.7).
        b.velocity = {1.2f + 0.3f * i, (i % 2 ? -1.0f : 1.0f) * (1.5f + 0.2f * i)};
        // Even drifters stay upright, while 1, 3 and 5 turn at -45, 45 and 135 degrees a second.
        b.spin = i % 2 ? 45.0f * (i - 2) : 0.0f;
        b.area = kDriftArea;
        controls.drifters.push_back(&b);
    }

    TextMesh& caption = AddText("Caption", kCaption, kCaptionAt, 56);
    caption.SetBold(true);
    caption.SetColor(Color::FromRgb(0xFFF4D6));
    caption.SetOutline(Color::FromRgb(0x3A1F12), 4);
    controls.caption = &caption;
    TextMesh& counter = AddText("Counter", "bursts: 0", kCounterAt, 36);
    counter.SetColor(Color::FromRgb(0xCFE8F2));

    auto& clicks = controller.AddComponent<ClickBurst>();
    clicks.burst = &AddConfetti();
    clicks.counter = &counter;

    BuildDemoCanvas(controls);
}

// FirstScene in main asks for the demo by this same constant, so the registered name and the
// requested one cannot differ.
void RegisterDemoScene(SceneManager& scenes) { scenes.Register(kSceneName, BuildDemoScene); }

}  // namespace Quillmoor::Demo
