#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, skipping what is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-tools-dev libqt6opengl6-dev libxkbcommon-dev qt6-svg-dev qt6-qpa-plugins
  libgl-dev fonts-dejavu-core
  libhidapi-dev libjsoncpp-dev libcurl4-openssl-dev libudev-dev libasound2-dev libpulse-dev libfftw3-dev
  lintian appstream fonts-noto-cjk fonts-noto-core
  libssl-dev openssl
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool libxcb1-dev
  dbus-daemon systemd
  clang libclang-rt-14-dev
)
# --bench: also what the hand-run GUI footprint benchmark needs (bench/gui_footprint): the
# reference program it measures t47 beside, bc for its arithmetic, and a small window manager so
# that minimising a window really iconifies it. Never needed to build.
if [ "${1:-}" = "--bench" ]; then
  packages+=(ckb-next bc twm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
