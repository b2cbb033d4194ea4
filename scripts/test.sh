#!/usr/bin/env bash
# The whole test run from a fresh machine: packages, build, tests. Warnings are errors here.
# Usage: scripts/test.sh [dev|release|asan]   (default dev in build/; --sanitize means asan,
# whose tree is build-asan/; release is built in build-release/)
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-dev}
[ "$preset" = "--sanitize" ] && preset=asan

scripts/deps.sh
build=$(scripts/build.sh "$preset" -DVORLANE_WERROR=ON | tail -n 1)

# No display is needed: Qt runs on its offscreen platform.
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
