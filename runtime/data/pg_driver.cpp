// The postgres store and its per-thread connections: connecting, schema, transactions,
// holds. The table operations are in pg_table.cpp.

#include "runtime/data/pg_driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "runtime/core/text.h"
#include "runtime/data/pg_internal.h"
#include "runtime/data/definition_age.h"
#include "runtime/data/schema_upgrade.h"
#include "runtime/data/pg_reason.h"
#include "runtime/data/thread_connections.h"

namespace rt::data {

using namespace pg_detail;

namespace {

std::atomic<std::uint64_t> next_store_id{1};
std::atomic<std::uint64_t> next_connection_id{1};

// Notices ("schema already exists, skipping") are no business of the user's terminal.
void ignore_notice(void*, const char*) {}

// libpq's messages on one line, for %ErrorText.
std::string one_line(const char* message) {
  std::string s;
  for (const char* p = message ? message : ""; *p; ++p) {
    const bool blank = *p == '\n' || *p == '\t' || *p == ' ';
    if (blank && (s.empty() || s.back() == ' ')) continue;
    s += blank ? ' ' : *p;
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return rt::to_valid_utf8(s);
}

const char* column_type(StorageClass s) {
  switch (s) {
    case StorageClass::Integer: return "BIGINT NOT NULL DEFAULT 0";
    case StorageClass::Real: return "DOUBLE PRECISION NOT NULL DEFAULT 0";
    case StorageClass::Text: return "TEXT NOT NULL DEFAULT ''";
    case StorageClass::Blob: return "BYTEA NOT NULL DEFAULT ''::bytea";
  }
  return "";
}

std::int64_t writer_lock_key(const std::string& schema) {
  // The lock is the store's: stores of other schemas on the same database do not wait for it.
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : "ovrim writers\n" + schema) h = (h ^ c) * 1099511628211ULL;
  return static_cast<std::int64_t>(h);
}

constexpr const char* closed_text = "Verbinding is gesloten";
constexpr const char* lost_temporaries =
    "De verbinding met de gegevensserver is verbroken; de werktabel van deze verwerking is verloren";
// Rows one transaction inserts into one table from which on its commit counts as a load.
constexpr std::int64_t bulk_load_rows = 10000;
// Rows a transaction has inserted into a table when it first has the table's statistics
// gathered within it, and again each time that has grown fourfold.
constexpr std::int64_t load_statistics_rows = 2048;
constexpr const char* lost_in_transaction =
    "De verbinding met de gegevensserver is verbroken tijdens een transactie";

}  // namespace

namespace pg_detail {

void abandon(PGconn* pg) {
  if (!pg) return;
  const int socket = PQsocket(pg);
  if (socket >= 0) {
    const int nowhere = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nowhere >= 0) {
      ::dup2(nowhere, socket);
      ::close(nowhere);
    }
  }
  PQfinish(pg);
}

void LinkPool::adopt() {
  if (pid_ == ::getpid()) return;
  pid_ = ::getpid();
  idle_.clear();  // each abandons its session
  open_ = 0;      // the parent's borrowed ones are not ours to count
}

std::unique_ptr<Link> LinkPool::borrow(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  adopt();
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (!idle_.empty()) {
      std::unique_ptr<Link> link = std::move(idle_.back());
      idle_.pop_back();
      return link;
    }
    if (open_ < size_) {
      ++open_;
      return std::make_unique<Link>();
    }
    if (freed_.wait_until(lock, until) == std::cv_status::timeout && idle_.empty() && open_ >= size_) return nullptr;
  }
}

bool LinkPool::spare() {
  std::lock_guard lock(mutex_);
  adopt();
  return !idle_.empty() || open_ < size_;
}

void LinkPool::give_back(std::unique_ptr<Link> link) {
  if (!link) return;
  const bool good = link->pg && PQstatus(link->pg) == CONNECTION_OK &&
                    PQtransactionStatus(link->pg) == PQTRANS_IDLE;
  {
    std::lock_guard lock(mutex_);
    adopt();
    if (link->inherited())
      ;  // borrowed before a fork: the parent's, never counted here
    else if (good)
      idle_.push_back(std::move(link));
    else
      --open_;
  }
  freed_.notify_one();
  // A link that went is closed here, outside the lock.
}

Statement& Statements::get(const std::string& sql, const std::vector<Oid>& types, bool text_rows) {
  std::lock_guard lock(mutex_);
  key_.assign(sql);
  key_ += text_rows ? '\1' : '\0';
  key_.append(reinterpret_cast<const char*>(types.data()), types.size() * sizeof(Oid));
  auto it = by_text_.find(key_);
  if (it == by_text_.end()) {
    auto st = std::make_unique<Statement>();
    st->index = by_text_.size();
    st->name = "ov" + std::to_string(st->index + 1);
    st->sql = sql;
    st->types = types;
    st->text_rows = text_rows;
    it = by_text_.emplace(key_, std::move(st)).first;
  }
  return *it->second;
}

PgConnection::PgConnection(std::shared_ptr<const StoreConfig> config)
    : config_(std::move(config)), id_(next_connection_id++) {
  definitions_ = sql_name(config_->server.schema) + "." + sql_name(definitions_table);
  unchanged_ = "SELECT " + sql_name(config_->server.schema) + "." + std::string(unchanged_function) +
               "((SELECT definition FROM " + definitions_ + " WHERE schema_name = $1 AND table_name = $2) = $3)";
}

PgConnection::~PgConnection() { close(); }

void PgConnection::close() {
  closed_ = true;
  const bool ours = !link_ || !link_->inherited();
  if (!ours) {
    // After a fork, on the child's side: the transaction and the session are the parent's.
    pg_ = nullptr;
    link_.reset();
    sent_.clear();
    ahead_ = Ahead{};
  }
  transaction_ = false;
  erased_held_.clear();
  batches_.clear();
  drop_ahead();
  if (pg_ && !sent_.empty()) collect();
  end_deferring();
  if (pg_ && PQstatus(pg_) == CONNECTION_OK) PQclear(PQexec(pg_, "ROLLBACK"));
  // The next borrower of the session must not find this thread's work tables.
  if (temporaries_ > 0 && pg_ && PQstatus(pg_) == CONNECTION_OK) PQclear(PQexec(pg_, "DISCARD TEMP"));
  temporaries_ = 0;
  removed_temporaries_.clear();
  // The holds are given back in a round trip of their own before the thread goes on, so that
  // another workstation that asks for the record next finds it free.
  config_->holds->release_all(id_);
  forget_plans();
  settle();
}

// Gives the server connection back to the pool when nothing of this thread stays on its
// session: no transaction, no work table, no read sent ahead whose answer is on its way.
void PgConnection::settle() {
  if (!link_ || transaction_ || temporaries_ > 0 || ahead_.sent) return;
  pg_ = nullptr;
  config_->pool->give_back(std::move(link_));
}

PGconn* connect_server(const PgConfig& c, std::string_view role, std::string& why) {
  const std::string port = std::to_string(c.port);
  // Pages of rows come in the server's text form (Statement::text_rows): its reals as the
  // shortest text that reads back the same double and its bytea in hex, whatever the server's
  // own settings.
  const std::string options = "-c lock_timeout=" + std::to_string(statement_wait_ms) +
                              " -c max_parallel_workers_per_gather=0 -c join_collapse_limit=1"
                              " -c extra_float_digits=3 -c bytea_output=hex";
  std::vector<const char*> keys, values;
  auto add = [&](const char* k, const std::string& v) {  // v outlives the connecting
    if (v.empty()) return;
    keys.push_back(k);
    values.push_back(v.c_str());
  };
  // The server's list of sessions tells the program's stores apart by their schema.
  const std::string application = ("ovrim " + c.schema + std::string(role)).substr(0, 63);
  static const std::string timeout = "10", encoding = "UTF8";
  add("host", c.host);
  add("port", port);
  add("user", c.user);
  add("password", c.password);
  add("dbname", c.database);
  add("sslmode", c.sslmode);
  add("sslrootcert", c.server_certificate);
  add("application_name", application);
  add("connect_timeout", timeout);
  add("client_encoding", encoding);
  add("options", options);
  keys.push_back(nullptr);
  values.push_back(nullptr);
  // expand_dbname 0: the database name is a name, never read as connection settings.
  PGconn* pg = PQconnectdbParams(keys.data(), values.data(), 0);
  why.clear();
  if (!pg) {
    why = "geen geheugen";
  } else if (PQstatus(pg) != CONNECTION_OK) {
    why = pg_connect_reason(one_line(PQerrorMessage(pg)));
  } else if (const char* e = PQparameterStatus(pg, "server_encoding"); !e || std::strcmp(e, "UTF8") != 0) {
    why = "de database heeft codering " + std::string(e ? e : "?") + " in plaats van UTF8";
  } else if (PQserverVersion(pg) < 100000) {
    why = "PostgreSQL 10 of nieuwer is nodig";
  }
  if (!why.empty()) {
    PQfinish(pg);
    return nullptr;
  }
  PQsetNoticeProcessor(pg, ignore_notice, nullptr);
  // A page's plan for any value costs its LIMIT as a tenth of the table, which at a million
  // rows is past the server's threshold for compiling a statement to machine code: that took
  // 25 to 350 ms at every run of a page of 16 articles that reads in 0.1 ms. The program's
  // statements read pages; the server compiles none of them (PostgreSQL 11 and later can).
  std::string settings = PQserverVersion(pg) >= 110000 ? "SET jit = off; " : "";
  // A page's joined record is looked up by its key for each row, in a subquery planned on its
  // own, for one row at a time. At the server's default cost of a page read at random (four
  // times one read in turn) the index's two pages (its entry and the record) cost more than
  // reading a table of two pages whole, so a table of 100 territories was read whole, a hundred
  // rows compared, for each invoice of a page. The program's tables are in the server's buffers
  // (an office's server is sized for its data), where a page read at random costs about what one
  // read in turn does: so costed, the lookup takes the key's index. A cost the server's
  // administrator set for his disks is his to keep.
  // Both in one round trip.
  settings += "SELECT set_config('random_page_cost', '1.1', false) FROM pg_settings"
              " WHERE name = 'random_page_cost' AND source = 'default'";
  PQclear(PQexec(pg, settings.c_str()));
  return pg;
}

Status PgConnection::connect() {
  std::string why;
  PGconn* pg = connect_server(config_->server, "", why);
  if (!pg)
    return fail(Status::AccessDenied,
                "Geen verbinding met de gegevensserver " + describe(config_->server) + ": " + why);
  pg_ = link_->pg = pg;
  link_->prepared.clear();
  link_->plans = PlanWish::Default;
  error_.clear();
  return Status::Ok;
}

