/*
 * Works out which articles to order and how many, and delivers the result as a printed list or a
 * sheet and, if asked, as one purchase order. The options window or a direct call ends in
 * run_order_advice(), which walks the articles in code order; for the article in ART's buffer
 * AdviceRun::take() gathers stock and supplier terms and advise() does the arithmetic. Print and
 * sheet share that path and differ in how they drive it. AdviceOrder collects the rows as they are
 * put out and stores them only after the run. The record buffers (ART, REL, PRI, REG, IKO) are
 * shared state, so what must outlast the next lookup is copied out of them first.
 */
#include "ovtrade/purchasing/order_advice.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/trade/groep.h"
#include "ovlogic/discounts.h"
#include "ovlogic/documents.h"
#include "ovlogic/ledger.h"
#include "ovlogic/money.h"
#include "ovlogic/party.h"
#include "ovlogic/purchase_prices.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/stock.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::purchasing {

using rt::Decimal;

// `technical` counts only for an article kept in stock, while sold and ordered goods count either
// way. With technical 10, sold 4 and on order 6 the result is 12 when kept in stock and 2 when
// not. It can go below zero, and advise() then adds that shortage to the level to be reached:
// economic -4 with minimum 10 and no maximum gives an advice of 14.
Decimal economic_stock(const Decimal& technical, const Decimal& sold, const Decimal& on_order, bool kept_in_stock) {
  return (kept_in_stock ? technical : Decimal(0)) - sold + on_order;
}

// Fills up to the maximum, or to the minimum where no maximum is set, and then fits the quantity
// to the terms in a fixed order: least quantity, packing, ratio. With minimum 10, economic stock
// 3, packing 5 and no other terms, the advice is 7 and the quantity 10; with a maximum of 20 they
// are 17 and 15. `advice` stays the bare shortage, `quantity` is what goes on an order.
Advice advise(const AdviceTerms& t) {
  Advice a;
  // An article without a minimum is never advised, also when its economic stock is negative:
  // 0 is "not set", not a level to keep.
  if (t.minimum <= 0 || Decimal(t.minimum) <= t.economic) {
    // Stock equal to the minimum is enough: minimum 10 with 10 in economic stock gives zero. A
    // zero quantity is how take() sees that nothing is to be ordered.
    a.advice = a.quantity = Decimal(0);
    return a;
  }
  a.advice = Decimal(t.maximum != 0 ? t.maximum : t.minimum) - t.economic;
  Decimal q = a.advice;
  // The least quantity comes before the rounding, so that the packs and order units below are
  // worked out from the raised figure.
  if (t.least > 0 && q < Decimal(t.least)) q = Decimal(t.least);
  if (t.packing > 0) {
    const Decimal unit(t.packing);
    const Decimal units = q / unit;
    // A part pack rounds up without a maximum, so that the minimum is reached, and down with one,
    // so that the packing does not push the stock past it. Rounding down can leave nothing:
    // minimum 10, maximum 12, stock 9 and packing 5 give an advice of 3 but zero packs, and take()
    // then drops the article.
    if (units.truncate(0) != units) q = (units.truncate(0) + Decimal(t.maximum != 0 ? 0 : 1)) * unit;
  }
  // Whatever the ratio made of the quantity, the mark compares stock units with the maximum.
  Decimal in_stock_units = q;
  if (t.ratio > 0) {
    const Decimal units = q / Decimal(t.ratio);
    const Decimal whole = units.truncate(0);
    // From here the quantity is in the supplier's order units, `ratio` stock units each. It rounds
    // the same way as the packs: 30 stock units at ratio 12 are 2.5 order units, which become 3
    // (36 in stock units) without a maximum and 2 (24) with one.
    q = t.maximum != 0 || whole == units ? whole : whole + Decimal(1);
    in_stock_units = q * Decimal(t.ratio);
  }
  a.quantity = q;
  // The shortage is measured from the maximum and rounding under a maximum only goes down, so it
  // is the least quantity that can set this mark. With maximum 20, economic stock 3 and a least
  // quantity of 25 the stock would come to 28, which is over.
  a.exceeds = t.maximum != 0 && in_stock_units + t.economic > Decimal(t.maximum);
  return a;
}

namespace order_advice_detail {

namespace ui = rt::ui;
using rt::data::Status;
using Op = rt::data::Condition::Op;

// One advised article as the report, the sheet and the purchase order take it.
struct AdviceRow {
  std::string code, description;
  // `economic` and `advice` are in stock units, but `quantity` is in order units where the
  // supplier has a ratio, so the two cannot be compared or added without it.
  Decimal economic, advice, quantity;
  std::int64_t minimum = 0, maximum = 0;
  bool exceeds = false;
  std::int64_t lead_days = 0;
  // The order_ texts come from the supplier's price row and stay empty without one;
  // AdviceOrder::store() then falls back on the article's own description and unit.
  std::string supplier_name, order_code, order_description, order_unit;
};

// What one run keeps between articles: the supplier whose relation record is loaded (read
// again only when the supplier changes) and its currency.
class AdviceRun {
public:
  // The tables open first because tables_ is declared before the stock and price members, and it
  // closes after them for the same reason. Keep that order when adding members.
  AdviceRun()
      : tables_({Access::RELATIE, Access::PRIJSINKOOP}, rt::OpenGuard::Options{.report = false}),
        currency_(rt::rtrimmed(GLO::ADMINVALUTA.get())) {}

