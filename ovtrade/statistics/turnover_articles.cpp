/*
 * Reports turnover per article over a period, optionally limited to one group, brand or customer,
 * as a printed report or an Excel sheet. The options window edits one shared set of choices and
 * hands them to ProcessOmzetArtikelen, which has the figures computed, stores them in a work table
 * on OPENPOSTEN and then fills the sheet or runs the report from that table. ReportOmzetArtikelen
 * runs the same report over a work table that already exists. The record buffers ART, GRP, MRK,
 * REL and OPP are shared by these steps, so a value must be taken from them before the next read
 * replaces it.
 */
#include "ovtrade/statistics/turnover_articles.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/trade/groep.h"
#include "ovcodes/trade/merk.h"
#include "ovlogic/discounts.h"
#include "ovlogic/documents.h"
#include "ovlogic/money.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/table_report.h"
#include "ovlogic/trade_figures.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "ovbase/dictionary/globals_constants.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::statistics {

namespace turnover_articles_detail {

namespace ui = rt::ui;
using rt::Decimal;
using rt::data::Status;

// Printed for turnover on a blank article code; the sheet also shows it for a code that ARTIKEL
// does not know.
const char* const without_article = "Omzet zonder artikelcode";
const char* const brandless = "Merkloos";

// Holds an optional callback that ProcessOmzetArtikelen calls with the work table's name once the
// rows are written; while it is empty nothing is called.
std::function<void(const std::string&)>& probe() {
  static std::function<void(const std::string&)> p;
  return p;
}

// Puts a zero where the picture leaves a leading blank for a day below 10, so " 5-03-2024" becomes
// "05-03-2024". An empty text stays empty.
std::string day_of(rt::DateNum d) {
  std::string t = rt::format_date("@d6-", d);
  if (!t.empty() && t[0] == ' ') t[0] = '0';
  return t;
}

// The article of a code in ART's buffer; false (and ART cleared) for a blank or unknown code.
bool read_article(const std::string& code) {
  ART.clear();
  if (code.empty()) return false;
  ART.CODE = code;
  if (Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok) return true;
  // The key field still holds the code that was searched for, so without this clear a miss would
  // look like a record with that code.
  ART.clear();
  return false;
}

// Leaves GRP cleared for number 0 and for an unknown number. group_found relies on this to tell a
// miss from a hit, and write_sheet to get a blank name.
void read_group(std::int32_t number) {
  GRP.clear();
  if (number == 0) return;
  GRP.NUMMER = static_cast<std::int16_t>(number);
  if (Access::GROEP->try_fetch(GRP.NummerKey) != Status::Ok) GRP.clear();
}

// Works as read_group does, for MRK: cleared on 0 or a miss, which brand_found tests.
void read_brand(std::int32_t number) {
  MRK.clear();
  if (number == 0) return;
  MRK.NUMMER = number;
  if (Access::MERK->try_fetch(MRK.NummerKey) != Status::Ok) MRK.clear();
}

// The answer's rows into the work table, in the order the report breaks on (by group, or by
// brand for sort 'M', within it by article), which is then the table's own row order; all of
// them or none.
bool write_rows(const ovlogic::ArticleTurnoverAnswer& answer, bool by_brand) {
  // Pairs a figure with the group or brand number it sorts on. The pointer refers into
  // answer.articles, so the answer must stay unchanged while the rows are in use.
  struct Row {
    std::int32_t on = 0;
    const ovlogic::ArticleTurnover* figures = nullptr;
  };
  std::vector<Row> rows;
  rows.reserve(answer.articles.size());
  for (const ovlogic::ArticleTurnover& a : answer.articles) {
    // The result is not needed: a blank or unknown code leaves ART cleared, so the row sorts on
    // number 0.
    read_article(a.article);
    rows.push_back({static_cast<std::int32_t>(by_brand ? ART.MERK.value() : ART.GROEP.value()), &a});
  }
  // The sort must be stable, because rows with the same number keep the answer's own order.
  // Articles A, B and C in groups 7, 3 and 7 are stored as B, A, C.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.on < b.on; });
  rt::Transaction tx({Access::OPENPOSTEN});
  bool written = tx.status() == Status::Ok;
  for (const Row& r : rows) {
    if (!written) break;
    OPP.clear();
    // The fields of the open items record are borrowed here: DEBET carries the quantity and SALDO
    // the turnover. The sheet, take_row and the report's sums read them back in that meaning.
    OPP.ARTIKEL = r.figures->article;
    OPP.DEBET = r.figures->quantity;
    OPP.SALDO = r.figures->turnover;
    written = Access::OPENPOSTEN->try_insert() == Status::Ok;
  }
  if (written) written = tx.commit() == Status::Ok;
  // Reached when the start, an insert or the commit failed. The user is told here, so the caller
  // only has to stop on false.
  if (!written) {
    tx.rollback();
    ovlogic::tell({.title = "Fout", .text = "Het overzicht kan niet worden bijgewerkt.", .icon = rt::MessageIcon::Exclamation});
  }
  return written;
}

// Gives an empty text for 0, which means no group or no brand; used for both columns of the sheet.
std::string group_code(std::int32_t n) { return n == 0 ? std::string() : std::to_string(n); }

// The sheet of the run: the column titles in row 1, a row per article from row 2 in article
// code order, and the total under them.
void write_sheet() {
  constexpr std::int32_t ole = 1;
  Ovlogic::EXCELWERKBLAD(ole, 1);
  struct Column {
    std::string title;
    std::int32_t width;
    const char* format;
  };
  const Column columns[] = {{"Artikel", 12, "@"},          {"Omschrijving", 40, "@"},      {"Groep", 6, "@"},
                            {"Naam", 30, "@"},             {"Merk", 6, "@"},               {"Merknaam", 30, "@"},
                            {"Aantal", 10, "#.##0,00"},    {"Eenheid", 10, "@"},           {"Gemiddelde prijs", 16, "#.##0,00"},
                            {"Omzet ex.BTW in " + GLO::ADMINMUNT.get(), 18, "#.##0,00"}};
  // Sheet columns count from 1 and the array from 0. The loop's end has to follow the number of
  // entries in the array.
  for (std::int32_t c = 1; c <= 10; ++c) {
    Ovlogic::EXCELKOLOM(ole, c, "", columns[c - 1].width, columns[c - 1].format);
    Ovlogic::EXCELCEL(ole, 1, c, columns[c - 1].title, "A");
  }
  Ovlogic::EXCELRIJVET(ole, 1);

  // The last row filled, starting with the titles. The loop raises it before writing, so the first
  // article lands on row 2 and the total on row + 1.
  std::int32_t row = 1;
  rt::View view(*Access::OPENPOSTEN);
  // The rows were stored by group or brand, so the article order of the sheet has to be asked for
  // explicitly.
  view.order({{.field = OPP.ARTIKEL.number() - 1}});
  constexpr int page = 512;
  Status st = view.open();
  if (st == Status::Ok) st = view.first(page);
  // Reads page by page and ends on a failed read, an empty page or a sheet that has become too
  // long. The length is tested once per page, not per row.
  while (st == Status::Ok && view.size() > 0 && !ovlogic::sheet_too_long(ole)) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& o = static_cast<const OPENPOSTEN&>(view.row(i));
      ++row;
      const std::string code = rt::rtrimmed(o.ARTIKEL);
      // This view joins no tables, so the article, group and brand are read for each row. The
      // article comes first because it supplies the other two numbers; for an unknown one both are
      // 0, which clears GRP and MRK and leaves their cells blank.
      const bool known = read_article(code);
      read_group(ART.GROEP.value());
      read_brand(ART.MERK.value());
      const std::string r = std::to_string(row);
      Ovlogic::EXCELCEL(ole, row, 1, code, "A");
      Ovlogic::EXCELCEL(ole, row, 2, known ? rt::rtrimmed(ART.OMSCHRIJVING) : std::string(without_article), "A");
      Ovlogic::EXCELCEL(ole, row, 3, group_code(ART.GROEP.value()), "A");
      Ovlogic::EXCELCEL(ole, row, 4, rt::rtrimmed(GRP.NAAM), "A");
      Ovlogic::EXCELCEL(ole, row, 5, group_code(ART.MERK.value()), "A");
      Ovlogic::EXCELCEL(ole, row, 6, rt::rtrimmed(MRK.NAAM), "A");
      // Quantity and turnover stand in columns G and J, which the price formula of column 9 refers
      // to by letter: turnover 100 over quantity 8 gives 12,50. Moving a column means changing the
      // letters there and in the total.
      Ovlogic::EXCELCEL(ole, row, 7, o.DEBET.value().to_string(), "D2");
      Ovlogic::EXCELCEL(ole, row, 8, rt::rtrimmed(ART.EENHEID), "A");
      // Guarded as the report's price is: 0 where nothing was delivered.
      Ovlogic::EXCELCEL(ole, row, 9, Ovlogic::Formula("=ALS(G" + r + "=0;0;AFRONDEN(J" + r + "/G" + r + ";2))"));
      Ovlogic::EXCELCEL(ole, row, 10, o.SALDO.value().to_string(), "D2");
    }
    // A page that is not full is the last one. With 600 rows the second page holds 88 and ends the
    // loop here; with exactly 512 a second, empty page ends it in the loop's condition.
    if (view.size() < page) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  view.close();
  Ovlogic::EXCELCEL(ole, row + 1, 9, "Totaal", "A");
  // The range runs to the last article row: with three articles row is 4, and row 5 gets the sum
  // of J2:J4.
  Ovlogic::EXCELCEL(ole, row + 1, 10, Ovlogic::Formula("=SOM(J2:J" + std::to_string(row) + ")"));
  Ovlogic::EXCELRIJVET(ole, row + 1);
  Ovlogic::EXCELWERKBLAD(ole, 255);
}

