#include "platform/toolkit_options.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <string_view>

namespace platform {
namespace {

// Who reads an option. The toolkit reads its arguments in turns, each turn
// taking its own options (and their values) out before the next looks: first
// while it picks its platform, then the X11 platform, then the application.
// So "-title -display :1" gives X11 no display (the first turn took
// "-display" as the title), and "-style -display :1" does (the style comes
// after the display).
enum class Reader {
    Start,       // while the platform is picked, on every platform
    StartOnX11,  // the same, where the platform named so far is X11
    X11,         // the X11 platform
    Later,       // the application, or a platform other than this one
};

struct Option {
    std::string_view name;
    bool takesValue;
    Reader reader;
};

// Every platform's: what one platform leaves is still not the program's
// ("-icon FILE" is the toolkit's also where only X11 reads it).
constexpr Option kOptions[] = {
    {"-platform", true, Reader::Start}, {"-platformpluginpath", true, Reader::Start},
    {"-platformtheme", true, Reader::Start}, {"-qwindowgeometry", true, Reader::Start},
    {"-qwindowicon", true, Reader::Start}, {"-qwindowtitle", true, Reader::Start},
    {"-geometry", true, Reader::StartOnX11}, {"-title", true, Reader::StartOnX11},
    {"-icon", true, Reader::StartOnX11},
    {"-display", true, Reader::X11}, {"-name", true, Reader::X11}, {"-visual", true, Reader::X11},
    {"-plugin", true, Reader::Later}, {"-qmljsdebugger", true, Reader::Later}, {"-reverse", false, Reader::Later},
    {"-session", true, Reader::Later}, {"-style", true, Reader::Later}, {"-stylesheet", true, Reader::Later},
    {"-widgetcount", false, Reader::Later},
    // What X11 toolkits once read; left alone by this one, and not the program's.
    {"-cmap", false, Reader::Later}, {"-ncols", true, Reader::Later}, {"-im", true, Reader::Later},
    {"-inputstyle", true, Reader::Later}, {"-noxim", false, Reader::Later}, {"-sync", false, Reader::Later},
    {"-nograb", false, Reader::Later}, {"-dograb", false, Reader::Later}, {"-fn", true, Reader::Later},
    {"-font", true, Reader::Later}, {"-bg", true, Reader::Later}, {"-background", true, Reader::Later},
    {"-fg", true, Reader::Later}, {"-foreground", true, Reader::Later}, {"-btn", true, Reader::Later},
    {"-button", true, Reader::Later},
};

// As the toolkit reads a name: "--name" is "-name".
std::string_view optionName(std::string_view arg)
{
    if (arg.starts_with("--"))
        arg.remove_prefix(1);
    return arg;
}

const Option* find(std::string_view name)
{
    for (const Option& o : kOptions)
        if (o.name == name)
            return &o;
    return nullptr;
}

// One turn: takes out of `args` the options `reads` accepts, each with the
// argument after it (whatever that is, as the toolkit takes it), and tells
// `take` each value; an option last in the line takes nothing.
template <class Reads, class Take>
void readTurn(std::vector<std::string>& args, Reads reads, Take take)
{
    std::vector<std::string> left;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const Option* o = find(optionName(args[k]));
        if (!o || !reads(*o)) {
            left.push_back(args[k]);
            continue;
        }
        if (o->takesValue && k + 1 < args.size()) {
            take(*o, args[k + 1]);
            ++k;
        }
    }
    args = std::move(left);
}

// What the toolkit leaves is still not the program's: any option's name, with
// its value after it or after "=" ("-style=fusion"); a name with "=" that
// takes no value is none of the toolkit's.
std::vector<std::string> programArguments(const std::vector<std::string>& left)
{
    std::vector<std::string> program;
    for (std::size_t k = 0; k < left.size(); ++k) {
        const std::string_view arg = optionName(left[k]);
        const std::size_t eq = arg.find('=');
        const Option* o = find(arg.substr(0, eq));
        if (!o || (eq != std::string_view::npos && !o->takesValue)) {
            program.push_back(left[k]);
            continue;
        }
        if (o->takesValue && eq == std::string_view::npos)
            ++k;
    }
    return program;
}

}  // namespace

ToolkitOptions readToolkitOptions(const std::vector<std::string>& args,
                                  const std::function<std::string(const char*)>& env)
{
    const auto byDefault = [&] {
        return !env("WAYLAND_DISPLAY").empty() || env("XDG_SESSION_TYPE") == "wayland" ? "wayland;xcb" : "xcb";
    };
    std::string platform = env("QT_QPA_PLATFORM");
    if (platform.empty())
        platform = byDefault();
    std::vector<std::string> left = args;
    readTurn(
        left,
        [&](const Option& o) {
            return o.reader == Reader::Start || (o.reader == Reader::StartOnX11 && platform.starts_with("xcb"));
        },
        [&](const Option& o, const std::string& value) {
            if (o.name == "-platform")
                platform = value;
        });
    if (platform.empty())
        platform = byDefault();

    ToolkitOptions options;
    for (std::size_t from = 0; from <= platform.size();) {
        const std::size_t end = std::min(platform.find(';', from), platform.size());
        const std::string entry = platform.substr(from, end - from);
        options.platforms.push_back(entry.substr(0, entry.find(':')));
        from = end + 1;
    }
    if (std::find(options.platforms.begin(), options.platforms.end(), "xcb") != options.platforms.end()) {
        readTurn(
            left, [](const Option& o) { return o.reader == Reader::X11; },
            [&](const Option& o, const std::string& value) {
                if (o.name == "-display")
                    options.display = value;
            });
    }
    options.program = programArguments(left);
    return options;
}

ToolkitDefaults::ToolkitDefaults()
{
    // The graph copies a new column to the screen ten times a second. Through
    // memory shared with the X server the toolkit must wait for the server's
    // answer before it paints next to what it copied last, which wakes two of
    // its threads each time; the few pixels cost less sent over the connection.
    // Set and taken back through the toolkit's calls, which hold its lock on
    // the environment against its own threads.
    for (const char* name : {"QT_XCB_NO_MITSHM"}) {
        if (qEnvironmentVariableIsSet(name))
            continue;
        qputenv(name, QByteArray("1"));
        set_.push_back(name);
    }
}

void ToolkitDefaults::withdraw()
{
    for (const char* name : set_)
        qunsetenv(name);
    set_.clear();
}

}  // namespace platform
