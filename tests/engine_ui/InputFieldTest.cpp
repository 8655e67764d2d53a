/*
 * Drives an input field with simulated taps, keys and typed characters, and checks its text,
 * label, caret, focus and callbacks. Each test builds a FieldScene, focuses the field with a tap,
 * hands input to the pointer helper and then runs frames, since the asserts read what the engine
 * made of that input in those frames. The scene's handlers append to the logs it inherits, so a
 * test can check the order and number of notifications as well as the final text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

using namespace UiTest;

namespace {

// What the field reported; it outlives the engine, whose teardown still ends the edit.
struct FieldLog {
    // Callbacks append in call order. FieldLog has to stay ahead of UiWorld in the base list,
    // because bases are destroyed in reverse order.
    std::vector<std::string> changed, ended, submitted;
};

// A name field (600 x 100 units) at the centre of a 1080 x 1920 screen, with a label inside it,
// a placeholder, and a button below it.
struct FieldScene : FieldLog, UiWorld {
    // These initialisers run from top to bottom and use the references above them, so canvas must
    // precede box, and box must precede field and the two text rects.
    EventSystem& es = MakeEventSystem();
    Canvas& canvas = MakeCanvas("C");
    UI::Image& box = MakeImage("Name", canvas.transform(), {600, 100});
    InputField& field = box.gameObject().AddComponent<InputField>();
    RectTransform& labelRect = MakeRect("Text", box.transform(), {0, 0});
    UI::Text& label = labelRect.gameObject().AddComponent<UI::Text>();
    RectTransform& hintRect = MakeRect("Placeholder", box.transform(), {0, 0});
    UI::Text& hint = hintRect.gameObject().AddComponent<UI::Text>();
    UI::Image& other = MakeImage("Other", canvas.transform(), {200, 100}, {0, -400});

    FieldScene() {
        // Stretched with a zero size, the label and the hint each fill the whole 600 x 100 box.
        labelRect.Stretch();
        hintRect.Stretch();
        label.SetFontSize(40);
        hint.SetText("Your name");
        field.SetTextComponent(&label);
        field.SetPlaceholder(&hint);
        // The handlers capture this, so a scene must stay where it was built and not be copied or
        // moved.
        field.OnValueChanged().Connect([this](const std::string& s) { changed.push_back(s); });
        field.OnEndEdit().Connect([this](const std::string& s) { ended.push_back(s); });
        field.OnSubmit().Connect([this](const std::string& s) { submitted.push_back(s); });
    }
    void Frames(int n = 1) { engine.RunFrames(n, 1.0 / 60); }
    // Does not check that the focus arrived, so it also serves for a tap that the field must
    // refuse.
    void Focus() {
        Pointer().Tap(Px({0, 0}));
        Frames(2);
    }
};

}  // namespace

TEST(InputFieldEditing, TypeBackspaceAndSubmit) {
    FieldScene s;
    s.Frames();
    EXPECT_FALSE(s.field.IsFocused());
    Pointer().Type("ignored");
    s.Frames();
    EXPECT_EQ(s.field.GetText(), "") << "no focus, no typing";

    s.Focus();
    ASSERT_TRUE(s.field.IsFocused());
    EXPECT_EQ(s.es.CurrentSelected(), &s.field);
    Pointer().Type("Mila");
    s.Frames();
    EXPECT_EQ(s.field.GetText(), "Mila");
    EXPECT_EQ(s.label.GetText(), "Mila") << "the label shows the text";
    EXPECT_FALSE(s.hint.Enabled()) << "the placeholder hides once there is text";
    EXPECT_EQ(s.field.CaretPosition(), 4);

    Pointer().KeyPress(KeyCode::Backspace);
    s.Frames(2);
    EXPECT_EQ(s.field.GetText(), "Mil");
    // Each \b erases one character, as the Backspace key does: "Mil" becomes "Mi", then "M", and
    // then é and ! are added.
    Pointer().Type("\b\bé!");
    s.Frames();
    EXPECT_EQ(s.field.GetText(), "Mé!");

    // Caret moves: insert in the middle, delete forward.
    Pointer().KeyPress(KeyCode::Left);
    s.Frames(2);
    Pointer().Type("x");
    s.Frames();
    EXPECT_EQ(s.field.GetText(), "Méx!");
    Pointer().KeyPress(KeyCode::Delete);
    s.Frames(2);
    EXPECT_EQ(s.field.GetText(), "Méx");
    EXPECT_TRUE(s.ended.empty());

    Pointer().KeyPress(KeyCode::Return);
    s.Frames(2);
    EXPECT_FALSE(s.field.IsFocused());
    EXPECT_EQ(s.ended, (std::vector<std::string>{"Méx"}));
    EXPECT_EQ(s.submitted, (std::vector<std::string>{"Méx"}));
    // One entry per edit, even when several characters arrive together: four letters, three
    // erasures, é, !, x and the forward delete make eleven. Return adds none.
    EXPECT_EQ(s.changed, (std::vector<std::string>{"M", "Mi", "Mil", "Mila", "Mil", "Mi", "M", "Mé", "Mé!", "Méx!", "Méx"}));
    Pointer().Type("more");
    s.Frames();
    EXPECT_EQ(s.field.GetText(), "Méx") << "typing after submit goes nowhere";
}

TEST(InputFieldEditing, CharacterLimitAndFocusLoss) {
    FieldScene s;
    s.field.SetCharacterLimit(5);
    s.Focus();
    Pointer().Type("Bartholomew");
    s.Frames();
    EXPECT_EQ(s.field.GetText(), "Barth");
    Pointer().Type("ü");
    s.Frames();
    EXPECT_EQ(s.field.GetText(), "Barth");
    // The limit counts characters, not bytes: "Zoë A" is five characters but six bytes in UTF-8.
    s.field.SetText("Zoë Ann");
    EXPECT_EQ(s.field.GetText(), "Zoë A") << "setting from code is cut to the limit too";

    // A press elsewhere ends the edit without submitting.
    Pointer().Tap(Px({0, -400}));
    s.Frames(2);
    EXPECT_FALSE(s.field.IsFocused());
    EXPECT_EQ(s.ended, (std::vector<std::string>{"Zoë A"}));
    EXPECT_TRUE(s.submitted.empty());

    // Silent sets do not notify; a field that is not interactable does not take the focus.
    const std::size_t changes = s.changed.size();
    // Earlier typing has already filled the log, so the check compares its size before and after.
    s.field.SetTextWithoutNotify("Ada");
    EXPECT_EQ(s.changed.size(), changes);
    EXPECT_EQ(s.label.GetText(), "Ada");
    s.field.SetInteractable(false);
    s.Focus();
    EXPECT_FALSE(s.field.IsFocused());
}

TEST(InputFieldEditing, CaretSitsAfterTheTypedText) {
    FieldScene s;
    s.Focus();
    s.engine.RunFrames(1);
    Pointer().Type("WWW");
    s.Frames();
    ASSERT_TRUE(s.field.CaretVisible());
    // Index 3 is the position after the third W, where the caret belongs.
    const float x3 = s.label.CharacterX(0, 3);
    const float x1 = s.label.CharacterX(0, 1);
    EXPECT_GT(x3, x1);
    EXPECT_GT(x1, 0);
    const Transform* caret = s.label.transform().Find("Caret");
    ASSERT_NE(caret, nullptr);
    RectTransform* rt = RectTransform::Of(caret->gameObject());
    ASSERT_NE(rt, nullptr);
    EXPECT_FLOAT_EQ(rt->AnchoredPosition().x, x3);
    // The caret blinks on the real clock.
    s.engine.RunFrames(40);
    // The 40 frames must end while the caret is hidden, so another blink rate may need another
    // count.
    EXPECT_FALSE(s.field.CaretVisible());
}

// Handlers that destroy their own field at once (a name panel torn down on submit, on the first
// change) leave nothing dangling.
TEST(InputFieldEditing, HandlersMayDestroyTheField) {
    for (int which = 0; which < 2; ++which) {
        FieldScene s;
        std::string got;
        auto destroy = [&s, &got](const std::string& text) {
            // Copied before the destroy, as the reference may point into the field itself.
            got = text;
            GameObject::DestroyImmediate(&s.box.gameObject());
        };
        if (which == 0)
            s.field.OnSubmit().Connect(destroy);
        else
            s.field.OnValueChanged().Connect(destroy);
        s.Focus();
        Pointer().Type("ab\n");
        s.Frames(3);
        // On submit the whole "ab" arrives; on change the field is gone after "a", so "b" and the
        // newline find no field. From here on s.field and s.box must not be used.
        EXPECT_EQ(got, which == 0 ? "ab" : "a");
        EXPECT_EQ(s.es.CurrentSelected(), nullptr);
        // Taps where the field was, so a leftover pointer to it would be used here.
        Pointer().Tap(Px({0, 0}));
        s.Frames(3);
    }
}
