/*
 * Adds up purchase lines per article and supplier over up to twelve periods and writes the result
 * as one spreadsheet. ProcessInkooporderPlacement turns its arguments into PlacementOptions, from
 * which a PlacementRun derives its date span; select() sets up the view, the progress window has
 * take_line() add each row, and write_placement_sheet() reads the finished matrix. take_line() has
 * no arguments: it works on the shared record buffers REG, IKO, ART and REL, so a row must be
 * loaded before it is called. read_all() takes the same path without a window.
 */
#include "ovtrade/purchasing/placement.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/documents.h"
#include "ovlogic/lookups.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "runtime/core/text.h"
#include "runtime/data/view.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/window.h"

namespace ovtrade::purchasing {

using rt::Decimal;
using Op = rt::data::Condition::Op;

namespace placement_detail {

// The numbers follow the order of the joins in select(), with 0 for the purchase lines themselves.
// A join added or moved there shifts them, and the filters would then test the wrong table.
constexpr int table_document = 1, table_article = 2, table_supplier = 3;
// The standard palette's colours of the heading rows and the totals, and white letters.
constexpr std::int32_t heading_fill = 25, title_fill = 45, white = 2;

// The pair's key in `key`, whose room is kept from line to line.
void pair_key(std::string& key, std::string_view article, std::int32_t supplier) {
  // The supplier goes in as its raw bytes, fixed in length, so two different pairs cannot give the
  // same key. The key is used in memory only, so the byte order does not matter.
  key.assign(article);
  key.push_back('\0');
  key.append(reinterpret_cast<const char*>(&supplier), sizeof supplier);
}

// A figure as the sheet reads it: a plain number with a decimal point.
std::string figure(const Decimal& d) { return d.to_string(); }

}  // namespace placement_detail

using namespace placement_detail;

// Layout T, like an unknown letter, keeps the given dates and one pair of columns. The other
// layouts replace the dates by whole calendar years, unless from_year is 0.
PlacementSpan placement_span(const PlacementOptions& o) {
  PlacementSpan s{.from = o.from, .to = o.to, .columns = 2};
  switch (o.layout) {
    case 'J':
      if (o.from_year != 0) {
        s.from = rt::make_date(o.from_year, 1, 1);
        s.to = rt::make_date(o.to_year != 0 ? o.to_year : o.from_year, 12, 31);
      }
      // Years 2020 to 2023 give 2 * 4 = 8 columns. The clamp keeps at least one period and at most
      // the twelve an entry has room for; with 2001 to 2020 the lines after 2012 get period 0 from
      // placement_period() and are left out.
      s.columns = std::clamp(2 * ((o.to_year != 0 ? o.to_year : o.from_year) - o.from_year + 1), 2, 24);
      break;
    case 'K':
    case 'M':
      if (o.from_year != 0) {
        s.from = rt::make_date(o.from_year, 1, 1);
        s.to = rt::make_date(o.from_year, 12, 31);
      }
      s.columns = o.layout == 'K' ? 8 : 24;
      break;
    default: break;
  }
  return s;
}

// Counts from 1: in layout K a date in May gives (5 - 1) / 3 + 1 = 2, and in layout J with
// from_year 2020 a date in 2022 gives 3. Layout T puts every date in period 1.
int placement_period(const PlacementOptions& o, const PlacementSpan&, rt::DateNum date) {
  int period = 1;
  switch (o.layout) {
    case 'J': period = rt::year_of(date) - o.from_year + 1; break;
    case 'K': period = (rt::month_of(date) - 1) / 3 + 1; break;
    case 'M': period = rt::month_of(date); break;
    default: break;
  }
  // take_line() uses the period less one as an index into arrays of twelve, so whatever falls
  // outside 1 to 12 must come back as 0.
  return period >= 1 && period <= 12 ? period : 0;
}

// The texts of a pair are those of its first line; later lines do not change them. The reference
// points into a vector, so it must not be kept past the next call, which may move the entries.
PlacementEntry& PlacementMatrix::entry(std::string_view article, std::int32_t supplier, std::string_view description,
                                       std::string_view supplier_name) {
  pair_key(key_, article, supplier);
  // The index stores positions instead of pointers, so it stays right when the vector grows. A new
  // pair gets the current size, which is the place push_back fills next.
  const auto [at, made] = index_.try_emplace(key_, entries_.size());
  if (made)
    entries_.push_back({.article = std::string(article), .description = std::string(description),
                        .supplier = supplier, .supplier_name = std::string(supplier_name)});
  return entries_[at->second];
}

// The pointers refer to the matrix's own entries and hold only as long as no entry is added. An
// empty article code sorts first, so purchases without an article head the sheet.
std::vector<const PlacementEntry*> PlacementMatrix::sorted() const {
  std::vector<const PlacementEntry*> out;
  out.reserve(entries_.size());
  for (const PlacementEntry& e : entries_) out.push_back(&e);
  std::sort(out.begin(), out.end(), [](const PlacementEntry* a, const PlacementEntry* b) {
    return a->article != b->article ? a->article < b->article : a->supplier < b->supplier;
  });
  return out;
}

// The span and the status limit are taken from options_, because the parameter has already been
// moved from. This relies on options_ being declared before span_ and status_above in the class.
PlacementRun::PlacementRun(PlacementOptions options)
    : options_(std::move(options)), span_(placement_span(options_)),
      // Deliveries count from processed documents (9), orders from placed ones (4 and 9).
      status_above(options_.delivery != 0 ? 8 : 3), base_currency_(trimmed(GLO::ADMINVALUTA.get())) {}

// A supplier or group of 0 and an empty country set no filter. The relation is joined through the
// document, since that is where the supplier's number stands.
void PlacementRun::select(rt::View& view) const {
  view.join(*Access::INKOOPORDER, IKO.IDkey, {"INKOOPID"}, true);
  view.join(*Access::ARTIKEL, ART.CodeKey, {"ARTIKEL"});
  view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, false, table_document);
  view.order(&REG.InkoopKey);
  view.filter(0, "INKOOPID", Op::Gt, std::int64_t{0});
  view.filter(table_document, "STATUS", Op::Gt, std::int64_t{status_above});
  // The field filtered here must be the one take_line() dates the line by: the line's stock date
  // for deliveries, the document's date for orders. If they differed, selected lines could land in
  // a wrong period or in none.
  if (options_.delivery != 0) {
    view.filter(0, "MAGAZIJNDATUM", Op::Ge, std::int64_t{span_.from});
    view.filter(0, "MAGAZIJNDATUM", Op::Le, std::int64_t{span_.to});
  } else {
    view.filter(table_document, "DATUM", Op::Ge, std::int64_t{span_.from});
    view.filter(table_document, "DATUM", Op::Le, std::int64_t{span_.to});
  }
  if (options_.supplier != 0) view.filter(table_document, "RELATIE", Op::Eq, std::int64_t{options_.supplier});
  if (!options_.country.empty()) view.filter(table_supplier, "LAND", Op::Eq, options_.country, true);
  if (options_.group != 0) view.filter(table_article, "GROEP", Op::Eq, std::int64_t{options_.group});
}

