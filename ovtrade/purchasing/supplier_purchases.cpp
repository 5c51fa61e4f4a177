/*
 * Adds up what one supplier delivered within a period, per article, and turns it into a printed
 * report or an Excel sheet. PresetInkoopArtikelen shows the options window, whose choices go to
 * ProcessInkoopArtikelen. There Gather walks the view of supplier_lines_view and sums in memory,
 * write_rows puts the sums in the OPENPOSTEN work table, and write_sheet or the table report reads
 * them back. The steps share the global record buffers (REG, IKO, ART, GRP, OPP, REL), so a fetch
 * in one step changes what the next one reads. The work table must exist before the rows are
 * written and stay until the output is done.
 */
#include "ovtrade/purchasing/supplier_purchases.h"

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
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/trade/groep.h"
#include "ovlogic/discounts.h"
#include "ovlogic/documents.h"
#include "ovlogic/money.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::purchasing {

namespace supplier_purchases_detail {

namespace ui = rt::ui;
using rt::Decimal;
using Op = rt::data::Condition::Op;
using rt::data::Status;

// Stands in for the description where a row has no article, on the sheet as well as on the report.
const char* const without_article = "Omzet zonder artikelcode";

// The callback lives in a function-local static, empty until set_supplier_purchases_probe() fills
// it; ProcessInkoopArtikelen tests it before calling.
std::function<void(const std::string&)>& probe() {
  static std::function<void(const std::string&)> p;
  return p;
}

// A formatted day that starts with a blank gets a zero there, so " 5" becomes "05"; an empty text
// is returned as it is.
std::string day_text(rt::DateNum d) {
  std::string t = rt::format_date("@d6-", d);
  if (!t.empty() && t[0] == ' ') t[0] = '0';
  return t;
}

// One article's row of the run, as the work table will hold it.
struct ArticleTotal {
  // Set again by each line of the article, from the joined article record; write_rows() sorts on
  // it.
  std::int16_t group = 0;
  Decimal quantity, amount;
};

// Owned by ProcessInkoopArtikelen and filled through a reference by Gather, so the sums outlive
// the progress window and the view.
struct Gathering {
  // The supplier's lines add up here and go to the work table in one go at the end: a
  // line costs no write, and the memory grows with the articles, not the lines.
  std::map<std::string, ArticleTotal> articles;
  // Has to be complete before the first row prints, because purchase_share() divides each row's
  // amount by it.
  Decimal total;
  // The rate of each order's currency and frozen rate, asked once.
  std::map<std::pair<std::string, std::string>, ovlogic::CurrencyRate> rates;
  // Empty means that no rate was refused. The caller looks at it after the run and shows the text.
  std::string refusal;  // why the run stopped: a currency without a rate
};

// Reads only: each line of the view lands in the Gathering and no table is written, so a run that
// is cancelled halfway leaves no rows behind.
class Gather final : public ui::ProcessManager {
public:
  Gather(ui::Window& w, rt::View& view, Gathering& g)
      : ProcessManager(w, "ProcessInkoopArtikelen", view, *Access::REGEL), g_(g) {}

  std::string caption_prefix() override { return {}; }

  ui::Next take_record() override {
    // The trade rules' conversion: the order's own rate, else the currency's; no rate stops
    // the run rather than counting the line at 0 or at 1.
    const std::string code = rt::rtrimmed(IKO.VALUTA);
    // The frozen rate is part of the cache key, as two orders in one currency can carry different
    // rates: a currency at 1.10 and at 1.08 gives two entries, each looked up once.
    const Decimal frozen = IKO.KOERS.value();
    auto at = g_.rates.find({code, frozen.to_string()});
    if (at == g_.rates.end()) {
      auto rate = ovlogic::currency_rate(code, frozen);
      if (!rate.value) {
        g_.refusal = rate.message;
        // The line at hand is not added, and the sums so far are dropped by the caller, which
        // returns before writing any row.
        return ui::Next::Close;
      }
      at = g_.rates.emplace(std::pair{code, frozen.to_string()}, *rate.value).first;
    }
    // Converted line by line, before adding, since one article can be bought in several
    // currencies. The same converted amount goes to the row and to the total, so lines of 10.00
    // and 5.50 give 15.50 in both and the rows add up to the total.
    const Decimal amount = ovlogic::to_base(REG.BEDRAG.value(), at->second);
    // The first line of an article creates its row. The code is trimmed so that padding cannot
    // split an article, and all lines with a blank code share one row under the empty key.
    ArticleTotal& row = g_.articles[rt::rtrimmed(REG.ARTIKEL)];
    row.group = static_cast<std::int16_t>(ART.GROEP.value());
    row.quantity += REG.GELEVERD.value();
    row.amount += amount;
    g_.total += amount;
    return ui::Next::Default;
  }

private:
  Gathering& g_;
};

}  // namespace supplier_purchases_detail

