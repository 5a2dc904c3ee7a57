#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a given time and fails on any finding (make fuzz).
#   fuzz/run.sh [BUILD] [SECONDS] [JOBS]
# Each target starts from the seeds made from the shipped files and the regression inputs in
# fuzz/regressions/<target>/ (each refused or survived once, before the fuzzing starts), with a
# fresh working corpus under BUILD/fuzz-run. A finding is left in BUILD/fuzz-run/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/fuzz}
seconds=${2:-60}
jobs=${3:-$(nproc)}
targets=(assets settings replay command_line plain_json)
work=$build/fuzz-run
rm -rf "$work"
mkdir -p "$work/findings"
"$build/fuzz/make_seeds" "$root/assets" "$work/seeds"

run_target() {
  local target=$1
  mkdir -p "$work/corpus/$target" "$work/seeds/$target"
  # -timeout: an input that runs this long is a hang; -rss_limit_mb: one that grows this big leaks
  # or allocates without bound.
  if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/findings/$target-" \
      "$work/corpus/$target" "$work/seeds/$target" "$root/fuzz/regressions/$target" \
      >"$work/$target.log" 2>&1; then
    echo "fuzz_$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$work/$target.log" | tail -1), no finding"
  else
    echo "fuzz_$target: FINDING (log: $work/$target.log)"
    grep -E '^(==[0-9]+==|SUMMARY|.*runtime error|artifact_prefix|Test unit written)' "$work/$target.log" | head -20
    return 1
  fi
}

failed=0
running=0
for target in "${targets[@]}"; do
  run_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz: findings in $work/findings"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, no finding"
