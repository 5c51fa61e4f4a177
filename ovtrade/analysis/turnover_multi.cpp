/*
 * Reports the turnover of invoice lines over a date range in an Excel workbook, and declares the
 * options window where the user picks the range, filter, grouping and margin. The window passes
 * its filter as text to ProcessOmzetMulti, which reads the joined lines into MultiTotals, sorts
 * and breaks the totals into output rows and lets SheetWriter write them from top to bottom. The
 * files' global record buffers are shared by the reading, the name lookups and the selection
 * windows, so a value has to be taken from a buffer before the next lookup on that file replaces
 * it.
 */
#include "ovtrade/analysis/turnover_multi.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/windows.h"
#include "ovtrade/analysis/turnover_multi_figures.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/window.h"

namespace ovtrade::analysis {

namespace {

namespace ui = rt::ui;
using Op = rt::data::Condition::Op;

// The trimmed text of a field, or of the row `key` finds in `file` after `fill` set its key.
template <class Fill, class Take>
std::string looked_up(rt::FileManager* file, const rt::Key& key, Fill fill, Take take) {
  // Opens without an error message and keeps the file's position for whoever is reading it. A file
  // that does not open gives the same empty text as a row that is not found, so callers cannot
  // tell the two apart.
  const rt::OpenGuard open(*file, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return {};
  // The key fields must be in the buffer before the fetch, because try_fetch searches by what they
  // hold.
  fill();
  if (file->try_fetch(key) != rt::data::Status::Ok) return {};
  return rt::rtrimmed(take());
}

// Article groups ("A") and customer groups ("D") share one file and are found by number alone, so
// the kind is tested after the fetch. If group 7 is a "D", asking for it as "A" gives an empty
// name.
std::string group_name(std::int16_t number, const char* kind) {
  if (number == 0) return {};
  const std::string name = looked_up(
      Access::GROEP, GRP.NummerKey, [&] { GRP.clear(); GRP.NUMMER = number; },
      [&] { return rt::rtrimmed(GRP.SOORT.str()) == kind ? GRP.NAAM.str() : std::string(); });
  return name;
}

MultiNames store_names() {
  // The functions capture nothing and can outlive this call. Nothing is cached either: each name
  // asked for is a new fetch that overwrites the record buffer of its file.
  MultiNames n;
  n.group = [](MultiLevel level, const MultiKey& k) -> std::string {
    switch (level) {
      case MultiLevel::ArticleGroup: return group_name(k.article_group, "A");
      case MultiLevel::CustomerGroup: return group_name(k.customer_group, "D");
      case MultiLevel::Brand:
        return looked_up(Access::MERK, MRK.NummerKey, [&] { MRK.clear(); MRK.NUMMER = k.brand; },
                         [] { return MRK.NAAM.str(); });
      case MultiLevel::Customer:
        return looked_up(Access::RELATIE, REL.NummerKey, [&] { REL.clear(); REL.NUMMER = k.customer; },
                         [] { return REL.NAAM.str(); });
      case MultiLevel::Country:
        return looked_up(Access::LAND, LND.CodeKey, [&] { LND.clear(); LND.CODE = k.country; },
                         [] { return LND.NAAM.str(); });
      case MultiLevel::Territory:
        return looked_up(Access::RAYON, RAY.CodeKey, [&] { RAY.clear(); RAY.CODE = k.territory; },
                         [] { return RAY.NAAM.str(); });
    }
    return {};
  };
  n.article = [](const std::string& code) -> std::string {
    if (code.empty()) return {};
    return looked_up(Access::ARTIKEL, ART.CodeKey, [&] { ART.clear(); ART.CODE = code; },
                     [] { return ART.OMSCHRIJVING.str(); });
  };
  return n;
}

// The invoice lines of the period with their invoice (inner), customer and article (outer),
// narrowed by the filter's bound conditions.
void multi_view(rt::View& view, rt::DateNum from, rt::DateNum to, const MultiFilter& f) {
  const auto field = [](rt::FieldBase& x) { return x.name(); };
  view.order(&REG.FactuurKey);
  // Keeps only the lines that carry an invoice number; the inner join below then also drops lines
  // whose invoice is not found.
  view.filter(0, field(REG.VERKOOPFACTUUR), Op::Gt, std::int64_t{0});
  const int invoice = view.join(*Access::VERKOOPFACTUUR, VKF.IDkey, {"VERKOOPFACTUUR"}, true);
  // Hangs off the invoice rather than the line, since the customer number is read from there. As
  // an outer join it keeps the turnover of an invoice whose customer row is missing.
  const int customer = view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, false, invoice);
  const int article = view.join(*Access::ARTIKEL, ART.CodeKey, {"ARTIKEL"}, false);
  // Both bounds are inclusive, so from 1 January to 31 January takes in the invoices of both days.
  // The invoice's date decides, not one of the line.
  view.filter(invoice, field(VKF.DATUM), Op::Ge, std::int64_t{from});
  view.filter(invoice, field(VKF.DATUM), Op::Le, std::int64_t{to});
  // A filter left at zero or empty adds no condition, and the conditions that are added must all
  // hold together.
  if (!f.article.empty()) view.filter(0, field(REG.ARTIKEL), Op::Eq, f.article);
  if (f.article_group != 0) view.filter(article, field(ART.GROEP), Op::Eq, std::int64_t{f.article_group});
  if (f.brand != 0) view.filter(article, field(ART.MERK), Op::Eq, std::int64_t{f.brand});
  if (f.customer != 0) view.filter(invoice, field(VKF.RELATIE), Op::Eq, std::int64_t{f.customer});
  // Customer group and country come from the customer's record, whereas the territory below comes
  // from the invoice. Changing a customer's group therefore moves older invoices to the new group
  // in this report, but changing the customer's territory does not move them.
  if (f.customer_group != 0) view.filter(customer, field(REL.GROEP), Op::Eq, std::int64_t{f.customer_group});
  if (!f.country.empty()) view.filter(customer, field(REL.LAND), Op::Eq, f.country);
  if (!f.territory.empty()) view.filter(invoice, field(VKF.RAYON), Op::Eq, f.territory);
}

class MultiReading final : public ui::ProcessManager {
public:
  // The totals are held by reference and must outlive the reading; ProcessOmzetMulti declares them
  // before it.
  MultiReading(ui::Window& w, rt::View& view, MultiTotals& totals)
      : ProcessManager(w, "ProcessOmzetMulti", view, *Access::REGEL), totals_(totals) {}

