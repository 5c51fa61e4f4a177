#include "ovlogic/open_items.h"

#include <charconv>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/adopted.h"
#include "ovlogic/table_access.h"
#include "runtime/core/decimal.h"
#include "runtime/data/driver.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/stores.h"
#include "runtime/data/view.h"

namespace ovlogic {

namespace {

using rt::data::Status;

template <class Table>
rt::FileManager& manager_of(rt::FileManager* thread_manager, Table& buffer) {
  if (thread_manager != nullptr) return *thread_manager;
  thread_local rt::FileManager own(buffer);
  if (rt::ErrorObject* errors = adopted_errors()) own.set_errors(*errors);
  return own;
}

// Lines read per statement.
constexpr int page_rows = 2048;

// Reads every row of `view` (its order, range and filter set) page by page.
template <class Table, class Take>
bool each_row(rt::View& view, Take take) {
  Status st = view.first(page_rows);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) take(static_cast<const Table&>(view.row(i)));
    if (view.size() < page_rows) return true;
    st = view.after(view.position(view.size() - 1), page_rows);
  }
  return st == Status::NoRecord || st == Status::RecordNotAvailable;
}

// The ledger accounts of the relation groups of `kind`.
bool control_accounts(char kind, std::set<std::int32_t>& accounts) {
  rt::FileManager& file = manager_of(Access::GROEP, GRP);
  const rt::OpenGuard use(file, use_silent);
  if (!use) return false;
  rt::View view(file);
  return each_row<GROEP>(view, [&](const GROEP& g) {
    if (g.SOORT.str() == std::string(1, kind) && g.REKENING.value() != 0)
      accounts.insert(static_cast<std::int32_t>(g.REKENING.value()));
  });
}

struct Item {
  rt::Decimal debit{0}, credit{0}, balance{0};
  rt::Decimal debit_vv{0}, credit_vv{0}, balance_vv{0};
  // The first line: its date and document, where the item's currency and dates come from.
  rt::DateNum first_date = 0;
  std::int32_t first_document = 0;
};
using ItemKey = std::pair<std::int32_t, std::int32_t>;  // relation, invoice

