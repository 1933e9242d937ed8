#pragma once
// How the program stops when a terminal stops it (Ctrl-Z, or a program in the
// background that reads or writes the terminal), so that what must be settled
// first is settled: the taker (the control loop) stops the mount, then the
// process stops as by default.

#include <functional>

class QObject;

namespace platform {

// Installs the handler of the stop signals (SIGTSTP from Ctrl-Z; SIGTTIN and
// SIGTTOU, which a terminal sends a program in the background). Safe first
// thing in main, before anything else exists.
void catchStopSignals();

// A stop signal stops the process at once, as by default, unless a taker is
// armed: then it is left pending for the taker, which settles what must be
// settled first and stops the process itself (stopProcess). The handler
// calls `wake`, which must therefore be async-signal-safe, so a taker that
// sleeps sees the stop at once. One taker at a time. A stop raised again
// on another thread than the taker's before the taker took it (a write to
// the terminal from the background, restarted after the handler) keeps that
// thread waiting until it is taken, and after a second nobody took it the
// process stops as by default.
void armStopTaker(void (*wake)());
// Disarms; the signal of a stop still pending, which is taken, or 0.
int disarmStopTaker();
// The signal of the stop pending, or 0; taking it leaves none pending. Any
// thread; the one that last looked counts as the taker's.
int takeStop();
bool stopPending();
// Stops the process as `signal`'s default action does and returns once it
// has been continued (SIGCONT), which discards any stop raised before it, as
// the system does; then the continue listeners run on the user-interface
// thread. Any thread.
void stopProcess(int signal);
// On the user-interface thread, for as long as `context` lives: `noted` for
// each stop left to the taker, `continued` once the process goes on after a
// stop, whoever stopped it.
void onStopNoted(QObject* context, std::function<void()> noted);
void onContinue(QObject* context, std::function<void()> continued);
// Tests: what stopProcess does instead of stopping the process (the
// listeners still run after it); nullptr puts the real stop back.
using StopAction = void (*)(int signal);
void setStopAction(StopAction action);

}  // namespace platform
