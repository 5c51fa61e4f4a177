#include "ovtrade/stock/import_posting.h"

#include <chrono>
#include <map>
#include <utility>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/ledger.h"
#include "ovlogic/periods.h"
#include "ovtrade/stock/mutation.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"

namespace ovtrade::stock {

namespace {

using rt::Decimal;
using rt::data::Status;

constexpr rt::OpenGuard::Options quietly{.report = false, .keep_position = true};

}  // namespace

std::optional<Decimal> import_quantity(std::string_view text) {
  std::string number = trimmed(text);
  if (number.empty()) return Decimal(0);
  std::size_t separators = 0;
  for (char& c : number) {
    if (c == ',') c = '.';
    if (c == '.') ++separators;
  }
  if (separators > 1) return std::nullopt;
  const std::optional<Decimal> parsed = Decimal::parse(number);
  if (!parsed) return std::nullopt;
  return ovlogic::ROUND(*parsed, ovlogic::cent());
}

std::optional<ImportRow> import_row(std::string_view code_text, const Decimal& quantity) {
  const std::string code = trimmed(code_text.substr(0, 14));
  if (code.empty() || Access::ARTIKEL == nullptr) return std::nullopt;
  std::optional<ImportRow> row;
  std::int16_t group = 0;
  {
    const rt::OpenGuard use(*Access::ARTIKEL, quietly);
    if (!use) return std::nullopt;
    auto& art = static_cast<ARTIKEL&>(Access::ARTIKEL->buffer());
    art.clear();
    art.CODE = code;
    if (Access::ARTIKEL->try_fetch(art.CodeKey) != Status::Ok || art.VOORRAAD.value() == 0) return std::nullopt;
    row = ImportRow{.article = art.CODE.str(),
                    .description = trimmed(art.OMSCHRIJVING.get_text()),
                    .quantity = quantity,
                    .value = ovlogic::warehouse_value(art.MAGAZIJNPRIJS.value(), quantity, art.EENHEIDPRIJS.value(),
                                                      art.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0)};
    group = static_cast<std::int16_t>(art.GROEP.value());
  }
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
  std::map<std::int32_t, std::size_t> at;
  Decimal sum;
  for (const ImportRow& row : run.rows) {
    if (row.stock_account == 0)
      return Result::refused("De artikelgroep van artikel " + trimmed(row.article) +
                             " heeft geen voorraadrekening.");
    const auto [found, added] = at.emplace(row.stock_account, totals.size());
    if (added) totals.emplace_back(row.stock_account, Decimal(0));
    totals[found->second].second += row.value;
    sum += row.value;
  }
  for (const auto& [account, total] : totals)
    if (largest_line_amount() < total.abs())
      return Result::refused("Het totaal op rekening " + std::to_string(account) +
                             " is groter dan een journaalregel kan bevatten.");
  if (largest_line_amount() < sum.abs())
    return Result::refused("Het totaal op de tegenrekening is groter dan een journaalregel kan bevatten.");

  rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::REGEL, Access::VOORRAAD},
                     std::chrono::seconds(1));
  if (tx.status() != Status::Ok)
    return Result::refused("Initialisatie van transactieframe is mislukt.|Fout: " +
                           std::to_string(static_cast<int>(tx.status())) + " " + tx.error_text());
  const auto failed = [&tx](std::string text) {
    tx.rollback();
    return Result::refused(std::move(text));
  };
  for (const ImportRow& row : run.rows) {
    switch (add_mutation_line(row.article, run.description, row.quantity, run.warehouse, run.date)) {
      case LineWrite::Ok: break;
      case LineWrite::LineRefused: return failed("Er kon geen op-/afboeking plaatsvinden.");
      case LineWrite::IndexRefused: return failed("De voorraad kan niet worden bijgewerkt.");
    }
  }
  if (Access::DAGBOEKJOURNAAL->prime_record() != rt::Severity::Benign)
    return failed("De journaalpost kan niet worden aangemaakt.");
  DBJ.BOEKJAAR = year;
  DBJ.DAGBOEK = run.journal;
  DBJ.STUKNUMMER = 0;
  DBJ.VALUTA = GLO::ADMINVALUTA.get();
  DBJ.KOERS = Decimal(1);
  // The counter account the entry form keeps in a memorial entry's header.
  if (const ovlogic::Outcome<std::int32_t> closing = ovlogic::counter_account('M', run.journal, 0))
    DBJ.REKENING = *closing;
  DBJ.DATUM = run.date;
  DBJ.PERIODE = period;
  DBJ.OMSCHRIJVING = run.description.substr(0, 30);
  std::vector<ovlogic::LedgerLine> lines;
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