// Returning false ends the whole reading, so it is kept for a currency that cannot be converted. A
// line without a period is passed over with true.
bool PlacementRun::take_line() {
  const bool processed = IKO.STATUS.value() == status_processed;
  Decimal quantity, amount;
  // A processed document counts what was delivered, and a line with nothing delivered brings no
  // amount. A document still open counts what is yet to come: 10 ordered with 4 already delivered
  // gives 6.
  if (processed) {
    quantity = REG.GELEVERD.value();
    amount = quantity.is_zero() ? Decimal(0) : REG.BEDRAG.value();
  } else {
    quantity = REG.BESTELD.value() - REG.REEDSGELEVERD.value();
    amount = REG.BEDRAG.value();
  }
  const std::string_view currency = rt::rtrim(IKO.VALUTA.get_text());
  // A zero amount needs no conversion, so a line without value cannot stop the run over a missing
  // rate.
  if (!currency.empty() && currency != base_currency_ && !amount.is_zero()) {
    const Decimal frozen = IKO.KOERS.value();
    // The frozen rate is part of the key because two documents in one currency may carry different
    // rates. The currency alone would give the second document the rate of the first.
    const std::string key = std::string(currency) + '\0' + frozen.to_string();
    auto rate = rates_.find(key);
    if (rate == rates_.end()) {
      const ovlogic::Outcome<ovlogic::CurrencyRate> r = ovlogic::currency_rate(currency, frozen);
      if (!r) {
        problem_ = r.message;
        return false;
      }
      rate = rates_.emplace(key, *r).first;
    }
    amount = ovlogic::to_base(amount, rate->second);
  }
  const rt::DateNum date = options_.delivery != 0 ? REG.MAGAZIJNDATUM.get_int() : IKO.DATUM.get_int();
  const int period = placement_period(options_, span_, date);
  if (period == 0) return true;
  PlacementEntry& e = matrix_.entry(rt::rtrim(REG.ARTIKEL.get_text()), static_cast<std::int32_t>(IKO.RELATIE.value()),
                                    rt::rtrim(ART.OMSCHRIJVING.get_text()), rt::rtrim(REL.NAAM.get_text()));
  e.quantities[static_cast<std::size_t>(period - 1)] += quantity;
  e.amounts[static_cast<std::size_t>(period - 1)] += amount;
  return true;
}

