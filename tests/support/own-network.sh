#!/bin/sh
# Runs a test program in a network namespace of its own with only the loopback link up: it
# may then use fixed ports (SMTP's 25) without meeting another test, and reaches nothing else.
# Root makes the namespace itself; anyone else maps itself to root in a user namespace of its
# own first, which some machines refuse (a chroot, some containers).
if [ "$(id -u)" -eq 0 ]; then
  exec unshare --net -- sh -c 'ip link set lo up && exec "$@"' own-network "$@"
fi
exec unshare --user --map-root-user --net -- sh -c 'ip link set lo up && exec "$@"' own-network "$@"
