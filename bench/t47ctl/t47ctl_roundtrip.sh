#!/bin/bash
# t47ctl_roundtrip: what a t47ctl command costs from start to exit, beside t47-send for the same
# kind of round trip (start a process, reach the running program, ask, end) as the floor. Run by
# hand with farm-bench; only the ratios of one run mean anything.
#
#   bench/t47ctl/t47ctl_roundtrip.sh BUILD/bin [runs]
#
# Under a private session bus (dbus-run-session) with a `t47 --demo` running offscreen:
#   list_bus     t47ctl --json list              vs  t47-send device-list
#   dpi_bus      t47ctl mouse dpi set N          vs  t47-send Game_Start 0 1 (a device write too)
# and without the program (t47ctl works alone, here on the simulated devices with --demo, which
# includes finding them and their first contact):
#   list_alone   t47ctl --demo --json list       vs  t47-send device-list
#   dpi_alone    t47ctl --demo mouse dpi set N   (until the write reached the mouse)
# The DPI alternates between 1600 and 1650 so that every run writes.
set -eu
bin=$(readlink -f "${1:?usage: t47ctl_roundtrip.sh BUILD/bin [runs]}")
runs=${2:-10}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home
export BIN=$bin RUNS=$runs HOME_DIR=$home

dbus-run-session -- bash -eu <<'INNER'
QT_QPA_PLATFORM=offscreen "$BIN/t47" --demo >/dev/null 2>&1 &
program=$!
for _ in $(seq 600); do
  "$BIN/t47ctl" --json mouse dpi get 2>/dev/null | grep -q '"step":[1-9]' && break
  sleep 0.1
done
toggle="n=\$(cat $HOME_DIR/n 2>/dev/null || echo 0); echo \$((1-n)) > $HOME_DIR/n; exec $BIN/t47ctl"
echo "== list_bus: t47ctl --json list / t47-send device-list"
farm-bench -n "$RUNS" --vs "$BIN/t47-send device-list" -- "$BIN/t47ctl" --json list
echo "== dpi_bus: t47ctl mouse dpi set / t47-send Game_Start 0 1"
farm-bench -n "$RUNS" --vs "sh -c 'exec $BIN/t47-send Game_Start 0 1'" -- \
  sh -c "$toggle mouse dpi set \$((1600 + 50 * \$(cat $HOME_DIR/n)))"
kill "$program"; wait "$program" || true
echo "== list_alone: t47ctl --demo --json list / t47-send device-list (program gone: t47-send fails fast)"
farm-bench -n "$RUNS" --vs "$BIN/t47-send device-list" -- "$BIN/t47ctl" --demo --json list
echo "== dpi_alone: t47ctl --demo mouse dpi set"
farm-bench -n "$RUNS" -- sh -c "$toggle --demo mouse dpi set \$((1600 + 50 * \$(cat $HOME_DIR/n)))"
INNER
