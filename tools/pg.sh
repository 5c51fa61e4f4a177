# A private PostgreSQL server for the storage tests: a fresh cluster in a temporary folder,
# listening on loopback only, run by an unprivileged user, removed when stopped. Sourced by
# tools/test.sh:
#
#   source tools/pg.sh
#   pg_start && trap pg_stop EXIT
#
# pg_start exports OVRIM_TEST_PG, the libpq connection string of an empty database on it that
# a test role with a password owns. The role may make databases: a test of a new database's
# first tables makes one of its own. The password is made up for this run and goes with it.
# The server speaks TLS as well as plain, with a self-signed certificate for 127.0.0.1 made for
# the run: pg_start exports its file as OVRIM_TEST_PG_CERT, the server's certificate that a
# connection with sslmode verify-full checks against.
# OVRIM_PG_MAX_CONNECTIONS sets the server's max_connections (300 unless set; 100 is a
# server's default, for a load run as an office's server would take it).
# OVRIM_PG_SHARED_BUFFERS sets its shared_buffers (64MB unless set: enough for the tests; a
# benchmark of a million rows wants its tables in the server's buffers, as an office's server
# sized for its data has them).
#
# Every pg_start starts a server of its own. A shell that ends without pg_stop leaves its server
# running, so pg_start first stops and removes the servers of earlier runs whose starting shell
# is gone: each cluster folder names its shell (its pid and start time, and the user) in
# `started-by`. A folder without that file, or of another user, is left alone.

# The newest installed server's programs.
pg_bin_dir() {
  local dir best=
  for dir in /usr/lib/postgresql/*/bin; do
    [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ] || continue
    if [ -z "$best" ] || [ "$(printf '%s\n%s\n' "$best" "$dir" | sort -V | tail -n 1)" = "$dir" ]; then
      best=$dir
    fi
  done
  [ -n "$best" ] && echo "$best"
}

# A TCP port on 127.0.0.1 that nothing listens on now, below 32768: the program keeps a data
# server's port in a 16-bit signed number.
pg_free_port() {
  local port tries
  for tries in $(seq 1 200); do
    port=$((20000 + RANDOM % 12768))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# Runs a command as the cluster's owner: the server refuses to run as root, so root hands
# it to the `postgres` user of the Debian packages (or a system user made for it).
pg_as_owner() {
  # From the private folder: the owner may not be allowed into the caller's.
  (
    cd "$OVRIM_PG_DIR" || exit 1
    if [ "$(id -u)" -eq 0 ]; then
      exec runuser -u "$OVRIM_PG_OWNER" -- "$@"
    else
      exec "$@"
    fi
  )
}

# The start time of process `pid` in clock ticks since boot (field 22 of its stat), empty when
# there is no such process: a pid the system gave again to another process has another.
pg_process_start() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  # The command name, in parentheses, may hold blanks: the fields are counted after it.
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  echo "${20:-}"
}

# Stops and removes the clusters of earlier runs of this user whose starting shell has ended.
pg_sweep() {
  local dir pid start uid bin owner
  for dir in "${TMPDIR:-/tmp}"/ovrim-pg.*; do
    [ -f "$dir/started-by" ] || continue
    { read -r pid start uid bin; } <"$dir/started-by" || continue
    [ "$uid" = "$(id -u)" ] || continue
    [ -n "$pid" ] && [ "$(pg_process_start "$pid")" = "$start" ] && continue
    owner=$(stat -c %U "$dir") || continue
    if [ -f "$dir/data/postmaster.pid" ] && [ -x "$bin/pg_ctl" ]; then
      if [ "$(id -u)" -eq 0 ]; then
        (cd "$dir" && runuser -u "$owner" -- "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop) >/dev/null 2>&1
      else
        (cd "$dir" && "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop) >/dev/null 2>&1
      fi
    fi
    # A server that would not stop keeps its folder; one that is gone (its pid file left by a
    # crash) does not.
    if [ -f "$dir/data/postmaster.pid" ]; then
      pid=$(head -n 1 "$dir/data/postmaster.pid" 2>/dev/null) || pid=
      [ -n "$pid" ] && [ -d "/proc/$pid" ] && continue
    fi
    rm -rf "$dir"
  done
}

pg_start() {
  local bin
  bin=$(pg_bin_dir) || { echo "pg.sh: no PostgreSQL server installed (/usr/lib/postgresql/*/bin)" >&2; return 1; }
  OVRIM_PG_OWNER=$(id -un)
  if [ "$(id -u)" -eq 0 ]; then
    OVRIM_PG_OWNER=postgres
    if ! id -u "$OVRIM_PG_OWNER" >/dev/null 2>&1; then
      OVRIM_PG_OWNER=ovrimpg
      id -u "$OVRIM_PG_OWNER" >/dev/null 2>&1 ||
        useradd --system --no-create-home --shell /usr/sbin/nologin "$OVRIM_PG_OWNER"
    fi
  fi
  pg_sweep
  OVRIM_PG_DIR=$(mktemp -d "${TMPDIR:-/tmp}/ovrim-pg.XXXXXX")
  OVRIM_PG_BIN=$bin
  # $$ is the shell that sourced this file, also where pg_start runs in a subshell of it.
  echo "$$ $(pg_process_start $$) $(id -u) $bin" >"$OVRIM_PG_DIR/started-by"
  [ "$(id -u)" -eq 0 ] && chown "$OVRIM_PG_OWNER" "$OVRIM_PG_DIR"
  chmod 700 "$OVRIM_PG_DIR"

  local password
  # 20 characters, the longest password a workstation keeps for its data server, so that the
  # tests can start the program on this server as a workstation would.
  password=$(od -An -N10 -tx1 /dev/urandom | tr -d ' \n')
  # The superuser is reached only through the socket in the private folder; the test role
  # logs in over TCP with its password, as a workstation does.
  if ! pg_as_owner "$bin/initdb" -D "$OVRIM_PG_DIR/data" -U ovrim_admin -E UTF8 --no-locale \
      --auth-local=trust --auth-host=scram-sha-256 >"$OVRIM_PG_DIR/initdb.log" 2>&1; then
    echo "pg.sh: initdb failed:" >&2
    cat "$OVRIM_PG_DIR/initdb.log" >&2
    pg_stop
    return 1
  fi

  # The key stays the server's, readable by it alone, as the server demands.
  if ! pg_as_owner openssl req -x509 -newkey rsa:2048 -nodes -days 7 -subj "/CN=127.0.0.1" \
      -addext "subjectAltName=IP:127.0.0.1" -keyout "$OVRIM_PG_DIR/data/server.key" \
      -out "$OVRIM_PG_DIR/data/server.crt" >"$OVRIM_PG_DIR/openssl.log" 2>&1; then
    echo "pg.sh: no certificate for the server:" >&2
    cat "$OVRIM_PG_DIR/openssl.log" >&2
    pg_stop
    return 1
  fi
  pg_as_owner chmod 600 "$OVRIM_PG_DIR/data/server.key"
  cp "$OVRIM_PG_DIR/data/server.crt" "$OVRIM_PG_DIR/server.crt"

  local port attempt started=
  for attempt in 1 2 3 4 5; do
    port=$(pg_free_port) || break
    pg_as_owner tee -a "$OVRIM_PG_DIR/data/postgresql.conf" >/dev/null <<EOF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$OVRIM_PG_DIR'
