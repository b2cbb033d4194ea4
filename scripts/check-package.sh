#!/usr/bin/env bash
# Checks the Debian package as a distribution's maintainer would before accepting it:
#   - lintian finds no error and no warning;
#   - hardening-check passes on each of the four programs (stack protector, fortified
#     functions, read-only relocations bound at start, position-independent executable);
#   - appstreamcli validates both AppStream metadata files (without the network).
# Usage: scripts/check-package.sh PATH/vorlane_VERSION_ARCH.deb
set -euo pipefail

deb=$(realpath "${1:?usage: scripts/check-package.sh vorlane_VERSION_ARCH.deb}")
work=$(mktemp -d "${TMPDIR:-/tmp}/vorlane-check-XXXXXX")
trap 'rm -rf "$work"' EXIT

status=0
echo "lintian:"
if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb"; then
  status=1
fi

dpkg-deb -x "$deb" "$work"
for program in Vorlane Brondel vorlane-cli kvax-sim; do
  if ! hardening-check --quiet "$work/usr/bin/$program"; then
    hardening-check "$work/usr/bin/$program" || true
    status=1
  fi
done
echo "hardening-check: $( [ $status -eq 0 ] && echo passed || echo see above)"

for metainfo in "$work"/usr/share/metainfo/*.metainfo.xml; do
  if ! appstreamcli validate --no-net --pedantic --explain "$metainfo"; then
    status=1
  fi
done
exit $status
