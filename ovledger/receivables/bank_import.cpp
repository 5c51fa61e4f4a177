/*
 * Proposes how the entries of a loaded bank statement are to be booked and posts the statement as
 * one journal document. read_match_basis gathers booking proposals, relations by IBAN and open
 * items; propose uses them to divide each entry into rows for an invoice or a ledger account.
 * statement_entry turns those rows into ledger lines and refuses what cannot be booked, without
 * writing anything. book_statement calls it first, then checks for an earlier booking, and writes
 * the document and its lines in one transaction. Amounts keep the sign of the bank, money in being
 * positive, until statement_entry negates them for the ledger.
 */
#include "ovledger/receivables/bank_import.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/bank_checks.h"
#include "ovlogic/ledger.h"
#include "ovlogic/open_items.h"
#include "ovlogic/periods.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"

namespace ovledger::receivables {

using rt::Decimal;
using rt::data::Status;

namespace {

constexpr int description_width = 30;

Decimal magnitude(const Decimal& d) { return d.sign() < 0 ? -d : d; }

std::string id_text(const camt::LoadedStatement& statement) { return "\"" + statement.head.id + "\""; }

// Reads every row of `file` in the order of `key` (null: file order); false when it cannot.
template <class Take>
bool each_row(rt::FileManager& file, const rt::Key* key, Take take) {
  // Takes the guard before the key is set and holds it until the last row is read. Running out of
  // rows arrives as one of two statuses, and both count as a complete read; another status makes
  // the result false, so a list that was cut short is not taken for a whole one.
  const rt::OpenGuard use(file, {.report = false, .keep_position = true});
  if (!use) return false;
  if (key != nullptr) file.set(key);
  else file.set();
  Status st = Status::Ok;
  while ((st = file.try_next()) == Status::Ok) take();
  return st == Status::NoRecord || st == Status::RecordNotAvailable;
}

}  // namespace

// Builds everything in a local object and moves it into `basis` only after all three reads
// succeed, so on failure the caller's basis is unchanged. The reads are chained with &&: the first
// that fails stops the rest.
bool read_match_basis(ovlogic::OpenItemsFile& file, std::int32_t suspense, MatchBasis& basis) {
  MatchBasis read;
  read.suspense = suspense;
  const bool ok =
      each_row(*Access::BOEKINGSVOORSTEL, nullptr,
               [&] {
                 read.proposals.push_back({.iban = ovlogic::iban_normal(BKV.IBAN.str()),
                                           .reference = rt::stripped(BKV.KENMERK.str()),
                                           .relation = static_cast<std::int32_t>(BKV.RELATIE.value()),
                                           .account = static_cast<std::int32_t>(BKV.REKENING.value()),
                                           .vat_code = static_cast<std::uint8_t>(BKV.BTWCODE.value())});
               }) &&
      each_row(*Access::RELATIE, &REL.NummerKey,
               [&] {
                 const std::string iban = ovlogic::iban_normal(REL.IBAN.str());
                 // emplace keeps the first entry, so when two relations share an IBAN the one with
                 // the lowest number is used, as the rows come in number order.
                 if (!iban.empty()) read.relation_by_iban.emplace(iban, static_cast<std::int32_t>(REL.NUMMER.value()));
               }) &&
      file.each([&](const OPENPOSTEN& o) {
        read.open_items.push_back({.relation = static_cast<std::int32_t>(o.RELATIE.value()),
                                   .invoice = static_cast<std::int32_t>(o.FACTUUR.value()),
                                   .balance = o.SALDO.value()});
      });
  if (!ok) return false;
  // The reference scan goes in the order of the reference key, blank references (left out of
  // that key) first.
  std::stable_sort(read.proposals.begin(), read.proposals.end(), [](const BookingProposal& a, const BookingProposal& b) {
    return rt::upper(a.reference) < rt::upper(b.reference);
  });
  // The work file's key on the relation: its items by relation and invoice.
  std::stable_sort(read.open_items.begin(), read.open_items.end(), [](const OpenItem& a, const OpenItem& b) {
    return a.relation != b.relation ? a.relation < b.relation : a.invoice < b.invoice;
  });
  basis = std::move(read);
  return true;
}

// Looks for the invoice number as a whole number in the text, not as part of a longer one: 123 is
// found in "fact. 123/A" but not in "1234" or "0123". A hit that fails does not end the search:
// for invoice 11 in "111 11" the first two positions are rejected and the last is accepted.
// Numbers of 0 or less are never named.
bool names_invoice(std::string_view reference, std::int32_t invoice) {
  if (invoice <= 0) return false;
  const std::string digits = std::to_string(invoice);
  const auto is_digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t at = reference.find(digits); at != std::string_view::npos; at = reference.find(digits, at + 1)) {
    const bool before = at > 0 && is_digit(reference[at - 1]);
    const std::size_t end = at + digits.size();
    const bool after = end < reference.size() && is_digit(reference[end]);
    if (!before && !after) return true;
  }
  return false;
}

