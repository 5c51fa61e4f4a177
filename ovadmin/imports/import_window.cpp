/*
 * Runs the window that links the columns of a delimited, fixed-width or .xlsx file to the fields
 * of an import kind and then tries or stores its lines. An entry procedure checks the kind's code,
 * gets a file and hands both to run_import_window(), which builds the kind, the Values and the
 * window. The controls are bound to Values, and ImportWindow reads it again whenever it opens the
 * file or starts a run, so it must outlive both. A scan fills the headings to link, and trial and
 * store share try_run(). A store makes its own trial first and passes the refused lines on as
 * lines to leave out.
 */
#include "ovadmin/imports/import_window.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ovadmin/imports/import_kind.h"
#include "ovadmin/imports/import_run.h"
#include "ovadmin/ovadmin.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/lookups.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/ini.h"
#include "runtime/core/table_source.h"
#include "runtime/core/text.h"
#include "runtime/office/xlsx_reader.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/kit/import_pages.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace ovadmin::imports {

namespace {

namespace fs = std::filesystem;
namespace ui = rt::ui;
using ui::Next;

// Set by open_next_on() and used up by the next choose_file() on the same thread.
thread_local std::optional<fs::path> next_file;

// Counts the heading row as well; the raw text list shows four times as many lines, 200.
constexpr std::size_t preview_rows = 50;

// Gives the folder the file dialog starts in. With the error_code a working directory that cannot
// be read yields an empty path instead of an exception.
std::string import_folder() {
  std::error_code ec;
  const fs::path working = fs::current_path(ec);
  const rt::IniFile appset{fs::path(CON::VOORKEUREN.get())};
  return ovlogic::read_appset(appset, "ImportFolder", working);
}

// Reads in binary so that line ends and character bytes reach the sources and the text list
// unchanged. An empty file gives an empty string; nullopt is kept for a folder, a missing file or
// one that cannot be opened.
std::optional<std::string> file_bytes(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "1, 9, 21" -> {1, 9, 21}; what is no number is left out.
std::vector<int> positions(std::string_view text) {
  // Numbers keep the order in which they were typed; nothing here sorts them or drops doubles.
  std::vector<int> out;
  int n = 0;
  bool in_number = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      // The cap keeps a long run of digits from overflowing: n is at most 100000 before the next
      // digit, so the product stays near a million.
      n = std::min(n * 10 + (c - '0'), 100000);
      in_number = true;
    } else if (in_number) {
      out.push_back(n);
      n = 0;
      in_number = false;
    }
  }
  // A number at the very end has no separator after it to close it, as the 21 in "1,9,21".
  if (in_number) out.push_back(n);
  return out;
}

// Fetches by number through the shared GRP record, which is cleared and filled on the way. An
// empty result stands for no group, a file that did not open and a number not found alike; the
// lookup's `known` test relies on that.
std::string group_name(std::int16_t group) {
  if (group == 0) return {};
  rt::FileManager& file = *Access::GROEP;
  const rt::OpenGuard use(file, {.report = false, .keep_position = true});
  GRP.clear();
  GRP.NUMMER = group;
  if (!use || file.try_fetch(GRP.NummerKey) != rt::data::Status::Ok) return {};
  return rt::rtrimmed(GRP.NAAM.str());
}

// Zero means that no relation was entered, so it is answered without a lookup; an unknown number
// gives an empty text too.
std::string relation_name(std::int32_t relation) {
  return relation == 0 ? std::string() : ovlogic::relation_name(relation).value_or("");
}

std::string warehouse_name(std::uint8_t warehouse) {
  return warehouse == 0 ? std::string() : ovlogic::warehouse_name(warehouse).value_or("");
}

// Works as group_name() does, but through the MRK record.
std::string brand_name(std::int32_t brand) {
  if (brand == 0) return {};
  const rt::OpenGuard use(*Access::MERK, {.report = false, .keep_position = true});
  MRK.clear();
  MRK.NUMMER = brand;
  if (!use || Access::MERK->try_fetch(MRK.NummerKey) != rt::data::Status::Ok) return {};
  return rt::rtrimmed(MRK.NAAM.str());
}

// The currency is a text key, so a code of blanks takes the place of the zero that the numbered
// lookups treat as not entered.
std::string currency_name(const std::string& currency) {
  if (rt::stripped(currency).empty()) return {};
  const rt::OpenGuard use(*Access::VALUTA, {.report = false, .keep_position = true});
  VAL.clear();
  VAL.CODE = currency;
  if (!use || Access::VALUTA->try_fetch(VAL.CodeKey) != rt::data::Status::Ok) return {};
  return rt::rtrimmed(VAL.NAAM.str());
}

std::string journal_name(std::uint8_t journal) {
  return journal == 0 ? std::string() : ovlogic::journal_name(journal).value_or("");
}

// A remark on the line as a whole has column 0 and shows an empty cell in the report instead of
// "0".
std::string remark_column(const Remark& r) { return r.column == 0 ? std::string() : std::to_string(r.column); }

// What the window holds besides the kind's own options.
struct Values {
  // The option controls write straight into this member, and the gates hold pointers to flags
  // inside it, so it must not be moved while the window lives.
  ImportOptions options;
  // Only the first character is used to split the file, and an empty entry counts as ";".
  std::string separator = ";";
  // When not 0 the file is cut at `columns` and the separator is ignored.
  std::uint8_t fixed = 0;
  std::string columns;     // the fixed-width columns' first positions
  std::string sheet;       // the .xlsx sheet chosen
  std::string summary;     // the trial's counts
  std::string group_text;  // beside the group entry
  // These names are derived from the numbers in `options`; show_names() refreshes them together.
  std::string relation_text, warehouse_text, journal_text, supplier_text, brand_text, currency_text;
  std::string year_text;  // "Boekjaar:"
  // No code here sets it, and its check box is disabled.
  std::uint8_t web_shown = 0;  // the web flag comes from its column only
  // Set by import_window(), since the number of tabs before it depends on the kind.
  int trial_tab = 0;           // the sheet's tab of the trial report, from 0
};

// An option entry of a number with its lookup button and the name beside it.
ui::ControlSpec lookup_row(const char* text, const char* entry_name, std::shared_ptr<ui::Binding> value,
                           const char* picture, int width, const char* button_name, const char* tip,
                           std::string& name_text, const char* prompt_name = "") {
  using namespace rt::ui;
  // `name_text` is bound by reference and so has to live as long as the window; the callers pass
  // members of Values.
  ControlSpec number = entry(entry_name, std::move(value), picture);
  number.width(width);
  ControlSpec search = button(button_name, "");
  search.icon("Icons\\magnifier.ico").tip(tip).lookup();
  ControlSpec name = string(std::string(entry_name) + "Naam", bind(name_text));
  name.width(140);
  // A prompt gets a name of its own where a gate or supplier_rule() must enable and disable it
  // together with its entry.
  return row({prompt(text, prompt_name), std::move(number), std::move(search), std::move(name)});
}

