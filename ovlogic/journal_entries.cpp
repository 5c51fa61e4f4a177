// The journal entry repository of ledger.h: every write of an entry in one transaction, line 0
// rebuilt from the other lines, and the entry's balance checked before the commit.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/ledger.h"
#include "ovlogic/numbering.h"
#include "ovlogic/periods.h"
#include "ovlogic/reservations.h"
#include "ovlogic/windows.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"

namespace ovlogic {

namespace journal_entry_detail {

using rt::data::Status;

// The three tables one write touches. A helper that fetches or fills a row does so in the buffer
// of its manager, so it replaces what the previous helper left there; copy out what is still
// needed before calling the next one.
rt::FileManager& documents() { return manager_of(Access::DAGBOEKJOURNAAL, DBJ); }
rt::FileManager& lines_file() { return manager_of(Access::GROOTBOEKJOURNAAL, GBJ); }
rt::FileManager& received_file() { return manager_of(Access::TEONTVANGENFACTUREN, TOF); }

// What line 0 and the lines take from their entry.
struct Header {
  std::int32_t id = 0;
  std::int16_t year = 0;
  std::uint8_t journal = 0;
  std::int32_t date = 0;
  std::uint8_t period = 0;
  std::int32_t account = 0, relation = 0, invoice = 0;
  std::string description;
  bool foreign = false;  // in another currency than the administration's (balances_in_foreign)
};

// Copies the values out of the buffer, so that they stay as they are while later fetches put other
// rows in it.
Header header_of(const DAGBOEKJOURNAAL& r) {
  return {.id = static_cast<std::int32_t>(r.ID.value()),
          .year = static_cast<std::int16_t>(r.BOEKJAAR.value()),
          .journal = static_cast<std::uint8_t>(r.DAGBOEK.value()),
          .date = static_cast<std::int32_t>(r.DATUM),
          .period = static_cast<std::uint8_t>(r.PERIODE.value()),
          .account = static_cast<std::int32_t>(r.REKENING.value()),
          .relation = static_cast<std::int32_t>(r.RELATIE.value()),
          .invoice = static_cast<std::int32_t>(r.FACTUUR.value()),
          .description = std::string(r.OMSCHRIJVING.str()),
          .foreign = balances_in_foreign(r.VALUTA.str())};
}

// Stays empty when read_row hands over no row; callers take that as an entry that no longer
// exists.
std::optional<Header> read_header(std::int32_t id) {
  std::optional<Header> out;
  read_row(
      Access::DAGBOEKJOURNAAL, DBJ, &DAGBOEKJOURNAAL::IDkey, [id](DAGBOEKJOURNAAL& r) { r.ID = id; },
      [&](const DAGBOEKJOURNAAL& r) { out = header_of(r); });
  return out;
}

// The amounts of one line, copied from the store: `amount` is BEDRAG, `foreign` is BEDRAGVV. A
// list of these is a snapshot, and does not follow deletes or inserts done after it was read.
struct StoredLine {
  rt::Decimal number, amount, foreign;
};

// Every line of entry `id` in line order; nullopt when they could not be read.
std::optional<std::vector<StoredLine>> stored_lines(std::int32_t id) {
  rt::FileManager& file = lines_file();
  auto& gbj = static_cast<GROOTBOEKJOURNAAL&>(file.buffer());
  rt::View view(file);
  view.order(&gbj.IDkey);
  gbj.clear();
  gbj.ID = id;
  view.range(1);
  if (view.open() != Status::Ok) return std::nullopt;
  std::vector<StoredLine> out;
  const bool read = each_row<GROOTBOEKJOURNAAL>(view, [&](const GROOTBOEKJOURNAAL& r) {
    out.push_back({r.REGEL.value(), r.BEDRAG.value(), r.BEDRAGVV.value()});
  });
  view.close();
  if (!read) return std::nullopt;
  return out;
}

bool is_main(const rt::Decimal& number) { return number.truncate(0) == number; }

// An entry in the administration's currency (or none) books at rate 1; a foreign one needs a
// rate, or its base amounts would all be 0. The refusal, or empty.
std::string settle_rate(DAGBOEKJOURNAAL& dbj) {
  // Changes the buffer only; the caller writes the row afterwards. A blank currency becomes the
  // administration's own, and the rate is then set to 1 whatever the buffer held. A foreign
  // currency keeps its rate, provided that it is above 0.
  const std::string currency = rt::stripped(dbj.VALUTA.str());
  const std::string own = rt::stripped(GLO::ADMINVALUTA.get());
  if (currency.empty()) dbj.VALUTA = own;
  if (currency.empty() || currency == own) {
    dbj.KOERS = rt::Decimal(1);
    return {};
  }
  if (dbj.KOERS.value().sign() <= 0) return "Geef een koers op voor de valuta " + currency + "; een koers van 0 kan niet.";
  return {};
}

// Fetches line (id, number) into the buffer.
bool fetch_line(std::int32_t id, const rt::Decimal& number) {
  // Leaves the row as the current one of the lines file, which is what the try_delete_record or
  // try_update of the callers then works on. Nothing that uses the lines buffer may come between
  // the two.
  rt::FileManager& file = lines_file();
  auto& gbj = static_cast<GROOTBOEKJOURNAAL&>(file.buffer());
  gbj.clear();
  gbj.ID = id;
  gbj.REGEL = number;
  return file.try_fetch(gbj.IDkey) == Status::Ok;
}

// Builds the whole row from scratch, so that nothing of the previous row in the buffer survives.
// Date, period and description fall back to the header; account, relation, invoice and amounts are
// taken from the line as given.
void fill_line(GROOTBOEKJOURNAAL& g, const Header& h, const LedgerLine& l, const rt::Decimal& number) {
  g.clear();
  g.ID = h.id;
  g.REGEL = number;
  g.BOEKJAAR = h.year;
  // A date of 0 means that the line has none of its own.
  g.DATUM = l.date != 0 ? l.date : h.date;
  // The period is optional instead of 0 for "none", because 0 can be a real period: a line with
  // period 0 keeps it, a line without one takes the header's.
  g.PERIODE = l.period ? *l.period : h.period;
  g.OMSCHRIJVING = l.description.empty() ? h.description : l.description;
  g.REKENING = l.account;
  g.RELATIE = l.relation;
  g.FACTUUR = l.invoice;
  g.BEDRAG = l.amount;
  g.BEDRAGVV = l.foreign;
  g.BTWCODE = l.vat_code;
  g.BTWBEDRAG = l.vat_amount;
  g.BTWINCLUSIEF = l.vat_inclusive ? 1 : 0;
  g.KOSTENPLAATS = l.cost_centre;
  // An opening line keeps the entry its open item came from.
  g.ORGID = l.origin;
}

constexpr const char* line_refused = "Er kan geen journaalregel worden aangemaakt, u kunt dit opnieuw proberen.";
constexpr const char* counter_refused = "De tegenboeking kan niet worden opgeslagen, probeer opnieuw";

// One write of an entry: the transaction over both tables, committed only when line 0 is
// rebuilt and the entry balances.
class EntryWrite {
public:
  // `keep_header`: the caller's DAGBOEKJOURNAAL buffer is put back at the end; else it is left
  // with what the write put there.
  explicit EntryWrite(bool keep_header = true)
      : use_documents_(documents(), keep_header ? use_silent : rt::OpenGuard::Options{.report = false}),
        use_lines_(lines_file(), use_silent),
        use_received_(received_file(), use_silent),
        tx_({&documents(), &lines_file(), &received_file()}) {}

