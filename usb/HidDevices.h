#pragma once
// The HID transport: the list of the HID interfaces present (THidDevices),
// one connection to an interface of that list (THidDevice) and the reader
// thread that hands the connection's input reports to the user-interface
// thread (THidThread).
//
// Interfaces are numbered from 1 in the platform's enumeration order; 0 names
// none. Everything runs on the user-interface thread except the senders,
// GETCONNECTED, CONNECTION and lastReportsTaken, which any thread may call.

#include "platform/hid_backend.h"
#include "platform/gui_bridge.h"
#include "platform/thread.h"

#include <QObject>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The data bytes of one report, without its report id.
using THidData = std::array<std::uint8_t, 9>;

// Failures of the HID layer to look up, open or connect an interface.
class EUSBException : public std::runtime_error {
public:
    explicit EUSBException(const std::string& message, std::string reason = {});
    // The platform's reason where one is known ("Permission denied"), else empty.
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

class THidDevice;

class THidDevices : public QObject {
public:
    // Paths the list keeps; later interfaces are left out.
    static constexpr std::uint16_t MAX_DEVICES = 127;

    // Does not enumerate: the owner scans right after creating the list.
    explicit THidDevices(QObject* owner = nullptr);
    ~THidDevices() override;

    // Fired after a device-change report that changed the set of interface
    // nodes: one more or fewer, one back under another node name, or one
    // back under its old name (another instance).
    std::function<void(THidDevices* sender)> OnDeviceChange;

    // One rescan; every hooked connection then re-finds its interface.
    void CHECKHIDDEVICES();
    // The platform's report that device nodes changed: ten rescans, then
    // OnDeviceChange when the set of nodes differs from the one before. True
    // when fired.
    bool CHECKDEVICECHANGE();

    std::uint16_t GETNUMBEROFHIDDEVICES() const;
    // Empty for 0 and for numbers above the count; never raises.
    std::string GETDEVICEPATH(std::uint16_t DEVICENR) const;
    // The node's instance under its path (HidInterfaceInfo::instance); 0 for
    // numbers outside the list.
    std::uint64_t GETINSTANCE(std::uint16_t DEVICENR) const;
    // The queries raise "Device n is not available." above the count; they
    // answer from the enumeration, without opening the interface. Number 0
    // gives 0 or the empty text, except the serial number, which raises
    // "Could not open device 0".
    std::uint16_t GETVENDORID(std::uint16_t DEVICENR) const;
    std::uint16_t GETPRODUCTID(std::uint16_t DEVICENR) const;
    std::string GETPRODUCTSTRING(std::uint16_t DEVICENR) const;
    std::string GETSERIALNUMBERSTRING(std::uint16_t DEVICENR) const;

    // Called through THidDevice::SETHIDDEVICES.
    void HOOKHIDDEVICE(THidDevice* HIDDEVICE);
    void UNHOOKHIDDEVICE(THidDevice* HIDDEVICE);

    // Where device-change reports come from ("udev", "timer", ...).
    std::string changeSource() const;

private:
    void checkNumber(std::uint16_t n) const;
    std::vector<std::pair<std::string, std::uint64_t>> sortedNodes() const;

    std::uint32_t FNUMBEROFHIDDEVICES = 0;
    std::vector<THidDevice*> FHIDDEVICELIST;  // not owned
    std::array<platform::HidInterfaceInfo, MAX_DEVICES + 1> HIDDEVICEINFO;  // entry n: interface n
    std::unique_ptr<platform::DeviceChangeWatch> watch_;
};

// Its own thread rather than QThread: the join must be one that thread
// checkers understand, and the stack size one the reader chooses.
class THidThread {
public:
    // `sender` is the reader that read the report. A hand-off may run after
    // its reader has ended and gone: it names the reader, nothing more.
    using Target = std::function<void(THidThread* sender, std::uint8_t reportId, const THidData& data,
                                      std::size_t length)>;

    // A read that waits no longer than this sees a stop request in time.
    static constexpr int READ_TIMEOUT_MS = 50;
    static constexpr int READ_BUFFER_SIZE = 10;
    // Hand-offs queued for a user-interface thread that does not take them;
    // the reports read beyond are not handed on (as the platform's own
    // buffer loses reports for a reader that falls behind), though `onRead`
    // still sees each of them.
    static constexpr int MAX_QUEUED_HANDOFFS = 4096;

    // How a reader waits out the rest of a read time-out after a read that
    // came back empty early; a stop request ends the wait at once. Tests
    // install their own; nullptr puts the real wait (waitForStop) back.
    using IdleWait = void (*)(THidThread& reader, std::chrono::nanoseconds left);
    static void SET_IDLE_WAIT(IdleWait wait);

