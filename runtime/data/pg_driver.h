#pragma once
// The data-server driver: the tables of several workstations on a PostgreSQL server, through
// libpq. It behaves as the embedded driver does in everything the managers can see (key
// order, NOCASE and OPT keys, numbering, changes since reading, holds, transactions with
// their wait); only more than one workstation can share it.
//
// A table's file name picks its schema: "\001\REL001" is table rel001 in schema
// "<schema>_001", a bare "POSTCODE" is table postcode in "<schema>" (PgConfig::schema).
// Schemas and tables are made when a table is opened for creation. Each thread has its own
// Connection, closed when the thread ends, which borrows a server connection from the
// store's pool (PgConfig::pool_size) for each statement or transaction. Holds are advisory
// locks on one further server connection of the store that carries every hold of the program
// and nothing else, so the server lets them go when the program ends, however it ends, and a
// held row never keeps a connection of the pool. A forked child never uses its parent's
// connections: it makes its own (the process id tells). Writers take
// turns as on the embedded store: a transaction holds the store's writer lock from begin to
// end, and a write outside a transaction takes it for its own moment. Readers never wait.

#include <memory>
#include <string>

#include "runtime/data/driver.h"

namespace rt::data {

struct PgConfig {
  std::string host = "localhost";
  int port = 5432;
  std::string user;
  std::string password;  // never logged, shown or put in an error text
  std::string database = "ovrim";
  // Schema of the tables without a folder; an administration's folder "001" becomes the
  // schema "<schema>_001".
  std::string schema = "ovrim";
  // Server connections that the program keeps open at most, shared by all its threads (a
  // window's thread borrows one for a statement or a transaction). The server's default
  // allows 100 in all: eight workstations with eight each leave room for its own.
  int pool_size = 8;
  // How long a thread waits for a connection that another gives back, when all are in use.
  int pool_wait_ms = 30000;
  // libpq's sslmode, how the connection is protected: empty is libpq's own default, "prefer"
  // (TLS when the server offers it, without asking whose server it is); "require" refuses a
  // server without TLS; "verify-full" also checks the server's certificate against
  // `server_certificate` and that it names the host as the settings do.
  std::string sslmode;
  // The server's certificate, or that of the authority that signed it (a PEM file). With
  // "require" as well, the server is checked against it when it is given.
  std::string server_certificate;
};

// The protections the settings offer, in libpq's words, the default first.
inline constexpr const char* pg_sslmodes[] = {"require", "verify-full", "prefer"};

// "user@host:port/database", for messages; never the password.
std::string describe(const PgConfig& config);

// Reads a libpq connection string ("host=127.0.0.1 port=5433 user=u password=p dbname=d",
// or a postgresql:// URI) into a configuration. False, with the reason in `error`, when it
// cannot be read.
bool parse_pg_conninfo(const std::string& conninfo, PgConfig& out, std::string& error);

namespace pg_detail {
struct StoreConfig;
}

class PgStore final : public Store {
public:
  explicit PgStore(PgConfig config);
  ~PgStore() override;
  PgStore(const PgStore&) = delete;
  PgStore& operator=(const PgStore&) = delete;

  std::string_view driver_name() const override { return "postgres"; }
  // Always a connection; when the server cannot be reached, its operations fail with the
  // reason in last_error() and it tries again on the next one.
  Connection& connection() override;
  const PgConfig& config() const;

private:
  std::shared_ptr<const pg_detail::StoreConfig> config_;
};

// The server's plan for a read on a table of this driver (EXPLAIN, one line a step), so that
// tests can see that key order comes from the key's index. Another driver's table: empty.
std::string pg_query_plan(TableStore& table, const ReadSpec& spec);

}  // namespace rt::data
