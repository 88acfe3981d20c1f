#!/usr/bin/env bash
# The reliability checks CI runs beside scripts/test.sh, in a clang build of the core with
# AddressSanitizer and UBSan (build-fuzz/, without the Qt parts and the benchmarks):
#   1. every libFuzzer target of tests/fuzz for T47_FUZZ_SECONDS seconds (default 20), label "fuzz",
#      with a line per target: run time, executions, findings;
#   2. the core tests (transport, profiles, audio, devices, sim) under the sanitizers.
# T47_FUZZ_ONLY=1 leaves out step 2.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${T47_FUZZ_BUILD:-$root/build-fuzz}"
"$root/scripts/install-deps.sh"
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DT47_SANITIZE=address,undefined \
    -DT47_BUILD_GUI=OFF -DT47_BUILD_BENCH=OFF
fi
cmake --build "$build" -j "$(nproc)"
source "$root/scripts/sanitizer-env.sh"
t47_sanitizer_env address,undefined
cd "$build"
start=$SECONDS
status=0
ctest -L fuzz -j "$(nproc)" --output-on-failure || status=$?
echo "Fuzz targets ($((SECONDS - start)) s in all):"
cat fuzz-corpus/*.summary 2>/dev/null || true
if [ "${T47_FUZZ_ONLY:-0}" != "1" ]; then
  start=$SECONDS
  ctest -LE 'slow|fuzz' -j "$(nproc)" --timeout 600 --output-on-failure || status=$?
  echo "Core tests under AddressSanitizer and UBSan: $((SECONDS - start)) s"
fi
exit $status