Status PgConnection::ready() {
  if (closed_) return fail(Status::NotOpen, closed_text);
  if (link_ && link_->inherited()) {
    // Borrowed before a fork and kept for a transaction: the parent's. The child gets its own.
    link_.reset();
    pg_ = nullptr;
    sent_.clear();
    batches_.clear();
    ahead_ = Ahead{};
  }
  if (!link_) {
    if (transaction_) return fail(Status::StoreError, lost_in_transaction);
    link_ = config_->pool->borrow(std::chrono::milliseconds(config_->server.pool_wait_ms));
    if (!link_)
      return fail(Status::StoreError, "Alle " + std::to_string(config_->pool->size()) +
                                          " verbindingen met de gegevensserver zijn in gebruik; probeer het "
                                          "later opnieuw");
    pg_ = link_->pg;
  }
  if (pg_ && PQstatus(pg_) == CONNECTION_OK) {
    receive_ahead();
    return sent_.empty() && batches_.empty() ? Status::Ok : collect();
  }
  if (transaction_) return fail(Status::StoreError, lost_in_transaction);
  if (temporaries_ > 0) return fail(Status::StoreError, lost_temporaries);
  // The server went away (restarted, network).
  lost();
  return connect();
}

// A connection in a state we cannot follow any more: let it go; the next use connects again.
void PgConnection::lost() {
  if (link_) {
    if (link_->pg) PQfinish(link_->pg);
    link_->pg = nullptr;
    link_->prepared.clear();
  }
  pg_ = nullptr;
  sent_.clear();
  batches_.clear();
  ahead_ = Ahead{};
}

Status PgConnection::fail(Status s, std::string detail) {
  error_ = std::move(detail);
  return s;
}

Status PgConnection::fail_result(const Result& r, Status otherwise) {
  const char* state = r.get() ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
  const char* primary = r.get() ? PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  std::string message = one_line(primary ? primary : pg_ ? PQerrorMessage(pg_) : closed_text);
  Status s = otherwise;
  const std::string_view code = state ? state : "";
  if (code == "23505") s = Status::DuplicateKey;
  else if (code == "55P03" || code == "40P01")
    message = "Gegevens bezet door een andere gebruiker: " + message;
  else if (code.starts_with("08") || (pg_ && PQstatus(pg_) != CONNECTION_OK))
    message = "De verbinding met de gegevensserver is verbroken: " + message;
  return fail(s, std::move(message));
}

Statement& PgConnection::statement(const std::string& sql, const std::vector<Oid>& types, bool text_rows) {
  return config_->statements->get(sql, types, text_rows);
}

Status PgConnection::prepare(Statement& st) {
  std::vector<char>& prepared = link_->prepared;
  if (st.index < prepared.size() && prepared[st.index]) return Status::Ok;
  ++round_trips_;
  Result r(PQprepare(pg_, st.name.c_str(), st.sql.c_str(), static_cast<int>(st.types.size()),
                     st.types.data()));
  if (r.status() != PGRES_COMMAND_OK) return fail_result(r);
  if (prepared.size() <= st.index) prepared.resize(st.index + 1, 0);
  prepared[st.index] = 1;
  return Status::Ok;
}

Status PgConnection::run(Statement& st, Params& params, Result& out, PlanWish wish) {
  params.finish();
  for (int attempt = 0;; ++attempt) {
    if (Status s = ready(); s != Status::Ok) return s;
    Status s = prepare(st);
    if (s == Status::Ok && wish != PlanWish::None && wish != link_->plans) {
      s = run_planned(st, params, out, wish);
      if (s == Status::Ok) return s;
    } else if (s == Status::Ok) {
      ++round_trips_;
      out.reset(PQexecPrepared(pg_, st.name.c_str(), params.size(), params.values(), params.lengths(),
                               params.formats(), st.result_format()));
      if (out.status() == PGRES_TUPLES_OK || out.status() == PGRES_COMMAND_OK) return Status::Ok;
      s = fail_result(out);
    }
    // A connection that went since the last statement (a server restart, the network) is
    // made again once. Outside a transaction this runs no writes (those go through
    // write()), so nothing can happen twice.
    if (attempt > 0 || transaction_ || PQstatus(pg_) == CONNECTION_OK) return s;
    lost();
  }
}

// A statement planned once for all values is one whose key's index gives the whole order
// (plan_wish): a plan that sorts what another index gives in part (an incremental sort) is
// never the one wanted there, yet the server may cost it lower. The history in the order of
// its delivery dates, the status fixed, went through the delivery-date tab's index (the date
// first, as the orders lie in the table) and sorted each date's orders, the scan running on
// through every later date's orders of other statuses to the page's end. With the generic mode
// the session leaves incremental sorts out (PostgreSQL 13 and later have them); the other
// modes give them back.
static const char* incremental_sorts(PlanWish wish) {
  return wish == PlanWish::Generic ? "SET enable_incremental_sort = off" : "RESET enable_incremental_sort";
}

// The mode is the session's (SET, not SET LOCAL), so that it lasts from page to page; RESET
// goes back to what the session started with, the server's own setting included. Inside a
// transaction, or in the round trip's own when the statement fails, a rollback takes it back.
Status PgConnection::run_planned(Statement& st, Params& params, Result& out, PlanWish wish) {
  Step steps[3] = {{nullptr, nullptr,
                    wish == PlanWish::Generic  ? "SET plan_cache_mode = force_generic_plan"
                    : wish == PlanWish::Custom ? "SET plan_cache_mode = force_custom_plan"
                                               : "RESET plan_cache_mode"}};
  int n = 1;
  if (PQserverVersion(pg_) >= 130000) steps[n++] = {nullptr, nullptr, incremental_sorts(wish)};
  steps[n++] = {&st, &params, nullptr};
  Result r[3];
  if (Status s = pipeline(steps, n, r); s != Status::Ok) return s;
  for (int i = 0; i + 1 < n; ++i)
    if (r[i].status() != PGRES_COMMAND_OK) {
      link_->plans = PlanWish::None;
      return fail_result(r[i]);
    }
  Result& ran_result = r[n - 1];
  const bool ran = ran_result.status() == PGRES_TUPLES_OK || ran_result.status() == PGRES_COMMAND_OK;
  link_->plans = ran || transaction_ ? wish : PlanWish::None;
  planned_in_transaction_ = planned_in_transaction_ || transaction_;
  out = std::move(ran_result);
  return ran ? Status::Ok : fail_result(out);
}

void PgConnection::forget_plans() {
  if (planned_in_transaction_ && link_) link_->plans = PlanWish::None;
  planned_in_transaction_ = false;
}

Status PgConnection::exec(const char* sql) {
  if (Status s = ready(); s != Status::Ok) return s;
  // What a statement of its own does is not known here (a table dropped or made): a read's
  // answer from before it may be out of date.
  drop_ahead();
  ++round_trips_;
  Result r(PQexec(pg_, sql));
  if (r.status() == PGRES_COMMAND_OK || r.status() == PGRES_TUPLES_OK) return Status::Ok;
  return fail_result(r);
}

Status PgConnection::pipeline(const Step* steps, int n, Result* out) {
  if (Status s = ready(); s != Status::Ok) return s;
  for (int i = 0; i < n; ++i)
    if (steps[i].statement) {
      if (Status s = prepare(*steps[i].statement); s != Status::Ok) return s;
      steps[i].params->finish();
    }
  ++round_trips_;
  if (!PQenterPipelineMode(pg_)) return fail(Status::StoreError, one_line(PQerrorMessage(pg_)));
  bool ok = true;
  for (int i = 0; ok && i < n; ++i) {
    const Step& s = steps[i];
    ok = s.statement ? PQsendQueryPrepared(pg_, s.statement->name.c_str(), s.params->size(),
                                           s.params->values(), s.params->lengths(),
                                           s.params->formats(), s.statement->result_format())
                     : PQsendQueryParams(pg_, s.sql, 0, nullptr, nullptr, nullptr, nullptr, 1);
  }
  ok = ok && PQpipelineSync(pg_);
  // Each step answers with its result and a null; the sync closes the round.
  for (int i = 0; ok && i < n; ++i) {
    out[i].reset(PQgetResult(pg_));
    PGresult* end = out[i].get() ? PQgetResult(pg_) : nullptr;
    ok = out[i].get() && !end;
    PQclear(end);
  }
  if (ok) {
    Result sync(PQgetResult(pg_));
    ok = sync.status() == PGRES_PIPELINE_SYNC && PQexitPipelineMode(pg_);
  }
  if (!ok) {
    std::string why = one_line(PQerrorMessage(pg_));
    lost();
    return fail(Status::StoreError, "De verbinding met de gegevensserver is verbroken: " + why);
  }
  return Status::Ok;
}

Status PgConnection::run_guarded(Statement& st, Params& params, Result& out) {
  drop_ahead();
  if (!transaction_) return run(st, params, out);
  Result r[3];
  const Step steps[3] = {{nullptr, nullptr, "SAVEPOINT ov_write"},
                         {&st, &params, nullptr},
                         {nullptr, nullptr, "RELEASE SAVEPOINT ov_write"}};
  if (Status s = pipeline(steps, 3, r); s != Status::Ok) return s;
  if (r[0].status() != PGRES_COMMAND_OK) return fail_result(r[0]);
  const ExecStatusType rs = r[1].status();
  if (rs == PGRES_TUPLES_OK || rs == PGRES_COMMAND_OK) {
    out = std::move(r[1]);
    return r[2].status() == PGRES_COMMAND_OK ? Status::Ok : fail_result(r[2]);
  }
  const Status s = fail_result(r[1]);
  const std::string why = error_;
  if (exec("ROLLBACK TO SAVEPOINT ov_write; RELEASE SAVEPOINT ov_write") != Status::Ok) return s;
  out = std::move(r[1]);
  return fail(s, why);
}

