#include "platform/signal_events.h"

#include "platform/gui_bridge.h"
#include "platform/priority.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <pthread.h>
#include <sys/eventfd.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform::signal_events {
namespace {

constexpr Event kEvents[] = {End, StopNoted, Continued};

// What the handlers touch: constant-initialised, lock-free.
int g_fd = -1;  // counts the notes; blocking, so the watcher sleeps in its read
std::atomic<unsigned> g_pending{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

std::atomic<bool> g_quit{false};  // the watcher is to end at its next wake

class Dispatcher;
std::mutex g_receiverMutex;
// Under g_receiverMutex: the receiver, the events handed to it and not yet
// taken, and whether an event that tells it so is on its way. The events go
// under this lock rather than inside the posted event: the lock Qt passes
// its events under is one the thread checker cannot see.
Dispatcher* g_receiver = nullptr;
unsigned g_handed = 0;
bool g_told = false;

QEvent::Type handedType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Under g_receiverMutex, with a receiver.
void handLocked(unsigned events);

void kick()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(g_fd, &one, sizeof one);
}

// Hands what the handlers noted to the user-interface thread; what comes
// while no receiver is there waits for the next one.
void handOn();

void watch()
{
    nameThisThread("signal events");
    for (;;) {
        std::uint64_t count = 0;
        const ssize_t n = ::read(g_fd, &count, sizeof count);
        if (n == sizeof count) {
            // What was noted stays pending for the next watcher.
            if (g_quit.load())
                return;
            handOn();
        } else if (n < 0 && errno != EINTR) {
            return;
        }
    }
}

// On the user-interface thread, owned by the application. Its watcher runs
// while anybody listens, blocked in its read between events; once nobody
// listens it is joined, so a child forked then is a copy of a process
// without threads.
class Dispatcher final : public QObject {
public:
    explicit Dispatcher(QObject* app) : QObject(app)
    {
        std::lock_guard lock(g_receiverMutex);
        g_receiver = this;
    }

    ~Dispatcher() override
    {
        stopWatching();
        std::lock_guard lock(g_receiverMutex);
        if (g_receiver == this) {
            g_receiver = nullptr;
            // What its event did not take waits for the next receiver.
            g_pending.fetch_or(std::exchange(g_handed, 0u));
            g_told = false;
        }
    }

    void add(QObject* context, Event on, std::function<void()> run)
    {
        listeners_.push_back({context, on, std::move(run)});
        connect(context, &QObject::destroyed, this, [this](QObject* gone) {
            // A widget's guards are cleared only after this signal.
            std::erase_if(listeners_, [gone](const Listener& x) { return x.context.isNull() || x.context == gone; });
            if (listeners_.empty())
                stopWatching();
        });
        startWatching();
        if (held_ & on) {
            held_ &= ~on;
            std::lock_guard lock(g_receiverMutex);
            handLocked(on);
        }
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != handedType())
            return QObject::event(event);
        unsigned events = 0;
        {
            std::lock_guard lock(g_receiverMutex);
            events = std::exchange(g_handed, 0u);
            g_told = false;
        }
        dispatch(events);
        return true;
    }

private:
    struct Listener {
        QPointer<QObject> context;
        Event on;
        std::function<void()> run;
    };

    void dispatch(unsigned events)
    {
        std::erase_if(listeners_, [](const Listener& x) { return x.context.isNull(); });
        // A listener may stop the process, or add listeners.
        const std::vector<Listener> now = listeners_;
        for (const Event e : kEvents) {
            if (!(events & e))
                continue;
            bool heard = false;
            for (const Listener& x : now)
                if (x.on == e && x.context) {
                    heard = true;
                    x.run();
                }
            if (!heard)
                held_ |= e;
        }
    }

    // Every signal is blocked in the watcher from its start, so no handler
    // runs there.
    void startWatching()
    {
        if (watcher_.joinable() || notifier_)
            return;
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        try {
            watcher_ = std::thread(watch);
        } catch (const std::system_error&) {
            // Without a thread of its own, the user-interface thread watches.
            std::fputs("no thread for the signals: the windows watch for them\n", stderr);
            notifier_ = new QSocketNotifier(g_fd, QSocketNotifier::Read, this);
            connect(notifier_, &QSocketNotifier::activated, this, [] {
                std::uint64_t count = 0;
                if (::read(g_fd, &count, sizeof count) == sizeof count)
                    handOn();
            });
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        // Noted while nobody watched.
        if (g_pending.load() != 0)
            kick();
    }

    void stopWatching()
    {
        if (!watcher_.joinable())
            return;
        g_quit = true;
        kick();
        watcher_.join();
        g_quit = false;
    }

    std::vector<Listener> listeners_;
    unsigned held_ = 0;  // noted while nobody listened
    std::thread watcher_;
    QSocketNotifier* notifier_ = nullptr;
};

void handLocked(unsigned events)
{
    g_handed |= events;
    if (!g_told) {
        g_told = true;
        platform::postEvent(g_receiver, new QEvent(handedType()));
    }
}

void handOn()
{
    const unsigned events = g_pending.exchange(0);
    if (events == 0)
        return;
    std::lock_guard lock(g_receiverMutex);
    if (g_receiver)
        handLocked(events);
    else
        g_pending.fetch_or(events);
}

Dispatcher* dispatcher(QObject* app)
{
    static QPointer<Dispatcher> current;
    if (!current)
        current = new Dispatcher(app);
    return current;
}

}  // namespace

void prepare()
{
    if (g_fd < 0)
        g_fd = ::eventfd(0, EFD_CLOEXEC);
}

void note(Event event)
{
    if (g_fd < 0)
        return;
    const int saved = errno;
    g_pending.fetch_or(event);
    kick();
    errno = saved;
}

void listen(QObject* context, Event event, std::function<void()> run)
{
    QObject* app = QCoreApplication::instance();
    prepare();
    if (g_fd < 0 || !context || !app)
        return;
    dispatcher(app)->add(context, event, std::move(run));
}

}  // namespace platform::signal_events
