#pragma once

#include <string>
#include <vector>

namespace Velm {

// A small modal question in the app's window, with one button per answer. Main thread only; the
// frame loop waits while it is open.
class MessageDialog {
public:
    enum class Outcome {
        Answered,  // a button was pressed
        Closed,    // the dialog was shown and closed without a button
        NotShown,  // there was nothing to show it in, or the system refused it
    };
    struct Answer {
        Outcome outcome = Outcome::NotShown;
        int button = -1;    // the index of the pressed button when answered
        std::string error;  // why it was not shown
    };

    static Answer Ask(const std::string& title, const std::string& message, const std::vector<std::string>& buttons);
    // True when Ask can try to show a dialog: there is a window. The system may still refuse it.
    static bool Available();
};

}  // namespace Velm
