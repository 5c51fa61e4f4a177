/*
 * Collects a month's invoice lines through a joined view, works each out into declared figures,
 * and writes them as fixed-width records or as rows of a sheet. ProcessIntrastat drives it: it
 * checks its input and builds the web header first, then lets intrastat_lines read the whole month
 * into memory. Only after that does it open the output, pass each line through prepare and count
 * what was accepted. A line that cannot be declared is skipped, while a failure of the store or
 * the file ends the run. The closing message compares lines written with lines read. The header's
 * date and time come from a replaceable clock behind a mutex.
 */
#include "ovtrade/statistics/intrastat.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/temporary_text_file.h"
#include "ovlogic/trade_figures.h"
#include "ovlogic/windows.h"
#include "ovtrade/statistics/intrastat_records.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/plain_drivers.h"
#include "runtime/data/stores.h"
#include "runtime/data/view.h"
#include "runtime/ui/process_manager.h"

namespace ovtrade::statistics {

namespace {

namespace fs = std::filesystem;
using rt::Decimal;
using rt::data::Status;
using Op = rt::data::Condition::Op;

// Held both while the clock is called and while it is replaced, so g_clock cannot change in the
// middle of a call.
std::mutex g_clock_mutex;
IntrastatClock g_clock;

std::pair<rt::DateNum, rt::TimeNum> intrastat_now() {
  {
    // The set clock runs under the lock, and std::mutex is not recursive: a clock must not itself
    // call set_intrastat_clock. The system clock below is read after the lock is released.
    const std::lock_guard lock(g_clock_mutex);
    if (g_clock) return g_clock();
  }
  return {rt::today(), rt::clock_time()};
}

void intrastat_fail(std::string text) {
  ovlogic::tell({.title = "Fout", .text = std::move(text), .icon = rt::MessageIcon::Stop});
}

// The goods codes of "GoederenCodeCBS.xml" in the working folder, when it is there: every
// element "Code", read as a number (a code's leading zero is no part of what an article holds).
// Empty when the file is not there or cannot be read: then nothing is checked.
std::set<std::int64_t> intrastat_goods_codes() {
  std::set<std::int64_t> codes;
  std::error_code ec;
  const fs::path file = fs::current_path(ec) / "GoederenCodeCBS.xml";
  // ec is tested before is_regular_file, which reuses it and would clear an error left by
  // current_path.
  if (ec || !fs::is_regular_file(file, ec)) return codes;
  pugi::xml_document doc;
  if (!doc.load_file(file.c_str())) return codes;
  // The path "//Code" finds the elements at any depth, so the layout around them does not matter.
  for (const pugi::xpath_node& n : doc.select_nodes("//Code")) {
    const std::string text = rt::stripped(n.node().child_value());
    const auto code = Decimal::parse(text);
    // Text that is no number, zero or negative is passed over. A text "01012100" goes in as
    // 1012100, the form in which check_code looks a goods code up.
    if (code && code->sign() > 0) codes.insert(code->round(0).to_int());
  }
  return codes;
}

}  // namespace

// After the swap the parameter holds the former clock, which is what goes back to the caller.
// Passing that one in again restores the earlier state.
IntrastatClock set_intrastat_clock(IntrastatClock clock) {
  const std::lock_guard lock(g_clock_mutex);
  std::swap(g_clock, clock);
  return clock;
}

// Blanks and case do not count in the comparison: " uk " gives "GB". Other codes come back trimmed
// but with their case as it was, so "de" stays "de".
std::string declared_country(std::string_view code) {
  const std::string c = rt::stripped(code);
  return rt::upper(c) == "UK" ? std::string("GB") : c;
}

// Starts from the invoice lines and reaches the invoice, its customer and the customer's country
// by joins, so that the store does the selecting. Rows are appended to `out`, which is not emptied
// first, and the sort at the end runs over all it holds.
bool intrastat_lines(int year, int month, std::string_view own_country, std::vector<IntrastatSource>& out,
                     const std::function<bool(rt::DateNum)>& progress, bool& stopped) {
  stopped = false;
  const rt::DateNum first = rt::make_date(year, month, 1);
  // Both ends belong to the month, hence Ge and Le in the filters: for February 2024 they are the
  // 1st and the 29th.
  const rt::DateNum last = rt::last_day_of_month(first);
  rt::View view(*Access::REGEL);
  view.order(&REG.FactuurKey);
  const int invoice = view.join(*Access::VERKOOPFACTUUR, VKF.IDkey, {"VERKOOPFACTUUR"}, true);
  const int customer = view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, true, invoice);
  const int country = view.join(*Access::LAND, LND.CodeKey, {"LAND"}, true, customer);
  const int article = view.join(*Access::ARTIKEL, ART.CodeKey, {"ARTIKEL"}, false);
  view.filter(invoice, "DATUM", Op::Ge, std::int64_t{first});
  view.filter(invoice, "DATUM", Op::Le, std::int64_t{last});
  // A draft is no supply yet.
  view.filter(invoice, "NUMMER", Op::Gt, std::int64_t{0});
  view.filter(country, "EU", Op::Ne, std::int64_t{0});
  view.filter(country, "CODE", Op::Ne, std::string(own_country), true);
  // Unequal to zero rather than above it: lines with a negative amount stay in, and prepare deals
  // with their sign. Index 0 is the invoice line itself, the other numbers are those join gave
  // back.
  view.filter(0, "BEDRAG", Op::Ne, std::int64_t{0});
  view.filter(0, "ARTIKEL", Op::Ne, std::string(), true);
  if (view.open() != Status::Ok) return false;
  constexpr int page = 1024;
  // Read a page at a time, each next page starting after the last row of the one before. A page of
  // fewer than 1024 rows is the last. With exactly 2048 rows a third read is needed, and its
  // status or its empty page ends the loop.
  Status st = view.first(page);
  bool read = true;
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& reg = static_cast<const REGEL&>(view.row(i));
      const auto& vkf = static_cast<const VERKOOPFACTUUR&>(view.joined(invoice, i));
      const auto& rel = static_cast<const RELATIE&>(view.joined(customer, i));
      const auto& art = static_cast<const ARTIKEL&>(view.joined(article, i));
      // The copy owns its texts and numbers, so it can be used after the view is closed. The goods
      // code comes from a floating-point field and is brought to no decimals here, which the
      // comparison with the set of codes relies on.
      out.push_back(IntrastatSource{
          .invoice = static_cast<std::int32_t>(vkf.NUMMER.value()),
          .line = reg.VERKOOPPAKBONREGEL.value(),
          .date = static_cast<rt::DateNum>(vkf.DATUM.get_int()),
          .vat_number = rt::rtrimmed(rel.BTWREGNR.str()),
          .country = rt::rtrimmed(rel.LAND.str()),
          .currency = rt::rtrimmed(vkf.VALUTA.str()),
          .rate = vkf.KOERS.value(),
          .article = rt::rtrimmed(reg.ARTIKEL.str()),
          .description = rt::rtrimmed(reg.OMSCHRIJVING.str()),
          .origin = rt::rtrimmed(art.LAND.str()),
          .goods_code = Decimal::from_double(art.STATISTIEKCODE.get_real(), 0),
          .weight = art.GEWICHT.value(),
          .quantity = reg.GELEVERD.value(),
          .amount = reg.BEDRAG.value(),
      });
    }
    // out.back() is the last row of this page, which the test on size guarantees is there. An
    // empty `progress` is allowed and means the read cannot be stopped.
    if (view.size() > 0 && progress && !progress(out.back().date)) {
      stopped = true;
      break;
    }
    if (view.size() < page) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  // Running out of rows is no failure, so the two statuses that say so leave the result true.
  if (!stopped && st != Status::Ok && st != Status::NoRecord && st != Status::RecordNotAvailable) read = false;
  view.close();
  // Stable, because only the invoice number is compared: lines of one invoice keep the order in
  // which the key gave them. Web sequence numbers follow this order.
  std::stable_sort(out.begin(), out.end(),
                   [](const IntrastatSource& a, const IntrastatSource& b) { return a.invoice < b.invoice; });
  return read;
}

}  // namespace ovtrade::statistics

