#include "ovledger/statements/journal_exchange.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovledger/statements/journal_exchange_file.h"
#include "ovlogic/ledger.h"
#include "ovlogic/temporary_text_file.h"
#include "ovlogic/windows.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/plain_drivers.h"
#include "runtime/data/stores.h"
#include "runtime/data/view.h"
#include "runtime/ui/process_manager.h"

namespace {

namespace fs = std::filesystem;
namespace ex = ovledger::statements::exchange;
using rt::data::Status;

void tell_error(std::string text) {
  ovlogic::tell({.title = "Fout", .text = std::move(text), .icon = rt::MessageIcon::Stop});
}

// The thread's EXPORT under a temporary name beside the target, one line a record.
class ExchangeFile {
public:
  explicit ExchangeFile(fs::path target) : file_(*Access::EXPORT, std::move(target)) {}
  bool open() { return !Access::EXPORT->opened() && file_.open() == Status::Ok; }
  bool add(std::string line) {
    EXP.clear();
    EXP.DATARECORD = std::move(line);
    return file_.insert() == Status::Ok;
  }
  bool keep() { return file_.keep(); }

private:
  ovlogic::TemporaryTextFile file_;
};

ex::Entry entry_of(const DAGBOEKJOURNAAL& d, const std::string& kind) {
  ex::Entry e;
  e.journal = d.DAGBOEK.value();
  e.journal_kind = kind;
  e.document = d.STUKNUMMER.value();
  e.period = d.PERIODE.value();
  e.date = static_cast<rt::DateNum>(d.DATUM);
  e.due_date = static_cast<rt::DateNum>(d.VERVALDATUM);
  e.account = d.REKENING.value();
  e.relation = d.RELATIE.value();
  e.invoice = d.FACTUUR.value();
  e.currency = rt::stripped(std::string(d.VALUTA.str()));
  e.rate = d.KOERS.value();
  e.description = rt::stripped(std::string(d.OMSCHRIJVING.str()));
  e.input_check = d.INVOERCONTROLE.value();
  e.opening_balance = d.BEGINSALDO.value();
  e.closing_balance = d.EINDSALDO.value();
  e.order_kind = rt::stripped(std::string(d.OPDRACHT.str()));
  e.order_batch = d.OPDRACHTBATCH.value();
  e.status = d.STATUS.value();
  e.id = d.ID.value();
  return e;
}

ex::Line line_of(const GROOTBOEKJOURNAAL& g) {
  ex::Line l;
  l.number = g.REGEL.value();
  l.period = g.PERIODE.value();
  l.date = static_cast<rt::DateNum>(g.DATUM);
  l.account = g.REKENING.value();
  l.relation = g.RELATIE.value();
  l.description = rt::stripped(std::string(g.OMSCHRIJVING.str()));
  l.amount = g.BEDRAG.value();
  l.foreign_amount = g.BEDRAGVV.value();
  l.vat_code = g.BTWCODE.value();
  l.vat_amount = g.BTWBEDRAG.value();
  l.vat_inclusive = g.BTWINCLUSIEF.value();
  l.invoice = g.FACTUUR.value();
  l.cost_centre = g.KOSTENPLAATS.value();
  l.entry_id = g.ID.value();
  l.original_invoice = g.ORGFACTUUR.value();
  return l;
}

constexpr int page = 1024;

// The entries of the journal and year in document order, their period in range.
bool read_entries(std::int16_t year, std::uint8_t journal, std::uint8_t from, std::uint8_t to,
                  std::vector<ex::Entry>& out, const std::string& kind) {
  rt::FileManager& f = *Access::DAGBOEKJOURNAAL;
  const rt::OpenGuard use(f, {.report = false, .keep_position = true});
  if (!use) return false;
  const std::unique_ptr<rt::Record> keep = DBJ.clone();
  rt::View v(f);
  v.order(&DBJ.BoekjaarKey);
  DBJ.clear();
  DBJ.BOEKJAAR = year;
  DBJ.DAGBOEK = journal;
  v.range(2);
  Status st = v.first(page);
  while (st == Status::Ok) {
    for (int i = 0; i < v.size(); ++i) {
      const auto& row = static_cast<const DAGBOEKJOURNAAL&>(v.row(i));
      const int period = row.PERIODE.value();
      if (period >= from && period <= to) out.push_back(entry_of(row, kind));
    }
    if (v.size() < page) break;
    st = v.after(v.position(v.size() - 1), page);
  }
  DBJ.copy_from(*keep);
  return st == Status::Ok || st == Status::NoRecord || st == Status::RecordNotAvailable;
}

bool read_lines(std::int32_t id, std::vector<ex::Line>& out) {
  out.clear();
  rt::FileManager& f = *Access::GROOTBOEKJOURNAAL;
  const rt::OpenGuard use(f, {.report = false, .keep_position = true});
  if (!use) return false;
  const std::unique_ptr<rt::Record> keep = GBJ.clone();
  rt::View v(f);
  v.order(&GBJ.IDkey);
  GBJ.clear();
  GBJ.ID = id;
  v.range(1);
  Status st = v.first(page);
  while (st == Status::Ok) {
    for (int i = 0; i < v.size(); ++i) out.push_back(line_of(static_cast<const GROOTBOEKJOURNAAL&>(v.row(i))));
    if (v.size() < page) break;
    st = v.after(v.position(v.size() - 1), page);
  }
  GBJ.copy_from(*keep);
  return st == Status::Ok || st == Status::NoRecord || st == Status::RecordNotAvailable;
}

std::string entry_name(const ex::Entry& e) { return "Journaalpost " + std::to_string(e.document); }

}  // namespace

