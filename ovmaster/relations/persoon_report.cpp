/*
 * Builds the list of contact persons, printed or as a worksheet, and the window in which its
 * order, selection and company details are chosen. The window's controls and its run action share
 * one options object, so the report starts with what the controls hold at that moment.
 * persoon_report turns those options into a declaration for the report engine: a view order, an
 * optional filter on the kind of relation, and the columns. Its callbacks read the global PER, FNC
 * and REL buffers, so what they give belongs to the row loaded there when they are called.
 */
#include "ovmaster/relations/persoon_report.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/addresses.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovmaster/ovmaster.h"
#include "ovmaster/relations/persoon_browse.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/table.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/spec.h"

namespace ovmaster {

namespace {

// The window's choices, kept for as long as the window and the report it runs.
struct PersoonOptions {
  // Holds the code that follows the # in the drop list. "I" sets no filter in persoon_report, so
  // the list starts out with everyone.
  std::string selection = "I";
  std::string order = "A";
  std::uint8_t company = 0;
};

// The joined tables, as the report's view numbers them.
constexpr int persoon_joined_functie = 1;
// The numbers follow the order of r.joins in persoon_report: FUNCTIE first, RELATIE second.
// Reordering the joins without changing these would sort through the wrong table.
constexpr int persoon_joined_relatie = 2;

// The view in the chosen order: the person's own fields through their sorts, the company's and
// the function's through the joined table's order and the person's link to it. Any other
// letter leaves the view in the file's order.
void persoon_order(rt::View& view, char order) {
  const PersoonSorts& s = persoon_sorts();
  const rt::TableDef& per = Access::PERSOON->def();
  const auto own = [&](const std::string& key) { view.order(per.find_key(key)); };
  const auto through = [&](int table, const rt::TableDef& other, const std::string& key, const std::string& link) {
    // Both lookups are dereferenced, so the names from persoon_sorts() must exist as keys: `key`
    // in the joined table, `link` in the person's own.
    view.order_through(table, *other.find_key(key), *per.find_key(link), 0);
  };
  switch (order) {
    case 'A': own(s.naam); break;
    case 'V': own(s.voornaam); break;
    case 'F': through(persoon_joined_functie, Access::FUNCTIE->def(), s.functie_omschrijving, s.functie); break;
    case 'B': through(persoon_joined_relatie, Access::RELATIE->def(), s.relatie_naam, s.relatie); break;
    case 'Z': through(persoon_joined_relatie, Access::RELATIE->def(), s.relatie_zoeknaam, s.relatie); break;
    case 'P': through(persoon_joined_relatie, Access::RELATIE->def(), s.relatie_plaats, s.relatie); break;
    // The relation's number is the person's link to it.
    case 'N': own(s.relatie); break;
    default: break;
  }
}

std::string persoon_field_text(const rt::FieldBase& f) { return std::string(f.to_display()); }

}  // namespace

rt::ui::PrintOptionsDecl persoon_preset() {
  // Shared because the declaration returned below outlives this call: the bindings write into the
  // object and the report action holds a reference that keeps it alive.
  auto o = std::make_shared<PersoonOptions>();
  rt::ui::PrintOptionsDecl d;
  d.procedure = "PresetPersoon";
  d.plural = "contactpersonen";
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  d.options_before = {
      rt::ui::row({rt::ui::prompt("&Selectie:"),
                   rt::ui::drop_list("?LOC:Selectie", rt::ui::bind(o->selection),
                                     "Iedereen|#I|Debiteuren|#D|Crediteuren|#C|Prospects|#P")
                       .width(64)}),
      rt::ui::row({rt::ui::prompt("Sorteren &op:"),
                   rt::ui::drop_list("?LOC:Sorteer", rt::ui::bind(o->order),
                                     "Achternaam|#A|Voornaam|#V|Functie|#F|Bedrijfsnaam|#B|Zoeknaam|#Z|Plaats|#P|"
                                     "Nummer|#N")
                       .width(64)}),
  };
  d.options = {rt::ui::check("?LOC:Bedrijfsgegevens", "Bedrijfsgegevens tonen", rt::ui::bind(o->company))};
  // The options are read when the action runs, not when it is made, so the last choices count.
  d.report = [o](std::string_view output) { ReportPersoon(o->order, o->selection, o->company, output); };
  return d;
}

// The lambdas run after this call has returned, so they own what they need: the order is reduced
// to its first letter and the selection copied into a string, since both views may be gone by
// then.
ovlogic::TableReport persoon_report(std::string_view order, std::string_view selection, bool company) {
  auto persoon = std::make_shared<std::string>();
  // Captures the buffer's field itself, not its value. Each call therefore gives the text of the
  // row loaded at that moment.
  const auto field = [](rt::FieldBase& f) { return [&f] { return persoon_field_text(f); }; };
  const auto naam = [persoon] { return *persoon; };

  ovlogic::TableReport r;
  r.procedure = "ReportPersoon";
  r.access = Access::PERSOON;
  r.relate = Relate::PERSOON;
  r.plural = "contactpersonen";
  r.title = "Contactpersonen";
  // The document name of the print job and the PDF file, as the relation reports carry it.
  r.name = "Rayon/verkoper";
  // The order of these two entries fixes the table numbers that persoon_order sorts through. The
  // RELATIE join also supplies REL.SOORT, which the filter below compares.
  r.joins = {{.table = Access::FUNCTIE, .key = &FNC.CodeKey, .fields = {"FUNCTIE"}},
             {.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}}};
  // An empty order becomes a blank, which matches no case in persoon_order and so leaves the
  // file's order.
  r.arrange = [letter = order.empty() ? ' ' : order.front()](rt::View& v) { persoon_order(v, letter); };
  // Expired relations count too.
  if (selection == "D" || selection == "C" || selection == "P")
    r.filter = [soort = std::string(selection)] { return REL.SOORT.str() == soort; };
  // Composes the name once for each row; the printed column and the sheet's first column both read
  // it through `naam`.
  r.on_row = [persoon] {
    *persoon = Ovlogic::GETCONTACTPERSOON();
    // Cuts the composed name at 60 characters: one of 72 loses its last 12, a shorter one is left
    // as it is.
    if (persoon->size() > 60) persoon->resize(60);
  };

