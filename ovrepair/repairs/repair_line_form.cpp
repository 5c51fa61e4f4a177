/*
 * Runs the window for one repair line, with REP's buffer holding the parent repair and REG's
 * buffer the line. A delete is confirmed and carried out without a form; other requests get a
 * declared form whose callbacks share one LineForm. Each accepted field goes through the pricing
 * rules, which work on the buffers, and then through a refresh of the dependent values. Saving
 * first checks the quantity against free stock, and the follow-up after the save gets the line
 * state taken when the form was made.
 */
#include "ovrepair/repairs/repair_line_form.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/checks.h"
#include "ovlogic/windows.h"
#include "ovrepair/ovrepair.h"
#include "ovrepair/repairs/repair_rules.h"
#include "ovtrade/orders/line_rules.h"
#include "runtime/core/text.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovrepair {

namespace {

using Kind = rt::ui::FormField::Kind;
using ovtrade::orders::LineRules;
using ovtrade::orders::RuleResult;
using rt::Decimal;
using rt::ui::Request;
using rt::ui::Response;

// One LineForm is shared by the form's callbacks through a shared_ptr. The rules stay empty when
// they could not be started, so each use tests them first. The start state is what the stock check
// and the save follow-up compare with, and the window is null until before_show sets it.
struct LineForm {
  std::optional<LineRules> rules;
  LineStart start;
  rt::ui::Window* window = nullptr;
};

// Handed to the line rules as their way to speak to the user. A message with only an OK button
// leaves no choice, so it is shown and counts as agreed; other button sets return the user's
// answer.
bool ask_or_tell(const rt::Message& m) {
  if (m.buttons == rt::MessageButtons::Ok) {
    ovlogic::tell(m);
    return true;
  }
  return ovlogic::ask(m);
}

// Reads customer, currency and date from REP's buffer when the form is declared, so the repair
// must be loaded there before repair_line_form is called.
ovtrade::orders::LineDocument repair_as_document() {
  return {.relation = static_cast<std::int32_t>(REP.RELATIE.value()),
          .currency = REP.VALUTA.str(),
          .date = rt::DateNum(REP.DATUM),
          .delivers_ordered = true,
          .expired_refused = true};
}

// Reports the errors first and moves the focus afterwards, so the user ends on the field the rule
// points at. Without a window, or when the field has no control on it, the focus is left alone.
void apply(LineForm& st, const RuleResult& r) {
  for (const std::string& error : r.errors) Ovlogic::FOUTIEVEINVOER(error);
  if (r.focus != nullptr && st.window != nullptr)
    if (const rt::ui::ControlId id = st.window->find(rt::ui::control_of(*r.focus))) st.window->select(id);
}

// Runs the article, VAT code and account rules again on each call, whichever field was changed, so
// the values that depend on them follow.
void refresh(LineForm& st) {
  if (st.rules) {
    apply(st, st.rules->article_changed());
    apply(st, st.rules->vat_code_changed());
    apply(st, st.rules->account_changed());
  }
  // Unticking the box drops the long description from the buffer. This also happens on opening, so
  // a stored line with the box off shows no text.
  if (REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() == 0) REG.OMSCHRIJVINGUITGEBREID.clear();
  if (st.window != nullptr) st.window->display();
}

// Picks the rule by the address of the field, so it must be the REG field itself and not a copy.
// Fields without a branch, such as the article or the warehouse, are covered by the refresh.
// Without rules nothing is done here, the refresh included.
void user_accepted(LineForm& st, const rt::FieldBase& field) {
  if (!st.rules) return;
  LineRules& r = *st.rules;
  if (&field == &REG.BESTELD) apply(st, r.ordered_changed());
  else if (&field == &REG.STAFFEL) apply(st, r.break_changed());
  else if (&field == &REG.PRIJS) apply(st, r.price_changed());
  else if (&field == &REG.KORTING) apply(st, r.discount_changed());
  else if (&field == &REG.BEDRAG) apply(st, r.amount_entered());
  else if (&field == &REG.VERBERGEN) apply(st, r.hidden_changed());
  refresh(st);
}

// Tells whether the line's article keeps stock. ART's buffer is used as it stands when it already
// holds the code, compared without regard to case; otherwise the article is fetched into it, so a
// call can replace ART's contents. A blank or unknown code counts as no stock.
bool stock_article() {
  const std::string code = rt::rtrimmed(REG.ARTIKEL);
  if (code.empty()) return false;
  if (rt::compare_nocase(rt::rtrimmed(ART.CODE), code) != 0) {
    ART.clear();
    ART.CODE = code;
    if (Access::ARTIKEL->try_fetch(ART.CodeKey) != rt::data::Status::Ok) return false;
  }
  return ART.VOORRAAD.value() != 0;
}

}  // namespace

