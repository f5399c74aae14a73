#!/usr/bin/env bash
# Builds tablecount as a user would (a plain build of the program alone in
# build/run, warnings shown but never stopping it) and runs it in a fresh
# scratch folder there. Words given to the script go to the program.
#
# On a terminal (or a desktop, where GTK boxes are built in) the boxes are
# shown for real and each waits for you. Where neither can be shown, the run
# is unattended and its transcript of boxes is printed afterwards.
#
# Ends with the program's exit status. QN_MSGBOX=ok runs unattended
# wherever it runs, and prints the transcript.
#
# Needs CMake, Make and a C++20 compiler, Python 3 for the transcript, and
# GTK 3 (libgtk-3-dev) for desktop boxes; on Debian what is missing is
# installed first (scripts/packages.sh). CMAKE_BUILD_PARALLEL_LEVEL sets the
# number of build jobs (every core when unset).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/packages.sh" run
build=${BUILD_DIR:-$top/build/run}
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
if [ -x "$build/src/driver/tablecount" ]; then
  echo "Bringing tablecount up to date in $build..."
else
  echo "Building tablecount in $build (the first build takes a while)..."
fi
mkdir -p "$build"
if ! { cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQN_BUILD_TESTS=OFF &&
  cmake --build "$build" --target tablecount; } >"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log"
  echo "The build failed; its whole output is in $build/build.log." >&2
  exit 1
fi
scratch="$build/scratch"
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
exe="$build/src/driver/tablecount"

interactive=no
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  interactive=yes
elif { : >/dev/tty; } 2>/dev/null; then
  interactive=yes
fi

# The unattended run's box log, beside the scratch folder; one that an
# interrupted run left is no transcript of this one.
boxes=$build/scratch.boxes
rm -f "$boxes"
trap 'rm -f "$boxes"' EXIT

status=0
if [ "$interactive" = yes ] && [ "${QN_MSGBOX:-auto}" != ok ]; then
  echo "Running tablecount in $scratch; close each box (Enter on a terminal) to go on" \
    "(QN_MSGBOX=ok scripts/run.sh runs it unattended)."
  "$exe" "$@" || status=$?
else
  echo "No terminal or desktop to show boxes on: running unattended in $scratch."
  QN_MSGBOX=ok QN_MSGBOX_LOG="$boxes" "$exe" "$@" || status=$?
  # A help or version run shows its text and makes no box log.
  if [ -f "$boxes" ]; then
    python3 - "$boxes" <<'PY'
import json, sys
with open(sys.argv[1], encoding="utf-8") as f:
    for line in f:
        box = json.loads(line)
        print("[%s] %s" % (box["title"], box["text"].replace("\r", "\n    ").rstrip()))
PY
  fi
fi
echo "tablecount ended with exit code $status."
tables=$(find "$scratch" -maxdepth 1 -name '*.dbf' | wc -l)
if [ -f "$scratch/qnerror.log" ]; then
  echo "Left in $scratch: $tables tables, qnerror.log of $(stat -c %s "$scratch/qnerror.log") bytes."
elif [ "$tables" -gt 0 ]; then
  echo "Left in $scratch: $tables tables, no qnerror.log (no file slot was free to write it)."
else
  echo "Left nothing in $scratch."
fi
exit "$status"
