/*
 * Describes the frame window's menus, toolbar and status bar as data, and derives from that data
 * both what is drawn and what each control does. Small builder functions make Entry values, and
 * menu_bar() and tool_bar() assemble them once into two fixed trees. declare() turns a tree into
 * control specifications for frame_window_spec(), while collect() flattens the same trees into the
 * list behind frame_commands() and find_command(). At a click the caller finds the command by
 * control name, checks it with command_available() and takes its texts from command_arguments().
 * The name lists at the end are kept by hand and must follow the trees.
 */
#include "ovrim/frame_window.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovrim/commands.h"
#include "runtime/core/text.h"

namespace ovrim {

namespace {

using rt::ui::ControlSpec;

// The menu bar and toolbar as one tree of data, from which both the window's declaration and
// the table of commands are made, so that the two cannot drift apart.
struct Entry {
  // Only Item and Button become commands. Menu holds children, and Separator and Text are drawn
  // but cannot be carried out.
  enum class Type : unsigned char { Item, Separator, Menu, Button, Text };
  Type type = Type::Item;
  // The texts here are views that own nothing, and Command copies the views. They must point at
  // literals or constants that live as long as the program; a name put together at run time would
  // dangle.
  std::string_view name;
  std::string_view text;
  std::string_view help;  // menu items: the status bar's help text; buttons: the tooltip
  std::string_view icon;
  // Start is the default, so the builders start() and button() need not mention it. A new builder
  // for any other behaviour has to set it.
  CommandKind kind = CommandKind::Start;
  // Looked up in the procedure table exactly as written here, so it must be in upper case. Left
  // empty, the command needs no procedure and counts as available.
  std::string_view procedure;
  // Passed by position. An empty argument in the middle keeps its place and must not be dropped,
  // or the ones after it would shift.
  std::vector<CommandArgument> arguments;
  // Filled for menus only. Both declare() and collect() descend into it, so menus can be nested to
  // any depth.
  std::vector<Entry> children;
  // Has effect only through declare(), which hands it to the control. The matching kind is
  // CommandKind::Standard; the two are set together by standard() and tool_standard().
  rt::ui::StdAction standard = rt::ui::StdAction::None;
  // Concerns the first appearance only. A control that starts out of sight is still declared and
  // still has its command, so it can be found by name.
  bool hidden = false;
  bool disabled = false;
};

using Args = std::vector<CommandArgument>;
// A text argument that is passed but blank. It is not the same as no argument: {k[0], empty,
// empty} hands over three texts, of which the last two are blank, while a missing list hands over
// none.
const CommandArgument empty{};

// The usual menu item: a click starts the named procedure with these arguments. The list is taken
// by value and moved into the entry.
Entry start(std::string_view name, std::string_view text, std::string_view procedure, Args args = {}) {
  return Entry{.name = name, .text = text, .procedure = procedure, .arguments = std::move(args)};
}

// For items that are more than a plain start, such as the calculator or the switch of
// administration. It takes no arguments, so a command made here passes none.
Entry action(std::string_view name, std::string_view text, CommandKind kind,
             std::string_view procedure = {}) {
  return Entry{.name = name, .text = text, .kind = kind, .procedure = procedure};
}

// A standard action of the desktop, which the front end carries out itself.
Entry standard(std::string_view name, std::string_view text, rt::ui::StdAction a) {
  return Entry{.name = name, .text = text, .kind = CommandKind::Standard, .standard = a};
}

// This and the next two take an entry by value and give it back changed, so they can be wrapped
// around any builder and around each other, as in hidden(with_help(action(...))).
Entry with_help(Entry e, std::string_view help) {
  e.help = help;
  return e;
}

// Meant for entries that must exist from the start without being seen, since the window's
// declaration is made once from this tree.
Entry hidden(Entry e) {
  e.hidden = true;
  return e;
}

// Sets the state at opening only; the tree is constant, so a later change has to be made on the
// control itself.
Entry disabled(Entry e) {
  e.disabled = true;
  return e;
}

// Has no name, so it cannot be looked up or addressed afterwards. One that should vanish together
// with its neighbour must be wrapped in hidden() here.
Entry separator() { return Entry{.type = Entry::Type::Separator}; }

// The name matters although a menu has no command: administration_menus() refers to whole menus by
// it.
Entry menu(std::string_view name, std::string_view text, std::vector<Entry> children) {
  return Entry{.type = Entry::Type::Menu, .name = name, .text = text, .children = std::move(children)};
}

// A button shows an icon and no text, so the tip is stored in help, where declare() picks it up as
// the tooltip.
Entry button(std::string_view name, std::string_view tip, std::string_view icon, std::string_view procedure,
             Args args = {}) {
  return Entry{.type = Entry::Type::Button,
               .name = name,
               .help = tip,
               .icon = icon,
               .procedure = procedure,
               .arguments = std::move(args)};
}

// The toolbar's counterpart of action(): the kind is chosen by the caller, and the procedure may
// stay empty, as for the navigation buttons.
Entry button_action(std::string_view name, std::string_view tip, std::string_view icon, CommandKind kind,
                    std::string_view procedure = {}) {
  return Entry{.type = Entry::Type::Button,
               .name = name,
               .help = tip,
               .icon = icon,
               .kind = kind,
               .procedure = procedure};
}

// The kind and the action are set together. With the kind alone the button would be listed as a
// standard command, yet declare() would give its control no action to perform.
Entry tool_standard(std::string_view name, std::string_view tip, std::string_view icon, rt::ui::StdAction a) {
  Entry e = button_action(name, tip, icon, CommandKind::Standard);
  e.standard = a;
  return e;
}

// Debiteuren and Crediteuren share their items; the kind letter tells them apart.
std::vector<Entry> relation_menu(char kind) {
  // Any letter other than D gives the creditor menu; the two calls in menu_bar() pass D and C.
  const bool debtors = kind == 'D';
  // A list of one text, so D becomes the single argument D. Items that need more arguments build
  // on k[0] and add blanks after it.
  const Args k{{std::string(1, kind)}};
  // Chooses between the two control names of an item. They have to differ, because find_command()
  // returns the first match: with a shared name, the creditor item would start the debtor version.
  auto name = [debtors](std::string_view debtor, std::string_view creditor) {
    return debtors ? debtor : creditor;
  };
  std::vector<Entry> items = {
      start(name("?DEBITEURENSTAMGEGEVENS", "?CREDITEURENSTAMGEGEVENS"), "Stamgegevens", "BROWSERELATIE", k),
      separator(),
      start(name("?DEBITEURENKAARTSCHERM", "?CREDITEURENKAARTSCHERM"), "Kaart op scherm",
            "BROWSESUBGROOTBOEKKAART", k),
      start(name("?DEBITEURENKAARTENAFDRUKKEN", "?CREDITEURENKAARTENAFDRUKKEN"), "Kaarten afdrukken",
            "PRESETSUBGROOTBOEKKAART", {k[0], empty}),
      separator(),
      start(name("?DEBITEURENOPENSTAANDEPOSTEN", "?CREDITEURENOPENSTAANDEPOSTEN"), "Openstaande posten",
            "BROWSEOPENPOSTEN", {k[0], empty, empty}),
      start(name("?DEBITEURENOUDERDOMSANALYSE", "?CREDITEURENOUDERDOMSANALYSE"), "Ouderdomsanalyse",
            "PRESETOUDERDOMSANALYSE", k),
      start(name("?DEBITEURENBETALINGSGEDRAG", "?CREDITEURENBETALINGSGEDRAG"), "Betalingsgedrag",
            "PRESETBETALINGSGEDRAG", k),
      start(name("?DEBITEURENSALDILIJST", "?CREDITEURENSALDILIJST"), "Saldilijst", "PRESETSALDILIJST", k),
  };
  // Debtors alone get four further items. The creditor menu therefore has seven commands and the
  // debtor menu eleven.
  if (debtors) {
    items.push_back(separator());
    items.push_back(start("?DEBITEURENREKENINGOVERZICHT", "Rekeningoverzicht", "PRESETREKENINGOVERZICHT"));
    items.push_back(
        start("?DEBITEURENREKENINGOVERZICHTEN", "Rekeningoverzichten (bulk)", "PROCESSREKENINGOVERZICHTEN"));
    items.push_back(start("?DEBITEURENAANMANINGEN", "Aanmaningen", "PROCESSAANMANINGEN"));
    items.push_back(separator());
    // Passes one blank text, where the three items added before it pass no argument at all.
    items.push_back(start("?DEBITEUR:TIKKIE", "Tikkie betaalverzoeken", "BROWSETIKKIE", {empty}));
  }
  return items;
}

// Built at the first call and kept until the program ends. The initialisation of a local static
// runs once even when threads race for it, and nobody changes the tree afterwards, so references
// into it stay valid.
const std::vector<Entry>& menu_bar() {
  static const std::vector<Entry> bar = [] {
    std::vector<Entry> b;

    // Bestand, Venster and Help are the three menus that administration_menus() leaves out. The
    // import items share two procedures: IMPORTERENBESTAND takes a single letter for the kind of
    // data, IMPORTERENBESTAND2 a longer code such as WEB or IBAN. BROWSEBASIS also appears twice,
    // once as a plain start and once under SelectAdministration, so the kind and not the procedure
    // decides how the click is handled.
    b.push_back(menu(
        "?FILEMENU", "Bestand",
        {
            action("?BESTANDREKENMACHINE", "Rekenmachine", CommandKind::Calculator),
            action("?PRINTSETUP", "Printerinstelling", CommandKind::PrinterSetup),
            start("?BESTANDVOORKEUREN", "Voorkeuren", "UPDATEVOORKEURENGEBRUIKER"),
            action("?BESTANDWIJZIGENWACHTWOORD", "Wijzigen wachtwoord", CommandKind::ChangePassword,
                   "UPDATEWACHTWOORD"),
            separator(),
            menu(
                "?BESTANDIMPORTERENEXPORTEREN", "Importeren / Exporteren",
                {
                    menu("?BESTANDEXPORTEREN", "Exporteren",
                         {
                             start("?BESTANDEXPORTERENJOURNAALPOSTEN", "Journaalposten",
                                   "PRESETEXPORTERENJOURNAALPOSTEN"),
                             action("?BESTANDEXPORTERENBANKNUMMERS", "Banknummers t.b.v. IBAN conversie",
                                    CommandKind::Confirm, "PROCESSBANKNUMMERS"),
                         }),
                    menu(
                        "?BESTANDIMPORTEREN", "Importeren",
                        {
                            start("?BESTANDIMPORTERENJOURNAALPOSTEN", "Journaalposten",
                                  "PRESETIMPORTERENJOURNAALPOSTEN"),
                            start("?BESTANDIMPORTERENBALANS", "Openingsbalans", "IMPORTERENBESTAND", {{"B"}}),
                            separator(),
                            start("?BESTANDIMPORTERENREKENINGSCHEMA", "Rekeningschema", "IMPORTERENBESTAND",
                                  {{"R"}}),
                            start("?BESTANDIMPORTERENGROEPEN", "Groepen", "IMPORTERENBESTAND", {{"G"}}),
                            start("?BESTANDIMPORTERENARTIKELEN", "Artikelen (in- en verkoopprijzen)",
                                  "IMPORTERENBESTAND", {{"A"}}),
                            start("?BESTANDIMPORTERENARTIKELENTALEN", "Artikelen (andere talen)",
                                  "IMPORTERENBESTAND2", {{"TLA"}}),
                            start("?BESTANDIMPORTERENARTIKELENWEB", "(web) artikelen aan/uit",
                                  "IMPORTERENBESTAND2", {{"WEB"}}),
                            start("?BESTANDIMPORTERENARTIKELENPXO", "(online) artikelen aan/uit",
                                  "IMPORTERENBESTAND2", {{"PXO"}}),
                            start("?BESTANDIMPORTERENMAGAZIJNLOCATIES", "Magazijnlocaties",
                                  "IMPORTERENBESTAND2", {{"LOCATIE"}}),
                            start("?BESTANDIMPORTERENPRIJSAFSPRAKEN", "Prijsafspraken", "IMPORTERENBESTAND",
                                  {{"X"}}),
                            start("?BESTANDIMPORTERENPRIJSLIJSTLEVERANCIER", "Prijslijst (leverancier)",
                                  "IMPORTERENBESTAND", {{"L"}}),
                            start("?BESTANDIMPORTERENDEBITEUREN", "Debiteuren", "IMPORTERENBESTAND", {{"D"}}),
                            start("?BESTANDIMPORTERENCREDITEUREN", "Crediteuren", "IMPORTERENBESTAND",
                                  {{"C"}}),
                            start("?BESTANDIMPORTERENPROSPECTS", "Prospects", "IMPORTERENBESTAND", {{"P"}}),
                            start("?BESTANDIMPORTERENIBAN", "IBAN", "IMPORTERENBESTAND2", {{"IBAN"}}),
                            separator(),
                            start("?BESTANDIMPORTVERKOOPPRIJZEN", "Verkoopprijzen", "IMPORTERENBESTAND2",
                                  {{"PRV"}}),
                            start("?BESTANDIMPORTINKOOPPRIJZEN", "Inkoopprijzen", "IMPORTERENBESTAND2",
                                  {{"PRI"}}),
                            start("?BESTANDIMPORTARTIKELCODEKLANT", "Artikelcodes klant",
                                  "IMPORTERENBESTAND2", {{"RLA"}}),
                            separator(),
                            start("?BESTANDIMPORTERENAFBEELDINGDATASHEET", "Afbeeldingen en/of datasheets",
                                  "PRESETAFBEELDINGENKOPPELEN"),
                        }),
                }),
            start("?BESTANDWEBCONNECTOR", "WebConnector", "WEBCONNECTOR"),
            start("?BESTANDWOOCOMMERCE", "WooCommerce", "WOOCOMMERCE"),
            start("?BESTANDB2BCONNECTOR", "Onlinebestelsysteem", "B2BCONNECTOR"),
            separator(),
            action("?BESTANDADMINISTRATIESELECTEER", "Selecteer een administratie",
                   CommandKind::SelectAdministration, "BROWSEBASIS"),
            start("?BESTANDADMINISTRATIE", "Basisgegevens administraties", "BROWSEBASIS"),
            action("?BESTANDADMINISTRATIEWIZARD", "Nieuwe administratie aanmaken",
                   CommandKind::CreateAdministration, "WIZARDBASIS"),
            separator(),
            with_help(action("?EXIT", "Sluiten", CommandKind::Exit), "Deze applicatie afsluiten"),
        }));

    // Several items differ only in their argument: PRESETREPORTBALANS gets K, B or V, and
    // PRESETICV a blank for acquisitions and L for supplies. The double ampersand in a menu text
    // stands for one visible ampersand, since a single one would mark the shortcut letter.
    b.push_back(menu(
        "?GROOTBOEK", "Grootboek",
        {
            start("?GROOTBOEKJOURNAALPOSTEN", "Journaalposten", "BROWSEDAGBOEKJOURNAAL"),
            start("?GROOTBOEKNOGTEBOEKEN", "Nog te boeken", "BROWSETEBOEKEN", {{"X"}}),
            separator(),
            start("?GROOTBOEKKAARTSCHERM", "Kaart op scherm", "BROWSEGROOTBOEKKAARTMULTI"),
            start("?GROOTBOEKKAARTENAFDRUKKEN", "Kaarten afdrukken", "PRESETGROOTBOEKKAART",
                  {empty, empty, empty}),
            start("?GROOTBOEKPERIODEOVERZICHT", "Periode overzicht", "PRESETPERIODEOVERZICHT"),
            menu("?GROOTBOEKRECAPITULATIE", "Recapitulatie",
                 {
                     start("?GROOTBOEKRECAPITULATIEGROOTBOEK", "Grootboek", "PRESETRECAPITULATIEGROOTBOEK"),
                     start("?GROOTBOEKRECAPITULATIEDAGBOEK", "Dagboek", "PRESETRECAPITULATIEDAGBOEK"),
                     start("?GROOTBOEKRECAPITULATIEKOSTENPLAATS", "Kostenplaatsen",
                           "PRESETRECAPITULATIEGROOTBOEKKOSTENPLAATS"),
                     separator(),
                     start("?GROOTBOEKRECAPITULATIEAUDITFILE", "XML auditbestand", "PRESETAUDIT"),
                 }),
            separator(),
            start("?GROOTBOEKKOSTENPLAATSENSCHERM", "Kostenplaatsen op scherm", "BROWSEGROOTBOEKKOSTENPLAATS",
                  {empty}),
            start("?GROOTBOEKKOSTENPLAATSENAFDRUKKEN", "Kostenplaatsen afdrukken",
                  "PRESETGROOTBOEKKOSTENPLAATS", {empty, empty}),
            separator(),
            start("?GROOTBOEKBTWAANGIFTE", "BTW aangifte", "PRESETBTWAANGIFTE"),
            start("?GROOTBOEKICV", "Intracommunautaire verwerving (ICV)", "PRESETICV", {empty}),
            start("?GROOTBOEKICP", "Intracommunautaire leveringen en diensten (ICP)", "PRESETICV", {{"L"}}),
            separator(),
            start("?GROOTBOEKKOLOMMENBALANS", "Kolommenbalans", "PRESETREPORTBALANS", {{"K"}}),
            start("?GROOTBOEKBALANS", "Balans", "PRESETREPORTBALANS", {{"B"}}),
            start("?GROOTBOEKVERLIESWINSTREKENING", "Verlies- && winstrekening", "PRESETREPORTBALANS",
                  {{"V"}}),
            menu("?GROOTBOEKJAARREKENING", "Jaarrekening",
                 {
                     start("?GROOTBOEKJAARREKENINGBALANS", "Balans", "PRESETJAARREKENING", {{"B"}}),
                     start("?GROOTBOEKJAARREKENINGRESULTAAT", "Resultaat", "PRESETJAARREKENING", {{"V"}}),
                 }),
            separator(),
            start("?GROOTBOEKJAAROVERGANG", "Jaarovergang", "PRESETJAAROVERGANG"),
            separator(),
        }));

    // Both calls run the same builder, so a change in relation_menu() reaches both menus unless it
    // sits in the debtors-only part.
    b.push_back(menu("?DEBITEUREN", "Debiteuren", relation_menu('D')));
    b.push_back(menu("?CREDITEUREN", "Crediteuren", relation_menu('C')));

    b.push_back(menu("?CRM", "CRM",
                     {
                         start("?CRMBASIS", "Basis", "MAINCRM"),
                         separator(),
                         start("?CRMMULTISELECTIE", "Multi selectie", "BROWSERELATIEPERSOON"),
                         separator(),
                         start("?CRMTRAJECTEN", "Trajecten", "BROWSETRAJECT"),
                         separator(),
                         menu("?CRMOVERZICHTEN", "Overzichten",
                              {
                                  start("?CRMOVERZICHTACTIVITEITEN", "Activiteiten", "PRESETACTIVITEITEN"),
                                  start("?CRMOVERZICHTTRAJECTEN", "Trajecten", "PRESETTRAJECT"),
                              }),
                     }));

    // The argument's position carries meaning here. The conditional price list is BROWSEPRIJSLIJST
    // with D as its second text, the plain one passes three blanks. In the same way
    // BROWSEVERKOOPORDER gets O for quotations and a blank for orders, and BROWSEVERKOOPFACTUUR
    // starts with 0 for invoices and 4 for periodic ones.
    b.push_back(menu(
        "?VERKOOP", "Verkoop",
        {
            start("?VERKOOPPRIJSLIJST", "Prijslijst", "BROWSEPRIJSLIJST", {empty, empty, empty}),
            start("?VERKOOPCONDITIONELEPRIJSLIJST", "Conditionele prijslijst", "BROWSEPRIJSLIJST",
                  {empty, {"D"}, empty}),
            start("?VERKOOPPRIJSWIJZIGINGEN", "Prijswijzigingen (bulk)", "PRESETPRIJSVERKOOPBULK", {empty, {"0"}}),
            separator(),
            start("?VERKOOP:AFROEPCONTACTEN", "Afroepcontracten", "BROWSEVERKOOPAFROEPCONTRACT"),
            separator(),
            start("?VERKOOPOFFERTES", "Offertes", "BROWSEVERKOOPORDER", {{"O"}}),
            start("?VERKOOPORDERS", "Orders", "BROWSEVERKOOPORDER", {empty}),
            start("?VERKOOPORDERSARTIKEL", "Orders per artikel", "BROWSEVERKOOPORDERARTIKELEN", {empty}),
            start("?VERKOOPPAKBONNEN", "Pakbonnen", "BROWSEVERKOOPPAKBON"),
            separator(),
            start("?VERKOOPFACTUREN", "Facturen", "BROWSEVERKOOPFACTUUR", {{"0"}, empty}),
            start("?VERKOOPPERIODIEKEFACTUREN", "Periodieke facturen", "BROWSEVERKOOPFACTUUR",
                  {{"4"}, empty}),
            separator(),
            menu(
                "?VERKOOPOVERZICHTEN", "Overzichten",
                {
                    start("?VERKOOPOVERZICHTENFACTURENBOEK", "Facturenboek", "PRESETVERKOOPFACTUREN"),
                    start("?VERKOOPOVERZICHTENICP", "Intracommunautaire prestaties (ICP)", "PRESETICL"),
                    start("?VERKOOPOVERZICHTENICL", "Intracommunautaire leveringen (ICL)",
                          "PRESETINTRASTATICL"),
                    separator(),
                    start("?VERKOOPOVERZICHTENOMZETKLANTEN", "Omzet klanten", "PRESETOMZETDEBITEUREN"),
                    start("?VERKOOPOVERZICHTENOMZETVERLOOPKLANTEN", "Omzetverloop klanten",
                          "WINDOWOMZETVERLOOPDEBITEUREN", {{"D"}}),
                    start("?VERKOOPOVERZICHTENOMZETARTIKELEN", "Omzet artikelen", "PRESETOMZETARTIKELEN"),
                    start("?VERKOOPOVERZICHTENOMZETLANDEN", "Omzet landen", "PRESETOMZETLAND"),
                    start("?VERKOOPOVERZICHTENOMZETRAYON", "Omzet rayon of verkoper", "PRESETOMZETRAYON"),
                    start("?VERKOOPOVERZICHTENOMZETVERLOOPARTIKELEN", "Omzetverloop artikelen",
                          "PRESETOMZETARTIKELVERLOOP"),
                    start("?VERKOOPOVERZICHTENOMZETARTIKELKLANT", "Omzetverloop artikelen per klant",
                          "PRESETOMZETARTIKELDEBITEURVERLOOP"),
                    start("?VERKOOPOVERZICHTENOMZETMULTI", "Omzet multi selectie", "PRESETOMZETMULTI"),
                    separator(),
                    menu("?VERKOOPOVERZICHTENDOELEN", "Verkoopdoelen",
                         {
                             start("?VERKOOPOVERZICHTENDOELENKLANT", "Klant", "WINDOWVERKOOPDOELEN",
                                   {{"REL"}}),
                             start("?VERKOOPOVERZICHTENDOELENRAYON", "Rayon / verkoper",
                                   "WINDOWVERKOOPDOELEN", {{"RAY"}}),
                             start("?VERKOOPOVERZICHTENDOELENLAND", "Land", "WINDOWVERKOOPDOELEN", {{"LND"}}),
                             separator(),
                             start("?VERKOOPOVERZICHTENDOELENKLANTEN", "Klant (lijst)",
                                   "PRESETVERKOOPDOELKLANT"),
                         }),
                    separator(),
                    start("?VERKOOPOVERZICHTENGRAFIEKEN", "Grafieken", "WINDOWGRAFIEKOMZET",
                          {empty, empty, empty}),
                    separator(),
                    start("?VERKOOPOVERZICHTENTOEGEVOEGDEWAARDE", "Toegevoegde waarde",
                          "PRESETTOEGEVOEGDEWAARDE"),
                    separator(),
                    start("?VERKOOPOVERZICHTENORDERINTAKE", "Intake verkooporders",
                          "PRESETVERKOOPORDERINTAKE"),
                }),
        }));

    // Two procedures are shared with other menus. PRESETICV with a blank is also in Grootboek
    // under another control name, and WINDOWOMZETVERLOOPDEBITEUREN gets C here, where Verkoop
    // passes D.
    b.push_back(
        menu("?INKOOP", "Inkoop",
             {
                 start("?INKOOPORDERS", "Orders", "BROWSEINKOOPORDER", {empty}),
                 start("?INKOOPORDERSARTIKEL", "Orders per artikel", "BROWSEINKOOPORDERARTIKELEN", {empty}),
                 separator(),
                 start("?INKOOPBESTELADVIES", "Besteladvies", "PRESETBESTELADVIES"),
                 separator(),
                 menu("?INKOOPOVERZICHTEN", "Overzichten",
                      {
                          start("?INKOOPOVERZICHTENICV", "Intracommunautaire verwerving (ICV)", "PRESETICV",
                                {empty}),
                          separator(),
                          start("?INKOOPOVERZICHTENINKOPENLEVERANCIER", "Inkopen per leverancier",
                                "PRESETINKOOPARTIKELEN"),
                          start("?INKOOPOVERZICHTENINKOPENVERLOOP", "Bestelverloop leveranciers",
                                "WINDOWOMZETVERLOOPDEBITEUREN", {{"C"}}),
                          start("?INKOOPOVERZICHTENINKOPENARTIKELEN", "Inkopen per artikel",
                                "PRESETINKOOPORDERPLACEMENT"),
                          start("?INKOOPOVERZICHTENTEONTVANGENFACTUREN", "Nog te ontvangen facturen",
                                "PRESETTEONTVANGENFACTUREN"),
                      }),
             }));

    // Both stock lists start PRESETVOORRAAD with three arguments. The current one leaves all three
    // blank; the historical one marks the second as the booking date, which command_arguments()
    // fills in at the click, so a booking date changed during the session is followed.
    b.push_back(menu(
        "?VOORRAAD", "Voorraad",
        {
            start("?VOORRAADTECHNISCH", "Technische voorraad", "BROWSEVOORRAAD"),
            start("?VOORRAADECONOMISCH", "Economische voorraad", "BROWSEVOORRAADECONOMISCH"),
            separator(),
            start("?VOORRAADBESCHIKBAREVOORRAADTOEWIJZEN", "Beschikbare voorraad toewijzen",
                  "PRESETTOEWIJZENVOORRAAD"),
            separator(),
            start("?VOORRAADMUTERENMAGAZIJNPRIJZEN", "Muteren magazijnprijzen", "PRESETMAGAZIJNPRIJZEN",
                  {empty, empty}),
            separator(),
            menu("?VOORRAADOVERZICHTEN", "Overzichten",
                 {
                     start("?VOORRAADOVERZICHTENACTUEEL", "Actuele voorraadlijst", "PRESETVOORRAAD",
                           {empty, empty, empty}),
                     start("?VOORRAADOVERZICHTENHISTORISCH", "Historische voorraadlijst", "PRESETVOORRAAD",
                           {empty, CommandArgument{.booking_date = true}, empty}),
                     start("?VOORRAADOVERZICHTENECONOMISCH", "Economische voorraadlijst",
                           "PRESETVOORRAADECONOMISCH", {empty}),
                     separator(),
                     start("?VOORRAADOVERZICHTENMINMAX", "Minimum-/maximumvoorraad", "PRESETMINMAX"),
                     start("?VOORRAADOVERZICHTENINCOURANT", "Incourante voorraad", "PRESETVOORRAADINCOURANT"),
                     start("?VOORRAADOVERZICHTENOMZETSNELHEID", "Omzetsnelheid voorraad per artikel",
                           "PRESETOMZETSNELHEID"),
                     start("?VOORRAADOVERZICHTENARTIKELTOTAAL", "Artikeltotaaloverzicht",
                           "PRESETARTIKELTOTAALOVERZICHT"),
                     separator(),
                     start("?VOORRAADOVERZICHTENCONTROLEVVP", "Controle magazijnprijzen (v.v.p.)",
                           "PRESETCONTROLEMAGAZIJNPRIJS"),
                     start("?VOORRAADOVERZICHTENMATERIAALVERBRUIK", "Materiaalverbruik",
                           "PRESETMATERIAALVERBRUIK"),
                     start("?VOORRAADOVERZICHTENTELLIJST", "Tellijst", "PRESETTELLIJST"),
                 }),
        }));

    // A plain item placed directly on the bar, without a menu under it. It therefore has a command
    // of its own, which the menus around it do not, and it is still named in
    // administration_menus().
    b.push_back(start("?PROJECTENDOSSIER", "Dossier", "BROWSEPROJECT", {{"D"}}));

    // RMA's and repair orders are one list, BROWSEREPARATIE, opened with R or with O. The
    // toolbar's ?BUTTON:WERKPLAATS opens it with O as well, so a change to that argument belongs
    // in both places.
    b.push_back(menu("?WERKPLAATS", "Werkplaats",
                     {
                         start("?WERKPLAATSRMA", "RMA's", "BROWSEREPARATIE", {{"R"}}),
                         start("?WERKPLAATSOPDRACHTEN", "Reparatie opdrachten", "BROWSEREPARATIE", {{"O"}}),
                         separator(),
                         start("?WERKPLAATSSERIENUMMERS", "Serienummers", "BROWSESERIENUMMER"),
                     }));

    // The separator is out of sight together with the item below it; otherwise the menu would end
    // in a loose line. Whoever shows the item should show its separator too, but that one has no
    // name to address it by.
    b.push_back(
        menu("?OVMINERAL", "Ovmineral",
             {
                 start("?OVMINERAL:VOERJAAROVERZICHT", "Voerjaaroverzicht", "PRESETVOERJAAROVERZICHT"),
                 start("?OVMINERAL:AANGIFTE", "Aangifte", "PRESETVOORJAAROVERZICHTAANGIFTE"),
                 hidden(separator()),
                 hidden(start("?OVMINERAL:KRINGLOOPWIJZER", "Kringloopwijzer", "KRINGLOOPWIJZER")),
             }));

    // BROWSERELATIE and BROWSEGROEP each serve several items and get the kind as a letter: D, C or
    // P, and for groups also A. The same relation lists are reached from the toolbar, and those of
    // debtors and creditors from their own menus too, each time under a different control name.
    b.push_back(
        menu("?STAM", "Stamgegevens",
             {
                 menu("?STAMGROEPEN", "Groepen",
                      {
                          start("?STAMGROEPENDEBITEUREN", "Debiteuren", "BROWSEGROEP", {{"D"}}),
                          start("?STAMGROEPENCREDITEUREN", "Crediteuren", "BROWSEGROEP", {{"C"}}),
                          start("?STAMGROEPENPROSPECTS", "Prospects", "BROWSEGROEP", {{"P"}}),
                          separator(),
                          start("?STAMGROEPENARTIKELEN", "Artikelen", "BROWSEGROEP", {{"A"}}),
                      }),
                 separator(),
                 start("?STAMDEBITEUREN", "Debiteuren", "BROWSERELATIE", {{"D"}}),
                 start("?STAMCREDITEUREN", "Crediteuren", "BROWSERELATIE", {{"C"}}),
                 start("?STAMPROSPECTS", "Prospects", "BROWSERELATIE", {{"P"}}),
                 start("?STAMCONTACTPERSONEN", "Contactpersonen", "BROWSEPERSOON"),
                 separator(),
                 start("?STAMARTIKELEN", "Artikelen", "BROWSEARTIKEL"),
                 start("?STAMMERKEN", "Merken", "BROWSEMERK"),
                 separator(),
                 start("?STAMRUBRIEKEN", "Rubrieken", "BROWSERUBRIEK"),
                 start("?STAMREKENINGSCHEMA", "Rekeningschema", "BROWSESCHEMA"),
                 start("?STAMDAGBOEKEN", "Dagboeken", "BROWSEDAGBOEK"),
                 start("?STAMKOSTENPLAATSEN", "Kostenplaatsen", "BROWSEKOSTENPLAATS"),
                 separator(),
                 start("?STAMBTW", "BTW-codes", "BROWSEBTW", {empty}),
                 start("?STAMVALUTA", "Valutasoorten", "BROWSEVALUTA"),
                 start("?STAMLANDEN", "Landen", "BROWSELAND"),
                 start("?STAMTALEN", "Talen", "BROWSETAAL"),
                 start("?STAMBRANCHES", "Branches", "BROWSEBRANCHE"),
                 start("?STAMINTERESSES", "Interesses", "BROWSEINTERESSE"),
                 start("?STAMFUNCTIES", "Functies", "BROWSEFUNCTIE"),
                 start("?STAMACTIVITEITEN", "Activiteiten", "BROWSEACTIVITEITSOORT"),
                 start("?STAMREPARATIESTATUS", "Status reparatieopdrachten", "BROWSEREPARATIESTATUS"),
                 start("?STAMRAYON", "Rayon / verkoper", "BROWSERAYON"),
                 start("?STAMBETALINGSCONDITIES", "Betalingscondities", "BROWSEBETALINGSCONDITIE", {empty}),
                 start("?STAMVERZENDWIJZEN", "Verzendwijzen", "BROWSEVERZENDWIJZE"),
                 start("?STAMADR", "ADR-codes", "BROWSEADRCODE"),
                 start("?STAMMAGAZIJNEN", "Magazijnen", "BROWSEMAGAZIJN"),
                 start("?STAMDIERSOORTEN", "Diersoorten", "BROWSESTALDIER"),
                 start("?STAMVOERSOORTEN", "Voersoorten", "BROWSEVOERSOORT"),
             }));

    // UPDATEVOORKEURENAPPLICATIE and UPDATEVOORKEURENADMINISTRATIE are procedures apart from the
    // UPDATEVOORKEURENGEBRUIKER of the Bestand menu, so the three preference screens need three
    // entries in the procedure table.
    b.push_back(menu("?BEHEER", "Beheer",
                     {
                         start("?BEHEERGEBRUIKERS", "Gebruikers", "BROWSEUSERS"),
                         start("?BEHEERLAYOUTS", "Variabele lay-outs", "BROWSELAYOUT", {empty}),
                         separator(),
                         start("?BEHEERVOORKEUREN", "Voorkeuren", "UPDATEVOORKEURENAPPLICATIE"),
                         start("?BEHEERADMINISTRATIE", "Administratie", "UPDATEVOORKEURENADMINISTRATIE"),
                         separator(),
                         start("?BEHEERBESTANDSINFORMATIE", "Bestandsinformatie", "BESTANDENINFO"),
                         start("?BEHEERLOGBOEKEMAILBERICHTEN", "Logboek e-mailberichten", "BROWSELOGMAIL"),
                     }));

    // These name no procedure, so command_available() accepts them whatever the table holds. The
    // action is tied to the control in declare().
    b.push_back(menu(
        "?WINDOWMENU", "Venster",
        {
            with_help(standard("?TILE", "Naast elkaar", rt::ui::StdAction::Tile), "Toon alle open vensters"),
            with_help(standard("?CASCADE", "Trapsgewijs", rt::ui::StdAction::Cascade),
                      "Stapel alle open vensters"),
            with_help(standard("?ARRANGE", "Rangschik miniaturen", rt::ui::StdAction::Arrange),
                      "Rangschik alle venster miniaturen"),
        }));

    // Only Info is visible at the start, because the separator above it is out of sight along with
    // the three items before it.
    b.push_back(
        menu("?HELPMENU", "Help",
             {
                 hidden(with_help(action("?HELPINDEX", "Inhoud", CommandKind::Standard),
                                  "Bekijk de inhoud van het help bestand")),
                 hidden(with_help(action("?HELPSEARCH", "Zoek Help over...", CommandKind::Standard),
                                  "Help zoeken over een onderwerp")),
                 hidden(with_help(action("?HELPONHELP", "Hoe Help te gebruiken", CommandKind::Standard),
                                  "Hoe Windows Help te gebruiken")),
                 hidden(separator()),
                 start("?HELPINFO", "Info", "APPINFO"),
             }));
    return b;
  }();
  return bar;
}

// The order here is the order on the bar. Names are repeated in navigation_buttons() and
// administration_buttons(), so a button renamed here must be renamed there as well. Many buttons
// repeat a menu command with the same procedure and arguments but need a control name of their
// own. An argument made on the spot, such as the number of CON::GLS, is safe to pass because
// CommandArgument owns its text, unlike the names and tips.
const std::vector<Entry>& tool_bar() {
  static const std::vector<Entry> bar = {
      tool_standard("?CUT", "Verplaats selectie naar het klembord", "Icons\\cut.ico", rt::ui::StdAction::Cut),
      tool_standard("?COPY", "Kopiëer selectie naar het klembord", "Icons\\copy.ico",
                    rt::ui::StdAction::Copy),
      tool_standard("?PASTE", "Plak inhoud vanuit klembord", "Icons\\paste.ico", rt::ui::StdAction::Paste),
      // Switched on while the window the user works in can take them.
      disabled(button_action("?BUTTON:EERSTE", "Naar het begin", "Icons\\resultset_first.ico",
                             CommandKind::Navigate)),
      disabled(button_action("?BUTTON:PAGINAOMHOOG", "Een pagina terug", "Icons\\control_rewind_blue.ico",
                             CommandKind::Navigate)),
      disabled(button_action("?BUTTON:VORIGE", "Vorige", "Icons\\resultset_previous.ico",
                             CommandKind::Navigate)),
      disabled(button_action("?BUTTON:VOLGENDE", "Volgende", "Icons\\resultset_next.ico",
                             CommandKind::Navigate)),
      disabled(button_action("?BUTTON:PAGINAOMLAAG", "Een pagina verder", "Icons\\control_fastforward_blue.ico",
                             CommandKind::Navigate)),
      disabled(button_action("?BUTTON:LAATSTE", "Naar het einde", "Icons\\resultset_last.ico",
                             CommandKind::Navigate)),
      Entry{.type = Entry::Type::Text, .name = "?LOC:ADMINISTRATIE"},
      button_action("?BUTTON:BASIS", "Selecteer een administratie", "Icons\\folder_database.ico",
                    CommandKind::SelectAdministration, "BROWSEBASIS"),
      button("?BUTTON:JOURNAALPOSTEN", "Journaalposten", "Icons\\balance.ico", "BROWSEDAGBOEKJOURNAAL"),
      button("?BUTTON:DASHBOARD", "Dashboard", "Icons\\dashboard.ico", "WINDOWDASHBOARD"),
      button("?BUTTON:VERKOOPFACTUREN", "Facturen", "Icons\\document_index.ico", "BROWSEVERKOOPFACTUUR",
             {{"0"}, empty}),
      button("?BUTTON:VERKOOPORDERS", "Verkooporders", "Icons\\door_out.ico", "BROWSEVERKOOPORDER", {empty}),
      button("?BUTTON:INKOOPORDERS", "Inkooporders", "Icons\\door_in.ico", "BROWSEINKOOPORDER", {empty}),
      button("?BUTTON:CRM", "Basisscherm CRM", "Icons\\calendar.ico", "MAINCRM"),
      button("?BUTTON:WERKPLAATS", "Reparatieopdrachten", "Icons\\hammer_screwdriver.ico", "BROWSEREPARATIE",
             {{"O"}}),
      disabled(button("?BUTTON:LOGISTIEK", "Pakketdienst", "Icons\\lorry.ico", "BROWSEZENDING",
                      {{std::to_string(CON::GLS)}})),
      button("?BUTTON:DEBITEUREN", "Debiteuren", "Icons\\user_green.ico", "BROWSERELATIE", {{"D"}}),
      button("?BUTTON:CREDITEUREN", "Crediteuren", "Icons\\user_red.ico", "BROWSERELATIE", {{"C"}}),
      button("?BUTTON:PROSPECTS", "Prospects", "Icons\\user_orange.ico", "BROWSERELATIE", {{"P"}}),
      button("?BUTTON:CONTACTPERSONEN", "Contactpersonen", "Icons\\user_gray.ico", "BROWSEPERSOON"),
      button("?BUTTON:ARTIKELEN", "Artikelen", "Icons\\bricks.ico", "BROWSEARTIKEL"),
      button("?BUTTON:PRIJSLIJST", "Prijslijst", "Icons\\money_euro.ico", "BROWSEPRIJSLIJST",
             {empty, empty, empty}),
      hidden(button(button_online_orders, "Er zijn online orders geïmporteerd", "Icons\\cart_indicator.ico",
                    "BROWSEVERKOOPORDER", {{"B2B"}})),
      hidden(button_action(button_online_warning, "", "Icons\\cart_error.ico", CommandKind::OnlineWarning,
                           "DISPLAYMELDINGONLINE")),
      hidden(button(button_woocommerce_orders, "Er zijn orders uit WooCommerce binnen gekomen",
                    "Icons\\basket_put.ico", "WOOCOMMERCE", {{"1"}})),
  };
  return bar;
}

// Walks the tree depth first, so commands come out in the order in which they appear on screen.
// The result is appended to out, which lets frame_commands() gather both bars in one list.
void collect(const std::vector<Entry>& entries, std::vector<Command>& out) {
  for (const Entry& e : entries) {
    // The menu itself adds nothing; only what lies under it does. An import item, for instance, is
    // reached through Bestand, Importeren / Exporteren and Importeren.
    if (e.type == Entry::Type::Menu) collect(e.children, out);
    // Entries that start out of sight or switched off are taken too, since their controls may be
    // enabled later and then need a command.
    if (e.type == Entry::Type::Item || e.type == Entry::Type::Button)
      out.push_back(
          Command{.control = e.name, .kind = e.kind, .procedure = e.procedure, .arguments = e.arguments});
  }
}

// Makes the control for one entry, with everything below it. What depends on the type is settled
// first; the action and the two starting states are the same for every type and are put on
// afterwards in one place.
ControlSpec declare(const Entry& e) {
  // Called on the spot, so that s starts out as the right kind of control and the lines after it
  // can treat all kinds alike.
  ControlSpec s = [&] {
    // There is no default branch, so a compiler that checks enumerations can point here when a new
    // Type is added.
    switch (e.type) {
      case Entry::Type::Menu: {
        std::vector<ControlSpec> items;
        // Submenus go through the same function, so their own items keep their tips and starting
        // states.
        for (const Entry& c : e.children) items.push_back(declare(c));
        return rt::ui::menu(std::string(e.name), std::string(e.text), std::move(items));
      }
      case Entry::Type::Separator: return rt::ui::separator();
      case Entry::Type::Button:
        // The empty second text leaves the button with its icon only. Unlike an item's tip, this
        // one is set even when it is blank, as for the online warning button.
        return rt::ui::button(std::string(e.name), {}).icon(std::string(e.icon)).tip(std::string(e.help));
      // Starts blank with a width of 60; the text has to be filled in later through the control's
      // name, ?LOC:ADMINISTRATIE.
      case Entry::Type::Text: return rt::ui::string(std::string(e.name), std::string()).width(60);
      // Items leave the switch and are made below it, which also gives the lambda a return after
      // every path.
      case Entry::Type::Item: break;
    }
    ControlSpec item = rt::ui::menu_item(std::string(e.name), std::string(e.text));
    // Most items have no help text; for those no tip is set at all.
    if (!e.help.empty()) item.tip(std::string(e.help));
    return item;
  }();
  // None means that the click is left to the command table. Any other value gives the control its
  // standard action directly.
  if (e.standard != rt::ui::StdAction::None) s.action(e.standard);
  if (e.hidden) s.hidden();
  if (e.disabled) s.disabled();
  return s;
}

}  // namespace

// Flattened once, at the first call, with the menus before the toolbar. The list is never changed
// afterwards, so the pointers that find_command() gives out stay valid until the program ends. The
// first call also builds both trees.
const std::vector<Command>& frame_commands() {
  static const std::vector<Command> commands = [] {
    std::vector<Command> out;
    collect(menu_bar(), out);
    collect(tool_bar(), out);
    return out;
  }();
  return commands;
}

// Compares without regard to case, so ?exit finds ?EXIT. The search runs through the whole list,
// and with two equal names the earlier one wins, which puts menu items before buttons. Menus,
// separators and the text field give null, so a caller must test the result before using it.
const Command* find_command(std::string_view control) {
  for (const Command& c : frame_commands())
    if (rt::compare_nocase(c.control, control) == 0) return &c;
  return nullptr;
}

// Keeps number and order of the arguments, blanks included. With a booking date of 80000,
// ?VOORRAADOVERZICHTENHISTORISCH gives a blank, 80000 and a blank. For an argument marked as
// booking date its own text is ignored. The global is read anew at each call, so the result should
// not be kept for a later click.
Arguments command_arguments(const Command& command) {
  Arguments out;
  for (const CommandArgument& a : command.arguments)
    out.push_back(a.booking_date ? std::to_string(GLO::BOEKINGSDATUM.load()) : a.text);
  return out;
}

// The table is searched with case, unlike find_command(), so BROWSELAND is found but BrowseLand is
// not. ?BESTANDREKENMACHINE has no procedure and is available even with an empty table;
// ?STAMLANDEN waits until BROWSELAND has been added.
bool command_available(const Command& command, const ProcedureTable& procedures) {
  return command.procedure.empty() || procedures.contains(command.procedure);
}

// Makes a new description at each call from the same trees. The order of the controls is menus,
// toolbar, status bar. No caption is set here, nor any link to the commands: the control names are
// the only tie between the window and frame_commands().
rt::ui::WindowSpec frame_window_spec() {
  rt::ui::WindowSpec spec;
  spec.kind = rt::ui::WindowKind::Frame;
  spec.icon = "~ovrim.ico";
  spec.resizable = true;
  for (const Entry& e : menu_bar()) spec.controls.push_back(declare(e));
  // Gathered first, because the toolbar takes its buttons as one list, while the menus are added
  // to the window one by one.
  std::vector<ControlSpec> buttons;
  for (const Entry& e : tool_bar()) buttons.push_back(declare(e));
  spec.controls.push_back(rt::ui::toolbar("?TOOLBAR", std::move(buttons)));
  // The help text under the mouse takes what the other zones leave.
  spec.controls.push_back(rt::ui::status_bar("?STATUSBAR", {0, 90, 140, 110}));
  return spec;
}

// Twelve names from the menu bar, one of which, ?PROJECTENDOSSIER, is an item and not a menu. They
// are typed separately from menu_bar(), and nothing here checks them against it, so a new or
// renamed menu needs a look at this list too. The array is static, so the span stays valid after
// the return.
std::span<const std::string_view> administration_menus() {
  static constexpr std::string_view menus[] = {
      "?GROOTBOEK", "?DEBITEUREN",       "?CREDITEUREN", "?CRM",       "?VERKOOP", "?INKOOP",
      "?VOORRAAD",  "?PROJECTENDOSSIER", "?WERKPLAATS",  "?OVMINERAL", "?STAM",    "?BEHEER"};
  return menus;
}

// The six buttons of kind Navigate, in the order in which they stand on the toolbar. All of them
// start disabled in tool_bar(), so a button added there without its name here would be missed by
// code that goes through this list.
std::span<const std::string_view> navigation_buttons() {
  static constexpr std::string_view buttons[] = {"?BUTTON:EERSTE",   "?BUTTON:PAGINAOMHOOG",
                                                 "?BUTTON:VORIGE",   "?BUTTON:VOLGENDE",
                                                 "?BUTTON:PAGINAOMLAAG", "?BUTTON:LAATSTE"};
  return buttons;
}

// The fourteen buttons from ?BUTTON:JOURNAALPOSTEN up to ?BUTTON:PRIJSLIJST, an unbroken run on
// the toolbar. Left out are the clipboard and navigation buttons, ?BUTTON:BASIS, which selects an
// administration, and the three indicators that start out of sight. ?BUTTON:LOGISTIEK is in the
// list although it starts disabled, so a caller that enables the whole list would switch it on as
// well.
std::span<const std::string_view> administration_buttons() {
  static constexpr std::string_view buttons[] = {
      "?BUTTON:JOURNAALPOSTEN", "?BUTTON:DASHBOARD",   "?BUTTON:VERKOOPFACTUREN", "?BUTTON:VERKOOPORDERS",
      "?BUTTON:INKOOPORDERS",   "?BUTTON:CRM",         "?BUTTON:WERKPLAATS",      "?BUTTON:LOGISTIEK",
      "?BUTTON:DEBITEUREN",     "?BUTTON:CREDITEUREN", "?BUTTON:PROSPECTS",       "?BUTTON:CONTACTPERSONEN",
      "?BUTTON:ARTIKELEN",      "?BUTTON:PRIJSLIJST"};
  return buttons;
}

}  // namespace ovrim
