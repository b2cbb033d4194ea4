#!/usr/bin/env bash
# Configures and builds one build tree.  Usage: scripts/build.sh [--sanitize]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  args+=(-DVORLANE_SANITIZE=ON -DVORLANE_BUILD_BENCH=OFF)
fi

cmake -S . -B "$build" -G Ninja "${args[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
echo "$build"
