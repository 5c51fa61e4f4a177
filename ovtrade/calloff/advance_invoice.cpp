/*
 * Runs the window that bills an advance on a sales order, from its defaults to the stored rows.
 * The order must be in VKO's buffer throughout, since defaults, texts, currency and stored keys
 * are read from there and not passed along. One shared Advance carries the values from the
 * window's bindings to its check, which validates them, asks for confirmation and stores them
 * before the window passes. The buffers of VAL, VSN, VKF, REG and BTC are overwritten on the way,
 * so callers cannot count on their earlier contents.
 */
#include "ovtrade/calloff/advance_invoice.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/trade/betalingsconditie.h"
#include "ovlogic/party.h"
#include "ovlogic/language_texts.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovprint/document_frame.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/window.h"

namespace ovtrade::calloff {

const char* const advance_failed = "Er kon geen factuur worden aangemaakt.";

namespace advance_detail {

using rt::Decimal;
using rt::data::Status;

constexpr std::int16_t right_finalise = 203, right_payment_condition = 217;
// The same limits cut the standard texts when the window is declared and refuse the filled texts
// before storing.
constexpr std::size_t description_room = 40, extended_room = 1000;

// A text without its padding on either side.
std::string unpadded(std::string_view text) {
  text = rt::rtrim(text);
  // For an all-blank text find_first_not_of gives npos; min turns that into the text's size, as
  // remove_prefix may not go past the end.
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  return std::string(text);
}

// An amount as the texts show it: a point between thousands, two decimals after a comma.
std::string amount_text(const Decimal& d) { return unpadded(rt::format("@n-14.`2", d)); }

// Gives an empty sign when the order has no currency or its code is not found, so the amounts are
// then shown without one.
std::string currency_sign() {
  VAL.clear();
  VAL.CODE = rt::rtrimmed(VKO.VALUTA);
  if (VAL.CODE.str().empty() || Access::VALUTA->try_fetch(VAL.CodeKey) != Status::Ok) return {};
  return rt::rtrimmed(VAL.MUNT);
}

// The earlier advances of the order, as the list shows them.
std::vector<rt::ui::ListRow> earlier_advances() {
  // The rows are gathered first and the view closed before the invoices are fetched one by one.
  // Only plain values are kept in found, as a row of the view is gone once the next page is read.
  std::vector<rt::ui::ListRow> rows;
  rt::View view(*Access::VOORSCHOTNOTA);
  view.order(&VSN.VerkoopOrderKey);
  VSN.clear();
  // The order number has to be in VSN's buffer, after the clear and before the view opens, because
  // the range on the key's first field takes its value from there.
  VSN.VERKOOPORDER = VKO.NUMMER.value();
  view.range(1);
  if (view.open() != Status::Ok) return rows;
  std::vector<std::pair<std::int32_t, std::pair<std::int64_t, Decimal>>> found;
  Status st = view.first(100);
  while (st == Status::Ok && view.size() > 0) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& r = static_cast<const VOORSCHOTNOTA&>(view.row(i));
      found.push_back({static_cast<std::int32_t>(r.VERKOOPFACTUUR.value()), {r.PERCENTAGE.value(), r.VOORSCHOT.value()}});
    }
    // A page of fewer than 100 rows is the last. With exactly 200 advances two full pages are
    // read, and the empty third ends the loop through the size test.
    if (view.size() < 100) break;
    st = view.after(view.position(view.size() - 1), 100);
  }
  view.close();
  for (const auto& [id, figures] : found) {
    VKF.clear();
    VKF.ID = id;
    const bool there = Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) == Status::Ok;
    // An invoice without a number yet and one that cannot be found both show as Proforma; only the
    // latter also has a blank date.
    const std::string invoice = there && VKF.NUMMER.value() != 0 ? std::to_string(VKF.NUMMER.value()) : "Proforma";
    const std::string date = there ? rt::format("@d6-b", Decimal(VKF.DATUM.get_int())) : std::string();
    rows.push_back({.cells = {{.text = invoice}, {.text = date}, {.text = std::to_string(figures.first)},
                              {.text = amount_text(figures.second)}}});
  }
  return rows;
}

}  // namespace advance_detail

// The product is divided first and rounded once at the end: 30 percent of 1,234.56 is 370.368,
// which becomes 370.37.
rt::Decimal advance_at(const rt::Decimal& principal, std::uint8_t percentage) {
  return ovlogic::ROUND(principal * rt::Decimal(percentage) / rt::Decimal(100), ovlogic::cent());
}

