#!/bin/sh
# Runs a command (ctest, for the Windows build) with a Wine prefix of its own, made in a
# temporary folder and removed afterwards. No display is needed: Wine's own windows are never
# shown, and the prompts to install its .NET and HTML engines are turned off.
set -eu
folder=$(mktemp -d)
# Wine keeps its server's socket in a folder of its own under TMPDIR, which would outlive the
# prefix; the command's temporary files go there too and are removed with it.
mkdir "$folder/tmp"
export TMPDIR="$folder/tmp"
export WINEPREFIX="$folder/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$folder"
}
trap cleanup EXIT
# sh ends on a signal without its EXIT trap; leaving through exit runs it.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
wineboot -i >/dev/null 2>&1
wineserver -w
status=0
"$@" || status=$?
exit $status