// Returns an empty name for number 0, for an unknown customer and when RELATIE cannot be opened,
// without an error report. The name is copied out before the guard closes the table and restores
// the buffer.
std::string customer_name_of(std::int32_t number) {
  if (number == 0) return {};
  const rt::OpenGuard open(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return {};
  REL.clear();
  REL.NUMMER = number;
  return Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok ? rt::rtrimmed(REL.NAAM) : std::string();
}

// ---- The report --------------------------------------------------------------------------

struct Printing {
  // The choices and the total are set once before the run, while the fields of the row at hand are
  // overwritten by take_row. The report's columns and group bind to this object, so it is held by
  // a shared_ptr.
  rt::DateNum from = 0, to = 0;
  Decimal total;
  std::string sort;
  std::int16_t group = 0;
  std::int32_t brand = 0, customer = 0;
  bool group_totals = false, brand_totals = false;
  std::string customer_name;
  // The row at hand.
  std::int32_t break_on = 0;
  std::string break_name, quantity;
  Decimal price, share;
  // Chooses whether rows break on brand or on group. Unless a ranking is asked, the report keeps
  // the work table's order, so rows with the same number must stand together there or one group
  // would print in several pieces.
  bool by_brand() const { return sort == "M" || brand_totals; }
  bool totals() const { return group_totals || brand_totals; }
};

const char* const amount_picture = "@n-14`2";
const char* const total_picture = "@n-15`2";
const char* const quantity_picture = "@n-14`2";
// The trailing b prints zero as blank, so an article without quantity shows no average price.
const char* const price_picture = "@n10`2b";
const char* const share_picture = "@n7`2~%~";

// Derives the printed values of one row. It expects OPP, ART, GRP and MRK to hold that row and its
// joined records, and leaves the results in p, where the report's bindings find them.
void take_row(Printing& p) {
  p.share = ovlogic::turnover_share(OPP.SALDO.value(), p.total);
  p.quantity = Ovlogic::DECIMAALNAARSTRING(OPP.DEBET.value());
  p.price = ovlogic::average_sales_price(OPP.SALDO.value(), OPP.DEBET.value());
  const bool brand = p.by_brand();
  p.break_on = static_cast<std::int32_t>(brand ? ART.MERK.value() : ART.GROEP.value());
  p.break_name = brand ? rt::rtrimmed(MRK.NAAM) : rt::rtrimmed(GRP.NAAM);
  // The number follows the name, as in "Verf (12)" for group 12. Number 0 means there is none and
  // adds nothing.
  if (p.break_on != 0) p.break_name += " (" + std::to_string(p.break_on) + ")";
  // Turnover on a blank code has no article to take texts from, so they are put in the buffers,
  // from which the description column prints directly. This has to follow the general break name
  // above, which it replaces.
  if (rt::rtrimmed(OPP.ARTIKEL).empty()) {
    ART.OMSCHRIJVING = without_article;
    p.break_name = brand ? brandless : without_article;
    GRP.NAAM = without_article;
  } else if (brand && ART.MERK.value() == 0) {
    p.break_name = brandless;
  }
}

// Joins the article to each row, and the group and brand to that article; the index of the first
// join is passed on for this, so it has to be made first.
void arrange_rows(rt::View& view, const Printing& p) {
  const int article = view.join(*Access::ARTIKEL, ART.CodeKey, {"ARTIKEL"}, false);
  view.join(*Access::GROEP, GRP.NummerKey, {"GROEP"}, false, article);
  view.join(*Access::MERK, MRK.NummerKey, {"MERK"}, false, article);
  // Sorting on turnover or quantity ranks the whole run from high to low, across groups and
  // brands. That is why shape_forms drops the group's header and footer for these two sorts.
  if (p.sort == "O") view.order({{.field = OPP.SALDO.number() - 1, .descending = true}});
  else if (p.sort == "A") view.order({{.field = OPP.DEBET.number() - 1, .descending = true}});
  // By group or brand and article: the order the run wrote the rows in.
  else view.order(static_cast<const rt::Key*>(nullptr));
}

void regular_weight(rt::report::Band& band) {
  for (rt::report::Control& c : band.controls) c.bold(false);
}

// The forms: totals per group or brand only, one group or brand, or a plain list by turnover
// or quantity.
void shape_forms(rt::report::Report& page, Printing& p, const std::vector<int>& x) {
  using namespace rt::report;
  using ui::bind;
  // Works on a page that already has its column titles, detail band, group sums and grand total.
  // It adds its own controls to those and then hides what the chosen form does not show, so the
  // additions must come first. The values in x are the left edges of the columns.
  Group& groups = page.group("GROEP");
  // The quantity's rule and sum, the first of the group's sums, come first in its footer.
  const std::size_t quantity_controls = 2;
  groups.header = band("GROEPKOP", 260, {
      value(bind(p.break_on), "@n_6b", at(cell(x, 0), 40)).named("?LOC:BREAK").bold(),
      value(bind(p.break_name), "@s50", at(cell(x, 1), 40)).named("?LOC:BREAKNAAM").bold(),
  });
  // Keeps a group's heading from standing alone at the foot of a page.
  groups.header.keep_with_next();
  // A second copy of the number and name, hidden at first. In the totals form the header
  // disappears and the footer line takes its place, with these two showing what it is about.
  groups.footer.controls.push_back(value(bind(p.break_on), "@n_6b", at(cell(x, 0), 60)).named("?LOC:BREAK:2").hide());
  groups.footer.controls.push_back(value(bind(p.break_name), "@s50", at(cell(x, 1, 1), 60)).named("?LOC:BREAKNAAM:2").hide());
  // New controls go behind the existing ones, so the quantity's rule and sum remain the first two,
  // which the loop over quantity_controls counts on.
  groups.footer.controls.push_back(text("Subtotaal:", at(cell(x, 4), 60)).named("?Subtotaal").right().bold());
  Band& closing = page.band("TOTAAL");
  closing.controls.push_back(text("Totaal:", at(cell(x, 4), 60)).named("?Totaal").right().bold());
  // The total stands in column 5, so the currency goes at the left edge of column 6, directly to
  // its right.
  closing.controls.push_back(value(bind([] { return GLO::ADMINMUNT.get(); }, nullptr), "", at(cell(x, 6), 60)).named("?Munt").bold());

  if (p.totals()) {
    // The rows still count in the sums; only their line does not print.
    Band& detail = page.band("DETAIL");
    for (Control& c : detail.controls) c.hidden = true;
    detail.height = 0;
    groups.header.hidden = true;
    page.control("?LOC:BREAK:2").hidden = false;
    page.control("?LOC:BREAKNAAM:2").hidden = false;
    page.control("?Subtotaal").hidden = true;
    // The footers are the ordinary lines of this form, so they lose the bold that marks them as
    // subtotals elsewhere.
    regular_weight(groups.footer);
    regular_weight(closing);
    for (Control& c : page.header.controls) {
      // Only fixed texts are considered, and the column titles are recognised by their wording:
      // changing "Artikel" or "Gemiddelde prijs" in report() means changing it here too. The price
      // title goes because the group has no sum for that column.
      if (c.kind != ControlKind::Text || c.value) continue;
      if (c.text == "Artikel") c.text = p.brand_totals ? "Merk" : "Groep";
      else if (c.text == "Gemiddelde prijs") c.hidden = true;
    }
  } else {
    // The group's quantity prints only in the totals form.
    for (std::size_t i = 0; i < quantity_controls && i < groups.footer.controls.size(); ++i)
      groups.footer.controls[i].hidden = true;
  }
  // When one group is chosen and the rows break on group, the subtotal would repeat the total. The
  // footer is dropped for a chosen brand as well, while the header stays.
  if (p.group != 0 || p.brand != 0) {
    groups.footer.hidden = true;
    regular_weight(closing);
  }
  // In a ranking the rows of one group are scattered, so headings and subtotals would come back at
  // almost any row. Only the grand total is left.
  if (p.sort == "O" || p.sort == "A") {
    groups.header.hidden = true;
    groups.footer.hidden = true;
  }
}

// Describes the report over the work table. Its lambdas hold p, which keeps the fields that the
// columns are bound to alive after this function returns.
ovlogic::TableReport report(const std::shared_ptr<Printing>& p) {
  using rt::report::mm;
  using ui::bind;
  ovlogic::TableReport t;
  t.procedure = "ReportOmzetArtikelen";
  t.access = Access::OPENPOSTEN;
  t.relate = Relate::OPENPOSTEN;
  t.plural = "omzet artikelen";
  t.title = p->group_totals ? "Omzet per artikelgroep" : p->brand_totals ? "Omzet per merk" : "Omzet artikelen";
  t.name = "Omzet artikelen";
  t.arrange = [p](rt::View& view) { arrange_rows(view, *p); };
  t.on_row = [p] { take_row(*p); };
  const ui::Align right = ui::Align::Right;
  t.columns = {
      {.title = "Artikel", .value = bind(OPP.ARTIKEL), .picture = "@s14", .width = mm(24)},
      {.title = "Omschrijving", .value = bind(ART.OMSCHRIJVING), .picture = "@s40", .width = mm(50)},
      {.title = "Aantal", .value = bind(p->quantity), .picture = "@s11", .width = mm(20), .align = right},
      {.title = "", .value = bind(ART.EENHEID), .width = mm(10)},
      {.title = "Gemiddelde prijs", .value = bind(p->price), .picture = price_picture, .width = mm(28), .align = right},
      {.title = "Omzet ex.BTW in " + GLO::ADMINMUNT.get(), .value = bind(OPP.SALDO), .picture = amount_picture,
       .width = mm(34), .align = right},
      {.title = "Omzet in %", .value = bind(p->share), .picture = share_picture, .width = mm(22), .align = right},
  };
  t.header_lines.push_back([p] { return "Tijdvak: " + day_of(p->from) + " t/m " + day_of(p->to); });
  if (p->customer != 0) t.header_lines.push_back([p] { return "Klant: " + p->customer_name; });
  // The break follows p->break_on, which take_row sets for the row. The sums name their columns
  // counting from 0: 2 is the quantity, 5 the turnover and 6 the percentage. A column added before
  // these shifts the numbers here, in the total and in the cells of shape_forms.
  t.group = ovlogic::ReportGroup{.on = bind(p->break_on),
                                 .sums = {{.column = 2, .of = bind(OPP.DEBET), .picture = quantity_picture},
                                          {.column = 5, .of = bind(OPP.SALDO), .picture = amount_picture},
                                          {.column = 6, .of = bind(p->share), .picture = share_picture}}};
  t.total = ovlogic::ReportTotal{.sums = {{.column = 5, .of = bind(OPP.SALDO), .picture = total_picture}}};
  // Adds up the widths to get each column's left edge: widths of 24, 50 and 20 mm put the first
  // four edges at 0, 24, 74 and 94 mm. The last entry is the right edge of the table.
  std::vector<int> x{0};
  for (const ovlogic::ReportColumn& c : t.columns) x.push_back(x.back() + c.width);
  t.shape = [p, x](rt::report::Report& page) { shape_forms(page, *p, x); };
  return t;
}

// ---- The options window ------------------------------------------------------------------

struct Options {
  // The state of the options window, edited through bindings. The one-byte fields are check boxes,
  // and a group, brand or customer of 0 means no restriction.
  rt::DateNum from = 0, to = 0;
  std::uint8_t group_totals = 0, group_filter = 0, brand_totals = 0, brand_filter = 0, customer_filter = 0;
  std::int16_t group = 0;
  std::int32_t brand = 0, customer = 0;
  std::string group_name, brand_name, customer_name;
  // O sorts by turnover, A by quantity, G by article group and M by brand; the same letters are
  // the values of the drop list.
  std::string sort = "G";
};

// The window's declaration and the code that enables controls share these names, since controls
// are found by name.
constexpr std::string_view group_totals_check = "?LOC:GROEPTOTAAL", group_filter_check = "?LOC:GROEPFILTER",
                           brand_totals_check = "?LOC:MERKTOTAAL", brand_filter_check = "?LOC:MERKFILTER",
                           customer_filter_check = "?LOC:RELATIEFILTER", group_entry = "?LOC:Groep",
                           group_button = "?Button:Groep", group_prompt = "?Groep:Prompt", brand_entry = "?LOC:Merk",
                           brand_button = "?Button:Merk", brand_prompt = "?Merk:Prompt", customer_entry = "?LOC:Relatie",
                           customer_button = "?Button:Relatie", customer_prompt = "?Relatie:Prompt",
                           sort_option = "?LOC:SORTEER", sort_prompt = "?Sorteer:Prompt";

// The group, brand or customer of a number: whether there is one, its kind and its name (read
// while the table is open: closing it again gives the buffer back as it was).
struct Found {
  bool found = false;
  std::string kind, name;
};
Found group_found(std::int16_t number) {
  if (number == 0) return {};
  const rt::OpenGuard open(*Access::GROEP, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return {};
  read_group(number);
  // After a miss read_group has cleared GRP, so its number is 0 and cannot equal the one asked
  // for, which is not 0 here.
  if (GRP.NUMMER.value() != number) return {};
  return {true, rt::upper(rt::rtrimmed(GRP.SOORT)), rt::rtrimmed(GRP.NAAM)};
}
Found brand_found(std::int32_t number) {
  if (number == 0) return {};
  const rt::OpenGuard open(*Access::MERK, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return {};
  read_brand(number);
  if (MRK.NUMMER.value() != number) return {};
  return {true, {}, rt::rtrimmed(MRK.NAAM)};
}
// Reports a relation of whatever kind as found; refresh decides whether it is a customer.
Found relation_found(std::int32_t number) {
  if (number == 0) return {};
  const rt::OpenGuard open(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return {};
  REL.clear();
  REL.NUMMER = number;
  if (Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) return {};
  return {true, rt::upper(rt::rtrimmed(REL.SOORT)), rt::rtrimmed(REL.NAAM)};
}

// The boxes' dependencies on each other and on the output, and the names of the choices: a
// group that is no article group and a relation that is no customer are dropped.
void refresh(ui::Window& w, Options& o, std::string_view output) {
  // Runs after each change, and its order matters: first the boxes that exclude each other, then
  // the numbers whose box is off, then the names of the numbers that remain, and the display last.
  const bool sheet = output == ui::output_sheet;
  const auto enable = [&w](std::string_view name, bool on) { w.enable(w.id_of(name), on); };
  // The sheet has a row per article and no totals form, so choosing it clears both boxes;
  // ProcessOmzetArtikelen does the same for its own arguments.
  if (sheet) {
    o.group_totals = 0;
    o.brand_totals = 0;
  }
  for (std::string_view n : {sort_prompt, sort_option}) w.hide(w.id_of(n), sheet);
  bool sort_free = true;
  // The group boxes are tested first, so they win when brand boxes are set as well. The brand
  // choices are then cleared and locked until both group boxes are off.
  if (o.group_totals != 0 || o.group_filter != 0) {
    o.brand_totals = o.brand_filter = 0;
    enable(brand_totals_check, false);
    enable(brand_filter_check, false);
    enable(group_totals_check, !sheet);
    // Totals per group exclude the choice of one group and need the rows in group order, so the
    // sort is set to G and locked.
    if (o.group_totals != 0) {
      o.group_filter = 0;
      o.sort = "G";
      sort_free = false;
    }
    enable(group_filter_check, o.group_totals == 0);
  } else if (o.brand_totals != 0 || o.brand_filter != 0) {
    o.group_totals = o.group_filter = 0;
    enable(group_totals_check, false);
    enable(group_filter_check, false);
    enable(brand_totals_check, !sheet);
    if (o.brand_totals != 0) {
      o.brand_filter = 0;
      o.sort = "M";
      sort_free = false;
    }
    enable(brand_filter_check, o.brand_totals == 0);
  } else {
    enable(group_totals_check, !sheet);
    enable(brand_totals_check, !sheet);
    enable(group_filter_check, true);
    enable(brand_filter_check, true);
  }
  for (std::string_view n : {sort_prompt, sort_option}) enable(n, sort_free);
  // Switching a box off discards its number, so a choice that is no longer visible as active
  // cannot restrict the run.
  if (o.group_filter == 0) o.group = 0;
  if (o.brand_filter == 0) o.brand = 0;
  if (o.customer_filter == 0) o.customer = 0;
  for (std::string_view n : {group_prompt, group_entry, group_button}) enable(n, o.group_filter != 0);
  for (std::string_view n : {brand_prompt, brand_entry, brand_button}) enable(n, o.brand_filter != 0);
  for (std::string_view n : {customer_prompt, customer_entry, customer_button}) enable(n, o.customer_filter != 0);
  const Found group = group_found(o.group);
  // Only a group of kind "A" is kept; for another kind the name is emptied and the number reset to
  // 0.
  o.group_name = group.found && group.kind == "A" ? group.name : std::string();
  if (!(group.found && group.kind == "A")) o.group = 0;
  o.brand_name = brand_found(o.brand).name;
  const Found customer = relation_found(o.customer);
  // Kind "D" marks a customer among the relations; another kind is dropped like an unknown number.
  const bool debtor = customer.found && customer.kind == "D";
  o.customer_name = debtor ? customer.name : std::string();
  if (!debtor) o.customer = 0;
  w.display();
}

// GRP carries the current number into the browse window and the chosen one back. When the window
// is not completed the choice stays as it was and the result is false.
bool look_up_group(Options& o) {
  GRP.clear();
  GRP.NUMMER = o.group;
  if (ovlogic::call_window([] { BrowseGroep("A"); }, ui::Request::Select) != ui::Response::Completed) return false;
  o.group = static_cast<std::int16_t>(GRP.NUMMER.value());
  return true;
}
bool look_up_brand(Options& o) {
  MRK.clear();
  MRK.NUMMER = o.brand;
  if (ovlogic::call_window([] { BrowseMerk(); }, ui::Request::Select) != ui::Response::Completed) return false;
  o.brand = MRK.NUMMER.value();
  return true;
}
// Uses REL to pass the number in and out, as look_up_group does with GRP. The choice still goes
// through the kind test in refresh.
bool look_up_customer(Options& o) {
  REL.clear();
  REL.NUMMER = o.customer;
  if (ovlogic::call_window([] { SelectRelatie("K"); }, ui::Request::Select) != ui::Response::Completed) return false;
  o.customer = REL.NUMMER.value();
  return true;
}

void accepted(ui::Window& w, Options& o, std::string_view control, std::string_view output) {
  // A number of none opens the lookup; none chosen there keeps the user in the field.
  const auto typed = [&](std::string_view entry, bool given, bool found, bool (*look)(Options&)) {
    // True lets accepted go on: another control was left, the field is empty, the number exists,
    // or one was picked in the lookup. If group 45 does not exist and the lookup is closed without
    // a choice, refresh resets it to 0, the field is selected again and accepted stops. A group
    // that exists but has another kind opens no lookup; refresh drops it.
    if (control != entry || !given || found || look(o)) return true;
    refresh(w, o, output);
    w.select(w.id_of(entry));
    return false;
  };
  if (!typed(group_entry, o.group != 0, group_found(o.group).found, look_up_group)) return;
  if (!typed(brand_entry, o.brand != 0, brand_found(o.brand).found, look_up_brand)) return;
  if (!typed(customer_entry, o.customer != 0, relation_found(o.customer).found, look_up_customer)) return;
  // The result of a button's lookup is not needed, because refresh follows in both cases and
  // brings the names in line with the numbers.
  if (control == group_button) look_up_group(o);
  if (control == brand_button) look_up_brand(o);
  if (control == customer_button) look_up_customer(o);
  refresh(w, o, output);
}

ui::ControlSpec lookup_row(std::string_view prompt_name, const char* prompt, std::string_view entry,
                           std::shared_ptr<ui::Binding> value, const char* picture, std::string_view button,
                           const char* tip, std::string_view name_control, std::shared_ptr<ui::Binding> name) {
  return ui::row({ui::prompt(prompt, std::string(prompt_name)),
                  ui::entry(std::string(entry), std::move(value), picture).width(10),
                  ui::button(std::string(button), "").icon("Icons\\magnifier.ico").tip(tip),
                  ui::string(std::string(name_control), std::move(name), "@s40")});
}

}  // namespace turnover_articles_detail

rt::ui::PrintOptionsDecl turnover_articles_options() {
  using namespace turnover_articles_detail;
  using ui::bind;
  // Shared with the lambdas below, since the window and the report use the choices after this
  // function has returned.
  auto o = std::make_shared<Options>();
  // The period starts on 1 January of the booking date's year and ends on that date, or on today
  // when no booking date is set: 15-03-2024 gives 01-01-2024 t/m 15-03-2024.
  const rt::DateNum booking = GLO::BOEKINGSDATUM.load() != 0 ? GLO::BOEKINGSDATUM.load() : rt::today();
  o->from = rt::make_date(rt::year_of(booking), 1, 1);
  o->to = booking;

  ui::PrintOptionsDecl d;
  d.procedure = "PresetOmzetArtikelen";
  d.caption = "Omzet artikelen";
  d.plural = "omzet artikelen";
  d.keep_position = true;
  d.options_before = {
      ui::row({ui::prompt("&Tijdvak:"), ui::entry("?LOC:Van", bind(o->from), "@d6-b").width(13),
               ui::calendar_button("?LOC:Van", std::string(CON::SELECTDATE)), ui::prompt("t/m:"),
               ui::entry("?LOC:Tot", bind(o->to), "@d6-b").width(13),
               ui::calendar_button("?LOC:Tot", std::string(CON::SELECTDATE))}),
      ui::check(std::string(group_totals_check), "Alleen totalen per groep weergeven", bind(o->group_totals)),
      ui::check(std::string(group_filter_check), "Toon omzet van slechts één artikelgroep", bind(o->group_filter)),
      lookup_row(group_prompt, "&Artikelgroep:", group_entry, bind(o->group), "@n_4b", group_button,
                 "Selecteer een artikelgroep", "?GRP:Naam", bind(o->group_name)),
      ui::check(std::string(brand_totals_check), "Alleen totalen per merk weergeven", bind(o->brand_totals)),
      ui::check(std::string(brand_filter_check), "Toon omzet van slechts één merk", bind(o->brand_filter)),
      lookup_row(brand_prompt, "&Merk:", brand_entry, bind(o->brand), "@n_6b", brand_button, "Selecteer een merk",
                 "?MRK:Naam", bind(o->brand_name)),
      ui::check(std::string(customer_filter_check), "Toon omzet van slechts één klant", bind(o->customer_filter)),
      lookup_row(customer_prompt, "&Klant:", customer_entry, bind(o->customer), "@n_6b", customer_button,
                 "Selecteer een klant", "?REL:Naam", bind(o->customer_name)),
      ui::row({ui::prompt("&Sorteer op:", std::string(sort_prompt)),
               ui::drop_list(std::string(sort_option), bind(o->sort), "Omzet|#O|Aantallen|#A|Artikelgroep|#G|Merk|#M")
                   .tip("Sorteer uitvoer op:")}),
  };
  d.output_prompt = "&Uitvoer naar:";
  d.before_show = [o](ui::Window& w) {
    // The picture in the declaration is only a start; the customer number gets the
    // administration's own picture when the window opens.
    w.set_picture(w.id_of(customer_entry), Ovlogic::SETRELATIENUMMERSTRING());
    refresh(w, *o, ui::output_printer);
  };
  d.on_output = [o](ui::Window& w, std::string_view output) { refresh(w, *o, output); };
  d.on_accepted = [o](ui::Window& w, std::string_view control, std::string_view output) {
    accepted(w, *o, control, output);
  };
  d.report = [o](std::string_view output) {
    ProcessOmzetArtikelen(o->from, o->to, output, o->sort, o->group, o->group_totals, o->customer, o->brand,
                          o->brand_totals);
  };
  return d;
}

// Passing an empty function switches the callback off again.
void set_turnover_articles_probe(std::function<void(const std::string&)> p) {
  turnover_articles_detail::probe() = std::move(p);
}

}  // namespace ovtrade::statistics

void PresetOmzetArtikelen() {
  // The guard holds the lookup tables of the window open while the options run; if they cannot be
  // opened no window appears.
  const rt::OpenGuard tables({Access::RELATIE, Access::GROEP, Access::MERK});
  if (!tables) return;
  ovlogic::run_print_options(ovtrade::statistics::turnover_articles_options(), Ovtrade::settings());
}

void ProcessOmzetArtikelen(rt::DateNum from, rt::DateNum to, std::string_view output, std::string_view sort,
                           std::int16_t group, std::uint8_t group_totals, std::int32_t customer, std::int32_t brand,
                           std::uint8_t brand_totals) {
  using namespace ovtrade::statistics::turnover_articles_detail;
  // OPENPOSTEN is not in this list, because the work table further down takes care of it.
  const rt::OpenGuard tables({Access::REGEL, Access::VERKOOPFACTUUR, Access::ARTIKEL, Access::GROEP, Access::MERK});
  if (!tables) return;
  const bool sheet = output == ui::output_sheet;
  if (sheet) group_totals = brand_totals = 0;
  ovlogic::ArticleTurnoverAnswer answer;
  Status st = Status::Ok;
  {
    // The block closes the progress window before a message, the sheet or the report appears.
    ui::WorkProgress progress(sheet ? "Exporteren naar Microsoft Excel" : "Voorbereiden overzicht",
                              ui::WorkProgress::Cancellable{.tip = "Annuleer Verwerking", .percent_suffix = "% Voltooid"});
    progress.report(0, 1);
    // The callback passes progress on and asks to go on or stop: it returns false once the user
    // has cancelled.
    st = ovlogic::turnover_per_article({.from = from, .to = to, .group = group, .brand = brand, .customer = customer}, answer,
                                       [&progress](int done, int of) {
                                         progress.report(done, of);
                                         return !progress.cancelled();
                                       });
  }
  // Tested before the status, so that a run stopped by the user is not reported as a read error.
  if (answer.cancelled) {
    ovlogic::tell({.title = "Omzet artikelen", .text = "De verwerking is afgebroken; er is geen overzicht gemaakt.",
                   .icon = rt::MessageIcon::Exclamation});
    return;
  }
  if (st != Status::Ok) {
    Access::REGEL->report(rt::FileManager::Operation::Read, st);
    return;
  }
  // Stops before a work table is made, so the sheet and the report have at least one row.
  if (answer.articles.empty()) {
    ovlogic::tell({.title = "Geen items", .text = "Er zijn geen gegevens gevonden voor verwerking.",
                   .icon = rt::MessageIcon::Exclamation});
    return;
  }
  // Must live to the end of the function, since the sheet and the report read their rows from it.
  rt::WorkTable work(*Access::OPENPOSTEN);
  if (work.status() != Status::Ok) {
    Access::OPENPOSTEN->report(rt::FileManager::Operation::Open, work.status());
    return;
  }
  // By brand for sort M or totals per brand, as Printing::by_brand has it. On failure write_rows
  // has already told the user.
  if (!write_rows(answer, sort == "M" || brand_totals != 0)) return;
  if (probe()) probe()(work.name());
  if (sheet) {
    write_sheet();
    return;
  }
  auto p = std::make_shared<Printing>();
  p->from = from;
  p->to = to;
  p->total = answer.total;
  p->sort = std::string(sort);
  p->group = group;
  p->brand = brand;
  p->customer = customer;
  p->group_totals = group_totals != 0;
  // Totals per group take precedence when both are asked, so at most one of the two flags is set.
  p->brand_totals = brand_totals != 0 && group_totals == 0;
  p->customer_name = customer_name_of(customer);
  ovlogic::run_report(report(p), ui::output_printer, Ovtrade::settings());
}

// Prints from rows that are already in the work table, without computing them again. The caller
// supplies the total, which the percentages are taken of.
void ReportOmzetArtikelen(rt::DateNum from, rt::DateNum to, double total, std::string_view sort, std::int16_t group,
                          std::uint8_t group_totals, std::int32_t customer, std::int32_t brand,
                          std::uint8_t brand_totals) {
  using namespace ovtrade::statistics::turnover_articles_detail;
  // Only over the work table of a run: the layout has no file of its own.
  if (Access::OPENPOSTEN->temporary_name().empty()) return;
  auto p = std::make_shared<Printing>();
  p->from = from;
  p->to = to;
  p->total = rt::Decimal::from_double(total, 2);
  p->sort = std::string(sort);
  p->group = group;
  p->brand = brand;
  p->customer = customer;
  p->group_totals = group_totals != 0;
  p->brand_totals = brand_totals != 0 && group_totals == 0;
  // Takes the name from REL as the caller left it, where ProcessOmzetArtikelen reads the customer
  // by number.
  p->customer_name = customer != 0 ? rt::rtrimmed(REL.NAAM) : std::string();
  ovlogic::run_report(report(p), ui::output_printer, Ovtrade::settings());
}
