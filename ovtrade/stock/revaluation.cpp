/*
 * Values the stock of articles with a pending warehouse price at the new price and, in a
 * definitive run, stores the result. revalue lets selection read the articles and technical_stock
 * their quantities, then works out each difference, gathers it per stock account and builds the
 * balanced journal lines. A concept run returns there, so it shows the figures a definitive run
 * would reach on the same data. A definitive run begins its transaction before the first read,
 * checks the accounts, writes articles and history, posts the entry and commits last.
 */
#include "ovtrade/stock/revaluation.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <utility>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/ledger.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "ovtrade/stock/mutation.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"

namespace ovtrade::stock {

namespace {

using rt::Decimal;
using rt::data::Status;
using Result = ovlogic::Outcome<Revaluation>;

constexpr int selection_page = 256;

// The thread's article writes queue no web-shop messages while the run lasts, and do again
// however it ends.
class WebSyncExcluded {
public:
  // The end sets the flag to 0, not to the value it had before, so only one of these may be alive
  // at a time.
  WebSyncExcluded() { GLO::WEBSYNCEXCLUDE = 1; }
  ~WebSyncExcluded() { GLO::WEBSYNCEXCLUDE = 0; }
  WebSyncExcluded(const WebSyncExcluded&) = delete;
  WebSyncExcluded& operator=(const WebSyncExcluded&) = delete;
};

// An article as the selection read it.
struct Candidate {
  std::string code, description;
  std::int16_t group = 0;
  std::string group_name;
  std::int32_t stock_account = 0;
  Decimal warehouse_price, pending, price_unit;
  bool multiply = false;
  // Kept so that write_article can go back to this very record after the view is closed.
  rt::RecordPosition position;
};

// The articles with a pending price, in the group key's order, each with its group's name and
// stock account; only the one group or the one article when the run names it.
std::optional<std::vector<Candidate>> selection(const RevaluationRun& run) {
  if (Access::ARTIKEL == nullptr || Access::GROEP == nullptr) return std::nullopt;
  rt::View view(*Access::ARTIKEL);
  const int groups = view.join(*Access::GROEP, GRP.NummerKey, {"GROEP"});
  view.order(&ART.GroepKey);
  // Not equal to 0 rather than above it: a negative pending price takes part too and becomes a
  // price of 0 in revalue.
  view.filter(0, "MUTATIEPRIJS", rt::data::Condition::Op::Ne, std::int64_t{0});
  const std::string article = rt::stripped(run.article);
  // When the run names both a group and an article, the group decides and the article is ignored.
  if (run.group != 0) view.filter(0, "GROEP", rt::data::Condition::Op::Eq, std::int64_t{run.group});
  else if (!article.empty()) view.filter(0, "CODE", rt::data::Condition::Op::Eq, article, true);
  if (view.open() != Status::Ok) return std::nullopt;
  std::vector<Candidate> out;
  Status st = view.first(selection_page);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& art = static_cast<const ARTIKEL&>(view.row(i));
      const auto& grp = static_cast<const GROEP&>(view.joined(groups, i));
      out.push_back({.code = art.CODE.str(),
                     .description = rt::stripped(art.OMSCHRIJVING.get_text()),
                     .group = static_cast<std::int16_t>(art.GROEP.value()),
                     .group_name = rt::stripped(grp.NAAM.get_text()),
                     .stock_account = static_cast<std::int32_t>(grp.REKENING.value()),
                     .warehouse_price = art.MAGAZIJNPRIJS.value(),
                     .pending = art.MUTATIEPRIJS.value(),
                     .price_unit = art.EENHEIDPRIJS.value(),
                     .multiply = art.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0,
                     .position = view.position(i)});
    }
    if (view.size() < selection_page) break;
    st = view.after(view.position(view.size() - 1), selection_page);
  }
  view.close();
  // A short last page leaves the loop with Ok. A read that failed gives no list at all, so that a
  // run does not go on with only the articles read before the failure.
  if (st != Status::Ok) return std::nullopt;
  return out;
}

// The technical stock over every warehouse of each candidate, asked in code order so that one
// read of the lines answers them all.
std::optional<std::map<std::string, Decimal>> technical_stock(const std::vector<Candidate>& candidates) {
  // The candidates stay in the group key's order for the report, so their codes are sorted in a
  // copy. The result is a map by code, in which revalue finds each article again whatever the
  // order.
  std::vector<std::pair<std::string, std::string>> codes;  // sort key, code
  for (const Candidate& c : candidates) codes.emplace_back(rt::nocase_sort_key(c.code), c.code);
  std::sort(codes.begin(), codes.end());
  const ovlogic::StockWalk walk = ovlogic::stock_walk(0, 0, true);
  std::map<std::string, Decimal> out;
  for (const auto& [key, code] : codes) {
    const std::optional<ovlogic::StockFigures> figures = walk(code);
    if (!figures) return std::nullopt;
    out[code] = figures->technical;
  }
  return out;
}

