/*
 * Reprices the lines of the order in VKO's buffer and can move that order to another customer or
 * currency. The window keeps its choices in one RefreshWindow, which the check boxes, lookups,
 * check and save all work on. The check asks the two refusal functions; after a confirmation the
 * save calls refresh_line_prices, which fetches the lines one by one into REG, writes them in one
 * transaction and changes VKO after the commit. VKO must hold the order from start to end, while
 * REG, REL and VAL are overwritten along the way.
 */
#include "ovtrade/orders/order_price_refresh.h"

#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/finance/valuta.h"
#include "ovlogic/checks.h"
#include "ovlogic/group_accounts.h"
#include "ovlogic/lookups.h"
#include "ovlogic/money.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/orders/line_rules.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/decimal.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/window.h"

namespace ovtrade::orders {

using rt::Decimal;
using rt::data::Status;

namespace {

constexpr const char* refresh_invalid_customer = "U heeft ongeldige debiteur (of prospect) opgegeven.";

// The lines of the order in VKO's buffer, in line order.
std::vector<Decimal> line_numbers() {
  std::vector<Decimal> out;
  const std::int32_t order = VKO.NUMMER.value();
  REG.clear();
  REG.VERKOOPORDER = order;
  // Reading starts at the order's first line in OrderKey and stops at a line of another order or
  // at any status other than Ok. REG is left on whatever was read last, so callers fetch a line
  // again before using it.
  Access::REGEL->set_from(REG.OrderKey);
  while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPORDER.value() == order)
    out.push_back(REG.VERKOOPORDERREGEL.value());
  return out;
}

// Leaves the line in REG, which skipped() reads without an argument, so a successful fetch has to
// come first.
bool fetch_line(const Decimal& number) {
  REG.clear();
  REG.VERKOOPORDER = VKO.NUMMER.value();
  REG.VERKOOPORDERREGEL = number;
  return Access::REGEL->try_fetch(REG.OrderKey) == Status::Ok;
}

// The line in REG's buffer keeps its price: delivered, no article, hidden or on a contract.
bool skipped() {
  // The article is trimmed first, so a field holding nothing but blanks counts as no article.
  return REG.VERKOOPPAKBON.value() != 0 || trimmed(REG.ARTIKEL).empty() || REG.VERBERGEN.value() != 0 ||
         REG.AFROEPCONTRACT.value() != 0;
}

std::string refresh_line_text(const Decimal& number) { return number.normalized().to_string(); }

}  // namespace

// The customer is fetched into REL and stays there, so whatever REL held before the call is lost.
std::string refresh_customer_refusal(std::int32_t relation) {
  REL.clear();
  REL.NUMMER = relation;
  if (Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) return refresh_invalid_customer;
  const std::string kind = trimmed(REL.SOORT);
  // A "P" relation passes while the order is still a quote; with any other status the same
  // relation is refused and "D" is required.
  const bool kind_fits = kind == "D" || (kind == "P" && VKO.STATUS.value() == status_quote);
  // The region is compared only when ALLEENEIGENORDERSFACTUREN is set; at 0 a customer of any
  // region fits.
  const bool own = GLO::ALLEENEIGENORDERSFACTUREN.load() == 0 || trimmed(REL.RAYON) == ovlogic::own_region();
  return kind_fits && own ? std::string() : refresh_invalid_customer;
}

std::string refresh_currency_refusal(const std::string& currency) {
  if (currency == trimmed(VKO.VALUTA)) return {};
  for (const Decimal& number : line_numbers()) {
    // Hidden lines do not block the currency, because refresh_line_prices sets their amounts to
    // zero. A line that cannot be fetched is passed over here, but stops the refresh itself.
    if (!fetch_line(number) || REG.VERBERGEN.value() != 0 || !skipped()) continue;
    if (!REG.PRIJS.value().is_zero() || !REG.BEDRAG.value().is_zero())
      return "De valuta kan niet worden gewijzigd: regel " + refresh_line_text(number) +
             " behoudt zijn prijs en bedrag in de huidige valuta.";
  }
  return {};
}

