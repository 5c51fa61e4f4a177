/*
 * Edits and deletes one line of a sales invoice. The invoice is expected in VKF's buffer, which
 * supplies customer and currency, and the line in REG's buffer, which the form's fields write
 * straight into. UpdateVerkoopFactuurRegel either deletes the line after a confirmation or runs
 * the form, whose callbacks share one LineForm. After an accepted field, user_accepted hands the
 * change to InvoiceLineRules, which compares REG with the values it last accepted, recalculates
 * and reports errors with a field to focus; refresh then brings the window up to date. Saving and
 * deleting carry the change on to the follow-up and component lines under the line.
 */
#include "ovtrade/invoicing/invoice_line_form.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/article_language.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/group_accounts.h"
#include "ovlogic/lookups.h"
#include "ovlogic/money.h"
#include "ovlogic/sales_sub_lines.h"
#include "ovlogic/settings.h"
#include "ovcodes/general/staldier.h"
#include "ovlogic/windows.h"
#include "ovtrade/invoicing/invoice_rights.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovtrade::invoicing {


namespace {

using Kind = rt::ui::FormField::Kind;
using rt::Decimal;
using rt::data::Status;
using rt::ui::ControlState;
using rt::ui::Request;

// Messages, control states and focus all find a control through this name, so a field declared
// with a name of its own must spell it the same way: the field PRIJS answers to "?REG:PRIJS".
std::string field_control(const rt::FieldBase& f) { return "?REG:" + std::string(f.name()); }

// Read from VKF's buffer at each call and not kept, so VKF must stay on the invoice for as long as
// the form is open.
std::int32_t customer() { return VKF.RELATIE.value(); }
std::string currency() { return ovtrade::orders::trimmed(VKF.VALUTA); }

// The rounding step of the invoice's currency.
Decimal rounding_step() {
  // Overwrites VAL's buffer with the invoice's currency; a caller that needs VAL must keep it
  // itself.
  VAL.clear();
  VAL.CODE = currency();
  // A blank currency, one that is not on file and one with a zero step all fall back to a cent, so
  // the amount calculation never receives a step of zero from here.
  if (!currency().empty() && Access::VALUTA->try_fetch(VAL.CodeKey) == Status::Ok && !VAL.AFRONDING.value().is_zero())
    return VAL.AFRONDING.value();
  return ovlogic::cent();
}

// Used both to test whether the procedure is there and to call it, so the two cannot drift apart.
constexpr const char* price_list = "BrowsePrijslijst";

// The article lookup where the sales price list is there: the list priced for the invoice's
// customer and currency, leaving the chosen article in ART's buffer.
void price_list_lookup() {
  (void)ovbase::call_procedure(price_list, {currency(), std::to_string(customer()), ""});
}

}  // namespace

// A request other than View and Insert gets the caption for a change.
std::string invoice_line_caption(Request request) {
  return request == Request::View     ? "Factuurregel raadplegen"
         : request == Request::Insert ? "Nieuwe factuurregel aanmaken"
                                      : "Factuurregel wijzigen";
}

Decimal new_invoice_line_number(std::int32_t id) {
  rt::FileManager& lines = *Access::REGEL;
  const rt::FileManager::State kept = lines.save_state();
  const std::unique_ptr<rt::Record> buffer = REG.clone();
  Decimal last;
  bool any = false;
  REG.clear();
  REG.VERKOOPFACTUUR = id;
  // Slips descend in the key: the first line is the one of the highest slip.
  REG.VERKOOPPAKBON = std::numeric_limits<std::int32_t>::max();
  // Starts reading at the invoice's highest possible slip. Only the invoice and the slip are
  // filled in; the other key parts stay as cleared.
  lines.set_from(REG.FactuurKey);
  while (lines.try_next() == Status::Ok && REG.VERKOOPFACTUUR.value() == id) {
    last = REG.VERKOOPPAKBONREGEL.value();
    any = true;
  }
  // Both are needed: the state puts the file back where it was, the copy puts back the field
  // values the loop has read over.
  lines.restore_state(kept);
  REG.copy_from(*buffer);
  // Truncating drops the fraction of a sub line, so 4.02 counts as 4 and the new line becomes 5
  // instead of 5.02.
  return any ? last.truncate(0) + Decimal(1) : Decimal(1);
}

// The question goes through a function from the caller, so the rules need no window of their own.
InvoiceLineRules::InvoiceLineRules(LineAsker ask) : ask_(std::move(ask)) {}

// Takes the buffer as it stands as the accepted line. The methods for a changed field compare with
// these values and do nothing when they are equal, so this must run when a line is opened and
// before the first check; otherwise a stored line would look like a newly chosen article and be
// priced again.
void InvoiceLineRules::accept_line() {
  accepted_.article = ovtrade::orders::trimmed(REG.ARTIKEL);
  accepted_.quantity = REG.GELEVERD.value();
  accepted_.price = REG.PRIJS.value();
  accepted_.discount = REG.KORTING.value();
  accepted_.level = static_cast<std::uint8_t>(REG.STAFFEL.value());
  accepted_.hidden = static_cast<std::uint8_t>(REG.VERBERGEN.value());
  accepted_.vat_code = static_cast<std::uint8_t>(REG.BTWCODE.value());
  accepted_.account = REG.REKENING.value();
  REG_amount_zero_ = REG.BEDRAG.value().is_zero();
}

// Leaves ART on the line's article, or cleared when the code is blank or not on file, so that
// callers reading ART afterwards never see the values of a previous article.
bool InvoiceLineRules::fetch_article() {
  const std::string article = ovtrade::orders::trimmed(REG.ARTIKEL);
  ART.clear();
  ART.CODE = article;
  if (!article.empty() && Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok) return true;
  ART.clear();
  return false;
}

// Finds which breaks the article has in the invoice's currency; refresh sets the spin box by them.
// A range that starts at 0 also resets the line's own break to 0. Without an article the range is
// the default one and nothing is looked up.
void InvoiceLineRules::setup_breaks() {
  const std::string article = ovtrade::orders::trimmed(REG.ARTIKEL);
  breaks_ = article.empty() ? ovlogic::BreakRange{} : Ovlogic::SETVERKOOPSTAFFEL(article, currency());
  if (breaks_.low == 0) REG.STAFFEL = 0;
}

