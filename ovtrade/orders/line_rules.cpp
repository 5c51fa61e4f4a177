/*
 * Works out what follows from an edit of one field of a sales line, on the line in the shared REG
 * buffer, where the edit already stands. The rules for article, quantities, price and discount
 * compare REG with accepted_, the values dealt with last, and stop when nothing differs. Otherwise
 * they go through amount or reprice to after_calculation, which fills in codes, renews accepted_
 * and checks the VAT code and account. accept_line has to set accepted_ for a line before its
 * rules run. Customer, currency and date come from VKO, or from the LineDocument given to start.
 */
#include "ovtrade/orders/line_rules.h"
#include "ovtrade/orders/order_rights.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/article_language.h"
#include "ovlogic/call_off.h"
#include "ovlogic/day_names.h"
#include "ovlogic/group_accounts.h"
#include "ovlogic/settings.h"
#include "ovtrade/orders/order_status.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"

namespace ovtrade::orders {

namespace {

using rt::Decimal;

// The right that lets a user choose a line's price break.

// Runs `body` on the line and answers what it changed, field by field.
template <class Body>
RuleResult watched(Body body) {
  // A copy of the whole line is taken before the body runs and compared afterwards, so a rule need
  // not report what it writes, and a body that returns early is still compared. The pointers in
  // changed point into REG itself, not into the copy.
  const std::unique_ptr<rt::Record> before = REG.make();
  before->copy_from(REG);
  RuleResult out;
  body(out);
  const auto& now = REG.fields();
  const auto& then = before->fields();
  for (std::size_t i = 0; i < now.size(); ++i)
    if (!now[i]->equals(*then[i])) out.changed.push_back(now[i]);
  return out;
}

// Reads the row of `key` into the table's buffer through the thread's manager, as the form
// shows it (the VAT code's and the account's names, the advice price); false when there is
// none or the table cannot be read.
bool fetch(rt::FileManager* file, const rt::Key& key) {
  if (file == nullptr) return false;
  const rt::OpenGuard use(*file, {.report = false});
  return use && file->try_fetch(key) == rt::data::Status::Ok;
}

// A blank currency stands for the administration's own, so that the advice price is looked up
// under a real code.
std::string order_currency(std::string_view currency) {
  const std::string own = trimmed(currency);
  return own.empty() ? trimmed(GLO::ADMINVALUTA.get()) : own;
}

// The line's article in ART's buffer, read when the buffer holds another; false when the line
// has none or it is not found.
bool article_in_buffer() {
  // Codes are compared without regard to case or surrounding blanks. After a failed read ART is
  // cleared, so that no other article's data is used for this line.
  const std::string code = trimmed(REG.ARTIKEL.str());
  if (code.empty()) return false;
  if (rt::compare_nocase(trimmed(ART.CODE.str()), code) == 0) return true;
  ART.clear();
  ART.CODE = code;
  if (fetch(Access::ARTIKEL, ART.CodeKey)) return true;
  ART.clear();
  return false;
}

// True when the packing unit of the line's article refuses `quantity`, which then takes the unit.
bool packing_unit_refuses(rt::Dec<9, 2>& quantity) {
  // A packing unit of 0 sets no restriction. A refused quantity becomes exactly one unit: with a
  // unit of 12, a refused 7 turns into 12.
  if (!article_in_buffer() || ART.EENHEIDVERPAKKING.value() == 0) return false;
  if (Ovlogic::CHECKVERPAKKINGSEENHEID(quantity.value()) == 0) return false;
  quantity = Decimal(ART.EENHEIDVERPAKKING.value());
  return true;
}

}  // namespace

// Compares addresses, not names or values, so the field passed has to be one of REG's own.
bool RuleResult::has_changed(const rt::FieldBase& field) const {
  return std::find(changed.begin(), changed.end(), &field) != changed.end();
}

// With 10 ordered and 6 delivered the price is that for 10; with 12 delivered it is that for 12,
// so an over-delivery can reach a higher break.
Decimal price_basis(const Decimal& ordered, const Decimal& delivered) {
  return delivered > ordered ? delivered : ordered;
}

// Without a document the rules read the order from VKO at each call, so VKO has to keep holding
// that order while they are in use. A currency without a usable rate refuses the start with the
// rate's own message.
ovlogic::Outcome<LineRules> LineRules::start(Asker ask) {
  ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(VKO.VALUTA.str());
  if (!rate) return ovlogic::Outcome<LineRules>::refused(rate.message);
  return ovlogic::Outcome<LineRules>::ok(LineRules(std::move(ask), *rate, std::nullopt));
}

ovlogic::Outcome<LineRules> LineRules::start(Asker ask, LineDocument document) {
  ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(document.currency);
  if (!rate) return ovlogic::Outcome<LineRules>::refused(rate.message);
  return ovlogic::Outcome<LineRules>::ok(LineRules(std::move(ask), *rate, std::move(document)));
}

std::int32_t LineRules::relation() const { return document_ ? document_->relation : static_cast<std::int32_t>(VKO.RELATIE.value()); }
std::string LineRules::currency() const { return document_ ? document_->currency : VKO.VALUTA.str(); }
rt::DateNum LineRules::date() const { return document_ ? document_->date : rt::DateNum(VKO.DATUM); }
bool LineRules::delivers_ordered() const { return document_ ? document_->delivers_ordered : VKO.STATUS.value() == 0; }

// Makes the line as it stands the starting point for later comparisons. Only here are the VAT code
// and account taken over unchecked, since keep_accepted leaves them out.
void LineRules::accept_line() {
  keep_accepted();
  accepted_.vat_code = static_cast<std::uint8_t>(REG.BTWCODE.value());
  accepted_.account = REG.REKENING.value();
  delivery_day_ = Ovlogic::GETDAGVANDEWEEK(rt::DateNum(REG.LEVERDATUM));
  fetch_customer_code();
}

// The customer's own article code is looked up only when REL asks for it, so REL has to hold the
// line's customer. In other cases it stays empty.
void LineRules::fetch_customer_code() {
  customer_code_.clear();
  const std::string code = trimmed(REG.ARTIKEL.str());
  if (!code.empty() && REL.ARTIKELCODEKLANTTONEN.value() != 0)
    customer_code_ = Ovlogic::GETARTIKELRELATIE(relation(), code);
}

// Leaves out the VAT code and the account on purpose: after_calculation calls this before its two
// checks, which would otherwise find nothing changed and skip a code just filled in.
void LineRules::keep_accepted() {
  accepted_.article = trimmed(REG.ARTIKEL.str());
  accepted_.ordered = REG.BESTELD.value();
  accepted_.delivered = REG.GELEVERD.value();
  accepted_.backorder = REG.BACKORDER.value();
  accepted_.level = static_cast<std::uint8_t>(REG.STAFFEL.value());
  accepted_.price = REG.PRIJS.value();
  accepted_.discount = REG.KORTING.value();
  accepted_.hidden = static_cast<std::uint8_t>(REG.VERBERGEN.value());
}

// ---- The steps ------------------------------------------------------------------------------

void compute_line_amount(const ovlogic::CurrencyRate& rate) {
  // A unit of 0 is stored as 1 in the line itself, so line_amount is handed a non-zero one.
  if (REG.EENHEIDPRIJS.value().is_zero()) REG.EENHEIDPRIJS = Decimal(1);
  REG.BEDRAG = ovlogic::line_amount(
      REG, amount_basis(REG.BESTELD.value(), REG.GELEVERD.value(), REG.REEDSGELEVERD.value()), rate.rounding);
}

void reprice_line(std::int32_t relation, std::string_view currency, const ovlogic::CurrencyRate& rate,
                  bool promotion_text) {
  const ovlogic::PriceRun run;
  const ovlogic::SalesPrice price = ovlogic::unpack_sales_price(Ovlogic::GETVERKOOPPRIJSRELATIE(
      relation, REG.ARTIKEL.str(), currency, price_basis(REG.BESTELD.value(), REG.GELEVERD.value()), 1));
  // Overwrites price, discount and break together, so a price typed by hand is lost here; callers
  // that must keep it calculate the amount only.
  REG.PRIJS = price.price;
  REG.KORTING = price.discount;
  REG.STAFFEL = price.level;
  if (price.promotion != 0 && promotion_text) Ovlogic::ADDACTIETEKST();
  compute_line_amount(rate);
}

// Sets the contract line, price and discount but not BEDRAG, so the caller still has to calculate
// the amount. Without a matching contract line it answers false and leaves REG untouched.
bool draw_on_call_off(std::int32_t relation) {
  const ovlogic::CallOff c = ovlogic::unpack_call_off(Ovlogic::CHECKAFROEPCONTRACT(relation, trimmed(REG.ARTIKEL), 0));
  if (c.line == 0) return false;
  REG.AFROEPCONTRACT = c.line;
  REG.PRIJS = c.price;
  REG.KORTING = c.discount;
  return true;
}

void LineRules::amount(RuleResult& out) {
  compute_line_amount(rate_);
  after_calculation(out);
}

void LineRules::reprice(RuleResult& out) {
  reprice_line(relation(), currency(), rate_);
  after_calculation(out);
}

// A range starting at 0 means the article has no breaks in this currency: the line's break is
// cleared and the field disabled. Otherwise the user's right decides, where an answer of 0 enables
// the field.
void LineRules::setup_breaks() {
  break_field_.range = Ovlogic::SETVERKOOPSTAFFEL(REG.ARTIKEL.str(), currency());
  if (break_field_.range.low != 0) {
    break_field_.enabled = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_break) == 0;
  } else {
    REG.STAFFEL = 0;
    break_field_.enabled = false;
  }
}

