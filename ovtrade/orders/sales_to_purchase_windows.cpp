/*
 * Turns a sales order, or one line of it, into a new purchase order through two forms that share
 * one header. They work on the thread's table buffers: IKO holds the order being made, REL the
 * supplier, VKO the sales order and REG the lines. Each form primes IKO, follows supplier and
 * direct delivery as the user changes them, settles number or status in before_store and writes
 * its lines in on_save, inside the transaction that stores the header. Placing is offered after
 * that. ProcessVerkoopNaarInkoopOrder runs the same line copy onto a header already stored.
 */
#include "ovtrade/orders/sales_to_purchase_windows.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/basis_settings.h"
#include "ovlogic/day_names.h"
#include "ovlogic/discounts.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/order_form_state.h"
#include "ovtrade/orders/order_rights.h"
#include "ovtrade/orders/order_status.h"
#include "runtime/ui/kit/refused_request.h"
#include "ovtrade/orders/sales_to_purchase.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/ini.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/window.h"

namespace ovtrade::orders {

using rt::Decimal;
using rt::data::Status;
using rt::ui::Request;
using rt::ui::Response;
using Kind = rt::ui::FormField::Kind;

namespace {

constexpr std::string_view placing_window = ovlogic::procedures::PresetInkooporder;

// The options the header form's save took, for its procedure to answer.
std::string& chosen_options() {
  // One string per thread: the form's save fills it, and UpdateVerkoopNaarInkoopOrder clears it
  // before the window and returns it after.
  thread_local std::string options;
  return options;
}


using ovlogic::keep_user_flag;
using ovlogic::user_flag;

rt::ui::FormField text_line(const char* name, std::string text) {
  return {.kind = Kind::Display, .name = name,
          .value = rt::ui::bind([text] { return text; }, [](std::string_view) { return true; })};
}

// ---- The header both forms share ------------------------------------------------------------

struct PurchaseHeader {
  // The supplier whose defaults were taken last, 0 while there is none; a refused supplier is not
  // noted here.
  std::int64_t last_supplier = 0;
  // Starts at 0 like a box that is off, so opening with the box off applies nothing.
  std::int64_t last_direct = 0;
  std::string label;  // the customer's delivery address while delivered directly
  bool direct_possible = false;
  // Not owned, and null until before_show sets it; the methods here test it before use.
  rt::ui::Window* window = nullptr;
  // What the form does once the supplier's defaults were taken (its quantity check, its language box).
  std::function<void()> supplier_taken;

  void show() const {
    if (window != nullptr) window->display();
  }

  // The supplier's defaults, once per supplier chosen; one that is no creditor is emptied.
  void follow_supplier() {
    // Runs after each accepted field, so an unchanged supplier must stop here: taking his defaults
    // again would overwrite a currency or payment condition the user has since chosen.
    if (IKO.RELATIE.value() == 0 || IKO.RELATIE.value() == last_supplier) return;
    if (take_supplier_defaults()) {
      last_supplier = IKO.RELATIE.value();
    } else if (window != nullptr) {
      window->select(window->id_of("?IKO:RELATIE"));
    }
    // Also called after a refusal, when IKO:Relatie has been emptied, so that the quantity check
    // and the language box no longer go by the supplier before.
    if (supplier_taken) supplier_taken();
    show();
  }

  void follow_direct_delivery() {
    if (IKO.DIRECTELEVERING.value() == last_direct) return;
    label = apply_direct_delivery();
    last_direct = IKO.DIRECTELEVERING.value();
    show();
  }

  // At opening: the primed supplier's defaults, and direct delivery where the sales order allows it.
  void open() {
    follow_supplier();
    direct_possible = direct_delivery_possible();
    // Direct delivery may have been primed on from the user's stored flag. Where the sales order
    // has no customer or address to deliver to, it is put back to 0 here and states() disables the
    // box.
    if (direct_possible) follow_direct_delivery();
    else IKO.DIRECTELEVERING = 0;
  }

