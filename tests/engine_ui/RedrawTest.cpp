#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/VisibleChanges.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

using namespace UiTest;

namespace {

// A world (camera, sprite, world text, a particle effect at rest) and a canvas (panel, text)
// drawn by a headless window attached to the engine, which draws only the frames that need it.
struct Redraw : ::testing::Test {
    Engine engine;
    Graphics graphics{GraphicsOptions{.headless = true}};
    Camera* camera = nullptr;
    SpriteRenderer* sprite = nullptr;
    TextMesh* label = nullptr;
    ParticleSystem* sparks = nullptr;
    UI::Image* panel = nullptr;
    UI::Text* caption = nullptr;
    CanvasGroup* group = nullptr;

    void SetUp() override {
        ASSERT_TRUE(graphics.Ok()) << graphics.Error();
        Velm::Screen::SetSize(540, 960);
        graphics.Attach(engine);
        GameObject& cam = GameObject::Create("Camera");
        cam.transform().SetPosition({0, 0, -10});
        camera = &cam.AddComponent<Camera>();
        sprite = &GameObject::Create("Sprite").AddComponent<SpriteRenderer>();
        sprite->SetSprite(Sprite::White());
        label = &GameObject::Create("Label").AddComponent<TextMesh>();
        label->SetText("3");
        GameObject& fx = GameObject::Create("Sparks");
        sparks = &fx.AddComponent<ParticleSystem>();
        sparks->Settings().playOnAwake = false;
        sparks->Settings().lifetime = {0.1f, 0.1f};
        Canvas& canvas = MakeCanvas("Canvas");
        panel = &MakeImage("Panel", canvas.transform(), {300, 200}, {0, 500});
        group = &panel->gameObject().AddComponent<CanvasGroup>();
        caption = &MakeRect("Caption", canvas.transform(), {400, 80}, {0, -500}).gameObject().AddComponent<UI::Text>();
        caption->SetText("Level 1");
        Settle();
    }

    void Step() { engine.Step(1.0 / 60); }
    // Steps until a frame goes by undrawn (effects running out); false when that never happens.
    bool Settle() {
        for (int i = 0; i < 120; ++i)
            if (FramesDrawnBy([] {}) == 0) return true;
        return false;
    }
    // Frames drawn by one engine frame in which the change is made.
    std::int64_t FramesDrawnBy(const std::function<void()>& change) {
        const std::int64_t before = graphics.FramesDrawn();
        change();
        Step();
        return graphics.FramesDrawn() - before;
    }
};

TEST_F(Redraw, AFrameWithoutVisibleChangesIsNotDrawnAgain) {
    ASSERT_TRUE(Settle());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(FramesDrawnBy([] {}), 0) << "frame " << i;
    // Game code that writes the values things already have changes nothing on screen.
    EXPECT_EQ(FramesDrawnBy([&] {
                  sprite->transform().SetPosition(sprite->transform().Position());
                  sprite->SetColor(sprite->GetColor());
                  label->SetText("3");
                  caption->SetText("Level 1");
                  panel->SetColor(panel->GetColor());
                  group->SetAlpha(group->Alpha());
                  camera->SetOrthographicSize(camera->OrthographicSize());
              }),
              0);
}

// The event system looks under the pointer every frame; that pass over the canvas's texts is no
// change to draw.
TEST_F(Redraw, ThePointerPassOverTextsDrawsNothing) {
    GameObject::Create("EventSystem").AddComponent<UI::EventSystem>();
    ASSERT_TRUE(Settle());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(FramesDrawnBy([] {}), 0) << "frame " << i;
    EXPECT_EQ(FramesDrawnBy([&] { caption->SetText("Level 2"); }), 1);
}

TEST_F(Redraw, EveryKindOfVisibleChangeIsDrawn) {
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"sprite moved", [&] { sprite->transform().SetPosition({1, 0, 0}); }},
        {"sprite turned", [&] { sprite->transform().SetLocalEulerAngles({0, 0, 30}); }},
        {"sprite recoloured", [&] { sprite->SetColor({1, 0, 0, 1}); }},
        {"sprite picture", [&] { sprite->SetSprite(Sprite::SoftDot()); }},
        {"sprite hidden", [&] { sprite->gameObject().SetActive(false); }},
        {"sprite shown", [&] { sprite->gameObject().SetActive(true); }},
        {"world text", [&] { label->SetText("2"); }},
        {"sorting order", [&] { label->SetSortingOrder(5); }},
        {"object created", [&] { GameObject::Create("More").AddComponent<SpriteRenderer>().SetSprite(Sprite::White()); }},
        {"object destroyed", [&] { GameObject::Destroy(GameObject::Find("More")); }},
        {"particles emitted", [&] { sparks->Emit(3); }},
        {"panel recoloured", [&] { panel->SetColor({0, 0, 1, 1}); }},
        {"panel moved", [&] { panel->GetRectTransform().SetAnchoredPosition({0, 400}); }},
        {"panel resized", [&] { panel->GetRectTransform().SetSizeDelta({200, 200}); }},
        {"group faded", [&] { group->SetAlpha(0.5f); }},
        {"canvas text", [&] { caption->SetText("Level 2"); }},
        {"camera moved", [&] { camera->transform().SetPosition({0, 1, -10}); }},
        {"camera zoomed", [&] { camera->SetOrthographicSize(6); }},
        {"camera background", [&] { camera->SetBackgroundColor({0, 0.5f, 0, 1}); }},
    };
    for (const auto& [what, change] : changes) {
        ASSERT_TRUE(Settle()) << "before " << what;
        EXPECT_EQ(FramesDrawnBy(change), 1) << what;
        // Drawn again only where it changed (and where pictures got their steady copies on the
        // frames after), the picture is the one a whole frame gives.
        ASSERT_TRUE(Settle()) << "after " << what;
        const Velm::Image partial = graphics.GetRenderer().ReadPixels();
        graphics.GetRenderer().InvalidateAll();
        FramesDrawnBy([&] { graphics.RequestDraw(); });
        EXPECT_EQ(graphics.GetRenderer().PixelsRedrawn(), 540 * 960) << what;
        const Velm::Image whole = graphics.GetRenderer().ReadPixels();
        ASSERT_EQ(partial.Width(), whole.Width());
        int differing = 0;
        for (int y = 0; y < whole.Height(); ++y)
            for (int x = 0; x < whole.Width(); ++x) differing += partial.GetPixel(x, y) == whole.GetPixel(x, y) ? 0 : 1;
        EXPECT_EQ(differing, 0) << what;
    }
}

