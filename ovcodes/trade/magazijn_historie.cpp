// The lines of a warehouse: what they say about deleting it, and the purge that detaches them.
#include <optional>
#include <string>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/trade/magazijn.h"
#include "ovlogic/windows.h"
#include "runtime/core/errors.h"
#include "runtime/core/messages.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/status.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/window.h"

namespace ovcodes {

namespace {

using rt::data::Status;
using Op = rt::Filter::Op;

constexpr int lines_per_page = 256;
constexpr std::int64_t history_status = 9;  // a document that is done

// Whether the document of the key `key` whose first component takes `id` is still open: it
// exists and its status is below the history's.
bool document_open(rt::FileManager& documents, const rt::Key& key, rt::FieldBase& field, std::int64_t id,
                   const rt::FieldBase& status) {
  documents.buffer().clear();
  field.set_int(id);
  return documents.try_fetch(key) == Status::Ok && status.get_int() != history_status;
}

// An unbooked line whose document is still open: its warehouse is still to move stock.
bool of_open_document(const rt::Record& line) {
  auto value = [&line](const rt::FieldBase& f) { return line.field(f.number()).get_int(); };
  if (const std::int64_t order = value(REG.VERKOOPORDER); order != 0)
    if (document_open(*Access::VERKOOPORDER, VKO.NummerKey, VKO.NUMMER, order, VKO.STATUS)) return true;
  if (const std::int64_t invoice = value(REG.VERKOOPFACTUUR); invoice != 0)
    if (document_open(*Access::VERKOOPFACTUUR, VKF.IDkey, VKF.ID, invoice, VKF.STATUS)) return true;
  if (const std::int64_t purchase = value(REG.INKOOPID); purchase != 0)
    if (document_open(*Access::INKOOPORDER, IKO.IDkey, IKO.ID, purchase, IKO.STATUS)) return true;
  if (const std::int64_t repair = value(REG.REPARATIE); repair != 0)
    if (document_open(*Access::REPARATIE, REP.NummerKey, REP.NUMMER, repair, REP.STATUS)) return true;
  return false;
}

// What the lines say, taken one by one in the warehouse key's order (article by article):
// the booked lines of each article must balance to 0, and an unbooked line must not belong to
// a document still open. The stock of the first article whose lines do not balance decides.
class LineTally {
public:
  explicit LineTally(WarehouseLines& out) : out_(out) {}

  // False once the lines say the warehouse stays. Unbooked lines are asked about their
  // documents only with `documents` (whose tables are open then).
  bool take(const rt::Record& line, bool documents) {
    auto value = [&line](const rt::FieldBase& f) { return line.field(f.number()).get_int(); };
    out_.any = true;
    if (value(REG.MAGAZIJNDATUM) == 0) {
      if (documents && of_open_document(line)) out_.open_documents = true;
      return !out_.open_documents;
    }
    out_.history = true;
    const std::string_view code = line.field(REG.ARTIKEL.number()).get_text();
    if (code != article_) {
      if (total_ != 0) {
        out_.stock = true;
        return false;
      }
      article_.assign(code);
    }
    const std::int64_t delivered = value(REG.GELEVERD);
    const bool outgoing = value(REG.VERKOOPORDER) != 0 || value(REG.REPARATIE) != 0;
    total_ = outgoing ? total_ - delivered : total_ + delivered;
    return true;
  }

  // After the last line: the last article's stock.
  void finish() { out_.stock = out_.stock || total_ != 0; }

private:
  WarehouseLines& out_;
  std::string article_;
  std::int64_t total_ = 0;  // hundredths, as the quantities are stored
};

// The booked lines, article by article, until the first article with stock.
Status read_stock(std::uint8_t warehouse, WarehouseLines& out) {
  rt::View lines(*Access::REGEL);
  lines.order(&REG.MagazijnKey);
  lines.filter(rt::Filter::where(REG.MAGAZIJN, Op::Eq, warehouse));
  if (const Status st = lines.open(); st != Status::Ok) return st;
  LineTally tally(out);
  Status st = lines.first(lines_per_page);
  while (st == Status::Ok && lines.size() > 0) {
    for (int i = 0; i < lines.size(); ++i)
      if (!tally.take(lines.row(i), false)) {
        lines.close();
        return Status::Ok;
      }
    if (lines.size() < lines_per_page) break;
    st = lines.after(lines.position(lines.size() - 1), lines_per_page);
  }
  lines.close();
  if (st != Status::Ok) return st;
  tally.finish();
  return Status::Ok;
}

Status read_open_documents(std::uint8_t warehouse, WarehouseLines& out) {
  const rt::OpenGuard documents({Access::VERKOOPORDER, Access::VERKOOPFACTUUR, Access::INKOOPORDER, Access::REPARATIE},
                                {.report = false, .keep_position = true});
  if (!documents) return Status::StoreError;
  rt::View lines(*Access::REGEL);
  lines.order(&REG.MagazijnKey);
  lines.filter(rt::Filter::all({rt::Filter::where(REG.MAGAZIJN, Op::Eq, warehouse),
                                rt::Filter::where(REG.MAGAZIJNDATUM, Op::Eq, 0)}));
  if (const Status st = lines.open(); st != Status::Ok) return st;
  Status st = lines.first(lines_per_page);
  while (st == Status::Ok && lines.size() > 0 && !out.open_documents) {
    for (int i = 0; i < lines.size() && !out.open_documents; ++i) out.open_documents = of_open_document(lines.row(i));
    if (lines.size() < lines_per_page) break;
    st = lines.after(lines.position(lines.size() - 1), lines_per_page);
  }
  lines.close();
  return st;
}

// Every line of the warehouse, booked or not, written with the warehouse cleared. Each line
// leaves the warehouse's part of the key as it is written; the view goes on after the last
// line of the page by its values, so none is visited twice.
// With a tally, each line is first taken by it, and the run stops where the lines say the
// warehouse stays.
class ClearProcess final : public rt::ui::ProcessManager {
public:
  using ProcessManager::ProcessManager;