  // Why the write cannot begin, or empty.
  std::string refusal() const {
    // To be asked before anything else is done with the object: the constructor opens the tables
    // and starts the transaction, but cannot itself report that either of them failed.
    if (!use_documents_ || !use_lines_ || !use_received_) return "Het dagboekjournaal kan niet worden geopend.";
    if (tx_.status() != Status::Ok) return "De gegevens zijn bezet; probeer het zo nog eens. (" + tx_.error_text() + ")";
    return {};
  }

  // Rebuilds line 0 of the entry from its other lines and its header, checks that the entry
  // balances, and commits. Empty, or the refusal (everything rolled back).
  std::string finish(const Header& h) {
    std::string why = rebuild_counter_line(h);
    if (why.empty()) why = balance_refusal(h);
    if (!why.empty()) {
      tx_.rollback();
      return why;
    }
    if (tx_.commit() != Status::Ok) return "Het boekstuk kan niet worden vastgelegd. (" + tx_.error_text() + ")";
    return {};
  }
  // Commits a write that leaves no entry behind.
  std::string commit() {
    if (tx_.commit() != Status::Ok) return "Het boekstuk kan niet worden vastgelegd. (" + tx_.error_text() + ")";
    return {};
  }
  // Hands back the text it was given, so that a caller can roll back and refuse in one expression.
  std::string fail(std::string why) {
    tx_.rollback();
    return why;
  }

private:
  static std::string rebuild_counter_line(const Header& h) {
    const EntryTotals totals = entry_totals(h.id);
    const char kind = journal_kind(h.journal);
    const rt::Decimal amount = -totals.amount, foreign = h.foreign ? -totals.foreign : rt::Decimal(0);
    rt::FileManager& file = lines_file();
    auto& gbj = static_cast<GROOTBOEKJOURNAAL&>(file.buffer());
    const bool present = fetch_line(h.id, rt::Decimal(0));
    if (!keeps_counter_line(kind, totals.lines > 0, amount, foreign)) {
      if (present && file.try_delete_record() != Status::Ok)
        return "De tegenboeking kan niet worden verwijderd, probeer opnieuw";
      return {};
    }
    // The account in the header goes first; the journal, relation group or setting is consulted
    // only when the header has none.
    std::int32_t account = h.account;
    if (account == 0) {
      const Outcome<std::int32_t> found = counter_account(kind, h.journal, h.relation);
      if (!found) return found.message;
      account = *found;
    }
    if (std::string why = account_refusal(account); !why.empty()) return why;
    LedgerLine zero{.number = rt::Decimal(0), .account = account, .amount = amount, .foreign = foreign,
                    .relation = h.relation, .invoice = h.invoice};
    if (present) {
      // Keeps the stored row's identity; every field is the header's again.
      fill_line(gbj, h, zero, rt::Decimal(0));
      return file.try_update() == Status::Ok ? std::string() : std::string(counter_refused);
    }
    fill_line(gbj, h, zero, rt::Decimal(0));
    // The line key numbers a line of number 0 itself, as any blank number; line 0 is the one
    // line whose number is 0 on purpose, so it goes to the store as it is.
    rt::data::RowId row = 0;
    if (file.table_store() == nullptr || file.table_store()->insert(gbj, row) != Status::Ok) return counter_refused;
    // The insert went straight to the table store and not through the file manager, so the write
    // is reported for the connection here.
    rt::Transaction::note_write(file.connection());
    return {};
  }

  static std::string balance_refusal(const Header& h) {
    const std::optional<std::vector<StoredLine>> lines = stored_lines(h.id);
    if (!lines) return "De regels van het boekstuk kunnen niet worden gelezen.";
    rt::Decimal amount(0), foreign(0);
    for (const StoredLine& l : *lines) {
      amount += l.amount;
      foreign += l.foreign;
    }
    // In the administration's own currency the foreign amounts have no say in the balance.
    if (!h.foreign) foreign = rt::Decimal(0);
    if (amount.is_zero() && foreign.is_zero()) return {};
    return "Het boekstuk is niet in evenwicht (verschil " + amount.round(2).to_string() + " / " +
           foreign.round(2).to_string() + ").";
  }

