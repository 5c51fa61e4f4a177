/*
 * Exports one journal's entries of a year and period range to a text file of fixed records: a
 * header, each entry followed by its lines, and a closing line with the totals. One joined, paged
 * view delivers the ledger lines in document order; rows are copied into plain structs, gathered
 * per entry, formatted as a block and then added to the file. The target is kept only after the
 * closing line is in. The record buffers DBJ and EXP are shared by the thread, so a range is set
 * with care for what they hold.
 */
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
  // Refuses when EXPORT is already open, as this run would otherwise write through a file another
  // user of the thread is working with.
  bool open() { return !Access::EXPORT->opened() && file_.open() == Status::Ok; }
  // The buffer is cleared before each record, so nothing of the previous one remains. The line is
  // taken over by move.
  bool add(std::string line) {
    EXP.clear();
    EXP.DATARECORD = std::move(line);
    return file_.insert() == Status::Ok;
  }
  bool keep() { return file_.keep(); }

private:
  ovlogic::TemporaryTextFile file_;
};

// Copies the values out of the row, because the entry must outlive the page it was read from: its
// lines can continue on the next one. Text is stripped of its padding. The kind is passed in, as
// it belongs to the journal and is the same for the whole run.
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

// The same kind of copy for a ledger line, which waits in memory until its entry is complete.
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

// Rows per read. each() also uses it to recognise the last page, so the size asked for and the
// size compared must stay the same.
constexpr int page = 2048;

// The lines of the journal's entries in `year` whose period is in range, entry by entry in
// document order and each entry's lines in line order, with their entry: one paged question
// for the whole run. An entry without lines is not among them.
class EntryLines {
public:
  EntryLines(std::int16_t year, std::uint8_t journal, std::uint8_t from, std::uint8_t to)
      : view_(*Access::GROOTBOEKJOURNAAL) {
    using Op = rt::data::Condition::Op;
    entry_ = view_.join(*Access::DAGBOEKJOURNAAL, DBJ.IDkey, {"ID"}, true);
    // Sorts by the entry's key first and the line's key second, which keeps all lines of an entry
    // together. The export depends on that: it starts a new entry whenever the ID changes.
    view_.order_through(entry_, *Access::DAGBOEKJOURNAAL->def().find_key("BoekjaarKey"),
                        *Access::GROOTBOEKJOURNAAL->def().find_key("IDkey"), 0);
    view_.filter(entry_, "BOEKJAAR", Op::Eq, std::int64_t{year});
    view_.filter(entry_, "DAGBOEK", Op::Eq, std::int64_t{journal});
    // Both ends count: 1 to 3 takes the periods 1, 2 and 3.
    view_.filter(entry_, "PERIODE", Op::Ge, std::int64_t{from});
    view_.filter(entry_, "PERIODE", Op::Le, std::int64_t{to});
  }
  // Hands each line with its entry to `take` (false stops the walk); false when a read failed.
  template <class Take>
  bool each(Take take) {
    // 5,000 lines come in pages of 2,048, 2,048 and 904, and the short page ends the walk. With
    // exactly 4,096 a third read finds nothing, which the last line counts as a normal end, just
    // like an empty selection.
    Status st = view_.first(page);
    while (st == Status::Ok) {
      for (int i = 0; i < view_.size(); ++i)
        if (!take(static_cast<const DAGBOEKJOURNAAL&>(view_.joined(entry_, i)),
                  static_cast<const GROOTBOEKJOURNAAL&>(view_.row(i))))
          return true;
      if (view_.size() < page) return true;
      // Continues after the position of the last row read, so the order must be the same on every
      // page.
      st = view_.after(view_.position(view_.size() - 1), page);
    }
    return st == Status::NoRecord || st == Status::RecordNotAvailable;
  }

private:
  rt::View view_;
  int entry_ = 0;
};

// The first and last document numbers of the journal's year, for the progress of a run in
// document order; 0 and 0 when it has none.
std::pair<std::int64_t, std::int64_t> document_span(std::int16_t year, std::uint8_t journal) {
  // Reads just the two ends of the key range. It looks at the whole year, not at the chosen
  // periods, so the progress of a run over later periods may start well above zero.
  rt::View v(*Access::DAGBOEKJOURNAAL);
  v.order(&DBJ.BoekjaarKey);
  // The range takes its values from the shared DBJ buffer, so its contents are set aside and put
  // back once the range is fixed.
  const std::unique_ptr<rt::Record> keep = DBJ.clone();
  DBJ.clear();
  DBJ.BOEKJAAR = year;
  DBJ.DAGBOEK = journal;
  // Two key fields are fixed, the year and the journal; the document number stays free.
  v.range(2);
  DBJ.copy_from(*keep);
  std::int64_t first = 0, last = 0;
  if (v.first(1) == Status::Ok && v.size() > 0)
    first = static_cast<const DAGBOEKJOURNAAL&>(v.row(0)).STUKNUMMER.value();
  if (v.last(1) == Status::Ok && v.size() > 0) last = static_cast<const DAGBOEKJOURNAAL&>(v.row(0)).STUKNUMMER.value();
  return {first, last};
}