  // A value the user gave.
  void accepted(const rt::FieldBase& field) {
    // Fields are told apart by address, not by value: the buffers are one set per thread, so the
    // field the form reports is the same object as the one named here.
    if (&field == &IKO.DIRECTELEVERING) follow_direct_delivery();
    // Either date can break the rule that delivery is not before the order date, so a change of
    // the order date checks it as well.
    if (&field == &IKO.LEVERDATUM || &field == &IKO.DATUM) {
      check_delivery_date();
      show();
    }
    follow_supplier();
  }

  std::vector<std::pair<std::string, rt::ui::ControlState>> states() const {
    return {{"?IKO:DIRECTELEVERING", {.disabled = !direct_possible}},
            {"?ADRESLABEL", {.hidden = IKO.DIRECTELEVERING.value() == 0}}};
  }
};

std::vector<rt::ui::FormField> header_fields(const std::shared_ptr<PurchaseHeader>& h) {
  std::vector<rt::ui::FormField> f;
  f.push_back(rt::ui::lookup({.prompt = "&Leverancier:", .field = &IKO.RELATIE, .width = 10,
                              .picture = Ovlogic::SETRELATIENUMMERSTRING(),
                              .tooltip = "Geef hier een geldig leveranciernummer op"},
                             {.argument = "L", .blank_allowed = false, .button_tip = "Selecteer een leverancier",
                              .button_icon = "Icons\\magnifier.ico"}));
  f.push_back({.kind = Kind::DropList, .prompt = "&Valuta:", .field = &IKO.VALUTA, .width = 8,
               .choice_text = &VAL.CODE, .choice_value = &VAL.CODE, .name = "?VAL:Code"});
  f.push_back({.kind = Kind::DropList, .prompt = "&Betalingsconditie:", .field = &IKO.BETALINGSCONDITIE, .width = 30,
               .choice_text = &BTC.OMSCHRIJVING, .choice_value = &BTC.CODE, .name = "?BTC:Omschrijving"});
  f.push_back({.kind = Kind::DropList, .prompt = "&Verzendwijze:", .field = &IKO.VERZENDWIJZE, .width = 30,
               .choice_text = &VZW.OMSCHRIJVING, .choice_value = &VZW.NUMMER, .name = "?VZW:Omschrijving"});
  f.push_back({.kind = Kind::Date, .prompt = "&Datum:", .field = &IKO.DATUM, .width = 13, .picture = "@d6-b",
               .history = true, .read_only_in_view = true, .calendar = std::string(CON::SELECTDATE)});
  f.push_back({.kind = Kind::Date, .prompt = "&Leverdatum:", .field = &IKO.LEVERDATUM, .width = 13,
               .picture = "@d6-b", .history = true, .read_only_in_view = true, .calendar = std::string(CON::SELECTDATE),
               .after_text = [] { return Ovlogic::GETDAGVANDEWEEK(day_of(IKO.LEVERDATUM)); }});
  f.push_back(rt::ui::entry({.prompt = "&Referentie:", .field = &IKO.REFERENTIE, .width = 30}));
  f.push_back(rt::ui::entry({.prompt = "&Opmerking:", .field = &IKO.OPMERKING, .width = 30}));
  f.push_back(rt::ui::check({.prompt = "Directe Levering", .field = &IKO.DIRECTELEVERING,
                             .tooltip = "Order rechtstreeks bij klant afleveren"}));
  f.push_back({.kind = Kind::Display, .name = "?ADRESLABEL", .value = rt::ui::bind(h->label)});
  return f;
}

// The common part of both declarations over INKOOPORDER.
rt::ui::FormDecl purchase_form(const char* procedure, const char* caption, const std::shared_ptr<PurchaseHeader>& h) {
  rt::ui::FormDecl f;
  f.procedure = procedure;
  f.access = Access::INKOOPORDER;
  f.relate = Relate::INKOOPORDER;
  f.captions = {"Inkooporder raadplegen", caption, caption};
  f.keep_placement = true;
  // The lambda shares ownership of the header, which keeps the state behind the bound fields alive
  // as long as the form declaration.
  f.control_states = [h] { return h->states(); };
  return f;
}

PlacingTalk placing_talk(std::function<bool(std::int16_t right)> refused) {
  PlacingTalk talk{.refused = std::move(refused),
                   .ask = [](const rt::Message& m) { return ovlogic::ask(m); },
                   .tell = [](const rt::Message& m) { ovlogic::tell(m); }};
  // Without the placing window `place` stays empty, which offer_placing takes as a reason not to
  // ask.
  if (present(placing_window))
    talk.place = [] {
      const rt::ui::Result placed = ovbase::call_procedure(placing_window, {});
      // A call that gives no result counts as 0, an order that did not go out, and so it is not
      // placed.
      return placed ? placed.as_byte() : std::uint8_t{0};
    };
  return talk;
}

// ---- The single line ------------------------------------------------------------------------

struct LineToPurchase {
  std::shared_ptr<PurchaseHeader> header = std::make_shared<PurchaseHeader>();
  SalesLineCopy sales;
  Decimal quantity;
  // Differs from `quantity` only after the user typed another one, which is what makes the
  // quantity field check again.
  Decimal checked;  // the quantity the last check looked at
  std::uint8_t sales_texts = 0;
  std::string warning;
  Request request = Request::Insert;
};

// The supplier's order terms against the quantity: the warning shown, and the proposal asked.
void check_quantity(LineToPurchase& st) {
  // Run when the supplier changes, when another quantity is typed, at opening without a supplier
  // and before storing. The terms hang on supplier, article and currency together, so they are
  // read afresh each time.
  const OrderTerms terms = read_order_terms(static_cast<std::int32_t>(IKO.RELATIE.value()), st.sales.article,
                                            trimmed(IKO.VALUTA));
  const QuantityAdvice advice = advise_quantity(terms, st.quantity, st.sales.ordered);
  st.warning = advice.warning;
  // Viewing shows the warning but never asks. With 10 entered and 12 proposed, Yes makes the
  // quantity 12 and No leaves it at 10.
  if (!advice.proposal.is_zero() && st.request != Request::View &&
      ovlogic::ask({.text = quantity_question(advice.proposal),
                    .icon = rt::MessageIcon::Question,
                    .buttons = rt::MessageButtons::YesNo,
                    .default_answer = rt::MessageAnswer::Yes}))
    st.quantity = advice.proposal;
  // Set after the answer, so that both an accepted proposal and a refused one count as checked:
  // leaving the field again with the same quantity does not repeat the question.
  st.checked = st.quantity;
  st.header->show();
}

}  // namespace

rt::ui::FormDecl line_to_purchase_form(const rt::ui::Call& call, std::int32_t order, const Decimal& line) {
  auto st = std::make_shared<LineToPurchase>();
  st->request = call.request;
  // A plain pointer on purpose: `st` owns the header and the header owns this function, so a
  // shared pointer here would close a circle and the state would never be freed. The hooks below
  // that capture `st` keep it alive.
  st->header->supplier_taken = [raw = st.get()] { check_quantity(*raw); };
  rt::ui::FormDecl f = purchase_form("UpdateVerkoopRegelNaarInkoopOrder", "Nieuwe inkooporder aanmaken", st->header);
  std::vector<rt::ui::FormField> fields = {
      text_line("?Uitleg1", "Met deze functie kunt u de geselecteerde orderregel direct bestellen."),
      text_line("?Uitleg2", "Dit proces houdt rekening met bestelgegevens van de leverancier."),
      text_line("?Uitleg3", "Controleer de inkooporder voordat u deze definitief plaatst."),
  };
  for (rt::ui::FormField& field : header_fields(st->header)) fields.push_back(std::move(field));
  fields.push_back({.kind = Kind::Check, .prompt = "Omschrijving verkoopregel overnemen",
                    .name = "?LOC:OMSCHRIJVING", .value = rt::ui::bind(st->sales_texts)});
  fields.push_back({.kind = Kind::Entry, .prompt = "&Aantal:", .width = 11, .picture = "@n-12`2",
                    .tooltip = "Geef hier het te bestellen aantal op", .read_only_in_view = true, .name = "?LOC:AANTAL",
                    .value = rt::ui::bind(st->quantity), .accepted = [raw = st.get()] {
                      if (raw->quantity != raw->checked) check_quantity(*raw);
                    }});
  fields.push_back({.kind = Kind::Display, .name = "?OPMERKING", .value = rt::ui::bind(st->warning)});
  f.tabs = {{.text = "Algemeen", .fields = std::move(fields)}};
  // The header's function is copied out first, because the next statement replaces
  // f.control_states with one that calls it and adds the warning line.
  const auto header_states = f.control_states;
  f.control_states = [header_states, raw = st.get()] {
    auto out = header_states();
    out.push_back({"?OPMERKING", {.hidden = raw->warning.empty()}});
    return out;
  };
  f.prime = [] {
    // The supplier of the line's article, else the preferred one.
    ART.clear();
    // The article comes from REG's buffer, so the sales line must be there already when the form
    // is primed; on_open reads it again by its key.
    ART.CODE = REG.ARTIKEL.get_text();
    std::int32_t supplier = 0;
    if (Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok) supplier = static_cast<std::int32_t>(ART.LEVERANCIER.value());
    // Used when the article is not found as well as when it names no supplier. If the setting
    // gives 0 too, the order opens without a supplier and the focus goes to that field.
    if (supplier == 0) supplier = static_cast<std::int32_t>(Ovlogic::basis_number("VoorkeurLeverancier"));
    prime_purchase_order(purchase_to_place, supplier);
  };
  f.on_open = [st, order, line] {
    REG.clear();
    REG.VERKOOPORDER = order;
    REG.VERKOOPORDERREGEL = line;
    (void)Access::REGEL->try_fetch(REG.OrderKey);
    // Copied out of the buffer, so that later use of REG cannot change the article, quantity and
    // texts the purchase line is made from.
    st->sales = copy_of_sales_line();
    st->quantity = st->sales.ordered;
    // An order that is only looked at keeps its stored values: supplier defaults and direct
    // delivery are applied to a new order alone.
    if (st->request != Request::Insert) return;
    // The focus as the primed supplier leaves it: on the delivery date once there is one.
    if (rt::ui::Window* w = st->header->window)
      w->select(w->id_of(IKO.RELATIE.value() != 0 ? "?IKO:LEVERDATUM" : "?IKO:RELATIE"));
    st->header->open();
    // With no supplier primed, follow_supplier returned before its callback, so the quantity has
    // not been checked yet and the warning would be missing.
    if (st->header->last_supplier == 0) check_quantity(*st);
  };
  f.before_show = [st](rt::ui::Window& w) {
    st->header->window = &w;
    w.set_icon("Icons\\door_in.ico");
  };
  f.on_user_accepted = [st](const rt::FieldBase& field) { st->header->accepted(field); };
  f.before_store = [st]() -> rt::ui::Verdict {
    // The last check before the write. It matters after a change of currency, which alters the
    // terms but does not start a check by itself. It comes before the number is drawn, as its
    // question may wait on the user.
    if (st->request == Request::Insert) check_quantity(*st);
    // The number another workstation may have taken meanwhile.
    if (st->request == Request::Insert) IKO.NUMMER = purchase_number();
    return rt::ui::passed();
  };
  // Runs inside the transaction that stores the header: false rolls the header back too, so no
  // purchase order is left without its line.
  f.on_save = [st] {
    if (write_single_line(st->sales, st->quantity, st->sales_texts != 0)) return true;
    ovlogic::tell({.title = "Fout", .text = "De bestelregel kon niet worden aangemaakt.", .icon = rt::MessageIcon::Stop});
    return false;
  };
  // Placing waits until the order is stored, as it works on the stored order and its lines. The
  // whole-order form has no such step; PRESETVERKOOPNAARINKOOPORDER offers placing after that
  // window.
  f.after_saved = [call] { offer_placing(placing_talk([call](std::int16_t right) { return call.is_refused(right); })); };
  return f;
}

// ---- The whole order ------------------------------------------------------------------------

namespace {

// What the whole-order window holds beside IKO's buffer: the kind of order, the copy options and
// the two languages that decide whether the language box appears.
struct OrderToPurchase {
  std::shared_ptr<PurchaseHeader> header = std::make_shared<PurchaseHeader>();
  std::uint8_t sales_status = 0;
  std::string customer_language;
  std::string supplier_language;
  std::string letter = "I";  // 'I' purchase order, 'P' price request
  std::uint8_t preferred_only = 1;
  std::uint8_t zero_lines = 0;
  std::uint8_t other_language = 0;
  std::string language_text;
  Request request = Request::Insert;
};

void follow_language(OrderToPurchase& st) {
  // REL's buffer holds the supplier only once IKO:Relatie is filled. With 0 there it may still
  // hold another relation, such as the customer, so the language is taken as empty.
  st.supplier_language = IKO.RELATIE.value() != 0 ? trimmed(REL.TAAL) : std::string();
  st.language_text = language_choice_text(st.supplier_language, st.customer_language);
  // A tick must not outlive its box: once hidden, the user could no longer see or undo it, and it
  // would still change the language of the lines.
  if (st.language_text.empty()) st.other_language = 0;
  if (st.header->window != nullptr) {
    rt::ui::Window& w = *st.header->window;
    w.set_text(w.id_of("?LOC:AFWIJKENDETAAL"), st.language_text);
  }
}

// The line copy with its progress window: every open sales line of `order` in line order, the
// window's "Annuleren" stopping it after the line at hand.
class LineCopyProcess final : public rt::ui::ProcessManager {
public:
  LineCopyProcess(rt::ui::Window& w, rt::View& view, LineCopier& copier)
      : ProcessManager(w, "ProcessVerkoopNaarInkoopOrder", view, *Access::REGEL), copier_(copier) {}
  std::string caption_prefix() override { return {}; }
  // A failed write closes the process at once instead of going on to the next line; the reason
  // stays in the copier's outcome for run_line_copy to read.
  rt::ui::Next take_record() override {
    return copier_.copy_line() ? rt::ui::Next::Default : rt::ui::Next::Close;
  }

private:
  // Only referred to, so the copier must outlive the process; run_line_copy declares it first, so
  // it is destroyed last.
  LineCopier& copier_;
};

LineCopyOutcome run_line_copy(std::int32_t order, CopyOptions options) {
  LineCopier copier(order, options);
  rt::ui::Window w(rt::ui::progress_window_spec("Orderregels aanmaken", "Orderregels aanmaken annuleren"));
  rt::View view(*Access::REGEL);
  REG.clear();
  // The order number must be in the buffer before range(1) is set, as it is what keeps the view to
  // the lines of this one order.
  REG.VERKOOPORDER = order;
  view.order(&REG.OrderKey);
  view.range(1);
  // Lines already on a packing slip are left out: of three lines with slips 0, 15 and 0, the first
  // and the third are copied.
  view.filter(0, "VERKOOPPAKBON", rt::data::Condition::Op::Eq, std::int64_t{0});
  LineCopyProcess process(w, view, copier);
  process.set_progress_key(REG.OrderKey);
  process.set_percent_suffix(" Voltooid");
  process.set_status("");
  (void)process.run();
  LineCopyOutcome out = copier.outcome();
  using Outcome = rt::ui::ProcessManager::Outcome;
  // A failure outranks a cancel, so that it is still reported. A failure of the process itself may
  // come without a text, for which copied() has a general one.
  if (process.outcome() == Outcome::Cancelled && !out.failed) out.cancelled = true;
  if (process.outcome() == Outcome::Failed) out.failed = true;
  return out;
}

// What the copy came to, told; true when the purchase order may be kept.
bool copied(const LineCopyOutcome& out) {
  if (out.failed) {
    ovlogic::tell({.title = "Fout",
                   .text = out.message.empty() ? "Orderregel kan niet worden aangemaakt." : out.message,
                   .icon = rt::MessageIcon::Stop});
    return false;
  }
  // Silent, since the user cancelled himself. The lines added before that do not count: after five
  // of eight, the answer is still false and the transaction drops all five.
  if (out.cancelled) return false;
  // Happens for instance when the box for preferred articles is ticked and no open line has an
  // article of this supplier. An empty purchase order is not kept.
  if (out.added == 0) {
    ovlogic::tell({.title = "Inkooporder geannuleerd",
                   .text = "Er zijn geen bestelregels voor de geselecteerde leverancier gevonden.",
                   .icon = rt::MessageIcon::Stop});
    return false;
  }
  return true;
}

}  // namespace

rt::ui::FormDecl order_to_purchase_form(const rt::ui::Call& call, std::uint8_t status, std::string_view language) {
  auto st = std::make_shared<OrderToPurchase>();
  st->request = call.request;
  st->sales_status = status;
  // An unknown customer's language arrives as blanks; trimmed, it compares as empty.
  st->customer_language = std::string(rt::rtrim(language));
  st->preferred_only = user_flag("InkoopStandaardLeverancier");
  st->zero_lines = user_flag("InkoopNulRegels");
  // A quote can only become a price request: the letter is set here and the choice is disabled in
  // control_states.
  if (status == status_quote) st->letter = "P";
  st->header->supplier_taken = [raw = st.get()] { follow_language(*raw); };
  rt::ui::FormDecl f =
      purchase_form("UpdateVerkoopNaarInkoopOrder", "Verkooporder kopiëren naar inkooporder", st->header);
  std::vector<rt::ui::FormField> fields = {
      text_line("?Uitleg1", "Met deze functie kunt u een verkooporder kopiëren naar een nieuwe"),
      text_line("?Uitleg2", "inkooporder. Dit proces houdt rekening met bestelgegevens van de"),
      text_line("?Uitleg3", "leverancier. Controleer de inkooporder voordat u deze definitief plaatst."),
      {.kind = Kind::DropList, .prompt = "&Soort:", .width = 14, .choices = "Inkooporder|#I|Prijsaanvraag|#P",
       .name = "?LOC:STATUS", .value = rt::ui::bind(st->letter)},
      rt::ui::entry({.prompt = "&Nummer:", .field = &IKO.NUMMER, .width = 10, .picture = "@n_8"}),
  };
  for (rt::ui::FormField& field : header_fields(st->header)) fields.push_back(std::move(field));
  fields.push_back({.kind = Kind::Check, .prompt = "Artikelen alleen plaatsen indien voorkeur leverancier",
                    .name = "?LOC:STANDAARDARTIKELEN", .value = rt::ui::bind(st->preferred_only)});
  fields.back().heading = "Opties";
  fields.push_back({.kind = Kind::Check, .prompt = "Orderregels zonder levering (tekst e.d.) kopiëren",
                    .name = "?LOC:NULREGELS", .value = rt::ui::bind(st->zero_lines)});
  fields.push_back({.kind = Kind::Check, .prompt = "Standaard taal gebruiken", .name = "?LOC:AFWIJKENDETAAL",
                    .value = rt::ui::bind(st->other_language)});
  f.tabs = {{.text = "Algemeen", .fields = std::move(fields)}};
  const auto header_states = f.control_states;
  f.control_states = [header_states, raw = st.get()] {
    auto out = header_states();
    out.push_back({"?LOC:STATUS", {.disabled = raw->sales_status == status_quote}});
    out.push_back({"?LOC:AFWIJKENDETAAL", {.hidden = raw->language_text.empty()}});
    return out;
  };
  f.prime = [status] {
    prime_purchase_order(status == status_quote ? purchase_price_request : purchase_to_place,
                         static_cast<std::int32_t>(Ovlogic::basis_number("VoorkeurLeverancier")));
    IKO.DIRECTELEVERING = user_flag("PresetDirecteLevering");
  };
  f.on_open = [st] {
    if (st->request == Request::Insert) st->header->open();
  };
  f.before_show = [st](rt::ui::Window& w) {
    st->header->window = &w;
    w.set_icon("Icons\\copy.ico");
    // Called again now that there is a window, because the calls before it could set the state but
    // not the text of the box.
    follow_language(*st);
    w.select(w.id_of("?IKO:RELATIE"));
  };
  f.on_user_accepted = [st](const rt::FieldBase& field) { st->header->accepted(field); };
  f.before_store = [st]() -> rt::ui::Verdict {
    if (st->request != Request::Insert) return rt::ui::passed();
    // The boxes are kept per user as the start values of the next time, before the lines are
    // copied and so whatever the copy comes to.
    keep_user_flag("InkoopStandaardLeverancier", st->preferred_only);
    keep_user_flag("InkoopNulRegels", st->zero_lines);
    // Where direct delivery is impossible the 0 was forced by open() and is not the user's choice,
    // so his stored preference is left alone.
    if (st->header->direct_possible) keep_user_flag("PresetDirecteLevering", IKO.DIRECTELEVERING.value() != 0);
    // Replaces the primed status, since the user may have changed the kind of order after priming.
    IKO.STATUS = st->letter == "P" ? purchase_price_request : purchase_to_place;
    // The number can be typed in this window, so it is not drawn anew but only raised to the
    // floor: with a floor of 5000, 12 becomes 5000 and 6000 stays.
    if (const std::int64_t floor = Ovlogic::basis_number("EersteInkooporder"); IKO.NUMMER.value() < floor) IKO.NUMMER = floor;
    return rt::ui::passed();
  };
  // The lines go into the transaction that stores the header: a failed or cancelled copy, or
  // none at all, keeps nothing and leaves the window open on the user's choices.
  f.on_save = [st] {
    const std::uint8_t mode = language_mode(st->other_language != 0, st->supplier_language);
    // Three raw bytes, not digits: preferred articles on, zero lines off and mode 1 give the bytes
    // 1, 0, 1. A zero byte may stand inside, so a reader must go by position and length.
    chosen_options() = {static_cast<char>(st->preferred_only), static_cast<char>(st->zero_lines),
                        static_cast<char>(mode)};
    // The sales order comes from VKO's buffer, which the caller must have filled: this form is
    // given only its status and language.
    return copied(run_line_copy(static_cast<std::int32_t>(VKO.NUMMER.value()),
                                {.preferred_only = st->preferred_only != 0,
                                 .zero_lines = st->zero_lines != 0,
                                 .language = mode}));
  };
  return f;
}

}  // namespace ovtrade::orders