// Builds its own view, so select() need not be called first. When it returns false with an empty
// problem(), the store failed and not a conversion.
bool PlacementRun::read_all() {
  rt::View view(*Access::REGEL);
  select(view);
  if (view.open() != rt::data::Status::Ok) return false;
  constexpr int page = 500;
  rt::data::Status st = view.first(page);
  while (st == rt::data::Status::Ok && view.size() > 0) {
    for (int i = 0; i < view.size(); ++i) {
      view.load(i);
      if (!take_line()) return false;
    }
    // A page with fewer than 500 rows is the last one. With exactly 1000 lines a third read is
    // needed, and its empty result ends the loop.
    if (view.size() < page) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  // Running out of rows may be reported as a status other than Ok; these two count as a normal
  // end, any other as a failure.
  return st == rt::data::Status::Ok || st == rt::data::Status::RecordNotAvailable || st == rt::data::Status::NoRecord;
}

// Looks the names up through the LND and GRP buffers and overwrites both. A code that is not found
// adds nothing to the text.
std::string placement_description(const PlacementOptions& o) {
  std::string out;
  if (!o.country.empty()) {
    LND.clear();
    LND.CODE = o.country;
    if (Access::LAND->try_fetch(LND.CodeKey) == rt::data::Status::Ok) out = "(" + rt::rtrimmed(LND.NAAM) + ")";
  }
  if (o.group != 0) {
    GRP.clear();
    GRP.NUMMER = o.group;
    if (Access::GROEP->try_fetch(GRP.NummerKey) == rt::data::Status::Ok) {
      if (!out.empty()) out += " ";
      out += "(" + rt::rtrimmed(GRP.NAAM) + ")";
    }
  }
  return out;
}

std::string placement_heading(const PlacementOptions& o, const PlacementSpan& span, const std::string& description) {
  std::string out;
  switch (o.layout) {
    case 'K':
    case 'M': out = "Inkopen " + std::to_string(o.from_year) + " " + description; break;
    case 'J': out = "Inkopen " + description; break;
    default:
      out = std::string(o.delivery != 0 ? "Leveringen" : "Bestellingen") + " van " + rt::format_date("@d06-", span.from) +
            " t/m " + rt::format_date("@d06-", span.to) + " " + description;
      break;
  }
  // Without filters the description is empty and would leave a blank at the end.
  return std::string(rt::rtrim(out));
}

void write_placement_sheet(std::int32_t ole, const PlacementRun& run, const std::string& description) {
  using namespace Ovlogic;
  const PlacementOptions& o = run.options();
  // Three text columns come before the pairs: quarters give 8 period columns, so 4 periods and 11
  // as the last column.
  const int columns = run.span().columns, last = 3 + columns, periods = columns / 2;
  EXCELWERKBLAD(ole, 1, 1);
  EXCELKOLOMRIJ(ole, 2, 1, "Artikel", 14, "@");
  EXCELKOLOMRIJ(ole, 2, 2, "Omschrijving", 40, "@");
  EXCELKOLOMRIJ(ole, 2, 3, "Leverancier", 40, "@");
  EXCELCEL(ole, 1, 1, placement_heading(o, run.span(), description), "A");
  const std::string sign = trimmed(GLO::ADMINMUNT.get());
  for (int k = 1; k <= periods; ++k) {
    // Period 1 stands in columns 4 and 5, period 2 in 6 and 7. The loops further down count from 0
    // and reach the same columns with 2 * k + 4 and 2 * k + 5.
    const int quantity = 2 * k + 2, amount = quantity + 1;
    EXCELKOLOMRIJ(ole, 2, quantity, "#", 12, {}, "C");
    EXCELKOLOMRIJ(ole, 2, amount, sign, 12, "#.##0,00", "R");
    EXCELUITLIJNING(ole, 1, amount, "C");
    EXCELUITLIJNING(ole, 2, amount, "C");
    if (o.layout == 'J') EXCELCEL(ole, 1, quantity, GETPERIODENAAM(static_cast<std::int16_t>(o.from_year + k - 1), "J"), "A");
    else if (o.layout == 'K' || o.layout == 'M')
      EXCELCEL(ole, 1, quantity, GETPERIODENAAM(static_cast<std::int16_t>(k), std::string(1, o.layout)), "A");
    EXCELSAMENVOEGEN(ole, 1, quantity, 1, amount);
  }
  const std::vector<const PlacementEntry*> entries = run.matrix().sorted();
  // Rows 1 and 2 hold the headings and the entries start in row 3, so 5 entries fill rows 3 to 7
  // and the totals come in row 8.
  const int totals_row = static_cast<int>(entries.size()) + 3;
  for (int c = 1; c <= last; ++c) {
    EXCELCELKLEUR(ole, 1, c, heading_fill);
    EXCELCELKLEUR(ole, 2, c, title_fill);
    EXCELFONTKLEUR(ole, 1, c, white);
    EXCELFONTKLEUR(ole, 2, c, white);
  }
  EXCELRIJVET(ole, 1);
  EXCELRIJVET(ole, 2);
  std::array<Decimal, 12> quantity_total{}, amount_total{};
  int row = 2;
  for (const PlacementEntry* e : entries) {
    ++row;
    const bool coded = !e->article.empty();
    EXCELCEL(ole, row, 1, coded ? e->article : "?");
    EXCELCEL(ole, row, 2, coded ? e->description : "Inkopen zonder artikelcode");
    EXCELCEL(ole, row, 3, e->supplier_name);
    for (int k = 0; k < periods; ++k) {
      const std::size_t p = static_cast<std::size_t>(k);
      // Zero figures leave their cell empty; skipping them does not change the totals, which are
      // added up in the same pass.
      if (!e->quantities[p].is_zero()) {
        quantity_total[p] += e->quantities[p];
        EXCELCEL(ole, row, 2 * k + 4, figure(e->quantities[p]), "D2");
      }
      if (!e->amounts[p].is_zero()) {
        amount_total[p] += e->amounts[p];
        EXCELCEL(ole, row, 2 * k + 5, figure(e->amounts[p]), "D2");
      }
    }
    if (ovlogic::sheet_too_long(ole)) break;
  }
  EXCELCEL(ole, totals_row, 3, "Totalen");
  EXCELUITLIJNING(ole, totals_row, 3, "R");
  for (int k = 0; k < periods; ++k) {
    const std::size_t p = static_cast<std::size_t>(k);
    if (!quantity_total[p].is_zero()) EXCELCEL(ole, totals_row, 2 * k + 4, figure(quantity_total[p]), "D2");
    if (!amount_total[p].is_zero()) EXCELCEL(ole, totals_row, 2 * k + 5, figure(amount_total[p]), "D2");
  }
  for (int c = 1; c <= last; ++c) {
    EXCELCELKLEUR(ole, totals_row, c, heading_fill);
    EXCELFONTKLEUR(ole, totals_row, c, white);
  }
  EXCELRIJVET(ole, totals_row);
  EXCELWERKBLAD(ole, 255, totals_row);
}

namespace placement_detail {

// Hands the progress window's rows to the run. It holds a reference, so the run must outlive it,
// and a refused line closes the process with the reason left in problem().
class PlacementProgress final : public rt::ui::ProcessManager {
public:
  PlacementProgress(rt::ui::Window& w, rt::View& view, PlacementRun& run)
      : ProcessManager(w, "ProcessInkooporderPlacement", view, *Access::REGEL), run_(run) {}
  std::string caption_prefix() override { return "Exporteren "; }
  rt::ui::Next take_record() override { return run_.take_line() ? rt::ui::Next::Default : rt::ui::Next::Close; }

private:
  PlacementRun& run_;
};

}  // namespace placement_detail

}  // namespace ovtrade::purchasing

