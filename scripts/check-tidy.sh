#!/usr/bin/env bash
# Runs clang-tidy with the committed .clang-tidy over every source under src/
# that a Linux build with its tests compiles, one file a job, and fails on any
# finding. It configures a build folder of its own (only configures: nothing
# is compiled), with Clang and without precompiled headers, so that
# clang-tidy reads the same flags the compiler would.
#
#   scripts/check-tidy.sh [build-dir]     (default: build/tidy)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$top/build/tidy}")
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null
# Only the findings are shown: not each file's command line, nor clang-tidy's
# counts of what it left out.
tidy() {
  run-clang-tidy -p "$build" -j "$jobs" -quiet "$@" 2>&1 |
    { grep -vE '^clang-tidy(-[0-9]+)? | warnings generated\.$' || true; }
}
# Every check over the sources of the program and of the test programs'
# support; the tests themselves without the analyzer's checks, which would
# double the time of the step there, on code that runs under the sanitizers
# in every CI run besides.
status=0
tidy "^$top/src/(?!.*_test\.cc$)" || status=1
tidy -checks=-clang-analyzer-* "^$top/src/.*_test\.cc$" || status=1
if [ "$status" -ne 0 ]; then
  echo "== clang-tidy: findings above"
  exit 1
fi
echo "== clang-tidy: no finding"
