#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputSource.h"

namespace Velm {

class GameApp;
class Renderer;

// A timed script of pointer and key events played against the running app, one command a line:
//   at S click X Y       press and release at window pixel X, Y (from the top-left)
//   at S press X Y       at S move X Y       at S release X Y
//   at S key NAME        a key pressed and released: a character, or escape, return, space,
//                        backspace, tab, delete, left, right, up, down, back
//   at S screenshot FILE the frame drawn at S, as a PNG
//   at S quit
// S is seconds of game time since the start; '#' starts a comment. The events enter through the
// input system like any other source, so the game cannot tell them from a person. A headless run
// steps exactly 1/60 s a frame, so a script gives the same pictures every time; a headless
// script without quit ends one second after its last command.
class EventScript : public InputSource {
public:
    struct Command {
        enum class Kind { Click, Press, Move, Release, Key, Screenshot, Quit };
        double at = 0;
        Kind kind = Kind::Click;
        Vector2 point;  // window pixels from the top-left
        int key = 0;
        std::string file;
        int line = 0;
    };

    EventScript() = default;
    ~EventScript() override;
    EventScript(const EventScript&) = delete;
    EventScript& operator=(const EventScript&) = delete;

    // False with a message naming the line when the script cannot be read.
    bool Load(const std::filesystem::path& path, std::string& error);
    bool Parse(std::string_view text, std::string& error);
    const std::vector<Command>& Commands() const { return commands_; }
    // The key code of a NAME, or 0.
    static int KeyCode(std::string_view name);

    // Starts playing against the app: input through its input system, screenshots after draws.
    // Detach before the app goes.
    void Attach(GameApp& app);
    void Detach();
    // Commands not yet played.
    std::size_t Remaining() const { return commands_.size() - next_; }

    void Collect(std::int64_t frame, std::vector<InputEvent>& out) override;

private:
    void AfterDraw(Renderer& renderer);
    Vector2 ToScreen(Vector2 windowPixel) const;

    std::vector<Command> commands_;
    std::size_t next_ = 0;
    std::vector<std::string> screenshots_;  // due after this frame's draw
    bool quitAfterScript_ = false;
    double quitAt_ = -1;
    GameApp* app_ = nullptr;
    int drawHook_ = 0;
};

}  // namespace Velm