    // Reads `dataSize` bytes a report (cut to the buffer) from `handle`, which
    // it owns; no handle ends the reader at once. Each report goes to
    // `onRead` on this reader's thread as soon as it is read, then to
    // `target` on the user-interface thread: handed off there in `calls`,
    // in the order read, without waiting for it to be taken. `onEnded` runs
    // in `calls` too, after the last hand-off, once the reader ended.
    THidThread(std::unique_ptr<platform::HidHandle> handle, int dataSize, Target target,
               platform::UiCallGroup* calls, std::function<void()> onEnded, Target onRead = {});
    // Stops the reader, waits for it, then closes its handle.
    ~THidThread();
    THidThread(const THidThread&) = delete;
    THidThread& operator=(const THidThread&) = delete;

    void start();
    // The stop request; never cleared.
    void GOAWAY();
    // Waits `span`, or until the stop request.
    void waitForStop(std::chrono::nanoseconds span);
    bool ended() const { return ended_.load(); }
    // Ended because a read failed, not because it was asked to stop.
    bool failed() const { return failed_.load(); }

private:
    void EXECUTE();

    std::unique_ptr<platform::HidHandle> FHANDLE;
    const int DATASIZE;
    const Target FONHIDDATA;
    const Target onRead_;
    // Hand-offs not yet taken; shared with them, as they may outlive the reader.
    const std::shared_ptr<std::atomic<int>> queued_ = std::make_shared<std::atomic<int>>(0);
    platform::UiCallGroup* const calls_;
    const std::function<void()> onEnded_;
    std::atomic<bool> FABORTREQUEST{false};
    std::mutex stopMutex_;  // with stopped_: a stop request ends waitForStop
    std::condition_variable stopped_;
    std::atomic<bool> ended_{false};
    std::atomic<bool> failed_{false};
    platform::SizedThread thread_;
};

class THidDevice : public QObject {
public:
    explicit THidDevice(QObject* owner = nullptr);
    // Disconnects, unhooks, drops queued hand-offs and joins every reader
    // (at most one read time-out); ends every retry of LastReport without
    // waiting for it. Not from inside its own OnHidData.
    ~THidDevice() override;

    // After every disconnect: asked for, after a failed write, after a failed
    // read, or because a rescan no longer finds the interface.
    std::function<void(THidDevice* sender)> OnDisconnect;
    // The report of id 0 that leaves the device at rest, when set and not
    // empty; read at each connect, and asked on any thread. It is never lost:
    // every disconnect (asked for, a connect to another interface or the
    // same again, a failed read, a rescan without the interface) has it
    // written through the connection's write handle before the handle
    // closes, with no send of the connection after it, unless it was the
    // last report that went out whole. From a failed or short write on, a
    // connection sends nothing else, and it is tried again every
    // STOP_RETRY_MS, until one write of it goes through whole, the interface
    // is gone from the list, a new connection to the same interface is up
    // (a connect that fails leaves it trying) or this object goes. All of
    // this runs on threads of their own, and nothing waits for a write of it
    // under way: its thread closes the handle once the write returns. A
    // failed write of it shows no box.
    std::function<std::optional<THidData>()> LastReport;
    static constexpr int STOP_RETRY_MS = 20;
    // After OnDisconnect, once the report has been tried: `lastSent` tells
    // whether it went out whole (or the device was at rest already).
    std::function<void(THidDevice* sender, bool lastSent)> OnReadFailure;
    // Every input report, on the user-interface thread, in the order read.
    // Length: the data bytes the report carried (the rest of Data is 0). A
    // hand-off of an ended connection still arrives until the next connect,
    // never after it.
    std::function<void(THidDevice* sender, std::uint8_t ReportId, THidData Data, std::size_t Length)> OnHidData;
    // Every input report once more, as soon as its reader has read it, on
    // the reader's thread: for what must not wait for the user-interface
    // thread. `connection` is GETCONNECTION of the connection that read it.
    // Taken by each connect; it must be quick and safe on any thread.
    std::function<void(std::uint64_t connection, std::uint8_t ReportId, const THidData& Data, std::size_t Length)>
        OnReportRead;

    THidDevices* HidDevices() const { return FHIDDEVICES; }
    void SETHIDDEVICES(THidDevices* list);

    // Raises EUSBException: "Device n is not available.", "Could not open
    // device n", "Could not connect to device n". Not hooked: disconnects only.
    // An interface whose input reports carry no data byte is not connected.
    void CONNECT(std::uint16_t DEVICEINDEX);
    void DISCONNECT();
    bool GETCONNECTED() const { return FCONNECTED.load(); }
    // The number of the connection up now, counting the connects from 1; 0
    // while none is up. Any thread.
    std::uint64_t CONNECTION() const { return FCONNECTED.load() ? connection_.load() : 0; }
    std::string GETDEVICEPATH() const { return FDEVICEPATH; }
    std::uint16_t GETDEVICEINDEX() const { return FDEVICEINDEX; }

