#pragma once

#include <memory>
#include <string>

#include "engine/core/Signal.h"
#include "engine/ui/Selectable.h"

namespace Velm::UI {

class Graphic;
class Image;
class Text;

// A single-line text field. A press on it gives it the focus (the event system selects it); a
// press elsewhere takes the focus away. While it has the focus it takes the text typed each
// frame: characters are inserted at the caret, backspace deletes before it, Delete after it, the
// arrow keys move it, and Return submits. A caret blinks at the insertion point.
//
// OnValueChanged follows every change of the text; OnEndEdit reports the text when the focus
// goes (Return, Escape, a press elsewhere, being hidden); OnSubmit follows OnEndEdit on Return.
class InputField : public Selectable {
public:
    ~InputField() override;

    const std::string& GetText() const { return text_; }
    // Cut to the character limit; raises OnValueChanged when the text changed.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);

    // The text shows in this label; the placeholder shows while the text is empty. Both must
    // live as long as the field.
    void SetTextComponent(Text* text);
    Text* TextComponent() const { return textComponent_; }
    void SetPlaceholder(Graphic* placeholder);

    // Most characters (code points) the field holds; 0 for no limit.
    int CharacterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);

    bool IsFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // Caret as a character index, 0 before the first character.
    int CaretPosition() const { return caret_; }
    void SetCaretPosition(int index);
    // Whether the blinking caret is showing now.
    bool CaretVisible() const;

    Signal<const std::string&>& OnValueChanged() { return signals_->valueChanged; }
    Signal<const std::string&>& OnEndEdit() { return signals_->endEdit; }
    Signal<const std::string&>& OnSubmit() { return signals_->submit; }

    void OnSelect() override;
    void OnDeselect() override;

protected:
    void OnDisable() override;
    void Update() override;

private:
    void Insert(std::string_view utf8);
    void Backspace();
    void DeleteForward();
    void Changed();
    void RefreshDisplay();
    void EnsureCaret();

    std::string text_;
    Text* textComponent_ = nullptr;
    Graphic* placeholder_ = nullptr;
    Image* caretImage_ = nullptr;
    int characterLimit_ = 0;
    int caret_ = 0;
    bool focused_ = false;
    double focusTime_ = 0;
    // Shared so that an emit in progress survives a handler that destroys the field; `alive`
    // tells the editing loop to stop touching it.
    struct Signals {
        Signal<const std::string&> valueChanged;
        Signal<const std::string&> endEdit;
        Signal<const std::string&> submit;
        bool alive = true;
    };
    // False when a handler destroyed the field.
    static bool Emit(const std::shared_ptr<Signals>& keep, Signal<const std::string&> Signals::*which, std::string text);
    std::shared_ptr<Signals> signals_ = std::make_shared<Signals>();
};

}  // namespace Velm::UI
