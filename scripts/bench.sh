#!/usr/bin/env bash
# Builds Gorvane and runs its benchmarks, inside a private network namespace like the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
export GORVANE_BUILD_TESTING=ON
scripts/build.sh release

isolated() {
  if [ "$(id -u)" -eq 0 ]; then
    unshare --net -- "$@"
  else
    unshare --user --map-root-user --net -- "$@"
  fi
}

for program in build/release/bin/bench_*; do
  echo "== $(basename "$program")"
  isolated bash -c 'ip link set lo up && QT_QPA_PLATFORM=offscreen exec "$1"' _ "$program"
done

echo "== sending, against curl and the floor"
isolated bash -c 'ip link set lo up && exec bench/send_benchmarks.sh build/release/bin' _

echo "== start-up, against a bare window"
isolated bash -c 'ip link set lo up && exec bench/startup_benchmarks.sh build/release/bin' _
