#include "usb/HidDevices.h"

#include "core/text.h"

#include "platform/dialogs.h"
#include "platform/priority.h"

#include <algorithm>

namespace {

const char* const kNotConnected = "The USB device is not connected.";
const char* const kWriteFailed = "Unable to write to the USB device.";
const char* const kShortWrite = "Unable to write all bytes to the USB device.";

// Board frames are a report id and 8 data bytes; fewer did not go out whole.
constexpr int kWholeReport = 9;
constexpr std::size_t kWriteBufferSize = 65;
constexpr std::size_t kReaderStack = 4 * 1024 * 1024;
constexpr std::size_t kRetryStack = 256 * 1024;

std::string notAvailable(std::uint16_t n) { return "Device " + text::decimal(n) + " is not available."; }
std::string couldNotOpen(std::uint16_t n) { return "Could not open device " + text::decimal(n); }
std::string couldNotConnect(std::uint16_t n) { return "Could not connect to device " + text::decimal(n); }

void waitForStopRequest(THidThread& reader, std::chrono::nanoseconds left) { reader.waitForStop(left); }
std::atomic<THidThread::IdleWait> g_idleWait{&waitForStopRequest};

// One report through `handle`; nullptr when it went out whole, else the
// failure's text.
const char* writeReport(platform::HidHandle& handle, const platform::HidReportLengths& lengths,
                        std::uint8_t reportId, const THidData& data)
{
    std::array<std::uint8_t, kWriteBufferSize> buf{};
    buf[0] = reportId;
    std::copy(data.begin(), data.begin() + 8, buf.begin() + 1);
    const std::size_t length = std::min<std::size_t>(lengths.output, buf.size());
    const int written = handle.write(std::span(buf).first(length));
    if (written <= 0)
        return kWriteFailed;
    if (written < kWholeReport)
        return kShortWrite;
    return nullptr;
}

}  // namespace

EUSBException::EUSBException(const std::string& message, std::string reason)
    : std::runtime_error(message), reason_(std::move(reason))
{
}

// ---- THidDevices -----------------------------------------------------------

THidDevices::THidDevices(QObject* owner) : QObject(owner)
{
    watch_ = platform::hidBackend().watchChanges([this] { CHECKDEVICECHANGE(); });
}

THidDevices::~THidDevices()
{
    watch_.reset();
    for (THidDevice* d : FHIDDEVICELIST)
        d->FHIDDEVICES = nullptr;
}

std::string THidDevices::changeSource() const { return watch_ ? watch_->source() : std::string(); }

void THidDevices::CHECKHIDDEVICES()
{
    FNUMBEROFHIDDEVICES = 0;
    if (auto found = platform::hidBackend().enumerate()) {
        const std::size_t n = std::min<std::size_t>(found->size(), MAX_DEVICES);
        for (std::size_t i = 0; i < n; ++i)
            HIDDEVICEINFO[i + 1] = std::move((*found)[i]);
        FNUMBEROFHIDDEVICES = static_cast<std::uint32_t>(n);
    }
    // A connection's disconnect handler may hook or unhook connections.
    const std::vector<THidDevice*> hooked = FHIDDEVICELIST;
    for (THidDevice* d : hooked)
        d->DEVICELISTCHANGE();
}

