#!/usr/bin/env bash
# Builds the libFuzzer target of the table open with clang (AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs it from the seed corpus in
# fuzz/open-corpus for FUZZ_SECONDS seconds (60 by default). The inputs it
# finds go to a corpus in the build directory; a crash, leak or unexpected
# error leaves its input there too and makes the script fail.
#
#   scripts/fuzz-open.sh [--build-only] [build-dir]     (default: build/fuzz)
#
# --build-only builds the target and runs nothing (CI builds it first, then
# runs it beside the sweeps).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_only=no
if [ "${1:-}" = --build-only ]; then
  build_only=yes
  shift
fi
build=$(realpath -m "${1:-$top/build/fuzz}")
seconds=${FUZZ_SECONDS:-60}

cmake -S "$top" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQN_FUZZ=ON -DQN_BUILD_TESTS=OFF -DQN_BUILD_BENCHMARKS=OFF \
  -DQN_WITH_GTK=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
cmake --build "$build" --target tables_open_fuzz -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
[ "$build_only" = no ] || exit 0

corpus="$build/open-corpus"
mkdir -p "$corpus" "$build/open-crashes"
"$build/src/tables/tables_open_fuzz" -max_total_time="$seconds" -max_len=70000 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/open-crashes/" \
  "$corpus" "$top/fuzz/open-corpus"
