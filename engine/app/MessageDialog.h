#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Velm {

// A small modal question in the app's window, with one button per answer. Main thread only; the
// frame loop waits while it is open.
class MessageDialog {
public:
    // The index of the button pressed; nothing when there is no window (headless) or the dialog
    // was closed without an answer.
    static std::optional<int> Ask(const std::string& title, const std::string& message,
                                  const std::vector<std::string>& buttons);
    // True when Ask can show a dialog.
    static bool Available();
};

}  // namespace Velm
