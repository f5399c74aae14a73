#!/bin/sh
# The Windows executable is a 64-bit GUI-subsystem program that needs no DLL
# beyond those of the system: its C and C++ runtimes are linked in.
#   check-pe.sh OBJDUMP TABLECOUNT.exe
set -eu
[ $# -eq 2 ] || { echo "usage: check-pe.sh OBJDUMP TABLECOUNT.exe" >&2; exit 2; }
headers=$("$1" -p "$2")
fail() {
  echo "check-pe: $*" >&2
  exit 1
}
echo "$headers" | grep -q '^Magic[[:space:]]*020b' || fail "not a PE32+ (64-bit) executable"
echo "$headers" | grep -q '^Subsystem[[:space:]]*00000002' || fail "not a GUI-subsystem program"
dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
for dll in $dlls; do
  case $dll in
    kernel32.dll | user32.dll | msvcrt.dll) ;;
    *) fail "needs $dll, which is not part of the system" ;;
  esac
done
echo "check-pe: PE32+, GUI subsystem, DLLs:" $dlls
