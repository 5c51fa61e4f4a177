/*
 * Reads a file of journal entries one text line at a time and either checks it or also posts the
 * entries to the ledger. ProcessImporterenJournaalposten opens the tables, pages through the file
 * and hands its lines to ImportRun, which expects a header (H), entries (D) with their lines (G),
 * and a closing record (S). An entry is held in memory until the next D or the S arrives, so that
 * it is posted with its lines complete. MasterRows answers lookups from memory after a first read.
 * In import mode one transaction spans the deletions and the postings, so an error undoes the
 * whole file.
 */
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovledger/statements/journal_exchange.h"
#include "ovledger/statements/journal_exchange_file.h"
#include "ovlogic/ledger.h"
#include "ovlogic/money.h"
#include "ovlogic/periods.h"
#include "ovlogic/table_access.h"
#include "ovlogic/windows.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/plain_drivers.h"
#include "runtime/data/stores.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/process_manager.h"

namespace {

namespace fs = std::filesystem;
namespace ex = ovledger::statements::exchange;
using rt::Decimal;
using rt::data::Status;

// What the run needs of a journal, an account, a relation and a group: each read once a run,
// found or not.
struct JournalRow {
  char kind = ' ';
  std::int32_t account = 0;
};

// The pointers the lookups return point into std::map nodes that are not erased or changed
// afterwards, so a caller may keep one while it looks up other rows; null means the row was not
// found.
class MasterRows {
public:
  const JournalRow* journal(int number) {
    return cached(journals_, number, [&](JournalRow& out) {
      return ovlogic::read_row(
          Access::DAGBOEK, DGB, &DAGBOEK::NummerKey, [&](DAGBOEK& r) { r.NUMMER = number; },
          [&](const DAGBOEK& r) {
            // A blank kind becomes ' ', so that front() is not called on an empty string.
            const std::string kind = rt::stripped(std::string(r.SOORT.str()));
            out.kind = kind.empty() ? ' ' : kind.front();
            out.account = r.REKENING.value();
          });
    });
  }
  // Whether the account is in the chart; its expiry goes to the posting, which refuses it.
  bool account(std::int32_t number) {
    // An expired account is still found: the pointer is then non-null and points to true. Callers
    // must therefore test for null and not the value.
    const bool* expired = cached(accounts_, number, [&](bool& out) {
      return ovlogic::read_row(
          Access::SCHEMA, SCH, &SCHEMA::NummerKey, [&](SCHEMA& r) { r.NUMMER = number; },
          [&](const SCHEMA& r) { out = r.VERVALLEN.value() != 0; });
    });
    // Only accounts that exist go into checked_; an unknown number is remembered in accounts_
    // alone.
    if (expired != nullptr) checked_.emplace(number, *expired);
    return expired != nullptr;
  }
  // The relation's group, when the relation exists.
  const std::int16_t* relation(std::int32_t number) {
    return cached(relations_, number, [&](std::int16_t& group) {
      return ovlogic::read_row(
          Access::RELATIE, REL, &RELATIE::NummerKey, [&](RELATIE& r) { r.NUMMER = number; },
          [&](const RELATIE& r) { group = r.GROEP.value(); });
    });
  }
  // The group's ledger account, when the group exists.
  const std::int32_t* group(std::int16_t number) {
    return cached(groups_, number, [&](std::int32_t& account) {
      return ovlogic::read_row(
          Access::GROEP, GRP, &GROEP::NummerKey, [&](GROEP& r) { r.NUMMER = number; },
          [&](const GROEP& r) { account = r.REKENING.value(); });
    });
  }
  bool vat_code(int code) {
    // The bool in the map carries no meaning and stays false. Whether the code exists shows in the
    // pointer being non-null, so the read needs to copy nothing from the row.
    return cached(vat_codes_, code, [&](bool&) {
             return ovlogic::read_row(
                 Access::BTWCODE, BTW, &BTWCODE::CodeKey, [&](BTWCODE& r) { r.CODE = code; }, [](const BTWCODE&) {});
           }) != nullptr;
  }
  bool cost_centre(int number) {
    return cached(cost_centres_, number, [&](bool&) {
             return ovlogic::read_row(
                 Access::KOSTENPLAATS, KST, &KOSTENPLAATS::NummerKey, [&](KOSTENPLAATS& r) { r.NUMMER = number; },
                 [](const KOSTENPLAATS&) {});
           }) != nullptr;
  }
  // The currency's rate, when the currency exists.
  const Decimal* currency(const std::string& code) {
    return cached(currencies_, code, [&](Decimal& rate) {
      return ovlogic::read_row(
          Access::VALUTA, VAL, &VALUTA::CodeKey, [&](VALUTA& r) { r.CODE = code; },
          [&](const VALUTA& r) { rate = r.KOERS.value(); });
    });
  }
  // Whether the period takes bookings; the year's row is read once.
  bool period_closed(std::int16_t year, int period) {
    // Returns true when the period is closed. The year counts on the first call alone, since later
    // calls reuse the row read then, so one MasterRows object can serve one bookyear; ImportRun
    // passes its fixed year_. A missing year row is remembered too and reaches period_state as a
    // null pointer.
    if (!year_read_) {
      year_read_ = true;
      year_found_ = ovlogic::read_row(
          Access::BASISJAAR, BAJ, &BASISJAAR::BoekjaarKey,
          [&](BASISJAAR& r) {
            r.NUMMER = GLO::ADMIN.load();
            r.JAAR = year;
          },
          [&](const BASISJAAR& r) { year_row_.copy_from(r); });
    }
    return ovlogic::period_state(year_found_ ? &year_row_ : nullptr, static_cast<std::uint8_t>(period)).closed;
  }
  // The accounts found, for the posting not to read them again.
  const ovlogic::CheckedAccounts& checked_accounts() const { return checked_; }

private:
  template <class Key, class Value, class Read>
  static const Value* cached(std::map<Key, std::optional<Value>>& rows, const Key& key, Read read) {
    // A key that was looked up in vain is stored as nullopt, so a wrong number that returns on a
    // thousand lines costs one read. The outer find tells "not asked yet" from "asked and not
    // found".
    auto it = rows.find(key);
    if (it == rows.end()) {
      Value v{};
      it = rows.emplace(key, read(v) ? std::optional<Value>(v) : std::nullopt).first;
    }
    return it->second ? &*it->second : nullptr;
  }

