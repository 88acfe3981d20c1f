#!/bin/sh
# Renders the preview strips kept in docs/previews. Usage: make_doc_strips.sh <t47_preview_strip> [folder]
set -eu
strip="$1"
out="${2:-$(dirname "$0")/../../docs/previews}"
mkdir -p "$out"
render() { name="$1"; shift; "$strip" --out "$out/$name.png" --cell 10 "$@"; }

render keyboard-01-column-wave           --mode 1 --colour ff3000 --frames 8 --per-row 4
render keyboard-03-ring-wave             --mode 3 --frames 8 --per-row 4
render keyboard-05-static-rings          --mode 5 --multi 1 --frames 1
render keyboard-13-show                  --mode 13 --multi 1 --speed 4 --frames 16 --ticks 64
render keyboard-14-ripples               --mode 14 --multi 1 --speed 4 --frames 12 --ticks 4 --skip 8
render keyboard-15-flares                --mode 15 --multi 1 --frames 8 --per-row 4
render keyboard-29-bars                  --mode 29 --audio-mode 0 --audio-bk 000040 --audio-fg ff2000 --frames 8 --ticks 6 --skip 60
render keyboard-29-beat-ripples          --mode 29 --audio-mode 2 --audio-bk 100020 --audio-fg 00c0ff --frames 8 --ticks 4 --skip 40
render keyboard-44-show                  --mode 44 --multi 1 --speed 4 --frames 12 --ticks 8
render keyboard-11-custom-effect         --mode 11 --step 0,4,4,1,0,00ff60,1500 --step 4,4,4,1,1,ffffff,1500 --frames 12 --ticks 12
render mouse-00-wave                     --device mouse --mode 0 --multi 1 --speed 4 --frames 8 --per-row 8 --cell 16
render pad-07-zone-wave                  --device pad --mode 7 --colour 00ff80 --speed 4 --frames 16 --per-row 8 --ticks 7 --cell 16