  ui::Next take_record() override {
    // Copies the line and its joined rows out of the record buffers, as the next record replaces
    // them. Amount and rate are passed on as stored; no conversion is done here. Texts are trimmed
    // so that padding cannot split one article or country into two keys.
    totals_.add({.invoice = static_cast<std::int32_t>(VKF.ID.value()),
                 .amount = REG.BEDRAG.value(),
                 .cost = REG.MAGAZIJNPRIJS.value(),
                 .rate = VKF.KOERS.value(),
                 .slip_line = REG.VERKOOPPAKBONREGEL.value(),
                 .article = rt::rtrimmed(REG.ARTIKEL.str()),
                 .composite = ART.SAMENGESTELDPRODUCT.value() != 0,
                 .article_group = static_cast<std::int16_t>(ART.GROEP.value()),
                 .brand = static_cast<std::int32_t>(ART.MERK.value()),
                 .customer = static_cast<std::int32_t>(VKF.RELATIE.value()),
                 .customer_group = static_cast<std::int16_t>(REL.GROEP.value()),
                 .country = rt::rtrimmed(REL.LAND.str()),
                 .territory = rt::rtrimmed(VKF.RAYON.str())});
    return ui::Next::Default;
  }

private:
  MultiTotals& totals_;
};

// Palette colours of the workbook.
constexpr std::int32_t white = 2, grey = 16, purple = 25, orange = 45;

// Writes the rows through the workbook control whose id is in ole. Without margin, columns 4 to 6
// are neither set up nor filled.
struct SheetWriter {
  std::int32_t ole = 0;
  bool margin = false;

  void amounts(std::int32_t row, const rt::Decimal& turnover, const std::optional<rt::Decimal>& cost, bool zero_shown) {
    const char* format = zero_shown ? "D2" : "D2b";
    Ovlogic::EXCELCEL(ole, row, 3, turnover.to_string(), format);
    // An absent cost leaves the three margin columns blank, even when margins are asked for.
    if (!margin || !cost) return;
    Ovlogic::EXCELCEL(ole, row, 4, cost->to_string(), format);
    // The margin is derived here rather than stored: turnover 200.00 with cost 150.00 gives 50.00
    // in column 5, and column 6 holds it as a percentage.
    Ovlogic::EXCELCEL(ole, row, 5, (turnover - *cost).to_string(), format);
    Ovlogic::EXCELCEL(ole, row, 6, margin_percent(turnover, *cost).to_string(), format);
    for (std::int32_t c = 4; c <= 6; ++c) Ovlogic::EXCELFONTKLEUR(ole, row, c, grey);
  }