  std::map<int, std::optional<JournalRow>> journals_;
  std::map<std::int32_t, std::optional<bool>> accounts_;
  std::map<std::int32_t, std::optional<std::int16_t>> relations_;
  std::map<std::int16_t, std::optional<std::int32_t>> groups_;
  std::map<int, std::optional<bool>> vat_codes_;
  std::map<int, std::optional<bool>> cost_centres_;
  std::map<std::string, std::optional<Decimal>> currencies_;
  ovlogic::CheckedAccounts checked_;
  bool year_read_ = false, year_found_ = false;
  BASISJAAR year_row_;
};

// The id of the entry the year already has under this journal and document number, or 0.
std::int32_t existing_entry(std::int16_t year, int journal, std::int32_t document) {
  // The id stays 0 when no row matches, which callers take as "no such entry".
  std::int32_t id = 0;
  ovlogic::read_row(
      Access::DAGBOEKJOURNAAL, DBJ, &DAGBOEKJOURNAAL::BoekjaarKey,
      [&](DAGBOEKJOURNAAL& r) {
        r.BOEKJAAR = year;
        r.DAGBOEK = journal;
        r.STUKNUMMER = document;
      },
      [&](const DAGBOEKJOURNAAL& r) { id = r.ID.value(); });
  return id;
}

std::int32_t whole(const Decimal& d) { return static_cast<std::int32_t>(d.to_int()); }

// One run over the file: the checks of every line in file order, and in import mode the
// entries stored as they are complete, all in the caller's one transaction.
class ImportRun {
  // One D-record with the G-lines gathered for it so far. `line` is the file line of the D-record
  // and `last_line` that of the latest G-record accepted, both kept for the message when the
  // posting is refused.
  struct Pending {
    long long line = 0, last_line = 0;
    int journal = 0, period = 0;
    std::int32_t document = 0, account = 0, relation = 0, invoice = 0;
    rt::DateNum date = 0, due_date = 0;
    std::string currency, description, order_kind;
    Decimal rate, opening_balance, closing_balance;
    int input_check = 0, order_batch = 0, status = 0;
    bool balance_journal = false, foreign = false;
    std::vector<ovlogic::LedgerLine> lines;
  };

public:
  ImportRun(std::int16_t year, bool overwrite, char format, bool import)
      : year_(year), overwrite_(overwrite), foreign_format_(format == 'I'), import_(import) {}