std::string entry_name(const ex::Entry& e) { return "Journaalpost " + std::to_string(e.document); }

}  // namespace

// Each failure is told to the user and returns before keep(). Reading, formatting and writing are
// separate steps, so the message can name the entry that caused the trouble.
void ProcessExporterenJournaalposten(std::int16_t year, std::uint8_t journal, std::uint8_t from, std::uint8_t to,
                                     std::string_view /*format: only the own layout is written*/) {
  constexpr const char* add_failed = "Record kon niet worden toegevoegd aan bestand.";
  if (Access::EXPORT == nullptr || rt::strip(BST::EXPORT).empty()) {
    tell_error(add_failed);
    return;
  }
  // The text store is registered only when there is none yet, and before the export file is
  // opened.
  if (!rt::data::store(rt::Storage::Ascii))
    rt::data::set_store(rt::Storage::Ascii, std::make_shared<rt::data::AsciiStore>());
  const std::string kind(1, ovlogic::journal_kind(journal));

  // Both files stay open until the function returns, which covers document_span() as well as the
  // walk. The guard's own report is off because the message below takes its place.
  const rt::OpenGuard use({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}, {.report = false, .keep_position = true});
  if (!use) {
    tell_error("De journaalposten kunnen niet worden gelezen.");
    return;
  }
  const auto [first_document, last_document] = document_span(year, journal);
  rt::ui::WorkProgress progress("Journaalposten exporteren",
                                rt::ui::WorkProgress::Cancellable{
                                    .tip = "Export annuleren", .status = "Exporteren journaalposten",
                                    .percent_suffix = "% Voltooid"});
  ExchangeFile out{fs::path(rt::stripped(BST::EXPORT))};
  if (!out.open()) {
    tell_error(add_failed);
    return;
  }
  try {
    // The header is formatted and added in one step; a value that does not fit its field throws
    // and ends the run before any entry is read.
    if (!out.add(ex::header_line(GLO::ADMIN.load(), year))) {
      tell_error(add_failed);
      return;
    }
  } catch (const rt::FixedRecordError& err) {
    tell_error(err.what());
    return;
  }
  ex::Totals totals;
  // The entry being read and its lines: the whole entry is formatted before any of it is
  // written, so a value that does not fit stops the run before the entry is half in the file.
  std::int64_t current = -1;
  ex::Entry entry;
  std::vector<ex::Line> lines;
  // each() also returns true when the callback stops it, so the reason has to travel outside it: a
  // text here for an error, the flag below for a cancel.
  std::string failure;
  bool cancelled = false;
  // Writes the gathered entry and empties the list. On the first row there is nothing gathered yet
  // and it simply succeeds.
  const auto flush = [&]() -> bool {
    if (lines.empty()) return true;
    std::vector<std::string> block;
    block.reserve(lines.size() + 1);
    try {
      block.push_back(ex::entry_line(entry));
      for (const ex::Line& l : lines) block.push_back(ex::line_line(l));
    } catch (const rt::FixedRecordError& err) {
      failure = entry_name(entry) + ": " + err.what();
      return false;
    }
    for (std::string& text : block)
      if (!out.add(std::move(text))) {
        failure = entry_name(entry) + ": " + add_failed;
        return false;
      }
    // Counted only after the whole block is in the file, so the totals match what was written.
    totals.add_entry();
    for (const ex::Line& l : lines) totals.add_line(l.amount);
    lines.clear();
    return true;
  };
  const bool read = EntryLines(year, journal, from, to).each([&](const DAGBOEKJOURNAAL& d, const GROOTBOEKJOURNAAL& g) {
    if (d.ID.value() != current) {
      // Must come before entry is overwritten below, since flush() still formats the previous one
      // from it.
      if (!flush()) return false;
      // With documents 101 to 200, document 150 reports 49 of 100.
      progress.report(d.STUKNUMMER.value() - first_document, last_document - first_document + 1);
      // Asked only between entries, when the previous one is complete in the file.
      if (progress.cancelled()) {
        cancelled = true;
        return false;
      }
      current = d.ID.value();
      entry = entry_of(d, kind);
    }
    lines.push_back(line_of(g));
    return true;
  });
  if (!read) {
    tell_error("De journaalposten kunnen niet worden gelezen.");
    return;
  }
  // The last entry has no following row to trigger its flush, so it is written here.
  if (failure.empty() && !cancelled) flush();
  if (!failure.empty()) {
    tell_error(failure);
    return;
  }
  // A cancelled run comes here too; the closing line then holds the totals of the entries written
  // so far.
  std::string closing;
  try {
    closing = totals.closing_line();
  } catch (const rt::FixedRecordError& err) {
    tell_error(err.what());
    return;
  }
  // The order counts: the file is kept only when the closing line was added.
  if (!out.add(std::move(closing)) || !out.keep()) {
    tell_error(add_failed);
    return;
  }
  ovlogic::tell({.title = "Resultaat export",
                 .text = "Totaal aantal journaalposten: " + std::to_string(totals.entries) +
                         "|Totaal aantal journaalregels: " + std::to_string(totals.lines),
                 .icon = rt::MessageIcon::Information});
}
