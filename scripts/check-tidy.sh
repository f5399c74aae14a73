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
# The sources of the two runs below: every one of the program and of the test
# programs' support with every check; the tests themselves without the
# analyzer's checks, which would double the time of the step there, on code
# that runs under the sanitizers in every CI run besides.
sources="^$top/src/(?!.*_test\.cc$)"
tests="^$top/src/.*_test\.cc$"
total=$(python3 - "$build/compile_commands.json" "$sources" "$tests" <<'PY'
import json, re, sys
files = {entry["file"] for entry in json.load(open(sys.argv[1]))}
print(sum(1 for f in files for pattern in sys.argv[2:] if re.search(pattern, f)))
PY
)
echo "clang-tidy: $total files, $jobs at a time"
# Only the findings are shown, and the progress at each tenth of the files:
# not each file's command line, nor clang-tidy's counts of what it left out.
done_file=$(mktemp)
trap 'rm -f "$done_file"' EXIT
echo 0 >"$done_file"
tidy() {
  run-clang-tidy -p "$build" -j "$jobs" -quiet "$@" 2>&1 |
    awk -v total="$total" -v done_file="$done_file" '
      BEGIN { getline done < done_file; close(done_file) }
      /^clang-tidy(-[0-9]+)? / {
        done++
        if (int(done * 10 / total) > int((done - 1) * 10 / total) || done == total)
          printf "clang-tidy: %d of %d files (%d%%)\n", done, total, done * 100 / total
        fflush()
        next
      }
      / warnings generated\.$/ { next }
      { print; fflush() }
      END { print done > done_file }'
}
status=0
tidy "$sources" || status=1
tidy -checks=-clang-analyzer-* "$tests" || status=1
if [ "$status" -ne 0 ]; then
  echo "== clang-tidy: findings above"
  exit 1
fi
echo "== clang-tidy: no finding"