  rt::OpenGuard use_documents_, use_lines_, use_received_;
  rt::Transaction tx_;
};

// Deletes line `number` of the entry and, for a main line, its sub-lines; false on a failed
// delete.
bool delete_with_sub_lines(std::int32_t id, const rt::Decimal& number, const std::vector<StoredLine>& lines,
                           bool with_subs = true) {
  // Works from the snapshot `lines` and fetches each line again before deleting it. A number that
  // is not in the snapshot deletes nothing and still answers true.
  rt::FileManager& file = lines_file();
  for (const StoredLine& l : lines) {
    // Number 3 takes 3, 3.1 and 3.2 along; number 3.1 takes itself only. With `with_subs` false,
    // number 3 leaves 3.1 and 3.2 where they are.
    const bool its_own = l.number == number || (with_subs && is_main(number) && l.number.truncate(0) == number);
    if (!its_own || l.number.is_zero()) continue;
    if (!fetch_line(id, l.number) || file.try_delete_record() != Status::Ok) return false;
  }
  return true;
}

// The purchase orders whose received invoice points at line `number` of entry `id` (a number
// of 0: at any line of it); nullopt when they could not be read.
std::optional<std::vector<std::int32_t>> linked_orders(std::int32_t id, const rt::Decimal& number) {
  // The orders are gathered in a list before anything is written, because link_orders changes
  // BOEKSTUK and REGEL, the fields this view is ranged on.
  rt::FileManager& file = received_file();
  auto& tof = static_cast<TEONTVANGENFACTUREN&>(file.buffer());
  rt::View view(file);
  view.order(&tof.BoekstukKey);
  tof.clear();
  tof.BOEKSTUK = id;
  tof.REGEL = number;
  // One key field ranges over the entry, two over the entry and the line.
  view.range(number.is_zero() ? 1 : 2);
  if (view.open() != Status::Ok) return std::nullopt;
  std::vector<std::int32_t> out;
  const bool read = each_row<TEONTVANGENFACTUREN>(
      view, [&](const TEONTVANGENFACTUREN& r) { out.push_back(static_cast<std::int32_t>(r.INKOOPORDER.value())); });
  view.close();
  if (!read) return std::nullopt;
  return out;
}

// Points the received invoices of `orders` at line `number` of entry `id` (an entry of 0: at
// none, so that they are to be booked again); false on a failed write.
bool link_orders(const std::vector<std::int32_t>& orders, std::int32_t id, const rt::Decimal& number) {
  rt::FileManager& file = received_file();
  auto& tof = static_cast<TEONTVANGENFACTUREN&>(file.buffer());
  for (const std::int32_t order : orders) {
    tof.clear();
    tof.INKOOPORDER = order;
    // An order without a row here is skipped and does not count as a failure; a row that is found
    // but cannot be written does.
    if (file.try_fetch(tof.InkoopKey) != Status::Ok) continue;
    tof.BOEKSTUK = id;
    tof.REGEL = id == 0 ? rt::Decimal(0) : number.truncate(0);
    if (file.try_update() != Status::Ok) return false;
  }
  return true;
}

// The received invoices booked on line `from` follow it to line `to` (0: the line is gone).
bool move_links(std::int32_t id, const rt::Decimal& from, const rt::Decimal& to) {
  if (from.is_zero() || !is_main(from) || from == to) return true;
  const std::optional<std::vector<std::int32_t>> orders = linked_orders(id, from);
  if (!orders) return false;
  // A target of 0 passes entry 0 on, and link_orders then clears both the entry and the line.
  return link_orders(*orders, to.is_zero() ? 0 : id, to);
}

constexpr const char* links_refused = "De koppeling met de te ontvangen facturen kan niet worden bijgewerkt.";

// The purchase orders of `relation` that carry invoice number `invoice` lose it, inside the
// caller's transaction: read once, so that an order that cannot be written ends the run (the
// whole delete with it) instead of being found again. Their order numbers.
Outcome<std::vector<std::int32_t>> restore_purchase_orders(std::int32_t relation, std::int32_t invoice) {
  using Result = Outcome<std::vector<std::int32_t>>;
  // This table is not among those of EntryWrite, so it is opened here and gets a transaction of
  // its own. On a refusal delete_entry rolls back its own transaction too, so the entry stays.
  rt::FileManager& orders = manager_of(Access::INKOOPORDER, IKO);
  const rt::OpenGuard use(orders, use_silent);
  if (!use) return Result::refused("De inkooporders kunnen niet worden gelezen.");
  auto& iko = static_cast<INKOOPORDER&>(orders.buffer());
  std::vector<std::int32_t> ids;
  {
    // The block ends the view before the first order is changed. The updates below set FACTUUR to
    // 0, one of the two fields the view is ranged on, so the IDs are collected first.
    rt::View view(orders);
    view.order(&iko.RelatieKey);
    iko.clear();
    iko.RELATIE = relation;
    iko.FACTUUR = invoice;
    view.range(2);
    if (view.open() != Status::Ok ||
        !each_row<INKOOPORDER>(view, [&](const INKOOPORDER& r) { ids.push_back(static_cast<std::int32_t>(r.ID.value())); }))
      return Result::refused("De inkooporders kunnen niet worden gelezen.");
  }
  rt::Transaction tx({&orders});
  if (tx.status() != Status::Ok) return Result::refused("De inkooporders zijn bezet; probeer het zo nog eens.");
  std::vector<std::int32_t> numbers;
  for (const std::int32_t order : ids) {
    iko.clear();
    iko.ID = order;
    // An order that can no longer be fetched is passed over and is not among the numbers answered.
    if (orders.try_fetch(iko.IDkey) != Status::Ok) continue;
    const auto number = static_cast<std::int32_t>(iko.NUMMER.value());
    iko.FACTUUR = 0;
    if (orders.try_update() != Status::Ok)
      return Result::refused("Inkooporder " + std::to_string(number) +
                             " kon niet worden teruggeplaatst in de lijst nog te ontvangen facturen.");
    numbers.push_back(number);
  }
  if (tx.commit() != Status::Ok) return Result::refused("De inkooporders kunnen niet worden bijgewerkt.");
  return Result::ok(numbers);
}

rt::Decimal highest_line(const std::vector<StoredLine>& lines) {
  rt::Decimal high(0);
  for (const StoredLine& l : lines) high = std::max(high, l.number);
  return high;
}

}  // namespace journal_entry_detail

namespace jd = journal_entry_detail;
using rt::data::Status;

// The first letter of SOORT in upper case. An unknown journal and a blank SOORT both give a space,
// which matches none of the kinds below: counter_account refuses it and journal_right answers 0.
char journal_kind(std::uint8_t journal) {
  char kind = ' ';
  read_row(
      Access::DAGBOEK, DGB, &DAGBOEK::NummerKey, [journal](DAGBOEK& r) { r.NUMMER = journal; },
      [&](const DAGBOEK& r) {
        const std::string s = rt::stripped(r.SOORT.str());
        if (!s.empty()) kind = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
      });
  return kind;
}

// The place in the string is the number of the right: K is 150, B 151, T 152, I 153, V 154, M 155
// and O 156. Changing the order of the letters therefore moves the rights, and a new letter
// belongs at the end.
std::int16_t journal_right(char kind) {
  static constexpr std::string_view kinds = "KBTIVMO";
  const auto at = kinds.find(kind);
  return at == std::string_view::npos ? std::int16_t{0} : static_cast<std::int16_t>(150 + at);
}

bool keeps_counter_line(char kind, bool has_lines, const rt::Decimal& amount, const rt::Decimal& foreign) {
  if (kind == 'I' || kind == 'V') return has_lines;
  return !amount.is_zero() || !foreign.is_zero();
}

// Where the balancing amount is booked: on the journal's own account, on the account of the
// relation's group, or on the account from the settings, depending on the kind. A success carries
// an account other than 0.
Outcome<std::int32_t> counter_account(char kind, std::uint8_t journal, std::int32_t relation) {
  using Result = Outcome<std::int32_t>;
  std::int32_t account = 0;
  switch (kind) {
    case 'K':
    case 'B':
    case 'T':
      // A journal that does not exist leaves the account at 0 and gets the same refusal as one
      // without an account.
      read_row(
          Access::DAGBOEK, DGB, &DAGBOEK::NummerKey, [journal](DAGBOEK& r) { r.NUMMER = journal; },
          [&](const DAGBOEK& r) { account = r.REKENING.value(); });
      if (account == 0) return Result::refused("Dagboek " + std::to_string(journal) + " heeft geen grootboekrekening.");
      return Result::ok(account);
    case 'I':
    case 'V': {
      // Goes in two steps, from the relation to its group and from the group to the account. An
      // unknown relation has its own message; an unknown group ends like a group without an
      // account, since both leave 0.
      std::int16_t group = 0;
      const bool found = read_row(
          Access::RELATIE, REL, &RELATIE::NummerKey, [relation](RELATIE& r) { r.NUMMER = relation; },
          [&](const RELATIE& r) { group = r.GROEP.value(); });
      if (!found) return Result::refused("Relatie " + std::to_string(relation) + " bestaat niet.");
      read_row(
          Access::GROEP, GRP, &GROEP::NummerKey, [group](GROEP& r) { r.NUMMER = group; },
          [&](const GROEP& r) { account = r.REKENING.value(); });
      if (account == 0)
        return Result::refused("De groep " + std::to_string(group) + " van relatie " + std::to_string(relation) +
                               " heeft geen grootboekrekening.");
      return Result::ok(account);
    }
    case 'M':
    case 'O': {
      const std::string text = rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "RekeningSluit"));
      // A setting that is blank or does not start with a number becomes 0 here and is refused on
      // the next line.
      account = static_cast<std::int32_t>(std::atol(text.c_str()));
      if (account == 0) return Result::refused("U heeft geen rekening opgegeven in de instelling \"RekeningSluit\".");
      return Result::ok(account);
    }
    default:
      return Result::refused("U heeft een ongeldig dagboek geselecteerd.");
  }
}