  void heading(rt::DateNum from, rt::DateNum to, const MultiGrouping& g) {
    // Selects the worksheet and sets up the columns before any cell is written, so heading has to
    // run before row and total.
    Ovlogic::EXCELWERKBLAD(ole, 1, 1);
    // The "@" format makes Excel treat columns 1 and 2 as text; a code such as 00123 would
    // otherwise lose its leading zeros.
    Ovlogic::EXCELKOLOM(ole, 1, "", 14, "@");
    Ovlogic::EXCELKOLOM(ole, 2, "", 40, "@");
    Ovlogic::EXCELKOLOM(ole, 3, "", 12, "#.##0,00", "R");
    if (margin) {
      Ovlogic::EXCELKOLOM(ole, 4, "", 12, "#.##0,00", "R");
      Ovlogic::EXCELKOLOM(ole, 5, "", 12, "#.##0,00", "R");
      Ovlogic::EXCELKOLOM(ole, 6, "", 6, "0,00", "R");
    }
    const std::string sign = rt::rtrimmed(GLO::ADMINMUNT.get());
    Ovlogic::EXCELCEL(ole, 1, 1, "Tijdvak:");
    Ovlogic::EXCELCEL(ole, 1, 2, rt::format_date("@d06", from) + " t/m " + rt::format_date("@d06-", to), "A");
    Ovlogic::EXCELCEL(ole, 1, 3, sign, "A");
    Ovlogic::EXCELUITLIJNING(ole, 1, 3, "C");
    Ovlogic::EXCELCEL(ole, 2, 1, "Omzet:");
    Ovlogic::EXCELCEL(ole, 2, 2, "in " + sign + " per " + g.dimension, "A");
    if (margin) {
      Ovlogic::EXCELCEL(ole, 2, 4, "Kostprijs", "A");
      Ovlogic::EXCELCEL(ole, 2, 5, "Marge", "A");
      Ovlogic::EXCELCEL(ole, 2, 6, "in % ", "A");
    }
    for (std::int32_t row = 1; row <= 2; ++row) {
      Ovlogic::EXCELRIJVET(ole, row);
      // The coloured band covers columns 1 to 3 only, with or without margin; the margin headings
      // stay on the plain background.
      for (std::int32_t c = 1; c <= 3; ++c) {
        Ovlogic::EXCELCELKLEUR(ole, row, c, purple);
        Ovlogic::EXCELFONTKLEUR(ole, row, c, white);
      }
    }
  }

  void row(std::int32_t r, const MultiOut& o) {
    switch (o.kind) {
      case MultiRowKind::Header:
        // A group header shows the group's key and name without amounts; those follow in the
        // group's subtotal row.
        Ovlogic::EXCELCEL(ole, r, 1, o.a, "A");
        Ovlogic::EXCELCEL(ole, r, 2, o.b, "A");
        Ovlogic::EXCELRIJVET(ole, r);
        for (std::int32_t c = 1; c <= 3; ++c) {
          Ovlogic::EXCELFONTKLEUR(ole, r, c, white);
          Ovlogic::EXCELCELKLEUR(ole, r, c, orange);
        }
        break;
      case MultiRowKind::Article:
      case MultiRowKind::TotalsOnly:
        Ovlogic::EXCELCEL(ole, r, 1, o.a, "A");
        Ovlogic::EXCELCEL(ole, r, 2, o.b, "A");
        amounts(r, o.turnover, o.cost, false);
        break;
      case MultiRowKind::Subtotal:
        // Column 1 stays empty and the label is aligned right, so that it stands next to its
        // amount.
        Ovlogic::EXCELCEL(ole, r, 2, o.b, "A");
        Ovlogic::EXCELUITLIJNING(ole, r, 2, "R");
        amounts(r, o.turnover, o.cost, false);
        Ovlogic::EXCELRIJVET(ole, r);
        break;
      case MultiRowKind::GroupSubtotal:
        Ovlogic::EXCELCEL(ole, r, 2, o.b, "A");
        Ovlogic::EXCELUITLIJNING(ole, r, 2, "R");
        // Passes no cost on purpose, so this subtotal shows turnover only while the margin columns
        // stay blank.
        amounts(r, o.turnover, std::nullopt, false);
        Ovlogic::EXCELRIJVET(ole, r);
        break;
    }
  }

