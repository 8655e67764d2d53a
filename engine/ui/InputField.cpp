/*
 * Keeps an editable UTF-8 string and a caret counted in code points, and feeds typed input into
 * them while the field has the focus. Each frame Update walks the input string and hands it on to
 * Insert, Backspace or DeactivateInputField; edits end in Changed, which refreshes the label and
 * then notifies listeners. Listeners may destroy the field, so the signals and their alive flag
 * sit in a shared block that outlives it. Code that goes on after a notification has to check that
 * flag before it touches a member.
 */
#include "engine/ui/InputField.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Velm::UI {

namespace {

constexpr float kCaretWidth = 3;
constexpr double kBlinkSeconds = 0.53;

// UTF-8 continuation bytes have the bit form 10xxxxxx; the cast keeps the test independent of
// whether char is signed.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int CodePoints(std::string_view s) {
    int n = 0;
    for (char c : s)
        if (!IsContinuation(c)) ++n;
    return n;
}

// Byte offset of a code point index (clamped to the end).
std::size_t ByteOf(std::string_view s, int index) {
    // For "aéb" (4 bytes) and index 2, the first step gives 1 and the second gives 2, then skips
    // the continuation byte to 3, the offset of "b".
    std::size_t at = 0;
    for (int n = 0; n < index && at < s.size(); ++n) {
        ++at;
        while (at < s.size() && IsContinuation(s[at])) ++at;
    }
    return at;
}

// The first `count` code points.
std::string_view Prefix(std::string_view s, int count) { return s.substr(0, ByteOf(s, count)); }

// Soft keyboards on phones appear only while text input is on; on the desktop it gates SDL's
// text events. Without a video subsystem (tools, some tests) there is nothing to switch.
void SetTextInput(bool on) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

}  // namespace

// Update and Emit may still hold the block further up the stack; they read the flag there after
// the field is gone.
InputField::~InputField() { signals_->alive = false; }

bool InputField::Emit(const std::shared_ptr<Signals>& keep, Signal<const std::string&> Signals::*which, std::string text) {
    // The argument may be a reference to the field's own signals_, which dies with the field, so a
    // local copy keeps the block alive. The text comes by value for the same reason.
    const std::shared_ptr<Signals> hold = keep;
    (hold.get()->*which).Emit(text);
    return hold->alive;
}

void InputField::SetTextWithoutNotify(std::string text) {
    if (characterLimit_ > 0 && CodePoints(text) > characterLimit_) text.resize(ByteOf(text, characterLimit_));
    text_ = std::move(text);
    // A shorter text pulls the caret back to its end; a longer one leaves it where it was.
    caret_ = std::min(caret_, CodePoints(text_));
    RefreshDisplay();
}

void InputField::SetText(std::string text) {
    const std::string before = text_;
    SetTextWithoutNotify(std::move(text));
    // The comparison comes after the cut: with limit 3 and text "abc", setting "abcd" raises
    // nothing.
    if (text_ != before) Emit(signals_, &Signals::valueChanged, text_);
}

void InputField::SetTextComponent(Text* text) {
    textComponent_ = text;
    // Dropping the pointer makes EnsureCaret build a caret under the new label.
    caretImage_ = nullptr;
    RefreshDisplay();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    placeholder_ = placeholder;
    RefreshDisplay();
}

void InputField::SetCharacterLimit(int limit) {
    // A negative limit becomes 0, which means no limit.
    characterLimit_ = std::max(0, limit);
    if (characterLimit_ > 0 && CodePoints(text_) > characterLimit_) SetText(std::string(Prefix(text_, characterLimit_)));
}

void InputField::SetCaretPosition(int index) {
    caret_ = std::clamp(index, 0, CodePoints(text_));
    focusTime_ = Time::RealTimeSinceStart();  // the caret shows at once after a move
    RefreshDisplay();
}

void InputField::ActivateInputField() {
    if (EventSystem* es = EventSystem::Current(); es && es->CurrentSelected() != this) {
        es->SetSelected(this);  // selection calls OnSelect
        if (focused_) return;
    }
    // Reached when the field is already selected, when there is no event system, or when selecting
    // did not bring the focus. OnSelect still applies its own conditions.
    OnSelect();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the selection changes, so that a nested call through OnDeselect returns at
    // once and endEdit is raised a single time.
    focused_ = false;
    SetTextInput(false);
    RefreshDisplay();
    if (EventSystem* es = EventSystem::Current(); es && es->CurrentSelected() == this) es->SetSelected(nullptr);
    // Comes last because a handler may destroy the field.
    Emit(signals_, &Signals::endEdit, text_);
}

void InputField::OnSelect() {
    // A repeated call while focused must not move the caret back to the end.
    if (focused_ || !IsActiveAndEnabled() || !IsInteractable()) return;
    focused_ = true;
    caret_ = CodePoints(text_);
    focusTime_ = Time::RealTimeSinceStart();
    SetTextInput(true);
    RefreshDisplay();
}

