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

// The settings the program prefers for its toolkit, each set from before the
// toolkit starts where the operator's environment gives none of its own. They
// are the toolkit's alone: once it has read them they are taken back, so no
// program started from here (the help viewer, what the desktop opens) inherits
// them; a value the operator set stays as it is, for those programs too.
class ToolkitDefaults {
public:
    ToolkitDefaults();
    ~ToolkitDefaults() { withdraw(); }
    ToolkitDefaults(const ToolkitDefaults&) = delete;
    ToolkitDefaults& operator=(const ToolkitDefaults&) = delete;

    // Once the application is constructed: the X11 platform reads them as it
    // connects to its display, there, and never again.
    void withdraw();

private:
    std::vector<const char*> set_;  // the ones set here, not the operator's
};

}  // namespace platform