std::vector<std::pair<std::string, std::uint64_t>> THidDevices::sortedNodes() const
{
    std::vector<std::pair<std::string, std::uint64_t>> nodes;
    for (std::uint32_t n = 1; n <= FNUMBEROFHIDDEVICES; ++n)
        nodes.emplace_back(HIDDEVICEINFO[n].path, HIDDEVICEINFO[n].instance);
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

bool THidDevices::CHECKDEVICECHANGE()
{
    // Nodes, not their number: a board unplugged and back between two
    // reports leaves the count as it was, and under its old name the path too.
    const auto before = sortedNodes();
    // A device that is still settling after the report is caught by a later rescan.
    for (int i = 0; i < 10; ++i)
        CHECKHIDDEVICES();
    if (sortedNodes() != before && OnDeviceChange) {
        OnDeviceChange(this);
        return true;
    }
    return false;
}

std::uint16_t THidDevices::GETNUMBEROFHIDDEVICES() const { return static_cast<std::uint16_t>(FNUMBEROFHIDDEVICES); }

std::string THidDevices::GETDEVICEPATH(std::uint16_t DEVICENR) const
{
    return DEVICENR <= FNUMBEROFHIDDEVICES ? HIDDEVICEINFO[DEVICENR].path : std::string();
}

std::uint64_t THidDevices::GETINSTANCE(std::uint16_t DEVICENR) const
{
    return DEVICENR >= 1 && DEVICENR <= FNUMBEROFHIDDEVICES ? HIDDEVICEINFO[DEVICENR].instance : 0;
}

void THidDevices::checkNumber(std::uint16_t n) const
{
    if (n > FNUMBEROFHIDDEVICES)
        throw EUSBException(notAvailable(n));
}

// The ids and strings come from the enumeration, which needs no access to
// the device node: a board the operator may not open is listed all the
// same, and its connect says why it fails.
std::uint16_t THidDevices::GETVENDORID(std::uint16_t DEVICENR) const
{
    checkNumber(DEVICENR);
    return HIDDEVICEINFO[DEVICENR].vendorId;
}

std::uint16_t THidDevices::GETPRODUCTID(std::uint16_t DEVICENR) const
{
    checkNumber(DEVICENR);
    return HIDDEVICEINFO[DEVICENR].productId;
}

std::string THidDevices::GETPRODUCTSTRING(std::uint16_t DEVICENR) const
{
    checkNumber(DEVICENR);
    return HIDDEVICEINFO[DEVICENR].product;
}

std::string THidDevices::GETSERIALNUMBERSTRING(std::uint16_t DEVICENR) const
{
    checkNumber(DEVICENR);
    if (DEVICENR == 0)
        throw EUSBException(couldNotOpen(DEVICENR));
    return HIDDEVICEINFO[DEVICENR].serial;
}

void THidDevices::HOOKHIDDEVICE(THidDevice* HIDDEVICE)
{
    FHIDDEVICELIST.push_back(HIDDEVICE);
    HIDDEVICE->FHIDDEVICES = this;
}

void THidDevices::UNHOOKHIDDEVICE(THidDevice* HIDDEVICE)
{
    HIDDEVICE->FHIDDEVICES = nullptr;
    auto it = std::find(FHIDDEVICELIST.begin(), FHIDDEVICELIST.end(), HIDDEVICE);
    if (it != FHIDDEVICELIST.end())
        FHIDDEVICELIST.erase(it);
}

// ---- THidThread ------------------------------------------------------------

THidThread::THidThread(std::unique_ptr<platform::HidHandle> handle, int dataSize, Target target,
                       platform::UiCallGroup* calls, std::function<void()> onEnded, Target onRead)
    : FHANDLE(std::move(handle)), DATASIZE(std::clamp(dataSize, 0, READ_BUFFER_SIZE)),
      FONHIDDATA(std::move(target)), onRead_(std::move(onRead)), calls_(calls), onEnded_(std::move(onEnded))
{
}

THidThread::~THidThread()
{
    GOAWAY();
    thread_.join();
    FHANDLE.reset();  // only now: the reader may be inside a read until it ends
}

void THidThread::start()
{
    const bool started = thread_.start(kReaderStack, [this] {
        platform::nameThisThread("hid reader");
        EXECUTE();
    });
    if (!started)
        ended_.store(true);  // no reader: the connection goes on without input
}

void THidThread::GOAWAY()
{
    {
        std::lock_guard lock(stopMutex_);
        FABORTREQUEST.store(true);
    }
    stopped_.notify_all();
}

void THidThread::waitForStop(std::chrono::nanoseconds span)
{
    std::unique_lock lock(stopMutex_);
    stopped_.wait_for(lock, span, [this] { return FABORTREQUEST.load(); });
}

void THidThread::SET_IDLE_WAIT(IdleWait wait) { g_idleWait.store(wait ? wait : &waitForStopRequest); }

void THidThread::EXECUTE()
{
    // Blocks in the read until a report comes: no sleep after a hand-off, so
    // the next report is taken as soon as it is there. The read's finite
    // time-out is what lets a stop request be seen.
    while (FHANDLE && DATASIZE > 0 && !FABORTREQUEST.load()) {
        std::array<std::uint8_t, READ_BUFFER_SIZE> buf{};
        const auto began = std::chrono::steady_clock::now();
        const int n = FHANDLE->read(std::span(buf).first(static_cast<std::size_t>(DATASIZE)), READ_TIMEOUT_MS);
        if (n < 0) {
            // Device gone or failing: the connection is dropped on the
            // user-interface thread (reapReaders), so no key it reported
            // last stays held.
            failed_.store(!FABORTREQUEST.load());
            break;
        }
        if (n == 0) {
            // An empty read that did not wait (a device whose reports carry
            // no data) would have this loop spin: the rest of its time-out
            // is waited out here.
            const auto left = std::chrono::milliseconds(READ_TIMEOUT_MS) - (std::chrono::steady_clock::now() - began);
            if (left > std::chrono::nanoseconds::zero() && !FABORTREQUEST.load())
                g_idleWait.load()(*this, left);
            continue;
        }
        if (FABORTREQUEST.load())
            continue;
        THidData data{};
        std::copy(buf.begin() + 1, buf.end(), data.begin());
        const std::uint8_t reportId = buf[0];
        const auto length = static_cast<std::size_t>(n - 1);
        if (onRead_)
            onRead_(this, reportId, data, length);
        if (!FONHIDDATA)
            continue;
        // Not waited for: a busy user-interface thread must not keep this
        // reader from the next report. Everything by value, as the hand-off
        // may run after this reader has gone.
        if (queued_->load() >= MAX_QUEUED_HANDOFFS)
            continue;
        queued_->fetch_add(1);
        if (!platform::postToUiThread(
                [target = FONHIDDATA, self = this, reportId, data, length, queued = queued_] {
                    queued->fetch_sub(1);
                    target(self, reportId, data, length);
                },
                calls_))
            break;  // the connection is going away, or the program is closing
    }
    ended_.store(true);
    if (onEnded_)
        platform::postToUiThread(onEnded_, calls_);
}

// ---- THidDevice::Port and LastReportRetry ------------------------------------

namespace {

// Tellings let go of while a write of theirs was under way, until it returns.
std::atomic<int> g_endedRetriesWriting{0};

// A lock with a bounded wait. A timed mutex would do, but its bounded lock
// on the monotonic clock is a call thread checkers do not see.
class Turn {
public:
    void lock()
    {
        std::unique_lock lock(m_);
        free_.wait(lock, [this] { return !taken_; });
        taken_ = true;
    }
    bool try_lock_until(std::chrono::steady_clock::time_point until)
    {
        std::unique_lock lock(m_);
        if (!free_.wait_until(lock, until, [this] { return !taken_; }))
            return false;
        taken_ = true;
        return true;
    }
    void unlock()
    {
        {
            std::lock_guard lock(m_);
            taken_ = false;
        }
        free_.notify_one();
    }

private:
    std::mutex m_;
    std::condition_variable free_;
    bool taken_ = false;  // under m_
};

}  // namespace

// A connection's write handle. Its own lock is held across each write, and
// no other: a write that blocks for the USB time-out holds up only what
// writes through the same port after it, never a connect, a disconnect or a
// rescan. The handle closes with the last holder of the port.
struct THidDevice::Port {
    Port(std::unique_ptr<platform::HidHandle> h, platform::HidReportLengths l,
         std::pair<std::string, std::uint64_t> of, std::function<std::optional<THidData>()> last)
        : node(std::move(of)), lengths(l), lastReport(std::move(last)), handle(std::move(h))
    {
    }

    const std::pair<std::string, std::uint64_t> node;  // path and instance
    const platform::HidReportLengths lengths;
    const std::function<std::optional<THidData>()> lastReport;  // LastReport as it stood at the connect

    Turn m;
    std::unique_ptr<platform::HidHandle> handle;  // m; gone once its last report is done with
    std::optional<THidData> lastWhole;            // m: the last report of id 0 it took whole
    // m: its senders are done with it, after a failed write or its disconnect;
    // only its last report goes to it now.
    bool sealed = false;
    // A write through it failed; the retry of its last report is under way.
    std::atomic<bool> failed{false};
    // Its connection has let go of it; its last report is being told.
    std::atomic<bool> letGo{false};

    // One report from a sender, m held; nullptr when it went out whole, else
    // the failure's text, and from then on only its last report goes to it.
    const char* write(std::uint8_t reportId, const THidData& data)
    {
        const char* failure = writeReport(*handle, lengths, reportId, data);
        // After a failure what the device took of it is unknown.
        lastWhole = !failure && reportId == 0 ? std::optional(data) : std::nullopt;
        if (failure) {
            sealed = true;
            failed.store(true);
        }
        return failure;
    }
};

// A connection's last report, told through its port on a thread of its own.
// What the thread uses is its own, so that it can be let go of inside a
// write that blocks, and close the handle once that write returns.
class THidDevice::LastReportRetry {
public:
    LastReportRetry(std::shared_ptr<Port> port, Telling how, std::function<void(bool)> firstTry)
        : node(port->node), state_(std::make_shared<State>(std::move(port), how, std::move(firstTry)))
    {
        if (!thread_.start(kRetryStack, [state = state_] {
                platform::nameThisThread("hid last report");
                state->run();
            }))
            state_->once();  // no thread: one try, here
    }
    // Ends it without waiting for a try under way; a farewell's first try
    // is made all the same.
    ~LastReportRetry()
    {
        if (state_->end())
            thread_.join();  // between tries: it ends at once
        else
            thread_.detach();
    }
    LastReportRetry(const LastReportRetry&) = delete;
    LastReportRetry& operator=(const LastReportRetry&) = delete;

    // Whether nothing is left to tell, waiting for that until `until`.
    bool waitTaken(std::chrono::steady_clock::time_point until)
    {
        std::unique_lock lock(state_->m);
        state_->changed.wait_until(lock, until, [this] { return state_->done; });
        return state_->taken;
    }
    bool done()
    {
        std::lock_guard lock(state_->m);
        return state_->done;
    }

    const std::pair<std::string, std::uint64_t> node;  // path and instance

private:
    struct State {
        State(std::shared_ptr<Port> p, Telling h, std::function<void(bool)> f)
            : port(std::move(p)), how(h), firstTry(std::move(f)), busy(h != Telling::AfterFailure)
        {
        }

        // No further try. True when no try is under way or due, so that the
        // thread ends at once; else it is counted until that try returns.
        bool end()
        {
            bool idle = true;
            {
                std::lock_guard lock(m);
                ended = true;
                if (busy && !done) {
                    idle = false;
                    countedWriting = true;
                    g_endedRetriesWriting.fetch_add(1);
                }
            }
            changed.notify_all();
            return idle;
        }

        void run()
        {
            for (bool first = how != Telling::AfterFailure;; first = false) {
                if (!first) {
                    std::unique_lock lock(m);
                    if (changed.wait_for(lock, std::chrono::milliseconds(STOP_RETRY_MS), [this] { return ended; })) {
                        lock.unlock();
                        finish(false);
                        return;
                    }
                    busy = true;
                }
                if (attempt(first))
                    return;
            }
        }

        void once()
        {
            if (!attempt(how != Telling::AfterFailure))
                finish(false);
        }

        // One try; true when the telling is over.
        bool attempt(bool first)
        {
            bool sent = false;   // it went out whole, or the device was at rest with it
            bool over = false;   // nothing left to tell
            {
                std::lock_guard lock(port->m);
                const bool another = first && port->sealed;  // a failed write's retry tells it
                port->sealed = true;
                const std::optional<THidData> last = port->lastReport ? port->lastReport() : std::nullopt;
                if (another || !last || !port->handle) {
                    over = true;
                } else if (first && how == Telling::Farewell && port->lastWhole == last) {
                    sent = over = true;
                } else {
                    sent = over = writeReport(*port->handle, port->lengths, 0, *last) == nullptr;
                    port->lastWhole = sent ? last : std::nullopt;
                }
                if (over && !another)
                    port->handle.reset();
            }
            {
                std::lock_guard lock(m);
                busy = false;
            }
            if (first && firstTry)
                firstTry(sent);
            if (over)
                finish(true);
            return over;
        }

        void finish(bool nothingLeft)
        {
            port.reset();
            bool counted = false;
            {
                std::lock_guard lock(m);
                done = true;
                taken = nothingLeft;
                counted = countedWriting;
            }
            changed.notify_all();
            if (counted)
                g_endedRetriesWriting.fetch_sub(1);
        }

        std::shared_ptr<Port> port;  // its thread's alone
        const Telling how;
        const std::function<void(bool)> firstTry;
        std::mutex m;
        std::condition_variable changed;
        bool ended = false;           // under m
        bool busy;                    // under m: a try is under way, or a farewell's first is due
        bool countedWriting = false;  // under m
        bool done = false;            // under m
        bool taken = false;           // under m
    };

    const std::shared_ptr<State> state_;
    platform::SizedThread thread_;
};

// ---- THidDevice ------------------------------------------------------------

THidDevice::THidDevice(QObject* owner) : QObject(owner) {}

THidDevice::~THidDevice()
{
    DISCONNECT();
    endRetries([](const LastReportRetry&) { return true; });
    if (FHIDDEVICES)
        FHIDDEVICES->UNHOOKHIDDEVICE(this);
    toldCalls_->cancel();
    calls_.cancel();
    readers_.clear();
}

void THidDevice::SETHIDDEVICES(THidDevices* list)
{
    if (FHIDDEVICES)
        FHIDDEVICES->UNHOOKHIDDEVICE(this);
    if (list)
        list->HOOKHIDDEVICE(this);
}

platform::HidReportLengths THidDevice::GETCAPABILITIES(std::uint16_t DEVICENR)
{
    if (!FHIDDEVICES || DEVICENR > FHIDDEVICES->GETNUMBEROFHIDDEVICES())
        throw EUSBException(notAvailable(DEVICENR));
    std::string reason;
    auto h = platform::hidBackend().open(FHIDDEVICES->GETDEVICEPATH(DEVICENR), &reason);
    if (!h)
        throw EUSBException(couldNotOpen(DEVICENR), reason);
    // Without its report lengths an interface cannot be read or written safely.
    const auto lengths = h->reportLengths();
    if (!lengths)
        throw EUSBException(couldNotOpen(DEVICENR), "the report lengths cannot be read");
    // Nothing to read but the report id: such a device never answers.
    if (lengths->input < 2)
        throw EUSBException(couldNotOpen(DEVICENR), "the device sends no input reports");
    return *lengths;
}

void THidDevice::CONNECT(std::uint16_t DEVICEINDEX)
{
    DISCONNECT();
    if (!FHIDDEVICES)
        return;
    if (DEVICEINDEX == 0 || DEVICEINDEX > FHIDDEVICES->GETNUMBEROFHIDDEVICES())
        throw EUSBException(notAvailable(DEVICEINDEX));
    const platform::HidReportLengths caps = GETCAPABILITIES(DEVICEINDEX);
    const std::string path = FHIDDEVICES->GETDEVICEPATH(DEVICEINDEX);
    const std::pair<std::string, std::uint64_t> node{path, FHIDDEVICES->GETINSTANCE(DEVICEINDEX)};

    std::string reason;
    auto writeHandle = platform::hidBackend().open(path, &reason);
    if (!writeHandle)
        throw EUSBException(couldNotConnect(DEVICEINDEX), reason);
    // The reader gets a handle of its own: one handle must not be used by two
    // threads at once. Without one it ends at once, as a reader that cannot
    // open its device does.
    auto readHandle = platform::hidBackend().open(path, nullptr);

    reapReaders();
    FDEVICEINDEX = DEVICEINDEX;
    FDEVICEPATH = path;
    FINSTANCE = node.second;
    const std::uint64_t connection = connection_.load() + 1;
    THidThread::Target onRead;
    if (OnReportRead)
        onRead = [hook = OnReportRead, connection](THidThread*, std::uint8_t id, const THidData& data,
                                                  std::size_t length) { hook(connection, id, data, length); };
    auto reader = std::make_unique<THidThread>(
        std::move(readHandle), caps.input,
        [this, connection](THidThread* sender, std::uint8_t id, const THidData& data, std::size_t length) {
            if (connection == connection_.load())
                NEWHIDDATA(sender, id, data, length);
        },
        &calls_, [this] { reapReaders(); }, std::move(onRead));
    FREADTHREAD = reader.get();
    readers_.push_back(std::move(reader));
    FREADTHREAD->start();

    auto port = std::make_shared<Port>(std::move(writeHandle), caps, node, LastReport);
    {
        std::lock_guard lock(sendMutex_);
        port_ = std::move(port);
        connection_.store(connection);
        FCONNECTED.store(true);
    }
    // Only now that it is up and holds its write handle do its own frames
    // tell the interface; a connect that failed on the way leaves the stop to
    // the retry still trying it.
    endRetries([&node](const LastReportRetry& r) { return r.node == node; });
}

void THidDevice::DISCONNECT() { disconnect(); }

void THidDevice::disconnect(Telling how, std::function<void(bool)> firstTry)
{
    if (!FCONNECTED.load())
        return;
    // The reader is not waited for: it may be handing a report to this very
    // thread. It is joined once it has ended (reapReaders).
    if (FREADTHREAD) {
        FREADTHREAD->GOAWAY();
        FREADTHREAD = nullptr;
    }
    FDEVICEPATH.clear();
    FDEVICEINDEX = 0;
    std::shared_ptr<Port> port;
    {
        std::lock_guard lock(sendMutex_);
        port = std::move(port_);
        FCONNECTED.store(false);
    }
    if (port)
        port->letGo.store(true);
    // After a failed write its retry tells the device.
    if (port && !port->failed.load())
        tell(std::move(port), how, std::move(firstTry));
    else if (firstTry)
        firstTry(false);
    if (OnDisconnect)
        OnDisconnect(this);
}

void THidDevice::tell(std::shared_ptr<Port> port, Telling how, std::function<void(bool)> firstTry)
{
    auto telling = std::make_shared<LastReportRetry>(std::move(port), how, std::move(firstTry));
    std::lock_guard lock(sendMutex_);
    retries_.push_back(std::move(telling));
}

void THidDevice::endRetries(const std::function<bool(const LastReportRetry&)>& which)
{
    std::vector<std::shared_ptr<LastReportRetry>> ending;
    {
        std::lock_guard lock(sendMutex_);
        std::erase_if(retries_, [&](const std::shared_ptr<LastReportRetry>& r) {
            if (!r->done() && !which(*r))
                return false;
            ending.push_back(r);
            return true;
        });
    }
    // Out of the lock; none of them waits for a write under way.
    ending.clear();
}

int THidDevice::endedRetriesWriting() { return g_endedRetriesWriting.load(); }

int THidDevice::lastReportRetries()
{
    std::lock_guard lock(sendMutex_);
    return static_cast<int>(std::count_if(retries_.begin(), retries_.end(),
                                          [](const std::shared_ptr<LastReportRetry>& r) { return !r->done(); }));
}

bool THidDevice::lastReportsTaken(std::chrono::milliseconds bound)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    std::shared_ptr<Port> port;
    std::uint64_t connection = 0;
    {
        std::lock_guard lock(sendMutex_);
        if (FCONNECTED.load())
            port = port_;
        connection = connection_.load();
    }
    const char* failure = nullptr;
    // A port another thread writes through, or whose failed write is retried,
    // is waited for no longer than the bound.
    std::unique_lock<Turn> portLock;
    if (port && !port->failed.load())
        portLock = std::unique_lock(port->m, until);
    if (portLock.owns_lock()) {
        const std::optional<THidData> last = port->lastReport ? port->lastReport() : std::nullopt;
        if (!port->sealed && last && port->lastWhole != last)
            failure = port->write(0, *last);
        portLock.unlock();
    }
    if (failure) {
        tell(port, Telling::AfterFailure);
        USB_ERROR(failure, connection);
    }
    std::vector<std::shared_ptr<LastReportRetry>> waiting;
    {
        std::lock_guard lock(sendMutex_);
        waiting = retries_;
    }
    bool taken = true;
    for (const auto& r : waiting)
        taken = r->waitTaken(until) && taken;
    return taken;
}

