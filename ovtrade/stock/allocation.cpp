/*
 * Gathers open back-order lines into a work table and then divides one warehouse's stock over them
 * in a chosen priority. The search reads the joined lines page by page into memory and writes them
 * in one transaction. The allocation reads that table back, sorts the rows, lets each line draw on
 * a running remainder per article and replaces the table's contents in the sorted order. Both
 * steps reach the table by putting its name in BST::OPENPOSTEN before they open it, and the
 * allocation needs the rows that the search left there.
 */
#include "ovtrade/stock/allocation.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "ovlogic/work_files.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"

namespace ovtrade::stock {

// Named, not anonymous: the library is built in batches of files.
namespace allocation_parts {

using rt::Decimal;
using rt::data::Status;
using Op = rt::data::Condition::Op;

// The messages that reach the user through a refused outcome; one text serves several failures of
// the same kind.
constexpr const char* no_transaction = "Er kan geen transactieframe worden opgebouwd.";
constexpr const char* no_lines = "De backorderregels kunnen niet worden gelezen.";
constexpr const char* no_work_file = "Het werkbestand van de toewijzing kan niet worden geopend.";
constexpr const char* not_written = "De toewijzing kan niet worden vastgelegd.";

// Rows read per statement.
constexpr int page_rows = 2048;

// A transaction waits at most this long for another writer.
constexpr std::chrono::seconds wait{1};

// The view's tables after the lines (0).
constexpr int table_order = 1, table_relation = 2;

// A setting that is blank or not a number gives 0, which gather_lines takes as no one-time debtor
// at all.
std::int32_t one_time_debtor() {
  const std::optional<Decimal> n = Decimal::parse(rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "Eenmaligedebiteur")));
  return n ? static_cast<std::int32_t>(n->to_int()) : 0;
}

// One row of the work table, as the allocation reads and writes it.
struct WorkRow {
  // `place` settles ties between lines of one order. `free` and `tag` stay 0 until the allocation
  // fills them, and dates are plain day numbers with 0 for none.
  std::int32_t relation = 0, order = 0, place = 0, date = 0, due = 0;
  std::string name, article;
  Decimal quantity{0}, free{0};
  std::uint8_t tag = 0;
};

// Has to mirror put_row: a column that one of them leaves out is lost when the allocation writes
// the table again.
WorkRow row_of(const OPENPOSTEN& o) {
  return {.relation = static_cast<std::int32_t>(o.RELATIE.value()),
          .order = static_cast<std::int32_t>(o.STUKNUMMER.value()),
          .place = static_cast<std::int32_t>(o.ID.value()),
          .date = static_cast<std::int32_t>(o.DATUM.value()),
          .due = static_cast<std::int32_t>(o.VERVALDATUM.value()),
          .name = o.NAAM.str(),
          .article = rt::rtrimmed(o.ARTIKEL),
          .quantity = o.DEBET.value(),
          .free = o.CREDIT.value(),
          .tag = static_cast<std::uint8_t>(o.TAG.value())};
}

// Clearing first keeps values of an earlier row out of the columns that are not set here.
void put_row(const WorkRow& r) {
  OPP.clear();
  OPP.RELATIE = r.relation;
  OPP.STUKNUMMER = r.order;
  OPP.ID = r.place;
  OPP.DATUM = r.date;
  OPP.VERVALDATUM = r.due;
  OPP.NAAM = r.name;
  OPP.ARTIKEL = r.article;
  OPP.DEBET = r.quantity;
  OPP.CREDIT = r.free;
  OPP.TAG = r.tag;
}

std::int64_t last_order_number(rt::FileManager& orders) {
  // The key runs from the highest number down.
  orders.set(&VKO.NummerKey);
  // Without any order the total is 0; the figure serves the progress display and has no part in
  // the selection.
  return orders.try_next() == Status::Ok ? VKO.NUMMER.value() : 0;
}