  // The advice of the article in ART's buffer; none when nothing is to be ordered.
  std::optional<AdviceRow> take() {
    // An article without a minimum is never advised: it costs no stock call.
    if (ART.MINIMUMVOORRAAD.value() <= 0) return std::nullopt;
    const std::string code = rt::rtrimmed(ART.CODE.str());
    // An article for which the walk has no figures counts as having zero stock, sales and orders,
    // so it is advised up to its level instead of being skipped.
    const ovlogic::StockFigures stock = stock_(code).value_or(ovlogic::StockFigures{});
    // These are the article's own terms. The least quantity and the ratio can only come from the
    // supplier's price row further on, and the packing there goes before the article's.
    AdviceTerms terms{.economic = economic_stock(stock.technical, stock.sold, stock.on_order, ART.VOORRAAD.value() != 0),
                      .minimum = ART.MINIMUMVOORRAAD.value(),
                      .maximum = ART.MAXIMUMVOORRAAD.value(),
                      .packing = ART.EENHEIDVERPAKKING.value()};
    // Articles at or above their minimum cost the stock call alone.
    if (Decimal(terms.minimum) <= terms.economic) return std::nullopt;
    AdviceRow row;
    const std::int32_t supplier = ART.LEVERANCIER.value();
    if (supplier != 0) {
      // This has to come before price_row(), which looks the article up in the currency that
      // load_supplier() leaves in currency_.
      load_supplier(supplier);
      row.lead_days = lead_days_;
      if (price_row(supplier, code)) {
        terms.least = PRI.BESTELAANTAL.value();
        // Zero in the price row means "not set": the article's packing stays, and likewise the
        // supplier's general lead time below. A supplier with 14 days and a price row with 3 gives
        // 3, and with 0 gives 14.
        if (PRI.BESTELVERPAKKING.value() != 0) terms.packing = PRI.BESTELVERPAKKING.value();
        terms.ratio = PRI.BESTELVERHOUDING.value();
        if (PRI.LEVERTIJD.value() != 0) row.lead_days = PRI.LEVERTIJD.value();
        row.order_code = rt::rtrimmed(PRI.BESTELCODE.str());
        row.order_description = rt::rtrimmed(PRI.BESTELOMSCHRIJVING.str());
        row.order_unit = rt::rtrimmed(PRI.BESTELEENHEID.str());
      }
    } else {
      // Without a supplier nothing of the previous article's may linger in the buffers. Resetting
      // loaded_ makes the next article with a supplier set the currency, lead time and name again,
      // also when it is the same supplier as before.
      PRI.clear();
      REL.clear();
      loaded_ = 0;
      supplier_name_.clear();
    }
    const Advice a = advise(terms);
    // Tested after advise(), since rounding down under a maximum can bring a real shortage to
    // zero. Neither print nor sheet nor order then gets a row for the article.
    if (a.quantity.is_zero()) return std::nullopt;
    row.code = code;
    row.description = rt::rtrimmed(ART.OMSCHRIJVING.str());
    row.economic = terms.economic;
    row.advice = a.advice;
    row.quantity = a.quantity;
    row.minimum = terms.minimum;
    row.maximum = terms.maximum;
    row.exceeds = a.exceeds;
    row.supplier_name = supplier != 0 ? supplier_name_ : std::string();
    return row;
  }

private:
  // The supplier's currency, lead time and name, each supplier read once in the run: the
  // articles come in code order, not by supplier.
  void load_supplier(std::int32_t supplier) {
    // Never called with 0, the value loaded_ has when no supplier is loaded.
    if (supplier == loaded_) return;
    loaded_ = supplier;
    auto known = suppliers_.find(supplier);
    if (known == suppliers_.end()) {
      REL.clear();
      REL.NUMMER = supplier;
      // A supplier that cannot be read is kept as a blank record: administration currency, no lead
      // time, no name. That result goes into the map as well, so the read is not tried again in
      // this run.
      if (!tables_ || Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) REL.clear();
      const std::string currency = rt::rtrimmed(REL.VALUTA.str());
      known = suppliers_
                  .emplace(supplier, SupplierTerms{.currency = currency.empty() ? rt::rtrimmed(GLO::ADMINVALUTA.get()) : currency,
                                                   .lead_days = REL.LEVERTIJD.value(),
                                                   .name = rt::rtrimmed(REL.NAAM.str())})
                  .first;
    }
    // On a hit in the map REL is not filled again, so its buffer may hold another supplier. Use
    // these copies, not REL, after this call.
    currency_ = known->second.currency;
    lead_days_ = known->second.lead_days;
    supplier_name_ = known->second.name;
  }