// Expects REP and REG to be filled already, since the start state and the rules' document are
// taken here, before the form runs.
rt::ui::FormDecl repair_line_form(const rt::ui::Call& call) {
  const auto st = std::make_shared<LineForm>();
  st->start = line_start();
  if (call.request != Request::Insert) st->start = line_start();
  if (ovlogic::Outcome<LineRules> rules = LineRules::start(ask_or_tell, repair_as_document()))
    st->rules.emplace(std::move(*rules.value));

  rt::ui::FormDecl f;
  f.procedure = "UpdateReparatieRegel";
  f.access = Access::REGEL;
  f.relate = Relate::REGEL;
  f.captions = {"Raadplegen reparatieregel", "Aanmaken nieuwe reparatieregel", "Wijzigen reparatieregel"};
  const auto read_only = [](rt::ui::FormField field) {
    field.read_only_in_view = true;
    return field;
  };
  std::vector<rt::ui::FormField> fields = {
      read_only(rt::ui::entry({.prompt = "Regel:", .field = &REG.REPARATIEREGEL, .width = 5, .picture = "@n3"})),
      rt::ui::check({.prompt = "Regel niet afdrukken", .field = &REG.VERBERGEN}),
      rt::ui::lookup({.prompt = "&Artikelcode:", .field = &REG.ARTIKEL, .width = 14}),
      read_only(rt::ui::entry({.prompt = "Omschrijving:", .field = &REG.OMSCHRIJVING, .width = 40})),
      read_only(rt::ui::entry({.prompt = "Eenheid:", .field = &REG.EENHEID, .width = 4,
                               .tooltip = "stk, mtr, kg .."})),
      rt::ui::entry({.prompt = "Aa&ntal:", .field = &REG.BESTELD, .width = 10, .picture = "@n-12`2"}),
      rt::ui::lookup({.prompt = "Magazijn:", .field = &REG.MAGAZIJN, .width = 4}),
      rt::ui::spin({.prompt = "Staffel:", .field = &REG.STAFFEL, .picture = "@n3", .low = 0, .high = 4}),
      read_only(rt::ui::entry({.prompt = "Prijs:", .field = &REG.PRIJS, .width = 10, .picture = "@n-12`2"})),
      rt::ui::entry({.prompt = "Korting:", .field = &REG.KORTING, .width = 6, .picture = "@n-6`2"}),
      read_only(rt::ui::entry({.prompt = "Bedrag:", .field = &REG.BEDRAG, .width = 10, .picture = "@n-12`2"})),
      read_only(rt::ui::lookup({.prompt = "BTW-code:", .field = &REG.BTWCODE, .width = 4}, {.argument = "V"})),
      read_only(rt::ui::lookup({.prompt = "Opbrengstrekening:", .field = &REG.REKENING, .width = 8})),
      rt::ui::check({.prompt = "Uitgebreide omschrijving vermelden", .field = &REG.OMSCHRIJVINGUITGEBREIDFACTUUR}),
      {.kind = Kind::Memo, .prompt = "Uitgebreide omschrijving:", .field = &REG.OMSCHRIJVINGUITGEBREID, .width = 40,
       .tooltip = "Uitgebreide omschrijving van maximaal 400 tekens", .read_only_in_view = true, .lines = 4},
  };
  f.tabs = {{"Algemeen", fields}};
  // A new line gets the repair's number and the next free line number among its lines. If that
  // number cannot be determined, it starts at 1.
  f.prime = [] {
    const ovlogic::Outcome<Decimal> n = next_repair_line(repair_lines(static_cast<std::int32_t>(REP.NUMMER.value())));
    REG.REPARATIE = REP.NUMMER.value();
    REG.REPARATIEREGEL = n ? *n : Decimal(1);
  };
  // A new line starts at the article, since the rest depends on it; an existing one starts at the
  // quantity.
  f.before_show = [st, request = call.request](rt::ui::Window& w) {
    st->window = &w;
    w.select(w.id_of(rt::ui::control_of(request == Request::Insert ? static_cast<const rt::FieldBase&>(REG.ARTIKEL)
                                                                   : static_cast<const rt::FieldBase&>(REG.BESTELD))));
  };
  // The delivered quantity is set equal to the ordered one before the rules accept the line as it
  // stands. The quantity breaks are set up after that, and the refresh comes last so the window
  // shows the result.
  f.on_open = [st] {
    REG.GELEVERD = REG.BESTELD.value();
    if (st->rules) {
      st->rules->accept_line();
      apply(*st, st->rules->break_setup());
    }
    refresh(*st);
  };
  f.on_user_accepted = [st](const rt::FieldBase& field) { user_accepted(*st, field); };
  // Every line is of an article: a blank code is refused as an unknown one.
  f.field_rule = [](const rt::FieldBase& field) -> std::string {
    if (&field == &REG.ARTIKEL && rt::rtrimmed(REG.ARTIKEL).empty())
      return "U heeft een ongeldige artikelcode opgegeven, of het artikel is vervallen.";
    return {};
  };
  // The warehouse is open only for a stock article, the break only when the rules allow one, and
  // the long description only while its box is ticked.
  f.control_states = [st] {
    const bool stock = stock_article();
    const bool breaks = st->rules && st->rules->break_field().enabled;
    const bool required = st->rules && st->rules->vat_and_account_required();
    (void)required;
    return std::vector<std::pair<std::string, rt::ui::ControlState>>{
        {rt::ui::control_of(REG.MAGAZIJN), {.disabled = !stock}},
        {rt::ui::control_of(REG.STAFFEL), {.disabled = !breaks}},
        {rt::ui::control_of(REG.OMSCHRIJVINGUITGEBREID), {.disabled = REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() == 0}},
    };
  };
  // A stock article's quantity against the free stock of its warehouse, as the administration
  // says: not checked, refused, or asked about.
  f.before_store = [st]() -> rt::ui::Verdict {
    // Set again here because the quantity may have changed since the form opened.
    REG.GELEVERD = REG.BESTELD.value();
    const StockCheck check = stock_check();
    // The tests run from left to right, so the free stock is only looked at when checking is on
    // and the article keeps stock.
    if (check == StockCheck::None || !stock_article() || fits_free_stock(st->start)) return rt::ui::passed();
    // Under Refuse the first half is false and the question is never put; the message below is
    // shown instead. Under Ask, No is the default answer.
    const bool go =
        check == StockCheck::Ask &&
        ovlogic::ask({.title = "Onvoldoende voorraad", .text = "Er is onvoldoende vrije voorraad, wilt u doorgaan?",
                      .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo,
                      .default_answer = rt::MessageAnswer::No});
    if (check == StockCheck::Refuse)
      ovlogic::tell({.title = "Onvoldoende voorraad", .text = "Er is onvoldoende vrije voorraad.",
                     .icon = rt::MessageIcon::Exclamation});
    if (go) return rt::ui::passed();
    REG.GELEVERD = Decimal(0);
    // Must come before the ordered quantity is cleared. With 5 ordered and 2 delivered earlier the
    // back order becomes 3; after clearing it would come out as -2.
    REG.BACKORDER = REG.BESTELD.value() - REG.REEDSGELEVERD.value();
    REG.BESTELD = Decimal(0);
    // Lets the rules take over the zeroed quantities as the line's present state before the user
    // returns to the quantity field.
    if (st->rules) st->rules->accept_line();
    return rt::ui::refuse(rt::ui::control_of(REG.BESTELD));
  };
  // The follow-up needs to know whether the line is new, and the state from before the edit. When
  // it fails, the user is told and false is returned to the form.
  f.on_save = [st, added = call.request == Request::Insert] {
    if (after_line_saved(added, st->start)) return true;
    ovlogic::tell({.title = "Fout", .text = "De reparatieregel kan niet worden vastgelegd.",
                   .icon = rt::MessageIcon::Stop});
    return false;
  };
  return f;
}

}  // namespace ovrepair

