#!/usr/bin/env bash
# The Debian packages that the commands need, in one list, and their set-up:
#
#   scripts/packages.sh run    what scripts/run.sh needs: the program's build
#                              and its run (GTK 3 for desktop boxes)
#   scripts/packages.sh test   what scripts/test.sh needs besides: GoogleTest,
#                              mingw-w64, 64-bit and 32-bit wine, the desktop
#                              tests' tools, groff for the manual page
#   scripts/packages.sh ci     what CI needs besides: Clang with its
#                              sanitizer runtimes, clang-format, clang-tidy
#   scripts/packages.sh list WHAT   prints the packages of WHAT, one a line
#
# Each set takes in the ones above it. What is missing is installed with
# apt-get, and said in one line: as root directly, as another user through
# sudo where there is one; otherwise the script stops and prints the one
# command to run as root. The 32-bit wine comes from the i386 architecture,
# which is added first when missing. A machine that has everything is left
# as it is, with no apt call and no word. A system without dpkg is not
# looked at: there the commands say what their build lacks. apt-get's output
# goes to build/packages.log (QN_PACKAGES_LOG names another file).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

run_packages=(cmake make g++ pkg-config python3 libgtk-3-dev)
test_packages=(ninja-build libgtest-dev googletest libbenchmark-dev g++-mingw-w64-x86-64
               g++-mingw-w64-i686 wine wine64 wine32:i386 fonts-wine xvfb xdotool imagemagick
               openbox libxrender1 libxrandr2 libxi6 libxcursor1 libxinerama1 libxcomposite1
               libxfixes3 groff-base)
ci_packages=(clang libclang-rt-14-dev clang-format clang-tidy)

packages_of() {
  case "$1" in
    run) echo "${run_packages[@]}" ;;
    test) echo "${run_packages[@]}" "${test_packages[@]}" ;;
    ci) echo "${run_packages[@]}" "${test_packages[@]}" "${ci_packages[@]}" ;;
    *)
      echo "usage: scripts/packages.sh run|test|ci, or list run|test|ci" >&2
      exit 2
      ;;
  esac
}

if [ "${1:-}" = list ]; then
  packages_of "${2:-}" | tr ' ' '\n'
  exit 0
fi
what=${1:-}
read -r -a wanted <<<"$(packages_of "$what")"
command -v dpkg-query >/dev/null || exit 0

# One look at dpkg's records: every wanted package that is installed, as
# NAME:ARCH, and for the machine's own architecture (or none) as NAME too.
native=$(dpkg --print-architecture)
declare -A installed=()
while read -r name arch status; do
  [ "$status" = ii ] || continue
  installed[$name:$arch]=1
  if [ "$arch" = "$native" ] || [ "$arch" = all ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${Architecture} ${db:Status-Abbrev}\n' "${wanted[@]}" \
  2>/dev/null || true)
missing=()
for p in "${wanted[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

steps="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
if [[ " ${missing[*]} " == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  steps="dpkg --add-architecture i386 && $steps"
fi
if [ "$(id -u)" = 0 ]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "Missing packages: ${missing[*]}. Run this as root, then try again:" >&2
  echo "  sh -c '$steps'" >&2
  exit 1
fi

log=${QN_PACKAGES_LOG:-$top/build/packages.log}
mkdir -p "$(dirname "$log")"
echo "Installing what is missing (apt-get's output in ${log#"$top"/}): ${missing[*]}"
if ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive sh -c "$steps" >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "Installing the packages failed; the whole output is in $log." >&2
  exit 1
fi
