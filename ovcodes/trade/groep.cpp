/*
 * Declares the list and the form of the groups of articles, debtors, creditors and prospects,
 * which share one table and are told apart by the letter A, D, C or P in SOORT. That letter
 * decides the captions, the filter, the right and which fields, tabs and required entries the form
 * gets. The form's callbacks work on the record buffer GRP and on one shared GroepLocals:
 * before_show gives it the window, on_open derives its state from the record, and refresh then
 * checks accounts and VAT codes after most accepted fields. Article groups also get a list of
 * agreements and a web tab, where a ticked category and the chosen actions decide which "Start"
 * buttons work.
 */
#include "ovcodes/trade/groep.h"

#include <memory>
#include <optional>
#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/ovcodes.h"
#include "ovcodes/trade/groep_categorie.h"
#include "ovcodes/trade/groep_prijsafspraak.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/documents.h"
#include "ovlogic/lookups.h"
#include "ovlogic/windows.h"
#include "runtime/core/thread.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovcodes {

using rt::ui::Align;
using Kind = rt::ui::FormField::Kind;

// Only the first character counts and its case is kept: "Artikel" gives "A", but "a" stays "a" and
// matches no kind. The test for empty comes first because front() may not be called on an empty
// view.
std::string groep_kind(std::string_view argument) { return argument.empty() ? std::string() : std::string(1, argument.front()); }

namespace {

// Whatever is not A, D or C falls through to the prospects, an empty or unknown kind included.
// icon_of does the same.
std::string plural_caption(const std::string& kind) {
  if (kind == "A") return "Artikelgroepen";
  if (kind == "D") return "Debiteurengroepen";
  if (kind == "C") return "Crediteurengroepen";
  return "Prospectgroepen";
}

std::string icon_of(const std::string& kind) {
  if (kind == "A") return "~Icons\\bricks.ico";
  if (kind == "C") return "~Icons\\user_red.ico";
  if (kind == "D") return "~Icons\\user_green.ico";
  return "~Icons\\user_orange.ico";
}


// Here P is tested by name, unlike in the captions and icons, so that an unknown kind gets 0 and
// not the number of the prospects.
std::int16_t insert_right(const std::string& kind) {
  if (kind == "A") return 40;
  if (kind == "D") return 41;
  if (kind == "C") return 42;
  if (kind == "P") return 43;
  return 0;
}

// What the form keeps beside the record while it runs.
struct GroepLocals {
  std::string kind;  // the layout's kind
  std::string afspraak;  // "K" discount, "S" price break, blank neither
  // The texts beside the entries. The form's lookups hold references to these strings, so refresh
  // changes them in place and this object has to live as long as the form.
  std::string naam_rekening, naam_opbrengst, naam_kosten, naam_voorschot, btw, btw_inkoop;
  rt::ui::Window* window = nullptr;
  // The web tab.
  std::string actie = "T", artikel_web = "0", actie_b2b = "G", on_off = "G";
  // The number of the one ticked category in `selected`, where 0 means that none is ticked.
  std::int16_t selected = 0, last_clicked = 0;
  rt::ui::TreeList* tree = nullptr;
  // Set when the categories could not be read and not reset while the form runs: from then on the
  // tree stays empty and is not rebuilt.
  bool tree_broken = false;
  bool view = false;  // the group is only shown
  bool stored = true;  // a new group has no articles to run over until it is stored

