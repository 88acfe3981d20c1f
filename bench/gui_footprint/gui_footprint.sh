#!/bin/bash
# gui_footprint: what t47 costs on a desktop, measured beside ckb-next (Debian's Qt configuration
# tool for another keyboard family) in the same run, under a virtual X server. Run by hand, never
# in CI: figures drift between machines and runs, so only the ratios of one run mean anything.
#
#   bench/gui_footprint/gui_footprint.sh BUILD/bin/t47 [rounds] [seconds]
#
# Each program runs as an unprivileged user with fresh XDG folders. Printed per program (medians
# over the rounds), and as ratios t47 / ckb-next:
#   first_s      seconds from exec to its first visible window
#   <page>_%     CPU % of one core while t47 --demo shows that device page (mouse, keyboard, pad,
#                headset); ckb-next has no device and shows its only window
#   min_%        the same after asking the window manager to minimise the window (twm runs on the
#                virtual screen: without a window manager nobody answers the request, and the
#                "minimised" window would stay on screen, painting)
#   hidden_%     the same with the window unmapped, as after closing it to the tray
#   nodev_%      t47 without --demo (no device), window shown; ckb-next: its shown figure
#   rss_MB       resident memory at the end
# Needs xvfb, xdotool, bc, twm and ckb-next: scripts/install-deps.sh --bench installs them.
#
# The device pages are chosen by clicking their tabs in the window's caption: with the four demo
# devices and English texts the tabs sit at these x offsets, 28 px from the window's top (the
# caption does not grow with the window, and the title's length moves the tabs: the language is
# therefore fixed). GUI_FOOTPRINT_SHOTS=DIR saves each page as the benchmark saw it (t47_xgrab
# beside the program), to check that every click chose its page.
set -u
exe=$(readlink -f "${1:?usage: gui_footprint.sh PATH/TO/t47 [rounds] [seconds]}")
rounds=${2:-3}
seconds=${3:-10}
title_t47="T-47 Mechanical keyboard"
title_ckb="ckb-next"
pages=(mouse:335 keyboard:401 pad:467 headset:533)
tab_y=28

for tool in Xvfb xdotool bc twm ckb-next runuser; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh --bench"; exit 2; }
done
user=t47bench
id "$user" >/dev/null 2>&1 || useradd -m "$user" || exit 2
chmod o+rx "$(dirname "$exe")" 2>/dev/null
disp=:$((150 + RANDOM % 40))
Xvfb "$disp" -screen 0 1920x1080x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
# The window manager: places windows itself (no interactive placement), no title bars (the tab
# offsets below stay window-relative), and iconifies by unmapping, as desktops do. Core fonts
# only: the virtual server has no others.
wmrc=$(mktemp /tmp/gui_footprint_twmrc.XXXXXX)
printf '%s\n' RandomPlacement NoTitle IconifyByUnmapping 'TitleFont "fixed"' 'MenuFont "fixed"' \
  'IconFont "fixed"' 'ResizeFont "fixed"' 'IconManagerFont "fixed"' >"$wmrc"
DISPLAY="$disp" LC_ALL=C twm -f "$wmrc" >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $xvfb 2>/dev/null; rm -f "$wmrc"' EXIT
sleep 0.5

# One program, one round: prints "name=value" lines.
probe=$(mktemp /tmp/gui_footprint.XXXXXX)
chmod 755 "$probe"
cat >"$probe" <<'PROBE'
#!/bin/bash
# probe SECONDS TITLE MODE CMD...  (MODE: pages "name:x ..." | single)
export XDG_RUNTIME_DIR=$(mktemp -d) XDG_DATA_HOME=$(mktemp -d) XDG_CONFIG_HOME=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
seconds=$1 title=$2 mode=$3 tab_y=$4; shift 4
t0=$(date +%s.%N)
"$@" >/dev/null 2>&1 &
pid=$!
w=
for _ in $(seq 1 500); do
  w=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1)
  [ -n "$w" ] && break
  sleep 0.02