// Returns one proposal per entry, in the order of the statement. An entry for which nothing fits
// gets no rows, and statement_entry then books it whole on the suspense account.
std::vector<EntryProposal> propose(const camt::LoadedStatement& statement, const MatchBasis& basis,
                                   std::string_view own_iban) {
  std::map<std::string, const BookingProposal*> by_iban;
  // Both lists point into basis.proposals, so the basis must not change while this runs. For an
  // IBAN that occurs more than once the first proposal in reference order is kept, one without a
  // reference coming before the others.
  for (const BookingProposal& p : basis.proposals)
    if (!p.iban.empty()) by_iban.emplace(p.iban, &p);
  std::vector<std::pair<std::string, const BookingProposal*>> by_reference;
  for (const BookingProposal& p : basis.proposals)
    if (!p.reference.empty()) by_reference.emplace_back(rt::upper(p.reference), &p);

  std::vector<EntryProposal> out;
  out.reserve(statement.entries.size());
  for (const camt::Entry& entry : statement.entries) {
    EntryProposal proposal{.entry = entry.id};
    const Decimal amount = entry.amount;
    Decimal remaining = amount;
    // The only place where rows are added, so that `remaining` is always the entry's amount less
    // the rows so far. The status is that of the last row added, not a summary of all of them.
    const auto add = [&](ProposalRow row, EntryStatus status) {
      remaining -= row.amount;
      proposal.rows.push_back(row);
      proposal.status = status;
    };

    std::int32_t relation = 0, account = 0;
    std::uint8_t vat_code = 0;
    const std::string iban = ovlogic::iban_normal(camt::counterparty(entry, own_iban).iban);
    if (!iban.empty()) {
      // A booking proposal for the IBAN goes before the relation that has that IBAN. Only the
      // proposal can bring a ledger account and a VAT code.
      if (const auto p = by_iban.find(iban); p != by_iban.end()) {
        relation = p->second->relation;
        account = p->second->account;
        vat_code = p->second->vat_code;
      } else if (const auto r = basis.relation_by_iban.find(iban); r != basis.relation_by_iban.end()) {
        relation = r->second;
      }
    }
    const std::string reference = camt::reference_of(entry);
    // The reference is tried only when the IBAN gave neither a relation nor an account. It is
    // enough that the proposal's text occurs somewhere in the entry's reference, without regard to
    // case; the first one in sorted order wins.
    if (relation == 0 && account == 0) {
      const std::string upper_reference = rt::upper(reference);
      for (const auto& [text, p] : by_reference)
        if (upper_reference.find(text) != std::string::npos) {
          relation = p->relation;
          account = p->account;
          vat_code = p->vat_code;
          break;
        }
    }

    // An item that equals the amount but is not named in the reference is only remembered here,
    // since a named item may still follow. It becomes a row after the loop if it is the only one;
    // with two such items there is no telling which is meant, and neither is taken.
    int equal_amounts = 0;
    std::int32_t candidate_invoice = 0;
    Decimal candidate_amount;
    if (relation != 0) {
      const auto first = std::lower_bound(basis.open_items.begin(), basis.open_items.end(), relation,
                                          [](const OpenItem& item, std::int32_t r) { return item.relation < r; });
      for (auto item = first; item != basis.open_items.end() && item->relation == relation; ++item) {
        if (remaining.is_zero()) break;
        const bool named = names_invoice(reference, item->invoice);
        const Decimal balance = magnitude(item->balance), whole = magnitude(amount);
        if (balance == whole) {
          // Money in clears what the relation owes, money out what is owed to it: an item of the
          // other side is no match for the amount, however equal.
          if (item->balance.sign() != amount.sign()) continue;
          if (named) {
            add({.relation = relation, .invoice = item->invoice, .amount = remaining}, EntryStatus::Matched);
            equal_amounts = 0;
            break;
          }
          if (++equal_amounts > 1) break;
          candidate_invoice = item->invoice;
          candidate_amount = remaining;
        } else if (balance < whole && named) {
          // A smaller named item is cleared in full while enough remains, so one entry can pay
          // several invoices: 100.00 against named items of 40.00 and 60.00 gives two matched
          // rows. Had the second been 70.00, only the remaining 60.00 would be put on it and the
          // entry marked uncertain.
          if (balance <= magnitude(remaining))
            add({.relation = relation, .invoice = item->invoice, .amount = item->balance}, EntryStatus::Matched);
          else
            add({.relation = relation, .invoice = item->invoice, .amount = remaining}, EntryStatus::Uncertain);
          equal_amounts = 0;
        } else if (balance > whole && named) {
          // A named item larger than the whole entry is a part payment. It takes all that remains,
          // but as uncertain.
          add({.relation = relation, .invoice = item->invoice, .amount = remaining}, EntryStatus::Uncertain);
          equal_amounts = 0;
          break;
        }
      }
    } else if (account != 0) {
      // An account without a relation takes the whole amount, with the VAT code of the proposal.
      // When a proposal has both, the relation goes first and the account is not used.
      add({.account = account, .vat_code = vat_code, .amount = remaining}, EntryStatus::Matched);
    }
    if (equal_amounts == 1)
      add({.relation = relation, .invoice = candidate_invoice, .amount = candidate_amount}, EntryStatus::Matched);
    // What is left after at least one row goes to the suspense account, so that the rows add up to
    // the entry: 100.00 with only 40.00 matched leaves a row of 60.00. The status is passed on
    // unchanged, so the extra row does not alter the outcome of the match.
    if (!remaining.is_zero() && remaining != amount) {
      const EntryStatus status = proposal.status;
      add({.account = basis.suspense, .amount = remaining}, status);
    }
    out.push_back(std::move(proposal));
  }
  return out;
}

