// The pure rules of a journal entry's lines: conversion, what is still to book, the sub-lines a
// line brings with it, the payment discount of an open item.

#include <cstdlib>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovlogic/ledger.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/bank_checks.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"

namespace ovlogic {

namespace {

std::int32_t ledger_account_setting(std::string_view key) {
  // atol gives 0 for text that does not begin with a number, so an empty or unreadable setting
  // looks the same as account 0; payment_discount_line takes that 0 as "no account given".
  const std::string text = Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key);
  return static_cast<std::int32_t>(std::atol(text.c_str()));
}

}  // namespace

// Rounding comes once, after the multiplication. The discount and VAT lines get their base amount
// here and deviating_lines compares with the same result, so a change in rounding would make
// stored lines deviate.
rt::Decimal converted(const rt::Decimal& foreign, const rt::Decimal& rate) { return (foreign * rate).round(2); }

// The input check wins over `memorial` when both are set. With begin 100, end 250 and a
// counter-booking of 120, 30 is still to book.
rt::Decimal still_to_book(const StillToBook& s) {
  if (s.input_check) return s.end - s.begin - s.counter;
  // `credit` carries its minus sign, as totals_of sums it, so adding gives the imbalance: debit
  // 100 and credit -80 leave 20.
  if (s.memorial) return s.debit + s.credit;
  return s.previous;
}

EntryTotals totals_of(const std::vector<LedgerLine>& lines) {
  EntryTotals t;
  for (const LedgerLine& l : lines) {
    if (l.number.is_zero()) {
      t.has_counter = true;
      t.counter_amount = l.amount;
      t.counter_foreign = l.foreign;
      t.counter_account = l.account;
      continue;
    }
    ++t.lines;
    t.amount += l.amount;
    t.foreign += l.foreign;
    if (l.amount.sign() > 0)
      t.debit += l.amount;
    else
      t.credit += l.amount;
  }
  return t;
}

// The currency test comes first, so a telebanking entry in "USD" for one relation gives "VTUSD"
// and not "I" or "GI". Without a currency, or for several relations, telebanking goes by its
// order.
std::string open_items_mode(char kind, std::string_view order, std::string_view foreign, bool one_relation) {
  if (!foreign.empty() && (kind == 'B' || one_relation)) return "VT" + std::string(foreign);
  if (kind == 'T') return order == "B" ? "GI" : "I";
  return "T";
}

// The comparison is exact to the cent: 10.00 at rate 0.9 must be booked as 9.00, and a line of
// 9.01 is reported.
std::vector<rt::Decimal> deviating_lines(const std::vector<LedgerLine>& lines, const rt::Decimal& rate) {
  std::vector<rt::Decimal> out;
  for (const LedgerLine& l : lines)
    if (!l.number.is_zero() && converted(l.foreign, rate) != l.amount) out.push_back(l.number);
  return out;
}

// Absolute values let one test serve both signs. Balance 100 with discounted balance 98 offers
// -100 and discount 2; balance -50 with -49 offers 50 and discount -1. A discounted balance of 0
// means no discount, not a discount of the whole item.
OpenItemOffer open_item_offer(const rt::Decimal& balance, const rt::Decimal& discounted_balance) {
  OpenItemOffer offer{.amount = -balance, .discount = rt::Decimal(0)};
  if (!discounted_balance.is_zero() && discounted_balance.abs() < offer.amount.abs())
    offer.discount = balance - discounted_balance;
  return offer;
}

Outcome<LedgerLine> payment_discount_line(const rt::Decimal& discount, std::int32_t invoice, bool foreign_entry,
                                          const rt::Decimal& rate) {
  const std::int32_t account = ledger_account_setting("RekeningBetalingskortingen");
  if (account == 0)
    return Outcome<LedgerLine>::refused(
        "De betalingskorting kon niet worden geboekt,|Fout: U heeft geen rekening opgegeven voor het boeken van "
        "betalingskortingen.");
  // The line's own invoice stays 0, and the invoice number is only named in the description. The
  // line number also stays 0, so the caller has to see to its numbering.
  LedgerLine line{.account = account, .invoice = 0};
  // A foreign entry keeps both amounts: the discount in its currency, converted at its rate.
  line.amount = foreign_entry ? converted(discount, rate) : discount;
  line.foreign = foreign_entry ? discount : rt::Decimal(0);
  line.description = "Betalingskorting factuur " + std::to_string(invoice);
  return Outcome<LedgerLine>::ok(line);
}