// A write outside a transaction takes the writer lock for its own short transaction, as a
// write on the embedded store takes the database's: it waits while another connection's
// transaction runs, so that nothing changes under a transaction but what it writes itself.
// It waits as begin does (lone_write_wait, then TransactionTimeout), so a manager may leave
// its own transaction out around a lone write (lone_writes). The steps go in one round trip,
// in the transaction that the server keeps from the first step to the pipeline's sync (no
// BEGIN and COMMIT of their own to execute): the lock and the wait end with it, and after a
// failing step the server skips the rest and rolls back, so nothing is written without the lock.
// Between the lock and the write the table's stored definition is compared with the writer's:
// a statement of its own, so that it reads what an upgrade committed while the lock was
// waited for (a statement sees what was committed when it started), and a failure of it keeps
// the write from running. An upgrade takes the writer lock, so none comes between.
Status PgConnection::write(Statement& st, Params& params, Result& out, bool guarded, const TableName& name,
                           const std::string& definition, bool& stale) {
  stale = false;
  drop_ahead();
  if (transaction_) return guarded ? run_guarded(st, params, out) : run(st, params, out);
  if (before_lone_write) before_lone_write();
  check_params_.clear();
  check_params_.bytes(name.schema);
  check_params_.bytes(name.table);
  check_params_.bytes(definition);
  lock_params_.clear();
  lock_params_.int8(config_->writer_lock);
  constexpr auto wait_ms = lone_write_wait.count();
  static const std::string wait_text = std::to_string(wait_ms);
  lock_params_.bytes(wait_text);
  // The wait is set in a subquery, which the server runs first: it does not fold a subquery
  // that calls a volatile function into the query around it.
  static const std::string lock =
      "SELECT pg_advisory_xact_lock($1) FROM (SELECT set_config('lock_timeout', $2, true)) AS wait";
  Result r[3];
  const Step steps[3] = {{&statement(lock, {int8_oid, text_oid}), &lock_params_, nullptr},
                         {&statement(unchanged_, {text_oid, text_oid, text_oid}), &check_params_, nullptr},
                         {&st, &params, nullptr}};
  if (Status s = pipeline(steps, 3, r); s != Status::Ok) return s;
  for (int i = 0; i < 3; ++i) {
    const ExecStatusType rs = r[i].status();
    if (rs == PGRES_COMMAND_OK || rs == PGRES_TUPLES_OK) continue;
    const char* state = PQresultErrorField(r[i].get(), PG_DIAG_SQLSTATE);
    stale = i == 1 && state && definition_changed_state == state;
    const Status s = i == 0 && state && std::strcmp(state, "55P03") == 0
                         ? fail(Status::TransactionTimeout,
                                "Database bezet: geen transactie binnen " + std::to_string(wait_ms) + " ms")
                         : fail_result(r[i]);
    std::string why = error_;
    if (PQtransactionStatus(pg_) != PQTRANS_IDLE) PQclear(PQexec(pg_, "ROLLBACK"));
    if (s == Status::TransactionTimeout) why += upgrade_under_way();
    return fail(s, why);
  }
  out = std::move(r[2]);
  return Status::Ok;
}

// The session that holds the writer lock names the table it is bringing to a newer definition
// in its application name while it does (prepare_table): a large table takes a while, and
// whoever waits for it is told what it waits for. Empty when no upgrade holds the lock.
std::string PgConnection::upgrade_under_way() {
  if (transaction_ || !pg_ || PQtransactionStatus(pg_) != PQTRANS_IDLE) return {};
  const auto key = static_cast<std::uint64_t>(config_->writer_lock);
  Params p;
  p.int8(static_cast<std::int64_t>(key >> 32));
  p.int8(static_cast<std::int64_t>(key & 0xffffffffu));
  p.owned() = std::string(upgrading_name) + "%";
  Result r;
  if (run(statement("SELECT substr(a.application_name, length($3)) FROM pg_catalog.pg_locks l "
                    "JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid WHERE l.locktype = 'advisory' AND "
                    "l.granted AND l.classid::int8 = $1 AND l.objid::int8 = $2 AND l.objsubid = 1 AND "
                    "a.application_name LIKE $3",
                    {int8_oid, int8_oid, text_oid}),
          p, r) != Status::Ok ||
      r.rows() == 0)
    return {};
  return "; tabel " + std::string(r.bytes(0, 0)) +
         " wordt bijgewerkt door een nieuwere versie van het programma, probeer het over enkele minuten opnieuw";
}

// ------------------------------------------------------------------------------------------
// Reads sent ahead

void PgConnection::params_text(const Params& params, std::string& out) {
  out.clear();
  for (int i = 0; i < params.size(); ++i) {
    const int length = params.values()[i] ? params.lengths()[i] : -1;
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    if (length > 0) out.append(params.values()[i], static_cast<std::size_t>(length));
  }
}

void PgConnection::send_ahead(Statement& st, Params& params, PlanWish wish, const void* owner) {
  drop_ahead();
  // A page taken from a read sent ahead may have left the thread without a server connection
  // (a statement between took its answer and gave the connection back).
  if (!transaction_ && !link_) {
    const std::string kept = error_;
    if (ready() != Status::Ok) {
      error_ = kept;
      return;
    }
  }
  // Alone on the session: not among the writes of a transaction, nor after a change of its plan
  // mode, which would be a statement of its own before it.
  if (transaction_ || !link_ || !pg_ || PQstatus(pg_) != CONNECTION_OK || !sent_.empty() ||
      PQpipelineStatus(pg_) != PQ_PIPELINE_OFF || (wish != PlanWish::None && wish != link_->plans) ||
      st.index >= link_->prepared.size() || !link_->prepared[st.index] || !config_->pool->spare())
    return;
  if (before_read_ahead) before_read_ahead();
  params.finish();
  // A failure to send leaves the connection broken, which the next statement finds.
  if (!PQsendQueryPrepared(pg_, st.name.c_str(), params.size(), params.values(), params.lengths(),
                           params.formats(), st.result_format()))
    return;
  ++round_trips_;
  ++ahead_figures_.sent;
  ahead_.sent = true;
  ahead_.owner = owner;
  ahead_.statement = &st;
  params_text(params, ahead_.params);
}

void PgConnection::receive_ahead() {
  if (!ahead_.sent) return;
  ahead_.sent = false;
  ahead_.received = true;
  ahead_.result.reset(PQgetResult(pg_));
  // The statement's result, then a null; a connection that broke answers its failure.
  while (PGresult* more = PQgetResult(pg_)) PQclear(more);
  ahead_.broken = PQstatus(pg_) != CONNECTION_OK;
}

bool PgConnection::take_ahead(Statement& st, const Params& params, Result& out) {
  if ((!ahead_.sent && !ahead_.received) || ahead_.statement != &st) return false;
  params_text(params, ahead_params_);
  if (ahead_params_ != ahead_.params) return false;
  const auto start = std::chrono::steady_clock::now();
  receive_ahead();
  ahead_figures_.waited += std::chrono::steady_clock::now() - start;
  out = std::move(ahead_.result);
  const bool broken = ahead_.broken;
  ahead_ = Ahead{};
  // A connection that went under it: the read runs again on a new one, as any statement would.
  if (out.status() != PGRES_TUPLES_OK && broken) return false;
  ++ahead_figures_.taken;
  return true;
}

void PgConnection::drop_ahead(const void* owner) {
  if ((!ahead_.sent && !ahead_.received) || (owner && ahead_.owner != owner)) return;
  receive_ahead();
  ahead_ = Ahead{};
}

// ------------------------------------------------------------------------------------------
// Writes whose answers wait

Status PgConnection::send(Statement& st, Params& params, const TableDef& def, const std::string& table,
                          bool one_row) {
  if (!transaction_ || !pg_ || PQstatus(pg_) != CONNECTION_OK) return fail(Status::StoreError, lost_in_transaction);
  // The rows held for the table go first: its writes keep their order.
  for (std::size_t i = 0; i < batches_.size(); ++i)
    if (batches_[i].table == table) {
      if (Status s = send_batch(i); s != Status::Ok) return s;
      break;
    }
  return send_statement(st, params, def, table, one_row, 1);
}

Status PgConnection::send_row(const RowsForm& form, Params& params, const TableDef& def, const std::string& table,
                              RowId row) {
  if (!transaction_ || !pg_ || PQstatus(pg_) != CONNECTION_OK) return fail(Status::StoreError, lost_in_transaction);
  std::size_t at = 0;
  while (at < batches_.size() && batches_[at].table != table) ++at;
  if (at < batches_.size() &&
      (batches_[at].form.rows != form.rows ||
       (form.counted && std::find(batches_[at].ids.begin(), batches_[at].ids.end(), row) != batches_[at].ids.end()))) {
    if (Status s = send_batch(at); s != Status::Ok) return s;
    at = batches_.size();
  }
  params.finish();
  if (at == batches_.size()) {
    batches_.push_back({form, &def, table});
    // The buffers of a batch sent before, grown already.
    batches_.back().values.swap(spare_values_);
    batches_.back().at.swap(spare_at_);
  }
  Batch& batch = batches_[at];
  batch.width = params.size();
  for (int i = 0; i < params.size(); ++i) {
    const auto length = static_cast<std::uint32_t>(params.lengths()[i]);
    const char size[4] = {static_cast<char>(length >> 24), static_cast<char>(length >> 16 & 0xff),
                          static_cast<char>(length >> 8 & 0xff), static_cast<char>(length & 0xff)};
    batch.at.push_back(static_cast<std::uint32_t>(batch.values.size()));
    batch.values.append(size, 4).append(params.values()[i], length);
  }
  if (form.counted) batch.ids.push_back(row);
  return ++batch.rows >= merged_rows ? send_batch(at) : Status::Ok;
}

Status PgConnection::send_batch(std::size_t i) {
  Batch batch = std::move(batches_[i]);
  batches_.erase(batches_.begin() + static_cast<std::ptrdiff_t>(i));
  Statement& st = batch.rows == 1 ? *batch.form.single : *batch.form.rows;
  // Ready first: preparing takes the answers before it, which sends the other tables' rows
  // through the same parameters.
  Status s = ready_to_send(st);
  if (s == Status::Ok) {
    Params& params = batch_params_;
    params.clear();
    const auto length = [&](std::size_t at) {
      const auto* p = reinterpret_cast<const unsigned char*>(batch.values.data() + at);
      return static_cast<std::size_t>(p[0]) << 24 | static_cast<std::size_t>(p[1]) << 16 |
             static_cast<std::size_t>(p[2]) << 8 | p[3];
    };
    if (batch.rows == 1) {
      for (const std::uint32_t at : batch.at) params.bytes(std::string_view(batch.values).substr(at + 4, length(at)));
    } else {
      const std::vector<Oid>& types = batch.form.single->types;
      const auto width = static_cast<std::size_t>(batch.width);
      for (std::size_t p = 0; p < width; ++p) {
        std::string& array = params.owned();
        // The server's binary array: one dimension, no nulls, the element type, the rows from 1.
        for (const std::uint32_t v : {1u, 0u, static_cast<std::uint32_t>(types[p]), static_cast<std::uint32_t>(batch.rows), 1u}) {
          const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16 & 0xff),
                             static_cast<char>(v >> 8 & 0xff), static_cast<char>(v & 0xff)};
          array.append(b, 4);
        }
        for (std::size_t r = 0; r < static_cast<std::size_t>(batch.rows); ++r) {
          const std::uint32_t at = batch.at[r * width + p];
          array.append(batch.values, at, 4 + length(at));
        }
      }
    }
    s = send_ready(st, params, *batch.def, batch.table, batch.form.counted, batch.rows);
  }
  batch.values.clear();
  batch.at.clear();
  spare_values_.swap(batch.values);
  spare_at_.swap(batch.at);
  return s;
}

Status PgConnection::send_batches() {
  while (!batches_.empty())
    if (Status s = send_batch(0); s != Status::Ok) return s;
  return Status::Ok;
}