  void total(std::int32_t r, const MultiTotals& totals) {
    Ovlogic::EXCELCEL(ole, r, 2, "Totaal", "A");
    Ovlogic::EXCELUITLIJNING(ole, r, 2, "R");
    // The grand total is taken from the totals themselves, not added up from the written rows, so
    // subtotals cannot be counted twice. A zero is shown here, unlike in the rows above.
    amounts(r, totals.turnover(), totals.cost(), true);
    Ovlogic::EXCELRIJVET(ole, r);
    for (std::int32_t c = 1; c <= 3; ++c) {
      Ovlogic::EXCELFONTKLEUR(ole, r, c, white);
      Ovlogic::EXCELCELKLEUR(ole, r, c, purple);
    }
    const std::string sign = rt::rtrimmed(GLO::ADMINMUNT.get());
    const auto remark = [this](std::int32_t at, const std::string& text) {
      Ovlogic::EXCELCEL(ole, at, 1, text, "A");
      Ovlogic::EXCELRIJVET(ole, at);
      Ovlogic::EXCELFONTKLEUR(ole, at, 1, grey);
    };
    // The remarks take the rows straight below the total: with the total on row 8 they stand on
    // row 9 and, with margin, on row 10.
    remark(r + 1, "Omzet in " + sign + " exclusief btw, order-/factuurkorting en auto.verzendkosten.");
    if (margin) remark(r + 2, "Marge is bruto op basis van v.v.p.");
  }
};

}  // namespace

}  // namespace ovtrade::analysis

void ProcessOmzetMulti(rt::DateNum from, rt::DateNum to, std::string_view filter_text, std::string_view grouping_code,
                       std::uint8_t totals_only, std::uint8_t margin) {
  using namespace ovtrade::analysis;
  // The filter arrives in the text form that multi_filter_text makes in the options window, so
  // both functions must keep to the same format.
  const std::optional<MultiFilter> filter = read_multi_filter(filter_text);
  const std::optional<MultiGrouping> grouping = multi_grouping(grouping_code);
  // Both inputs are checked before a window or view is opened. A bad one ends in a message and a
  // Cancelled response, without a workbook.
  if (!filter || !grouping) {
    ovlogic::tell({.title = "Fout",
                   .text = !filter ? "Het filter van het overzicht kan niet worden gelezen."
                                   : "Onbekende sortering voor het overzicht.",
                   .icon = rt::MessageIcon::Stop});
    ovlogic::set_response(rt::ui::Response::Cancelled);
    return;
  }
  // Margin figures only for a user with the right to see them.
  const bool with_margin = margin != 0 && Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), 255) == 0;
  // The messages come once the progress window is gone.
  enum class Told : std::uint8_t { Nothing, Empty, Done } told = Told::Nothing;
  // The lambda records the outcome in told, which is captured by reference and read after
  // run_window has returned.
  ovlogic::run_window({Relate::REGEL}, Ovtrade::settings(), [&](const rt::ui::Call&) {
    MultiTotals totals;
    rt::ui::WindowSpec spec = rt::ui::progress_window_spec("Voortgang ...", "Annuleren");
    // This hidden control is the workbook's host, and its id is the handle for the Excel calls. It
    // must be in the spec before the spec is moved into the window.
    spec.controls.push_back(rt::ui::ControlSpec(rt::ui::ControlKind::Group, "?Werkblad").hidden());
    rt::ui::Window w(std::move(spec));
    const auto ole = static_cast<std::int32_t>(w.id_of("?Werkblad"));
    rt::View view(*Access::REGEL);
    multi_view(view, from, to, *filter);
    // Holds references to the window, view and totals, so it is declared after them and destroyed
    // first.
    MultiReading reading(w, view, totals);
    // The same key that multi_view orders by, so progress follows the order in which the lines are
    // read.
    reading.set_progress_key(REG.FactuurKey);
    reading.set_status("");
    const rt::ui::Response response = reading.run();
    // With no turnover found this returns before the first Excel call, so no empty workbook is
    // made.
    if (totals.empty()) {
      told = Told::Empty;
      return rt::ui::completed_or_cancelled(response);
    }
    std::vector<MultiRow> rows = totals.rows();
    // Sorting has to come before breaking: a break row is made where the group changes, so the
    // rows of one group must be adjacent.
    sort_multi_rows(rows, *grouping);
    // The names are looked up here, after the reading has ended, because those lookups refill the
    // record buffers that the view was using.
    const std::vector<MultiOut> out = multi_break_rows(rows, *grouping, totals_only != 0, store_names());
    SheetWriter sheet{.ole = ole, .margin = with_margin};
    sheet.heading(from, to, *grouping);
    // The heading takes rows 1 and 2. Five output rows then fill rows 3 to 7, which leaves r at 8
    // for the total.
    std::int32_t r = 3;
    for (const MultiOut& o : out) sheet.row(r++, o);
    sheet.total(r, totals);
    Ovlogic::EXCELWERKBLAD(ole, 255, r + 1);
    told = Told::Done;
    return rt::ui::completed_or_cancelled(response);
  });
  if (told == Told::Empty)
    ovlogic::tell({.title = "Pas uw selectie aan", .text = "Er is geen omzet behaald die voldoet aan uw selectie.",
                   .icon = rt::MessageIcon::Information});
  if (told == Told::Done)
    ovlogic::tell({.title = "Klaar", .text = "Uw overzicht staat in Excel", .icon = rt::MessageIcon::Information});
}

