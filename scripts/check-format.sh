#!/usr/bin/env bash
# The tree follows its .clang-format: lists every C++ file that clang-format-14 would change and
# fails when there is one. With --fix the files are formatted in place instead.
# Usage: scripts/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."

format=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$format" >/dev/null; then
  echo "check-format: $format is not installed (Debian package clang-format-14)" >&2
  exit 2
fi

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || exit 0

if [ "${1:-}" = "--fix" ]; then
  "$format" -i --style=file "${files[@]}"
  exit 0
fi

# One run over all files; each file that would change is named in its diagnostics.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if "$format" --style=file --dry-run -Werror "${files[@]}" 2>"$log" >/dev/null; then
  exit 0
fi
grep -oE '^[^:]+:[0-9]+:[0-9]+: error' "$log" | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
echo "check-format: run scripts/check-format.sh --fix" >&2
exit 1