// Supplier and status are tested on the order, the dates on the line itself, so an order delivered
// in parts counts only with the lines received in the period. Both dates are included.
void supplier_lines_view(rt::View& view, std::int32_t supplier, rt::DateNum from, rt::DateNum to, std::int16_t group) {
  using namespace supplier_purchases_detail;
  // The numbers that join() returns say which table a filter looks at; 0 in the filters below is
  // REGEL itself.
  const int order = view.join(*Access::INKOOPORDER, IKO.IDkey, {"INKOOPID"}, true);
  const int article = view.join(*Access::ARTIKEL, ART.CodeKey, {"ARTIKEL"}, false);
  // ProcessInkoopArtikelen gives this same key to the progress bar; change the two together.
  view.order(&REG.InkoopKey);
  view.filter(order, "RELATIE", Op::Eq, std::int64_t{supplier});
  view.filter(order, "STATUS", Op::Eq, std::int64_t{9});
  view.filter(0, "MAGAZIJNDATUM", Op::Ge, std::int64_t{from});
  view.filter(0, "MAGAZIJNDATUM", Op::Le, std::int64_t{to});
  // Group 0 sets no filter, so it means all groups and not the articles whose group is 0.
  if (group != 0) view.filter(article, "GROEP", Op::Eq, std::int64_t{group});
}

