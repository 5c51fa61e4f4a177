/*
 * Turns the text of a semicolon-separated list into valued stock rows and books such rows as stock
 * mutations with one journal entry. The text is first split into headings and lines; trial_list
 * then takes each line through import_quantity and import_row, which yields a row, a message or
 * nothing. These steps only read, and import_row does so through the shared ARTIKEL and GROEP
 * buffers. post_import does the writing: it checks the totals, opens the transaction, values the
 * rows again and then writes the mutation lines, the stock index and the entry, in that order.
 */
#include "ovtrade/stock/import_posting.h"

#include <chrono>
#include <map>
#include <string>
#include <utility>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/ledger.h"
#include "ovlogic/periods.h"
#include "ovlogic/stock.h"
#include "ovtrade/stock/mutation.h"
#include "runtime/core/text.h"
#include "runtime/data/driver.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"

namespace ovtrade::stock {

namespace {

using rt::Decimal;
using rt::data::Status;

// For lookups through shared record buffers: the caller's position is kept, and a failed open is
// told by the return value instead of a message.
constexpr rt::OpenGuard::Options quietly{.report = false, .keep_position = true};

}  // namespace

std::optional<Decimal> import_quantity(std::string_view text) {
  std::string number = rt::stripped(text);
  if (number.empty()) return Decimal(0);
  std::size_t separators = 0;
  // Comma and point both count as the decimal sign, and one is the limit: "1.234,56" is refused,
  // while "1.234" is read as 1.234 and rounded to 1.23.
  for (char& c : number) {
    if (c == ',') c = '.';
    if (c == '.') ++separators;
  }
  if (separators > 1) return std::nullopt;
  const std::optional<Decimal> parsed = Decimal::parse(number);
  if (!parsed) return std::nullopt;
  return ovlogic::ROUND(*parsed, ovlogic::cent());
}

ImportFile read_import_file(std::string_view contents) {
  ImportFile out;
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (true) {
    // Every pass adds a line, so empty contents still give one empty line and lines.front() below
    // exists. Blank lines in the middle are kept, which keeps the file line numbers in trial_list
    // right.
    const std::size_t end = contents.find("\r\n", at);
    lines.emplace_back(contents.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end + 2;
  }
  // The break after the last line ends it; it does not start another.
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  out.headings = import_fields(lines.front());
  out.lines.assign(lines.begin() + 1, lines.end());
  return out;
}

std::vector<std::string> import_fields(std::string_view line) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (true) {
    // A separator at the end starts one more, empty field: "a;;b;" gives "a", "", "b" and "". An
    // empty line gives one empty field.
    const std::size_t end = line.find(';', at);
    out.emplace_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) return out;
    at = end + 1;
  }
}

std::size_t linked_column(const ImportFile& file, std::string_view name) {
  const auto without_end = [](std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
  };
  // The first match wins when a heading occurs twice. Case and leading blanks count, so "artikel"
  // does not match "Artikel".
  for (std::size_t i = 0; i < file.headings.size(); ++i)
    if (without_end(file.headings[i]) == without_end(name)) return i + 1;
  return 0;
}

TrialList trial_list(const ImportFile& file, std::size_t article_column, std::size_t quantity_column) {
  TrialList out;
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    const std::string number = std::to_string(i + 2);
    const std::vector<std::string> fields = import_fields(file.lines[i]);
    // Column 0 (not linked) and a column beyond the line's last field both read as empty text,
    // which import_quantity turns into 0.
    const auto field = [&fields](std::size_t column) {
      return column >= 1 && column <= fields.size() ? fields[column - 1] : std::string();
    };
    const std::optional<Decimal> quantity = import_quantity(field(quantity_column));
    if (!quantity) {
      out.skipped.push_back("Op regel " + number + " is geen geldig aantal gevonden.");
      continue;
    }
    // Tested before the article is looked up, so a blank line or a quantity of 0 with an unknown
    // article gives no message.
    if (quantity->is_zero()) continue;
    const std::optional<ImportRow> row = import_row(field(article_column), *quantity);
    if (!row) {
      out.skipped.push_back("Op regel " + number + " is een ongeldig artikel of een niet voorraad artikel gevonden.");
      continue;
    }
    out.rows.push_back(*row);
  }
  return out;
}

