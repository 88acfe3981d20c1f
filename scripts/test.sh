#!/usr/bin/env bash
# Builds everything and runs every test (slow soak and crash runs only with T47_SLOW_TESTS=1).
# T47_SANITIZE=thread runs the suite under ThreadSanitizer, T47_SANITIZE=address,undefined under
# AddressSanitizer, LeakSanitizer and UBSan, each in a build folder of its own (build-thread,
# build-address-undefined).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
extra=()
if [ -n "${T47_SANITIZE:-}" ]; then
  build="$root/build-${T47_SANITIZE//,/-}"
  extra+=("-DT47_SANITIZE=$T47_SANITIZE" "-DT47_BUILD_BENCH=OFF")
fi
"$root/scripts/build.sh" "$build" "${extra[@]}"
source "$root/scripts/sanitizer-env.sh"
t47_sanitizer_env "${T47_SANITIZE:-}"
export QT_QPA_PLATFORM=offscreen
labels=(-LE slow)
if [ "${T47_SLOW_TESTS:-0}" = "1" ]; then labels=(); fi
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300 "${labels[@]}"