void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

bool InputField::CaretVisible() const {
    if (!focused_) return false;
    const double t = Time::RealTimeSinceStart() - focusTime_;
    // One cycle lasts 1.06 s: at 0.6 s the caret is hidden, at 1.2 s the remainder is 0.14 s and
    // it shows again.
    return std::fmod(t, 2 * kBlinkSeconds) < kBlinkSeconds;
}

void InputField::Insert(std::string_view utf8) {
    // With limit 5 and 3 characters present, room is 2, and a longer insertion is cut to its first
    // 2 code points.
    const int room = characterLimit_ > 0 ? characterLimit_ - CodePoints(text_) : CodePoints(utf8);
    if (room <= 0) return;
    const std::string_view take = Prefix(utf8, room);
    text_.insert(ByteOf(text_, caret_), take);
    caret_ += CodePoints(take);
    Changed();
}

void InputField::Backspace() {
    if (caret_ == 0) return;
    // Both ends are code point boundaries, so a character of several bytes goes as a whole.
    const std::size_t from = ByteOf(text_, caret_ - 1), to = ByteOf(text_, caret_);
    text_.erase(from, to - from);
    --caret_;
    Changed();
}

void InputField::DeleteForward() {
    if (caret_ >= CodePoints(text_)) return;
    const std::size_t from = ByteOf(text_, caret_), to = ByteOf(text_, caret_ + 1);
    text_.erase(from, to - from);
    Changed();
}

void InputField::Changed() {
    // Restarting the blink keeps the caret visible during typing.
    focusTime_ = Time::RealTimeSinceStart();
    RefreshDisplay();
    Emit(signals_, &Signals::valueChanged, text_);
}

void InputField::Update() {
    if (!focused_) {
        RefreshDisplay();
        return;
    }
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    // Typed text arrives in order, with backspace as '\b' and Return as '\n'. Handlers run
    // after each change and may destroy the field; the loop stops then.
    const std::shared_ptr<Signals> keep = signals_;
    const std::string& typed = Input::InputString();
    std::size_t i = 0;
    while (i < typed.size() && keep->alive && focused_) {
        const char c = typed[i];
        if (c == '\b') {
            Backspace();
            ++i;
        } else if (c == '\n' || c == '\r') {
            ++i;
            // Copied before endEdit runs, since its handlers may change the text or destroy the
            // field.
            const std::string submitted = text_;
            DeactivateInputField();
            if (keep->alive) Emit(keep, &Signals::submit, submitted);
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            ++i;  // other control characters are not text
        } else {
            std::size_t end = i + 1;
            while (end < typed.size() && IsContinuation(typed[end])) ++end;
            // A whole code point goes in at once; inserting single bytes would upset the caret
            // count and the limit.
            Insert(std::string_view(typed).substr(i, end - i));
            i = end;
        }
    }
    // The flag must be tested first: focused_ belongs to the field and may no longer exist.
    if (!keep->alive || !focused_) return;
    if (Input::GetKeyDown(KeyCode::Delete)) DeleteForward();
    if (!keep->alive || !focused_) return;
    // SetCaretPosition clamps, so stepping past either end does nothing to the index.
    if (Input::GetKeyDown(KeyCode::Left)) SetCaretPosition(caret_ - 1);
    if (Input::GetKeyDown(KeyCode::Right)) SetCaretPosition(caret_ + 1);
    if (Input::GetKeyDown(KeyCode::Escape)) {
        DeactivateInputField();
        return;
    }
    RefreshDisplay();
}

void InputField::EnsureCaret() {
    if (caretImage_ || !textComponent_) return;
    GameObject& caret = GameObject::Create("Caret", &textComponent_->transform());
    RectTransform& rt = caret.AddComponent<RectTransform>();
    // Anchored to the label's left edge over its full height, so only the width comes from the
    // size delta.
    rt.SetAnchors({0, 0}, {0, 1});
    rt.SetSizeDelta({kCaretWidth, 0});
    caretImage_ = &caret.AddComponent<Image>();
    // Otherwise the caret could take pointer hits meant for what lies below it.
    caretImage_->SetRaycastTarget(false);
}

void InputField::RefreshDisplay() {
    if (placeholder_) placeholder_->SetEnabled(text_.empty());
    if (!textComponent_) return;
    if (textComponent_->GetText() != text_) textComponent_->SetText(text_);
    // A field that has not yet been focused gets no caret object.
    if (!focused_ && !caretImage_) return;
    EnsureCaret();
    const bool show = CaretVisible();
    caretImage_->SetEnabled(show);
    if (!show) return;
    caretImage_->SetColor(textComponent_->GetColor());
    RectTransform& rt = caretImage_->GetRectTransform();
    rt.SetAnchoredPosition({textComponent_->CharacterX(0, caret_), 0});
}

}  // namespace Velm::UI
