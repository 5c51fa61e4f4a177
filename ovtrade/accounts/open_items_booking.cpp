/*
 * Turns ticked open items into ledger lines and adds them to a journal entry. book_items calls
 * booking_lines, which works out the difference, makes one reversing line per item and settles the
 * difference on a line of its own or on the last item; only when that succeeds is the entry
 * written to. The lookups of customer numbers and rates borrow the shared record buffers REL and
 * VAL and put back what they held, so a caller's current record survives.
 */
#include "ovtrade/accounts/open_items_booking.h"

#include <optional>
#include <utility>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/open_items.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"

namespace ovtrade::accounts {

namespace {

using rt::Decimal;
using rt::data::Status;

constexpr rt::OpenGuard::Options booking_quietly{.report = false, .keep_position = true};

// Returns an empty string when the table does not open or the relation is not found, and
// item_description then falls back to the short text. The number is taken before the copy back,
// which overwrites REL.
std::string customer_number_of(std::int32_t relation) {
  rt::FileManager& relations = *Access::RELATIE;
  const rt::OpenGuard use(relations, booking_quietly);
  if (!use) return {};
  const std::unique_ptr<rt::Record> keep = REL.clone();
  REL.clear();
  REL.NUMMER = relation;
  std::string number;
  if (relations.try_fetch(REL.NummerKey) == Status::Ok) number = rt::stripped(REL.KLANTNUMMER.str());
  REL.copy_from(*keep);
  return number;
}

// The rate of `currency` as the currencies table holds it; nullopt where it has none.
std::optional<Decimal> currency_rate(const std::string& currency) {
  rt::FileManager& currencies = *Access::VALUTA;
  const rt::OpenGuard use(currencies, booking_quietly);
  if (!use) return std::nullopt;
  const std::unique_ptr<rt::Record> keep = VAL.clone();
  VAL.clear();
  VAL.CODE = currency;
  std::optional<Decimal> rate;
  // A stored rate of 0 counts as no rate, so booking_lines refuses the difference rather than
  // converting at 0.
  if (currencies.try_fetch(VAL.CodeKey) == Status::Ok && !VAL.KOERS.value().is_zero()) rate = VAL.KOERS.value();
  VAL.copy_from(*keep);
  return rate;
}

std::string short_text(std::int32_t invoice) {
  return (invoice > 99999999 ? "Fact. " : "Factuur ") + std::to_string(invoice);
}

}  // namespace

Decimal booking_difference(const Decimal& to_book, const Decimal& selected) {
  return to_book.is_zero() ? Decimal(0) : to_book - selected;
}

std::string item_description(const Decimal& amount, std::string_view order, std::int32_t invoice,
                             std::string_view customer_number) {
  const std::string n = std::to_string(invoice);
  std::string text;
  // An amount of 0 takes the receipt branch.
  if (amount > Decimal(0)) {
    if (rt::stripped(std::string(order)) == "B")
      text = customer_number.empty() ? short_text(invoice) : std::string(customer_number) + "/" + n;
    else
      text = "Betaling factuur " + n;
  } else {
    text = rt::stripped(std::string(order)) == "I" ? short_text(invoice) : "Ontvangst factuur " + n;
  }
  // The cut falls at the end, so a long customer number costs digits of the invoice number.
  return text.substr(0, 30);
}

ovlogic::Outcome<std::vector<ovlogic::LedgerLine>> booking_lines(const std::vector<TickedItem>& items,
                                                                 const BookingChoice& choice,
                                                                 const EntryHeader& entry) {
  using Result = ovlogic::Outcome<std::vector<ovlogic::LedgerLine>>;
  const bool foreign = !choice.currency.empty();
  Decimal selected(0);
  for (const TickedItem& i : items) selected += foreign ? i.balance_foreign : i.balance;
  const Decimal difference = booking_difference(choice.to_book, selected);

  std::vector<ovlogic::LedgerLine> lines;
  for (const TickedItem& i : items) {
    ovlogic::LedgerLine l;
    l.relation = i.relation;
    l.account = Ovlogic::GETRELATIEREKENING(i.relation);
    // The line reverses the balance: 80 open becomes -80, which item_description words as a
    // receipt.
    l.amount = -i.balance;
    l.foreign = foreign ? -i.balance_foreign : Decimal(0);
    l.invoice = i.invoice;
    // Only a payment in a payment order names the customer, so the relation is looked up for those
    // lines alone.
    const bool payment_order = rt::stripped(entry.order) == "B" && l.amount > Decimal(0);
    l.description = item_description(l.amount, entry.order, i.invoice,
                                     payment_order ? customer_number_of(i.relation) : std::string());
    lines.push_back(std::move(l));
  }
  // The account is checked only past this point: without a difference it may be 0 or unknown.
  if (difference.is_zero()) return Result::ok(std::move(lines));

  if (choice.difference_line) {
    // A difference needs an account that the chart holds: never one left at 0.
    if (choice.account == 0)
      return Result::refused("Geef een rekening op voor het verschil van " + difference.to_string() + ".");
    if (std::string why = ovlogic::account_refusal(choice.account); !why.empty()) return Result::refused(why);
    ovlogic::LedgerLine d;
    d.account = choice.account;
    d.description = rt::stripped(entry.description);
    if (d.description.empty()) d.description = "Verschil";
    if (foreign) {
      const std::optional<Decimal> rate = currency_rate(choice.currency);
      if (!rate) return Result::refused("Verschil kan niet in vreemde valuta worden geboekt.");
      d.foreign = -difference;
      d.amount = ovlogic::converted(d.foreign, *rate);
    } else {
      // With 100 to book and 80 ticked the difference is 20: the item's -80 and this line's -20
      // together make -100.
      d.amount = -difference;
    }
    lines.push_back(std::move(d));
    return Result::ok(std::move(lines));
  }
  // Without the difference line the last item's line takes the difference, in both amounts.
  if (!lines.empty()) {
    ovlogic::LedgerLine& last = lines.back();
    if (foreign) {
      last.foreign -= difference;
      // The entry's own rate applies here, while the separate difference line uses the rate from
      // the currencies table.
      last.amount -= ovlogic::converted(difference, entry.rate);
    } else {
      last.amount -= difference;
    }
  }
  return Result::ok(std::move(lines));
}

ovlogic::Outcome<std::vector<Decimal>> book_items(const std::vector<TickedItem>& items, const BookingChoice& choice,
                                                  const EntryHeader& entry) {
  using Result = ovlogic::Outcome<std::vector<Decimal>>;
  const auto lines = booking_lines(items, choice, entry);
  if (!lines) return Result::refused(lines.message);
  // Nothing to add counts as success, as with no ticks and no difference line.
  if (lines->empty()) return Result::ok({});
  ovlogic::EntryAddition addition;
  for (const ovlogic::LedgerLine& l : *lines) addition.groups.push_back({.line = l});
  // The list's currency goes before the entry's; the rate is 1 when neither is set, and a rate of
  // 0 becomes 1 as well.
  addition.currency = choice.currency.empty() ? rt::stripped(entry.currency) : choice.currency;
  addition.rate = choice.currency.empty() && rt::stripped(entry.currency).empty() ? Decimal(1) : entry.rate;
  if (addition.rate.is_zero()) addition.rate = Decimal(1);
  return ovlogic::add_entry_lines(entry.id, addition);
}

}  // namespace ovtrade::accounts
