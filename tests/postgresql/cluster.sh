#!/usr/bin/env bash
# A PostgreSQL cluster of its own for the extension's regression tests, reached only by
# its Unix socket in a private temporary folder (no TCP port, so runs never collide), with
# the extension installed into a folder of the build tree that the server is told to look
# in first (Debian's extension_destdir), so nothing is installed on the system.
#   bash cluster.sh start BUILD_DIR STATE_FILE   installs the extension, starts the cluster
#   bash cluster.sh stop STATE_FILE              stops it and removes its folder
# The state file holds the cluster's folder; a start first stops what a run that was cut
# short left. As root the server runs as the user postgres, for it refuses root.
# KEYLINE_CLUSTER_SETTINGS, lines of postgresql.conf, adds settings (the benchmark's).
set -euo pipefail

bindir="$("${PG_CONFIG:-pg_config}" --bindir)"
as_server=()
[ "$(id -u)" -eq 0 ] && as_server=(runuser -u postgres --)

stop() {
  local state="$1" folder
  [ -f "$state" ] || return 0
  folder="$(cat "$state")"
  if [ -f "$folder/data/postmaster.pid" ]; then
    "${as_server[@]}" "$bindir/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null || true
  fi
  case "$folder" in
    */keyline-postgresql.*) rm -rf "$folder" ;;
  esac
  rm -f "$state"
}

start() {
  local build state="$2" folder destdir
  build="$(cd "$1" && pwd)"
  stop "$state"
  destdir="$build/tests/postgresql/destdir"
  rm -rf "$destdir"
  DESTDIR="$destdir" cmake --install "$build" --component keyline_postgresql >/dev/null
  # The server must read the installed files wherever the build tree is.
  chmod -R a+rX "$destdir"

  folder="$(mktemp -d "${TMPDIR:-/tmp}/keyline-postgresql.XXXXXX")"
  echo "$folder" >"$state"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$folder"
  "${as_server[@]}" "$bindir/initdb" --pgdata="$folder/data" --username=keyline_regress --auth=trust \
    --encoding=UTF8 --locale=C.UTF-8 --no-sync >"$folder/initdb.log" 2>&1 || {
    cat "$folder/initdb.log" >&2
    return 1
  }
  # Trust is safe here: the only way in is the socket in a folder only its owner can enter.
  cat >>"$folder/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$folder'
extension_destdir = '$destdir'
max_worker_processes = 16
max_parallel_workers = 16
fsync = off
${KEYLINE_CLUSTER_SETTINGS:-}
CONF
  "${as_server[@]}" "$bindir/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w start >/dev/null || {
    cat "$folder/server.log" >&2
    return 1
  }
}

case "${1:-}" in
  start) start "$2" "$3" ;;
  stop) stop "$2" ;;
  *) echo "usage: bash cluster.sh start BUILD_DIR STATE_FILE | stop STATE_FILE" >&2; exit 2 ;;
esac