  // Gives 0 as long as there is no window. The callers test for 0, so they may name a control that
  // the layout of this kind does not have.
  rt::ui::ControlId id(std::string_view name) const { return window != nullptr ? window->find(name) : 0; }
  void enable(std::string_view name, bool on) const {
    if (const rt::ui::ControlId c = id(name)) window->enable(c, on);
  }
  // Tells the user, sets the field to 0 and puts the cursor back on its entry. The control's name
  // is made from the field's name, so BTWCODE leads to "?GRP:BTWCODE"; this works for fields of
  // GRP only.
  void refuse(std::string_view message, rt::FieldBase& field) const {
    Ovlogic::FOUTIEVEINVOER(message);
    field.set_int(0);
    if (const rt::ui::ControlId c = id("?GRP:" + std::string(field.name()))) window->select(c);
  }
};

// The name of the account and its kind, or empty where there is none (the names alone come
// from Ovlogic::LOOKUPREKENING).
std::string account_name(std::int32_t number, std::string* soort) {
  // Account 0 means that none was given. `soort` is written only when the account is found, so the
  // caller has to pass it in empty to tell the cases apart.
  if (number == 0) return {};
  const rt::OpenGuard open(*Access::SCHEMA, {.report = false});
  if (!open) return {};
  SCH.NUMMER = number;
  if (Access::SCHEMA->try_fetch(SCH.NummerKey) != rt::data::Status::Ok) {
    // The number that was tried is still in the buffer after a failed fetch; clearing keeps it
    // from passing for a record that was read.
    SCH.clear();
    return {};
  }
  *soort = SCH.SOORT.str();
  return SCH.NAAM.str();
}

// The VAT code's kind and its text "Omschrijving (21%)"; nullopt when it does not exist.
std::optional<std::pair<std::string, std::string>> vat_code(int code) {
  const rt::OpenGuard open(*Access::BTWCODE, {.report = false});
  if (!open) return std::nullopt;
  BTW.CODE = code;
  if (Access::BTWCODE->try_fetch(BTW.CodeKey) != rt::data::Status::Ok) {
    BTW.clear();
    return std::nullopt;
  }
  // The text is shown with a decimal point, so "5,5" becomes "5.5", and an empty percentage is
  // shown as 0. A code named "Laag" at that rate reads "Laag (5.5%)".
  std::string percent = Ovlogic::DECIMAALNAARSTRING(BTW.PERCENTAGE.value());
  for (char& c : percent)
    if (c == ',') c = '.';
  return std::pair{BTW.SOORT.str(), BTW.OMSCHRIJVING.str() + " (" + (percent.empty() ? "0" : percent) + "%)"};
}

// The kind checks and the texts beside the entries, in the order the form shows them.
void refresh(GroepLocals& l) {
  // Only article groups have this button and the image preview; for the other kinds both calls
  // find no control and do nothing.
  l.enable("?OpenPDF", !GRP.DATASHEET.str().empty());
  if (l.window != nullptr) {
    if (const rt::ui::ControlId c = l.id("?GRP:AFBEELDING:Preview")) l.window->hide(c, GRP.AFBEELDING.str().empty());
  }
  l.naam_opbrengst = Ovlogic::LOOKUPREKENING(GRP.REKENINGOPBRENGST.value());
  l.naam_kosten = Ovlogic::LOOKUPREKENING(GRP.REKENINGKOSTEN.value());
  l.naam_voorschot = Ovlogic::LOOKUPREKENING(GRP.REKENINGVOORSCHOTNOTA.value());
  // The VAT code for purchases exists for article groups only. It must be found and be of kind
  // "I"; otherwise it is refused and set to 0. The text is cleared first so that no old one stays
  // beside a refused code.
  if (l.kind == "A") {
    l.btw_inkoop.clear();
    if (const int code = GRP.BTWCODEINKOOP.value(); code != 0) {
      const auto vat = vat_code(code);
      if (!vat || vat->first != "I") l.refuse("U heeft een ongeldige BTW-code opgegeven.", GRP.BTWCODEINKOOP);
      else l.btw_inkoop = vat->second;
    }
  }
  std::string soort;
  // `soort` stays empty when the account is not found, so a number that does not exist is refused
  // just like an account that is not of kind "B". The name has been fetched by then and is cleared
  // as well, or it would stand beside a 0.
  l.naam_rekening = account_name(GRP.REKENING.value(), &soort);
  if (GRP.REKENING.value() != 0 && soort != "B") {
    l.refuse("U bent verplicht hier een balansrekening op te geven.", GRP.REKENING);
    l.naam_rekening.clear();
  }
  l.btw.clear();
  if (const int code = GRP.BTWCODE.value(); code != 0) {
    const auto vat = vat_code(code);
    // Creditor groups buy and the other kinds sell, so "I" is refused for the others and "V" for
    // creditors. A code of any other kind is accepted for both and shows its text.
    const bool creditor = GRP.SOORT.str() == "C";
    if (vat && ((vat->first == "I" && !creditor) || (vat->first == "V" && creditor)))
      l.refuse("U heeft een ongeldige BTW-code opgegeven.", GRP.BTWCODE);
    else if (vat)
      l.btw = vat->second;
  }
  // Comes last, so that the names, the texts and any field set back to 0 appear together.
  if (l.window != nullptr) l.window->display();
}

// "S" keeps the price break, "K" the discount, blank neither.
void apply_agreement(GroepLocals& l, bool view) {
  // At most one of the two agreements is left: with "S", a discount of 5 and a price break of 2,
  // the discount becomes 0 and the break stays 2. With a blank choice both become 0.
  if (l.afspraak != "K") GRP.AFSPRAAKKORTING = rt::Decimal(0);
  if (l.afspraak != "S") GRP.AFSPRAAKSTAFFEL = 0;
  l.enable("?GRP:AFSPRAAKKORTING", !view && l.afspraak == "K");
  l.enable("?GRP:AFSPRAAKSTAFFEL", !view && l.afspraak == "S");
  if (l.window != nullptr) l.window->display();
}

// The web tab's "Start" buttons follow the ticked category and the portal's choices.
void update_starts(GroepLocals& l, bool view) {
  // The buttons work on the articles of a stored group, so a new group keeps them all off until it
  // is saved. With a category ticked and the portal action on "G", "?StartWeb" is on and
  // "?StartB2B" is off. "?StartOnOff" needs no category, and the tick "?ArtikelWeb" matters only
  // when removing.
  const bool can = !view && l.stored;
  l.enable("?StartWeb", can && l.selected != 0);
  l.enable("?StartB2B", can && l.selected != 0 && l.actie_b2b != "G");
  l.enable("?StartOnOff", can && l.on_off != "G");
  l.enable("?ArtikelWeb", !view && l.actie == "V");
}

void rebuild_tree(GroepLocals& l) {
  // There is no tree until the form has made it, and the other kinds of group never get one.
  if (l.tree == nullptr || l.tree_broken) return;
  l.tree->rebuild();
  // The rebuild goes back to the root, so that a click on the same category toggles again.
  l.tree->select(0);
  if (l.window != nullptr) l.window->display();
}

bool confirmed() {
  return ovlogic::ask({.title = "Bevestiging",
                       .text = "Weet u zeker dat u de gekozen selectie wilt uitvoeren?",
                       .icon = rt::MessageIcon::Warning});
}

// The text comes through a function and not as a string, so the lookup can ask for what refresh
// last put there. `blank_allowed` is the opposite of `required`; the calls below must agree with
// the required entries set near the end of groep_form.
rt::ui::FormLookup account_lookup(const char* argument, std::function<std::string()> shown, bool required) {
  return {.argument = argument, .blank_allowed = !required, .name_text = std::move(shown)};
}

rt::ui::FormLookup vat_lookup(std::string argument, std::function<std::string()> shown, bool required) {
  return {.argument = std::move(argument), .blank_allowed = !required, .name_text = std::move(shown)};
}

}  // namespace

