#!/usr/bin/env bash
# Starts `t47 --demo --sdk-server=PORT` (offscreen, its folders in a temporary one), lets the
# npm client drive it and checks what the client read back. Exit 77 (skipped) without node or
# the client package. Usage: run_against_demo.sh T47 NPM_DIR [PORT] (default: a free port)
set -uo pipefail
t47="$1"
npm_dir="$2"
port="${3:-}"
here="$(cd "$(dirname "$0")" && pwd)"
if ! command -v node >/dev/null || [ ! -f "$npm_dir/node_modules/openrgb-sdk/package.json" ]; then
  echo "skipped: node or the openrgb-sdk package is not installed (scripts/install-npm-deps.sh)"
  exit 77
fi
if [ -z "$port" ]; then
  port="$(node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); })')"
fi
scratch="$(mktemp -d)"
cleanup() {
  if [ -n "${pid:-}" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run"
export XDG_CACHE_HOME="$scratch/cache"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$t47" --demo --sdk-server="$port" >"$scratch/t47.log" 2>&1 &
pid=$!
out="$(NODE_PATH="$npm_dir/node_modules" timeout 120 node "$here/openrgb_client.js" "$port")"
status=$?
echo "$out"
if [ $status -ne 0 ]; then
  echo "--- t47 said:"; cat "$scratch/t47.log"
  exit 1
fi
NODE_PATH="$npm_dir/node_modules" node -e '
const seen = JSON.parse(process.argv[1]);
const fail = (what) => { console.error("FAILED: " + what); process.exit(1); };
if (JSON.stringify(seen.types) !== JSON.stringify([5, 6, 7, 8])) fail("the four devices, got " + seen.types);
if (seen.protocol !== 5) fail("protocol 5, got " + seen.protocol);
if (seen.keyboardLeds !== 112) fail("112 keyboard keys, got " + seen.keyboardLeds);
if (seen.keyboardMode !== "Direct") fail("keyboard in Direct mode, got " + seen.keyboardMode);
const esc = seen.keyboardEsc;
if (esc.red !== 200 || esc.green !== 10 || esc.blue !== 20) fail("Esc red, got " + JSON.stringify(esc));
if (seen.mouseMode !== "Breathing" || seen.mouseSpeed !== 3) fail("mouse breathing at speed 3, got " + seen.mouseMode + " " + seen.mouseSpeed);
if (seen.profiles !== 0) fail("an empty profile list");
console.log("outside client: all seen");
' "$out"