void UpdateReparatieRegel() {
  using rt::ui::Request;
  using rt::ui::Response;
  ovlogic::run_window({Relate::REGEL, Relate::ARTIKEL, Relate::VOORRAAD, Relate::SAMENSTELLING, Relate::PRIJSAFSPRAAK,
                       Relate::RELATIE, Relate::BTWCODE, Relate::SCHEMA, Relate::MAGAZIJN},
                      Ovrepair::settings(), [](const rt::ui::Call& call) {
                        if (call.request == Request::Delete) {
                          // Taken before the deletion, while REG still holds the line.
                          const ovrepair::LineStart start = ovrepair::line_start();
                          rt::ErrorObject& errors = Access::REGEL->errors();
                          // The table's own message 11 serves as the question. Anything but a
                          // benign outcome leaves the line in place and answers Cancelled.
                          if (errors.show_as(11, errors.message_text(11)) != rt::Severity::Benign)
                            return Response::Cancelled;
                          if (ovrepair::delete_repair_line(start)) return Response::Completed;
                          ovlogic::tell({.title = "Fout", .text = "De reparatieregel kan niet worden verwijderd.",
                                         .icon = rt::MessageIcon::Stop});
                          return Response::Cancelled;
                        }
                        const Response answer = rt::ui::run_form(ovrepair::repair_line_form(call), call);
                        // Viewing changes nothing, so the caller gets Cancelled however the form
                        // was closed.
                        return call.request == Request::View ? Response::Cancelled : answer;
                      });
}
