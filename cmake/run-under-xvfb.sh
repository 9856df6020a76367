#!/bin/sh
# Runs a test program under a throw-away X server when xvfb-run is installed; without it
# the program runs as it is and skips itself when it finds no display. XVFB_SCREENS may
# give the server's screens (default: one of 1280x1024).
if command -v xvfb-run >/dev/null 2>&1; then
  # Tests run in parallel: each looks for a free display from a number of its own, or
  # two servers started at once could take the same one. The server does not start
  # afresh when a test's last connection closes (the next one would be refused).
  exec xvfb-run -a -n $((100 + $$ * 7919 % 30000)) -s "-noreset ${XVFB_SCREENS:--screen 0 1280x1024x24}" "$@"
fi
echo "run-under-xvfb: xvfb-run is not installed; the test will skip without a display" >&2
exec "$@"
