#!/usr/bin/env bash
# Builds Gorvane into build/<name>. Usage: scripts/build.sh [release|asan|windows] [target...]
# With targets, only those are built (and what they need). A build folder is laid out for an
# installation under /usr, as the Debian package installs it; `cmake --install` takes
# --prefix for any other place. GORVANE_BUILD_TESTING=ON or OFF builds the tests and the
# benchmarks or leaves them out (the folder keeps the last choice; a new one has them). The
# windows kind is the core, mailsend.exe and the core's tests for 64-bit Windows, built with
# mingw-w64; its tests run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-release}
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DGORVANE_SANITIZE=ON) ;;
  windows) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake) ;;
  *) echo "usage: $0 [release|asan|windows] [target...]" >&2; exit 2 ;;
esac
shift $(( $# > 0 ? 1 : 0 ))
targets=()
for target in "$@"; do targets+=(--target "$target"); done

if [ -n "${GORVANE_BUILD_TESTING:-}" ]; then flags+=(-DBUILD_TESTING="$GORVANE_BUILD_TESTING"); fi

cmake -S . -B "build/$kind" -G Ninja -DGORVANE_WERROR=ON -DCMAKE_INSTALL_PREFIX=/usr "${flags[@]}" >/dev/null
cmake --build "build/$kind" "${targets[@]}"
