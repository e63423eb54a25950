#!/usr/bin/env bash
# A throwaway PostgreSQL server for the test run: "start DIR" creates a
# cluster in a temporary folder (as the unprivileged user "nobody" when run
# as root), listening on a Unix socket only, and writes the address the
# tests use to DIR/url; "stop DIR" stops it and removes the folder.
set -euo pipefail
cmd=${1:?start or stop}; state=${2:?state folder}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bin/initdb" ] || { echo "test_pg.sh: PostgreSQL is not installed (scripts/deps.sh)" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

stop() {
  [ -f "$state/dir" ] || return 0
  local dir; dir=$(cat "$state/dir")
  if [ -d "$dir/data" ]; then as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true; fi
  rm -rf "$dir" "$state"
}

case "$cmd" in
  start)
    stop
    mkdir -p "$state"
    dir=$(mktemp -d /tmp/vantrel-pg.XXXXXX)
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown nobody "$dir"
    echo "$dir" > "$state/dir"
    as_owner "$bin/initdb" -D "$dir/data" -U vantrel --auth=trust -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log" >&2; exit 1; }
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-k $dir -c listen_addresses='' -c max_connections=500 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    echo "postgresql://vantrel@localhost/postgres?host=$dir" > "$state/url"
    echo "test PostgreSQL server at $dir"
    ;;
  stop) stop ;;
  *) echo "test_pg.sh: start or stop" >&2; exit 2 ;;
esac
