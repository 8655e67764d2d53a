// Cost of a screen of about 150 user-interface elements: the canvas pass (layout and lists), a
// full headless frame with drawing, and the hit test. Allocations are counted per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/CustomGraphic.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "support/AllocationCounter.h"

using namespace Velm;
using namespace Velm::UI;

namespace {

// Builds a filled ellipse as a triangle fan: vertex 0 is the centre and vertices 1 to 24 run round
// the rim, 15 degrees apart. It becomes a circle only when the rectangle is square, since x uses
// half the width and y half the height.
struct Rounded : CustomGraphic {
    void PopulateMesh(UIMesh& mesh, Rect r, Color color) override {
        mesh.AddVert(r.Center(), color);
        for (int i = 0; i < 24; ++i) {
            // The cast comes first because i / 24 in whole numbers would be 0 for each rim point.
            // With it, i = 6 gives 0.25 * 2 * Pi, a quarter turn.
            const float a = static_cast<float>(i) / 24 * 2 * Pi;
            mesh.AddVert({r.Center().x + std::cos(a) * r.width / 2, r.Center().y + std::sin(a) * r.height / 2}, color);
        }
        // The modulo closes the fan: i = 1 joins rim vertices 1 and 2, and i = 24 joins 24 back to
        // 1. Without it the last triangle would ask for vertex 25, which does not exist.
        for (int i = 1; i <= 24; ++i) mesh.AddTriangle(0, i, i % 24 + 1);
    }
};

// Creates a child object with a RectTransform and returns a reference to that component, so
// callers can hang further components on its object or use its transform as the next parent.
RectTransform& Rect_(const std::string& name, Transform& parent, Vector2 size, Vector2 pos) {
    RectTransform& rt = GameObject::Create(name, &parent).AddComponent<RectTransform>();
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    return rt;
}

// A heads-up display and a panel of cards: 8 panels with 12 children each (frame, icon, title,
// amount, button with label, ...), a row of 5 buttons in a layout group, a slider and a few
// rounded meshes, about 150 elements over 540 x 960.
struct ScreenOf150 {
    // Shared by the panels, buy buttons, boosters and top bar, so those images all draw from one
    // small texture.
    std::shared_ptr<Sprite> frame;
    Canvas* canvas = nullptr;
    int elements = 0;

