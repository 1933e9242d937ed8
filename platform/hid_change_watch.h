#pragma once
// Device-node change reports on Linux: a udev monitor of subsystem hidraw
// when udev runs, else a look once a second that reports when the set of
// interface nodes (their paths and instances) changed.

#include "platform/display_tick.h"
#include "platform/hid_backend.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace platform {

std::unique_ptr<DeviceChangeWatch> makeDeviceChangeWatch(std::function<std::set<std::string>()> listPaths,
                                                          std::function<void()> onChange);

// Every hidraw node the kernel has (the entries of `classDir`, its class in
// sysfs) as its device node in `devDir` and that node's inode: a board
// plugged back under its old name has a new one. One directory read, where
// an enumeration walks every device.
std::set<std::string> hidrawNodes(const std::string& classDir, const std::string& devDir);

class PollingChangeWatch final : public DeviceChangeWatch {
public:
    PollingChangeWatch(std::function<std::set<std::string>()> listPaths, std::function<void()> onChange,
                       int intervalMs);
    std::string source() const override { return "timer"; }
    // One look at the paths; reports when they differ from the last look.
    void poll();

private:
    std::function<std::set<std::string>()> listPaths_;
    std::function<void()> onChange_;
    std::set<std::string> paths_;
    DisplayTimer timer_;  // on the display tick: no wake of its own
};

}  // namespace platform