// A one-time debtor is many customers under one number: its lines are told apart by the
// name of the order's delivery address behind the relation's own.
std::string passer_by_name(const RELATIE& relation, std::int32_t customer, std::int32_t address) {
  std::string name = rt::rtrimmed(relation.NAAM);
  rt::FileManager* addresses = Access::AFLEVERADRES;
  // Without access to the addresses the line keeps the relation's plain name; an address that is
  // not found gives empty brackets, as in "Balie ()".
  if (addresses == nullptr) return name;
  const rt::OpenGuard use(*addresses, ovlogic::use_silent);
  if (!use) return name;
  AFL.clear();
  AFL.RELATIE = customer;
  AFL.NUMMER = address;
  const std::string delivered_to = addresses->try_fetch(AFL.RelatieKey) == Status::Ok ? rt::rtrimmed(AFL.NAAM) : "";
  return name + " (" + delivered_to + ")";
}

// The rows as they go into the work table, the line's place in order and line order kept.
bool gather_lines(const BackOrderSearch& search, std::vector<WorkRow>& rows) {
  // False means that the lines could not be read. A stop by the user answers true, with the rows
  // found so far in `rows`.
  rt::FileManager* lines = Access::REGEL;
  rt::FileManager* orders = Access::VERKOOPORDER;
  rt::FileManager* relations = Access::RELATIE;
  if (lines == nullptr || orders == nullptr || relations == nullptr) return false;
  const rt::OpenGuard use({lines, orders, relations}, ovlogic::use_silent);
  if (!use) return false;
  const std::int32_t passer_by = one_time_debtor();
  rt::View view(*lines);
  view.join(*orders, VKO.NummerKey, {"VERKOOPORDER"}, true);
  view.join(*relations, REL.NummerKey, {"RELATIE"}, false, table_order);
  view.order(&REG.OrderKey);
  view.filter(0, "VERKOOPORDER", Op::Gt, std::int64_t{0});
  view.filter(0, "MAGAZIJN", Op::Eq, std::int64_t{search.warehouse});
  view.filter(0, "VERKOOPPAKBON", Op::Eq, std::int64_t{0});
  // Not equal to 0, so negative back-order quantities come along as well; allocate_stock has its
  // own rule for them.
  view.filter(0, "BACKORDER", Op::Ne, std::int64_t{0});
  view.filter(table_order, "STATUS", Op::Ge, std::int64_t{4});
  view.filter(table_order, "STATUS", Op::Le, std::int64_t{5});
  // The lines come in order number: how far the numbers have come is the measure of progress.
  const std::int64_t last_order = search.progress ? last_order_number(*orders) : 0;
  // Counts the lines that are kept, not those that are read: a line left out for a delivery stop
  // leaves no gap.
  std::int32_t place = 0;
  Status st = view.first(page_rows);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& line = static_cast<const REGEL&>(view.row(i));
      // Asked before the line is looked at, so a stop leaves the current line out.
      if (search.progress && !search.progress(line.VERKOOPORDER.value(), last_order)) return true;
      const auto& order = static_cast<const VERKOOPORDER&>(view.joined(table_order, i));
      const auto& relation = static_cast<const RELATIE&>(view.joined(table_relation, i));
      const auto customer = static_cast<std::int32_t>(order.RELATIE.value());
      if (search.leave_out_stopped && relation.LEVERINGSSTOP.value() != 0) continue;
      rows.push_back({.relation = customer,
                      .order = static_cast<std::int32_t>(order.NUMMER.value()),
                      .place = ++place,
                      .date = static_cast<std::int32_t>(order.DATUM.get_int()),
                      .due = static_cast<std::int32_t>(order.LEVERDATUM.get_int()),
                      .name = passer_by != 0 && customer == passer_by
                                  ? passer_by_name(relation, customer, static_cast<std::int32_t>(order.AFLEVERADRES.value()))
                                  : relation.NAAM.str(),
                      .article = rt::rtrimmed(line.ARTIKEL),
                      .quantity = line.BACKORDER.value()});
    }
    // A page that is not full is the last one. With exactly 2048 lines a second page is asked for,
    // and its "no record" status ends the loop.
    if (view.size() < page_rows) return true;
    st = view.after(view.position(view.size() - 1), page_rows);
  }
  // Running out of rows is the normal end; another status is a failed read.
  return st == Status::NoRecord || st == Status::RecordNotAvailable;
}

