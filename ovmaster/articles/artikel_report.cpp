/*
 * Lets the user choose filters, sort order and output for a list of articles, then builds that
 * list as printed rows or spreadsheet columns. artikel_preset declares the options window; its
 * callbacks share one options object and, on confirmation, pass plain values to ReportArtikel,
 * where 0 means no filter on group or brand. ReportArtikel has artikel_report declare the table,
 * joins, filter and columns. For each row, on_row must fill the shared row object from the record
 * buffers before the columns bound to it are shown. The last invoice date comes from a list
 * gathered once, and only for the short list.
 */
#include "ovmaster/articles/artikel_report.h"

#include <algorithm>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/trade/groep.h"
#include "ovcodes/trade/merk.h"
#include "ovlogic/checks.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovmaster/articles/product_samenstelling_report.h"
#include "ovmaster/ovmaster.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/table.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovmaster {

namespace {

namespace ui = rt::ui;
using rt::Filter;
using ui::bind;

// GETBEVOEGDHEID answers 0 when the user holds this right, so output_rule compares with 0 and not
// with true.
constexpr std::int16_t right_laatste_datum = 200;

// Sorted by group, within a group by code: read by keyset like any key.
const std::string groep_code_key = rt::declared_sort<ARTIKEL>({"GROEP", "CODE"});

// The window's choices, kept for as long as the window and the report it runs.
struct ArtikelOpties {
  // The tick boxes are bytes holding 0 or 1 because the window's controls bind to them directly;
  // ReportArtikel turns them into bool.
  std::uint8_t verkort = 1;
  std::uint8_t filter_groep = 0;
  std::int16_t groep = 0;
  std::uint8_t filter_merk = 0;
  std::int32_t merk = 0;
  // One of the letters in the drop list's "#" values: C, Z, O or G. artikel_report looks at the
  // first character only.
  std::string sorteer = "C";
  std::uint8_t laatste_datum = 0;
  // Only shown beside the entries. toon_namen refreshes both from the numbers, so the numbers stay
  // the one source.
  std::string groep_naam, merk_naam;
};

// The name of group `nummer` of kind 'A', or nullopt when there is no such article group;
// blank for 0.
std::optional<std::string> groep_naam(std::int16_t nummer) {
  // Zero means no group chosen, which is valid: the caller gets an empty name and not nullopt, so
  // toon_namen raises no message.
  if (nummer == 0) return std::string();
  // The report joins this same table and calls this function for its header line, hence the
  // request to keep the position.
  const rt::OpenGuard open(*Access::GROEP, rt::OpenGuard::Options{.report = false, .keep_position = true});
  GRP.NUMMER = nummer;
  if (!open || Access::GROEP->try_fetch(GRP.NummerKey) != rt::data::Status::Ok) return std::nullopt;
  // A group of another kind gives the same nullopt as a missing one. A caller that must tell the
  // two apart has to fetch again, as on_accepted does in artikel_preset.
  if (rt::rtrim(GRP.SOORT.str()) != "A") return std::nullopt;
  return std::string(rt::rtrim(GRP.NAAM.str()));
}

// Works like groep_naam but without a test on kind: empty text for 0, nullopt when the brand can't
// be opened or found.
std::optional<std::string> merk_naam(std::int32_t nummer) {
  if (nummer == 0) return std::string();
  const rt::OpenGuard open(*Access::MERK, rt::OpenGuard::Options{.report = false, .keep_position = true});
  MRK.NUMMER = nummer;
  if (!open || Access::MERK->try_fetch(MRK.NummerKey) != rt::data::Status::Ok) return std::nullopt;
  return std::string(rt::rtrim(MRK.NAAM.str()));
}

// "Laatste verkoopdatum tonen" only for the short sheet of a user with right 200.
void output_rule(ui::Window& w, ArtikelOpties& o, std::string_view output) {
  const bool allowed = output == ui::output_sheet && o.verkort != 0 &&
                       Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_laatste_datum) == 0;
  // The choice is cleared as well as disabled. Otherwise a tick set for the sheet would still be
  // passed to the report after the user switched to the printer or to the full list.
  if (!allowed) o.laatste_datum = 0;
  w.enable(w.id_of("?LOC:LAATSTEDATUM"), allowed);
}

