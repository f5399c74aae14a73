#!/bin/sh
# Symbolic links at the program's own names, under wine: made on the Unix
# side before the run, as a hostile user would. Wine shows a link as what it
# leads to and removes what it leads to, so the Windows build neither erases
# nor makes a table through one: the erase fails, the table's creation stops
# the run with "Create error" (the report saved in qnerror.log, replacing a
# link of that name itself), and nothing outside the folder changes. The
# links at table names are left as they were. (The POSIX build replaces such
# links with tables and counts to 47.)
#   links-run.sh TABLECOUNT.exe
set -eu
here=$(cd "$(dirname "$0")" && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")

work=$(mktemp -d "${TMPDIR:-/tmp}/tablecount-links-XXXXXX")
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QN_TR_OUTPUT QN_TR_LEVEL

failed=0
fail() {
  echo "links-run: $scenario: $*" >&2
  failed=1
}

# check SCENARIO TABLES LINK TARGET: after the run of SCENARIO, the tables
# A1.dbf to A<TABLES>.dbf are whole, LINK (if any) still leads to TARGET, the
# report is in qnerror.log, and "outside" holds its one file unchanged.
check() {
  scenario=$1
  folder=$work/$scenario/folder
  code=$(cat "$work/$scenario/code")
  [ "$code" -eq 0 ] || fail "exit code $code, expected 0"
  boxes=$work/$scenario/boxes.log
  [ "$(grep -c '"title": "Information"' "$boxes")" -eq 0 ] || fail "tables were opened"
  tail -n 1 "$boxes" | grep -q '"text": "Error: Create error\\rOperation: \\rError log saved to qnerror.log file' ||
    fail "no Create error box with the log saved: $(tail -n 1 "$boxes")"
  n=1
  while [ "$n" -le "$2" ]; do
    [ -f "$folder/A$n.dbf" ] && [ ! -L "$folder/A$n.dbf" ] &&
      [ "$(wc -c <"$folder/A$n.dbf")" -eq 259 ] || fail "A$n.dbf is no whole table"
    n=$((n + 1))
  done
  if [ -n "$3" ]; then
    [ "$(readlink "$folder/$3")" = "$4" ] || fail "$3 no longer leads to $4"
  fi
  [ ! -L "$folder/qnerror.log" ] && grep -qs 'Error: Create error' "$folder/qnerror.log" ||
    fail "qnerror.log holds no report"
  [ "$(ls "$work/$scenario/outside")" = victim.dbf ] || fail "outside: $(ls "$work/$scenario/outside")"
  [ "$(cat "$work/$scenario/outside/victim.dbf")" = victim ] || fail "the victim was changed"
}

for scenario in to-a-file to-nowhere log-to-a-file; do
  mkdir -p "$work/$scenario/folder" "$work/$scenario/outside"
  printf victim >"$work/$scenario/outside/victim.dbf"
  folder=$work/$scenario/folder
  case $scenario in
    to-a-file) ln -s ../outside/victim.dbf "$folder/A5.dbf" ;;
    to-nowhere) ln -s ../outside/none.dbf "$folder/A5.dbf" ;;
    log-to-a-file)
      ln -s ../outside/victim.dbf "$folder/qnerror.log"
      mkdir "$folder/A7.dbf"
      ;;
  esac
  code=0
  (cd "$folder" && QN_MSGBOX=ok QN_MSGBOX_LOG="$work/$scenario/boxes.log" \
    "$here/wine-run.sh" "$program" >"$work/$scenario/stdout" 2>"$work/$scenario/stderr") ||
    code=$?
  echo $code >"$work/$scenario/code"
  before=$failed
  failed=0
  case $scenario in
    to-a-file) check $scenario 4 A5.dbf ../outside/victim.dbf ;;
    to-nowhere) check $scenario 4 A5.dbf ../outside/none.dbf ;;
    log-to-a-file) check $scenario 6 "" "" ;;
  esac
  if [ $failed -eq 0 ]; then
    echo "links-run: $scenario: as expected"
  else
    # What the run and wine said, to tell a failed start from a wrong answer.
    for stream in stdout stderr; do
      echo "--- $scenario: $stream:" >&2
      cat "$work/$scenario/$stream" >&2
    done
  fi
  [ $before -eq 0 ] || failed=1
done
exit $failed