void LineRules::after_calculation(RuleResult& out) {
  // A hidden line carries no price, amount or codes. The accepted codes are zeroed along with it,
  // so that the checks below see no change and raise no error.
  if (REG.VERBERGEN.value() != 0) {
    REG.STAFFEL = 0;
    REG.PRIJS = Decimal(0);
    REG.KORTING = Decimal(0);
    REG.BEDRAG = Decimal(0);
    REG.BTWCODE = 0;
    REG.REKENING = 0;
    accepted_.vat_code = 0;
    accepted_.account = 0;
  }
  // Only a line with an amount needs a VAT code and an account. Just the zero ones are filled in,
  // so codes chosen by the user stay.
  required_ = !REG.BEDRAG.value().is_zero();
  if (required_) {
    if (REG.BTWCODE.value() == 0) REG.BTWCODE = Ovlogic::GETBTWCODE(relation(), REG.ARTIKEL.str());
    if (REG.REKENING.value() == 0) REG.REKENING = Ovlogic::GETOPBRENGSTREKENING(relation(), REG.ARTIKEL.str());
  }
  keep_accepted();
  if (margin_shown_) margin_ = line_margin(rate_);
  advice_price_ = Decimal(0);
  PRV.clear();
  PRV.ARTIKEL = trimmed(REG.ARTIKEL.str());
  PRV.VALUTA = order_currency(currency());
  if (!PRV.ARTIKEL.str().empty() && fetch(Access::PRIJSVERKOOP, PRV.ArtikelKey))
    advice_price_ = PRV.ADVIESPRIJS.value();
  else
    PRV.clear();
  // The form's refresh checks what step 2 filled in.
  check_vat_code(out);
  check_account(out);
}