Status PgConnection::ready_to_send(Statement& st) {
  if (!transaction_ || !pg_ || PQstatus(pg_) != CONNECTION_OK) return fail(Status::StoreError, lost_in_transaction);
  // Preparing waits for its answer: outside the pipeline, once per statement and connection.
  const std::vector<char>& prepared = link_->prepared;
  if (st.index >= prepared.size() || !prepared[st.index]) {
    if (Status s = collect(); s != Status::Ok) return s;
    if (Status s = prepare(st); s != Status::Ok) return s;
  }
  if (PQpipelineStatus(pg_) == PQ_PIPELINE_OFF && !PQenterPipelineMode(pg_))
    return fail(Status::StoreError, one_line(PQerrorMessage(pg_)));
  return Status::Ok;
}

Status PgConnection::send_statement(Statement& st, Params& params, const TableDef& def, const std::string& table,
                                    bool one_row, long rows) {
  if (Status s = ready_to_send(st); s != Status::Ok) return s;
  return send_ready(st, params, def, table, one_row, rows);
}

Status PgConnection::send_ready(Statement& st, Params& params, const TableDef& def, const std::string& table,
                                bool one_row, long rows) {
  params.finish();
  if (!PQsendQueryPrepared(pg_, st.name.c_str(), params.size(), params.values(), params.lengths(),
                           params.formats(), st.result_format())) {
    const std::string why = one_line(PQerrorMessage(pg_));
    lost();
    return fail(Status::StoreError, "De verbinding met de gegevensserver is verbroken: " + why);
  }
  sent_.push_back({&def, table, one_row, rows});
  return static_cast<int>(sent_.size()) >= deferred_batch ? collect() : Status::Ok;
}

Status PgConnection::collect(const char* then, Result* then_result) {
  if (Status s = send_batches(); s != Status::Ok) return s;
  if (sent_.empty()) return Status::Ok;
  ++round_trips_;
  Status first = Status::Ok;
  std::string why;
  bool ok = then == nullptr || PQsendQueryParams(pg_, then, 0, nullptr, nullptr, nullptr, nullptr, 1) == 1;
  ok = ok && PQpipelineSync(pg_) == 1;
  // Each write answers with its result and a null; after the first failure the server
  // skips the rest (PIPELINE_ABORTED); the sync closes the round.
  for (const Sent& sent : sent_) {
    if (!ok) break;
    Result r(PQgetResult(pg_));
    PGresult* end = r.get() ? PQgetResult(pg_) : nullptr;
    ok = r.get() && !end;
    PQclear(end);
    if (!ok || first != Status::Ok) continue;
    if (r.status() == PGRES_COMMAND_OK || r.status() == PGRES_TUPLES_OK) {
      // The record was changed or deleted since it was read.
      if (sent.one_row && r.affected() < sent.rows) {
        first = Status::RecordChanged;
        refused_in_transaction_ = transaction_;
        why = "Bijwerken van " + sent.table + " mislukt: het item is gewijzigd door een andere gebruiker of bestaat niet meer";
      }
      continue;
    }
    first = fail_result(r);
    why = error_;
    if (first == Status::DuplicateKey)
      if (const char* index = PQresultErrorField(r.get(), PG_DIAG_CONSTRAINT_NAME))
        for (const KeyDef& key : sent.def->keys)
          if (index_name(sent.table, key) == index) why = "Dubbele waarde voor " + key.description;
    why = (sent.one_row ? "Bijwerken van " : "Toevoegen aan ") + sent.table + " mislukt: " + why;
  }
  sent_.clear();
  if (ok && then != nullptr) {
    then_result->reset(PQgetResult(pg_));
    PGresult* end = then_result->get() ? PQgetResult(pg_) : nullptr;
    ok = then_result->get() && !end;
    PQclear(end);
  }
  if (ok) {
    Result sync(PQgetResult(pg_));
    ok = sync.status() == PGRES_PIPELINE_SYNC && PQexitPipelineMode(pg_);
  }
  if (!ok) {
    why = one_line(PQerrorMessage(pg_));
    lost();
    return fail(Status::StoreError, "De verbinding met de gegevensserver is verbroken: " + why);
  }
  return first == Status::Ok ? first : fail(first, why);
}

Status PgConnection::answer_deferred_writes() {
  Lease lease(*this);
  const Status s = pg_ && PQstatus(pg_) == CONNECTION_OK ? collect() : Status::Ok;
  end_deferring();
  return s;
}

void PgConnection::end_deferring() {
  deferring_ = false;
  numbers_.clear();
  numbered_.clear();
}

const std::int64_t* PgConnection::number(const std::string& at) const {
  auto it = numbers_.find(at);
  return it == numbers_.end() ? nullptr : &it->second;
}

void PgConnection::set_number(const std::string& at, std::int64_t highest, std::uint32_t table, int key) {
  numbers_[at] = highest;
  numbered_.insert({table, key});
}

void PgConnection::forget_numbers(std::uint32_t table) {
  if (numbered_.empty()) return;
  std::erase_if(numbers_, [&](const auto& n) {
    std::uint32_t t = 0;
    std::memcpy(&t, n.first.data(), sizeof t);
    return t == table;
  });
  std::erase_if(numbered_, [&](const auto& k) { return k.first == table; });
}

// ------------------------------------------------------------------------------------------
// Transactions
//
// A transaction holds the store's writer lock from begin to end, so that transactions of all
// threads and workstations follow one another as the embedded driver's do: begin waits for
// the writer before it and gives up after its wait. Numbering inside a transaction can
// therefore not hand one number to two writers.

Status PgConnection::lock_writers(std::chrono::milliseconds wait) {
  params_.clear();
  params_.int8(config_->writer_lock);
  Result r[2];
  const Step first[2] = {{nullptr, nullptr, "BEGIN"},
                         {&statement("SELECT pg_try_advisory_xact_lock($1)", {int8_oid}), &params_, nullptr}};
  if (Status s = pipeline(first, 2, r); s != Status::Ok) return s;
  if (r[0].status() != PGRES_COMMAND_OK) return fail_result(r[0]);
  transaction_ = true;
  if (r[1].status() != PGRES_TUPLES_OK) return fail_result(r[1]);
  if (r[1].boolean(0, 0)) return Status::Ok;

  const auto ms = std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, 24 * 3600 * 1000);
  if (ms > 0) {
    // Waits in the server's lock queue, so that waiting writers go in turn.
    Params wait_for, then;
    wait_for.owned() = std::to_string(ms);
    then.owned() = std::to_string(statement_wait_ms);
    Statement& set = statement("SELECT set_config('lock_timeout', $1, true)", {text_oid});
    const Step waiting[3] = {{&set, &wait_for, nullptr},
                             {&statement("SELECT pg_advisory_xact_lock($1)", {int8_oid}), &params_, nullptr},
                             {&set, &then, nullptr}};
    Result w[3];
    if (Status s = pipeline(waiting, 3, w); s != Status::Ok) return s;
    if (w[1].status() == PGRES_TUPLES_OK) return Status::Ok;
    const char* state = PQresultErrorField(w[1].get(), PG_DIAG_SQLSTATE);
    if (!state || std::strcmp(state, "55P03") != 0) return fail_result(w[1]);
  }
  return fail(Status::TransactionTimeout,
              "Database bezet: geen transactie binnen " + std::to_string(ms) + " ms");
}

Status PgConnection::begin(std::chrono::milliseconds wait) {
  Lease lease(*this);
  if (Status s = ready(); s != Status::Ok) return s;
  if (transaction_) return fail(Status::TransactionActive, "Er loopt al een transactie");
  drop_ahead();
  inserted_.clear();
  erased_held_.clear();
  planned_in_transaction_ = false;
  refused_in_transaction_ = false;
  const Status s = lock_writers(wait);
  ++transaction_serial_;
  if (s != Status::Ok && transaction_) {
    const std::string why = error_;
    rollback();
    error_ = why;
  }
  if (s == Status::TransactionTimeout) error_ += upgrade_under_way();
  return s;
}

Status PgConnection::commit() {
  Lease lease(*this);
  if (!transaction_) return fail(Status::NoTransaction, "Geen transactie om vast te leggen");
  // Kept held unless the commit goes through.
  const std::vector<std::pair<std::uint32_t, RowId>> erased_held = std::exchange(erased_held_, {});
  if (!pg_ || PQstatus(pg_) != CONNECTION_OK) {
    transaction_ = false;
    end_deferring();
    lost();
    return fail(Status::StoreError, std::string(lost_in_transaction) + "; er is niets vastgelegd");
  }
  // Writes whose answers wait go with the commit, in one round trip, where none of them can be
  // refused without failing at the server (an update of a row that moved since it was read
  // writes nothing and fails nothing): a failure among them makes the server skip the commit.
  const Status held = send_batches();
  const bool commit_with_writes =
      held == Status::Ok && !refused_in_transaction_ && !sent_.empty() &&
      std::none_of(sent_.begin(), sent_.end(), [](const Sent& sent) { return sent.one_row; });
  Result r;
  // A write whose answer waited and failed ends the transaction: nothing of it is kept.
  if (Status s = held != Status::Ok ? held : commit_with_writes ? collect("COMMIT", &r) : collect(); s != Status::Ok) {
    const std::string why = error_;
    // The commit, skipped, left the transaction open.
    if (pg_ && PQstatus(pg_) == CONNECTION_OK && PQtransactionStatus(pg_) == PQTRANS_IDLE) transaction_ = false;
    if (transaction_) rollback();
    return fail(s, why + "; er is niets vastgelegd");
  }
  if (refused_in_transaction_) {
    rollback();
    return fail(Status::RecordChanged, "Het item is gewijzigd door een andere gebruiker; er is niets vastgelegd");
  }
  transaction_ = false;
  end_deferring();
  std::map<std::string, std::int64_t> inserted;
  inserted.swap(inserted_);
  if (!commit_with_writes) {
    ++round_trips_;
    r.reset(PQexec(pg_, "COMMIT"));
  }
  if (r.status() != PGRES_COMMAND_OK || std::strcmp(PQcmdStatus(r.get()), "COMMIT") != 0) forget_plans();
  planned_in_transaction_ = false;
  if (r.status() != PGRES_COMMAND_OK) {
    const Status s = fail_result(r);
    if (PQtransactionStatus(pg_) != PQTRANS_IDLE) PQclear(PQexec(pg_, "ROLLBACK"));
    return s;
  }
  // A transaction that a failed statement spoiled ends in a rollback, not an error.
  if (std::strcmp(PQcmdStatus(r.get()), "COMMIT") != 0)
    return fail(Status::StoreError, "De transactie is teruggedraaid na een eerdere fout; er is niets vastgelegd");
  for (const auto& [table, id] : erased_held) release(table, id);
  // Statistics are the server's business: a failure here changes nothing that was committed.
  for (const auto& [table, rows] : inserted)
    if (rows >= bulk_load_rows) PQclear(PQexec(pg_, ("ANALYZE " + table).c_str()));
  drop_removed_temporaries();
  return Status::Ok;
}

