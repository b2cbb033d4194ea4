#!/usr/bin/env bash
# A throw-away PostgreSQL server for the results database tests, from Debian's postgresql
# package: one data folder, listening only on a unix socket inside that folder, trusting the
# local user. It stops itself when the process that started it ends (a watchdog polls it), so
# a test that crashes leaves no server behind.
#
#   pg-server.sh start DIR OWNER_PID   prints the connection string; exit 77 when the server
#                                      binaries are not installed
#   pg-server.sh stop DIR              stops the server (fast)
#   pg-server.sh resume DIR            starts a stopped server again on the same folder
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1 || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "PostgreSQL server binaries not found (Debian package postgresql)" >&2
  exit 77
fi

cmd=$1
dir=$2

# The server refuses to run as root: as root it runs as the postgres user of the package.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# The tests' server skips fsync (quick, and nothing in it outlives the test);
# VORLANE_PG_FSYNC=on keeps it, as a production server runs (the benchmark).
start_server() {
  local opts="-k $dir -c listen_addresses= -p 5432 -c max_connections=40"
  if [ "${VORLANE_PG_FSYNC:-off}" != on ]; then opts="$opts -F"; fi
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -o "$opts" \
    start >/dev/null
}

case "$cmd" in
  start)
    owner_pid=$3
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"; fi
    as_owner "$bindir/initdb" -D "$dir/data" -A trust -U vorlane --no-sync -E UTF8 \
      --locale=C >"$dir/initdb.log" 2>&1
    start_server
    # The watchdog: stop the server once its owner is gone.
    (
      while kill -0 "$owner_pid" 2>/dev/null; do sleep 1; done
      as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
      rm -rf "$dir"
    ) </dev/null >/dev/null 2>&1 &
    disown
    echo "postgresql:///postgres?host=$dir&port=5432&user=vorlane"
    ;;
  stop)
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
  resume)
    start_server
    ;;
  *)
    echo "usage: $0 start DIR OWNER_PID | stop DIR | resume DIR" >&2
    exit 2
    ;;
esac
