#!/usr/bin/env bash
# Builds the Debian package from the release preset: build-release/package/vorlane_VERSION_ARCH.deb
# (its path is the last line printed). The library dependencies are computed from the binaries
# (dpkg-shlibdeps). Tests and benchmarks are not built for it; further -D options go to the
# configure step (CI passes -DVORLANE_WERROR=ON, so its release tree is reused as it is).
#
# Usage: scripts/package.sh [-DNAME=VALUE...]
# Install it with: apt install ./build-release/package/vorlane_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

# Two builds of one commit give the same package: every date in it is the commit's.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}
build=$(scripts/build.sh release -DVORLANE_BUILD_TESTS=OFF -DVORLANE_BUILD_BENCH=OFF "$@" | tail -n 1)
rm -f "$build"/package/vorlane_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || {
  cat "$build/cpack.log" >&2
  exit 1
}
ls "$PWD/$build"/package/vorlane_*.deb