RefreshOutcome refresh_line_prices(std::int32_t relation, const std::string& currency) {
  RefreshOutcome out;
  // Asked again here although the window's check did so, so that the rule also holds for a caller
  // without that window.
  if (std::string refused = refresh_currency_refusal(currency); !refused.empty()) {
    out.refused = std::move(refused);
    return out;
  }
  // The rate is looked up before the transaction starts, so a currency without one ends the run
  // with no line touched.
  const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(currency);
  if (!rate) {
    out.refused = rate.message;
    return out;
  }
  // Taken while VKO still holds the old customer; it decides on the lines' codes below and on the
  // outcome's changed flag.
  const bool other_customer = relation != VKO.RELATIE.value();
  // The numbers are collected beforehand because the loop fetches and updates through the same REG
  // buffer and manager that line_numbers reads with.
  const std::vector<Decimal> numbers = line_numbers();
  // The returns inside the loop leave this transaction without a commit, which undoes the lines
  // already written.
  rt::Transaction tx({Access::REGEL});
  if (tx.status() != Status::Ok) {
    out.refused = "Er kan geen transactieframe worden opgebouwd.";
    return out;
  }
  for (const Decimal& number : numbers) {
    if (!fetch_line(number)) {
      out.refused = "Regel " + refresh_line_text(number) + " kon niet worden aangepast";
      return out;
    }
    bool write = false;
    // A hidden line with an amount loses its price, discount and amount: price 5 and amount 45
    // both become 0. It is written for that reason alone, since skipped() is true for hidden lines
    // and the repricing below passes them by.
    if (REG.VERBERGEN.value() != 0 && !REG.BEDRAG.value().is_zero()) {
      REG.PRIJS = Decimal(0);
      REG.KORTING = Decimal(0);
      REG.BEDRAG = Decimal(0);
      write = true;
    }
    if (!skipped()) {
      reprice_line(relation, currency, *rate);
      // BTWCODE and REKENING are looked up by customer and article, so they are renewed for
      // another customer; with the same customer the line keeps the ones it has.
      if (other_customer) {
        REG.BTWCODE = Ovlogic::GETBTWCODE(relation, REG.ARTIKEL.str());
        REG.REKENING = Ovlogic::GETOPBRENGSTREKENING(relation, REG.ARTIKEL.str());
      }
      write = true;
    }
    // A skipped line that was not cleared above is left unwritten.
    if (write && Access::REGEL->try_update() != Status::Ok) {
      out.refused = "Regel " + refresh_line_text(number) + " kon niet worden aangepast";
      return out;
    }
  }
  if (tx.commit() != Status::Ok) {
    out.refused = "De prijzen konden niet worden vastgelegd.";
    return out;
  }
  // Also true when no line qualified: the run succeeded, and a new customer or currency still has
  // to reach VKO.
  out.written = true;
  // Must be worked out before the assignments below, after which the currency would always equal
  // VKO's.
  out.changed = other_customer || currency != trimmed(VKO.VALUTA);
  // VKO follows after the commit, so a refused run leaves the order's customer and currency
  // matching its lines.
  if (out.changed) {
    VKO.RELATIE = relation;
    VKO.VALUTA = currency;
    REL.clear();
    REL.NUMMER = relation;
    (void)Access::RELATIE->try_fetch(REL.NummerKey);
  }
  return out;
}

