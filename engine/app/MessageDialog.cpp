#include "engine/app/MessageDialog.h"

#include <SDL.h>

#include "engine/app/GameApp.h"
#include "engine/core/Log.h"
#include "engine/render/Graphics.h"

namespace Velm {

bool MessageDialog::Available() {
    const GameApp* app = GameApp::Current();
    return app && !app->Options().headless && app->GetGraphics().Window() != nullptr;
}

std::optional<int> MessageDialog::Ask(const std::string& title, const std::string& message,
                                      const std::vector<std::string>& buttons) {
    if (!Available() || buttons.empty()) return std::nullopt;
    std::vector<SDL_MessageBoxButtonData> data;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SDL_MessageBoxButtonData b{};
        b.buttonid = static_cast<int>(i);
        b.text = buttons[i].c_str();
        if (i == 0) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i + 1 == buttons.size()) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back(b);
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = GameApp::Current()->GetGraphics().Window();
    box.title = title.c_str();
    box.message = message.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        Log::Warning(std::string("Cannot show a dialog: ") + SDL_GetError());
        return std::nullopt;
    }
    if (pressed < 0) return std::nullopt;
    return pressed;
}

}  // namespace Velm
