/*
 * Copies a sales order or quote to a new document and runs the window that asks how. The window
 * collects its answers in a SalesCopyWindow; OK checks the customer, hands the answers to
 * copy_sales_order and shows the outcome as a message. The work goes through the shared record
 * buffers VKO (header), REG (line) and REL (customer), so the steps have a fixed order: the
 * customer check loads REL, new_header reads it, and finished lines are taken out of REG as
 * clones. Lines are built and held against the free stock before write_copy stores header and
 * lines in one transaction.
 */
#include "ovtrade/orders/order_copy.h"

#include <charconv>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/checks.h"
#include "ovlogic/group_accounts.h"
#include "ovlogic/discounts.h"
#include "ovlogic/lookups.h"
#include "ovlogic/money.h"
#include "ovlogic/numbering.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/orders/line_rules.h"
#include "ovtrade/orders/order_form_state.h"
#include "ovtrade/orders/order_rights.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/decimal.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/window.h"

namespace ovtrade::orders {

using rt::Decimal;
using rt::data::Status;

namespace {

constexpr const char* invalid_customer = "U heeft een ongeldig nummer opgegeven.";
constexpr const char* source_missing = "De order/offerte kan niet worden gekopieerd";
constexpr const char* not_made = "De order/offerte kan niet worden aangemaakt.";
constexpr const char* not_stored = "De order/offerte kan niet worden vastgelegd.";
constexpr const char* no_transaction = "Er kan geen transactieframe worden opgebouwd.";

std::string line_text(const Decimal& number) { return number.normalized().to_string(); }

std::int64_t basis_number(const char* key) {
  return ovlogic::setting_integer(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key), 0, 99999999);
}

// The new header in VKO's buffer from the source's record and the new customer in REL's.
void new_header(const VERKOOPORDER& source, const CopyChoices& c) {
  // Wipes the buffer the source was fetched into, so `source` has to be a separate clone. Fields
  // not set below, the document number among them, start empty.
  VKO.clear();
  VKO.DATUM = GLO::BOEKINGSDATUM.load();
  VKO.RELATIE = c.relation;
  // The currency stays the source's even when the customer's preferences are taken over; the rate
  // for the lines is looked up from this field afterwards.
  VKO.VALUTA = source.VALUTA.get_text();
  VKO.REFERENTIE = source.REFERENTIE.get_text();
  VKO.OPMERKING = source.OPMERKING.get_text();
  VKO.BLOKKADE = source.BLOKKADE.value();
  if (c.preferences) {
    VKO.RAYON = REL.RAYON.get_text();
    VKO.AFLEVERADRES = REL.AFLEVERADRES.value();
    VKO.VERZENDWIJZE = REL.VERZENDWIJZE.value() != 0 ? REL.VERZENDWIJZE.value() : basis_number("Verzendwijze");
    // Condition 1 on the customer stands for the general setting, and 0 at the end falls back to
    // the source. With 14 on the source: customer 30 gives 30, customer 0 gives 14, and customer 1
    // gives the setting, or 14 when that is 0.
    std::int64_t condition = REL.BETALINGSCONDITIE.value();
    if (condition == 1) condition = basis_number("Betalingsconditie");
    VKO.BETALINGSCONDITIE = condition != 0 ? condition : source.BETALINGSCONDITIE.value();
    VKO.KORTING = REL.KORTINGORDERFACTUUR.value();
  } else {
    VKO.RAYON = source.RAYON.get_text();
    VKO.AFLEVERADRES = source.AFLEVERADRES.value();
    VKO.VERZENDWIJZE = source.VERZENDWIJZE.value();
    VKO.BETALINGSCONDITIE = source.BETALINGSCONDITIE.value();
    VKO.KORTING = source.KORTING.value();
  }
  const std::uint8_t from = static_cast<std::uint8_t>(source.STATUS.value());
  VKO.STATUS = copied_status(from, c.to_quote);
  // Only a copied quote loses its block. An order turned into a quote keeps the BLOKKADE taken
  // over above.
  if (from == status_quote) VKO.BLOKKADE = 0;  // and VKO:Sluiten stays cleared
}

// The line in REG's buffer as the copy holds it, from the source's line there.
void copied_line(std::int32_t source_relation, const CopyChoices& c, const ovlogic::CurrencyRate& rate) {
  // What ties the line to the source's packing slip, invoice and call-off contract is dropped,
  // with the quantities already handled. copied_lines must therefore test the slip and backorder
  // before it calls this.
  REG.VERKOOPPAKBON = 0;
  REG.VERKOOPPAKBONREGEL = Decimal(0);
  REG.VERKOOPFACTUUR = 0;
  REG.MAGAZIJNDATUM = 0;
  REG.AFROEPCONTRACT = 0;
  REG.MAGAZIJNPRIJS = Decimal(0);
  REG.BACKORDER = Decimal(0);
  REG.GELEVERD = Decimal(0);
  REG.REEDSGELEVERD = Decimal(0);
  // A line with a quantity is reversed through that quantity and its amount recomputed: 5 ordered
  // becomes -5. A line without one has only its amount to turn, so 50 becomes -50.
  if (c.reverse) {
    if (!REG.BESTELD.value().is_zero()) {
      REG.BESTELD = -REG.BESTELD.value();
      compute_line_amount(rate);
    } else {
      REG.BEDRAG = -REG.BEDRAG.value();
    }
  }
  // Lines without an article have no price to look up and nothing to call off, so refreshing and
  // drawing on a contract are skipped for them. A line with VERBERGEN set keeps its price too.
  const bool article = !trimmed(REG.ARTIKEL).empty();
  if (c.refresh_prices && article && REG.VERBERGEN.value() == 0)
    reprice_line(c.relation, VKO.VALUTA.str(), rate, false);
  // The result is dropped, so whatever the call reports, the copy goes on.
  if (article) (void)draw_on_call_off(c.relation);
  // Recomputed from what the steps above left in REG. A line with price 0 is left out, which keeps
  // an amount entered without a price, such as the -50 of a reversed line.
  if (!REG.PRIJS.value().is_zero()) compute_line_amount(rate);
  // VAT code and revenue account are looked up by customer and article, so they are renewed only
  // when the customer changes, and only on lines that carry a price or an amount.
  if (c.relation != source_relation && (!REG.PRIJS.value().is_zero() || !REG.BEDRAG.value().is_zero())) {
    REG.BTWCODE = Ovlogic::GETBTWCODE(c.relation, REG.ARTIKEL.str());
    REG.REKENING = Ovlogic::GETOPBRENGSTREKENING(c.relation, REG.ARTIKEL.str());
  }
  // The copy starts with the full ordered quantity to deliver. check_free_stock reads this field
  // as the quantity wanted and sets it to 0 for a line that goes to backorder.
  REG.GELEVERD = REG.BESTELD.value();
}

// The copied lines of `source`, in line order; lines on a packing slip that still have a
// backorder stay behind.
std::vector<std::unique_ptr<rt::Record>> copied_lines(std::int32_t source, std::int32_t source_relation,
                                                     const CopyChoices& c, const ovlogic::CurrencyRate& rate) {
  // The source is read to its end before a line is changed: the loop tests REG for the end of the
  // order, and copied_line works in that same buffer.
  std::vector<std::unique_ptr<rt::Record>> read;
  REG.clear();
  REG.VERKOOPORDER = source;
  Access::REGEL->set_from(REG.OrderKey);
  while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPORDER.value() == source) {
    // A line on a slip with backorder 3 is skipped; one on a slip with backorder 0 is copied, and
    // so is a line on no slip at all.
    if (REG.VERKOOPPAKBON.value() != 0 && !REG.BACKORDER.value().is_zero()) continue;
    read.push_back(REG.clone());
  }
  for (std::unique_ptr<rt::Record>& line : read) {
    REG.copy_from(*line);
    copied_line(source_relation, c, rate);
    // REG is reused for the next line, so the changed record replaces the one that was read.
    line = REG.clone();
  }
  return read;
}

