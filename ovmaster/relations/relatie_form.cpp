// UpdateRelatie: the form of one debtor, creditor or prospect. Every control of every kind is
// declared once; the kinds see theirs through the controls declared per kind and the rights
// table below.

#include "ovmaster/relations/relatie_form.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/documents.h"
#include "ovlogic/lookups.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovmaster/ovmaster.h"
#include "ovmaster/relations/relatie_acties.h"
#include "ovmaster/relations/relatie_form_regels.h"
#include "ovmaster/relations/relatie_lijsten.h"
#include "ovpick/relatie_wizard.h"
#include "runtime/core/text.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovmaster {

namespace {

using Kind = rt::ui::FormField::Kind;

// The state of the form built last on this thread. The next relatie_form on the thread replaces
// it, so whoever needs the state of one particular form must take a copy of the pointer right
// after building it. The form's callbacks hold their own share and do not depend on this one.
thread_local std::shared_ptr<RelatieFormState> t_last;

// The word ends up in the captions, the "is vervallen" check and, in lower case, the tooltips.
// Whatever is not "D" or "C" becomes "Prospect", which fits because relatie_form has by then
// narrowed the kind to D, C or P.
std::string kind_word(const std::string& kind) {
  if (kind == "D") return "Debiteur";
  if (kind == "C") return "Crediteur";
  return "Prospect";
}

// The fallback here is the debtor's icon, while kind_word falls back to the prospect. The two
// agree only for a kind that is already narrowed to D, C or P, so pass s->kind and not a raw
// argument.
std::string icon_of(const std::string& kind) {
  if (kind == "C") return "~Icons\\user_red.ico";
  if (kind == "P") return "~Icons\\user_orange.ico";
  return "Icons\\user_green.ico";
}

using rt::ui::check;
using rt::ui::entry;
using rt::ui::lookup;

// The tab's own name for states and rights.
rt::ui::FormTab tab(std::string text, std::string name, std::vector<rt::ui::FormField> fields = {}) {
  return {.text = std::move(text), .fields = std::move(fields), .name = std::move(name)};
}

}  // namespace

// Null until relatie_form has run on this thread. The caller shares ownership, so the state stays
// usable after the form has closed.
std::shared_ptr<RelatieFormState> relatie_form_state() { return t_last; }

// Hands the name to the wizard's function, so that the search name is derived by one rule in both
// places.
std::string relatie_zoeknaam(std::string_view name) { return ovpick::search_name_of(name); }

