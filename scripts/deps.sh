#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need, when any is missing.
# Runs as root on a fresh Debian 12 machine; does nothing when everything is there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config python3 clang-format-14 clang-tidy-14
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev
  fonts-liberation2
  xvfb xauth poppler-utils
  util-linux
  dpkg-dev file
  # the package's checks (scripts/check-package.sh): lintian, hardening-check, appstreamcli
  lintian devscripts appstream
  # the compile cache the build scripts use (scripts/build.sh)
  ccache
  # the results database: SQLite and the PostgreSQL client; a PostgreSQL server and Chromium
  # for its tests
  libsqlite3-dev libpq-dev postgresql chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