  // Takes one line of the file; false once the run has an error.
  bool take(const std::string& text) {
    // Counted before anything is skipped, so empty lines and lines of other kinds count too and
    // the number in a message is the line's place in the file.
    ++line_;
    if (text.empty()) return true;
    const char kind = text.front();
    if (kind != 'H' && kind != 'D' && kind != 'G' && kind != 'S') return true;
    try {
      // Nothing can be judged before the header has confirmed the bookyear and administration, so
      // a D, G or S ahead of it ends the run.
      if (!seen_header_ && kind != 'H') {
        error_ = "Geen koprecord gevonden.";
        return false;
      }
      switch (kind) {
        case 'H': header(text); break;
        case 'D': entry(text); break;
        case 'G': line(text); break;
        default: closing(text); break;
      }
    } catch (const rt::FixedRecordError& err) {
      // A record that cannot be read as its layout says becomes an ordinary error of the run, with
      // the line it is on, and leads to the same rollback as a failed check.
      error_ = err.what() + on_line(line_);
    }
    return error_.empty();
  }

  // 0, 1 or 2, and the message of a failed run.
  std::uint8_t result() {
    // To be called after the last line: a file without an S-record is known to be incomplete only
    // then. An earlier error keeps its own message.
    if (error_.empty() && !closed_) error_ = "Geen sluit record gevonden.";
    if (!error_.empty()) return 2;
    // The 1 can come from a check run alone, because `existing` sets duplicates_ only when not
    // importing.
    return duplicates_ ? 1 : 0;
  }
  const std::string& error() const { return error_; }
  void fail(std::string why) { error_ = std::move(why); }
  long long entries() const { return totals_.entries; }
  long long lines() const { return totals_.lines; }

private:
  static std::string on_line(long long n) { return " op regel: " + std::to_string(n); }

  void header(const std::string& text) {
    // A later H-record is passed over without being read or checked.
    if (seen_header_) return;
    seen_header_ = true;
    const rt::FixedRecordReader r(ex::header_record(), text);
    const int file_year = whole(r.number("Boekjaar"));
    if (file_year != year_)
      error_ = "Journaalposten hebben betrekking op ander boekjaar (" + std::to_string(file_year) + ").";
    else if (whole(r.number("Administratie")) != GLO::ADMIN.load())
      error_ = "Journaalposten zijn afkomstig uit andere administratie.";
  }