  r.columns = {
      {.title = "Naam", .value = rt::ui::bind(naam, nullptr), .width = 2000},
      {.title = "Voornaam", .value = rt::ui::bind(PER.VOORNAAM), .width = 1200},
      {.title = "Mobiel", .value = rt::ui::bind(PER.MOBIEL), .width = 1100},
      {.title = "E-mail", .value = rt::ui::bind(PER.EMAIL), .width = 1980},
      {.title = "Functie", .value = rt::ui::bind(FNC.OMSCHRIJVING), .width = 1200},
  };
  // Two extra lines under each person, placed on the five columns above. The address starts at
  // column 1 and takes two, so the e-mail address follows at 3; on the second line the town starts
  // at 2.
  if (company) {
    r.after_row = {{.lines = {{{rt::ui::bind(REL.NAAM), 0},
                               {rt::ui::bind(REL.ADRES), 1, 2},
                               {rt::ui::bind(REL.EMAIL), 3},
                               {rt::ui::bind(REL.TELEFOON), 4}},
                              {{rt::ui::bind(REL.NAAMEXTRA), 0},
                               {rt::ui::bind(REL.POSTCODE), 1},
                               {rt::ui::bind(REL.PLAATS), 2, 2}}}}};
  }

  // Every cell is text, as the person's data stand (a mobile number is no number to add up).
  r.sheet = {
      {.title = "Contactpersoon", .width = 30, .value = naam, .cell_format = "A"},
      {.title = "Achternaam", .width = 20, .value = field(PER.NAAM), .cell_format = "A"},
      {.title = "Tussenvgsl", .width = 10, .value = field(PER.TUSSENVOEGSEL), .cell_format = "A"},
      {.title = "Letters", .width = 8, .value = field(PER.VOORLETTERS), .cell_format = "A"},
      {.title = "Voornaam", .width = 14, .value = field(PER.VOORNAAM), .cell_format = "A"},
      {.title = "M/V", .width = 5, .value = field(PER.GESLACHT), .cell_format = "A"},
      {.title = "Functie", .width = 20, .value = field(FNC.OMSCHRIJVING), .cell_format = "A"},
      {.title = "E-mail", .width = 40, .value = field(PER.EMAIL), .cell_format = "A"},
      {.title = "Mobiel", .width = 14, .value = field(PER.MOBIEL), .cell_format = "A"},
  };
  if (company) {
    // These follow the nine columns of the person, so the sheet has two titled "E-mail": the
    // eighth is the person's, the seventeenth the relation's.
    const std::vector<ovlogic::SheetColumn> more = {
        {.title = "Bedrijfsnaam", .width = 30, .value = field(REL.NAAM), .cell_format = "A"},
        {.title = "Bedrijfsnaam2", .width = 30, .value = field(REL.NAAMEXTRA), .cell_format = "A"},
        {.title = "Adres", .width = 30, .value = field(REL.ADRES), .cell_format = "A"},
        {.title = "Postcode", .width = 12, .value = field(REL.POSTCODE), .cell_format = "A"},
        {.title = "Plaats", .width = 30, .value = field(REL.PLAATS), .cell_format = "A"},
        {.title = "Telefoon", .width = 14, .value = field(REL.TELEFOON), .cell_format = "A"},
        {.title = "Telefax", .width = 14, .value = field(REL.TELEFAX), .cell_format = "A"},
        {.title = "E-mail", .width = 40, .value = field(REL.EMAIL), .cell_format = "A"},
        {.title = "Website", .width = 40, .value = field(REL.WEBSITE), .cell_format = "A"},
    };
    r.sheet.insert(r.sheet.end(), more.begin(), more.end());
  }
  return r;
}

}  // namespace ovmaster

void PresetPersoon() { ovlogic::run_print_options(ovmaster::persoon_preset(), Ovmaster::settings()); }

void ReportPersoon(std::string_view order, std::string_view selection, std::uint8_t company, std::string_view output) {
  ovlogic::run_report(ovmaster::persoon_report(order, selection, company != 0), output, Ovmaster::settings());
}