// Describes the window's controls without any behaviour. The option tab is chosen by kind.options,
// and the ImportWindow constructor tests the same words and finds the controls by the same names.
// A name changed here must therefore be changed there as well, and an option block added here
// needs its lookups and gates there.
ui::WindowSpec import_window(const ImportKind& kind, Values& v, bool xlsx, const std::vector<std::string>& sheets,
                             const ui::LinkChoice& links, const ui::TrialChoice& trial) {
  using namespace rt::ui;
  WindowSpec spec{.caption = "Importeren " + kind.word, .icon = "Icons\\inbox_download.ico"};

  ControlSpec separator = entry("?LOC:Scheidingsteken", bind(v.separator), "@s1");
  separator.width(12);
  ControlSpec columns = entry("?LOC:Kolommen", bind(v.columns), "@s80");
  columns.width(110).tip("De eerste positie van elke kolom, gescheiden door komma's (bijvoorbeeld 1,9,21)");
  ControlSpec scan = button("?Scan", "S&can");
  scan.tip("Scan bestandsindeling opnieuw");
  std::vector<ControlSpec> format;
  if (xlsx) {
    // The sheet names are joined with '|' as the choices of the drop list: "Blad1" and "Blad2"
    // become "Blad1|Blad2".
    std::string choices;
    for (const std::string& s : sheets) choices += (choices.empty() ? "" : "|") + s;
    ControlSpec sheet = drop_list("?LOC:Werkblad", bind(v.sheet), choices);
    sheet.width(120);
    format = {prompt("&Werkblad:"), std::move(sheet), std::move(scan)};
  } else {
    format = {prompt("&Scheidingsteken:"), std::move(separator),
              check("?LOC:VasteBreedte", "&Vaste breedte", bind(v.fixed)), prompt("&Kolomposities:"),
              std::move(columns), std::move(scan)};
  }

  std::vector<ControlSpec> general = {
      string("?Uitleg1",
             "Met deze functie kunt u bestanden importeren in de ovrim database. U kunt nu de datavelden aan elkaar "
             "koppelen. Als alle relevante"),
      string("?Uitleg2", "velden zijn gekoppeld. Klikt u op OK."),
      group("Velden te importeren bestand", {row(std::move(format))}),
      row({string("?Belangrijk", "Belangrijk!"),
           string("?Waarschuwing",
                  "Indien u datavelden foutief aan elkaar koppelt, kunt u uw database verstoren. Maak daarom altijd "
                  "eerst een backup!")}),
      row({source_list(links.sources, 14), link_buttons(links),
           group("Ovrim database velden", {target_list(links.targets, 14)})}),
  };
  // The kind's options on a tab of their own.
  std::vector<ControlSpec> options;
  if (kind.options == "relaties") {
    // One block serves all relation kinds, with only the wording differing: "D" and "C" have their
    // own nouns and any other code gets the prospect wording.
    const std::string noun = kind.code == "D" ? "Debiteuren" : kind.code == "C" ? "Crediteuren" : "Prospect";
    const std::string number = kind.code == "D" ? "Debiteurennummer" : kind.code == "C" ? "Crediteurennummer" : "Prospectnummer";
    options.push_back(group("Opties", {check("?LOC:Autonum", number + " automatisch toekennen", bind(v.options.auto_number)),
                                       check("?LOC:Autozoek", "Zoeknaam automatisch (eerste woord)", bind(v.options.auto_search)),
                                       check("?LOC:Autogroep", noun + " in groep plaatsen", bind(v.options.auto_group)),
                                       lookup_row("&Groep:", "?LOC:Groep", bind(v.options.group), "@n5b", 30, "?ZoekGroep",
                                                  "Selecteer een groep", v.group_text, "?GroepPrompt")}));
  } else if (kind.options == "artikelen") {
    // Each word shown is followed by '#' and the value stored for it, so "Negeren" puts "N" into
    // new_article.
    ControlSpec action = drop_list("?LOC:Nieuw", bind(v.options.new_article), "Aanmaken|#A|Bevestigen|#B|Negeren|#N");
    action.width(80);
    // Bound to web_shown and not to a member of `options`, so this box has no part in what is
    // passed to the run.
    ControlSpec web = check("?LOC:Web", "Artikelen vermelden op website", bind(v.web_shown));
    web.disabled();
    options.push_back(group(
        "Opties",
        {row({prompt("Actie bij &nieuw artikel:"), std::move(action)}),
         lookup_row("&Valuta:", "?LOC:Valuta", bind(v.options.currency), "@s3", 20, "?ZoekValuta", "Selecteer een valuta",
                    v.currency_text),
         check("?LOC:Standaardleverancier", "Leverancier is standaard (voorkeur) leverancier",
               bind(v.options.preferred_supplier)),
         check("?LOC:Autoleverancier", "Betreft artikelen van \xC3\xA9\xC3\xA9n leverancier", bind(v.options.auto_supplier)),
         lookup_row("&Leverancier:", "?LOC:Leverancier", bind(v.options.supplier), "@n8b", 45, "?ZoekLeverancier",
                    "Selecteer een leverancier", v.supplier_text, "?LeverancierPrompt"),
         check("?LOC:Autogroep", "Artikelen in groep plaatsen", bind(v.options.auto_group)),
         lookup_row("&Groep:", "?LOC:Groep", bind(v.options.group), "@n5b", 30, "?ZoekGroep", "Selecteer een artikelgroep",
                    v.group_text, "?GroepPrompt"),
         check("?LOC:Automerk", "Artikelen zijn van \xC3\xA9\xC3\xA9n merk", bind(v.options.auto_brand)),
         lookup_row("&Merk:", "?LOC:Merk", bind(v.options.brand), "@n8b", 45, "?ZoekMerk", "Selecteer een merk", v.brand_text,
                    "?MerkPrompt"),
         check("?LOC:Uitgebreidfactuur", "Uitgebreide omschrijving op factuur", bind(v.options.extended_on_invoice)),
         check("?LOC:Uitgebreidweb", "Uitgebreide omschrijving op web", bind(v.options.extended_on_web)),
         check("?LOC:Autozoek", "Zoekcode automatisch (eerste woord)", bind(v.options.auto_search)),
         check("?LOC:Overschrijvenomschrijving", "Artikelomschrijving overschrijven", bind(v.options.overwrite_description)),
         check("?LOC:Overschrijveneenheid", "Artikeleenheid overschrijven", bind(v.options.overwrite_unit)),
         check("?LOC:Overschrijvengroep", "Artikelgroep overschrijven", bind(v.options.overwrite_group)),
         check("?LOC:Prijslijst", "Artikelen vermelden op prijslijst", bind(v.options.price_list)), std::move(web),
         check("?LOC:Voorraad", "Artikelen opnemen in voorraadadministratie", bind(v.options.stock_articles)),
         check("?LOC:Magazijnprijs", "(Mutatie)magazijnprijs automatisch berekenen", bind(v.options.warehouse_price))}));
  } else if (kind.options == "prijsafspraken") {
    options.push_back(group("Opties", {lookup_row("&Klant:", "?LOC:Relatie", bind(v.options.relation), "@n8b", 45,
                                                  "?ZoekRelatie", "Geef hier een geldig klantnummer op", v.relation_text),
                                       lookup_row("&Valuta:", "?LOC:Valuta", bind(v.options.currency), "@s3", 20,
                                                  "?ZoekValuta", "Geef hier een geldige valutasoort op", v.currency_text),
                                       check("?LOC:Oudeafspraken", "Verwijder oude afspraken", bind(v.options.remove_old))}));
  } else if (kind.options == "prijslijst") {
    // This choice also steers the group controls below it: gate() disables them while it stands at
    // "N".
    ControlSpec action = drop_list("?LOC:Nieuw", bind(v.options.new_article), "Aanmaken|#A|Bevestigen|#B|Negeren|#N");
    action.width(80);
    ControlSpec weight = drop_list("?LOC:Eenheidgewicht", bind(v.options.weight_unit), "Kilogrammen|#K|Grammen|#G");
    weight.width(80);
    ControlSpec same = check("?LOC:Inkoopisverkoop", "Bruto inkoopprijs = bruto verkoopprijs", bind(v.options.purchase_is_sales));
    same.tip("De bruto in- en verkoopprijs zijn gelijk aan elkaar");
    ControlSpec stock_price = check("?LOC:Magazijnprijs", "Magazijnprijs aanpassen", bind(v.options.warehouse_price));
    stock_price.tip("Nieuwe magazijnprijs (v.v.p.) bepalen");
    options.push_back(group(
        "Opties",
        {lookup_row("&Leverancier:", "?LOC:Leverancier", bind(v.options.supplier), "@n8b", 45, "?ZoekLeverancier",
                    "Selecteer een leverancier", v.supplier_text),
         lookup_row("&Valuta:", "?LOC:Valuta", bind(v.options.currency), "@s3", 20, "?ZoekValuta", "Selecteer een valuta",
                    v.currency_text),
         row({prompt("&Nieuwe artikelen:"), std::move(action)}),
         check("?LOC:Autogroep", "Artikelen in groep plaatsen", bind(v.options.auto_group)),
         lookup_row("&Groep:", "?LOC:Groep", bind(v.options.group), "@n5b", 30, "?ZoekGroep", "Selecteer een artikelgroep",
                    v.group_text, "?GroepPrompt"),
         row({prompt("Ge&wicht in:"), std::move(weight)}), std::move(same), std::move(stock_price)}));
  } else if (kind.options == "prijzen") {
    // Purchase and sales prices share this block. The purchase kind "PRI" gets two more rows,
    // which is why the rows are collected in a vector before the group is made.
    const bool purchase = kind.code == "PRI";
    // Stores 0 for the own article code and 1 for the supplier's; supplier_rule() reads it for the
    // kind "PRV".
    ControlSpec code = drop_list("?LOC:Inkoopcode", bind(v.options.supplier_code), "Eigen code|#0|Leverancier|#1");
    code.width(80).tip("Refereer aan eigen artikelcode of die van de leverancier");
    ControlSpec reset = check("?LOC:Resetnullwaarde", "Ontbrekende velden of velden zonder waarde wissen",
                              bind(v.options.replace_prices));
    reset.tip("Indien importgegevens ontbreken worden de velden in de database gewist");
    ControlSpec filter = check("?LOC:Autogroep", "Filter op artikelgroep", bind(v.options.auto_group));
    filter.tip("Alleen artikel uit geselecteerde groep bijwerken");
    ControlSpec unit = check("?LOC:Controleprijseenheid", "Controle prijseenheid toepassen", bind(v.options.check_price_unit));
    std::vector<ControlSpec> rows{
        lookup_row("Le&verancier:", "?LOC:Leverancier", bind(v.options.supplier), "@n8b", 45, "?ZoekLeverancier",
                   "Selecteer een leverancier", v.supplier_text, "?LeverancierPrompt"),
        lookup_row("&Valuta:", "?LOC:Valuta", bind(v.options.currency), "@s3", 20, "?ZoekValuta",
                   "Selecteer een valuta", v.currency_text),
        row({prompt("&Artikelcode:"), std::move(code)}), std::move(reset), std::move(filter),
        lookup_row("Artikel&groep:", "?LOC:Groep", bind(v.options.group), "@n5b", 30, "?ZoekGroep", "Selecteer een groep",
                   v.group_text, "?GroepPrompt")};
    if (purchase) {
      ControlSpec price = check("?LOC:Magazijnprijs", "Magazijnprijs berekenen", bind(v.options.warehouse_price));
      price.tip("Magazijnprijs berekenen op basis van nieuwe inkoopprijs en nieuwe of bestaande korting (op basis van 1ste "
                "staffel)");
      rows.push_back(std::move(price));
      rows.push_back(string("?Opmerking", "*  De magazijnprijs in basisvaluta"));
    }
    // Added after the purchase rows so that this box comes last for both kinds.
    rows.push_back(std::move(unit));
    options.push_back(group("Opties", std::move(rows)));
  } else if (kind.options == "klant") {
    options.push_back(group("Opties", {lookup_row("&Klant:", "?LOC:Relatie", bind(v.options.relation), "@n8b", 45,
                                                  "?ZoekRelatie", "Selecteer een klant", v.relation_text)}));
  } else if (kind.options == "magazijn") {
    options.push_back(group("Opties", {lookup_row("&Magazijn:", "?LOC:Magazijn", bind(v.options.warehouse), "@n3b", 20,
                                                  "?ZoekMagazijn", "Selecteer een magazijn", v.warehouse_text)}));
  } else if (kind.options == "openingsbalans") {
    ControlSpec date = entry("?LOC:Datum", bind(v.options.date), "@d6-");
    date.width(50);
    ControlSpec description = entry("?LOC:Omschrijving", bind(v.options.description), "@s30");
    description.width(120);
    // The year is shown as plain text and cannot be changed here; run_import_window() fills it
    // from the session's financial year.
    options.push_back(group("Opties", {row({prompt("Boekjaar:"), string("?LOC:Boekjaar", bind(v.year_text))}),
                                       lookup_row("&Dagboek:", "?LOC:Dagboek", bind(v.options.journal), "@n3b", 20,
                                                  "?ZoekDagboek", "Selecteer een dagboek", v.journal_text),
                                       row({prompt("Da&tum:"), std::move(date)}),
                                       row({prompt("&Omschrijving:"), std::move(description)})}));
  } else if (kind.options == "groepen") {
    options.push_back(group("Opties", {check("?LOC:Groepoverwrite", "Bestaande groepen overschrijven",
                                             bind(v.options.overwrite_groups))}));
  }
  // Stays hidden until try_run() shows it for the length of a run.
  ControlSpec bar = progress("?Voortgang");
  bar.hidden();
  general.push_back(std::move(bar));

  // Filled by scan() with the undivided lines of a text file; for a workbook it stays empty.
  ControlSpec lines = list("?Inhoud", {}, 14);
  lines.control.list.columns = {{.header = "Inhoud van het te importeren bestand", .width = 400}};
  ControlSpec summary = string("?Samenvatting", bind(v.summary));
  summary.width(400);
  std::vector<ControlSpec> tabs{tab("&Algemeen", std::move(general))};
  // A kind whose `options` word matches none of the blocks above gets no option tab at all.
  if (!options.empty()) tabs.push_back(tab("Op&ties", std::move(options)));
  tabs.push_back(tab("&Bestandsinhoud", {preview_grid("?Voorbeeld", 10), std::move(lines)}));
  // Taken just before the tab is added, so the size is the index it will get: 3 when there is an
  // option tab, 2 when there is none.
  v.trial_tab = static_cast<int>(tabs.size());
  tabs.push_back(tab("Proef&verslag", {std::move(summary), trial_list(trial.list, {{"Regel", 30, Align::Right},
                                                                                   {"Kolom", 30, Align::Right},
                                                                                   {"Doelveld", 80},
                                                                                   {"Inhoud", 90},
                                                                                   {"Reden", 170}})}));
  // The buttons stand below the sheet and not on a tab, so they can be reached whichever tab is in
  // front.
  spec.controls = {
      sheet("?Blad", std::move(tabs)),
      row({button("?Proef", "&Proefverslag").tip("Alle regels proberen zonder iets op te slaan"),
           button("?OK", "&OK").default_button(), button("?Annuleren", "Annuleren").tip("Importeren annuleren")}),
  };
  return spec;
}