// Brings the numbers and controls in line with the two filter boxes. The report receives only the
// numbers, not the boxes, so unticking has to zero them: with group 12 entered and the box
// cleared, groep becomes 0 and the list covers all groups again.
void filter_states(ui::Window& w, ArtikelOpties& o) {
  if (o.filter_groep == 0) o.groep = 0;
  if (o.filter_merk == 0) o.merk = 0;
  for (const char* c : {"?Groep:Prompt", "?LOC:GROEP", "?CALLLOOKUP:GROEP"}) w.enable(w.id_of(c), o.filter_groep != 0);
  for (const char* c : {"?Merk:Prompt", "?LOC:MERK", "?CALLLOOKUP:MERK"}) w.enable(w.id_of(c), o.filter_merk != 0);
}

// The lookup of groups or brands at the current number: the chosen one, or nullopt.
std::optional<std::int64_t> kies_groep(std::int16_t at) {
  // The record buffer carries the number both ways: it is set before the lookup opens and read
  // back afterwards, but only when the lookup was completed. "A" is the same kind that groep_naam
  // demands.
  GRP.NUMMER = at;
  if (ovlogic::call_window([] { BrowseGroep("A"); }, ui::Request::Select) != ui::Response::Completed)
    return std::nullopt;
  return GRP.NUMMER.get_int();
}

// Same exchange through the buffer as kies_groep, for brands.
std::optional<std::int64_t> kies_merk(std::int32_t at) {
  MRK.NUMMER = at;
  if (ovlogic::call_window([] { BrowseMerk(); }, ui::Request::Select) != ui::Response::Completed) return std::nullopt;
  return MRK.NUMMER.get_int();
}

// The names beside the entries; a group that is no article group is refused and cleared.
void toon_namen(ui::Window& w, ArtikelOpties& o) {
  const std::optional<std::string> groep = groep_naam(o.groep);
  // Only nullopt is refused; group 0 yields an empty name and passes. The number is zeroed along
  // with its name, so a refused group can't reach the report as a filter.
  if (!groep) {
    Ovlogic::FOUTIEVEINVOER("U heeft een ongeldige groep opgegeven.");
    o.groep = 0;
    o.groep_naam.clear();
    w.select(w.id_of("?LOC:GROEP"));
  } else {
    o.groep_naam = *groep;
  }
  // An unknown brand is treated more mildly than an unknown group: its name goes blank, but the
  // number stays and no message appears.
  o.merk_naam = merk_naam(o.merk).value_or(std::string());
}

}  // namespace

// Flags 1 to 5 index the table from zero: flag 1 gives 39 and flag 5 gives 46. A higher flag gives
// 3, and zero or a negative one gives 0, so the table is never read outside its bounds.
int artikel_vlag_kleur(int flag) {
  static constexpr int colours[] = {39, 33, 43, 6, 46};
  if (flag <= 0) return 0;
  return flag <= 5 ? colours[flag - 1] : 3;
}