namespace ovtrade::analysis {

namespace {

// The window's choices, kept between its runs.
struct MultiChoice {
  std::int32_t from = 0, to = 0;
  MultiFilter filter;
  // Only for display: refresh_names derives these from the filter's keys, and they are not passed
  // to the report.
  std::string article_name, article_group_name, brand_name, customer_name, customer_group_name, country_name,
      territory_name;
  // "A" goes with totals_only being off; the options window clears and disables that box for it.
  std::string grouping = "A";
  std::uint8_t totals_only = 0, margin = 0, close_after = 1;
};

// A filter field: its entry, magnifier, name and tips.
struct FilterField {
  // The entry and button names are also what check_field compares with the accepted control, and
  // on_accepted recognises a button by its "?Button:" prefix. A new field has to follow both.
  const char* prompt;
  const char* entry;
  const char* button;
  const char* name;
  const char* entry_tip;
  const char* button_tip;
};
constexpr FilterField article_field{"&Artikel:", "?LOC:Artikel", "?Button:Artikel", "?ART:Omschrijving",
                                    "Geef hier een geldige artikelcode op",
                                    "Selecteer een artikel  waarop u het filter wilt plaatsen"};
constexpr FilterField article_group_field{"Artikel&groep:", "?LOC:ArtikelGroep", "?Button:ArtikelGroep",
                                          "?GRP:NaamArtikel", "Geef hier een geldige artikelgroep op",
                                          "Selecteer een artikelgroep  waarop u het filter wilt plaatsen"};
constexpr FilterField brand_field{"&Merk:", "?LOC:Merk", "?Button:Merk", "?MRK:Naam", "Geef hier een geldig merk op",
                                  "Selecteer het merk  waarop u het filter wilt plaatsen"};
constexpr FilterField customer_field{"&Klant:", "?LOC:Klant", "?Button:Klant", "?REL:Naam", "",
                                     "Selecteer een klant  waarop u het filter wilt plaatsen"};
constexpr FilterField customer_group_field{"Kla&ntgroep:", "?LOC:KlantGroep", "?Button:KlantGroep",
                                           "?GRP:NaamKlant", "Geef hier een geldige klantgroep op",
                                           "Selecteer een klantgroep  waarop u het filter wilt plaatsen"};
constexpr FilterField country_field{"&Land:", "?LOC:Land", "?Button:Land", "?LND:Naam", "",
                                    "Selecteer een land waarop u het filter wilt plaatsen"};
constexpr FilterField territory_field{"&Rayon/verk.:", "?LOC:Rayon", "?Button:Rayon", "?RAY:Naam", "",
                                      "Selecteer een rayon of verkoper  waarop u het filter wilt plaatsen"};

ui::ControlSpec filter_row(const FilterField& f, std::shared_ptr<ui::Binding> value, std::string picture,
                           std::string& name, int width) {
  // Value and name are bound, not copied, so what they refer to must live as long as the window.
  // Here that is the shared MultiChoice.
  ui::ControlSpec entry = ui::entry(f.entry, std::move(value), std::move(picture)).width(width);
  if (*f.entry_tip != '\0') entry.tip(f.entry_tip);
  return ui::row({ui::prompt(f.prompt), std::move(entry),
                  ui::button(f.button, "").icon("Icons\\magnifier.ico").tip(f.button_tip),
                  ui::string(std::string(f.name), ui::bind(name), "@s40")});
}

// Opens a lookup in select mode; true when the user chose a row (then in its buffer).
bool chosen(std::string_view procedure, std::vector<std::string> arguments) {
  // The caller must copy the key out of the buffer straight after a true result, because
  // refresh_names looks up the same files and overwrites it.
  return ovlogic::call_window([procedure, arguments] { (void)ovbase::call_procedure(procedure, arguments); },
                              ui::Request::Select) == ui::Response::Completed;
}

// The names beside the filters; a group of another kind is cleared (true: the field to go to).
std::optional<std::string> refresh_names(MultiChoice& c) {
  // Copied before the groups may be cleared below, which does no harm: only the brand, customer,
  // country and territory are read from it here.
  MultiKey k{.article = c.filter.article, .article_group = c.filter.article_group, .brand = c.filter.brand,
             .customer = c.filter.customer, .customer_group = c.filter.customer_group, .country = c.filter.country,
             .territory = c.filter.territory};
  const MultiNames names = store_names();
  std::optional<std::string> wrong;
  c.article_name = names.article(rt::rtrimmed(c.filter.article));
  c.article_group_name = group_name(c.filter.article_group, "A");
  // A number is set but no group of this kind has a name for it, so the filter is reset to 0 and
  // the entry is returned for the focus. The customer group below does the same and, if both are
  // wrong, is the one returned.
  if (c.filter.article_group != 0 && c.article_group_name.empty()) {
    c.filter.article_group = 0;
    wrong = article_group_field.entry;
  }
  c.customer_group_name = group_name(c.filter.customer_group, "D");
  if (c.filter.customer_group != 0 && c.customer_group_name.empty()) {
    c.filter.customer_group = 0;
    wrong = customer_group_field.entry;
  }
  // An unset filter skips the lookup and blanks the name. Unlike the groups, a brand, customer,
  // country or territory that is not found keeps its value here.
  c.brand_name = c.filter.brand != 0 ? names.group(MultiLevel::Brand, k) : std::string();
  c.customer_name = c.filter.customer != 0 ? names.group(MultiLevel::Customer, k) : std::string();
  c.country_name = !rt::rtrimmed(c.filter.country).empty() ? names.group(MultiLevel::Country, k) : std::string();
  c.territory_name = !rt::rtrimmed(c.filter.territory).empty() ? names.group(MultiLevel::Territory, k) : std::string();
  return wrong;
}

// Whether the filled field names an existing row; the lookup opens for one that does not (or
// when `asked`), and the chosen key replaces the field. False: the user cancelled the lookup.
bool check_field(MultiChoice& c, std::string_view control, bool asked) {
  MultiFilter& f = c.filter;
  if (control == article_field.entry || control == article_field.button) {
    if (!asked && (rt::rtrimmed(f.article).empty() || !store_names().article(rt::rtrimmed(f.article)).empty())) {
      // An article without a description still exists: look it up by its key.
      if (rt::rtrimmed(f.article).empty()) return true;
      const std::string code = rt::rtrimmed(f.article);
      if (!looked_up(Access::ARTIKEL, ART.CodeKey, [&] { ART.clear(); ART.CODE = code; },
                     [] { return std::string("x"); }).empty())
        return true;
    }
    // The magnifier (asked) leads straight here, even when the code in the field is valid.
    if (!chosen(ovlogic::procedures::SelectArtikel, {""})) return false;
    f.article = rt::rtrimmed(ART.CODE.str());
    return true;
  }
  // Ties a field to its test, its selection window and the step that copies the chosen key. The
  // functions refer to this call's filter, so the table must not outlive the call.
  struct Numbered {
    const FilterField& field;
    std::function<bool()> exists;
    std::string_view procedure;
    std::vector<std::string> arguments;
    std::function<void()> take;
  };
  // Each test yields the constant "x" for a found row, so a row with a blank name still exists. An
  // empty or zero field passes, which lets the user clear a filter without a window opening. The
  // group tests ignore the kind: a customer group's number typed as article group passes here and
  // is then reset by refresh_names.
  const Numbered numbered[] = {
      {article_group_field,
       [&] { return f.article_group == 0 || !looked_up(Access::GROEP, GRP.NummerKey, [&] { GRP.clear(); GRP.NUMMER = f.article_group; }, [] { return std::string("x"); }).empty(); },
       ovlogic::procedures::BrowseGroep, {"A"}, [&] { f.article_group = static_cast<std::int16_t>(GRP.NUMMER.value()); }},
      {brand_field,
       [&] { return f.brand == 0 || !looked_up(Access::MERK, MRK.NummerKey, [&] { MRK.clear(); MRK.NUMMER = f.brand; }, [] { return std::string("x"); }).empty(); },
       ovlogic::procedures::BrowseMerk, {}, [&] { f.brand = static_cast<std::int32_t>(MRK.NUMMER.value()); }},
      {customer_field,
       [&] { return f.customer == 0 || !looked_up(Access::RELATIE, REL.NummerKey, [&] { REL.clear(); REL.NUMMER = f.customer; }, [] { return std::string("x"); }).empty(); },
       ovlogic::procedures::SelectRelatie, {"D"}, [&] { f.customer = static_cast<std::int32_t>(REL.NUMMER.value()); }},
      {customer_group_field,
       [&] { return f.customer_group == 0 || !looked_up(Access::GROEP, GRP.NummerKey, [&] { GRP.clear(); GRP.NUMMER = f.customer_group; }, [] { return std::string("x"); }).empty(); },
       ovlogic::procedures::BrowseGroep, {"D"}, [&] { f.customer_group = static_cast<std::int16_t>(GRP.NUMMER.value()); }},
      {country_field,
       [&] { return rt::rtrimmed(f.country).empty() || !looked_up(Access::LAND, LND.CodeKey, [&] { LND.clear(); LND.CODE = rt::rtrimmed(f.country); }, [] { return std::string("x"); }).empty(); },
       ovlogic::procedures::BrowseLand, {}, [&] { f.country = rt::rtrimmed(LND.CODE.str()); }},
      {territory_field,
       [&] { return rt::rtrimmed(f.territory).empty() || !looked_up(Access::RAYON, RAY.CodeKey, [&] { RAY.clear(); RAY.CODE = rt::rtrimmed(f.territory); }, [] { return std::string("x"); }).empty(); },
       ovlogic::procedures::BrowseRayon, {}, [&] { f.territory = rt::rtrimmed(RAY.CODE.str()); }},
  };
  for (const Numbered& n : numbered) {
    if (control != n.field.entry && control != n.field.button) continue;
    if (!asked && n.exists()) return true;
    // Cancelling leaves the filter as it was, including a typed key that does not exist; the false
    // result lets the caller put the focus back.
    if (!chosen(n.procedure, n.arguments)) return false;
    n.take();
    return true;
  }
  // Controls that are no filter field, such as the dates and the check boxes, have nothing to look
  // up and pass.
  return true;
}

std::string grouping_list() {
  std::string out;
  // Builds pairs of shown text and stored code: the choices X with code A and Y with code B give
  // "X|#A|Y|#B". The separator is left out before the first pair.
  for (const auto& [text, code] : multi_grouping_choices()) out += (out.empty() ? "" : "|") + text + "|#" + code;
  return out;
}

constexpr std::string_view totals_box = "?LOC:Totalen", margin_box = "?LOC:Marge", grouping_list_name = "?LOC:Sorteer";

}  // namespace

rt::ui::PrintOptionsDecl turnover_multi_options() {
  using ui::bind;
  // Shared by the bindings and the callbacks below. The callbacks each hold the pointer, which
  // keeps the bound fields alive after this function has returned.
  auto c = std::make_shared<MultiChoice>();
  const rt::DateNum booking = GLO::BOEKINGSDATUM.load();
  // The period starts as the booking date's year so far: a booking date of 15 March 2024 gives 1
  // January to 15 March 2024.
  c->from = rt::make_date(rt::year_of(booking), 1, 1);
  c->to = booking;
  ui::PrintOptionsDecl d;
  d.procedure = "PresetOmzetMulti";
  d.caption = "Multi selectie omzet informatie";
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  // Preselects the worksheet; before_show disables the choice of output, so this value stays.
  d.first_output = [] { return std::string(ui::output_sheet); };
  d.options_before = {
      ui::string("?Uitleg1", "Met dit overzicht kunt u een uitgebreide selectie maken voor uw omzetoverzicht."),
      ui::string("?Uitleg2", "De selectie die u opgeeft heeft een logische EN functie. De omzet is in de"),
      ui::string("?Uitleg3", "basisvaluta exclusief btw, order-/factuurkorting en verzendkosten."),
      ui::group("Filter",
                {ui::row({ui::prompt("&Tijdvak:"), ui::entry("?LOC:Van", bind(c->from), "@d6-").width(50),
                          ui::prompt("t/m:"), ui::entry("?LOC:Tot", bind(c->to), "@d6-").width(50)}),
                 filter_row(article_field, bind(c->filter.article), "@s14", c->article_name, 60),
                 filter_row(article_group_field, bind(c->filter.article_group), "@n_4b", c->article_group_name, 30),
                 filter_row(brand_field, bind(c->filter.brand), "@n_4b", c->brand_name, 30),
                 filter_row(customer_field, bind(c->filter.customer), "@n_8b", c->customer_name, 40),
                 filter_row(customer_group_field, bind(c->filter.customer_group), "@n_4b", c->customer_group_name,
                            30),
                 filter_row(country_field, bind(c->filter.country), "@s2", c->country_name, 20),
                 filter_row(territory_field, bind(c->filter.territory), "@s2", c->territory_name, 20)}),
      ui::row({ui::prompt("&Sorteer per:"),
               ui::drop_list(std::string(grouping_list_name), bind(c->grouping), grouping_list())
                   .tip("Sorteer uitvoer per")
                   .width(90)}),
      ui::check(std::string(totals_box), "Alleen totalen vermelden", bind(c->totals_only)),
  };
  d.options = {
      ui::check(std::string(margin_box), "Marge informatie tonen", bind(c->margin)),
      ui::check("?LOC:Sluiten", "Venster sluiten na overzicht", bind(c->close_after)),
  };
  d.before_show = [c](ui::Window& w) {
    // The output is the workbook only.
    w.enable(w.id_of("?Uitvoer"), false);
    // Follows the same right as ProcessOmzetMulti, so the box cannot be ticked by a user for whom
    // the margin would be left out.
    w.enable(w.id_of(margin_box), Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), 255) == 0);
    w.enable(w.id_of(totals_box), c->grouping != "A");
    (void)refresh_names(*c);
    // Needed because refresh_names changes the bound texts, which the controls show only once they
    // are displayed again.
    w.display();
  };
  d.on_accepted = [c](ui::Window& w, std::string_view control, std::string_view) {
    if (control == grouping_list_name) {
      // Disabling the box would not untick it, so an earlier tick is cleared here before it can
      // reach the report.
      if (c->grouping == "A") c->totals_only = 0;
      w.enable(w.id_of(totals_box), c->grouping != "A");
    }
    const bool button = control.starts_with("?Button:");
    // A typed key whose lookup is cancelled gets the focus back on its entry. After a cancelled
    // magnifier the focus is left alone, since nothing was typed.
    if (!check_field(*c, control, button) && !button) w.select(w.id_of(control));
    // Runs after check_field so that the names match a newly chosen key. A group of the wrong kind
    // moves the focus last and so overrides the selection above.
    if (const std::optional<std::string> wrong = refresh_names(*c)) w.select(w.id_of(*wrong));
    w.display();
  };
  d.report = [c](std::string_view) {
    // The values are read from the shared choice when the report is started, not when the window
    // is declared. The chosen output is ignored, as there is only the workbook.
    ProcessOmzetMulti(c->from, c->to, multi_filter_text(c->filter), c->grouping, c->totals_only,
                      c->margin);
  };
  d.stays_open = [c] { return c->close_after == 0; };
  return d;
}

}  // namespace ovtrade::analysis

void PresetOmzetMulti() {
  // Builds a new declaration on each call, so the period is derived from the booking date at that
  // moment.
  ovlogic::run_print_options(ovtrade::analysis::turnover_multi_options(), Ovtrade::settings());
}