  void entry(const std::string& text) {
    const rt::FixedRecordReader r(ex::entry_record(), text);
    if (totals_.debit != totals_.credit) {
      error_ = "Journaalpost niet in evenwicht." + on_line(line_ - 1);
      return;
    }
    // The previous entry is posted before this one is looked at; when the ledger refuses it,
    // error_ is already filled and this record is not read.
    if (!store_pending()) return;

    Pending e;
    e.line = line_;
    e.journal = whole(r.number("Dagboek"));
    e.document = whole(r.number("Stuknummer"));
    e.period = whole(r.number("Periode"));
    e.date = r.date("Datum");
    e.due_date = r.date("Vervaldatum");
    e.account = whole(r.number("Rekening"));
    e.relation = whole(r.number("Relatie"));
    e.invoice = whole(r.number("Factuur"));
    e.currency = r.text("Valuta");
    e.rate = r.number("Koers");
    e.description = r.text("Omschrijving");
    e.input_check = whole(r.number("Invoercontrole"));
    e.opening_balance = r.number("Beginsaldo");
    e.closing_balance = r.number("Eindsaldo");
    e.order_kind = r.text("Opdracht");
    e.order_batch = whole(r.number("Opdrachtbatch"));
    e.status = whole(r.number("Status"));

    const JournalRow* journal = rows_.journal(e.journal);
    // Journals of kind 'O' are excused from the range 1 to 12 for periods, here and in `line`; the
    // test for a closed period still applies to them.
    e.balance_journal = journal != nullptr && journal->kind == 'O';
    if (journal == nullptr) {
      error_ = "Ongeldig dagboek";
    } else if (r.text("Soort") != std::string(1, journal->kind)) {
      error_ = "Dagboektype komt niet overeen";
    } else if (journal->account == 0 && e.relation == 0 && e.account != 0 && !rows_.account(e.account)) {
      // An entry of a journal without an account of its own (a memorial) carries none: 0 is
      // no account, as 0 is no relation.
      error_ = "Ongeldige grootboekrekening opgegeven";
    }
    // From here on a check runs only while error_ is empty, so the first fault found is the one
    // reported.
    if (error_.empty() && !e.balance_journal && (e.period < 1 || e.period > 12)) error_ = "Ongeldige boekingsperiode";
    if (error_.empty() && rows_.period_closed(year_, e.period)) error_ = "Boekingsperiode gesloten";
    if (error_.empty() && e.relation != 0) {
      const std::int16_t* group = rows_.relation(e.relation);
      if (group == nullptr) {
        error_ = "Ongeldig debiteuren- of crediteurennummer";
      } else if (const std::int32_t* account = rows_.group(*group); account == nullptr) {
        error_ = relation_without_group(e.relation);
      } else if (e.account == 0) {
        e.account = *account;
      }
    }
    if (error_.empty() && !e.currency.empty()) {
      const Decimal* rate = rows_.currency(e.currency);
      if (rate == nullptr) error_ = "Ongeldige valutasoort";
      else if (foreign_format_ && e.currency != base_currency()) e.rate = *rate;
    }
    // No currency in the record means the base currency at rate 1, whatever rate the file gives.
    if (e.currency.empty()) {
      e.currency = base_currency();
      e.rate = Decimal(1);
    }
    e.foreign = e.currency != base_currency();
    // Comes after the other checks because it may delete the entry already in the ledger, which
    // must not happen for an entry that is refused anyway.
    if (error_.empty()) existing(e);
    // Counted even when refused; the number is held against the S-record's count and shown in the
    // closing message.
    totals_.add_entry();
    if (!error_.empty()) {
      error_ += on_line(line_);
      return;
    }
    // A refused entry does not get here, so pending_ holds checked entries only.
    pending_ = std::move(e);
  }

  // The document number met before, in the file or in the year.
  void existing(const Pending& e) {
    const std::string twice =
        "Er is een dubbel boekstuk " + std::to_string(e.document) + " in dagboek " + std::to_string(e.journal);
    // The set is tried before the ledger, because an earlier entry of this file may already be
    // stored there. With overwriting on, a second entry with the same number would otherwise
    // delete the first. A double within the file is an error in check mode as well.
    if (!in_file_.emplace(e.journal, e.document).second) {
      error_ = twice;
      return;
    }
    const std::int32_t id = existing_entry(year_, e.journal, e.document);
    if (id == 0) return;
    // A check only notes that the year already has the number, which makes the result 1. An import
    // refuses it, or with overwriting deletes the old entry inside the transaction, so a later
    // error brings it back.
    if (!import_) {
      duplicates_ = true;
    } else if (!overwrite_) {
      error_ = twice;
    } else if (const auto gone = ovlogic::delete_entry(id); !gone) {
      error_ = gone.message == "De journaalregels kunnen niet worden verwijderd."
                   ? "Journaalregel kan niet worden verwijderd"
                   : "Journaalpost kan niet worden verwijderd";
    }
  }

