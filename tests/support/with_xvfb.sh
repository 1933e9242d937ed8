#!/bin/sh
# Runs a test program on a virtual X display of its own, for the tests that
# need the toolkit's X11 platform. The server picks a free number itself and
# writes it once it takes connections. Exits 77 (skipped) where no virtual
# display server is installed.
#
# Only clients holding the display's cookie get in: a client of somebody
# else's (a window manager started for another display, say) that reaches
# this number would frame the test's windows before the test does.
set -eu
command -v Xvfb >/dev/null 2>&1 || { echo "no Xvfb: skipped"; exit 77; }
command -v xauth >/dev/null 2>&1 || { echo "no xauth: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
XAUTHORITY="$work/auth"
export XAUTHORITY
: >"$XAUTHORITY"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
# The server takes every cookie of its file, whatever display it is listed for.
xauth -q add :0 . "$cookie"
Xvfb -displayfd 3 -nolisten tcp -noreset -auth "$XAUTHORITY" -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
i=0
until [ -s "$work/display" ]; do
    i=$((i + 1))
    if [ $i -gt 3000 ] || ! kill -0 $xvfb 2>/dev/null; then
        echo "no virtual display: $(cat "$work/xvfb.log")"
        exit 1
    fi
    sleep 0.01
done
display=:$(cat "$work/display")
xauth -q add "$display" . "$cookie"
DISPLAY=$display QT_QPA_PLATFORM=xcb "$@"