// A code passes only when it exists and is of kind "V"; 0 passes as no code and empties BTW. A
// wrong code is put back to 0 and accepted as such, so the same mistake is reported once.
void LineRules::check_vat_code(RuleResult& out) {
  const auto code = static_cast<std::uint8_t>(REG.BTWCODE.value());
  if (code == accepted_.vat_code) return;
  bool sales = false;
  BTW.clear();
  if (code != 0) {
    BTW.CODE = code;
    sales = fetch(Access::BTWCODE, BTW.CodeKey) && trimmed(BTW.SOORT.str()) == "V";
    if (!sales) BTW.clear();
  }
  if (code != 0 && !sales) {
    out.errors.push_back("U heeft een ongeldige BTW-code opgegeven");
    REG.BTWCODE = 0;
    out.focus = &REG.BTWCODE;
  }
  accepted_.vat_code = static_cast<std::uint8_t>(REG.BTWCODE.value());
}

// Works as check_vat_code does, with SCH left holding the account found, or empty when there is
// none.
void LineRules::check_account(RuleResult& out) {
  const std::int32_t account = REG.REKENING.value();
  if (account == accepted_.account) return;
  SCH.clear();
  if (account != 0) {
    SCH.NUMMER = account;
    if (!fetch(Access::SCHEMA, SCH.NummerKey)) {
      SCH.clear();
      out.errors.push_back("U heeft een ongeldige grootboekrekening opgegeven");
      REG.REKENING = 0;
      out.focus = &REG.REKENING;
    }
  }
  accepted_.account = REG.REKENING.value();
}

