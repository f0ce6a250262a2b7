#!/bin/sh
# Runs a test program in a network namespace of its own with only the loopback link up: it
# may then use fixed ports (SMTP's 25) without meeting another test, and reaches nothing else.
exec unshare --user --map-root-user --net -- sh -c 'ip link set lo up && exec "$@"' own-network "$@"