// Opens the table itself, so it can be called both inside and outside an EntryWrite. Inside one it
// sees the lines written so far, which rebuild_counter_line depends on. When the table or the view
// cannot be opened, the totals keep their starting values.
EntryTotals entry_totals(std::int32_t id) {
  EntryTotals t;
  rt::FileManager& file = jd::lines_file();
  const rt::OpenGuard use(file, use_silent);
  if (!use) return t;
  auto& gbj = static_cast<GROOTBOEKJOURNAAL&>(file.buffer());
  rt::View view(file);
  view.order(&gbj.IDkey);
  gbj.clear();
  gbj.ID = id;
  view.range(1);
  if (view.open() != Status::Ok) return t;
  std::vector<LedgerLine> lines;
  each_row<GROOTBOEKJOURNAAL>(view, [&](const GROOTBOEKJOURNAAL& r) {
    lines.push_back({.number = r.REGEL.value(), .account = static_cast<std::int32_t>(r.REKENING.value()),
                     .amount = r.BEDRAG.value(), .foreign = r.BEDRAGVV.value()});
  });
  view.close();
  return totals_of(lines);
}

Outcome<std::int32_t> create_entry() {
  using Result = Outcome<std::int32_t>;
  // False, because the header buffer is both input and output here: restoring the caller's version
  // would wipe out the ID it needs.
  jd::EntryWrite write(false);
  if (std::string why = write.refusal(); !why.empty()) return Result::refused(why);
  rt::FileManager& file = jd::documents();
  auto& dbj = static_cast<DAGBOEKJOURNAAL&>(file.buffer());
  const bool sales = journal_kind(dbj.DAGBOEK.value()) == 'V';
  if (std::string why = jd::settle_rate(dbj); !why.empty()) return Result::refused(write.fail(why));
  // The rate is settled before this insert, so the row is stored with a currency and a valid rate.
  // A failure to number or insert it rolls the transaction back.
  const Outcome<std::int64_t> id = insert_numbered(
      file, dbj.IDkey,
      {.never_reuse = true, .mark_key = "NummerDBJ:ID", .checked = false, .second = &dbj.BoekjaarKey});
  if (!id) return Result::refused(write.fail(id.message));
  // A sales entry without an invoice number uses its own document number for it. That is read from
  // the buffer after the insert, hence a second write of the same row within the transaction.
  if (sales && dbj.FACTUUR.value() == 0) {
    dbj.FACTUUR = dbj.STUKNUMMER.value();
    if (file.try_update() != Status::Ok) return Result::refused(write.fail("Er kan geen boekstuk worden aangemaakt."));
  }
  // Taken before the commit and put back after it, so that the caller finds the row as it was
  // stored.
  std::unique_ptr<rt::Record> stored = dbj.clone();
  if (std::string why = write.commit(); !why.empty()) return Result::refused(why);
  dbj.copy_from(*stored);
  return Result::ok(static_cast<std::int32_t>(*id));
}

Outcome<bool> save_entry_header() {
  using Result = Outcome<bool>;
  rt::FileManager& file = jd::documents();
  auto& dbj = static_cast<DAGBOEKJOURNAAL&>(file.buffer());
  // Copied before the tables are opened, because the same buffer is needed to fetch the stored
  // row.
  std::unique_ptr<rt::Record> wanted = dbj.clone();
  jd::EntryWrite write(false);
  if (std::string why = write.refusal(); !why.empty()) return Result::refused(why);
  const std::int32_t id = dbj.ID.value();
  // The update needs the stored row as the current record. It is fetched by ID first, and the
  // caller's values are then laid over it.
  dbj.clear();
  dbj.ID = id;
  if (file.try_fetch(dbj.IDkey) != Status::Ok) {
    dbj.copy_from(*wanted);
    return Result::refused(write.fail("Het boekstuk bestaat niet meer."));
  }
  dbj.copy_from(*wanted);
  if (std::string why = jd::settle_rate(dbj); !why.empty()) {
    dbj.copy_from(*wanted);
    return Result::refused(write.fail(why));
  }
  const char kind = journal_kind(dbj.DAGBOEK.value());
  if (dbj.REKENING.value() == 0 && std::string_view("KBTIV").find(kind) != std::string_view::npos) {
    if (const Outcome<std::int32_t> account = counter_account(kind, dbj.DAGBOEK.value(), dbj.RELATIE.value()))
      dbj.REKENING = *account;
  }
  if (file.try_update() != Status::Ok) {
    std::string why = file.refused_text();
    dbj.copy_from(*wanted);
    return Result::refused(write.fail(why.empty() ? "Het boekstuk kan niet worden opgeslagen." : why));
  }
  std::unique_ptr<rt::Record> stored = dbj.clone();
  const jd::Header h = jd::header_of(dbj);
  if (kind == 'I' || kind == 'V') {
    const std::optional<std::vector<jd::StoredLine>> lines = jd::stored_lines(id);
    if (!lines) return Result::refused(write.fail("De regels van het boekstuk kunnen niet worden gelezen."));
    auto& gbj = static_cast<GROOTBOEKJOURNAAL&>(jd::lines_file().buffer());
    for (const jd::StoredLine& l : *lines) {
      if (l.number.is_zero() || !jd::fetch_line(id, l.number) || static_cast<std::int32_t>(gbj.DATUM) == h.date) continue;
      gbj.DATUM = h.date;
      if (jd::lines_file().try_update() != Status::Ok) return Result::refused(write.fail(jd::line_refused));
    }
  }
  if (std::string why = write.finish(h); !why.empty()) {
    dbj.copy_from(*wanted);
    return Result::refused(why);
  }
  dbj.copy_from(*stored);
  return Result::ok(true);
}

