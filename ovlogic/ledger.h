#pragma once
// The ledger's journal: what it says of an account (its balance over periods of a fiscal year)
// and the one way a journal document is written into it. The reads are on the caller's thread
// and leave the journal's buffer and reading position as they found them; a journal that cannot
// be read counts as empty, silently.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ovlogic/money.h"
#include "runtime/core/decimal.h"

namespace ovlogic {

// The balance of `account` over periods `from` to `to` (0 is the opening balance) of fiscal
// year `year`, debit positive, in the base currency; exact, or nullopt when the journal could
// not be read.
std::optional<rt::Decimal> ledger_balance(std::int16_t year, std::int32_t account, std::uint8_t from,
                                          std::uint8_t to);

// The ledger's sums per VAT-return rubric code (SCH:OB, compared exactly: " 1a" is no rubric)
// of fiscal year `year` over periods `from` to `to`, debit positive: every account with a code
// (only those of `only`, when given), its lines of those periods added up by the store. A code
// whose accounts have no lines is there with 0. Nullopt when the chart of accounts or the
// journal could not be read.
std::optional<std::map<std::string, rt::Decimal>> rubric_sums(std::int16_t year, std::uint8_t from, std::uint8_t to,
                                                              std::string_view only = {});

// One line of a journal document.
struct LedgerLine {
  rt::Decimal number;   // GBJ:REGEL
  std::int32_t account = 0;
  rt::Decimal amount;   // GBJ:BEDRAG in the base currency, debit positive
  rt::Decimal foreign;  // GBJ:BEDRAGVV, in the document's currency; 0 in the base currency
  std::int32_t relation = 0;  // GBJ:RELATIE
  std::int32_t invoice = 0;   // GBJ:FACTUUR
  // What a line may carry beyond: empty, unset or 0 takes the entry's description, period
  // and date.
  std::string description;
  std::optional<std::uint8_t> period;
  std::int32_t date = 0;
  std::uint8_t vat_code = 0;
  rt::Decimal vat_amount;
  bool vat_inclusive = false;
  std::int16_t cost_centre = 0;
  std::int32_t origin = 0;  // GBJ:ORGID: the entry an opening line carries its open item from
  std::int32_t original_invoice = 0;  // GBJ:ORGFACTUUR: the invoice before a manual match
};

// What a caller says when its document or a line cannot be stored; the rest of the messages are
// the ledger's own.
// Why a line may not be booked on `account` (not in the chart, or expired), or empty.
std::string account_refusal(std::int32_t account);

struct PostingTexts {
  std::string document = "Er kan geen boekstuk worden aangemaakt.";
  std::string line = "Er kan geen grootboekjournaal worden aangemaakt.";
};

// Writes the journal document in the thread's DAGBOEKJOURNAAL buffer (its year, journal, date,
// period and the rest as the caller filled them) with `lines`, inside the caller's transaction
// over DAGBOEKJOURNAAL and GROOTBOEKJOURNAAL, which the caller commits. Refused before anything
// is written unless the lines sum to 0 in both amounts, every account is in the chart and not
// expired, and no line is numbered past 9999 (GBJ:REGEL's range). DBJ:STUKNUMMER 0 takes the next number of the year and journal; any other is kept,
// and one another document has is refused. Each line takes the document's ID, year, period,
// date and description. The new DBJ:ID, or a Dutch message.
// `checked`: accounts the caller read in the same transaction, each with whether it is expired,
// which are not read again.
using CheckedAccounts = std::map<std::int32_t, bool>;
// Whether an entry in `currency` (its DBJ:VALUTA) is held to 0 in its foreign amounts as well as
// in its base amounts: one in another currency than the administration's. An entry in the
// administration's own currency (or none) balances in GBJ:BEDRAG alone: its lines' foreign
// amounts are 0, or, in an opening balance, the amounts of its open items in their own currencies,
// which sum to nothing; its line 0 carries no foreign amount.
bool balances_in_foreign(std::string_view currency);

Outcome<std::int32_t> post_journal_entry(const std::vector<LedgerLine>& lines, const PostingTexts& texts = {},
                                         const CheckedAccounts& checked = {});

// The debit and credit totals of a ledger card: the lines whose GBJ:BEDRAG is above 0 are
// debit, the others credit (as positive amounts), summed exactly by the store. `foreign` sums
// GBJ:BEDRAGVV on the same sides. nullopt when the journal could not be read.
struct CardTotals {
  rt::Decimal debit, credit;
};
// The lines of `account` in periods `from` to `to` of `year`.
std::optional<CardTotals> account_card_totals(std::int16_t year, std::int32_t account, std::uint8_t from,
                                              std::uint8_t to, bool foreign);
// The lines of relation `relation` in `year` (its sub-ledger card), every period.
std::optional<CardTotals> relation_card_totals(std::int16_t year, std::int32_t relation);
// The lines of cost centre `centre` in `year`, every period.
std::optional<CardTotals> cost_centre_card_totals(std::int16_t centre, std::int16_t year);

// ---- Journal entries kept balanced ------------------------------------------------------------
//
// An entry is its DAGBOEKJOURNAAL header and its GROOTBOEKJOURNAAL lines. Every write below is
// one transaction over both tables (joining the caller's), and before it commits the entry's
// lines, line 0 included, must sum to 0 in GBJ:BEDRAG and in GBJ:BEDRAGVV: an entry that would
// not is refused with a Dutch message and nothing of the write is kept. Line 0, the
// counter-booking, is rewritten by every write from the other lines. The thread's buffers of
// both tables are left as the caller had them, but for what a function says it fills.

// The kind letter of journal `journal` (DGB:SOORT: K cash, B bank, T telebanking, I purchase,
// V sales, M memorial, O opening balance), ' ' when there is no such journal.
char journal_kind(std::uint8_t journal);
// The user right that gives access to journals of `kind` (150 to 156), 0 for another kind.
std::int16_t journal_right(char kind);

// Whether an entry of `kind` keeps its line 0 with these amounts: purchase and sales entries
// while they have lines (also at 0), the others while it is not 0 in either amount.
bool keeps_counter_line(char kind, bool has_lines, const rt::Decimal& amount, const rt::Decimal& foreign);

// The account line 0 of an entry is booked on, when its header names none (DBJ:REKENING 0): the
// journal's own account for cash, bank and telebanking, the account of the relation's group for
// purchase and sales, the setting "RekeningSluit" for memorial and opening balance. A missing
// one is refused, naming what lacks it; never account 0.
Outcome<std::int32_t> counter_account(char kind, std::uint8_t journal, std::int32_t relation);

// A foreign amount at `rate` in the base currency: ROUND(foreign × rate, 0.01).
rt::Decimal converted(const rt::Decimal& foreign, const rt::Decimal& rate);

// What is still to book of an entry: with the input check (bank and cash statements) the
// difference of the balances less the counter-booking; memorial and opening balance the
// imbalance of their lines; otherwise `previous`, unchanged.
struct StillToBook {
  bool input_check = false, memorial = false;
  rt::Decimal begin, end, counter, debit, credit, previous;
};
rt::Decimal still_to_book(const StillToBook& s);

// The lines (their numbers) whose foreign amount at `rate` is not their base amount; line 0 is
// left out.
std::vector<rt::Decimal> deviating_lines(const std::vector<LedgerLine>& lines, const rt::Decimal& rate);

// How the list of open items books into a cash, bank or telebanking entry of `kind` (DBJ:OPDRACHT
// `order` for telebanking): in the entry's currency `foreign` (empty: the administration's) for
// a bank entry or one relation's items ("VT" and the code), a telebanking entry's collections
// ("I") or payments ("GI"), else in the administration's currency ("T").
std::string open_items_mode(char kind, std::string_view order, std::string_view foreign, bool one_relation);

// What choosing an open item offers a line: the amount that closes it (−balance) and, when the
// discounted balance is not 0 and smaller (in absolute value) than that amount, the payment
// discount (balance − discounted balance).
struct OpenItemOffer {
  rt::Decimal amount, discount;
};
OpenItemOffer open_item_offer(const rt::Decimal& balance, const rt::Decimal& discounted_balance);

// The discount line of an accepted payment discount: on the setting "RekeningBetalingskortingen",
// in a foreign entry its foreign amount the discount and its base amount converted. Refused
// without the account.
Outcome<LedgerLine> payment_discount_line(const rt::Decimal& discount, std::int32_t invoice, bool foreign_entry,
                                          const rt::Decimal& rate);

// The payment ('B') or collection ('I') orders of a telebanking entry, checked all before any
// is exported: a payment needs a positive amount, a collection a negative one; in SEPA
// (`format` 'S') the relation needs a valid IBAN, a valid BIC where it has one and, for a
// collection, its mandate and the mandate's date; in the older format a bank account and a
// place. Lines in line order, line 0 left out. The orders' count and total (of the amounts' absolute values), or the first refusal
// with its line.
struct OrderBatch {
  std::int32_t count = 0;
  rt::Decimal total;
  std::string refusal;  // empty: every order can be exported
};
OrderBatch check_order_lines(char kind, char format, const std::vector<LedgerLine>& lines);

// The sub-lines that a main line of an entry brings with it: the transfer when it is booked in
// another period than its entry (twice on "RekeningPeriode", out of its period and into the
// entry's), then its VAT (on the code's account, or for a fictitious code on the fictitious
// accounts, as the setting "FictieveBTW" says). Numbered n.1, n.2, ... under the main line. A
// missing account is refused, naming it.
struct VatOfLine {
  std::uint8_t code = 0;  // 0: the line has no VAT
  bool fictitious = false;
  std::int32_t account = 0, fictitious_payable = 0, fictitious_receivable = 0;
};
struct SubLineRules {
  std::uint8_t entry_period = 0;
  bool foreign_entry = false;
  rt::Decimal rate{1};
  VatOfLine vat;
  bool fictitious_by_vat_amount = false;  // "FictieveBTW" is "B"
  std::int32_t period_account = 0;        // "RekeningPeriode"
};
Outcome<std::vector<LedgerLine>> sub_lines(const LedgerLine& main, const SubLineRules& rules);

// The totals of an entry's lines, line 0 left out, and line 0 itself.
struct EntryTotals {
  int lines = 0;
  rt::Decimal amount, foreign, debit, credit;
  bool has_counter = false;
  rt::Decimal counter_amount, counter_foreign;
  std::int32_t counter_account = 0;
};
EntryTotals entry_totals(std::int32_t id);
// The same totals of lines in hand (a form's list before or after its writes).
EntryTotals totals_of(const std::vector<LedgerLine>& lines);

// A new entry from the header in the thread's DAGBOEKJOURNAAL buffer (year, journal and what
// else the caller primed): DBJ:ID, never given twice, and DBJ:STUKNUMMER, the next of the year
// and journal unless the buffer holds one, both numbered in one transaction. A sales entry
// without an invoice number takes its document number as one. The buffer holds the stored
// header after; the new ID, or a Dutch message.
Outcome<std::int32_t> create_entry();

// Saves the header in the thread's DAGBOEKJOURNAAL buffer (by its ID): a counter account of 0
// is filled in for the kinds that have one of their own, line 0 takes the header's date,
// period, account, relation, description and invoice, and the lines of a purchase or sales
// entry its date.
Outcome<bool> save_entry_header();

// Saves a main line of entry `id` with its sub-lines (their numbers are given here, n.1 up), in
// place of line `replaces` and its sub-lines (0: a new line). A line number of 0 takes the
// next free whole number; a number another line has is refused. The line's number, or a
// Dutch message.
Outcome<rt::Decimal> save_entry_line(std::int32_t id, const LedgerLine& line, const std::vector<LedgerLine>& subs,
                                     const rt::Decimal& replaces = rt::Decimal(0));

// Saves a single line as it is, a sub-line opened on its own among them.
Outcome<rt::Decimal> save_single_line(std::int32_t id, const LedgerLine& line, const rt::Decimal& replaces);

// Deletes line `number` of entry `id` with its sub-lines. A received invoice booked on it
// returns to the invoices still to be booked (its row no longer points at a line); a line saved
// in place of another keeps that link, under its new number, as Shift+Ins moves it with its line.
Outcome<bool> delete_entry_line(std::int32_t id, const rt::Decimal& number);

// Deletes entry `id`: its header and every line. Also what a cancelled new entry does: its ID
// is never given again. The received invoices booked in it return to those still to be booked. A purchase entry whose purchase orders carry its invoice number (a
// book year before 2017, or the setting "InkoopVoorraadFinancieel" not "M") gives them back to
// the invoices still to be received, in the same transaction: the numbers of those orders, for
// the caller to tell (none for another entry).
Outcome<std::vector<std::int32_t>> delete_entry(std::int32_t id);

// Makes the line number after `number` free: every whole line above it, with its sub-lines,
// moves one up. Nothing changes when the last line has the highest number a line can have.
// The free number, or a Dutch message.
Outcome<rt::Decimal> free_line_after(std::int32_t id, const rt::Decimal& number);

// Lines a document adds to an entry at once (the lines of a received purchase invoice): each
// main line with its sub-lines, numbered in turn after the entry's last line (n, then n.1 ...).
struct LineGroup {
  LedgerLine line;
  std::vector<LedgerLine> subs;
  // The received invoice's row points at this line; of several, at the last.
  bool links_order = false;
};
struct EntryAddition {
  std::vector<LineGroup> groups;
  // The entry's currency and rate from now on (the administration's own books at 1). An entry
  // that has lines in another currency is refused.
  std::string currency;
  rt::Decimal rate{1};
  // The purchase order whose TEONTVANGENFACTUREN row is marked as booked in this entry (0: none).
  std::int32_t received_order = 0;
  // The relation of an entry that has none yet (the order's supplier), whose group's account
  // takes line 0.
  std::int32_t relation = 0;
};
// Adds the groups to entry `id` in one transaction with the header's currency and rate and the
// received invoice's mark: a refused line refuses all of it. The numbers of the main lines.
Outcome<std::vector<rt::Decimal>> add_entry_lines(std::int32_t id, const EntryAddition& addition);

// The purchase order whose received invoice made line `number` of entry `id` (0: none).
std::int32_t received_order_of(std::int32_t id, const rt::Decimal& number);

// Opening entry DAGBOEKJOURNAAL's buffer holds for `request` (1 insert, 2 change, 3 delete, 6
// view), before its form opens: the booking period (`period`, or when 0 the month of the booking
// date, an opening balance keeping 0) must be open: else a new entry is given up (deleted with
// what it has), a change becomes a view and a delete is cancelled. Then the entry is reserved
// for this user; held by another, the opening is cancelled. A change of a foreign entry whose
// currency has a ledger account and whose rate is no longer the currency's is locked: the
// reservation is let go, the user told ("Koersverschil") and the entry opened to view. A view
// takes nothing.
enum class EntryOpening { Open, View, Cancelled };
struct OpenedEntry {
  EntryOpening how = EntryOpening::Cancelled;
  std::uint8_t period = 0;
  bool reserved = false, rate_locked = false;
};
OpenedEntry open_entry(std::uint8_t request, std::uint8_t period);
// Lets go of what open_entry reserved.
void close_entry(const OpenedEntry& opened, std::int32_t id);

// Whether relation `relation` has another entry (any year, any journal) with invoice number
// `invoice`; an invoice number of 0 is never a duplicate. `except` is the entry itself.
bool duplicate_invoice(std::int32_t relation, std::int32_t invoice, std::int32_t except);

// Administrations posted before the invoice posting wrote its debtor line as line 0: each
// sales entry whose debtor line (the header's account, relation and invoice) is its last line,
// with no line 0 or one of 0,00 beside it that the entry form added, gets that line as its line
// 0, one transaction per entry. Any other entry is left alone. How many were mended; nullopt
// when the journal could not be read or an entry could not be written (a later call finds the
// entries still to mend, and only those).
std::optional<int> mend_old_sales_counter_lines();

}  // namespace ovlogic

namespace Ovlogic {

// One line about a supplier's costs, as the purchase entry shows it: kind "O" order costs, "V"
// shipping costs, the amount after `sign` with two decimals, and when `lapse` is not 0 the
// amount from which they lapse ("Orderkosten € 12,50 (vervalt vanaf € 250,00)").
std::string GETVERZENDORDERKOSTENTEKST(std::string_view kind, const rt::Decimal& costs, const rt::Decimal& lapse,
                                       std::string_view sign);

// The same, 0 when the journal could not be read. `currency` 0 and 1 (and omitted)
// give the base-currency balance (GBJ:BEDRAG), which the revaluation relies on for accounts
// kept in a foreign currency; 2 gives the balance in the lines' foreign currency (GBJ:BEDRAGVV).
rt::Decimal GETGROOTBOEKSALDO(std::int16_t year, std::int32_t account, std::uint8_t from, std::uint8_t to,
                              std::uint8_t currency = 0);

}  // namespace Ovlogic