void PgConnection::count_insert(const std::string& qualified) {
  if (!transaction_) return;
  const std::int64_t rows = ++inserted_[qualified];
  // Writes whose answers wait are left alone: a statement now would take their answers too.
  if (deferring_ || rows < load_statistics_rows) return;
  for (std::int64_t at = load_statistics_rows; at <= rows; at *= 4)
    if (at == rows) return gather_statistics(qualified, rows);
}

// A table that one transaction loads from empty, or nearly, keeps the statistics of its
// emptiness until the commit: the server plans the load's keyed reads (whether a document
// number is taken, the highest number) as scans of the whole table, and each costs more than
// the one before, so that a year's entries took twenty times as long as their inserts. The
// server counts the transaction's own rows where it gathers them within it, and plans again.
// Another session that gathers them (its own load, the server's autovacuum) is waited for
// briefly, not as long as for a row: the load goes on without them, and a failure leaves the
// transaction as it was.
void PgConnection::gather_statistics(const std::string& qualified, std::int64_t rows) {
  const std::string keep = error_;
  Statement& counted = statement("SELECT c.reltuples::int8 FROM pg_class c WHERE c.oid = to_regclass($1)", {text_oid});
  Params name;
  name.bytes(qualified);
  Result r;
  const bool known = run(counted, name, r) == Status::Ok && r.rows() == 1;
  if (known && r.int8(0, 0) < rows && exec("SAVEPOINT ov_statistics; SET LOCAL lock_timeout = 200") == Status::Ok) {
    // SET LOCAL outlasts the savepoint it was set in, so the usual wait is set back.
    const std::string usual = "SET LOCAL lock_timeout = " + std::to_string(statement_wait_ms);
    if (exec(("ANALYZE " + qualified + "; " + usual).c_str()) != Status::Ok)
      (void)exec("ROLLBACK TO SAVEPOINT ov_statistics");
    (void)exec("RELEASE SAVEPOINT ov_statistics");
  }
  (void)fail(Status::Ok, keep);
}

Status PgConnection::rollback() {
  Lease lease(*this);
  if (!transaction_) return fail(Status::NoTransaction, "Geen transactie om terug te draaien");
  batches_.clear();  // never sent
  if (pg_ && !sent_.empty()) {
    const std::string keep = error_;
    collect();  // their answers no longer matter
    error_ = keep;
  }
  transaction_ = false;
  inserted_.clear();
  erased_held_.clear();
  end_deferring();
  forget_plans();
  if (!pg_ || PQstatus(pg_) != CONNECTION_OK) {
    lost();  // the server rolled back when the connection went
    return Status::Ok;
  }
  const Status s = exec("ROLLBACK");
  drop_removed_temporaries();
  return s;
}

// ------------------------------------------------------------------------------------------
// Holds: session advisory locks on (table, row) of the store's hold link. Holding a row twice
// is one hold, as on the embedded store.

Status HoldLink::ready(std::string& error) {
  if (link_ && link_->inherited()) {
    link_.reset();  // abandons the parent's session, and with it every hold it has
    held_.clear();
  }
  if (link_ && link_->pg && PQstatus(link_->pg) == CONNECTION_OK) return Status::Ok;
  // The server went away (restarted, network): the holds went with the session.
  held_.clear();
  if (!link_) link_ = std::make_unique<Link>();
  if (link_->pg) PQfinish(link_->pg);
  std::string why;
  link_->pg = connect_server(server_, " holds", why);
  if (link_->pg) return Status::Ok;
  error = "Geen verbinding met de gegevensserver " + describe(server_) + ": " + why;
  return Status::AccessDenied;
}

Status HoldLink::ask(const char* sql, std::uint32_t table, RowId id, bool& out, std::string& error) {
  for (int attempt = 0;; ++attempt) {
    if (Status s = ready(error); s != Status::Ok) return s;
    // Text parameters: two numbers, once per hold, need no prepared statement.
    const std::string t = std::to_string(static_cast<std::int32_t>(table));
    const std::string r = std::to_string(static_cast<std::int32_t>(static_cast<std::uint64_t>(id)));
    const char* values[2] = {t.c_str(), r.c_str()};
    const Oid types[2] = {int4_oid, int4_oid};
    Result res(PQexecParams(link_->pg, sql, 2, types, values, nullptr, nullptr, 0));
    if (res.status() == PGRES_TUPLES_OK && res.rows() == 1) {
      out = res.bytes(0, 0) == "t";
      return Status::Ok;
    }
    // A link that went since its last use is made again once; its holds went with it.
    if (attempt == 0 && PQstatus(link_->pg) != CONNECTION_OK) continue;
    error = one_line(PQerrorMessage(link_->pg));
    return Status::StoreError;
  }
}

Status HoldLink::hold(std::uint32_t table, RowId id, std::uint64_t owner, std::string& error) {
  std::lock_guard lock(mutex_);
  if (link_ && link_->inherited()) ready(error);  // a child holds none of its parent's rows
  bool taken = false;
  if (auto it = held_.find({table, id}); it != held_.end()) {
    if (it->second == owner) return Status::Ok;
  } else if (Status s = ask("SELECT pg_try_advisory_lock($1, $2)", table, id, taken, error); s != Status::Ok) {
    return s;
  }
  if (!taken) {
    error = "Het item is in gebruik door een andere gebruiker of proces";
    return Status::RecordLocked;
  }
  held_.emplace(std::pair{table, id}, owner);
  return Status::Ok;
}

void HoldLink::release(std::uint32_t table, RowId id, std::uint64_t owner) {
  std::lock_guard lock(mutex_);
  auto it = held_.find({table, id});
  if (it == held_.end() || it->second != owner || link_->inherited()) return;
  held_.erase(it);
  bool ignored = false;
  std::string why;
  // A link that went took the lock with it.
  if (link_->pg && PQstatus(link_->pg) == CONNECTION_OK)
    ask("SELECT pg_advisory_unlock($1, $2)", table, id, ignored, why);
}

void HoldLink::release_all(std::uint64_t owner) {
  std::vector<std::pair<std::uint32_t, RowId>> mine;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [row, who] : held_)
      if (who == owner) mine.push_back(row);
  }
  for (const auto& [table, id] : mine) release(table, id, owner);
}

Status HoldLink::held_elsewhere(std::uint32_t table, RowId id, std::uint64_t owner, std::string& error) {
  std::lock_guard lock(mutex_);
  if (link_ && link_->inherited()) ready(error);
  if (auto it = held_.find({table, id}); it != held_.end()) return it->second == owner ? Status::Ok : Status::RecordLocked;
  bool held = false;
  // A lock on two keys shows them as classid and objid, with objsubid 2.
  if (Status s = ask("SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_locks WHERE locktype = 'advisory'"
                     " AND database = (SELECT oid FROM pg_catalog.pg_database"
                     " WHERE datname = pg_catalog.current_database())"
                     " AND classid = $1::oid AND objid = $2::oid AND objsubid = 2 AND granted"
                     " AND pid <> pg_catalog.pg_backend_pid())",
                     table, id, held, error);
      s != Status::Ok)
    return s;
  return held ? Status::RecordLocked : Status::Ok;
}

Status PgConnection::hold(std::uint32_t table, RowId id) {
  if (closed_) return fail(Status::NotOpen, closed_text);
  std::string why;
  const Status s = config_->holds->hold(table, id, id_, why);
  if (s != Status::Ok) return fail(s, std::move(why));
  std::erase(erased_held_, std::pair{table, id});
  return s;
}

Status PgConnection::held_elsewhere(std::uint32_t table, RowId id) {
  if (closed_) return fail(Status::NotOpen, closed_text);
  std::string why;
  const Status s = config_->holds->held_elsewhere(table, id, id_, why);
  return s == Status::Ok || s == Status::RecordLocked ? s : fail(s, std::move(why));
}

void PgConnection::release(std::uint32_t table, RowId id) { config_->holds->release(table, id, id_); }

void PgConnection::release_at_end(std::uint32_t table, RowId id) {
  if (transaction_)
    erased_held_.emplace_back(table, id);
  else
    release(table, id);
}

// ------------------------------------------------------------------------------------------
// Schemas and tables

Status PgConnection::check_table(const TableName& name, std::uint32_t& oid,
                                 std::vector<std::string>& columns, std::vector<std::string>& indexes,
                                 bool& functions) {
  static const std::string sql =
      "SELECT c.oid::int8, 'c', a.attname::text FROM pg_catalog.pg_class c "
      "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
      "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
      "WHERE n.nspname = $1 AND c.relname = $2 AND c.relkind IN ('r', 'p') "
      "UNION ALL SELECT c.oid::int8, 'i', x.relname::text FROM pg_catalog.pg_class c "
      "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
      "JOIN pg_catalog.pg_index i ON i.indrelid = c.oid "
      "JOIN pg_catalog.pg_class x ON x.oid = i.indexrelid "
      "WHERE n.nspname = $1 AND c.relname = $2 AND c.relkind IN ('r', 'p') "
      "UNION ALL SELECT 0, 'f', p.proname::text || ':' || p.prosrc FROM pg_catalog.pg_proc p "
      "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
      "WHERE n.nspname = $3 AND p.proname IN ('ovrim_sortkey', 'ovrim_upper', 'ovrim_unchanged')";
  params_.clear();
  params_.bytes(name.schema);
  params_.bytes(name.table);
  params_.bytes(config_->server.schema);
  Result r;
  if (Status s = run(statement(sql, {text_oid, text_oid, text_oid}), params_, r); s != Status::Ok) return s;
  columns.clear();
  indexes.clear();
  int found_functions = 0;
  oid = 0;
  static const std::vector<ServerFunction> wanted = server_functions();
  for (int i = 0; i < r.rows(); ++i) {
    const std::string_view kind = r.bytes(i, 1);
    if (kind == "f") {
      // A function of an earlier version counts as missing, so that it is made anew.
      const std::string_view found = r.bytes(i, 2);
      found_functions += std::any_of(wanted.begin(), wanted.end(), [&](const ServerFunction& f) {
        return found.size() == f.name.size() + 1 + f.body.size() && found.starts_with(f.name) &&
               found[f.name.size()] == ':' && found.ends_with(f.body);
      });
      continue;
    }
    oid = static_cast<std::uint32_t>(r.int8(i, 0));
    (kind == "c" ? columns : indexes).emplace_back(r.bytes(i, 2));
  }
  functions = found_functions == static_cast<int>(wanted.size());
  return Status::Ok;
}

