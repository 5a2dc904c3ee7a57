#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and play, and unpacks the
# Debian source packages that the browser build compiles (Bullet, Dear ImGui and fmt) into
# build/debian-src/.
# Idempotent: installs nothing when everything is present, and runs
# apt-get update only when something must be installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  # build tools
  build-essential cmake ninja-build pkg-config git
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # fuzz targets: clang with libFuzzer and the sanitizers' runtimes (make fuzz)
  clang libclang-rt-14-dev
  # engine, game and tools
  libbullet-dev libglm-dev nlohmann-json3-dev libfmt-dev libstb-dev libcli11-dev
  # window, drawing and HUD
  libsdl2-dev libimgui-dev libepoxy-dev libgl-dev libegl-dev
  # sound: OpenAL Soft for playing; sox to make the sound effects (scripts/make_sounds.py) and to
  # measure what the game played in its audio test
  libopenal-dev sox libsox-fmt-base
  # screenshots without a display: Xvfb and Mesa's software OpenGL
  xvfb xauth libgl1-mesa-dri libglx-mesa0 mesa-utils
  # the browser build (make web) and its test in a real browser; the HUD's font is packed with it
  emscripten chromium fonts-dejavu-core dpkg-dev
  # packages and documentation: the Debian package's checks and the API reference
  file lintian desktop-file-utils doxygen
)
# The browser build compiles these from Debian's source packages (web/CMakeLists.txt).
# Each is pinned to the version of the binary package named beside it, when that one is installed.
source_packages=(bullet:libbullet-dev imgui:libimgui-dev fmtlib:libfmt-dev)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sources="$root/build/debian-src"
missing_sources=()
for entry in "${source_packages[@]}"; do
  if [ ! -f "$sources/${entry%%:*}.unpacked" ]; then
    missing_sources+=("$entry")
  fi
done

if [ ${#missing[@]} -eq 0 ] && [ ${#missing_sources[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
# Other builds on the same machine may be installing too: wait for dpkg's lock instead of failing.
apt_wait=(-o DPkg::Lock::Timeout=600)

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get "${apt_wait[@]}" update -q
  $sudo apt-get "${apt_wait[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi

# Source packages come from the same Debian archive as the binary ones, through a deb-src entry that
# lives only for this step: a private apt state in a temporary folder, so the machine's own sources
# and package lists are left as they were. The versions are those of the installed binary packages.
if [ ${#missing_sources[@]} -gt 0 ]; then
  echo "install-deps: fetching the Debian sources of ${missing_sources[*]%%:*} into $sources"
  apt_src=$(mktemp -d)
  trap 'rm -rf "$apt_src"' EXIT
  mkdir -p "$apt_src/parts" "$apt_src/lists/partial" "$apt_src/cache/archives/partial"
  for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$list" >"$apt_src/parts/$(basename "$list")"
  done
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    sed -n -e 's/^deb /deb-src /p' "$list" >"$apt_src/parts/$(basename "$list")"
  done
  apt_private=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_src/parts"
    -o "Dir::State::Lists=$apt_src/lists" -o "Dir::Cache=$apt_src/cache")
  # As root, apt hands downloads to its own user, who cannot enter a private temporary folder.
  if [ "$(id -u)" -eq 0 ]; then
    apt_private+=(-o APT::Sandbox::User=root)
  fi
  apt-get "${apt_private[@]}" update -q
  mkdir -p "$sources"
  for entry in "${missing_sources[@]}"; do
    p=${entry%%:*}
    version=$(dpkg-query -W -f='${source:Version}' "${entry#*:}" 2>/dev/null || true)
    rm -rf "${sources:?}/$p" "$sources/$p".*
    mkdir -p "$sources/$p"
    # The installed version may have left the archive (a newer one replaced it): then the current one.
    (cd "$sources/$p" && { apt-get "${apt_private[@]}" source -q "$p${version:+=$version}" >/dev/null ||
      apt-get "${apt_private[@]}" source -q "$p" >/dev/null; })
    touch "$sources/$p.unpacked"
  done
fi
