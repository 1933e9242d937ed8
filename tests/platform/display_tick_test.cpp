/*
 * Tests for DisplayTimer, whose timers all fire from one shared DisplayTick that the tests drive
 * by hand instead of by the clock. Log makes timers that record each timeout as a pair of tick
 * number and name, and `run` advances its tick count and then calls `tick()` once per tick. The
 * tests check that intervals count in whole 10 ms ticks, that the tick runs only while some timer
 * is started, and that handlers may stop, start or delete timers in the middle of a tick. They
 * also check that a tick allocates nothing. Each test stops every timer it started, because
 * `DisplayTick::instance()` is shared by all of them.
 */
#include "platform/display_tick.h"

#include "tests/support/allocations.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using platform::DisplayTick;
using platform::DisplayTimer;

// Which timers fired in which tick.
struct Log {
    int tick = 0;
    std::vector<std::pair<int, char>> fired;

    DisplayTimer* timer(int ms, char name, QObject* owner)
    {
        auto* t = new DisplayTimer(owner);
        t->setInterval(ms);
        // The connection's context is the timer, so deleting a timer also drops its recording.
        QObject::connect(t, &DisplayTimer::timeout, t, [this, name] { fired.emplace_back(tick, name); });
        return t;
    }
    void run(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            // The count goes up before the tick, so handlers see the number of the tick now
            // firing.
            ++tick;
            DisplayTick::instance().tick();
        }
    }
    std::vector<int> ticksOf(char name) const
    {
        std::vector<int> out;
        for (const auto& [t, n] : fired)
            if (n == name)
                out.push_back(t);
        return out;
    }
};

TEST(DisplayTick, TimersOfOneTickFallDueTogetherEachOnItsOwnInterval)
{
    QObject owner;
    Log log;
    DisplayTimer* display = log.timer(10, 'd', &owner);
    DisplayTimer* graph = log.timer(100, 'g', &owner);
    EXPECT_EQ(graph->interval(), 100);
    EXPECT_EQ(log.timer(15, 'x', &owner)->interval(), 20);  // whole ticks, rounded up
    EXPECT_FALSE(DisplayTick::instance().running());

    display->start();
    graph->start();
    EXPECT_TRUE(DisplayTick::instance().running());
    log.run(30);
    EXPECT_EQ(log.ticksOf('d').size(), 30u);
    // At 10 ms per tick, 100 ms is 10 ticks, so the graph timer fires at ticks 10, 20 and 30.
    EXPECT_EQ(log.ticksOf('g'), (std::vector<int>{10, 20, 30}));

    // A timer started later counts its interval from its start.
    DisplayTimer* late = log.timer(300, 'l', &owner);
    log.run(5);
    late->start();
    log.run(60);
    // `late` starts at tick 35, after 30 and then 5 ticks; 300 ms is 30 ticks, so it fires at 65
    // and 95.
    EXPECT_EQ(log.ticksOf('l'), (std::vector<int>{65, 95}));
    EXPECT_EQ(log.ticksOf('g').back(), 90);

    display->stop();
    graph->stop();
    late->stop();
    EXPECT_FALSE(DisplayTick::instance().running());
    log.run(10);
    // 30 + 5 + 60 = 95 firings; the last 10 ticks add none once everything is stopped.
    EXPECT_EQ(log.ticksOf('d').size(), 95u);
}