namespace {

std::string create_index_sql(const TableDef& def, const TableName& name,
                             const KeyDef& key) {
  std::string sql = key.unique() ? "CREATE UNIQUE INDEX IF NOT EXISTS " : "CREATE INDEX IF NOT EXISTS ";
  sql += sql_name(index_name(name.table, key)) + " ON " + sql_name(name.schema) + "." +
         sql_name(name.table) + " (";
  for (std::size_t i = 0; i < key.parts.size(); ++i) {
    const auto& f = def.fields[key.parts[i].field];
    if (i) sql += ", ";
    if (by_sort_column(def, key.parts[i].field, key.nocase()))
      sql += sql_name(sort_column(f));
    else if (f.storage == StorageClass::Text)
      sql += sql_name(f.name) + " COLLATE \"C\"";
    else
      sql += sql_name(f.name);
    if (key.parts[i].descending) sql += " DESC";
  }
  // The row id breaks ties, as in every index of the embedded store; a unique key has none.
  if (!key.unique()) sql += ", " + sql_name(row_column);
  sql += ')';
  for (std::size_t i = 0; i < key.carried.size(); ++i)
    sql += (i ? ", " : " INCLUDE (") + sql_name(def.fields[static_cast<std::size_t>(key.carried[i])].name) +
           (i + 1 == key.carried.size() ? ")" : "");
  if (key.optional()) {
    sql += " WHERE ";
    append_opt_condition(sql, def, key, "", "''::bytea");
  }
  if (!key.kept.empty()) {
    sql += " WHERE ";
    append_kept_condition(sql, def, key, "");
  }
  return sql;
}

}  // namespace

Status PgConnection::open_temporary(const TableDef& def, const std::string& name, std::unique_ptr<TableStore>& out) {
  Lease lease(*this);
  if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
      }))
    return fail(Status::InvalidFileName, "Ongeldige naam van een werktabel: " + name);
  if (Status s = ready(); s != Status::Ok) return s;
  const TableName table{"pg_temp", rt::upper(name)};
  const std::string qualified = sql_name(table.schema) + "." + sql_name(table.table);
  // A name used before on this session starts empty again.
  if (Status s = exec(("DROP TABLE IF EXISTS " + qualified).c_str()); s != Status::Ok) return s;
  std::string sql = "CREATE TEMPORARY TABLE " + qualified + " (" + sql_name(row_column) +
                    " BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
  for (const auto& f : def.fields) sql += ", " + sql_name(f.name) + " " + column_type(f.storage);
  for (int f : sort_fields(def))
    sql += ", " + sql_name(sort_column(def.fields[static_cast<std::size_t>(f)])) + " " + column_type(StorageClass::Blob);
  sql += ')';
  if (Status s = exec(sql.c_str()); s != Status::Ok) return s;
  ++temporaries_;
  for (const auto* keys : {&def.keys, &def.partial_keys})
    for (const KeyDef& key : *keys)
      if (Status s = exec(create_index_sql(def, table, key).c_str()); s != Status::Ok) {
        const std::string why = error_;
        remove_temporary(name);
        return fail(s, why);
      }
  params_.clear();
  params_.bytes(qualified);
  Result r;
  if (Status s = run(statement("SELECT to_regclass($1)::oid::int8", {text_oid}), params_, r); s != Status::Ok) {
    const std::string why = error_;
    remove_temporary(name);
    return fail(s, why);
  }
  const auto oid = r.rows() == 1 && !r.null(0, 0) ? static_cast<std::uint32_t>(r.int8(0, 0)) : 0u;
  out = std::make_unique<PgTableStore>(shared_from_this(), def, name, table, oid, true);
  return Status::Ok;
}

Status PgConnection::remove_temporary(const std::string& name) {
  Lease lease(*this);
  if (temporaries_ == 0) return fail(Status::FileNotFound, "Werktabel " + name + " bestaat niet");
  const std::string table = rt::upper(name);
  if (transaction_) {
    removed_temporaries_.push_back(table);
    return Status::Ok;
  }
  --temporaries_;
  // A session that went took its tables along.
  if (!pg_ || PQstatus(pg_) != CONNECTION_OK) return Status::Ok;
  return exec(("DROP TABLE IF EXISTS pg_temp." + sql_name(table)).c_str());
}

bool PgConnection::temporary_exists(const std::string& name) {
  Lease lease(*this);
  if (temporaries_ == 0 || ready() != Status::Ok) return false;
  const std::string table = rt::upper(name);
  if (std::find(removed_temporaries_.begin(), removed_temporaries_.end(), table) != removed_temporaries_.end())
    return false;
  const std::string qualified = "pg_temp." + sql_name(table);  // the parameters refer to it
  params_.clear();
  params_.bytes(qualified);
  Result r;
  return run(statement("SELECT to_regclass($1) IS NOT NULL", {text_oid}), params_, r) == Status::Ok && r.rows() == 1 &&
         r.boolean(0, 0);
}

void PgConnection::drop_removed_temporaries() {
  for (const std::string& table : std::exchange(removed_temporaries_, {})) {
    --temporaries_;
    if (pg_ && PQstatus(pg_) == CONNECTION_OK) exec(("DROP TABLE IF EXISTS pg_temp." + sql_name(table)).c_str());
  }
}

// How the data server takes each step of a schema upgrade, on one table.
class PgSchema final : public SchemaDialect {
public:
  PgSchema(PgConnection& conn, const TableName& name, const std::vector<std::string>& indexes)
      : conn_(conn), name_(name), indexes_(indexes),
        table_(sql_name(name.schema) + "." + sql_name(name.table)) {}

  std::string index_name(const KeyDef& key) const override { return pg_detail::index_name(name_.table, key); }

  Status take(const TableDef& def, const UpgradeStep& step) override {
    using Kind = UpgradeStep::Kind;
    // Its conversions rewrite rows untold: none read before stands as read.
    conn_.wrote_all();
    switch (step.kind) {
      case Kind::DropIndex: return conn_.exec(("DROP INDEX " + sql_name(name_.schema) + "." + sql_name(step.name)).c_str());
      case Kind::AddColumn:
        return conn_.exec(
            ("ALTER TABLE " + table_ + " ADD COLUMN " + sql_name(step.name) + " " + column_type(step.storage)).c_str());
      case Kind::ChangeType: return change_type(step);
      case Kind::RenameColumn:
        return conn_.exec(
            ("ALTER TABLE " + table_ + " RENAME COLUMN " + sql_name(step.from) + " TO " + sql_name(step.name)).c_str());
      case Kind::DropColumn: return conn_.exec(("ALTER TABLE " + table_ + " DROP COLUMN " + sql_name(step.name)).c_str());
      case Kind::RefillSortForms: {
        std::string sets;
        for (int f : step.fields) {
          const FieldDef& field = def.fields[static_cast<std::size_t>(f)];
          sets += (sets.empty() ? "" : ", ") + sql_name(sort_column(field)) + " = " + conn_.dialect().sort_function +
                  "(" + sql_name(field.name) + ")";
        }
        std::string sql = "UPDATE " + table_ + " SET " + sets;
        if (step.upto == 0) return conn_.exec(sql.c_str());
        sql += " WHERE " + sql_name(row_column) + " > $1 AND " + sql_name(row_column) + " <= $2";
        Params p;
        p.int8(step.after);
        p.int8(step.upto);
        Result r;
        return conn_.run(conn_.statement(sql, {int8_oid, int8_oid}), p, r);
      }
      case Kind::MakeIndex: return conn_.exec(create_index_sql(def, name_, *step.key).c_str());
      case Kind::MakeWordIndex: return conn_.make_word_index(def, name_, indexes_);
      case Kind::FillWordIndex: return Status::Ok;  // the server's index took the rows as it was made
      // The rows already there stay where they are; each row written from now on (a new
      // version included) goes to a page with the room the fill leaves.
      case Kind::SetPageFill:
        return conn_.exec(("ALTER TABLE " + table_ + " SET (fillfactor = " + std::to_string(def.info.page_fill) + ")").c_str());
    }
    return Status::Ok;
  }

  Status batch_ends(std::int64_t batch, std::vector<BatchEnd>& out) override {
    out.clear();
    const std::string row = sql_name(row_column);
    Params p;
    p.int8(batch);
    Result r;
    if (Status s = conn_.run(conn_.statement("SELECT " + row + ", n FROM (SELECT " + row + ", row_number() OVER (ORDER BY " +
                                                 row + ") AS n, count(*) OVER () AS c FROM " + table_ +
                                                 ") AS r WHERE n % $1 = 0 OR n = c ORDER BY " + row,
                                             {int8_oid}),
                             p, r);
        s != Status::Ok)
      return s;
    for (int i = 0; i < r.rows(); ++i) out.push_back({r.int8(i, 0), r.int8(i, 1)});
    return Status::Ok;
  }

private:
  // In place, each value converted; a text that is no number becomes 0, as a blank field is.
  Status change_type(const UpgradeStep& step) {
    const std::string column = sql_name(step.name);
    std::string value;
    switch (step.storage) {
      case StorageClass::Integer:
      case StorageClass::Real: {
        const char* type = step.storage == StorageClass::Integer ? "bigint" : "double precision";
        const std::string text = column + "::text";
        value = "CASE WHEN " + text + " ~ '^\\s*[-+]?[0-9]+(\\.[0-9]*)?\\s*$' THEN round(trim(" + text +
                ")::numeric" + (step.storage == StorageClass::Integer ? "" : ", 6") + ")::" + type + " ELSE 0 END";
        break;
      }
      case StorageClass::Text: value = column + "::text"; break;
      case StorageClass::Blob: value = "convert_to(" + column + "::text, 'UTF8')"; break;
    }
    const std::string type = column_type(step.storage);
    const std::string plain = type.substr(0, type.find(" NOT NULL"));
    const std::string statements[] = {
        "ALTER TABLE " + table_ + " ALTER COLUMN " + column + " DROP DEFAULT",
        "ALTER TABLE " + table_ + " ALTER COLUMN " + column + " TYPE " + plain + " USING " + value,
        "ALTER TABLE " + table_ + " ALTER COLUMN " + column + " SET DEFAULT " + type.substr(type.find("DEFAULT ") + 8),
    };
    for (const std::string& sql : statements)
      if (Status s = conn_.exec(sql.c_str()); s != Status::Ok) return s;
    return Status::Ok;
  }

  PgConnection& conn_;
  const TableName& name_;
  const std::vector<std::string>& indexes_;
  std::string table_;
};

Status PgConnection::stored_definition(const TableName& name, std::string& out) {
  out.clear();
  params_.clear();
  params_.bytes(config_->server.schema);
  params_.bytes(definitions_table);
  Result r;
  if (Status s = run(statement("SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON "
                               "n.oid = c.relnamespace WHERE n.nspname = $1 AND c.relname = $2",
                               {text_oid, text_oid}),
                     params_, r);
      s != Status::Ok)
    return s;
  if (r.rows() == 0) return Status::Ok;
  params_.clear();
  params_.bytes(name.schema);
  params_.bytes(name.table);
  if (Status s = run(statement("SELECT definition FROM " + definitions_ + " WHERE schema_name = $1 AND table_name = $2",
                               {text_oid, text_oid}),
                     params_, r);
      s != Status::Ok)
    return s;
  if (r.rows() > 0) out = r.bytes(0, 0);
  return Status::Ok;
}

