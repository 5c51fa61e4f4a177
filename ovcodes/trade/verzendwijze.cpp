/*
 * Declares the list and the edit form of the shipping methods and decides whether a method may be
 * deleted. The list opens the form and the form can build the list again; both work on the shared
 * VZW buffer and its manager. The form's controls follow a one-letter cost mode, worked out from a
 * stored flag and from a check box that lives only as long as the form. Before a delete, the guard
 * searches the orders and then the invoices for the method in the buffer. The entry points at the
 * end build a fresh declaration for each call and hand it to ovlogic to run.
 */
#include "ovcodes/trade/verzendwijze.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/lookups.h"
#include "ovlogic/windows.h"
#include "runtime/core/messages.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovcodes {

using rt::ui::Align;
using Kind = rt::ui::FormField::Kind;
using Op = rt::Filter::Op;

namespace {

// Pairs of shown text and stored value, split by bars: choosing GLS puts 3 in VERVOERDER. The
// value 0 has to stay the one for no carrier, because the narrowed list leaves out the methods
// whose VERVOERDER is 0.
constexpr const char* carriers =
    "n.v.t.|#0|Sendparcel (DHL particulier)|#1|Sendparcel (DHL zakelijk)|#2|GLS|#3";
// The compiler can't look into the text above, so this stops the build when the constant moves
// away from the #3 written there. Whoever renumbers GLS must change the text and this line
// together.
static_assert(CON::GLS == 3, "the carrier list stores GLS as 3");

// Blanks and zeros count as no and anything else as yes: "0" and " 00" give false, "1" and "10"
// give true. Nothing is parsed as a number, so a letter simply means yes.
bool carriers_only(std::string_view argument) {
  for (char c : argument)
    if (c != ' ' && c != '0') return true;
  return false;
}

// Refuses the delete of the method in use by an open document, with the message that names it.
bool refuse_in_use(const std::string& text) {
  ovlogic::tell({.title = "Verwijderen niet mogelijk",
                 .text = text,
                 .icon = rt::MessageIcon::Exclamation});
  // The answer is fixed, so that the guard can inform the user and refuse the delete in a single
  // return statement.
  return false;
}

}  // namespace

// The manual flag wins: cost_mode(1, true) gives "M", cost_mode(0, true) gives "A" and
// cost_mode(0, false) gives "N". The form's for_kinds table uses the same letters, so a new mode
// has to be added in both places.
std::string cost_mode(std::uint8_t manual, bool automatic) {
  if (manual != 0) return "M";
  return automatic ? "A" : "N";
}

rt::ui::ListDecl verzendwijze_browse(std::string_view argument) {
  rt::ui::ListDecl b;
  b.procedure = "BrowseVerzendwijze";
  b.access = Access::VERZENDWIJZE;
  b.relate = Relate::VERZENDWIJZE;
  b.caption = "Verzendwijzen";
  b.select_caption = "Selecteer een verzendwijze";
  b.columns = {
      {.header = "Code", .field = &VZW.NUMMER, .width = 30, .picture = "@n02", .align = Align::Right,
       .header_align = Align::Center},
      {.header = "Omschrijving", .field = &VZW.OMSCHRIJVING, .width = 160},
      {.header = "Kosten", .field = &VZW.VERZENDKOSTEN, .width = 46, .picture = "@n9`2b", .align = Align::Right,
       .header_align = Align::Center},
      {.header = "Vervallen", .field = &VZW.VERZENDKOSTENVERVALLEN, .width = 46, .picture = "@n9`2b",
       .align = Align::Right, .header_align = Align::Center},
  };
  b.orders = {{"Algemeen", &VZW.NummerKey}};
  b.tips = {
      .insert = "Nieuw verzendwijze aanmaken",
      .change = "Geselecteerde verzendwijze wijzigen",
      .remove = "Geselecteerde verzendwijze verwijderen",
      .view = "Geselecteerde verzendwijze raadplegen",
      .select = "Kies de geselecteerde verzendwijze",
      .print = "Afdrukken of exporteren",
  };
  // Value 0 is "n.v.t." in the carrier list, so this keeps the methods with 1, 2 or 3.
  if (carriers_only(argument)) b.conditions = rt::Filter::where(VZW.VERVOERDER, Op::Ne, 0);
  b.right = 12;
  b.form = UpdateVerzendwijze;
  b.print_options = PresetVerzendwijze;
  // The print options lead to a report that runs over the same manager and VZW buffer as this
  // list, so the rows are read again after printing.
  b.reread_after_print = true;
  return b;
}