    ScreenOf150() {
        // Four bytes a pixel, all 255: an opaque white square of 32 x 32. The border of 8 on each
        // side leaves a middle of 16 x 16 for the sliced images to stretch.
        std::vector<std::uint8_t> px(32 * 32 * 4, 255);
        frame = Sprite::Create(Texture::FromPixels(32, 32, px.data()));
        frame->SetBorder({8, 8, 8, 8});
        GameObject& root = GameObject::Create("Canvas");
        canvas = &root.AddComponent<Canvas>();
        root.AddComponent<CanvasScaler>();
        GameObject::Create("EventSystem").AddComponent<EventSystem>();
        Transform& t = root.transform();
        UI::Image& bg = Rect_("Background", t, {1080, 1920}, {}).gameObject().AddComponent<UI::Image>();
        bg.SetColor(Color(0.2f, 0.3f, 0.4f));
        ++elements;
        for (int p = 0; p < 8; ++p) {
            // Two columns and four rows: p % 2 picks the column and the whole-number p / 2 the
            // row. Panel 0 sits at (-250, 700) and panel 7 at (250, 700 - 3 * 400) = (250, -500).
            // BM_HitTest aims at panel 0 by these numbers, so moving the panels means moving its
            // point too.
            RectTransform& panel = Rect_("Panel", t, {480, 360}, {p % 2 ? 250.0f : -250.0f, 700.0f - (p / 2) * 400.0f});
            UI::Image& img = panel.gameObject().AddComponent<UI::Image>();
            img.SetSprite(frame);
            img.SetType(UI::Image::Type::Sliced);
            panel.gameObject().AddComponent<CanvasGroup>().SetAlpha(0.9f);
            ++elements;
            for (int c = 0; c < 3; ++c) {
                // Three columns at x = -160, 0 and 160; the amount below uses the same x, so it
                // stays under its icon.
                RectTransform& icon = Rect_("Icon", panel.transform(), {80, 80}, {-160.0f + c * 160, 60});
                icon.gameObject().AddComponent<UI::Image>().SetColor(Color(1, 0.8f, 0.2f));
                RectTransform& badge = Rect_("Badge", icon.transform(), {30, 30}, {30, 30});
                badge.gameObject().AddComponent<UI::Image>().SetColor(Color(1, 0, 0));
                ++elements;
                RectTransform& amount = Rect_("Amount", panel.transform(), {140, 50}, {-160.0f + c * 160, -10});
                Text& at = amount.gameObject().AddComponent<Text>();
                at.SetText("x" + std::to_string(10 * (c + 1)));
                at.SetFontSize(32);
                at.SetAlignment(TextAnchor::MiddleCenter);
                elements += 2;
            }
            RectTransform& ribbon = Rect_("Ribbon", panel.transform(), {460, 70}, {0, 140});
            ribbon.gameObject().AddComponent<UI::Image>().SetColor(Color(0.5f, 0.2f, 0.6f));
            ++elements;
            // Placed at the same point as the ribbon and slightly smaller, so text and image
            // overlap and both have to be drawn there.
            RectTransform& title = Rect_("Title", panel.transform(), {440, 60}, {0, 140});
            Text& tt = title.gameObject().AddComponent<Text>();
            tt.SetText("Coin pack " + std::to_string(p + 1));
            tt.SetFontSize(40);
            RectTransform& buy = Rect_("Buy", panel.transform(), {220, 80}, {0, -120});
            UI::Image& bi = buy.gameObject().AddComponent<UI::Image>();
            bi.SetSprite(frame);
            bi.SetType(UI::Image::Type::Sliced);
            buy.gameObject().AddComponent<Button>();
            RectTransform& label = Rect_("Label", buy.transform(), {200, 60}, {});
            Text& lt = label.gameObject().AddComponent<Text>();
            lt.SetText("$4.99");
            lt.SetFontSize(36);
            lt.SetAlignment(TextAnchor::MiddleCenter);
            elements += 4;
        }
        // The width fits the children exactly once their scale counts: 5 * 200 * 0.976 + 4 * 14 =
        // 976 + 56 = 1032. Unscaled they would need 1056, so the size, the scale, the spacing and
        // SetChildScaleWidth belong together.
        RectTransform& row = Rect_("Boosters", t, {1032, 200}, {0, -820});
        auto& group = row.gameObject().AddComponent<HorizontalLayoutGroup>();
        group.SetChildControlWidth(false);
        group.SetChildForceExpandWidth(false);
        group.SetChildScaleWidth(true);
        group.SetSpacing(14);
        ++elements;
        for (int b = 0; b < 5; ++b) {
            RectTransform& button = Rect_("Booster", row.transform(), {200, 200}, {});
            button.transform().SetLocalScale(0.976f);
            button.gameObject().AddComponent<UI::Image>().SetSprite(frame);
            button.gameObject().AddComponent<Button>();
            RectTransform& count = Rect_("Count", button.transform(), {60, 60}, {70, 70});
            count.gameObject().AddComponent<Rounded>().SetColor(Color(0.9f, 0.1f, 0.1f));
            RectTransform& n = Rect_("N", count.transform(), {60, 60}, {});
            n.gameObject().AddComponent<Text>().SetText(std::to_string(b + 1));
            elements += 3;
        }
        // Top bar: level, coins with icon, timer and three stars.
        RectTransform& bar = Rect_("Top Bar", t, {1080, 160}, {0, 880});
        bar.gameObject().AddComponent<UI::Image>().SetSprite(frame);
        ++elements;
        // The loop below reads exactly three entries; its bound has to follow the length of this
        // array.
        const char* labels[] = {"Level 12", "1250", "02:31"};
        for (int i = 0; i < 3; ++i) {
            RectTransform& icon = Rect_("Icon", bar.transform(), {70, 70}, {-400.0f + i * 330, 0});
            icon.gameObject().AddComponent<UI::Image>().SetColor(Color(1, 1, 0));
            RectTransform& label = Rect_("Text", bar.transform(), {200, 60}, {-260.0f + i * 330, 0});
            Text& lt = label.gameObject().AddComponent<Text>();
            lt.SetText(labels[i]);
            lt.SetFontSize(40);
            elements += 2;
        }
        for (int i = 0; i < 3; ++i) {
            RectTransform& star = Rect_("Star", bar.transform(), {50, 50}, {300.0f + i * 60, -60});
            star.gameObject().AddComponent<Rounded>().SetColor(Color(1, 0.9f, 0));
            ++elements;
        }
        RectTransform& slider = Rect_("Slider", t, {600, 40}, {0, 760});
        slider.gameObject().AddComponent<UI::Image>();
        Slider& s = slider.gameObject().AddComponent<Slider>();
        RectTransform& fill = Rect_("Fill", slider.transform(), {0, 0}, {});
        fill.gameObject().AddComponent<UI::Image>().SetColor(Color(0, 1, 0));
        // The slider gets the address of the component itself, not of a local, so the pointer
        // outlives this constructor.
        s.SetFillRect(&fill);
        s.SetValue(0.4f);
        elements += 2;
    }
};

// Times the canvas pass alone: no Graphics is created, so nothing is drawn. The engine is declared
// before the screen, which is therefore destroyed first and lets go of its sprite while the engine
// still exists.
void BM_CanvasPass(benchmark::State& state) {
    Engine engine;
    Screen::SetSize(540, 960);
    ScreenOf150 screen;
    engine.RunFrames(3);
    // One pass outside the timing, after three warm-up frames, so that first-time work and
    // allocations stay out of the figures.
    UISystem::Rebuild();
    const long before = BenchSupport::HeapAllocations();
    std::int64_t passes = 0;
    for (auto _ : state) {
        UISystem::Rebuild();
        ++passes;
    }
    state.counters["elements"] = screen.elements;
    // Both sides become double to keep fractions: 5 allocations over 2 passes report 2.5. The
    // passes are counted in the loop, which runs at least once, so the divisor is not zero.
    state.counters["allocs_per_pass"] = static_cast<double>(BenchSupport::HeapAllocations() - before) / static_cast<double>(passes);
}
BENCHMARK(BM_CanvasPass)->Unit(benchmark::kMicrosecond);

// The same frame with nothing but the camera-less clear: the renderer's own floor.
void BM_EmptyFrame(benchmark::State& state) {
    Engine engine;
    Graphics graphics{GraphicsOptions{.headless = true, .software = true}};
    if (!graphics.Ok()) {
        // Marks the benchmark as failed with the reason and leaves before the timed loop, so the
        // remaining benchmarks still run.
        state.SkipWithError(graphics.Error().c_str());
        return;
    }
    graphics.Attach(engine);
    engine.RunFrames(10);
    // The step is a fixed 1/60 s whatever the frame really took, so game time advances equally in
    // each run.
    for (auto _ : state) engine.Step(1.0 / 60);
    graphics.Detach();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

// Engine frame (event system, selectables) plus the headless software draw at 540 x 960.
void BM_FrameWithDraw(benchmark::State& state) {
    Engine engine;
    Graphics graphics{GraphicsOptions{.headless = true, .software = true}};
    if (!graphics.Ok()) {
        state.SkipWithError(graphics.Error().c_str());
        return;
    }
    // Apart from this screen and the counters, the set-up matches BM_EmptyFrame, so the difference
    // between the two times is what the elements cost. It is built only once graphics are known to
    // work, and declared after them so that its sprite reference is dropped first.
    ScreenOf150 screen;
    graphics.Attach(engine);
    engine.RunFrames(10);
    // Read after the ten warm-up frames; an earlier reading would spread the start-up allocations
    // over the measured frames.
    const long before = BenchSupport::HeapAllocations();
    std::int64_t frames = 0;
    for (auto _ : state) {
        engine.Step(1.0 / 60);
        ++frames;
    }
    state.counters["elements"] = screen.elements;
    state.counters["allocs_per_frame"] = static_cast<double>(BenchSupport::HeapAllocations() - before) / static_cast<double>(frames);
    graphics.Detach();
}
BENCHMARK(BM_FrameWithDraw)->Unit(benchmark::kMillisecond);

// One hit test listing every element under a point over a card (background, panel, button,
// label), with the canvas pass it runs first.
void BM_HitTest(benchmark::State& state) {
    Engine engine;
    Screen::SetSize(540, 960);
    // This also creates the EventSystem that Current() returns below; the calls use that pointer
    // without a check, so the screen has to exist first.
    ScreenOf150 screen;
    engine.RunFrames(3);
    std::vector<RaycastResult> hits;
    // The buy button of panel 0 in screen pixels. The 1080 x 1920 layout is halved onto 540 x 960
    // with its origin in the middle: x = 270 - 250 / 2 = 145, and y = 480 + 700 / 2 - 120 / 2 =
    // 770.
    const Vector2 point{270 - 125, 480 + 350 - 60};
    // A first test outside the timing lets the result vector grow before allocations are counted;
    // the loop then reuses the same vector.
    EventSystem::Current()->RaycastAll(point, hits);
    const long before = BenchSupport::HeapAllocations();
    std::int64_t n = 0;
    for (auto _ : state) {
        EventSystem::Current()->RaycastAll(point, hits);
        // Keeps the compiler from treating the result as unused and dropping work from the loop.
        benchmark::DoNotOptimize(hits.data());
        ++n;
    }
    state.counters["hits"] = static_cast<double>(hits.size());
    state.counters["allocs_per_test"] = static_cast<double>(BenchSupport::HeapAllocations() - before) / static_cast<double>(n);
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

}  // namespace

// Expands to main, which runs the benchmarks registered above, so it has to stand outside the
// unnamed namespace: a main in there would not be the program's entry point.
BENCHMARK_MAIN();