done
t1=$(date +%s.%N)
if [ -z "$w" ]; then echo "first=none"; kill -9 $pid; exit 0; fi
echo "first=$(echo "$t1 - $t0" | bc)"
# CPU time of all the program's threads in ns (the scheduler's own count: the tick-based figures
# of /proc/PID/stat are too coarse for tenths of a percent)
cpu_ns() { cat /proc/$pid/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
cpu() {
  local a b
  a=$(cpu_ns)
  sleep "$seconds"
  b=$(cpu_ns)
  echo "scale=3; ($b - $a) / ($seconds * 10000000)" | bc
}
sleep 4
if [ "$mode" = single ]; then
  echo "shown=$(cpu)"
else
  for page in $mode; do
    xdotool mousemove --window "$w" "${page#*:}" "$tab_y" click 1 2>/dev/null
    sleep 2
    [ -n "${SHOTS:-}" ] && "$GRAB" "$SHOTS/${page%%:*}.png" "$w" >/dev/null 2>&1
    echo "${page%%:*}=$(cpu)"
  done
fi
xdotool windowminimize "$w" 2>/dev/null; sleep 2; echo "min=$(cpu)"
# back on screen, then withdrawn as the tray does it
xdotool windowmap "$w" 2>/dev/null; sleep 1
xdotool windowunmap "$w" 2>/dev/null; sleep 2; echo "hidden=$(cpu)"
echo "rss=$(awk '/VmRSS/{print int($2/1024)}' /proc/$pid/status)"
kill $pid
for _ in 1 2 3 4 5 6; do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
kill -9 $pid 2>/dev/null
PROBE

run() {
  # a killed Qt program can leave its single-instance shared memory behind: clear the stale ones
  ipcs -m | awk -v u="$user" '$3==u && $6==0 {print $2}' | xargs -r -n1 ipcrm -m 2>/dev/null
  runuser -u "$user" -- env DISPLAY="$disp" HOME="/home/$user" LANG=en_GB.UTF-8 SHOTS="$shots" GRAB="$grab" \
    "$probe" "$@"
}

shots=${GUI_FOOTPRINT_SHOTS:-}
grab=$(dirname "$exe")/t47_xgrab
if [ -n "$shots" ]; then mkdir -p "$shots" && chmod 777 "$shots"; fi
results=$(mktemp /tmp/gui_footprint_results.XXXXXX)
page_list="${pages[*]}"
for r in $(seq 1 "$rounds"); do
  run "$seconds" "$title_ckb" single "$tab_y" ckb-next | sed "s/^/ckb $r /" >>"$results"
  run "$seconds" "$title_t47" "$page_list" "$tab_y" "$exe" --demo | sed "s/^/t47 $r /" >>"$results"
  run "$seconds" "$title_t47" single "$tab_y" "$exe" | grep '^shown=' | sed "s/^shown=/nodev=/; s/^/t47 $r /" >>"$results"
done
rm -f "$probe"

median() { sort -g | awk '{a[NR]=$1} END {if (NR == 0) print "n/a"; else print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
value() { grep "^$1 [0-9]* $2=" "$results" | sed 's/.*=//' | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 == 0) print "n/a"; else printf "%.2f", a / b }'; }

columns=(first "${pages[@]%%:*}" min hidden nodev rss)
printf '%-9s' program; for c in "${columns[@]}"; do printf ' %10s' "$c"; done; echo
for p in ckb t47; do
  printf '%-9s' "$p"
  for c in "${columns[@]}"; do
    key=$c
    # ckb-next has one window and no devices: its shown figure stands for every page and nodev
    if [ "$p" = ckb ] && [ "$c" != first ] && [ "$c" != min ] && [ "$c" != hidden ] && [ "$c" != rss ]; then key=shown; fi
    printf ' %10s' "$(value $p $key)"
  done
  echo
done
printf '%-9s' "t47/ckb"
for c in "${columns[@]}"; do
  key=$c
  if [ "$c" != first ] && [ "$c" != min ] && [ "$c" != hidden ] && [ "$c" != rss ]; then key=shown; fi
  printf ' %10s' "$(ratio "$(value t47 $c)" "$(value ckb $key)")"
done
echo
echo "(CPU in % of one core, first window in s, RSS in MB; $rounds round(s) of ${seconds} s per state)"
rm -f "$results"
