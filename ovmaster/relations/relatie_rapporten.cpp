/*
 * Prints or exports three lists for one relation: the customer's own article codes, its price
 * agreements, and a supplier's purchase prices. A Preset function builds an options window whose
 * callback calls the matching Report function; that ends in run_rapport, which builds a
 * TableReport and hands it to ovlogic::run_report. Columns and cells are bindings and lambdas over
 * the global record buffers, such as REL, PRA, PRI and ART, and over a small shared row that
 * on_row refills. The relation's record therefore has to be in its buffer before the run, and the
 * buffers are saved first and put back at the end.
 */
#include "ovmaster/relations/relatie_rapporten.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/library_life.h"
#include "ovlogic/documents.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovmaster/ovmaster.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovmaster {

namespace {

using rt::Decimal;
using rt::report::mm;
using ovlogic::ReportColumn;
using ovlogic::SheetColumn;

// The right that opens the margins to a user: a nonzero level blocks it.
constexpr std::int16_t recht_marge = 255;

// ------------------------------------------------------------------------------------------
// The rapport_leden

struct RapportLid {
  const char* preset;     // "PresetRelatieArtikel"
  const char* report;     // "ReportRelatieArtikel"
  const char* caption;    // the options window's
  const char* plural;     // the progress window's caption after "Afdrukken " or "Exporteren "
  const char* title;      // the page's
  const char* relation;   // the caption of the relation line
  // Read twice by the preset, once to add the box and once to enable or disable it, so a box is
  // addressed only where it was created.
  bool staffel_option;    // "Staffel informatie tonen"
  bool marge_option;      // "Marge tonen"
  bool standaard_regel;     // the relation's standard discount or step under its name
};

// The rows stand in the order of RelatieRapport's values, because lid_van uses the value as the
// index. A new kind needs its row at the matching position.
constexpr RapportLid rapport_leden[] = {
    {"PresetRelatieArtikel", "ReportRelatieArtikel", "Afdrukken artikelcodes klant", "Klantcodes",
     "Artikelcode klant", "Klant:", false, false, false},
    {"PresetRelatieAfspraken", "ReportRelatieAfspraken", "Afdrukken prijsafspraken", "afspraken",
     "Prijs-, korting-, staffelafspraken", "Klant:", true, true, true},
    {"PresetRelatieInkoopprijzen", "ReportRelatieInkoopprijzen", "Inkoopprijzen afdrukken", "inkoopprijzen",
     "Inkoopprijzen", "Leverancier:", true, false, true},
};

// The value must have a row in the table, as the index is not checked. The reference is to static
// data, so a lambda may keep it after the report builder has returned.
const RapportLid& lid_van(RelatieRapport m) { return rapport_leden[static_cast<int>(m)]; }

// ------------------------------------------------------------------------------------------
// Values as the pages and the sheets show them

std::string rapport_tekst(const rt::FieldBase& f) { return std::string(f.get_text()); }
// A number cell's value; empty (no cell) for zero.
std::string rapport_getal(const Decimal& d) { return d.is_zero() ? std::string() : d.to_string(); }
// Zero becomes an empty text, as with rapport_getal: 0 gives no cell value, 12 gives "12".
std::string rapport_geheel(std::int64_t n) { return n == 0 ? std::string() : std::to_string(n); }
// Writes the date as its whole number; the columns that use it carry cell format "D". Zero is not
// blanked here, unlike in rapport_geheel.
std::string rapport_datum(const rt::FieldBase& f) { return std::to_string(f.get_int()); }

// The relation line and, for the price lists, its standard discount or step.
std::string relatie_regel(const RapportLid& m) {
  // Pads the number to eight places so that the names line up: 1234 gets four spaces in front. The
  // size test is needed because 8 minus a larger unsigned size would wrap to a huge count.
  std::string number = std::to_string(REL.NUMMER.value());
  if (number.size() < 8) number.insert(0, 8 - number.size(), ' ');
  return std::string(m.relation) + " " + number + "  " + std::string(REL.NAAM.get_text());
}

// The discount goes before the step: a relation with both shows only the discount. The percentage
// is rounded to a whole number, so 12.30 gives "Standaard korting: 12%". With neither set the line
// is empty.
std::string standaard_regel() {
  if (!REL.KORTING.value().is_zero()) return "Standaard korting: " + std::to_string(REL.KORTING.value().round(0).to_int()) + "%";
  if (REL.STAFFEL != 0) return "Standaard staffel: " + std::to_string(REL.STAFFEL.value());
  return {};
}

// The page's columns from their left edges in millimetres, the last running to `end`.
struct KolomPlaats {
  // Left edge in millimetres; it also ends the column before it, so the places must be listed from
  // left to right.
  double from;
  const char* title;
  std::shared_ptr<rt::ui::Binding> value;
  std::string picture = {};
  rt::ui::Align align = rt::ui::Align::Left;
};

// Turns left edges into widths, each column running up to the next one's edge. Edges 1, 26 and 92
// with end 170 give widths of 26, 66 and 78 mm.
std::vector<ReportColumn> kolommen_vanaf(std::vector<KolomPlaats> places, double end) {
  std::vector<ReportColumn> out;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const double to = i + 1 < places.size() ? places[i + 1].from : end;
    // The first column is measured from 0 instead of its own edge, so its width takes in the strip
    // before it and the later columns still start at their stated places.
    const double from = i == 0 ? 0 : places[i].from;
    out.push_back({.title = places[i].title, .value = std::move(places[i].value), .picture = places[i].picture,
                   .width = mm(to - from), .align = places[i].align});
  }
  return out;
}