// Recognises a statement by journal, description, closing date and both balances, the same values
// that book_statement writes to the document. The id is cut to the description width before
// comparing, because the stored one was cut too; change one side and the other must follow. Gives
// the number of the first document found, or 0.
std::int32_t booked_before(const BookingTarget& target, const camt::LoadedStatement& statement) {
  const camt::Balances b = camt::balances_of(statement.head);
  const std::string description = rt::stripped(rt::fit_string(statement.head.id, description_width));
  std::int32_t found = 0;
  (void)each_row(*Access::DAGBOEKJOURNAAL, &DBJ.BoekjaarKey, [&] {
    if (found == 0 && DBJ.DAGBOEK.value() == target.journal && rt::stripped(DBJ.OMSCHRIJVING.str()) == description &&
        static_cast<std::int32_t>(DBJ.DATUM) == b.closing_date && DBJ.BEGINSALDO.value() == b.opening && DBJ.EINDSALDO.value() == b.closing)
      found = static_cast<std::int32_t>(DBJ.STUKNUMMER.value());
  });
  return found;
}

// Works out the complete document before anything is written, so a refusal here leaves the journal
// as it was. Each refusal names the statement, and the entry where there is one, for the message
// to the user.
ovlogic::Outcome<StatementEntry> statement_entry(const BookingTarget& target, const camt::LoadedStatement& statement,
                                                 const std::vector<EntryProposal>& proposals) {
  using Result = ovlogic::Outcome<StatementEntry>;
  const std::string named = "Afschrift " + id_text(statement);
  const camt::Balances b = camt::balances_of(statement.head);
  const std::string own_currency = rt::stripped(GLO::ADMINVALUTA.get());
  // An empty currency on the statement or entry counts as the administration's own, and when the
  // administration has none set, nothing is refused on this ground.
  const auto foreign = [&own_currency](const std::string& currency) {
    return !currency.empty() && !own_currency.empty() && currency != own_currency;
  };
  for (const std::string& c : {statement.head.currency, b.currency})
    if (foreign(c)) return Result::refused(named + " is in " + c + "; alleen afschriften in " + own_currency + " worden geboekt.");
  for (const camt::Entry& e : statement.entries)
    if (foreign(e.currency))
      return Result::refused(named + ", post " + std::to_string(e.id) + " is in " + e.currency + "; alleen posten in " +
                             own_currency + " worden geboekt.");

  if (rt::year_of(b.closing_date) != target.year)
    return Result::refused(named + " heeft een einddatum (" + rt::format_date("@d6-", b.closing_date) +
                           ") buiten boekjaar " + std::to_string(target.year) + ".");
  // Both the period booked in and the month of the closing date must be open. A statement closing
  // on 2 April that is booked in period 3 needs periods 3 and 4.
  for (const std::uint8_t period : {target.period, static_cast<std::uint8_t>(rt::month_of(b.closing_date))})
    if (ovlogic::period_state(target.year, period).closed)
      return Result::refused(named + ": periode " + std::to_string(period) + " van boekjaar " +
                             std::to_string(target.year) + " is gesloten.");

  const ovlogic::Outcome<std::int32_t> journal_account = ovlogic::counter_account('B', target.journal, 0);
  if (!journal_account) return Result::refused(journal_account.message);

  // The VAT codes the rows name, read once.
  struct Vat {
    Decimal percentage;
    std::int32_t account = 0;
  };
  std::map<std::uint8_t, Vat> vat;
  std::set<std::uint8_t> wanted;
  for (const EntryProposal& p : proposals)
    for (const ProposalRow& r : p.rows)
      if (r.vat_code != 0) wanted.insert(r.vat_code);
  // The table is read only if some row names a VAT code, and only the codes needed are kept. A
  // code that is not in the table is noticed later, at the row that uses it.
  if (!wanted.empty() && !each_row(*Access::BTWCODE, &BTW.CodeKey, [&] {
        const auto code = static_cast<std::uint8_t>(BTW.CODE.value());
        if (wanted.contains(code)) vat[code] = {BTW.PERCENTAGE.value(), static_cast<std::int32_t>(BTW.REKENING.value())};
      }))
    return Result::refused("De BTW-codes kunnen niet worden gelezen.");

  std::map<std::int32_t, const EntryProposal*> by_entry;
  for (const EntryProposal& p : proposals) by_entry[p.entry] = &p;
  std::map<std::int32_t, std::int32_t> relation_accounts;

  StatementEntry out{.opening = b.opening, .closing = b.closing, .closing_date = b.closing_date,
                     .journal_account = *journal_account};
  std::vector<ovlogic::LedgerLine> lines;
  Decimal total(0);
  int number = 0;
  for (const camt::Entry& e : statement.entries) {
    const std::string post = named + ", post " + std::to_string(e.id);
    std::vector<ProposalRow> rows;
    if (const auto p = by_entry.find(e.id); p != by_entry.end()) rows = p->second->rows;
    // An entry without a proposal, or with one that has no rows, becomes a single row on the
    // suspense account. If that account is 0, the test on row.account below refuses the statement.
    if (rows.empty()) rows.push_back({.account = target.suspense, .amount = e.amount});
    const std::string reference = rt::fit_string(camt::reference_of(e), description_width);
    for (const ProposalRow& row : rows) {
      ovlogic::LedgerLine line{.number = Decimal(++number), .date = e.booking_date};
      Decimal amount = row.amount;
      if (row.relation != 0) {
        // Each relation's account is looked up once and kept. The entry is first made with 0,
        // which also stands for "has no account" and leads to the refusal.
        auto [it, fresh] = relation_accounts.emplace(row.relation, 0);
        if (fresh) it->second = ovlogic::relation_account(row.relation);
        if (it->second == 0)
          return Result::refused(post + ": relatie " + std::to_string(row.relation) +
                                 " heeft geen grootboekrekening (ook haar groep niet).");
        line.account = it->second;
        line.relation = row.relation;
        line.invoice = row.invoice;
      } else if (row.account == 0) {
        return Result::refused(post + " moet op de rekening vraagposten worden geboekt, maar die is niet opgegeven.");
      } else {
        line.account = row.account;
      }
      Decimal tax(0);
      // VAT is split off only for rows on a ledger account, never for those of a relation. The
      // row's amount includes the tax: 121.00 at 21% has 21.00 of tax, so this line keeps 100.00.
      // A code with a percentage of zero is recorded on the line but gives no separate tax line.
      if (row.relation == 0 && row.vat_code != 0) {
        const auto v = vat.find(row.vat_code);
        if (v == vat.end()) return Result::refused(post + ": BTW-code " + std::to_string(row.vat_code) + " bestaat niet.");
        line.vat_code = row.vat_code;
        if (!v->second.percentage.is_zero()) {
          if (v->second.account == 0)
            return Result::refused(post + ": BTW-code " + std::to_string(row.vat_code) + " heeft geen grootboekrekening.");
          tax = ovlogic::vat_amount(amount, v->second.percentage, true);
          line.vat_inclusive = true;
          line.vat_amount = -tax;
          amount -= tax;
        }
      }
      // The sign turns here because this is the side opposite the bank: a receipt of 100.00
      // becomes -100.00 on the relation or account. That is why a negative line is described as a
      // receipt and a positive one as a payment.
      line.amount = -amount;
      line.description = line.invoice != 0
                             ? (line.amount.sign() < 0 ? "Ontvangst factuur " : "Betaling factuur ") + std::to_string(line.invoice)
                             : reference;
      if (line.description.empty()) line.description = " ";  // not the document's description
      total += line.amount;
      lines.push_back(line);
      if (!tax.is_zero()) {
        ovlogic::LedgerLine sub{.number = Decimal(number) + *Decimal::parse("0.1"),
                                .account = vat.at(row.vat_code).account,
                                .amount = -tax,
                                .description = rt::fit_string("BTW " + lines.back().description, description_width),
                                .date = e.booking_date};
        total += sub.amount;
        lines.push_back(sub);
      }
    }
  }
  // The line on the journal's own account takes the opposite of all the others, so the document
  // adds up to zero. It has number 0 and comes first. When receipts and payments cancel out there
  // is nothing to balance and the line is left out.
  if (!total.is_zero())
    out.lines.push_back({.number = Decimal(0), .account = *journal_account, .amount = -total,
                         .date = b.closing_date});
  out.lines.insert(out.lines.end(), lines.begin(), lines.end());
  return Result::ok(std::move(out));
}

