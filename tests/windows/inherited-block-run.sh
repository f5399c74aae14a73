#!/bin/sh
# The inherited descriptor block, for real: the launcher opens two files with
# the C runtime and starts tablecount.exe with them inherited, so that the
# program's descriptor table starts with five taken slots (the three standard
# streams and the two files) and the unattended run counts to 45 instead of
# 47, then shows the stop box and ends with exit code 0.
#   inherited-block-run.sh LAUNCHER.exe TABLECOUNT.exe
set -eu
here=$(cd "$(dirname "$0")" && pwd)
launcher=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")

work=$(mktemp -d "${TMPDIR:-/tmp}/tablecount-inherit-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
log=$work/boxes.log

# The program's path as Windows writes it, so that the launcher's spawn
# finds it whatever the current folder is.
winprogram=$("$here/wine-run.sh" --winepath "$program")

status=0
(
  cd "$work/run"
  unset DISPLAY WAYLAND_DISPLAY QN_TR_OUTPUT QN_TR_LEVEL
  QN_MSGBOX=ok QN_MSGBOX_LOG=$log "$here/wine-run.sh" "$launcher" "$winprogram" \
    >"$work/stdout" 2>"$work/stderr"
) || status=$?

fail() {
  echo "inherited-block-run: $*" >&2
  echo "--- standard error:" >&2
  cat "$work/stderr" >&2
  echo "--- box log:" >&2
  cat "$log" >&2 2>/dev/null || true
  exit 1
}

[ "$status" -eq 0 ] || fail "exit code $status, expected 0"
[ -s "$work/stdout" ] && fail "unexpected standard output"
[ -s "$work/stderr" ] && fail "unexpected standard error"
[ -f "$log" ] || fail "no box was recorded"

expected=$work/expected
n=1
while [ $n -le 45 ]; do
  printf '{"title": "Information", "text": "%d", "style": 64}\n' $n
  n=$((n + 1))
done >"$expected"
head -n 45 "$log" | cmp -s - "$expected" || fail "the information boxes do not count 1 to 45"
[ "$(wc -l <"$log")" -eq 46 ] || fail "expected 45 information boxes and one stop box"
tail -n 1 "$log" | grep -q '^{"title": "Corvel for Quillon Error", "text": "Error: Open error\\r' ||
  fail "the last box is not the open error's stop box"
tail -n 1 "$log" | grep -q '"style": 16}$' || fail "the stop box has not style 16"
echo "inherited-block-run: 45 information boxes, then the stop box; exit code 0"