// The rows of the relation in the key's order; the store reads only those.
std::function<void(rt::View&)> rijen_van(const rt::Key& key, std::int32_t relation) {
  // The key is held by reference and must outlive the report, as the keys of the global tables
  // passed here do; the relation number is copied.
  return [&key, relation](rt::View& v) {
    v.order(&key);
    v.filter(0, "RELATIE", rt::data::Condition::Op::Eq, std::int64_t{relation});
  };
}

// Fills what the three reports share. The builders call it first and then add their own table,
// joins and columns.
void rapport_basis(ovlogic::TableReport& r, const RapportLid& m, const rt::Key& key, std::int32_t relation) {
  r.procedure = m.report;
  r.plural = m.plural;
  r.title = m.title;
  // The document name of the print job and the PDF file: the report's own title, not the
  // region report's name that the three carried before.
  r.name = m.title;
  r.arrange = rijen_van(key, relation);
  // Both header lines are stored as functions and read REL when they are called, not when the
  // report is built. The relation's record must be in the buffer by then, which houd_relatie
  // arranges.
  r.header_lines.push_back([&m] { return relatie_regel(m); });
  if (m.standaard_regel) r.header_lines.push_back(standaard_regel);
}

// ------------------------------------------------------------------------------------------
// The customer's own article codes

ovlogic::TableReport artikel_report(std::int32_t relation) {
  const RapportLid& m = lid_van(RelatieRapport::Artikel);
  ovlogic::TableReport r;
  rapport_basis(r, m, RLA.RelatieKey, relation);
  r.access = Access::RELATIEARTIKEL;
  r.relate = Relate::RELATIEARTIKEL;
  // The join takes the article code from the row itself, so that the description shown next to it
  // comes from that article's record.
  r.joins = {{.table = Access::ARTIKEL, .key = &ART.CodeKey, .fields = {"ARTIKEL"}}};
  r.columns = kolommen_vanaf({{1, "Artikel", rt::ui::bind(RLA.ARTIKEL)},
                          {26, "Omschrijving", rt::ui::bind(ART.OMSCHRIJVING)},
                          {92, "Code klant", rt::ui::bind(RLA.ARTIKELRELATIE)}},
                         170);
  // Codes are text cells, so that leading zeros stay.
  r.sheet = {
      {.title = "Artikelcode", .width = 14, .format = "@", .value = [] { return rapport_tekst(RLA.ARTIKEL); }, .cell_format = "A"},
      {.title = "Omschrijving", .width = 40, .value = [] { return rapport_tekst(ART.OMSCHRIJVING); }, .cell_format = "A"},
      {.title = "Code klant", .width = 14, .format = "@", .value = [] { return rapport_tekst(RLA.ARTIKELRELATIE); },
       .cell_format = "A"},
  };
  return r;
}

// ------------------------------------------------------------------------------------------
// The price agreements

struct AfspraakRow {
  // The first text holds the article code or the group number, whichever the agreement is for,
  // because the page shows both in one column.
  std::string artikel_groep, omschrijving, korting;
  // Read only by the three margin columns of the sheet; the page does not show it.
  AfspraakMarge marge;
};

