#!/usr/bin/env bash
# Every C++ source and header of the repository as clang-format (the project's .clang-format)
# would write it; a file that differs fails the check and is named with its first differences.
set -euo pipefail
top=$1
cd "$top"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if ((${#files[@]} == 0)); then
    echo "check-format: no sources found" >&2
    exit 1
fi
clang-format --dry-run --Werror "${files[@]}"
echo "check-format: ${#files[@]} files formatted"
