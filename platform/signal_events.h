#pragma once
// How the signal handlers reach the user-interface thread. A handler notes
// the event and wakes a thread of its own, which hands the events on; the
// user-interface thread's wait, a hundred times a second, has nothing more
// to watch than the toolkit's own.

#include <functional>

class QObject;

namespace platform::signal_events {

enum Event : unsigned {
    End = 1u << 0,        // SIGINT, SIGTERM, SIGHUP
    StopNoted = 1u << 1,  // a stop signal left to the taker
    Continued = 1u << 2,  // the process goes on after a stop
};

// Makes the channel; safe first thing in main, and again. Call it before a
// handler that notes events is installed.
void prepare();

// Async-signal-safe. Events noted in a row may arrive as one.
void note(Event event);

// On the user-interface thread: `run` for each `event` noted, for as long as
// `context` lives. An event noted while nobody listened for it, before this
// call included, reaches the first listener for it.
void listen(QObject* context, Event event, std::function<void()> run);

}  // namespace platform::signal_events