// A filled article code decides: an agreement with both an article and a group counts as an
// article agreement, and group_agreement is then false.
bool article_agreement() { return !PRA.ARTIKEL.is_blank(); }
bool group_agreement() { return !article_agreement() && PRA.GROEP != 0; }

// Works out one row from the agreement and its joined article, group and currency, so those
// buffers must already hold this row's records.
void afspraak_values(AfspraakRow& row) {
  if (article_agreement()) {
    row.artikel_groep = rapport_tekst(PRA.ARTIKEL);
    row.omschrijving = rapport_tekst(ART.OMSCHRIJVING);
  } else if (PRA.GROEP != 0) {
    row.artikel_groep = std::to_string(PRA.GROEP.value());
    row.omschrijving = rapport_tekst(GRP.NAAM);
  } else {
    // The same row object serves the whole report. Without clearing, an agreement with neither
    // article nor group would show the texts of the row before it.
    row.artikel_groep.clear();
    row.omschrijving.clear();
  }
  row.korting = rt::fit_string(Ovlogic::DECIMAALNAARSTRING(PRA.KORTING.value(), "%"), 11);
  const std::string valuta(PRA.VALUTA.get_text());
  // A blank currency counts as the administration's own, and upper or lower case makes no
  // difference to the comparison.
  const bool eigen = valuta.empty() || rt::compare_nocase(valuta, GLO::ADMINVALUTA.get()) == 0;
  // A filled VAL.CODE is taken as the sign that the currency was found; afspraak_marge needs that
  // before it uses the rate.
  row.marge = afspraak_marge(PRA.PRIJS.value(), ART.MAGAZIJNPRIJS.value(), eigen, !VAL.CODE.is_blank(), VAL.KOERS.value());
}

