#!/usr/bin/env bash
# Builds tablecount as a user would (a plain build in build/run, warnings
# shown but never stopping it) and runs it in a fresh scratch folder there.
# Words given to the script go to the program.
#
# On a terminal (or a desktop, where GTK boxes are built in) the boxes are
# shown for real and each waits for you. Where neither can be shown, the run
# is unattended and its transcript of boxes is printed afterwards.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build/run}
if [ -x "$build/src/driver/tablecount" ]; then
  echo "Bringing tablecount up to date in $build..."
else
  echo "Building tablecount in $build (the first build takes a while)..."
fi
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tablecount -j"$(nproc)" >/dev/null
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

status=0
if [ "$interactive" = yes ] && [ "${QN_MSGBOX:-auto}" != ok ]; then
  echo "Running tablecount in $scratch; close each box (Enter on a terminal) to go on."
  "$exe" "$@" || status=$?
else
  echo "No terminal or desktop to show boxes on: running unattended in $scratch."
  QN_MSGBOX=ok QN_MSGBOX_LOG="$build/scratch.boxes" "$exe" "$@" || status=$?
  python3 - "$build/scratch.boxes" <<'PY'
import json, sys
with open(sys.argv[1], encoding="utf-8") as f:
    for line in f:
        box = json.loads(line)
        print("[%s] %s" % (box["title"], box["text"].replace("\r", "\n    ").rstrip()))
PY
  rm -f "$build/scratch.boxes"
fi
echo "tablecount ended with exit code $status."
if [ -f "$scratch/qnerror.log" ]; then
  log="qnerror.log of $(stat -c %s "$scratch/qnerror.log") bytes"
else
  log="no qnerror.log (no file slot was free to write it)"
fi
echo "Left in $scratch: $(ls "$scratch" | grep -c '\.dbf$') tables, $log."
