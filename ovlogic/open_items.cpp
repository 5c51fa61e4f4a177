/*
 * Works out which invoices are open at a date from the ledger lines on the control accounts, and
 * writes them as OPENPOSTEN rows to a work table. collect_open_items loads groups and relations,
 * lets select choose the accounts and gather sum the lines per relation and invoice, then adds
 * document, reminder, currency and payment discount data and hands each row to OpenItemsFile.
 * OpenItemsWorker runs this on a thread and shares a mutex-guarded end flag and a stop request
 * with its owner. credit_excess uses gather alone, for one relation. The Ovlogic functions at the
 * end wrap this for callers that pass plain values.
 */
#include "ovlogic/open_items.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/adopted.h"
#include "ovlogic/table_access.h"
#include "ovlogic/work_files.h"
#include "runtime/core/decimal.h"
#include "runtime/core/messages.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/core/thread.h"
#include "runtime/data/driver.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/stores.h"
#include "runtime/data/view.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace ovlogic {

namespace {

using rt::data::Status;

// Lines read per statement.
constexpr int page_rows = 2048;

struct Relation {
  std::string name, search_name;
  std::int32_t account = 0;  // its own control account, 0: its group's
  std::int32_t group = 0;
  bool no_reminders = false;  // REL:GEENAANMANING
};
struct Group {
  char kind = ' ';
  std::int32_t account = 0;
};

bool read_groups(std::map<std::int32_t, Group>& groups) {
  rt::FileManager& file = manager_of(Access::GROEP, GRP);
  const rt::OpenGuard use(file, use_silent);
  if (!use) return false;
  rt::View view(file);
  return each_row<GROEP>(view, [&](const GROEP& g) {
    const std::string kind = g.SOORT.str();
    // An empty SOORT becomes a blank, which matches none of the kinds that select looks for;
    // front() on an empty string would be undefined.
    groups[static_cast<std::int32_t>(g.NUMMER.value())] = {kind.empty() ? ' ' : kind.front(),
                                                           static_cast<std::int32_t>(g.REKENING.value())};
  });
}

// Loads the whole table once, so that choosing accounts and filling in names later need no fetch
// per item. False when the table cannot be opened or read.
bool read_relations(std::map<std::int32_t, Relation>& relations) {
  rt::FileManager& file = manager_of(Access::RELATIE, REL);
  const rt::OpenGuard use(file, use_silent);
  if (!use) return false;
  rt::View view(file);
  return each_row<RELATIE>(view, [&](const RELATIE& r) {
    relations[static_cast<std::int32_t>(r.NUMMER.value())] = {r.NAAM.str(), r.ZOEKNAAM.str(),
                                                              static_cast<std::int32_t>(r.REKENING.value()),
                                                              static_cast<std::int32_t>(r.GROEP.value()),
                                                              r.GEENAANMANING.value() != 0};
  });
}

// The relation's own account goes before its group's. 0 means that neither gives one, or that the
// group is unknown.
std::int32_t account_of(const Relation& r, const std::map<std::int32_t, Group>& groups) {
  if (r.account != 0) return r.account;
  const auto g = groups.find(r.group);
  return g == groups.end() ? 0 : g->second.account;
}

// What a run selects: the control accounts to read and, for one relation's items, that relation.
struct Selection {
  // A set, because groups and relations may share an account: read twice, its lines would be
  // counted twice in the sums.
  std::set<std::int32_t> accounts;
  // 0 takes the lines of all relations on the accounts.
  std::int32_t relation = 0;
  bool reminders = false;
};

// Reads `kind` as a relation number when it is all digits ("1042" selects relation 1042),
// otherwise as a letter: D or C for groups of that kind, B for both, A for the D accounts with
// reminders added. Anything else, the empty string included, gives nullopt, which the caller
// treats as a failed run.
std::optional<Selection> select(std::string_view kind, const std::map<std::int32_t, Relation>& relations,
                                const std::map<std::int32_t, Group>& groups) {
  Selection s;
  if (!kind.empty() && std::all_of(kind.begin(), kind.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const auto [end, error] = std::from_chars(kind.data(), kind.data() + kind.size(), s.relation);
    // A number too large for 32 bits is refused here, and so is 0, which in a Selection would mean
    // every relation.
    if (error != std::errc() || s.relation == 0) return std::nullopt;
    const auto r = relations.find(s.relation);
    // An unknown relation is no error: without accounts gather reads nothing and the run succeeds
    // with an empty result.
    if (r == relations.end()) return s;
    if (const std::int32_t account = account_of(r->second, groups); account != 0) s.accounts.insert(account);
    return s;
  }
  std::string kinds;
  if (kind == "D" || kind == "C") kinds = std::string(kind);
  else if (kind == "B") kinds = "DC";
  else if (kind == "A") kinds = "D", s.reminders = true;
  else return std::nullopt;
  for (const auto& [number, g] : groups)
    if (kinds.find(g.kind) != std::string::npos && g.account != 0) s.accounts.insert(g.account);
  // Accounts set on a relation itself are not found through the groups, so they are added here.
  // The kind still comes from the relation's group; a relation whose group is unknown is passed
  // over.
  for (const auto& [number, r] : relations) {
    const auto g = groups.find(r.group);
    if (r.account != 0 && g != groups.end() && kinds.find(g->second.kind) != std::string::npos)
      s.accounts.insert(r.account);
  }
  return s;
}

// Sums of one invoice, in the ledger's amount and in the VV amount beside it. Credit keeps its
// negative sign, so balance is debit plus credit: lines of 100 and -40 give debit 100, credit -40
// and balance 60.
struct Item {
  rt::Decimal debit{0}, credit{0}, balance{0};
  rt::Decimal debit_vv{0}, credit_vv{0}, balance_vv{0};
  // The first line: its date and document, where the item's currency and dates come from.
  rt::DateNum first_date = 0;
  // 0 also marks an item that has no line yet.
  std::int32_t first_document = 0;
};
using ItemKey = std::pair<std::int32_t, std::int32_t>;  // relation, invoice

// Adds up the lines of the selected accounts per relation and invoice, from the start of the year
// of `date` up to and including that day. Lines of earlier years are not read. After false,
// `items` may be partly filled and must not be used.
bool gather(const Selection& selection, rt::DateNum date, std::map<ItemKey, Item>& items, std::stop_token stop = {}) {
  rt::FileManager& file = manager_of(Access::GROOTBOEKJOURNAAL, GBJ);
  const rt::OpenGuard use(file, use_silent);
  if (!use) return false;
  auto& gbj = static_cast<GROOTBOEKJOURNAAL&>(file.buffer());
  const auto year = static_cast<std::int16_t>(rt::year_of(date));
  for (const std::int32_t account : selection.accounts) {
    // A stop is noticed between accounts, not in the middle of one.
    if (stop.stop_requested()) return false;
    rt::View view(file);
    view.order(&gbj.BoekjaarRekeningKey);
    gbj.clear();
    // Year and account are put in the buffer before range(2), which holds the view to the first
    // two components of the key.
    gbj.BOEKJAAR = year;
    gbj.REKENING = account;
    view.range(2);
    const bool read = each_row<GROOTBOEKJOURNAAL>(view, [&](const GROOTBOEKJOURNAAL& line) {
      const auto relation = static_cast<std::int32_t>(line.RELATIE.value());
      const rt::DateNum day = line.DATUM;
      // Lines without a relation belong to no item. The relation filter is needed because one
      // control account usually carries the lines of many relations.
      if (relation == 0 || day > date || (selection.relation != 0 && relation != selection.relation)) return;
      Item& item = items[{relation, static_cast<std::int32_t>(line.FACTUUR.value())}];
      // Each amount goes to debit or credit by its own sign; the two are not assumed to agree.
      const rt::Decimal amount = line.BEDRAG.value();
      const rt::Decimal amount_vv = line.BEDRAGVV.value();
      (amount < rt::Decimal(0) ? item.credit : item.debit) += amount;
      (amount_vv < rt::Decimal(0) ? item.credit_vv : item.debit_vv) += amount_vv;
      item.balance += amount;
      item.balance_vv += amount_vv;
      const auto document = static_cast<std::int32_t>(line.ID.value());
      // The earliest day wins, and on the same day the lowest document: of documents 12 and 9 on
      // one day, 9 is kept. Comparing here makes the result independent of the order in which
      // lines arrive.
      if (item.first_document == 0 || std::tie(day, document) < std::tie(item.first_date, item.first_document)) {
        item.first_date = day;
        item.first_document = document;
      }
    });
    if (!read) return false;
  }
  return true;
}

}  // namespace

// When there is no store or the open fails, table_ stays empty, and add() and each() then return
// false instead of failing here.
OpenItemsFile::OpenItemsFile(std::string name) : name_(std::move(name)) {
  const std::shared_ptr<rt::data::Store> server = rt::data::store(OPENPOSTEN::definition().info.storage);
  if (!server) return;
  if (server->connection().open(OPENPOSTEN::definition(), name_, true, table_) != Status::Ok) table_.reset();
}

OpenItemsFile::~OpenItemsFile() = default;

bool OpenItemsFile::add(const OPENPOSTEN& row) {
  rt::data::RowId id = 0;
  return table_ && table_->insert(row, id) == Status::Ok;
}

// Passes the rows to `take` page by page, starting each read after the last row of the page
// before. False means that a read failed, possibly after earlier rows were already passed on.
bool OpenItemsFile::each(const std::function<void(const OPENPOSTEN&)>& take) {
  if (!table_) return false;
  rt::data::Page page;
  rt::data::ReadSpec spec;
  spec.limit = page_rows;
  OPENPOSTEN from;
  while (true) {
    const Status st = table_->read(spec, page);
    // Not an error but the end: the table is empty, or the page before was exactly full. With 2048
    // rows the second read ends here; with 2047 the short first page already does.
    if (st == Status::NoRecord || st == Status::RecordNotAvailable) return true;
    if (st != Status::Ok) return false;
    for (int i = 0; i < page.count; ++i) take(static_cast<const OPENPOSTEN&>(*page.rows[static_cast<std::size_t>(i)]));
    if (page.count < page_rows) return true;
    // The row is copied because `page` is filled again by the next read while spec keeps pointing
    // at the starting row. Without `inclusive` off, the last row of a page would be passed twice.
    from.copy_from(*page.rows[static_cast<std::size_t>(page.count - 1)]);
    spec.from = &from;
    spec.from_row = page.ids[static_cast<std::size_t>(page.count - 1)];
    spec.inclusive = false;
  }
}

// Lets go of the open table before the store removes it. The object stays unusable afterwards:
// add() and each() return false.
void OpenItemsFile::remove() {
  table_.reset();
  if (const std::shared_ptr<rt::data::Store> server = rt::data::store(OPENPOSTEN::definition().info.storage))
    server->connection().remove(OPENPOSTEN::definition(), name_);
}


namespace {

// Per (relation, invoice): the dates of the reminders of levels 1 to 4 sent on or before `date`,
// and the due date of the last of them.
struct Reminded {
  // Index 0 holds level 1, and a date of 0 means that no reminder of that level was found.
  std::array<rt::DateNum, 4> dates{};
  rt::DateNum last_date = 0;
  std::int32_t last_id = 0;
  rt::DateNum due = 0;
};

// Works in two passes: the reminders themselves by ID, then their invoice lines, which are joined
// to them in memory. An invoice line whose reminder was left out in the first pass is skipped.
bool read_reminders(rt::DateNum date, const std::map<ItemKey, Item>& items, std::map<ItemKey, Reminded>& out) {
  struct Reminder {
    std::int32_t relation;
    int level;
    rt::DateNum date, due;
  };
  std::map<std::int32_t, Reminder> reminders;
  {
    rt::FileManager& file = manager_of(Access::AANMANING, AAN);
    const rt::OpenGuard use(file, use_silent);
    if (!use) return false;
    rt::View view(file);
    if (!each_row<AANMANING>(view, [&](const AANMANING& a) {
          const rt::DateNum sent = a.DATUM;
          // The level later indexes an array of four, so a NUMMER outside 1 to 4 must not get
          // through.
          if (sent == 0 || sent > date || a.NUMMER.value() < 1 || a.NUMMER.value() > 4) return;
          reminders[static_cast<std::int32_t>(a.ID.value())] = {static_cast<std::int32_t>(a.RELATIE.value()),
                                                                static_cast<int>(a.NUMMER.value()), sent,
                                                                static_cast<rt::DateNum>(a.VERVALDATUM)};
        }))
      return false;
  }
  rt::FileManager& file = manager_of(Access::AANMANINGFACTUUR, AAF);
  const rt::OpenGuard use(file, use_silent);
  if (!use) return false;
  rt::View view(file);
  return each_row<AANMANINGFACTUUR>(view, [&](const AANMANINGFACTUUR& f) {
    const auto reminder_id = static_cast<std::int32_t>(f.ID.value());
    const auto r = reminders.find(reminder_id);
    if (r == reminders.end()) return;
    const ItemKey key{r->second.relation, static_cast<std::int32_t>(f.FACTUUR.value())};
    // Only items still open are kept; reminders for settled invoices would never be looked up.
    if (!items.contains(key)) return;
    Reminded& m = out[key];
    rt::DateNum& level = m.dates[static_cast<std::size_t>(r->second.level - 1)];
    // Of several reminders of one level the latest date is kept, whatever order the rows come in.
    level = std::max(level, r->second.date);
    // The last reminder is the latest by date, then by ID, not the one of the highest level. Its
    // due date is taken even when it is 0; collect_open_items then keeps the document's own.
    if (std::tie(r->second.date, reminder_id) > std::tie(m.last_date, m.last_id)) {
      m.last_date = r->second.date;
      m.last_id = reminder_id;
      m.due = r->second.due;
    }
  });
}

// A payment discount as a percentage, and the days it lasts counted from the item's first date.
struct Condition {
  rt::Decimal discount{0};
  int days = 0;
};

bool read_conditions(std::map<int, Condition>& out) {
  rt::FileManager& file = manager_of(Access::BETALINGSCONDITIE, BTC);
  const rt::OpenGuard use(file, use_silent);
  if (!use) return false;
  rt::View view(file);
  return each_row<BETALINGSCONDITIE>(view, [&](const BETALINGSCONDITIE& c) {
    out[static_cast<int>(c.CODE.value())] = {c.KORTING.value(), static_cast<int>(c.KORTINGTERMIJN.value())};
  });
}

bool read_currency_signs(std::map<std::string, std::string>& out) {
  rt::FileManager& file = manager_of(Access::VALUTA, VAL);
  const rt::OpenGuard use(file, use_silent);
  if (!use) return false;
  rt::View view(file);
  return each_row<VALUTA>(view, [&](const VALUTA& v) { out[v.CODE.str()] = v.MUNT.str(); });
}

}  // namespace

// Fills `file` with one row per open item, in order of relation and then invoice. True also when
// nothing is open. After false, whether by a stop, an unknown kind or a failed read or insert, the
// file may hold only part of the rows.
bool collect_open_items(std::string_view kind, rt::DateNum date, OpenItemsFile& file, std::stop_token stop) {
  if (!file.usable() || stop.stop_requested()) return false;
  std::map<std::int32_t, Group> groups;
  std::map<std::int32_t, Relation> relations;
  if (!read_groups(groups) || !read_relations(relations)) return false;
  const std::optional<Selection> selection = select(kind, relations, groups);
  if (!selection) return false;
  std::map<ItemKey, Item> items;
  if (!gather(*selection, date, items, stop) || stop.stop_requested()) return false;
  // Done only after all accounts are read, since a later line can still settle an item or open it
  // again. The VV balance plays no part: an item at 0 here goes even if its VV balance is not 0.
  std::erase_if(items, [](const auto& entry) { return entry.second.balance == rt::Decimal(0); });
  // The reminder run never reminds a debtor that takes no reminders.
  if (selection->reminders)
    std::erase_if(items, [&](const auto& entry) {
      const auto r = relations.find(entry.first.first);
      return r != relations.end() && r->second.no_reminders;
    });

  // The documents of the year read once in pages, rather than fetched per item: on a data
  // server every fetch is a round trip.
  struct Document {
    std::int32_t number = 0;
    std::string currency;
    std::uint8_t condition = 0;
    rt::DateNum due = 0;
  };
  std::map<std::int32_t, Document> first_documents;
  // Makes an empty entry for each document needed, so that the pass below can skip the rest of the
  // year. A document not found there keeps its defaults, and the item is still written.
  for (const auto& [key, item] : items) first_documents[item.first_document];
  {
    rt::FileManager& documents = manager_of(Access::DAGBOEKJOURNAAL, DBJ);
    const rt::OpenGuard use(documents, use_silent);
    if (!use) return false;
    auto& dbj = static_cast<DAGBOEKJOURNAAL&>(documents.buffer());
    rt::View view(documents);
    view.order(&dbj.BoekjaarKey);
    dbj.clear();
    dbj.BOEKJAAR = static_cast<std::int16_t>(rt::year_of(date));
    view.range(1);
    if (!each_row<DAGBOEKJOURNAAL>(view, [&](const DAGBOEKJOURNAAL& d) {
          const auto it = first_documents.find(static_cast<std::int32_t>(d.ID.value()));
          if (it == first_documents.end()) return;
          it->second = {static_cast<std::int32_t>(d.STUKNUMMER.value()), d.VALUTA.str(),
                        static_cast<std::uint8_t>(d.BETALINGSCONDITIE.value()), static_cast<rt::DateNum>(d.VERVALDATUM)};
        }))
      return false;
  }
  if (stop.stop_requested()) return false;
  std::map<ItemKey, Reminded> reminded;
  if (selection->reminders && !read_reminders(date, items, reminded)) return false;
  std::map<int, Condition> conditions;
  std::map<std::string, std::string> signs;
  if (!read_conditions(conditions) || !read_currency_signs(signs)) return false;

  OPENPOSTEN row;
  std::int32_t written = 0;  // the debtor whose rows were written last
  for (const auto& [key, item] : items) {
    // Items are sorted by relation, so a change of key.first starts a new debtor. Looking for a
    // stop only here means that a stop never cuts off a debtor halfway.
    if (key.first != written) {
      if (stop.stop_requested()) return false;
      written = key.first;
    }
    row.clear();
    row.RELATIE = key.first;
    row.FACTUUR = key.second;
    if (const auto r = relations.find(key.first); r != relations.end()) {
      row.NAAM = r->second.name;
      row.ZOEKNAAM = r->second.search_name;
    }
    const Document& first = first_documents[item.first_document];
    row.ID = item.first_document;
    row.DATUM = item.first_date;
    row.STUKNUMMER = first.number;
    row.VALUTA = first.currency;
    if (const auto sign = signs.find(first.currency); sign != signs.end()) row.MUNT = sign->second;
    row.BETALINGSCONDITIE = first.condition;
    // The document's due date holds until a reminder sets a newer one: the last reminder's date
    // replaces it unless that is 0.
    rt::DateNum due = first.due;
    if (const auto m = reminded.find(key); m != reminded.end()) {
      for (int level = 1; level <= 4; ++level) row.DATUMAANMANING[level] = m->second.dates[static_cast<std::size_t>(level - 1)];
      if (m->second.due != 0) due = m->second.due;
    }
    row.VERVALDATUM = due;
    // Dates are day numbers, so a difference is a count of days.
    row.DAGENOUD = static_cast<std::int16_t>(date - item.first_date);
    // An item due on `date` itself is not overdue yet, and one without a due date never is; the
    // field then keeps its cleared value.
    if (due != 0 && due < date) row.DAGENVERVALLEN = static_cast<std::int16_t>(date - due);
    row.DEBET = item.debit;
    row.CREDIT = item.credit;
    row.SALDO = item.balance;
    row.DEBETVV = item.debit_vv;
    row.CREDITVV = item.credit_vv;
    row.SALDOVV = item.balance_vv;
    if (const auto c = conditions.find(first.condition); c != conditions.end() && !c->second.discount.is_zero()) {
      const rt::Decimal share = c->second.discount / rt::Decimal(100);
      row.BETALINGSKORTINGPERCENTAGE = c->second.discount;
      row.BETALINGSKORTINGVERVALDATUM = item.first_date + c->second.days;
      // At 2 percent the share is 0.02, so a balance of 250.00 gives a discount of 5.00. It is
      // taken over what is still open, not over the original invoice amount.
      row.BETALINGSKORTINGSALDO = (item.balance * share).round(2);
      row.BETALINGSKORTINGSALDOVV = (item.balance_vv * share).round(2);
    }
    if (!file.add(row)) return false;
  }
  return true;
}

// Passes the character on as a text of length one, so a digit counts as a relation number here
// too: '5' selects relation 5.
bool collect_open_items(char kind, rt::DateNum date, OpenItemsFile& file, std::stop_token stop) {
  return collect_open_items(std::string_view(&kind, 1), date, file, std::move(stop));
}

// Follows the same rule as account_of, but with at most two fetches instead of loading both
// tables. 0 covers an unknown relation or group and tables that cannot be opened, as well as an
// account that is not set.
std::int32_t relation_account(std::int32_t relation) {
  rt::FileManager& relations = manager_of(Access::RELATIE, REL);
  rt::FileManager& groups = manager_of(Access::GROEP, GRP);
  const rt::OpenGuard use({relations, groups}, use_silent);
  if (!use) return 0;
  auto& rel = static_cast<RELATIE&>(relations.buffer());
  rel.clear();
  rel.NUMMER = relation;
  if (relations.try_fetch(rel.NummerKey) != Status::Ok) return 0;
  if (rel.REKENING.value() != 0) return static_cast<std::int32_t>(rel.REKENING.value());
  auto& grp = static_cast<GROEP&>(groups.buffer());
  const auto group = rel.GROEP.value();
  grp.clear();
  grp.NUMMER = group;
  if (groups.try_fetch(grp.NummerKey) != Status::Ok) return 0;
  return static_cast<std::int32_t>(grp.REKENING.value());
}

// Adds `amount` to all that the relation has open at `date` and compares it with the limit. With a
// limit of 5000 and 4200 open, 800 is still allowed and 900 gives an exposure of 5100. Nullopt
// does not prove that there is room: it also comes back when a table cannot be read or the
// relation is unknown.
std::optional<CreditExcess> credit_excess(std::int32_t relation, const rt::Decimal& amount, rt::DateNum date) {
  rt::Decimal limit(0);
  {
    rt::FileManager& relations = manager_of(Access::RELATIE, REL);
    const rt::OpenGuard use(relations, use_silent);
    if (!use) return std::nullopt;
    auto& rel = static_cast<RELATIE&>(relations.buffer());
    rel.clear();
    rel.NUMMER = relation;
    if (relations.try_fetch(rel.NummerKey) != Status::Ok) return std::nullopt;
    limit = rel.KREDIETLIMIET.value();
  }
  // A limit of 0 means that no limit is kept, so the ledger need not be read.
  if (limit.is_zero()) return std::nullopt;
  Selection selection;
  selection.relation = relation;
  if (const std::int32_t account = relation_account(relation); account != 0) selection.accounts.insert(account);
  std::map<ItemKey, Item> items;
  if (!gather(selection, date, items)) return std::nullopt;
  rt::Decimal exposure = amount;
  // Credit balances count as negative and make room; without an account the exposure is `amount`
  // alone.
  for (const auto& [key, item] : items) exposure += item.balance;
  if (exposure <= limit) return std::nullopt;
  return CreditExcess{limit, exposure};
}

OpenItemsWorker::OpenItemsWorker(std::string kind, rt::DateNum date)
    : name_(Ovlogic::GETTEMPFILENAME(1)), date_(date) {
  // The worker owns a share of the state, so that its end is told even to a window gone. It
  // takes the table's name as its argument and is told its end directly: no process-wide name
  // or flag passes between it and the window.
  rt::start(
      "PROCESSOPENPOSTEN",
      [state = state_, date](std::string& k, std::string& f) {
        {
          // The inner block ends the use of the table before `done` is set, because the destructor
          // may remove it as soon as it sees that flag. The result is not passed on: done() tells
          // that the run has ended, not that it succeeded.
          ovlogic::OpenItemsFile file(f);
          ovlogic::collect_open_items(k, date, file, state->stop.get_token());
        }
        // The flag is set under the mutex that wait() holds while testing it, so the notification
        // cannot fall between its test and its sleep.
        const std::scoped_lock lock(state->mutex);
        state->done = true;
        state->finished.notify_all();
      },
      std::move(kind), name_);
}

// Asks the run to stop and waits for its end. When the wait runs out first, the table is left in
// place.
OpenItemsWorker::~OpenItemsWorker() {
  // The table is never removed while the worker writes it.
  stop();
  if (!wait()) return;
  ovlogic::OpenItemsFile file(name_);
  if (file.usable()) file.remove();
}

// Only a request: the run goes on until collect_open_items or gather next looks at the token.
void OpenItemsWorker::stop() { state_->stop.request_stop(); }

bool OpenItemsWorker::done() const {
  const std::scoped_lock lock(state_->mutex);
  return state_->done;
}

// Returns at once when the run has already ended, and false when `limit` passes first. The
// predicate also covers wake-ups without a notification.
bool OpenItemsWorker::wait(std::chrono::milliseconds limit) const {
  std::unique_lock lock(state_->mutex);
  return state_->finished.wait_for(lock, limit, [this] { return state_->done; });
}

}  // namespace ovlogic

