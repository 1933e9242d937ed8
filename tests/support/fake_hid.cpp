/*
 * Simulates the platform's HID layer for tests. FakeHidBackend lists and opens the interfaces a
 * test added. Each open makes a FakeHidHandle that owns a per-handle Queue inside its
 * FakeHidInterface, and the handle's reads, writes and close go through that interface, which
 * keeps the queues under its mutex m_. Input pushed on the device side is copied into every queue.
 * cv_ wakes blocked readers when inputs, unplugging or read failure change what a read would
 * return. Every handle must be closed before the backend is destroyed, or the process aborts.
 */
#include "tests/support/fake_hid.h"

#include "tests/support/wait.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace testing_support {

namespace {

// Node instances are unique across interfaces, as inode numbers are.
std::atomic<std::uint64_t> g_nextInstance{1};
// Set from a signal handler on the reading thread. read's wait predicate checks it, and a read
// that finds it set clears it and fails with -1. Being per thread, it fails only the read on that
// thread.
thread_local volatile std::sig_atomic_t t_signalHandled = 0;

}  // namespace

// ---- FakeHidInterface --------------------------------------------------------

FakeHidInterface::FakeHidInterface(std::string p, std::uint16_t vid, std::uint16_t pid)
    : path(std::move(p)), vendorId(vid), productId(pid), instance_(g_nextInstance.fetch_add(1))
{
}

void FakeHidInterface::signalHandledOnThisThread() { t_signalHandled = 1; }

// Each open queue gets its own copy. A full queue counts the loss in its own dropped while the
// others still take the report. While unplugged, or with no handle open, the report is dropped
// without being counted anywhere.
void FakeHidInterface::pushInput(Report report)
{
    {
        std::lock_guard lock(m_);
        if (queues_.empty() || !plugged_.load())
            return;
        for (const auto& q : queues_) {
            if (q->inputs.size() >= inputCapacity) {
                ++q->dropped;
                continue;
            }
            q->inputs.push_back(report);
        }
    }
    cv_.notify_all();
}

void FakeHidInterface::unplug()
{
    {
        std::lock_guard lock(m_);
        // With plugged_ false, tryOpen refuses and enumerate skips the interface. Marking every
        // queue gone wakes blocked reads into -1 and fails later writes on those handles.
        plugged_.store(false);
        for (const auto& q : queues_)
            q->gone = true;
    }
    cv_.notify_all();
}

void FakeHidInterface::replug()
{
    std::lock_guard lock(m_);
    for (const auto& q : queues_)
        q->gone = true;
    // Old handles keep their gone queues and stay dead. The fresh number from the shared counter
    // tells enumerate that a different node sits under the same path.
    instance_.store(g_nextInstance.fetch_add(1));
    plugged_.store(true);
}

std::size_t FakeHidInterface::unreadInputs() const
{
    std::lock_guard lock(m_);
    std::size_t n = 0;
    for (const auto& q : queues_)
        if (q->read)
            n += q->inputs.size();
    return n;
}

int FakeHidInterface::readsDone() const
{
    std::lock_guard lock(m_);
    return readsDone_;
}

pthread_t FakeHidInterface::lastReader() const
{
    std::lock_guard lock(m_);
    return lastReader_;
}

void FakeHidInterface::failReads(bool on)
{
    failReads_.store(on);
    cv_.notify_all();
}

void FakeHidInterface::allowOpens(int n)
{
    std::lock_guard lock(m_);
    // -1 means no limit. tryOpen counts a positive value down and refuses every open at 0.
    opensLeft_ = n;
}

void FakeHidInterface::holdWrites(bool on)
{
    {
        std::lock_guard lock(m_);
        holdWrites_ = on;
    }
    writesReleased_.notify_all();
}

int FakeHidInterface::writesHeld() const
{
    std::lock_guard lock(m_);
    return writesHeld_;
}

// writesHeld_ is nonzero only while the wait really blocks. It changes under m_, and the wait
// releases m_ only while holdWrites_ is set, so writesHeld never counts a writer that passed
// straight through.
void FakeHidInterface::waitWhileWritesHeld()
{
    std::unique_lock lock(m_);
    ++writesHeld_;
    writesReleased_.wait(lock, [this] { return !holdWrites_; });
    --writesHeld_;
}

int FakeHidInterface::openHandles() const
{
    std::lock_guard lock(m_);
    return handles_;
}

std::uint64_t FakeHidInterface::droppedInputs() const
{
    std::lock_guard lock(m_);
    // Drops of closed handles are kept in droppedClosed_, so the total does not fall when a handle
    // closes.
    std::uint64_t n = droppedClosed_;
    for (const auto& q : queues_)
        if (q->read)
            n += q->dropped;
    return n;
}