// The two switches only add columns to the sheet. The page has the same columns whatever they are.
ovlogic::TableReport afspraken_report(std::int32_t relation, bool staffel, bool marge) {
  const RapportLid& m = lid_van(RelatieRapport::Afspraken);
  // Shared, because the lambdas run after this function has returned: their copies of the pointer
  // keep the row alive for the report.
  auto row = std::make_shared<AfspraakRow>();
  ovlogic::TableReport r;
  rapport_basis(r, m, PRA.RelatieKey, relation);
  r.access = Access::PRIJSAFSPRAAK;
  r.relate = Relate::PRIJSAFSPRAAK;
  r.joins = {{.table = Access::VALUTA, .key = &VAL.CodeKey, .fields = {"VALUTA"}},
             {.table = Access::GROEP, .key = &GRP.NummerKey, .fields = {"GROEP"}},
             {.table = Access::ARTIKEL, .key = &ART.CodeKey, .fields = {"ARTIKEL"}}};
  r.on_row = [row] { afspraak_values(*row); };
  r.columns = kolommen_vanaf({{1, "Artikel / Groep", rt::ui::bind(row->artikel_groep)},
                          {30, "Naam", rt::ui::bind(row->omschrijving)},
                          {95, "", rt::ui::bind(VAL.MUNT)},
                          {98, "Prijs", rt::ui::bind(PRA.PRIJS), "@n13.2b", rt::ui::Align::Right},
                          {117, "Korting", rt::ui::bind(row->korting), "", rt::ui::Align::Right},
                          {137, "Staffel", rt::ui::bind(PRA.STAFFEL), "@n1b"},
                          {152, "Laatste mutatie", rt::ui::bind(PRA.MUTATIEDATUM), "@d06-", rt::ui::Align::Right}},
                         182);

  r.sheet_heading = [] { return std::vector<std::string>{"", "Klant", rapport_tekst(REL.NAAM)}; };
  // The sheet gives article and group a column each where the page puts them in one. These cells
  // therefore read the buffers directly and not the combined texts in the row.
  r.sheet = {
      {.title = "Artikel", .width = 14, .format = "@",
       .value = [] { return article_agreement() ? rapport_tekst(PRA.ARTIKEL) : std::string(); }, .cell_format = "A"},
      {.title = "Groep", .width = 6, .format = "@",
       .value = [] { return group_agreement() ? std::to_string(PRA.GROEP.value()) : std::string(); }, .cell_format = "A"},
      {.title = "Omschrijving", .width = 40,
       .value = [] {
         if (article_agreement()) return rapport_tekst(ART.OMSCHRIJVING);
         return group_agreement() ? rapport_tekst(GRP.NAAM) : std::string();
       },
       .cell_format = "A"},
      {.title = "Valuta", .width = 6,
       .value = [] { return article_agreement() ? rapport_tekst(PRA.VALUTA) : std::string(); }, .cell_format = "A"},
      {.title = "Prijs", .width = 12, .format = "0,00", .value = [] { return rapport_getal(PRA.PRIJS.value()); }, .cell_format = "D2b"},
      {.title = "Korting", .width = 7, .value = [] { return rapport_getal(PRA.KORTING.value()); }, .cell_format = "D2b"},
      {.title = "Staffel", .width = 7, .value = [] { return rapport_geheel(PRA.STAFFEL.value()); }},
      {.title = "Laatste mutatie", .width = 14, .value = [] { return rapport_datum(PRA.MUTATIEDATUM); }, .cell_format = "D"},
  };
  // Adds ten columns: the kind of step, then a quantity, a price and a discount for each of steps
  // 2 to 4.
  if (staffel) {
    r.sheet.push_back({.title = "Soort", .width = 6, .value = [] { return rapport_tekst(PRA.STAFFELS); }, .cell_format = "A"});
    struct Step {
      const char *staffel, *prijs, *korting;
      // Plain functions that return the field. The cells copy the function pointer, since the
      // steps array itself is gone by the time the sheet is written.
      rt::Long& (*aantal)();
      rt::Dec<11, 2>& (*bedrag)();
      rt::Dec<5, 2>& (*procent)();
    };
    const Step steps[] = {
        {"Staffel2", "Prijs2", "Korting2", []() -> rt::Long& { return PRA.STAFFEL2; },
         []() -> rt::Dec<11, 2>& { return PRA.PRIJS2; }, []() -> rt::Dec<5, 2>& { return PRA.KORTING2; }},
        {"Staffel3", "Prijs3", "Korting3", []() -> rt::Long& { return PRA.STAFFEL3; },
         []() -> rt::Dec<11, 2>& { return PRA.PRIJS3; }, []() -> rt::Dec<5, 2>& { return PRA.KORTING3; }},
        {"Staffel4", "Prijs4", "Korting4", []() -> rt::Long& { return PRA.STAFFEL4; },
         []() -> rt::Dec<11, 2>& { return PRA.PRIJS4; }, []() -> rt::Dec<5, 2>& { return PRA.KORTING4; }},
    };
    for (const Step& s : steps) {
      r.sheet.push_back({.title = s.staffel, .width = 8, .value = [a = s.aantal] { return rapport_geheel(a().value()); }});
      // Kind "P" fills the price column and kind "K" the discount column, so at most one of the
      // two has a value. With "K" and a KORTING2 of 5, Prijs2 stays empty and Korting2 shows 5.
      r.sheet.push_back({.title = s.prijs, .width = 12, .format = "0,00",
                         .value = [b = s.bedrag] { return PRA.STAFFELS.get_text() == "P" ? rapport_getal(b().value()) : std::string(); },
                         .cell_format = "D2b"});
      r.sheet.push_back({.title = s.korting, .width = 12, .format = "0,00",
                         .value = [p = s.procent] { return PRA.STAFFELS.get_text() == "K" ? rapport_getal(p().value()) : std::string(); },
                         .cell_format = "D2b"});
    }
  }
  if (marge) {
    // Only where the margin can be known: the price is set and a foreign currency has its rate.
    r.sheet.push_back({.title = "vvp", .width = 12, .format = "0,00",
                       .value = [row] { return row->marge.known ? row->marge.vvp.to_string() : std::string(); },
                       .cell_format = "D2"});
    // Written with to_string and not rapport_getal, so that a known margin of zero shows as a
    // number. An empty cell here means that the margin could not be worked out.
    r.sheet.push_back({.title = "marge", .width = 12, .format = "0,00",
                       .value = [row] { return row->marge.known ? row->marge.bedrag.to_string() : std::string(); },
                       .cell_format = "D2"});
    r.sheet.push_back({.title = "in %", .width = 9, .format = "0,00",
                       .value = [row] { return row->marge.known ? row->marge.procent.to_string() : std::string(); },
                       .cell_format = "D2"});
  }
  return r;
}

// ------------------------------------------------------------------------------------------
// The purchase prices

struct InkoopRow {
  // Refilled by on_row for each purchase price; netto depends on korting, so the two must be set
  // together and in that order.
  Decimal korting, netto;
};

