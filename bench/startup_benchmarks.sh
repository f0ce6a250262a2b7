#!/usr/bin/env bash
# Start-up to the first pixels of the main window: gorvane against a Qt Widgets window with one
# label (bench/LabelWindow.cpp), the floor for any window that shows text, and a bare one
# (bench/BareWindow.cpp) for reference, the starts of the programs taking turns.
# Under Xvfb it is timed from outside (bench/FirstPixels.cpp, an X client of its own that sees
# each program's window mapped and its first pixels drawn, with nothing loaded into the
# programs); offscreen, where there is no display to watch, by a probe preloaded into them
# (bench/FirstPaintProbe.cpp) that times the first whole frame. Each once with no icon theme to
# be found and no desktop theme, and once with Qt's GNOME theme, whose icon theme is Adwaita
# (adwaita-icon-theme).
# Usage: startup_benchmarks.sh BIN_DIR [RUNS]
set -euo pipefail

bin=$1
runs=${2:-101}
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The program starts as a user's would after its first start: its settings are there. (The
# timed programs end at their first pixels, before gorvane would store any, so they are written
# here; a first start searches for the mail clients before it shows.)
export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME/gorvane" "$XDG_RUNTIME_DIR" "$work/no-data"
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Vorlak\\Mobrey\\Options]\r\n"edPegasus_Text"="C:\\\\PMAIL"\r\n' \
  > "$XDG_CONFIG_HOME/gorvane/HKEY_CURRENT_USER.reg"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP

programs=("$bin/gorvane" "$bin/label_window" "$bin/bare_window")
quiet() { grep -v "propagateSizeHints" >&2 || true; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
field() { awk -v n="$2" '{ print $n }' <<< "$1"; }

# offscreen TITLE NAME=VALUE...: the probe's medians (and bests) of the three programs and
# gorvane's ratios to the others.
offscreen() {
  local lines ours label bare
  lines=$(env "${@:2}" QT_QPA_PLATFORM=offscreen "$bin/first_paint_timer" "$bin/libfirst_paint_probe.so" "$runs" \
    "${programs[@]}" 2> >(quiet))
  ours=$(sed -n 1p <<< "$lines")
  label=$(sed -n 2p <<< "$lines")
  bare=$(sed -n 3p <<< "$lines")
  echo "$1: first frame, gorvane ${ours% *} ms (best ${ours#* }), window with a label ${label% *} ms" \
    "(best ${label#* }), ratio $(ratio "${ours% *}" "${label% *}") (goal at most 1.25);" \
    "bare window ${bare% *} ms, ratio $(ratio "${ours% *}" "${bare% *}")"
}

# under_x TITLE NAME=VALUE...: the X client's medians of the window's mapping and of its first
# pixels, and gorvane's ratios to the others.
under_x() {
  local lines ours label bare
  lines=$(env "${@:2}" QT_QPA_PLATFORM=xcb "$bin/first_pixels" "$runs" "${programs[@]}" 2> >(quiet))
  ours=$(sed -n 1p <<< "$lines")
  label=$(sed -n 2p <<< "$lines")
  bare=$(sed -n 3p <<< "$lines")
  echo "$1: first pixels, gorvane $(field "$ours" 3) ms (best $(field "$ours" 5), mapped $(field "$ours" 2))," \
    "window with a label $(field "$label" 3) ms (best $(field "$label" 5), mapped $(field "$label" 2))," \
    "ratio $(ratio "$(field "$ours" 3)" "$(field "$label" 3)") (goal at most 1.05);" \
    "bare window $(field "$bare" 3) ms (mapped $(field "$bare" 2)), ratio $(ratio "$(field "$ours" 3)" "$(field "$bare" 3)")"
}

# Both icon theme settings: none to be found, or Adwaita as the GNOME theme names it.
themes() {
  "$1" "$2, no icon theme" "${@:3}" XDG_DATA_DIRS="$work/no-data"
  if [ -f /usr/share/icons/Adwaita/index.theme ]; then
    "$1" "$2, Adwaita" "${@:3}" XDG_DATA_DIRS=/usr/local/share:/usr/share QT_QPA_PLATFORMTHEME=gnome
  else
    echo "$2, Adwaita: adwaita-icon-theme is not installed, left out"
  fi
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg);" \
  "medians of $runs starts of each program, the programs taking turns"

themes offscreen offscreen

if ! command -v Xvfb > /dev/null; then
  echo "Xvfb is not installed: the figures under X are left out"
elif [ ! -x "$bin/first_pixels" ]; then
  echo "first_pixels was not built (libxcb-damage0-dev is missing): the figures under X are left out"
else
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
  themes under_x Xvfb DISPLAY="$display"
fi