    // Writes report id and DATA elements 0 to 7; true when all went out. A
    // failure disconnects and shows the "USB Error" box on the user-interface
    // thread, once it handles its events; no sender waits for it, and while
    // one such box is up a failure shows no other. Later sends of the
    // connection whose write failed are dropped without a box of their own.
    bool SENDDATA(std::uint8_t REPORTID, const THidData& DATA);
    // For senders that drop a frame without a word when there is no board:
    // `gate` is asked under the send lock, and the frame goes only to the
    // connection up then, never to a later one (one let go of in between
    // drops it); false, or no connection, drops the frame silently. A failed
    // write is reported as by SENDDATA.
    bool SENDDATA_GATED(std::uint8_t REPORTID, const THidData& DATA, const std::function<bool()>& gate);
    // The value's eight bytes, most significant first, as one report of id 0.
    bool SENDINT64(std::int64_t DATA);

    // Run by the device list after each rescan.
    void DEVICELISTCHANGE();
    // The readers' hand-off target.
    void NEWHIDDATA(THidThread* SENDER, std::uint8_t REPORTID, const THidData& DATA, std::size_t LENGTH);
    // Report lengths of a listed interface; raises as CONNECT does, also for
    // an interface that can deliver no input report.
    platform::HidReportLengths GETCAPABILITIES(std::uint16_t DEVICENR);

    // Waits up to `bound` until every connection not known at rest has taken
    // LastReport: the one up now is sent it first where its last report that
    // went out whole was another (a write another thread has under way on it
    // is waited for within the bound); those whose writes failed, and those
    // let go of, are waited for as they tell it. True when every one has.
    // Any thread.
    bool lastReportsTaken(std::chrono::milliseconds bound);

    // Readers not yet ended and joined (the current one and stopped ones).
    int readerCount() const { return static_cast<int>(readers_.size()); }
    // Last reports of ended connections still being told.
    int lastReportRetries();
    // Retries of every connection ended inside a write that has not yet
    // returned; their threads close their handles once it does.
    static int endedRetriesWriting();

private:
    friend class THidDevices;

    class LastReportRetry;
    struct Port;
    // How a connection's last report is told on a thread of its own.
    enum class Telling {
        AfterFailure,  // again and again after a failed write, the first try a moment later
        Farewell,      // at once, unless the last report that went out whole was it
        FarewellEven,  // at once, whatever went before
    };

    bool send(std::uint8_t reportId, const THidData& data, const std::function<bool()>* gate);
    // Tells `port` its last report on a thread of its own, then closes its
    // handle; `firstTry` learns, on that thread, whether the first try went
    // out whole (or found the device at rest). Never waits for a write.
    void tell(std::shared_ptr<Port> port, Telling how, std::function<void(bool)> firstTry = {});
    // DISCONNECT, its port telling the device LastReport's report before its
    // handle closes (see Telling); `firstTry` as for tell.
    void disconnect(Telling how = Telling::Farewell, std::function<void(bool)> firstTry = {});
    // Ends the retries `which` picks, and those that have ended by themselves.
    void endRetries(const std::function<bool(const LastReportRetry&)>& which);
    // Shows the failure and ends the connection `connection` (an earlier
    // connection's failure leaves a later one alone).
    void USB_ERROR(const char* MSG, std::uint64_t connection);
    void reapReaders();

    THidDevices* FHIDDEVICES = nullptr;
    std::atomic<bool> FCONNECTED{false};
    std::uint16_t FDEVICEINDEX = 0;
    std::string FDEVICEPATH;
    std::uint64_t FINSTANCE = 0;
    // Counts the connects, so that what one connection left queued for the
    // user-interface thread does not act on the next.
    std::atomic<std::uint64_t> connection_{0};
    THidThread* FREADTHREAD = nullptr;
    std::vector<std::unique_ptr<THidThread>> readers_;

    // Guards which connection is up and its port; never held across a write,
    // which takes the port's own lock, so that no connect, disconnect or
    // rescan waits for a write that blocks.
    std::mutex sendMutex_;
    std::shared_ptr<Port> port_;  // sendMutex_; set exactly while connected
    // Last reports being told; sendMutex_.
    std::vector<std::shared_ptr<LastReportRetry>> retries_;
    // A "USB Error" box is up; user-interface thread. Shared with the box,
    // which may outlive this object.
    std::shared_ptr<bool> errorShown_ = std::make_shared<bool>(false);

    platform::UiCallGroup calls_;  // hand-offs and error boxes of this connection
    // What a thread telling a last report hands back: that thread may outlive
    // this object, so it holds the group, which is cancelled when this goes.
    const std::shared_ptr<platform::UiCallGroup> toldCalls_ = std::make_shared<platform::UiCallGroup>();
};
