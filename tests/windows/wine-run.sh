#!/bin/sh
# Runs a Windows program of the cross build under wine:
#   wine-run.sh PROGRAM.exe [ARGS...]
#   wine-run.sh --winepath PATH     prints PATH as Windows programs see it
# The exit code, standard input, output and error are the program's own
# (but for a GoogleTest list of tests, whose line ends become LF).
#
# The wine prefix lives inside the build tree (wineprefix in the first folder
# above the program that holds CMakeCache.txt), or where QN_WINEPREFIX says.
# It is made with wineboot on first use, under a lock so that tests run in
# parallel make it only once, and reused afterwards. Windows there are not
# left to a window manager: wine draws their title bars itself and closes
# them at once, so that a bare virtual display shows them as Windows would.
set -eu

usage() {
  echo "usage: wine-run.sh PROGRAM.exe [ARGS...] | wine-run.sh --winepath PATH" >&2
  exit 2
}

mode=run
if [ "${1:-}" = --winepath ]; then
  mode=winepath
  shift
fi
[ $# -ge 1 ] || usage

program=$1
shift
case $program in
  /*) ;;
  *) program=$(pwd)/$program ;;
esac

prefix=${QN_WINEPREFIX:-}
if [ -z "$prefix" ]; then
  dir=$(dirname "$program")
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do
    dir=$(dirname "$dir")
  done
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    echo "wine-run.sh: $program is not inside a build tree; set QN_WINEPREFIX" >&2
    exit 2
  fi
  prefix=$dir/wineprefix
fi

WINEPREFIX=$prefix
WINEDEBUG=-all
# No Mono, no Gecko, no menu entries on the host: nothing to download or
# install while the prefix is made.
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

ready=$prefix/.qn-ready-2
if [ ! -f "$ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$ready" ]; then
      # No display while the prefix is made: wineboot then opens no window.
      (
        unset DISPLAY WAYLAND_DISPLAY
        wineboot -i
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
        wineserver -w
      ) >/dev/null 2>&1 </dev/null
      touch "$ready"
    fi
  ) 9>"$prefix.lock"
fi

# One wine server for a whole run of tests, kept for a minute after its last
# program ends: by default it ends three seconds after that, and a program
# that starts just then loses its connection ("recvmsg: Connection reset by
# peer"). When a server is running already, this does nothing. A new server
# gets its background programs (services, devices) from wineboot at once:
# born of the first program run, they would inherit its output streams and
# hold up whoever waits for them to close (CTest) for as long as the server
# lives. Neither gets a descriptor of ours beyond /dev/null.
python3 - <<'PY' || true
import subprocess
quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
             close_fds=True)
if subprocess.run(["wineserver", "-p60"], **quiet).returncode == 0:
    subprocess.run(["wine", "wineboot"], **quiet)
PY

if [ "$mode" = winepath ]; then
  exec winepath -w "$program"
fi
# A test executable's list of its tests is read by CMake, which splits lines
# at LF only: the CR that the Windows runtime puts before each LF goes.
if [ "${1:-}" = --gtest_list_tests ]; then
  list=$(mktemp)
  status=0
  wine "$program" "$@" >"$list" || status=$?
  tr -d '\r' <"$list"
  rm -f "$list"
  exit $status
fi
exec wine "$program" "$@"