// Gives the described controls their behaviour. The constructor turns the kind's option block into
// two tables, lookups_ and gates_, and take_event() walks those tables instead of knowing each
// control. The file is opened through source() and the options are collected by options(), anew
// for each scan, question round and run, so a run works with what the window shows at that moment.
// Trial and store both end in a RunReport, which show_report() puts on the report tab.
class ImportWindow final : public ui::WindowManager {
public:
  // `kind` and `v` are kept by reference and belong to the caller. The controls must already exist
  // in `w`, as their ids are looked up here.
  ImportWindow(ui::Window& w, ImportKind& kind, Values& v, fs::path file, std::string bytes, bool xlsx,
               ui::LinkChoice links, ui::TrialChoice trial)
      : WindowManager(w, "ImporterenBestand"),
        kind_(kind),
        v_(v),
        file_(std::move(file)),
        bytes_(std::move(bytes)),
        xlsx_(xlsx),
        links_(*this, std::move(links)),
        trial_(*this, with_rows(std::move(trial))) {
    set_settings(Ovadmin::settings());
    set_cancel_control(w.id_of("?Annuleren"));
    ok_ = w.id_of("?OK");
    proof_ = w.id_of("?Proef");
    scan_ = w.id_of("?Scan");
    // Shared by the kinds that have a group. The letter is passed to the group list as its
    // argument: "A" for articles, the kind's own code for relations. The stored lambdas capture
    // `this` alone, because they are still called after the constructor and its parameter `w` are
    // gone.
    const auto group_lookup = [this, &w](std::string letter) {
      lookups_.push_back({w.id_of("?LOC:Groep"), w.id_of("?ZoekGroep"), "BrowseGroep", std::move(letter),
                          [this] { return v_.options.group == 0 || !group_name(v_.options.group).empty(); },
                          [this] { v_.options.group = static_cast<std::int16_t>(GRP.NUMMER.value()); }});
      // Clearing the check box sets the group to 0, so no group number stays behind in the options
      // while its entry is disabled.
      gates_.push_back({w.id_of("?LOC:Autogroep"), &v_.options.auto_group,
                        {w.id_of("?GroepPrompt"), w.id_of("?LOC:Groep"), w.id_of("?ZoekGroep")},
                        [this] { v_.options.group = 0; }});
    };
    // These branches follow the option blocks of import_window(); a lookup is registered only for
    // a control that block contains.
    if (kind_.options == "relaties") {
      group_lookup(kind_.code);
    } else if (kind_.options == "artikelen") {
      group_lookup("A");
      // `known` accepts 0, so an entry left empty does not open the list; `take` copies the number
      // from the REL record, where the list leaves the chosen row.
      lookups_.push_back({w.id_of("?LOC:Leverancier"), w.id_of("?ZoekLeverancier"), "SelectRelatie", "L",
                          [this] { return v_.options.supplier == 0 || !relation_name(v_.options.supplier).empty(); },
                          [this] { v_.options.supplier = static_cast<std::int32_t>(REL.NUMMER.value()); }});
      gates_.push_back({w.id_of("?LOC:Autoleverancier"), &v_.options.auto_supplier,
                        {w.id_of("?LeverancierPrompt"), w.id_of("?LOC:Leverancier"), w.id_of("?ZoekLeverancier")},
                        [this] { v_.options.supplier = 0; }});
      lookups_.push_back({w.id_of("?LOC:Merk"), w.id_of("?ZoekMerk"), "BrowseMerk", "",
                          [this] { return v_.options.brand == 0 || !brand_name(v_.options.brand).empty(); },
                          [this] { v_.options.brand = static_cast<std::int32_t>(MRK.NUMMER.value()); }});
      gates_.push_back({w.id_of("?LOC:Automerk"), &v_.options.auto_brand,
                        {w.id_of("?MerkPrompt"), w.id_of("?LOC:Merk"), w.id_of("?ZoekMerk")},
                        [this] { v_.options.brand = 0; }});
      // The currency has no gate: its entry can be used whatever the check boxes say.
      lookups_.push_back({w.id_of("?LOC:Valuta"), w.id_of("?ZoekValuta"), "BrowseValuta", "",
                          [this] { return rt::stripped(v_.options.currency).empty() || !currency_name(v_.options.currency).empty(); },
                          [this] { v_.options.currency = rt::rtrimmed(VAL.CODE.str()); }});
    } else if (kind_.options == "prijzen") {
      // No gate here, unlike for articles: with "PRI" the supplier can be entered at all times,
      // and with "PRV" supplier_rule() decides.
      lookups_.push_back({w.id_of("?LOC:Leverancier"), w.id_of("?ZoekLeverancier"), "SelectRelatie", "L",
                          [this] { return v_.options.supplier == 0 || !relation_name(v_.options.supplier).empty(); },
                          [this] { v_.options.supplier = static_cast<std::int32_t>(REL.NUMMER.value()); }});
      group_lookup("A");
      lookups_.push_back({w.id_of("?LOC:Valuta"), w.id_of("?ZoekValuta"), "BrowseValuta", "",
                          [this] { return rt::stripped(v_.options.currency).empty() || !currency_name(v_.options.currency).empty(); },
                          [this] { v_.options.currency = rt::rtrimmed(VAL.CODE.str()); }});
      // For other kinds the id stays 0, which makes supplier_rule() return at once.
      if (kind_.code == "PRV") {
        // The supplier only where the lines carry its order codes.
        supplier_code_choice_ = w.id_of("?LOC:Inkoopcode");
      }
    } else if (kind_.options == "prijsafspraken" || kind_.options == "prijslijst") {
      if (kind_.options == "prijsafspraken") {
        lookups_.push_back({w.id_of("?LOC:Relatie"), w.id_of("?ZoekRelatie"), "SelectRelatie", "K",
                            [this] { return v_.options.relation == 0 || !relation_name(v_.options.relation).empty(); },
                            [this] { v_.options.relation = static_cast<std::int32_t>(REL.NUMMER.value()); }});
      } else {
        lookups_.push_back({w.id_of("?LOC:Leverancier"), w.id_of("?ZoekLeverancier"), "SelectRelatie", "L",
                            [this] { return v_.options.supplier == 0 || !relation_name(v_.options.supplier).empty(); },
                            [this] { v_.options.supplier = static_cast<std::int32_t>(REL.NUMMER.value()); }});
        group_lookup("A");
        // An id other than 0 also switches gate() to its price list form.
        new_choice_ = w.id_of("?LOC:Nieuw");
      }
      lookups_.push_back({w.id_of("?LOC:Valuta"), w.id_of("?ZoekValuta"), "BrowseValuta", "",
                          [this] { return rt::stripped(v_.options.currency).empty() || !currency_name(v_.options.currency).empty(); },
                          [this] { v_.options.currency = rt::rtrimmed(VAL.CODE.str()); }});
    } else if (kind_.options == "klant") {
      lookups_.push_back({w.id_of("?LOC:Relatie"), w.id_of("?ZoekRelatie"), "SelectRelatie", "K",
                          [this] { return v_.options.relation == 0 || !relation_name(v_.options.relation).empty(); },
                          [this] { v_.options.relation = static_cast<std::int32_t>(REL.NUMMER.value()); }});
    } else if (kind_.options == "openingsbalans") {
      // The number is narrowed to the width of the option; the entry's picture "@n3b" leaves room
      // for three digits.
      lookups_.push_back({w.id_of("?LOC:Dagboek"), w.id_of("?ZoekDagboek"), "BrowseDagboek", "",
                          [this] { return v_.options.journal == 0 || !journal_name(v_.options.journal).empty(); },
                          [this] { v_.options.journal = static_cast<std::uint8_t>(DGB.NUMMER.value()); }});
    } else if (kind_.options == "magazijn") {
      lookups_.push_back({w.id_of("?LOC:Magazijn"), w.id_of("?ZoekMagazijn"), "BrowseMagazijn", "",
                          [this] { return v_.options.warehouse == 0 || !warehouse_name(v_.options.warehouse).empty(); },
                          [this] { v_.options.warehouse = static_cast<std::uint8_t>(MAG.NUMMER.value()); }});
    }
  }