  // The supplier's row of the article in the supplier's currency, left in PRI's buffer
  // (blank when there is none).
  bool price_row(std::int32_t supplier, const std::string& article) { return price_rows_.load(supplier, article, currency_); }

  // The supplier's and the price rows are read while the run lasts: opened once.
  rt::OpenGuard tables_;
  // The articles come in code order: their stock and their suppliers' rows are read along with
  // them, not asked apart.
  ovlogic::StockWalk stock_ = ovlogic::stock_walk();
  // These are the fields of PRI that take() reads after a successful price_row(). Keep the two in
  // step when another one is needed there.
  ovlogic::SupplierRows price_rows_{{&PRI.BESTELAANTAL, &PRI.BESTELVERPAKKING, &PRI.BESTELVERHOUDING, &PRI.LEVERTIJD,
                                      &PRI.BESTELCODE, &PRI.BESTELOMSCHRIJVING, &PRI.BESTELEENHEID}};
  struct SupplierTerms {
    std::string currency;
    std::int64_t lead_days = 0;
    std::string name;
  };
  // Lives as long as the run, so a change to a supplier made meanwhile is not seen by the articles
  // that follow.
  std::map<std::int32_t, SupplierTerms> suppliers_;
  std::int32_t loaded_ = 0;
  std::string currency_;
  std::int64_t lead_days_ = 0;
  std::string supplier_name_;
};

// ---- The purchase order ------------------------------------------------------------------

struct PendingLine {
  // Description and unit are the supplier's wording and may be empty; the article's own are filled
  // in by store().
  std::string article, description, unit;
  Decimal quantity;
};

// The order of the run: its lines gathered while the advice runs, written with the header in
// one transaction at its end, so that a failure leaves no order without lines or with some.
class AdviceOrder {
public:
  explicit AdviceOrder(std::int32_t supplier) : supplier_(supplier) {}

  // Takes the supplier's description, not row.description, so that store() can tell a wording of
  // the supplier's from the article's own.
  void add(const AdviceRow& row) {
    lines_.push_back(PendingLine{row.code, row.order_description, row.order_unit, row.quantity});
  }

  // Writes the order and tells its number; nothing without lines.
  void write() {
    // A run that advised nothing makes no order and gives no message.
    if (lines_.empty()) return;
    const std::string error = store();
    if (!error.empty()) {
      ovlogic::tell({.title = "Fout", .text = error, .icon = rt::MessageIcon::Stop});
      return;
    }
    ovlogic::tell({.title = "Inkooporder aangemaakt",
                   .text = "U vindt de zojuist aangemaakte inkooporder terug onder nummer " + std::to_string(number_) +
                           "-00",
                   .icon = rt::MessageIcon::Information});
  }

  std::int64_t number() const { return number_; }

private:
  // Returns an empty text when the order is stored and else the message for the user. It works in
  // three steps: the header from the supplier's record, the lines priced into copies, then header
  // and lines written together.
  std::string store() {
    static const std::string refused = "Er kan geen inkooporder worden aangemaakt.";
    const rt::OpenGuard rel(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = true});
    REL.clear();
    REL.NUMMER = supplier_;
    if (!rel || Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) return refused;
    const std::string own = rt::rtrimmed(REL.VALUTA.str());
    // The same fallback as in AdviceRun::load_supplier(), so the order is priced in the currency
    // in which the advice looked up its price rows.
    const std::string currency = own.empty() ? rt::rtrimmed(GLO::ADMINVALUTA.get()) : own;
    IKO.clear();
    IKO.RELATIE = supplier_;
    IKO.VALUTA = currency;
    take_supplier_terms();
    IKO.STATUS = status_to_place;
    IKO.DATUM = GLO::BOEKINGSDATUM.load();
    const Decimal step = currency_step();
    const std::int64_t warehouse = admin_number("StandaardMagazijn");