namespace journal_entry_detail {

Outcome<rt::Decimal> save_lines(std::int32_t id, const LedgerLine& line, const std::vector<LedgerLine>* subs,
                                const rt::Decimal& replaces) {
  using Result = Outcome<rt::Decimal>;
  EntryWrite write;
  if (std::string why = write.refusal(); !why.empty()) return Result::refused(why);
  const std::optional<Header> h = read_header(id);
  if (!h) return Result::refused(write.fail("Het boekstuk bestaat niet meer."));
  std::optional<std::vector<StoredLine>> lines = stored_lines(id);
  if (!lines) return Result::refused(write.fail("De regels van het boekstuk kunnen niet worden gelezen."));
  if (!replaces.is_zero()) {
    // A sub-line saved on its own replaces itself only; a main line takes its sub-lines along.
    if (!delete_with_sub_lines(id, replaces, *lines, subs != nullptr))
      return Result::refused(write.fail(line_refused));
    // Read again, since the snapshot still has the deleted lines in it. Without this, saving a
    // line under its own number would be refused as a duplicate.
    lines = stored_lines(id);
    if (!lines) return Result::refused(write.fail("De regels van het boekstuk kunnen niet worden gelezen."));
  }
  rt::Decimal number = line.number;
  // Number 0 asks for the next whole number after the highest line. As the replaced line is gone
  // by now, replacing the last line without giving a number can hand out the same number again.
  if (number.is_zero()) {
    const Outcome<rt::Decimal> next = next_line_number(highest_line(*lines), false, journal_line_numbering);
    if (!next) return Result::refused(write.fail(next.message));
    number = next->round(1);
  } else if (number.sign() < 0 || number > journal_line_numbering.ceiling + rt::Decimal(1)) {
    return Result::refused(write.fail("U heeft een ongeldig regelnummer opgegeven."));
  } else if (subs != nullptr && !is_main(number)) {
    return Result::refused(write.fail("Een hoofdregel heeft een heel regelnummer."));
  }
  // A line that is being replaced no longer counts here, so a hit is another line of the entry.
  if (std::ranges::any_of(*lines, [&](const StoredLine& l) { return l.number == number; }))
    return Result::refused(write.fail("Regel " + number.normalized().to_string() + " bestaat al."));
  if (subs != nullptr && std::ranges::any_of(*lines, [&](const StoredLine& l) {
        return !is_main(l.number) && l.number.truncate(0) == number;
      })) {
    // The sub-lines of a line that gets the number of lines left behind belong to it now.
    if (!delete_with_sub_lines(id, number, *lines)) return Result::refused(write.fail(line_refused));
  }
  // The accounts of the main line and its sub-lines are checked before the first insert. Lines
  // deleted above come back through the rollback in fail.
  if (std::string why = account_refusal(line.account); !why.empty()) return Result::refused(write.fail(why));
  if (subs != nullptr)
    for (const LedgerLine& s : *subs)
      if (std::string why = account_refusal(s.account); !why.empty()) return Result::refused(write.fail(why));
  rt::FileManager& file = lines_file();
  auto& gbj = static_cast<GROOTBOEKJOURNAAL&>(file.buffer());
  fill_line(gbj, *h, line, number);
  if (file.try_insert() != Status::Ok) {
    std::string why = file.refused_text();
    return Result::refused(write.fail(why.empty() ? line_refused : why));
  }
  // The received invoices follow a main line to its new number. For a line saved on its own the
  // links are left untouched, as they are when nothing is replaced.
  if (subs != nullptr && !replaces.is_zero() && !move_links(id, replaces, number))
    return Result::refused(write.fail(links_refused));
  if (subs != nullptr) {
    // Each sub-line is numbered from the one before it, starting at the main line, so they are
    // stored in the order of the list. The numbers the caller gave the sub-lines are not used.
    rt::Decimal sub = number;
    for (const LedgerLine& s : *subs) {
      const Outcome<rt::Decimal> next = next_line_number(sub, true, journal_line_numbering);
      if (!next) return Result::refused(write.fail(next.message));
      sub = *next;
      fill_line(gbj, *h, s, sub);
      if (file.try_insert() != Status::Ok) return Result::refused(write.fail(line_refused));
    }
  }
  if (std::string why = write.finish(*h); !why.empty()) return Result::refused(why);
  return Result::ok(number);
}

}  // namespace journal_entry_detail

// Saves a main line with its complete set of sub-lines: those of the replaced line are deleted,
// and just the ones in `subs` come back. Answers the number the line was given.
Outcome<rt::Decimal> save_entry_line(std::int32_t id, const LedgerLine& line, const std::vector<LedgerLine>& subs,
                                     const rt::Decimal& replaces) {
  return jd::save_lines(id, line, &subs, replaces);
}

// Saves one line and leaves the sub-lines around it alone, also when the replaced line is a main
// line. This is the way to change a single sub-line.
Outcome<rt::Decimal> save_single_line(std::int32_t id, const LedgerLine& line, const rt::Decimal& replaces) {
  return jd::save_lines(id, line, nullptr, replaces);
}

Outcome<bool> delete_entry_line(std::int32_t id, const rt::Decimal& number) {
  using Result = Outcome<bool>;
  jd::EntryWrite write;
  if (std::string why = write.refusal(); !why.empty()) return Result::refused(why);
  const std::optional<jd::Header> h = jd::read_header(id);
  if (!h) return Result::refused(write.fail("Het boekstuk bestaat niet meer."));
  const std::optional<std::vector<jd::StoredLine>> lines = jd::stored_lines(id);
  if (!lines) return Result::refused(write.fail("De regels van het boekstuk kunnen niet worden gelezen."));
  if (number.is_zero()) return Result::refused(write.fail("De tegenboeking wordt niet met de hand verwijderd."));
  if (!jd::delete_with_sub_lines(id, number, *lines))
    return Result::refused(write.fail("De journaalregel kan niet worden verwijderd."));
  if (!jd::move_links(id, number, rt::Decimal(0))) return Result::refused(write.fail(jd::links_refused));
  if (std::string why = write.finish(*h); !why.empty()) return Result::refused(why);
  return Result::ok(true);
}

