#include "platform/signal_events.h"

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
#include <vector>

namespace platform::signal_events {
namespace {

constexpr Event kEvents[] = {End, StopNoted, Continued};

// What the handlers touch: constant-initialised, lock-free.
int g_fd = -1;  // counts the notes; blocking, so the watcher sleeps in its read
std::atomic<unsigned> g_pending{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

class Dispatcher;
std::mutex g_receiverMutex;
Dispatcher* g_receiver = nullptr;  // under g_receiverMutex

// On the user-interface thread, owned by the application.
class Dispatcher final : public QObject {
public:
    explicit Dispatcher(QObject* app) : QObject(app)
    {
        std::lock_guard lock(g_receiverMutex);
        g_receiver = this;
    }

    ~Dispatcher() override
    {
        std::lock_guard lock(g_receiverMutex);
        if (g_receiver == this)
            g_receiver = nullptr;
    }

    void add(QObject* context, Event on, std::function<void()> run)
    {
        listeners_.push_back({context, on, std::move(run)});
        if (held_ & on) {
            held_ &= ~on;
            post(on);
        }
    }

    void post(unsigned events)
    {
        QMetaObject::invokeMethod(this, [this, events] { dispatch(events); }, Qt::QueuedConnection);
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

    std::vector<Listener> listeners_;
    unsigned held_ = 0;  // noted while nobody listened
};

// Hands what the handlers noted to the user-interface thread; what comes
// while no receiver is there waits for the next one.
void handOn()
{
    const unsigned events = g_pending.exchange(0);
    if (events == 0)
        return;
    std::lock_guard lock(g_receiverMutex);
    if (g_receiver)
        g_receiver->post(events);
    else
        g_pending.fetch_or(events);
}

void watch()
{
    nameThisThread("signal events");
    for (;;) {
        std::uint64_t count = 0;
        const ssize_t n = ::read(g_fd, &count, sizeof count);
        if (n == sizeof count)
            handOn();
        else if (n < 0 && errno != EINTR)
            return;
    }
}

void kick()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(g_fd, &one, sizeof one);
}

// Runs for the rest of the process, blocked in its read between events.
// Every signal is blocked in it from its start, so no handler runs there.
bool startWatcher()
{
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    bool started = true;
    try {
        std::thread(watch).detach();
    } catch (const std::system_error&) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

Dispatcher* dispatcher(QObject* app)
{
    static QPointer<Dispatcher> current;
    static bool watching = false;
    if (current)
        return current;
    current = new Dispatcher(app);
    if (!watching && !(watching = startWatcher())) {
        // Without a thread of its own, the user-interface thread watches.
        std::fputs("no thread for the signals: the windows watch for them\n", stderr);
        auto* notifier = new QSocketNotifier(g_fd, QSocketNotifier::Read, current);
        QObject::connect(notifier, &QSocketNotifier::activated, current, [] {
            std::uint64_t count = 0;
            if (::read(g_fd, &count, sizeof count) == sizeof count)
                handOn();
        });
    }
    if (g_pending.load() != 0)
        kick();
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