bool verzendwijze_deletable() {
  // Taken from the buffer once, before another file is opened; both filters below compare with
  // this number.
  const std::int64_t method = VZW.NUMMER.value();
  {  // Orders up to back orders; processed ones keep their method.
    // Declared before the view, so it is released after it. If the file can't be opened the answer
    // is false as well: without the check there is no delete.
    const rt::OpenGuard open(Access::VERKOOPORDER);
    if (!open) return false;
    rt::View orders(*Access::VERKOOPORDER);
    orders.order(&VKO.StatusKey);
    // The limit is inclusive: an order with status 5 and this method blocks the delete, one with
    // status 6 does not.
    orders.filter(rt::Filter::all({rt::Filter::where(VKO.STATUS, Op::Le, 5),
                                   rt::Filter::where(VKO.VERZENDWIJZE, Op::Eq, method)}));
    if (orders.open() != rt::data::Status::Ok) return false;
    // One row is enough, since a single order already blocks the delete.
    const bool used = orders.first(1) == rt::data::Status::Ok && orders.size() > 0;
    // The number has to be copied out of the row before the view is closed; the message is built
    // after that.
    const std::string number = used ? std::to_string(orders.row(0).field(VKO.NUMMER.number()).get_int()) : "";
    orders.close();
    if (used)
      return refuse_in_use("Op order " + number +
                           " wordt deze verzendwijze gebruikt, u moet de order eerst verwerken of aanpassen.");
  }
  {  // Pro-forma invoices: along the method's key, since the status key leaves a blank status
     // (0, a pro forma) out.
    const rt::OpenGuard open(Access::VERKOOPFACTUUR);
    if (!open) return false;
    rt::View invoices(*Access::VERKOOPFACTUUR);
    invoices.order(&VKF.VerzendwijzeKey);
    // An invoice with any status other than 0 does not hold the method back.
    invoices.filter(rt::Filter::all({rt::Filter::where(VKF.STATUS, Op::Eq, 0),
                                     rt::Filter::where(VKF.VERZENDWIJZE, Op::Eq, method)}));
    if (invoices.open() != rt::data::Status::Ok) return false;
    const bool used = invoices.first(1) == rt::data::Status::Ok && invoices.size() > 0;
    // Made into a string of its own, so that the reference outlives the close of the view.
    const std::string reference = used ? std::string(invoices.row(0).field(VKF.REFERENTIE.number()).get_text()) : "";
    invoices.close();
    if (used)
      return refuse_in_use("Op proforma " + reference +
                           " wordt deze verzendwijze gebruikt, u moet de factuur eerst verwerken.");
  }
  // Reached only when both views could be opened and neither gave a row.
  return true;
}