// Checking stops at the first refusal, so `count` and `total` then cover only the lines up to and
// including the refused one. They are the totals of the whole batch only when `refusal` is empty.
OrderBatch check_order_lines(char kind, char format, const std::vector<LedgerLine>& lines) {
  OrderBatch batch;
  for (const LedgerLine& l : lines) {
    if (l.number.is_zero()) continue;
    ++batch.count;
    batch.total += l.amount.abs();
    std::string why;
    if (kind == 'B' && l.amount.sign() <= 0) why = "Er vindt een ongeldige betaling plaats";
    if (kind == 'I' && l.amount.sign() >= 0) why = "Er vindt een ongeldige incasso plaats";
    // The relation is read only for a line whose amount has the right sign, so a wrong amount is
    // reported before anything missing from the relation.
    if (why.empty()) {
      struct Relation {
        std::string name, iban, bic, mandate, bank, place;
        std::int32_t mandate_date = 0;
      } r;
      // The fields are copied out as strings, so the checks below do not depend on the table's
      // buffer. If no row is handed over they stay empty, and the older format then refuses the
      // line for its bank account.
      read_row(
          Access::RELATIE, REL, &RELATIE::NummerKey, [&](RELATIE& row) { row.NUMMER = l.relation; },
          [&](const RELATIE& row) {
            r = {std::string(row.NAAM.str()), std::string(row.IBAN.str()), std::string(row.BIC.str()),
                 std::string(row.INCASSOMANDAAT.str()),
                 std::string(row.BANK.str()), std::string(row.PLAATS.str()),
                 static_cast<std::int32_t>(row.INCASSOMANDAATDATUM)};
          });
      const std::string who = std::to_string(l.relation) + " " + r.name;
      if (format == 'S') {
        std::string missing;
        if (Ovlogic::CHECKIBAN(r.iban, 1) != 0)
          missing = "of een ongeldig IBAN";
        else if (kind == 'I' && r.mandate.empty())
          missing = "mandaat referentie van machtiging";
        else if (kind == 'I' && r.mandate_date == 0)
          missing = "teken datum van de machtiging";
        // `missing` completes the sentence "U heeft geen ... opgegeven voor", which is why the
        // IBAN text starts with "of een ongeldig".
        if (!missing.empty()) {
          why = "U heeft geen " + missing + " opgegeven voor " + who;
        } else if (!rt::stripped(r.bic).empty()) {
          // A BIC is not needed, but one the bank would refuse stops the file all the same.
          if (const std::string fault = bic_fault(r.bic); !fault.empty())
            why = "U heeft een ongeldige BIC opgegeven voor " + rt::stripped(who) + " (" + fault + ")";
        }
      } else if (r.bank.empty()) {
        why = "U heeft geen bankrekening opgegeven voor begunstigde " + who;
      } else if (r.place.empty()) {
        why = "U heeft geen plaatsnaam opgegeven voor begunstigde " + who;
      }
    }
    // The text can end in the relation's name with trailing blanks, which are cut before the line
    // number is added.
    if (!why.empty()) {
      while (!why.empty() && why.back() == ' ') why.pop_back();
      batch.refusal = why + " op regel " + l.number.normalized().to_string();
      return batch;
    }
  }
  return batch;
}

