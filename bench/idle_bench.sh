#!/bin/sh
# The whole program idle: started on a virtual display of its own on a
# machine without a board (so with the dummy device); its CPU time and wakes
# per thread over the given seconds once its main window is up, and again
# with the graph and the pad open ("Graph + pad" pressed from the keyboard,
# Tab and Space from Init). Beside it, over the same seconds, its floor: a
# bare Qt window with a 10 ms timer and a thread sleeping to 10 ms deadlines,
# both doing nothing, and last what the program costs over it. Measured at
# the same time, a change in the machine's load meets both alike. Two
# identical processes started apart differ by a fifth or more on a virtual
# machine, each for its whole life (where its wakes fall among the others'),
# so each round starts both afresh and the summary gives the median of the
# rounds. Only the processes started here are measured and ended, by the
# ids held.
#
#   bench/idle_bench.sh [build folder] [seconds] [rounds]    (build, 30, 3)
set -eu
build=${1:-build}
seconds=${2:-30}
rounds=${3:-3}
. "$(dirname "$0")/processes.sh"
command -v xwininfo >/dev/null || { echo "xwininfo is missing (package x11-utils)"; exit 1; }

# Of every thread of $1, one "tid cpu-ns wakes name" a line; wakes are the
# times the thread gave up the processor to wait.
threads() {
    for t in /proc/$1/task/*; do
        [ -r "$t/schedstat" ] || continue
        echo "${t##*/} $(cut -d' ' -f1 "$t/schedstat") $(sed -n 's/^voluntary_ctxt_switches:[[:space:]]*//p' "$t/status") $(tr ' ' '_' <"$t/comm")"
    done
}

# $1 the title, $2 the process id (its user-interface thread has the same
# id), $3 and $4 the readings before and after.
report() {
    echo "$1 ($seconds s)"
    awk -v s="$seconds" -v ui="$2" '
        NR == FNR { cpu[$1] = $2; wakes[$1] = $3; next }
        ($1 in cpu) {
            ms = ($2 - cpu[$1]) / 1e6 / s
            total += ms
            printf "  %-20s %8.3f ms/s  %6.3f %% of a core  %6.1f wakes/s%s\n", $4, ms, ms / 10, ($3 - wakes[$1]) / s,
                $1 == ui ? "  (user-interface thread)" : ""
        }
        END { printf "  %-20s %8.3f ms/s  %6.3f %% of a core\n", "whole program", total, total / 10 }
    ' "$3" "$4"
}

# The program over its floor, whole and user-interface thread: $1 and $2 the
# two process ids, $3 to $6 the program's and the floor's readings.
beside() {
    awk -v s="$seconds" -v p="$1" -v f="$2" '
        FNR == 1 { file++ }
        file == 2 && ($1 in seen) { d = ($2 - first[$1]) / 1e6 / s; prog += d; if ($1 == p) progui = d }
        file == 4 && ($1 in seen) { d = ($2 - first[$1]) / 1e6 / s; floor += d; if ($1 == f) floorui = d }
        file == 1 || file == 3 { first[$1] = $2; seen[$1] = 1 }
        END {
            printf "  the program over its floor: %+.3f ms/s, %+.3f points of a core (user-interface thread %+.3f ms/s), %.2f x\n",
                prog - floor, (prog - floor) / 10, progui - floorui, prog / floor
            printf "%s %.3f %.3f\n", what, prog, floor >>totals
        }
    ' what="$7" totals="$work/totals" "$3" "$4" "$5" "$6"
}

measure() {
    threads "$program" >"$work/p0"
    threads "$floor" >"$work/f0"
    pause_for "$seconds"
    threads "$program" >"$work/p1"
    threads "$floor" >"$work/f1"
    report "the program, dummy device, $1" "$program" "$work/p0" "$work/p1"
    report "floor: bare window, 10 ms timer, 10 ms loop" "$floor" "$work/f0" "$work/f1"
    beside "$program" "$floor" "$work/p0" "$work/p1" "$work/f0" "$work/f1" "$2"
}

# One round: the program and its floor started afresh, measured with the
# main window and again with the graph and the pad, then ended.
round() {
    start_display
    program_display=$display
    program_xvfb=$display_pid
    launch env DISPLAY="$program_display" "$build/bin/orla_setup" >/dev/null 2>&1
    program=$!
    start_display
    floor_display=$display
    floor_xvfb=$display_pid
    launch env DISPLAY="$floor_display" "$build/bench/bare_window" >/dev/null 2>&1
    floor=$!
    wait_window "$program_display" "Telescope control"
    wait_window "$floor_display" "bare window"
    pause_for 3  # the start-up done

    measure "main window" main
    DISPLAY=$program_display "$build/bench/x_probe" keys "Telescope control" Tab space
    wait_window "$program_display" "Form2"
    pause_for 1
    echo
    measure "graph and pad open" graph
    end_these "$program" "$floor" "$program_xvfb" "$floor_xvfb"
}

round_number=1
while [ "$round_number" -le "$rounds" ]; do
    echo "round $round_number of $rounds"
    round
    echo
    round_number=$((round_number + 1))
done

# The median and range of the rounds' ratios, and the median totals.
summary() {
    awk -v what="$1" '$1 == what { n++; r[n] = $2 / $3; p[n] = $2; f[n] = $3 }
        function median(a, n,   i, j, t) {
            for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
            return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
        }
        END {
            for (i = 1; i <= n; i++) s[i] = r[i]
            m = median(s, n)
            printf "  %-20s %.2f x its floor (%.2f to %.2f x); program %.2f ms/s, floor %.2f ms/s (medians)\n",
                label, m, s[1], s[n], median(p, n), median(f, n)
        }' label="$2" "$work/totals"
}
echo "over $rounds rounds of $seconds s, the program against its floor:"
summary main "main window"
summary graph "graph and pad open"