std::shared_ptr<FakeHidInterface::Queue> FakeHidInterface::tryOpen()
{
    std::lock_guard lock(m_);
    // Any of these refusals reaches FakeHidBackend::open as a null queue, which turns it into a
    // reason text. A positive opensLeft_ is counted down, while -1 stays unlimited.
    if (openFails || !plugged_.load() || opensLeft_ == 0)
        return nullptr;
    if (opensLeft_ > 0)
        --opensLeft_;
    ++handles_;
    // The queue is shared between queues_, which pushInput feeds, and the handle that reads it.
    queues_.push_back(std::make_shared<Queue>());
    return queues_.back();
}

bool FakeHidInterface::gone(const Queue& q) const
{
    std::lock_guard lock(m_);
    return q.gone;
}

void FakeHidInterface::wrote(Queue& q, std::span<const std::uint8_t> report)
{
    std::lock_guard lock(m_);
    q.lastWritten.assign(report.begin(), report.end());
}

std::vector<Report> FakeHidInterface::lastWritesOfClosedHandles() const
{
    std::lock_guard lock(m_);
    return closedLast_;
}

void FakeHidInterface::closed(const std::shared_ptr<Queue>& q)
{
    std::lock_guard lock(m_);
    --handles_;
    // A handle that never wrote a whole report adds nothing to closedLast_. The drops of a
    // never-read queue stay uncounted, as they are in droppedInputs.
    if (!q->lastWritten.empty())
        closedLast_.push_back(q->lastWritten);
    if (q->read)
        droppedClosed_ += q->dropped;
    std::erase(queues_, q);  // a handle's buffer goes with it
}

// Waits up to timeoutMs for the handle's next input and returns its byte count, or 0 on time-out.
// It returns -1 after a signal, an unplug or failReads, and these win over inputs already queued.
int FakeHidInterface::read(Queue& q, std::span<std::uint8_t> buf, int timeoutMs)
{
    std::unique_lock lock(m_);
    // Set before waiting, so from then on this queue, including what it dropped before this first
    // read, counts in droppedInputs and unreadInputs.
    q.read = true;
    lastReader_ = pthread_self();
    // Declared after lock, so it is destroyed first and counts each return, on any path, while m_
    // is still held.
    struct Done {
        int& n;
        ~Done() { ++n; }
    } done{readsDone_};
    // A negative timeout is treated as 0, so the predicate is checked without blocking.
    cv_.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                 [&] { return !q.inputs.empty() || q.gone || failReads_.load() || t_signalHandled; });
    if (t_signalHandled) {
        t_signalHandled = 0;
        return -1;
    }
    if (q.gone || failReads_.load())
        return -1;
    if (q.inputs.empty())
        return 0;
    const Report r = std::move(q.inputs.front());
    q.inputs.pop_front();
    // A report longer than buf is cut: with a 9-byte report and an 8-byte buffer, 8 bytes are
    // copied and the last is lost.
    const std::size_t n = std::min(r.size(), buf.size());
    std::copy_n(r.begin(), n, buf.begin());
    return static_cast<int>(n);
}

// ---- RecordingHidInterface ------------------------------------------------------

int RecordingHidInterface::onWrite(std::span<const std::uint8_t> report)
{
    // Every write is recorded, failed or partial ones too. With kWhole a 9-byte report returns 9.
    // After setWriteResult(4) it returns 4, and FakeHidHandle::write then leaves lastWritten
    // unchanged because 4 is not 9.
    const int result = writeResult_.load();
    std::lock_guard lock(m_);
    written_.emplace_back(report.begin(), report.end());
    return result == kWhole ? static_cast<int>(report.size()) : result;
}

std::vector<Report> RecordingHidInterface::written() const
{
    std::lock_guard lock(m_);
    return written_;
}

// ---- handles and the backend -------------------------------------------------------

class FakeHidHandle final : public platform::HidHandle {
public:
    FakeHidHandle(std::shared_ptr<FakeHidInterface> i, std::shared_ptr<FakeHidInterface::Queue> q)
        : i_(std::move(i)), q_(std::move(q))
    {
    }
    // Unregisters the queue, so the interface stops feeding it and counts one handle fewer.
    ~FakeHidHandle() override { i_->closed(q_); }

    std::optional<platform::HidReportLengths> reportLengths() override
    {
        return i_->lengthsFail ? std::nullopt : std::optional(i_->lengths);
    }

