#!/usr/bin/env bash
# Builds the Debian package from a built tree, unpacks it into a scratch root, checks that every
# file an installation needs is there, starts the unpacked program with --list, and runs lintian
# and appstreamcli on the result. Usage: scripts/package.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
cmake --build "$build" -j "$(nproc)" --target t47 t47ctl t47-send t47-recorder t47_packaging_files
out="$build/package"
rm -rf "$out" && mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb="$(ls "$out"/t47_*.deb)"
echo "package: $(basename "$deb")"

scratch="$out/root"
dpkg -x "$deb" "$scratch"
required=(
  usr/bin/t47
  usr/bin/t47ctl
  usr/bin/t47-send
  usr/bin/t47-recorder
  usr/share/t47/skin/res.xml
  usr/share/t47/DefaultData
  usr/lib/udev/rules.d/70-t47-devices.rules
  usr/share/applications/org.t47.Configurator.desktop
  usr/share/metainfo/org.t47.Configurator.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/org.t47.Configurator.svg
  usr/share/man/man1/t47.1.gz
  usr/share/man/man1/t47ctl.1.gz
  usr/share/bash-completion/completions/t47ctl
  usr/share/doc/t47/copyright
)
for path in "${required[@]}"; do
  if [ ! -e "$scratch/$path" ]; then
    echo "missing from the package: /$path" >&2
    exit 1
  fi
done
# Nothing of the build tree (tests, benchmarks, developer tools) belongs in the package.
unexpected="$(cd "$scratch" && find usr/bin -type f | grep -v -x -e usr/bin/t47 -e usr/bin/t47ctl -e usr/bin/t47-send -e usr/bin/t47-recorder || true)"
if [ -n "$unexpected" ]; then
  echo "unexpected programs in the package: $unexpected" >&2
  exit 1
fi
depends="$(dpkg-deb -f "$deb" Depends)"
echo "depends: $depends"
# libcurl is opened at run time, so dpkg-shlibdeps does not see it: the package must name it.
if ! grep -q -E '(^|, )libcurl4( |,|$)' <<<"$depends"; then
  echo "the package does not depend on libcurl4" >&2
  exit 1
fi

# The unpacked program finds its data relative to itself and lists the HID collections.
QT_QPA_PLATFORM=offscreen "$scratch/usr/bin/t47" --list >"$out/list.txt"
echo "t47 --list from the package: $(head -n 1 "$out/list.txt")"

if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --explain "$scratch/usr/share/metainfo/org.t47.Configurator.metainfo.xml"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$scratch/usr/share/applications/org.t47.Configurator.desktop"
fi
if command -v lintian >/dev/null; then
  # Tags we accept, each explained in packaging/lintian-notes.md; any other tag fails the check.
  lintian --fail-on error,warning --suppress-tags-from-file "$root/packaging/lintian-accepted" "$deb"
fi
echo "package checks passed"