// Recalculates the amount from the quantity, price and discount now in REG. A zero price unit is
// set to 1 first, because line_amount gets the whole record and reads it from there. It ends in
// line_refresh, so whatever calls this also has its values accepted.
void InvoiceLineRules::amount() {
  if (REG.EENHEIDPRIJS.value().is_zero()) REG.EENHEIDPRIJS = Decimal(1);
  REG.BEDRAG = ovlogic::line_amount(REG, REG.GELEVERD.value(), rounding_step());
  line_refresh();
}

// Looks up price, discount and break for this customer, article and quantity, and writes over all
// three, including a price typed by hand. Callers therefore only come here when the article or the
// break has changed, or when a hidden line is shown again. A promotion also gets its text added
// before the amount is calculated.
void InvoiceLineRules::reprice() {
  const ovlogic::SalesPrice p = ovlogic::unpack_sales_price(
      Ovlogic::GETVERKOOPPRIJSRELATIE(customer(), ovtrade::orders::trimmed(REG.ARTIKEL), currency(), REG.GELEVERD.value(), 1));
  REG.PRIJS = p.price;
  REG.KORTING = p.discount;
  REG.STAFFEL = p.level;
  if (p.promotion != 0) Ovlogic::ADDACTIETEKST();
  amount();
}

// The closing step of nearly each rule: clears a hidden line, fills in the VAT code and account
// where needed, accepts the result and looks up the advice price. It does not calculate the
// amount, so a caller can keep an amount that was typed in.
void InvoiceLineRules::line_refresh() {
  const std::string article = ovtrade::orders::trimmed(REG.ARTIKEL);
  // A line that is not printed carries no money. This must come before the defaults below: with
  // the amount at zero they are skipped, and the VAT code and account stay 0.
  if (REG.VERBERGEN.value() != 0) {
    REG.STAFFEL = 0;
    REG.PRIJS = Decimal(0);
    REG.KORTING = Decimal(0);
    REG.BEDRAG = Decimal(0);
    REG.BTWCODE = 0;
    REG.REKENING = 0;
  }
  REG_amount_zero_ = REG.BEDRAG.value().is_zero();
  if (!REG_amount_zero_) {
    // Only a zero code is filled in, so a VAT code or account chosen by the user survives each
    // recalculation. The same holds for the account on the next line.
    if (REG.BTWCODE.value() == 0) REG.BTWCODE = Ovlogic::GETBTWCODE(customer(), article);
    if (REG.REKENING.value() == 0) REG.REKENING = Ovlogic::GETOPBRENGSTREKENING(customer(), article);
  }
  // Accepting the values set here keeps the rule's own changes from being taken for changes by the
  // user at the next check.
  accepted_.article = article;
  accepted_.quantity = REG.GELEVERD.value();
  accepted_.level = static_cast<std::uint8_t>(REG.STAFFEL.value());
  accepted_.price = REG.PRIJS.value();
  accepted_.discount = REG.KORTING.value();
  accepted_.hidden = static_cast<std::uint8_t>(REG.VERBERGEN.value());
  accepted_.vat_code = static_cast<std::uint8_t>(REG.BTWCODE.value());
  accepted_.account = REG.REKENING.value();
  // Reset first, so that an article without a sales price in this currency shows no advice price
  // instead of that of the article before it.
  advice_ = Decimal(0);
  if (!article.empty()) {
    PRV.clear();
    PRV.ARTIKEL = article;
    PRV.VALUTA = currency();
    if (Access::PRIJSVERKOOP->try_fetch(PRV.ArtikelKey) == Status::Ok) advice_ = PRV.ADVIESPRIJS.value();
  }
}

// Takes over a newly chosen article: its texts, unit, VAT code, account, a fitting quantity and,
// for feed, the nutrient values, and then prices the line. It is called at each refresh, so the
// comparison at the top has to return before anything is written. Upper and lower case count as
// equal there.
LineRuleResult InvoiceLineRules::article_changed() {
  LineRuleResult out;
  const std::string article = ovtrade::orders::trimmed(REG.ARTIKEL);
  if (rt::compare_nocase(article, accepted_.article) == 0) return out;
  if (!fetch_article()) {
    // A code that is not on file is reported and the accepted one comes back. A blank code is
    // allowed and turns the line into a free one: its description, price and amount stay as they
    // are.
    if (!article.empty()) {
      out.errors.push_back("U heeft een ongeldige artikelcode opgegeven.");
      REG.ARTIKEL = accepted_.article;
      out.focus = &REG.ARTIKEL;
    } else {
      accepted_.article.clear();
    }
    return out;
  }
  // The question defaults to No. On a refusal the accepted code returns to REG, so the next
  // refresh finds no difference and does not ask again.
  if (ART.VERVALLEN.value() != 0 &&
      !ask_({.title = "Vervallen artikel", .text = "U heeft een vervallen artikel geselecteerd, wilt u doorgaan?",
             .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo,
             .default_answer = rt::MessageAnswer::No})) {
    REG.ARTIKEL = accepted_.article;
    out.focus = &REG.ARTIKEL;
    return out;
  }
  // Takes the spelling of the article file, so a code typed in lower case is stored as the article
  // has it.
  REG.ARTIKEL = ovtrade::orders::trimmed(ART.CODE);
  // Must come before the texts are copied below, because it works on the article in ART's buffer
  // for this customer.
  Ovlogic::GETARTIKELTAAL(ovtrade::orders::trimmed(ART.CODE), customer());
  REG.OMSCHRIJVING = ART.OMSCHRIJVING.get_text();
  REG.EENHEID = ART.EENHEID.get_text();
  REG.EENHEIDPRIJS = ART.EENHEIDPRIJS.value();
  REG.EENHEIDPRIJSVERMENIGVULDIGING = ART.EENHEIDPRIJSVERMENIGVULDIGING.value();
  REG.OMSCHRIJVINGUITGEBREIDFACTUUR = ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value();
  if (ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0)
    REG.OMSCHRIJVINGUITGEBREID = std::string(ART.OMSCHRIJVINGUITGEBREID.get_text());
  // Set outright here, because line_refresh only fills a zero code and would leave those of the
  // previous article in place.
  REG.BTWCODE = Ovlogic::GETBTWCODE(customer(), ovtrade::orders::trimmed(ART.CODE));
  REG.REKENING = Ovlogic::GETOPBRENGSTREKENING(customer(), ovtrade::orders::trimmed(ART.CODE));
  const std::int64_t unit = ART.EENHEIDVERPAKKING.value();
  const Decimal q = REG.GELEVERD.value();
  // The entered quantity stays only when the article has a packing unit and the quantity fits it.
  // With a unit of 6, a quantity that does not fit becomes 6; without a packing unit the quantity
  // becomes 1, whatever was entered before.
  const bool kept = unit > 0 && !q.is_zero() && ovlogic::fits_packing_unit(q, unit);
  if (!kept) REG.GELEVERD = unit > 0 ? Decimal(unit) : Decimal(1);
  // The line gets its own copy of the nutrient values, which can be changed on the form without
  // touching the article. The delivery date starts at today.
  if (ART.DIERVOEDERSOORT.value() != 0) {
    REG.STIKSTOF = ART.STIKSTOF.value();
    REG.FOSFAAT = ART.FOSFAAT.value();
    REG.UREUM = ART.UREUM.value();
    REG.NITRAAT = ART.NITRAAT.value();
    REG.AMMONIUM = ART.AMMONIUM.value();
    REG.CALCIUM = ART.CALCIUM.value();
    REG.MAGNESIUM = ART.MAGNESIUM.value();
    REG.NDF = ART.NDF.value();
    REG.ZETMEEL = ART.ZETMEEL.value();
    REG.DROGESTOF = ART.DROGESTOF.value();
    REG.VEM = ART.VEM.value();
    REG.RAS = ART.RAS.value();
    REG.LEVERDATUM = rt::today();
  }
  // In this order: setup_breaks may reset the break to 0, which would wipe the one reprice finds
  // if it ran afterwards. reprice ends in line_refresh, which also accepts the new article.
  setup_breaks();
  reprice();
  out.focus = &REG.GELEVERD;
  return out;
}

