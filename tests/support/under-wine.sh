#!/bin/sh
# Runs a command (ctest, for the Windows build) with a Wine prefix of its own, made in a
# temporary folder and removed afterwards. No display is needed: Wine's own windows are never
# shown, and the prompts to install its .NET and HTML engines are turned off.
set -eu
folder=$(mktemp -d)
export WINEPREFIX="$folder/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$folder"
}
trap cleanup EXIT
wineboot -i >/dev/null 2>&1
wineserver -w
status=0
"$@" || status=$?
exit $status