TEST(DisplayTick, AHandlerMayStopOrDestroyAnyTimerItsOwnIncluded)
{
    QObject owner;
    Log log;
    DisplayTimer* first = log.timer(10, 'a', &owner);
    // This timer has no parent, so resetting the pointer deletes it during the tick. At tick 2,
    // `a` fires before `b` (start order), so `b` is gone before its turn and fires only at 1.
    auto second = std::unique_ptr<DisplayTimer>(log.timer(10, 'b', nullptr));
    DisplayTimer* third = log.timer(10, 'c', &owner);
    QObject::connect(first, &DisplayTimer::timeout, &owner, [&] {
        if (log.tick == 2)
            second.reset();
        if (log.tick == 3) {
            // `a`'s own timeout for tick 3 is already under way, so it still logs 3; `c` comes
            // after `a` and misses tick 3.
            third->stop();
            first->stop();
        }
    });
    first->start();
    second->start();
    third->start();
    log.run(5);
    EXPECT_EQ(log.ticksOf('a'), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(log.ticksOf('b'), (std::vector<int>{1}));
    EXPECT_EQ(log.ticksOf('c'), (std::vector<int>{1, 2}));
    EXPECT_FALSE(DisplayTick::instance().running());
}

// A window's own timer: its call comes straight from the tick.
struct Window : QObject {
    Window(Log& into, char named) : log(into), name(named), timer(new DisplayTimer(this))
    {
        // The member is called directly from the tick. The test below expects the timeout signal
        // to go out after this call.
        timer->callOnTimeout<&Window::tick>(this);
    }
    void tick()
    {
        log.fired.emplace_back(log.tick, name);
        if (onTick)
            onTick();
    }
    Log& log;
    char name;
    DisplayTimer* timer;
    std::function<void()> onTick;
};

TEST(DisplayTick, AWindowsCallMayCloseTheWindowWithItsTimer)
{
    QObject owner;
    Log log;
    auto* window = new Window(log, 'w');
    auto* other = new Window(log, 'o');
    DisplayTimer* after = log.timer(10, 'a', &owner);
    bool signalled = false;
    QObject::connect(other->timer, &DisplayTimer::timeout, &owner, [&] { signalled = true; });
    window->onTick = [&] {
        if (log.tick == 2)
            delete window;  // its timer with it
    };
    window->timer->start();
    // 20 ms is two ticks, so `other` fires at 2 and 4.
    other->timer->setInterval(20);
    other->timer->start();
    after->start();
    log.run(4);
    EXPECT_EQ(log.ticksOf('w'), (std::vector<int>{1, 2}));
    // Deleting `window` during tick 2 takes its timer with it, yet `after` still fires at every
    // tick.
    EXPECT_EQ(log.ticksOf('o'), (std::vector<int>{2, 4}));
    EXPECT_TRUE(signalled) << "the signal still goes out after the call";
    EXPECT_EQ(log.ticksOf('a'), (std::vector<int>{1, 2, 3, 4}));
    after->stop();
    delete other;
    EXPECT_FALSE(DisplayTick::instance().running());
}

// Whatever a handler does to the list of timers, every other timer fires on
// each of its ticks, once, and a timer started meanwhile counts from the next.
TEST(DisplayTick, ChangesToTheListDuringATickLeaveEveryOtherTimerOnItsTicks)
{
    // `a` to `fresh` hold the ticks each timer is expected to fire at, within 4 ticks.
    struct Case {
        const char* what;
        // Run by the handler of b at tick 2, with the timers a b c d in list order.
        std::function<void(std::vector<DisplayTimer*>& t, DisplayTimer*& fresh, Log& log, QObject& owner)> change;
        std::vector<int> a, b, c, d, fresh;
    };
    const std::vector<int> all{1, 2, 3, 4};
    // A timer stopped before `b` has already fired at tick 2, hence {1, 2}. A timer started at
    // tick 2 first fires at 3. Stopping and restarting `c` skips tick 2, hence {1, 3, 4}.
    const Case cases[] = {
        {"stops the one before", [](auto& t, auto&, auto&, auto&) { t[0]->stop(); }, {1, 2}, all, all, all, {}},
        {"stops the one after", [](auto& t, auto&, auto&, auto&) { t[2]->stop(); }, all, all, {1}, all, {}},
        {"destroys the one after", [](auto& t, auto&, auto&, auto&) { delete t[2]; t[2] = nullptr; }, all, all, {1}, all, {}},
        {"stops itself and the one before", [](auto& t, auto&, auto&, auto&) { t[1]->stop(); t[0]->stop(); },
         {1, 2}, {1, 2}, all, all, {}},
        {"starts a new one",
         [](auto&, auto& fresh, auto& log, auto& owner) { fresh = log.timer(10, 'f', &owner); fresh->start(); },
         all, all, all, all, {3, 4}},
        {"stops and starts the one after", [](auto& t, auto&, auto&, auto&) { t[2]->stop(); t[2]->start(); },
         all, all, {1, 3, 4}, all, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QObject owner;
        Log log;
        std::vector<DisplayTimer*> t;
        for (char name : {'a', 'b', 'c', 'd'})
            t.push_back(log.timer(10, name, &owner));
        DisplayTimer* fresh = nullptr;
        // This handler is connected after the recording one, so `b` logs tick 2 before `change`
        // runs.
        QObject::connect(t[1], &DisplayTimer::timeout, &owner, [&] {
            if (log.tick == 2)
                c.change(t, fresh, log, owner);
        });
        for (DisplayTimer* timer : t)
            timer->start();
        log.run(4);
        EXPECT_EQ(log.ticksOf('a'), c.a);
        EXPECT_EQ(log.ticksOf('b'), c.b);
        EXPECT_EQ(log.ticksOf('c'), c.c);
        EXPECT_EQ(log.ticksOf('d'), c.d);
        EXPECT_EQ(log.ticksOf('f'), c.fresh);
        // Deleted timers were set to null by their case and are skipped here.
        for (DisplayTimer* timer : t)
            if (timer)
                timer->stop();
        if (fresh)
            fresh->stop();
        EXPECT_FALSE(DisplayTick::instance().running());
    }
}

// It runs a hundred times a second for as long as the program runs.
TEST(DisplayTick, ATickAllocatesNothing)
{
    if (!testing_support::allocationsCounted())
        GTEST_SKIP() << "a sanitizer owns the allocator";
    QObject owner;
    Log log;
    // The reserve keeps the log's own growth out of the count.
    log.fired.reserve(1000);
    for (auto [ms, name] : {std::pair{10, 'a'}, std::pair{30, 'b'}, std::pair{100, 'c'}})
        log.timer(ms, name, &owner)->start();
    Window window(log, 'w');
    window.timer->start();
    // One tick before counting, so nothing done only on the first tick is counted.
    log.run(1);
    long made = 0;
    {
        const testing_support::AllocationCount count;
        log.run(100);
        made = count.made();
    }
    EXPECT_EQ(made, 0);
    EXPECT_EQ(log.ticksOf('a').size(), 101u);
    // 100 ms is every 10th tick, so ticks 2 to 101 give 10 firings.
    EXPECT_EQ(log.ticksOf('c').size(), 10u);
    EXPECT_EQ(log.ticksOf('w').size(), 101u);
    window.timer->stop();
    for (DisplayTimer* t : owner.findChildren<DisplayTimer*>())
        t->stop();
}

}  // namespace