// Makes the schema and its functions and the table, or brings the table to the dictionary's
// definition: columns of fields (and sort columns) it lacks, sort columns filled from their
// texts where the stored definition did not have them, and the indexes of keys that are new
// or changed made again. Each table keeps the definition it was last brought to, so that
// opening an up-to-date table only reads, and never waits for another workstation's
// transaction. All of it is one transaction.
Status PgConnection::prepare_table(const TableDef& def, const TableName& name, bool create,
                                   std::uint32_t& oid) {
  std::vector<std::string> columns, indexes;
  bool functions = false;
  const std::string wanted = table_definition(def);
  std::string stored;
  if (Status s = check_table(name, oid, columns, indexes, functions); s != Status::Ok) return s;
  const bool exists = !columns.empty();
  if (!exists && !create)
    return fail(Status::FileNotFound, "Tabel " + name.table + " bestaat niet in schema " + name.schema);
  if (exists && functions) {
    if (Status s = stored_definition(name, stored); s != Status::Ok) return s;
    switch (stored_age(stored, wanted)) {
      case DefinitionAge::Same: return Status::Ok;
      case DefinitionAge::Newer: return fail(Status::StoreError, newer_definition_text(def.label()));
      case DefinitionAge::Other: return fail(Status::StoreError, other_definition_text(def.label()));
      case DefinitionAge::Older: break;
    }
  }

  // Inside the caller's transaction (which holds the writer lock) a savepoint; otherwise a
  // transaction of its own that takes the writer lock, so that two workstations never make
  // the same table at once.
  const bool nested = transaction_;
  if (nested) {
    if (Status s = exec("SAVEPOINT ov_prepare"); s != Status::Ok) return s;
  } else {
    if (Status s = exec("BEGIN"); s != Status::Ok) return s;
    params_.clear();
    params_.int8(config_->writer_lock);
    Result r;
    if (Status s = run(statement("SELECT pg_advisory_xact_lock($1)", {int8_oid}), params_, r); s != Status::Ok) {
      const std::string why = error_;
      exec("ROLLBACK");
      return fail(s, why);
    }
  }
  bool refused = false;  // the stored definition is not to be changed: its refusal as it stands
  auto ddl = [&]() -> Status {
    {
      // Until the transaction ends: what another session waiting for the lock is told.
      Params p;
      p.owned() = (std::string(upgrading_name) + std::string(def.label())).substr(0, 63);
      Result r;
      if (Status s = run(statement("SELECT set_config('application_name', $1, true)", {text_oid}), p, r);
          s != Status::Ok)
        return s;
    }
    // Again, under the lock.
    if (Status s = check_table(name, oid, columns, indexes, functions); s != Status::Ok) return s;
    const std::string schema = sql_name(name.schema), table = schema + "." + sql_name(name.table);
    if (!functions) {
      if (Status s = exec(("CREATE SCHEMA IF NOT EXISTS " + sql_name(config_->server.schema)).c_str());
          s != Status::Ok)
        return s;
      for (const auto& f : function_sql(config_->server.schema))
        if (Status s = exec(f.c_str()); s != Status::Ok) return s;
    }
    const std::vector<int> sorted = sort_fields(def);
    if (columns.empty()) {
      if (Status s = exec(("CREATE SCHEMA IF NOT EXISTS " + schema).c_str()); s != Status::Ok) return s;
      std::string sql = "CREATE TABLE IF NOT EXISTS " + table + " (" + sql_name(row_column) +
                        " BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
      for (const auto& f : def.fields) sql += ", " + sql_name(f.name) + " " + column_type(f.storage);
      for (int f : sorted)
        sql += ", " + sql_name(sort_column(def.fields[static_cast<std::size_t>(f)])) + " " +
               column_type(StorageClass::Blob);
      sql += ')';
      if (Status s = exec(sql.c_str()); s != Status::Ok) return s;
      if (Status s = check_table(name, oid, columns, indexes, functions); s != Status::Ok) return s;
    }
    if (Status s = exec(("CREATE TABLE IF NOT EXISTS " + definitions_ +
                         " (schema_name TEXT, table_name TEXT, definition TEXT NOT NULL, "
                         "PRIMARY KEY (schema_name, table_name))")
                            .c_str());
        s != Status::Ok)
      return s;
    if (Status s = stored_definition(name, stored); s != Status::Ok) return s;
    if (const DefinitionAge age = stored_age(stored, wanted); age == DefinitionAge::Same) {
      return Status::Ok;
    } else if (age == DefinitionAge::Newer || age == DefinitionAge::Other) {
      refused = true;
      return fail(Status::StoreError, age == DefinitionAge::Newer ? newer_definition_text(def.label())
                                                                    : other_definition_text(def.label()));
    }
    StoredTable have{stored, columns, {}};
    for (const auto& index : indexes)
      if (index.find('$') != std::string::npos) have.indexes.push_back(index);  // not the row id's
    PgSchema dialect(*this, name, indexes);
    if (Status s = upgrade_table(def, have, dialect); s != Status::Ok) return s;
    params_.clear();
    params_.bytes(name.schema);
    params_.bytes(name.table);
    params_.bytes(wanted);
    Result r;
    return run(statement("INSERT INTO " + definitions_ +
                             " (schema_name, table_name, definition) VALUES ($1, $2, $3) ON CONFLICT "
                             "(schema_name, table_name) DO UPDATE SET definition = EXCLUDED.definition",
                         {text_oid, text_oid, text_oid}),
               params_, r);
  };
  Status s = ddl();
  if (s == Status::Ok) s = exec(nested ? "RELEASE SAVEPOINT ov_prepare" : "COMMIT");
  if (s != Status::Ok) {
    const std::string why = error_;
    if (pg_ && PQstatus(pg_) == CONNECTION_OK)
      PQclear(PQexec(pg_, nested ? "ROLLBACK TO SAVEPOINT ov_prepare; RELEASE SAVEPOINT ov_prepare" : "ROLLBACK"));
    if (refused) return fail(Status::StoreError, why);
    return fail(Status::StoreError,
                "Tabel " + name.table + (exists ? " niet bij te werken: " : " niet aan te maken: ") + why);
  }
  if (Status c = check_table(name, oid, columns, indexes, functions); c != Status::Ok) return c;
  return Status::Ok;
}

// The word index: a trigram GIN index (pg_trgm) on the capitals of each declared text, which a
// search's LIKE on the same capitals uses. pg_trgm is a trusted extension: the database's owner
// makes it once. Where it cannot be made (not installed, no right to), the tables get no word
// index and a search reads every row, with the same rows found. Indexes of an earlier
// definition's fields go first.
Status PgConnection::make_word_index(const TableDef& def, const TableName& name,
                                     const std::vector<std::string>& indexes) {
  const std::string prefix = words_table(name.table) + "_";
  for (const auto& index : indexes)
    if (index.rfind(prefix, 0) == 0)
      if (Status s = exec(("DROP INDEX IF EXISTS " + sql_name(name.schema) + "." + sql_name(index)).c_str());
          s != Status::Ok)
        return s;
  const std::vector<int> fields = word_fields(def);
  if (fields.empty()) return Status::Ok;
  Result r;
  params_.clear();
  static const std::string where =
      "SELECT n.nspname::text FROM pg_catalog.pg_extension e JOIN pg_catalog.pg_namespace n ON n.oid = "
      "e.extnamespace WHERE e.extname = 'pg_trgm'";
  if (Status s = run(statement(where, {}), params_, r); s != Status::Ok) return s;
  if (r.rows() == 0) {
    if (Status s = exec("SAVEPOINT ov_trgm"); s != Status::Ok) return s;
    // IF NOT EXISTS does not see another session making it at the same moment (two
    // workstations opening a new database's first tables): that one's commit fails this one,
    // and the extension is there after all, so it is asked for again either way. Taken for
    // absent, this table's stored definition would keep it without its word index for good.
    const char* const done = exec("CREATE EXTENSION IF NOT EXISTS pg_trgm") == Status::Ok
                                 ? "RELEASE SAVEPOINT ov_trgm"
                                 : "ROLLBACK TO SAVEPOINT ov_trgm; RELEASE SAVEPOINT ov_trgm";
    if (Status s = exec(done); s != Status::Ok) return s;
    params_.clear();
    if (Status s = run(statement(where, {}), params_, r); s != Status::Ok) return s;
    if (r.rows() == 0) return Status::Ok;
  }
  const std::string ops = sql_name(std::string(r.bytes(0, 0))) + ".gin_trgm_ops";
  for (int f : fields) {
    const std::string& field = def.fields[static_cast<std::size_t>(f)].name;
    const std::string sql = "CREATE INDEX IF NOT EXISTS " + sql_name(prefix + field) + " ON " + sql_name(name.schema) +
                            "." + sql_name(name.table) + " USING gin (" + config_->dialect.upper_function + "(" +
                            sql_name(field) + ") " + ops + ")";
    if (Status s = exec(sql.c_str()); s != Status::Ok) return s;
  }
  return Status::Ok;
}

void PgConnection::table_opened(const TableName& name) { ++open_tables_[{name.schema, name.table}]; }

void PgConnection::table_closed(const TableName& name) {
  const auto it = open_tables_.find({name.schema, name.table});
  if (it != open_tables_.end() && --it->second <= 0) open_tables_.erase(it);
}

