#!/usr/bin/env bash
# Makes the README's pictures (docs/*.png) with the game itself: stages in play at the phone's
# 720x1280 (a splash, a blast, the win panel, three stages), one landscape and one tall-phone view,
# the screens around the stages as a player starts the game (the title, the stage map, the first
# stage's tutorial), and, when the browser version is built (make web) and chromium is here, the
# browser test's picture.
# The taps are the shipped winning replays' at 720x1280, and taps at named objects elsewhere.
#
#   scripts/make_screenshots.sh [BUILD_DIR]    (default build/release; needs the game built)
#
# Without a display it runs the game under xvfb-run (Mesa's software renderer). The pictures are
# drawn with 4x multisampling, as a phone's GPU draws them (the game leaves it off on a software
# renderer by default, where it doubles every frame's cost).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
game="$build/app/blastwater"
out="$root/docs"
[ -x "$game" ] || { echo "the game is not built in $build (cmake --build --preset release)"; exit 1; }
run=("$game")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "no display and no xvfb-run"; exit 1; }
  run=(xvfb-run -a -s "-screen 0 2400x2400x24" "$game")
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# The --tap flags of a replay file.
replay_taps() {
  python3 - "$1" <<'EOF'
import json, sys
replay = json.load(open(sys.argv[1]))
print(" ".join(f"--tap {t['frame']}:{t['x']},{t['y']}+{t['hold']}" for t in replay["taps"]))
EOF
}

# shoot STAGE SIZE FRAMES "TAPS" NAME:FRAME...: plays stage STAGE (1-based) and writes the frames.
shoot() {
  local stage=$1 size=$2 frames=$3 taps=$4
  shift 4
  local data="$work/data$stage-$size"
  mkdir -p "$data"
  echo "{\"level\": $((stage - 1))}" > "$data/settings.json"
  local shots=()
  for shot in "$@"; do
    shots+=(--screenshot "${shot#*:}:$out/${shot%%:*}.png")
  done
  # shellcheck disable=SC2086 # the taps are separate words
  "${run[@]}" --assets "$root/assets" --data-dir "$data" --size "$size" --samples 4 --fps 60 \
    --frames "$frames" $taps "${shots[@]}" > "$work/log.txt" 2>&1 || { cat "$work/log.txt"; exit 1; }
  echo "stage $stage at $size: $*"
}

replays="$root/assets/replays"
shoot 1 720x1280 200 "$(replay_taps "$replays/stage01.replay")" in-play:118
shoot 12 720x1280 235 "$(replay_taps "$replays/stage12.replay")" explosion:58 result-panel:230
shoot 6 720x1280 8 "" stage06:5
shoot 8 720x1280 8 "" stage08:5
shoot 11 720x1280 8 "" stage11:5
shoot 8 1280x720 110 "--tap 20:@PresentA --tap 35:@BallRed --tap 50:@Candy" landscape:82
shoot 11 1080x2340 110 "--tap 20:@MelonLeft --tap 40:@CubeDog" tall-phone:86
# menus NAME SETTINGS FRAMES ARGS...: starts the game on its title with SETTINGS as its stored file.
menus() {
  local name=$1 settings=$2 frames=$3
  shift 3
  local data="$work/menus-$name"
  mkdir -p "$data"
  echo "$settings" > "$data/settings.json"
  "${run[@]}" --assets "$root/assets" --data-dir "$data" --size 720x1280 --samples 4 --fps 60 --title \
    --frames "$frames" "$@" > "$work/log.txt" 2>&1 || { cat "$work/log.txt"; exit 1; }
  echo "$name"
}
reached='{"level": 3, "furthest": 3, "stars.1": 3, "stars.2": 2, "stars.3": 1}'
menus title "$reached" 12 --screenshot "10:$out/title.png"
menus stage-map "$reached" 12 --click 5:StagesButton --screenshot "10:$out/stage-map.png"
menus tutorial '{}' 40 --click 5:PlayButton --screenshot "36:$out/tutorial.png"
if [ -f "$root/build/web/blastwater.wasm" ] && command -v node >/dev/null && command -v chromium >/dev/null; then
  (cd "$root" && node tests/web/browser_test.mjs --web build/web --chromium "$(command -v chromium)" \
    --replay assets/replays/stage01.replay --pictures "$work/browser" > "$work/browser.log" 2>&1) ||
    { cat "$work/browser.log"; exit 1; }
  cp "$work/browser/stage02.png" "$out/browser.png"
  echo "the browser version: browser"
fi
echo "pictures in $out"
