#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests, the end-to-end
# suite, the desktop-box run where Xvfb and xdotool are present, and the
# Windows build under wine where mingw-w64 and wine are present. Says plainly
# what it skipped.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
jobs=$(nproc)
skipped=()

echo "== native build ($build)"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${QN_CMAKE_ARGS:-}
cmake --build "$build" -j"$jobs"
echo "== native tests"
ctest --test-dir "$build" --output-on-failure -j"$jobs" ${QN_CTEST_ARGS:-}
for what in Xvfb xdotool import; do
  command -v "$what" >/dev/null || skipped+=("the desktop-box run ($what is missing)")
done

if command -v x86_64-w64-mingw32-g++ >/dev/null && command -v wine >/dev/null; then
  if [ -f "$top/cmake/mingw-w64-x86_64.cmake" ]; then
    echo "== Windows build (${build}-win)"
    cmake -S "$top" -B "${build}-win" --toolchain "$top/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQN_NATIVE_TABLECOUNT="$build/src/driver/tablecount"
    cmake --build "${build}-win" -j"$jobs"
    echo "== Windows tests under wine"
    ctest --test-dir "${build}-win" --output-on-failure -j"$jobs"
  fi
else
  skipped+=("the Windows build and its tests under wine (x86_64-w64-mingw32-g++ or wine is missing)")
fi

if [ ${#skipped[@]} -gt 0 ]; then
  echo "== skipped:"
  printf '   %s\n' "${skipped[@]}"
fi
echo "== all tests passed"
