#!/usr/bin/env bash
# Makes the README's pictures (docs/*.png) with the game itself: stages in play at the phone's
# 720x1280 (a splash, a blast, the win panel, and one stage of each world just as its first blast
# throws things about), one landscape and one tall-phone view, the screens around the stages as a
# player starts the game (the title, the stage map, the first stage's tutorial), and, when the
# browser version is built (make web) and chromium is here, the browser test's picture. The taps
# are the shipped winning replays' at 720x1280 (with their seeds), and taps at named objects
# elsewhere.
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

# The --seed and --tap flags of a replay file.
replay_taps() {
  python3 - "$1" <<'EOF'
import json, sys
replay = json.load(open(sys.argv[1]))
print(" ".join([f"--seed {replay['seed']}"] +
               [f"--tap {t['frame']}:{t['x']},{t['y']}+{t['hold']}" for t in replay["taps"]]))
EOF
}

# A frame of a replay: "first+N" (N frames after its first tap) or "end+N" (after its last frame).
replay_frame() {
  python3 - "$1" "$2" <<'EOF'
import json, sys
replay = json.load(open(sys.argv[1]))
base, offset = sys.argv[2].split("+")
print((replay["taps"][0]["frame"] if base == "first" else replay["frames"]) + int(offset))
EOF
}

# shoot_replay STAGE NAME:WHEN...: plays a stage's shipped replay at 720x1280 and writes the frames
# (WHEN as replay_frame reads it).
shoot_replay() {
  local stage=$1
  shift
  local replay
  replay=$(printf "%s/stage%02d.replay" "$replays" "$stage")
  local shots=() last=0
  for shot in "$@"; do
    local frame
    frame=$(replay_frame "$replay" "${shot#*:}")
    shots+=("${shot%%:*}:$frame")
    [ "$frame" -gt "$last" ] && last=$frame
  done
  shoot "$stage" 720x1280 $((last + 5)) "$(replay_taps "$replay")" "${shots[@]}"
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
shoot_replay 1 in-play:first+40
shoot_replay 20 explosion:first+58 result-panel:end+60
# One stage of each world: a tap on sand blasts at once, a charge after its fuse of 0.8 to 1 s.
shoot_replay 9 world1:first+14
shoot_replay 13 world2:first+70
shoot_replay 30 world3:first+72
shoot 3 1280x720 110 "--tap 20:@TrashA --tap 35:@Melon --tap 50:@Car" landscape:82
shoot 4 1080x2340 110 "--tap 20:@MelonLeft --tap 40:@CubeDog" tall-phone:86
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