// The stock of each article in the warehouse, read once per article.
class ArticleStock {
public:
  explicit ArticleStock(std::uint8_t warehouse) : warehouse_(warehouse) {}

  // Nullopt when the index could not be read.
  std::optional<Decimal*> remaining(const std::string& article) {
    // The remainder has to come from the map once an article is known: reading the index again
    // would give back what earlier lines have taken.
    const auto found = remaining_.find(article);
    if (found != remaining_.end()) return &found->second;
    rt::FileManager& stock = *Access::VOORRAAD;
    VRD.clear();
    VRD.ARTIKEL = article;
    VRD.MAGAZIJN = warehouse_;
    const Status st = stock.try_fetch(VRD.ArtikelKey);
    // No row in the index is a stock of 0; another failure must not pass for an empty stock.
    if (st != Status::Ok && st != Status::NoRecord && st != Status::RecordNotAvailable) return std::nullopt;
    // The caller lowers the figure through this pointer. A std::map keeps its elements in place,
    // so the pointer holds when other articles are added.
    return &remaining_.emplace(article, st == Status::Ok ? VRD.AANTAL.value() : Decimal(0)).first->second;
  }

private:
  std::uint8_t warehouse_;
  std::map<std::string, Decimal> remaining_;
};

// The order of a priority; ties by order, then line.
bool before(char priority, const WorkRow& a, const WorkRow& b) {
  if (priority == oldest_first) return std::tie(a.order, a.place) < std::tie(b.order, b.place);
  if (priority == newest_first) return std::tie(b.order, a.place) < std::tie(a.order, b.place);
  return std::tie(a.due, a.order, a.place) < std::tie(b.due, b.order, b.place);
}

// The work table's rows inside the caller's transaction, each with where it was read.
bool read_work_rows(rt::FileManager& work, std::vector<WorkRow>& rows, std::vector<rt::RecordPosition>& at) {
  // `at` runs parallel to `rows` only until the caller sorts the rows; after that it serves as the
  // list of records to delete.
  rt::View view(work);
  Status st = view.first(page_rows);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) {
      rows.push_back(row_of(static_cast<const OPENPOSTEN&>(view.row(i))));
      at.push_back(view.position(i));
    }
    if (view.size() < page_rows) return true;
    st = view.after(view.position(view.size() - 1), page_rows);
  }
  return st == Status::NoRecord || st == Status::RecordNotAvailable;
}

bool insert_rows(rt::FileManager& work, const std::vector<WorkRow>& rows) {
  for (const WorkRow& row : rows) {
    put_row(row);
    // Stops at the first row that fails; the caller rolls back those already inserted.
    if (work.try_insert() != Status::Ok) return false;
  }
  return true;
}

}  // namespace allocation_parts

std::string priority_text(char priority) {
  if (priority == oldest_first) return "FIFO";
  if (priority == newest_first) return "LIFO";
  return "Leverdatum";
}

AllocationFile::AllocationFile() : file_(Ovlogic::GETTEMPFILENAME(1)) {}


// Removing the table here covers each early return of a caller that holds the object in its scope.
AllocationFile::~AllocationFile() { file_.remove(); }

ovlogic::Outcome<std::size_t> search_back_orders(std::string_view work_file, const BackOrderSearch& search) {
  using namespace allocation_parts;
  std::vector<WorkRow> rows;
  // The lines are read before the transaction starts, so it is open just for the inserts.
  if (!gather_lines(search, rows)) return ovlogic::Outcome<std::size_t>::refused(no_lines);
  BST::OPENPOSTEN = std::string(work_file);
  rt::FileManager* work = Access::OPENPOSTEN;
  if (work == nullptr) return ovlogic::Outcome<std::size_t>::refused(no_work_file);
  const rt::OpenGuard use(*work, ovlogic::use_silent);
  if (!use) return ovlogic::Outcome<std::size_t>::refused(no_work_file);
  rt::Transaction tx({work}, wait);
  if (tx.status() != Status::Ok) return ovlogic::Outcome<std::size_t>::refused(no_transaction);
  if (!insert_rows(*work, rows)) {
    tx.rollback();
    return ovlogic::Outcome<std::size_t>::refused("De backorderregels kunnen niet worden vastgelegd.");
  }
  if (tx.commit() != Status::Ok) return ovlogic::Outcome<std::size_t>::refused("De backorderregels kunnen niet worden vastgelegd.");
  return ovlogic::Outcome<std::size_t>::ok(rows.size());
}