// The free-stock check over the copied lines, before anything is written: lines of one
// article and warehouse draw on one free stock in line order. With 'B' a short line goes to
// backorder; with 'S' the user is asked, and Yes sends every later short line there as well.
// True when a line went to backorder.
bool check_free_stock(std::vector<std::unique_ptr<rt::Record>>& lines, const CopyAsker& ask) {
  const std::string control = trimmed(GLO::VOORRAADCONTROLE.get());
  const std::uint8_t status = static_cast<std::uint8_t>(VKO.STATUS.value());
  // Quotes, and any other value of the setting, leave the lines untouched and ask nothing.
  if (status == status_quote || (control != "B" && control != "S")) return false;
  // What is left per article and warehouse while the lines are walked. The stock is asked once per
  // pair, because nothing is written yet and a second query would not know about the earlier lines
  // of this copy.
  std::map<std::pair<std::string, std::uint8_t>, Decimal> free;
  bool all = control == "B", any = false;
  for (std::unique_ptr<rt::Record>& line : lines) {
    REG.copy_from(*line);
    const std::uint8_t warehouse = static_cast<std::uint8_t>(REG.MAGAZIJN.value());
    const Decimal quantity = REG.GELEVERD.value();
    // Lines without a warehouse and lines of zero or less, such as those of a credit copy, need no
    // free stock.
    if (warehouse == 0 || quantity <= Decimal(0)) continue;
    const auto at = std::pair{trimmed(REG.ARTIKEL), warehouse};
    if (!free.contains(at)) free[at] = Ovlogic::GETVOORRAADBESCHIKBAAR(warehouse, at.first);
    // With 10 free and lines of 6, 5 and 4: the 6 leaves 4, the 5 is short and goes to backorder
    // without drawing, and the 4 still fits and leaves 0.
    if (free[at] >= quantity) {
      free[at] -= quantity;
      continue;
    }
    if (!all)
      all = ask({.title = "Onvoldoende voorraad", .text = "Wilt u orderregel in backorder zetten?",
                 .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo});
    // No keeps the line as it is and still counts its quantity, so the rest can go below zero: in
    // the example above 4 - 5 = -1, and the line of 4 is then short and brings a new question.
    if (!all) {
      free[at] -= quantity;
      continue;
    }
    // A short line goes to backorder as a whole; it is not split into a part delivered now and a
    // rest.
    REG.GELEVERD = Decimal(0);
    REG.BACKORDER = REG.BESTELD.value();
    line = REG.clone();
    any = true;
  }
  return any;
}