// Declares the options window. The controls bind to fields of the object behind `o`, and the
// callbacks hold shared pointers to it, which keeps those fields alive after this function
// returns. A nonzero group starts with its filter box ticked; without that tick, filter_states
// would zero the group when the window opens.
ui::PrintOptionsDecl artikel_preset(std::int16_t group) {
  auto o = std::make_shared<ArtikelOpties>();
  o->groep = group;
  o->filter_groep = group != 0 ? 1 : 0;
  const auto magnifier = [](std::string name, std::string tip) {
    return ui::button(std::move(name), "").icon("Icons\\magnifier.ico").tip(std::move(tip)).lookup();
  };
  ui::PrintOptionsDecl d;
  d.procedure = "PresetArtikel";
  d.caption = "Afdrukken artikelen ";
  d.general_tab = "&Algemeen";
  d.output_prompt = "&Uitvoer naar:";
  d.options_before = {
      ui::check("?LOC:VERKORT", "&Verkorte lijst afdrukken", bind(o->verkort)).tip("Lijst verkort afdrukken"),
      ui::check("?LOC:FILTERGROEP", "Slechts één artikelgroep afdrukken", bind(o->filter_groep)),
      ui::row({ui::prompt("&Groep:", "?Groep:Prompt"),
               ui::entry("?LOC:GROEP", bind(o->groep), "@n4b").tip("Geef hier een artikelgroep op"),
               magnifier("?CALLLOOKUP:GROEP", "Selecteer een artikelgroep"),
               ui::string("?GRP:NAAM", bind(o->groep_naam))}),
      ui::check("?LOC:FILTERMERK", "Slechts één merk afdrukken", bind(o->filter_merk)),
      ui::row({ui::prompt("&Merk:", "?Merk:Prompt"),
               ui::entry("?LOC:MERK", bind(o->merk), "@n4b").tip("Geef hier een merk op"),
               magnifier("?CALLLOOKUP:MERK", "Selecteer een merk"), ui::string("?MRK:NAAM", bind(o->merk_naam))}),
      ui::row({ui::prompt("&Sorteren op:"),
               ui::drop_list("?LOC:SORTEER", bind(o->sorteer), "Code|#C|Zoekcode|#Z|Omschrijving|#O|Groep|#G")
                   .width(80)}),
  };
  d.options = {
      ui::check("?LOC:LAATSTEDATUM", "Laatste verkoopdatum tonen", bind(o->laatste_datum)).disabled(),
      ui::row({ui::button("?BUTTON:PRODUCTEN", "Samengestelde producten")
                   .tip("Samenstelling producten afdrukken of exporteren")}),
  };
  // The order matters: filter_states may zero a number, and toon_namen then looks up what is left.
  // The output is taken as the printer at the start, so the date box begins cleared and disabled
  // until the user picks the sheet.
  d.before_show = [o](ui::Window& w) {
    filter_states(w, *o);
    toon_namen(w, *o);
    output_rule(w, *o, ui::output_printer);
  };
  d.on_accepted = [o](ui::Window& w, std::string_view control, std::string_view output) {
    // The date rule depends on both the short list and the output, so a change to either one
    // applies it again.
    if (control == "?LOC:VERKORT" || control == "?Uitvoer") {
      output_rule(w, *o, output);
    } else if (control == "?LOC:FILTERGROEP" || control == "?LOC:FILTERMERK") {
      filter_states(w, *o);
    } else if (control == "?LOC:GROEP") {
      if (o->groep != 0 && !groep_naam(o->groep)) {
        // Not an article group of that number: the lookup, unless it is another kind.
        GRP.NUMMER = o->groep;
        // This fetch asks only whether the number exists. If group 12 exists but is of another
        // kind, no lookup opens and toon_namen below refuses it with a message. If there is no
        // group 12, the lookup opens; when it is cancelled, 12 is still in place and toon_namen
        // refuses it too.
        const rt::OpenGuard open(*Access::GROEP, rt::OpenGuard::Options{.report = false, .keep_position = true});
        const bool exists = open && Access::GROEP->try_fetch(GRP.NummerKey) == rt::data::Status::Ok;
        if (!exists) {
          if (const auto chosen = kies_groep(o->groep)) o->groep = static_cast<std::int16_t>(*chosen);
          else w.select(w.id_of("?LOC:GROEP"));
        }
      }
    } else if (control == "?CALLLOOKUP:GROEP") {
      if (const auto chosen = kies_groep(o->groep)) o->groep = static_cast<std::int16_t>(*chosen);
    } else if (control == "?LOC:MERK") {
      // A brand has no kind to check, so one failed name lookup is enough to open the list of
      // brands.
      if (o->merk != 0 && !merk_naam(o->merk)) {
        if (const auto chosen = kies_merk(o->merk)) o->merk = static_cast<std::int32_t>(*chosen);
        else w.select(w.id_of("?LOC:MERK"));
      }
    } else if (control == "?CALLLOOKUP:MERK") {
      if (const auto chosen = kies_merk(o->merk)) o->merk = static_cast<std::int32_t>(*chosen);
    } else if (control == "?BUTTON:PRODUCTEN") {
      PresetProductSamenstelling();
    }
    // Runs after whichever control was accepted, so a number that was typed, looked up or zeroed
    // by a filter box gets its matching name. It is also where an invalid group is finally
    // refused.
    toon_namen(w, *o);
  };
  // The filter boxes are not passed on: filter_states has already turned an unticked box into
  // number 0.
  d.report = [o](std::string_view output) {
    ReportArtikel(o->sorteer, o->verkort, o->groep, o->merk, o->laatste_datum, output);
  };
  return d;
}

