#!/usr/bin/env bash
# Builds the program and starts it. Arguments go to the program, e.g. --demo for simulated devices.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh" "$root/build"
exec "$root/build/bin/t47" "$@"