ovlogic::Outcome<AdvanceTexts> filled_advance_texts(const Advance& a) {
  using namespace advance_detail;
  using Out = ovlogic::Outcome<AdvanceTexts>;
  AdvanceTexts t;
  // Filling can shorten or lengthen the text: a template of 40 characters holding [order] becomes
  // 38 with order 12345, but 41 with order 12345678, which is refused below.
  t.description = ovprint::FINDREPLACE(a.description, "order", std::to_string(VKO.NUMMER.value()));
  if (!rt::rtrimmed(a.extended).empty()) {
    const std::string sign = currency_sign();
    // The outer unpadded removes the leading space that remains when there is no currency sign.
    const auto money = [&sign](const rt::Decimal& d) { return unpadded(sign + " " + amount_text(d)); };
    t.extended = ovprint::FINDREPLACE(a.extended, "procent", std::to_string(a.percentage));
    // Each replacement works on the result of the one before; starting again from a.extended would
    // lose the placeholders already filled.
    t.extended = ovprint::FINDREPLACE(t.extended, "hoofdsom", money(a.principal));
    t.extended = ovprint::FINDREPLACE(t.extended, "voorschot", money(a.amount));
  }
  // A filled text is never cut: the user shortens it.
  if (rt::rtrimmed(t.description).size() > description_room)
    return Out::refused("De omschrijving is met het ordernummer langer dan 40 tekens.");
  if (rt::rtrimmed(t.extended).size() > extended_room)
    return Out::refused("De uitgebreide omschrijving is ingevuld langer dan 1000 tekens.");
  return Out::ok(std::move(t));
}

// Writes three rows that depend on each other: the invoice comes first because its ID goes into
// both the line and the link. Each refusal returns before the commit, so a failure at a later row
// must not leave the earlier ones behind.
ovlogic::Outcome<std::int32_t> store_advance_invoice(const Advance& a) {
  using namespace advance_detail;
  using Out = ovlogic::Outcome<std::int32_t>;
  // Filled before the transaction begins, so a text that is too long is refused without involving
  // the three tables.
  const ovlogic::Outcome<AdvanceTexts> texts = filled_advance_texts(a);
  if (!texts) return Out::refused(texts.message);
  rt::Transaction tx({Access::VERKOOPFACTUUR, Access::REGEL, Access::VOORSCHOTNOTA});
  if (tx.status() != Status::Ok) return Out::refused("De facturen kunnen niet worden bijgewerkt.");
  const std::int32_t order = VKO.NUMMER.value();
  // Priming supplies the new ID in VKF's buffer, so it comes before the other fields are set.
  Access::VERKOOPFACTUUR->prime_record();
  const std::int32_t id = VKF.ID.value();
  if (id == 0) return Out::refused("Er is geen factuurnummer meer vrij.");
  VKF.RELATIE = VKO.RELATIE.value();
  VKF.VALUTA = rt::rtrimmed(VKO.VALUTA);
  VKF.RAYON = rt::rtrimmed(VKO.RAYON);
  VKF.REFERENTIE = a.reference;
  VKF.OPMERKING = a.remark;
  VKF.BETALINGSCONDITIE = a.payment_condition;
  if (Access::VERKOOPFACTUUR->try_insert() != Status::Ok)
    return Out::refused("De factuur kan niet worden vastgelegd. " + Access::VERKOOPFACTUUR->refused_text());
  REG.clear();
  REG.VERKOOPFACTUUR = VKF.ID.value();
  REG.VERKOOPPAKBONREGEL = rt::Decimal(1);
  REG.OMSCHRIJVING = texts->description;
  // The flag is set only together with a text; otherwise both fields stay as REG.clear left them.
  if (!rt::rtrimmed(texts->extended).empty()) {
    REG.OMSCHRIJVINGUITGEBREID = texts->extended;
    REG.OMSCHRIJVINGUITGEBREIDFACTUUR = 1;
  }
  REG.BEDRAG = a.amount;
  REG.BTWCODE = a.vat_code;
  REG.REKENING = a.account;
  if (Access::REGEL->try_insert() != Status::Ok)
    return Out::refused("De factuurregel kan niet worden vastgelegd. " + Access::REGEL->refused_text());
  VSN.clear();
  VSN.VERKOOPORDER = order;
  VSN.VERKOOPFACTUUR = VKF.ID.value();
  // The principal is stored with the advance, so the link row keeps the figure it was based on.
  VSN.HOOFDSOM = a.principal;
  VSN.PERCENTAGE = a.percentage;
  VSN.VOORSCHOT = a.amount;
  if (Access::VOORSCHOTNOTA->try_insert() != Status::Ok)
    return Out::refused("De voorschotnota kan niet worden vastgelegd. " + Access::VOORSCHOTNOTA->refused_text());
  const std::int32_t stored = VKF.ID.value();
  if (tx.commit() != Status::Ok) return Out::refused("De facturen kunnen niet worden bijgewerkt.");
  return Out::ok(stored);
}

