/*
 * Reports changes to hidraw devices through one of two watches behind the DeviceChangeWatch
 * interface. makeDeviceChangeWatch prefers a udev monitor filtered to the hidraw subsystem, used
 * only when a udev daemon is active, and otherwise falls back to polling a caller-supplied path
 * listing once a second. The polling watch calls back only when the listed set differs from the
 * previous one. hidrawNodes builds such a listing from a class directory, pairing each device node
 * path with its inode.
 */
#include "platform/hid_change_watch.h"

#include <QSocketNotifier>

#include <dirent.h>
#include <libudev.h>
#include <sys/stat.h>

namespace platform {
namespace {

class UdevChangeWatch final : public DeviceChangeWatch {
public:
    UdevChangeWatch(udev* u, udev_monitor* monitor, std::function<void()> onChange)
        : udev_(u), monitor_(monitor), onChange_(std::move(onChange)),
          notifier_(udev_monitor_get_fd(monitor), QSocketNotifier::Read)
    {
        // The monitor's socket becoming readable is the only trigger; nothing polls it.
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { drain(); });
    }

    ~UdevChangeWatch() override
    {
        notifier_.setEnabled(false);
        udev_monitor_unref(monitor_);
        udev_unref(udev_);
    }

    std::string source() const override { return "udev"; }

private:
    // Every event is one report; the monitor's socket does not block.
    void drain()
    {
        // Each received device, whatever its action, calls onChange_ once, so a burst of three
        // events gives three calls.
        while (udev_device* d = udev_monitor_receive_device(monitor_)) {
            udev_device_unref(d);
            onChange_();
        }
    }

    udev* udev_;
    udev_monitor* monitor_;
    std::function<void()> onChange_;
    QSocketNotifier notifier_;
};

// A monitor of source "udev" hears only what the udev daemon passes on; where
// no daemon runs (containers) it would stay silent, so it does not count.
udev_monitor* openMonitor(udev* u)
{
    udev_queue* queue = udev_queue_new(u);
    // A missing queue object counts as no daemon, which sends the caller to polling.
    const bool active = queue && udev_queue_get_udev_is_active(queue) > 0;
    if (queue)
        udev_queue_unref(queue);
    if (!active)
        return nullptr;
    udev_monitor* m = udev_monitor_new_from_netlink(u, "udev");
    if (!m)
        return nullptr;
    // Any failure releases the monitor and returns null, so the caller unrefs the udev context and
    // polls instead.
    if (udev_monitor_filter_add_match_subsystem_devtype(m, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(m) < 0 || udev_monitor_get_fd(m) < 0) {
        udev_monitor_unref(m);
        return nullptr;
    }
    return m;
}

}  // namespace

// The first listing is taken here, so construction never calls onChange and later polls report
// only changes since then.
PollingChangeWatch::PollingChangeWatch(std::function<std::set<std::string>()> listPaths,
                                       std::function<void()> onChange, int intervalMs)
    : listPaths_(std::move(listPaths)), onChange_(std::move(onChange)), paths_(listPaths_())
{
    timer_.setInterval(intervalMs);
    timer_.callOnTimeout<&PollingChangeWatch::poll>(this);
    timer_.start();
}

void PollingChangeWatch::poll()
{
    std::set<std::string> now = listPaths_();
    if (now == paths_)
        return;
    paths_ = std::move(now);
    onChange_();
}

std::set<std::string> hidrawNodes(const std::string& classDir, const std::string& devDir)
{
    std::set<std::string> nodes;
    DIR* dir = ::opendir(classDir.c_str());
    if (!dir)
        return nodes;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string node = devDir + '/';
        node += name;
        struct stat st {};
        // Pairing with the inode makes a node removed and recreated under the same name differ,
        // e.g. "hidraw0\n0" when stat fails.
        const auto inode = ::stat(node.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_ino) : 0;
        nodes.insert(std::move(node) + '\n' + std::to_string(inode));
    }
    ::closedir(dir);
    return nodes;
}

std::unique_ptr<DeviceChangeWatch> makeDeviceChangeWatch(std::function<std::set<std::string>()> listPaths,
                                                          std::function<void()> onChange)
{
    // The UdevChangeWatch takes ownership of both u and m and unrefs them in its destructor.
    if (udev* u = udev_new()) {
        if (udev_monitor* m = openMonitor(u))
            return std::make_unique<UdevChangeWatch>(u, m, std::move(onChange));
        udev_unref(u);
    }
    return std::make_unique<PollingChangeWatch>(std::move(listPaths), std::move(onChange), 1000);
}

}  // namespace platform