namespace {

using namespace ovtrade::orders;

// The tables of both forms and the line copy, with this thread's managers.
void run_purchase_window(const std::function<Response(const rt::ui::Call&)>& body) {
  ovlogic::run_window({Relate::INKOOPORDER, Relate::REGEL, Relate::VERKOOPORDER, Relate::ARTIKEL, Relate::PRIJSINKOOP,
                       Relate::PRIJSAFSPRAAK, Relate::TAALARTIKEL, Relate::RELATIE, Relate::AFLEVERADRES,
                       Relate::VALUTA, Relate::BETALINGSCONDITIE, Relate::VERZENDWIJZE, Relate::VOORRAAD},
                      Ovtrade::settings(), body);
}

}  // namespace

void UpdateVerkoopRegelNaarInkoopOrder(std::int32_t order, const Decimal& line) {
  run_purchase_window([order, &line](const rt::ui::Call& call) {
    if (rt::ui::refused_request(*Access::INKOOPORDER, call.request)) return Response::Cancelled;
    const Response answer = rt::ui::run_form(line_to_purchase_form(call, order, line), call);
    // Closing a view is answered as cancelled, so that the caller does not take it for a purchase
    // order that was made.
    return call.request == Request::View ? Response::Cancelled : answer;
  });
}

std::string UpdateVerkoopNaarInkoopOrder(std::uint8_t status, std::string_view language) {
  // Cleared first, so that a window closed without saving returns an empty string and not the
  // choices of an earlier one.
  chosen_options().clear();
  run_purchase_window([&](const rt::ui::Call& call) {
    if (rt::ui::refused_request(*Access::INKOOPORDER, call.request)) return Response::Cancelled;
    const Response answer = rt::ui::run_form(order_to_purchase_form(call, status, language), call);
    return call.request == Request::View ? Response::Cancelled : answer;
  });
  return chosen_options();
}

