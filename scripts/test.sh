#!/usr/bin/env bash
# Installs what is missing, builds Gorvane twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) with warnings as errors, and runs the whole test suite on each;
# then builds the core for Windows with mingw-w64 and runs its tests under Wine.
# The tests run in a private network and mount namespace, so that nothing they do can reach
# another machine and the mounts some of them make vanish with them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
export GORVANE_BUILD_TESTING=ON

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

isolated() {
  if [ "$(id -u)" -eq 0 ]; then
    unshare --net --mount --propagation private -- "$@"
  else
    unshare --user --map-root-user --net --mount --propagation private -- "$@"
  fi
}

for kind in release asan; do
  echo "== $kind build"
  scripts/build.sh "$kind"
  echo "== $kind tests"
  isolated bash -c 'ip link set lo up && exec ctest --test-dir "$1" --output-on-failure -j "$2"' _ "build/$kind" "$jobs"
done

echo "== windows build"
scripts/build.sh windows
echo "== windows tests (under Wine)"
isolated bash -c 'ip link set lo up && exec tests/support/under-wine.sh ctest --test-dir "$1" --output-on-failure -j "$2"' _ build/windows "$jobs"