// Builds the whole declaration in one pass: a fresh state, the fields of every tab for all kinds
// together, then the rights and the controls per kind that narrow them, and last the callbacks.
// Each callback that needs the state captures the shared pointer by value, so the state lives at
// least as long as the declaration and its copies.
rt::ui::FormDecl relatie_form(const rt::ui::Call& call, std::string_view kind_argument) {
  auto s = std::make_shared<RelatieFormState>();
  t_last = s;
  // Only exactly "C" or "P" is taken over; an empty, lower-case or unknown argument gives a
  // debtor. With "P" the word is "Prospect", the tooltips use "prospect" and the caption for a
  // change reads "Prospect wijzigen".
  s->kind = kind_argument == "C" || kind_argument == "P" ? std::string(kind_argument) : std::string("D");
  s->kind_word = kind_word(s->kind);
  s->request = call.request;
  s->view = call.request == rt::ui::Request::View;
  const std::string kind = s->kind;
  const std::string lower = rt::lower(s->kind_word);

  rt::ui::FormDecl f;
  f.procedure = "UpdateRelatie";
  f.access = Access::RELATIE;
  f.relate = Relate::RELATIE;
  // In the order view, add, change; the position decides which request a caption belongs to.
  f.captions = {s->kind_word + " raadplegen", s->kind_word + " toevoegen", s->kind_word + " wijzigen"};

  // ---- "Algemeen": the relation's name and number above its addresses, then its contact
  // details and codes, then the identifications.
  std::vector<rt::ui::FormField> general;
  // The picture is fetched from the settings while the form is being built, so a form that is
  // already open keeps the old one when the setting changes.
  rt::ui::FormField number = entry({.prompt = "Nummer:", .field = &REL.NUMMER, .width = 5,
                                    .picture = Ovlogic::SETRELATIENUMMERSTRING(),
                                    .tooltip = "Geef hier het unieke " + lower + "nummer op"});
  general.push_back(std::move(number));
  // On a line of its own under the number: beside it, the column would be too wide for the
  // tab to fit a 1024-pixel screen.
  general.push_back({.kind = Kind::Display, .name = "?REL:NUMMERTekst",
                     .value = rt::ui::bind([] { return std::string("(Control+W is nummer wijzigen)"); }, nullptr)});
  general.push_back(entry({.prompt = "Naam:", .field = &REL.NAAM, .width = 24}));
  general.push_back(entry({.field = &REL.NAAMEXTRA, .width = 24, .tooltip = "Extra naam gegevens t.b.v. adreslabel"}));
  // The kind goes along as the lookup's argument, and the group may not stay blank.
  general.push_back(lookup({.prompt = "Groep:", .field = &REL.GROEP, .width = 4, .picture = "@n4b",
                            .tooltip = "Elke " + lower + " wordt in een groep geplaatst"},
                           {.argument = kind, .blank_allowed = false}));
  general.push_back(entry({.prompt = "Zoeknaam:", .field = &REL.ZOEKNAAM, .width = 20}));
  general.push_back(entry({.prompt = "Bezoekadres:", .field = &REL.ADRES, .width = 24}));
  general.push_back(entry({.prompt = "&Huisnummer + toev.:", .field = &REL.HUISNUMMER, .width = 6,
                           .picture = "@n_6b"}));
  general.push_back(entry({.field = &REL.TOEVOEGING, .width = 10, .same_line = true}));
  general.push_back(entry({.prompt = "Postcode + plaats:", .field = &REL.POSTCODE, .width = 7}));
  general.push_back(entry({.field = &REL.PLAATS, .width = 16, .same_line = true}));
  // The fields ending in 2 are the postal address. The relation prints sort on PLAATS for the
  // visiting address and on PLAATS2 for the postal one, so the two sets must not trade places.
  general.push_back(entry({.prompt = "Postadres:", .field = &REL.ADRES2, .width = 24}));
  general.push_back(entry({.prompt = "Huisnummer + toev.:", .field = &REL.HUISNUMMER2, .width = 6,
                           .picture = "@n_6b"}));
  general.push_back(entry({.field = &REL.TOEVOEGING2, .width = 10, .same_line = true}));
  general.push_back(entry({.prompt = "&Postcode + plaats:", .field = &REL.POSTCODE2, .width = 7}));
  general.push_back(entry({.field = &REL.PLAATS2, .width = 16, .same_line = true}));
  general.push_back(lookup({.prompt = "&Land:", .field = &REL.LAND, .width = 3},
                           {.blank_allowed = false}));
  // Currency and language are filled in only where they differ, as the tips tell the user. That is
  // why their lookups do not forbid a blank, as those of group and country do.
  const std::string currency_tip = "Geef hier de valuta op (alleen indien afwijkend)";
  const std::string language_tip = "Geef hier de taal op (alleen indien afwijkend)";
  general.push_back(lookup({.prompt = "&Valuta:", .field = &REL.VALUTA, .width = 4, .tooltip = currency_tip},
                           {.button_tip = currency_tip}));
  general.push_back(lookup({.prompt = "&Taal:", .field = &REL.TAAL, .width = 3, .tooltip = language_tip},
                           {.button_tip = language_tip}));

  // Starts the second column. The fields pushed after it belong to that column until the next
  // new_column, so moving this entry moves the break for everything that follows.
  rt::ui::FormField phone = entry({.prompt = "Telefoon:", .field = &REL.TELEFOON, .width = 20});
  phone.new_column = true;
  general.push_back(std::move(phone));
  general.push_back(entry({.prompt = "Telefax:", .field = &REL.TELEFAX, .width = 20}));
  general.push_back(entry({.prompt = "Website:", .field = &REL.WEBSITE, .width = 24}));
  general.push_back(entry({.prompt = "E-mail:", .field = &REL.EMAIL, .width = 24}));
  general.push_back(check({.prompt = "E-mailadres uitsluiten van maillijsten", .field = &REL.EMAILUITSLUITING}));
  general.push_back(lookup({.prompt = "&Betalingsconditie:", .field = &REL.BETALINGSCONDITIE, .width = 3,
                            .picture = "@n3b"},
                           // The list's own letters for the conditions of sales and purchases.
                           {.argument = kind == "D" ? "V" : kind == "C" ? "I" : ""}));
  general.push_back(lookup({.prompt = "&Rayon/verkoper:", .field = &REL.RAYON, .width = 3}));
  general.push_back(lookup({.prompt = "&Verzendwijze:", .field = &REL.VERZENDWIJZE, .width = 3, .picture = "@n3b"}));
  general.push_back(entry({.prompt = "ID/Kenmerk:", .field = &REL.ID, .width = 20}));
  // Edits the same record field as ?KlantnummerCrediteur on the finance tab. This control is for
  // debtors, for whom the field holds another number than it does for a creditor, hence the
  // different prompt and tooltip.
  general.push_back(entry({.prompt = "&Relatienummer:", .field = &REL.KLANTNUMMER, .width = 10,
                           .tooltip = "Geef hier het DR relatienummer op"}));
  general.push_back(entry({.prompt = "&K.v.K.:", .field = &REL.KVK, .width = 10, .picture = "@n_10b"}));
  general.push_back(entry({.prompt = "&BTW reg.nr.:", .field = &REL.BTWREGNR, .width = 14}));
  general.push_back(entry({.prompt = "&GLN:", .field = &REL.GLN, .width = 13, .picture = "@n_13b"}));
  general.push_back(check({.prompt = s->kind_word + " is vervallen", .field = &REL.VERVALLEN}));
  // Shown and hidden by Ctrl+Shift+P, prompt and all.
  general.push_back(entry({.prompt = "Prestashop nummer:", .field = &REL.PRESTASHOPRELATIENUMMER, .width = 8,
                           .picture = "@n_8b"}));
  // The first box stands apart from the loop below because it carries the heading and the column
  // break for the whole group.
  rt::ui::FormField selection = check({.prompt = "Selectie 1", .field = &REL.SELECTIE_1});
  selection.heading = "Selectie variabelen";
  selection.new_column = true;
  general.push_back(std::move(selection));
  // The casts give the braced list one element type. The prompt's digit is the last character of
  // the field's name, so SELECTIE_3 becomes "Selectie 3"; that works for one digit only, and a
  // tenth flag would read "Selectie 0".
  for (rt::FieldBase* box : {static_cast<rt::FieldBase*>(&REL.SELECTIE_2), static_cast<rt::FieldBase*>(&REL.SELECTIE_3),
                             static_cast<rt::FieldBase*>(&REL.SELECTIE_4), static_cast<rt::FieldBase*>(&REL.SELECTIE_5)})
    general.push_back(check({.prompt = "Selectie " + std::string(1, box->name().back()), .field = box}));



  // ---- "Extra": a debtor's documents and portal, a creditor's purchasing. The layout drop
  // lists and the sales targets are added beside these (relatie_lijsten).
  std::vector<rt::ui::FormField> extra;
  // Both spins carry the same prompt, and the tooltip tells the invoice from the packing slip. The
  // range of 0 to 9 is what the one-digit picture can show.
  extra.push_back(rt::ui::spin({.prompt = "Aantal kopieën:", .field = &REL.KOPIEFACTUUR, .picture = "@n1",
                                .tooltip = "Aantal kopieën per factuur", .low = 0, .high = 9}));
  extra.push_back(rt::ui::spin({.prompt = "Aantal kopieën:", .field = &REL.KOPIEPAKBON, .picture = "@n1",
                                .tooltip = "Aantal kopieën per pakbon", .low = 0, .high = 9}));
  // The choices alternate the text shown and, after the #, the value kept in the field: "Per
  // order" is stored as 2. Giving a text another number changes the meaning of relations already
  // stored.
  extra.push_back({.kind = Kind::DropList, .prompt = "Verzamelfactuur:", .field = &REL.VERZAMELFACTUUR,
                   .choices = "Nee|#0|Ja|#1|Per order|#2", .history = true});
  extra.push_back({.kind = Kind::DropList, .prompt = "UBL factuur:", .field = &REL.KOPIEFACTUURDIGITAAL,
                   .choices = "Nee|#0|XML+PDF|#1|XML (PDF ingesloten)|#2", .history = true});
  extra.push_back(check({.prompt = "Klant ontvangt aanmaning per e-mail", .field = &REL.EMAILAANMANING}));
  // The break belongs to the debtor's layout. A creditor does not see this check or the ones after
  // it up to the portal, so for that kind no column is started here. back() is the field just
  // pushed, so this line must directly follow its push.
  extra.back().new_column = kind == "D";
  extra.push_back(check({.prompt = "Klant ontvangt factuur per e-mail", .field = &REL.EMAILFACTUUR}));
  extra.push_back(check({.prompt = "Klant ontvangt offerte per e-mail", .field = &REL.EMAILOFFERTE}));
  // Shares its record field with ?InkoopPerEmail below. One is shown to debtors and the other to
  // creditors, and a form has one kind, so the two do not stand on the same form.
  extra.push_back(check({.prompt = "Klant ontvangt orderbevestiging per e-mail", .field = &REL.EMAILBEVESTIGING}));
  extra.push_back(check({.prompt = "Klant ontvangt pakbon per e-mail", .field = &REL.EMAILPAKBON}));
  extra.push_back(check({.prompt = "Deelleveringen niet toegestaan", .field = &REL.GEENDEELLEVERING}));
  extra.push_back(check({.prompt = "Klant activeren in onlinebestelsysteem", .field = &REL.ONLINE}));
  // A creditor's confirmation flag means its purchase orders go by e-mail.
  extra.push_back(rt::ui::check({.prompt = "Inkooporder per e-mail verzenden", .field = &REL.EMAILBEVESTIGING,
                                 .name = "?InkoopPerEmail"}));
  extra.push_back(entry({.prompt = "&Levertijd:", .field = &REL.LEVERTIJD, .width = 4, .picture = "@n4b"}));
  extra.back().after = "dagen";
  // Reads munt from the state whenever the text is asked for. A copy of the string taken here
  // would keep the value from the moment of building and miss a later change.
  auto munt = [s] { return s->munt; };
  extra.push_back(entry({.prompt = "&Orderkosten:", .field = &REL.ORDERKOSTEN, .width = 9, .picture = "@n-10.2b"}));
  extra.back().after_text = munt;
  // The amount above which the order costs lapse. same_line puts it behind the field pushed just
  // before it, so a cost and its limit must stay next to each other; the shipping costs below work
  // the same way.
  extra.push_back(entry({.prompt = "vervallen &boven:", .field = &REL.ORDERKOSTENVERVALLEN, .width = 9,
                         .picture = "@n-10.2b"}));
  extra.back().same_line = true;
  extra.push_back(entry({.prompt = "&Verzendkosten:", .field = &REL.VERZENDKOSTEN, .width = 9, .picture = "@n-10.2b"}));
  extra.back().after_text = munt;
  extra.push_back(entry({.prompt = "vervallen b&oven:", .field = &REL.VERZENDKOSTENVERVALLEN, .width = 9,
                         .picture = "@n-10.2b"}));
  extra.back().same_line = true;

  // ---- "Afspraken": the relation's own discount or price break.
  std::vector<rt::ui::FormField> agreements;
  // The choice between discount (K) and price break (S) is kept in the form's state, not in a
  // field of the relation. apply_agreement runs on each choice to make the form follow it, while
  // KORTING and STAFFEL below edit the record directly.
  agreements.push_back({.kind = Kind::Radio, .choices = "Korting:|#K|Staffel:|#S", .name = "?LOC:Afspraak",
                        .value = rt::ui::bind(s->afspraak), .accepted = [s] { regels::apply_agreement(*s); }});
  agreements.push_back(rt::ui::spin({.prompt = "Korting:", .field = &REL.KORTING, .picture = "@n6.2~%~b", .low = 0,
                                     .high = 100}));
  agreements.push_back(rt::ui::spin({.prompt = "Staffel:", .field = &REL.STAFFEL, .picture = "@n1b", .low = 0,
                                     .high = 4}));
  agreements.push_back(rt::ui::spin({.prompt = "Order-/factuurkorting:", .field = &REL.KORTINGORDERFACTUUR,
                                     .picture = "@n3~%~b", .low = 0, .high = 100}));

  // ---- "&Financieel".
  std::vector<rt::ui::FormField> finance;
  finance.push_back(entry({.prompt = "&Kredietlimiet:", .field = &REL.KREDIETLIMIET, .width = 12,
                           .picture = "@n-13.2b"}));
  finance.push_back(entry({.prompt = "&Banknummer:", .field = &REL.BANK, .width = 10}));
  finance.push_back(entry({.prompt = "&IBAN:", .field = &REL.IBAN, .width = 30}));
  finance.push_back(entry({.prompt = "BIC:", .field = &REL.BIC, .width = 11}));
  // Like the agreement above, this tick exists only in the state and is not stored as a flag.
  // follow_checks runs when it is ticked or cleared; the name and the place of the account holder
  // are the record's own fields below.
  finance.push_back({.kind = Kind::Check, .prompt = "Afwijkende naam van rekeninghouder", .name = "?LOC:TNV",
                     .value = rt::ui::bind(s->tnv), .accepted = [s] { regels::follow_checks(*s); }});
  finance.push_back(entry({.prompt = "&Naam:", .field = &REL.NAAMREKENINGHOUDER, .width = 30}));
  finance.push_back(entry({.prompt = "&Plaats:", .field = &REL.PLAATSREKENINGHOUDER, .width = 30}));
  finance.push_back(check({.prompt = "Geen verzendkosten doorberekenen", .field = &REL.GEENVERZENDKOSTEN}));
  finance.push_back(check({.prompt = "Betaalverzoek factuur", .field = &REL.BETAALVERZOEKFACTUUR}));
  finance.push_back(check({.prompt = "Betaalverzoek aanmaning/overzicht", .field = &REL.BETAALVERZOEKAANMANING}));
  // A second control on KLANTNUMMER, here the number under which the creditor knows the user's own
  // firm. It needs a name of its own because the per-kind lists below address controls by name and
  // must show this one while they hide ?REL:KLANTNUMMER.
  rt::ui::FormField customer = entry({.prompt = "Klant&nummer:", .field = &REL.KLANTNUMMER, .width = 10,
                                      .tooltip = "Geef hier uw klantnummer op t.b.v. inkooporder en telebankieren"});
  customer.name = "?KlantnummerCrediteur";
  finance.push_back(std::move(customer));
  // The ledger account takes its picture from the settings at building time, as the relation
  // number does.
  finance.push_back(lookup({.prompt = "&Grootboek&rekening:", .field = &REL.REKENING, .width = 8,
                            .picture = Ovlogic::SETSCHEMANUMMERSTRING()}));
  rt::ui::FormField mandate = entry({.prompt = "&Mandaat:", .field = &REL.INCASSOMANDAAT, .width = 30});
  // The mandate fields are shown to debtors only. Set for another kind, the heading and the column
  // break would belong to a control that is not there.
  if (kind == "D") {
    mandate.heading = "Machtiging automatische incasso t.b.v. SEPA";
    mandate.new_column = true;
  }
  finance.push_back(std::move(mandate));
  finance.push_back({.kind = Kind::Date, .prompt = "&Datum:", .field = &REL.INCASSOMANDAATDATUM, .width = 10,
                     .history = true, .calendar = std::string(CON::SELECTDATE)});
  // What is stored is the SEPA sequence type itself: "Doorlopend" gives RCUR, "Eenmalig" OOFF,
  // "Eerste" FRST and "Laatste" FNAL. The Dutch texts may change, the codes may not.
  finance.push_back({.kind = Kind::DropList, .prompt = "&Soort:", .field = &REL.INCASSOSOORT,
                     .choices = "Doorlopend|#RCUR|Eenmalig|#OOFF|Eerste|#FRST|Laatste|#FNAL", .history = true,
                     // Under the date it speaks of: beside it the tab grows wider than the frame.
                     .heading = kind == "D" ? "(Voor oude machtigingen mag u 1 november 2009 opgeven)" : ""});
  finance.push_back(check({.prompt = "Debiteur niet aanmanen", .field = &REL.GEENAANMANING}));
  finance.push_back(check({.prompt = "Leveringsstop", .field = &REL.LEVERINGSSTOP}));

  // The order of these pushes is the order of the tabs. The field lists are moved in, so a field
  // pushed to general or extra after this point no longer reaches the form. The rights and the
  // per-kind lists below refer to the tabs by their ? names, which must therefore match to the
  // letter.
  f.tabs.push_back(tab("Algemeen", "?TabAlgemeen", std::move(general)));
  f.tabs.push_back(tab("Extra", "?TabExtra", std::move(extra)));
  f.tabs.push_back(tab("Memo", "?TabMemo",
                       {{.kind = Kind::Memo, .prompt = "Notitie:", .field = &REL.MEMO, .width = 96, .history = true,
                         .read_only_in_view = true, .lines = 16}}));
  // The tabs declared without fields get their place in the order here and are empty at this
  // point.
  f.tabs.push_back(tab("Contactpersonen", "?TabContactpersonen"));
  f.tabs.push_back(tab("Afleveradressen", "?TabAfleveradressen"));
  f.tabs.push_back(tab("&Prijzen", "?TabPrijzen"));
  f.tabs.push_back(tab("Afspraken", "?TabAfspraken", std::move(agreements)));
  f.tabs.push_back(tab("Eigen codes", "?TabEigenCodes",
                       {check({.prompt = "Artikelcode van klant tonen", .field = &REL.ARTIKELCODEKLANTTONEN})}));
  f.tabs.push_back(tab("&Financieel", "?TabFinancieel", std::move(finance)));
  // The stored number is the size class and not the head count: a firm of 30 people falls under
  // "20 - 49" and is kept as 5.
  f.tabs.push_back(tab("CRM", "?TabCRM",
                       {{.kind = Kind::DropList, .prompt = "Grootte (aantal medewerkers):", .field = &REL.GROOTTE,
                         .choices = "nul|#0|1|#1|2 - 4|#2|5 - 9|#3|10 - 19|#4|20 - 49|#5|50 - 99|#6|100 - 199|#7|"
                                    "200 - 249|#8|500 of meer|#9",
                         .history = true}}));
  f.tabs.push_back(tab("Bestanden", "?TabBestanden"));

  // Rights per kind: a refused right disables what it guards.
  struct Right {
    // The kind for which the right counts; blank where one right serves without regard to the
    // kind.
    const char* kind;
    // The control's name exactly as declared, or a lookup's name with "Zoek" behind it.
    const char* control;
    // The number of the user right that is asked for.
    std::int16_t right;
  };
  // The finance tab has a right per kind: 160 for debtors, 180 for creditors, and no row for
  // prospects. The payment condition and the shipping method each need two rows per kind, one for
  // the entry and one for its Zoek control, or the second would stay usable when the right is
  // refused. Creditors have no row for either field.
  for (const Right r : {Right{"D", "?TabFinancieel", 160}, Right{"C", "?TabFinancieel", 180},
                        Right{"", "?TabPrijzen", 63}, Right{"", "?TabAfspraken", 65},
                        Right{"D", "?REL:ONLINE", 51},
                        Right{"D", "?REL:BETALINGSCONDITIE", 217}, Right{"D", "?REL:BETALINGSCONDITIEZoek", 217},
                        Right{"P", "?REL:BETALINGSCONDITIE", 217}, Right{"P", "?REL:BETALINGSCONDITIEZoek", 217},
                        Right{"D", "?REL:VERZENDWIJZE", 218}, Right{"D", "?REL:VERZENDWIJZEZoek", 218},
                        Right{"P", "?REL:VERZENDWIJZE", 218}, Right{"P", "?REL:VERZENDWIJZEZoek", 218}})
    f.rights.push_back({.kind = r.kind, .control = r.control, .right = r.right});
  // The layout is the kind the form was opened for: a prospect turned into a debtor or a
  // creditor keeps the prospect's form until it is opened again.
  f.kind_of = [s] { return s->kind; };
  // No list contains "P", so a prospect gets none of the controls named below. It loses the tabs
  // for extras, agreements, prices, delivery addresses and own codes, besides the mandate and
  // dunning fields on the finance tab.
  const std::vector<std::string> debtor{"D"}, creditor{"C"}, both{"D", "C"};
  for (const char* control : {"?REL:KLANTNUMMER", "?REL:INCASSOMANDAAT", "?REL:INCASSOMANDAATDATUM",
                              "?REL:INCASSOSOORT", "?REL:GEENAANMANING", "?REL:LEVERINGSSTOP",
                              // "Extra": documents and the portal
                              "?REL:KOPIEFACTUUR", "?REL:KOPIEPAKBON", "?REL:VERZAMELFACTUUR", "?REL:EMAILAANMANING",
                              "?REL:EMAILFACTUUR", "?REL:KOPIEFACTUURDIGITAAL", "?REL:EMAILOFFERTE",
                              "?REL:EMAILBEVESTIGING", "?REL:EMAILPAKBON", "?REL:GEENDEELLEVERING", "?REL:ONLINE",
                              "?TabAfleveradressen", "?TabEigenCodes"})
    f.for_kinds.push_back({.control = control, .shown = debtor});
  for (const char* control : {"?KlantnummerCrediteur", "?REL:REKENING",
                              // "Extra": purchasing
                              "?InkoopPerEmail", "?REL:LEVERTIJD", "?REL:ORDERKOSTEN", "?REL:ORDERKOSTENVERVALLEN",
                              "?REL:VERZENDKOSTEN", "?REL:VERZENDKOSTENVERVALLEN", "?TabPrijzen"})
    f.for_kinds.push_back({.control = control, .shown = creditor});
  // Tab and controls are narrowed separately. Both kinds open "Extra", but of the fields declared
  // above a debtor finds the documents and the portal there, and a creditor the purchasing fields.
  for (const char* control : {"?TabExtra", "?TabAfspraken"}) f.for_kinds.push_back({.control = control, .shown = both});

  // The key that the line under the relation number tells the user about.
  f.hot_keys.push_back({rt::ui::ctrl(rt::ui::letter('w')), [s] { regels::toggle_number(*s); }});
  // The flag flips even when show_margins is not set, so the choice is kept in the state. The test
  // is needed because the function may be empty, and an empty one must not be called.
  f.hot_keys.push_back({rt::ui::ctrl(rt::ui::letter('m')), [s] {
                          s->margins_shown = !s->margins_shown;
                          if (s->show_margins) s->show_margins(s->margins_shown);
                        }});
  f.hot_keys.push_back({{rt::ui::letter('p'), rt::ui::modifier::Ctrl | rt::ui::modifier::Shift},
                        [s] { regels::toggle_webshop_number(*s); }});

  f.delete_guard = [] { return regels::may_delete(); };
  // The starting values of a new relation. The kind comes from the state, so that the record gets
  // the kind its layout was built for. The first number is worked out from the number already in
  // the buffer and the number of positions set for the current administration.
  f.prime = [s] {
    REL.SOORT = s->kind;
    REL.LAND = ovlogic::own_country();
    REL.NUMMER = first_relation_number(static_cast<std::int32_t>(REL.NUMMER.value()),
                                       Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "PositiesRelatie"));
  };
  // The window does not exist yet while the declaration is built, so the pointer and the icon can
  // be set no earlier than here. The state does not own the window, and the pointer must not be
  // used once the form has closed.
  f.before_show = [s](rt::ui::Window& w) {
    s->window = &w;
    w.set_icon(icon_of(s->kind));
  };
  f.on_open = [s] {
    regels::open(*s);
    regels::show(*s);
  };
  f.on_accepted = [s](const rt::FieldBase& field) { regels::accepted(*s, field); };
  // The visiting and the postal address, both in the relation's country.
  rt::ui::add_address_block(f, ovlogic::address_block(REL.LAND, REL.POSTCODE, REL.PLAATS));
  rt::ui::add_address_block(f, ovlogic::address_block(REL.LAND, REL.POSTCODE2, REL.PLAATS2));
  f.control_states = [s] { return regels::control_states(*s); };
  f.field_rule = [s](const rt::FieldBase& field) { return regels::field_rule(*s, field); };
  // This callback returns nothing to the form, so a failed check warns the user and leaves the
  // input as typed. The results of field_rule and before_store do go back to the form.
  f.on_user_accepted = [](const rt::FieldBase& field) { ovlogic::tell_warning(ovlogic::check_relation_field(field)); };
  f.before_store = [s] { return regels::before_store(*s); };
  f.on_save = [s] { return regels::on_save(*s); };

  // front() always finds a letter, as the kind was narrowed to D, C or P above. Both additions
  // come last because they extend the declaration in place and expect its tabs to be there
  // already.
  const char kind_letter = kind.front();
  add_relatie_acties(f, kind_letter);
  add_relatie_lijsten(f, kind_letter);
  return f;
}

}  // namespace ovmaster

