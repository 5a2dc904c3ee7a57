#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and play.
# Idempotent: installs nothing when everything is present, and runs
# apt-get update only when something must be installed.
set -euo pipefail

packages=(
  # build tools
  build-essential cmake ninja-build pkg-config git
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # engine, game and tools
  libbullet-dev libglm-dev nlohmann-json3-dev libfmt-dev libstb-dev libcli11-dev
  # window, drawing and HUD
  libsdl2-dev libimgui-dev libepoxy-dev libgl-dev libegl-dev
  # screenshots without a display: Xvfb and Mesa's software OpenGL
  xvfb xauth libgl1-mesa-dri libglx-mesa0 mesa-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
