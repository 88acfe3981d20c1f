#!/usr/bin/env bash
# Takes the README's screenshots: starts the built program with the simulated devices under Xvfb
# with a fresh home folder, clicks through it with xdotool and saves the windows with t47_xgrab.
#
#   tools/xgrab/take_screenshots.sh [build-dir] [out-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
out="${2:-$root/docs/screenshots}"
mkdir -p "$out"
work="$(mktemp -d)"
display=":$((90 + RANDOM % 9))"
Xvfb "$display" -screen 0 1400x900x24 >"$work/xvfb.log" 2>&1 &
xvfb=$!
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY="$display"
sleep 1

# start LANG: one run per language, each with a fresh home
start() {
  [ -n "$program" ] && { kill "$program"; wait "$program" 2>/dev/null || true; }
  rm -rf "$work/home"; mkdir -p "$work/home/run"; chmod 700 "$work/home/run"
  env -i PATH="$PATH" HOME="$work/home" DISPLAY="$display" LANG="$1" XDG_RUNTIME_DIR="$work/home/run" \
    QT_QPA_PLATFORM=xcb "$build/bin/t47" --demo >"$work/t47.log" 2>&1 &
  program=$!
  for _ in $(seq 50); do
    main=$(xdotool search --onlyvisible --name '^T-47 Mechanical keyboard$' 2>/dev/null | head -1 || true)
    [ -n "$main" ] && break
    sleep 0.2
  done
  sleep 3 # the devices arrive and are read
  eval "$(xdotool getwindowgeometry --shell "$main")"
  left=$X; top=$Y
}
# click X Y: a click at a point of the main window
click() { xdotool mousemove $((left + $1)) $((top + $2)) click 1; sleep "${3:-0.8}"; }
away() { xdotool mousemove 5 5; sleep 0.3; }
grab_main() { away; "$build/bin/t47_xgrab" "$out/$1" "$main"; }
grab_named() {
  local id
  id=$(xdotool search --onlyvisible --name "$2" | tail -1)
  "$build/bin/t47_xgrab" "$out/$1" "$id"
}

# Positions in the main window (1000 x 640): device tabs, sub-tabs, title-bar buttons.
tab_mouse=(232 28); tab_keyboard=(300 28); tab_pad=(368 28); tab_headset=(438 28)
sub_1=(42 86); sub_2=(102 86); sub_3=(168 86); sub_4=(240 86)
skin_button=(796 28); settings_button=(834 28)

start en_GB.UTF-8
click "${tab_keyboard[@]}"; click "${sub_1[@]}" 1.5; grab_main main_window_keyboard.png
click "${sub_4[@]}"; grab_main main_window_keyboard_settings.png
click "${tab_mouse[@]}"; click "${sub_2[@]}" 1.5; grab_main main_window_mouse.png
click "${sub_4[@]}"; grab_main main_window_mouse_settings.png
click "${tab_pad[@]}" 1.5; grab_main main_window_mousepad.png
click "${tab_headset[@]}" 1.5; grab_main main_window_headset.png
click "${settings_button[@]}" 1.5; grab_named settings_window.png '^SetWnd$'
xdotool key Escape; sleep 0.5
click "${skin_button[@]}" 1; grab_named skin_window.png '^skinframe$'

start zh_CN.UTF-8
click "${tab_keyboard[@]}"; click "${sub_1[@]}" 1.5; grab_main main_window_keyboard_cn.png
echo "screenshots in $out"
