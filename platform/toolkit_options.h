#pragma once
// The toolkit's own command-line options (-platform, -display, -style, ...),
// read as the toolkit reads them: which platform and display it will open,
// and which arguments are left for the program.

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct ToolkitOptions {
    // The platforms the toolkit tries, in turn, without their options
    // ("offscreen:size=800x600" is "offscreen"): from -platform, else
    // QT_QPA_PLATFORM, else its default for the session (Wayland in a
    // Wayland session, then X11: "wayland", "xcb").
    std::vector<std::string> platforms;
    // The X11 display -display names; empty where none is (DISPLAY's then).
    std::string display;
    // The arguments that are the program's: none of the toolkit's options of
    // any platform, nor the value that follows one, nor one in a form the
    // toolkit leaves alone ("-display=:1").
    std::vector<std::string> program;
};

// `args` without the program's path; `env` reads the environment (the empty
// text for a variable that is not set).
ToolkitOptions readToolkitOptions(const std::vector<std::string>& args,
                                  const std::function<std::string(const char*)>& env);

// Before the toolkit starts: the settings the program prefers, each where
// the operator's environment gives none of its own.
void setToolkitDefaults();

}  // namespace platform