// The margin is calculated only while it is shown, so turning it on has to calculate it at once.
void LineRules::show_margin(bool shown) {
  margin_shown_ = shown;
  if (shown) margin_ = line_margin(rate_);
}

// ---- The rules ------------------------------------------------------------------------------

RuleResult LineRules::article_changed() {
  return watched([&](RuleResult& out) {
    const std::string code = trimmed(REG.ARTIKEL.str());
    // Typing the same code again, even in other case, leaves description, price and quantities as
    // they are.
    if (rt::compare_nocase(code, accepted_.article) == 0) return;
    ART.clear();
    ART.CODE = code;
    const bool refuse_expired = document_ && document_->expired_refused;
    const bool found = !code.empty() && fetch(Access::ARTIKEL, ART.CodeKey);
    // An empty code also ends up here: it is accepted as a line without an article, while an
    // unknown one is replaced by the last accepted code. The error is given only for a document
    // that refuses expired articles.
    if (!found || (refuse_expired && ART.VERVALLEN.value() != 0)) {
      ART.clear();
      if (code.empty()) {
        accepted_.article.clear();
      } else {
        if (refuse_expired) out.errors.push_back("U heeft een ongeldige artikelcode opgegeven, of het artikel is vervallen.");
        REG.ARTIKEL = accepted_.article;
        out.focus = &REG.ARTIKEL;
      }
      agreement_hidden_ = true;
      return;
    }
    // Reached for expired articles only where they are not refused outright; any answer that does
    // not confirm puts the former code back before other fields are touched.
    if (ART.VERVALLEN.value() != 0 &&
        !ask_({.title = "Vervallen artikel",
               .text = "U heeft een vervallen artikel geselecteerd, wilt u doorgaan?",
               .icon = rt::MessageIcon::Question,
               .buttons = rt::MessageButtons::YesNo,
               .default_answer = rt::MessageAnswer::No})) {
      REG.ARTIKEL = accepted_.article;
      out.focus = &REG.ARTIKEL;
      return;
    }
    Ovlogic::GETARTIKELTAAL(code, relation());
    REG.OMSCHRIJVING = ART.OMSCHRIJVING.str();
    REG.EENHEID = ART.EENHEID.str();
    REG.EENHEIDPRIJS = ART.EENHEIDPRIJS.value();
    REG.EENHEIDPRIJSVERMENIGVULDIGING = ART.EENHEIDPRIJSVERMENIGVULDIGING.value();
    REG.OMSCHRIJVINGUITGEBREIDFACTUUR = ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value();
    if (ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0) REG.OMSCHRIJVINGUITGEBREID = ART.OMSCHRIJVINGUITGEBREID.str();
    // accepted_ still holds the previous codes, so a code that differs is checked when reprice
    // reaches after_calculation.
    REG.BTWCODE = Ovlogic::GETBTWCODE(relation(), code);
    REG.REKENING = Ovlogic::GETOPBRENGSTREKENING(relation(), code);
    const std::int64_t unit = ART.EENHEIDVERPAKKING.value();
    // A quantity that fits the packing unit stays. Otherwise it becomes one unit, or 1 for an
    // article without a unit: an empty quantity gives 12 with a unit of 12.
    if (unit == 0 || !ovlogic::fits_packing_unit(REG.BESTELD.value(), unit)) REG.BESTELD = Decimal(0);
    if (REG.BESTELD.value().is_zero()) REG.BESTELD = Decimal(unit != 0 ? unit : 1);
    REG.MAGAZIJN = ART.VOORRAAD.value() != 0 ? GLO::MAGAZIJN.load() : 0;
    REG.GELEVERD = REG.BESTELD.value();
    REG.BACKORDER = Decimal(0);
    fetch_customer_code();
    // Has to precede the reprice, which sets the break itself; afterwards it could clear the break
    // just found.
    setup_breaks();
    reprice(out);
    // A check that failed during the reprice has already claimed the focus and keeps it.
    if (out.focus == nullptr) out.focus = &REG.BESTELD;
    agreement_hidden_ = true;
  });
}