// The result is the transfer pair first, then the VAT lines; a refusal returns none of them. The
// copies still carry the main line's number, so save_entry_line has to number them before they are
// stored.
Outcome<std::vector<LedgerLine>> sub_lines(const LedgerLine& main, const SubLineRules& rules) {
  using Result = Outcome<std::vector<LedgerLine>>;
  std::vector<LedgerLine> out;
  // Every sub-line is a copy of its main line without VAT code, invoice and cost centre.
  LedgerLine model = main;
  model.vat_code = 0;
  model.vat_amount = rt::Decimal(0);
  model.vat_inclusive = false;
  model.invoice = 0;
  model.cost_centre = 0;
  const std::uint8_t line_period = main.period.value_or(rules.entry_period);
  // A main line of 100 in period 3 of a period 4 entry gets -100 in period 3 and +100 in period 4,
  // both on the period account. The account thus ends at 0 over the two periods, and the pair
  // keeps the entry balanced.
  if (line_period != rules.entry_period) {
    if (rules.period_account == 0)
      return Result::refused("U heeft geen rekening opgegeven in de instelling \"RekeningPeriode\".");
    LedgerLine out_of = model;
    out_of.account = rules.period_account;
    out_of.amount = -model.amount;
    out_of.foreign = -model.foreign;
    out_of.period = line_period;
    out.push_back(out_of);
    LedgerLine into = model;
    into.account = rules.period_account;
    into.period = rules.entry_period;
    out.push_back(into);
    // The VAT lines below are copied from the model after the transfer, so they fall in the
    // entry's period and not in the main line's.
    model.period = rules.entry_period;
  }
  if (rules.vat.code == 0) return Result::ok(out);
  const std::string code = std::to_string(rules.vat.code);
  // Here the main line's whole amount is booked, not its VAT: 100 gives -100 on the receivable
  // account and +100 on the payable one. The pair sums to 0, and `vat_amount` is not looked at.
  if (rules.vat.fictitious && !rules.fictitious_by_vat_amount) {
    if (rules.vat.fictitious_receivable == 0 || rules.vat.fictitious_payable == 0)
      return Result::refused("BTW-code " + code + " heeft geen rekeningen voor fictieve BTW.");
    LedgerLine receivable = model;
    receivable.account = rules.vat.fictitious_receivable;
    receivable.amount = -model.amount;
    receivable.foreign = -model.foreign;
    out.push_back(receivable);
    LedgerLine payable = model;
    payable.account = rules.vat.fictitious_payable;
    out.push_back(payable);
    return Result::ok(out);
  }
  // This test precedes the one on the account, so a code without a ledger account is refused only
  // when there is VAT to book.
  if (main.vat_amount.is_zero()) return Result::ok(out);
  if (rules.vat.account == 0) return Result::refused("BTW-code " + code + " heeft geen grootboekrekening.");
  LedgerLine vat = model;
  vat.account = rules.vat.account;
  // The VAT amount is in the entry's currency: 21 at rate 0.9 is booked as 18.90 with 21 as
  // foreign amount. In a base-currency entry it is booked as it is, with foreign amount 0.
  vat.amount = rules.foreign_entry ? converted(main.vat_amount, rules.rate) : main.vat_amount;
  vat.foreign = rules.foreign_entry ? main.vat_amount : rt::Decimal(0);
  // The prefix counts towards the 30 characters, so at most 26 of the main line's description
  // remain.
  vat.description = ("BTW " + main.description).substr(0, 30);
  out.push_back(vat);
  // The second line reverses the VAT line just added, so a VAT of 21 gives 21 and -21 and
  // fictitious VAT adds nothing to the entry's sum.
  if (rules.vat.fictitious) {
    if (rules.vat.fictitious_payable == 0)
      return Result::refused("BTW-code " + code + " heeft geen rekening voor fictieve BTW-afdracht.");
    LedgerLine payable = vat;
    payable.account = rules.vat.fictitious_payable;
    payable.amount = -vat.amount;
    payable.foreign = -vat.foreign;
    out.push_back(payable);
  }
  return Result::ok(out);
}

}  // namespace ovlogic

namespace Ovlogic {

std::string GETVERZENDORDERKOSTENTEKST(std::string_view kind, const rt::Decimal& costs, const rt::Decimal& lapse,
                                       std::string_view sign) {
  // Only the decimal point is changed, so 12.50 becomes "12,50". An empty `sign` also drops the
  // space that would follow it.
  const auto amount = [sign](const rt::Decimal& d) {
    std::string text = d.round(2).to_string();
    for (char& c : text)
      if (c == '.') c = ',';
    return sign.empty() ? text : std::string(sign) + " " + text;
  };
  // Only an exact "V" gives shipping costs; any other kind, a lower-case "v" included, reads as
  // order costs.
  std::string out = (kind == "V" ? "Verzendkosten " : "Orderkosten ") + amount(costs);
  if (!lapse.is_zero()) out += " (vervalt vanaf " + amount(lapse) + ")";
  return out;
}

}  // namespace Ovlogic