void THidDevice::DEVICELISTCHANGE()
{
    const std::uint16_t count = FHIDDEVICES ? FHIDDEVICES->GETNUMBEROFHIDDEVICES() : 0;
    // A device gone takes nothing more.
    endRetries([&](const LastReportRetry& r) {
        for (std::uint16_t n = 1; n <= count; ++n)
            if (FHIDDEVICES->GETDEVICEPATH(n) == r.node.first && FHIDDEVICES->GETINSTANCE(n) == r.node.second)
                return false;
        return true;
    });
    if (!FCONNECTED.load())
        return;
    // A node under the old name with another instance is a board plugged
    // back: the connection's own node is gone.
    for (std::uint16_t n = 1; n <= count; ++n) {
        if (FHIDDEVICES->GETDEVICEPATH(n) == FDEVICEPATH && FHIDDEVICES->GETINSTANCE(n) == FINSTANCE) {
            FDEVICEINDEX = n;
            return;
        }
    }
    DISCONNECT();
}

bool THidDevice::SENDDATA(std::uint8_t REPORTID, const THidData& DATA) { return send(REPORTID, DATA, nullptr); }

bool THidDevice::SENDDATA_GATED(std::uint8_t REPORTID, const THidData& DATA, const std::function<bool()>& gate)
{
    return send(REPORTID, DATA, &gate);
}

