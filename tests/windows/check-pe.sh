#!/bin/sh
# The Windows executable is a GUI-subsystem program of the expected width
# (PE32 for 32 bits, PE32+ for 64) that needs no DLL beyond those of the
# system: its C and C++ runtimes are linked in.
#   check-pe.sh OBJDUMP TABLECOUNT.exe 32|64
set -eu
usage() {
  echo "usage: check-pe.sh OBJDUMP TABLECOUNT.exe 32|64" >&2
  exit 2
}
[ $# -eq 3 ] || usage
case $3 in
  32) magic=010b format="PE32 (32-bit)" ;;
  64) magic=020b format="PE32+ (64-bit)" ;;
  *) usage ;;
esac
headers=$("$1" -p "$2")
fail() {
  echo "check-pe: $*" >&2
  exit 1
}
echo "$headers" | grep -q "^Magic[[:space:]]*$magic" || fail "not a $format executable"
echo "$headers" | grep -q '^Subsystem[[:space:]]*00000002' || fail "not a GUI-subsystem program"
dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
for dll in $dlls; do
  case $dll in
    kernel32.dll | user32.dll | msvcrt.dll) ;;
    *) fail "needs $dll, which is not part of the system" ;;
  esac
done
echo "check-pe: $format, GUI subsystem, DLLs:" $dlls
