#!/usr/bin/env bash
# Builds Gorvane into build/<name>. Usage: scripts/build.sh [release|asan]
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-release}
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DGORVANE_SANITIZE=ON) ;;
  *) echo "usage: $0 [release|asan]" >&2; exit 2 ;;
esac

cmake -S . -B "build/$kind" -G Ninja -DGORVANE_WERROR=ON "${flags[@]}" >/dev/null
cmake --build "build/$kind"