// Runs the form for the relation in the RELATIE buffer: takes the waiting request, settles the
// layout, builds and runs the form, and after a completed run looks after the document folder. For
// a view or a change the record must be in the buffer before the call, since its kind is read
// first.
void UpdateRelatie(std::string_view kind) {
  // A stored relation is laid out by its own kind; a new one by the caller's.
  const rt::ui::Call call = ovlogic::take_call(Ovmaster::settings());
  const rt::ui::Request request = call.request;
  const std::string stored = REL.SOORT.str();
  // Adding with an empty argument gives "D", and with "Crediteur" the first letter, "C". Changing
  // a stored prospect gives "P" even when the caller passes "D". A record without a kind falls
  // back to the caller's.
  const std::string layout = request == rt::ui::Request::Insert || stored.empty()
                                 ? (kind.empty() ? std::string("D") : std::string(1, kind.front()))
                                 : stored;
  // The change triggers read these while the form is open; closed, they say no form is.
  struct Handover {
    // A destructor, so that both flags are cleared on every way out, including the early return
    // and an exception. The object is declared before the form and its state and is therefore
    // destroyed after them; the folder work at the end still runs with the flags as the form left
    // them.
    ~Handover() {
      GLO::SAVEWEBRELATIE = 0;
      B2B::SAVERELATIE = 0;
    }
  } handover;
  const rt::ui::FormDecl form = ovmaster::relatie_form(call, layout);
  // Taken before the form runs, because another relation form opened from this one on the same
  // thread would replace the thread's last state. The renaming below needs the state of this form.
  const std::shared_ptr<ovmaster::RelatieFormState> state = ovmaster::relatie_form_state();
  ovlogic::run_form(form, call);
  // A form that was cancelled or otherwise not completed makes no folder and renames none.
  if (ovlogic::last_response() != rt::ui::Response::Completed) return;
  // A new relation's document folder is there from the start; a renumbered one's follows it.
  if (request == rt::ui::Request::Insert) Ovlogic::GETDOCUMENTPATH(static_cast<std::int32_t>(REL.NUMMER.value()), 1);
  // A completed view comes this far as well, but matches neither request and leaves the folder
  // alone.
  if (request == rt::ui::Request::Change) ovmaster::regels::rename_documents(*state);
}