bool THidDevice::send(std::uint8_t reportId, const THidData& data, const std::function<bool()>* gate)
{
    std::shared_ptr<Port> port;
    std::uint64_t connection = 0;
    {
        std::lock_guard lock(sendMutex_);
        if (gate && (!FCONNECTED.load() || !(*gate)()))
            return false;
        connection = connection_.load();
        port = port_;
    }
    const char* failure = kNotConnected;
    // A port whose last report is being told may be inside a write that
    // blocks: a sender that would drop its frame anyway does not wait for it.
    if (port && (port->failed.load() || port->letGo.load()))
        return false;
    if (port) {
        std::lock_guard lock(port->m);
        // Only its last report goes to it now: its write failed (the box is
        // on its way to the user-interface thread), or it was let go of.
        if (port->sealed)
            return false;
        failure = port->write(reportId, data);
        if (!failure)
            return true;
    }
    // Right after a failed write the device most likely fails the next one
    // too; a moment later it may take it: it is tried again.
    if (port)
        tell(std::move(port), Telling::AfterFailure);
    // No lock is held: the box may wait for the operator as long as it
    // likes, and the disconnect it runs needs the lock.
    USB_ERROR(failure, connection);
    return false;
}

bool THidDevice::SENDINT64(std::int64_t DATA)
{
    // Elements 0 to 7, the ones that go out, so that no byte of the value is lost.
    THidData d{};
    auto v = static_cast<std::uint64_t>(DATA);
    for (int i = 7; i >= 0; --i, v >>= 8)
        d[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v & 0xFF);
    return SENDDATA(0, d);
}

