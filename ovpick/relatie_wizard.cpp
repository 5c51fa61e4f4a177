// UpdateRelatieWizard: a new debtor, creditor or prospect in five pages, with its first
// contact person when the user asks for one. Nothing is stored before "OK"; then the relation
// is inserted (its number drawn again by the insert when someone took the proposed one), the
// person after it with the relation's number as stored, and the relation's contact number
// last, all in one transaction: a relation the table refuses leaves no person behind, and the
// next "OK" adds the person again.

#include "ovpick/relatie_wizard.h"

#include <cctype>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/addresses.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/bank_checks.h"
#include "ovlogic/checks.h"
#include "ovlogic/icons.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovpick/ovpick.h"
#include "runtime/core/ini.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/view.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovpick {

namespace {

using Kind = rt::ui::FormField::Kind;
using rt::ui::check;
using rt::ui::entry;
using rt::Filter;
using rt::ui::passed;
using rt::ui::refuse;

// The widths in characters of the name and the search name, the same as their entries on the first
// page; search_name_of measures with both, so a change in one place belongs in the other too.
constexpr std::size_t name_positions = 40;
constexpr std::size_t search_positions = 20;

constexpr std::string_view layout_tip = "Selecteer een voorkeur lay-out (alleen indien afwijkend)";
constexpr std::string_view copies_tip = "Geef hier het aantal af te drukken kopieën op (indien afwijkend)";
constexpr std::string_view clear_tip = "Keuze wissen";

// What the wizard keeps beside the two record buffers while it runs.
struct Locals {
  // Settled while the declaration is built and not changed afterwards.
  std::string kind;          // "D", "C" or "P"
  // Bound to the check box on the second page and to no record field. It decides both whether the
  // person page is shown and whether the save adds a person.
  std::uint8_t contact = 0;  // "Contactpersoon toevoegen"
  // Null until before_show has run, so a hook that needs the window tests it first.
  rt::ui::Window* window = nullptr;
};

// The country a new relation starts in: the workstation's own ("NL" unless set).
std::string own_country() {
  // The default applies in two cases: no preferences file is known, or the stored value is blank.
  const std::string file = CON::VOORKEUREN.get();
  if (file.empty()) return std::string(ovlogic::appset_setting("EigenLandcode").default_value);
  const rt::IniFile ini{std::filesystem::path(file)};
  const std::string stored = ovlogic::read_appset(ini, "EigenLandcode", {});
  // Trailing blanks go before the test for empty, so a value of blanks alone also falls back to
  // the default.
  std::string country(rt::rtrim(stored));
  return country.empty() ? std::string(ovlogic::appset_setting("EigenLandcode").default_value) : country;
}

// Debtor is the fallback here, as it is where the form settles its kind.
std::string caption_of(const std::string& kind) {
  if (kind == "C") return "Aanmaken nieuwe crediteur";
  if (kind == "P") return "Aanmaken nieuwe prospect";
  return "Aanmaken nieuwe debiteur";
}

std::string icon_of(const std::string& kind) {
  if (kind == "C") return "~Icons\\user_red.ico";
  if (kind == "P") return "~Icons\\user_orange.ico";
  return "Icons\\user_green.ico";
}

// The layouts of one document kind that belong to no administration or to the open one.
std::function<void(rt::View&)> layouts_of(const char* kind) {
  // The lambda keeps the pointer and not a copy of the text, so the text must outlive the form;
  // the callers pass string literals.
  return [kind](rt::View& v) {
    // The administration number is read inside a function of its own, when the list is filtered
    // and not when the form is declared. With administration 3 open, kind "F" offers the "F"
    // layouts of administrations 0 and 3 and leaves out those of 4.
    v.filter(Filter::all({Filter::where(LAY.SOORT, Filter::Op::Eq, kind),
                          Filter::any({Filter::where(LAY.ADMINISTRATIE, Filter::Op::Eq, 0),
                                       Filter::where(LAY.ADMINISTRATIE, Filter::Op::Eq,
                                                     [] { return rt::Filter::Value(std::int64_t{GLO::ADMIN.load()}); })})}));
  };
}

// Builds one layout choice: the list shows the description and the field receives the layout's
// number. The field is kept by its address, so it has to be a field of the record buffer and not a
// local one.
rt::ui::FormField layout(std::string prompt, rt::FieldBase& field, const char* kind) {
  return {.kind = Kind::DropList, .prompt = std::move(prompt), .field = &field, .tooltip = std::string(layout_tip),
          .choice_text = &LAY.OMSCHRIJVING, .choice_value = &LAY.NUMMER, .choice_filter = layouts_of(kind),
          .clear_tip = std::string(clear_tip)};
}

// The contact person typed on its page, added for the relation just inserted; then the
// relation names it. False when the relation cannot be written again (the file manager has
// said why): the save's transaction then keeps nothing.
bool add_contact_person() {
  // What the user typed is set aside first, because the clear that gives the new record a clean
  // start would lose it.
  const std::unique_ptr<rt::Record> typed = PER.clone();
  PER.clear();
  // Without a person number the relation is stored without its person, as without one.
  if (Access::PERSOON->prime_record() != rt::Severity::Benign) {
    // Priming has failed and the buffer was cleared, so the typed person is put back before
    // returning.
    PER.copy_from(*typed);
    return true;
  }
  // This has to come after the clear, which would wipe it, and after the relation's insert, which
  // settles the number.
  PER.RELATIE = REL.NUMMER.value();
  // The page's ten fields are copied one by one: copying the whole record would overwrite the
  // primed person number and the relation number just set. A field added to the person page must
  // be added here too, or what is typed there is not stored.
  for (rt::FieldBase* field : std::initializer_list<rt::FieldBase*>{
           &PER.NAAM, &PER.VOORLETTERS, &PER.TUSSENVOEGSEL, &PER.VOORNAAM, &PER.TITEL, &PER.GESLACHT, &PER.EMAIL,
           &PER.EMAILUITSLUITING, &PER.MOBIEL, &PER.TELEFOON})
    field->copy_from(typed->field(field->number()));
  // A refused person does not undo the relation: the user is told, and true lets the save go on
  // without a contact person.
  if (Access::PERSOON->try_insert() != rt::data::Status::Ok) {
    ovlogic::tell({.title = "Fout",
                   .text = "Contactpersoon kon niet worden toegevoegd.",
                   .icon = rt::MessageIcon::Stop});
    return true;
  }
  // Only now does the number belong to a stored person. The relation, already inserted, is written
  // a second time to carry it.
  REL.CONTACTPERSOON = PER.NUMMER.value();
  return Access::RELATIE->update() == rt::Severity::Benign;
}

}  // namespace

