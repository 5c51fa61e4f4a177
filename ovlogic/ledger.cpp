#include "ovlogic/ledger.h"

#include <algorithm>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/adopted.h"
#include "ovlogic/numbering.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/driver.h"
#include "runtime/data/view.h"
#include "runtime/core/text.h"

namespace ovlogic {

namespace {

using rt::data::Status;

// The cost-centre card's key: a cost centre's lines of one year, not those of every year, its
// index carrying the amount so that the card's totals read the index alone. The year leads: the
// card's list, ordered by the cost-centre key with the year fixed, then pages through it too.
const std::string centre_year_key = rt::declared_sort<GROOTBOEKJOURNAAL>({"BOEKJAAR", "KOSTENPLAATS"});

rt::FileManager& journal_file() {
  if (rt::FileManager* thread_manager = Access::GROOTBOEKJOURNAAL) return *thread_manager;
  thread_local rt::FileManager own(GBJ);
  if (rt::ErrorObject* errors = adopted_errors()) own.set_errors(*errors);
  return own;
}

std::optional<rt::Decimal> sum_lines(std::int16_t year, std::int32_t account, std::uint8_t from, std::uint8_t to,
                                     bool foreign) {
  rt::FileManager& file = journal_file();
  const rt::OpenGuard use(file, use_silent);
  if (!use) return std::nullopt;
  auto& gbj = static_cast<GROOTBOEKJOURNAAL&>(file.buffer());
  rt::View view(file);
  view.order(&gbj.BoekjaarRekeningKey);
  gbj.clear();
  gbj.BOEKJAAR = year;
  gbj.REKENING = account;
  view.range(2);
  view.filter(0, "PERIODE", rt::data::Condition::Op::Ge, std::int64_t{from});
  view.filter(0, "PERIODE", rt::data::Condition::Op::Le, std::int64_t{to});
  // The store sums the lines in one question, as the exact decimals they are stored as; a
  // store that cannot has them read and summed here.
  const rt::FieldBase& amount = foreign ? static_cast<const rt::FieldBase&>(gbj.BEDRAGVV) : gbj.BEDRAG;
  std::int64_t scaled = 0;
  if (view.sum(amount, scaled) == Status::Ok) return rt::Decimal::from_scaled(scaled, 2);
  rt::Decimal total(0);
  constexpr int page = 2048;
  Status st = view.first(page);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& row = static_cast<const GROOTBOEKJOURNAAL&>(view.row(i));
      total = total + (foreign ? row.BEDRAGVV.value() : row.BEDRAG.value());
    }
    if (view.size() < page) return total;
    st = view.after(view.position(view.size() - 1), page);
  }
  if (st == Status::NoRecord || st == Status::RecordNotAvailable) return total;
  return std::nullopt;
}

std::string expired_account(std::int32_t account) {
  return "Er kan niet worden geboekt op de vervallen grootboekrekening " + std::to_string(account);
}

}  // namespace

// A refusal of an account a line names, or empty.
std::string account_refusal(std::int32_t account) {
  bool expired = false;
  const bool found = read_row(
      Access::SCHEMA, SCH, &SCHEMA::NummerKey, [&](SCHEMA& r) { r.NUMMER = account; },
      [&](const SCHEMA& r) { expired = r.VERVALLEN.value() != 0; });
  if (!found) return "U heeft een ongeldige rekening opgegeven.";
  if (expired) return expired_account(account);
  return {};
}

bool balances_in_foreign(std::string_view currency) {
  const std::string code = rt::stripped(currency);
  return !code.empty() && code != rt::stripped(GLO::ADMINVALUTA.get());
}