    // The lines are priced before the transaction, which then only writes.
    std::vector<std::unique_ptr<rt::Record>> lines;
    {
      const rt::OpenGuard art(*Access::ARTIKEL, rt::OpenGuard::Options{.report = false, .keep_position = true});
      for (const PendingLine& p : lines_) {
        ART.clear();
        ART.CODE = p.article;
        // An article that cannot be read does not stop the order: its line goes on with a blank
        // article record, and what the supplier's row supplied is kept.
        if (!art || Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok) ART.clear();
        REG.clear();
        REG.ARTIKEL = p.article;
        // The article's extended description goes along only with the article's own description;
        // next to the supplier's wording it would describe the goods twice.
        const bool own_description = p.description.empty();
        REG.OMSCHRIJVING = own_description ? rt::rtrimmed(ART.OMSCHRIJVING.str()) : p.description;
        if (own_description && ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0) {
          REG.OMSCHRIJVINGUITGEBREIDFACTUUR = 1;
          REG.OMSCHRIJVINGUITGEBREID = std::string(ART.OMSCHRIJVINGUITGEBREID.get_text());
        }
        REG.EENHEID = p.unit.empty() ? rt::rtrimmed(ART.EENHEID.str()) : p.unit;
        // A price unit of zero means the price is per single unit, so it is stored as 1.
        REG.EENHEIDPRIJS = ART.EENHEIDPRIJS.value().is_zero() ? Decimal(1) : ART.EENHEIDPRIJS.value();
        REG.EENHEIDPRIJSVERMENIGVULDIGING = ART.EENHEIDPRIJSVERMENIGVULDIGING.value();
        REG.BESTELD = p.quantity;
        // Only an article kept in stock gets a warehouse on its line.
        if (ART.VOORRAAD.value() != 0) REG.MAGAZIJN = warehouse;
        // The scale is found from the ordered quantity and must be set before the price, because
        // the price lookup on the next lines takes it as input.
        REG.STAFFEL = Ovlogic::GETINKOOPSTAFFEL(supplier_, p.article, currency, p.quantity);
        const ovlogic::PurchasePrice price = ovlogic::unpack_purchase_price(
            Ovlogic::GETINKOOPPRIJS(supplier_, p.article, currency, static_cast<std::uint8_t>(REG.STAFFEL.value())));
        REG.PRIJS = price.price;
        REG.KORTING = price.discount;
        // The amount is worked out from REG itself, so price unit, price and discount have to be
        // in the buffer by now.
        REG.BEDRAG = ovlogic::line_amount(REG, REG.BESTELD.value(), step);
        REG.BTWCODE = Ovlogic::GETBTWCODE(supplier_, p.article);
        lines.push_back(REG.clone());
      }
    }

    const rt::OpenGuard orders(*Access::INKOOPORDER, rt::OpenGuard::Options{.report = false});
    const rt::OpenGuard regels(*Access::REGEL, rt::OpenGuard::Options{.report = false});
    if (!orders || !regels) return refused;
    rt::Transaction tx({Access::INKOOPORDER, Access::REGEL}, std::chrono::seconds(1));
    if (tx.status() != Status::Ok) return refused;
    // The header goes first, since each line needs the ID it receives.
    if (!insert_new_purchase_order()) return refused;
    const std::int64_t id = IKO.ID.value();
    int number = 1;
    for (const std::unique_ptr<rt::Record>& line : lines) {
      REG.copy_from(*line);
      // Set after copy_from(), which fills the buffer from the clone, made before the order had an
      // ID. The line numbers run from 1 in the order in which the rows were added, which is
      // article code order.
      REG.INKOOPID = id;
      REG.INKOOPREGEL = Decimal(number);
      // Leaving here skips the commit, so the header and the lines already inserted do not stay
      // behind, as the message tells the user.
      if (Access::REGEL->try_insert() != Status::Ok)
        return "Orderregel " + std::to_string(number) + " kon niet worden toegevoegd; er is geen inkooporder aangemaakt.";
      ++number;
    }
    if (tx.commit() != Status::Ok) return refused;
    // Taken only after the commit: number() stays 0 for an order that was not stored.
    number_ = IKO.NUMMER.value();
    return {};
  }

  std::int32_t supplier_;
  std::vector<PendingLine> lines_;
  std::int64_t number_ = 0;
};

// ---- Selection, report and sheet ----------------------------------------------------------

struct Selection {
  std::int32_t supplier = 0;
  std::int16_t group = 0;
  bool make_order = false;
};

// Shared by print and sheet, so both select the same articles; 0 for supplier or group means no
// limit. The code order is more than a matter of layout: AdviceRun reads stock and price rows
// along with the articles and counts on it.
void arrange(rt::View& view, const Selection& s) {
  view.order(&ART.CodeKey);
  if (s.supplier != 0) view.filter(0, "LEVERANCIER", Op::Eq, std::int64_t{s.supplier});
  if (s.group != 0) view.filter(0, "GROEP", Op::Eq, std::int64_t{s.group});
}

std::string number_text(std::int64_t n) { return rt::format("@n_8b", Decimal(static_cast<long long>(n))); }
// Zero stands for an unknown lead time and prints as nothing; 14 prints as "14 dgn".
std::string lead_text(std::int64_t days) { return days == 0 ? std::string() : std::to_string(days) + " dgn"; }

// The supplier's order and shipping costs, each a text where the supplier has them.
struct CostTexts {
  std::string order, shipping;
};

// Both texts are empty for supplier 0 or one that cannot be read, and callers leave out empty
// texts. The amounts carry the sign of the supplier's currency, or of the administration's where
// the supplier has none; if the currency cannot be read the sign is empty. The lookups overwrite
// the buffers of REL and VAL.
CostTexts cost_texts(std::int32_t supplier) {
  CostTexts out;
  if (supplier == 0) return out;
  const rt::OpenGuard rel(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = true});
  REL.clear();
  REL.NUMMER = supplier;
  if (!rel || Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) return out;
  std::string sign;
  {
    const rt::OpenGuard val(*Access::VALUTA, rt::OpenGuard::Options{.report = false, .keep_position = true});
    const std::string code = rt::rtrimmed(REL.VALUTA.str());
    VAL.clear();
    VAL.CODE = code.empty() ? rt::rtrimmed(GLO::ADMINVALUTA.get()) : code;
    if (val && Access::VALUTA->try_fetch(VAL.CodeKey) == Status::Ok) sign = rt::rtrimmed(VAL.MUNT.str());
  }
  if (!REL.ORDERKOSTEN.value().is_zero())
    out.order = Ovlogic::GETVERZENDORDERKOSTENTEKST("O", REL.ORDERKOSTEN.value(), REL.ORDERKOSTENVERVALLEN.value(), sign);
  if (!REL.VERZENDKOSTEN.value().is_zero())
    out.shipping =
        Ovlogic::GETVERZENDORDERKOSTENTEKST("V", REL.VERZENDKOSTEN.value(), REL.VERZENDKOSTENVERVALLEN.value(), sign);
  return out;
}

