#!/usr/bin/env bash
# Draws the pictures of the README and of the AppStream description from the real windows, under
# a virtual display with a small window manager: docs/main-window.png (the main window) and
# docs/screenshot.png (the main window and Options side by side, each in its window frame, on a
# plain 16:9 background).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh release gorvane
program=$PWD/build/release/bin/gorvane
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

HOME=$home XDG_CONFIG_HOME= QT_STYLE_OVERRIDE=Fusion xvfb-run --auto-servernum --server-args="-screen 0 800x450x24" bash -c '
  set -e
  openbox >/dev/null 2>&1 & wm=$!
  sleep 1
  "$1" & pid=$!
  main=$(xdotool search --sync --name "^Gorvane v1.0$" | head -n 1)
  sleep 1
  xdotool windowactivate --sync "$main" type --delay 20 "spammer@junk.example"
  sleep 0.5
  import -frame -window "$main" docs/main-window.png
  xdotool key alt+o
  options=$(xdotool search --sync --name "^Options$" | head -n 1)
  sleep 1
  import -frame -window "$options" "$HOME/options.png"
  xdotool key Escape
  kill "$pid" "$wm"
  wait 2>/dev/null || true
' _ "$program"
convert -size 800x450 gradient:"#5f8fb0-#2f4f6a" \
  docs/main-window.png -geometry +16+70 -composite \
  "$home/options.png" -geometry +412+70 -composite \
  -strip -depth 8 docs/screenshot.png
identify docs/main-window.png docs/screenshot.png
