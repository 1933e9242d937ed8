// The real backend on a machine that may have no HID device at all.

#include "platform/hid_change_watch.h"
#include "platform/hidapi_backend.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace {

TEST(HidapiBackend, EnumeratesOpensAndWatchesWithoutADevice)
{
    platform::HidBackend& b = platform::hidapiBackend();
    const auto list = b.enumerate();
    // The listing must succeed even when it is empty, and the set catches any path that is listed
    // twice.
    ASSERT_TRUE(list);
    std::set<std::string> paths;
    for (const auto& i : *list) {
        EXPECT_FALSE(i.path.empty());
        EXPECT_TRUE(paths.insert(i.path).second) << "listed twice: " << i.path;
    }

    std::string reason;
    // A missing node gives no handle, and the reason is the system's error text.
    EXPECT_EQ(b.open("/dev/hidraw-none", &reason), nullptr);
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_EQ(b.open("", &reason), nullptr);

    int reports = 0;
    // The counter is never checked, because nothing is plugged in during the test.
    auto watch = b.watchChanges([&] { ++reports; });
    ASSERT_TRUE(watch);
    // Whichever way changes are watched, its source must name one of the two known kinds.
    EXPECT_TRUE(watch->source() == "udev" || watch->source() == "timer") << watch->source();
}

TEST(PollingChangeWatch, ReportsOnlyWhenTheSetOfPathsChanges)
{
    std::set<std::string> present = {"/dev/hidraw0"};
    int reports = 0;
    platform::PollingChangeWatch watch([&] { return present; }, [&] { ++reports; }, 1000);
    // The first poll only records the set it finds, so it reports nothing.
    watch.poll();
    EXPECT_EQ(reports, 0);
    present = {"/dev/hidraw0", "/dev/hidraw1"};
    watch.poll();
    // Polling again with the same set adds no report, so the count stays at 1.
    watch.poll();
    EXPECT_EQ(reports, 1);
    present = {"/dev/hidraw2", "/dev/hidraw1"};  // one left, one came: same count, still a change
    watch.poll();
    EXPECT_EQ(reports, 2);
}

// The look once a second without udev: one node each, a node plugged back
// under its old name (a new inode) differs from the one before.
TEST(HidrawNodes, NameEachNodeWithItsInstance)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    namespace fs = std::filesystem;
    const fs::path sys = dir.path().toStdString() + "/class", dev = dir.path().toStdString() + "/dev";
    fs::create_directories(sys);
    fs::create_directories(dev);
    const auto inode = [](const fs::path& p) {
        struct stat st {};
        // The inode as text, or "none" when stat fails.
        return ::stat(p.c_str(), &st) == 0 ? std::to_string(st.st_ino) : std::string("none");
    };
    // An empty class directory, or one that does not exist, yields no nodes.
    EXPECT_TRUE(platform::hidrawNodes(sys, dev).empty());
    EXPECT_TRUE(platform::hidrawNodes(dir.path().toStdString() + "/none", dev).empty());

    for (const char* name : {"hidraw0", "hidraw3"})
        std::ofstream(sys / name) << "";
    std::ofstream(dev / "hidraw0") << "";
    const auto before = platform::hidrawNodes(sys, dev);
    // Each entry is the node's path, a newline, then its inode; hidraw3 is listed but has no file
    // under dev, so its inode reads "0".
    EXPECT_EQ(before, (std::set<std::string>{dev.string() + "/hidraw0\n" + inode(dev / "hidraw0"),
                                             dev.string() + "/hidraw3\n0"}));

    std::ofstream(dev / "hidraw0.new") << "";
    // Renaming a new file over hidraw0 keeps the name but gives it a new inode, so the set differs
    // while its size stays 2.
    fs::rename(dev / "hidraw0.new", dev / "hidraw0");
    const auto after = platform::hidrawNodes(sys, dev);
    EXPECT_NE(after, before);
    EXPECT_EQ(after.size(), 2u);
}

}  // namespace
