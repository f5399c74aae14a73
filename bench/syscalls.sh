#!/usr/bin/env bash
# Counts the system calls of one unattended run of tablecount and of a
# minimal C program that makes only the calls the run needs, and compares
# their run times. Usage: bench/syscalls.sh [path-to-tablecount]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exe=$(realpath "${1:-$top/build/default/src/driver/tablecount}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/minimal_run" "$top/bench/minimal_run.c"
command -v strace >/dev/null || { echo "strace is needed (apt-get install strace)"; exit 1; }

count() {  # count NAME COMMAND...: prints the strace summary's file-related rows
  local name=$1; shift
  rm -rf "$work/run"; mkdir "$work/run"
  (cd "$work/run" && QN_MSGBOX=ok strace -f -c -o "$work/$name.strace" "$@" >/dev/null 2>&1) || true
  echo "== $name"
  awk '/^-/{next} $NF ~ /^(openat|open|newfstatat|fstat|stat|lstat|read|write|lseek|close|fcntl|dup|unlink|ftruncate|total)$/ {
         calls = ($5 ~ /^[0-9]+$/ && NF == 6) ? $4 : $4; printf "   %-12s %s\n", $NF, calls }' "$work/$name.strace"
}
count tablecount "$exe"
count minimal "$work/minimal_run"

timeit() {  # timeit COMMAND...: seconds for 50 runs
  local start end
  start=$(date +%s.%N)
  for _ in $(seq 50); do
    rm -rf "$work/run"; mkdir "$work/run"
    (cd "$work/run" && QN_MSGBOX=ok "$@" >/dev/null 2>&1) || true
  done
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
t1=$(timeit "$exe")
t2=$(timeit "$work/minimal_run")
printf "== time for 50 runs: tablecount %.3f s, minimal %.3f s, ratio %.2f\n" "$t1" "$t2" "$(echo "$t1 / $t2" | bc -l)"
