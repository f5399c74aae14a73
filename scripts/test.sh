#!/usr/bin/env bash
# Builds everything and runs every test, with the developer presets (warnings
# are errors), after installing on Debian what its tests need and the
# machine lacks (scripts/packages.sh): the default preset's unit tests,
# end-to-end suite, package check and, where Xvfb and xdotool are present,
# the desktop-box run; then, where mingw-w64 and wine are present, the 64-bit
# and 32-bit Windows builds with their tests under wine.
#
# Prints a line for each step with its result and time, then what was
# skipped and why; the whole output of each step goes to a log in
# build/logs. The output of failing tests is printed, and the run goes on
# with the next preset; a failed configure or build is printed from its
# first error and stops the run. Any failure makes the exit code 1.
#
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL set the number of jobs
# of the builds and of the tests; each is every core when unset.
# QN_CMAKE_ARGS and QN_CTEST_ARGS add options to every configure and test
# run; the build folders are build/<preset>.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/packages.sh test
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
logs=build/logs
mkdir -p "$logs"
rm -f "$logs"/*.log "$logs"/*.xml
skipped=()
failures=()
echo "Every test, $CMAKE_BUILD_PARALLEL_LEVEL build jobs and $CTEST_PARALLEL_LEVEL test jobs; full logs in $logs/"

# failed WHAT LOG: says what failed and shows its log from the first failed
# build command (Ninja's "FAILED:"), or the log's end, then stops.
failed() {
  local first
  first=$(grep -n -m 1 '^FAILED: ' "$2" | cut -d: -f1 || true)
  echo "$1 failed; from $2:"
  if [ -n "$first" ]; then
    tail -n "+$first" "$2" | head -n 80
  else
    tail -n 60 "$2"
  fi | sed 's/^/   /'
  echo "Stopped after $SECONDS s: $1 failed (full log: $2)."
  exit 1
}

# run NAME LOG COMMAND...: one step, its output in LOG, one line for it here.
run() {
  local name=$1 log=$2 start=$SECONDS
  shift 2
  printf '%-28s' "$name"
  if "$@" >"$log" 2>&1; then
    echo "ok ($((SECONDS - start)) s)"
  else
    echo "FAILED ($((SECONDS - start)) s)"
    return 1
  fi
}

# preset NAME: configure, build and test with that preset.
preset() {
  local log=$logs/$1 fresh=
  # The presets build with Ninja; a folder that another generator made (as
  # Make did for the presets before) is configured afresh.
  if [ -f "build/$1/CMakeCache.txt" ] &&
    ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "build/$1/CMakeCache.txt"; then
    fresh=--fresh
  fi
  # shellcheck disable=SC2086
  run "$1: configure" "$log-configure.log" cmake --preset "$1" $fresh ${QN_CMAKE_ARGS:-} ||
    failed "configuring $1" "$log-configure.log"
  run "$1: build" "$log-build.log" cmake --build --preset "$1" ||
    failed "building $1" "$log-build.log"
  local start=$SECONDS status=0
  printf '%-28s' "$1: tests"
  # shellcheck disable=SC2086
  ctest --preset "$1" --output-junit "$top/$log-tests.xml" ${QN_CTEST_ARGS:-} \
    >"$log-tests.log" 2>&1 || status=$?
  # One line of counts; the skipped tests go to the list at the end.
  python3 "$top/scripts/test-summary.py" "$log-tests.xml" "$log-tests.log" "$1" \
    "$((SECONDS - start))" "$status" >"$log-summary.txt" || status=1
  head -n 1 "$log-summary.txt"
  mapfile -t -O "${#skipped[@]}" skipped < <(sed -n 's/^skipped: //p' "$log-summary.txt")
  if [ "$status" -ne 0 ]; then
    sed -e '1d' -e '/^skipped: /d' "$log-summary.txt"
    failures+=("the tests of $1 (full log: $log-tests.log)")
  fi
}

preset default
for what in Xvfb xdotool import; do
  command -v "$what" >/dev/null || skipped+=("the desktop-box runs ($what is missing)")
done

if ! command -v wine >/dev/null; then
  skipped+=("the Windows builds and their tests (wine is missing)")
else
  if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    preset windows-x64
  else
    skipped+=("the 64-bit Windows build (x86_64-w64-mingw32-g++-posix is missing)")
  fi
  # Debian's 32-bit wine (wine32:i386) puts its loader here.
  if ! command -v i686-w64-mingw32-g++-posix >/dev/null; then
    skipped+=("the 32-bit Windows build (i686-w64-mingw32-g++-posix is missing)")
  elif [ ! -e /usr/lib/wine/wine ]; then
    skipped+=("the 32-bit Windows build (32-bit wine, Debian's wine32:i386, is missing)")
  else
    preset windows-x86
  fi
fi

if [ ${#skipped[@]} -gt 0 ]; then
  echo "Skipped:"
  printf '   %s\n' "${skipped[@]}"
else
  echo "Nothing was skipped."
fi
if [ ${#failures[@]} -gt 0 ]; then
  echo "FAILED after $SECONDS s:"
  printf '   %s\n' "${failures[@]}"
  exit 1
fi
echo "All tests passed in $SECONDS s."