// The discount in force: the price's own, else the supplier's agreement for the article's
// group, else the supplier's standard discount.
Decimal inkoop_korting() {
  // A discount of zero counts as not set at each stage. With 0 on the price, 5 on the group
  // agreement and 10 as the standard, the result is 5; had the group agreement held 0 as well, it
  // would be 10.
  if (!PRI.KORTING.value().is_zero()) return PRI.KORTING.value();
  if (ART.GROEP != 0) {
    // The lookup goes through the shared agreement buffer. Clearing it first keeps leftovers of
    // the previous row's lookup out of any other parts of the key.
    Access::PRIJSAFSPRAAK->buffer().clear();
    PRA.RELATIE = PRI.RELATIE.value();
    PRA.GROEP = ART.GROEP.value();
    // An agreement that is found but has no discount does not end the search; the supplier's
    // standard still applies.
    if (Access::PRIJSAFSPRAAK->try_fetch(PRA.RelatieKey) == rt::data::Status::Ok && !PRA.KORTING.value().is_zero())
      return PRA.KORTING.value();
  }
  // May be zero too, in which case the net price equals the gross price. It relies on REL holding
  // the supplier of this report.
  return REL.KORTING.value();
}

ovlogic::TableReport inkoopprijzen_report(std::int32_t relation, bool staffel) {
  const RapportLid& m = lid_van(RelatieRapport::Inkoopprijzen);
  auto row = std::make_shared<InkoopRow>();
  ovlogic::TableReport r;
  rapport_basis(r, m, PRI.RelatieKey, relation);
  r.access = Access::PRIJSINKOOP;
  r.relate = Relate::PRIJSINKOOP;
  r.joins = {{.table = Access::VALUTA, .key = &VAL.CodeKey, .fields = {"VALUTA"}},
             {.table = Access::ARTIKEL, .key = &ART.CodeKey, .fields = {"ARTIKEL"}}};
  r.on_row = [row] {
    // The order matters: the net price is worked out from the discount just stored. The article
    // must have been joined by now, because inkoop_korting reads its group.
    row->korting = inkoop_korting();
    row->netto = netto_inkoopprijs(PRI.PRIJS.value(), row->korting);
  };
  // Discount and net price each in a span of its own.
  r.columns = kolommen_vanaf({{1, "Artikel", rt::ui::bind(PRI.ARTIKEL)},
                          {24, "Bestelcode", rt::ui::bind(PRI.BESTELCODE)},
                          {47, "Omschrijving", rt::ui::bind(ART.OMSCHRIJVING)},
                          {101, "", rt::ui::bind(VAL.MUNT)},
                          {104, "Bruto", rt::ui::bind(PRI.PRIJS), "@n13.2b", rt::ui::Align::Right},
                          {124, "Korting", rt::ui::bind(row->korting), "@n7.2~%~b", rt::ui::Align::Right},
                          {139, "Netto", rt::ui::bind(row->netto), "@n13.2b", rt::ui::Align::Right},
                          {158, "Mutatie", rt::ui::bind(PRI.MUTATIEDATUM), "@d05-", rt::ui::Align::Right}},
                         175);

  // Adds the order details that the page has no room for. Zero quantities, prices and discounts
  // become empty cells, while discount and net price come from the row worked out in on_row.
  r.sheet = {
      {.title = "Artikelcode", .width = 14, .format = "@", .value = [] { return rapport_tekst(PRI.ARTIKEL); }, .cell_format = "A"},
      {.title = "Omschrijving", .width = 40, .value = [] { return rapport_tekst(ART.OMSCHRIJVING); }, .cell_format = "A"},
      {.title = "Bestelcode", .width = 14, .format = "@", .value = [] { return rapport_tekst(PRI.BESTELCODE); }, .cell_format = "A"},
      {.title = "Bestelomschrijving", .width = 40, .value = [] { return rapport_tekst(PRI.BESTELOMSCHRIJVING); }, .cell_format = "A"},
      {.title = "Besteleenheid", .width = 10, .value = [] { return rapport_tekst(PRI.BESTELEENHEID); }, .cell_format = "A"},
      {.title = "Bestelaantal", .width = 10, .value = [] { return rapport_geheel(PRI.BESTELAANTAL.value()); }},
      {.title = "Bestelverpakking", .width = 10, .value = [] { return rapport_geheel(PRI.BESTELVERPAKKING.value()); }},
      {.title = "Bestelverhouding", .width = 10, .value = [] { return rapport_geheel(PRI.BESTELVERHOUDING.value()); }},
      {.title = "Valuta", .width = 6, .value = [] { return rapport_tekst(PRI.VALUTA); }, .cell_format = "A"},
      {.title = "Brutoprijs", .width = 12, .format = "0,00", .value = [] { return rapport_getal(PRI.PRIJS.value()); }, .cell_format = "D2b"},
      {.title = "Korting", .width = 8, .format = "0,00", .value = [row] { return rapport_getal(row->korting); }, .cell_format = "D2b"},
      {.title = "Nettoprijs", .width = 12, .format = "0,00", .value = [row] { return rapport_getal(row->netto); }, .cell_format = "D2b"},
      {.title = "Datum laatste mutatie", .width = 20, .value = [] { return rapport_datum(PRI.MUTATIEDATUM); }, .cell_format = "D"},
  };
  // Adds seven columns: the kind of step, then a quantity and one combined value for each of steps
  // 2 to 4.
  if (staffel) {
    r.sheet.push_back({.title = "S", .width = 2, .value = [] { return rapport_tekst(PRI.STAFFELS); }, .cell_format = "A"});
    struct Step {
      rt::Long& (*aantal)();
      rt::Dec<11, 2>& (*prijs)();
      rt::Dec<5, 2>& (*korting)();
    };
    const Step steps[] = {
        {[]() -> rt::Long& { return PRI.STAFFEL2; }, []() -> rt::Dec<11, 2>& { return PRI.PRIJS2; },
         []() -> rt::Dec<5, 2>& { return PRI.KORTING2; }},
        {[]() -> rt::Long& { return PRI.STAFFEL3; }, []() -> rt::Dec<11, 2>& { return PRI.PRIJS3; },
         []() -> rt::Dec<5, 2>& { return PRI.KORTING3; }},
        {[]() -> rt::Long& { return PRI.STAFFEL4; }, []() -> rt::Dec<11, 2>& { return PRI.PRIJS4; },
         []() -> rt::Dec<5, 2>& { return PRI.KORTING4; }},
    };
    // The base price counts as the first step, so the titles run from Staffel2 to Staffel4.
    int n = 2;
    for (const Step& s : steps) {
      r.sheet.push_back({.title = "Staffel" + std::to_string(n++), .width = 8,
                         .value = [a = s.aantal] { return rapport_geheel(a().value()); }});
      r.sheet.push_back({.title = "Pr./Kort.", .width = 12, .format = "0,00",
                         .value = [p = s.prijs, k = s.korting] {
                           // One column serves both kinds, and column "S" tells how to read it:
                           // with "P" an 8.50 is a price, with "K" a 5.00 is a discount
                           // percentage. Any other kind leaves the cell empty.
                           if (PRI.STAFFELS.get_text() == "P") return rapport_getal(p().value());
                           if (PRI.STAFFELS.get_text() == "K") return rapport_getal(k().value());
                           return std::string();
                         },
                         .cell_format = "D2b"});
    }
  }
  return r;
}