namespace {

namespace st = ovtrade::statistics;
namespace rec = ovtrade::statistics::intrastat;
namespace fs = std::filesystem;
using rt::data::Status;

// Names the workbook in the spreadsheet calls below; the opening, the rows and the final call must
// use the same number.
constexpr std::int32_t intrastat_ole = 1;

// One line as the file or the sheet takes it, or why it cannot.
struct PreparedLine {
  // Mass and value in here are without sign, with `negative` beside them, as the web record wants
  // them.
  rec::DeclaredLine line;
  // These go to the sheet alone. The customer's VAT number is meant here; the text records carry
  // the declarant's.
  std::string origin, currency, vat_number;
  // The figures with their own signs, for the sheet, which has no separate sign column.
  rt::Decimal signed_mass, signed_value, foreign;
  // Empty means the line can be used. ProcessIntrastat also puts record and store errors here, so
  // one test decides whether a line counts.
  std::string error;
};

// Leaves sequence and transport unset: ProcessIntrastat fills them for a text record, because the
// number depends on how many lines were accepted before.
PreparedLine prepare(const st::IntrastatSource& s, bool text_file) {
  PreparedLine p;
  p.line.invoice = s.invoice;
  p.line.country = st::declared_country(s.country);
  p.line.goods_code = s.goods_code;
  p.line.article = s.article;
  p.line.description = s.description;
  p.origin = st::declared_country(s.origin);
  p.currency = s.currency;
  p.vat_number = s.vat_number;
  p.signed_mass = ovlogic::intrastat_mass(s.quantity, s.weight, text_file);
  // Tested before the value is worked out from the rate. The value fields then keep their
  // defaults, so a caller must look at `error` before using them.
  if (s.rate.sign() <= 0) {
    p.error = "De factuur heeft geen geldige koers.";
    return p;
  }
  const ovlogic::IntrastatValue v = ovlogic::intrastat_value(s.amount, s.rate);
  p.signed_value = v.value;
  p.foreign = v.foreign;
  p.line.negative = s.quantity.sign() < 0;
  p.line.mass = p.signed_mass.abs();
  p.line.value = v.value.abs();
  // The record carries one sign, the quantity's: a value of the other sign cannot be said.
  if (text_file && v.value.sign() != 0 && (v.value.sign() < 0) != p.line.negative)
    p.error = "De waarde (" + v.value.to_string() + ") heeft een ander teken dan het aantal.";
  return p;
}

std::string line_name(const st::IntrastatSource& s) {
  return "factuur " + std::to_string(s.invoice) + " regel " + s.line.normalized().to_string();
}

void tell_line(const st::IntrastatSource& s, const std::string& error) {
  ovlogic::tell({.title = "Fout",
                 .text = "Er is een fout opgetreden op " + line_name(s) + "|Fout: " + rt::rtrimmed(error),
                 .icon = rt::MessageIcon::Stop});
}

// The sheet of format "E": its thirteen columns, codes as text.
void open_intrastat_sheet() {
  using namespace Ovlogic;
  EXCELWERKBLAD(intrastat_ole, 1, 1);
  const struct {
    const char* title;
    int width;
    const char* format;
  } columns[] = {{"Partner ID", 10, "@"},
                 {"Land van bestemming", 30, "@"},
                 {"Land van oorsprong", 18, "@"},
                 {"Transactie", 10, ""},
                 {"Vervoerswijze", 14, ""},
                 {"Leveringsvoorwaarden", 21, "@"},
                 {"Goederencode", 14, ""},
                 {"Nettogewicht", 13, ""},
                 {"Bijzondere maatstaf", 19, "@"},
                 {"Factuurwaarde", 14, ""},
                 {"Factuurvaluta", 13, "@"},
                 {"Factuurwaarde vreemde valuta", 28, ""},
                 {"Eigen administratienummer", 36, "@"}};
  // Sheet columns count from 1 and the array from 0. The bound 13, the table and the column
  // numbers in intrastat_row have to change together.
  for (int c = 0; c < 13; ++c) EXCELKOLOM(intrastat_ole, c + 1, columns[c].title, columns[c].width, columns[c].format);
  EXCELRIJVET(intrastat_ole, 1);
}

// Fills one row by the column numbers of open_intrastat_sheet. Column 6, the delivery terms, gets
// no cell.
void intrastat_row(std::int32_t row, const PreparedLine& p, std::uint8_t transport, std::uint8_t transaction) {
  using namespace Ovlogic;
  EXCELCEL(intrastat_ole, row, 1, p.vat_number, "A");
  EXCELCEL(intrastat_ole, row, 2, p.line.country, "A");
  EXCELCEL(intrastat_ole, row, 3, p.origin, "A");
  EXCELCEL(intrastat_ole, row, 4, std::to_string(transaction));
  EXCELCEL(intrastat_ole, row, 5, std::to_string(transport));
  // Zero stands for an unknown goods code; the cell then stays empty instead of showing a 0.
  if (p.line.goods_code.sign() != 0) EXCELCEL(intrastat_ole, row, 7, p.line.goods_code.to_string(), "D0");
  EXCELCEL(intrastat_ole, row, 8, p.signed_mass.to_string(), "D0");
  if (p.signed_mass.sign() != 0) EXCELCEL(intrastat_ole, row, 9, "Nettogewicht", "A");
  EXCELCEL(intrastat_ole, row, 10, p.signed_value.to_string(), "D0");
  EXCELCEL(intrastat_ole, row, 11, p.currency, "A");
  if (p.foreign.sign() != 0) EXCELCEL(intrastat_ole, row, 12, p.foreign.to_string(), "D0");
  EXCELCEL(intrastat_ole, row, 13, p.line.article, "A");
}

std::string intrastat_store_error(Status status) {
  return std::to_string(static_cast<int>(status)) + " Record kon niet worden toegevoegd aan bestand.";
}

using st::intrastat_fail;

}  // namespace