  // The gates and the supplier rule come first so that the window opens with the right entries
  // enabled. show_names() is still called on its own, because a kind without gates would otherwise
  // open with empty names. The scan fills the headings last.
  bool init() override {
    if (!WindowManager::init()) return false;
    for (const Gate& g : gates_) gate(g);
    supplier_rule(false);
    show_names();
    scan();
    return true;
  }

  // The three buttons and the lookup buttons are finished here. Changes to an option only get
  // their follow-up here and then go on to the base class as well.
  Next take_event(const ui::Event& e) override {
    if (e.kind == ui::EventKind::Accepted) {
      if (e.control == scan_) {
        scan();
        // A new scan has undone the links, so the focus goes to the source list, where linking
        // starts again.
        window().select(window().id_of("?Bronvelden"));
        return Next::Handled;
      }
      if (e.control == proof_) {
        trial();
        return Next::Handled;
      }
      if (e.control == ok_) {
        store();
        return Next::Handled;
      }
      // On the supplier price list a change of the new article choice runs the gates too, as it
      // decides together with the check box whether the group can be entered.
      for (const Gate& g : gates_)
        if (e.control == g.check || (new_choice_ != 0 && e.control == new_choice_)) gate(g);
      // Passes true because the user changed the choice, which empties the supplier.
      if (supplier_code_choice_ != 0 && e.control == supplier_code_choice_) supplier_rule(true);
      for (const Lookup& l : lookups_) {
        if (e.control == l.button) {
          choose(l);
          return Next::Handled;
        }
        // A valid number that is not on file opens its list straight away: group 999 without a
        // record has no name, so known() is false and choose() runs. An entry marked invalid is
        // left to the base class.
        if (e.control == l.entry && !window().control(e.control).invalid) {
          if (!l.known()) choose(l);
          show_names();
        }
      }
    }
    return WindowManager::take_event(e);
  }

private:
  // The lambda captures `this` and reads rows_ when it is called. rows_ is declared after trial_
  // and does not exist yet while trial_ is being built, so nothing here may touch its contents.
  ui::TrialChoice with_rows(ui::TrialChoice c) {
    c.rows = [this] { return rows_; };
    return c;
  }