// Gives the number of the new document or a refusal with its reason. The checks that write nothing
// come first, and the transaction starts only after them. A return before the commit leaves the
// transaction uncommitted.
ovlogic::Outcome<std::int32_t> book_statement(const BookingTarget& target, const camt::LoadedStatement& statement,
                                              const std::vector<EntryProposal>& proposals) {
  using Result = ovlogic::Outcome<std::int32_t>;
  const std::string named = "Afschrift " + id_text(statement);
  const ovlogic::Outcome<StatementEntry> entry = statement_entry(target, statement, proposals);
  if (!entry) return Result::refused(entry.message);
  const rt::OpenGuard use({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}, {.report = false, .keep_position = true});
  if (!use) return Result::refused(named + " kan niet worden geboekt: het journaal kan niet worden geopend.");
  // Must come before DBJ is filled below, because the search reads its rows through that same
  // record.
  if (const std::int32_t before = booked_before(target, statement); before != 0)
    return Result::refused(named + " is al geboekt in boekstuk " + std::to_string(before) + ".");

  const std::string not_booked = named + " is niet geboekt.";
  rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
  if (tx.status() != Status::Ok) return Result::refused(not_booked);
  // The header of the document is set up in the DBJ record before post_journal_entry is called,
  // and the document number is read from that record afterwards. The rate can be 1 because
  // statement_entry has already refused foreign currencies.
  DBJ.clear();
  DBJ.BOEKJAAR = target.year;
  DBJ.DAGBOEK = target.journal;
  DBJ.PERIODE = target.period;
  DBJ.DATUM = entry->closing_date;
  DBJ.OMSCHRIJVING = rt::fit_string(statement.head.id, description_width);
  DBJ.VALUTA = GLO::ADMINVALUTA.get();
  DBJ.KOERS = Decimal(1);
  DBJ.REKENING = entry->journal_account;
  DBJ.INVOERCONTROLE = 1;
  DBJ.BEGINSALDO = entry->opening;
  DBJ.EINDSALDO = entry->closing;
  const ovlogic::Outcome<std::int32_t> id = ovlogic::post_journal_entry(
      entry->lines, {.document = not_booked + " Er kan geen boekstuk worden aangemaakt.",
                     .line = not_booked + " Er kan geen grootboekjournaal worden aangemaakt."});
  // The two texts given to the call already begin with "is niet geboekt"; other messages get it
  // put in front, so it appears once in either case.
  if (!id) return Result::refused(id.message.starts_with(not_booked) ? id.message : not_booked + " " + id.message);
  const auto document = static_cast<std::int32_t>(DBJ.STUKNUMMER.value());
  if (tx.commit() != Status::Ok) return Result::refused(not_booked);
  return Result::ok(document);
}

}  // namespace ovledger::receivables