std::optional<ImportRow> import_row(std::string_view code_text, const Decimal& quantity) {
  // The cut comes before the trimming, so leading blanks use up part of the 14 characters.
  const std::string code = rt::stripped(code_text.substr(0, 14));
  if (code.empty() || Access::ARTIKEL == nullptr) return std::nullopt;
  std::optional<ImportRow> row;
  std::int16_t group = 0;
  {
    // What is needed from the article is copied inside this block, while the guard holds the
    // table; the group number goes along in a local for the lookup after it.
    const rt::OpenGuard use(*Access::ARTIKEL, quietly);
    if (!use) return std::nullopt;
    auto& art = static_cast<ARTIKEL&>(Access::ARTIKEL->buffer());
    art.clear();
    art.CODE = code;
    if (Access::ARTIKEL->try_fetch(art.CodeKey) != Status::Ok || art.VOORRAAD.value() == 0) return std::nullopt;
    row = ImportRow{.article = art.CODE.str(),
                    .description = rt::stripped(art.OMSCHRIJVING.get_text()),
                    .quantity = quantity,
                    .value = ovlogic::warehouse_value(art.MAGAZIJNPRIJS.value(), quantity, art.EENHEIDPRIJS.value(),
                                                      art.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0)};
    group = static_cast<std::int16_t>(art.GROEP.value());
  }
  // A group that cannot be found leaves the account at 0. The row is still accepted for the trial
  // list; post_import refuses it later.
  if (Access::GROEP != nullptr) {
    const rt::OpenGuard use(*Access::GROEP, quietly);
    if (use) {
      auto& grp = static_cast<GROEP&>(Access::GROEP->buffer());
      grp.clear();
      grp.NUMMER = group;
      if (Access::GROEP->try_fetch(grp.NummerKey) == Status::Ok)
        row->stock_account = static_cast<std::int32_t>(grp.REKENING.value());
    }
  }
  return row;
}