// ------------------------------------------------------------------------------------------
// The run

// The buffers a report reads through belong to the relation form that called it: each is put
// back as it was, the relation's record too where the report had to read it.
class BewaardeBuffers {
public:
  // The states are taken at construction, so the object must exist before anything reads into
  // these buffers.
  explicit BewaardeBuffers(std::initializer_list<rt::FileManager*> files) {
    for (rt::FileManager* f : files) kept_.emplace_back(f, f->save_state());
  }
  // Being in the destructor, the restore also takes place when the report ends with an exception.
  ~BewaardeBuffers() {
    for (auto& [file, state] : kept_) file->restore_state(state);
  }
  // A copy would restore the same buffers a second time, possibly over newer contents.
  BewaardeBuffers(const BewaardeBuffers&) = delete;
  BewaardeBuffers& operator=(const BewaardeBuffers&) = delete;

private:
  // The file managers are not owned; they must still exist when the destructor runs.
  std::vector<std::pair<rt::FileManager*, rt::FileManager::State>> kept_;
};

// The relation's record in the RELATIE buffer: the caller's when it holds this relation.
void houd_relatie(std::int32_t relation) {
  // Uses the record as the caller has it, without reading the file again.
  if (REL.NUMMER.value() == relation) return;
  if (Access::RELATIE->open() != rt::Severity::Benign) return;
  // Empties the buffer before the key is filled in, so that nothing of another relation stays
  // behind next to the new number.
  Access::RELATIE->buffer().clear();
  REL.NUMMER = relation;
  (void)Access::RELATIE->try_fetch(REL.NummerKey);
  // Pairs with the open above; the header lines go on reading the record from the buffer after the
  // file is closed.
  Access::RELATIE->close();
}

