#!/usr/bin/env bash
# Counts the instructions of one unattended run of tablecount and of the
# minimal C program that makes the same system calls (bench/minimal_run.c),
# with valgrind's callgrind, which counts them exactly and the same in every
# run; then times both pinned to one CPU, alternately, and prints the
# medians and their ratio. Usage: bench/instructions.sh [path-to-tablecount]
# (default: the release build, build/release/src/driver/tablecount).
# BENCH_RUNS sets the number of timed runs of each program (default 200),
# BENCH_CPU the CPU they are pinned to (default the last one).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:-$top/build/release/src/driver/tablecount}
[ -x "$exe" ] || { echo "no program at $exe (cmake --preset release && cmake --build --preset release)"; exit 1; }
exe=$(realpath "$exe")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/minimal_run" "$top/bench/minimal_run.c"

# instructions NAME COMMAND...: the instructions callgrind counts in one run
# in a fresh folder.
instructions() {
  local name=$1; shift
  rm -rf "$work/run"; mkdir "$work/run"
  (cd "$work/run" && QN_MSGBOX=ok valgrind --tool=callgrind --callgrind-out-file=/dev/null \
     "$@" >/dev/null 2>"$work/$name.valgrind") || true
  sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$work/$name.valgrind"
}
if command -v valgrind >/dev/null; then
  run=$(instructions tablecount "$exe")
  minimal=$(instructions minimal "$work/minimal_run")
  printf "== instructions of one run (callgrind): tablecount %s, minimal %s, ratio %.2f\n" \
    "$run" "$minimal" "$(echo "$run / $minimal" | bc -l)"
else
  echo "== instructions: not counted, valgrind is not installed (apt-get install valgrind)"
fi

runs=${BENCH_RUNS:-200}
cpu=${BENCH_CPU:-$(($(nproc) - 1))}
QN_MSGBOX=ok python3 "$top/bench/alternate_times.py" --runs "$runs" --cpu "$cpu" --folder "$work" \
  tablecount "$exe" minimal "$work/minimal_run"