// Copies the lines onto the purchase order with this ID; 1 when lines were added and committed, 0
// in all other cases.
std::uint8_t ProcessVerkoopNaarInkoopOrder(std::int32_t order, std::int32_t purchase_id, std::uint8_t preferred_only,
                                           std::uint8_t zero_lines, std::uint8_t language) {
  const rt::OpenGuard tables({Relate::INKOOPORDER, Relate::REGEL, Relate::VERKOOPORDER, Relate::ARTIKEL,
                              Relate::PRIJSINKOOP, Relate::PRIJSAFSPRAAK, Relate::TAALARTIKEL, Relate::RELATIE,
                              Relate::VOORRAAD});
  if (!tables) return 0;
  IKO.clear();
  IKO.ID = purchase_id;
  VKO.clear();
  VKO.NUMMER = order;
  // Both records are read into their buffers because the line copy works from IKO and VKO and not
  // from arguments.
  if (Access::INKOOPORDER->try_fetch(IKO.IDkey) != Status::Ok ||
      Access::VERKOOPORDER->try_fetch(VKO.NummerKey) != Status::Ok)
    return 0;
  // Joins the caller's transaction where it has one: the lines go with the header or not at all.
  rt::Transaction tx({Access::REGEL, Access::VOORRAAD});
  if (tx.status() != Status::Ok) return 0;
  const LineCopyOutcome out = run_line_copy(
      order, {.preferred_only = preferred_only != 0, .zero_lines = zero_lines != 0, .language = language});
  if (out.failed) ovlogic::tell({.title = "Fout", .text = out.message, .icon = rt::MessageIcon::Stop});
  // Leaves before the commit, so lines written before a failure or a cancel are not kept.
  if (out.failed || out.cancelled || out.added == 0) return 0;
  return tx.commit() == Status::Ok ? 1 : 0;
}