// The name is only for show on the entry's line: an account that is unknown, or a file that cannot
// be read, gives an empty name and no refusal. Refusing is left to account_check.
std::string account_name(std::int32_t account) {
  std::string name;
  if (Access::SCHEMA == nullptr) return name;
  const rt::OpenGuard use(*Access::SCHEMA, {.report = false, .keep_position = true});
  if (!use) return name;
  auto& sch = static_cast<SCHEMA&>(Access::SCHEMA->buffer());
  sch.clear();
  sch.NUMMER = account;
  if (Access::SCHEMA->try_fetch(sch.NummerKey) == Status::Ok) name = rt::stripped(sch.NAAM.get_text());
  return name;
}

// Why the entry may not be booked on the accounts it names, or empty: the price-difference
// account first, then the stock account of each group in the run's order.
std::string account_check(const RevaluationRun& run, const std::vector<RevaluedGroup>& groups,
                          const std::vector<RevaluationEntryLine>& lines) {
  // Compared word for word with what account_refusal answers, so that this one refusal can be
  // replaced by a text naming the account and the group. The two texts must stay equal; the other
  // refusals are passed on as they are.
  constexpr std::string_view missing = "U heeft een ongeldige rekening opgegeven.";
  if (run.account == 0) return "U bent verplicht een grootboekrekening op te geven.";
  if (const std::string why = ovlogic::account_refusal(run.account); !why.empty())
    return why == missing ? "De rekening prijsverschillen " + std::to_string(run.account) + " bestaat niet." : why;
  for (const RevaluedGroup& g : groups) {
    const bool booked =
        std::any_of(lines.begin(), lines.end(), [&g](const auto& l) { return l.account == g.account; });
    if (!booked) continue;  // no difference, or differences that cancel out
    // A group without a stock account is refused only when it matters: its differences were
    // gathered under account 0 and left a line there. Where they are all 0 the run goes on.
    if (g.account == 0) return "Artikelgroep " + std::to_string(g.group) + " heeft geen voorraadrekening.";
    if (const std::string why = ovlogic::account_refusal(g.account); !why.empty())
      return why == missing ? "De voorraadrekening " + std::to_string(g.account) + " van artikelgroep " +
                                  std::to_string(g.group) + " bestaat niet."
                            : why;
  }
  // The amounts are signed, credits being negative, hence abs. What is tested is the netted amount
  // per account, not the difference of one article.
  for (const RevaluationEntryLine& l : lines)
    if (largest_line_amount() < l.amount.abs())
      return "Het bedrag op rekening " + std::to_string(l.account) + " is groter dan een journaalregel kan bevatten.";
  return {};
}

std::string write_failure(const std::string& code, Status st) {
  return "Artikel " + rt::stripped(code) + " Fout: " + std::to_string(static_cast<int>(st)) + " " +
         std::string(rt::data::status_text(st));
}

// The article at `c.position` takes its new price (or only loses its pending one when the two
// are equal), with the history row of a change. The first error's text, or empty.
std::string write_article(const Candidate& c, const Decimal& new_price, rt::DateNum date) {
  rt::FileManager& articles = *Access::ARTIKEL;
  auto& art = static_cast<ARTIKEL&>(articles.buffer());
  if (const Status st = articles.try_take(c.position); st != Status::Ok) return write_failure(c.code, st);
  // The old price comes from the record just taken, not from the candidate, so the history row
  // holds what this update really replaces.
  const Decimal old_price = art.MAGAZIJNPRIJS.value();
  const bool changes = old_price != new_price;
  if (changes) art.MAGAZIJNPRIJS = new_price;
  // Cleared also when the price stays the same; otherwise selection would pick the article up
  // again in the next run.
  art.MUTATIEPRIJS = Decimal(0);
  GLO::SAVEWEBARTIKEL = static_cast<std::uint8_t>(art.WEB.value());
  if (const Status st = articles.try_update(); st != Status::Ok) return write_failure(c.code, st);
  if (!changes) return {};
  rt::FileManager& history = *Access::ARTIKELMUTATIEMAGAZIJNPRIJS;
  auto& amm = static_cast<ARTIKELMUTATIEMAGAZIJNPRIJS&>(history.buffer());
  // Two changes of one article within the clock's tick would share the history's key: the
  // later one takes the next hundredth, so that both are kept in their order.
  rt::TimeNum time = rt::clock_time();
  // Starts as DuplicateKey only to let the first attempt in. Each attempt fills the whole row
  // again with a time one higher; any other status ends the loop. After 100 taken times the status
  // is still DuplicateKey, which is returned as an error and rolls the run back.
  Status st = Status::DuplicateKey;
  for (int attempt = 0; attempt < 100 && st == Status::DuplicateKey; ++attempt, ++time) {
    amm.clear();
    amm.ARTIKEL = c.code;
    amm.DATUM = date;
    amm.TIJD = time;
    amm.MAGAZIJNPRIJSOUD = old_price;
    amm.MAGAZIJNPRIJSNIEUW = new_price;
    st = history.try_insert();
  }
  return st == Status::Ok ? std::string() : write_failure(c.code, st);
}

}  // namespace