Status PgConnection::check_definition(const TableDef& def, const TableName& name, std::uint32_t& oid) {
  Lease lease(*this);
  if (Status s = ready(); s != Status::Ok) return s;
  // A transaction writes several tables: its first check asks the stored definitions of every
  // table open on the connection in one question, under the writer lock that keeps them.
  std::string stored;
  bool asked = false;
  if (transaction_ && definitions_serial_ != transaction_serial_ && open_tables_.size() > 1) {
    definitions_serial_ = transaction_serial_;
    asked_definitions_.clear();
    std::string schemas, tables;
    for (const auto& [open, count] : open_tables_) {
      if (!schemas.empty()) {
        schemas += '\n';
        tables += '\n';
      }
      schemas += open.first;
      tables += open.second;
    }
    params_.clear();
    params_.bytes(schemas);
    params_.bytes(tables);
    Result all;
    if (Status s = run(statement("SELECT d.schema_name, d.table_name, d.definition FROM " + definitions_ +
                                     " d JOIN unnest(string_to_array($1, chr(10)), string_to_array($2, chr(10))) "
                                     "AS t(schema_name, table_name) ON d.schema_name = t.schema_name AND "
                                     "d.table_name = t.table_name",
                                 {text_oid, text_oid}),
                       params_, all);
        s != Status::Ok)
      return s;
    for (int i = 0; i < all.rows(); ++i)
      asked_definitions_.emplace(std::make_pair(std::string(all.bytes(i, 0)), std::string(all.bytes(i, 1))),
                                 std::string(all.bytes(i, 2)));
  }
  if (transaction_ && definitions_serial_ == transaction_serial_) {
    // Taken once: a check asked again (after a write found the definition moved) asks anew.
    const auto it = asked_definitions_.find({name.schema, name.table});
    if (it != asked_definitions_.end()) {
      stored = std::move(it->second);
      asked_definitions_.erase(it);
      asked = true;
    }
  }
  if (!asked) {
    // The table was opened, so the table of definitions exists: one question.
    params_.clear();
    params_.bytes(name.schema);
    params_.bytes(name.table);
    Result r;
    if (Status s = run(statement("SELECT definition FROM " + definitions_ + " WHERE schema_name = $1 AND table_name = $2",
                                 {text_oid, text_oid}),
                       params_, r);
        s != Status::Ok)
      return s;
    stored = r.rows() > 0 ? r.bytes(0, 0) : std::string_view();
  }
  switch (stored_age(stored, table_definition(def))) {
    case DefinitionAge::Same:
      if (transaction_) seen_in_[std::make_tuple(name.schema, name.table, &def)] = transaction_serial_;
      return Status::Ok;
    case DefinitionAge::Newer: return fail(Status::StoreError, newer_definition_text(def.label()));
    case DefinitionAge::Other: return fail(Status::StoreError, other_definition_text(def.label()));
    case DefinitionAge::Older: break;
  }
  return prepare_table(def, name, false, oid);
}

Status PgConnection::open(const TableDef& def, const std::string& file_name, bool create,
                          std::unique_ptr<TableStore>& out) {
  Lease lease(*this);
  TableName name;
  if (!parse_table_name(config_->server.schema, file_name, name))
    return fail(Status::InvalidFileName, "Ongeldige bestandsnaam: " + file_name);
  if (Status s = ready(); s != Status::Ok) return s;
  std::uint32_t oid = 0;
  auto checked = std::make_tuple(name.schema, name.table, &def);
  const auto known = prepared_.find(checked);
  bool same = false;
  if (const auto seen = seen_in_.find(checked);
      known != prepared_.end() && transaction_ && seen != seen_in_.end() && seen->second == transaction_serial_) {
    same = true;
    oid = known->second;
  } else if (const auto asked = expected_.find({name.schema, name.table});
             known != prepared_.end() && asked != expected_.end()) {
    same = asked->second.first == known->second &&
           stored_age(asked->second.second, table_definition(def)) == DefinitionAge::Same;
    expected_.erase(asked);
    if (same) oid = known->second;
  } else if (known != prepared_.end()) {
    params_.clear();
    params_.bytes(name.schema);
    params_.bytes(name.table);
    Result r;
    same = run(statement("SELECT c.oid::int8, d.definition FROM pg_catalog.pg_class c "
                         "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                         "LEFT JOIN " + definitions_ + " d ON d.schema_name = $1 AND d.table_name = $2 "
                         "WHERE n.nspname = $1 AND c.relname = $2 AND c.relkind IN ('r', 'p')",
                         {text_oid, text_oid}),
               params_, r) == Status::Ok &&
           r.rows() == 1 && static_cast<std::uint32_t>(r.int8(0, 0)) == known->second &&
           stored_age(std::string(r.bytes(0, 1)), table_definition(def)) == DefinitionAge::Same;
    if (same) oid = known->second;
  }
  if (!same) {
    prepared_.erase(checked);
    if (Status s = prepare_table(def, name, create, oid); s != Status::Ok) return s;
    prepared_.emplace(checked, oid);
  }
  if (transaction_) seen_in_[std::move(checked)] = transaction_serial_;
  out = std::make_unique<PgTableStore>(shared_from_this(), def, file_name, std::move(name), oid);
  return Status::Ok;
}

// The question each open of a table prepared before asks (see open), for all of them at once.
void PgConnection::expect_opens(const std::vector<std::pair<const TableDef*, std::string>>& tables) {
  Lease lease(*this);
  expected_.clear();
  std::string schemas, names;
  int asking = 0;
  for (const auto& [def, file_name] : tables) {
    TableName name;
    if (!parse_table_name(config_->server.schema, file_name, name)) continue;
    const auto checked = std::make_tuple(name.schema, name.table, def);
    if (!prepared_.contains(checked)) continue;
    if (const auto seen = seen_in_.find(checked);
        transaction_ && seen != seen_in_.end() && seen->second == transaction_serial_)
      continue;
    schemas += (asking == 0 ? "" : "\n") + name.schema;
    names += (asking == 0 ? "" : "\n") + name.table;
    ++asking;
  }
  if (asking < 2 || ready() != Status::Ok) return;
  params_.clear();
  params_.bytes(schemas);
  params_.bytes(names);
  Result r;
  const std::string keep = error_;
  if (run(statement("SELECT t.schema_name, t.table_name, c.oid::int8, d.definition FROM "
                    "unnest(string_to_array($1, chr(10)), string_to_array($2, chr(10))) AS t(schema_name, table_name) "
                    "JOIN pg_catalog.pg_namespace n ON n.nspname = t.schema_name "
                    "JOIN pg_catalog.pg_class c ON c.relnamespace = n.oid AND c.relname = t.table_name "
                    "AND c.relkind IN ('r', 'p') "
                    "LEFT JOIN " + definitions_ + " d ON d.schema_name = t.schema_name AND d.table_name = t.table_name",
                    {text_oid, text_oid}),
          params_, r) != Status::Ok) {
    // Each open asks on its own then.
    error_ = keep;
    return;
  }
  for (int i = 0; i < r.rows(); ++i)
    expected_[{std::string(r.bytes(i, 0)), std::string(r.bytes(i, 1))}] = {static_cast<std::uint32_t>(r.int8(i, 2)),
                                                                           std::string(r.bytes(i, 3))};
}

Status PgConnection::table_exists(const TableName& name, bool& found) {
  static const std::string sql =
      "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
      "WHERE n.nspname = $1 AND c.relname = $2 AND c.relkind IN ('r', 'p')";
  params_.clear();
  params_.bytes(name.schema);
  params_.bytes(name.table);
  Result r;
  if (Status s = run(statement(sql, {text_oid, text_oid}), params_, r); s != Status::Ok) return s;
  found = r.rows() > 0;
  return Status::Ok;
}

bool PgConnection::exists(const TableDef&, const std::string& file_name) {
  Lease lease(*this);
  TableName name;
  bool found = false;
  return parse_table_name(config_->server.schema, file_name, name) &&
         table_exists(name, found) == Status::Ok && found;
}

Status PgConnection::remove(const TableDef&, const std::string& file_name) {
  Lease lease(*this);
  TableName name;
  if (!parse_table_name(config_->server.schema, file_name, name))
    return fail(Status::InvalidFileName, "Ongeldige bestandsnaam: " + file_name);
  bool found = false;
  if (Status s = table_exists(name, found); s != Status::Ok) return s;
  if (!found) return fail(Status::FileNotFound, "Tabel " + name.table + " bestaat niet");
  if (Status s = exec(("DROP TABLE " + sql_name(name.schema) + "." + sql_name(name.table)).c_str()); s != Status::Ok)
    return s;
  // Opened again, even inside this transaction, it is asked for anew.
  std::erase_if(seen_in_, [&](const auto& seen) {
    return std::get<0>(seen.first) == name.schema && std::get<1>(seen.first) == name.table;
  });
  asked_definitions_.erase({name.schema, name.table});
  // A table made again under the name starts from its own definition.
  std::string stored;
  if (stored_definition(name, stored) == Status::Ok && !stored.empty()) {
    params_.clear();
    params_.bytes(name.schema);
    params_.bytes(name.table);
    Result r;
    run(statement("DELETE FROM " + definitions_ + " WHERE schema_name = $1 AND table_name = $2", {text_oid, text_oid}),
        params_, r);
  }
  return Status::Ok;
}

Status PgConnection::generic_plan(Statement& st, Result& out) {
  if (Status s = ready(); s != Status::Ok) return s;
  if (Status s = prepare(st); s != Status::Ok) return s;
  if (link_->plans != PlanWish::Generic) {
    const std::string set = std::string("SET plan_cache_mode = force_generic_plan") +
                            (PQserverVersion(pg_) >= 130000 ? std::string("; ") + incremental_sorts(PlanWish::Generic) : "");
    if (Status s = exec(set.c_str()); s != Status::Ok) return s;
    link_->plans = PlanWish::Generic;
    planned_in_transaction_ = planned_in_transaction_ || transaction_;
  }
  // The generic plan is the same for every value, so none is needed (EXECUTE takes no
  // parameters of the protocol).
  std::string sql = "EXPLAIN EXECUTE " + st.name + "(";
  for (std::size_t i = 0; i < st.types.size(); ++i) sql += i ? ", NULL" : "NULL";
  sql += ")";
  out.reset(PQexec(pg_, sql.c_str()));
  if (out.status() == PGRES_TUPLES_OK) return Status::Ok;
  return fail_result(out);
}

Status PgConnection::run_text(const std::string& sql, const std::vector<Oid>& types, Params& params,
                              Result& out) {
  if (Status s = ready(); s != Status::Ok) return s;
  params.finish();
  ++round_trips_;
  out.reset(PQexecParams(pg_, sql.c_str(), params.size(), types.data(), params.values(),
                         params.lengths(), params.formats(), 0));
  if (out.status() == PGRES_TUPLES_OK || out.status() == PGRES_COMMAND_OK) return Status::Ok;
  return fail_result(out);
}

}  // namespace pg_detail

// ------------------------------------------------------------------------------------------

PgStore::PgStore(PgConfig config) {
  auto c = std::make_shared<StoreConfig>();
  c->writer_lock = writer_lock_key(config.schema);
  c->dialect = dialect(config.schema);
  c->pool = std::make_shared<LinkPool>(config.pool_size);
  c->statements = std::make_shared<Statements>();
  c->server = std::move(config);
  c->holds = std::make_unique<HoldLink>(c->server);
  c->id = next_store_id++;
  config_ = std::move(c);
}

PgStore::~PgStore() {
  // This thread's connection goes with the store; other threads close theirs when they end.
  ThreadConnections<PgConnection>::drop(config_->id);
}

const PgConfig& PgStore::config() const { return config_->server; }

Connection& PgStore::connection() {
  return ThreadConnections<PgConnection>::get(config_->id,
                                          [&] { return std::make_shared<PgConnection>(config_); });
}

std::string pg_query_plan(TableStore& table, const ReadSpec& spec) {
  auto* t = dynamic_cast<PgTableStore*>(&table);
  return t ? t->query_plan(spec) : std::string();
}

}  // namespace rt::data