// Corrects the quantity to the packing unit and then decides between recalculating the amount and
// looking up a new price.
LineRuleResult InvoiceLineRules::quantity_changed() {
  LineRuleResult out;
  if (REG.GELEVERD.value() == accepted_.quantity) return out;
  const bool article = fetch_article();
  // The check takes the quantity only and relies on ART, so fetch_article has to come first. A
  // refused quantity is replaced by one packing unit and the focus goes back to the field.
  if (article && ART.EENHEIDVERPAKKING.value() > 0 && Ovlogic::CHECKVERPAKKINGSEENHEID(REG.GELEVERD.value()) != 0) {
    REG.GELEVERD = Decimal(ART.EENHEIDVERPAKKING.value());
    out.focus = &REG.GELEVERD;
  }
  // Only for feed sold by the kilo is the quantity also the weight; with another unit the weight
  // is left for the user to enter. This follows the correction above, so it copies the final
  // quantity.
  if (article && ART.DIERVOEDERSOORT.value() != 0 && rt::upper(ovtrade::orders::trimmed(REG.EENHEID)) == "KG")
    REG.AANTALKG = REG.GELEVERD.value();
  // A free line has no price to look up: 3 at a typed price is simply calculated again.
  if (!article) {
    amount();
    return out;
  }
  // While the new quantity stays in the same break the price is left alone, so a price typed by
  // hand survives. If break 2 started at 50, going from 60 to 70 would only recalculate the
  // amount, and going to 40 would fetch a new price and overwrite the typed one.
  const std::uint8_t level = Ovlogic::GETVERKOOPSTAFFEL(ovtrade::orders::trimmed(REG.ARTIKEL), currency(), REG.GELEVERD.value(), customer());
  if (level == REG.STAFFEL.value()) amount();
  else reprice();
  return out;
}

// A break chosen by hand sets the price and discount that belong to it, whatever the quantity.
// Breaks run to 4; a 5 is reported and the accepted break comes back.
LineRuleResult InvoiceLineRules::break_changed() {
  LineRuleResult out;
  if (REG.STAFFEL.value() == accepted_.level) return out;
  if (REG.STAFFEL.value() > 4) {
    out.errors.push_back("Geef hier een geldige staffel op");
    REG.STAFFEL = accepted_.level;
    out.focus = &REG.STAFFEL;
    return out;
  }
  // Asks for the price by break, without customer or quantity, unlike reprice. Going through
  // reprice here would replace the chosen break with the one for the quantity.
  const ovlogic::SalesPrice p = ovlogic::unpack_sales_price(
      Ovlogic::GETVERKOOPPRIJS(ovtrade::orders::trimmed(REG.ARTIKEL), currency(), static_cast<std::uint8_t>(REG.STAFFEL.value())));
  REG.PRIJS = p.price;
  REG.KORTING = p.discount;
  amount();
  return out;
}

// The break and discount stay; only the amount follows the typed price.
LineRuleResult InvoiceLineRules::price_changed() {
  if (REG.PRIJS.value() != accepted_.price) amount();
  return {};
}

LineRuleResult InvoiceLineRules::discount_changed() {
  LineRuleResult out;
  if (REG.KORTING.value() == accepted_.discount) return out;
  // Both ends are allowed: 0 and 100 pass, 100.5 is reported and the accepted discount comes back.
  if (REG.KORTING.value() < Decimal(0) || REG.KORTING.value() > Decimal(100)) {
    out.errors.push_back("Geef hier de korting op");
    REG.KORTING = accepted_.discount;
    out.focus = &REG.KORTING;
    return out;
  }
  amount();
  return out;
}

// Keeps the amount as typed: calling amount() would calculate it again from quantity and price.
// line_refresh still adds a VAT code and account once the amount is not zero. The form also calls
// this on opening, so that a stored amount is not recalculated.
LineRuleResult InvoiceLineRules::amount_entered() {
  line_refresh();
  return {};
}

// Hiding a line clears its price, discount, amount and codes through line_refresh. Those values
// are not kept, so showing the line again looks them up afresh and a price typed before hiding
// does not return.
LineRuleResult InvoiceLineRules::hidden_changed() {
  if (REG.VERBERGEN.value() == accepted_.hidden) return {};
  // A free line has no article to price it by, so after showing it again its values stay at zero
  // until the user enters them.
  if (REG.VERBERGEN.value() != 0 || ovtrade::orders::trimmed(REG.ARTIKEL).empty()) {
    line_refresh();
    return {};
  }
  // Hiding had set both to 0. They are filled here and not left to line_refresh, which skips them
  // while the amount is zero.
  REG.BTWCODE = Ovlogic::GETBTWCODE(customer(), ovtrade::orders::trimmed(REG.ARTIKEL));
  REG.REKENING = Ovlogic::GETOPBRENGSTREKENING(customer(), ovtrade::orders::trimmed(REG.ARTIKEL));
  (void)fetch_article();
  setup_breaks();
  reprice();
  return {};
}