namespace {

// What a row shows beyond its fields.
struct ArtikelRegel {
  // Texts composed per row by on_row. The columns bind to these members once, so on_row must
  // overwrite each of them for every article, or a value of the previous row would show.
  std::string prijseenheid, verpakking;
  std::string oem, ean, minimum, maximum;
  std::string leverancier;
  rt::DateNum laatste = 0;
};

std::string ja_nee(std::int64_t v) { return v != 0 ? "Ja" : "Nee"; }
// Zero becomes an empty cell, while 12 becomes "12".
std::string leeg_bij_nul(std::int64_t v) { return v != 0 ? std::to_string(v) : std::string(); }
std::string tekst(const rt::FieldBase& f) {
  const std::string shown = f.to_display();
  return std::string(rt::rtrim(shown));
}
// A number on the printed list, with its decimal comma as the list's columns print it.
std::string getal(std::string text) {
  // Used for the printed rows only; the sheet columns pass the number's text with its point, for
  // example 2.5 and not 2,5.
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}
// The code is stored as a floating-point number, which can't hold leading zeros. Adding 0.5 before
// the cast rounds to the nearest whole number, and zeros are put back in front up to 13 digits:
// 12345678 becomes "0000012345678". Zero or less gives an empty text.
std::string ean13(double ean) {
  if (ean <= 0) return {};
  std::string digits = std::to_string(static_cast<std::int64_t>(ean + 0.5));
  if (digits.size() < 13) digits.insert(0, 13 - digits.size(), '0');
  return digits;
}

// The latest date of an invoice that holds a line of each article, gathered before the first
// article from one read of the invoiced lines in article order (their key on the article,
// joined to their invoice): a query per article made the sheet of a large range as slow as its
// lines were many. The dates are kept per invoiced article, in the keys' order, and looked up
// as the articles come in whatever order the report runs. (Reading the lines beside the
// articles in code order instead kept only a page of lines, but took half as long again as
// gathering them.) A line whose invoice is gone counts for nothing; codes match as the keys
// match them, without regard to case.
class LaatsteFactuurdata {
public:
  // 0 when the article was never invoiced.
  rt::DateNum of(std::string_view code) {
    // The first call gathers all dates; later calls only search. lower_bound needs the list sorted
    // by the same comparison it uses here. It returns the first code not below the one asked for,
    // so equality still has to be tested: with A1 and C3 in the list, B2 lands on C3 and must give
    // 0.
    if (!gathered_) gather();
    const auto at = std::lower_bound(dates_.begin(), dates_.end(), code, [](const Datum& d, std::string_view c) {
      return rt::collate_nocase(d.artikel, c) < 0;
    });
    return at != dates_.end() && rt::collate_nocase(at->artikel, code) == 0 ? at->datum : 0;
  }

private:
  struct Datum {
    std::string artikel;
    rt::DateNum datum = 0;
  };