TEST_F(Redraw, AFrameRedrawsOnlyWhereItChanged) {
    sprite->transform().SetLocalScale(0.3f);
    ASSERT_TRUE(Settle());
    FramesDrawnBy([&] { sprite->transform().SetPosition({0.5f, 0.5f, 0}); });
    const std::int64_t moved = graphics.GetRenderer().PixelsRedrawn();
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, 540 * 960 / 20) << "a small sprite moved: its old and new places";
    FramesDrawnBy([&] { camera->SetBackgroundColor({0.2f, 0.2f, 0.2f, 1}); });
    EXPECT_EQ(graphics.GetRenderer().PixelsRedrawn(), 540 * 960) << "the whole background changed";
}

// More changed draws than the comparison looks ahead (a burst of particles, a crowd of pieces)
// must not make the unchanged draws after them look new.
TEST_F(Redraw, ManyChangedDrawsLeaveTheUnchangedOnesAfterThemAlone) {
    std::vector<SpriteRenderer*> crowd;
    for (int i = 0; i < 80; ++i) {
        SpriteRenderer& s = GameObject::Create("Crowd").AddComponent<SpriteRenderer>();
        s.SetSprite(Sprite::White());
        s.transform().SetLocalScale(0.05f);
        s.transform().SetPosition({-2.0f + 0.1f * static_cast<float>(i % 10), 3.0f + 0.1f * static_cast<float>(i / 10), 0});
        crowd.push_back(&s);
    }
    ASSERT_TRUE(Settle());
    FramesDrawnBy([&] {
        for (SpriteRenderer* s : crowd) s->transform().SetPosition(s->transform().Position() + Vector3{0.02f, 0, 0});
    });
    EXPECT_LT(graphics.GetRenderer().PixelsRedrawn(), 540 * 960 / 40) << "only the crowd's corner, not the canvas after it";
}