// Accepts 0 as no code; another code must be on file with kind "V", the same kind the lookup on
// the form asks for. A wrong code is set to 0 and not back to the previous one.
LineRuleResult InvoiceLineRules::vat_code_changed() {
  LineRuleResult out;
  if (REG.BTWCODE.value() == accepted_.vat_code) return out;
  BTW.clear();
  BTW.CODE = REG.BTWCODE.value();
  if (REG.BTWCODE.value() != 0 &&
      (Access::BTWCODE->try_fetch(BTW.CodeKey) != Status::Ok || ovtrade::orders::trimmed(BTW.SOORT) != "V")) {
    out.errors.push_back("U heeft een ongeldige BTW-code opgegeven");
    REG.BTWCODE = 0;
    out.focus = &REG.BTWCODE;
  }
  // Also accepts the 0 put in place of a wrong code. Without this the next refresh would see a
  // difference again and run the check once more.
  accepted_.vat_code = static_cast<std::uint8_t>(REG.BTWCODE.value());
  return out;
}

// Works like the check of the VAT code: 0 is allowed, an account that is not on file is reported
// and set to 0, and the outcome is accepted so that it is judged once.
LineRuleResult InvoiceLineRules::account_changed() {
  LineRuleResult out;
  if (REG.REKENING.value() == accepted_.account) return out;
  SCH.clear();
  SCH.NUMMER = REG.REKENING.value();
  if (REG.REKENING.value() != 0 && Access::SCHEMA->try_fetch(SCH.NummerKey) != Status::Ok) {
    out.errors.push_back("U heeft een ongeldige grootboekrekening opgegeven");
    REG.REKENING = 0;
    out.focus = &REG.REKENING;
  }
  accepted_.account = REG.REKENING.value();
  return out;
}

namespace {

// What the line's article prescribes for the lines under it.
struct SubLines {
  bool composed = false;
  // Blank when the article has no follow-up article.
  std::string follow_up;
  // How many of the follow-up article go with one of the article itself.
  std::int32_t per_unit = 0;
};
// An article that is blank or not on file gives the defaults: no follow-up article and not
// composed. ART's buffer is put back afterwards, because callers use this while ART may hold the
// article on the form.
SubLines sub_lines_of(const std::string& article) {
  SubLines out;
  if (article.empty()) return out;
  const std::unique_ptr<rt::Record> kept = ART.clone();
  ART.clear();
  ART.CODE = article;
  if (Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok) {
    out.composed = ART.SAMENGESTELDPRODUCT.value() != 0;
    out.follow_up = ovtrade::orders::trimmed(ART.VERVOLGARTIKEL);
    out.per_unit = static_cast<std::int32_t>(ART.VERVOLGAANTAL.value());
  }
  ART.copy_from(*kept);
  return out;
}

}  // namespace

bool invoice_line_saved(Request request, const Decimal& opened) {
  // A line that came from a slip has no sub lines made for it here; it counts as saved.
  if (REG.VERKOOPPAKBON.value() != 0) return true;
  // The helpers may move through REG's buffer and the line file, so both are kept here and put
  // back before returning: the form goes on working with this line.
  const std::unique_ptr<rt::Record> line = REG.clone();
  const rt::FileManager::State position = Access::REGEL->save_state();
  const SubLines s = sub_lines_of(ovtrade::orders::trimmed(REG.ARTIKEL));
  const std::uint8_t req = request == Request::Insert ? ovlogic::sub_line_add : ovlogic::sub_line_change;
  const Decimal number = REG.VERKOOPPAKBONREGEL.value();
  bool ok = true;
  if (!s.follow_up.empty())
    ok = ovlogic::update_follow_up_line({.kind = 'F', .document = static_cast<std::int32_t>(VKF.ID.value()), .line = number,
                                         .opened_line = request == Request::Insert ? number : opened,
                                         .article = s.follow_up, .per_unit = s.per_unit, .ordered = static_cast<const REGEL&>(*line).BESTELD.value(),
                                         .delivered = REG.GELEVERD.value(), .back_order = REG.BACKORDER.value(),
                                         .request = req});
  // The component call below reads its article and quantities from REG, which must be the saved
  // line again and not a sub line.
  REG.copy_from(*line);
  if (ok && s.composed)
    ok = ovlogic::update_component_lines({.kind = 'F', .document = static_cast<std::int32_t>(VKF.ID.value()), .line = number,
                                          .opened_line = request == Request::Insert ? number : opened,
                                          .article = ovtrade::orders::trimmed(REG.ARTIKEL), .ordered = REG.BESTELD.value(),
                                          .delivered = REG.GELEVERD.value(), .back_order = REG.BACKORDER.value(),
                                          .request = req});
  REG.copy_from(*line);
  Access::REGEL->restore_state(position);
  return ok;
}

// Deletes the line in REG's buffer together with its sub lines in one transaction. Each failure
// returns before the commit, so the line does not go without the lines under it.
bool delete_invoice_line() {
  const std::unique_ptr<rt::Record> line = REG.clone();
  rt::Transaction tx({Access::REGEL});
  if (tx.status() != Status::Ok) return false;
  REG.copy_from(*line);
  // The record is fetched by its key first, so that the delete works on the stored record and
  // fails when the line is no longer there.
  if (Access::REGEL->try_fetch(REG.FactuurKey) != Status::Ok || Access::REGEL->try_delete_record() != Status::Ok)
    return false;
  // The sub lines are found by the article, number and quantities of the line just deleted, so its
  // values have to be back in the buffer.
  REG.copy_from(*line);
  // Only the invoice's own lines have sub lines to remove; a slip line is deleted by itself.
  if (REG.VERKOOPPAKBON.value() == 0) {
    const SubLines s = sub_lines_of(ovtrade::orders::trimmed(REG.ARTIKEL));
    const std::int32_t id = static_cast<std::int32_t>(REG.VERKOOPFACTUUR.value());
    const Decimal number = REG.VERKOOPPAKBONREGEL.value();
    bool ok = true;
    if (s.composed)
      ok = ovlogic::update_component_lines({.kind = 'F', .document = id, .line = number, .article = "",
                                            .request = ovlogic::sub_line_delete});
    else if (!s.follow_up.empty())
      ok = ovlogic::update_follow_up_line({.kind = 'F', .document = id, .line = number, .article = s.follow_up,
                                           .per_unit = s.per_unit, .ordered = static_cast<const REGEL&>(*line).BESTELD.value(),
                                           .delivered = static_cast<const REGEL&>(*line).GELEVERD.value(),
                                           .back_order = static_cast<const REGEL&>(*line).BACKORDER.value(),
                                           .request = ovlogic::sub_line_delete});
    // Leaves without a commit, so a failure among the sub lines also keeps the line itself.
    if (!ok) return false;
  }
  REG.copy_from(*line);
  return tx.commit() == Status::Ok;
}

