#!/usr/bin/env bash
# Runs a test program with a display to draw on: under a virtual X server (xvfb-run, Mesa's
# software OpenGL) when xvfb-run is installed, else on the display there is, if any.
set -u
for arg in "$@"; do
  # Listing the tests draws nothing.
  if [[ $arg == --gtest_list_tests ]]; then
    exec "$@"
  fi
done
# X11 and Mesa keep a few allocations until exit by design; the leak checker is told to ignore them.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
if command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x1280x24" "$@"
fi
exec "$@"
