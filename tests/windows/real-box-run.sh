#!/bin/sh
# The complete run with real message boxes on a virtual display, each box
# closed with the Enter key as a person would:
#   real-box-run.sh TABLECOUNT.exe ARTIFACT-FOLDER
# Checks, box by box, the window title and the transcript that the program
# writes (QN_MSGBOX_LOG): 47 information boxes "1" to "47", then the stop box
# of the failed open; then exit code 0. Leaves screenshots of the first
# information box and of the stop box, and the transcript, in the artifact
# folder. Exits 77 (skipped) when Xvfb, xdotool or ImageMagick's import is
# missing. The run takes the user's one desktop wine prefix, the one that
# QN_DESKTOP_WINEPREFIX names, else one made from the tests' prefix beside it
# (tablecount/wineprefix-boxes in the cache folder).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 2 ] || { echo "usage: real-box-run.sh TABLECOUNT.exe ARTIFACT-FOLDER" >&2; exit 2; }
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
artifacts=$2
for tool in Xvfb xdotool import; do
  if ! command -v $tool >/dev/null; then
    echo "real-box-run: $tool is missing; skipped" >&2
    exit 77
  fi
done

info_title="Information"
stop_title="Corvel for Quillon Error"
boxes=47

work=$(mktemp -d "${TMPDIR:-/tmp}/tablecount-boxes-XXXXXX")
xvfb_pid=
program_pid=
held_prefix=
# Ends the wine server of the desktop prefix, once this run holds it, and
# waits until it has gone: a server still ending when this run starts its
# program would be taken for a running one, with the desktop of the display
# before, which is gone with its Xvfb, and the program's first box would
# find no display to open.
end_server() {
  [ -n "$held_prefix" ] && [ -d "$held_prefix" ] || return 0
  WINEPREFIX=$held_prefix wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX=$held_prefix wineserver -w >/dev/null 2>&1 || true
}
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  end_server
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/run" "$artifacts"
rm -f "$artifacts"/*.png "$artifacts"/boxes.log
log=$work/boxes.log

fail() {
  echo "real-box-run: $*" >&2
  echo "--- standard error:" >&2
  cat "$work/stderr" >&2 2>/dev/null || true
  echo "--- box log:" >&2
  cat "$log" >&2 2>/dev/null || true
  cp "$log" "$artifacts/boxes.log" 2>/dev/null || true
  exit 1
}

# A display of its own: Xvfb picks a free number and tells it.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
waited=0
while [ ! -s "$work/display" ]; do
  sleep 0.1
  waited=$((waited + 1))
  [ $waited -le 100 ] || fail "Xvfb did not start"
done
DISPLAY=:$(cat "$work/display")
export DISPLAY
unset WAYLAND_DISPLAY QN_TR_OUTPUT QN_TR_LEVEL

# Real boxes need a wine server of their own for each run, and so a prefix
# of their own: a server keeps the display of the first program that opened
# a window, and the unattended runs have none. The one desktop prefix of
# this user is held by one run at a time (of any build), and its server is
# ended before and after, so that each run's server takes that run's
# display.
if [ -n "${QN_DESKTOP_WINEPREFIX:-}" ]; then
  desktop=$QN_DESKTOP_WINEPREFIX
  base=
else
  base=$("$here/wine-run.sh" --prefix)
  desktop=$base-boxes
fi
mkdir -p "$(dirname "$desktop")"
exec 8>"$desktop.run-lock"
flock 8
held_prefix=$desktop
end_server
# Made from the tests' prefix, it costs a few megabytes: a registry and
# drive letters of its own, and the tests' drive C: (the Windows folder,
# over a gigabyte), which neither server writes to, through a link.
if [ -n "$base" ] && [ ! -f "$desktop/.qn-ready-2" ]; then
  rm -rf "$desktop"
  mkdir "$desktop"
  cp -a "$base"/*.reg "$base/.update-timestamp" "$base/dosdevices" "$desktop/"
  ln -s "$base/drive_c" "$desktop/drive_c"
  touch "$desktop/.qn-ready-2"
fi
QN_WINEPREFIX=$desktop
export QN_WINEPREFIX

(
  cd "$work/run"
  QN_MSGBOX=auto QN_MSGBOX_LOG=$log exec "$here/wine-run.sh" "$program" \
    >"$work/stdout" 2>"$work/stderr" 8>&-
) &
program_pid=$!

# The visible window with exactly this title, if there is one.
window_titled() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

lines() {
  if [ -f "$log" ]; then wc -l <"$log"; else echo 0; fi
}

titles=$work/titles
: >"$titles"
n=1
while [ $n -le $((boxes + 1)) ]; do
  if [ $n -le $boxes ]; then title=$info_title; else title=$stop_title; fi
  # The first box waits for wine to start its desktop on the new display.
  tries=0
  window=
  while [ -z "$window" ]; do
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before box $n"
    window=$(window_titled "$title")
    if [ -z "$window" ]; then
      tries=$((tries + 1))
      [ $tries -le 1200 ] || fail "no box titled '$title' appeared as box $n"
      sleep 0.05
    fi
  done
  xdotool getwindowname "$window" >>"$titles"
  [ "$(lines)" -eq $n ] || fail "box $n is on the screen, but the transcript holds $(lines) lines"
  if [ $n -eq 1 ]; then
    sleep 0.5
    import -window "$window" "$artifacts/information-box.png"
  elif [ $n -eq $((boxes + 1)) ]; then
    sleep 0.5
    import -window "$window" "$artifacts/stop-box.png"
  fi
  timeout 10 xdotool windowfocus --sync "$window" key Return ||
    fail "could not press Enter on box $n"
  # Wait until the box is gone, so that the next one found is a new box.
  tries=0
  while xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -qx "$window"; do
    tries=$((tries + 1))
    [ $tries -le 200 ] || fail "box $n did not close on Enter"
    sleep 0.05
  done
  n=$((n + 1))
done

status=0
wait "$program_pid" || status=$?
program_pid=
cp "$log" "$artifacts/boxes.log"

[ "$status" -eq 0 ] || fail "exit code $status, expected 0"
[ -s "$work/stdout" ] && fail "unexpected standard output"
[ -s "$work/stderr" ] && fail "unexpected standard error"
expected=$work/expected
i=1
while [ $i -le $boxes ]; do
  echo "$info_title"
  i=$((i + 1))
done >"$expected"
echo "$stop_title" >>"$expected"
cmp -s "$titles" "$expected" || fail "the window titles were not $boxes information boxes and a stop box"
i=1
while [ $i -le $boxes ]; do
  printf '{"title": "%s", "text": "%d", "style": 64}\n' "$info_title" $i
  i=$((i + 1))
done >"$expected"
head -n $boxes "$log" | cmp -s - "$expected" || fail "the information boxes do not count 1 to $boxes"
[ "$(lines)" -eq $((boxes + 1)) ] || fail "the transcript holds $(lines) boxes, expected $((boxes + 1))"
tail -n 1 "$log" | grep -q "^{\"title\": \"$stop_title\", \"text\": \"Error: Open error\\\\r" ||
  fail "the last box is not the open error's stop box"
tail -n 1 "$log" | grep -q '"style": 16}$' || fail "the stop box has not style 16"
echo "real-box-run: $boxes information boxes and the stop box, each closed with Enter; exit code 0"
echo "real-box-run: screenshots in $artifacts"
