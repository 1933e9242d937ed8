# Sourced by the benchmark scripts: processes they start, each held by its
# id, ended on every way out (normal end, failure, SIGINT, SIGTERM, SIGHUP);
# never a process found by its name, which may be somebody else's.
work=$(mktemp -d)
started=
export HOME="$work/home"
mkdir -p "$HOME"

napper=
end_started() {
    [ -z "$napper" ] || kill -TERM "$napper" 2>/dev/null || true
    # Unquoted: one id a word.
    # shellcheck disable=SC2086
    end_these $started
    rm -rf "$work"
}
trap end_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Ends the given processes started here, waits for each, and holds their
# ids no longer: a waited-for id may pass to another process.
end_these() {
    for p in "$@"; do kill -TERM "$p" 2>/dev/null || true; done
    # Up to 5 s for them all, then what is left is killed.
    tries=0
    for p in "$@"; do
        while kill -0 "$p" 2>/dev/null && [ $tries -lt 500 ]; do
            sleep 0.01
            tries=$((tries + 1))
        done
        kill -KILL "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    kept=
    for p in $started; do
        gone=false
        for q in "$@"; do [ "$p" = "$q" ] && gone=true; done
        $gone || kept="$kept $p"
    done
    started=$kept
}

# Runs the command in the background and holds its id in $! and $started.
# Called directly, never in $(...): a subshell's list would be lost. Nothing
# waits for them before the end, so no id held can pass to another process.
launch() {
    "$@" &
    started="$started $!"
}

# Sleeps $1 seconds; a signal ends the sleep at once (and the script with it).
pause_for() {
    sleep "$1" &
    napper=$!
    wait "$napper" || true
    napper=
}

# Starts a virtual display of its own (Xvfb picks a free number); sets
# $display, and $display_pid to its server's id.
start_display() {
    command -v Xvfb >/dev/null || { echo "Xvfb is missing (package xvfb)" >&2; exit 1; }
    number_file="$work/display.$$.$(date +%s%N)"
    : >"$number_file"
    launch Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1
    display_pid=$!
    i=0
    until [ -s "$number_file" ]; do
        i=$((i + 1))
        [ $i -le 500 ] || { echo "the virtual display did not start" >&2; exit 1; }
        sleep 0.01
    done
    display=:$(cat "$number_file")
}

# Waits until display $1 shows a top-level window named $2.
wait_window() {
    i=0
    until xwininfo -display "$1" -name "$2" >/dev/null 2>&1; do
        i=$((i + 1))
        [ $i -le 1000 ] || { echo "no window \"$2\" within 10 s" >&2; exit 1; }
        sleep 0.01
    done
}