// Overwrites the condition, reference, remark and both texts in a with defaults from the order,
// while principal, VAT code and account must already be set by the caller. The handlers capture a
// and condition_text as shared pointers, which keeps the values that the controls are bound to
// alive after this function returns.
rt::ui::SettingsFormDecl advance_window(const std::shared_ptr<Advance>& a) {
  using namespace advance_detail;
  namespace ui = rt::ui;
  auto condition_text = std::make_shared<std::string>();
  a->payment_condition = VKO.BETALINGSCONDITIE.value();
  a->reference = rt::rtrimmed(VKO.REFERENTIE);
  a->remark = rt::rtrimmed(VKO.OPMERKING);
  const std::int32_t customer = VKO.RELATIE.value();
  // The standard text is looked up for the customer and may be cut here, since the user still sees
  // and can edit it; after filling it is refused instead.
  a->description = rt::rtrimmed(Ovlogic::GETTEKSTTAAL("", "Voorschotnota", customer)).substr(0, description_room);
  a->extended = rt::rtrimmed(Ovlogic::GETTEKSTTAAL("", "Tekst voorschot", customer)).substr(0, extended_room);

  ui::SettingsFormDecl d{.procedure = "PresetVoorschotnota", .caption = "Voorschotnota"};
  ui::ControlSpec spin(ui::ControlKind::Spin, "?LOC:Percentage");
  spin.picture("@n4~%~b").range(0, 100).bind(ui::bind(a->percentage));
  ui::ControlSpec extended(ui::ControlKind::Text, "?LOC:OmschrijvingUitgebreid");
  extended.lines(5).bind(ui::bind(a->extended));
  // The b in the picture leaves a zero amount blank, so the entry starts empty; the principal's
  // picture has none and shows zero.
  const auto money = "@n-14.`2b";
  // The list's columns must keep the order of the cells earlier_advances builds: invoice, date,
  // percentage, advance. Their texts come from the rows set in on_open, not from the string they
  // are bound to.
  d.tabs = {ui::tab(
      "Algemeen",
      {ui::row({ui::prompt("Hoofdsom:"), ui::string("?LOC:Hoofdsom", ui::bind(a->principal), "@n-14.`2")}),
       ui::row({ui::prompt("&Percentage:"), std::move(spin)}),
       ui::row({ui::prompt("&Voorschot:"), ui::entry("?LOC:Voorschot", ui::bind(a->amount), money)}),
       ui::row({ui::prompt("&Betalingsconditie:"), ui::entry("?LOC:Betalingsconditie", ui::bind(a->payment_condition), "@n3"),
                ui::button("?CallLookup", "...").tip("Selecteer een betalingsconditie"),
                ui::string("?BTC:Omschrijving", ui::bind(*condition_text), "@s40")}),
       ui::row({ui::prompt("&Referentie:"), ui::entry("?LOC:Referentie", ui::bind(a->reference), "@s40")}),
       ui::row({ui::prompt("Op&merking:"), ui::entry("?LOC:Opmerking", ui::bind(a->remark), "@s40")}),
       ui::row({ui::prompt("&Omschrijving:"), ui::entry("?LOC:Omschrijving", ui::bind(a->description), "@s40")}),
       std::move(extended),
       ui::list("?List", {ui::column("Factuur", ui::bind(*condition_text), 40), ui::column("Datum", ui::bind(*condition_text), 44),
                          ui::column("Percentage", ui::bind(*condition_text), 40),
                          ui::column("Voorschot", ui::bind(*condition_text), 60)},
                5),
       ui::check("?LOC:Factureren", "Direct factureren", ui::bind(a->invoice_now))})};
  // An unknown code blanks the description. The redraw covers the whole window, so an amount
  // recomputed just before becomes visible too.
  const auto show_condition = [a, condition_text](ui::Window& w) {
    BTC.clear();
    BTC.CODE = a->payment_condition;
    *condition_text = Access::BETALINGSCONDITIE->try_fetch(BTC.CodeKey) == Status::Ok ? rt::rtrimmed(BTC.OMSCHRIJVING) : "";
    w.display();
  };
  d.on_open = [show_condition](ui::Window& w) {
    // A nonzero answer means the user lacks the right, hence the negation when enabling.
    const bool no_finalise = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_finalise) != 0;
    const bool no_condition = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_payment_condition) != 0;
    w.enable(w.id_of("?LOC:Factureren"), !no_finalise);
    w.enable(w.id_of("?LOC:Betalingsconditie"), !no_condition);
    // The lookup button follows the entry, as it would otherwise still let the condition be
    // changed.
    w.enable(w.id_of("?CallLookup"), !no_condition);
    w.change(w.id_of("?List")).list.rows = earlier_advances();
    show_condition(w);
  };
  d.on_accepted = [a, show_condition](ui::Window& w, const std::string& name) {
    // Only a new percentage recomputes the amount: with a principal of 2,000.00, 25 gives 500.00,
    // which the user may then type over.
    if (name == "?LOC:Percentage") a->amount = advance_at(a->principal, a->percentage);
    // The button opens the lookup each time, the entry only when the typed code does not exist.
    if (name == "?CallLookup" ||
        (name == "?LOC:Betalingsconditie" && [&a] {
          BTC.clear();
          BTC.CODE = a->payment_condition;
          return Access::BETALINGSCONDITIE->try_fetch(BTC.CodeKey) != Status::Ok;
        }())) {
      // The choice is read from BTC's buffer, so nothing may load another condition between the
      // lookup's return and that read. After a cancel the typed code stays and the focus returns
      // to it; the check judges it later.
      if (ovlogic::call_window([] { BrowseBetalingsconditie("V"); }, rt::ui::Request::Select) ==
          rt::ui::Response::Completed)
        a->payment_condition = BTC.CODE.value();
      else w.select(w.id_of("?LOC:Betalingsconditie"));
    }
    show_condition(w);
  };
  // The order matters: field checks first, then the question, then the storing, so the user
  // confirms only an entry that can be tried. Because storing happens in here, the form passes
  // only once the invoice is committed.
  d.check = [a] {
    // An advance equal to the principal, at 100 percent, is accepted; zero is not.
    if (a->amount.is_zero()) return ui::refuse("?LOC:Voorschot");
    // More than the principal is no advance on it.
    if (a->amount > a->principal) return ui::refuse("?LOC:Voorschot", "Het voorschot is hoger dan de hoofdsom.");
    if (rt::rtrimmed(a->description).empty()) return ui::refuse("?LOC:Omschrijving");
    // The advance books the condition's terms: one for sales, and there.
    if (!ovlogic::check_payment_condition(a->payment_condition, ovlogic::TradeSide::Sales, true))
      return ui::refuse("?LOC:Betalingsconditie");
    // Storing fills the texts again, but trying it here reports a text that is too long at its
    // entry, before the question is asked.
    if (const ovlogic::Outcome<AdvanceTexts> t = filled_advance_texts(*a); !t)
      return ui::refuse("?LOC:Omschrijving", t.message);
    if (!ovlogic::ask({.title = "Bevestiging", .text = "Weet u zeker dat u een voorschotnota wilt aanmaken?",
                       .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo,
                       .default_answer = rt::MessageAnswer::No}))
      return ui::refuse("");
    const ovlogic::Outcome<std::int32_t> made = store_advance_invoice(*a);
    if (!made) return ui::refuse("", std::string(advance_failed) + "|" + made.message);
    // The advance is already committed at this point, and the result of the call is ignored, so
    // whatever happens in that window does not undo it.
    if (a->invoice_now != 0) {
      // The invoice window opens once the invoice is there for it.
      (void)ovbase::call_procedure("PresetVerkoopFactuur", {std::to_string(*made)});
    }
    return ui::passed();
  };
  return d;
}

}  // namespace ovtrade::calloff

// Sets the three values the window does not ask for before advance_window fills in the rest.
// Currency and payment condition are among the tables because the texts and the lookup read them,
// though the storing transaction leaves them out.
void PresetVoorschotnota(rt::Decimal principal, std::uint8_t vat_code, std::int32_t account) {
  auto a = std::make_shared<ovtrade::calloff::Advance>();
  a->principal = principal;
  a->vat_code = vat_code;
  a->account = account;
  ovlogic::run_window({Relate::VERKOOPFACTUUR, Relate::REGEL, Relate::VOORSCHOTNOTA, Relate::BETALINGSCONDITIE,
                       Relate::VALUTA},
                      Ovtrade::settings(), [&](const rt::ui::Call& call) {
    return rt::ui::run_settings_form(ovtrade::calloff::advance_window(a), call);
  });
}