// Removes the lines, the links, the header and, for some purchase entries, the invoice number on
// the purchase orders, all or nothing. Answers the numbers of the orders that were restored, an
// empty list when there were none.
Outcome<std::vector<std::int32_t>> delete_entry(std::int32_t id) {
  using Result = Outcome<std::vector<std::int32_t>>;
  jd::EntryWrite write;
  if (std::string why = write.refusal(); !why.empty()) return Result::refused(why);
  const std::optional<std::vector<jd::StoredLine>> lines = jd::stored_lines(id);
  if (!lines) return Result::refused(write.fail("De regels van het boekstuk kunnen niet worden gelezen."));
  rt::FileManager& file = jd::lines_file();
  for (const jd::StoredLine& l : *lines)
    if (!jd::fetch_line(id, l.number) || file.try_delete_record() != Status::Ok)
      return Result::refused(write.fail("De journaalregels kunnen niet worden verwijderd."));
  // The received invoices booked in it are to be booked again.
  const std::optional<std::vector<std::int32_t>> linked = jd::linked_orders(id, rt::Decimal(0));
  if (!linked || !jd::link_orders(*linked, 0, rt::Decimal(0))) return Result::refused(write.fail(jd::links_refused));
  rt::FileManager& headers = jd::documents();
  auto& dbj = static_cast<DAGBOEKJOURNAAL&>(headers.buffer());
  // The header buffer is borrowed for the fetch and the delete, and gets the caller's row back
  // before the outcome is judged.
  std::unique_ptr<rt::Record> caller = dbj.clone();
  dbj.clear();
  dbj.ID = id;
  // A header that is not found is no refusal: lines and links left without one are still cleaned
  // up. Only a header that was found and cannot be deleted stops the run.
  const Status found = headers.try_fetch(dbj.IDkey);
  // Copied before the delete, because the journal, relation, invoice and year are needed after the
  // header is gone.
  const std::optional<jd::Header> h = found == Status::Ok ? std::optional(jd::header_of(dbj)) : std::nullopt;
  const bool deleted = found == Status::Ok && headers.try_delete_record() == Status::Ok;
  dbj.copy_from(*caller);
  if (found == Status::Ok && !deleted) return Result::refused(write.fail("Het boekstuk kan niet worden verwijderd."));
  std::vector<std::int32_t> restored;
  // Purchase entries with both a relation and an invoice number give their orders back. Up to 2016
  // this is done regardless of the setting; from 2017 on it is skipped when the setting is "M".
  if (h && journal_kind(h->journal) == 'I' && h->relation != 0 && h->invoice != 0 &&
      (h->year < 2017 || rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "InkoopVoorraadFinancieel")) != "M")) {
    const Outcome<std::vector<std::int32_t>> orders = jd::restore_purchase_orders(h->relation, h->invoice);
    if (!orders) return Result::refused(write.fail(orders.message));
    restored = *orders;
  }
  if (std::string why = write.commit(); !why.empty()) return Result::refused(why);
  return Result::ok(restored);
}

Outcome<rt::Decimal> free_line_after(std::int32_t id, const rt::Decimal& number) {
  using Result = Outcome<rt::Decimal>;
  jd::EntryWrite write;
  if (std::string why = write.refusal(); !why.empty()) return Result::refused(why);
  const std::optional<jd::Header> h = jd::read_header(id);
  if (!h) return Result::refused(write.fail("Het boekstuk bestaat niet meer."));
  std::optional<std::vector<jd::StoredLine>> lines = jd::stored_lines(id);
  if (!lines) return Result::refused(write.fail("De regels van het boekstuk kunnen niet worden gelezen."));
  const rt::Decimal after = number.truncate(0);
  // At the ceiling the highest line cannot move up. If the new line is meant to come after that
  // one, there is no number left for it either, so both cases are refused here.
  if (jd::highest_line(*lines).truncate(0) >= journal_line_numbering.ceiling)
    return Result::refused(write.fail("Een document heeft ten hoogste 9999 regels; er kan geen regel meer bij."));
  // From the highest down, so that no line takes a number another still has.
  std::ranges::sort(*lines, [](const jd::StoredLine& a, const jd::StoredLine& b) { return b.number < a.number; });
  rt::FileManager& file = jd::lines_file();
  auto& gbj = static_cast<GROOTBOEKJOURNAAL&>(file.buffer());
  for (const jd::StoredLine& l : *lines) {
    if (l.number.truncate(0) <= after) continue;
    if (!jd::fetch_line(id, l.number)) return Result::refused(write.fail(jd::line_refused));
    // Adding 1 keeps the fraction, so a sub-line stays with its main line.
    gbj.REGEL = l.number + rt::Decimal(1);
    if (file.try_update() != Status::Ok) return Result::refused(write.fail(jd::line_refused));
    if (!jd::move_links(id, l.number, l.number + rt::Decimal(1))) return Result::refused(write.fail(jd::links_refused));
  }
  if (std::string why = write.finish(*h); !why.empty()) return Result::refused(why);
  return Result::ok(after + rt::Decimal(1));
}

