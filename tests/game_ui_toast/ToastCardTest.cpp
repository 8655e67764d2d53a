#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ToastWorld.h"
#include "engine/core/GameObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/Image.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/ui/toast/ToastBackground.h"
#include "game/ui/toast/ToastCard.h"

using namespace ToastTest;
using Quillmoor::ToastBackground;
using Quillmoor::ToastCard;

namespace {

const char* const kLongText =
    "Your purchase could not be completed because the store did not answer in time. Nothing was "
    "charged. Please check your connection and try again in a moment, or restart the game if the "
    "problem keeps coming back after several tries.";

ToastCard& OnlyCard(ToastWorld& w) { return *w.Overlay().Visible().at(0)->Card; }

Velm::TextLayout LayOut(ToastCard& card, const std::string& text) {
    Velm::TextSettings s = card.Label().GetGenerationSettings();
    s.verticalOverflow = Velm::VerticalOverflow::Overflow;
    Velm::TextLayout layout;
    layout.Build(text, s, card.Label().GetRectTransform().GetRect().width * card.Label().PixelsPerUnit(), 0);
    return layout;
}

}  // namespace

// A short text makes a card as wide as the text and its padding; a long one is as wide as allowed
// and cut after its third line, at the end of a word, without an ellipsis.
TEST(ToastCardFit, ShortTextIsNarrowLongTextIsCutAfterThreeLines) {
    ToastWorld w;
    ToastOverlay::Show("Saved");
    ToastCard& shortCard = OnlyCard(w);
    const float textWidth = shortCard.MeasureWidth("Saved", 1e6f);
    EXPECT_FLOAT_EQ(shortCard.Size().x, textWidth + 2 * 30);
    EXPECT_LT(shortCard.Size().x, 300);
    EXPECT_EQ(shortCard.Label().FontSize(), 40);
    EXPECT_EQ(shortCard.Label().GetText(), "Saved");
    ToastOverlay::HideAll();

    ToastOverlay::Show(kLongText);
    ToastCard& card = OnlyCard(w);
    const std::string shown = card.Label().GetText();
    const std::string full = kLongText;
    ASSERT_LT(shown.size(), full.size());
    EXPECT_EQ(full.compare(0, shown.size(), shown), 0) << "a prefix: " << shown;
    EXPECT_EQ(full[shown.size()], ' ') << "cut between words";
    EXPECT_NE(shown.back(), ' ');
    EXPECT_EQ(LayOut(card, full).LineCount() > 3, true);
    const Velm::TextLayout cut = LayOut(card, shown);
    EXPECT_EQ(cut.LineCount(), 3);
    EXPECT_EQ(card.Label().Layout().LineCount(), 3) << "all three lines are drawn";
    EXPECT_FLOAT_EQ(card.Size().x, 1080 * 0.8f) << "the widest card";
    const float ppu = card.Label().PixelsPerUnit();
    EXPECT_FLOAT_EQ(card.Size().y, std::ceil(cut.Lines()[2].top - cut.Lines()[0].top + cut.Lines()[2].height) / ppu + 1 + 2 * 18);
}

// A font too tall for the area is halved until one line fits.
TEST(ToastCardFit, FontSizeHalvesUntilALineFits) {
    ToastWorld w;
    Velm::UI::SafeArea::SimulateNotch({0, 900, 0, 920});  // 100 units high
    ToastOptions huge;
    huge.FontSize = 200;
    ToastOverlay::Show("Tall", huge);
    ToastCard& card = OnlyCard(w);
    // 100 - 2 x 18 = 64 units for the text: 64 is too tall with its line spacing, 32 fits.
    EXPECT_EQ(card.Label().FontSize(), 32);
    EXPECT_LE(card.Size().y, 100);
    EXPECT_EQ(card.Label().GetText(), "Tall");
}