namespace Ovlogic {

// Takes the date as the text of a day number. When it cannot be read, or `kind` is empty, nothing
// is collected, but the code still goes on to the flag below.
void PROCESSOPENPOSTEN(std::string_view kind, std::string_view date, std::string_view file_name) {
  std::int32_t day = 0;
  const auto [end, error] = std::from_chars(date.data(), date.data() + date.size(), day);
  if (error == std::errc() && !kind.empty()) {
    ovlogic::OpenItemsFile file{std::string(file_name)};
    ovlogic::collect_open_items(kind, day, file);
  }
  // The caller waits for this flag, also after a run that could not read the ledger.
  if (const int thread = rt::thread_number(); thread >= 1 && static_cast<std::size_t>(thread) <= ovbase::max_worker_threads)
    GLO::WACHTTHREAD[thread] = 1;
}

// Asks the user for a date, proposing the booking date or, when that is 0, today. Returns 0 when
// the window is not completed, so callers must treat 0 as cancelled.
rt::DateNum GETPEILDATUM() {
  const rt::DateNum booking = GLO::BOEKINGSDATUM.load();
  rt::DateNum date = booking != 0 ? booking : rt::today();
  rt::ui::WindowSpec spec{.caption = "Peildatum", .icon = "Icons\\calendar.ico"};
  spec.controls = {
      rt::ui::row({rt::ui::prompt("Peildatum:"),
                   rt::ui::entry("?LOC:PEILDATUM", rt::ui::bind(date), "@d6-").width(60).tip("Geef hier de peildatum op")}),
      rt::ui::row({rt::ui::button("?OK", "OK").tip("Doorgaan met deze peildatum").default_button(),
                   rt::ui::button("?Annuleren", "Annuleren").tip("Niet doorgaan")}),
  };
  rt::ui::Window w(std::move(spec));
  rt::ui::WindowManager m(w, "GETPEILDATUM");
  m.set_ok_control(w.id_of("?OK"));
  m.set_cancel_control(w.id_of("?Annuleren"));
  if (m.run() != rt::ui::Response::Completed) return 0;
  return date;
}

std::int32_t GETRELATIEREKENING(std::int32_t relation) { return ovlogic::relation_account(relation); }

// Returns 1 after showing a message when the limit is exceeded. 0 lets the caller go on, also
// where credit_excess could not read what it needed.
std::uint8_t CHECKKREDIETRUIMTE(std::int32_t relation, const rt::Decimal& amount, std::uint8_t) {
  const rt::DateNum booking = GLO::BOEKINGSDATUM.load();
  const std::optional<ovlogic::CreditExcess> excess =
      ovlogic::credit_excess(relation, amount, booking != 0 ? booking : rt::today());
  if (!excess) return 0;
  const auto money = [](const rt::Decimal& d) {
    const std::string text = rt::format("@n-14`2", d);
    // Strips the leading blanks of the picture. For a text of blanks only, find_first_not_of gives
    // npos, and min() keeps substr from throwing.
    return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
  };
  rt::message_service()->show({.title = "Kredietlimiet",
                               .text = "De kredietlimiet van deze relatie wordt overschreden.|Kredietlimiet: " +
                                       money(excess->limit) + "|Openstaand met dit bedrag: " + money(excess->exposure),
                               .icon = rt::MessageIcon::Exclamation,
                               .buttons = rt::MessageButtons::Ok});
  return 1;
}

}  // namespace Ovlogic
