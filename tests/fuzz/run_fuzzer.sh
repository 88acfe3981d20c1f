#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time and prints one line: target, seconds, executions,
# findings. Usage: run_fuzzer.sh <binary> <seconds> <corpus folder> "<extra libFuzzer options>"
#                  [seed folders...]
# T47_FUZZ_SECONDS in the environment overrides <seconds>. New inputs go to <corpus folder>;
# seed folders that do not exist are left out. A crash, leak, sanitizer report or time-out fails
# the test; the input that caused it is kept beside the corpus as crash-*, leak-* or timeout-*.
set -uo pipefail
binary="$1"; seconds="${T47_FUZZ_SECONDS:-$2}"; corpus="$3"; extra="$4"; shift 4
name="$(basename "$binary")"
mkdir -p "$corpus"
seeds=()
for folder in "$@"; do
  [ -d "$folder" ] && seeds+=("$folder")
done
options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=25 -rss_limit_mb=2048
         -artifact_prefix="$corpus/../$name-")
# The extra options come from the build as one ;-separated CMake list.
[ -n "$extra" ] && IFS=';' read -r -a more <<<"$extra" && options+=("${more[@]}")
log="$corpus/../$name.log"
"$binary" "${options[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1
status=$?
execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
findings=0
if [ $status -ne 0 ]; then
  findings=1
  tail -n 60 "$log"
fi
corpusSize="$(find "$corpus" -type f | wc -l)"
printf '%s: %ss, %s execs, corpus %s, %s findings\n' "$name" "$seconds" "${execs:-0}" "$corpusSize" "$findings" |
  tee "$corpus/../$name.summary"
exit $status