  // Rows are read forward with next(), so a source that was read cannot serve a second pass. Each
  // scan, question round and run asks for a new one and starts again at the heading row.
  std::unique_ptr<rt::TableSource> source() const {
    if (xlsx_) {
      const auto sheets = rt::office::xlsx_sheets(file_).names;
      const auto at = std::find(sheets.begin(), sheets.end(), v_.sheet);
      // A sheet name that is not found falls back to the first sheet.
      return rt::office::xlsx_source(file_, at == sheets.end() ? 0 : static_cast<std::size_t>(at - sheets.begin()));
    }
    if (v_.fixed != 0) return std::make_unique<rt::FixedWidthSource>(bytes_, positions(v_.columns));
    // A delimited file is split on one character, so anything after the first is ignored.
    const char separator = v_.separator.empty() ? ';' : v_.separator.front();
    return std::make_unique<rt::DelimitedSource>(bytes_, rt::Delimited{.separator = separator});
  }

  // Copies the window's options and adds the separator in force. Workbooks and fixed-width files
  // get ";", so that a comma still standing in the entry has no effect on them.
  ImportOptions options() const {
    ImportOptions o = v_.options;
    o.separator = xlsx_ ? std::string(";") : v_.fixed != 0 ? std::string(";") : (v_.separator.empty() ? std::string(";") : v_.separator);
    return o;
  }