void THidDevice::USB_ERROR(const char* MSG, std::uint64_t connection)
{
    // MSG is a constant text; the device lives until the program has ended.
    const auto fail = [this, MSG, connection, shown = errorShown_] {
        if (connection == connection_.load())
            disconnect();
        // The box up tells of this failure too.
        if (*shown)
            return;
        *shown = true;
        platform::dialogs().message("USB Error", MSG);
        *shown = false;
    };
    // The box waits for the operator, and is never shown inside a send: the
    // sender goes on meanwhile (the control loop drives a device connected
    // again while the box is up), whatever locks it holds.
    platform::postToUiThread(fail, &calls_);
}

void THidDevice::NEWHIDDATA(THidThread*, std::uint8_t REPORTID, const THidData& DATA, std::size_t LENGTH)
{
    const THidData copy = DATA;
    if (OnHidData)
        OnHidData(this, REPORTID, copy, LENGTH);
}

void THidDevice::reapReaders()
{
    bool readFailed = false;
    std::erase_if(readers_, [this, &readFailed](const std::unique_ptr<THidThread>& r) {
        if (!r->ended())
            return false;
        if (r.get() == FREADTHREAD) {
            // A reader that could not even start leaves the connection up
            // without input; one whose read failed takes it down.
            FREADTHREAD = nullptr;
            readFailed = r->failed();
        }
        return true;
    });
    if (!readFailed)
        return;
    // Writes may still work where reads stopped: the device gets its last
    // report before the connection closes, and whether it took it tells
    // whether it is still there.
    disconnect(Telling::FarewellEven, [this, calls = toldCalls_](bool sent) {
        platform::postToUiThread(
            [this, sent] {
                if (OnReadFailure)
                    OnReadFailure(this, sent);
            },
            calls.get());
    });
}
