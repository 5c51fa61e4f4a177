#include "ovlogic/sales_sub_lines.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/money.h"
#include "ovlogic/numbering.h"
#include "ovlogic/prices.h"
#include "ovlogic/purchase_prices.h"
#include "ovlogic/settings.h"
#include "ovlogic/article_language.h"
#include "ovlogic/stock.h"
#include "ovlogic/table_access.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"

namespace ovlogic {

namespace {

using rt::Decimal;
using rt::data::Status;
using LineCopies = std::vector<std::unique_ptr<rt::Record>>;

const REGEL& as_line(const std::unique_ptr<rt::Record>& r) { return static_cast<const REGEL&>(*r); }

bool same_code(std::string_view a, std::string_view b) { return rt::upper(rt::rtrim(a)) == rt::upper(rt::rtrim(b)); }

// Where a kind of document keeps its lines in REGEL.
struct Place {
  char kind;
  std::int32_t document;

  rt::FieldBase& document_field(REGEL& r) const {
    switch (kind) {
      case 'F': return r.VERKOOPFACTUUR;
      case 'R': return r.REPARATIE;
      case 'I': return r.INKOOPID;
      default: return r.VERKOOPORDER;
    }
  }
  rt::DecimalField& number_field(REGEL& r) const {
    switch (kind) {
      case 'F': return r.VERKOOPPAKBONREGEL;
      case 'R': return r.REPARATIEREGEL;
      case 'I': return r.INKOOPREGEL;
      default: return r.VERKOOPORDERREGEL;
    }
  }
  const rt::Key& line_key() const {
    return kind == 'F' ? REG.FactuurKey : kind == 'R' ? REG.ReparatieKey : kind == 'I' ? REG.InkoopKey : REG.OrderKey;
  }
  Decimal number_of(const REGEL& r) const { return number_field(const_cast<REGEL&>(r)).value(); }

  // Every line of the document, in line order. An invoice's own lines are those without slip.
  LineCopies lines() const {
    LineCopies out;
    rt::View view(*Access::REGEL);
    REG.clear();
    document_field(REG).set_int(document);
    if (kind == 'F') {
      view.order(&REG.FactuurKey);
      view.range(2);
    } else {
      view.order(&line_key());
      view.range(1);
    }
    constexpr int page = 200;
    Status st = view.open();
    if (st == Status::Ok) st = view.first(page);
    while (st == Status::Ok && view.size() > 0) {
      for (int i = 0; i < view.size(); ++i) out.push_back(view.row(i).clone());
      if (view.size() < page) break;
      st = view.after(view.position(view.size() - 1), page);
    }
    view.close();
    return out;
  }