Outcome<std::int32_t> post_journal_entry(const std::vector<LedgerLine>& lines, const PostingTexts& texts,
                                         const CheckedAccounts& checked) {
  using Result = Outcome<std::int32_t>;
  // A line number the journal refuses would fail only as that line is written, after the
  // document and the lines before it, with a message about the write and not about the cause.
  const rt::Decimal& last_line = journal_line_numbering.ceiling;
  for (const LedgerLine& l : lines)
    if (l.number > last_line)
      return Result::refused("Een boeking kan ten hoogste " + last_line.truncate(0).to_string() + " regels hebben.");
  rt::FileManager& documents = *Access::DAGBOEKJOURNAAL;
  auto& dbj = static_cast<DAGBOEKJOURNAAL&>(documents.buffer());
  rt::Decimal base(0), foreign(0);
  for (const LedgerLine& l : lines) {
    base += l.amount;
    foreign += l.foreign;
  }
  if (!balances_in_foreign(dbj.VALUTA.str())) foreign = rt::Decimal(0);
  if (!base.is_zero() || !foreign.is_zero())
    return Result::refused("Het boekstuk is niet in evenwicht (verschil " + base.round(2).to_string() + " / " +
                           foreign.round(2).to_string() + ").");
  // The caller's accounts are looked up where they are: a caller that posts many entries
  // hands the same large map each time.
  std::vector<std::int32_t> known;
  for (const LedgerLine& l : lines) {
    if (const auto it = checked.find(l.account); it != checked.end()) {
      if (it->second) return Result::refused(expired_account(l.account));
      continue;
    }
    if (std::find(known.begin(), known.end(), l.account) != known.end()) continue;
    if (std::string why = account_refusal(l.account); !why.empty()) return Result::refused(why);
    known.push_back(l.account);
  }

  const rt::KeyDef& per_journal = documents.def().keys.at(static_cast<std::size_t>(dbj.BoekjaarKey.index()));
  if (dbj.STUKNUMMER.value() == 0) {
    std::int64_t number = 0;
    if (documents.table_store() == nullptr || documents.table_store()->next_number(per_journal, dbj, number) != rt::data::Status::Ok)
      return Result::refused(texts.document);
    dbj.STUKNUMMER = static_cast<std::int32_t>(number);
  } else {
    // The unique key would refuse it as well, but only after the numbering of the ID had taken
    // the refusal for a race and tried again.
    const bool taken = read_row(
        Access::DAGBOEKJOURNAAL, DBJ, &DAGBOEKJOURNAAL::BoekjaarKey,
        [year = dbj.BOEKJAAR.value(), journal = dbj.DAGBOEK.value(), number = dbj.STUKNUMMER.value()](
            DAGBOEKJOURNAAL& r) {
          r.BOEKJAAR = year;
          r.DAGBOEK = journal;
          r.STUKNUMMER = number;
        },
        [](const DAGBOEKJOURNAAL&) {});
    if (taken) return Result::refused("Het boekstuknummer komt al voor.");
  }
  const Outcome<std::int64_t> id =
      insert_numbered(documents, dbj.IDkey, {.never_reuse = true, .mark_key = "NummerDBJ:ID"});
  if (!id) return Result::refused(texts.document);

  rt::FileManager& journal = *Access::GROOTBOEKJOURNAAL;
  auto& gbj = static_cast<GROOTBOEKJOURNAAL&>(journal.buffer());
  // Every account was found above in this transaction: the lines need not look them up again,
  // and go to a data server together, without waiting for an answer to each.
  rt::data::Connection* connection = journal.connection();
  if (connection != nullptr) connection->defer_write_answers();
  bool written = true;
  for (const LedgerLine& l : lines) {
    gbj.clear();
    gbj.ID = dbj.ID.value();
    gbj.REGEL = l.number;
    gbj.BOEKJAAR = dbj.BOEKJAAR.value();
    gbj.DATUM = static_cast<std::int32_t>(dbj.DATUM);
    gbj.PERIODE = dbj.PERIODE.value();
    gbj.OMSCHRIJVING = dbj.OMSCHRIJVING.str();
    // What a line carries of its own over the document's.
    if (l.date != 0) gbj.DATUM = l.date;
    if (l.period) gbj.PERIODE = *l.period;
    if (!l.description.empty()) gbj.OMSCHRIJVING = l.description;
    gbj.REKENING = l.account;
    gbj.RELATIE = l.relation;
    gbj.FACTUUR = l.invoice;
    gbj.BEDRAG = l.amount;
    gbj.BEDRAGVV = l.foreign;
    gbj.BTWCODE = l.vat_code;
    gbj.BTWBEDRAG = l.vat_amount;
    gbj.BTWINCLUSIEF = l.vat_inclusive ? 1 : 0;
    gbj.KOSTENPLAATS = l.cost_centre;
    gbj.ORGID = l.origin;
    gbj.ORGFACTUUR = l.original_invoice;
    // The line key numbers a blank number itself; a line 0 given here is the counter-booking,
    // on purpose, and goes to the store as it is.
    if (l.number.is_zero()) {
      rt::data::RowId row = 0;
      if (journal.table_store() == nullptr || journal.table_store()->insert(gbj, row) != rt::data::Status::Ok) {
        written = false;
        break;
      }
      rt::Transaction::note_write(journal.connection());
    } else if (journal.try_insert_found({&gbj.REKENING}) != rt::data::Status::Ok) {
      written = false;
      break;
    }
  }
  if (connection != nullptr && connection->answer_deferred_writes() != rt::data::Status::Ok) written = false;
  if (!written) return Result::refused(texts.line);
  return Result::ok(static_cast<std::int32_t>(*id));
}