// Empty for 0 and for a number that does not exist, so the window and the header can show it
// without a test of their own. REL's buffer is overwritten in either case.
std::string relation_name(std::int32_t number) {
  const rt::OpenGuard rel(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = true});
  REL.clear();
  REL.NUMMER = number;
  if (number == 0 || !rel || Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) return {};
  return rt::rtrimmed(REL.NAAM.str());
}

std::string group_name(std::int16_t number) {
  const rt::OpenGuard grp(*Access::GROEP, rt::OpenGuard::Options{.report = false, .keep_position = true});
  GRP.clear();
  GRP.NUMMER = number;
  if (number == 0 || !grp || Access::GROEP->try_fetch(GRP.NummerKey) != Status::Ok) return {};
  return rt::rtrimmed(GRP.NAAM.str());
}

// What the printed report shares between its view's filter and its rows: the view decides
// which articles print by their advice, and each printed row takes the advice its filter
// computed (the view reads a page ahead of the rows it hands out).
struct Printed {
  AdviceRun run;
  // Keyed by article code and emptied as rows print, so it holds just the articles that passed the
  // filter and have not been printed yet.
  std::map<std::string, AdviceRow> passed;
  // The row being printed: on_row fills it and the columns read it.
  AdviceRow row;
  // Set only when the run has to make an order.
  std::optional<AdviceOrder> order;
};

ovlogic::TableReport printed_report(const Selection& s, const std::shared_ptr<Printed>& p) {
  using rt::report::mm;
  using ui::bind;
  ovlogic::TableReport t;
  t.procedure = "ReportBesteladvies";
  t.access = Access::ARTIKEL;
  t.relate = Relate::ARTIKEL;
  t.plural = "besteladvies";
  t.title = "Besteladvies";
  t.order = &ART.CodeKey;
  t.when_empty = ovlogic::WhenEmpty::Notice;
  t.arrange = [s](rt::View& view) { arrange(view, s); };
  t.filter = [p] {
    // The filter does the full calculation, as only its outcome tells whether the article prints.
    // Keeping the row spares on_row a second round of stock and price lookups.
    std::optional<AdviceRow> row = p->run.take();
    if (!row) return false;
    p->passed[row->code] = std::move(*row);
    return true;
  };
  t.on_row = [p] {
    const std::string code = rt::rtrimmed(ART.CODE.str());
    if (const auto it = p->passed.find(code); it != p->passed.end()) {
      p->row = std::move(it->second);
      p->passed.erase(it);
    } else {
      // Reached when no kept row exists for the article; the advice is then worked out again from
      // ART's buffer.
      p->row = p->run.take().value_or(AdviceRow{});
    }
    // Added here and not in the filter: the filter runs ahead of the printing, so after a cancel
    // it may have passed articles that were never printed.
    if (p->order) p->order->add(p->row);
  };
  if (s.supplier != 0)
    t.header_lines.push_back([n = s.supplier] {
      return "Leverancier: " + std::to_string(n) + "  " + relation_name(n);
    });
  if (s.group != 0)
    t.header_lines.push_back([g = s.group] {
      return "Artikelgroep: " + rt::format("@n04", Decimal(static_cast<long long>(g))) + "  " + group_name(g);
    });
  // The shipping costs move up into the order costs' line where the supplier has none.
  const CostTexts costs = cost_texts(s.supplier);
  // The list is a temporary, so each lambda captures its text by value; the header is printed
  // after this function has returned.
  for (const std::string& text : {costs.order, costs.shipping})
    if (!text.empty()) t.header_lines.push_back([text] { return text; });
  // Each column reads p->row at the time of printing. The bindings share ownership of p and so may
  // outlive this function.
  const auto text_of = [p](auto get) { return bind([p, get] { return get(p->row); }, nullptr); };
  const ui::Align right = ui::Align::Right;
  t.columns = {
      {.title = "Artikel", .value = text_of([](const AdviceRow& r) { return r.code; }), .width = mm(26)},
      {.title = "Omschrijving", .value = text_of([](const AdviceRow& r) { return r.description; }), .width = mm(50)},
      {.title = "Economische voorraad",
       .value = text_of([](const AdviceRow& r) { return Ovlogic::DECIMAALNAARSTRING(r.economic); }),
       .width = mm(30),
       .align = right},
      {.title = "Minimum", .value = text_of([](const AdviceRow& r) { return number_text(r.minimum); }), .width = mm(16),
       .align = right},
      {.title = "Maximum", .value = text_of([](const AdviceRow& r) { return number_text(r.maximum); }), .width = mm(16),
       .align = right},
      {.title = "Advies", .value = text_of([](const AdviceRow& r) { return Ovlogic::DECIMAALNAARSTRING(r.advice); }),
       .width = mm(14), .align = right},
      {.title = "Bestellen",
       .value = text_of([](const AdviceRow& r) { return Ovlogic::DECIMAALNAARSTRING(r.quantity); }),
       .width = mm(16), .align = right},
      {.title = "", .value = text_of([](const AdviceRow& r) { return std::string(r.exceeds ? "!" : ""); }),
       .width = mm(4)},
      {.title = "Levertijd", .value = text_of([](const AdviceRow& r) { return lead_text(r.lead_days); }),
       .width = mm(18), .align = right},
  };
  t.shape = [](rt::report::Report& page) { page.font.size = 8; };
  return t;
}