namespace supplier_purchases_detail {

// The rows into the work table in the report's group order (by group, within it by article),
// which is then the table's own row order. A row that cannot be written is told once; its
// amount stays in the total.
void write_rows(const Gathering& g) {
  // Pointers into the map, not copies; they hold because the map is const here and outlives the
  // loop.
  std::vector<std::pair<const std::string*, const ArticleTotal*>> rows;
  rows.reserve(g.articles.size());
  for (const auto& [article, total] : g.articles) rows.emplace_back(&article, &total);
  // The sort must be stable: the map hands the articles over in code order, and that order has to
  // survive within a group. A (group 2), B (group 2) and C (group 1) become C, A, B.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second->group < b.second->group; });
  for (const auto& [article, total] : rows) {
    // Without the clear, fields that are not set below would carry over from the row before.
    OPP.clear();
    OPP.ARTIKEL = *article;
    // The work table borrows the layout of OPENPOSTEN: DEBET carries the received quantity and
    // SALDO the amount. The sheet, the report columns and take_row() all count on this.
    OPP.DEBET = total->quantity;
    OPP.SALDO = total->amount;
    if (Access::OPENPOSTEN->try_insert() != Status::Ok)
      ovlogic::tell({.title = "Fout", .text = "Het overzicht kan niet worden bijgewerkt.", .icon = rt::MessageIcon::Stop});
  }
}

// The article of the work row in ART's buffer; false (and ART cleared) for a blank or unknown
// code.
bool read_article(const std::string& code) {
  // Cleared before the test on a blank code, otherwise the previous row's description and unit
  // would still be in the buffer.
  ART.clear();
  if (code.empty()) return false;
  ART.CODE = code;
  if (Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok) return true;
  // The failed search leaves its code in the buffer, so it is emptied once more.
  ART.clear();
  return false;
}

std::string sheet_number(const Decimal& d) { return d.to_string(); }

// The sheet of the run: a title line, the column titles in row 3, a row per article from row
// 4 in article code order, and the total under them.
void write_sheet(const std::string& supplier_name, rt::DateNum from, rt::DateNum to) {
  constexpr std::int32_t ole = 1;
  Ovlogic::EXCELWERKBLAD(ole, 1);
  struct Column {
    const char* title;
    std::int32_t width;
    const char* format;
  };
  // Must outlive `columns`, which keeps only a pointer to its characters.
  const std::string amount_title = "Inkoop ex.BTW in " + GLO::ADMINMUNT.get();
  const Column columns[] = {{"Artikel", 12, "@"},           {"Omschrijving", 40, "@"},         {"Aantal", 10, "#.##0,00"},
                            {"Eenheid", 10, "@"},           {"Gemiddelde prijs", 18, "#.##0,00"},
                            {amount_title.c_str(), 18, "#.##0,00"}};
  // The titles stand in row 3: row 1 holds the sheet's title.
  for (std::int32_t c = 1; c <= 6; ++c) Ovlogic::EXCELKOLOM(ole, c, "", columns[c - 1].width, columns[c - 1].format);
  Ovlogic::EXCELCEL(ole, 1, 1,
                    "Inkopen leverancier: " + supplier_name + " - tijdvak: " + day_text(from) + " t/m " + day_text(to), "A");
  for (std::int32_t c = 1; c <= 6; ++c) Ovlogic::EXCELCEL(ole, 3, c, columns[c - 1].title, "A");
  Ovlogic::EXCELRIJVET(ole, 3);

  // Raised before each use: the first article lands in row 4, below the titles.
  std::int32_t row = 3;
  rt::View view(*Access::OPENPOSTEN);
  // The rows were stored in group order, so the sheet asks for article order itself. Field numbers
  // count from 1 and the view's from 0, hence the minus one.
  view.order({{.field = OPP.ARTIKEL.number() - 1}});
  // Read in pages: 600 rows come as 512 and 88, and the short page ends the loop without another
  // read. The length of the sheet is tested between pages, so a page once begun is written out
  // whole.
  constexpr int page = 512;
  Status st = view.open();
  if (st == Status::Ok) st = view.first(page);
  while (st == Status::Ok && view.size() > 0 && !ovlogic::sheet_too_long(ole)) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& o = static_cast<const OPENPOSTEN&>(view.row(i));
      ++row;
      const std::string code = rt::rtrimmed(o.ARTIKEL);
      // For a blank or unknown code ART is empty, so the description falls back to the fixed text
      // and the unit stays blank.
      const bool known = read_article(code);
      const std::string r = std::to_string(row);
      Ovlogic::EXCELCEL(ole, row, 1, code, "A");
      Ovlogic::EXCELCEL(ole, row, 2, known ? rt::rtrimmed(ART.OMSCHRIJVING) : std::string(without_article), "A");
      Ovlogic::EXCELCEL(ole, row, 3, sheet_number(o.DEBET.value()), "D2");
      Ovlogic::EXCELCEL(ole, row, 4, rt::rtrimmed(ART.EENHEID), "A");
      Ovlogic::EXCELCEL(ole, row, 5, Ovlogic::Formula("=AFRONDEN(F" + r + "/C" + r + ";2)"));
      Ovlogic::EXCELCEL(ole, row, 6, sheet_number(o.SALDO.value()), "D2");
    }
    if (view.size() < page) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  view.close();
  Ovlogic::EXCELCEL(ole, row + 1, 5, "Totaal", "A");
  // The range starts above the first article, but the title in row 3 is text and adds nothing to a
  // sum. With two articles the last row is 5, and the total over F2:F5 stands in row 6.
  Ovlogic::EXCELCEL(ole, row + 1, 6, Ovlogic::Formula("=SOM(F2:F" + std::to_string(row) + ")"));
  Ovlogic::EXCELRIJVET(ole, row + 1);
  Ovlogic::EXCELWERKBLAD(ole, 255);
}

