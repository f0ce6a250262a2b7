#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests) and starts it. Without a display it runs under a
# virtual one with a small window manager, saves a screenshot of its main window to
# build/screenshot.png and ends.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
# A new build folder leaves out the tests, whose packages this set lacks; one that has them
# keeps them.
if [ ! -e build/release/CMakeCache.txt ]; then export GORVANE_BUILD_TESTING=OFF; fi
scripts/build.sh release gorvane
program=build/release/bin/gorvane

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi

echo "No display: starting Gorvane under Xvfb for a screenshot."
# A bare root shell has no runtime folder, and Qt would warn that it makes one of its own.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
xvfb-run --auto-servernum --server-args="-screen 0 640x400x24" bash -c '
  openbox >/dev/null 2>&1 & wm=$!
  sleep 1
  "$1" & pid=$!
  sleep 3
  import -frame -window "Gorvane v1.0" build/screenshot.png
  kill "$pid" "$wm"
  wait 2>/dev/null || true
' _ "$program"
echo "Screenshot saved to build/screenshot.png"