namespace {

// The state shared by the callbacks of one open form. Each callback holds the shared pointer, so
// it lives as long as the form declaration does.
struct LineForm {
  // Null until the window is about to be shown; code that touches controls tests it first.
  rt::ui::Window* window = nullptr;
  Request request = Request::None;
  std::function<bool(std::int16_t)> refused;
  // Empty until the form is declared; the helpers below skip the rules while it is.
  std::optional<InvoiceLineRules> rules;
  Decimal opened;           // the line number when the form opened
  // The line belongs to a slip: what was delivered is fixed, while price, discount, VAT code and
  // account can still change.
  bool from_slip = false;
  bool composed = false;    // a change of a composed product: its article stays
  // Units are kept in capitals, by a setting of the administration.
  bool caps_unit = false;
  // Which of the two agreement buttons is in view: none, the one for the article or the one for
  // the group.
  bool agreement_shown = false, group_agreement = false;
  std::uint8_t favourite = 0;  // 1 favourite, 2 rejected
  // The advice price as text. The display control is bound to this string, and an empty one hides
  // the control.
  std::string advice;
};

bool ask_user(const rt::Message& m) { return ovlogic::ask(m); }

// Shows the errors first and moves the focus after them. A control that is not on the window is
// skipped.
void apply(LineForm& st, const LineRuleResult& r) {
  for (const std::string& e : r.errors) Ovlogic::FOUTIEVEINVOER(e);
  if (r.focus != nullptr && st.window != nullptr)
    if (const rt::ui::ControlId id = st.window->find(field_control(*r.focus)); id != 0) st.window->select(id);
}

// Brings everything that depends on the line up to date after a change: checks, extended text,
// ART's buffer, favourite, advice price and controls. The article, VAT code and account are
// checked here and not in user_accepted, so a value is also caught when it changed along another
// way; unchanged values cost one comparison.
void refresh(LineForm& st) {
  if (st.rules) {
    apply(st, st.rules->article_changed());
    apply(st, st.rules->vat_code_changed());
    apply(st, st.rules->account_changed());
  }
  const std::string article = ovtrade::orders::trimmed(REG.ARTIKEL);
  // A slip line keeps the extended text it came with. For other lines the text follows the check
  // box: switched off it is cleared, switched on it is fetched only when still blank, so the
  // user's own text is not overwritten.
  if (!st.from_slip) {
    if (REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() == 0) {
      REG.OMSCHRIJVINGUITGEBREID.clear();
    } else if (!article.empty() && rt::rtrim(REG.OMSCHRIJVINGUITGEBREID.get_text()).empty()) {
      Ovlogic::GETARTIKELTAAL(article, customer());
      REG.OMSCHRIJVINGUITGEBREID = std::string(ART.OMSCHRIJVINGUITGEBREID.get_text());
    }
  }
  // Loads ART again because the steps above may have changed it. The spin step below and the group
  // for an agreement are read from this buffer.
  ART.clear();
  ART.CODE = article;
  if (article.empty() || Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok) ART.clear();
  st.favourite = 0;
  if (!article.empty()) {
    FAV.clear();
    FAV.RELATIE = customer();
    FAV.ARTIKEL = article;
    // Status 1 is a favourite and another status a rejected article. Without a record the value
    // stays 0 and the icon is hidden.
    if (Access::FAVORIET->try_fetch(FAV.RelatieKey) == Status::Ok) st.favourite = FAV.STATUS.value() == 1 ? 1 : 2;
  }
  st.advice = st.rules && !st.rules->advice_price().is_zero() ? rt::format("@n-13`2", st.rules->advice_price()) : "";
  if (st.window != nullptr) {
    rt::ui::Window& w = *st.window;
    // The arrows of the quantity move by whole packing units: with a unit of 25 from 25 to 50.
    // Without a unit they move by 1.
    const int step = ART.EENHEIDVERPAKKING.value() > 0 ? static_cast<int>(ART.EENHEIDVERPAKKING.value()) : 1;
    if (const rt::ui::ControlId id = w.find(field_control(REG.GELEVERD)); id != 0 && w.control(id).step != step)
      w.change(id).step = step;
    // The break spin box runs over the breaks of the article's price in the invoice's currency.
    // A line priced outside the breaks (break 0) keeps 0 in reach, so that the box never shows
    // or writes a break the line does not have.
    if (const rt::ui::ControlId id = w.find(field_control(REG.STAFFEL)); id != 0 && st.rules) {
      const ovlogic::BreakRange& b = st.rules->breaks();
      // With breaks 1 to 3, a line at break 2 gets the range 1 to 3 and a line at break 0 gets 0
      // to 3. An article without breaks and a line at 0 gives 0 to 0, since the upper end is never
      // put below the lower.
      const int low = std::min<int>(b.low, static_cast<int>(REG.STAFFEL.value()));
      const int high = std::max<int>(b.high, low);
      if (w.control(id).low != low || w.control(id).high != high) {
        rt::ui::Control& c = w.change(id);
        c.low = low;
        c.high = high;
      }
    }
    if (const rt::ui::ControlId id = w.find("?LOC:FAVORIET"); id != 0) {
      const char* icon = st.favourite == 1 ? "~Icons\\thumb_up.ico" : "~Icons\\thumb_down.ico";
      if (w.control(id).icon != icon) w.change(id).icon = icon;
    }
    w.display();
  }
}

// Picks the rule by the address of the field, so the field must be the one in this thread's REG
// buffer. Refresh follows for each field and covers the article, VAT code and account, which have
// no branch here.
void user_accepted(LineForm& st, const rt::FieldBase& field) {
  if (&field == &REG.EENHEID && st.caps_unit) REG.EENHEID = rt::upper(REG.EENHEID.get_text());
  if (st.rules) {
    InvoiceLineRules& r = *st.rules;
    if (&field == &REG.GELEVERD) apply(st, r.quantity_changed());
    else if (&field == &REG.STAFFEL) apply(st, r.break_changed());
    else if (&field == &REG.PRIJS) apply(st, r.price_changed());
    else if (&field == &REG.KORTING) apply(st, r.discount_changed());
    else if (&field == &REG.BEDRAG) apply(st, r.amount_entered());
    else if (&field == &REG.VERBERGEN) apply(st, r.hidden_changed());
  }
  refresh(st);
}

// Works out from the buffer and the user's rights which controls are open, hidden or required.
// View closes the entry fields, a slip line also closes what the slip fixes, and a hidden line
// closes everything about money.
std::vector<std::pair<std::string, ControlState>> line_states(const LineForm& st) {
  const bool view = st.request == Request::View;
  const bool article = !ovtrade::orders::trimmed(REG.ARTIKEL).empty();
  const bool hidden = REG.VERBERGEN.value() != 0;
  const bool sub_line = REG.VERKOOPPAKBONREGEL.value() != REG.VERKOOPPAKBONREGEL.value().truncate(0);
  const bool extended = REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0;
  const bool breaks = st.rules && st.rules->has_breaks();
  const bool required = st.rules && st.rules->vat_and_account_required();
  // The amount can only be typed when both price and quantity are zero. Otherwise it follows from
  // them, and a typed amount would be lost at the next calculation.
  const bool price_zero = REG.PRIJS.value().is_zero() && REG.GELEVERD.value().is_zero();
  // Where the agreement procedure is not there the buttons are still declared, but disabled.
  const bool agreement_there = static_cast<bool>(ovbase::find_procedure("UpdateRelatiePrijsAfspraak"));
  // For the description, price, discount, VAT code and account the right is only asked when the
  // line has an article, so a free line can be filled in by a user without those rights.
  const auto refused = [&st](std::int16_t right) { return st.refused(right); };
  std::vector<std::pair<std::string, ControlState>> out = {
      {field_control(REG.VERKOOPPAKBONREGEL), {.disabled = view || st.from_slip || sub_line}},
      {field_control(REG.ARTIKEL), {.disabled = view || st.from_slip || st.composed}},
      {field_control(REG.OMSCHRIJVING), {.disabled = view || st.from_slip || (article && refused(right_description))}},
      {field_control(REG.EENHEID), {.disabled = view || st.from_slip}},
      {field_control(REG.GELEVERD), {.disabled = view || st.from_slip}},
      {field_control(REG.OMSCHRIJVINGUITGEBREIDFACTUUR), {.disabled = view || st.from_slip}},
      {field_control(REG.OMSCHRIJVINGUITGEBREID),
       {.disabled = view || st.from_slip || !extended || (article && refused(right_description))}},
      {field_control(REG.STAFFEL), {.disabled = view || hidden || !breaks || refused(right_break)}},
      {field_control(REG.PRIJS), {.disabled = view || hidden || (article && refused(right_price))}},
      {field_control(REG.KORTING), {.disabled = view || hidden || (article && refused(right_discount))}},
      {field_control(REG.BEDRAG), {.disabled = view || hidden || !price_zero}},
      {field_control(REG.BTWCODE),
       {.disabled = view || hidden || (article && refused(right_vat_and_account)), .required = required}},
      {field_control(REG.REKENING),
       {.disabled = view || hidden || (article && refused(right_vat_and_account)), .required = required}},
      {"?BUTTON:HISTORIE", {.disabled = !article || !ovbase::find_procedure("BrowseArtikelVerkopen")}},
      {"?LOC:ADVIESPRIJS", {.hidden = st.advice.empty()}},
      {"?LOC:FAVORIET", {.hidden = st.favourite == 0}},
      {"?BUTTON:PRIJSAFSPRAAK",
       {.hidden = !(st.agreement_shown && !st.group_agreement),
        .disabled = view || !agreement_there || refused(right_price_agreement)}},
      {"?BUTTON:GROEPAFSPRAAK",
       {.hidden = !(st.agreement_shown && st.group_agreement),
        .disabled = view || !agreement_there || refused(right_price_agreement)}},
  };
  // The "Ovmineral" group: nutrient values are an article's.
  const rt::FieldBase* const nutrients[] = {&REG.LEVERDATUM, &REG.AANTALKG, &REG.DROGESTOF, &REG.STIKSTOF, &REG.FOSFAAT,
                                            &REG.UREUM, &REG.NITRAAT, &REG.AMMONIUM, &REG.CALCIUM, &REG.MAGNESIUM,
                                            &REG.NDF, &REG.ZETMEEL, &REG.VEM, &REG.RAS, &REG.STALDIER};
  for (const rt::FieldBase* f : nutrients) out.push_back({field_control(*f), {.disabled = view || !article}});
  return out;
}

// Opens the price agreement for this customer, either for the article in the invoice's currency or
// for the article's whole group. The group is read from ART, which refresh has left on the line's
// article.
void agreement(LineForm& st, bool group) {
  PRA.clear();
  PRA.RELATIE = customer();
  if (group) {
    PRA.GROEP = ART.GROEP.value();
  } else {
    PRA.VALUTA = currency();
    PRA.ARTIKEL = ovtrade::orders::trimmed(REG.ARTIKEL);
  }
  // Whether the agreement is already there decides between changing and adding. The request has to
  // be set before the call, because the procedure takes it from there.
  const bool exists = Access::PRIJSAFSPRAAK->try_fetch(PRA.RelatieKey) == Status::Ok;
  ovlogic::set_request(exists ? Request::Change : Request::Insert);
  const std::string relation = std::to_string(customer());
  if (group) ovbase::call_procedure("UpdateRelatiePrijsAfspraak", {relation, "", "", std::to_string(ART.GROEP.value())});
  else ovbase::call_procedure("UpdateRelatiePrijsAfspraak", {relation, ovtrade::orders::trimmed(REG.ARTIKEL), currency(), "0"});
  // Loads ART and the window again after the other form. The line keeps its price: refresh only
  // prices a line whose article has changed.
  refresh(st);
}

// The same key again hides the button, the other key switches: Ctrl+P shows the article's button,
// Ctrl+G then the group's, and Ctrl+G once more hides it. Showing needs an article and a form that
// is not in view mode; hiding does not.
void toggle_agreement(LineForm& st, bool group) {
  if (st.agreement_shown && st.group_agreement == group) st.agreement_shown = false;
  else if (!ovtrade::orders::trimmed(REG.ARTIKEL).empty() && st.request != Request::View) {
    st.agreement_shown = true;
    st.group_agreement = group;
  }
  if (st.window != nullptr) st.window->display();
}

// Declares the controls in the order in which they appear. The button actions hold the shared
// state, and the advice price is bound to the string in it.
std::vector<rt::ui::FormField> line_fields(const std::shared_ptr<LineForm>& st) {
  LineForm& s = *st;
  const std::string money = "@n-13`2b";
  const auto button = [](const char* name, const char* text, const char* tip, const char* icon,
                         std::function<void()> action) {
    return rt::ui::FormField{.kind = Kind::Button, .prompt = text, .tooltip = tip, .name = name,
                             .accepted = std::move(action), .same_line = true, .icon = icon};
  };
  const auto number = [](const char* prompt, rt::FieldBase& field, int width, const char* picture, const char* tip = "") {
    return rt::ui::entry({.prompt = prompt, .field = &field, .width = width, .picture = picture, .tooltip = tip});
  };
  std::vector<rt::ui::FormField> f;
  f.push_back({.kind = Kind::Display, .prompt = "Adviesprijs", .width = 11, .picture = "", .name = "?LOC:ADVIESPRIJS",
               .value = rt::ui::bind(s.advice)});
  f.push_back(button("?BUTTON:PRIJSAFSPRAAK", "Prijsafspraak vastleggen", "", "", [st] { agreement(*st, false); }));
  f.push_back(button("?BUTTON:GROEPAFSPRAAK", "Groepafspraak vastleggen", "", "", [st] { agreement(*st, true); }));
  f.push_back(rt::ui::entry({.prompt = "Regel:", .field = &REG.VERKOOPPAKBONREGEL, .width = 5, .picture = "@n3"}));
  f.push_back(rt::ui::check({.prompt = "Factuurregel niet afdrukken", .field = &REG.VERBERGEN,
                             .tooltip = "Regel niet op factuur weergeven", .same_line = true}));
  // The price list is offered only where that procedure is there; otherwise no list of its own is
  // passed to the lookup.
  f.push_back(rt::ui::lookup({.prompt = "Artikelcode:", .field = &REG.ARTIKEL, .width = 14},
                             {.list = ovbase::find_procedure(price_list) ? price_list_lookup : nullptr,
                              .key_stroke = rt::ui::plain(rt::ui::KeyCode::F9),
                              .button_tip = "Selecteer een artikel (F9)"}));
  // A button without an action, used to show the thumb icon. refresh chooses the icon and
  // line_states hides it for an article that is not marked.
  f.push_back(button("?LOC:FAVORIET", "", "", "~Icons\\thumb_up.ico", [] {}));
  f.back().in_view = true;
  f.push_back(rt::ui::entry({.prompt = "Omschrijving:", .field = &REG.OMSCHRIJVING, .width = 40}));
  f.push_back(rt::ui::entry({.prompt = "Eenheid:", .field = &REG.EENHEID, .width = 4,
                             .tooltip = "Geef hier de eenheid (stk, mtr, kg ..) op"}));
  f.push_back({.kind = Kind::Spin, .prompt = "Aantal:", .field = &REG.GELEVERD, .width = 11, .picture = "@n-10`2b",
               .low = -9999999, .high = 9999999, .history = true, .read_only_in_view = true, .entry_width = true});
  // The limits 0 to 4 are the widest range and match what break_changed accepts. refresh narrows
  // them to the breaks of the article.
  f.push_back({.kind = Kind::Spin, .prompt = "Staffel:", .field = &REG.STAFFEL, .width = 4, .picture = "@n1b",
               .low = 0, .high = 4, .history = true, .read_only_in_view = true});
  f.push_back(number("Prijs:", REG.PRIJS, 11, "@n-13`2b"));
  f.push_back({.kind = Kind::Spin, .prompt = "Korting:", .field = &REG.KORTING, .width = 11,
               .picture = Ovlogic::discount_picture(), .low = 0, .high = 100, .history = true,
               .read_only_in_view = true, .entry_width = true});
  f.push_back(number("Bedrag:", REG.BEDRAG, 11, money.c_str()));
  f.push_back(rt::ui::lookup({.prompt = "BTW-code:", .field = &REG.BTWCODE, .width = 4, .picture = "@n3b"},
                             {.argument = "V"}));
  f.push_back(rt::ui::lookup({.prompt = "Opbrengstrekening:", .field = &REG.REKENING, .width = 9,
                              .picture = Ovlogic::SETSCHEMANUMMERSTRING()},
                             {.argument = "W", .button_tip = "Selecteer een grootboekrekening (F6)"}));
  f.push_back(rt::ui::check({.prompt = "Uitgebreide omschrijving op factuur vermelden",
                             .field = &REG.OMSCHRIJVINGUITGEBREIDFACTUUR}));
  f.push_back({.kind = Kind::Memo, .prompt = "Uitgebreide omschrijving:", .field = &REG.OMSCHRIJVINGUITGEBREID,
               .width = 40, .tooltip = "Uitgebreide omschrijving maximaal 400 tekens", .history = true,
               .read_only_in_view = true, .lines = 4});
  // The nutrient values, in a column of their own.
  f.push_back({.kind = Kind::Date, .prompt = "&Leverdatum:", .field = &REG.LEVERDATUM, .width = 13, .picture = "@d6-b",
               .history = true, .read_only_in_view = true, .heading = "Ovmineral", .new_column = true});
  f.push_back(number("Aantal:", REG.AANTALKG, 11, "@n-12`2~ kg~b"));
  // Named outright so that line_states finds the weight under the same name as field_control
  // gives.
  f.back().name = "?REG:AANTALKG";
  f.push_back(number("Drogestof:", REG.DROGESTOF, 8, "@n-7`2b"));
  f.push_back(number("&Stikstof:", REG.STIKSTOF, 8, "@n-9`3b"));
  f.push_back(number("&Fosfaat:", REG.FOSFAAT, 8, "@n-9`3b"));
  f.push_back(number("&Ureum:", REG.UREUM, 6, "@n-6b"));
  f.push_back(number("&Nitraat:", REG.NITRAAT, 6, "@n-6b"));
  f.push_back(number("&Ammonium:", REG.AMMONIUM, 6, "@n-6b"));
  f.push_back(number("&Calcium:", REG.CALCIUM, 6, "@n-6b"));
  f.push_back(number("&Magnesium:", REG.MAGNESIUM, 6, "@n-6b"));
  f.push_back(number("NDF:", REG.NDF, 6, "@n-6b"));
  f.push_back(number("&Zetmeel:", REG.ZETMEEL, 6, "@n-6b"));
  f.push_back(number("&VEM:", REG.VEM, 6, "@n-6b"));
  f.push_back(number("&Ruw as:", REG.RAS, 6, "@n-6b"));
  f.push_back(rt::ui::lookup({.prompt = "&Diersoort:", .field = &REG.STALDIER, .width = 4, .picture = "@n3b"},
                             {.other = Access::STALDIER, .key = &STL.CodeKey, .name = &STL.SOORT, .list = BrowseStaldier,
                              .button_tip = "Selecteer een staldiersoort"}));
  return f;
}

}  // namespace