bool gather(const std::set<std::int32_t>& accounts, rt::DateNum date, std::map<ItemKey, Item>& items) {
  rt::FileManager& file = manager_of(Access::GROOTBOEKJOURNAAL, GBJ);
  const rt::OpenGuard use(file, use_silent);
  if (!use) return false;
  auto& gbj = static_cast<GROOTBOEKJOURNAAL&>(file.buffer());
  const auto year = static_cast<std::int16_t>(rt::year_of(date));
  for (const std::int32_t account : accounts) {
    rt::View view(file);
    view.order(&gbj.BoekjaarRekeningKey);
    gbj.clear();
    gbj.BOEKJAAR = year;
    gbj.REKENING = account;
    view.range(2);
    const bool read = each_row<GROOTBOEKJOURNAAL>(view, [&](const GROOTBOEKJOURNAAL& line) {
      const auto relation = static_cast<std::int32_t>(line.RELATIE.value());
      const rt::DateNum day = line.DATUM;
      if (relation == 0 || day > date) return;
      Item& item = items[{relation, static_cast<std::int32_t>(line.FACTUUR.value())}];
      const rt::Decimal amount = line.BEDRAG.value();
      const rt::Decimal amount_vv = line.BEDRAGVV.value();
      (amount < rt::Decimal(0) ? item.credit : item.debit) += amount;
      (amount_vv < rt::Decimal(0) ? item.credit_vv : item.debit_vv) += amount_vv;
      item.balance += amount;
      item.balance_vv += amount_vv;
      const auto document = static_cast<std::int32_t>(line.ID.value());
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

bool OpenItemsFile::each(const std::function<void(const OPENPOSTEN&)>& take) {
  if (!table_) return false;
  rt::data::Page page;
  rt::data::ReadSpec spec;
  spec.limit = page_rows;
  OPENPOSTEN from;
  while (true) {
    const Status st = table_->read(spec, page);
    if (st == Status::NoRecord || st == Status::RecordNotAvailable) return true;
    if (st != Status::Ok) return false;
    for (int i = 0; i < page.count; ++i) take(static_cast<const OPENPOSTEN&>(*page.rows[static_cast<std::size_t>(i)]));
    if (page.count < page_rows) return true;
    from.copy_from(*page.rows[static_cast<std::size_t>(page.count - 1)]);
    spec.from = &from;
    spec.from_row = page.ids[static_cast<std::size_t>(page.count - 1)];
    spec.inclusive = false;
  }
}

void OpenItemsFile::remove() {
  table_.reset();
  if (const std::shared_ptr<rt::data::Store> server = rt::data::store(OPENPOSTEN::definition().info.storage))
    server->connection().remove(OPENPOSTEN::definition(), name_);
}

bool collect_open_items(char kind, rt::DateNum date, OpenItemsFile& file) {
  if (!file.usable()) return false;
  std::set<std::int32_t> accounts;
  if (!control_accounts(kind, accounts)) return false;
  std::map<ItemKey, Item> items;
  if (!gather(accounts, date, items)) return false;

  // The documents of the year and the relations, each read once in pages, rather than
  // fetched per item: on a data server every fetch is a round trip.
  struct Document {
    std::int32_t number = 0;
    std::string currency;
    std::uint8_t condition = 0;
    rt::DateNum due = 0;
  };
  std::map<std::int32_t, Document> first_documents;
  std::map<std::int32_t, std::pair<std::string, std::string>> names;
  for (const auto& [key, item] : items) {
    if (item.balance == rt::Decimal(0)) continue;
    first_documents[item.first_document];
    names[key.first];
  }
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
  {
    rt::FileManager& relations = manager_of(Access::RELATIE, REL);
    const rt::OpenGuard use(relations, use_silent);
    if (!use) return false;
    auto& rel = static_cast<RELATIE&>(relations.buffer());
    rt::View view(relations);
    view.order(&rel.NummerKey);
    if (!each_row<RELATIE>(view, [&](const RELATIE& r) {
          const auto it = names.find(static_cast<std::int32_t>(r.NUMMER.value()));
          if (it != names.end()) it->second = {r.NAAM.str(), r.ZOEKNAAM.str()};
        }))
      return false;
  }
  OPENPOSTEN row;
  for (const auto& [key, item] : items) {
    if (item.balance == rt::Decimal(0)) continue;
    row.clear();
    row.RELATIE = key.first;
    row.FACTUUR = key.second;
    const auto& [name, search_name] = names[key.first];
    row.NAAM = name;
    row.ZOEKNAAM = search_name;
    const Document& first = first_documents[item.first_document];
    row.ID = item.first_document;
    row.DATUM = item.first_date;
    row.STUKNUMMER = first.number;
    row.VALUTA = first.currency;
    row.BETALINGSCONDITIE = first.condition;
    row.VERVALDATUM = first.due;
    row.DAGENOUD = static_cast<std::int16_t>(date - item.first_date);
    if (row.VERVALDATUM.value() != 0 && row.VERVALDATUM.value() < date)
      row.DAGENVERVALLEN = static_cast<std::int16_t>(date - row.VERVALDATUM.value());
    row.DEBET = item.debit;
    row.CREDIT = item.credit;
    row.SALDO = item.balance;
    row.DEBETVV = item.debit_vv;
    row.CREDITVV = item.credit_vv;
    row.SALDOVV = item.balance_vv;
    if (!file.add(row)) return false;
  }
  return true;
}

}  // namespace ovlogic

namespace Ovlogic {

void PROCESSOPENPOSTEN(std::string_view kind, std::string_view date, std::string_view file_name) {
  std::int32_t day = 0;
  const auto [end, error] = std::from_chars(date.data(), date.data() + date.size(), day);
  if (error != std::errc() || kind.empty()) return;
  ovlogic::OpenItemsFile file{std::string(file_name)};
  ovlogic::collect_open_items(kind.front(), day, file);
}

}  // namespace Ovlogic