  void line(const std::string& text) {
    const rt::FixedRecordReader r(ex::line_record(), text);
    // pending_ is empty right after the header and after a closing record, so a G-record there has
    // no entry to join.
    if (!pending_) {
      error_ = "G-record zonder D-record" + on_line(line_);
      return;
    }
    Pending& e = *pending_;
    ovlogic::LedgerLine l;
    l.number = r.number("Regel");
    const int period = whole(r.number("Periode"));
    l.period = static_cast<std::uint8_t>(period);
    l.date = r.date("Datum");
    const std::int32_t file_account = whole(r.number("Rekening"));
    // Provisional: a relation on the line replaces it below with the account of the relation's
    // group.
    l.account = file_account;
    l.relation = whole(r.number("Relatie"));
    l.description = r.text("Omschrijving");
    const Decimal amount = r.number("Bedrag");
    const Decimal foreign = r.number("BedragVV");
    l.vat_code = static_cast<std::uint8_t>(whole(r.number("Btwcode")));
    l.vat_amount = r.number("Btwbedrag");
    l.vat_inclusive = whole(r.number("Btwinclusief")) != 0;
    l.invoice = whole(r.number("Factuur"));
    l.cost_centre = static_cast<std::int16_t>(whole(r.number("Kostenplaats")));
    l.original_invoice = whole(r.number("Orgfactuur"));

    if (!e.balance_journal && (period < 1 || period > 12)) error_ = "Ongeldige boekingsperiode";
    // The entry's own period was tested when its D-record was read, so only a different one is
    // looked up.
    if (error_.empty() && period != e.period && rows_.period_closed(year_, period)) error_ = "Boekingsperiode gesloten";
    if (error_.empty() && l.relation != 0) {
      const std::int16_t* group = rows_.relation(l.relation);
      if (group == nullptr) {
        error_ = "Ongeldig debiteuren- of crediteurennummer";
      } else if (const std::int32_t* account = rows_.group(*group); account == nullptr) {
        error_ = relation_without_group(l.relation);
      } else {
        l.account = *account;
      }
    }
    if (error_.empty() && l.vat_code != 0 && !rows_.vat_code(l.vat_code)) error_ = "Ongeldige BTW-code";
    if (error_.empty() && l.cost_centre != 0 && !rows_.cost_centre(l.cost_centre)) error_ = "Ongeldige kostenplaats";
    // The account the file names must be known even where the relation's group gives another.
    if (!rows_.account(file_account)) error_ = "Ongeldige grootboekrekening";
    // Adds the amount as the file has it, before any conversion, since the balance test and the
    // control totals of the S-record are about the file's own figures.
    totals_.add_line(amount);
    if (!error_.empty()) {
      error_ += on_line(line_);
      return;
    }
    // In the first format the file gives both the base amount and the foreign one. In format 'I'
    // there is one amount, in the entry's currency: for a foreign entry it is kept as the foreign
    // amount and converted with the entry's rate for the base amount.
    if (!foreign_format_) {
      l.amount = amount;
      l.foreign = foreign;
    } else if (e.foreign) {
      l.foreign = amount;
      l.amount = ovlogic::converted(amount, e.rate);
    } else {
      l.amount = amount;
    }
    e.last_line = line_;
    // The other package's lines of nothing are counted, not kept.
    if (foreign_format_ && l.amount.is_zero()) return;
    e.lines.push_back(std::move(l));
  }

  void closing(const std::string& text) {
    const rt::FixedRecordReader r(ex::closing_record(), text);
    // Set before the comparisons: the record was found, even if its figures turn out wrong.
    closed_ = true;
    // The file must balance in itself first; then its debit, credit, entry count and line count
    // are compared with the record's, and the first difference is the one reported.
    if (totals_.debit != totals_.credit) error_ = "Geïmporteerd bestand niet in evenwicht.";
    else if (r.number("Debet") != totals_.debit) error_ = "Totaal debet komt niet overeen met controlegetal.";
    else if (r.number("Credit") != totals_.credit) error_ = "Totaal credit komt niet overeen met controlegetal.";
    else if (r.number("Journaalposten") != Decimal(totals_.entries))
      error_ = "Aantal journaalposten komt niet overeen met controlegetal.";
    else if (r.number("Journaalregels") != Decimal(totals_.lines))
      error_ = "Aantal journaalregels komt niet overeen met controlegetal.";
    // The last entry has no D-record after it, so it is stored here, and only once the control
    // figures agree.
    if (error_.empty()) store_pending();
  }

  static std::string relation_without_group(std::int32_t relation) {
    return "Relatie " + std::to_string(relation) + " heeft geen geldige relatiegroep";
  }
  static std::string base_currency() { return rt::stripped(GLO::ADMINVALUTA.get()); }


