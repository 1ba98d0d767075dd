#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what clang-format makes of it.
# Generated tables (line 1 says so) keep their generator's layout.
# Usage: tools/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run -Werror)
[ "${1:-}" = "--fix" ] && mode=(-i)
files=()
while IFS= read -r f; do
  head -n 1 "$f" | grep -q '^// Generated' || files+=("$f")
done < <(if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
           git ls-files '*.cpp' '*.h'
         else
           find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print
         fi)
clang-format "${mode[@]}" "${files[@]}"