// Header, lines and claims in the caller's transaction; the error text of the first refusal.
std::string write_copy(const std::vector<std::unique_ptr<rt::Record>>& lines, std::int32_t& number) {
  // The header goes first, because the lines need the number it is given.
  const ovlogic::Outcome<std::int64_t> made =
      ovlogic::insert_numbered(*Access::VERKOOPORDER, VKO.NummerKey,
                               {.floor = order_setting_number("EersteVerkooporder"), .checked = false});
  if (!made) return not_made;
  number = static_cast<std::int32_t>(*made);
  for (const std::unique_ptr<rt::Record>& line : lines) {
    REG.copy_from(*line);
    // Until here the line still carries the source's order number. The line numbers are not
    // renumbered, so a line left behind leaves a gap: 1, 2, 3 without 2 is stored as 1 and 3.
    REG.VERKOOPORDER = number;
    if (Access::REGEL->try_insert() != Status::Ok)
      return "Regel " + line_text(REG.VERKOOPORDERREGEL.value()) + " kon niet worden gekopieerd.";
  }
  // Comes after the loop because the claims are worked out from the lines as stored under the new
  // number.
  if (!refresh_claims(stored_lines(number))) return not_stored;
  return {};
}

}  // namespace

std::string copy_customer_refusal(std::int32_t relation) {
  // Overwrites REL on purpose: new_header takes the customer's preferences from the record fetched
  // here.
  REL.clear();
  REL.NUMMER = relation;
  if (relation == 0 || Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) return invalid_customer;
  const std::string kind = trimmed(REL.SOORT);
  if (kind != "D" && kind != "P") return invalid_customer;
  if (GLO::ALLEENEIGENORDERSFACTUREN.load() != 0 && trimmed(REL.RAYON) != ovlogic::own_region())
    return invalid_customer;
  return {};
}

