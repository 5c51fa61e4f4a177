/*
 * Sends the configuration table to one store and the remaining tables to another, behind a single
 * Store. use_data_server builds that split only when IP::SERVER is filled, and otherwise installs
 * the workstation's store alone. Each thread gets a SplitConnection of its own from
 * WorkstationSplitStore::connection, which picks the underlying connection per table and remembers
 * which one runs the transaction. The schema and TLS texts are shared by the threads under one
 * mutex and are read when data_server_config is called, so they must be set before
 * use_data_server.
 */
#include "ovadmin/session/data_server.h"

#include <atomic>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_settings.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"

namespace ovadmin {

namespace {

using rt::data::Connection;
using rt::data::Status;

bool workstation_table(const rt::TableDef& def) {
  // This one test decides the routing: a label added here would keep that table on the workstation
  // even with a data server.
  return rt::data::same_name(def.label(), "CONFIGURATIE");
}

// Belongs to one thread, so its cached pointers need no lock.
class SplitConnection final : public Connection {
public:
  SplitConnection(std::shared_ptr<rt::data::Store> workstation,
                  std::shared_ptr<rt::data::Store> shared)
      : workstation_(std::move(workstation)), shared_(std::move(shared)) {}

  Status open(const rt::TableDef& def, const std::string& file_name, bool create,
              std::unique_ptr<rt::data::TableStore>& out) override {
    return route(def).open(def, file_name, create, out);
  }
  bool exists(const rt::TableDef& def, const std::string& file_name) override {
    return route(def).exists(def, file_name);
  }
  Status remove(const rt::TableDef& def, const std::string& file_name) override {
    return route(def).remove(def, file_name);
  }
  // A transaction is the server's. Without a server to reach, none of its tables can be
  // written, but the workstation's own can, and must: its settings are how the server is
  // found again. Then the transaction is the workstation's.
  Status begin(std::chrono::milliseconds wait) override {
    const Status s = shared().begin(wait);
    // Only AccessDenied leads to the workstation; success or another failure is returned as it is,
    // with transaction_ still null, so that commit and rollback go to the server.
    if (s != Status::AccessDenied) return s;
    const Status w = workstation().begin(wait);
    // Set only on success: after a failed begin there is nothing here to commit or roll back.
    if (w == Status::Ok) transaction_ = workstation_connection_;
    return w;
  }
  Status commit() override { return settled(transaction().commit()); }
  Status rollback() override { return settled(transaction().rollback()); }
  bool in_transaction() const override {
    // Reads the cached pointers directly, so that merely asking neither fetches a connection nor
    // changes whose error last_error gives.
    const Connection* c = transaction_ != nullptr ? transaction_ : shared_connection_;
    return c != nullptr && c->in_transaction();
  }
  std::string last_error() const override {
    return last_ != nullptr ? last_->last_error() : std::string();
  }

private:
  Connection& shared() {
    // Fetched at first use, so a thread that touches only the configuration table never asks the
    // shared store for a connection.
    if (shared_connection_ == nullptr) shared_connection_ = &shared_->connection();
    last_ = shared_connection_;
    return *shared_connection_;
  }
  Connection& workstation() {
    if (workstation_connection_ == nullptr) workstation_connection_ = &workstation_->connection();
    last_ = workstation_connection_;
    return *workstation_connection_;
  }
  Connection& route(const rt::TableDef& def) { return workstation_table(def) ? workstation() : shared(); }
  // The connection of the running transaction.
  Connection& transaction() {
    if (transaction_ == nullptr) return shared();
    last_ = transaction_;
    return *transaction_;
  }
  // Once the workstation's transaction has ended, the next is the server's again.
  Status settled(Status s) {
    // A commit that fails with the transaction still open leaves the pointer set, so the rollback
    // that follows reaches the same connection.
    if (transaction_ != nullptr && !transaction_->in_transaction()) transaction_ = nullptr;
    return s;
  }

  // The stores stay while this thread may still ask them for its connection.
  std::shared_ptr<rt::data::Store> workstation_, shared_;
  Connection* workstation_connection_ = nullptr;
  Connection* shared_connection_ = nullptr;
  Connection* last_ = nullptr;
  Connection* transaction_ = nullptr;  // the workstation's, while a transaction runs there
};

// Identifies a store in the threads' lists, where an address could be reused after a store is
// gone. If the first store has id 1 and settings are applied again, the new one gets 2 and no
// thread finds the old connection for it.
std::atomic<std::uint64_t> next_split_id{1};

struct ThreadSplitConnections {
  // Entries stay until the thread ends. The unique_ptr keeps a connection at its address when the
  // vector grows, so references handed out earlier stay valid.
  std::vector<std::pair<std::uint64_t, std::unique_ptr<SplitConnection>>> list;
};
thread_local ThreadSplitConnections t_split_connections;

std::mutex g_schema_mutex;
std::string g_schema = "ovrim";
std::string g_sslmode, g_server_certificate;  // under g_schema_mutex

}  // namespace

WorkstationSplitStore::WorkstationSplitStore(std::shared_ptr<rt::data::Store> workstation,
                                             std::shared_ptr<rt::data::Store> shared)
    : workstation_(std::move(workstation)), shared_(std::move(shared)), id_(next_split_id++) {}

WorkstationSplitStore::~WorkstationSplitStore() = default;

std::string_view WorkstationSplitStore::driver_name() const { return shared_->driver_name(); }

Connection& WorkstationSplitStore::connection() {
  for (auto& [id, c] : t_split_connections.list)
    if (id == id_) return *c;
  return *t_split_connections.list
              .emplace_back(id_, std::make_unique<SplitConnection>(workstation_, shared_))
              .second;
}

rt::data::PgConfig data_server_config() {
  rt::data::PgConfig c;
  c.host = IP::SERVER.get();
  c.port = IP::POORT.load();
  c.user = IP::GEBRUIKER.get();
  c.password = IP::WACHTWOORD.get();
  // As libpq itself does when no database is named: the role's own database.
  c.database = c.user;
  // Must come before the lock below: data_server_schema takes the same mutex, which is not
  // recursive.
  c.schema = data_server_schema();
  std::lock_guard lock(g_schema_mutex);
  c.sslmode = g_sslmode;
  c.server_certificate = g_server_certificate;
  return c;
}

void set_data_server_tls(std::string sslmode, std::string server_certificate) {
  // Only "require" is raised; "prefer" with a certificate named stays "prefer".
  if (sslmode == "require" && !server_certificate.empty()) sslmode = "verify-full";
  std::lock_guard lock(g_schema_mutex);
  g_sslmode = std::move(sslmode);
  g_server_certificate = std::move(server_certificate);
}

void set_data_server_schema(std::string schema) {
  std::lock_guard lock(g_schema_mutex);
  g_schema = std::move(schema);
}

std::string data_server_schema() {
  std::lock_guard lock(g_schema_mutex);
  return g_schema;
}

std::shared_ptr<rt::data::Store> workstation_store(const std::filesystem::path& working_folder) {
  return std::make_shared<rt::data::SqliteStore>(working_folder);
}

void use_data_server(std::shared_ptr<rt::data::Store> workstation) {
  std::shared_ptr<rt::data::Store> all = workstation;
  if (!IP::SERVER.get().empty()) {
    all = std::make_shared<WorkstationSplitStore>(
        workstation, std::make_shared<rt::data::PgStore>(data_server_config()));
  }
  // Both storages get the same object, so on one thread local and server tables share one
  // connection and thereby one transaction.
  rt::data::set_store(rt::Storage::Local, all);
  rt::data::set_store(rt::Storage::Server, all);
}

}  // namespace ovadmin
