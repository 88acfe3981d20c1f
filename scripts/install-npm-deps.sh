#!/usr/bin/env bash
# Installs the JavaScript packages the tests use as outside clients (the OpenRGB SDK client
# "openrgb-sdk") into .cache/npm of the checkout, from the npm registry, pinned. Without node and
# npm, or without the registry, nothing is installed and the tests that need it skip.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${T47_NPM_DIR:-$root/.cache/npm}"
packages=("openrgb-sdk@0.6.0")

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "install-npm-deps: node or npm is missing; the outside-client tests will skip"
  exit 0
fi
if [ -f "$target/node_modules/openrgb-sdk/package.json" ]; then
  exit 0
fi
mkdir -p "$target"
if [ ! -f "$target/package.json" ]; then
  printf '{ "name": "t47-test-clients", "private": true }\n' > "$target/package.json"
fi
if ! npm install --prefix "$target" --no-audit --no-fund --silent --fetch-timeout=60000 --fetch-retries=1 "${packages[@]}"; then
  echo "install-npm-deps: npm could not install ${packages[*]}; the outside-client tests will skip"
fi
exit 0