  // Puts a stored line in the buffer as the current record; false when it is gone.
  bool fetch(const REGEL& line) const {
    REG.clear();
    document_field(REG).set_int(document);
    number_field(REG) = number_of(line);
    return Access::REGEL->try_fetch(line_key()) == Status::Ok;
  }
};

// The sub-lines under main line `main`: INT(main), above main, below the next whole number.
LineCopies sub_lines(const Place& place, const Decimal& main) {
  LineCopies out;
  for (auto& r : place.lines()) {
    const Decimal n = place.number_of(as_line(r));
    if (n > main && n.truncate(0) == main.truncate(0)) out.push_back(std::move(r));
  }
  return out;
}

std::unique_ptr<rt::Record> main_line(const Place& place, const Decimal& main) {
  for (auto& r : place.lines())
    if (place.number_of(as_line(r)) == main) return std::move(r);
  return nullptr;
}

// The customer (the supplier of a purchase document) and currency of the document, read beside
// the caller's buffers.
struct Header {
  std::int32_t relation = 0;
  std::string currency;
  rt::DateNum date = 0;
  std::int64_t status = 0;
};

template <class Table>
bool header_row(rt::FileManager* file, const rt::Key& key, const std::function<void(Table&)>& fill,
                const std::function<void(const Table&)>& take) {
  if (file == nullptr) return false;
  // The range is set in the table's buffer, which holds the caller's document (its form's).
  auto& buffer = static_cast<Table&>(file->buffer());
  const std::unique_ptr<rt::Record> kept = buffer.clone();
  rt::View view(*file);
  view.order(&key);
  buffer.clear();
  fill(buffer);
  view.range(static_cast<int>(key.parts().size()));
  const bool ok = view.open() == Status::Ok && view.first(1) == Status::Ok && view.size() == 1;
  if (ok) take(static_cast<const Table&>(view.row(0)));
  view.close();
  buffer.copy_from(*kept);
  return ok;
}

Header header_of(const Place& place) {
  Header h;
  if (place.kind == 'F')
    header_row<VERKOOPFACTUUR>(
        Access::VERKOOPFACTUUR, VKF.IDkey, [&](VERKOOPFACTUUR& f) { f.ID = place.document; },
        [&](const VERKOOPFACTUUR& f) { h = {static_cast<std::int32_t>(f.RELATIE.value()), f.VALUTA.str(), f.DATUM}; });
  else if (place.kind == 'I')
    header_row<INKOOPORDER>(
        Access::INKOOPORDER, IKO.IDkey, [&](INKOOPORDER& o) { o.ID = place.document; },
        [&](const INKOOPORDER& o) {
          h = {static_cast<std::int32_t>(o.RELATIE.value()), o.VALUTA.str(), o.DATUM, o.STATUS.value()};
        });
  else if (place.kind == 'R')
    header_row<REPARATIE>(
        Access::REPARATIE, REP.NummerKey, [&](REPARATIE& r) { r.NUMMER = place.document; },
        [&](const REPARATIE& r) { h = {static_cast<std::int32_t>(r.RELATIE.value()), r.VALUTA.str(), 0}; });
  else
    header_row<VERKOOPORDER>(
        Access::VERKOOPORDER, VKO.NummerKey, [&](VERKOOPORDER& o) { o.NUMMER = place.document; },
        [&](const VERKOOPORDER& o) { h = {static_cast<std::int32_t>(o.RELATIE.value()), o.VALUTA.str(), o.DATUM}; });
  if (h.date == 0) h.date = rt::today();
  return h;
}

// The claims of sales and purchase order lines follow what is stored.
// False when an index row could not be written: the caller's transaction is doomed then.
bool refresh_claims(const Place& place, const std::set<std::pair<std::string, std::uint8_t>>& pairs) {
  if (place.kind != 'O' && place.kind != 'I') return true;
  for (const auto& [article, warehouse] : pairs)
    if (!article.empty() && warehouse != 0 && !refresh_stock_claims(article, warehouse)) return false;
  return true;
}

// A new sub-line of the main line in the buffer: the main line's document, warehouse and dates.
void start_sub_line(const Place& place, const REGEL& main, const Decimal& number, std::string_view article) {
  REG.clear();
  REG.VERKOOPORDER = main.VERKOOPORDER.value();
  REG.VERKOOPFACTUUR = main.VERKOOPFACTUUR.value();
  REG.REPARATIE = main.REPARATIE.value();
  REG.INKOOPID = main.INKOOPID.value();
  place.number_field(REG) = number;
  REG.ARTIKEL = article;
  REG.MAGAZIJN = main.MAGAZIJN.value();
  REG.LEVERDATUM = static_cast<std::int32_t>(main.LEVERDATUM);
  REG.VERBERGEN = main.VERBERGEN.value();
  ART.clear();
  ART.CODE = article;
  if (Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok) {
    REG.OMSCHRIJVING = ART.OMSCHRIJVING.str();
    REG.EENHEID = ART.EENHEID.str();
    REG.EENHEIDPRIJS = ART.EENHEIDPRIJS.value();
    REG.EENHEIDPRIJSVERMENIGVULDIGING = ART.EENHEIDPRIJSVERMENIGVULDIGING.value();
    // A stock article goes out of the main line's warehouse, or the default one where the main
    // article keeps no stock; the others from none.
    if (ART.VOORRAAD.value() == 0)
      REG.MAGAZIJN = 0;
    else if (REG.MAGAZIJN.value() == 0)
      REG.MAGAZIJN = GLO::MAGAZIJN.load();
  }
}

void set_quantities(const SubLineCall& call, const Decimal& per) {
  REG.BESTELD = call.ordered * per;
  REG.GELEVERD = call.delivered * per;
  REG.BACKORDER = call.back_order * per;
}

// Priced for the document's customer on the bases of every sales line: the larger of ordered
// and delivered for the price, what is still to deliver (or more, when more goes out) for the
// amount.
void price_sales_sub_line(const Header& header, std::string_view article) {
  const Decimal open = REG.BESTELD.value() - REG.REEDSGELEVERD.value();
  const Decimal price_basis = REG.GELEVERD.value() > REG.BESTELD.value() ? REG.GELEVERD.value() : REG.BESTELD.value();
  const Decimal amount_basis = REG.GELEVERD.value().abs() > open.abs() ? REG.GELEVERD.value() : open;
  const SalesPrice price = customer_price(header.relation, article, header.currency, price_basis, header.date);
  REG.PRIJS = price.price;
  REG.KORTING = price.discount;
  REG.STAFFEL = price.level;
  const Outcome<CurrencyRate> rate = currency_rate(header.currency);
  REG.BEDRAG = line_amount(REG, amount_basis, rate ? rate->rounding : cent());
}

// Priced at the supplier as any purchase line: the break of the ordered quantity and its price
// (a request has neither), the amount on what is still to come in, or on what came in when that
// is more. A new line takes the article's texts in the supplier's language and the supplier's
// own order description and unit where his row names them.
void price_purchase_sub_line(const Header& header, std::string_view article, bool fresh) {
  if (fresh) {
    Ovlogic::GETARTIKELTAAL(article, header.relation);
    REG.OMSCHRIJVING = ART.OMSCHRIJVING.str();
  }
  const bool request = header.status == 0;
  const int level = request ? 0 : purchase_break(header.relation, article, header.currency, REG.BESTELD.value());
  const PurchasePrice price = supplier_price(header.relation, article, header.currency, level, rt::today());
  if (fresh && !PRI.ARTIKEL.is_blank()) {
    if (!PRI.BESTELOMSCHRIJVING.is_blank()) REG.OMSCHRIJVING = PRI.BESTELOMSCHRIJVING.str();
    if (!PRI.BESTELEENHEID.is_blank()) REG.EENHEID = PRI.BESTELEENHEID.str();
  }
  REG.STAFFEL = level;
  REG.PRIJS = request ? Decimal(0) : price.price;
  REG.KORTING = request ? Decimal(0) : price.discount;
  if (REG.EENHEIDPRIJS.value().is_zero()) REG.EENHEIDPRIJS = Decimal(1);
  const Decimal ordered = REG.BESTELD.value(), earlier = REG.REEDSGELEVERD.value(), received = REG.GELEVERD.value();
  const Decimal quantity = received.abs() > ordered.abs() - earlier.abs() ? received : ordered - earlier;
  const Outcome<CurrencyRate> rate = currency_rate(header.currency);
  REG.BEDRAG = line_amount(REG, quantity, rate ? rate->rounding : cent());
}

// A purchase document gets a follow-up line only where the administration asks for it.
bool purchase_follow_up_wanted() {
  const std::string value = Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "InkooporderVolgartikel", "0");
  return rt::rtrim(value) == "1";
}

}  // namespace