ovlogic::Outcome<std::size_t> allocate_stock(std::string_view work_file, std::uint8_t warehouse, char priority,
                                             const StepProgress& progress) {
  using namespace allocation_parts;
  BST::OPENPOSTEN = std::string(work_file);
  rt::FileManager* work = Access::OPENPOSTEN;
  rt::FileManager* stock = Access::VOORRAAD;
  if (work == nullptr || stock == nullptr) return ovlogic::Outcome<std::size_t>::refused(no_work_file);
  const rt::OpenGuard use_stock(*stock, ovlogic::use_silent);
  const rt::OpenGuard use(*work, ovlogic::use_silent);
  if (!use || !use_stock) return ovlogic::Outcome<std::size_t>::refused(no_work_file);
  rt::Transaction tx({work}, wait);
  if (tx.status() != Status::Ok) return ovlogic::Outcome<std::size_t>::refused(no_transaction);
  // For failures between the start of the transaction and its commit: the table gets its old rows
  // back before the message goes out.
  const auto fail = [&tx](std::string text) {
    tx.rollback();
    return ovlogic::Outcome<std::size_t>::refused(std::move(text));
  };

  std::vector<WorkRow> rows;
  std::vector<rt::RecordPosition> at;
  if (!read_work_rows(*work, rows, at)) return fail(no_work_file);
  // Order and place together tell the rows of a search apart, so the outcome does not hang on the
  // order in which the table was read.
  std::stable_sort(rows.begin(), rows.end(),
                   [priority](const WorkRow& a, const WorkRow& b) { return before(priority, a, b); });

  ArticleStock stocks(warehouse);
  std::size_t allocated = 0;
  std::int64_t done = 0;
  bool stopped = false;
  for (WorkRow& row : rows) {
    // Marks of an earlier allocation are wiped, also on the rows after a stop, which is why the
    // loop runs on instead of breaking off.
    row.free = Decimal(0);
    row.tag = 0;
    if (stopped || (progress && !progress(done++, static_cast<std::int64_t>(rows.size())))) {
      stopped = true;
      continue;
    }
    const std::optional<Decimal*> remaining = stocks.remaining(row.article);
    if (!remaining) return fail("De voorraad van artikel " + row.article + " kan niet worden gelezen.");
    const Decimal quantity = row.quantity;
    // With 10 in stock, lines of 6, 5 and 4 go as follows: 6 fits and leaves 4, 5 does not fit and
    // changes nothing, 4 fits and leaves 0. The first line shows 10 as free, the last one 4, and
    // two lines are allocated.
    if (**remaining < quantity) continue;
    // A line takes the stock still free before it; one that found none free (a negative
    // quantity on an empty stock) keeps no mark, as it moved no stock of its own.
    if (!(**remaining).is_zero()) {
      row.free = **remaining;
      row.tag = 1;
      ++allocated;
    }
    **remaining -= quantity;
  }

  // The rows again in the order of the priority, so that a reader in row order sees them so.
  for (const rt::RecordPosition& p : at)
    if (work->try_take(p) != Status::Ok || work->try_delete_record() != Status::Ok) return fail(not_written);
  // The old rows are gone by now, so inserting in sorted order gives the table its new row order;
  // a failure brings the old rows back through the rollback.
  if (!insert_rows(*work, rows)) return fail(not_written);
  if (tx.commit() != Status::Ok) return ovlogic::Outcome<std::size_t>::refused(not_written);
  return ovlogic::Outcome<std::size_t>::ok(allocated);
}

}  // namespace ovtrade::stock
