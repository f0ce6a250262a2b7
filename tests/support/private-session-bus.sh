#!/usr/bin/env bash
# Runs a test program on a private D-Bus session bus of its own, ended afterwards.
# Usage: private-session-bus.sh PROGRAM [ARGS]. Without dbus-daemon the program runs with
# GORVANE_NO_SESSION_BUS set to the reason, and its bus tests say so and skip.
set -euo pipefail

if ! command -v dbus-daemon >/dev/null; then
  GORVANE_NO_SESSION_BUS="dbus-daemon is not installed" exec "$@"
fi
started=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$(echo "$started" | sed -n 1p)
bus_pid=$(echo "$started" | sed -n 2p)
trap 'kill "$bus_pid" 2>/dev/null || true' EXIT
"$@"