// Builds the form for the line now in REG, with the callbacks that tie the rules to the window.
// REG and VKF must be filled in before the call, as the slip and composed states are read here
// once.
rt::ui::FormDecl invoice_line_form(const rt::ui::Call& call) {
  auto st = std::make_shared<LineForm>();
  st->request = call.request;
  // Takes a copy of `call`, since the callbacks run after this function has returned.
  st->refused = [call](std::int16_t right) { return call.is_refused(right); };
  st->from_slip = REG.VERKOOPPAKBON.value() != 0;
  // Looked up only for a change: the component lines of a stored line belong to its article, so
  // another article may not be chosen. On a new line there are none yet.
  st->composed = call.request == Request::Change && sub_lines_of(ovtrade::orders::trimmed(REG.ARTIKEL)).composed;
  st->caps_unit = ovtrade::orders::trimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "CAPSeenheid")) == "1";
  st->rules.emplace(ask_user);

  rt::ui::FormDecl f;
  f.procedure = "UpdateVerkoopFactuurRegel";
  f.access = Access::REGEL;
  f.relate = Relate::REGEL;
  // In the order view, insert, change.
  f.captions = {invoice_line_caption(Request::View), invoice_line_caption(Request::Insert),
                invoice_line_caption(Request::Change)};
  f.tabs = {{.text = "Algemeen", .fields = line_fields(st)}};
  f.buttons = {{.name = "?BUTTON:HISTORIE", .text = "Historie", .tooltip = "Toon verkoop historie (F3)",
                .key = rt::ui::plain(rt::ui::KeyCode::F3), .action = [st] {
                  ovbase::start_procedure("BrowseArtikelVerkopen", {std::to_string(customer()), ovtrade::orders::trimmed(REG.ARTIKEL)});
                  refresh(*st);
                }, .icon = "Icons\\database_go.ico"}};
  using rt::ui::modifier::Ctrl;
  const auto ctrl = [](char c) { return rt::ui::Keystroke{rt::ui::letter(c), Ctrl}; };
  f.hot_keys = {
      {.key = ctrl('P'), .action = [st] { toggle_agreement(*st, false); }},
      {.key = ctrl('G'), .action = [st] { toggle_agreement(*st, true); }},
      {.key = ctrl('S'), .action = [st] {
         if (st->window == nullptr) return;
         rt::ui::Window& w = *st->window;
         const rt::ui::ControlId id = w.id_of(field_control(REG.VERKOOPPAKBONREGEL));
         // Ctrl+S widens the line number to two decimals, so that a number such as 2.50 can be
         // seen and typed; normally the field shows whole numbers.
         w.change(id).picture = "@n6`2";
         w.change(id).width = 8;
         w.display();
       }},
  };
  // A new line belongs to the invoice in VKF and to no slip. The number comes last; the search for
  // it puts REG back as it found it, so the two fields set before it are kept.
  f.prime = [] {
    const std::int32_t id = VKF.ID.value();
    REG.VERKOOPFACTUUR = id;
    REG.VERKOOPPAKBON = 0;
    REG.VERKOOPPAKBONREGEL = new_invoice_line_number(id);
  };
  // From here on the callbacks can reach the window; a refresh before this point only updates the
  // buffers.
  f.before_show = [st](rt::ui::Window& w) {
    st->window = &w;
    Ovlogic::WIJZIGINVOERKORTING(w, w.id_of(field_control(REG.KORTING)));
    // A new line starts at its article, a stored one at its quantity.
    w.select(w.id_of(st->request == Request::Insert ? field_control(REG.ARTIKEL) : field_control(REG.GELEVERD)));
  };
  // The order matters. The number is noted before the user can change it, and the line is accepted
  // before the first check, so that its article is not taken for a new one and priced again. The
  // breaks follow, and amount_entered fills in a missing VAT code or account while the stored
  // amount stays as it is.
  f.on_open = [st] {
    st->opened = REG.VERKOOPPAKBONREGEL.value();
    if (st->caps_unit) REG.EENHEID = rt::upper(REG.EENHEID.get_text());
    st->rules->accept_line();
    if (!ovtrade::orders::trimmed(REG.ARTIKEL).empty()) st->rules->setup_breaks();
    apply(*st, st->rules->amount_entered());
    refresh(*st);
  };
  f.on_user_accepted = [st](const rt::FieldBase& field) { user_accepted(*st, field); };
  f.control_states = [st] { return line_states(*st); };
  // Saving succeeds only when the sub lines could be brought into step too; otherwise the user
  // gets a message and false goes back to the form.
  f.on_save = [st] {
    if (invoice_line_saved(st->request, st->opened)) return true;
    ovlogic::tell({.title = "Fout", .text = "De factuurregel kan niet worden vastgelegd.", .icon = rt::MessageIcon::Stop});
    return false;
  };
  return f;
}

}  // namespace ovtrade::invoicing