bool update_follow_up_line(const SubLineCall& call) {
  if (Access::REGEL == nullptr || Access::ARTIKEL == nullptr) return false;
  const rt::OpenGuard use({Access::REGEL, Access::ARTIKEL}, use_silent);
  if (!use) return false;
  const Place place{call.kind, call.document};
  const Decimal old_main = call.opened_line.is_zero() ? call.line : call.opened_line;
  std::set<std::pair<std::string, std::uint8_t>> touched;

  // The follow-up line is the last sub-line of the article.
  std::unique_ptr<rt::Record> present;
  for (auto& r : sub_lines(place, old_main))
    if (same_code(as_line(r).ARTIKEL.str(), call.article)) present = std::move(r);
  if (present) touched.insert({as_line(present).ARTIKEL.str(), static_cast<std::uint8_t>(as_line(present).MAGAZIJN.value())});

  if (call.request == sub_line_delete || rt::rtrim(call.article).empty()) {
    bool ok = true;
    if (present && place.fetch(as_line(present))) ok = Access::REGEL->try_delete_record() == Status::Ok;
    return ok && refresh_claims(place, touched);
  }
  // A line placed while the setting was on is kept in step after it was switched off.
  if (place.kind == 'I' && !present && !purchase_follow_up_wanted()) return true;
  const std::unique_ptr<rt::Record> main = main_line(place, call.line);
  if (!main) return false;
  const REGEL& m = as_line(main);
  const Header header = header_of(place);
  const Decimal per(call.per_unit == 0 ? 1 : call.per_unit);

  Decimal number;
  if (present && old_main == call.line) {
    number = place.number_of(as_line(present));
  } else {
    Decimal highest = call.line;
    for (const auto& r : sub_lines(place, call.line))
      if (!present || place.number_of(as_line(r)) != place.number_of(as_line(present)))
        highest = std::max(highest, place.number_of(as_line(r)));
    const Outcome<Decimal> next = next_line_number(highest, true);
    if (!next) return false;
    number = *next;
  }
  const bool update = present && place.fetch(as_line(present));
  if (update) {
    place.number_field(REG) = number;
  } else {
    start_sub_line(place, m, number, call.article);
  }
  set_quantities(call, per);
  if (place.kind == 'I')
    price_purchase_sub_line(header, call.article, !update);
  else
    price_sales_sub_line(header, call.article);
  REG.BTWCODE = vat_code(header.relation, call.article);
  const bool ok = (update ? Access::REGEL->try_update() : Access::REGEL->try_insert()) == Status::Ok;
  touched.insert({REG.ARTIKEL.str(), static_cast<std::uint8_t>(REG.MAGAZIJN.value())});
  return ok && refresh_claims(place, touched);
}

