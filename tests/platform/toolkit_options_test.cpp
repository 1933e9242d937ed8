// The toolkit's options read as the toolkit reads them. Each row was seen on
// the toolkit itself: what it opened, and what it left in the arguments.

#include "platform/toolkit_options.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

TEST(ToolkitOptions, ReadAsTheToolkitReadsThem)
{
    const struct Case {
        const char* what;
        Strings args;
        std::map<std::string, std::string> env;
        Strings platforms;
        std::string display;
        Strings program;
    } cases[] = {
        {"nothing given", {"-dDocs"}, {}, {"xcb"}, "", {"-dDocs"}},
        {"the environment's platform", {}, {{"QT_QPA_PLATFORM", "wayland;xcb:nograb"}}, {"wayland", "xcb"}, "", {}},
        {"a Wayland session", {}, {{"WAYLAND_DISPLAY", "wayland-1"}}, {"wayland", "xcb"}, "", {}},
        {"-platform over the environment", {"--platform", "offscreen:size=800x600"},
         {{"QT_QPA_PLATFORM", "xcb"}}, {"offscreen"}, "", {}},
        {"an empty -platform", {"-platform", ""}, {}, {"xcb"}, "", {}},
        {"-display", {"-display", ":1", "-dDocs"}, {}, {"xcb"}, ":1", {"-dDocs"}},
        {"-display last takes nothing", {"-dDocs", "-display"}, {}, {"xcb"}, "", {"-dDocs"}},
        {"-display off X11 is still not the program's", {"-display", "-dDocs"}, {{"QT_QPA_PLATFORM", "offscreen"}},
         {"offscreen"}, "", {}},
        // The toolkit reads no "=" form of -platform or -display: it opens
        // the platform and the display it would without them, and leaves
        // them in place, where they are still not the program's.
        {"-platform=", {"-platform=offscreen"}, {}, {"xcb"}, "", {}},
        {"--platform=", {"--platform=offscreen", "-iMine.ini"}, {}, {"xcb"}, "", {"-iMine.ini"}},
        {"-display=", {"-display=:4711", "-dDocs"}, {}, {"xcb"}, "", {"-dDocs"}},
        {"-display= beside -display", {"-display", ":1", "-display=:4711"}, {}, {"xcb"}, ":1", {}},
        {"-style= takes its value", {"-style=fusion", "-display", ":1"}, {}, {"xcb"}, ":1", {}},
        // It reads in turns: its platform first (with the window's title,
        // icon and geometry where that is X11), then X11's own options, then
        // the application's; a value is whatever follows its option.
        {"the title takes -display", {"-title", "-display", ":4711"}, {}, {"xcb"}, "", {":4711"}},
        {"the title takes -platform", {"-title", "-platform", "offscreen"}, {}, {"xcb"}, "", {"offscreen"}},
        {"no title read off X11", {"-title", "-platform", "xcb"}, {{"QT_QPA_PLATFORM", "offscreen"}}, {"xcb"}, "", {}},
        {"no title read in a Wayland session", {"-title", "-platform", "offscreen"},
         {{"WAYLAND_DISPLAY", "wayland-1"}}, {"offscreen"}, "", {}},
        {"the platform named so far", {"-platform", "xcb", "-title", "-platform", "offscreen"}, {}, {"xcb"}, "",
         {"offscreen"}},
        {"X11's name takes -display", {"-name", "-display", ":4711"}, {}, {"xcb"}, "", {":4711"}},
        {"the style comes after the display", {"-style", "-display", ":4711", "-dDocs"}, {}, {"xcb"}, ":4711", {}},
        {"the style comes after the platform", {"-style", "-platform", "offscreen"}, {}, {"offscreen"}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::ToolkitOptions o = platform::readToolkitOptions(c.args, [&](const char* name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? std::string() : it->second;
        });
        EXPECT_EQ(o.platforms, c.platforms);
        EXPECT_EQ(o.display, c.display);
        EXPECT_EQ(o.program, c.program);
    }
}

// The program's preference holds while the toolkit starts, and is gone for
// whatever is started after; the operator's own value is never touched.
TEST(ToolkitOptions, TheProgramsDefaultsAreTheToolkitsAlone)
{
    constexpr const char* kName = "QT_XCB_NO_MITSHM";
    const auto value = []() -> std::optional<QByteArray> {
        if (!qEnvironmentVariableIsSet(kName))
            return std::nullopt;
        return qgetenv(kName);
    };
    const std::optional<QByteArray> before = value();
    const struct Case {
        const char* what;
        std::optional<QByteArray> operatorsValue;
        std::optional<QByteArray> whileStarting;
    } cases[] = {
        {"none set", std::nullopt, "1"},
        {"the operator's own", "0", "0"},
        {"the operator's empty one", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.operatorsValue)
            qputenv(kName, *c.operatorsValue);
        else
            qunsetenv(kName);
        {
            platform::ToolkitDefaults defaults;
            EXPECT_EQ(value(), c.whileStarting);
            defaults.withdraw();
            EXPECT_EQ(value(), c.operatorsValue);
        }
        {
            const platform::ToolkitDefaults defaults;
        }
        EXPECT_EQ(value(), c.operatorsValue) << "withdrawn at its end where the toolkit never started";
    }
    if (before)
        qputenv(kName, *before);
    else
        qunsetenv(kName);
}

}  // namespace