Result revalue(const RevaluationRun& run, const RevaluationProgress& progress) {
  const WebSyncExcluded excluded;
  // The setting decides only whether an entry is booked. New prices and history rows are written
  // either way, and the journal lines are worked out for the report in every case.
  const bool booking =
      run.definitive && stock_setting(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "VoorraadCorrectBoeking", "1")) != 0;

  // Everything a definitive run reads, the stock included, is read inside its transaction: a
  // movement of one of its articles waits for it, and is valued at the new price after it.
  const rt::OpenGuard use({Access::ARTIKEL, Access::GROEP, Access::SCHEMA, Access::ARTIKELMUTATIEMAGAZIJNPRIJS,
                          Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL},
                         {.report = false});
  if (!use) return Result::refused("De artikelen kunnen niet worden gelezen.");
  std::optional<rt::Transaction> tx;
  if (run.definitive) {
    // These are the files a definitive run changes. GROEP and SCHEMA are opened above as well, but
    // this code only reads them.
    tx.emplace(std::initializer_list<rt::FileManager*>{Access::ARTIKEL, Access::ARTIKELMUTATIEMAGAZIJNPRIJS,
                                                       Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL},
               std::chrono::seconds(1));
    if (tx->status() != Status::Ok) return Result::refused("Er kan geen transactieframe worden opgezet.");
  }
  // Every refusal between the start of the transaction and its commit leaves through here, so that
  // articles already written are undone. In a concept run there is no transaction and only the
  // message remains. A new early return below must use it too.
  const auto failed = [&tx](std::string text) {
    if (tx) tx->rollback();
    return Result::refused(std::move(text));
  };

  const std::optional<std::vector<Candidate>> candidates = selection(run);
  if (!candidates) return failed("De artikelen kunnen niet worden gelezen.");
  const std::optional<std::map<std::string, Decimal>> stock = technical_stock(*candidates);
  if (!stock) return failed("De voorraad kan niet worden gelezen.");

  Revaluation out;
  std::vector<std::pair<const Candidate*, Decimal>> taking_part;  // with its new price
  std::map<std::int32_t, Decimal> per_account;
  for (std::size_t i = 0; i < candidates->size(); ++i) {
    // Stopping breaks the loop instead of returning: the articles handled so far go on to the
    // journal lines, the writes and the commit. The count runs from 0 to one less than the total,
    // since the question comes before each article.
    if (progress && !progress(i, candidates->size())) {
      out.cancelled = true;
      break;
    }
    const Candidate& c = (*candidates)[i];
    // at() finds every code, because technical_stock answers for all candidates or for none.
    const Decimal quantity = stock->at(c.code);
    if (run.zero_stock_only && !quantity.is_zero()) continue;
    // A run price of 0 means that none was given, so a price of nil has to come in as a negative
    // number. The floor below works on both sources: a pending price of -1 and a run price of -1
    // both give 0.
    Decimal new_price = run.price.is_zero() ? c.pending : run.price;
    if (new_price < Decimal(0)) new_price = Decimal(0);
    const Decimal difference =
        ovlogic::warehouse_value(new_price - c.warehouse_price, quantity, c.price_unit, c.multiply);
    // A difference of 0, such as that of an article without stock, makes no account entry. The
    // article is still listed and added to taking_part, because its price must change all the
    // same.
    if (!difference.is_zero()) per_account[c.stock_account] += difference;
    out.total += difference;
    // A new group is seen by comparing with the last one only. This relies on the group key's
    // order of selection; in another order one group would get several footers.
    if (out.groups.empty() || out.groups.back().group != c.group)
      out.groups.push_back({.group = c.group, .name = c.group_name, .account = c.stock_account});
    out.groups.back().total += difference;
    out.articles.push_back({.code = c.code,
                            .description = c.description,
                            .group = c.group,
                            .old_price = c.warehouse_price,
                            .stock = quantity,
                            .new_price = new_price,
                            .difference = difference,
                            .shown = c.warehouse_price != new_price});
    // The pointer goes into the candidates' vector, which is constant and outlives this list.
    taking_part.emplace_back(&c, new_price);
  }

  // The groups' lines in account order, then the balancing line on the price differences (a
  // line of its own, also where a group's stock account is that account), amounts of 0 left out.
  std::vector<std::pair<std::int32_t, Decimal>> amounts(per_account.begin(), per_account.end());
  // With +100.00 on account 3000, -30.00 on 3100 and price differences on 8000, the total is 70.00
  // and 8000 gets -70.00: debit 100.00, credit 30.00 and credit 70.00, together 0. The stable sort
  // keeps a group's line before the balancing line when both are on one account.
  amounts.emplace_back(run.account, -out.total);
  std::stable_sort(amounts.begin(), amounts.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [account, amount] : amounts) {
    if (amount.is_zero()) continue;
    const bool debit = Decimal(0) < amount;
    out.journal.push_back({.account = account,
                           .name = account_name(account),
                           .amount = amount,
                           .debit = debit ? amount : Decimal(0),
                           .credit = debit ? Decimal(0) : -amount});
  }

  // A concept run ends here with all figures filled in, an empty closing text and nothing written.
  if (!run.definitive) return Result::ok(std::move(out));

  // When all differences are 0 there are no lines, and then neither the journal nor the accounts
  // need to be valid.
  const bool books = booking && !out.journal.empty();
  if (books) {
    // Journal and accounts are judged before the first article is written, so a wrong choice is
    // refused without any write to undo.
    if (ovlogic::journal_kind(run.journal) != 'M') return failed("U bent verplicht een memoriaal dagboek op te geven.");
    if (std::string why = account_check(run, out.groups, out.journal); !why.empty()) return failed(std::move(why));
  }
  for (const auto& [candidate, new_price] : taking_part)
    if (std::string error = write_article(*candidate, new_price, run.date); !error.empty())
      return failed(std::move(error));

  if (books) {
    if (Access::DAGBOEKJOURNAAL->prime_record() != rt::Severity::Benign)
      return failed("Journaalpost kan niet worden toegevoegd.");
    prime_memo_header(static_cast<std::int16_t>(rt::year_of(run.date)),
                      static_cast<std::uint8_t>(rt::month_of(run.date)), run.journal, run.date, run.description);
    std::vector<ovlogic::LedgerLine> lines;
    // The size is read before the line is added, so the numbers run 1, 2, 3 in account order. The
    // amount goes in signed; debit and credit serve only the report.
    for (const RevaluationEntryLine& l : out.journal)
      lines.push_back({.number = Decimal(static_cast<long long>(lines.size() + 1)), .account = l.account,
                       .amount = l.amount});
    const ovlogic::Outcome<std::int32_t> entry = ovlogic::post_journal_entry(
        lines, {.document = "Journaalpost kan niet worden toegevoegd.", .line = "Journaalregel kan niet worden toegevoegd."});
    if (!entry) return failed(entry.message);
    out.entry = *entry;
    // The document number is taken from the journal header's buffer, so nothing may reuse that
    // buffer between posting and this line.
    out.document = static_cast<std::int32_t>(DBJ.STUKNUMMER.value());
    out.closing = "Geboekt in dagboek " + std::to_string(DBJ.DAGBOEK.value()) + " boekstuknummer " +
                  std::to_string(out.document);
  } else {
    out.closing = "Journaalpost niet geboekt";
  }
  // The transaction exists here for certain, since a concept run has returned above. The prices,
  // the history and the entry become final together.
  if (tx->commit() != Status::Ok) return Result::refused("De nieuwe magazijnprijzen kunnen niet worden vastgelegd.");
  return Result::ok(std::move(out));
}

}  // namespace ovtrade::stock

ovlogic::Outcome<ovtrade::stock::Revaluation> ProcessMagazijnprijzen(
    std::uint8_t definitive, rt::DateNum date, std::uint8_t journal, std::int32_t account,
    std::string_view description, std::int16_t group, std::string_view article, std::uint8_t zero_stock_only,
    const rt::Decimal& price, const ovtrade::stock::RevaluationProgress& progress) {
  return ovtrade::stock::revalue({.definitive = definitive != 0,
                                  .date = date,
                                  .journal = journal,
                                  .account = account,
                                  .description = std::string(description),
                                  .group = group,
                                  .article = std::string(article),
                                  .zero_stock_only = zero_stock_only != 0,
                                  .price = price},
                                 progress);
}