bool update_component_lines(const SubLineCall& call) {
  if (Access::REGEL == nullptr || Access::ARTIKEL == nullptr || Access::SAMENSTELLING == nullptr) return false;
  const rt::OpenGuard use({Access::REGEL, Access::ARTIKEL, Access::SAMENSTELLING}, use_silent);
  if (!use) return false;
  const Place place{call.kind, call.document};
  const Decimal old_main = call.opened_line.is_zero() ? call.line : call.opened_line;
  std::set<std::pair<std::string, std::uint8_t>> touched;

  // The composition, in its order.
  std::vector<std::pair<std::string, Decimal>> rows;
  if (!rt::rtrim(call.article).empty()) {
    rt::View view(*Access::SAMENSTELLING);
    view.order(&SAM.ProductKey);
    SAM.clear();
    SAM.PRODUCT = call.article;
    view.range(1);
    if (view.open() == Status::Ok && view.first(255) == Status::Ok)
      for (int i = 0; i < view.size(); ++i) {
        const auto& s = static_cast<const SAMENSTELLING&>(view.row(i));
        rows.emplace_back(s.ARTIKEL.str(), s.AANTAL.value());
      }
    view.close();
  }
  const auto is_component = [&](std::string_view article) {
    for (const auto& [code, quantity] : rows)
      if (same_code(code, article)) return true;
    return false;
  };

  // The main line as saved; without it nothing is changed.
  const std::unique_ptr<rt::Record> main =
      call.request == sub_line_delete ? nullptr : main_line(place, call.line);
  if (call.request != sub_line_delete && !main) return false;

  // Every sub-line goes; the other sub-lines (a follow-up line) come back after the components.
  LineCopies kept;
  for (auto& r : sub_lines(place, old_main)) {
    const REGEL& l = as_line(r);
    touched.insert({l.ARTIKEL.str(), static_cast<std::uint8_t>(l.MAGAZIJN.value())});
    if (!place.fetch(l) || Access::REGEL->try_delete_record() != Status::Ok) return false;
    if (call.request != sub_line_delete && !is_component(l.ARTIKEL.str())) kept.push_back(std::move(r));
  }
  if (call.request == sub_line_delete) return refresh_claims(place, touched);
  Decimal number = call.line;
  for (const auto& [component, quantity] : rows) {
    const Outcome<Decimal> next = next_line_number(number, true);
    if (!next) return false;
    number = *next;
    start_sub_line(place, as_line(main), number, component);
    set_quantities(call, quantity);
    if (Access::REGEL->try_insert() != Status::Ok) return false;
    touched.insert({REG.ARTIKEL.str(), static_cast<std::uint8_t>(REG.MAGAZIJN.value())});
  }
  for (const auto& r : kept) {
    const Outcome<Decimal> next = next_line_number(number, true);
    if (!next) return false;
    number = *next;
    REG.copy_from(*r);
    place.number_field(REG) = number;
    if (Access::REGEL->try_insert() != Status::Ok) return false;
  }
  return refresh_claims(place, touched);
}

}  // namespace ovlogic