  // The entry read so far goes to the ledger, in import mode, once its last line has been read.
  bool store_pending() {
    // Nothing waiting is no failure: this is the case at the first D-record.
    if (!pending_) return true;
    Pending e = std::move(*pending_);
    // Moving out of an optional leaves it engaged, so without the reset the same entry could be
    // posted again and a stray G-record would find an entry to join.
    pending_.reset();
    // A check run drops the entry here; its checks were done when its records were read.
    if (!import_) return true;
    // Rates round each line apart; what that leaves goes on the last line, so the entry
    // balances in the base currency as it does in the file.
    if (foreign_format_ && e.foreign && !e.lines.empty()) {
      Decimal sum(0);
      for (const ovlogic::LedgerLine& l : e.lines) sum += l.amount;
      // Lines converted to 10.01, -5.00 and -5.00 add up to 0.01; the last becomes -5.01 and the
      // sum is zero again.
      e.lines.back().amount -= sum;
    }
    // The header travels to post_journal_entry in the DBJ buffer, not as an argument.
    // existing_entry uses the same buffer for its lookup, so it is cleared first to leave no field
    // of another entry behind.
    DBJ.clear();
    DBJ.BOEKJAAR = year_;
    DBJ.DAGBOEK = e.journal;
    DBJ.STUKNUMMER = e.document;
    DBJ.PERIODE = e.period;
    DBJ.DATUM = static_cast<std::int32_t>(e.date);
    DBJ.VERVALDATUM = static_cast<std::int32_t>(e.due_date);
    DBJ.REKENING = e.account;
    DBJ.RELATIE = e.relation;
    DBJ.FACTUUR = e.invoice;
    DBJ.VALUTA = e.currency;
    DBJ.KOERS = e.rate;
    DBJ.OMSCHRIJVING = e.description;
    DBJ.INVOERCONTROLE = e.input_check;
    DBJ.BEGINSALDO = e.opening_balance;
    DBJ.EINDSALDO = e.closing_balance;
    DBJ.OPDRACHT = e.order_kind;
    DBJ.OPDRACHTBATCH = e.order_batch;
    DBJ.STATUS = e.status;
    const ovlogic::PostingTexts texts{.document = "Journaalpost kan niet worden toegevoegd.",
                                      .line = "Journaalregel kan niet worden toegevoegd."};
    // The accounts looked up while reading go along with what was found of their expiry, so that
    // the posting can refuse expired ones.
    const ovlogic::Outcome<std::int32_t> id = ovlogic::post_journal_entry(e.lines, texts, rows_.checked_accounts());
    if (id) return true;
    error_ = id.message;
    // A write that failed says so on its own; what the ledger refuses names the entry's line.
    if (id.message != texts.document && id.message != texts.line)
      error_ += on_line(e.lines.empty() ? e.line : e.last_line);
    return false;
  }

  const std::int16_t year_;
  const bool overwrite_, foreign_format_, import_;
  MasterRows rows_;
  // Debit, credit and counts over the whole file; not reset between entries.
  ex::Totals totals_;
  long long line_ = 0;
  bool seen_header_ = false, closed_ = false, duplicates_ = false;
  std::string error_;
  std::optional<Pending> pending_;
  // Journal and document number of the entries met so far that passed the checks before
  // `existing`.
  std::set<std::pair<int, std::int32_t>> in_file_;
};

constexpr int import_page = 4096;

}  // namespace

