#!/usr/bin/env bash
# tools/pg.sh's clean-up of servers left behind, in a private folder of its own: a shell that
# ended without pg_stop leaves its server, which the next pg_start stops and removes, with the
# folder of a server that crashed and one whose shell's pid was given again to another process;
# the server of a shell still running, and a folder without the record of its shell, stay.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ROOT/tools/pg.sh"
pg_bin_dir >/dev/null || { echo "no PostgreSQL server installed: skipped"; exit 77; }

export TMPDIR
TMPDIR=$(mktemp -d /tmp/ovrim-pg-test.XXXXXX)
chmod 755 "$TMPDIR"
holder_pid=
cleanup() {
  [ -n "$holder_pid" ] && { touch "$TMPDIR/release"; wait "$holder_pid" 2>/dev/null || true; }
  # Whatever a failed check left running here is stopped as the next run would stop it.
  for dir in "$TMPDIR"/ovrim-pg.*; do
    [ -f "$dir/data/postmaster.pid" ] || continue
    OVRIM_PG_DIR=$dir OVRIM_PG_BIN=$(pg_bin_dir) OVRIM_PG_OWNER=$(stat -c %U "$dir")
    pg_stop
  done
  rm -rf "$TMPDIR"
}
trap cleanup EXIT

fail() { echo "FAILED: $*" >&2; exit 1; }
running() { local pid; pid=$(head -n 1 "$1/data/postmaster.pid" 2>/dev/null) && [ -d "/proc/$pid" ]; }
folders() { ls -d "$TMPDIR"/ovrim-pg.* 2>/dev/null | sort; }

# A shell that ends without pg_stop.
bash -c "source '$ROOT/tools/pg.sh' && pg_start >/dev/null"
left=$(folders)
[ "$(echo "$left" | wc -l)" -eq 1 ] && running "$left" || fail "the ended shell's server is not left running"
left_pid=$(head -n 1 "$left/data/postmaster.pid")

# A shell that keeps its server until it is told to let go.
bash -c "source '$ROOT/tools/pg.sh' && pg_start >/dev/null && trap pg_stop EXIT && touch '$TMPDIR/holding' &&
         while [ ! -e '$TMPDIR/release' ]; do sleep 0.2; done" &
holder_pid=$!
for _ in $(seq 1 300); do [ -e "$TMPDIR/holding" ] && break; sleep 0.2; done
[ -e "$TMPDIR/holding" ] || fail "the holding shell did not start its server"
held=$(comm -13 <(echo "$left") <(folders))

# Folders without a server: of an older run without the record, of a crash (its pid file left),
# and of a pid that lives on as another process (this shell, started at another time).
mkdir "$TMPDIR/ovrim-pg.older" "$TMPDIR/ovrim-pg.crashed" "$TMPDIR/ovrim-pg.reused"
mkdir "$TMPDIR/ovrim-pg.crashed/data"
echo "999999999 1 $(id -u) $(pg_bin_dir)" >"$TMPDIR/ovrim-pg.crashed/started-by"
echo 999999999 >"$TMPDIR/ovrim-pg.crashed/data/postmaster.pid"
echo "$$ 1 $(id -u) $(pg_bin_dir)" >"$TMPDIR/ovrim-pg.reused/started-by"

# The next start, in a shell as strict as tools/test.sh.
bash -c "set -euo pipefail && source '$ROOT/tools/pg.sh' && pg_start >/dev/null &&
         [ -n \"\$OVRIM_TEST_PG\" ] && echo \"\$OVRIM_PG_DIR\" >'$TMPDIR/own' && pg_stop"
own=$(cat "$TMPDIR/own")

[ ! -e "$left" ] || fail "the ended shell's folder is still there"
[ ! -d "/proc/$left_pid" ] || fail "the ended shell's server still runs"
running "$held" || fail "the server of the shell still running was stopped"
[ -d "$TMPDIR/ovrim-pg.older" ] || fail "the folder without a record was removed"
[ ! -e "$TMPDIR/ovrim-pg.crashed" ] || fail "the crashed server's folder is still there"
[ ! -e "$TMPDIR/ovrim-pg.reused" ] || fail "the folder of a pid given again is still there"
[ ! -e "$own" ] || fail "pg_stop left the run's own folder"

touch "$TMPDIR/release"
wait "$holder_pid"
holder_pid=
[ ! -e "$held" ] || fail "the holding shell's pg_stop left its folder"
echo "pg.sh clean-up: ok"
