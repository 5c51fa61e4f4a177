/*
 * Declares the list and the form of the payment conditions and runs them through the entry points
 * at the end. The list, the form and the rules all work on the one record buffer BTC, so a rule
 * that changes the buffer changes what the form shows and stores. The rules run when the form
 * opens for anything but viewing, and again when the payment method or the discount is accepted. A
 * last check before storing refuses what the rules cannot settle by themselves. The form entry
 * point takes the call first, since the declaration depends on its request, and passes the outcome
 * back as the response.
 */
#include "ovcodes/trade/betalingsconditie.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/windows.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovcodes {

using rt::ui::Align;
using Kind = rt::ui::FormField::Kind;
using rt::ui::Request;

// The bracketed words stay in the text: betalingsconditie_rules puts it into the record exactly as
// it stands here.
const std::string_view default_discount_text =
    "Bij betalingen binnen [dagen] dagen mag u [procent]% betalingskorting in mindering brengen over het "
    "totaalbedrag exclusief BTW. U betaalt dan [bedrag]\r\nof\r\nIndien wij uw betalingen ontvangen voor [datum] "
    "mag u [procent]% betalingskorting in mindering brengen. U betaalt dan [bedrag]";

void betalingsconditie_rules() {
  if (BTC.BETAALWIJZE.str() == "C") BTC.TERMIJN = 0;
  // A typed text survives as long as the discount is not zero. Going from 2 to 0 clears both the
  // term and the text, and going on to 3 then brings the default text, not the one typed before.
  if (BTC.KORTING.value().is_zero()) {
    BTC.KORTINGTERMIJN = 0;
    BTC.KORTINGOMSCHRIJVING = "";
  } else if (BTC.KORTINGOMSCHRIJVING.str().empty()) {
    BTC.KORTINGOMSCHRIJVING = default_discount_text;
  }
}

rt::ui::ListDecl betalingsconditie_browse(std::string_view kind) {
  const std::string k = rt::upper(rt::rtrim(kind));
  rt::ui::ListDecl b;
  b.procedure = "BrowseBetalingsconditie";
  b.access = Access::BETALINGSCONDITIE;
  b.relate = Relate::BETALINGSCONDITIE;
  b.caption = "Betalingscondities";
  b.select_caption = "Selecteer een betalingsconditie";
  b.columns = {
      {.header = "Code", .field = &BTC.CODE, .width = 30, .picture = "@n2", .align = Align::Right,
       .header_align = Align::Center},
      {.header = "Omschrijving", .field = &BTC.OMSCHRIJVING, .width = 160, .picture = "@s40", .sortable = true},
  };
  b.orders = {{"Algemeen", &BTC.CodeKey}};
  b.tips = {
      .insert = "Nieuw betalingsconditie aanmaken",
      .change = "Geselecteerde betalingsconditie wijzigen",
      .remove = "Geselecteerde betalingsconditie verwijderen",
      .view = "Geselecteerde betalingsconditie raadplegen",
      .select = "Kies de geselecteerde betalingsconditie",
      .print = "Afdrukken of exporteren (F5)",
  };
  b.print_key = rt::ui::plain(rt::ui::KeyCode::F5);
  b.right = 11;
  // Each filter tests a single tick, so a condition ticked for both INKOOP and VERKOOP turns up in
  // both narrowed lists.
  if (k == "I" || k == "C") b.conditions = rt::Filter::where(BTC.INKOOP, rt::Filter::Op::Ne, 0);
  if (k == "V" || k == "D") b.conditions = rt::Filter::where(BTC.VERKOOP, rt::Filter::Op::Ne, 0);
  b.form = UpdateBetalingsConditie;
  b.print_options = PresetBetalingsconditie;
  // The report binds its columns to the same BTC fields that this list shows, so the list reads
  // its rows again afterwards.
  b.reread_after_print = true;
  return b;
}