std::uint8_t copied_status(std::uint8_t source_status, bool to_quote) {
  // A quote stays a quote whatever was chosen, so copying does not make an order of it. Without
  // `to_quote` a web order stays a web order, and any other status becomes a plain order.
  if (to_quote || source_status == status_quote) return status_quote;
  return source_status == status_web ? status_web : status_order;
}

CopyOutcome copy_sales_order(std::int32_t source, const CopyChoices& c, const CopyAsker& ask) {
  CopyOutcome out;
  VKO.clear();
  VKO.NUMMER = source;
  if (source == 0 || Access::VERKOOPORDER->try_fetch(VKO.NummerKey) != Status::Ok) {
    out.error = source_missing;
    return out;
  }
  // new_header clears VKO, so the source's record is kept apart; its customer is needed again for
  // the lines.
  const std::unique_ptr<rt::Record> kept = VKO.clone();
  const VERKOOPORDER& original = static_cast<const VERKOOPORDER&>(*kept);
  // Has to precede new_header, which relies on the customer this check leaves in REL.
  if (std::string refused = copy_customer_refusal(c.relation); !refused.empty()) {
    out.error = std::move(refused);
    return out;
  }
  new_header(original, c);
  const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(trimmed(VKO.VALUTA));
  if (!rate) {
    out.error = rate.message;
    return out;
  }
  // The new header is kept outside the buffer while the lines are worked on, and put back before
  // check_free_stock reads its status and write_copy inserts it.
  const std::unique_ptr<rt::Record> header = VKO.clone();
  std::vector<std::unique_ptr<rt::Record>> lines =
      copied_lines(source, static_cast<std::int32_t>(original.RELATIE.value()), c, *rate);
  VKO.copy_from(*header);
  out.back_orders = check_free_stock(lines, ask);

  // Opened only after the stock questions, so no transaction waits for the user's answer.
  rt::Transaction tx({Access::VERKOOPORDER, Access::REGEL, Access::VOORRAAD});
  if (tx.status() != Status::Ok) {
    out.error = no_transaction;
    return out;
  }
  std::int32_t number = 0;
  out.error = write_copy(lines, number);
  // Commits only when write_copy reported nothing; a failed commit gets its own text and takes the
  // same way out as a refused write.
  if (out.error.empty() && tx.commit() != Status::Ok) out.error = not_stored;
  if (!out.error.empty()) {
    tx.rollback();
    // The lines marked for backorder were never stored, so the outcome must not report them.
    out.back_orders = false;
    return out;
  }
  out.number = number;
  VKO.copy_from(*header);
  VKO.NUMMER = number;
  return out;
}

rt::Message copy_closing_message(const CopyOutcome& o) {
  if (!o.error.empty()) return {.title = "Fout", .text = o.error, .icon = rt::MessageIcon::Stop};
  if (o.back_orders)
    return {.title = "Voltooid",
            .text = "De order is gekopieerd naar nummer " + std::to_string(o.number) +
                    "|Eén of meer regels zijn in backorder gezet"};
  return {.title = "Voltooid", .text = "De order/offerte is gekopieerd naar nummer " + std::to_string(o.number)};
}

void prepare_sales_copy(SalesCopyWindow& v, const rt::ui::Call& call) {
  // One refused right out of the three is enough to force the refresh. The box is ticked here and
  // disabled when the window opens, so the user sees what will happen.
  for (const std::int16_t right : {right_break, right_price, right_discount})
    if (call.is_refused(right)) v.prices_forced = true;
  if (v.prices_forced) v.refresh = 1;
  // Must be set before sales_copy_window runs, which hands the picture to the entry field while
  // building it.
  v.picture = Ovlogic::SETRELATIENUMMERSTRING();
}

