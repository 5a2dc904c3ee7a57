#!/usr/bin/env bash
# Starts the game from a build folder (make play calls this after building).
set -euo pipefail
build=${1:-build/release}
if [ -x "$build/app/blastwater" ]; then
  exec "$build/app/blastwater" "${@:2}"
fi
echo "The game is not there yet: this build has only the coroutine runtime."
echo "Here is a small demo of it instead."
exec "$build/app/tarn_demo"