void ProcessIntrastat(std::string_view telephone, std::string_view vat_number, std::int16_t year, std::uint8_t month,
                      std::uint8_t whole_year, std::uint8_t transport, std::uint8_t inform, std::string_view format,
                      std::string_view /*trade: the office asks it, the file does not say it*/,
                      std::uint8_t transaction) {
  const std::string kind = rt::upper(rt::stripped(format));
  const bool sheet = kind == "E";
  const bool web = kind == "W";
  const std::string target = rt::stripped(BST::EXPORT);
  // A sheet needs no export file, so only the text formats are held to a target name.
  if (!sheet && (Access::EXPORT == nullptr || target.empty())) {
    intrastat_fail("U heeft geen uitvoerbestand opgegeven.");
    return;
  }
  // Has to come before the month is used for the header's period and for the dates of the read.
  if (month < 1 || month > 12) {
    intrastat_fail("U heeft geen geldige maand opgegeven.");
    return;
  }
  const std::string own = ovlogic::own_country();
  const auto [today, now] = st::intrastat_now();
  const rec::Declarant declarant{.vat_number = rt::rtrimmed(vat_number),
                                 .name = rt::rtrimmed(GLO::AANGEVERNAAM.get()),
                                 .telephone = rt::rtrimmed(telephone),
                                 .year = year,
                                 .month = month,
                                 .whole_year = whole_year != 0,
                                 .today = today,
                                 .time = now};
  // The header first: a declarant the file cannot hold stops the run before it reads.
  std::string header;
  if (web) {
    try {
      header = rec::header_record(declarant);
    } catch (const rt::FixedRecordError& err) {
      intrastat_fail(err.what());
      return;
    }
  }

  std::vector<st::IntrastatSource> lines;
  bool stopped = false;
  {
    // The guard and the progress window last until the end of this block, so both are gone before
    // any output is made.
    const rt::OpenGuard use({Access::REGEL, Access::VERKOOPFACTUUR, Access::RELATIE, Access::LAND, Access::ARTIKEL},
                            {.report = false, .keep_position = true});
    if (!use) {
      intrastat_fail("De facturen kunnen niet worden gelezen.");
      return;
    }
    rt::ui::WorkProgress progress("Exporteren Intrastat",
                                  rt::ui::WorkProgress::Cancellable{.tip = "Export annuleren",
                                                                    .status = "Exporteren Intrastat",
                                                                    .percent_suffix = "% Voltooid"});
    // Progress is measured in days of the month: in March, a page ending on an invoice of the 10th
    // reports 10 of 31. The clamp keeps the figure between 0 and the number of days.
    const rt::DateNum first = rt::make_date(year, month, 1);
    const rt::DateNum days = rt::last_day_of_month(first) - first + 1;
    progress.report(0, days);
    const bool read = st::intrastat_lines(year, month, own, lines, [&](rt::DateNum date) {
      progress.report(std::clamp<std::int64_t>(date - first + 1, 0, days), days);
      return !progress.cancelled();
    }, stopped);
    // The callback sees a cancel only when a page has been read. One pressed after the last page
    // is caught here.
    if (!stopped && progress.cancelled()) stopped = true;
    if (!read) {
      intrastat_fail("De facturen kunnen niet worden gelezen.");
      return;
    }
  }
  // `lines` may hold part of the month at this point. No output has been opened yet, so leaving
  // here makes no partial declaration.
  if (stopped) {
    ovlogic::tell({.title = "Exporteren Intrastat",
                   .text = "De export is afgebroken; er is geen bestand gemaakt.",
                   .icon = rt::MessageIcon::Warning});
    return;
  }

  const std::set<std::int64_t> codes = st::intrastat_goods_codes();
  // Only warns; the line is declared all the same. It is called after a line has been accepted, so
  // a refused line gives its own error and no second message.
  const auto check_code = [&](const st::IntrastatSource& s) {
    if (codes.empty() || inform == 0 || s.goods_code.sign() == 0) return;
    if (codes.contains(s.goods_code.to_int())) return;
    ovlogic::tell({.title = "Goederencode",
                   .text = "De goederencode " + s.goods_code.to_string() + " van artikel " + s.article + " op " +
                           line_name(s) + " staat niet in GoederenCodeCBS.xml.",
                   .icon = rt::MessageIcon::Warning});
  };

  std::int64_t written = 0;
  const auto read_count = static_cast<std::int64_t>(lines.size());
  if (sheet) {
    // Row 1 is the heading. The first usable line opens the sheet and lands on row 2, so a run in
    // which each line is refused opens no workbook. After three good lines `row` is 4.
    std::int32_t row = 1;
    for (const st::IntrastatSource& s : lines) {
      const PreparedLine p = prepare(s, false);
      if (!p.error.empty()) {
        if (inform != 0) tell_line(s, p.error);
        continue;
      }
      check_code(s);
      if (row == 1) open_intrastat_sheet();
      intrastat_row(++row, p, transport, transaction);
      ++written;
    }
    if (row > 1) Ovlogic::EXCELWERKBLAD(intrastat_ole, 255, row);
  } else {
    // Registers a text store only when there is none, so one set up earlier stays in use.
    if (!rt::data::store(rt::Storage::Ascii))
      rt::data::set_store(rt::Storage::Ascii, std::make_shared<rt::data::AsciiStore>());
    // The records go through this object and count as the declaration only once keep() succeeds.
    // The returns before that call leave without it.
    ovlogic::TemporaryTextFile out(*Access::EXPORT, fs::path(target));
    if (Access::EXPORT->opened() || out.open() != Status::Ok) {
      intrastat_fail("Het bestand " + target + " kan niet worden aangemaakt.");
      return;
    }
    // The global record is cleared before each insert, so nothing of the previous record stays in
    // it.
    const auto add = [&](std::string record) {
      EXP.clear();
      EXP.DATARECORD = std::move(record);
      return out.insert();
    };
    if (web && add(header) != Status::Ok) {
      intrastat_fail("Het bestand " + target + " kan niet worden geschreven.");
      return;
    }
    std::int32_t sequence = 0;
    for (const st::IntrastatSource& s : lines) {
      PreparedLine p = prepare(s, true);
      std::string record;
      if (p.error.empty()) {
        // A trial number: `sequence` itself goes up only after the record is stored. When the
        // second of three lines is refused, the third is written as number 2 and the file has no
        // gap.
        p.line.sequence = sequence + 1;
        p.line.transport = transport;
        // A value too wide for its field costs this line only, unlike the same error in the
        // header, which stops the run.
        try {
          record = web ? rec::web_line_record(declarant, p.line) : rec::iris_line_record(declarant, p.line);
        } catch (const rt::FixedRecordError& err) {
          p.error = err.what();
        }
      }
      if (p.error.empty()) {
        const Status added = add(record);
        if (added != Status::Ok) p.error = intrastat_store_error(added);
      }
      if (!p.error.empty()) {
        if (inform != 0) tell_line(s, p.error);
        continue;
      }
      check_code(s);
      ++sequence;
      ++written;
    }
    // The order of the tests counts: keep() is reached only when the closing record was written or
    // the format has none.
    if ((web && add(rec::closing_record()) != Status::Ok) || !out.keep()) {
      intrastat_fail("Het bestand " + target + " kon niet worden opgeslagen; er is geen bestand gemaakt.");
      return;
    }
  }
  // A month without lines ends without a message. In a text format the file has been kept by then;
  // for the web it holds just the header and the closing record.
  if (read_count == 0) return;
  // Refused lines show here even when `inform` is off: ten read and two refused gives 8 of 10.
  if (written == read_count)
    ovlogic::tell({.title = "Voltooid",
                   .text = "Alle regels (" + std::to_string(read_count) + ") zijn geëxporteerd.",
                   .icon = rt::MessageIcon::Information});
  else
    ovlogic::tell({.title = "Incompleet",
                   .text = "Er zijn " + std::to_string(written) + " regels van de " + std::to_string(read_count) +
                           " geëxporteerd.",
                   .icon = rt::MessageIcon::Warning});
}
