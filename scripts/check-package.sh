#!/usr/bin/env bash
# Checks the Debian package as a distribution's maintainer would before accepting it:
#   - lintian finds no error and no warning;
#   - hardening-check passes on each of the four programs (stack protector, fortified
#     functions, read-only relocations bound at start, position-independent executable).
#     Control-flow protection is not required: Debian 12's C start-up objects carry no
#     IBT/SHSTK property, so the linker drops it from every program (Debian's own /usr/bin/ls
#     fails that line too), although our code is compiled with -fcf-protection;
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
  if ! hardening-check --quiet --nocfprotection "$work/usr/bin/$program"; then
    hardening-check --nocfprotection "$work/usr/bin/$program" || true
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