rt::ui::FormDecl betalingsconditie_form(Request request) {
  // The window does not exist yet while the declaration is built. The callbacks share this cell,
  // which keeps it alive after the function returns, and before_show fills it in.
  auto window = std::make_shared<rt::ui::Window*>(nullptr);
  // The rules on the buffer, and the controls they switch off, shown again.
  const auto rules = [window] {
    rt::ui::Window* w = *window;
    // The buffer is settled before the window is looked at, so the rules hold even without a
    // window, and the rows below are switched on the settled values.
    betalingsconditie_rules();
    if (w == nullptr) return;
    // The parent of the control is switched rather than the control itself, so that what shares
    // its row goes on and off with it.
    const auto row_of = [w](const char* name) { return w->control(w->id_of(name)).parent; };
    w->enable(row_of("?BTC:TERMIJN"), BTC.BETAALWIJZE.str() != "C");
    const bool discount = !BTC.KORTING.value().is_zero();
    w->enable(row_of("?BTC:KORTINGTERMIJN"), discount);
    w->enable(row_of("?BTC:KORTINGOMSCHRIJVING"), discount);
    // Needed because the rules may have changed fields other than the one just accepted, such as a
    // term set to 0.
    w->display();
  };

  rt::ui::FormDecl f;
  f.procedure = "UpdateBetalingsConditie";
  f.access = Access::BETALINGSCONDITIE;
  f.relate = Relate::BETALINGSCONDITIE;
  f.captions = {"Betalingsconditie raadplegen", "Een nieuwe betalingsconditie aanmaken", "Betalingsconditie wijzigen"};
  f.tabs = {{"Algemeen",
             {
                 rt::ui::spin({.prompt = "&Code:", .field = &BTC.CODE, .picture = "@n2",
                               .tooltip = "Geef hier een unieke code op", .low = 1, .high = 99}),
                 rt::ui::entry({.prompt = "&Omschrijving:", .field = &BTC.OMSCHRIJVING, .width = 40,
                                .picture = "@s40", .tooltip = "Geef hier de afdrukken factuuromschrijving op"}),
                 rt::ui::spin({.prompt = "&Termijn:", .field = &BTC.TERMIJN, .picture = "n9~ dagen~b",
                               .tooltip = "Geef hier de betalingstermijn in dagen op", .low = 0, .high = 240}),
                 {.kind = Kind::DropList, .prompt = "&Betaalwijze:", .field = &BTC.BETAALWIJZE,
                  .choices = "Rekening|#R|Incasso|#I|Contant|#C|Pin|#P|Rembours|#B|iDEAL|#D|Mollie|#M",
                  .tooltip = "Wijze van betaling", .history = true, .read_only_in_view = true, .accepted = rules},
                 rt::ui::check({.prompt = "Inkoop", .field = &BTC.INKOOP, .tooltip = "Geldige inkoopconditie"}),
                 rt::ui::check({.prompt = "Verkoop", .field = &BTC.VERKOOP, .tooltip = "Geldig verkoopconditie"}),
                 // Two decimals, as stored, so that what the form shows is what the invoice takes.
                 {.kind = Kind::Spin, .prompt = "Betalings&korting:", .field = &BTC.KORTING, .picture = "n7`2~%~b",
                  .low = 0, .high = 100,
                  .tooltip = "Geef hier het percentage op wat u aan betalingskorting wilt geven", .history = true,
                  .accepted = rules},
                 rt::ui::spin({.prompt = "b&innen:", .field = &BTC.KORTINGTERMIJN, .picture = "n9~ dagen~b",
                               .tooltip = "Geef hier de termijn op in dagen wanneer de betalingskorting in mindering mag worden " "gebracht",
                               .low = 0, .high = 255}),
                 {.kind = Kind::Memo, .prompt = "&Factuur tekst:", .field = &BTC.KORTINGOMSCHRIJVING, .width = 50,
                  .tooltip = "Deze tekst wordt op de factuur vermeld", .history = true, .lines = 5},
             }}};
  f.saved_key = rt::ui::saved_key(B2B::SAVEBETALINGSCONDITIE, BTC.CODE);
  // This list is asked for without a kind, so it holds all conditions even when the form was
  // reached from a narrowed one.
  f.list = [] { return betalingsconditie_browse(); };
  f.before_show = [window](rt::ui::Window& w) { *window = &w; };
  // Viewing skips the rules because they write to the buffer: a record that is only shown could
  // otherwise get a default text it does not have.
  f.on_open = [rules, request] {
    if (request != Request::View) rules();
  };
  // The rules clear a term without a discount but never fill one in. A discount of 2 with a term
  // of 0 is therefore refused here, while a discount of 0 passes whatever the term.
  f.before_store = [] () -> rt::ui::Verdict {
    if (!BTC.KORTING.value().is_zero() && BTC.KORTINGTERMIJN.value() == 0)
      return rt::ui::Refusal{.field = "?BTC:KORTINGTERMIJN", .message = "De waarde voor binnen moet worden ingevuld."};
    return rt::ui::passed();
  };
  // This replaces the on_open set above rather than adding to it, so the rules have to be called
  // here again.
  if (request == Request::Insert) {
    // The cursor starts where a new condition is named.
    f.on_open = [rules, window] {
      rules();
      if (*window != nullptr) (*window)->select((*window)->id_of("?BTC:OMSCHRIJVING"));
    };
  }
  return f;
}

}  // namespace ovcodes

void BrowseBetalingsconditie(std::string_view kind) {
  ovlogic::run_list(ovcodes::betalingsconditie_browse(kind), Ovcodes::settings());
}

void UpdateBetalingsConditie() {
  const rt::ui::Call call = ovlogic::take_call(Ovcodes::settings());
  ovlogic::set_response(rt::ui::run_form(ovcodes::betalingsconditie_form(call.request), call));
}