void PRESETVERKOOPNAARINKOOPORDER(std::string_view order, std::string_view status) {
  const rt::OpenGuard tables({Relate::RELATIE, Relate::REGEL, Relate::INKOOPORDER, Relate::VERKOOPORDER});
  if (!tables) return;
  VKO.clear();
  // Arguments come as text and are held within the range of the field they go to, here a signed
  // 32-bit number and below one byte for the status.
  VKO.NUMMER = static_cast<std::int32_t>(rt::ui::number_argument(order, 0, 2147483647));
  (void)Access::VERKOOPORDER->try_fetch(VKO.NummerKey);
  REL.clear();
  REL.NUMMER = VKO.RELATIE.value();
  // Stays blank when the order has no customer or he cannot be read; the form trims it to empty.
  std::string language = "  ";
  if (VKO.RELATIE.value() != 0 && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok) language = REL.TAAL.get_text();
  IKO.clear();
  const auto sales_status = static_cast<std::uint8_t>(rt::ui::number_argument(status, 0, 255));
  // The header and its lines are stored by the window's OK, in one transaction: there is no
  // number to reserve before and nothing to remove after a cancel.
  if (ovlogic::call_window([&] { (void)UpdateVerkoopNaarInkoopOrder(sales_status, language); }, Request::Insert) !=
      Response::Completed)
    return;
  // IKO's buffer still holds the order the window stored, which gives its status and number here.
  // A price request is only reported, as number 12 would be with \"12-00\", and is not offered for
  // placing.
  if (IKO.STATUS.value() == purchase_price_request) {
    ovlogic::tell({.text = "De prijsaanvraag is aangemaakt onder nummer " + std::to_string(IKO.NUMMER.value()) + "-00."});
    return;
  }
  // Placing asks right 303 here as the single line's window does.
  offer_placing(placing_talk([](std::int16_t right) { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right) != 0; }));
}
