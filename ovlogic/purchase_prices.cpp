/*
 * Works out what a supplier charges for an article: supplier_price loads the row into PRI through
 * read_row, picks a break, fills in a missing discount and lets a lower promotion win.
 * SupplierRows finds the same rows by moving a view forward through the article key, and turns to
 * read_row when asked for an article it has already passed. The functions in Ovlogic wrap these
 * results in the bytes and small numbers their callers expect. PRI is shared state: a load
 * overwrites it, and a load that finds no row leaves it blank.
 */
#include "ovlogic/purchase_prices.h"

#include <algorithm>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/code_walk.h"
#include "ovlogic/money.h"
#include "ovlogic/price_reading.h"
#include "ovlogic/prices.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"

namespace ovlogic {

// Eleven digits and a sign pack into 6 bytes, five digits and a sign into 3, which makes the 9 of
// purchase_price_size. The order is fixed, as unpack_purchase_price reads by position.
std::string pack_purchase_price(const PurchasePrice& price) {
  std::string out;
  out.reserve(purchase_price_size);
  put_packed_decimal(out, price.price, 11, 2);
  put_packed_decimal(out, price.discount, 5, 2);
  return out;
}

// The discount starts at byte 6, right after the packed price. The size test matters because
// substr throws when it starts beyond the end, so a record of 4 bytes gets an empty view for its
// discount instead.
PurchasePrice unpack_purchase_price(std::string_view bytes) {
  return {get_packed_decimal(bytes, 11, 2),
          get_packed_decimal(bytes.size() > 6 ? bytes.substr(6) : std::string_view(), 5, 2)};
}

namespace {

// Reads the supplier's row into PRI's buffer (cleared when there is none).
bool read_row(rt::FileManager& file, std::int32_t supplier, std::string_view article, std::string_view currency) {
  // Cleared before the checks, so that supplier 0 or a blank article does not leave the previous
  // row behind.
  PRI.clear();
  if (supplier == 0 || rt::rtrim(article).empty()) return false;
  PRI.RELATIE = supplier;
  PRI.ARTIKEL = rt::rtrim(article);
  PRI.VALUTA = currency_or_base(currency);
  if (file.try_fetch(PRI.RelatieKey) == rt::data::Status::Ok) return true;
  // The key fields were filled for the fetch; without this second clear a caller would see a
  // supplier and article that have no row.
  PRI.clear();
  return false;
}

// The discount a row without breaks and without a discount of its own takes: the supplier's
// agreement on the article's group, else the supplier's own discount.
rt::Decimal standard_discount(std::int32_t supplier, std::string_view article) {
  std::int16_t group = 0;
  {
    // The inner block ends this PriceTables before purchase_agreement_discount makes one of its
    // own. An article that is not found keeps group 0, which skips the agreements and leads to the
    // supplier's own discount.
    PriceTables tables(PriceTables::For::Purchase);
    if (!tables) return rt::Decimal(0);
    const ARTIKEL* row = tables.article(rt::rtrim(article));
    group = row != nullptr ? static_cast<std::int16_t>(row->GROEP.value()) : 0;
  }
  return purchase_agreement_discount(supplier, group);
}

}  // namespace

// An agreement that exists decides the matter even at 0 percent; the relation's discount is read
// only when there is no agreement or no group.
rt::Decimal purchase_agreement_discount(std::int32_t supplier, std::int16_t group) {
  if (supplier == 0) return rt::Decimal(0);
  PriceTables tables(PriceTables::For::Purchase);
  if (!tables) return rt::Decimal(0);
  if (group != 0)
    if (const PRIJSAFSPRAAK* agreement = tables.agreement(supplier, "", "", group)) return agreement->KORTING.value();
  if (const RELATIE* relation = tables.relation(supplier)) return relation->KORTING.value();
  return rt::Decimal(0);
}

// The members are built in this order and destroyed in reverse: the guard opens the table before
// the view and the walk use it, and closes it after they are gone. Keep the order when adding
// members.
struct SupplierRows::Walk {
  explicit Walk(const std::vector<const rt::FieldBase*>& fields)
      : file(purchase_price_file()),
        use(file, rt::OpenGuard::Options{.report = false, .keep_position = false}),
        view(file),
        rows(view, file.buffer(), "ARTIKEL") {
    auto& pri = static_cast<PRIJSINKOOP&>(file.buffer());
    view.order(&pri.ArtikelKey);
    if (fields.empty()) return;
    // The key fields are read whatever the caller asks for, because load compares the supplier and
    // currency of each row and the walk goes by article.
    std::vector<const rt::FieldBase*> wanted{&pri.RELATIE, &pri.ARTIKEL, &pri.VALUTA};
    // The caller names PRI's fields; the view reads through the thread's manager's buffer.
    for (const rt::FieldBase* f : fields)
      if (const rt::FieldBase* same = pri.find(f->name())) wanted.push_back(same);
    view.fields(wanted);
  }

