#pragma once

#include <string>
#include <string_view>

namespace Velm {

// Opens a link with the desktop's opener, xdg-open, which hands it to the player's browser. The
// link is passed as one argument of a program started directly, never through a shell, so no
// character of it is ever read as a command.
class UrlOpener {
public:
    // False (logged) when the opener cannot be started or the link is empty, begins with '-'
    // (the opener would take it for an option) or holds a NUL. The opener runs on its own; it is
    // not waited for.
    static bool Open(std::string_view url);

    static constexpr const char* kProgram = "xdg-open";
};

}  // namespace Velm
