#!/usr/bin/env bash
# Configures and builds one build tree from a preset of CMakePresets.json and prints its directory.
# Usage: scripts/build.sh [dev|release|asan|fuzz] [-DNAME=VALUE...]
#   dev (the default): build/, warnings are errors; release: build-release/; asan: build-asan/
#   (address and undefined sanitizers); fuzz: build-fuzz/, the libFuzzer harnesses only (clang).
#   --sanitize is accepted for asan. Further -D options go to the configure step.
#   VORLANE_CCACHE=0 builds without the compile cache.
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

# A compile cache kept between runs on this machine (ccache, when installed): an unchanged
# source compiles from the cache, whichever clone or build tree asks, so CI's fresh clone and a
# second tree of the same sources rebuild only what changed. Paths under the repository are
# hashed relative to it, and the build directory is left out of the hash, for that reason.
launcher=()
if command -v ccache >/dev/null && [ "${VORLANE_CCACHE:-1}" != 0 ]; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake --preset "$preset" "${launcher[@]}" "$@" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
echo "$build"
