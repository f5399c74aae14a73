#!/usr/bin/env bash
# Runs a Windows program of the cross build under wine:
#   wine-run.sh PROGRAM.exe [ARGS...]
#   wine-run.sh --winepath PATH     prints PATH as Windows programs see it
#   wine-run.sh --prefix            prints the wine prefix, made if need be
# The exit code, standard input, output and error are the program's own
# (but for a GoogleTest list of tests, whose line ends become LF).
#
# The wine prefix is the one QN_WINEPREFIX names, else an exported
# WINEPREFIX, else the one prefix of every build of this user:
# tablecount/wineprefix in the cache folder ($XDG_CACHE_HOME, or ~/.cache).
# A prefix that does not exist yet is made with wineboot on first use, under
# a lock so that tests run in parallel (of one build or of several) make it
# only once, and reused afterwards; an existing prefix that WINEPREFIX names
# is used as it is. In a prefix made here, windows are not left to a window
# manager: wine draws their title bars itself and closes them at once, so
# that a bare virtual display shows them as Windows would.
set -eu

usage() {
  echo "usage: wine-run.sh PROGRAM.exe [ARGS...] | wine-run.sh --winepath PATH |" \
    "wine-run.sh --prefix" >&2
  exit 2
}

mode=run
case ${1:-} in
  --winepath) mode=winepath; shift; [ $# -ge 1 ] || usage ;;
  --prefix) mode=prefix; shift; [ $# -eq 0 ] || usage ;;
  *) [ $# -ge 1 ] || usage ;;
esac

if [ $mode != prefix ]; then
  program=$1
  shift
  case $program in
    /*) ;;
    *) program=$(pwd)/$program ;;
  esac
fi

if [ -n "${QN_WINEPREFIX:-}" ]; then
  prefix=$QN_WINEPREFIX
elif [ -n "${WINEPREFIX:-}" ]; then
  prefix=$WINEPREFIX
  # Someone's own prefix: used as it is, never set up again.
  [ -f "$prefix/system.reg" ] && [ ! -f "$prefix.lock" ] && [ ! -f "$prefix/.qn-ready-2" ] &&
    touch_nothing=yes
else
  prefix=${XDG_CACHE_HOME:-${HOME:?}/.cache}/tablecount/wineprefix
fi

WINEPREFIX=$prefix
# Of wine's own messages only its errors, on the standard error stream: a
# normal run of a program has none, and a start that fails says why there
# (the tests keep such lines apart from the program's words and show them
# when a case fails). QN_WINEDEBUG chooses other channels, "-all" none.
WINEDEBUG=${QN_WINEDEBUG:--all,err+all}
# No Mono, no Gecko, no menu entries on the host: nothing to download or
# install while the prefix is made.
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

# Every wine process starts with the host's address randomization off. The
# 64-bit loader is a fixed-address program at 0x7d000000, so the kernel
# places its heap anywhere in the gigabyte above it, and now and then (about
# one start in two thousand) over 0x7ffe0000, where wine must map the page
# that Windows shares with each process: the process then ends at once with
# exit code 1 and no output. Where the system refuses the setting (a
# container's filter), wine starts as before.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  norandom=(setarch "$(uname -m)" -R)
fi

ready=$prefix/.qn-ready-2
if [ ! -f "$ready" ] && [ -z "${touch_nothing:-}" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$ready" ]; then
      # No display while the prefix is made: wineboot then opens no window.
      (
        unset DISPLAY WAYLAND_DISPLAY
        "${norandom[@]}" wineboot -i
        "${norandom[@]}" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f
        "${norandom[@]}" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
        wineserver -w
      ) >/dev/null 2>&1 </dev/null
      touch "$ready"
    fi
  ) 9>"$prefix.lock"
fi
if [ $mode = prefix ]; then
  echo "$prefix"
  exit 0
fi

# One wine server for a whole run of tests, kept for a minute after its last
# program ends: by default it ends three seconds after that, and a program
# that starts just then loses its connection ("recvmsg: Connection reset by
# peer"). When a server is running already, the call changes nothing (it
# ends with 2), and that server keeps the time it was started with. A new
# server gets its background programs (services, devices) from wineboot
# at once: born of the first program run, they would inherit its output
# streams and hold up whoever waits for them to close (CTest) for as long as
# the server lives. Neither gets a descriptor of ours beyond /dev/null. The
# lock keeps the tests that start together from starting their programs
# while one of them is still starting the server and its wineboot: a program
# started then may fail to start ("ShellExecuteEx failed"). Every test takes
# the lock in turn, so what it does there is kept to the shell and a
# wineserver call of a few milliseconds (a Python start there made the
# Windows tests run one at a time).
(
  flock 8
  # Not a descriptor but the lock's and /dev/null as the standard three.
  for fd in /proc/$BASHPID/fd/*; do
    fd=${fd##*/}
    case $fd in *[!0-9]*) continue ;; esac
    [ "$fd" -le 2 ] || [ "$fd" -eq 8 ] || eval "exec $fd>&-"
  done
  exec </dev/null >/dev/null 2>&1
  if wineserver -p60 8>&-; then
    "${norandom[@]}" wine wineboot 8>&- || true
  fi
) 8>"$prefix.server.lock"

if [ "$mode" = winepath ]; then
  exec "${norandom[@]}" winepath -w "$program"
fi
# The loader that matches the program: wine starts a 64-bit program from its
# 32-bit loader (where wine32 is installed) by handing it on through
# start.exe, a second process start that now and then fails
# ("ShellExecuteEx failed: Internal error") when many programs start at
# once. A PE32+ program (machine 0x8664 in its PE header) is started by the
# 64-bit loader itself, with no hand-over.
loader=wine
peOffset=$(od -An -tu4 -j60 -N4 "$program" 2>/dev/null | tr -d ' ') || peOffset=
if [ -n "$peOffset" ] &&
  [ "$(od -An -tx2 -j$((peOffset + 4)) -N2 "$program" 2>/dev/null | tr -d ' ')" = 8664 ]; then
  if [ -x /usr/lib/wine/wine64 ]; then
    loader=/usr/lib/wine/wine64
  elif command -v wine64 >/dev/null; then
    loader=wine64
  fi
fi

# A test executable's list of its tests is read by CMake, which splits lines
# at LF only: the CR that the Windows runtime puts before each LF goes.
if [ "${1:-}" = --gtest_list_tests ]; then
  list=$(mktemp)
  status=0
  "${norandom[@]}" "$loader" "$program" "$@" >"$list" || status=$?
  tr -d '\r' <"$list"
  rm -f "$list"
  exit $status
fi
exec "${norandom[@]}" "$loader" "$program" "$@"
