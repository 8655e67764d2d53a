/*
 * Builds the demo's interface in code, as a tree of rectangles under one canvas. Small helpers
 * place a rectangle and add a picture or text to it, and the panel builders combine them into a
 * title panel and a control panel. Input then flows one way: a button, the slider or the field
 * raises an event, and a connected lambda calls the matching method of the controls. The lambdas
 * and the drift label pointer tie the two sides together, so the controls have to live as long as
 * the widgets.
 */
#include "app/demo/DemoCanvas.h"

#include <memory>
#include <string>

#include "app/demo/DemoControls.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Quillmoor::Demo {

using namespace Velm;
using namespace Velm::UI;

namespace {

// Authored values, in reference pixels (1080 x 1920, y up). The panels leave the middle of the
// screen to the board: the title panel ends at 330 from the top, the control panel starts at
// 1450.
constexpr float kMargin = 40;
constexpr float kTitleTop = 30;
constexpr float kTitleHeight = 300;
constexpr float kControlsBottom = 30;
constexpr float kControlsHeight = 440;
constexpr float kInner = 60;  // inside a panel, left and right
// The rows inside the control panel are measured from its top: buttons 40 to 160, slider 190 to
// 270, field 300 to 400. That leaves 40 below the field in a panel 440 high, so a change to one
// row has to be carried through to the rows after it.
constexpr float kButtonRowTop = 40;
constexpr float kButtonHeight = 120;
constexpr float kButtonSpacing = 40;
constexpr float kSliderRowTop = 190;
constexpr float kSliderRowHeight = 80;
constexpr float kSliderLabelWidth = 300;
constexpr float kTrackHeight = 48;
// The knob is as high as the slider row and overhangs the 48 high track by 16 above and below.
constexpr float kKnob = 80;
constexpr float kFieldTop = 300;
constexpr float kFieldHeight = 100;
constexpr float kDriftMax = 3;

constexpr Color kInk = Color::FromRgb(0x6B3A1F);       // brown text on the cream panels
constexpr Color kSoftInk = Color::FromRgb(0x8A5A3A);
constexpr Color kLabel = Color::FromRgb(0xFFFFFF);
constexpr Color kFieldText = Color::FromRgb(0xFFF4D6);
constexpr Color kFieldHint = Color::FromRgb(0xFFF4D6, 0.5f);

constexpr const char* kBlurb =
    "Tap the board for confetti! Shuffle deals new food, Tint repaints the room, the slider "
    "sets the drift and the field below writes the caption.";

// Nine-slice borders of the interface pictures, in pixels.
struct Picture {
    const char* name;
    // Zero means the picture has no border and is drawn whole instead of sliced.
    float border;
};
constexpr Picture kPanel{"UI/Panel", 64};
constexpr Picture kGreen{"UI/ButtonGreen", 48};
constexpr Picture kBlue{"UI/ButtonBlue", 48};
constexpr Picture kTrack{"UI/SliderTrack", 24};
constexpr Picture kFill{"UI/SliderFill", 24};
constexpr Picture kKnobPicture{"UI/SliderKnob", 0};
constexpr Picture kField{"UI/Toast", 48};

// Returns null when the picture cannot be loaded, which AddPicture relies on to choose the plain
// fill. The border is set here, before the image is switched to sliced drawing.
std::shared_ptr<Sprite> Load(const Picture& picture) {
    auto sprite = Engine::Current().GetResources().Load<Sprite>(picture.name);
    if (sprite && picture.border > 0) sprite->SetBorder({picture.border, picture.border, picture.border, picture.border});
    return sprite;
}

RectTransform& AddRect(const std::string& name, Transform& parent) {
    GameObject& o = GameObject::Create(name, &parent);
    return o.AddComponent<RectTransform>();
}

// A picture stretched between its anchors, sliced when the picture has borders. Without the
// art it is a plain fill of the fallback colour.
UI::Image& AddPicture(RectTransform& rect, const Picture& picture, Color fallback) {
    UI::Image& image = rect.gameObject().AddComponent<UI::Image>();
    if (auto sprite = Load(picture)) {
        image.SetSprite(sprite);
        if (picture.border > 0) image.SetType(UI::Image::Type::Sliced);
    } else {
        image.SetColor(fallback);
    }
    return image;
}

UI::Text& AddText(RectTransform& rect, const std::string& text, int size, Color colour, TextAnchor alignment) {
    UI::Text& t = rect.gameObject().AddComponent<UI::Text>();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetColor(colour);
    t.SetAlignment(alignment);
    // Text lets the pointer through, so a press on a label reaches the button or field behind it.
    t.SetRaycastTarget(false);
    return t;
}

// A strip across its parent at a distance from the parent's top, inset at both sides.
RectTransform& AddRow(const std::string& name, Transform& parent, float top, float height, float inset) {
    RectTransform& row = AddRect(name, parent);
    row.SetAnchors({0, 1}, {1, 1});
    row.SetPivot({0.5f, 1});
    // Both offsets are taken from the parent's top edge and y points up, so they are negative. The
    // slider row, with top 190 and height 80, runs from -270 to -190.
    row.SetOffsetMin({inset, -top - height});
    row.SetOffsetMax({-inset, -top});
    return row;
}

// Stretches over the whole parent, less an inset on each side. Callers pass all four insets as
// positive numbers; right and top are negated here because those offsets are measured from the
// parent's upper right corner.
RectTransform& AddFilling(const std::string& name, Transform& parent, float left, float bottom, float right, float top) {
    RectTransform& r = AddRect(name, parent);
    r.SetAnchors({0, 0}, {1, 1});
    r.SetOffsetMin({left, bottom});
    r.SetOffsetMax({-right, -top});
    return r;
}

Button& AddButton(const std::string& label, Transform& parent, const Picture& picture, Color fallback, Color outline) {
    RectTransform& rect = AddRect(label, parent);
    // The width stays 0 because the button row's layout group controls the width of its children.
    // A button placed outside such a group would need a width of its own.
    rect.SetSizeDelta({0, kButtonHeight});
    AddPicture(rect, picture, fallback);
    Button& button = rect.gameObject().AddComponent<Button>();
    // The bottom inset is 4 larger than the top one, which lifts the centred label by 2.
    RectTransform& labelRect = AddFilling("Label", rect.transform(), 16, 12, 16, 8);
    UI::Text& text = AddText(labelRect, label, 50, kLabel, TextAnchor::MiddleCenter);
    text.SetFontStyle(UI::Text::FontStyle::Bold);
    text.SetOutline(3, outline);
    return button;
}

// Hangs the panel from the top edge of the canvas. Its two rows run from 36 to 136 and from 140 to
// 274, inside a height of 300, so a longer blurb or a larger font has only 26 to spare at the
// bottom.
void BuildTitlePanel(Transform& canvas) {
    RectTransform& panel = AddRect("Title Panel", canvas);
    panel.SetAnchors({0, 1}, {1, 1});
    panel.SetPivot({0.5f, 1});
    panel.SetOffsetMin({kMargin, -kTitleTop - kTitleHeight});
    panel.SetOffsetMax({-kMargin, -kTitleTop});
    AddPicture(panel, kPanel, Color::FromRgb(0xFFF4DE));

    UI::Text& title = AddText(AddRow("Title", panel.transform(), 36, 100, kInner), "Quillmoor", 84, kInk, TextAnchor::MiddleCenter);
    title.SetFontStyle(UI::Text::FontStyle::Bold);
    UI::Text& blurb = AddText(AddRow("Blurb", panel.transform(), 140, 134, kInner), kBlurb, 32, kSoftInk, TextAnchor::UpperCenter);
    blurb.SetLineSpacing(1.1f);
}

// Splits the row into a label of fixed width on the left and a track that takes the rest. The
// slider itself sits on the track object, with the fill and the knob in two areas below it.
void BuildSlider(Transform& panel, DemoControls& controls) {
    RectTransform& row = AddRow("Drift", panel, kSliderRowTop, kSliderRowHeight, kInner);
    RectTransform& labelRect = AddRect("Drift Label", row.transform());
    // Anchored to the left edge over the full row height, so the size gives a width of 300 and
    // adds nothing to the height.
    labelRect.SetAnchors({0, 0}, {0, 1});
    labelRect.SetPivot({0, 0.5f});
    labelRect.SetSizeDelta({kSliderLabelWidth, 0});
    UI::Text& label = AddText(labelRect, DemoControls::DriftLabel(1), 44, kInk, TextAnchor::MiddleLeft);
    label.SetFontStyle(UI::Text::FontStyle::Bold);
    controls.driftLabel = &label;

    // The track takes the pointer; the fill runs from the track's start to the knob's centre, so
    // it hides under the knob at the lowest value.
    RectTransform& track = AddRect("Drift Slider", row.transform());
    track.SetAnchors({0, 0.5f}, {1, 0.5f});
    // Anchored at mid-height, the track reaches 24 above and below that line and begins where the
    // label's 300 end.
    track.SetOffsetMin({kSliderLabelWidth, -kTrackHeight / 2});
    track.SetOffsetMax({0, kTrackHeight / 2});
    AddPicture(track, kTrack, Color::FromRgb(0x8A5A3A));
    Slider& slider = track.gameObject().AddComponent<Slider>();

    // Insetting both areas by half a knob keeps the knob's centre 40 inside either end, so its
    // edges stop flush with the track.
    RectTransform& fillArea = AddFilling("Fill Area", track.transform(), kKnob / 2, 0, kKnob / 2, 0);
    RectTransform& fill = AddRect("Fill", fillArea.transform());
    fill.SetAnchors({0, 0}, {0, 1});
    // Reaches back over the inset of 40 to the track's start. At the lowest value the fill covers
    // 0 to 40 of the track while the knob covers 0 to 80.
    fill.SetOffsetMin({-kKnob / 2, 0});
    fill.SetOffsetMax({0, 0});
    AddPicture(fill, kFill, Color::FromRgb(0x6CC24A)).SetRaycastTarget(false);

    RectTransform& slideArea = AddFilling("Handle Slide Area", track.transform(), kKnob / 2, 0, kKnob / 2, 0);
    RectTransform& knob = AddRect("Handle", slideArea.transform());
    // The height is an addition to the slide area's 48 when the knob is stretched across it: 32 +
    // 48 = 80, equal to the width.
    knob.SetSizeDelta({kKnob, kKnob - kTrackHeight});
    UI::Image& knobImage = AddPicture(knob, kKnobPicture, Color::FromRgb(0xFFF4DE));
    slider.SetTargetGraphic(&knobImage);

    slider.SetFillRect(&fill);
    slider.SetHandleRect(&knob);
    slider.SetMaxValue(kDriftMax);
    // Set after the maximum and without an event: 1 is already the drifters' default speed and the
    // number in the label, so there is nothing to pass on.
    slider.SetValueWithoutNotify(1);
    slider.OnValueChanged().Connect([&controls](float v) { controls.SetDriftSpeed(v); });
}

void BuildField(Transform& panel, DemoControls& controls) {
    RectTransform& box = AddRow("Caption Field", panel, kFieldTop, kFieldHeight, kInner);
    AddPicture(box, kField, Color::FromRgb(0x2A1B38));
    InputField& field = box.gameObject().AddComponent<InputField>();
    field.SetCharacterLimit(32);
    // The text and the hint use the same insets, size and alignment, so typed words appear exactly
    // where the hint stood.
    UI::Text& text = AddText(AddFilling("Text", box.transform(), 44, 10, 44, 10), "", 40, kFieldText, TextAnchor::MiddleLeft);
    UI::Text& hint = AddText(AddFilling("Placeholder", box.transform(), 44, 10, 44, 10), "Write a caption, press Return", 40,
                             kFieldHint, TextAnchor::MiddleLeft);
    field.SetTextComponent(&text);
    field.SetPlaceholder(&hint);
    // The caption changes on submit, not on each key, and SetCaption ignores an empty string.
    field.OnSubmit().Connect([&controls](const std::string& s) { controls.SetCaption(s); });
}

// Stands the panel on the bottom edge of the canvas, which makes its offsets positive, unlike
// those of the title panel. The three rows inside still count from the panel's top.
void BuildControlPanel(Transform& canvas, DemoControls& controls) {
    RectTransform& panel = AddRect("Control Panel", canvas);
    panel.SetAnchors({0, 0}, {1, 0});
    panel.SetPivot({0.5f, 0});
    panel.SetOffsetMin({kMargin, kControlsBottom});
    panel.SetOffsetMax({-kMargin, kControlsBottom + kControlsHeight});
    AddPicture(panel, kPanel, Color::FromRgb(0xFFF4DE));

    RectTransform& row = AddRow("Buttons", panel.transform(), kButtonRowTop, kButtonHeight, kInner);
    // The group sizes both buttons to the row. On a canvas 1080 wide the row is 1080 - 2 * 40 - 2
    // * 60 = 880 wide, and 40 of that goes to the spacing.
    HorizontalLayoutGroup& layout = row.gameObject().AddComponent<HorizontalLayoutGroup>();
    layout.SetSpacing(kButtonSpacing);
    layout.SetChildControlWidth(true);
    layout.SetChildControlHeight(true);
    layout.SetChildForceExpandWidth(true);
    layout.SetChildForceExpandHeight(true);
    AddButton("Shuffle", row.transform(), kGreen, Color::FromRgb(0x4CAF50), Color::FromRgb(0x1E6B2A))
        .OnClick()
        .Connect([&controls] { controls.Shuffle(); });
    AddButton("Tint", row.transform(), kBlue, Color::FromRgb(0x3A8EE6), Color::FromRgb(0x184C8A))
        .OnClick()
        .Connect([&controls] { controls.Tint(); });

    BuildSlider(panel.transform(), controls);
    BuildField(panel.transform(), controls);
}

}  // namespace

// Call it once for a scene, since each call adds another event system and another canvas. It also
// sets the controls' driftLabel, which stays null until then.
void BuildDemoCanvas(DemoControls& controls) {
    GameObject::Create("EventSystem").AddComponent<EventSystem>();
    GameObject& root = GameObject::Create("Demo Canvas");
    root.AddComponent<Canvas>();
    // The world camera keeps the reference height on screen, so the canvas follows the height
    // too and the panels stay where the board leaves room.
    root.AddComponent<CanvasScaler>().SetMatchWidthOrHeight(1);
    BuildTitlePanel(root.transform());
    BuildControlPanel(root.transform(), controls);
}

}  // namespace Quillmoor::Demo