// Proposes the first word of the name in capitals, padded or cut to 20 positions. "Jansen & Zonen"
// has its first blank at index 6, so the result is "JANSEN" followed by blanks. A name that starts
// with a blank gives blanks only.
std::string search_name_of(std::string_view name) {
  // The name as its 40 positions hold it: a shorter one ends in blanks, where its first word
  // ends at the latest.
  const std::string held = rt::fit_string(name, static_cast<int>(name_positions));
  const std::size_t blank = held.find(' ');
  // Forty characters without a blank have no first word that ends, so nothing is proposed and the
  // user has to type a search name before leaving the first page.
  if (blank == std::string::npos && rt::char_count(held) >= name_positions) return {};
  // A first word of 25 letters keeps its first 20. Without a blank, substr takes the whole text.
  return rt::fit_string(rt::upper(std::string_view(held).substr(0, blank)), static_cast<int>(search_positions));
}

// Builds the whole declaration: fields, page order, checks and hooks. Nothing is shown or stored
// here; the hooks do their work once the form runs. The relation lookup passes the kind it lists
// as the argument.
rt::ui::FormDecl relatie_wizard_form(std::string_view kind_argument) {
  // The hooks hold this by shared pointer, so it stays alive after this function has returned for
  // as long as one of them does.
  auto l = std::make_shared<Locals>();
  // The comparison is exact: "C" and "P" are kept, and everything else, an empty argument or a
  // small "c" included, becomes "D".
  l->kind = kind_argument == "C" || kind_argument == "P" ? std::string(kind_argument) : std::string("D");
  const std::string kind = l->kind;

  rt::ui::FormDecl f;
  f.procedure = "UpdateRelatieWizard";
  f.access = Access::RELATIE;
  f.relate = Relate::RELATIE;
  f.captions = {caption_of(kind), caption_of(kind), caption_of(kind)};

  rt::ui::FormTab general{"Algemeen"};
  general.fields = {
      entry({.prompt = "&Naam:", .field = &REL.NAAM, .width = 40}),
      rt::ui::entry({.prompt = "Naam e&xtra:", .field = &REL.NAAMEXTRA, .width = 40,
                     .tooltip = "Extra naam gegevens t.b.v. adreslabel"}),
      entry({.prompt = "&Zoeknaam:", .field = &REL.ZOEKNAAM, .width = 20}),
      {.kind = Kind::DropList, .prompt = "&Groep:", .field = &REL.GROEP, .choice_text = &GRP.NAAM,
       .choice_value = &GRP.NUMMER,
       .choice_filter = [kind](rt::View& v) { v.filter(Filter::where(GRP.SOORT, Filter::Op::Eq, kind)); }},
      {.kind = Kind::DropList, .prompt = "L&and:", .field = &REL.LAND, .choice_text = &LND.NAAM,
       .choice_value = &LND.CODE},
      entry({.prompt = "&Telefoon:", .field = &REL.TELEFOON, .width = 20}),
      entry({.prompt = "Tele&fax:", .field = &REL.TELEFAX, .width = 20}),
      entry({.prompt = "&Website:", .field = &REL.WEBSITE, .width = 40}),
      entry({.prompt = "&E-mail:", .field = &REL.EMAIL, .width = 40}),
      check({.prompt = "E-mailadres uitsluiten van maillijsten", .field = &REL.EMAILUITSLUITING}),
  };
  // Kept apart from the other fields so that the headings below can be set by index.
  std::vector<rt::ui::FormField> visit = {
      entry({.prompt = "A&dres:", .field = &REL.ADRES, .width = 30}),
      entry({.prompt = "&Huisnummer:", .field = &REL.HUISNUMMER, .width = 6, .picture = "@n6b"}),
      entry({.prompt = "Toe&voeging:", .field = &REL.TOEVOEGING, .width = 10}),
      entry({.prompt = "&Postcode:", .field = &REL.POSTCODE, .width = 7}),
      entry({.prompt = "P&laats:", .field = &REL.PLAATS, .width = 30}),
      entry({.prompt = "Adres:", .field = &REL.ADRES2, .width = 30}),
      entry({.prompt = "Huisnummer:", .field = &REL.HUISNUMMER2, .width = 6, .picture = "@n6b"}),
      entry({.prompt = "Toevoeging:", .field = &REL.TOEVOEGING2, .width = 10}),
      entry({.prompt = "Postcode:", .field = &REL.POSTCODE2, .width = 7}),
      entry({.prompt = "Plaats:", .field = &REL.PLAATS2, .width = 30}),
  };
  // Fields 0 to 4 are the visiting address and 5 to 9 the postal address. A field put in before
  // index 5 moves the second heading to the wrong field unless that index moves along.
  visit[0].heading = "Bezoekadres";
  visit[0].new_column = true;
  visit[5].heading = "Postadres";
  // This inserts copies, so headings and column have to be set before it.
  general.fields.insert(general.fields.end(), visit.begin(), visit.end());

  rt::ui::FormTab further{"Vervolg"};
  further.fields = {
      entry({.prompt = "&IBAN:", .field = &REL.IBAN, .width = 30}),
      {.kind = Kind::Button, .prompt = "Check", .width = 40, .tooltip = "Controleer het IBAN-nummer",
       .name = "?Check", .accepted = [] { Ovlogic::CHECKIBAN(REL.IBAN.get_text(), 0); }},
      entry({.prompt = "BI&C:", .field = &REL.BIC, .width = 11}),
      entry({.prompt = "&BTW-nummer:", .field = &REL.BTWREGNR, .width = 14}),
      entry({.prompt = "&KvK-nummer:", .field = &REL.KVK, .width = 10, .picture = "@n_10b"}),
      {.kind = Kind::DropList, .prompt = "&Valuta:", .field = &REL.VALUTA,
       .tooltip = "Selecteer een valutacode (alleen indien afwijkend)", .choice_text = &VAL.CODE,
       .choice_value = &VAL.CODE, .after = "(alleen indien afwijkend)"},
      {.kind = Kind::DropList, .prompt = "Betalings&conditie:", .field = &REL.BETALINGSCONDITIE,
       .tooltip = "Selecteer een betalingsconditie (alleen indien afwijkend)", .choice_text = &BTC.OMSCHRIJVING,
       .choice_value = &BTC.CODE,
       .choice_filter =
           [kind](rt::View& v) {
             // A creditor gets the conditions marked for purchase and a debtor those marked for
             // sales; for a prospect neither filter applies and every condition is offered.
             if (kind == "C") v.filter(Filter::where(BTC.INKOOP, Filter::Op::Ne, 0));
             if (kind == "D") v.filter(Filter::where(BTC.VERKOOP, Filter::Op::Ne, 0));
           }},
      {.kind = Kind::DropList, .prompt = "Verzend&wijze:", .field = &REL.VERZENDWIJZE,
       .tooltip = "Selecteer een verzendwijze (alleen indien afwijkend)", .choice_text = &VZW.OMSCHRIJVING,
       .choice_value = &VZW.NUMMER},
      {.kind = Kind::Check, .prompt = "Contactpersoon toevoegen", .name = "?LOC:Contactpersoon",
       .value = rt::ui::bind(l->contact)},
      {.kind = Kind::Button, .prompt = "Label", .width = 40, .tooltip = "Kies een label voor de relatie",
       .name = "?Label", .accepted = [l] {
         if (l->window == nullptr) return;
         // The button passes the label plus 100, where on_open passes the label itself: label 3
         // goes in as 103 here and as 3 there. The sum is narrowed to eight bits, so it holds for
         // labels up to 155. What comes back becomes the relation's label.
         REL.LABEL = Ovlogic::GETICON(static_cast<std::uint8_t>(REL.LABEL.value() + 100), "L", *l->window,
                                      l->window->id_of("?Label"));
       }},
      {.kind = Kind::Check, .prompt = "Selectie 1", .field = &REL.SELECTIE_1, .history = true,
       .heading = "Selectie variabelen", .new_column = true},
      check({.prompt = "Selectie 2", .field = &REL.SELECTIE_2}),
      check({.prompt = "Selectie 3", .field = &REL.SELECTIE_3}),
      check({.prompt = "Selectie 4", .field = &REL.SELECTIE_4}),
      check({.prompt = "Selectie 5", .field = &REL.SELECTIE_5}),
  };

  // These fields belong to the PER buffer, while the form's own record is RELATIE. Saving the form
  // therefore does not store them; add_contact_person does. In the choice lists the part after "#"
  // is the value kept, so "Vrouw" stores "V".
  rt::ui::FormTab person{"Persoon"};
  person.fields = {
      entry({.prompt = "&Achternaam:", .field = &PER.NAAM, .width = 30, .history = false}),
      entry({.prompt = "&Voorletters:", .field = &PER.VOORLETTERS, .width = 10, .history = false}),
      entry({.prompt = "T&ussenvoegsel:", .field = &PER.TUSSENVOEGSEL, .width = 10, .history = false}),
      entry({.prompt = "V&oornaam:", .field = &PER.VOORNAAM, .width = 20, .history = false}),
      {.kind = Kind::DropList, .prompt = "&Geslacht:", .field = &PER.GESLACHT, .choices = "Man|#M|Vrouw|#V|Afdeling|#A"},
      {.kind = Kind::DropList, .prompt = "T&itel:", .field = &PER.TITEL,
       .choices = "Dhr.|#D|Mw.|#M|Drs.|#R|Ing.|#N|Ir.|#I|Ds.|#S|Dr.|#O|Mr.|#T|Mrs.|#U|Herr|#H|Frau|#F|Mvr.|#V|Ms.|#W|Afd.|#A"},
      entry({.prompt = "&Telefoon (direct):", .field = &PER.TELEFOON, .width = 20, .history = false}),
      entry({.prompt = "&Mobiel:", .field = &PER.MOBIEL, .width = 20, .history = false}),
      entry({.prompt = "&E-mail:", .field = &PER.EMAIL, .width = 40, .history = false}),
      check({.prompt = "E-mailadres uitsluiten van maillijsten", .field = &PER.EMAILUITSLUITING, .history = false}),
  };

  // Shown for a prospect as well as for a debtor.
  rt::ui::FormTab debtor{"Debiteur"};
  debtor.fields = {
      {.kind = Kind::DropList, .prompt = "&Rayon/verkoper:", .field = &REL.RAYON, .choice_text = &RAY.NAAM,
       .choice_value = &RAY.CODE},
      layout("&Factuur lay-out:", REL.LAYOUTFACTUUR, "F"),
      rt::ui::entry({.prompt = "Kopieën per factuur:", .field = &REL.KOPIEFACTUUR, .width = 2, .picture = "@n2",
                     .tooltip = std::string(copies_tip)}),
      layout("&Pakbon lay-out:", REL.LAYOUTPAKBON, "P"),
      rt::ui::entry({.prompt = "Kopieën per pakbon:", .field = &REL.KOPIEPAKBON, .width = 2, .picture = "@n2",
                     .tooltip = std::string(copies_tip)}),
      layout("&Bevestiging lay-out:", REL.LAYOUTBEVESTIGING, "B"),
      layout("&Offerte lay-out:", REL.LAYOUTOFFERTE, "O"),
      {.kind = Kind::DropList, .prompt = "&Verzamelfactuur:", .field = &REL.VERZAMELFACTUUR,
       .choices = "Nee|#0|Ja|#1|Per order|#2",
       .tooltip = "Leveringen aan de klant zoveel mogelijk verzamelen op één factuur", .history = true},
      check({.prompt = "Klant ontvangt factuur per email", .field = &REL.EMAILFACTUUR}),
      check({.prompt = "Klant ontvangt bevestiging per email", .field = &REL.EMAILBEVESTIGING}),
      check({.prompt = "Klant ontvangt offerte per e-mail", .field = &REL.EMAILOFFERTE}),
      check({.prompt = "Deelleveringen niet toegestaan", .field = &REL.GEENDEELLEVERING}),
  };

  rt::ui::FormTab creditor{"Crediteur"};
  creditor.fields = {
      entry({.prompt = "&Klantnummer:", .field = &REL.KLANTNUMMER, .width = 10}),
      {.kind = Kind::DropList, .prompt = "&Grootboekrekening:", .field = &REL.REKENING,
       .tooltip = "Selecteer een grootboekrekening waarop u de kosten facturen van de crediteur wilt boeken",
       .choice_text = &SCH.NAAM, .choice_value = &SCH.NUMMER, .clear_tip = std::string(clear_tip)},
      layout("Prijs&aanvraag lay-out:", REL.LAYOUTAANVRAAG, "A"),
      layout("&Inkooporder lay-out:", REL.LAYOUTINKOOP, "I"),
  };

  // The order here is the page order. The checks and skips below address pages by index, so moving
  // a tab means moving its check and skip too.
  f.tabs = {std::move(general), std::move(further), std::move(person), std::move(debtor), std::move(creditor)};

  rt::ui::FormWizard wizard;
  wizard.ok_tip = "Gegevens opslaan";
  wizard.spec.finish_look = rt::ui::FinishLook::BesideNext;
  // One entry for each tab, made before the lines below index into it.
  wizard.spec.pages.resize(5);
  // A missing field stops "Volgende" on it without a word: the focus says enough.
  wizard.spec.pages[0].check = [] {
    // The tests follow the order of the fields on the page, so the first one missing gets the
    // focus. Group 0 counts as no choice.
    if (REL.NAAM.is_blank()) return refuse("?REL:NAAM");
    if (REL.ZOEKNAAM.is_blank()) return refuse("?REL:ZOEKNAAM");
    if (REL.GROEP.value() == 0) return refuse("?REL:GROEP");
    return passed();
  };
  // Name, gender and title are required of a contact person; the other fields on the page may stay
  // blank.
  wizard.spec.pages[2].check = [] {
    if (PER.NAAM.is_blank()) return refuse("?PER:NAAM");
    if (PER.GESLACHT.is_blank()) return refuse("?PER:GESLACHT");
    if (PER.TITEL.is_blank()) return refuse("?PER:TITEL");
    return passed();
  };
  // Read when the page is reached and not when the form is built, since the check box is set on
  // the page before it.
  wizard.spec.pages[2].skip = [l] { return l->contact == 0; };
  // Exactly one of the last two pages is shown. A debtor with a contact person walks pages 0, 1, 2
  // and 3; a creditor without one walks 0, 1 and 4.
  wizard.spec.pages[3].skip = [kind] { return kind == "C"; };
  wizard.spec.pages[4].skip = [kind] { return kind != "C"; };
  f.wizard = std::move(wizard);

  f.before_show = [l](rt::ui::Window& w) {
    // Kept for on_open and the label button, which are not handed the window themselves.
    l->window = &w;
    w.set_icon(icon_of(l->kind));
    // The administration names its own five selections; one it does not name is not offered.
    for (int i = 1; i <= 5; ++i) {
      // The same digit makes both the setting's name and the control's: 2 reads "Selectie_2" and
      // finds "?REL:SELECTIE_2".
      const std::string n = std::to_string(i);
      const std::string caption = Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "Selectie_" + n);
      const rt::ui::ControlId box = w.id_of("?REL:SELECTIE_" + n);
      // A caption of blanks alone counts as no name; any other replaces the fixed text "Selectie
      // 1" to "Selectie 5".
      if (rt::rtrim(caption).empty()) w.hide(box);
      else w.set_text(box, caption);
    }
  };
  f.prime = [l] {
    // The kind is on none of the pages, so this is where the relation gets it.
    REL.SOORT = l->kind;
    // Only a starting value: the user can choose another country on the first page.
    REL.LAND = own_country();
  };
  f.on_open = [l] {
    // A person left in the buffer by an earlier window is not this relation's.
    PER.clear();
    // Called for the label the record starts with; unlike with the button, the result is not
    // stored.
    if (l->window != nullptr) Ovlogic::GETICON(REL.LABEL.value(), "L", *l->window, l->window->id_of("?Label"));
  };
  f.on_accepted = [l](const rt::FieldBase& field) {
    // Only a blank search name is filled, so one that the user typed is kept. "Bakker BV" proposes
    // "BAKKER"; changing the name to "Visser BV" afterwards leaves "BAKKER" in place.
    if (&field == &REL.NAAM && REL.ZOEKNAAM.is_blank()) {
      REL.ZOEKNAAM = search_name_of(REL.NAAM.get_text());
    }
  };
  // Both address blocks work with the same country field, since a relation has one country for its
  // visiting and postal address.
  rt::ui::add_address_block(f, ovlogic::address_block(REL.LAND, REL.POSTCODE, REL.PLAATS));
  rt::ui::add_address_block(f, ovlogic::address_block(REL.LAND, REL.POSTCODE2, REL.PLAATS2));
  // The values a Dutch office checks, as every relation form checks them.
  f.field_rule = ovlogic::relation_field_refusal;
  // This hook returns nothing, so it can warn about a value but not hold it back; refusing is left
  // to the rule above.
  f.on_user_accepted = [](const rt::FieldBase& field) { ovlogic::tell_warning(ovlogic::check_relation_field(field)); };
  // Without the check box the person buffer is not touched and the save succeeds at once. False
  // from add_contact_person makes the save fail.
  f.on_save = [l] { return l->contact == 0 || add_contact_person(); };
  return f;
}

}  // namespace ovpick

void UpdateRelatieWizard(std::string_view kind) {
  // The wizard only adds.
  ovlogic::take_request();
  // Whatever the caller asked for has been taken away first; Insert stands in its place before
  // run_form starts.
  ovlogic::set_request(rt::ui::Request::Insert);
  const rt::ui::FormDecl form = ovpick::relatie_wizard_form(kind);
  ovlogic::run_form(form, Ovpick::settings());
}