namespace {

namespace ui = rt::ui;

// The window's fields and handlers refer to this object directly, so it must outlive the window.
struct RefreshWindow {
  std::uint8_t other_customer = 0, other_currency = 0;
  std::int32_t relation = 0;
  std::string currency;
  bool checks_usable = false;
};

// Clearing a check box puts the order's own value back: tick, choose customer 1234, untick, and
// the save works with the order's customer again.
void follow_checks(RefreshWindow& v, ui::Window& w) {
  if (v.other_customer == 0) v.relation = VKO.RELATIE.value();
  if (v.other_currency == 0) v.currency = trimmed(VKO.VALUTA);
  for (const char* name : {"?LOC:Relatie:Prompt", "?LOC:Relatie", "?CallLookupRelatie"})
    w.enable(w.id_of(name), v.other_customer != 0);
  for (const char* name : {"?LOC:Valuta:Prompt", "?LOC:Valuta", "?CallLookupValuta"})
    w.enable(w.id_of(name), v.other_currency != 0);
  w.display();
}

// The customer is taken when it may have the order; else it returns to the order's own.
bool customer_taken(RefreshWindow& v, ui::Window& w) {
  // The order's own customer is accepted untested, here and in the check at OK, so prices can be
  // refreshed even when that customer would no longer be allowed to take the order over.
  if (v.relation == VKO.RELATIE.value() || refresh_customer_refusal(v.relation).empty()) return true;
  Ovlogic::FOUTIEVEINVOER(refresh_invalid_customer);
  v.relation = VKO.RELATIE.value();
  w.select(w.id_of("?LOC:Relatie"));
  w.display();
  return false;
}

bool currency_exists(const std::string& code) {
  // An empty code counts as existing, so leaving the field blank does not open the list.
  if (code.empty()) return true;
  VAL.clear();
  VAL.CODE = code;
  return Access::VALUTA->try_fetch(VAL.CodeKey) == Status::Ok;
}

// The handlers keep references to both v and call, so neither may go out of scope before the
// window has closed.
ui::SettingsFormDecl refresh_window(RefreshWindow& v, const ui::Call& call) {
  ui::SettingsFormDecl d{.procedure = "UpdateVerkoopOrderRegelPrijzen",
                         .caption = std::string("Actualiseer prijzen voor ") +
                                    (VKO.STATUS.value() != status_quote ? "order " : "offerte ") +
                                    std::to_string(VKO.NUMMER.value()),
                         .icon = "Icons\\cog_euro.ico"};
  d.ok_tip = "Start proces";
  d.tabs = {ui::tab(
      "Algemeen",
      {
          ui::row({ui::image("?Info", "Icons\\information.ico"),
                   ui::group("", {ui::string("?Uitleg1", "Met deze functie kunt u de (nog niet geleverde) orderregels voorzien"),
                                  ui::string("?Uitleg2", "van de actuele verkoopprijs."),
                                  ui::string("?Uitleg3",
                                             "Let op! Deze functie werkt alleen voor offerte-/orderregels met een artikelcode.")})}),
          ui::check("?LOC:RelatieWijzigen", "Order aan andere klant toekennen", ui::bind(v.other_customer)),
          ui::row({ui::prompt("&Klant:", "?LOC:Relatie:Prompt"), ui::entry("?LOC:Relatie", ui::bind(v.relation), "@n_8b").width(40),
                   ui::button("?CallLookupRelatie", "")
                       .icon("Icons\\magnifier.ico")
                       .tip("Selecteer een klant")
                       .width(14)
                       .lookup(),
                   ui::string("?REL:Naam", ui::bind([&v] { return Ovlogic::LOOKUPRELATIE(v.relation); }, nullptr))
                       .width(160)}),
          ui::check("?LOC:ValutaWijzigen", "Valuta wijzigen", ui::bind(v.other_currency)),
          ui::row({ui::prompt("&Valuta:", "?LOC:Valuta:Prompt"), ui::entry("?LOC:Valuta", ui::bind(v.currency), "@s3").width(24),
                   ui::button("?CallLookupValuta", "")
                       .icon("Icons\\magnifier.ico")
                       .tip("Selecteer een valutasoort")
                       .width(14)
                       .lookup()}),
          ui::string("?Waarschuwing", "Let op! Regels uit een afroepcontract worden genegeerd."),
      })};

  // With only_unknown, for a typed number, the list opens only if the number is not 0 and has no
  // name; the lookup button passes false and opens it regardless. The list is handed the number in
  // REL and leaves the chosen customer there.
  const auto choose_customer = [&v, &call](ui::Window& w, bool only_unknown) {
    if (call.request == ui::Request::View) return;  // a view opens no lookup
    if (only_unknown && (v.relation == 0 || !Ovlogic::LOOKUPRELATIE(v.relation).empty())) {
      (void)customer_taken(v, w);
      return;
    }
    REL.clear();
    REL.NUMMER = v.relation;
    if (call.call_procedure(SelectRelatie, "K", ui::Request::Select) == ui::Response::Completed) {
      v.relation = static_cast<std::int32_t>(REL.NUMMER.value());
      (void)customer_taken(v, w);
    } else if (only_unknown) {
      // The list was cancelled after an unknown number: the number stays in the field and the
      // cursor returns to it.
      w.select(w.id_of("?LOC:Relatie"));
    }
    w.display();
  };
  // Works like choose_customer, but a chosen currency is not tested against the order's lines
  // until OK.
  const auto choose_currency = [&v, &call](ui::Window& w, bool only_unknown) {
    if (call.request == ui::Request::View) return;  // a view opens no lookup
    if (only_unknown && currency_exists(v.currency)) return;
    VAL.clear();
    VAL.CODE = v.currency;
    if (call.call_procedure(BrowseValuta, ui::Request::Select) == ui::Response::Completed)
      v.currency = trimmed(VAL.CODE);
    else if (only_unknown)
      w.select(w.id_of("?LOC:Valuta"));
    w.display();
  };
  d.on_open = [&v](ui::Window& w) {
    for (const char* name : {"?LOC:RelatieWijzigen", "?LOC:ValutaWijzigen"}) w.enable(w.id_of(name), v.checks_usable);
    follow_checks(v, w);
  };
  d.on_accepted = [&v, choose_customer, choose_currency](ui::Window& w, const std::string& name) {
    if (name == "?LOC:RelatieWijzigen" || name == "?LOC:ValutaWijzigen") follow_checks(v, w);
    if (name == "?LOC:Relatie") choose_customer(w, true);
    if (name == "?CallLookupRelatie") choose_customer(w, false);
    if (name == "?LOC:Valuta") choose_currency(w, true);
    if (name == "?CallLookupValuta") choose_currency(w, false);
  };
  d.check = [&v]() -> ui::Verdict {
    // Needed besides the test on entry, because a cancelled list leaves an unknown number
    // standing.
    if (v.relation != VKO.RELATIE.value() && !refresh_customer_refusal(v.relation).empty()) {
      Ovlogic::FOUTIEVEINVOER(refresh_invalid_customer);
      return ui::refuse("?LOC:Relatie");
    }
    if (const std::string refused = refresh_currency_refusal(v.currency); !refused.empty()) {
      ovlogic::tell({.title = "Valuta wijzigen", .text = refused, .icon = rt::MessageIcon::Exclamation});
      return ui::refuse("?LOC:Valuta");
    }
    return ui::passed();
  };
  // The window closes after "OK" whatever the answer; No changes nothing.
  d.save = [&v]() -> ui::Verdict {
    if (!ovlogic::ask({.title = "Prijzen actualiseren",
                       .text = "Weet u zeker dat u prijzen op de orderregels wilt aanpassen?",
                       .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo,
                       .default_answer = rt::MessageAnswer::No}))
      return ui::passed();
    const RefreshOutcome o = refresh_line_prices(v.relation, v.currency);
    if (!o.written) ovlogic::tell({.title = "Fout", .text = o.refused, .icon = rt::MessageIcon::Stop});
    return ui::passed();
  };
  return d;
}

}  // namespace

}  // namespace ovtrade::orders

void UpdateVerkoopOrderRegelPrijzen() {
  using namespace ovtrade::orders;
  ovlogic::run_window({Relate::REGEL, Relate::ARTIKEL, Relate::VERKOOPAFROEPREGEL, Relate::PRIJSAFSPRAAK,
                       Relate::RELATIE, Access::VALUTA},
                      Ovtrade::settings(), [](const rt::ui::Call& call) {
                        RefreshWindow v;
                        v.relation = VKO.RELATIE.value();
                        v.currency = trimmed(VKO.VALUTA);
                        // The comparison relies on the order of the status values: from
                        // status_backorder upwards the check boxes stay off, so customer and
                        // currency remain the order's own while its prices can still be refreshed.
                        v.checks_usable = VKO.STATUS.value() < status_backorder && call.request != rt::ui::Request::View;
                        return rt::ui::run_settings_form(refresh_window(v, call), call);
                      });
}
