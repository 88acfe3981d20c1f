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

# start LANG [ARGS...]: one run of the program with a fresh home folder
start() {
  local lang="$1"; shift
  [ -n "$program" ] && { kill "$program"; wait "$program" 2>/dev/null || true; }
  rm -rf "$work/home"; mkdir -p "$work/home/run"; chmod 700 "$work/home/run"
  env -i PATH="$PATH" HOME="$work/home" DISPLAY="$display" LANG="$lang" XDG_RUNTIME_DIR="$work/home/run" \
    QT_QPA_PLATFORM=xcb "$build/bin/t47" "$@" >"$work/t47.log" 2>&1 &
  program=$!
  for _ in $(seq 50); do
    main=$(xdotool search --onlyvisible --name '^T-47 ' 2>/dev/null | head -1 || true)
    [ -n "$main" ] && break
    sleep 0.2
  done
  sleep 5 # the devices arrive and are read; the mouse wakes behind its receiver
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
tab_mouse=(335 28); tab_keyboard=(401 28); tab_pad=(467 28); tab_headset=(533 28)
sub_1=(55 87); sub_2=(123 87); sub_3=(189 87); sub_4=(265 87)
skin_button=(823 28); settings_button=(859 28); menu_button=(900 28)

start en_GB.UTF-8 --demo
click "${tab_keyboard[@]}"; click "${sub_1[@]}" 1.5; grab_main main_window_keyboard.png
click "${sub_4[@]}"; grab_main main_window_keyboard_settings.png
click "${tab_mouse[@]}"; click "${sub_2[@]}" 1.5; grab_main main_window_mouse.png
click 273 133; grab_main main_window_mouse_buttons.png; click 100 133
click "${sub_4[@]}"; grab_main main_window_mouse_settings.png
click "${tab_pad[@]}" 1.5; grab_main main_window_mousepad.png
click "${tab_headset[@]}" 1.5; grab_main main_window_headset.png
click "${settings_button[@]}" 1.5; grab_named settings_window.png '^Settings$'
xdotool key Escape; sleep 0.8
click "${menu_button[@]}" 0.8; xdotool key Down Down Return; sleep 1.2; grab_named about_window.png '^About$'
xdotool key Escape; sleep 0.8
click "${skin_button[@]}" 1
frame=$(xdotool search --onlyvisible --name '^Skin$' | tail -1)
eval "$(xdotool getwindowgeometry --shell "$frame" | sed 's/^/F/')"
xdotool mousemove $((FX + 135)) $((FY + 22)) click 1; sleep 0.5   # its "Colours" page
xdotool mousemove $((FX + 193)) $((FY + 75)) click 1; sleep 0.8   # the teal colour
grab_named skin_window.png '^Skin$'
click 300 560 1   # the chooser closes as the window takes the focus
grab_main main_window_colour_skin.png
click "${skin_button[@]}" 1
frame=$(xdotool search --onlyvisible --name '^Skin$' | tail -1)
eval "$(xdotool getwindowgeometry --shell "$frame" | sed 's/^/F/')"
xdotool mousemove $((FX + 260)) $((FY + 222)) click 1; sleep 2   # "Custom…"
grab_named custom_picture_dialog.png '^Choose a background picture$'
xdotool key Escape; sleep 0.5

start zh_CN.UTF-8 --demo
# The Chinese labels are narrower: the tabs sit further left.
click 297 28; click 41 87 1.5; grab_main main_window_keyboard_cn.png

start en_GB.UTF-8
grab_main main_window_no_device.png
echo "screenshots in $out"