    int read(std::span<std::uint8_t> buf, int timeoutMs) override
    {
        InCall c(*this);
        return i_->read(*q_, buf, timeoutMs);
    }

    int write(std::span<const std::uint8_t> report) override
    {
        InCall c(*this);
        // Waits for holdWrites to let go before checking gone, so a write held across an unplug
        // fails with -1 rather than reaching the device side.
        i_->waitWhileWritesHeld();
        if (i_->gone(*q_))
            return -1;
        const int n = i_->onWrite(report);
        // Only a write taken whole becomes the handle's last report for lastWritesOfClosedHandles.
        if (n == static_cast<int>(report.size()))
            i_->wrote(*q_, report);
        return n;
    }

private:
    struct InCall {
        explicit InCall(FakeHidHandle& h) : h_(h)
        {
            // The first call in finds calls_ at 0. Any call that finds another already running
            // adds one to the interface's concurrent_.
            if (h_.calls_.fetch_add(1) != 0)
                h_.i_->concurrent_.fetch_add(1);
        }
        ~InCall() { h_.calls_.fetch_sub(1); }
        FakeHidHandle& h_;
    };

    std::shared_ptr<FakeHidInterface> i_;
    std::shared_ptr<FakeHidInterface::Queue> q_;
    std::atomic<int> calls_{0};
};

class FakeHidBackend::Watch final : public platform::DeviceChangeWatch {
public:
    Watch(FakeHidBackend& b, std::function<void()> f) : backend_(&b), onChange(std::move(f))
    {
        b.watches_.push_back(this);
    }
    ~Watch() override
    {
        // backend_ is null once the backend has gone, so a watch that outlives it skips the erase.
        if (backend_)
            std::erase(backend_->watches_, this);
    }
    std::string source() const override { return "fake"; }

    FakeHidBackend* backend_;
    std::function<void()> onChange;
};

FakeHidBackend::FakeHidBackend() { platform::setHidBackend(this); }

FakeHidBackend::~FakeHidBackend()
{
    // Interfaces taken out by remove are still waited for, through added_.
    for (const auto& i : added_) {
        if (!waitUntil([&] { return i->openHandles() == 0; }, false)) {
            std::fprintf(stderr, "%s: a handle is still open when the test's devices go\n", i->path.c_str());
            std::abort();
        }
    }
    // Uninstalled only after the wait. The watches are then detached so their destructors do not
    // reach this backend.
    platform::setHidBackend(nullptr);
    for (Watch* w : watches_)
        w->backend_ = nullptr;
}

void FakeHidBackend::remove(const std::shared_ptr<FakeHidInterface>& i) { std::erase(interfaces_, i); }

void FakeHidBackend::moveToEnd(const std::shared_ptr<FakeHidInterface>& i)
{
    remove(i);
    interfaces_.push_back(i);
}

void FakeHidBackend::fireChange()
{
    // Iterates a copy, so a callback that adds a watch does not invalidate the loop.
    const std::vector<Watch*> watches = watches_;
    for (Watch* w : watches)
        w->onChange();
}

std::optional<std::vector<platform::HidInterfaceInfo>> FakeHidBackend::enumerate()
{
    ++enumerations_;
    std::vector<platform::HidInterfaceInfo> found;
    for (const auto& i : interfaces_) {
        if (!i->plugged())
            continue;
        // hiddenEnumerations counts down only on enumerations that reach this interface while it
        // is plugged.
        if (i->hiddenEnumerations > 0) {
            --i->hiddenEnumerations;
            continue;
        }
        // Interfaces earlier in the list have already had their hiddenEnumerations counted down in
        // this call.
        if (i->detailFails)
            return std::nullopt;
        found.push_back({i->path, i->vendorId, i->productId, i->product, i->serial, i->instance()});
    }
    return found;
}

std::unique_ptr<platform::HidHandle> FakeHidBackend::open(const std::string& path, std::string* reason)
{
    // Only listed interfaces are searched, so a removed one gives the no-such-file reason.
    for (const auto& i : interfaces_) {
        if (i->path != path)
            continue;
        if (auto q = i->tryOpen())
            return std::make_unique<FakeHidHandle>(i, std::move(q));
        if (reason)
            *reason = i->plugged() ? "Permission denied" : "No such device";
        return nullptr;
    }
    if (reason)
        *reason = "No such file or directory";
    return nullptr;
}

std::unique_ptr<platform::DeviceChangeWatch> FakeHidBackend::watchChanges(std::function<void()> onChange)
{
    return std::make_unique<Watch>(*this, std::move(onChange));
}

}  // namespace testing_support
