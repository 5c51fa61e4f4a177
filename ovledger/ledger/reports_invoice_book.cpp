// The invoice book of a purchase journal: a line per entry with its amounts excluding and
// including VAT and its foreign amount, the grand totals and the VAT breakdown per code;
// as a sheet a row per document number with its sums and a totals row.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovledger/ledger/ledger_reports.h"
#include "ovledger/ledger/reports_common.h"
#include "ovledger/ovledger.h"
#include "ovlogic/table_report.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"

namespace ovledger::reports {

namespace book_detail {

namespace ui = rt::ui;
using rt::Decimal;
using Op = rt::data::Condition::Op;

// Sums of one VAT code. book_line creates it at the code's first line and adds to it from then on;
// vat_column and vat_total read it for the breakdown.
struct VatSum {
  Decimal exclusive, vat;
  std::string description;
};

// An entry's (or a document's) figures as they add up.
struct EntrySums {
  std::int32_t document = 0;
  rt::DateNum date = 0;
  std::int32_t invoice = 0, relation = 0;
  std::string name;
  Decimal exclusive, vat, inclusive;
};

// State of one run, shared by the lambdas of book_report. It keeps sums at several levels at once:
// per VAT code, per entry for the printed line, per document number for the sheet, and over the
// whole run.
struct BookRun {
  std::uint8_t journal = 0;
  std::string journal_name;
  std::int16_t year = 0;
  std::uint8_t first = 0, last = 0;
  std::string admin_sign;
  // Printed: the entry's sums and its foreign amount, the grand totals.
  std::int32_t entry = -1;
  // These belong to the entry being read and go back to zero when the entry changes; the totals
  // below are never reset.
  Decimal entry_exclusive, entry_vat, entry_inclusive, entry_foreign;
  std::string sign;
  Decimal total_exclusive, total_vat, total_inclusive;
  std::map<std::uint8_t, VatSum> vat;  // by code, ascending
  // The sheet: the document being summed, and the one ready to be written.
  bool started = false, ready_now = false;
  // Two copies are needed because a document's end shows only when the next document's first line
  // is already in the buffers: current goes on collecting while ready holds the finished one for
  // the sheet's cells.
  EntrySums current, ready;
};

// Looks up a code's description with its own guard, opened with keep_position. The result is empty
// when the table can't be opened or the code does not exist, so a missing code does not stop the
// report.
std::string vat_description(std::uint8_t code) {
  const rt::OpenGuard use(*Access::BTWCODE, {.report = false, .keep_position = true});
  // Clearing first leaves no field of an earlier record behind, so the key is built from the code
  // alone.
  BTW.clear();
  BTW.CODE = code;
  // The guard is tested first: when the open failed, the || stops there and nothing is fetched.
  if (!use || Access::BTWCODE->try_fetch(BTW.CodeKey) != rt::data::Status::Ok) return {};
  return rt::rtrimmed(BTW.OMSCHRIJVING.str());
}

// Runs as on_row, once per line. It splits the amount and adds the parts to each level of BookRun.
// A line of 121.00 with 21.00 VAT counts as 100.00 exclusive, 21.00 VAT and 121.00 inclusive in
// the entry's sums, the document's sums and the grand totals.
void book_line(BookRun& r) {
  const Decimal inclusive = GBJ.BEDRAG.value();
  const Decimal vat = line_vat_in_base();
  const Decimal exclusive = inclusive - vat;
  // Lines with code 0 stay out of the breakdown but still count in the entry, the document and the
  // grand totals, so the breakdown need not cover the whole amount of the book.
  if (GBJ.BTWCODE.value() != 0) {
    // try_emplace leaves an existing sum alone and tells whether the code is new, so the
    // description is looked up once per code and not once per line.
    auto [it, added] = r.vat.try_emplace(static_cast<std::uint8_t>(GBJ.BTWCODE.value()));
    if (added) it->second.description = vat_description(it->first);
    it->second.exclusive += inclusive;
    it->second.vat += vat;
  }
  // The foreign column shows a sign only for an entry in another currency.
  r.sign = rt::rtrimmed(DBJ.VALUTA.str()) == rt::rtrimmed(GLO::ADMINVALUTA.get()) ? std::string() : rt::rtrimmed(VAL.MUNT.str());
  // A changed entry ID starts new entry sums. The -1 that r.entry begins with makes the first row
  // do so too. This works only while the lines of an entry follow each other, which the order set
  // in arrange provides.
  if (DBJ.ID.value() != r.entry) {
    r.entry = DBJ.ID.value();
    r.entry_exclusive = r.entry_vat = r.entry_inclusive = r.entry_foreign = Decimal(0);
  }
  r.entry_exclusive += exclusive;
  r.entry_vat += vat;
  r.entry_inclusive += inclusive;
  r.entry_foreign += GBJ.BEDRAGVV.value();
  r.total_exclusive += exclusive;
  r.total_vat += vat;
  r.total_inclusive += inclusive;
  // The sheet breaks on the document number, not on the entry.
  r.ready_now = false;
  // With lines of documents 101, 101 and 102, the third line hands the sums of 101 to ready, sets
  // ready_now and starts 102. Entries that follow each other under one document number become one
  // sheet row. Testing started as well lets a first document numbered 0 begin properly, since
  // current.document is 0 at the outset.
  if (!r.started || DBJ.STUKNUMMER.value() != r.current.document) {
    if (r.started) {
      // This copy must come before current is replaced below, or the finished document's sums
      // would be lost.
      r.ready = r.current;
      r.ready_now = true;
    }
    r.started = true;
    // Date, invoice, relation and name come from the document's first line and stay so for its
    // row; the sums are not named here and begin at zero.
    r.current = EntrySums{.document = static_cast<std::int32_t>(DBJ.STUKNUMMER.value()),
                          .date = static_cast<rt::DateNum>(DBJ.DATUM),
                          .invoice = static_cast<std::int32_t>(DBJ.FACTUUR.value()),
                          .relation = static_cast<std::int32_t>(DBJ.RELATIE.value()),
                          .name = rt::rtrimmed(REL.NAAM.str())};
  }
  // Added after the break, so that the line counts for its own document and not for the one just
  // finished.
  r.current.exclusive += exclusive;
  r.current.vat += vat;
  r.current.inclusive += inclusive;
}

// The VAT breakdown's column of `what` per code, a line each.
std::string vat_column(const BookRun& r, int what) {
  std::string out;
  // Each column of the breakdown is a text of its own, so all of them walk the same map in the
  // same ascending order of code.
  for (const auto& [code, sum] : r.vat) {
    if (!out.empty()) out += "\n";
    switch (what) {
      case 0: out += std::to_string(code); break;
      case 1: out += sum.description; break;
      case 2: out += shown(sum.exclusive, amount_total); break;
      case 3: out += shown(sum.vat, amount_total); break;
      default: out += shown(sum.exclusive + sum.vat, amount_total); break;
    }
  }
  return out;
}

// Its choices are numbered 0, 1 and 2, whereas vat_column uses 2, 3 and 4 for the same three
// amounts; the calls must not be mixed up.
Decimal vat_total(const BookRun& r, int what) {
  Decimal total(0);
  for (const auto& [code, sum] : r.vat)
    total += what == 0 ? sum.exclusive : what == 1 ? sum.vat : sum.exclusive + sum.vat;
  return total;
}

ovlogic::TableReport book_report(std::shared_ptr<BookRun> r) {
  using rt::report::mm;
  using ui::bind;
  ovlogic::TableReport t;
  t.procedure = "ReportDagboekJournaalInkoop";
  t.access = Access::GROOTBOEKJOURNAAL;
  t.relate = Relate::GROOTBOEKJOURNAAL;
  t.plural = "facturenboek";
  t.title = "Facturenboek";
  t.order = &GBJ.IDkey;  // the progress: the lines' IDs rise with the entries' document order
  t.arrange = [r](rt::View& view) {
    // The returned index stands for the joined entry. The joins of currency and relation hang on
    // it, so VAL and REL hold the entry's currency and relation, not those of the line.
    const int entry = view.join(*Access::DAGBOEKJOURNAAL, DBJ.IDkey, {"ID"}, true);
    view.join(*Access::VALUTA, VAL.CodeKey, {"VALUTA"}, false, entry);
    view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, false, entry);
    view.order_through(entry, *Access::DAGBOEKJOURNAAL->def().find_key("BoekjaarKey"),
                       *Access::GROOTBOEKJOURNAAL->def().find_key("IDkey"), 0);
    // These filters work on the entry, so its period decides and not the line's. Both bounds are
    // included: 1 and 3 select periods 1, 2 and 3.
    view.filter(entry, "BOEKJAAR", Op::Eq, std::int64_t{r->year});
    view.filter(entry, "DAGBOEK", Op::Eq, std::int64_t{r->journal});
    view.filter(entry, "PERIODE", Op::Ge, std::int64_t{r->first});
    view.filter(entry, "PERIODE", Op::Le, std::int64_t{r->last});
    // Line 0 never takes part.
    view.filter(0, "REGEL", Op::Ne, std::int64_t{0});
  };
  // book_line has to see a row before sheet_takes_row is asked about it, since it sets ready_now
  // for that row.
  t.on_row = [r] { book_line(*r); };
  t.book_year = [r] { return r->year; };
  t.header_lines = {
      [r] { return "Dagboek: " + std::to_string(r->journal) + " " + r->journal_name; },
      [r] { return "Periode: " + std::to_string(r->first) + " t/m " + std::to_string(r->last); },
  };
  const ui::Align right = ui::Align::Right;
  // Widths in millimetres, 190 in all. The titles use them here, and the shape turns them into the
  // positions of the entry lines and totals, which keeps them under their titles.
  const std::vector<int> widths = {14, 18, 17, 18, 29, 20, 20, 26, 28};
  // The titles of the entry lines; the lines themselves print per entry (below).
  t.columns = {
      {.title = "Stuknr.", .value = bind(DBJ.STUKNUMMER), .width = mm(widths[0])},
      {.title = "Datum", .value = bind(DBJ.DATUM), .width = mm(widths[1])},
      {.title = "Factuur", .value = bind(DBJ.FACTUUR), .width = mm(widths[2]), .align = right},
      {.title = "Crediteur", .value = bind(DBJ.RELATIE), .width = mm(widths[3]), .align = right},
      {.title = "Naam", .value = bind(REL.NAAM), .width = mm(widths[4])},
      {.title = "Excl. BTW", .value = bind(r->entry_exclusive), .width = mm(widths[5]), .align = right},
      {.title = "BTW", .value = bind(r->entry_vat), .width = mm(widths[6]), .align = right},
      {.title = "Incl. BTW", .value = bind(r->entry_inclusive), .width = mm(widths[7]), .align = right},
      {.title = "Vreemde valuta", .value = bind(r->entry_foreign), .width = mm(widths[8]), .align = right},
  };
  // These cells read r->ready and not the DBJ or REL buffers, because by the time a document is
  // written the buffers already hold the next one.
  t.sheet = {
      {.title = "Stuknr.", .width = 8, .format = "@", .value = [r] { return std::to_string(r->ready.document); }},
      {.title = "Datum", .width = 10, .value = [r] { return std::to_string(r->ready.date); }, .cell_format = "D"},
      {.title = "Factuur", .width = 10,
       .value = [r] { return r->ready.invoice != 0 ? std::to_string(r->ready.invoice) : std::string(); }},
      {.title = "Crediteur", .width = 10,
       .value = [r] { return r->ready.relation != 0 ? std::to_string(r->ready.relation) : std::string(); }},
      {.title = "Naam", .width = 40, .format = "@", .value = [r] { return r->ready.name; }},
      {.title = "", .width = 2, .value = [r] { return r->admin_sign; }},
      {.title = "Omzet ex.BTW", .width = 15, .format = "#.##0,00", .value = [r] { return r->ready.exclusive.to_string(); },
       .cell_format = "D2"},
      {.title = "BTW", .width = 13, .format = "#.##0,00", .value = [r] { return r->ready.vat.to_string(); },
       .cell_format = "D2"},
      {.title = "Omzet incl.BTW", .width = 15, .format = "#.##0,00",
       .value = [r] { return r->ready.inclusive.to_string(); }, .cell_format = "D2"},
  };
  // Most calls may well say no: a row is written only on the line that starts another document,
  // and it shows the document before it.
  t.sheet_takes_row = [r] { return r->ready_now; };
  // No later line closes the last document, so it is handed over here. Without any line read the
  // answer is false, and the sheet gets no row of zeros.
  t.sheet_last_row = [r] {
    if (!r->started) return false;
    r->ready = r->current;
    return true;
  };
  // Columns count from 1: 6 is the untitled column with the currency sign, and 7, 8 and 9 are the
  // three amounts.
  t.sheet_totals = {{.column = 6, .text = [r] { return r->admin_sign; }},
                    {.column = 7, .sum = true},
                    {.column = 8, .sum = true},
                    {.column = 9, .sum = true}};
  // Running left edges with one extra at the end: x[5] is 96 mm, where Excl. BTW starts, and x[9]
  // is 190 mm.
  std::vector<int> x = {0};
  for (int w : widths) x.push_back(x.back() + mm(w));
  t.shape = [r, x](rt::report::Report& page) {
    using namespace rt::report;
    // Adds a bold total to out with one rule above and a double rule below. At y 80 the rules lie
    // at 60, 280 and 310.
    const auto ruled = [&](std::size_t column, std::shared_ptr<ui::Binding> v, int y, std::vector<Control>& out) {
      const Rect c = cell(x, column);
      out.push_back(line(c.x, y - 20, c.x + c.width, y - 20));
      out.push_back(value(std::move(v), amount_total, at(c, y)).right().bold());
      out.push_back(line(c.x, y + 200, c.x + c.width, y + 200));
      out.push_back(line(c.x, y + 230, c.x + c.width, y + 230));
    };
    // A line per entry, with the entry's sums.
    Band entry = band("STUK", 200, {
        value(bind(DBJ.STUKNUMMER), "@s8", cell(x, 0)),
        value(bind(DBJ.DATUM), "@d6-b", cell(x, 1)),
        value(bind(DBJ.FACTUUR), "@n_8b", cell(x, 2)).right(),
        value(bind(DBJ.RELATIE), "@n_8b", cell(x, 3)).right(),
        value(bind(REL.NAAM), "@s40", cell(x, 4)),
        value(bind(r->entry_exclusive), amount_total, cell(x, 5)).right(),
        value(bind(r->entry_vat), "@n-13`2b", cell(x, 6)).right(),
        value(bind(r->entry_inclusive), amount_total, cell(x, 7)).right(),
        value(bind(r->sign), "@s1", {x[8] + inset, 0, mm(4), 0}),
        value(bind(r->entry_foreign), "@n-13`2b", {x[8] + mm(4), 0, mm(20) - inset, 0}).right(),
    });
    // The grand totals, then the VAT breakdown by code.
    std::vector<Control> end = {value(bind(r->admin_sign), "", at(cell(x, 4), 80)).right().bold()};
    ruled(5, bind(r->total_exclusive), 80, end);
    ruled(6, bind(r->total_vat), 80, end);
    ruled(7, bind(r->total_inclusive), 80, end);
    // The breakdown's heights all follow from this one: its rule lies at 720, its lines start at
    // 760, its totals stand at 1040 and the band is 1340 high.
    const int head = 520;
    // The description may run from 14 mm up to the Excl. BTW column, across the columns that the
    // breakdown does not use.
    const Rect code{0, 0, mm(14) - inset, 0}, description{mm(14), 0, x[5] - mm(14) - 2 * inset, 0};
    for (const auto& [text_of, rect] : {std::pair{"Code", code}, std::pair{"Omschrijving", description}})
      end.push_back(text(text_of, at(rect, head)).bold());
    end.push_back(text("Exclusief BTW", at(cell(x, 5), head)).right().bold());
    end.push_back(text("BTW", at(cell(x, 6), head)).right().bold());
    end.push_back(text("Inclusief BTW", at(cell(x, 7), head)).right().bold());
    end.push_back(line(0, head + 200, x[8], head + 200));
    const int lines = head + 240;
    // The text is composed when the control asks for its value, not while the page is being
    // shaped, so it shows what the map holds by then. The nullptr means there is no setter.
    end.push_back(value(bind([r] { return vat_column(*r, 0); }, nullptr), "", at(code, lines)).wrapping());
    end.push_back(value(bind([r] { return vat_column(*r, 1); }, nullptr), "", at(description, lines)).wrapping());
    end.push_back(value(bind([r] { return vat_column(*r, 2); }, nullptr), "", at(cell(x, 5), lines)).right().wrapping());
    end.push_back(value(bind([r] { return vat_column(*r, 3); }, nullptr), "", at(cell(x, 6), lines)).right().wrapping());
    end.push_back(value(bind([r] { return vat_column(*r, 4); }, nullptr), "", at(cell(x, 7), lines)).right().wrapping());
    const int totals = lines + 280;
    end.push_back(value(bind(r->admin_sign), "", at(cell(x, 4), totals)).right().bold());
    ruled(5, bind([r] { return shown(vat_total(*r, 0), amount_total); }, nullptr), totals, end);
    ruled(6, bind([r] { return shown(vat_total(*r, 1), amount_total); }, nullptr), totals, end);
    ruled(7, bind([r] { return shown(vat_total(*r, 2), amount_total); }, nullptr), totals, end);
    // This group's value is constant, so its band with the grand totals comes once, at the end. It
    // is added before STUK and so encloses it.
    page.groups.push_back(group("ALLES", bind([] { return std::string("1"); }, nullptr), band("", 0, {}),
                                band("TOTALEN", totals + 300, std::move(end))));
    // Breaks on DBJ.ID, the same field on which book_line restarts the entry's sums. Both must
    // stay on one field, or a printed line would show part of an entry or several together.
    page.groups.push_back(group("STUK", bind(DBJ.ID), band("", 0, {}), std::move(entry)));
    // The rows themselves are not printed; the STUK band stands in for them with one line per
    // entry.
    page.band("DETAIL").hidden = true;
  };
  return t;
}

}  // namespace book_detail

}  // namespace ovledger::reports

// The journal is not an argument: it comes from the DGB buffer, which the caller must have
// positioned. The output passes through unchanged, so this one function serves both print and
// sheet.
void ReportDagboekJournaalInkoop(std::int16_t year, std::uint8_t first, std::uint8_t last, std::string_view output) {
  using namespace ovledger::reports;
  auto r = std::make_shared<book_detail::BookRun>();
  r->journal = static_cast<std::uint8_t>(DGB.NUMMER.value());
  r->journal_name = rt::rtrimmed(DGB.NAAM.str());
  r->year = year;
  r->first = first;
  r->last = last;
  r->admin_sign = rt::rtrimmed(GLO::ADMINMUNT.get());
  // Held until the run ends, so the joined tables stay open for as long as rows are read.
  const rt::OpenGuard tables({*Access::DAGBOEKJOURNAAL, *Access::VALUTA, *Access::RELATIE, *Access::BTWCODE},
                             {.report = false});
  ovlogic::run_report(book_detail::book_report(std::move(r)), output, Ovledger::settings());
}