// Adds groups of a main line and its sub-lines in one write, and adjusts the header where needed.
// Either the whole addition is stored or nothing is. Answers the main line numbers in the order of
// the groups.
Outcome<std::vector<rt::Decimal>> add_entry_lines(std::int32_t id, const EntryAddition& addition) {
  using Result = Outcome<std::vector<rt::Decimal>>;
  jd::EntryWrite write;
  if (std::string why = write.refusal(); !why.empty()) return Result::refused(why);
  rt::FileManager& headers = jd::documents();
  auto& dbj = static_cast<DAGBOEKJOURNAAL&>(headers.buffer());
  // The header buffer is used for the stored row until header_of has copied it. Each way out
  // before that point must call put_back, or the caller is left with another row.
  std::unique_ptr<rt::Record> caller = dbj.clone();
  const auto put_back = [&] { dbj.copy_from(*caller); };
  dbj.clear();
  dbj.ID = id;
  if (headers.try_fetch(dbj.IDkey) != Status::Ok) {
    put_back();
    return Result::refused(write.fail("Het boekstuk bestaat niet meer."));
  }
  std::optional<std::vector<jd::StoredLine>> lines = jd::stored_lines(id);
  if (!lines) {
    put_back();
    return Result::refused(write.fail("De regels van het boekstuk kunnen niet worden gelezen."));
  }
  // The entry's currency: one entry is booked in one currency.
  const std::string own = rt::stripped(GLO::ADMINVALUTA.get());
  // A blank currency means the administration's own on both sides, so a blank header and an
  // addition in the own currency agree.
  const std::string stored = rt::stripped(dbj.VALUTA.str()).empty() ? own : rt::stripped(dbj.VALUTA.str());
  const std::string wanted = rt::stripped(addition.currency).empty() ? own : rt::stripped(addition.currency);
  const bool has_lines = std::ranges::any_of(*lines, [](const jd::StoredLine& l) { return !l.number.is_zero(); });
  if (has_lines && stored != wanted) {
    put_back();
    return Result::refused(write.fail("De journaalpost heeft al regels in " + stored + "; regels in " + wanted +
                                      " kunnen er niet bij."));
  }
  // Keeps the row as it was stored, to compare with after the addition's currency, rate and
  // relation have been laid over it.
  const std::unique_ptr<rt::Record> stored_header = dbj.clone();
  dbj.VALUTA = wanted;
  dbj.KOERS = addition.rate;
  // The addition's relation only fills a gap; an entry that has a relation keeps it.
  if (dbj.RELATIE.value() == 0) dbj.RELATIE = addition.relation;
  if (std::string why = jd::settle_rate(dbj); !why.empty()) {
    put_back();
    return Result::refused(write.fail(why));
  }
  // The header is written only where the addition changes it.
  const auto& before = static_cast<const DAGBOEKJOURNAAL&>(*stored_header);
  const bool header_changes = rt::stripped(before.VALUTA.str()) != rt::stripped(dbj.VALUTA.str()) ||
                              before.KOERS.value() != dbj.KOERS.value() || before.RELATIE.value() != dbj.RELATIE.value();
  if (header_changes && headers.try_update() != Status::Ok) {
    put_back();
    return Result::refused(write.fail("Het boekstuk kan niet worden opgeslagen."));
  }
  const jd::Header h = jd::header_of(dbj);
  put_back();
  // The accounts of the whole addition are checked before its first line is inserted.
  for (const LineGroup& g : addition.groups) {
    if (std::string why = account_refusal(g.line.account); !why.empty()) return Result::refused(write.fail(why));
    for (const LedgerLine& sub : g.subs)
      if (std::string why = account_refusal(sub.account); !why.empty()) return Result::refused(write.fail(why));
  }
  rt::FileManager& file = jd::lines_file();
  auto& gbj = static_cast<GROOTBOEKJOURNAAL&>(file.buffer());
  // Every main line takes the next whole number, so that no two lines of the entry share one.
  rt::Decimal last = jd::highest_line(*lines);
  std::vector<rt::Decimal> numbers;
  rt::Decimal linked(0);
  for (const LineGroup& g : addition.groups) {
    const Outcome<rt::Decimal> next = next_line_number(last, false, journal_line_numbering);
    if (!next) return Result::refused(write.fail(next.message));
    const rt::Decimal number = next->round(1);
    jd::fill_line(gbj, h, g.line, number);
    if (file.try_insert() != Status::Ok) {
      std::string why = file.refused_text();
      return Result::refused(write.fail(why.empty() ? jd::line_refused : why));
    }
    rt::Decimal sub = number;
    for (const LedgerLine& s : g.subs) {
      const Outcome<rt::Decimal> step = next_line_number(sub, true, journal_line_numbering);
      if (!step) return Result::refused(write.fail(step.message));
      sub = *step;
      jd::fill_line(gbj, h, s, sub);
      if (file.try_insert() != Status::Ok) return Result::refused(write.fail(jd::line_refused));
    }
    numbers.push_back(number);
    // If more than one group has links_order, the last of them gets the link.
    if (g.links_order) linked = number;
    last = sub;
  }
  // The link is made after the inserts, when the number of the main line is known, but before
  // finish, so that it is committed or rolled back together with the lines.
  if (addition.received_order != 0 && !linked.is_zero() &&
      !jd::link_orders({addition.received_order}, id, linked))
    return Result::refused(write.fail(jd::links_refused));
  if (std::string why = write.finish(h); !why.empty()) return Result::refused(why);
  return Result::ok(numbers);
}

// The purchase order linked to a line, or 0 when there is none. A sub-line is looked up under its
// main line, 3.2 as 3, because that is how link_orders stores it.
std::int32_t received_order_of(std::int32_t id, const rt::Decimal& number) {
  if (id == 0 || number.is_zero()) return 0;
  std::int32_t order = 0;
  read_row(
      Access::TEONTVANGENFACTUREN, TOF, &TEONTVANGENFACTUREN::BoekstukKey,
      [&](TEONTVANGENFACTUREN& r) {
        r.BOEKSTUK = id;
        r.REGEL = number.truncate(0);
      },
      [&](const TEONTVANGENFACTUREN& r) { order = static_cast<std::int32_t>(r.INKOOPORDER.value()); });
  return order;
}

// Tells whether another entry of the relation has this invoice number, whatever its journal or
// year. Pass the entry being edited as `except`, or it would find itself. Without a relation or an
// invoice number there is nothing to compare, so the answer is false; it is also false when the
// entries cannot be opened.
bool duplicate_invoice(std::int32_t relation, std::int32_t invoice, std::int32_t except) {
  if (invoice == 0 || relation == 0) return false;
  rt::FileManager& file = jd::documents();
  const rt::OpenGuard use(file, use_silent);
  if (!use) return false;
  auto& dbj = static_cast<DAGBOEKJOURNAAL&>(file.buffer());
  rt::View view(file);
  view.order(&dbj.RelatieKey);
  dbj.clear();
  dbj.RELATIE = relation;
  view.range(1);
  // The key narrows the view to the relation, the filter to the invoice.
  view.filter(0, "FACTUUR", rt::data::Condition::Op::Eq, std::int64_t{invoice});
  if (view.open() != Status::Ok) return false;
  bool found = false;
  each_row<DAGBOEKJOURNAAL>(view, [&](const DAGBOEKJOURNAAL& r) {
    if (r.ID.value() != except) found = true;
  });
  view.close();
  return found;
}