// Opens RELATIE itself, as ProcessInkoopArtikelen does not have it among its tables. Nothing is
// reported on failure: a table that won't open or an unknown number gives an empty name.
std::string supplier_name_of(std::int32_t number) {
  const rt::OpenGuard open(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return {};
  REL.clear();
  REL.NUMMER = number;
  return Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok ? rt::rtrimmed(REL.NAAM) : std::string();
}

// ---- The report --------------------------------------------------------------------------

struct Printing {
  // Held by a shared_ptr that the report's callbacks copy. The columns are bound to fields of this
  // object, so it has to stay alive, at one address, while the report runs.
  rt::DateNum from = 0, to = 0;
  Decimal total;
  std::string sort;
  std::int16_t group = 0;
  bool group_totals = false;
  std::string supplier_name;
  // The row at hand.
  std::string quantity;
  // Recomputed by take_row() for each row, together with the quantity text; the bound columns
  // print whatever is here at that moment.
  Decimal price, share;
};

const char* const amount_picture = "@n-14`2";
// One position wider than the row's picture, since the total can outgrow the amounts it adds.
const char* const total_picture = "@n-15`2";
const char* const price_picture = "@n10`2b";
const char* const share_picture = "@n7`2~%~";

// Runs for each row before it prints and works from OPP's buffer. The total is that of the run, so
// with one group chosen the shares are shares of that group: 25.00 out of 200.00 gives 12.50.
void take_row(Printing& p) {
  p.share = purchase_share(OPP.SALDO.value(), p.total);
  p.quantity = Ovlogic::DECIMAALNAARSTRING(OPP.DEBET.value());
  p.price = average_purchase_price(OPP.SALDO.value(), OPP.DEBET.value());
  // A blank code names no article and no group, so both names are filled in here; the detail line
  // and the group header print from these buffers.
  if (rt::rtrimmed(OPP.ARTIKEL).empty()) {
    ART.OMSCHRIJVING = without_article;
    GRP.NAAM = without_article;
  }
}

// GROEP is joined to the article, not to the work row, which holds no group number of its own. For
// group order no sort is asked at all: it rests on write_rows() having stored the rows of a group
// next to each other.
void arrange_rows(rt::View& view, const Printing& p) {
  const int article = view.join(*Access::ARTIKEL, ART.CodeKey, {"ARTIKEL"}, false);
  view.join(*Access::GROEP, GRP.NummerKey, {"GROEP"}, false, article);
  if (p.sort == "O") view.order({{.field = OPP.SALDO.number() - 1, .descending = true}});
  else if (p.sort == "A") view.order({{.field = OPP.DEBET.number() - 1, .descending = true}});
  // By group and article: the order the run wrote the rows in.
  else view.order(static_cast<const rt::Key*>(nullptr));
}

void regular_weight(rt::report::Band& band) {
  for (rt::report::Control& c : band.controls) c.bold(false);
}

// The variants: group totals only, one group, or another order than by group.
void shape_variants(rt::report::Report& page, const Printing& p, const std::vector<int>& x) {
  using namespace rt::report;
  using ui::bind;
  // The controls of every variant are made first, some of them hidden; the branches below then
  // only hide, show or restyle them by name.
  Group& groups = page.group("GROEP");
  groups.header = band("GROEPKOP", 260, {
      value(bind(ART.GROEP), "@n_4", at(cell(x, 0), 40)).named("?ART:Groep").bold(),
      value(bind(GRP.NAAM), "@s30", at(cell(x, 1), 40)).named("?GRP:Naam").bold(),
  });
  groups.header.keep_with_next();
  // Hidden copies of the header's number and name. They take over when only group totals print and
  // the header itself is gone.
  groups.footer.controls.push_back(value(bind(ART.GROEP), "@n_4", at(cell(x, 0), 60)).named("?ART:Groep:2").hide());
  groups.footer.controls.push_back(value(bind(GRP.NAAM), "@s30", at(cell(x, 1, 3), 60)).named("?GRP:Naam:2").hide());
  groups.footer.controls.push_back(text("Subtotaal:", at(cell(x, 4), 60)).named("?Subtotaal").right().bold());
  Band& closing = page.band("TOTAAL");
  closing.controls.push_back(text("Totaal:", at(cell(x, 4), 60)).named("?Totaal").right().bold());
  closing.controls.push_back(value(bind([] { return GLO::ADMINMUNT.get(); }, nullptr), "", at(cell(x, 6), 60)).named("?Munt").bold());

  // The footer carries the whole report in this variant, so no later branch may hide it. The
  // options window sees to that: refresh() drops the single group and sets the sort to "G" when
  // group totals are on.
  if (p.group_totals) {
    // The rows still count in the sums; only their line does not print.
    Band& detail = page.band("DETAIL");
    for (Control& c : detail.controls) c.hidden = true;
    // Hiding the controls alone would leave an empty strip for each article.
    detail.height = 0;
    groups.header.hidden = true;
    page.control("?ART:Groep:2").hidden = false;
    page.control("?GRP:Naam:2").hidden = false;
    page.control("?Subtotaal").hidden = true;
    regular_weight(groups.footer);
    regular_weight(closing);
    // The titles are found by their text, so a title changed in report() has to be changed here
    // too.
    for (Control& c : page.header.controls) {
      if (c.kind != ControlKind::Text || c.value) continue;
      if (c.text == "Artikel") c.text = "Groep";
      else if (c.text == "Aantal" || c.text == "Gemiddelde prijs") c.hidden = true;
    }
  }
  // With one group the subtotal would repeat the total, so only the total stays; the group header
  // still names the group.
  if (p.group != 0) {
    groups.footer.hidden = true;
    regular_weight(closing);
  }
  // Sorted by amount or quantity, the rows of a group no longer stand together, and a group break
  // would come back again and again with partial sums.
  if (p.sort != "G") {
    groups.header.hidden = true;
    groups.footer.hidden = true;
    regular_weight(closing);
  }
}

// Builds the layout for both ProcessInkoopArtikelen and ReportInkoopArtikelen. The callbacks hold
// `p` by value, which keeps the data alive after this function returns.
ovlogic::TableReport report(const std::shared_ptr<Printing>& p) {
  using rt::report::mm;
  using ui::bind;
  ovlogic::TableReport t;
  t.procedure = "ReportInkoopArtikelen";
  t.name = "Inkopen per leverancier";
  t.access = Access::OPENPOSTEN;
  t.relate = Relate::OPENPOSTEN;
  t.plural = "inkopen per leverancier";
  t.caption = "Afdrukken";
  t.title = p->group_totals ? "Inkopen per artikelgroep" : "Inkoop artikelen per leverancier";
  t.arrange = [p](rt::View& view) { arrange_rows(view, *p); };
  t.on_row = [p] { take_row(*p); };
  const ui::Align right = ui::Align::Right;
  t.columns = {
      {.title = "Artikel", .value = bind(OPP.ARTIKEL), .picture = "@s14", .width = mm(26)},
      {.title = "Omschrijving", .value = bind(ART.OMSCHRIJVING), .picture = "@s40", .width = mm(64)},
      {.title = "Aantal", .value = bind(p->quantity), .picture = "@s11", .width = mm(20), .align = right},
      {.title = "", .value = bind(ART.EENHEID), .width = mm(12)},
      {.title = "Gemiddelde prijs", .value = bind(p->price), .picture = price_picture, .width = mm(22), .align = right},
      {.title = "Inkoop ex.BTW in " + GLO::ADMINMUNT.get(), .value = bind(OPP.SALDO), .picture = amount_picture,
       .width = mm(26), .align = right},
      {.title = "Inkoop in %", .value = bind(p->share), .picture = share_picture, .width = mm(20), .align = right},
  };
  t.header_lines = {
      [p] { return "Tijdvak: " + day_text(p->from) + " t/m " + day_text(p->to); },
      [p] { return "Leverancier: " + p->supplier_name; },
  };
  // The columns of the sums count from 0: 5 is the amount and 6 the share. Inserting a column
  // above shifts them, and also the cells that shape_variants() uses.
  t.group = ovlogic::ReportGroup{.on = bind(ART.GROEP),
                                 .sums = {{.column = 5, .of = bind(OPP.SALDO), .picture = amount_picture},
                                          {.column = 6, .of = bind(p->share), .picture = share_picture}}};
  t.total = ovlogic::ReportTotal{.sums = {{.column = 5, .of = bind(OPP.SALDO), .picture = total_picture}}};
  // The column edges, one more than there are columns: 0, then mm(26), then that plus mm(64), and
  // so on. shape_variants() places its texts on them so that they line up with the columns.
  std::vector<int> x{0};
  for (const ovlogic::ReportColumn& c : t.columns) x.push_back(x.back() + c.width);
  t.shape = [p, x](rt::report::Report& page) { shape_variants(page, *p, x); };
  return t;
}

// ---- The options window ------------------------------------------------------------------

struct Options {
  rt::DateNum from = 0, to = 0;
  std::int32_t supplier = 0;
  std::string supplier_name;
  // Bound to the check boxes. Only `group_totals` goes to the run; `one_group` works through
  // `group`, which refresh() sets to 0 when the box is off.
  std::uint8_t group_totals = 0, one_group = 0;
  std::int16_t group = 0;
  std::string group_name;
  std::string sort = "G";
};

// The same names declare the controls and are compared in accepted() and refresh(), so they are
// spelled once.
constexpr std::string_view supplier_entry = "?LOC:Relatie", supplier_button = "?Button:Relatie",
                           group_check = "?LOC:FilterGroep", totals_check = "?LOC:Groeptotaal",
                           group_entry = "?LOC:Groep", group_button = "?Button:Groep", group_prompt = "?Groep:Prompt",
                           sort_option = "?LOC:Sorteer", sort_prompt = "?Sorteer:Prompt";

// `found` tells an unknown group from one with a blank name; it is also false for group 0 and when
// the table cannot be opened.
std::string group_name_of(std::int16_t number, bool& found) {
  found = false;
  if (number == 0) return {};
  const rt::OpenGuard open(*Access::GROEP, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return {};
  GRP.clear();
  GRP.NUMMER = number;
  if (Access::GROEP->try_fetch(GRP.NummerKey) != Status::Ok) return {};
  found = true;
  return rt::rtrimmed(GRP.NAAM);
}

// supplier_chosen() reads REL.SOORT directly after this call, so the search has to go through
// REL's own buffer.
bool supplier_exists(std::int32_t number) {
  if (number == 0) return false;
  const rt::OpenGuard open(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return false;
  REL.clear();
  REL.NUMMER = number;
  return Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok;
}

// The states the check boxes and the output ask for, and the names of the choices.
void refresh(ui::Window& w, Options& o, std::string_view output) {
  // The order counts: the sheet clears the check boxes, group totals clear the single group, and
  // only then is the group number dropped. With group 12 chosen, a switch to the sheet leaves
  // group 0, and switching back does not restore it.
  const bool sheet = output == ui::output_sheet;
  if (sheet) {
    o.group_totals = 0;
    o.one_group = 0;
    o.sort = "G";
  }
  if (o.group_totals != 0) {
    o.one_group = 0;
    o.sort = "G";
  }
  if (o.one_group == 0) o.group = 0;
  w.enable(w.id_of(totals_check), !sheet);
  w.enable(w.id_of(group_check), o.group_totals == 0);
  for (std::string_view n : {group_prompt, group_entry, group_button}) w.enable(w.id_of(n), o.one_group != 0);
  w.hide(w.id_of(group_button), o.group_totals != 0);
  for (std::string_view n : {sort_prompt, sort_option}) w.enable(w.id_of(n), o.group_totals == 0 && !sheet);
  o.supplier_name = supplier_name_of(o.supplier);
  bool found = false;
  o.group_name = group_name_of(o.group, found);
  w.display();
}

// The number typed so far is put in REL before the list opens, and the choice comes back through
// the same buffer. When the list is left without a choice, the option keeps its value.
bool look_up_supplier(Options& o) {
  REL.clear();
  REL.NUMMER = o.supplier;
  if (ovlogic::call_window([] { SelectRelatie("L"); }, ui::Request::Select) != ui::Response::Completed) return false;
  o.supplier = REL.NUMMER.value();
  return true;
}

bool look_up_group(Options& o) {
  GRP.clear();
  GRP.NUMMER = o.group;
  if (ovlogic::call_window([] { BrowseGroep("A"); }, ui::Request::Select) != ui::Response::Completed) return false;
  o.group = static_cast<std::int16_t>(GRP.NUMMER.value());
  return true;
}

void accepted(ui::Window& w, Options& o, std::string_view control, std::string_view output) {
  // An unknown number opens the list at once; leaving it without a choice puts the user back in
  // the field. An empty field (0) passes here, so that it can be left, and is stopped by
  // supplier_chosen() when the report is asked for.
  if (control == supplier_entry && o.supplier != 0 && !supplier_exists(o.supplier) && !look_up_supplier(o)) {
    refresh(w, o, output);
    w.select(w.id_of(supplier_entry));
    return;
  }
  if (control == supplier_button) look_up_supplier(o);
  // Group 0 is accepted without a search. An unknown group is treated like an unknown supplier:
  // the list first, then back to the field.
  if (control == group_entry && o.group != 0) {
    bool found = false;
    (void)group_name_of(o.group, found);
    if (!found && !look_up_group(o)) {
      refresh(w, o, output);
      w.select(w.id_of(group_entry));
      return;
    }
  }
  if (control == group_button) look_up_group(o);
  refresh(w, o, output);
}

// Only a creditor's purchases are asked for.
bool supplier_chosen(ui::Window& w, const Options& o) {
  // The kind is read only after the supplier was found, as REL holds no valid record otherwise.
  // Upper and lower case count alike.
  const bool creditor = supplier_exists(o.supplier) && rt::upper(rt::rtrimmed(REL.SOORT)) == "C";
  if (!creditor) w.select(w.id_of(supplier_entry));
  return creditor;
}

}  // namespace supplier_purchases_detail

rt::Decimal average_purchase_price(const rt::Decimal& amount, const rt::Decimal& quantity) {
  // 10.00 over 3 gives 3.33; the zero test keeps the division from failing.
  if (quantity.is_zero()) return rt::Decimal(0);
  return ovlogic::ROUND(amount / quantity, ovlogic::cent());
}

rt::Decimal purchase_share(const rt::Decimal& amount, const rt::Decimal& total) {
  if (total.is_zero()) return rt::Decimal(0);
  // Each share is rounded on its own, so the printed shares need not add up to 100: three equal
  // rows give 33.33 each, 99.99 together.
  return ovlogic::ROUND(amount * rt::Decimal(100) / total, ovlogic::cent());
}

// Replaces the previous callback; an empty function switches the call off.
void set_supplier_purchases_probe(std::function<void(const std::string&)> p) {
  supplier_purchases_detail::probe() = std::move(p);
}

rt::ui::PrintOptionsDecl supplier_purchases_options() {
  using namespace supplier_purchases_detail;
  using ui::bind;
  // The declaration outlives this function, so the callbacks share ownership of the options that
  // the controls are bound to.
  auto o = std::make_shared<Options>();
  // Without a booking date (0) today counts. The proposed period runs from 1 January of that year
  // up to the date itself: 14 March gives 1 January to 14 March.
  const rt::DateNum booking = GLO::BOEKINGSDATUM.load() != 0 ? GLO::BOEKINGSDATUM.load() : rt::today();
  o->from = rt::make_date(rt::year_of(booking), 1, 1);
  o->to = booking;

  ui::PrintOptionsDecl d;
  d.procedure = "PresetInkoopArtikelen";
  d.caption = "Inkoop artikelen";
  d.plural = "inkopen per leverancier";
  d.options_before = {
      ui::string("?Tekst1", "Met dit overzicht kunt u een specificatie krijgen van ingekochte (ontvangen)"),
      ui::string("?Tekst2", "goederen (exclusief btw). U kunt zelf een aantal selecties bepalen."),
      ui::row({ui::prompt("Tijdvak:"), ui::entry("?LOC:Van", bind(o->from), "@d6-b").width(13), ui::prompt("t/m:"),
               ui::entry("?LOC:Tot", bind(o->to), "@d6-b").width(13)}),
      ui::row({ui::prompt("Leverancier:"),
               ui::entry(std::string(supplier_entry), bind(o->supplier), "@n_6b")
                   .tip("Geef hier een geldig leveranciersnummer op")
                   .width(40),
               ui::button(std::string(supplier_button), "").icon("Icons\\magnifier.ico").tip("Selecteer een leverancier"),
               ui::string("?REL:Naam", bind(o->supplier_name), "@s40")}),
      ui::check(std::string(totals_check), "Alleen groepstotalen weergeven", bind(o->group_totals)),
      ui::check(std::string(group_check), "Alleen de omzet van slechts één artikelgroep weergeven", bind(o->one_group)),
      ui::row({ui::prompt("Artikelgroep:", std::string(group_prompt)),
               ui::entry(std::string(group_entry), bind(o->group), "@n_4b").tip("Geef hier een artikelgroep op").width(30),
               ui::button(std::string(group_button), "").icon("Icons\\magnifier.ico").tip("Selecteer een artikelgroep"),
               ui::string("?GRP:Naam", bind(o->group_name), "@s30")}),
      ui::row({ui::prompt("Sorteer uitvoer op:", std::string(sort_prompt)),
               ui::option(std::string(sort_option), "", bind(o->sort),
                          {ui::radio("Omzet", "O"), ui::radio("Aantallen", "A"), ui::radio("Artikelgroep", "G")})}),
  };
  // The picture for the supplier number is only known at run time and replaces the one declared
  // above. The first refresh brings the check boxes and fields into their starting state.
  d.before_show = [o](ui::Window& w) {
    w.set_picture(w.id_of(supplier_entry), Ovlogic::SETRELATIENUMMERSTRING());
    refresh(w, *o, ui::output_printer);
  };
  d.on_output = [o](ui::Window& w, std::string_view output) { refresh(w, *o, output); };
  d.on_accepted = [o](ui::Window& w, std::string_view control, std::string_view output) {
    accepted(w, *o, control, output);
  };
  // Keeps the report from starting while no creditor is filled in.
  d.before_report = [o](ui::Window& w, std::string_view) { return supplier_chosen(w, *o); };
  d.report = [o](std::string_view output) {
    ProcessInkoopArtikelen(o->supplier, o->from, o->to, output, o->sort, o->group, o->group_totals);
  };
  return d;
}

}  // namespace ovtrade::purchasing

void PresetInkoopArtikelen() {
  // Held until the window closes, as the look-ups and name searches use both tables throughout.
  const rt::OpenGuard tables({Access::RELATIE, Access::GROEP});
  if (!tables) return;
  ovlogic::run_print_options(ovtrade::purchasing::supplier_purchases_options(), Ovtrade::settings());
}

void ProcessInkoopArtikelen(std::int32_t supplier, rt::DateNum from, rt::DateNum to, std::string_view output,
                            std::string_view sort, std::int16_t group, std::uint8_t group_totals) {
  using namespace ovtrade::purchasing::supplier_purchases_detail;
  const rt::OpenGuard tables({Access::INKOOPORDER, Access::REGEL, Access::ARTIKEL, Access::GROEP, Access::VALUTA});
  if (!tables) return;
  // Declared outside the block below because the rows must survive the progress window: they are
  // read until the sheet or the report is finished.
  rt::WorkTable work(*Access::OPENPOSTEN);
  if (work.status() != Status::Ok) {
    Access::OPENPOSTEN->report(rt::FileManager::Operation::Open, work.status());
    return;
  }
  const bool sheet = output == ui::output_sheet;
  Gathering g;
  {
    // The inner block ends the view and the progress window before any output starts.
    rt::View view(*Access::REGEL);
    ovtrade::purchasing::supplier_lines_view(view, supplier, from, to, group);
    ui::Window w(ui::progress_window_spec(sheet ? "Exporteren naar Microsoft Excel" : "Voortgang ...", "Annuleren"));
    Gather run(w, view, g);
    run.set_progress_key(REG.InkoopKey);
    run.set_timer(ui::ProcessManager::default_timer);
    run.set_percent_suffix(" Voltooid");
    run.run();
    // Tested before the outcome, so that a missing rate is explained to the user instead of the
    // run ending silently. Neither case has written a row yet.
    if (!g.refusal.empty()) {
      ovlogic::tell({.title = "Fout", .text = g.refusal, .icon = rt::MessageIcon::Stop});
      return;
    }
    if (run.outcome() == ui::ProcessManager::Outcome::Cancelled || run.outcome() == ui::ProcessManager::Outcome::Failed)
      return;
  }
  // No lines in the period: no output and no message.
  if (g.articles.empty()) return;
  write_rows(g);
  if (probe()) probe()(work.name());
  // The tables opened above do not include RELATIE; an unknown supplier gives an empty name and
  // the output still goes ahead.
  const std::string name = supplier_name_of(supplier);
  if (sheet) {
    write_sheet(name, from, to);
  } else {
    auto p = std::make_shared<Printing>();
    p->from = from;
    p->to = to;
    // The unrounded sum of the run, not a sum over the stored rows, so a row that could not be
    // written still weighs in the percentages.
    p->total = g.total;
    p->sort = std::string(sort);
    p->group = group;
    p->group_totals = group_totals != 0;
    p->supplier_name = name;
    ovlogic::run_report(report(p), output, Ovtrade::settings());
  }
}

void ReportInkoopArtikelen(rt::DateNum from, rt::DateNum to, double total, std::string_view sort, std::int16_t group,
                           std::uint8_t group_totals) {
  using namespace ovtrade::purchasing::supplier_purchases_detail;
  // Only over the work table of a run: the layout has no file of its own.
  if (Access::OPENPOSTEN->temporary_name().empty()) return;
  auto p = std::make_shared<Printing>();
  p->from = from;
  p->to = to;
  // The total arrives as a double and is brought back to two decimals before the shares are taken
  // from it.
  p->total = rt::Decimal::from_double(total, 2);
  p->sort = std::string(sort);
  p->group = group;
  p->group_totals = group_totals != 0;
  // Taken from REL's buffer as it stands, so the caller must have the supplier's record there.
  p->supplier_name = rt::rtrimmed(REL.NAAM);
  ovlogic::run_report(report(p), ui::output_printer, Ovtrade::settings());
}
