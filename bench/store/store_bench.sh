#!/usr/bin/env bash
# Runs store_bench against an SQLite file and a throw-away PostgreSQL server (the tests'
# pg-server.sh; fsync on, as a production server runs).  Usage: bench/store/store_bench.sh
# [BUILD_DIR] [FILES]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
files=${2:-10000}
work=$(mktemp -d /tmp/vorlane-store-bench-XXXXXX)
pgdir=$(mktemp -u /tmp/vorlane-pg-XXXXXX)
trap '"$root/tests/store/pg-server.sh" stop "$pgdir" 2>/dev/null || true; rm -rf "$work"' EXIT
conn=$(VORLANE_PG_FSYNC=on "$root/tests/store/pg-server.sh" start "$pgdir" $$)
"$build/bench-bin/store_bench" "$work" --files "$files" --pg "$conn"
