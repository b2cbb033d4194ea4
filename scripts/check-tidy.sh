#!/usr/bin/env bash
# clang-tidy (clang-tidy-14, the checks of .clang-tidy) on the folders named below, every
# finding an error. It reads the dev build's compile_commands.json and configures build/ first
# when there is none (configuring is enough: these folders need no generated source).
# Usage: scripts/check-tidy.sh [FILE...]   (default: every .cpp of the folders below)
set -euo pipefail
cd "$(dirname "$0")/.."

# The folders held to it; add one once its findings are fixed (.clang-tidy's HeaderFilterRegex
# names the same folders, so that their headers are checked too).
folders=(src/core src/context src/session src/store)

tidy=${CLANG_TIDY:-clang-tidy-14}
if ! command -v "$tidy" >/dev/null; then
  echo "check-tidy: $tidy is not installed (Debian package clang-tidy-14)" >&2
  exit 2
fi
if [ ! -f build/compile_commands.json ]; then
  cmake --preset dev -DVORLANE_WERROR=ON >/dev/null
fi

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- "${folders[@]/%//*.cpp}")
fi
[ ${#files[@]} -gt 0 ] || exit 0

# One clang-tidy per file, as many at a time as there are cores. GCC's own warning options in
# the compile commands are unknown to clang: not a finding.
printf '%s\0' "${files[@]}" |
  xargs -0 -n 1 -P "$(nproc)" "$tidy" -p build --quiet --extra-arg=-Wno-unknown-warning-option
