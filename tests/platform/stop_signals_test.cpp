// The stop signals (Ctrl-Z, and a terminal's stops of a program in the
// background): what the taker settles first, and the listeners.

#include "platform/stop_signals.h"
#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Each in a child process of its own, which really stops.

// The child's side of the pipes: what it did, in order, one letter each.
int g_said = -1;
int g_wakes = -1;
void say(char c) { [[maybe_unused]] const auto n = ::write(g_said, &c, 1); }
void wakeTaker() { say('w'); [[maybe_unused]] const auto n = ::write(g_wakes, "w", 1); }

// A child that catches the signals and, with `taker`, takes each stop as the
// control loop does: "m" (the mount stopped), then the stop, then "g" (it
// goes on); "e" once it is told to end. Without a taker the stop comes
// straight from the signal. Runs on a single thread: a forked copy of a
// process with threads may make none of its own.
pid_t startChild(bool taker, int& said, int& tell)
{
    int out[2], in[2], wakes[2];
    if (::pipe(out) != 0 || ::pipe(in) != 0 || ::pipe(wakes) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid != 0) {
        ::close(out[1]);
        ::close(in[0]);
        ::close(wakes[0]);
        ::close(wakes[1]);
        said = out[0];
        tell = in[1];
        // Its own process group, whose parent is in this session: the stop
        // signals stop only a group that is not orphaned.
        ::setpgid(pid, pid);
        return pid;
    }
    ::setpgid(0, 0);
    g_said = out[1];
    g_wakes = wakes[1];
    platform::catchStopSignals();
    if (taker)
        platform::armStopTaker(&wakeTaker);
    else
        platform::disarmStopTaker();  // whatever the parent had armed
    say('r');  // ready
    pollfd fds[2] = {{wakes[0], POLLIN, 0}, {in[0], POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0)
            continue;  // interrupted by the signal itself
        if (fds[1].revents)
            break;
        char b;
        [[maybe_unused]] const auto n = ::read(wakes[0], &b, 1);
        if (const int signal = platform::takeStop()) {
            say('m');
            platform::stopProcess(signal);
            say('g');
        }
    }
    say('e');
    ::_exit(0);
}

// What the child has said so far, waiting up to 10 s for `atLeast` letters.
std::string heard(int fd, std::size_t atLeast)
{
    std::string got;
    pollfd p{fd, POLLIN, 0};
    while (got.size() < atLeast && ::poll(&p, 1, 10000) > 0) {
        char b;
        if (::read(fd, &b, 1) != 1)
            break;
        got += b;
    }
    return got;
}

// Everything the child has said already, without waiting.
std::string heardNow(int fd)
{
    std::string got;
    pollfd p{fd, POLLIN, 0};
    char b;
    while (::poll(&p, 1, 0) > 0 && ::read(fd, &b, 1) == 1)
        got += b;
    return got;
}

