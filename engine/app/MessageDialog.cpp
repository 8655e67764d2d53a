/*
 * Shows a blocking SDL message box over the app's window and turns the result into an Answer. Ask
 * checks Available first, makes one SDL button per label, and uses each label's index as the
 * button id, so the id SDL reports is the answer's index. A refusal comes back as NotShown with a
 * reason.
 */
#include "engine/app/MessageDialog.h"

#include <SDL.h>

#include "engine/app/GameApp.h"
#include "engine/render/Graphics.h"

namespace Velm {

bool MessageDialog::Available() {
    const GameApp* app = GameApp::Current();
    return app && !app->Options().headless && app->GetGraphics().Window() != nullptr;
}

MessageDialog::Answer MessageDialog::Ask(const std::string& title, const std::string& message,
                                         const std::vector<std::string>& buttons) {
    if (!Available()) return {Outcome::NotShown, -1, "there is no window"};
    if (buttons.empty()) return {Outcome::NotShown, -1, "a dialog needs a button"};
    std::vector<SDL_MessageBoxButtonData> data;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SDL_MessageBoxButtonData b{};
        b.buttonid = static_cast<int>(i);
        b.text = buttons[i].c_str();
        if (i == 0) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // With several buttons Return picks the first and Escape the last, so a cancelling answer
        // belongs last; a single button gets both keys.
        if (i + 1 == buttons.size()) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back(b);
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = GameApp::Current()->GetGraphics().Window();
    box.title = title.c_str();
    box.message = message.c_str();
    box.numbuttons = static_cast<int>(data.size());
    // Taken after the loop, since push_back can move the array.
    box.buttons = data.data();
    int pressed = -1;
    // The caller logs the failure with what it means for its question.
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return {Outcome::NotShown, -1, SDL_GetError()};
    if (pressed < 0 || pressed >= box.numbuttons) return {Outcome::Closed, -1, {}};
    return {Outcome::Answered, pressed, {}};
}

}  // namespace Velm