namespace Ovlogic {

namespace {

char kind_of(std::string_view kind) {
  const std::string k = rt::upper(rt::rtrim(kind));
  return k.empty() ? 'O' : k[0];
}

}  // namespace

void UPDATEVERKOOPVOLGREGEL(std::string_view kind, std::int32_t document, std::int16_t line,
                            std::string_view follow_up_article, std::int32_t per_unit, const rt::Decimal& ordered,
                            const rt::Decimal& delivered, const rt::Decimal& back_order, std::uint8_t request,
                            std::int16_t opened_line) {
  ovlogic::update_follow_up_line({.kind = kind_of(kind),
                                  .document = document,
                                  .line = rt::Decimal(line),
                                  .opened_line = rt::Decimal(opened_line),
                                  .article = std::string(follow_up_article),
                                  .per_unit = per_unit,
                                  .ordered = ordered,
                                  .delivered = delivered,
                                  .back_order = back_order,
                                  .request = request});
}

void UPDATEVERKOOPPRODUCTREGEL(std::string_view kind, std::int32_t document, std::int16_t line,
                               std::string_view article, const rt::Decimal& ordered, const rt::Decimal& delivered,
                               const rt::Decimal& back_order, std::uint8_t request, std::int16_t opened_line) {
  ovlogic::update_component_lines({.kind = kind_of(kind),
                                   .document = document,
                                   .line = rt::Decimal(line),
                                   .opened_line = rt::Decimal(opened_line),
                                   .article = std::string(article),
                                   .ordered = ordered,
                                   .delivered = delivered,
                                   .back_order = back_order,
                                   .request = request});
}

void UPDATEINKOOPVOLGREGEL(std::int32_t document, std::int16_t line, std::string_view follow_up_article,
                           std::int32_t per_unit, const rt::Decimal& ordered, const rt::Decimal& delivered,
                           const rt::Decimal& back_order, std::uint8_t request) {
  ovlogic::update_follow_up_line({.kind = 'I',
                                  .document = document,
                                  .line = rt::Decimal(line),
                                  .article = std::string(follow_up_article),
                                  .per_unit = per_unit,
                                  .ordered = ordered,
                                  .delivered = delivered,
                                  .back_order = back_order,
                                  .request = request});
}

}  // namespace Ovlogic