void run_rapport(RelatieRapport m, std::int32_t relation, std::string_view output, bool staffel, bool marge) {
  // Must come first: as the earliest local it is destroyed last, after the report has run and the
  // agreements are closed. The list covers the main tables and the joined ones of all three
  // reports.
  const BewaardeBuffers kept({Access::RELATIE, Access::RELATIEARTIKEL, Access::PRIJSAFSPRAAK, Access::PRIJSINKOOP,
                          Access::ARTIKEL, Access::VALUTA, Access::GROEP});
  // Comes after the states are saved, since it may replace the form's relation record with
  // another.
  houd_relatie(relation);
  // The purchase prices look up the supplier's group agreements as they go.
  const bool agreements = m == RelatieRapport::Inkoopprijzen && Access::PRIJSAFSPRAAK->open() == rt::Severity::Benign;
  // The builder only describes the report; the rows are read inside run_report, while the saved
  // states are still held.
  ovlogic::run_report(relatie_rapport(m, relation, staffel, marge), output, Ovmaster::settings());
  // Closes only what was opened here. For the other two reports the flag is false and the file is
  // left alone.
  if (agreements) Access::PRIJSAFSPRAAK->close();
}

// The options of one window, for as long as the window and the report it runs.
struct RapportKeuzes {
  // Bound to the check boxes and handed on to the Report functions, where any nonzero value means
  // ticked.
  std::uint8_t staffel = 0;
  std::uint8_t marge = 0;
};

}  // namespace

// Takes the percentage off and rounds to cents: 9.99 with a discount of 10 gives 9.99 * 90 / 100 =
// 8.991, so 8.99.
Decimal netto_inkoopprijs(const Decimal& bruto, const Decimal& korting) {
  return (bruto * (Decimal(100) - korting) / Decimal(100)).round(2);
}

AfspraakMarge afspraak_marge(const Decimal& prijs, const Decimal& magazijnprijs, bool eigen_valuta, bool valuta_bekend,
                             const Decimal& koers) {
  AfspraakMarge m;
  // Leaves known unset, so the margin cells stay empty. It also keeps the percentage below from
  // dividing by zero.
  if (prijs.is_zero()) return m;
  // A foreign price without a rate cannot be compared: no margin rather than a wrong one.
  if (!eigen_valuta && (!valuta_bekend || koers.is_zero())) return m;
  m.known = true;
  // The stock price is converted to the currency of the agreement, the rate being own currency per
  // foreign unit: 10.00 at a rate of 1.25 becomes 8.00. The unknown or zero rate has been turned
  // away above, so the division can be done.
  m.vvp = eigen_valuta ? magazijnprijs.round(2) : (magazijnprijs / koers).round(2);
  m.bedrag = (prijs - m.vvp).round(2);
  // The percentage is of the selling price, not of the cost: a price of 12.00 against 8.00 gives
  // 4.00 and 33.33%. A price below cost gives negative figures: 10.00 against 12.00 is -2.00 and
  // -20%.
  m.procent = (m.bedrag / prijs * Decimal(100)).round(2);
  return m;
}

// Switches that a report has no use for are dropped here: the article codes take neither, the
// purchase prices only staffel.
ovlogic::TableReport relatie_rapport(RelatieRapport member, std::int32_t relation, bool staffel, bool marge) {
  switch (member) {
    case RelatieRapport::Artikel: return artikel_report(relation);
    case RelatieRapport::Afspraken: return afspraken_report(relation, staffel, marge);
    case RelatieRapport::Inkoopprijzen: return inkoopprijzen_report(relation, staffel);
  }
  // Reached only for a value outside the three cases; it falls back to the article codes.
  return artikel_report(relation);
}