// The sheet: a row per advised article from row 2, then the supplier's costs two rows apart.
class AdviceSheet final : public ui::ProcessManager {
public:
  // `order` is not owned and is null when no order is to be made; it must outlive the run.
  AdviceSheet(ui::Window& w, rt::View& view, AdviceOrder* order, std::int32_t ole)
      : ProcessManager(w, "ReportBesteladvies", view, *Access::ARTIKEL), order_(order), ole_(ole) {}

  std::string caption_prefix() override { return "Exporteren "; }

  ui::Next take_record() override {
    const std::optional<AdviceRow> row = run_.take();
    // An article without advice is passed over and the run goes on with the next one.
    if (!row) return ui::Next::Default;
    write(*row);
    if (order_ != nullptr) order_->add(*row);
    // Tested after the row is written and added, so the sheet and the order end with the same
    // article.
    if (ovlogic::sheet_too_long(ole_)) return ui::Next::Close;
    return ui::Next::Default;
  }

  // Also after a cancel: the costs under what was written, and the sheet opens.
  void finish(std::int32_t supplier) {
    // No row means the sheet was never set up, so there is nothing to finish or open.
    if (row_ == 0) return;
    const CostTexts costs = cost_texts(supplier);
    for (const std::string& text : {costs.order, costs.shipping}) {
      if (text.empty()) continue;
      // row_ is the last row in use: with the last article in row 10 the order costs come in row
      // 12 and the shipping costs in row 14. If there is only one of the two it takes row 12.
      row_ += 2;
      Ovlogic::EXCELCEL(ole_, row_, 2, text);
    }
    Ovlogic::EXCELWERKBLAD(ole_, 255, row_);
  }

private:
  void write(const AdviceRow& r) {
    using namespace Ovlogic;
    // The sheet and its columns are set up at the first advised article. row_ then becomes 1, the
    // heading's row, and the increment below puts that article in row 2.
    if (row_ == 0) {
      EXCELWERKBLAD(ole_, 1, 1);
      EXCELKOLOM(ole_, 1, "Artikel", 14, "@");
      EXCELKOLOM(ole_, 2, "Omschrijving", 40);
      EXCELKOLOM(ole_, 3, "Econ.voorraad", 14);
      EXCELKOLOM(ole_, 4, "Min.voorraad", 14);
      EXCELKOLOM(ole_, 5, "Max.voorraad", 14);
      EXCELKOLOM(ole_, 6, "Advies", 14);
      EXCELKOLOM(ole_, 7, "Te bestellen", 14);
      EXCELKOLOM(ole_, 8, "Leverancier", 30);
      EXCELKOLOM(ole_, 9, "Bestelcode", 14, "@");
      EXCELKOLOM(ole_, 10, "Levertijd", 8);
      row_ = 1;
    }
    ++row_;
    // The code is text in a text column: quotes around it would stand in the cell.
    EXCELCEL(ole_, row_, 1, r.code);
    EXCELCEL(ole_, row_, 2, r.description, "A");
    EXCELCEL(ole_, row_, 3, DECIMAALNAARSTRING(r.economic));
    EXCELCEL(ole_, row_, 4, DECIMAALNAARSTRING(Decimal(static_cast<long long>(r.minimum))));
    EXCELCEL(ole_, row_, 5, DECIMAALNAARSTRING(Decimal(static_cast<long long>(r.maximum))));
    EXCELCEL(ole_, row_, 6, DECIMAALNAARSTRING(r.advice));
    EXCELCEL(ole_, row_, 7, DECIMAALNAARSTRING(r.quantity));
    EXCELCEL(ole_, row_, 8, r.supplier_name, "A");
    EXCELCEL(ole_, row_, 9, r.order_code);
    // An unknown lead time leaves the cell empty instead of showing 0.
    if (r.lead_days != 0) EXCELCEL(ole_, row_, 10, std::to_string(r.lead_days));
  }