// Returns 0 when all is well, 1 when a check found entries the year already has, and 2 after an
// error, which has then been shown to the user. Mode "P" imports and any other mode only checks.
// Overwriting is on for the value 1 alone.
std::uint8_t ProcessImporterenJournaalposten(std::int16_t year, std::uint8_t overwrite, std::string_view format,
                                             std::string_view mode) {
  const bool import = mode == "P";
  const char layout = format == "I" ? 'I' : 'P';
  const auto fail = [](const std::string& why) {
    ovlogic::tell({.title = "Fout", .text = why, .icon = rt::MessageIcon::Stop});
    return std::uint8_t{2};
  };
  if (!rt::data::store(rt::Storage::Ascii))
    rt::data::set_store(rt::Storage::Ascii, std::make_shared<rt::data::AsciiStore>());
  const fs::path path(rt::stripped(BST::EXPORT));
  std::error_code ec;
  // The error_code form makes a missing file an ordinary failure instead of an exception. The size
  // also serves as the end point of the progress bar.
  const std::uintmax_t size = fs::file_size(path, ec);
  if (Access::EXPORT == nullptr || path.empty() || ec) return fail("Het importbestand kan niet worden geopend.");

  rt::FileManager& file = *Access::EXPORT;
  const rt::OpenGuard tables({Access::DAGBOEK, Access::SCHEMA, Access::RELATIE, Access::GROEP, Access::VALUTA,
                              Access::KOSTENPLAATS, Access::BTWCODE, Access::BASISJAAR, Access::DAGBOEKJOURNAAL,
                              Access::GROOTBOEKJOURNAAL},
                             {.report = false, .keep_position = true});
  if (!tables) return fail("De administratie kan niet worden geopend.");
  const rt::OpenGuard source(file, {.report = false});
  if (!source) return fail("Het importbestand kan niet worden geopend.");

  // Stays empty in a check run, so the code below tests it before rolling back.
  std::optional<rt::Transaction> tx;
  ImportRun run(year, overwrite == 1, layout, import);
  if (import) {
    // Another writer gets a second to finish; an import does not wait on a busy ledger.
    tx.emplace(std::initializer_list<rt::FileManager*>{Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL},
               std::chrono::milliseconds(1000));
    // Failing the run here skips the reading below and ends in the same rollback and message as
    // any other error.
    if (tx->status() != Status::Ok) run.fail("Initialisatie van transactieframe mislukt.");
  }
  {
    // The enclosing block destroys the view and the progress window before the result is judged
    // and a message appears.
    rt::ui::WorkProgress progress(import ? "Importeren journaalposten" : "Controle journaalposten", "");
    std::uintmax_t done = 0;
    rt::View view(file);
    Status st = run.error().empty() ? view.first(import_page) : Status::NoRecord;
    bool reading = run.error().empty();
    while (reading && st == Status::Ok) {
      for (int i = 0; i < view.size() && reading; ++i) {
        std::string text = rt::rtrimmed(static_cast<const EXPORT&>(view.row(i)).DATARECORD.str());
        // Serves the progress bar only. Trailing blanks cut from a line are not counted, so it can
        // end below the file's size.
        done += text.size() + 2;
        reading = run.take(text);
      }
      progress.report(static_cast<std::int64_t>(done), static_cast<std::int64_t>(size));
      // A page that is not full is the last one: 5000 lines come as 4096 and 904, with no third
      // read. A file of exactly 4096 lines needs one more read, which then finds no record.
      if (!reading || view.size() < import_page) break;
      st = view.after(view.position(view.size() - 1), import_page);
    }
    // NoRecord and RecordNotAvailable are the normal end of the file; another status means lines
    // may be unread. After an error in a line, `reading` is false and that error is kept.
    if (reading && st != Status::Ok && st != Status::NoRecord && st != Status::RecordNotAvailable)
      run.fail("Het importbestand kan niet worden gelezen.");
  }
  const std::uint8_t result = run.result();
  if (result == 2) {
    // Takes back the entries posted so far and also the old ones deleted to make room for them.
    if (tx) tx->rollback();
    return fail(run.error());
  }
  const std::string counts = "Totaal aantal journaalposten: " + std::to_string(run.entries()) +
                             "|Totaal aantal journaalregels: " + std::to_string(run.lines());
  if (!import) {
    // Result 1 goes back to the caller without a message from here.
    if (result == 0) ovlogic::tell({.title = "Resultaat export", .text = counts, .icon = rt::MessageIcon::Information});
    return result;
  }
  if (tx->commit() != Status::Ok) {
    tx->rollback();
    return fail("De journaalposten kunnen niet worden vastgelegd. (" + tx->error_text() + ")");
  }
  if (ovlogic::ask({.title = "Importeren voltooid",
                    .text = "Resultaat import|" + counts + "||Wilt u het importbestand verwijderen?",
                    .icon = rt::MessageIcon::Question}))
    fs::remove(path, ec);
  return 0;
}
