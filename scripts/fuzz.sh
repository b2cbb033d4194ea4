#!/usr/bin/env bash
# Long libFuzzer runs of the three harnesses (sweep definitions, results data files, settings
# file), one after the other, built with the preset "fuzz" (clang, address and undefined
# sanitizers) into build-fuzz/.
# Usage: scripts/fuzz.sh [SECONDS] [--runs N] [--jobs J] [HARNESS...]
#   SECONDS per harness (default 60 without --runs); --runs N stops each harness after N inputs
#   (with SECONDS as well, at whichever comes first). --jobs J runs J processes of each harness
#   at once on its one corpus (one per processor core), each for N/J inputs; the inputs of all
#   of them are added up.
#   HARNESS: setup_reader, results_reader, settings_reader (default all three).
# The seeds are fuzz/corpus/<harness>/; what a run adds to the corpus goes to
# build-fuzz/corpus/<harness>/, a finding to build-fuzz/findings/. The last line of each run's log
# (build-fuzz/fuzz-<harness>.log) gives the number of inputs it ran.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=
runs=
jobs=1
harnesses=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    [0-9]*) seconds=$1; shift ;;
    *) harnesses+=("$1"); shift ;;
  esac
done
[ ${#harnesses[@]} -gt 0 ] || harnesses=(setup_reader results_reader settings_reader)
[ -n "$seconds" ] || [ -n "$runs" ] || seconds=60

if ! command -v clang++-14 >/dev/null; then
  echo "fuzz.sh: needs clang++-14 and its runtime (Debian packages clang-14 libclang-rt-14-dev)" >&2
  exit 2
fi
build=$(scripts/build.sh fuzz | tail -n 1)
mkdir -p "$build/findings"

declare -A seeds=([setup_reader]=setup [results_reader]=results [settings_reader]=settings)
status=0
for h in "${harnesses[@]}"; do
  corpus=$build/corpus/$h
  mkdir -p "$corpus"
  limit=()
  [ -n "$seconds" ] && limit+=(-max_total_time="$seconds")
  [ -n "$runs" ] && limit+=(-runs="$(( (runs + jobs - 1) / jobs ))")
  echo "== fuzz_$h ${limit[*]} x $jobs"
  pids=()
  logs=()
  for ((j = 1; j <= jobs; j++)); do
    log=$build/fuzz-$h.log
    [ "$jobs" -gt 1 ] && log=$build/fuzz-$h-$j.log
    logs+=("$log")
    "$build/tests-bin/fuzz_$h" "${limit[@]}" -dict=fuzz/formats.dict -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$h-" \
      "$corpus" "fuzz/corpus/${seeds[$h]}" >"$log" 2>&1 &
    pids+=($!)
  done
  for j in "${!pids[@]}"; do
    if ! wait "${pids[$j]}"; then
      echo "fuzz_$h: FINDING, see ${logs[$j]} and $build/findings/" >&2
      status=1
    fi
  done
  total=0
  for log in "${logs[@]}"; do
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    total=$((total + ${n:-0}))
  done
  echo "fuzz_$h: $total inputs"
done
exit $status
