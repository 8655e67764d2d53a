/*
 * Reads a text script into a list of commands sorted by time and plays it into a running app. Load
 * or Parse must come before Attach, which registers the object as an input source and as an
 * after-draw hook and works out when a script without quit ends. Collect then moves the cursor
 * next_ through the list, turning due commands into input events, queued screenshots or a quit
 * request. AfterDraw saves the queued pictures once a frame has been drawn. Detach undoes both
 * registrations and needs the app to be still alive.
 */
#include "engine/app/EventScript.h"

#include <algorithm>
#include <string>
#include <charconv>
#include <cmath>
#include <limits>
#include <fstream>
#include <sstream>

#include "engine/app/GameApp.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyCode.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"

namespace Velm {

namespace {
// Game time accumulates in single precision; a command due at S fires on the frame that reaches
// S up to this much.
constexpr double kTimeSlack = 1e-4;
// A headless script without quit ends this long after its last command.
constexpr double kQuitAfterLast = 1.0;

// Times and points become single-precision values: "inf", "nan" and numbers beyond a float's
// range are refused (a time of "inf" would keep a headless run from ever ending).
bool Number(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The number must fill the whole word, so "1.5s" is refused. The finite test is needed because
    // from_chars itself accepts "inf" and "nan".
    return ec == std::errc() && ptr == end && std::isfinite(out) &&
           std::abs(out) <= static_cast<double>(std::numeric_limits<float>::max());
}
}  // namespace

// The input system and the draw hook both refer to this object, so it must be unregistered before
// its memory goes.
EventScript::~EventScript() { Detach(); }

// Looks for a known name first, then takes a single printable character as its own code. Case does
// not matter: "Escape" matches the table, and "A" and "a" both give 97. The result 0 means
// unknown, which Parse relies on.
int EventScript::KeyCode(std::string_view name) {
    struct Named {
        std::string_view name;
        int code;
    };
    static constexpr Named kNames[] = {
        {"escape", KeyCode::Escape}, {"return", KeyCode::Return}, {"enter", KeyCode::Return}, {"space", KeyCode::Space},
        {"backspace", KeyCode::Backspace}, {"tab", KeyCode::Tab}, {"delete", KeyCode::Delete}, {"left", KeyCode::Left},
        {"right", KeyCode::Right}, {"up", KeyCode::Up}, {"down", KeyCode::Down}, {"back", KeyCode::AcBack},
    };
    std::string lower(name);
    for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    for (const Named& n : kNames)
        if (n.name == lower) return n.code;
    // Shuts out space, control characters and anything beyond ASCII; the space key is reached by
    // its name instead.
    if (name.size() == 1 && name[0] > ' ' && name[0] < 127) {
        const char c = name[0];
        return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    }
    return 0;
}

// Parse's message starts with the line number, so putting the path in front gives "script.txt:3:
// reason". A file that cannot be opened leaves the earlier commands in place, whereas a parse
// error has already replaced them. An empty file is a valid script without commands.
bool EventScript::Load(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the event script " + path.string();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!Parse(text.str(), error)) {
        error = path.string() + ":" + error;
        return false;
    }
    return true;
}

// Replaces the old script and rewinds to its start. After a failure the list holds the commands
// above the bad line, not yet sorted, so it should not be played. On success error is left
// untouched.
bool EventScript::Parse(std::string_view text, std::string& error) {
    commands_.clear();
    next_ = 0;
    std::istringstream lines{std::string(text)};
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        // A comment may begin anywhere in a line, so neither a file name nor a key can contain
        // '#'. Lines emptied this way were already counted, which keeps the reported numbers equal
        // to those of the file.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        const auto fail = [&](const std::string& why) {
            error = std::to_string(number) + ": " + why;
            return false;
        };
        Command c;
        c.line = number;
        // Three words are the least a command can have, as in "at 2 quit"; this also makes w[1]
        // and w[2] below valid.
        if (w.size() < 3 || w[0] != "at") return fail("expected 'at SECONDS COMMAND ...'");
        if (!Number(w[1], c.at) || c.at < 0) return fail("'" + w[1] + "' is not a time in seconds");
        const std::string& verb = w[2];
        const auto point = [&]() {
            double x = 0, y = 0;
            // Exactly five words: at, the time, the verb, X and Y. Number has limited both values
            // to a float's range, so the narrowing below cannot overflow.
            if (w.size() != 5 || !Number(w[3], x) || !Number(w[4], y)) return false;
            c.point = {static_cast<float>(x), static_cast<float>(y)};
            return true;
        };
        if (verb == "click" || verb == "press" || verb == "move" || verb == "release") {
            c.kind = verb == "click" ? Command::Kind::Click
                     : verb == "press" ? Command::Kind::Press
                     : verb == "move"  ? Command::Kind::Move
                                       : Command::Kind::Release;
            if (!point()) return fail(verb + " needs X Y in window pixels");
        } else if (verb == "key") {
            c.kind = Command::Kind::Key;
            // The assignment inside the condition is intended: it stores the code and refuses 0 in
            // one step.
            if (w.size() != 4 || !(c.key = KeyCode(w[3]))) return fail("key needs one key name");
        } else if (verb == "screenshot") {
            c.kind = Command::Kind::Screenshot;
            if (w.size() != 4) return fail("screenshot needs one file name");
            c.file = w[3];
            const std::filesystem::path folder = std::filesystem::path(c.file).parent_path();
            std::error_code ec;
            // Checked while reading, so a mistyped folder shows up at once and not when the
            // screenshot falls due.
            if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
                return fail("the folder '" + folder.string() + "' does not exist");
        } else if (verb == "quit") {
            c.kind = Command::Kind::Quit;
            if (w.size() != 3) return fail("quit takes nothing more");
        } else {
            return fail("unknown command '" + verb + "'");
        }
        commands_.push_back(std::move(c));
    }
    // A script read top to bottom plays in time order; lines of the same time keep their order.
    std::stable_sort(commands_.begin(), commands_.end(), [](const Command& a, const Command& b) { return a.at < b.at; });
    return true;
}