rt::ui::ListDecl groep_browse(std::string_view argument) {
  const std::string kind = groep_kind(argument);
  rt::ui::ListDecl b;
  b.procedure = "BrowseGroep";
  b.access = Access::GROEP;
  b.relate = Relate::GROEP;
  b.caption = plural_caption(kind);
  b.select_caption = "Selecteer een groep";
  b.columns = {
      {.header = "Nr.", .field = &GRP.NUMMER, .width = 30, .picture = "@n4", .align = Align::Right,
       .header_align = Align::Center},
      {.header = "Naam", .field = &GRP.NAAM, .width = 120},
  };
  b.orders = {{"Algemeen", &GRP.NummerKey}};
  b.tips = {
      .insert = "Nieuwe groep aanmaken",
      .change = "Geselecteerde groep wijzigen",
      .remove = "Geselecteerde groep verwijderen",
      .view = "Geselecteerde groep raadplegen",
      .select = "Kies de geselecteerde groep",
      .print = "Groepen afdrukken (F5)",
  };
  b.print_key = rt::ui::plain(rt::ui::KeyCode::F5);
  b.right = insert_right(kind);
  // The kind is compared as it stands: an unknown or empty one does not show all groups, only
  // those stored with that same value.
  b.conditions = rt::Filter::where(GRP.SOORT, rt::Filter::Op::Eq, kind);
  b.form_with = UpdateGroep;
  b.print_options_with = PresetGroep;
  // The form and the print options of this list are given the kind, so that a group added from the
  // debtors' list becomes a debtors' group.
  b.argument = kind;
  b.icon = icon_of(kind);
  b.select_icon = icon_of(kind);
  return b;
}

