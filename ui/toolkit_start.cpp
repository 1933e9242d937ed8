/*
 * Starts the toolkit and explains a missing display. While the application object is built, a
 * temporary message handler turns the toolkit's fatal platform-plugin message into the no-display
 * message and exit status 1. The previous handler is restored straight afterwards. displayProblem
 * tries each requested platform in order and returns empty as soon as one can be opened; otherwise
 * it returns the reasons joined by commas.
 */
#include "ui/toolkit_start.h"

#include "platform/display_probe.h"
#include "platform/system.h"
#include "platform/toolkit_options.h"

namespace program {

namespace {

std::string startedAs;  // argv[0], for the message of a toolkit that opened no display
QtMessageHandler before = nullptr;

// Only while the toolkit starts: its fatal "no platform plugin could be
// initialized" is a display it could not open, whatever the check before
// found; anything else goes on as the toolkit's.
void whileStarting(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin")))
        platform::endAtOnce(noDisplayMessage(startedAs, "the toolkit could not open one"), 1);
    if (before)
        before(type, context, message);
}

}  // namespace

std::unique_ptr<QApplication> startToolkit(int& argc, char** argv)
{
    // A missing or empty argv[0] falls back to a fixed name, so the message still shows a command.
    startedAs = argc > 0 && argv[0] && *argv[0] ? argv[0] : "orla_setup";
    platform::ToolkitDefaults defaults;
    before = qInstallMessageHandler(whileStarting);
    auto app = std::make_unique<QApplication>(argc, argv);
    // Restored here, so the handler applies only while the application object is built.
    qInstallMessageHandler(before);
    defaults.withdraw();
    platform::setArguments(argc, argv);
    return app;
}

DisplayProbes realDisplayProbes(platform::XDisplayProbe& x)
{
    return {[](const char* name) { return platform::sys().env(name); },
            [&x](const std::string& name) { return x.answers(name); }, platform::waylandDisplayAnswers};
}

std::string displayProblem(const std::vector<std::string>& args, const DisplayProbes& probes)
{
    const platform::ToolkitOptions options = platform::readToolkitOptions(args, probes.env);
    std::string why;
    const auto add = [&](const std::string& reason) { why += (why.empty() ? "" : ", ") + reason; };
    for (const std::string& p : options.platforms) {
        if (p == "xcb") {
            const bool given = !options.display.empty();
            // An explicit -display wins over DISPLAY; the reason text names whichever was used.
            const std::string name = given ? options.display : probes.env("DISPLAY");
            if (name.empty())
                add("DISPLAY is not set");
            else if (probes.x(name))
                return {};
            else
                add((given ? "-display " : "DISPLAY=") + name + " cannot be opened");
        } else if (p.starts_with("wayland")) {
            if (!probes.env("WAYLAND_SOCKET").empty())
                return {};  // a connection handed over by whoever started us
            const std::string name = probes.env("WAYLAND_DISPLAY");
            // An unset WAYLAND_DISPLAY is probed as wayland-0, but the reason still says it is not
            // set.
            if (probes.wayland(name.empty() ? "wayland-0" : name, probes.env("XDG_RUNTIME_DIR")))
                return {};
            add(name.empty() ? "WAYLAND_DISPLAY is not set" : "WAYLAND_DISPLAY=" + name + " cannot be opened");
        } else if (!p.empty()) {
            // Any other named platform is not probed and is taken as openable.
            return {};
        }
    }
    // For example, platforms {xcb} with DISPLAY unset returns "DISPLAY is not set". An empty
    // platform list returns an empty string.
    return why;
}

std::string noDisplayMessage(const std::string& self, const std::string& why)
{
    return "orla_setup: no display to open (" + why + "); to run without one, start it as: xvfb-run -a " + self +
           "\n";
}

}  // namespace program
