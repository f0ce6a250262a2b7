#!/usr/bin/env bash
# Fuzzes every parser of outside input with libFuzzer (clang), AddressSanitizer and
# UndefinedBehaviorSanitizer, each starting from its corpus in the tests.
# Usage: scripts/fuzz.sh [SECONDS_EACH] [TARGET...]   (targets: the corpus folders' names)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

seconds=${1:-60}
shift $(( $# > 0 ? 1 : 0 ))
out=build/fuzz
CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGORVANE_SANITIZE=ON \
  -DGORVANE_LIBFUZZER=ON >/dev/null
cmake --build "$out" --target fuzz_targets

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in tests/fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi
for target in "${targets[@]}"; do
  echo "== $target"
  mkdir -p "$out/corpus/$target"
  cp -n "tests/fuzz/corpus/$target"/* "$out/corpus/$target/"
  dictionary=()
  [ -f "tests/fuzz/$target.dict" ] && dictionary=(-dict="tests/fuzz/$target.dict")
  "$out/bin/${target}_fuzz" -max_total_time="$seconds" "${dictionary[@]}" "$out/corpus/$target"
done
