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

# The release tree is what the Debian package is made from: built with Debian's standard
# hardening (stack protector, fortified sources, read-only relocations bound at start,
# position-independent executables), as dpkg-buildflags gives it, and with the source
# folder's path mapped away so two builds of the same sources give the same programs.
hardening=()
if [ "$preset" = release ] && command -v dpkg-buildflags >/dev/null; then
  export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
  cppflags=$(dpkg-buildflags --get CPPFLAGS)
  # Control-flow protection (indirect branch tracking, shadow stack) where the processor has
  # it: newer dpkg versions add it themselves, Debian 12's does not yet.
  cfi=
  case "$(dpkg-architecture -qDEB_HOST_ARCH 2>/dev/null)" in
    amd64 | i386) cfi=" -fcf-protection" ;;
  esac
  hardening=(
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $cppflags$cfi"
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
  )
fi

cmake --preset "$preset" "${launcher[@]}" "${hardening[@]}" "$@" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
echo "$build"