RuleResult LineRules::ordered_changed() {
  return watched([&](RuleResult& out) {
    if (REG.BESTELD.value() == accepted_.ordered) return;
    // The packing unit comes first, since the delivery and the break below are derived from the
    // corrected quantity.
    if (packing_unit_refuses(REG.BESTELD)) out.focus = &REG.BESTELD;
    if (delivers_ordered()) {
      // A quote (and a repair) delivers what it orders.
      REG.GELEVERD = REG.BESTELD.value();
      REG.BACKORDER = Decimal(0);
      REG.REEDSGELEVERD = Decimal(0);
    } else {
      // The backorder is kept and the delivery takes the difference: 10 ordered, 3 delivered
      // earlier and 2 in backorder leave 5 to deliver.
      REG.GELEVERD = REG.BESTELD.value() - REG.REEDSGELEVERD.value() - REG.BACKORDER.value();
    }
    const std::uint8_t level = Ovlogic::GETVERKOOPSTAFFEL(REG.ARTIKEL.str(), currency(), REG.BESTELD.value(),
                                                          relation());
    // Within the same break only the amount is recalculated, so a price or discount entered by
    // hand survives a small change of quantity.
    if (level == REG.STAFFEL.value())
      amount(out);
    else
      reprice(out);
  });
}

RuleResult LineRules::delivery_changed() {
  return watched([&](RuleResult& out) {
    if (REG.GELEVERD.value() == accepted_.delivered) return;
    if (packing_unit_refuses(REG.GELEVERD)) out.focus = &REG.GELEVERD;
    // With 10 ordered and 3 delivered earlier, delivering 5 leaves a backorder of 2, and
    // delivering 9 gives -2, which becomes 0. On a negative order the sign is kept: -10 ordered
    // and -6 delivered leave -4.
    Decimal backorder = REG.BESTELD.value() - REG.REEDSGELEVERD.value() - REG.GELEVERD.value();
    if (REG.BESTELD.value().sign() >= 0 && backorder.sign() < 0) backorder = Decimal(0);
    REG.BACKORDER = backorder;
    // Up to the ordered quantity price_basis stays the same, so only delivering more can move the
    // line to another break.
    if (REG.GELEVERD.value() > REG.BESTELD.value() &&
        Ovlogic::GETVERKOOPSTAFFEL(REG.ARTIKEL.str(), currency(), REG.GELEVERD.value(), relation()) !=
            REG.STAFFEL.value()) {
      reprice(out);
      return;
    }
    amount(out);
  });
}