// Builds the window's description without opening it; the caller runs it.
rt::ui::PrintOptionsDecl relatie_rapport_preset(RelatieRapport member, std::int32_t relation) {
  const RapportLid& m = lid_van(member);
  // Shared by the check boxes and both callbacks, so that a tick in the window is what the report
  // later reads.
  auto o = std::make_shared<RapportKeuzes>();
  rt::ui::PrintOptionsDecl d;
  d.procedure = m.preset;
  d.caption = m.caption;
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  // The box has a different name for the agreements than for the purchase prices. The output
  // handler below looks it up by the same choice, so the two must change together.
  if (m.staffel_option)
    d.options.push_back(rt::ui::check(member == RelatieRapport::Afspraken ? "?LOC:Uitgebreid" : "?LOC:Staffel",
                                      "Staffel informatie tonen", rt::ui::bind(o->staffel)));
  if (m.marge_option)
    d.options.push_back(rt::ui::check("?LOC:Marge", "Marge tonen", rt::ui::bind(o->marge))
                            .tip("Marge info alleen mogelijk bij netto prijsafspraken"));
  // The options belong to the sheet: the printer's window has them off and unticked.
  d.on_output = [o, member, m](rt::ui::Window& w, std::string_view output) {
    const bool sheet = output == rt::ui::output_sheet;
    // Ticks made while the sheet was chosen are wiped on a switch to the printer, so that they do
    // not reach the report through a disabled box.
    if (!sheet) *o = RapportKeuzes{};
    if (m.staffel_option)
      w.enable(w.id_of(member == RelatieRapport::Afspraken ? "?LOC:Uitgebreid" : "?LOC:Staffel"), sheet);
    // Two conditions: the output is the sheet and the user's level for this right is zero.
    // Otherwise the box stays disabled.
    if (m.marge_option) w.enable(w.id_of("?LOC:Marge"), sheet && GLO::USERBEVOEGDHEID[recht_marge].load() == 0);
  };
  // The choices are read when the report starts, not when the window is built. The relation is
  // captured by value because the callback outlives this function.
  d.report = [o, member, relation](std::string_view output) {
    switch (member) {
      case RelatieRapport::Artikel: ReportRelatieArtikel(relation, output); break;
      case RelatieRapport::Afspraken: ReportRelatieAfspraken(relation, output, o->staffel, o->marge); break;
      case RelatieRapport::Inkoopprijzen: ReportRelatieInkoopprijzen(relation, output, o->staffel); break;
    }
  };
  return d;
}

// This one and the two below take the relation number as text, convert it and return the window's
// description without running it.
rt::ui::PrintOptionsDecl relatie_artikel_preset(std::string_view relation) {
  return relatie_rapport_preset(RelatieRapport::Artikel, ovbase::long_argument(relation));
}
rt::ui::PrintOptionsDecl relatie_afspraken_preset(std::string_view relation) {
  return relatie_rapport_preset(RelatieRapport::Afspraken, ovbase::long_argument(relation));
}
rt::ui::PrintOptionsDecl relatie_inkoopprijzen_preset(std::string_view relation) {
  return relatie_rapport_preset(RelatieRapport::Inkoopprijzen, ovbase::long_argument(relation));
}

}  // namespace ovmaster

using ovmaster::RelatieRapport;

// Runs the window at once; the report starts from its callback, which leads back to
// ReportRelatieArtikel.
void PresetRelatieArtikel(std::int32_t relation) {
  ovlogic::run_print_options(ovmaster::relatie_rapport_preset(RelatieRapport::Artikel, relation), Ovmaster::settings());
}
void PresetRelatieAfspraken(std::int32_t relation) {
  ovlogic::run_print_options(ovmaster::relatie_rapport_preset(RelatieRapport::Afspraken, relation), Ovmaster::settings());
}
void PresetRelatieInkoopprijzen(std::int32_t relation) {
  ovlogic::run_print_options(ovmaster::relatie_rapport_preset(RelatieRapport::Inkoopprijzen, relation),
                             Ovmaster::settings());
}

// This list has no options, so both switches are fixed at false.
void ReportRelatieArtikel(std::int32_t relation, std::string_view output) {
  ovmaster::run_rapport(RelatieRapport::Artikel, relation, output, false, false);
}
// The byte flags of the call become booleans here, any nonzero value counting as on.
void ReportRelatieAfspraken(std::int32_t relation, std::string_view output, std::uint8_t staffel, std::uint8_t marge) {
  ovmaster::run_rapport(RelatieRapport::Afspraken, relation, output, staffel != 0, marge != 0);
}
// Has no margin argument, because the purchase price report has no margin columns.
void ReportRelatieInkoopprijzen(std::int32_t relation, std::string_view output, std::uint8_t staffel) {
  ovmaster::run_rapport(RelatieRapport::Inkoopprijzen, relation, output, staffel != 0, false);
}