std::optional<int> mend_old_sales_counter_lines() {
  namespace jd = journal_entry_detail;
  rt::FileManager& documents = jd::documents();
  rt::FileManager& lines = jd::lines_file();
  const rt::OpenGuard use_documents(documents, use_silent), use_lines(lines, use_silent);
  if (!use_documents || !use_lines) return std::nullopt;
  auto& dbj = static_cast<DAGBOEKJOURNAAL&>(documents.buffer());
  auto& gbj = static_cast<GROOTBOEKJOURNAAL&>(lines.buffer());
  // The sales entries the posting wrote: an invoice, a relation and its group's account in the
  // header.
  std::map<std::uint8_t, char> kinds;
  // The headers are collected first and the view closed, so that no entries are changed while they
  // are being walked through.
  std::vector<jd::Header> candidates;
  {
    rt::View view(documents);
    view.order(&dbj.IDkey);
    if (view.open() != jd::Status::Ok) return std::nullopt;
    const bool read = each_row<DAGBOEKJOURNAAL>(view, [&](const DAGBOEKJOURNAAL& r) {
      if (r.FACTUUR.value() == 0 || r.RELATIE.value() == 0 || r.REKENING.value() == 0) return;
      auto kind = kinds.find(r.DAGBOEK.value());
      if (kind == kinds.end()) kind = kinds.emplace(r.DAGBOEK.value(), journal_kind(r.DAGBOEK.value())).first;
      if (kind->second == 'V') candidates.push_back(jd::header_of(r));
    });
    view.close();
    if (!read) return std::nullopt;
  }
  int mended = 0;
  // An entry that cannot be mended does not stop the run. It does make the answer nullopt, even
  // though the entries mended before and after it have been committed.
  bool failed = false;
  for (const jd::Header& h : candidates) {
    struct Line {
      rt::Decimal number, amount, foreign;
      std::int32_t account = 0, relation = 0, invoice = 0;
    };
    std::vector<Line> stored;
    {
      rt::View view(lines);
      view.order(&gbj.IDkey);
      gbj.clear();
      gbj.ID = h.id;
      view.range(1);
      if (view.open() != jd::Status::Ok) return std::nullopt;
      const bool read = each_row<GROOTBOEKJOURNAAL>(view, [&](const GROOTBOEKJOURNAAL& r) {
        stored.push_back({r.REGEL.value(), r.BEDRAG.value(), r.BEDRAGVV.value(), static_cast<std::int32_t>(r.REKENING.value()),
                          static_cast<std::int32_t>(r.RELATIE.value()), static_cast<std::int32_t>(r.FACTUUR.value())});
      });
      view.close();
      if (!read) return std::nullopt;
    }
    // Written the old way: whole line numbers only; the last is the debtor line (the header's
    // account, relation and invoice) and the lines before it carry neither; no line 0, or one
    // of 0,00 that the entry form added beside it.
    if (stored.empty()) continue;
    const Line& last = stored.back();
    const bool has_zero = stored.front().number.is_zero();
    bool old_way = !last.number.is_zero() && last.account == h.account && last.relation == h.relation &&
                   last.invoice == h.invoice;
    for (std::size_t i = 0; old_way && i + 1 < stored.size(); ++i) {
      const Line& l = stored[i];
      if (l.number.is_zero()) old_way = i == 0 && l.amount.is_zero() && l.foreign.is_zero();
      else old_way = jd::is_main(l.number) && l.relation == 0 && l.invoice == 0;
    }
    if (!old_way) continue;
    // One transaction for each entry, so that a failure undoes that entry alone.
    rt::Transaction tx({&documents, &lines});
    if (tx.status() != jd::Status::Ok) {
      failed = true;
      continue;
    }
    bool written = !has_zero || (jd::fetch_line(h.id, rt::Decimal(0)) && lines.try_delete_record() == jd::Status::Ok);
    // The buffer still holds the debtor line after its delete. Changing just the number and
    // inserting it again therefore keeps its amounts, account, texts and dates.
    written = written && jd::fetch_line(h.id, last.number) && lines.try_delete_record() == jd::Status::Ok;
    if (written) {
      // The line key numbers a blank number itself: line 0 goes to the store as it is.
      gbj.REGEL = rt::Decimal(0);
      rt::data::RowId row = 0;
      written = lines.table_store() != nullptr && lines.table_store()->insert(gbj, row) == jd::Status::Ok;
      if (written) rt::Transaction::note_write(lines.connection());
    }
    if (written && tx.commit() == jd::Status::Ok) {
      ++mended;
    } else {
      tx.rollback();
      failed = true;
    }
  }
  // An entry left as it was is found again next time; the ones mended now no longer are.
  if (failed) return std::nullopt;
  return mended;
}

}  // namespace ovlogic

namespace ovlogic {

// Decides how the entry now in the DBJ buffer may be opened: for editing, for viewing or not at
// all. The checks run in a fixed order: view request, booking period, reservation, exchange rate.
// Pass the result to close_entry afterwards, so that a reservation is given up.
OpenedEntry open_entry(std::uint8_t request, std::uint8_t period) {
  OpenedEntry opened;
  const std::int32_t id = static_cast<std::int32_t>(DBJ.ID.value());
  const char kind = journal_kind(static_cast<std::uint8_t>(DBJ.DAGBOEK.value()));
  opened.period = period;
  // Without a period the month of the booking date is used. For kind O a period of 0 is kept as it
  // is.
  if (opened.period == 0 && kind != 'O') opened.period = static_cast<std::uint8_t>(rt::month_of(GLO::BOEKINGSDATUM.load()));
  // A request to view skips the period check and takes no reservation.
  if (request == 6) {
    opened.how = EntryOpening::View;
    return opened;
  }
  if (Ovlogic::CHECKBOEKINGSPERIODE(static_cast<std::int16_t>(DBJ.BOEKJAAR.value()), opened.period, request) != 0) {
    // When the period is refused, request 1 deletes the entry again and ends as cancelled. Request
    // 2 may still view it, and other requests are cancelled.
    if (request == 1) delete_entry(id);
    opened.how = request == 2 ? EntryOpening::View : EntryOpening::Cancelled;
    return opened;
  }
  // The reservation was not obtained: `how` keeps its starting value and `reserved` stays false,
  // so close_entry will not release what was not taken.
  if (Ovlogic::UPDATEIPHOLD("DBJ", id, 1) != 0) return opened;
  opened.reserved = true;
  opened.how = EntryOpening::Open;
  const std::string currency = rt::stripped(DBJ.VALUTA.str());
  // The rate matters only to request 2 on an entry in a foreign currency; the others are open at
  // this point.
  if (request != 2 || currency.empty() || currency == rt::stripped(GLO::ADMINVALUTA.get())) return opened;
  // Only asks whether a SCHEMA row with this currency exists; its contents are not needed, hence
  // the empty callback.
  const bool kept_in_currency = read_row(
      Access::SCHEMA, SCH, &SCHEMA::ValutaKey, [&](SCHEMA& r) { r.VALUTA = currency; }, [](const SCHEMA&) {});
  rt::Decimal current(0);
  const bool known = read_row(
      Access::VALUTA, VAL, &VALUTA::CodeKey, [&](VALUTA& r) { r.CODE = currency; },
      [&](const VALUTA& r) { current = r.KOERS.value(); });
  // The entry is locked only when there is such a row and the current rate is known and differs
  // from the entry's. With an entry at 1.10 and a current rate of 1.10 it stays open; at 1.12 it
  // becomes view only.
  if (!kept_in_currency || !known || current == DBJ.KOERS.value()) return opened;
  // Viewing needs no reservation, so it is released at once. Clearing the flag keeps close_entry
  // from releasing it a second time.
  Ovlogic::UPDATEIPHOLD("DBJ", id, 3);
  opened.reserved = false;
  opened.rate_locked = true;
  opened.how = EntryOpening::View;
  tell({.title = "Koersverschil", .text = "U kunt geen wijzigingen aanbrengen in deze journaalpost.",
        .icon = rt::MessageIcon::Information});
  return opened;
}

// The counterpart of open_entry. The caller passes the ID itself, so the DBJ buffer may hold
// another entry by then.
void close_entry(const OpenedEntry& opened, std::int32_t id) {
  if (opened.reserved) Ovlogic::UPDATEIPHOLD("DBJ", id, 3);
}

}  // namespace ovlogic