  void gather() {
    // Set before reading, so the lines are opened at most once per report. If the open fails, the
    // list stays empty and each article gets 0, without a new attempt at every row.
    gathered_ = true;
    rt::View lines(*Access::REGEL);
    lines.join(*Access::VERKOOPFACTUUR, VKF.IDkey, {"VERKOOPFACTUUR"}, true);
    lines.order(&REG.ArtikelKey);
    // Lines that carry no invoice number are left out here, as they can't supply a date.
    lines.filter(Filter::where(REG.VERKOOPFACTUUR, Filter::Op::Ne, 0));
    if (lines.open() != rt::data::Status::Ok) return;
    constexpr int page = 500;
    rt::data::Status s = lines.first(page);
    while (s == rt::data::Status::Ok && lines.size() > 0) {
      for (int i = 0; i < lines.size(); ++i) {
        // The lines come grouped by article in the keys' order, so the dates are kept sorted.
        const std::string_view artikel = lines.row(i).field(REG.ARTIKEL.number()).get_text();
        // A new entry starts only when the code differs from the last one, which relies on the
        // lines being in article order. Lines of one article dated 100, 140 and 120 thus end as a
        // single entry with 140, whatever order the dates come in.
        if (dates_.empty() || rt::collate_nocase(dates_.back().artikel, artikel) != 0)
          dates_.push_back({std::string(artikel), 0});
        dates_.back().datum = std::max(
            dates_.back().datum, static_cast<rt::DateNum>(lines.joined(1, i).field(VKF.DATUM.number()).get_int()));
      }
      // A short page is the last one. With 1200 lines the pages hold 500, 500 and 200, and reading
      // stops here; with exactly 1000, a third read brings no lines and the loop condition ends
      // it.
      if (lines.size() < page) break;
      s = lines.after(lines.position(lines.size() - 1), page);
    }
    lines.close();
  }

  bool gathered_ = false;
  std::vector<Datum> dates_;
};

}  // namespace

