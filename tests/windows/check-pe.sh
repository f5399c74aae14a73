#!/bin/sh
# The Windows executable is a GUI-subsystem program of the expected width
# (PE32 for 32 bits, PE32+ for 64) that needs no DLL beyond those of the
# system (its C and C++ runtimes are linked in), and carries its application
# manifest: resource 1 of type RT_MANIFEST (24), which asks to run as the
# user who starts it and names Windows 10 and 11 as supported.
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
echo "$headers" | grep -A 2 'Entry: ID: 0x000018,' | grep -q 'Entry: ID: 0x000001,' ||
  fail "no application manifest (resource 1 of type 24)"
grep -aq 'requestedExecutionLevel level="asInvoker"' "$2" || fail "the manifest does not ask for asInvoker"
grep -aq 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' "$2" ||
  fail "the manifest names no Windows 10 and 11"
dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
for dll in $dlls; do
  case $dll in
    kernel32.dll | user32.dll | msvcrt.dll) ;;
    *) fail "needs $dll, which is not part of the system" ;;
  esac
done
echo "check-pe: $format, GUI subsystem, manifest, DLLs:" $dlls