  rt::FileManager& file;
  rt::OpenGuard use;
  rt::View view;
  CodeWalk rows;
  std::string last;  // the article asked last
};

SupplierRows::SupplierRows(const std::vector<const rt::FieldBase*>& fields)
    : walk_(std::make_unique<Walk>(fields)) {}
SupplierRows::~SupplierRows() = default;

bool SupplierRows::load(std::int32_t supplier, std::string_view article_text, std::string_view currency_text) {
  Walk& w = *walk_;
  const std::string article(rt::rtrim(article_text));
  if (!w.use || supplier == 0 || article.empty()) {
    PRI.clear();
    return false;
  }
  // The walk only goes forward. After "B20", a question for "C01" moves it on, while "A10" or
  // "b20" is fetched separately. That fetch leaves `last` alone, so it keeps marking how far the
  // walk has come.
  if (!w.last.empty() && rt::collate_nocase(article, w.last) <= 0) return read_row(w.file, supplier, article, currency_text);
  w.last = article;
  const std::string currency = currency_or_base(currency_text);
  bool found = false;
  PRI.clear();
  const bool read = w.rows.to(article, [&](int i) {
    const auto& row = static_cast<const PRIJSINKOOP&>(w.view.row(i));
    // The article's rows cover several suppliers and currencies; the first match is kept and later
    // ones are ignored.
    if (found || row.RELATIE.value() != supplier || rt::collate_nocase(row.VALUTA.str(), currency) != 0) return;
    PRI.copy_from(row);
    found = true;
  });
  // A match does not count when the walk reports a failed read, so a true answer means both
  // succeeded.
  if (read && found) return true;
  PRI.clear();
  return false;
}

PurchasePrice supplier_price(std::int32_t supplier, std::string_view article, std::string_view currency, int level,
                             rt::DateNum today) {
  rt::FileManager& file = purchase_price_file();
  PurchasePrice out;
  {
    // The guard does not restore the buffer, since the row must stay in PRI for the code below and
    // for the caller.
    const rt::OpenGuard use(file, rt::OpenGuard::Options{.report = false, .keep_position = false});
    if (!use) {
      PRI.clear();
      return out;
    }
    if (!read_row(file, supplier, article, currency)) return out;
  }
  const Breaks breaks = breaks_of(PRI);
  // Level 0 is raised to 1, the base break, before it is fitted to the breaks the row has.
  const int at = breaks.fit(std::max(level, 1));
  out.price = breaks.price_at(at);
  out.discount = breaks.discount_at(at);
  // In schemes "P" and "K" a discount of 0 stands as it is; only the other rows fall back on the
  // agreement.
  if (breaks.scheme != 'P' && breaks.scheme != 'K' && out.discount.is_zero())
    out.discount = standard_discount(supplier, article);
  const rt::Decimal& promotion = PRI.ACTIEPRIJS.value();
  // The promotion is compared with the net price. At 100 less 10% the net is 90, so a promotion of
  // 95 is ignored and one of 85 becomes the price with discount 0. With a price of 0 no positive
  // promotion can be lower.
  if (!promotion.is_zero() && promotion_in_force(PRI.ACTIEDATUMIN, PRI.ACTIEDATUMUIT, today) &&
      promotion < out.price * (rt::Decimal(100) - out.discount) / rt::Decimal(100)) {
    out.price = promotion;
    out.discount = rt::Decimal(0);
  }
  return out;
}

int purchase_break(std::int32_t supplier, std::string_view article, std::string_view currency,
                   const rt::Decimal& quantity) {
  rt::FileManager& file = purchase_price_file();
  const rt::OpenGuard use(file, use_silent);
  if (!use || !read_row(file, supplier, article, currency)) return 0;
  return breaks_of(PRI).level_for(quantity);
}

// For example, price 120 less 10% at rate 1.5 with ratio 12 gives 108 × 1.5 / 12 = 13.50.
rt::Decimal cost_per_stock_unit(const rt::Decimal& price, const rt::Decimal& discount, const rt::Decimal& rate,
                                std::int64_t ratio) {
  // The one exact division and rounding of a line amount: price × (1 − discount/100) × rate,
  // divided over the ratio as a line's quantity is over its price unit.
  return line_amount({.price = price,
                      .discount = discount,
                      .quantity = rate,
                      .price_unit = static_cast<std::int32_t>(ratio == 0 ? 1 : ratio),
                      .multiply = false},
                     cent());
}

}  // namespace ovlogic

namespace Ovlogic {

std::string GETINKOOPPRIJS(std::int32_t supplier, std::string_view article, std::string_view currency,
                           std::uint8_t level) {
  // The day is fixed here; supplier_price takes it as a parameter, so other callers can ask for
  // another date.
  return ovlogic::pack_purchase_price(ovlogic::supplier_price(supplier, article, currency, level, rt::today()));
}

std::uint8_t GETINKOOPSTAFFEL(std::int32_t supplier, std::string_view article, std::string_view currency,
                              const rt::Decimal& quantity) {
  return static_cast<std::uint8_t>(
      ovlogic::purchase_break(supplier, article, currency, quantity));
}

}  // namespace Ovlogic