// Builds the declaration only; the lambdas in it do the work when the report runs. Row texts go
// through the object behind `r_`, which on_row keeps alive for the columns that bind to its
// members. Each call makes its own row object and date list, so two reports share neither.
ovlogic::TableReport artikel_report(std::string_view sort, bool short_list, std::int16_t group, std::int32_t brand,
                                    bool last_date) {
  using rt::report::mm;
  auto r_ = std::make_shared<ArtikelRegel>();
  // An empty sort falls back to code order. Any other letter than C, Z, O or G is accepted too,
  // but then no order is set below.
  const char letter = sort.empty() ? 'C' : sort.front();
  // Read on the report's thread, when its first row comes.
  std::shared_ptr<LaatsteFactuurdata> data;
  // Stays null for the full list, even when the date is asked for, so the invoice lines are not
  // read for a column that would not appear.
  if (last_date && short_list) data = std::make_shared<LaatsteFactuurdata>();
  ovlogic::TableReport r;
  r.procedure = "ReportArtikel";
  r.access = Access::ARTIKEL;
  r.relate = Relate::ARTIKEL;
  r.plural = "artikelen";
  r.title = "Artikelen";
  r.joins = {{.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"LEVERANCIER"}},
             {.table = Access::GROEP, .key = &GRP.NummerKey, .fields = {"GROEP"}},
             {.table = Access::MERK, .key = &MRK.NummerKey, .fields = {"MERK"}}};
  // The progress follows the order's key, where it is one of the table's own keys.
  r.order = letter == 'C' ? &ART.CodeKey : letter == 'Z' ? &ART.ZoekKey : letter == 'O' ? &ART.OmschrijvingKey : nullptr;
  r.arrange = [letter, group, brand](rt::View& v) {
    switch (letter) {
      case 'C': v.order(&ART.CodeKey); break;
      case 'Z': v.order(&ART.ZoekKey); break;
      case 'O': v.order(&ART.OmschrijvingKey); break;
      // The sort declared at the top of the file is found by its name in the table's definition,
      // so the name must be the one declared_sort returned.
      case 'G': v.order(Access::ARTIKEL->def().find_key(groep_code_key)); break;
      default: break;
    }
    // Expired articles are always excluded; the other two conditions are added only for a nonzero
    // number. Group 12 with brand 0 gives VERVALLEN = 0 and GROEP = 12.
    std::vector<Filter> conditions{Filter::where(ART.VERVALLEN, Filter::Op::Eq, 0)};
    if (group != 0) conditions.push_back(Filter::where(ART.GROEP, Filter::Op::Eq, std::int64_t{group}));
    if (brand != 0) conditions.push_back(Filter::where(ART.MERK, Filter::Op::Eq, std::int64_t{brand}));
    v.filter(Filter::all(std::move(conditions)));
  };
  // Composes the texts from the article and supplier buffers of the current row. The lambda holds
  // copies of both shared pointers, so the row object and the date list last as long as the
  // report.
  r.on_row = [r_, data] {
    ArtikelRegel& a = *r_;
    const std::string eenheid(rt::rtrim(ART.EENHEID.str()));
    a.prijseenheid = getal(tekst(ART.EENHEIDPRIJS)) + " " + eenheid;
    a.verpakking = ART.EENHEIDVERPAKKING != 0 ? getal(tekst(ART.EENHEIDVERPAKKING)) + " " + eenheid : std::string();
    a.oem = rt::rtrim(ART.OEM.str()).empty() ? std::string() : "OEM-code: " + tekst(ART.OEM);
    a.ean = ART.EAN.get_real() == 0 ? std::string() : "EAN-code: " + ean13(ART.EAN.get_real());
    // Stock limits are shown only for articles with stock administration. For those, a limit of 0
    // prints the label without a number.
    a.minimum = ART.VOORRAAD != 0 ? "Minimumvoorraad: " + leeg_bij_nul(ART.MINIMUMVOORRAAD.get_int()) : std::string();
    a.maximum = ART.VOORRAAD != 0 ? "Maximumvoorraad: " + leeg_bij_nul(ART.MAXIMUMVOORRAAD.get_int()) : std::string();
    a.leverancier = "Leverancier: " + tekst(REL.NAAM);
    // The trailing blanks go first, as the gathered codes are compared as whole texts. Without a
    // date list the value is 0.
    a.laatste = data ? data->of(rt::rtrim(ART.CODE.str())) : 0;
  };
  // The name is looked up when the header line is made. ReportArtikel can be called without the
  // options window, so an unknown group is possible here and prints its number alone.
  if (group != 0)
    r.header_lines.push_back([group] { return "Groep: " + std::to_string(group) + " " + groep_naam(group).value_or(""); });
  if (brand != 0)
    r.header_lines.push_back([brand] { return "Merk: " + std::to_string(brand) + " " + merk_naam(brand).value_or(""); });
  r.columns = {
      {.title = "Code", .value = bind(ART.CODE), .width = mm(27)},
      {.title = "Zoekcode", .value = bind(ART.ZOEKCODE), .width = mm(30)},
      {.title = "Omschrijving", .value = bind(ART.OMSCHRIJVING), .width = mm(68)},
      // Wide enough for their bold titles: a right-aligned title too wide runs into the left.
      {.title = "Groep", .value = bind(ART.GROEP), .width = mm(14), .align = ui::Align::Right},
      {.title = "Prijseenheid", .value = bind(r_->prijseenheid), .width = mm(26), .align = ui::Align::Right},
      {.title = "Verpakking", .value = bind(r_->verpakking), .width = mm(24), .align = ui::Align::Right},
  };
  if (!short_list) {
    // The full list adds rows under each article: first the long description, skipped when blank
    // so that it leaves no gap, then a block of details.
    r.after_row = {{.lines = {{{bind(ART.OMSCHRIJVINGUITGEBREID), 2, 4}}},
                    .when = [] { return !rt::rtrim(ART.OMSCHRIJVINGUITGEBREID.get_text()).empty(); }},
                   {.lines = {{{bind(r_->leverancier), 0, 2},
                               {.value = bind(ART.PRIJSLIJST), .column = 2, .check = "Prijslijst"},
                               {.value = bind(ART.VOORRAAD), .column = 3, .span = 2, .check = "Voorraadadministratie"}},
                              {{bind([] { return "CBS-code: " + tekst(ART.STATISTIEKCODE); }, nullptr), 0, 2},
                               {bind([] { return "Catalogus: pag. " + tekst(ART.CATALOGUS); }, nullptr), 2},
                               {bind([] { return "Garantie: " + tekst(ART.GARANTIE) + " mnd"; }, nullptr), 3, 2}},
                              {{bind(r_->minimum), 0, 2}, {bind(r_->maximum), 2}, {bind(r_->oem), 3, 2}},
                              {{bind([] { return "Gewicht: " + getal(ART.GEWICHT.value().to_string()) + " kg"; }, nullptr), 0, 2},
                               {bind([] { return "Volume: " + getal(ART.VOLUME.value().to_string()) + " m3"; }, nullptr), 2},
                               {bind(r_->ean), 3, 2}}}}};
  }

  // Returns a function that reads the field at each row and not now, while the report is being
  // declared. Capturing by reference refers to the field itself, so it remains valid after `veld`
  // has returned.
  const auto veld = [](rt::FieldBase& f) { return [&f] { return tekst(f); }; };
  r.sheet = {
      {.title = "", .width = 1, .value = [] { return leeg_bij_nul(ART.VLAG.get_int()); },
       .fill = [] { return artikel_vlag_kleur(static_cast<int>(ART.VLAG.get_int())); }},
      {.title = "Code", .width = 14, .format = "@", .value = veld(ART.CODE), .cell_format = "A"},
      {.title = "Zoekcode", .width = 14, .format = "@", .value = veld(ART.ZOEKCODE), .cell_format = "A"},
      {.title = "Omschrijving", .width = 40, .format = "@", .value = veld(ART.OMSCHRIJVING), .cell_format = "A"},
      {.title = "Groep", .width = 6, .value = veld(ART.GROEP)},
      {.title = "Groepnaam", .width = 26, .value = veld(GRP.NAAM), .cell_format = "A"},
      {.title = "Merk", .width = 6, .value = [] { return leeg_bij_nul(ART.MERK.get_int()); }},
      {.title = "Merknaam", .width = 26, .value = veld(MRK.NAAM), .cell_format = "A"},
      {.title = "Eenheid", .width = 8, .value = veld(ART.EENHEID), .cell_format = "A"},
      {.title = "Prijseenheid", .width = 12, .value = [] { return ART.EENHEIDPRIJS.value().to_string(); }, .cell_format = "D2"},
      {.title = "Verpak.eenheid", .width = 15, .value = [] { return leeg_bij_nul(ART.EENHEIDVERPAKKING.get_int()); }},
  };
  // The same condition under which the date list is created, so this column appears exactly when
  // there are dates to show. An article without invoices yields "0".
  if (short_list && last_date) {
    r.sheet.push_back({.title = "Laatste fact.datum", .width = 16,
                       .value = [r_] { return std::to_string(r_->laatste); }, .cell_format = "D"});
  } else if (!short_list) {
    // Like `veld`, these read the field at each row: `jn` shows Ja or Nee, `nul` leaves a zero
    // blank.
    const auto jn = [](rt::FieldBase& f) { return [&f] { return ja_nee(f.get_int()); }; };
    const auto nul = [](rt::FieldBase& f) { return [&f] { return leeg_bij_nul(f.get_int()); }; };
    const std::vector<ovlogic::SheetColumn> more = {
        {.title = "OEM-code", .width = 14, .value = veld(ART.OEM), .cell_format = "A"},
        {.title = "EAN-code", .width = 14, .format = "#0000000000000",
         .value = [] { return ean13(ART.EAN.get_real()); }},
        {.title = "PXO", .width = 6, .value = jn(ART.ONLINE)},
        {.title = "Web", .width = 6, .value = jn(ART.WEB)},
        {.title = "Top", .width = 6, .value = jn(ART.WEBTOP)},
        {.title = "Prijslijst", .width = 8, .value = jn(ART.PRIJSLIJST)},
        {.title = "Cat.pagina", .width = 10, .value = nul(ART.CATALOGUS)},
        {.title = "Garantie in mnd", .width = 8, .value = nul(ART.GARANTIE)},
        {.title = "CBS-stat.code", .width = 16, .value = [] { return ART.STATISTIEKCODE.get_real() == 0 ? std::string() : tekst(ART.STATISTIEKCODE); }},
        {.title = "HS-code", .width = 16, .value = [] { return ART.HSCODE.get_real() == 0 ? std::string() : tekst(ART.HSCODE); }},
        {.title = "Gewicht (kg)", .width = 16, .value = [] { return ART.GEWICHT.value().to_string(); }, .cell_format = "D6b"},
        {.title = "Volume (m3)", .width = 16, .value = [] { return ART.VOLUME.value().to_string(); }, .cell_format = "D4b"},
        {.title = "Voorraad", .width = 9, .value = jn(ART.VOORRAAD)},
        {.title = "Minimumvoorraad", .width = 17, .value = nul(ART.MINIMUMVOORRAAD)},
        {.title = "Maximumvoorraad", .width = 17, .value = nul(ART.MAXIMUMVOORRAAD)},
        {.title = "Leverancier", .width = 30, .value = veld(REL.NAAM), .cell_format = "A"},
        {.title = "Uitgebreide omschrijving", .width = 60, .format = "@",
         .value = [] { return std::string(ART.OMSCHRIJVINGUITGEBREID.get_text()); }, .cell_format = "A"},
        {.title = "Op web", .width = 10, .value = jn(ART.OMSCHRIJVINGUITGEBREIDWEB)},
        {.title = "Op factuur", .width = 10, .value = jn(ART.OMSCHRIJVINGUITGEBREIDFACTUUR)},
        {.title = "Afbeelding 1", .width = 38, .value = veld(ART.AFBEELDING1), .cell_format = "A"},
        {.title = "Afbeelding 2", .width = 38, .value = veld(ART.AFBEELDING2), .cell_format = "A"},
        {.title = "Afbeelding 3", .width = 38, .value = veld(ART.AFBEELDING3), .cell_format = "A"},
        {.title = "Datasheet", .width = 38, .value = veld(ART.DATASHEET), .cell_format = "A"},
    };
    // Appended at the end, so the columns shared with the short sheet keep their places in both.
    r.sheet.insert(r.sheet.end(), more.begin(), more.end());
  }
  return r;
}

}  // namespace ovmaster

void PresetArtikel(std::int16_t group) {
  ovlogic::run_print_options(ovmaster::artikel_preset(group), Ovmaster::settings());
}

void ReportArtikel(std::string_view sort, std::uint8_t short_list, std::int16_t group, std::int32_t brand,
                   std::uint8_t last_date, std::string_view output) {
  // The byte flags become bool here: any nonzero value counts as chosen.
  ovlogic::run_report(ovmaster::artikel_report(sort, short_list != 0, group, brand, last_date != 0), output,
                      Ovmaster::settings());
}