  AdviceRun run_;
  AdviceOrder* order_;
  std::int32_t ole_;
  std::int32_t row_ = 0;
};

void to_sheet(const Selection& s, AdviceOrder* order) {
  ovlogic::run_window({Relate::ARTIKEL}, Ovtrade::settings(), [&](const ui::Call&) {
    ui::WindowSpec spec = ui::progress_window_spec("besteladvies", "Afdrukken annuleren");
    spec.controls.push_back(ui::ControlSpec(ui::ControlKind::Group, "?Werkblad").hidden());
    ui::Window w(std::move(spec));
    // The hidden control carries the sheet, and its id is the handle that the sheet calls take.
    // The sheet therefore has to be finished while this window still exists.
    const auto ole = static_cast<std::int32_t>(w.id_of("?Werkblad"));
    rt::View view(*Access::ARTIKEL);
    arrange(view, s);
    AdviceSheet sheet(w, view, order, ole);
    sheet.set_progress_key(ART.CodeKey);
    sheet.set_timer(ui::ProcessManager::default_timer);
    sheet.set_status("");
    const ui::Response response = sheet.run();
    // Runs whatever the response was, before the response is passed on.
    sheet.finish(s.supplier);
    return ui::completed_or_cancelled(response);
  });
}

// ---- The options window ------------------------------------------------------------------

struct Options {
  // Each one_ flag says whether its number counts; apply_filters() sets the number back to 0,
  // meaning all, when the flag is off.
  std::uint8_t one_supplier = 0, make_order = 0, one_group = 0;
  std::int32_t supplier = 0;
  std::int16_t group = 0;
  std::string supplier_name, group_name;
};

// The order check box belongs to this group because an order needs a single supplier.
constexpr std::string_view supplier_controls[] = {"?LOC:Relatie:Prompt", "?LOC:Relatie", "?LookupRelatie",
                                                  "?LOC:Inkooporder"};
constexpr std::string_view group_controls[] = {"?LOC:Groep:Prompt", "?LOC:Groep", "?LookupGroep"};

// Brings fields and controls in line after each change. The numbers are cleared before the names
// are looked up, so a switched-off filter also loses its name, and display() comes last to show
// the result.
void apply_filters(ui::Window& w, Options& o) {
  if (o.one_supplier == 0) {
    o.supplier = 0;
    o.make_order = 0;
  }
  if (o.one_group == 0) o.group = 0;
  for (std::string_view n : supplier_controls) w.enable(w.id_of(n), o.one_supplier != 0);
  for (std::string_view n : group_controls) w.enable(w.id_of(n), o.one_group != 0);
  o.supplier_name = relation_name(o.supplier);
  o.group_name = group_name(o.group);
  w.display();
}

// Does not treat 0 as "none"; accepted() tests for that first.
bool supplier_exists(std::int32_t number) {
  const rt::OpenGuard rel(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = true});
  REL.clear();
  REL.NUMMER = number;
  return rel && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok;
}

bool group_exists(std::int16_t number) {
  const rt::OpenGuard grp(*Access::GROEP, rt::OpenGuard::Options{.report = false, .keep_position = true});
  GRP.clear();
  GRP.NUMMER = number;
  return grp && Access::GROEP->try_fetch(GRP.NummerKey) == Status::Ok;
}

// REL passes the number both ways: it goes in as the starting point and comes back as the choice.
// On a cancel the result is false and the option keeps its number.
bool pick_supplier(Options& o) {
  REL.clear();
  REL.NUMMER = o.supplier;
  if (ovlogic::call_window([] { SelectRelatie("L"); }, ui::Request::Select) != ui::Response::Completed) return false;
  o.supplier = REL.NUMMER.value();
  return true;
}

// Works as pick_supplier() does, with GRP as the buffer.
bool pick_group(Options& o) {
  GRP.clear();
  GRP.NUMMER = o.group;
  if (ovlogic::call_window([] { BrowseGroep("A"); }, ui::Request::Select) != ui::Response::Completed) return false;
  o.group = GRP.NUMMER.value();
  return true;
}

void accepted(ui::Window& w, Options& o, std::string_view control) {
  // The order of the tests matters: an empty entry is fine, a known number needs no window, and
  // only an unknown one opens the list. If the user picks nothing the typed number stays and the
  // focus returns to the entry. A choice from the list replaces the number and goes on to the
  // common refresh at the end.
  if (control == "?LOC:Relatie" && o.supplier != 0 && !supplier_exists(o.supplier) && !pick_supplier(o)) {
    apply_filters(w, o);
    w.select(w.id_of("?LOC:Relatie"));
    return;
  }
  if (control == "?LOC:Groep" && o.group != 0 && !group_exists(o.group) && !pick_group(o)) {
    apply_filters(w, o);
    w.select(w.id_of("?LOC:Groep"));
    return;
  }
  if (control == "?LookupRelatie") (void)pick_supplier(o);
  if (control == "?LookupGroep") (void)pick_group(o);
  apply_filters(w, o);
}

}  // namespace order_advice_detail

