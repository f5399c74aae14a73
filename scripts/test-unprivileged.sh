#!/usr/bin/env bash
# Runs the unit tests and the end-to-end suite of a POSIX build once more as
# an unprivileged user, so that the POSIX platform's paths for an ordinary
# user run too where the suite otherwise runs as root (root may write a
# read-only file, for one). The test programs, the program and the suite's
# files are copied into a temporary folder that the user can read, since the
# checkout may lie where only root can go.
#
#   scripts/test-unprivileged.sh [build-dir]   (default build/default)
#
# QN_TEST_USER names the user (default: nobody). Run as that user already,
# or as any user but root, there is nothing more to run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build/default}")
user=${QN_TEST_USER:-nobody}
if [ "$(id -u)" != 0 ]; then
  echo "test-unprivileged: not root; the ordinary test run already covers this"
  exit 0
fi
# The system's Python, which any user can run.
python=$(PATH=/usr/local/bin:/usr/bin:/bin command -v python3)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/tmp"
# Every unit test program, in whichever folder of src/ it is built.
find "$build/src" -name '*_test' -type f -perm -u+x -exec cp {} "$work/bin/" \;
# The program, and its fault-injecting build for the suite's cases that need
# it (a quit signal at a chosen call).
cp "$build/src/driver/tablecount" "$build/src/driver/tablecount-fault" "$work/bin/"
cp -r "$top/tests/e2e" "$top/tests/fixtures" "$work/"
chmod -R a+rX "$work"
chown "$user" "$work/tmp"

as_user() {
  (cd "$work/tmp" && runuser -u "$user" -- env HOME="$work/tmp" TMPDIR="$work/tmp" \
    QN_DBF_FIXTURES="$work/fixtures/dbf" "$@")
}

failed=()
for test in "$work"/bin/*_test; do
  name=$(basename "$test")
  echo "== $name as $user"
  as_user "$test" --gtest_brief=1 || failed+=("$name")
done
echo "== the end-to-end suite as $user"
as_user "$python" "$work/e2e/e2e_test.py" --exe "$work/bin/tablecount" \
  --fault-exe "$work/bin/tablecount-fault" || failed+=(e2e)

if [ ${#failed[@]} -gt 0 ]; then
  echo "test-unprivileged: failed as $user: ${failed[*]}" >&2
  exit 1
fi
echo "test-unprivileged: every unit test and the end-to-end suite passed as $user"