  // The header row anew: every link undone, the columns listed; the preview and the lines.
  void scan() {
    std::unique_ptr<rt::TableSource> rows = source();
    std::vector<std::size_t> lines;
    std::vector<std::vector<std::string>> cells;
    rt::SourceRow row;
    // The count is tested before next(), so no row beyond the fiftieth is read.
    while (cells.size() < preview_rows && rows->next(row)) {
      lines.push_back(row.line);
      cells.push_back(row.cells);
    }
    // The first row supplies the headings, and an empty file gives one blank heading instead of an
    // empty list. The same row also stays in the preview as its first line.
    links_.set_headings(cells.empty() ? std::vector<std::string>{""} : source_names(cells.front()));
    ui::show_preview(window(), window().id_of("?Voorbeeld"), lines, cells);
    ui::ListData& text = window().change(window().id_of("?Inhoud")).list;
    text.rows.clear();
    // A workbook has no lines of text to show, so its list is left empty after the clearing above.
    if (!xlsx_) {
      // The whole text is converted before it is split, so the list gets UTF-8 whatever the
      // conversion made of the bytes.
      const std::string decoded = rt::text_as_utf8(bytes_);
      std::size_t at = 0;
      while (at < decoded.size() && text.rows.size() < preview_rows * 4) {
        std::size_t end = decoded.find('\n', at);
        // The last line may lack a line end. "a;b\r\nc" gives the rows "a;b" and "c", and a line
        // end at the very end of the file adds no empty row.
        if (end == std::string::npos) end = decoded.size();
        std::string line = decoded.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ui::ListRow r;
        r.cells.push_back({.text = std::move(line)});
        text.rows.push_back(std::move(r));
        at = end + 1;
      }
    }
    // -1 stands for no selection when there is no row to select.
    text.selected = text.rows.empty() ? -1 : 0;
    text.at_top = text.at_bottom = true;
  }

  // A check box before an entry: its prompt, entry and button only while ticked, the entry 0
  // when cleared.
  struct Gate {
    ui::ControlId check = 0;
    // Points at the flag the check box is bound to, so the gate sees the current state without a
    // copy to keep in step.
    std::uint8_t* on = nullptr;
    std::vector<ui::ControlId> controls;
    // Resets the option behind the entry; it runs whenever the gate is applied while the box is
    // not ticked.
    std::function<void()> clear;
  };
  void gate(const Gate& g) {
    // On the supplier price list the group goes with the new articles: nothing while they are
    // passed over.
    if (new_choice_ != 0) {
      // With "N" the check box itself is disabled as well. A ticked box keeps its tick and its
      // group number meanwhile, so going back to "A" or "B" brings the same group back.
      const bool creating = v_.options.new_article != "N";
      if (*g.on == 0) g.clear();
      window().enable(g.check, creating);
      // Needs both the choice to create and the tick; the check box alone is not enough on this
      // window.
      for (ui::ControlId id : g.controls) window().enable(id, creating && *g.on != 0);
      show_names();
      return;
    }
    // The plain form, for kinds without a choice for new articles: the entry follows the check
    // box, and clearing the box drops the number.
    const bool on = *g.on != 0;
    if (!on) g.clear();
    for (ui::ControlId id : g.controls) window().enable(id, on);
    show_names();
  }
  // Refreshes every name whichever entry changed, also those the kind does not show. Options that
  // are 0 or blank cost no file access.
  void show_names() {
    v_.group_text = group_name(v_.options.group);
    v_.relation_text = relation_name(v_.options.relation);
    v_.warehouse_text = warehouse_name(v_.options.warehouse);
    v_.journal_text = journal_name(v_.options.journal);
    v_.supplier_text = relation_name(v_.options.supplier);
    v_.brand_text = brand_name(v_.options.brand);
    v_.currency_text = currency_name(v_.options.currency);
    // The names are bound to controls, so setting them is not enough; the window has to be
    // displayed again.
    window().display();
  }

  // An option entry with a lookup: the code table's list in select mode; the row chosen is
  // taken over, a cancel leaves the entry as it was with the focus in it.
  struct Lookup {
    ui::ControlId entry = 0, button = 0;
    // `list` names the procedure that shows the records, and `argument` narrows it, such as "L"
    // for the supplier or "K" for the customer.
    std::string list, argument;
    // True when the entry is empty or its record was found.
    std::function<bool()> known;
    // Copies the key of the chosen row from the file's record into the option.
    std::function<void()> take;
  };
  void choose(const Lookup& l) {
    const std::string list = l.list, argument = l.argument;
    const ui::Response answer = ovlogic::call_window(
        [&list, &argument] {
          // A list without an argument is called with no parameters at all, not with one empty
          // text.
          ovbase::call_procedure(list, argument.empty() ? std::vector<std::string>{} : std::vector<std::string>{argument});
        },
        ui::Request::Select);
    // take() has to run before show_names(): it reads the chosen row from the shared record, and
    // the name functions clear and refill those records.
    if (answer == ui::Response::Completed) l.take();
    show_names();
    // The focus returns to the entry after a choice as well as after a cancel.
    window().select(l.entry);
  }

  // The one way into run_import(), for trial and store alike. nullopt means that the kind's
  // pre-check refused the options: the user has then been told and no row was run, so callers
  // simply return.
  std::optional<RunReport> try_run(RunMode mode, const std::set<std::size_t>& skip = {}) {
    if (kind_.pre_check)
      if (const auto refusal = kind_.pre_check(options())) {
        ovlogic::tell({.title = "Fout", .text = refusal->message, .icon = rt::MessageIcon::Stop});
        // The refusal may name the control at fault, and the focus then goes there.
        if (!refusal->control.empty()) window().select(window().id_of(refusal->control));
        return std::nullopt;
      }
    const ui::ControlId bar = window().id_of("?Voortgang");
    window().hide(bar, false);
    window().set_busy(true);
    // The bar and the busy state are published before the run, because run_import() comes back
    // only when it is done with the whole file.
    window().publish();
    std::unique_ptr<rt::TableSource> rows = source();
    // Links, options and file are taken as they stand now, so a store does not depend on an
    // earlier trial the user asked for.
    RunReport r = run_import(kind_, options(), *rows, links_.links(), mode, skip);
    window().set_busy(false);
    window().hide(bar, true);
    return r;
  }

  // The trial's report: the refused lines with their reasons, then the warnings and the lines
  // passed over.
  void show_report(const RunReport& r) {
    // rows_ is what the report list reads through with_rows(), so it is filled completely before
    // refill() is called.
    rows_.clear();
    for (const Remark& m : r.refused)
      rows_.push_back({std::to_string(m.line), remark_column(m), m.target, m.cell, m.reason});
    // Warnings share the list with the refusals; the prefix marks them as lines that do go
    // through.
    for (const Remark& m : r.warnings)
      rows_.push_back({std::to_string(m.line), remark_column(m), m.target, m.cell, "Let op: " + m.reason});
    // The kind passes over a line as a whole, so there is no column, target or cell to show.
    for (const Remark& m : r.passed_over)
      rows_.push_back({std::to_string(m.line), "", "", "", "Overgeslagen: " + m.reason});
    // Four lines of which two are new, one changes and one is refused read as "4 regels gelezen: 2
    // toe te voegen, 1 te wijzigen, 0 over te slaan, 1 geweigerd."
    v_.summary = std::to_string(r.lines) + " regels gelezen: " + std::to_string(r.added) + " toe te voegen, " +
                 std::to_string(r.changed) + " te wijzigen, " + std::to_string(r.passed) + " over te slaan, " +
                 std::to_string(r.refused.size()) + " geweigerd.";
    for (const std::string& note : r.notes) v_.summary += " " + note;
    // A refused write or transaction comes last, after the counts and the notes.
    if (r.failed) v_.summary += " " + failure_text(r);
    trial_.refill();
    window().display();
    // The report's own tab comes to the front.
    window().set_value(window().id_of("?Blad"), std::to_string(v_.trial_tab));
  }