rt::ui::PrintOptionsDecl order_advice_options() {
  using namespace order_advice_detail;
  using ui::bind;
  // The controls are bound to this object's fields and the callbacks hold it by shared pointer, so
  // it lives on after this function returns.
  auto o = std::make_shared<Options>();
  ui::PrintOptionsDecl d;
  d.procedure = "PresetBesteladvies";
  d.caption = "Besteladvies";
  d.keep_position = true;
  d.options_before = {
      ui::row({ui::image("?Info", "Icons\\information.ico"),
               ui::group("", {ui::string("?Uitleg1", "Met deze optie kunt u een besteladvies aanmaken per leverancier en/of"),
                              ui::string("?Uitleg2", "productgroep. Dit advies kan direct in een inkooporder worden omgezet,"),
                              ui::string("?Uitleg3", "waarna u nog handmatig mutaties kunt aanbrengen."),
                              ui::string("?Uitleg4", "Het besteladvies is gebaseerd op de economische voorraad en houdt"),
                              ui::string("?Uitleg5", "rekening met minimum- en maximumvoorraden.")})}),
      ui::check("?LOC:FilterRelatie", "Genereer het besteladvies voor slechts één leverancier", bind(o->one_supplier)),
      ui::check("?LOC:Inkooporder", "Inkooporder aanmaken", bind(o->make_order)),
      ui::row({ui::prompt("Leverancier:", "?LOC:Relatie:Prompt"),
               ui::entry("?LOC:Relatie", bind(o->supplier), "@n06b").width(40).tip("Geef hier een geldige leverancier op"),
               ui::button("?LookupRelatie", "").icon("Icons\\magnifier.ico").tip("Selecteer een leverancier").width(14),
               ui::string("?REL:Naam", bind(o->supplier_name), "@s40").width(160)}),
      ui::check("?LOC:FilterGroep", "Genereer het besteladvies voor slechts één artikelgroep", bind(o->one_group)),
      ui::row({ui::prompt("Artikelgroep:", "?LOC:Groep:Prompt"),
               ui::entry("?LOC:Groep", bind(o->group), "@n04b").width(40).tip("Geef hier een geldige artikelgroep op"),
               ui::button("?LookupGroep", "").icon("Icons\\magnifier.ico").tip("Selecteer een artikelgroep").width(14),
               ui::string("?GRP:Naam", bind(o->group_name), "@s30").width(160)}),
  };
  d.output_prompt = "Uitvoer:";
  d.before_show = [o](ui::Window& w) {
    // The picture is set before apply_filters(), whose display() then shows the number in it.
    w.set_picture(w.id_of("?LOC:Relatie"), Ovlogic::SETRELATIENUMMERSTRING());
    apply_filters(w, *o);
  };
  d.on_accepted = [o](ui::Window& w, std::string_view control, std::string_view) { accepted(w, *o, control); };
  d.before_report = [o](ui::Window& w, std::string_view) {
    // The order is one supplier's: without one the user is taken to the entry.
    if (o->make_order != 0 && o->supplier == 0) {
      w.select(w.id_of("?LOC:Relatie"));
      return false;
    }
    return true;
  };
  d.report = [o](std::string_view output) {
    ReportBesteladvies(o->supplier, o->group, o->make_order, output);
  };
  return d;
}

void run_order_advice(std::int32_t supplier, std::int16_t group, bool make_order, std::string_view output) {
  using namespace order_advice_detail;
  // An order is made only for one supplier. The test is repeated here because a direct call does
  // not pass through the options window.
  const Selection s{.supplier = supplier, .group = group, .make_order = make_order && supplier != 0};
  if (output == rt::ui::output_sheet) {
    std::optional<AdviceOrder> order;
    if (s.make_order) order.emplace(s.supplier);
    to_sheet(s, order ? &*order : nullptr);
    // write() may show a message window, so the response of the run is saved before it and put
    // back after it; the caller then sees how the report ended and not how the message was closed.
    const rt::ui::Response response = ovlogic::last_response();
    // Not dependent on the response: the order gets the rows put out so far.
    if (order) order->write();
    ovlogic::set_response(response);
    return;
  }
  // Shared with the report's callbacks, and still needed here after the run to write the order
  // they filled.
  auto p = std::make_shared<Printed>();
  if (s.make_order) p->order.emplace(s.supplier);
  (void)ovlogic::run_report(printed_report(s, p), rt::ui::output_printer, Ovtrade::settings());
  const rt::ui::Response response = ovlogic::last_response();
  if (p->order) p->order->write();
  ovlogic::set_response(response);
}

}  // namespace ovtrade::purchasing

void PresetBesteladvies() {
  ovlogic::run_print_options(ovtrade::purchasing::order_advice_options(), Ovtrade::settings());
}

// 0 for supplier or group means all, and any value of make_order but 0 asks for an order, which is
// made only when a supplier is given too.
void ReportBesteladvies(std::int32_t supplier, std::int16_t group, std::uint8_t make_order, std::string_view output) {
  ovtrade::purchasing::run_order_advice(supplier, group, make_order != 0, output);
}