rt::ui::FormDecl groep_form(const rt::ui::Call& call, std::string_view argument) {
  const std::string kind = groep_kind(argument);
  const bool a = kind == "A", d = kind == "D", c = kind == "C", p = kind == "P";
  // Shared because the callbacks stored in the declaration outlive this function; each one that
  // holds a copy keeps the locals alive.
  auto l = std::make_shared<GroepLocals>();
  l->kind = kind;
  l->view = call.request == rt::ui::Request::View;
  l->stored = call.request != rt::ui::Request::Insert;
  const std::string accounts = Ovlogic::SETSCHEMANUMMERSTRING();
  // Captures a reference to a string inside *l and does not hold l itself. That works because
  // before_show, on_open and others keep their own copy of the pointer as long as the declaration
  // lives.
  auto shown = [](const std::string& s) { return std::function<std::string()>([&s] { return s; }); };

  rt::ui::FormDecl f;
  f.procedure = "UpdateGroep";
  f.access = Access::GROEP;
  f.relate = Relate::GROEP;
  f.captions = {"Groep raadplegen", "Groep toevoegen", "Groep wijzigen"};
  f.kind = &GRP.SOORT;

  std::vector<rt::ui::FormField> general;
  general.push_back(rt::ui::entry({.prompt = "N&ummer:", .field = &GRP.NUMMER, .width = 4, .picture = "@n4b",
                                   .tooltip = "Geef hier het unieke nummer van de groep op"}));
  if (a)
    general.push_back({.kind = Kind::Image, .field = &GRP.AFBEELDING,
                       .folder = [] { return std::filesystem::path(std::string(GLO::MAPAFBEELDING)); },
                       .name = "?GRP:AFBEELDING:Preview"});
  general.push_back(rt::ui::entry({.prompt = "&Naam:", .field = &GRP.NAAM, .width = 30,
                                   .tooltip = "Geef hier de naam van de groep op"}));
  // From here the fields follow the kind: prospects have no account for the sub-ledger, creditors
  // no revenue account, and only debtors and articles have a cost account. The letters given to
  // account_lookup are kinds of account, those given to vat_lookup kinds of VAT code, so "V" means
  // something different in each.
  if (!p)
    general.push_back({.kind = Kind::Lookup, .prompt = a ? "&Voorraadrekening:" : "&Rekening:", .field = &GRP.REKENING,
                       .width = 8, .picture = accounts,
                       .tooltip = "Geef hier de grootboekrekening op t.b.v. de sub-administratie", .history = true,
                       .read_only_in_view = true, .lookup = account_lookup("B", shown(l->naam_rekening), true)});
  if (!c)
    general.push_back({.kind = Kind::Lookup, .prompt = "&Opbrengstrekening:", .field = &GRP.REKENINGOPBRENGST,
                       .width = 8, .picture = accounts, .tooltip = "Geef hier de opbrengstrekening op",
                       .history = true, .read_only_in_view = true,
                       .lookup = account_lookup("W", shown(l->naam_opbrengst), a)});
  if (d || a)
    general.push_back({.kind = Kind::Lookup, .prompt = "&Kostenrekening:", .field = &GRP.REKENINGKOSTEN, .width = 8,
                       .picture = accounts, .tooltip = "Geef hier de kostenrekening op", .history = true,
                       .read_only_in_view = true, .lookup = account_lookup("V", shown(l->naam_kosten), a)});
  // The argument offers the codes that refresh will accept: "I" for creditors, "V" for debtors and
  // articles, and no restriction for prospects. Change the two together.
  general.push_back({.kind = Kind::Lookup, .prompt = "&BTW-code:", .field = &GRP.BTWCODE, .width = 3, .picture = "@n2b",
                     .tooltip = "Voer hier alleen een BTW-code in als deze afwijkt van de standaard", .history = true,
                     .read_only_in_view = true,
                     .lookup = vat_lookup(c ? "I" : p ? "" : "V", shown(l->btw), a)});
  if (a)
    general.push_back({.kind = Kind::Lookup, .prompt = "BT&W-code (inkoop):", .field = &GRP.BTWCODEINKOOP, .width = 3,
                       .picture = "@n2b", .tooltip = "Voer hier de BTW-code voor de inkoop in", .history = true,
                       .read_only_in_view = true, .lookup = vat_lookup("I", shown(l->btw_inkoop), true)});
  if (d || a) {
    // This choice is not stored in the record. It lives in l->afspraak, and apply_agreement
    // translates it to the two fields that follow.
    general.push_back({.kind = Kind::Radio, .choices = " &Korting:|#K| &Staffel:|#S", .name = "?LOC:Afspraak",
                       .value = rt::ui::bind(l->afspraak), .accepted = [l] { apply_agreement(*l, false); }});
    general.push_back(rt::ui::spin({.field = &GRP.AFSPRAAKKORTING, .picture = "@n6.2~%~b",
                                    .tooltip = "Geef hier de standaard korting voor de gehele debiteurengroep op",
                                    .low = 0, .high = 100}));
    general.push_back(rt::ui::spin({.field = &GRP.AFSPRAAKSTAFFEL, .picture = "@n1b",
                                    .tooltip = "Geef hier de standaard staffel voor de gehele debiteurengroep op",
                                    .low = 0, .high = 4}));
  }
  if (a) {
    general.push_back({.kind = Kind::File, .prompt = "&Afbeelding:", .field = &GRP.AFBEELDING, .width = 40,
                       .tooltip = "Geef hier een afbeelding op die voor de hele groep toepasbaar is", .history = true,
                       .read_only_in_view = true,
                       .folder = [] { return std::filesystem::path(std::string(GLO::MAPAFBEELDING)); },
                       .choose_file = []() -> std::optional<std::string> {
                         auto chosen = rt::ui::ask_open_file("Selecteer een afbeelding",
                                                             {{"Afbeeldingen", "*.jpg *.png"}},
                                                             std::string(GLO::MAPAFBEELDING));
                         // Cancelling gives nullopt, which differs from an empty string: no choice
                         // was made, rather than a choice for no image.
                         if (!chosen) return std::nullopt;
                         return chosen->string();
                       }});
    general.push_back({.kind = Kind::File, .prompt = "&Datasheet:", .field = &GRP.DATASHEET, .width = 40,
                       .tooltip = "Geef hier een datasheet op die voor de gehele artikelgroep van toepassing is",
                       .history = true, .read_only_in_view = true,
                       .folder = [] { return std::filesystem::path(std::string(GLO::MAPDATASHEET)); },
                       .choose_file = []() -> std::optional<std::string> {
                         auto chosen = rt::ui::ask_open_file("Selecteer PDF document", {{"PDF", "*.PDF *.pdf"}},
                                                             std::string(GLO::MAPDATASHEET));
                         if (!chosen) return std::nullopt;
                         return chosen->string();
                       }});
    general.push_back({.kind = Kind::Button, .prompt = "Open PDF document", .width = 80, .tooltip = "Open PDF document",
                       .name = "?OpenPDF", .accepted = [] {
                         // Only a stored .pdf that is there goes to the desktop's viewer.
                         const std::filesystem::path file =
                             Ovlogic::document_path(std::string(GLO::MAPDATASHEET), GRP.DATASHEET.str());
                         // The extension is put in lower case so that "Prijs.PDF" passes as well;
                         // a name without an extension is refused. The cast to unsigned char is
                         // needed because std::tolower is undefined for negative values.
                         std::string ext = file.extension().string();
                         for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                         if (ext != ".pdf") {
                           Ovlogic::FOUTIEVEINVOER("Alleen een PDF document kan worden geopend.");
                           return;
                         }
                         Ovlogic::OPENDOCUMENT(std::string(GLO::MAPDATASHEET), GRP.DATASHEET.str());
                       }});
  }
  if (d)
    general.push_back({.kind = Kind::Lookup, .prompt = "&Tussenrek.voorschotnota's:", .field = &GRP.REKENINGVOORSCHOTNOTA,
                       .width = 8, .picture = accounts,
                       .tooltip = "Geef hier de tussenrekening op voor voorschotnota's", .history = true,
                       .read_only_in_view = true, .lookup = account_lookup("B", shown(l->naam_voorschot), false)});
  if (a)
    general.push_back({.kind = Kind::Colour, .prompt = "Kleur", .field = &GRP.KLEUR, .width = 50,
                       .tooltip = "Selecteer een kleur",
                       .choose_colour = [](rt::ui::Colour current) {
                         // Cancelled, the colour stays as it was.
                         return rt::ui::ask_colour("Selecteer een kleur", current);
                       }});
  if (d)
    general.push_back(rt::ui::check({.prompt = "Douane info vermelden op pakbon/factuur", .field = &GRP.INTRASTAT,
                                     .tooltip = "Intrastat gegevens vermelden op factuur en pakbon"}));
  // The fields are moved into the tab here, so anything added to `general` after this line would
  // not reach the form.
  f.tabs.push_back({.text = "&Algemeen", .fields = std::move(general)});

  if (a) {
    rt::ui::FormChild agreements;
    agreements.name = "?Afspraken";
    agreements.rows = Access::PRIJSAFSPRAAK;
    agreements.relate = Relate::PRIJSAFSPRAAK;
    // The key and the group's number limit the rows to the agreements of this group.
    agreements.range = &PRA.GroepKey;
    agreements.parent_fields = {&GRP.NUMMER};
    agreements.form = UpdateGroepPrijsAfspraak;
    agreements.tips = {.insert = "Nieuwe afspraak toevoegen",
                       .change = "Geselecteerde afspraak wijzigen",
                       .remove = "Geselecteerde afspraak verwijderen"};
    // Creditors' agreements belong to purchasing.
    agreements.filter = [] {
      const rt::OpenGuard open(*Access::RELATIE, {.report = false});
      // Only a relation that is found and is of kind "C" hides its row. When the relations cannot
      // be opened, or the number is not found, the agreement stays visible.
      if (!open) return true;
      REL.NUMMER = PRA.RELATIE.value();
      return Access::RELATIE->try_fetch(REL.NummerKey) != rt::data::Status::Ok || REL.SOORT.str() != "C";
    };
    agreements.columns = {
        {.header = "Debiteur", .field = &PRA.RELATIE, .width = 38, .picture = "@s8"},
        {.header = "Naam", .value = rt::ui::bind([] {
           // Reads the relation again and does not count on what the filter left in REL, which may
           // belong to another row. A relation that is not found gives an empty name.
           const rt::OpenGuard open(*Access::RELATIE, {.report = false});
           if (!open) return std::string();
           REL.NUMMER = PRA.RELATIE.value();
           return Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok ? REL.NAAM.str() : std::string();
         }, nullptr), .width = 160},
        {.header = "Korting", .value = rt::ui::bind([] {
           return Ovlogic::DECIMAALNAARSTRING(PRA.KORTING.value(), "%");
         }, nullptr), .width = 30, .align = Align::Right, .header_align = Align::Center},
        {.header = "Staffel", .field = &PRA.STAFFEL, .width = 30, .picture = "@n1b", .align = Align::Center},
        {.header = "Laatste mutatie", .field = &PRA.MUTATIEDATUM, .width = 40, .picture = "@d17"},
    };
    f.tabs.push_back({.text = "A&fspraken", .lists = {std::move(agreements)}, .name = "?TabAfspraken"});

    std::vector<rt::ui::FormField> web;
    web.push_back({.kind = Kind::DropList, .prompt = "Artikelen uit groep:", .choices = "Geen|#G|Toevoegen|#T|Verwijderen|#V",
                   .name = "?LOC:ProductCategorieActieB2B", .value = rt::ui::bind(l->actie_b2b),
                   .accepted = [l] { update_starts(*l, false); },
                   .heading = "Online bestelsysteem (categorieën)", .new_column = true});
    web.push_back({.kind = Kind::Button, .prompt = "Start", .width = 50, .name = "?StartB2B", .accepted = [l] {
                     if (!confirmed()) return;
                     ProcessGroepCategorieB2B(GRP.NUMMER.value(), l->selected, l->actie_b2b);
                     // The choice and the tick are undone after the run, and update_starts then
                     // switches the button off. A second run takes a new choice and a new
                     // category.
                     l->actie_b2b = "G";
                     l->selected = l->last_clicked = 0;
                     rebuild_tree(*l);
                     update_starts(*l, false);
                   }});
    web.push_back({.kind = Kind::DropList, .prompt = "Artikelen uit groep:", .choices = "Geen|#G|Toevoegen|#T|Verwijderen|#V",
                   .name = "?LOC:OnOffB2B", .value = rt::ui::bind(l->on_off), .accepted = [l] { update_starts(*l, false); },
                   .heading = "Online bestelsysteem (on/off line)"});
    web.push_back({.kind = Kind::Button, .prompt = "Start", .width = 50, .name = "?StartOnOff", .accepted = [l] {
                     if (!confirmed()) return;
                     // Category 0 stands for none: going on or off line concerns the articles of
                     // the group as a whole, so the ticked category is neither used nor cleared.
                     ProcessGroepCategorieB2B(GRP.NUMMER.value(), 0, l->on_off);
                     l->on_off = "G";
                     update_starts(*l, false);
                   }});
    web.push_back({.kind = Kind::DropList, .prompt = "Artikel uit de groep:", .choices = "Toevoegen|#T|Verwijderen|#V",
                   .name = "?LOC:ProductCategorieActie", .value = rt::ui::bind(l->actie),
                   .accepted = [l] { update_starts(*l, false); }, .heading = "WebConnector"});
    web.push_back({.kind = Kind::Check, .prompt = "Artikelen uit groep niet meer tonen op website", .name = "?ArtikelWeb",
                   .value = rt::ui::bind(l->artikel_web)});
    web.push_back({.kind = Kind::Button, .prompt = "Start", .width = 50,
                   .tooltip = "Artikelen uit deze groep toevoegen aan of verwijderen uit de geselecteerde productcategorie",
                   .name = "?StartWeb", .accepted = [l] {
                     if (!confirmed()) return;
                     // The tick is kept as the text "0" or "1" and handed over as a number.
                     // Afterwards only the category is cleared; the action stays as chosen, and
                     // the button goes off because nothing is ticked.
                     ProcessGroepCategorie(GRP.NUMMER.value(), l->selected, l->actie, l->artikel_web == "1" ? 1 : 0);
                     l->selected = l->last_clicked = 0;
                     rebuild_tree(*l);
                     update_starts(*l, false);
                   }});
    // This button has no action of its own. It is tied to saving below, so the group is stored
    // before its image is handled.
    web.push_back({.kind = Kind::Button, .prompt = "Groepsafbeelding koppelen", .width = 110,
                   .tooltip = "Upload afbeelding voor elk artikel uit de groep naar de webshop",
                   .name = "?GroepsafbeeldingKoppelen"});
    rt::ui::FormTree tree;
    tree.name = "?Boom";
    tree.header = "Productcategorieën";
    tree.width = 160;
    tree.icons = {"~Icons\\check_box.ico", "~Icons\\check_box_off.ico"};
    tree.children = [l](const rt::ui::TreeList::Node* parent) {
      if (l->tree_broken) return std::vector<rt::ui::TreeList::Node>{};
      try {
        // The ticked number goes along so that the nodes can be built with the right tick; this is
        // why every change of `selected` is followed by a rebuild.
        return category_children(parent, l->selected);
      } catch (const CategoryReadError& e) {
        // The tab goes; what the user typed on the others stays.
        l->tree_broken = true;
        Ovlogic::FOUTIEVEINVOER(e.text);
        if (const rt::ui::ControlId t = l->id("?TabWeb")) l->window->disable(t);
        return std::vector<rt::ui::TreeList::Node>{};
      }
    };
    tree.on_select = [l](const rt::ui::TreeList::Node* node) {
      if (node == nullptr || l->window == nullptr) return;
      const CategoryNode n = category_node(node->id);
      // The root holds no category.
      if (n.level == 0) return;
      // A click toggles, and one category at most is ticked: with 12 ticked, clicking 12 gives 0
      // and clicking 15 gives 15.
      l->selected = l->selected == n.number ? 0 : n.number;
      l->last_clicked = n.number;
      rebuild_tree(*l);
      update_starts(*l, false);
    };
    // Keeps the tree's address for rebuild_tree, which does nothing before this has run.
    tree.made = [l](rt::ui::TreeList& t) { l->tree = &t; };
    tree.rows_shown = 14;
    tree.top_open = true;
    f.tabs.push_back({.text = "Web / online bestelsysteem", .fields = std::move(web), .trees = {std::move(tree)},
                      .name = "?TabWeb"});
    f.save_and_stay = true;
    f.save_and_stay_button = "?GroepsafbeeldingKoppelen";
    // The group now exists, so a new one gets its "Start" buttons from here on. The number is
    // turned into text at this moment, group 12 into "12", so the image work does not need GRP,
    // which the form goes on using.
    f.after_save_and_stay = [l] {
      l->stored = true;
      update_starts(*l, false);
      rt::start("ProcessGroepAfbeelding", [](std::string& group) { ProcessGroepAfbeelding(group); },
                std::to_string(GRP.NUMMER.value()));
    };
  }

  for (const char* required : {"?GRP:REKENING", "?GRP:REKENINGOPBRENGST", "?GRP:REKENINGKOSTEN", "?GRP:BTWCODE",
                               "?GRP:BTWCODEINKOOP"}) {
    // The account in REKENING is required for articles, debtors and creditors, the other four only
    // for articles; prospects need none. A debtors' group can thus be saved without a revenue
    // account, but not without "?GRP:REKENING".
    const bool is_required = std::string_view(required) == "?GRP:REKENING" ? (a || d || c) : a;
    if (is_required) f.for_kinds.push_back({.control = required, .required = {kind}});
  }

  f.saved_key = rt::ui::saved_key(B2B::SAVEGROEP, GRP.NUMMER);
  f.list = [kind] { return groep_browse(kind); };
  // A new group gets its kind from here; without it the group would fall outside the filter of the
  // list it was added from.
  f.prime = [kind] { GRP.SOORT = kind; };
  // From here on the helpers of GroepLocals reach real controls, so this has to run before
  // on_open, which switches them.
  f.before_show = [l, kind](rt::ui::Window& w) {
    l->window = &w;
    w.set_icon(icon_of(kind));
    if (const rt::ui::ControlId name = l->id("?GRP:NAAM")) w.select(name);
    if (const rt::ui::ControlId discount = l->id("?GRP:AFSPRAAKKORTING")) Ovlogic::WIJZIGINVOERKORTING(w, discount);
  };
  // The record is read (or primed) by now; the window is not shown yet.
  f.on_open = [l, kind] {
    // Derives the choice from the stored values, the discount first: a discount of 0 with a price
    // break of 2 gives "S", and both at 0 gives blank.
    l->afspraak = GRP.AFSPRAAKKORTING.value() != rt::Decimal(0) ? "K" : GRP.AFSPRAAKSTAFFEL.value() != 0 ? "S" : "";
    // Only these kinds show the agreement fields, so for creditors and prospects both values are
    // left alone.
    if (kind == "D" || kind == "A") apply_agreement(*l, l->view);
    update_starts(*l, l->view);
    // These choices are not fields of the record and are not marked read-only in view, so they are
    // switched off by hand.
    if (l->view) {
      for (const char* name : {"?BoomPlus", "?BoomMin", "?LOC:ProductCategorieActieB2B", "?LOC:OnOffB2B",
                               "?LOC:ProductCategorieActie"})
        l->enable(name, false);
    }
    refresh(*l);
  };
  f.on_accepted = [l](const rt::FieldBase& field) {
    // Compares addresses, so it is about the very field and not its value. None of these four
    // affects an account, a VAT code or a file, and skipping them saves the lookups in refresh.
    if (&field == &GRP.AFSPRAAKKORTING || &field == &GRP.AFSPRAAKSTAFFEL || &field == &GRP.NAAM || &field == &GRP.NUMMER)
      return;
    refresh(*l);
  };
  f.before_store = [kind]() -> rt::ui::Verdict {
    // A kind the program does not know has no groups of its own to add.
    if (kind != "A" && kind != "D" && kind != "C" && kind != "P") return rt::ui::refuse({}, "Onbekende groepsoort.");
    return rt::ui::passed();
  };
  return f;
}

}  // namespace ovcodes

void BrowseGroep(std::string_view kind) { ovlogic::run_list(ovcodes::groep_browse(kind), Ovcodes::settings()); }

void UpdateGroep(std::string_view argument) {
  // A stored group is laid out by its own kind; a new one by the caller's.
  const rt::ui::Call call = ovlogic::take_call(Ovcodes::settings());
  const rt::ui::Request request = call.request;
  // Read before the form is built, since the layout depends on it: a group stored as "A" gets the
  // article layout even if the caller passed "D". When inserting, the buffer may still hold the
  // group last shown, so its kind is ignored.
  const std::string stored = GRP.SOORT.str();
  const std::string kind =
      request == rt::ui::Request::Insert || stored.empty() ? ovcodes::groep_kind(argument) : stored;
  ovlogic::run_form(ovcodes::groep_form(call, kind), call);
}