rt::ui::FormDecl verzendwijze_form() {
  // The state of "Automatische verzendkosten toepassen", which the table does not store: the
  // automatic mode is a method with costs.
  auto automatic = std::make_shared<std::uint8_t>(0);
  // One mode at a time: the amounts belong to the automatic mode alone.
  auto settle = [automatic] {
    // Manual costs win over the check box, so a method with the flag set can't be in the automatic
    // mode as well.
    if (VZW.VERZENDKOSTENHANDMATIG != 0) *automatic = 0;
    else if (*automatic != 0) VZW.VERZENDKOSTENHANDMATIG = 0;
    // In the modes "N" and "M" both amounts are wiped in the buffer itself. With costs of 6.95 and
    // a limit of 50, unticking the automatic box leaves 0 and 0, and ticking it again does not
    // bring them back.
    if (*automatic == 0) {
      VZW.VERZENDKOSTEN = rt::Decimal(0);
      VZW.VERZENDKOSTENVERVALLEN = rt::Decimal(0);
    }
  };

  rt::ui::FormDecl f;
  f.procedure = "UpdateVerzendwijze";
  f.access = Access::VERZENDWIJZE;
  f.relate = Relate::VERZENDWIJZE;
  f.captions = {"Verzendwijze raadplegen", "Nieuwe verzendwijze aanmaken", "Verzendwijze wijzigen"};
  // Both check boxes call settle when accepted. The automatic one has no table field and is bound
  // to the shared byte, which stays alive because the lambdas stored in this declaration hold the
  // pointer too.
  f.tabs = {{"Algemeen",
             {
                 rt::ui::spin({.prompt = "&Code", .field = &VZW.NUMMER, .picture = "@n02",
                               .tooltip = "Geef hier een unieke code op", .low = 1, .high = 99}),
                 rt::ui::check({.prompt = "Ver&zendwijze tonen in webshop", .field = &VZW.WEB}),
                 rt::ui::entry({.prompt = "&Omschrijving:", .field = &VZW.OMSCHRIJVING, .width = 40,
                                .tooltip = "Geef hier de af te drukken omschrijving op"}),
                 {.kind = Kind::Check, .prompt = "Verzendkosten variabel", .field = &VZW.VERZENDKOSTENHANDMATIG,
                  .tooltip = "Verzendkosten kunnen handmatig worden ingevoerd bij een verkooporder",
                  .history = true, .accepted = settle},
                 {.kind = Kind::Check, .prompt = "Automatische verzendkosten toepassen", .name = "?LOC:VERZENDKOSTEN",
                  .value = rt::ui::bind(*automatic), .accepted = settle},
                 rt::ui::entry({.prompt = "&Verzendkosten:", .field = &VZW.VERZENDKOSTEN, .width = 9,
                                .picture = "@n9`2b", .tooltip = "Automatisch verzendkosten doorberekenen"}),
                 rt::ui::entry({.prompt = "V&ervallen boven:", .field = &VZW.VERZENDKOSTENVERVALLEN, .width = 9,
                                .picture = "@n9`2b", .tooltip = "Verzendkosten vervallen boven order grens"}),
                 {.kind = Kind::Lookup, .prompt = "&BTW-code:", .field = &VZW.BTWCODE, .width = 3, .picture = "@n02b",
                  .tooltip = "Geef hier een geldige BTW-code op", .history = true, .read_only_in_view = true,
                  .lookup = {.argument = "V"}},
                 {.kind = Kind::Lookup, .prompt = "&Rekening:", .field = &VZW.REKENING, .width = 7,
                  .picture = Ovlogic::SETSCHEMANUMMERSTRING(),
                  .tooltip = "Geef hier de grootboekrekening op waar de doorberekende verzendkosten op geboekt worden",
                  .history = true, .read_only_in_view = true},
                 {.kind = Kind::DropList, .prompt = "Vervoer&der:", .field = &VZW.VERVOERDER, .choices = carriers,
                  .tooltip = "Selecteer vervoerder om zending automatisch aan te melden", .history = true,
                  .read_only_in_view = true},
             }}};
  f.saved_key = rt::ui::saved_key(B2B::SAVEVERZENDWIJZE, VZW.NUMMER);
  f.before_show = [](rt::ui::Window& w) { w.select(w.id_of("?VZW:OMSCHRIJVING")); };
  // Called without an argument, so the form works with the full list, methods without a carrier
  // included.
  f.list = [] { return verzendwijze_browse(); };
  f.delete_guard = verzendwijze_deletable;
  // The box must be derived first, because settle reads it. Stored costs of 6.95 without the
  // manual flag tick it and keep the amounts; costs of 0 leave it unticked, and settle then clears
  // a remaining limit too. With the manual flag set, the box ends unticked and both amounts become
  // 0.
  f.on_open = [automatic, settle] {
    *automatic = VZW.VERZENDKOSTEN.value() != rt::Decimal(0) ? 1 : 0;
    settle();
  };
  // Costs that are charged need a sales VAT code and an account of the results to book on: a
  // code or an account of the wrong kind is refused where it is typed, not emptied unseen.
  f.field_rule = [](const rt::FieldBase& field) -> std::string {
    // Fields are recognised by their address. Code 0 passes here, as a missing code is left to the
    // required lists below. The kind comes from the BTW buffer, which must hold the row of the
    // typed code when this runs.
    if (&field == &VZW.BTWCODE && VZW.BTWCODE != 0 && BTW.SOORT.str() != "V")
      return "BTW-code " + std::to_string(VZW.BTWCODE.value()) + " is geen verkoopcode; kies een BTW-code voor verkopen.";
    // Only kind "B" is refused. It is read from the SCH buffer, which must hold the typed account.
    if (&field == &VZW.REKENING && VZW.REKENING != 0 && SCH.SOORT.str() == "B")
      return "Rekening " + std::to_string(VZW.REKENING.value()) +
             " is een balansrekening; kies een rekening van de winst- en verliesrekening.";
    // An empty text means no objection; a field without a rule gets it too.
    return {};
  };
  f.kind_of = [automatic] { return cost_mode(VZW.VERZENDKOSTENHANDMATIG.value(), *automatic != 0); };
  // With neither box ticked both are enabled, and ticking one disables the other, so switching
  // between manual and automatic goes by unticking first.
  f.kind_controls = {"?VZW:VERZENDKOSTENHANDMATIG", "?LOC:VERZENDKOSTEN"};
  // None, manual or automatic costs: the amounts are the automatic mode's, and costs that are
  // charged in either mode need a VAT code and an account.
  f.for_kinds = {{.control = "?VZW:VERZENDKOSTENHANDMATIG", .enabled = {"N", "M"}},
                 {.control = "?LOC:VERZENDKOSTEN", .enabled = {"N", "A"}},
                 {.control = "?VZW:VERZENDKOSTEN", .enabled = {"A"}},
                 {.control = "?VZW:VERZENDKOSTENVERVALLEN", .enabled = {"A"}},
                 {.control = "?VZW:BTWCODE", .enabled = {"M", "A"}, .required = {"M", "A"}},
                 {.control = "?VZW:REKENING", .enabled = {"M", "A"}, .required = {"M", "A"}}};
  return f;
}

}  // namespace ovcodes

// Turns the flag into the text the list declaration expects; any nonzero value, 5 for instance,
// becomes "1".
void BrowseVerzendwijze(std::uint8_t carriers_only) {
  ovlogic::run_list(ovcodes::verzendwijze_browse(carriers_only != 0 ? "1" : ""), Ovcodes::settings());
}

// Passes the text on unchanged, so carriers_only alone decides what it means.
void ovcodes::browse_verzendwijze_with(std::string_view argument) {
  ovlogic::run_list(verzendwijze_browse(argument), Ovcodes::settings());
}

// Each run builds its own declaration and with it a new automatic flag, so nothing of that box
// carries over from an earlier form.
void UpdateVerzendwijze() { ovlogic::run_form(ovcodes::verzendwijze_form(), Ovcodes::settings()); }