std::optional<rt::Decimal> ledger_balance(std::int16_t year, std::int32_t account, std::uint8_t from,
                                          std::uint8_t to) {
  return sum_lines(year, account, from, to, false);
}

std::optional<std::map<std::string, rt::Decimal>> rubric_sums(std::int16_t year, std::uint8_t from, std::uint8_t to,
                                                              std::string_view only) {
  using rt::data::Status;
  std::map<std::string, rt::Decimal> sums;
  if (from == 0 || to < from) return sums;
  // The accounts with a rubric are few (one per line of the form, give or take); each sum is
  // one question to the store over the account's lines of the periods.
  std::vector<std::pair<std::int32_t, std::string>> accounts;
  {
    const rt::OpenGuard use(*Access::SCHEMA, {.report = false, .keep_position = true});
    if (!use) return std::nullopt;
    rt::View view(*Access::SCHEMA);
    view.order(&SCH.NummerKey);
    constexpr int page = 512;
    Status st = view.first(page);
    while (st == Status::Ok) {
      for (int i = 0; i < view.size(); ++i) {
        const auto& row = static_cast<const SCHEMA&>(view.row(i));
        const std::string code = rt::rtrimmed(row.OB.str());
        if (!code.empty() && (only.empty() || code == only))
          accounts.emplace_back(static_cast<std::int32_t>(row.NUMMER.value()), code);
      }
      if (view.size() < page) break;
      st = view.after(view.position(view.size() - 1), page);
    }
    if (st != Status::Ok && st != Status::NoRecord && st != Status::RecordNotAvailable) return std::nullopt;
  }
  // Per account one question over its lines of the year and the periods alone (the key's year
  // and account, then its period): a handful of accounts, where one question over the year
  // would read every line of it.
  const rt::OpenGuard lines(*Access::GROOTBOEKJOURNAAL, {.report = false, .keep_position = true});
  if (!lines) return std::nullopt;
  const int places =
      Access::GROOTBOEKJOURNAAL->table_store()->def().fields[static_cast<std::size_t>(GBJ.BEDRAG.number() - 1)].decimals;
  for (const auto& [account, code] : accounts) {
    rt::View view(*Access::GROOTBOEKJOURNAAL);
    view.order(&GBJ.BoekjaarRekeningKey);
    const std::unique_ptr<rt::Record> keep = GBJ.clone();
    GBJ.clear();
    GBJ.BOEKJAAR = year;
    GBJ.REKENING = account;
    view.range(2);
    GBJ.copy_from(*keep);
    view.filter(0, "PERIODE", rt::data::Condition::Op::Ge, std::int64_t{from});
    view.filter(0, "PERIODE", rt::data::Condition::Op::Le, std::int64_t{to});
    std::int64_t scaled = 0;
    if (view.sum(GBJ.BEDRAG, scaled) != Status::Ok) return std::nullopt;
    if (scaled != 0 || !sums.contains(code)) sums[code] += rt::Decimal::from_scaled(scaled, places);
  }
  return sums;
}

