#!/usr/bin/env bash
# The main job: installs what is missing, builds, starts the KVAX 7300 simulator on a
# pseudo-terminal and runs one unattended test of Plans/Sample.swp against it with Vorlane:
# sweep, save the results file, write the report as a PDF beside it, exit with the verdict.
#
# Usage: scripts/run.sh [NAME]      results go to build/bin/Data/NAME.txt (default Amp12;
#                                   a numbered name NAME_001.txt ... when the file exists)
# KVAX_SIM_OPTIONS adds simulator options, for example a passing device:
#   KVAX_SIM_OPTIONS="--noise-floor -70 --npr-at-compression 30" scripts/run.sh
# Exit status: 0 PASS, 1 FAIL, 2 no complete result.
#
# The run uses a settings file of its own (in a temporary directory) that maps COM1 to the
# simulator, so a Vorlane.ini of the user's is neither read nor changed.
set -euo pipefail
cd "$(dirname "$0")/.."

name=${1:-Amp12}

scripts/deps.sh
build=$(scripts/build.sh | tail -n 1)
bin=$PWD/$build/bin

run=$(mktemp -d "${TMPDIR:-/tmp}/vorlane-run-XXXXXX")
link=$run/kvax
# shellcheck disable=SC2086 # the options are a list of words
"$bin/kvax-sim" --link "$link" ${KVAX_SIM_OPTIONS:-} >"$run/kvax-sim.log" 2>&1 &
sim=$!
stop_sim() {
  kill "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
  rm -rf "$run"
}
trap stop_sim EXIT
for _ in $(seq 100); do
  [ -L "$link" ] && break
  sleep 0.1
done
if [ ! -L "$link" ]; then
  echo "run.sh: the simulator did not start:" >&2
  cat "$run/kvax-sim.log" >&2
  exit 2
fi

cat >"$run/Vorlane.ini" <<INI
[Communication]
Port=1
Com1=$link
INI

# No display: Qt's offscreen platform. With a display the run shows its windows.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# Range 1 and notch 1 are the simulator's 5:42 MHz range and 20 MHz notch, the ones of
# Sample.swp. The report always goes into a PDF file here, printer or not.
set +e
summary=$(VORLANE_SETTINGS="$run/Vorlane.ini" VORLANE_PRINT_TO_PDF=1 \
  "$bin/Vorlane" "$name" Sample 1 1 /p 2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2))
status=$?
set -e

echo "$summary"
results=$(sed -n 's/.*results=\(.*\) report=.*/\1/p' <<<"$summary")
report=$(sed -n 's/.*report=\(.*\) verdict=.*/\1/p' <<<"$summary")
verdict=$(sed -n 's/.*verdict=\([A-Z]*\).*/\1/p' <<<"$summary")
recorded=$(sed -n 's/.*recorded=\([a-z]*\).*/\1/p' <<<"$summary")
echo "Results file: ${results:-none}"
echo "PDF report:   ${report:-none}"
echo "Verdict:      ${verdict:-none} (exit status $status)"
echo "Recorded:     ${recorded:-no} (results database; build/bin/vorlane-cli lot shows the lot)"
exit "$status"