// The child's next change of state (stopped, or ended), waiting up to 10 s;
// false when none came.
bool changed(pid_t child, int& status)
{
    for (int i = 0; i < 10000; ++i) {
        const pid_t r = ::waitpid(child, &status, WUNTRACED | WNOHANG);
        if (r == child)
            return true;
        if (r < 0)
            return false;
        ::usleep(1000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return false;
}

struct StopCase {
    int signal;
    const char* name;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// Raised in this process, a stop signal nobody catches stops the tests.
bool caught(int signal)
{
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN;
}

class StopSignals : public testing::TestWithParam<StopCase> {};

TEST_P(StopSignals, TheTakerSettlesFirstThenTheProcessStopsAndGoesOnWhenContinued)
{
    const int signal = GetParam().signal;
    int said = -1, tell = -1;
    const pid_t child = startChild(true, said, tell);
    ASSERT_GT(child, 0);
    ASSERT_EQ(heard(said, 1), "r");

    ASSERT_EQ(::kill(child, signal), 0);
    int status = 0;
    ASSERT_TRUE(changed(child, status));
    ASSERT_TRUE(WIFSTOPPED(status)) << "the stop signal did not stop the process";
    EXPECT_EQ(WSTOPSIG(status), signal) << "stopped as the signal's default action does";
    EXPECT_EQ(heardNow(said), "wm") << "the taker was woken and stopped the mount before the process stopped";

    ASSERT_EQ(::kill(child, SIGCONT), 0);
    EXPECT_EQ(heard(said, 1), "g") << "once continued the taker goes on";

    // A second stop is caught as the first was: the handler is back.
    ASSERT_EQ(::kill(child, signal), 0);
    ASSERT_TRUE(changed(child, status));
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(heardNow(said), "wm");
    ASSERT_EQ(::kill(child, SIGCONT), 0);
    EXPECT_EQ(heard(said, 1), "g");

    ASSERT_EQ(::write(tell, "x", 1), 1);
    ASSERT_TRUE(changed(child, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(heard(said, 1), "e");
    ::close(said);
    ::close(tell);
}

TEST_P(StopSignals, WithoutATakerTheSignalStopsTheProcessAtOnce)
{
    const int signal = GetParam().signal;
    int said = -1, tell = -1;
    const pid_t child = startChild(false, said, tell);
    ASSERT_GT(child, 0);
    ASSERT_EQ(heard(said, 1), "r");

    ASSERT_EQ(::kill(child, signal), 0);
    int status = 0;
    ASSERT_TRUE(changed(child, status));
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(WSTOPSIG(status), signal);
    EXPECT_EQ(heardNow(said), "") << "nobody was asked to settle anything";
    ASSERT_EQ(::kill(child, SIGCONT), 0);

    ASSERT_EQ(::write(tell, "x", 1), 1);
    ASSERT_TRUE(changed(child, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "it went on after the continue";
    EXPECT_EQ(heard(said, 1), "e");
    ::close(said);
    ::close(tell);
}

INSTANTIATE_TEST_SUITE_P(EachStopSignal, StopSignals,
                         testing::Values(StopCase{SIGTSTP, "SIGTSTP"}, StopCase{SIGTTIN, "SIGTTIN"},
                                         StopCase{SIGTTOU, "SIGTTOU"}),
                         [](const testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

// `stty tostop`: a write to the terminal from the background raises SIGTTOU,
// and restarted after the handler (SA_RESTART) raises it again at once. In a
// session of its own on a terminal of its own: a process in the background
// writes to it, with a taker armed that takes nothing. 0 when that process
// stopped by SIGTTOU, having spent little time running meanwhile.
int backgroundWriteUnderTostop()
{
    if (::setsid() < 0)
        return 10;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return 11;
    const int terminal = ::open(::ptsname(master), O_RDWR);  // the session's terminal from now on
    termios t{};
    if (terminal < 0 || ::tcgetattr(terminal, &t) != 0)
        return 12;
    t.c_lflag |= TOSTOP;
    if (::tcsetattr(terminal, TCSANOW, &t) != 0)
        return 13;
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::setpgid(0, 0);  // the background; its parent, in this session, keeps the group from being orphaned
        platform::catchStopSignals();
        platform::armStopTaker(nullptr);
        [[maybe_unused]] const auto n = ::write(terminal, "x\n", 2);
        ::_exit(0);
    }
    ::setpgid(writer, writer);
    int status = 0;
    bool stopped = false;
    for (int i = 0; i < 5000 && !stopped; ++i) {
        if (::waitpid(writer, &status, WUNTRACED | WNOHANG) == writer)
            stopped = true;
        else
            ::usleep(1000);
    }
    // What it ran for: utime and stime, the 14th and 15th fields of its stat.
    long ticks = -1;
    if (std::FILE* f = std::fopen(("/proc/" + std::to_string(writer) + "/stat").c_str(), "r")) {
        char line[1024] = {};
        if (std::fgets(line, sizeof line, f)) {
            const char* p = std::strrchr(line, ')');
            unsigned long user = 0, system = 0;
            if (p && std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) == 2)
                ticks = static_cast<long>(user + system);
        }
        std::fclose(f);
    }
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    if (!stopped)
        return 2;  // it never stopped: it spun in the write
    if (!WIFSTOPPED(status) || WSTOPSIG(status) != SIGTTOU)
        return 3;
    if (ticks < 0 || ticks * 1000 / ::sysconf(_SC_CLK_TCK) > 300)
        return 4;  // it stopped, but only after running for long
    return 0;
}

TEST(StopSignalsOnATerminal, ABackgroundWriteUnderTostopWhoseStopNobodyTakesStopsTheProcessWithoutSpinning)
{
#ifdef __SANITIZE_THREAD__
    // The thread checker runs a handler only once the call it interrupted
    // returns, and a restarted write never does.
    GTEST_SKIP() << "signal handlers are deferred under ThreadSanitizer";
#endif
    const pid_t session = ::fork();
    if (session == 0)
        ::_exit(backgroundWriteUnderTostop());
    ASSERT_GT(session, 0);
    int status = 0;
    ASSERT_TRUE(changed(session, status));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: it spun and never stopped; 3: stopped otherwise; 4: it ran too long first";
}

// A stop the taker did not take before it was disarmed is the disarm's to
// settle; the listeners hear of the stop and of the continue.
std::atomic<int> g_stoppedBy{0};
void recordStop(int signal) { g_stoppedBy = signal; }

TEST(StopSignalsInProcess, APendingStopGoesToWhoeverDisarmsAndTheListenersHearOfIt)
{
    platform::catchStopSignals();
    for (const int signal : {SIGTSTP, SIGTTIN, SIGTTOU})
        ASSERT_TRUE(caught(signal)) << signal;
    platform::setStopAction(&recordStop);
    QObject context;
    int noted = 0, continued = 0;
    platform::onStopNoted(&context, [&] { ++noted; });
    platform::onContinue(&context, [&] { ++continued; });

    platform::armStopTaker(nullptr);
    std::raise(SIGTSTP);
    EXPECT_TRUE(platform::stopPending());
    EXPECT_EQ(g_stoppedBy, 0) << "left to the taker";
    EXPECT_EQ(platform::disarmStopTaker(), SIGTSTP);
    EXPECT_FALSE(platform::stopPending());
    platform::stopProcess(SIGTSTP);
    EXPECT_EQ(g_stoppedBy, SIGTSTP);
    ASSERT_TRUE(testing_support::waitUntil([&] { return noted == 1 && continued == 1; }));

    // Disarmed: the handler stops at once, and the continue is heard.
    g_stoppedBy = 0;
    std::raise(SIGTTOU);
    EXPECT_EQ(g_stoppedBy, SIGTTOU);
    EXPECT_FALSE(platform::stopPending());
    ASSERT_TRUE(testing_support::waitUntil([&] { return continued == 2; }));
    EXPECT_EQ(noted, 1);
    platform::setStopAction(nullptr);
}

}  // namespace
