#!/usr/bin/env bash
# Tests the Debian package as a technician meets it: the .deb's own content unpacked into a
# throw-away root, used by a user who is not root (nobody, with a throw-away home folder).
#   - every program answers --version with the package's version;
#   - one unattended run of the installed Vorlane against the installed kvax-sim: the sample
#     definition is copied into the user's folder on the first start, the results and the
#     report land in the user's data folder, nothing is written below the installation;
#   - a serial device the user may not open (a pseudo-terminal made 0600 by root): the run
#     says which device and which group to join, on standard error.
# Needs root (to unpack as root and to run as another user).
#
# Usage: scripts/test-package.sh PATH/vorlane_VERSION_ARCH.deb
set -euo pipefail

deb=$(realpath "${1:?usage: scripts/test-package.sh vorlane_VERSION_ARCH.deb}")
version=$(dpkg-deb -f "$deb" Version)
user=nobody
uid=$(id -u "$user")
gid=$(id -g "$user")

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlane-package-XXXXXX")
chmod 755 "$work"
sims=()
cleanup() {
  for pid in "${sims[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

root=$work/root
dpkg -x "$deb" "$root"
prefix=$root/usr
home=$work/home
mkdir -p "$home" "$work/runtime"
chown "$uid:$gid" "$home" "$work/runtime"
chmod 700 "$work/runtime"

# The technician: not root, no supplementary groups (so not in dialout), a home of their own.
as_user() {
  setpriv --reuid="$uid" --regid="$gid" --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$@"
}
fail() {
  echo "test-package.sh: $*" >&2
  exit 1
}

passed=0
failed=0
check() { # check NAME COMMAND...: one result line
  if "${@:2}"; then
    echo "ok   $1"
    passed=$((passed + 1))
  else
    echo "FAIL $1"
    failed=$((failed + 1))
  fi
}

for program in Vorlane Brondel vorlane-cli kvax-sim; do
  out=$(as_user "$prefix/bin/$program" --version 2>&1 || true)
  check "$program --version says $version" test "$out" = "$program $version"
done
check "manual pages for the four programs" test "$(ls "$prefix/share/man/man1" | wc -l)" -eq 4

# The installation as it stands before the runs, to see that nothing is written below it.
before=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)

# The simulator, installed, run by the user; the user's settings (the file an installed
# Vorlane uses) map COM1 to it.
link=$home/kvax
as_user "$prefix/bin/kvax-sim" --link "$link" --instant >"$work/kvax-sim.log" 2>&1 &
sims+=($!)
for _ in $(seq 100); do
  [ -L "$link" ] && break
  sleep 0.1
done
[ -L "$link" ] || { cat "$work/kvax-sim.log" >&2; fail "the simulator did not start"; }
config=$home/.config/vorlane
data=$home/.local/share/vorlane
as_user mkdir -p "$config"
printf '[Communication]\nPort=1\nCom1=%s\n' "$link" | as_user tee "$config/Vorlane.ini" >/dev/null

set +e
summary=$(as_user env VORLANE_PRINT_TO_PDF=1 "$prefix/bin/Vorlane" Amp12 Sample 1 1 /p 2>"$work/run.err")
status=$?
set -e
echo "unattended run: status $status: $summary"
cat "$work/run.err" >&2
check "the unattended run has a complete result" test "$status" -le 1
check "the sample definition was copied into the user's Plans" test -f "$data/Plans/Sample.swp"
check "the results are in the user's data folder" test -s "$data/Data/Amp12.txt"
report=$(sed -n 's/.*report=\(.*\) verdict=.*/\1/p' <<<"$summary")
check "the report is beside them" test "$report" = "$data/Data/Amp12.pdf" -a -s "$report"
after=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)
check "nothing was written below the installation" test "$before" = "$after"

# A serial device the user may not open: a terminal of root's own, made 0600. The run ends
# at once with the device, the reason and the group on standard error.
link2=$work/kvax-root
"$prefix/bin/kvax-sim" --link "$link2" --instant >"$work/kvax-sim-root.log" 2>&1 &
sims+=($!)
for _ in $(seq 100); do
  [ -L "$link2" ] && break
  sleep 0.1
done
[ -L "$link2" ] || fail "the second simulator did not start"
device=$(readlink -f "$link2")
chown root:root "$device"
chmod 600 "$device"
printf '[Communication]\nPort=1\nCom1=%s\nTimeout=500\nRetries=0\n' "$device" \
  | as_user tee "$config/Vorlane.ini" >/dev/null
set +e
as_user "$prefix/bin/Vorlane" Refused Sample 1 1 >/dev/null 2>"$work/refused.err"
status=$?
set -e
cat "$work/refused.err"
check "a refused device ends the run without a result" test "$status" -eq 2
check "the message names the device" grep -qF "Cannot open the serial port $device: permission denied" "$work/refused.err"
check "the message names the group and the remedy" grep -qF "add the user to the group dialout and log in again" "$work/refused.err"

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
