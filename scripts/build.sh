#!/usr/bin/env bash
# Configures and builds one build tree from a preset of CMakePresets.json and prints its directory.
# Usage: scripts/build.sh [dev|release|asan|fuzz] [-DNAME=VALUE...]
#   dev (the default): build/, warnings are errors; release: build-release/; asan: build-asan/
#   (address and undefined sanitizers); fuzz: build-fuzz/, the libFuzzer harnesses only (clang).
#   --sanitize is accepted for asan. Further -D options go to the configure step.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=dev
if [ $# -gt 0 ] && [ "${1#-D}" = "$1" ]; then
  preset=$1
  shift
fi
[ "$preset" = "--sanitize" ] && preset=asan
case "$preset" in
  dev) build=build ;;
  release | asan | fuzz) build=build-$preset ;;
  *) echo "unknown preset: $preset" >&2; exit 2 ;;
esac

cmake --preset "$preset" "$@" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
echo "$build"