max_connections = ${OVRIM_PG_MAX_CONNECTIONS:-300}
password_encryption = 'scram-sha-256'
shared_buffers = ${OVRIM_PG_SHARED_BUFFERS:-64MB}
fsync = off
ssl = on
synchronous_commit = off
full_page_writes = off
EOF
    if pg_as_owner "$bin/pg_ctl" -D "$OVRIM_PG_DIR/data" -l "$OVRIM_PG_DIR/server.log" -w -t 60 \
        start >/dev/null 2>&1; then
      started=1
      break
    fi
  done
  if [ -z "$started" ]; then
    echo "pg.sh: the server did not start:" >&2
    tail -n 20 "$OVRIM_PG_DIR/server.log" >&2 2>/dev/null
    pg_stop
    return 1
  fi

  # psql quotes the password itself (:'password'), so it never stands in the SQL text.
  if ! pg_as_owner "$bin/psql" -X -q -h "$OVRIM_PG_DIR" -p "$port" -U ovrim_admin -d postgres \
      -v ON_ERROR_STOP=1 -v password="$password" >/dev/null 2>"$OVRIM_PG_DIR/setup.log" <<'EOF'
CREATE ROLE ovrim_test LOGIN CREATEDB PASSWORD :'password';
CREATE DATABASE ovrim_test OWNER ovrim_test ENCODING 'UTF8' TEMPLATE template0;
EOF
  then
    echo "pg.sh: could not create the test database:" >&2
    cat "$OVRIM_PG_DIR/setup.log" >&2
    pg_stop
    return 1
  fi
  export OVRIM_TEST_PG_CERT="$OVRIM_PG_DIR/server.crt"
  export OVRIM_TEST_PG="host=127.0.0.1 port=$port user=ovrim_test password=$password dbname=ovrim_test"
  echo "PostgreSQL $("$bin/pg_ctl" --version | awk '{print $3}') for the tests on 127.0.0.1:$port"
}

pg_stop() {
  [ -n "${OVRIM_PG_DIR:-}" ] || return 0
  if [ -f "$OVRIM_PG_DIR/data/postmaster.pid" ]; then
    pg_as_owner "$OVRIM_PG_BIN/pg_ctl" -D "$OVRIM_PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$OVRIM_PG_DIR"
  unset OVRIM_PG_DIR OVRIM_PG_BIN OVRIM_TEST_PG OVRIM_TEST_PG_CERT
}