void ProcessExporterenJournaalposten(std::int16_t year, std::uint8_t journal, std::uint8_t from, std::uint8_t to,
                                     std::string_view /*format: only the own layout is written*/) {
  constexpr const char* add_failed = "Record kon niet worden toegevoegd aan bestand.";
  if (Access::EXPORT == nullptr || rt::strip(BST::EXPORT).empty()) {
    tell_error(add_failed);
    return;
  }
  if (!rt::data::store(rt::Storage::Ascii))
    rt::data::set_store(rt::Storage::Ascii, std::make_shared<rt::data::AsciiStore>());
  const std::string kind(1, ovlogic::journal_kind(journal));

  std::vector<ex::Entry> entries;
  if (!read_entries(year, journal, from, to, entries, kind)) {
    tell_error("De journaalposten kunnen niet worden gelezen.");
    return;
  }
  rt::ui::WorkProgress progress("Journaalposten exporteren",
                                rt::ui::WorkProgress::Cancellable{
                                    .tip = "Export annuleren", .status = "Exporteren journaalposten",
                                    .percent_suffix = "% Voltooid"});
  ExchangeFile out{fs::path(rt::stripped(BST::EXPORT))};
  if (!out.open()) {
    tell_error(add_failed);
    return;
  }
  ex::Totals totals;
  std::vector<ex::Line> lines;
  std::vector<std::string> block;
  const auto stop = [](const ex::Entry& e, const rt::FixedRecordError& err) {
    tell_error(entry_name(e) + ": " + err.what());
  };
  try {
    if (!out.add(ex::header_line(GLO::ADMIN.load(), year))) {
      tell_error(add_failed);
      return;
    }
  } catch (const rt::FixedRecordError& err) {
    tell_error(err.what());
    return;
  }
  std::int64_t done = 0;
  for (const ex::Entry& e : entries) {
    if (!read_lines(static_cast<std::int32_t>(e.id), lines)) {
      tell_error("De regels van " + entry_name(e) + " kunnen niet worden gelezen.");
      return;
    }
    ++done;
    // An entry without lines carries nothing to another administration.
    if (lines.empty()) continue;
    // The whole entry is formatted before any of it is written: a value that does not fit
    // stops the run before the entry is half in the file.
    block.clear();
    try {
      block.push_back(ex::entry_line(e));
      for (const ex::Line& l : lines) block.push_back(ex::line_line(l));
    } catch (const rt::FixedRecordError& err) {
      stop(e, err);
      return;
    }
    for (std::string& text : block)
      if (!out.add(std::move(text))) {
        tell_error(entry_name(e) + ": " + add_failed);
        return;
      }
    totals.add_entry();
    for (const ex::Line& l : lines) totals.add_line(l.amount);
    progress.report(done, static_cast<std::int64_t>(entries.size()));
    if (progress.cancelled()) break;
  }
  std::string closing;
  try {
    closing = totals.closing_line();
  } catch (const rt::FixedRecordError& err) {
    tell_error(err.what());
    return;
  }
  if (!out.add(std::move(closing)) || !out.keep()) {
    tell_error(add_failed);
    return;
  }
  ovlogic::tell({.title = "Resultaat export",
                 .text = "Totaal aantal journaalposten: " + std::to_string(totals.entries) +
                         "|Totaal aantal journaalregels: " + std::to_string(totals.lines),
                 .icon = rt::MessageIcon::Information});
}
