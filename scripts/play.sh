#!/usr/bin/env bash
# Starts the game from a build folder (make play calls this after building).
# With a display it opens the game's window. Without one it says so and plays a short scripted demo
# instead, under Xvfb when that is installed, writing a screenshot of it.
set -euo pipefail
build=${1:-build/release}
game="$build/app/blastwater"
if [ ! -x "$game" ]; then
  echo "The game is not built in $build; this build has only the coroutine runtime. Its demo:"
  exec "$build/app/tarn_demo"
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "${@:2}"
fi

shot="$build/demo-screenshot.png"
# The demo keeps its level and analytics apart from a real player's.
demo=(--frames 180 --seed 1 --data-dir "$build/demo-data" --tap 60:@Base "${@:2}")
echo "There is no display here, so the game cannot open its window."
if command -v xvfb-run >/dev/null 2>&1; then
  echo "Playing a short scripted demo under Xvfb instead; its screenshot goes to $shot"
  xvfb-run -a -s "-screen 0 1280x1280x24" "$game" "${demo[@]}" --screenshot "150:$shot"
else
  echo "Playing a short scripted demo headless instead (install xvfb for a screenshot)."
  "$game" --headless "${demo[@]}"
fi
