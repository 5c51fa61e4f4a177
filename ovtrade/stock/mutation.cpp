/*
 * Checks a manual stock mutation and stores it with all that follows from it: the mutation lines,
 * the stock index, the memo entry and the storage location. post_mutation leads the way: it reads
 * the article, has check_mutation judge the request and then writes, where a plain location change
 * is a single write and the other kinds share one transaction that a failing step rolls back.
 * Lookups go through `exists`, which leaves the caller's record alone, while the writes fill the
 * global REG and DBJ buffers and therefore depend on their order. The line writer and the memo
 * header rely on their caller for the transaction and the primed record.
 */
#include "ovtrade/stock/mutation.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/ledger.h"
#include "ovlogic/periods.h"
#include "ovlogic/stock.h"
#include "ovtrade/stock/price_history.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"

namespace ovtrade::stock {

namespace {

using rt::Decimal;
using rt::data::Status;

// For lookups in the middle of other work: a failed open shows only in the return value, and the
// caller's place in the file is kept.
constexpr rt::OpenGuard::Options unseen{.report = false, .keep_position = true};

// Whether the row that `fill` keys is in `file`, read without disturbing the caller's buffer.
template <class Record>
bool exists(rt::FileManager* file, const std::function<void(Record&)>& fill, rt::Key Record::*key,
            const std::function<bool(const Record&)>& accept = {}) {
  // A table that cannot be opened or read gives the same answer as a missing row, so the checks
  // built on this refuse when in doubt.
  if (file == nullptr) return false;
  const rt::OpenGuard use(*file, unseen);
  if (!use) return false;
  // This is the file's own buffer, lent only while the guard lives; `accept` has to copy whatever
  // it wants to keep.
  auto& row = static_cast<Record&>(file->buffer());
  // Clearing first keeps values of the previous record out of key parts that `fill` does not set.
  row.clear();
  fill(row);
  if (file->try_fetch(row.*key) != Status::Ok) return false;
  return !accept || accept(row);
}

bool warehouse_exists(std::uint8_t number) {
  return number != 0 &&
         exists<MAGAZIJN>(Access::MAGAZIJN, [number](MAGAZIJN& r) { r.NUMMER = number; }, &MAGAZIJN::NummerKey);
}

// Number 0, which stock_setting gives for a setting without a number, is refused without a read.
bool account_exists(std::int32_t number) {
  return number != 0 &&
         exists<SCHEMA>(Access::SCHEMA, [number](SCHEMA& r) { r.NUMMER = number; }, &SCHEMA::NummerKey);
}

// Existing is not enough: the journal must also be of kind "M", because the entry that follows is
// a memo entry.
bool memo_journal(std::uint8_t number) {
  return number != 0 && exists<DAGBOEK>(
                            Access::DAGBOEK, [number](DAGBOEK& r) { r.NUMMER = number; }, &DAGBOEK::NummerKey,
                            [](const DAGBOEK& r) { return rt::stripped(r.SOORT.get_text()) == "M"; });
}

// The warehouse whose location a mutation of `m`'s kind sets.
std::uint8_t location_warehouse(const StockMutation& m) {
  // A transfer from warehouse 1 to 2 with a location given sets it for warehouse 2; the location
  // in warehouse 1 stays as it was.
  switch (m.kind) {
    case remove_stock: return m.from;
    case add_stock:
    case transfer_stock: return m.to;
    default: return m.warehouse;
  }
}

}  // namespace


// To be called after the DBJ record is primed and before the entry is posted. Fields not set here
// keep their primed values.
void prime_memo_header(std::int16_t year, std::uint8_t period, std::int32_t journal, rt::DateNum date,
                       std::string_view description) {
  DBJ.BOEKJAAR = year;
  DBJ.DAGBOEK = journal;
  DBJ.STUKNUMMER = 0;
  DBJ.VALUTA = GLO::ADMINVALUTA.get();
  DBJ.KOERS = Decimal(1);
  // Without a counter account the primed REKENING stays and the entry goes on; this function has
  // no way to refuse.
  if (const ovlogic::Outcome<std::int32_t> closing = ovlogic::counter_account('M', journal, 0))
    DBJ.REKENING = *closing;
  DBJ.DATUM = date;
  DBJ.PERIODE = period;
  // The description is cut to 30 characters here, against 40 on the mutation line, so a long text
  // ends earlier in the entry.
  DBJ.OMSCHRIJVING = std::string(description.substr(0, 30));
}

// Parsed once, at the first call; the reference stays valid for the rest of the program. Amounts
// are to be compared without their sign.
const Decimal& largest_line_amount() {
  static const Decimal largest = *Decimal::parse("999999999.99");
  return largest;
}

// Day and month get a leading zero: 5 March 2024 becomes 05-03-2024.
std::string shown_date(rt::DateNum date) {
  const rt::Ymd d = rt::to_ymd(date);
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", d.day, d.month, d.year);
  return text;
}

LineWrite add_mutation_line(std::string_view article, std::string_view description, const Decimal& quantity,
                            std::uint8_t warehouse, rt::DateNum date, bool book) {
  // The clear also leaves the document numbers at 0, which is what marks the line as a stock
  // mutation.
  REG.clear();
  REG.ARTIKEL = std::string(article);
  REG.OMSCHRIJVING = std::string(description.substr(0, 40));
  REG.GELEVERD = quantity;
  REG.MAGAZIJN = warehouse;
  REG.MAGAZIJNDATUM = date;
  // The line is stored before the index is booked, so with IndexRefused it already stands in the
  // table and the caller has to roll back.
  if (Access::REGEL->try_insert() != Status::Ok) return LineWrite::LineRefused;
  if (!book) return LineWrite::Ok;
  // The new line in the buffer tells the index its direction: a mutation's, signed as given.
  if (!ovlogic::book_stock_movement(article, warehouse, quantity)) return LineWrite::IndexRefused;
  return LineWrite::Ok;
}

bool set_stock_location(std::string_view article, std::uint8_t warehouse, std::string_view location_text) {
  // Stripped before the comparison, so a "*" with blanks around it still removes the location. An
  // empty text would blank an existing row as well, which is why post_mutation only calls this
  // with a text.
  const std::string location = rt::stripped(location_text);
  const bool remove = location == "*";
  rt::FileManager& file = *Access::VOORRAAD;
  const rt::OpenGuard use(file, unseen);
  if (!use) return false;
  auto& vrd = static_cast<VOORRAAD&>(file.buffer());
  vrd.clear();
  vrd.ARTIKEL = std::string(article);
  vrd.MAGAZIJN = warehouse;
  const Status found = file.try_fetch(vrd.ArtikelKey);
  if (found == Status::Ok) {
    vrd.LOCATIE = remove ? std::string() : location;
    return file.try_update() == Status::Ok;
  }
  // Only the two statuses that mean there is no such row lead on to the insert. Any other leaves
  // open whether the row exists, so nothing is written.
  if (found != Status::NoRecord && found != Status::RecordNotAvailable) return false;
  if (remove) return true;
  // Cleared and keyed again after the failed fetch, so the new row carries nothing but its key and
  // location.
  vrd.clear();
  vrd.ARTIKEL = std::string(article);
  vrd.MAGAZIJN = warehouse;
  vrd.LOCATIE = location;
  return file.try_insert() == Status::Ok;
}

std::optional<MutationArticle> mutation_article(std::string_view code) {
  std::optional<MutationArticle> out;
  // The lookup serves for its `accept` callback, which copies the figures while the buffer still
  // holds the article. The result can be ignored: without a row `out` stays empty.
  exists<ARTIKEL>(
      Access::ARTIKEL, [code](ARTIKEL& r) { r.CODE = std::string(code); }, &ARTIKEL::CodeKey,
      [&out](const ARTIKEL& r) {
        out = MutationArticle{.code = r.CODE.str(),
                              .warehouse_price = r.MAGAZIJNPRIJS.value(),
                              .price_unit = r.EENHEIDPRIJS.value(),
                              .multiply = r.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0};
        return true;
      });
  return out;
}

// The quantity is positive for every kind, so the sign comes from the kind alone: goods worth
// 25.00 give 25.00 when added and -25.00 when removed.
rt::Decimal mutation_value(const StockMutation& m, const MutationArticle& article) {
  const Decimal value = ovlogic::warehouse_value(article.warehouse_price, m.quantity, article.price_unit, article.multiply);
  return m.kind == remove_stock ? -value : value;
}

// The answer depends on the price in `article`. post_mutation passes the figures read inside its
// transaction, so a price that has become zero by then books no entry.
bool books_entry(const StockMutation& m, const MutationArticle& article) {
  return (m.kind == remove_stock || m.kind == add_stock) && !m.opening && m.correction_booking &&
         !article.warehouse_price.is_zero() && !m.quantity.is_zero();
}

std::optional<MutationRefusal> check_mutation(const StockMutation& m, const MutationArticle& article) {
  using F = MutationField;
  const auto refuse = [](std::string text, F field) { return MutationRefusal{std::move(text), field}; };
  // The kind comes first because the checks below choose their fields by it, and post_mutation
  // relies on no other kind getting through.
  if (m.kind != remove_stock && m.kind != add_stock && m.kind != transfer_stock && m.kind != change_location)
    return refuse("U bent verplicht een mutatiesoort op te geven.", F::None);
  if (m.kind != change_location) {
    // Both bounds are allowed. Zero and negative quantities are refused, so the posting can negate
    // the quantity for goods going out without turning a removal into an addition.
    static const Decimal least = *Decimal::parse("0.01"), most = *Decimal::parse("999999.99");
    if (m.quantity < least || most < m.quantity) return refuse("U bent verplicht een aantal op te geven.", F::Quantity);
    // A date of 0 is tested first, since it has no year to compare.
    if (m.date == 0 || rt::year_of(m.date) != rt::year_of(GLO::BOEKINGSDATUM.load()))
      return refuse("De opgegeven datum ligt niet in het gekozen boekjaar.", F::Date);
    // The month of the date serves as the booking period, the same period that post_mutation puts
    // in the entry's header.
    if (Ovlogic::CHECKBOEKINGSPERIODE(static_cast<std::int16_t>(rt::year_of(m.date)),
                                      static_cast<std::uint8_t>(rt::month_of(m.date))) != 0)
      return refuse("De opgegeven datum valt binnen een afgesloten periode.", F::Date);
  }
  if ((m.kind == remove_stock || m.kind == transfer_stock) && !warehouse_exists(m.from))
    return refuse("U bent verplicht een magazijn op te geven.", F::From);
  if ((m.kind == add_stock || m.kind == transfer_stock) && !warehouse_exists(m.to))
    return refuse("U bent verplicht een magazijn op te geven.", F::To);
  if (m.kind == change_location && rt::stripped(m.location).empty())
    return refuse("U bent verplicht een magazijnlocatie op te geven.", F::Location);
  // Where an entry could follow, whatever the correction-booking switch says.
  if (!m.opening && !article.warehouse_price.is_zero() && !m.quantity.is_zero() && m.kind != transfer_stock &&
      m.kind != change_location) {
    // A removal with the correction booking switched off thus still needs a valid journal and both
    // accounts, although it books no entry.
    if (!memo_journal(m.journal)) return refuse("U bent verplicht een memoriaal dagboek op te geven.", F::Journal);
    if (!account_exists(m.stock_account))
      return refuse("U bent verplicht een grootboekrekening op te geven.", F::StockAccount);
    if (!account_exists(m.correction_account))
      return refuse("U bent verplicht een grootboekrekening op te geven.", F::CorrectionAccount);
  }
  if (m.kind == remove_stock || m.kind == add_stock) {
    // The value is worked out at the current price, so a date on which another price held is
    // refused: with 2.50 now and 2.40 on the chosen day, the mutation does not pass. This also
    // goes for opening stock and for mutations that book no entry.
    if (warehouse_price_on(article.code, article.warehouse_price, m.date) != article.warehouse_price)
      return refuse("De magazijnprijs op " + shown_date(m.date) + " is niet gelijk aan de huidige magazijnprijs.",
                    F::None);
    // Compared without its sign, as a removal's value is negative; an amount of exactly
    // 999999999.99 still fits.
    if (books_entry(m, article) && largest_line_amount() < mutation_value(m, article).abs())
      return refuse("Het bedrag van de journaalpost is groter dan een journaalregel kan bevatten.", F::Quantity);
  }
  return std::nullopt;
}

ovlogic::Outcome<MutationPosted> post_mutation(const StockMutation& m) { return post_mutation(m, nullptr); }

ovlogic::Outcome<MutationPosted> post_mutation(const StockMutation& m, MutationField* field) {
  using Result = ovlogic::Outcome<MutationPosted>;
  // Reset at the start, so a missing article or a failed write reports None and not the field of
  // an earlier attempt.
  if (field != nullptr) *field = MutationField::None;
  const std::optional<MutationArticle> article = mutation_article(m.article);
  if (!article) return Result::refused("Artikel " + rt::stripped(m.article) + " bestaat niet.");
  if (const std::optional<MutationRefusal> refusal = check_mutation(m, *article)) {
    if (field != nullptr) *field = refusal->field;
    return Result::refused(refusal->text);
  }
  // A "*" counts as text here, so a request to remove the location is carried out and only a blank
  // one is passed over.
  const bool located = !rt::stripped(m.location).empty();
  if (m.kind == change_location) {
    // One write, as the list's edits are: no transaction to wait for.
    if (!set_stock_location(article->code, m.warehouse, m.location))
      return Result::refused("De magazijnlocatie kan niet worden bijgewerkt.");
    return Result::ok({});
  }

  rt::Transaction tx({Access::REGEL, Access::VOORRAAD, Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL},
                     std::chrono::seconds(1));
  // From here on each way out goes through a rollback or the commit.
  if (tx.status() != Status::Ok) return Result::refused("Initialisatie transactie frame mislukt");
  // A revaluation may have given the article a new price while this one waited for the
  // transaction: what is booked is valued at the price read inside it, and checked again.
  const std::optional<MutationArticle> now = mutation_article(m.article);
  if (!now) {
    tx.rollback();
    return Result::refused("Artikel " + rt::stripped(m.article) + " bestaat niet.");
  }
  // These are the three article figures that the value is worked out from. If they are unchanged,
  // the outcome of the first check is kept; if one differs, the whole check runs again and may
  // refuse, for instance on the price at the mutation date.
  if (now->warehouse_price != article->warehouse_price || now->price_unit != article->price_unit ||
      now->multiply != article->multiply) {
    if (const std::optional<MutationRefusal> refusal = check_mutation(m, *now)) {
      tx.rollback();
      if (field != nullptr) *field = refusal->field;
      return Result::refused(refusal->text);
    }
  }
  // Writes one line and answers with a message, empty on success. `error` follows the same
  // convention: each later step runs only while it is still empty.
  const auto line = [&](const Decimal& quantity, std::uint8_t warehouse) -> std::string {
    switch (add_mutation_line(article->code, m.description, quantity, warehouse, m.date)) {
      case LineWrite::Ok: return {};
      case LineWrite::LineRefused: return "Er kan geen op-/afboeking plaats vinden.";
      case LineWrite::IndexRefused: return "De voorraad kan niet worden bijgewerkt.";
    }
    return {};
  };
  std::string error;
  switch (m.kind) {
    case remove_stock: error = line(-m.quantity, m.from); break;
    case add_stock: error = line(m.quantity, m.to); break;
    // Only a transfer gets here, as other kinds were refused or have returned. Moving 5 from
    // warehouse 1 to 2 writes -5 for 1 and then 5 for 2, the second only when the first succeeded.
    default:
      error = line(-m.quantity, m.from);
      if (error.empty()) error = line(m.quantity, m.to);
  }
  MutationPosted posted;
  if (error.empty() && books_entry(m, *now)) {
    const Decimal value = mutation_value(m, *now);
    // Priming comes before prime_memo_header, which fills in its fields on top of the fresh
    // record.
    if (Access::DAGBOEKJOURNAAL->prime_record() != rt::Severity::Benign) {
      error = "Journaalpost kan niet worden toegevoegd.";
    } else {
      prime_memo_header(static_cast<std::int16_t>(rt::year_of(m.date)), static_cast<std::uint8_t>(rt::month_of(m.date)),
                        m.journal, m.date, m.description);
      // The two amounts cancel out: an addition worth 25.00 puts 25.00 on the stock account and
      // -25.00 on the correction account, and a removal the reverse.
      const ovlogic::Outcome<std::int32_t> entry = ovlogic::post_journal_entry(
          {{.number = Decimal(1), .account = m.stock_account, .amount = value},
           {.number = Decimal(2), .account = m.correction_account, .amount = -value}},
          {.document = "Journaalpost kan niet worden toegevoegd.", .line = "Journaalregel kan niet worden toegevoegd."});
      if (entry) posted.entry = *entry;
      else error = entry.message;
    }
  }
  // Part of the same transaction, so a location that cannot be written undoes the lines and the
  // entry too.
  if (error.empty() && located && !set_stock_location(article->code, location_warehouse(m), m.location))
    error = "De magazijnlocatie kan niet worden bijgewerkt.";
  if (!error.empty()) {
    tx.rollback();
    return Result::refused(error);
  }
  // The entry's number is handed out only after the commit has succeeded; otherwise the caller
  // gets a refusal without it.
  if (tx.commit() != Status::Ok) return Result::refused("De voorraadmutatie kan niet worden vastgelegd.");
  return Result::ok(posted);
}

std::int64_t stock_setting(std::string_view text) {
  // The limits passed are 0 and 2147483647, the largest value of the 32-bit account fields in
  // StockMutation.
  return ovlogic::setting_integer(text, 0, std::numeric_limits<std::int32_t>::max());
}

}  // namespace ovtrade::stock
