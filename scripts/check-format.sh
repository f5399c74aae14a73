#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as the committed
# .clang-format says: lists each file that is not, with the changes
# clang-format would make, and fails. `clang-format -i FILE` formats one.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
git ls-files -z -- '*.cc' '*.h' | xargs -0 clang-format --dry-run -Werror
echo "== clang-format: every file is clean"
