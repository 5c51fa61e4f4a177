#pragma once
// The data server after a benchmark's load as it stands some time later, when its autovacuum
// has been through the new rows: the planner's statistics gathered (without them it scans and
// sorts for every page) and, where asked, the rows marked as seen by every transaction (else
// the first reads of each page mark them, writing the page while they are timed, and the
// autovacuum works through the table beside the timed steps).

#include <libpq-fe.h>

#include <cstdlib>

namespace ovtest {

inline void settle_data_server(bool vacuum) {
  const char* server = std::getenv("OVRIM_TEST_PG");
  if (server == nullptr) return;
  PGconn* c = PQconnectdb(server);
  if (PQstatus(c) == CONNECTION_OK) {
    PQclear(PQexec(c, "SET client_min_messages = error"));
    // One statement a call: VACUUM runs in no transaction, also not a multi-statement one.
    PQclear(PQexec(c, vacuum ? "VACUUM ANALYZE" : "ANALYZE"));
  }
  PQfinish(c);
}

}  // namespace ovtest