namespace {

// Sums `amount` of the lines a view made by `make` holds, debit (GBJ:BEDRAG above 0) and
// credit apart, as the store's own sums: both in one question, one pass over the index; a
// store that cannot has them read and summed here.
std::optional<CardTotals> split_sums(rt::FileManager& file, const std::function<void(rt::View&)>& make,
                                     const rt::FieldBase& amount, const rt::FieldBase& base) {
  using Op = rt::data::Condition::Op;
  CardTotals t;
  rt::View view(file);
  make(view);
  const int summed = amount.number() - 1, side = base.number() - 1;
  const std::vector<rt::data::SumFigure> figures = {
      {.first = {summed}, .when = {{.field = side, .op = Op::Gt, .value = std::int64_t{0}}}},
      {.first = {summed}, .when = {{.field = side, .op = Op::Le, .value = std::int64_t{0}}}}};
  std::vector<std::int64_t> scaled;
  if (view.sum_figures(figures, scaled) == Status::Ok) {
    t.debit = rt::Decimal::from_scaled(scaled[0], 2);
    t.credit = rt::Decimal::from_scaled(-scaled[1], 2);
    return t;
  }
  constexpr int page = 2048;
  Status st = view.first(page);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& row = static_cast<const GROOTBOEKJOURNAAL&>(view.row(i));
      const rt::Decimal a = &amount == &base ? row.BEDRAG.value() : row.BEDRAGVV.value();
      if (row.BEDRAG.value() > rt::Decimal(0)) t.debit += a;
      else t.credit -= a;
    }
    if (view.size() < page) return t;
    st = view.after(view.position(view.size() - 1), page);
  }
  if (st == Status::NoRecord || st == Status::RecordNotAvailable) return t;
  return std::nullopt;
}

}  // namespace

std::optional<CardTotals> account_card_totals(std::int16_t year, std::int32_t account, std::uint8_t from,
                                              std::uint8_t to, bool foreign) {
  rt::FileManager& file = journal_file();
  const rt::OpenGuard use(file, use_silent);
  if (!use) return std::nullopt;
  auto& gbj = static_cast<GROOTBOEKJOURNAAL&>(file.buffer());
  const std::unique_ptr<rt::Record> keep = gbj.clone();
  gbj.clear();
  gbj.BOEKJAAR = year;
  gbj.REKENING = account;
  const rt::FieldBase& amount = foreign ? static_cast<const rt::FieldBase&>(gbj.BEDRAGVV) : gbj.BEDRAG;
  std::optional<CardTotals> t = split_sums(
      file,
      [&gbj, from, to](rt::View& view) {
        view.order(&gbj.BoekjaarRekeningKey);
        view.range(2);
        view.filter(0, "PERIODE", rt::data::Condition::Op::Ge, std::int64_t{from});
        view.filter(0, "PERIODE", rt::data::Condition::Op::Le, std::int64_t{to});
      },
      amount, gbj.BEDRAG);
  gbj.copy_from(*keep);
  return t;
}

std::optional<CardTotals> relation_card_totals(std::int16_t year, std::int32_t relation) {
  rt::FileManager& file = journal_file();
  const rt::OpenGuard use(file, use_silent);
  if (!use) return std::nullopt;
  auto& gbj = static_cast<GROOTBOEKJOURNAAL&>(file.buffer());
  const std::unique_ptr<rt::Record> keep = gbj.clone();
  gbj.clear();
  gbj.BOEKJAAR = year;
  gbj.RELATIE = relation;
  std::optional<CardTotals> t = split_sums(
      file,
      [&gbj](rt::View& view) {
        view.order(&gbj.BoekjaarRelatieKey);
        view.range(2);
      },
      gbj.BEDRAG, gbj.BEDRAG);
  gbj.copy_from(*keep);
  return t;
}

std::optional<CardTotals> cost_centre_card_totals(std::int16_t centre, std::int16_t year) {
  // Lines without a cost centre belong to no card, as the cost-centre key of the lines leaves
  // them out.
  if (centre == 0) return CardTotals{};
  rt::FileManager& file = journal_file();
  const rt::OpenGuard use(file, use_silent);
  if (!use) return std::nullopt;
  auto& gbj = static_cast<GROOTBOEKJOURNAAL&>(file.buffer());
  const std::unique_ptr<rt::Record> keep = gbj.clone();
  gbj.clear();
  gbj.KOSTENPLAATS = centre;
  gbj.BOEKJAAR = year;
  const rt::KeyDef* by_centre = gbj.def().find_key(centre_year_key);
  std::optional<CardTotals> t = split_sums(
      file,
      [&gbj, by_centre](rt::View& view) {
        view.order(by_centre);
        view.range(2);
      },
      gbj.BEDRAG, gbj.BEDRAG);
  gbj.copy_from(*keep);
  return t;
}

}  // namespace ovlogic

namespace Ovlogic {

rt::Decimal GETGROOTBOEKSALDO(std::int16_t year, std::int32_t account, std::uint8_t from, std::uint8_t to,
                              std::uint8_t currency) {
  return ovlogic::sum_lines(year, account, from, to, currency == 2).value_or(rt::Decimal(0));
}

}  // namespace Ovlogic