// The entry point for the caller's request. The tables the form and its rules read are named up
// front, so that they are open before the first lookup. A delete runs without the form.
void UpdateVerkoopFactuurRegel() {
  using namespace ovtrade::invoicing;
  using rt::ui::Request;
  using rt::ui::Response;
  ovlogic::run_window({Relate::REGEL, Relate::ARTIKEL, Relate::FAVORIET, Relate::PRIJSAFSPRAAK, Relate::PRIJSVERKOOP,
                       Relate::RELATIE, Relate::VERKOOPFACTUUR, Relate::VALUTA, Relate::BTWCODE, Relate::SCHEMA,
                       Relate::STALDIER, Relate::SAMENSTELLING},
                      Ovtrade::settings(), [](const rt::ui::Call& call) {
    if (call.request == Request::Delete) {
      rt::ErrorObject& errors = Access::REGEL->errors();
      // Asks for confirmation with the file manager's own message; anything but a benign answer
      // leaves the line in place.
      if (errors.show_as(11, errors.message_text(11)) != rt::Severity::Benign) return Response::Cancelled;
      if (delete_invoice_line()) return Response::Completed;
      ovlogic::tell({.title = "Fout", .text = "De factuurregel kan niet worden verwijderd.", .icon = rt::MessageIcon::Stop});
      return Response::Cancelled;
    }
    const Response answer = rt::ui::run_form(invoice_line_form(call), call);
    // Looking at a line always answers Cancelled, so the caller does not take it for a change.
    return call.request == Request::View ? Response::Cancelled : answer;
  });
}