void EventScript::Attach(GameApp& app) {
    // Makes a second Attach harmless: the old registrations go first, so events are not delivered
    // twice.
    Detach();
    app_ = &app;
    InputSystem::Get().AddSource(*this);
    drawHook_ = app.GetGraphics().AfterDraw().Connect([this](Renderer& r) { AfterDraw(r); });
    const bool hasQuit = std::any_of(commands_.begin(), commands_.end(), [](const Command& c) { return c.kind == Command::Kind::Quit; });
    quitAfterScript_ = app.Options().headless && !hasQuit;
    // The list is sorted, so its last entry is the latest: a final command at 4.5 s ends the run
    // at 5.5 s, and an empty script ends at 1 s.
    quitAt_ = quitAfterScript_ ? (commands_.empty() ? 0 : commands_.back().at) + kQuitAfterLast : -1;
}

void EventScript::Detach() {
    if (!app_) return;
    // Current() can be null when the input system is already gone, and then there is nothing to
    // leave.
    if (InputSystem* input = InputSystem::Current()) input->RemoveSource(*this);
    app_->GetGraphics().AfterDraw().Disconnect(drawHook_);
    app_ = nullptr;
}

// Scripts count y down from the top, input events count it up from the bottom: in a window 960
// high, y = 100 becomes 860.
Vector2 EventScript::ToScreen(Vector2 p) const { return {p.x, static_cast<float>(InputSystem::ScreenHeight()) - p.y}; }

void EventScript::Collect(std::int64_t, std::vector<InputEvent>& out) {
    // With the slack, a command at 1.0 s fires on a frame whose clock reads 0.99995 instead of one
    // frame late.
    const double now = Time::TimeSinceStart() + kTimeSlack;
    // Stopping at the first command still in the future is right only because the list is sorted.
    // After a long frame several commands are played together, in order, and next_ keeps them from
    // being played again.
    for (; next_ < commands_.size() && commands_[next_].at <= now; ++next_) {
        const Command& c = commands_[next_];
        const Vector2 p = ToScreen(c.point);
        switch (c.kind) {
            case Command::Kind::Click:
                // The input system holds the release back to the next frame.
                out.push_back(InputEvent::PointerMove(p));
                out.push_back(InputEvent::PointerDown(p));
                out.push_back(InputEvent::PointerUp(p));
                break;
            case Command::Kind::Press:
                // The move goes first so that the pointer is already at the point when the button
                // goes down.
                out.push_back(InputEvent::PointerMove(p));
                out.push_back(InputEvent::PointerDown(p));
                break;
            case Command::Kind::Move: out.push_back(InputEvent::PointerMove(p)); break;
            case Command::Kind::Release:
                out.push_back(InputEvent::PointerMove(p));
                out.push_back(InputEvent::PointerUp(p));
                break;
            case Command::Kind::Key:
                out.push_back(InputEvent::KeyDown(c.key));
                out.push_back(InputEvent::KeyUp(c.key));
                break;
            case Command::Kind::Screenshot:
                screenshots_.push_back(c.file);
                // Headless runs draw only the frames someone looks at.
                if (app_) app_->GetGraphics().RequestDraw();
                break;
            case Command::Kind::Quit:
                Log::Info("events: quit at line " + std::to_string(c.line));
                // This only asks for the end; the loop carries on with other commands due in the
                // same frame.
                Application::Quit();
                break;
        }
    }
    if (quitAfterScript_ && next_ == commands_.size() && now >= quitAt_) {
        Log::Info("events: the script has ended");
        // Cleared so that the message and the quit request come once, even if further frames are
        // collected.
        quitAfterScript_ = false;
        Application::Quit();
    }
}

void EventScript::AfterDraw(Renderer& renderer) {
    // Runs after each draw, so it leaves early to avoid reading the pixels back when no picture is
    // due.
    if (screenshots_.empty()) return;
    // One read serves all the files queued for this frame.
    const auto picture = renderer.ReadPixels();
    for (const std::string& file : screenshots_) {
        if (picture.SavePng(file))
            Log::Info("events: saved " + file);
        else
            Log::Error("events: could not save " + file);
    }
    // Failed files are dropped as well, so a path that cannot be written is reported once and not
    // tried again.
    screenshots_.clear();
}

}  // namespace Velm