// The handlers keep references to `v` and `call`, so both must outlive the running form. `kind` is
// taken by value, and its copy action is moved into the save handler.
rt::ui::SettingsFormDecl sales_copy_window(SalesCopyWindow& v, SalesCopyKind kind, const rt::ui::Call& call) {
  namespace ui = rt::ui;
  ui::SettingsFormDecl d{.procedure = kind.procedure, .caption = kind.caption, .icon = "Icons\\copy.ico"};
  d.ok_tip = "Accepteer bewerking";
  std::vector<ui::ControlSpec> fresh;
  if (kind.quote_choices) fresh.push_back(ui::check("?LOC:Prospect", "Prospect", ui::bind(v.prospect)));
  // The name beside the number is read through a function instead of a stored field, so it follows
  // `v.relation` whenever the window is displayed again.
  fresh.push_back(ui::row({ui::prompt("Klant:", "?LOC:Relatie:Prompt"),
                           ui::entry("?LOC:Relatie", ui::bind(v.relation), v.picture).width(40),
                           ui::button("?CallLookup", "")
                               .icon("Icons\\magnifier.ico")
                               .tip("Selecteer een klant (F7)")
                               .key(ui::plain(ui::KeyCode::F7))
                               .width(14)
                               .lookup(),
                           ui::string("?REL:Naam", ui::bind([&v] { return Ovlogic::LOOKUPRELATIE(v.relation); }, nullptr))
                               .width(160)}));
  fresh.push_back(ui::check("?LOC:Voorkeuren", "Voorkeuren klant overnemen", ui::bind(v.preferences))
                      .tip("De voorkeurinstellingen van klant overnemen"));
  fresh.push_back(ui::check("?LOC:PrijzenActualiseren", "Prijzen actualiseren", ui::bind(v.refresh))
                      .tip("Prijzen worden geactualiseerd aan de hand van de actuele conditionele prijslijst"));
  fresh.push_back(ui::check("?LOC:Omkeren", "Waarde/aantallen omkeren", ui::bind(v.reverse)).tip("Order crediteren"));
  if (kind.quote_choices)
    fresh.push_back(ui::check("?LOC:Offerte", "Order kopiëren naar offerte", ui::bind(v.to_quote)));
  d.tabs = {ui::tab(
      "Algemeen",
      {
          ui::string("?Fout", kind.source_missing).hidden(),
          ui::group("Origineel",
                    {ui::row({ui::prompt("Klant:"), ui::string("?LOC:Naam", ui::bind(v.name)).width(160)}),
                     ui::row({ui::prompt("Referentie:"), ui::string(kind.reference, ui::bind(v.reference)).width(160)})}),
          ui::group("Nieuw", std::move(fresh)),
      })};

  // An unknown number opens the relation lookup of the kind "Prospect" chooses; a choice
  // replaces it, a cancelled one puts the cursor back. The button opens it at the number typed.
  const auto choose = [&v, &call](ui::Window& w, bool only_unknown) {
    if (call.request == ui::Request::View) return;  // a view opens no lookup
    // After typing, 0 or a number with a known name opens nothing; the button passes false and
    // gets the lookup regardless.
    if (only_unknown && (v.relation == 0 || !Ovlogic::LOOKUPRELATIE(v.relation).empty())) return;
    // The buffer carries the number both ways: the typed one into the lookup, the chosen one back
    // out of REL.NUMMER.
    REL.clear();
    REL.NUMMER = v.relation;
    if (call.call_procedure(SelectRelatie, v.prospect != 0 ? "P" : "K", ui::Request::Select) == ui::Response::Completed)
      v.relation = static_cast<std::int32_t>(REL.NUMMER.value());
    else if (only_unknown)
      w.select(w.id_of("?LOC:Relatie"));
    w.display();
  };
  const bool quote_choices = kind.quote_choices;
  d.on_open = [&v, quote_choices](ui::Window& w) {
    v.window = &w;
    w.set_tooltip(w.id_of("?Annuleren"), "Annuleer bewerking");
    // Told in the window, which keeps only "Annuleren".
    if (!v.found) {
      w.hide(w.id_of("?OK"));
      w.unhide(w.id_of("?Fout"));
      w.disable(w.id_of("?LOC:Relatie"));
      w.disable(w.id_of("?CallLookup"));
      return;
    }
    // A quote's copy is a quote anyway, so that choice is hidden along with the reversal; for an
    // order "Prospect" is hidden instead. Without `quote_choices` those two quote controls were
    // never built and must not be addressed.
    if (quote_choices && v.quote) {
      w.hide(w.id_of("?LOC:Omkeren"));
      w.hide(w.id_of("?LOC:Offerte"));
    } else if (quote_choices) {
      w.hide(w.id_of("?LOC:Prospect"));
    }
    if (v.prices_forced) w.disable(w.id_of("?LOC:PrijzenActualiseren"));
    w.display();
  };
  d.on_accepted = [choose](ui::Window& w, const std::string& name) {
    if (name == "?LOC:Relatie") choose(w, true);
    if (name == "?CallLookup") choose(w, false);
  };
  d.check = [&v, refusal = kind.refusal, invalid = kind.invalid_customer]() -> ui::Verdict {
    if (!v.found) return ui::refuse("?Annuleren");
    // Checked again on OK, because a cancelled lookup leaves the unknown number in the field.
    if (refusal(v.relation).empty()) return ui::passed();
    Ovlogic::FOUTIEVEINVOER(invalid);
    return ui::refuse("?LOC:Relatie");
  };
  // The window closes after the copy however it went; the message says how.
  d.save = [&v, copy = std::move(kind.copy)]() -> ui::Verdict {
    // Publishing now shows the busy state before the copy occupies the thread.
    if (v.window != nullptr) {
      v.window->set_busy(true);
      v.window->publish();
    }
    copy(v);
    if (v.window != nullptr) v.window->set_busy(false);
    return ui::passed();
  };
  return d;
}

}  // namespace ovtrade::orders