  static std::string failure_text(const RunReport& r) {
    if (r.failure.line == 0) return r.failure.reason;
    return "Regel " + std::to_string(r.failure.line) + ": " + r.failure.reason;
  }

  // Tries all lines without asking the kind's questions, so lines the user would decline during a
  // store are counted here.
  void trial() {
    const std::optional<RunReport> r = try_run(RunMode::Trial);
    if (!r) return;
    show_report(*r);
    window().select(window().id_of("?Proeflijst"));
  }

  // Confirms, asks the kind's questions, makes a trial with the declined lines left out, and
  // stores only after that. Every refusal, failure or "No" on the way returns with the window
  // still open, so the user can correct links or options and start again. The trial is never
  // skipped, even if the user has just run one, because the options may have changed since.
  void store() {
    if (!ovlogic::ask({.title = "Start importeren", .text = "Weet u zeker dat u het importeren wilt starten?",
                       .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo,
                       .default_answer = rt::MessageAnswer::No}))
      return;
    // The kind's questions, once per key, before anything is stored or tried.
    std::set<std::size_t> declined;
    if (kind_.question) {
      std::unique_ptr<rt::TableSource> rows = source();
      std::map<std::string, bool> answers;
      for (const LineQuestion& q : line_questions(kind_, options(), *rows, links_.links())) {
        // try_emplace() leaves an answer given earlier alone and reports whether the key is new;
        // the `true` is replaced at once for a new key.
        auto [answer, fresh] = answers.try_emplace(q.key, true);
        if (fresh)
          answer->second = ovlogic::ask({.title = q.yes_default ? "Nieuw artikel" : "Bevestiging", .text = q.text,
                                         .icon = q.yes_default ? rt::MessageIcon::Question : rt::MessageIcon::Exclamation,
                                         .buttons = rt::MessageButtons::YesNo,
                                         .default_answer = q.yes_default ? rt::MessageAnswer::Yes : rt::MessageAnswer::No});
        // Outside the test for a new key on purpose: later lines with the same key must be
        // declined as well.
        if (!answer->second) declined.insert(q.line);
      }
    }
    // The declined lines are skipped in the trial too, so that the counts and refusals shown are
    // about the lines that can still be stored.
    const std::optional<RunReport> tried = try_run(RunMode::Trial, declined);
    if (!tried) return;
    // A write refused in the trial stops here, before a store run is started.
    if (tried->failed) {
      show_report(*tried);
      ovlogic::tell({.title = "Fout", .text = failure_text(*tried), .icon = rt::MessageIcon::Stop});
      return;
    }
    // Collected as line numbers, the form in which run_import() takes the lines to skip.
    std::set<std::size_t> refused;
    for (const Remark& m : tried->refused) refused.insert(m.line);
    // Nothing would be added or changed, so there is no remainder to offer. Without any refusal
    // the store goes on, even if the kind passes over all lines.
    if (!refused.empty() && tried->stored() == 0) {
      show_report(*tried);
      ovlogic::tell({.title = "Start importeren",
                     .text = "Er is niets te importeren: elke regel wordt geweigerd (zie het proefverslag).",
                     .icon = rt::MessageIcon::Exclamation});
      return;
    }
    // Some lines can be stored and some cannot. The report is shown first, so the user can see the
    // reasons behind the question, which defaults to "No".
    if (!refused.empty()) {
      show_report(*tried);
      const std::string count = refused.size() == 1 ? "Eén regel wordt" : std::to_string(refused.size()) + " regels worden";
      if (!ovlogic::ask({.title = "Start importeren",
                         .text = count + " geweigerd (zie het proefverslag).|Wilt u de overige regels importeren?",
                         .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo,
                         .default_answer = rt::MessageAnswer::No}))
        return;
    }
    // Notes need a separate confirmation, also when no line was refused.
    if (!tried->notes.empty()) {
      show_report(*tried);
      std::string text;
      for (const std::string& note : tried->notes) text += note + "|";
      if (!ovlogic::ask({.title = "Start importeren", .text = text + "Wilt u doorgaan?", .icon = rt::MessageIcon::Question,
                         .buttons = rt::MessageButtons::YesNo, .default_answer = rt::MessageAnswer::No}))
        return;
    }
    // The trial never saw the declined lines, so they are not among its refusals and must be
    // added. With 4 and 9 declined and 7 refused, the store skips 4, 7 and 9.
    std::set<std::size_t> left_out = refused;
    left_out.insert(declined.begin(), declined.end());
    const std::optional<RunReport> done = try_run(RunMode::Store, left_out);
    if (!done) return;
    // The store is one batch, so a failure means that no line was kept and the message can say so
    // without a count.
    if (done->failed) {
      show_report(*done);
      ovlogic::tell({.title = "Fout", .text = "Er is niets ge\xC3\xAFmporteerd.|" + failure_text(*done),
                     .icon = rt::MessageIcon::Stop});
      return;
    }
    // The kinds of the second window also name the number of lines read beside the number stored;
    // the others give the stored count alone.
    const auto& second = second_window_kinds();
    if (std::find(second.begin(), second.end(), kind_.code) != second.end())
      ovlogic::tell({.title = "Voltooid",
                     .text = "Er zijn " + std::to_string(done->stored()) + " records van de " + std::to_string(done->lines) +
                             " ge\xC3\xAFmporteerd."});
    else
      ovlogic::tell({.title = "Gereed",
                     .text = "Er zijn " + std::to_string(done->stored()) + " records ge\xC3\xAFmporteerd."});
    // Reached only after a store that succeeded.
    post_completed();
  }

  // Owned by run_import_window(), which keeps both alive until run() returns.
  ImportKind& kind_;
  Values& v_;
  fs::path file_;
  // A text file is read once, so scan, trial and store work on the same bytes even if the file
  // changes on disk. For a workbook this is empty and source() opens file_ again.
  std::string bytes_;
  bool xlsx_ = false;
  ui::ColumnLinks links_;
  ui::TrialList trial_;
  // The report's rows as text, in the order line, column, target, cell and reason that the list's
  // headings expect.
  std::vector<std::vector<std::string>> rows_;
  ui::ControlId ok_ = 0, proof_ = 0, scan_ = 0;
  std::vector<Lookup> lookups_;
  std::vector<Gate> gates_;
  // Control ids that exist for one kind each; 0 means that the window has no such control and its
  // rule does not apply.
  ui::ControlId new_choice_ = 0, supplier_code_choice_ = 0;

