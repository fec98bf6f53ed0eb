#!/usr/bin/env bash
# Fails when a C or C++ file of the repository is not laid out as .clang-format says, listing
# each such file; `clang-format -i FILE` mends it. Reads the files git tracks (outside a git
# checkout, every such file below the root).
set -euo pipefail
cd "$(dirname "$0")/.."
report=$(mktemp)
trap 'rm -f "$report"' EXIT
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' '*.c'
  else
    find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0
  fi
}
if ! sources | xargs -0 -P "$(nproc)" -n 40 clang-format --dry-run --Werror 2>"$report"; then
  echo "not formatted as .clang-format says (clang-format -i FILE mends it):" >&2
  sed -nE 's/^([^:]+):[0-9]+:[0-9]+: error: .*/  \1/p' "$report" | sort -u >&2
  # clang-format itself failing (no such program, a bad .clang-format) prints no such lines.
  grep -qE '^[^:]+:[0-9]+:[0-9]+: error' "$report" || cat "$report" >&2
  exit 1
fi
