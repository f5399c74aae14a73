#!/usr/bin/env bash
# The program with real desktop message boxes, closed by a person's key press.
#
#   desktop-run.sh PROGRAM ARTIFACT-DIR [INFO-BOXES [DESCRIPTOR-LIMIT]]
#
# Starts a virtual X display (Xvfb, on a display number it finds free) and,
# when it is installed, the openbox window manager so that the boxes have
# title bars. Runs PROGRAM in a fresh temporary folder with QN_MSGBOX=auto and
# a box log, and closes each box as it comes: finds its window by its title,
# activates it and presses Enter. Then checks
#   - the box log: INFO-BOXES (47 by default; "any" for one or more)
#     information boxes "1", "2", ... titled "Information" with style 64,
#     then one stop box titled "Corvel for Quillon Error" with style 16, and
#     nothing else;
#   - the titles of the windows seen, in that order;
#   - the exit code 0 and nothing on standard output or standard error.
# With DESCRIPTOR-LIMIT the program runs under `ulimit -n DESCRIPTOR-LIMIT`.
# Leaves in ARTIFACT-DIR: info-box.png (the first information box),
# stop-box.png, boxes.jsonl (the log) and titles.txt. Exits 77 (skipped)
# when Xvfb, xdotool or ImageMagick's import, found when the build was
# configured, is missing now.
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 4 ]; then
  echo "usage: $0 PROGRAM ARTIFACT-DIR [INFO-BOXES [DESCRIPTOR-LIMIT]]" >&2
  exit 2
fi
program=$(realpath "$1")
mkdir -p "$2"
artifacts=$(realpath "$2")
infoBoxes=${3:-47}
limit=${4:-}
stopTitle="Corvel for Quillon Error"
for tool in Xvfb xdotool import; do
  if ! command -v "$tool" >/dev/null; then
    echo "desktop-run: $tool is missing; skipped" >&2
    exit 77
  fi
done

fail() {
  echo "desktop-run: $*" >&2
  exit 1
}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/qn-desktop-XXXXXX")
children=()
cleanup() {
  for pid in "${children[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$tmp"
}
trap cleanup EXIT

# Polls `condition...` ten times a second for up to `seconds`.
waitFor() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# ---- The display and the window manager ----
Xvfb -displayfd 5 -nolisten tcp -screen 0 1024x768x24 5>"$tmp/display" 2>"$tmp/xvfb.log" &
children+=($!)
waitFor 10 test -s "$tmp/display" || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
export DISPLAY=":$(head -n 1 "$tmp/display")"
unset WAYLAND_DISPLAY
windowManager=no
if command -v openbox >/dev/null; then
  openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
  children+=($!)
  # A window manager that is up tells the current desktop.
  waitFor 10 xdotool get_desktop >/dev/null 2>&1 || fail "openbox did not start: $(cat "$tmp/openbox.log")"
  windowManager=yes
fi

# ---- The program ----
mkdir "$tmp/run"
log="$tmp/boxes.jsonl"
(
  cd "$tmp/run"
  if [ -n "$limit" ]; then ulimit -n "$limit"; fi
  QN_MSGBOX=auto QN_MSGBOX_LOG="$log" exec "$program" >"$tmp/stdout" 2>"$tmp/stderr"
) &
runner=$!
children+=("$runner")

running() { kill -0 "$runner" 2>/dev/null; }
logLines() { if [ -f "$log" ]; then wc -l <"$log"; else echo 0; fi; }

# A visible box other than window `$1`, as "ID TITLE"; false while there is
# none. (xdotool matches names without regard to case: the title is checked
# as it stands later.)
findBox() {
  local wid
  for wid in $(xdotool search --onlyvisible --name "^(Information|$stopTitle)\$" 2>/dev/null); do
    if [ "$wid" != "$1" ]; then
      echo "$wid $(xdotool getwindowname "$wid")"
      return 0
    fi
  done
  return 1
}
gone() { ! xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1"; }

closeBox() {
  local wid=$1
  if [ "$windowManager" = yes ]; then
    timeout 10 xdotool windowactivate --sync "$wid"
  else
    timeout 10 xdotool windowfocus --sync "$wid"
  fi
  xdotool key --clearmodifiers Return
}

shot() {
  # Give the box a moment to draw itself after it came on the screen.
  sleep 0.5
  import -window "$1" -frame "$artifacts/$2"
}

: >"$artifacts/titles.txt"
last=none
box=0
while :; do
  box=$((box + 1))
  found=
  for ((try = 0; try < 300; try++)); do
    found=$(findBox "$last") && break
    found=
    running || break
    sleep 0.1
  done
  if [ -z "$found" ]; then
    others=$(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')
    fail "box $box did not come (visible: ${others:-none}; program running: $(running && echo yes || echo no); log lines: $(logLines))"
  fi
  wid=${found%% *}
  title=${found#* }
  echo "$title" >>"$artifacts/titles.txt"
  # A box is on record before it is shown.
  [ "$(logLines)" -eq "$box" ] || fail "box $box is on the screen but the log has $(logLines) lines"
  if [ "$box" -eq 1 ]; then shot "$wid" info-box.png; fi
  if [ "$title" = "$stopTitle" ]; then shot "$wid" stop-box.png; fi
  closeBox "$wid"
  waitFor 10 gone "$wid" || fail "box $box did not go after Enter"
  last=$wid
  [ "$title" != "$stopTitle" ] || break
  [ "$infoBoxes" = any ] || [ "$box" -le "$infoBoxes" ] || fail "more than $infoBoxes information boxes"
done
shown=$((box - 1))
if [ "$infoBoxes" = any ]; then
  [ "$shown" -ge 1 ] || fail "no information box before the stop box"
  infoBoxes=$shown
fi

waitFor 30 eval '! running' || fail "the program did not end after the last box"
status=0
wait "$runner" || status=$?
cp "$log" "$artifacts/boxes.jsonl"

# ---- The checks ----
[ "$status" -eq 0 ] || fail "exit code $status, expected 0"
[ ! -s "$tmp/stdout" ] || fail "standard output is not empty: $(head -c 2000 "$tmp/stdout")"
[ ! -s "$tmp/stderr" ] || fail "standard error is not empty: $(head -c 2000 "$tmp/stderr")"

lines=$(logLines)
[ "$lines" -eq $((infoBoxes + 1)) ] || fail "the log has $lines boxes, expected $((infoBoxes + 1))"
box=0
while IFS= read -r line; do
  box=$((box + 1))
  if [ "$box" -le "$infoBoxes" ]; then
    expected="{\"title\": \"Information\", \"text\": \"$box\", \"style\": 64}"
    [ "$line" = "$expected" ] || fail "log line $box is $line, expected $expected"
  else
    case $line in
      "{\"title\": \"$stopTitle\", \"text\": \""*"\", \"style\": 16}") ;;
      *) fail "log line $box is not the stop box: $line" ;;
    esac
  fi
done <"$log"

expectedTitles=$(for ((box = 1; box <= infoBoxes; box++)); do echo Information; done; echo "$stopTitle")
[ "$(cat "$artifacts/titles.txt")" = "$expectedTitles" ] ||
  fail "window titles seen: $(tr '\n' '|' <"$artifacts/titles.txt")"

for picture in info-box.png stop-box.png; do
  [ -s "$artifacts/$picture" ] || fail "no screenshot $picture"
done
echo "desktop-run: $infoBoxes information boxes and the stop box shown on $DISPLAY${limit:+ under ulimit -n $limit}, each closed with Enter; exit code 0"