void CopyVerkoopOrder(std::int32_t number) {
  using namespace ovtrade::orders;
  ovlogic::run_window({Relate::VERKOOPORDER, Relate::REGEL, Relate::ARTIKEL, Relate::VOORRAAD, Relate::VERKOOPAFROEPREGEL,
                       Relate::PRIJSAFSPRAAK, Relate::RELATIE, Access::VALUTA},
                      Ovtrade::settings(), [&](const rt::ui::Call& call) {
                        // Lives until run_settings_form returns, as the window's handlers refer to
                        // it.
                        SalesCopyWindow v;
                        v.source = number;
                        VKO.clear();
                        VKO.NUMMER = number;
                        v.found = number != 0 && Access::VERKOOPORDER->try_fetch(VKO.NummerKey) == Status::Ok;
                        // The window works from these values and not from VKO, which the copy
                        // overwrites. The new customer starts as the source's own, so accepting at
                        // once copies for the same customer.
                        if (v.found) {
                          v.quote = VKO.STATUS.value() == status_quote;
                          v.reference = trimmed(VKO.REFERENTIE);
                          v.relation = VKO.RELATIE.value();
                          v.name = Ovlogic::LOOKUPRELATIE(v.relation);
                        }
                        prepare_sales_copy(v, call);
                        SalesCopyKind kind{
                            .procedure = "CopyVerkoopOrder",
                            .caption = (v.quote ? "Kopiëren offerte " : "Kopiëren order ") + std::to_string(number),
                            .reference = "?VKO:Referentie",
                            .source_missing = source_missing,
                            .invalid_customer = invalid_customer,
                            .quote_choices = true,
                            .refusal = copy_customer_refusal,
                            .copy =
                                [](const SalesCopyWindow& w) {
                                  // Only the number is passed on, so the source is fetched afresh
                                  // at this point. Forced prices count as a refresh whatever the
                                  // box holds.
                                  const CopyOutcome o = copy_sales_order(
                                      w.source,
                                      {.relation = w.relation,
                                       .preferences = w.preferences != 0,
                                       .refresh_prices = w.refresh != 0 || w.prices_forced,
                                       .reverse = w.reverse != 0,
                                       .to_quote = w.to_quote != 0},
                                      [](const rt::Message& q) { return ovlogic::ask(q); });
                                  ovlogic::tell(copy_closing_message(o));
                                },
                        };
                        return rt::ui::run_settings_form(sales_copy_window(v, std::move(kind), call), call);
                      });
}