// The rounded rectangle is a fan of 24 outline points around the centre; the radius is limited to
// half the shorter side, and setting the same radius again costs no rebuild.
TEST(ToastCardBackground, RoundedFanMesh) {
    ToastWorld w;
    ToastOverlay::Show("Mesh");
    ToastCard& card = OnlyCard(w);
    ToastBackground& bg = card.Background();
    bg.GetRectTransform().SetSizeDelta({200, 100});
    struct Case {
        float radius, used;
    };
    for (const Case c : {Case{18, 18}, Case{500, 50}, Case{-3, 0}}) {
        bg.SetRadius(c.radius);
        const Velm::UI::UIMesh& mesh = bg.Mesh();
        ASSERT_EQ(mesh.VertexCount(), 25u);
        ASSERT_EQ(mesh.TriangleCount(), 24u);
        const auto& v = mesh.Vertices();
        EXPECT_NEAR(v[0].position.x, 0, 1e-4f);
        EXPECT_NEAR(v[0].position.y, 0, 1e-4f);
        // Bottom-right corner from the bottom edge to the right edge, then on round the top.
        EXPECT_NEAR(v[1].position.x, 100 - c.used, 1e-3f) << c.radius;
        EXPECT_NEAR(v[1].position.y, -50, 1e-3f) << c.radius;
        EXPECT_NEAR(v[6].position.x, 100, 1e-3f) << c.radius;
        EXPECT_NEAR(v[6].position.y, -50 + c.used, 1e-3f) << c.radius;
        EXPECT_NEAR(v[12].position.y, 50, 1e-3f) << "top-right corner ends on the top edge";
        EXPECT_NEAR(v[19].position.x, -100, 1e-3f) << "bottom-left corner from the left edge";
        EXPECT_NEAR(v[19].position.y, -50 + c.used, 1e-3f);
        EXPECT_NEAR(v[24].position.x, -100 + c.used, 1e-3f) << "to the bottom edge";
        EXPECT_NEAR(v[24].position.y, -50, 1e-3f);
        const auto& idx = mesh.Indices();
        EXPECT_EQ((std::vector<int>{idx[0], idx[1], idx[2]}), (std::vector<int>{0, 2, 1}));
        EXPECT_EQ((std::vector<int>{idx[69], idx[70], idx[71]}), (std::vector<int>{0, 1, 24}));
    }
    const auto builds = bg.RebuildCount();
    bg.SetRadius(-3);
    bg.Mesh();
    EXPECT_EQ(bg.RebuildCount(), builds);
}

// The card as drawn: a dark rounded card over a white screen, its corners cut round, white text
// inside. The picture is kept in the build tree for a look.
TEST(ToastCardScreenshot, CardIsDrawnOverTheScene) {
    Velm::Graphics graphics{Velm::GraphicsOptions{.headless = true}};
    ASSERT_TRUE(graphics.Ok()) << graphics.Error();
    ToastWorld w(540, 960);
    Velm::GameObject& backdrop = Velm::GameObject::Create("Backdrop");
    backdrop.AddComponent<Velm::UI::Canvas>();
    backdrop.AddComponent<Velm::UI::CanvasScaler>();
    Velm::GameObject& white = Velm::GameObject::Create("White", &backdrop.transform());
    Velm::UI::RectTransform::Ensure(white).Stretch();
    white.AddComponent<Velm::UI::Image>().SetColor(Velm::Color::White());

    ToastOverlay::Show("Level complete!");
    w.Step(0.3);
    const Velm::Image shot = graphics.Capture();
    const std::filesystem::path dir = std::filesystem::path(QUILLMOOR_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(shot.SavePng(dir / "toast-card.png"));

    // Layout units are half a pixel here.
    const Velm::Rect b = OnlyCard(w).Bounds();
    auto px = [&](float ux, float uy) { return shot.AtScreenPoint(static_cast<int>(ux * 0.5f), static_cast<int>(uy * 0.5f)); };
    const Velm::Color32 padding = px(b.x + 12, b.Center().y);
    EXPECT_NEAR(padding.r, 38, 6) << "black at 0.85 over white";
    EXPECT_EQ(padding.r, padding.b);
    EXPECT_GT(px(b.x + 2, b.y + 2).r, 240) << "the corner is cut round";
    EXPECT_GT(px(b.x - 8, b.Center().y).r, 240) << "outside the card";
    int bright = 0;
    for (float x = b.x + 30; x < b.XMax() - 30; x += 2)
        for (float y = b.y + 18; y < b.YMax() - 18; y += 2) bright += px(x, y).r > 200;
    EXPECT_GT(bright, 40) << "the text is drawn";
    EXPECT_NEAR(b.Center().y, 1920 * 0.64f, 1e-3f);

    // Taps go through the card to what lies under it.
    std::vector<Velm::UI::RaycastResult> hits;
    Velm::UI::UISystem::RaycastAll(b.Center() * 0.5f, hits);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().gameObject, &white);
}