ovlogic::Outcome<ImportPosted> post_import(const StockImport& run) {
  using Result = ovlogic::Outcome<ImportPosted>;
  if (run.rows.empty()) return Result::refused("Er zijn geen mutaties om te verwerken.");
  const auto year = static_cast<std::int16_t>(rt::year_of(run.date));
  const auto period = static_cast<std::uint8_t>(rt::month_of(run.date));
  if (Ovlogic::CHECKBOEKINGSPERIODE(year, period) != 0)
    return Result::refused("De opgegeven datum valt binnen een afgesloten periode.");
  // The totals per stock account in the order the accounts first appear, exact.
  std::vector<std::pair<std::int32_t, Decimal>> totals;
  Decimal sum;
  // Rebuilds totals and sum from nothing, so it can run again after a revaluation; an empty answer
  // means all is well. The map holds each account's place in totals: values 10, 5 and -4 on
  // accounts 3000, 3100 and 3000 give (3000, 6) and (3100, 5) with sum 11.
  const auto add_up = [&totals, &sum](const std::vector<ImportRow>& rows) -> std::string {
    totals.clear();
    sum = Decimal(0);
    std::map<std::int32_t, std::size_t> at;
    for (const ImportRow& row : rows) {
      if (row.stock_account == 0)
        return "De artikelgroep van artikel " + rt::stripped(row.article) + " heeft geen voorraadrekening.";
      const auto [found, added] = at.emplace(row.stock_account, totals.size());
      if (added) totals.emplace_back(row.stock_account, Decimal(0));
      totals[found->second].second += row.value;
      sum += row.value;
    }
    for (const auto& [account, total] : totals)
      if (largest_line_amount() < total.abs())
        return "Het totaal op rekening " + std::to_string(account) + " is groter dan een journaalregel kan bevatten.";
    if (largest_line_amount() < sum.abs())
      return "Het totaal op de tegenrekening is groter dan een journaalregel kan bevatten.";
    return {};
  };
  if (std::string why = add_up(run.rows); !why.empty()) return Result::refused(std::move(why));

  rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::REGEL, Access::VOORRAAD},
                     std::chrono::seconds(1));
  if (tx.status() != Status::Ok)
    return Result::refused("Initialisatie van transactieframe is mislukt.|Fout: " +
                           std::to_string(static_cast<int>(tx.status())) + " " + tx.error_text());
  // Way out for failures once the transaction has begun: what was written is rolled back before
  // the message is returned.
  const auto failed = [&tx](std::string text) {
    tx.rollback();
    return Result::refused(std::move(text));
  };
  // A revaluation may have given an article a new price while this waited for the
  // transaction: the rows are valued at the prices read inside it, each article read once.
  std::vector<ImportRow> rows = run.rows;
  bool revalued = false;
  std::map<std::string, MutationArticle> read;
  for (ImportRow& row : rows) {
    auto known = read.find(row.article);
    if (known == read.end()) {
      std::optional<MutationArticle> article = mutation_article(row.article);
      if (!article) return failed("Artikel " + rt::stripped(row.article) + " bestaat niet.");
      known = read.emplace(row.article, std::move(*article)).first;
    }
    const MutationArticle& article = known->second;
    const Decimal value = ovlogic::warehouse_value(article.warehouse_price, row.quantity, article.price_unit,
                                                   article.multiply);
    // One changed value is enough to add up and check the limits again; otherwise the totals made
    // before the transaction still hold.
    revalued = revalued || value != row.value;
    row.value = value;
  }
  if (revalued)
    if (std::string why = add_up(rows); !why.empty()) return failed(std::move(why));
  // On a data server the lines go together, their answers waited for once, and the index is
  // booked after them, an article's lines together (a mutation line moves stock as it is
  // signed): a few reads and writes of the index a batch of articles, not a round trip or two a
  // line. A store in files books each line as it is written, which costs it less.
  std::map<std::string, std::pair<std::string, std::uint8_t>> named;  // by nocase sort key
  std::map<std::pair<std::string, std::uint8_t>, Decimal> moved;
  // From here on a null server means that each line books its own stock index; otherwise the index
  // waits until after the loop.
  rt::data::Connection* server = Access::REGEL->connection();
  if (server != nullptr && !server->answers_over_network()) server = nullptr;
  if (server != nullptr) server->defer_write_answers();
  for (const ImportRow& row : rows) {
    const LineWrite written =
        add_mutation_line(row.article, run.description, row.quantity, run.warehouse, run.date, server == nullptr);
    if (written == LineWrite::IndexRefused) return failed("De voorraad kan niet worden bijgewerkt.");
    if (written != LineWrite::Ok) {
      // Answers still outstanding are collected before the rollback; their outcome no longer
      // matters, as the run fails anyway.
      if (server != nullptr) (void)server->answer_deferred_writes();
      return failed("Er kon geen op-/afboeking plaatsvinden.");
    }
    if (server == nullptr) continue;
    // Spellings that differ in case share one entry under the first spelling met: +5 of "ab1" and
    // -2 of "AB1" become one movement of 3.
    const auto pair = named.try_emplace(rt::nocase_sort_key(row.article), row.article, run.warehouse).first->second;
    moved[pair] += row.quantity;
  }
  if (server != nullptr) {
    // With deferred answers a refused write can come to light here first, so this has to precede
    // the index booking.
    if (server->answer_deferred_writes() != Status::Ok) return failed("Er kon geen op-/afboeking plaatsvinden.");
    if (!ovlogic::refresh_stock_claims(moved)) return failed("De voorraad kan niet worden bijgewerkt.");
  }
  if (Access::DAGBOEKJOURNAAL->prime_record() != rt::Severity::Benign)
    return failed("De journaalpost kan niet worden aangemaakt.");
  prime_memo_header(year, period, run.journal, run.date, run.description);
  std::vector<ovlogic::LedgerLine> lines;
  // Lines are numbered from 1, the counter line last. Its amount is minus the sum, so the entry
  // comes out at zero: 6 + 5 - 11.
  for (const auto& [account, total] : totals)
    lines.push_back({.number = Decimal(static_cast<long long>(lines.size() + 1)), .account = account, .amount = total});
  lines.push_back(
      {.number = Decimal(static_cast<long long>(lines.size() + 1)), .account = run.counter_account, .amount = -sum});
  const ovlogic::Outcome<std::int32_t> entry = ovlogic::post_journal_entry(
      lines, {.document = "De journaalpost kan niet worden aangemaakt.",
              .line = "De journaalregel kan niet worden aangemaakt."});
  if (!entry) return failed(entry.message);
  ImportPosted posted{.entry = *entry,
                      .journal = static_cast<std::uint8_t>(DBJ.DAGBOEK.value()),
                      .document = static_cast<std::int32_t>(DBJ.STUKNUMMER.value())};
  if (tx.commit() != Status::Ok) return Result::refused("De voorraadmutaties kunnen niet worden vastgelegd.");
  return Result::ok(posted);
}

}  // namespace ovtrade::stock
