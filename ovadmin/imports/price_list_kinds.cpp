// Sales and purchase price lists: a row per article (by the own code or the supplier's order
// code) merged into the stored price or replacing it, with its breaks, and for purchase prices
// the new warehouse price proposed to the article.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ovadmin/imports/import_kind.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/purchase_prices.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"

namespace ovadmin::imports {

namespace {

using rt::data::Status;
using R = Rule;

// Builds the refusal for an invalid option from the Dutch word for it and the control to return
// to. It gives an optional, so a pre_check can return the result directly.
struct Words {
  std::optional<ImportKind::Refusal> operator()(const char* word, const char* control) const {
    return ImportKind::Refusal{std::string("U heeft een ongeldige ") + word + " opgegeven.", control};
  }
};

// Shared lookup behind the option checks below. `fill` puts the key values into the file's own
// buffer after it is cleared, and `holds` inspects that same buffer, so it is called only once the
// fetch has succeeded. The key and both functions must belong to `file`, and the buffer's earlier
// contents are lost.
bool of_kind(rt::FileManager& file, const rt::Key& key, const std::function<void()>& fill,
             const std::function<bool()> holds) {
  const rt::OpenGuard use(file, {.report = false, .keep_position = true});
  file.buffer().clear();
  fill();
  return use && file.try_fetch(key) == Status::Ok && holds();
}

bool supplier_ok(std::int32_t n) {
  return n != 0 && of_kind(*Access::RELATIE, REL.NummerKey, [n] { REL.NUMMER = n; }, [] { return REL.SOORT.str() == "C"; });
}
// The currency must have a row in VALUTA, the administration's own included, and an empty code is
// refused. The rate is not examined here; the purchase prices deal with a zero rate in store.
bool currency_ok(const std::string& c) {
  return !c.empty() && of_kind(*Access::VALUTA, VAL.CodeKey, [&c] { VAL.CODE = c; }, [] { return true; });
}
// Group 0 means no group filter and needs no lookup. Another number must be a group of kind "A".
bool group_ok(std::int16_t g) {
  return g == 0 || of_kind(*Access::GROEP, GRP.NummerKey, [g] { GRP.NUMMER = g; }, [] { return GRP.SOORT.str() == "A"; });
}

// The breaks of a stored row by the line's mode, as a merge takes them: "P" the quantities and
// prices, "K" the quantities and discounts, anything else none.
template <class Row>
void merge_breaks(Row& stored, const Row& line) {
  // Breaks are not merged value by value: the line's set takes the place of the stored one. A
  // stored row with mode "P", quantity 10 and price 9.50 that meets a line without a mode ends
  // with mode "G" and zeros, although its main price may stay.
  const std::string mode = rt::upper(rt::rtrimmed(line.STAFFELS.str()));
  const bool prices = mode == "P", discounts = mode == "K";
  // The mode is written in its normal form, so "p" is stored as "P" and an unknown letter as "G".
  stored.STAFFELS = prices ? "P" : discounts ? "K" : "G";
  stored.STAFFEL2 = prices || discounts ? line.STAFFEL2.value() : 0;
  stored.STAFFEL3 = prices || discounts ? line.STAFFEL3.value() : 0;
  stored.STAFFEL4 = prices || discounts ? line.STAFFEL4.value() : 0;
  stored.PRIJS2 = prices ? line.PRIJS2.value() : rt::Decimal(0);
  stored.PRIJS3 = prices ? line.PRIJS3.value() : rt::Decimal(0);
  stored.PRIJS4 = prices ? line.PRIJS4.value() : rt::Decimal(0);
  stored.KORTING2 = discounts ? line.KORTING2.value() : rt::Decimal(0);
  stored.KORTING3 = discounts ? line.KORTING3.value() : rt::Decimal(0);
  stored.KORTING4 = discounts ? line.KORTING4.value() : rt::Decimal(0);
}

// The breaks after a replace: a mode's other breaks 0; without a mode none but the quantities
// (`keep_quantities`, purchase prices) or none at all.
template <class Row>
void replaced_breaks(Row& row, bool keep_quantities) {
  // Works on a row that already holds the line, so it just blanks what does not fit the mode. In
  // mode "P" with PRIJS2 9.50 and KORTING2 5, the price stays and the discount becomes 0.
  const std::string mode = rt::upper(rt::rtrimmed(row.STAFFELS.str()));
  if (mode == "P") {
    row.KORTING2 = row.KORTING3 = row.KORTING4 = rt::Decimal(0);
  } else if (mode == "K") {
    row.PRIJS2 = row.PRIJS3 = row.PRIJS4 = rt::Decimal(0);
  } else {
    row.PRIJS2 = row.PRIJS3 = row.PRIJS4 = rt::Decimal(0);
    row.KORTING2 = row.KORTING3 = row.KORTING4 = rt::Decimal(0);
    // The sales prices pass false and lose the quantities as well; the purchase prices pass true
    // and keep them even in mode "G".
    if (!keep_quantities) row.STAFFEL2 = row.STAFFEL3 = row.STAFFEL4 = 0;
  }
  row.STAFFELS = mode == "P" || mode == "K" ? mode : std::string("G");
}

// The article of the line, by the group filter and the price-unit check; why it is not, else
// empty.
std::optional<Stored> article_refusal(const std::string& code, const ImportOptions& o, const rt::Decimal& price_unit) {
  // Leaves the fetched article in ART. A missing article or one of another group is passed over,
  // while a differing price unit is a refusal.
  ART.clear();
  ART.CODE = code;
  if (Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok) return Stored::passed("Artikel " + code + " bestaat niet.");
  if (o.group != 0 && ART.GROEP.value() != o.group) return Stored::passed("Artikel " + code + " staat in een andere groep.");
  // The units must be equal, because a price per 100 cannot replace a price per 1. The line's unit
  // is 0 when the file gives none, which matches just an article whose unit is 0 too.
  if (o.check_price_unit != 0 && ART.EENHEIDPRIJS.value() != price_unit)
    return Stored::refused("De prijseenheid van artikel " + code + " komt niet overeen. De prijs kan niet worden bijgewerkt.");
  return std::nullopt;
}

// Holds what a line gives besides the fields of its price row, together with the count of proposed
// warehouse prices. `unit_buffer` has to stay declared before `values`, which refers into it.
struct PriceSlots {
  std::unique_ptr<rt::Record> unit_buffer = ART.make();
  ARTIKEL& values = static_cast<ARTIKEL&>(*unit_buffer);  // EENHEIDPRIJS: the line's price unit; MAGAZIJNPRIJS its warehouse price
  // Used by the sales prices alone, whose target writes to a string instead of a record field. It
  // is a shared_ptr because the target holds on to it as well.
  std::shared_ptr<std::string> order_code = std::make_shared<std::string>();
  // Counted by the purchase prices, to decide on the reminder at the end.
  std::size_t proposed = 0;
};

}  // namespace

std::unique_ptr<ImportKind> sales_price_kind() {
  auto k = std::make_unique<ImportKind>();
  k->code = "PRV";
  k->word = "verkoopprijzen";
  k->options = "prijzen";
  // A line has its own PRIJSVERKOOP record, since store needs PRV for the stored row. The closures
  // hold this pointer, so the field addresses handed to the targets through `l` stay valid.
  auto line_buffer = std::shared_ptr<rt::Record>(PRV.make());
  auto& l = static_cast<PRIJSVERKOOP&>(*line_buffer);
  auto s = std::make_shared<PriceSlots>();
  k->targets = {
      {"Artikelcode", &l.ARTIKEL, R::Upper},       {"Bestelcode", nullptr, R::Text, s->order_code, 14},
      {"Prijs", &l.PRIJS, R::Decimal},             {"Korting", &l.KORTING, R::Decimal},
      {"Staffels", &l.STAFFELS, R::Upper},         {"Aantal staffel 2", &l.STAFFEL2, R::Whole},
      {"Prijs staffel 2", &l.PRIJS2, R::Decimal},  {"Korting staffel 2", &l.KORTING2, R::Decimal},
      {"Aantal staffel 3", &l.STAFFEL3, R::Whole}, {"Prijs staffel 3", &l.PRIJS3, R::Decimal},
      {"Korting staffel 3", &l.KORTING3, R::Decimal}, {"Aantal staffel 4", &l.STAFFEL4, R::Whole},
      {"Prijs staffel 4", &l.PRIJS4, R::Decimal},  {"Korting staffel 4", &l.KORTING4, R::Decimal},
      {"Adviesprijs", &l.ADVIESPRIJS, R::Decimal}, {"Actieprijs", &l.ACTIEPRIJS, R::Decimal},
      {"Startdatum", &l.ACTIEDATUMIN, R::Date},    {"Einddatum", &l.ACTIEDATUMUIT, R::Date},
      {"Prijseenheid", &s->values.EENHEIDPRIJS, R::Decimal},
  };
  k->tables = {Access::PRIJSVERKOOP, Access::PRIJSINKOOP, Access::ARTIKEL};
  k->pre_check = [](const ImportOptions& o) -> std::optional<ImportKind::Refusal> {
    const Words refuse;
    if (!currency_ok(rt::rtrimmed(o.currency))) return refuse("valuta", "?LOC:Valuta");
    // The supplier matters only when articles are looked up by order code, so it goes unchecked
    // otherwise.
    if (o.supplier_code != 0 && !supplier_ok(o.supplier)) return refuse("leverancier", "?LOC:Leverancier");
    if (!group_ok(o.group)) return refuse("groep", "?LOC:Groep");
    return std::nullopt;
  };
  // The order code is a plain string outside the record and needs its own clearing; left over, it
  // would lead the next line to the previous article.
  k->clear = [line_buffer, s] {
    line_buffer->clear();
    s->values.clear();
    s->order_code->clear();
  };
  k->store = [line_buffer, s](const ImportOptions& o) {
    const auto& line = static_cast<const PRIJSVERKOOP&>(*line_buffer);
    std::string code = rt::rtrimmed(line.ARTIKEL.str());
    // With order codes the article comes from the supplier's purchase row, and the "Artikelcode"
    // column is not used. The read may land on a following row, so supplier and code are compared
    // before the row is accepted. PRI serves the lookup alone and is not written.
    if (o.supplier_code != 0) {
      PRI.clear();
      PRI.RELATIE = o.supplier;
      PRI.BESTELCODE = *s->order_code;
      Access::PRIJSINKOOP->set_from(PRI.BestelCodeKey);
      if (s->order_code->empty() || Access::PRIJSINKOOP->try_next() != Status::Ok || PRI.RELATIE.value() != o.supplier ||
          rt::rtrimmed(PRI.BESTELCODE.str()) != *s->order_code)
        return Stored::passed("De leverancier heeft geen artikel met bestelcode " + *s->order_code + ".");
      code = rt::rtrimmed(PRI.ARTIKEL.str());
    }
    if (std::optional<Stored> why = article_refusal(code, o, s->values.EENHEIDPRIJS.value())) return *why;
    const std::string currency = rt::rtrimmed(o.currency);
    PRV.clear();
    PRV.ARTIKEL = code;
    PRV.VALUTA = currency;
    const bool there = Access::PRIJSVERKOOP->try_fetch(PRV.ArtikelKey) == Status::Ok;
    // A row that does not exist yet is treated as a replacement: the line is copied whole, and
    // columns the file lacks become empty. Otherwise the line is merged, where zero means "keep
    // what is stored".
    if (o.replace_prices != 0 || !there) {
      PRV.copy_from(line);
      replaced_breaks(PRV, false);
    } else {
      if (!line.PRIJS.value().is_zero()) PRV.PRIJS = line.PRIJS.value();
      if (!line.KORTING.value().is_zero()) PRV.KORTING = line.KORTING.value();
      merge_breaks(PRV, line);
      if (!line.ADVIESPRIJS.value().is_zero()) PRV.ADVIESPRIJS = line.ADVIESPRIJS.value();
      if (!line.ACTIEPRIJS.value().is_zero()) PRV.ACTIEPRIJS = line.ACTIEPRIJS.value();
      // Each date is merged on its own here, so a line can move the end of an action without
      // repeating its price or start.
      if (static_cast<std::int32_t>(line.ACTIEDATUMIN) != 0) PRV.ACTIEDATUMIN = static_cast<std::int32_t>(line.ACTIEDATUMIN);
      if (static_cast<std::int32_t>(line.ACTIEDATUMUIT) != 0) PRV.ACTIEDATUMUIT = static_cast<std::int32_t>(line.ACTIEDATUMUIT);
    }
    // Copying the line also overwrote the key fields. The article may come from the purchase row
    // and the currency comes from the options, so both are set again before the write.
    PRV.ARTIKEL = code;
    PRV.VALUTA = currency;
    // No target fills this field, and it is reset to 0 on an update as well as on an insert.
    PRV.BODEMPRIJS = rt::Decimal(0);
    PRV.MUTATIEDATUM = rt::today();
    if ((there ? Access::PRIJSVERKOOP->try_update() : Access::PRIJSVERKOOP->try_insert()) != Status::Ok)
      return write_refused(*Access::PRIJSVERKOOP);
    return there ? Stored::changed() : Stored::added();
  };
  return k;
}

// Works like the sales prices, with the order code as an ordinary field of the stored row and a
// second step that proposes a warehouse price to the article. That step uses the purchase row
// after its merge, so it must follow it.
std::unique_ptr<ImportKind> purchase_price_kind() {
  auto k = std::make_unique<ImportKind>();
  k->code = "PRI";
  k->word = "inkoopprijzen";
  k->options = "prijzen";
  auto line_buffer = std::shared_ptr<rt::Record>(PRI.make());
  auto& l = static_cast<PRIJSINKOOP&>(*line_buffer);
  auto s = std::make_shared<PriceSlots>();
  k->targets = {
      {"Artikelcode", &l.ARTIKEL, R::Upper},          {"Prijs", &l.PRIJS, R::Decimal},
      {"Korting", &l.KORTING, R::Decimal},            {"Staffels", &l.STAFFELS, R::Upper},
      {"Aantal staffel 2", &l.STAFFEL2, R::Whole},    {"Prijs staffel 2", &l.PRIJS2, R::Decimal},
      {"Korting staffel 2", &l.KORTING2, R::Decimal}, {"Aantal staffel 3", &l.STAFFEL3, R::Whole},
      {"Prijs staffel 3", &l.PRIJS3, R::Decimal},     {"Korting staffel 3", &l.KORTING3, R::Decimal},
      {"Aantal staffel 4", &l.STAFFEL4, R::Whole},    {"Prijs staffel 4", &l.PRIJS4, R::Decimal},
      {"Korting staffel 4", &l.KORTING4, R::Decimal}, {"Bestelcode", &l.BESTELCODE, R::Text},
      {"Bestelaantal", &l.BESTELAANTAL, R::Whole},    {"Bestelverpakking", &l.BESTELVERPAKKING, R::Whole},
      {"Bestelverhouding", &l.BESTELVERHOUDING, R::Whole}, {"BestelOmschrijving", &l.BESTELOMSCHRIJVING, R::Text},
      {"Besteleenheid", &l.BESTELEENHEID, R::Upper},  {"Magazijnprijs *", &s->values.MAGAZIJNPRIJS, R::Decimal},
      {"Prijseenheid", &s->values.EENHEIDPRIJS, R::Decimal},
  };
  k->tables = {Access::PRIJSINKOOP, Access::ARTIKEL};
  k->pre_check = [](const ImportOptions& o) -> std::optional<ImportKind::Refusal> {
    const Words refuse;
    // Required whichever way articles are looked up, because the supplier is part of the row that
    // is written.
    if (!supplier_ok(o.supplier)) return refuse("leverancier", "?LOC:Leverancier");
    if (!currency_ok(rt::rtrimmed(o.currency))) return refuse("valuta", "?LOC:Valuta");
    if (!group_ok(o.group)) return refuse("groep", "?LOC:Groep");
    return std::nullopt;
  };
  k->before = [s](const ImportOptions&) {
    s->proposed = 0;
    return std::string();
  };
  k->clear = [line_buffer, s] {
    line_buffer->clear();
    s->values.clear();
  };
  k->store = [line_buffer, s](const ImportOptions& o) {
    const auto& line = static_cast<const PRIJSINKOOP&>(*line_buffer);
    const std::string currency = rt::rtrimmed(o.currency);
    std::string code = rt::rtrimmed(line.ARTIKEL.str());
    bool there = false;
    // An order code can only lead to an existing row, so this way updates and does not add. The
    // other way fetches by supplier, article and currency, and a miss there leads to an insert.
    if (o.supplier_code != 0) {
      const std::string order_code = rt::rtrimmed(line.BESTELCODE.str());
      PRI.clear();
      PRI.RELATIE = o.supplier;
      PRI.BESTELCODE = order_code;
      Access::PRIJSINKOOP->set_from(PRI.BestelCodeKey);
      if (order_code.empty() || Access::PRIJSINKOOP->try_next() != Status::Ok || PRI.RELATIE.value() != o.supplier ||
          rt::rtrimmed(PRI.BESTELCODE.str()) != order_code)
        return Stored::passed("De leverancier heeft geen artikel met bestelcode " + order_code + ".");
      code = rt::rtrimmed(PRI.ARTIKEL.str());
      there = true;
    } else {
      PRI.clear();
      PRI.RELATIE = o.supplier;
      PRI.ARTIKEL = code;
      PRI.VALUTA = currency;
      there = Access::PRIJSINKOOP->try_fetch(PRI.RelatieKey) == Status::Ok;
    }
    const auto stored_row = PRI.clone();
    if (std::optional<Stored> why = article_refusal(code, o, s->values.EENHEIDPRIJS.value())) return *why;
    PRI.copy_from(*stored_row);
    if (o.replace_prices != 0 || !there) {
      PRI.copy_from(line);
      replaced_breaks(PRI, true);
    } else {
      if (!line.PRIJS.value().is_zero()) PRI.PRIJS = line.PRIJS.value();
      // As 0 means "not given" in a merge, -1 is the way to remove a discount. With 15 stored, a
      // line with -1 gives 0, one with 0 keeps 15 and one with 20 gives 20.
      if (line.KORTING.value() == rt::Decimal(-1)) PRI.KORTING = rt::Decimal(0);
      else if (!line.KORTING.value().is_zero()) PRI.KORTING = line.KORTING.value();
      merge_breaks(PRI, line);
      // The order details are merged by field name, and a blank one leaves the stored value alone.
      for (rt::FieldBase* f : {static_cast<rt::FieldBase*>(&PRI.BESTELCODE), static_cast<rt::FieldBase*>(&PRI.BESTELOMSCHRIJVING),
                               static_cast<rt::FieldBase*>(&PRI.BESTELEENHEID), static_cast<rt::FieldBase*>(&PRI.BESTELAANTAL),
                               static_cast<rt::FieldBase*>(&PRI.BESTELVERPAKKING),
                               static_cast<rt::FieldBase*>(&PRI.BESTELVERHOUDING)}) {
        const rt::FieldBase* given = line.find(f->name());
        if (given != nullptr && !given->is_blank()) f->copy_from(*given);
      }
    }
    PRI.ARTIKEL = code;
    PRI.VALUTA = currency;
    PRI.RELATIE = o.supplier;
    PRI.MUTATIEDATUM = rt::today();
    if ((there ? Access::PRIJSINKOOP->try_update() : Access::PRIJSINKOOP->try_insert()) != Status::Ok)
      return write_refused(*Access::PRIJSINKOOP);
    // The warehouse price the line gives, or the one computed from the net price of the first
    // break: proposed to a stock article when it differs from its warehouse price.
    rt::Decimal warehouse = s->values.MAGAZIJNPRIJS.value();
    ART.clear();
    ART.CODE = code;
    const bool article = Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok;
    // With this option the computed price takes the place of the one in the line. It is based on
    // the merged row, so a line with just a discount is computed from the stored price.
    if (article && o.warehouse_price != 0 && ART.VOORRAAD.value() != 0) {
      rt::Decimal discount = PRI.KORTING.value();
      // A row without a discount of its own falls back on the discount agreed with the supplier
      // for the article's group.
      if (discount.is_zero()) discount = ovlogic::purchase_agreement_discount(o.supplier, static_cast<std::int16_t>(ART.GROEP.value()));
      // The rate stays 1 for the administration's own currency, and also when the currency has no
      // row or a rate of 0.
      rt::Decimal rate(1);
      if (currency != rt::rtrimmed(GLO::ADMINVALUTA.get())) {
        VAL.clear();
        VAL.CODE = currency;
        const rt::OpenGuard use(*Access::VALUTA, {.report = false, .keep_position = true});
        if (use && Access::VALUTA->try_fetch(VAL.CodeKey) == Status::Ok && !VAL.KOERS.value().is_zero()) rate = VAL.KOERS.value();
      }
      warehouse = ovlogic::cost_per_stock_unit(PRI.PRIJS.value(), discount, rate, PRI.BESTELVERHOUDING.value());
    }
    // The price is put in MUTATIEPRIJS and MAGAZIJNPRIJS stays untouched: with 5.20 in use and
    // 5.50 computed, the article keeps 5.20 until the user runs the function that finish names. An
    // equal price causes no write and is not counted.
    if (article && !warehouse.is_zero() && ART.VOORRAAD.value() != 0 && warehouse != ART.MAGAZIJNPRIJS.value()) {
      ART.MUTATIEPRIJS = warehouse;
      GLO::SAVEWEBARTIKEL = static_cast<std::uint8_t>(ART.WEB.value());
      // The purchase row has already been written here, and the error is returned as a failure,
      // not through write_refused.
      if (Access::ARTIKEL->try_update() != Status::Ok)
        return Stored::failed("De nieuwe magazijnprijs voor artikel " + code + " kon niet worden bijgewerkt: " +
                              write_failure(*Access::ARTIKEL));
      ++s->proposed;
    }
    // The result tells what happened to the purchase row; a proposed warehouse price does not
    // affect it.
    return there ? Stored::changed() : Stored::added();
  };
  k->finish = [s](const ImportOptions&, std::vector<std::string>& notes) {
    if (s->proposed > 0)
      notes.push_back("U moet de functie \"Muteren magazijnprijzen\" uitvoeren om de nieuwe magazijnprijzen te activeren.");
    return Stored::added();
  };
  return k;
}

}  // namespace ovadmin::imports
