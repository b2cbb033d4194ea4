#!/usr/bin/env bash
# The unattended run of Plans/Sample.swp against kvax-sim at 9600 baud: level steps per second
# as a ratio of the line limit (one step is 30 bytes of 10 bits: 32 steps a second), from the
# simulator's own log (first level command received to the last level reply sent), and the
# whole run's wall time.  Usage: bench/app/unattended_bench.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
bin=$build/bin
run=$(mktemp -d)
trap 'kill $sim 2>/dev/null || true; wait $sim 2>/dev/null || true; rm -rf "$run"' EXIT
"$bin/kvax-sim" --link "$run/kvax" --log 2>"$run/sim.log" >/dev/null &
sim=$!
for _ in $(seq 100); do [ -L "$run/kvax" ] && break; sleep 0.1; done
printf '[Communication]\r\nPort=1\r\nCom1=%s\r\n[Paths]\r\nData=%s/\r\n' "$run/kvax" "$run" >"$run/run.ini"
start=$(date +%s.%N)
QT_QPA_PLATFORM=offscreen VORLANE_SETTINGS=$run/run.ini "$bin/Vorlane" Bench Sample 1 1 2>/dev/null || true
end=$(date +%s.%N)
python3 - "$run/sim.log" "$start" "$end" <<'PY'
import re, sys
cmds, replies = [], []
for line in open(sys.argv[1], errors="replace"):
    m = re.match(r"\s*([\d.]+) ([<>]) 02 52 ", line)
    if m:
        (cmds if m.group(2) == "<" else replies).append(float(m.group(1)))
steps = len(replies)
span = (replies[-1] - cmds[0]) / 1000.0
rate = steps / span
print(f"{steps} steps in {span:.2f} s: {rate:.1f} steps/s, {rate / 32.0:.2f} of the 9600-baud line limit;"
      f" whole run {float(sys.argv[3]) - float(sys.argv[2]):.2f} s")
PY