// Pictures tinted anew every frame (particles fading) ask for copies that are never made; that
// churn must not make the steady drawings of the same picture look new.
TEST_F(Redraw, TintsThatChangeEveryFrameLeaveSteadyDrawsOfThePictureAlone) {
    SpriteRenderer& steady = GameObject::Create("Steady").AddComponent<SpriteRenderer>();
    steady.SetSprite(Sprite::SoftDot());
    steady.transform().SetPosition({2, -3, 0});
    steady.transform().SetLocalScale(1.5f);
    std::vector<SpriteRenderer*> fading;
    for (int i = 0; i < 40; ++i) {
        SpriteRenderer& s = GameObject::Create("Fading").AddComponent<SpriteRenderer>();
        s.SetSprite(Sprite::SoftDot());
        s.transform().SetPosition({-2, 3, 0});
        s.transform().SetLocalScale(0.2f);
        fading.push_back(&s);
    }
    ASSERT_TRUE(Settle());
    for (int frame = 1; frame <= 3; ++frame) {
        FramesDrawnBy([&] {
            for (std::size_t i = 0; i < fading.size(); ++i)
                fading[i]->SetColor({1, 1, 1, 0.2f + 0.01f * static_cast<float>(i) + 0.003f * static_cast<float>(frame)});
        });
        EXPECT_LT(graphics.GetRenderer().PixelsRedrawn(), 96 * 96) << "frame " << frame << ": the fading dots only";
    }
}

TEST_F(Redraw, ParticlesDrawEveryFrameTheyLiveAndThenStop) {
    EXPECT_EQ(FramesDrawnBy([&] { sparks->Emit(2); }), 1);
    EXPECT_EQ(FramesDrawnBy([] {}), 1) << "the particles moved";
    EXPECT_TRUE(Settle()) << "they died out and the frames with them";
    EXPECT_EQ(sparks->ParticleCount(), 0);
}

TEST_F(Redraw, HiddenWindowsDrawNothingAndRequestedFramesAlwaysDraw) {
    graphics.SetVisible(false);
    EXPECT_EQ(FramesDrawnBy([&] { sprite->SetColor({1, 0, 0, 1}); }), 0) << "minimised or unfocused";
    graphics.SetVisible(true);
    EXPECT_EQ(FramesDrawnBy([] {}), 1) << "shown again, the window gets its picture back";

    EXPECT_EQ(FramesDrawnBy([&] { graphics.RequestDraw(); }), 1) << "a screenshot of an unchanged frame";
    EXPECT_EQ(FramesDrawnBy([] {}), 0) << "a request is for one frame";

    graphics.SetDrawOnRequestOnly(true);
    EXPECT_EQ(FramesDrawnBy([&] { sprite->SetColor({0, 1, 0, 1}); }), 0) << "headless: nobody looks";
    EXPECT_EQ(FramesDrawnBy([&] { graphics.RequestDraw(); }), 1);
}

// A scene loaded at the end of a frame starts on the next: the loading frame shows nothing of it
// and is not drawn (a screenshot asked for it still is); the scene's first frame is.
TEST_F(Redraw, TheFrameThatLoadsASceneLeavesThePictureToTheScenesFirstFrame) {
    engine.Scenes().Register("Next", [](Scene&) {
        GameObject& cam = GameObject::Create("Camera");
        cam.transform().SetPosition({0, 0, -10});
        cam.AddComponent<Camera>();
        GameObject::Create("Sprite").AddComponent<SpriteRenderer>().SetSprite(Sprite::White());
    });
    EXPECT_EQ(FramesDrawnBy([&] { engine.Scenes().LoadScene("Next"); }), 0);
    EXPECT_TRUE(graphics.SceneLoadedThisFrame());
    EXPECT_EQ(FramesDrawnBy([] {}), 1) << "the new scene's first frame";
    EXPECT_FALSE(graphics.SceneLoadedThisFrame());
    EXPECT_TRUE(Settle());

    EXPECT_EQ(FramesDrawnBy([&] {
                  engine.Scenes().LoadScene("Next");
                  graphics.RequestDraw();
              }),
              1)
        << "a requested frame is drawn all the same";
}

// One picture drawn at many sizes and tints at once (a frame sliced over a screenful of panels)
// needs as many stretched and tinted copies; once they are made the screen settles and stays.
TEST_F(Redraw, APictureDrawnAtManySizesAndTintsAtOnceSettles) {
    std::vector<std::uint8_t> white(32 * 32 * 4, 255);
    const auto picture = Sprite::Create(Texture::FromPixels(32, 32, white.data()));
    Transform& canvas = panel->transform().Parent() ? *panel->transform().Parent() : panel->transform();
    for (int i = 0; i < 40; ++i) {
        UI::Image& image = MakeImage("Tile" + std::to_string(i), canvas, {40.0f + 3 * i, 30.0f + 2 * i},
                                     {-200.0f + 10 * (i % 8), -300.0f + 60 * (i / 8)});
        image.SetSprite(picture);
        image.SetColor({1, 0.5f + 0.01f * i, 0.2f, 1});
    }
    ASSERT_TRUE(Settle()) << "copies made and dropped on every frame";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(FramesDrawnBy([] {}), 0) << "frame " << i;
}

}  // namespace
