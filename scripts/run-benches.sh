#!/usr/bin/env bash
# Runs every benchmark program of a build folder (make bench calls this).
set -euo pipefail
build=${1:-build/release}
shopt -s nullglob
found=0
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 "${@:2}"
done
[ "$found" = 1 ] || { echo "no benchmark programs in $build/bench"; exit 1; }