  std::optional<Status> failed;
  LineTally* tally = nullptr;
  bool refused = false;

  rt::ui::Next take_record() override {
    if (tally && !tally->take(Access::REGEL->buffer(), true)) {
      refused = true;
      return rt::ui::Next::Close;
    }
    REG.MAGAZIJN = 0;
    if (const Status st = Access::REGEL->write_change(); st != Status::Ok) {
      failed = st;
      return rt::ui::Next::Close;
    }
    return rt::ui::Next::Default;
  }
};

}  // namespace

bool read_warehouse_lines(std::uint8_t warehouse, WarehouseLines& out) {
  out = {};
  const rt::OpenGuard open(Access::REGEL, {.keep_position = true});
  if (!open) return false;
  Status st = read_stock(warehouse, out);
  if (st == Status::Ok && out.any) st = read_open_documents(warehouse, out);
  if (st != Status::Ok) {
    Access::REGEL->report(rt::FileManager::Operation::Read, st);
    return false;
  }
  return true;
}

PurgeOutcome clear_warehouse_history(std::uint8_t warehouse, WarehouseLines* check) {
  const rt::OpenGuard open(Access::REGEL);
  if (!open) return {Purge::Failed, "het bestand van de regels kan niet worden geopend"};
  std::optional<rt::OpenGuard> documents;
  if (check) {
    *check = {};
    documents.emplace(std::initializer_list<rt::OpenGuard::Table>{Access::VERKOOPORDER, Access::VERKOOPFACTUUR,
                                                              Access::INKOOPORDER, Access::REPARATIE},
                      rt::OpenGuard::Options{.report = false, .keep_position = true});
    if (!*documents) return {Purge::Failed, "de bestanden van de documenten kunnen niet worden geopend"};
  }
  rt::ui::Window w(rt::ui::progress_window_spec("Magazijn historie wissen", "Wissen annuleren"));
  rt::View lines(*Access::REGEL);
  lines.order(&REG.MagazijnKey);
  lines.filter(rt::Filter::where(REG.MAGAZIJN, Op::Eq, warehouse));
  ClearProcess process(w, "ProcessClearMagazijnHistorie", lines, *Access::REGEL);
  std::optional<LineTally> tally;
  if (check) process.tally = &tally.emplace(*check);
  process.set_progress_key(REG.MagazijnKey);
  // Ticks of a hundredth: the window still answers at once, and the run is not idle for the
  // fifth of every tick that the usual tenth leaves the user.
  process.set_timer(1);
  process.run();
  if (process.failed) return {Purge::Failed, std::string(rt::data::status_text(*process.failed))};
  if (process.refused) return {Purge::Refused, {}};
  if (tally && process.outcome() == rt::ui::ProcessManager::Outcome::Completed) {
    tally->finish();
    if (check->stock) return {Purge::Refused, {}};
  }
  switch (process.outcome()) {
    case rt::ui::ProcessManager::Outcome::Completed:
    case rt::ui::ProcessManager::Outcome::NoRecords:
      return {};
    case rt::ui::ProcessManager::Outcome::Failed:
      return {Purge::Failed, "de regels konden niet worden gelezen"};
    default:
      return {Purge::Cancelled, {}};
  }
}

}  // namespace ovcodes

void ProcessClearMagazijnHistorie(std::uint8_t warehouse) {
  using rt::data::Status;
  ovlogic::take_request();
  if (rt::Transaction::active_on_thread()) {
    // The caller's transaction keeps or drops the work; the caller tells the user.
    const ovcodes::PurgeOutcome outcome = ovcodes::clear_warehouse_history(warehouse);
    ovlogic::set_response(outcome.purge == ovcodes::Purge::Done ? rt::ui::Response::Completed
                                                                : rt::ui::Response::Cancelled);
    return;
  }
  const rt::OpenGuard open(Access::REGEL);
  if (!open) {
    ovlogic::set_response(rt::ui::Response::Cancelled);
    return;
  }
  rt::Transaction tx({Access::REGEL});
  if (tx.status() != Status::Ok) {
    rt::FileManager& failed = tx.failed_table() != nullptr ? *tx.failed_table() : *Access::REGEL;
    failed.report_message(27, tx.status(), tx.error_text());
    ovlogic::set_response(rt::ui::Response::Cancelled);
    return;
  }
  ovcodes::PurgeOutcome outcome = ovcodes::clear_warehouse_history(warehouse);
  if (outcome.purge == ovcodes::Purge::Done) {
    if (const Status st = tx.commit(); st != Status::Ok) outcome = {ovcodes::Purge::Failed, tx.error_text()};
  } else {
    tx.rollback();
  }
  if (outcome.purge == ovcodes::Purge::Failed) {
    rt::ErrorObject& errors = Access::REGEL->errors();
    errors.set_file("Process:View");
    errors.set_error(0, outcome.error);
    errors.throw_message(31);
  }
  ovlogic::set_response(outcome.purge == ovcodes::Purge::Done ? rt::ui::Response::Completed
                                                              : rt::ui::Response::Cancelled);
}
