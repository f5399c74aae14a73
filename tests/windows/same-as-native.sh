#!/bin/sh
# The Windows build against the POSIX build: each scenario of the unattended
# run is run with both executables in fresh folders, and the box transcript,
# the standard output and error, the exit code and every file left in the
# folder must be the same, byte for byte. Set aside are only what belongs to
# the system: the date in the table headers (should the runs straddle
# midnight), the identification lines naming the system, its memory and the
# compiler, the byte count of the memory report, which holds the
# program's own path, and the line end of the boxes written on the standard
# error stream, which is each system's own (LF on Linux, CR LF on Windows).
# Symbolic links in the folder are left out: there the builds differ by
# design (the Windows build under wine stops at a link with "Create error",
# the POSIX build replaces it; links-run.sh checks the Windows side).
#   same-as-native.sh NATIVE-TABLECOUNT TABLECOUNT.exe
# Exits 77 (skipped) when the POSIX build's program has not been built.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 2 ] || { echo "usage: same-as-native.sh NATIVE-TABLECOUNT TABLECOUNT.exe" >&2; exit 2; }
if [ ! -x "$1" ]; then
  echo "same-as-native: $1 is not built; skipped" >&2
  exit 77
fi
native=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
windows=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")

work=$(mktemp -d "${TMPDIR:-/tmp}/tablecount-same-XXXXXX")
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QN_TR_OUTPUT QN_TR_LEVEL

# prepare SCENARIO FOLDER: what the folder holds before the run.
prepare() {
  mkdir -p "$2"
  case $1 in
    normal)
      printf 'not mine' >"$2/A0.dbf"
      printf 'not mine either' >"$2/A256.dbf"
      printf 'older content' >"$2/A7.dbf"
      printf 'earlier log\032' >"$2/qnerror.log"
      ;;
    failed-create) mkdir "$2/A7.dbf" ;;
  esac
}

# run SCENARIO NAME COMMAND...: one run; leaves NAME.out, .err, .code, .boxes.
run() {
  scenario=$1
  name=$2
  shift 2
  folder=$work/$name.run
  prepare "$scenario" "$folder"
  env=
  args=
  mode=ok
  case $scenario in
    none) mode=none ;;
    trace) env="QN_TR_OUTPUT=trace.log" ;;
    words) args="one two //BUILDX:no" ;;
    info) args="//INFO" ;;
    info-stdout) args="//INFO //STDERR:0" ;;
  esac
  code=0
  # shellcheck disable=SC2086
  (cd "$folder" && env $env QN_MSGBOX=$mode QN_MSGBOX_LOG="$work/$name.boxes" "$@" $args \
    >"$work/$name.out" 2>"$work/$name.err") || code=$?
  echo $code >"$work/$name.code"
}

# Every file of a folder with its bytes, the header date of tables blanked.
listing() {
  (cd "$1" && find . -type f | LC_ALL=C sort | while read -r f; do
    echo "== $f"
    case $f in
      *.dbf) od -An -c -v "$f" | awk 'NR == 1 { $2 = $3 = $4 = "?" } { print }' ;;
      *) od -An -c -v "$f" ;;
    esac
  done; find . -type d | LC_ALL=C sort)
}

# The standard streams without what belongs to the system.
streams() {
  grep -v -e '^Operating system: ' -e '^Available memory: ' -e '^Compiler: ' "$1" |
    sed 's/^Total memory allocated: [0-9]* bytes/Total memory allocated: N bytes/'
}

scenarios="normal none trace failed-create words info info-stdout"
# Every run at once, each in its own folder; then the comparisons in order.
for scenario in $scenarios; do
  run $scenario "$scenario-posix" "$native" &
  run $scenario "$scenario-win" "$here/wine-run.sh" "$windows" &
done
wait

failed=0
for scenario in $scenarios; do
  for part in out err; do
    streams "$work/$scenario-posix.$part" >"$work/$scenario-posix.$part-seen" || true
    streams "$work/$scenario-win.$part" >"$work/$scenario-win.$part-seen" || true
  done
  if [ "$scenario" = none ]; then
    sed 's/\r$//' "$work/$scenario-win.err-seen" >"$work/$scenario-win.err-lf"
    mv "$work/$scenario-win.err-lf" "$work/$scenario-win.err-seen"
  fi
  for part in code out-seen err-seen boxes; do
    if ! cmp -s "$work/$scenario-posix.$part" "$work/$scenario-win.$part"; then
      echo "same-as-native: $scenario: the $part differs" >&2
      diff "$work/$scenario-posix.$part" "$work/$scenario-win.$part" | head -n 10 >&2 || true
      failed=1
    fi
  done
  listing "$work/$scenario-posix.run" >"$work/$scenario-posix.files"
  listing "$work/$scenario-win.run" >"$work/$scenario-win.files"
  if ! cmp -s "$work/$scenario-posix.files" "$work/$scenario-win.files"; then
    echo "same-as-native: $scenario: the files left in the folder differ" >&2
    diff "$work/$scenario-posix.files" "$work/$scenario-win.files" | head -n 10 >&2 || true
    failed=1
  fi
  [ $failed -eq 0 ] && echo "same-as-native: $scenario: the same"
done
[ $failed -eq 0 ] && echo "same-as-native: both builds left the same in every scenario"
exit $failed
