#!/usr/bin/env bash
# Builds Palvo and runs every test twice: in a normal build and in a build
# with AddressSanitizer and UndefinedBehaviorSanitizer; then builds the fuzz
# targets with clang and runs each for a bounded time
# (PALVO_FUZZ_SECONDS, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh test
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
status=0
for variant in release asan; do
  dir=build-test-$variant
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  [ $variant = asan ] && flags=(-DCMAKE_BUILD_TYPE=Debug -DPALVO_SANITIZE=ON)
  echo "== $variant build"
  cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $variant tests"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" || status=1
done
echo "== fuzz build"
dir=build-test-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPALVO_SANITIZE=ON -DPALVO_FUZZ=ON -DPALVO_FUZZ_SECONDS="${PALVO_FUZZ_SECONDS:-60}" >/dev/null
cmake --build "$dir" -j "$jobs" --target palvo_fuzzers
echo "== fuzz runs"
ctest --test-dir "$dir" --output-on-failure -j "$jobs" -L fuzz || status=1
exit $status
