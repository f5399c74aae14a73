#!/usr/bin/env bash
# Builds everything and runs every test, with the developer presets (warnings
# are errors): the default preset's unit tests, end-to-end suite, package
# check and, where Xvfb and xdotool are present, the desktop-box run; then,
# where mingw-w64 and wine are present, the 64-bit and 32-bit Windows builds
# with their tests under wine. Says plainly what it skipped.
#
# QN_CMAKE_ARGS and QN_CTEST_ARGS add options to every configure and test
# run; the build folders are build/<preset>.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)
skipped=()

# preset NAME: configure, build and test with that preset.
preset() {
  echo "== $1: build (build/$1)"
  # The presets build with Ninja; a folder that another generator made (as
  # Make did for the presets before) is configured afresh.
  fresh=
  if [ -f "build/$1/CMakeCache.txt" ] &&
    ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "build/$1/CMakeCache.txt"; then
    echo "== $1: build/$1 was made by another generator; configuring it afresh"
    fresh=--fresh
  fi
  # shellcheck disable=SC2086
  cmake --preset "$1" $fresh ${QN_CMAKE_ARGS:-}
  cmake --build --preset "$1" -j"$jobs"
  echo "== $1: tests"
  # shellcheck disable=SC2086
  ctest --preset "$1" -j"$jobs" ${QN_CTEST_ARGS:-}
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
  echo "== skipped:"
  printf '   %s\n' "${skipped[@]}"
fi
echo "== all tests passed"