  // Sales prices by the supplier's order code want the supplier; by the own code it stays empty.
  void supplier_rule(bool changed) {
    // Does nothing for kinds that did not register the choice.
    if (supplier_code_choice_ == 0) return;
    const bool on = v_.options.supplier_code != 0;
    // Any change of the choice empties the supplier, in both directions; init() passes false and
    // leaves the value as it is.
    if (changed) v_.options.supplier = 0;
    window().enable(window().id_of("?LeverancierPrompt"), on);
    window().enable(window().id_of("?LOC:Leverancier"), on);
    // The lookup button is hidden where the prompt and the entry are only disabled.
    window().hide(window().id_of("?ZoekLeverancier"), !on);
    show_names();
  }
};

// The warning and the file dialog before the window; the file chosen, nullopt when the user
// stopped.
std::optional<fs::path> choose_file() {
  // A file set beforehand skips both the warning and the dialog.
  if (next_file) {
    fs::path file = std::move(*next_file);
    // Moving the path out leaves the optional filled, so it must be reset or the next call would
    // take it again.
    next_file.reset();
    return file;
  }
  if (!ovlogic::ask({.title = "Importeren",
                     .text = "Het importeren van incorrecte gegevens kan uw database verstoren. Maak daarom altijd "
                             "eerst een back-up! Wilt u doorgaan?",
                     .icon = rt::MessageIcon::Exclamation, .buttons = rt::MessageButtons::YesNo,
                     .default_answer = rt::MessageAnswer::No}))
    return std::nullopt;
  return ui::ask_open_file("Selecteer het te importeren bestand",
                           {{"CSV bestanden", "*.CSV *.csv"},
                            {"Text bestanden", "*.TXT *.txt"},
                            {"Excel bestanden", "*.XLSX *.xlsx"},
                            {"Alle bestanden", "*.*"}},
                           import_folder());
}

// A code that is not in the window's own list is dropped without a message, before the user is
// asked for a file.
void start(std::string_view code, const std::vector<std::string>& kinds) {
  if (std::find(kinds.begin(), kinds.end(), std::string(code)) == kinds.end()) return;
  const std::optional<fs::path> file = choose_file();
  if (!file) return;
  run_import_window(code, *file);
}

}  // namespace

// Holds for one opening on the calling thread; a second call before that replaces the file.
void open_next_on(const fs::path& file) { next_file = file; }

// Writes a small file with a heading and one line into the temporary folder and sets it as the
// next file, so the window can open without a dialog.
void open_next_on_walk_file() {
  std::error_code ec;
  const fs::path file = fs::temp_directory_path(ec) / "ovrim-importeren-proef.csv";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before it is opened.
  std::ofstream(file, std::ios::binary) << "Nummer;Naam;Postcode\r\n1;Proef;1234 AB\r\n";
  open_next_on(file);
}

// Everything that can fail before the window is settled first: an unknown kind, a workbook with a
// problem or a file that cannot be read gives a message and returns. The defaults are then set per
// option block and the window is run.
void run_import_window(std::string_view code, const fs::path& file) {
  std::unique_ptr<ImportKind> kind = import_kind(std::string(code));
  if (!kind) {
    ovlogic::tell({.title = "Importeren",
                   .text = "Het importeren van dit soort gegevens is in deze versie nog niet beschikbaar.",
                   .icon = rt::MessageIcon::Exclamation});
    return;
  }
  const bool xlsx = rt::office::is_xlsx_file(file);
  std::string bytes;
  std::vector<std::string> sheets;
  if (xlsx) {
    const rt::office::XlsxSheets s = rt::office::xlsx_sheets(file);
    if (!s.problem.empty()) {
      ovlogic::tell({.title = "Fout", .text = s.problem, .icon = rt::MessageIcon::Stop});
      return;
    }
    sheets = s.names;
  } else {
    std::optional<std::string> read = file_bytes(file);
    if (!read) {
      ovlogic::tell({.title = "Fout",
                     .text = "Het bestand " + file.filename().string() + " kan niet worden gelezen.",
                     .icon = rt::MessageIcon::Stop});
      return;
    }
    bytes = std::move(*read);
  }
  // The lambda refers to the locals above and moves `bytes` into the window, so it is good for a
  // single call.
  ovlogic::run_window({Access::GROEP}, Ovadmin::settings(), [&](const ui::Call&) {
    // Declared before the window so that it is destroyed after it; the controls and gates refer to
    // its members.
    Values v;
    v.options.currency = GLO::ADMINVALUTA.get();
    if (kind->options == "magazijn") v.options.warehouse = GLO::MAGAZIJN.load();
    // New articles are passed over unless the user chooses otherwise, so the group controls start
    // disabled.
    if (kind->options == "prijslijst") v.options.new_article = "N";
    if (kind->options == "openingsbalans") {
      const std::int16_t year = GLO::BOEKJAAR.load();
      v.year_text = std::to_string(year);
      const std::string journal = rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "DagboekBalans"));
      // A setting that is empty or not a number gives 0, meaning no journal; the clamp keeps the
      // rest within a byte, so 300 becomes 255.
      v.options.journal = static_cast<std::uint8_t>(std::clamp(std::atoi(journal.c_str()), 0, 255));
      // The opening balance is dated the first of January of the financial year; the user can
      // change it.
      v.options.date = rt::make_date(year, 1, 1);
      v.options.description = "Openingsbalans";
    }
    // The drop list starts on the first sheet, the same one source() falls back to.
    if (!sheets.empty()) v.sheet = sheets.front();
    // Kept in the order of kind->targets, because the links handed to the run are counted by
    // target position.
    std::vector<std::string> labels;
    for (const Target& t : kind->targets) labels.push_back(t.label);
    ui::LinkChoice links{.link_text = "Kopp&elen",
                         .unlink_text = "O&ntkoppelen",
                         .fields = std::move(labels),
                         .no_target = "U heeft geen doelveld opgegeven.",
                         .no_source = "U heeft geen bronveld opgegeven.",
                         .link_by_name = false,
                         .auto_link = "?Auto",
                         .compared = 30};
    links.tell = [](const std::string& message) {
      ovlogic::tell({.title = "Fout", .text = message, .icon = rt::MessageIcon::Stop});
    };
    ui::TrialChoice trial{.report = ""};
    ui::Window w(import_window(*kind, v, xlsx, sheets, links, trial));
    // `links` and `trial` are moved only here, after import_window() has read them for the
    // controls.
    ImportWindow window(w, *kind, v, file, std::move(bytes), xlsx, std::move(links), std::move(trial));
    return window.run();
  });
}

}  // namespace ovadmin::imports

// Differs from ImporterenBestand2() only in the list of kinds it accepts; both open the same
// window.
void ImporterenBestand(std::string_view kind) { ovadmin::imports::start(kind, ovadmin::imports::first_window_kinds()); }

void ImporterenBestand2(std::string_view kind) { ovadmin::imports::start(kind, ovadmin::imports::second_window_kinds()); }