void ProcessInkooporderPlacement(std::uint8_t delivery, std::string_view layout, rt::DateNum from, rt::DateNum to,
                                 std::int16_t from_year, std::int16_t group, std::int32_t supplier,
                                 std::string_view country, std::int16_t to_year) {
  using namespace ovtrade::purchasing;
  namespace ui = rt::ui;
  const std::string_view letter = rt::rtrim(layout);
  // Only the first letter of the layout counts, in either case; a blank layout becomes T.
  PlacementOptions options{.delivery = delivery,
                           .layout = letter.empty() ? 'T' : static_cast<char>(std::toupper(static_cast<unsigned char>(letter.front()))),
                           .from = from, .to = to, .from_year = from_year, .to_year = to_year, .group = group,
                           .supplier = supplier, .country = std::string(rt::rtrim(country))};
  ovlogic::run_window({Relate::REGEL, Access::LAND, Access::GROEP, Access::VALUTA}, Ovtrade::settings(),
                      [&](const ui::Call&) {
    ui::WindowSpec spec = ui::progress_window_spec("", "Annuleren");
    // This control is never shown: its id is the handle through which the sheet functions reach
    // the worksheet.
    spec.controls.push_back(ui::ControlSpec(ui::ControlKind::Group, "?Werkblad").hidden());
    ui::Window w(std::move(spec));
    const auto ole = static_cast<std::int32_t>(w.id_of("?Werkblad"));
    PlacementRun run(options);
    rt::View view(*Access::REGEL);
    run.select(view);
    PlacementProgress progress(w, view, run);
    progress.set_progress_key(REG.InkoopKey);
    progress.set_timer(ui::ProcessManager::default_timer);
    progress.set_status("");
    const ui::Response response = progress.run();
    // Tested before the matrix, because lines added before the failure are still in it and would
    // otherwise end up in an incomplete sheet.
    if (!run.problem().empty()) {
      ovlogic::tell({.title = "Fout", .text = run.problem(), .icon = rt::MessageIcon::Stop});
      return ui::Response::Cancelled;
    }
    // A cancel ends the reading early: the sheet shows what was gathered.
    if (run.matrix().size() == 0) {
      ovlogic::tell({.title = "Pas uw selectie aan", .text = "Geen items gevonden die aan uw selectie voldoen.",
                     .icon = rt::MessageIcon::Exclamation});
      return ui::Response::Cancelled;
    }
    write_placement_sheet(ole, run, placement_description(options));
    return ui::completed_or_cancelled(response);
  });
}