RuleResult LineRules::break_changed() {
  return watched([&](RuleResult& out) {
    if (REG.STAFFEL.value() == accepted_.level) return;
    // Takes the price of the chosen break and then only the amount; a reprice would pick the break
    // from the quantity again and undo the choice.
    const ovlogic::SalesPrice price = ovlogic::unpack_sales_price(Ovlogic::GETVERKOOPPRIJS(
        REG.ARTIKEL.str(), currency(), static_cast<std::uint8_t>(REG.STAFFEL.value())));
    REG.PRIJS = price.price;
    REG.KORTING = price.discount;
    amount(out);
  });
}

RuleResult LineRules::price_changed() {
  return watched([&](RuleResult& out) {
    // Goes to amount, because a reprice would replace the price just typed.
    if (REG.PRIJS.value() != accepted_.price) amount(out);
  });
}

RuleResult LineRules::discount_changed() {
  return watched([&](RuleResult& out) {
    if (REG.KORTING.value() != accepted_.discount) amount(out);
  });
}

RuleResult LineRules::amount_entered() {
  // Skips compute_line_amount, so the amount entered stands even when it differs from quantity
  // times price; a hidden line still gets 0.
  return watched([&](RuleResult& out) { after_calculation(out); });
}

RuleResult LineRules::hidden_changed() {
  return watched([&](RuleResult& out) {
    if (REG.VERBERGEN.value() == accepted_.hidden) return;
    if (REG.VERBERGEN.value() != 0) {
      after_calculation(out);
      return;
    }
    // Set here because a line without an article returns before keep_accepted would record it.
    accepted_.hidden = 0;
    const std::string code = trimmed(REG.ARTIKEL.str());
    if (code.empty()) return;
    // Hiding wiped codes and price, so showing the line again fetches them anew; what was typed
    // before hiding does not come back.
    REG.BTWCODE = Ovlogic::GETBTWCODE(relation(), code);
    REG.REKENING = Ovlogic::GETOPBRENGSTREKENING(relation(), code);
    setup_breaks();
    reprice(out);
  });
}

RuleResult LineRules::vat_code_changed() {
  return watched([&](RuleResult& out) { check_vat_code(out); });
}

RuleResult LineRules::account_changed() {
  return watched([&](RuleResult& out) { check_account(out); });
}

RuleResult LineRules::delivery_date_changed() {
  return watched([&](RuleResult&) { keep_date_after_order(); });
}

void LineRules::keep_date_after_order() {
  const rt::DateNum date = REG.LEVERDATUM, order = this->date();
  // An empty date (0) is left empty; an earlier one moves up to the document's date. The weekday
  // is worked out afterwards, so it matches the corrected date.
  if (date != 0 && date < order) REG.LEVERDATUM = order;
  delivery_day_ = Ovlogic::GETDAGVANDEWEEK(rt::DateNum(REG.LEVERDATUM));
}

RuleResult LineRules::delivery_date_spun(int days) {
  return watched([&](RuleResult&) {
    // The first spin on an empty date gives the document's date, whatever the step. Later spins
    // add the days, which may be negative, and cannot go below that date.
    if (rt::DateNum(REG.LEVERDATUM) == 0)
      REG.LEVERDATUM = date();
    else
      REG.LEVERDATUM = rt::DateNum(REG.LEVERDATUM) + days;
    keep_date_after_order();
  });
}

RuleResult LineRules::break_setup() {
  return watched([&](RuleResult&) { setup_breaks(); });
}

RuleResult LineRules::after_calculation() {
  return watched([&](RuleResult& out) { after_calculation(out); });
}

}  // namespace ovtrade::orders
