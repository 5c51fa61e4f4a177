// A customer's price agreements, and a supplier's price list that updates the purchase and
// sales prices and a few properties of the articles it names by the supplier's order code.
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
#include "runtime/data/transaction.h"

namespace ovadmin::imports {

namespace {

using rt::data::Status;
using R = Rule;

// Whether relation `number` is of `kind` ("D", "C").
bool relation_of_kind(std::int32_t number, const char* kind) {
  // Zero means no relation was given, so it is answered before the table is opened.
  if (number == 0) return false;
  const rt::OpenGuard use(*Access::RELATIE, {.report = false, .keep_position = true});
  REL.clear();
  REL.NUMMER = number;
  // The order matters: an unopened table gives false without a fetch, and SOORT is compared only
  // after a fetch that succeeded, when REL holds the stored record.
  return use && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok && REL.SOORT.str() == kind;
}

// The currency's rate and rounding unit; nullopt for a currency the table lacks or whose rate
// is 0. The administration's own currency has rate 1.
struct Currency {
  rt::Decimal rate{1};
  rt::Decimal rounding;
};
// Looks the code up in VALUTA and then sorts the outcome. The administration's own currency, or an
// empty code, gives rate 1 even when the table has no row for it. Another code needs a row with a
// rate other than 0, otherwise the result is nullopt, which pre_check of the supplier's price list
// turns into a refusal.
std::optional<Currency> currency_of(const std::string& code) {
  const rt::OpenGuard use(*Access::VALUTA, {.report = false, .keep_position = true});
  VAL.clear();
  VAL.CODE = code;
  const bool found = use && Access::VALUTA->try_fetch(VAL.CodeKey) == Status::Ok;
  // This test comes before the one for a missing row, so the own currency cannot fail here. Its
  // row, if there is one, supplies just the rounding unit; without a row the unit is 0, which
  // store reads as no special rounding.
  if (code.empty() || code == rt::rtrimmed(GLO::ADMINVALUTA.get()))
    return Currency{rt::Decimal(1), found ? VAL.AFRONDING.value() : rt::Decimal(0)};
  if (!found || VAL.KOERS.value().is_zero()) return std::nullopt;
  return Currency{VAL.KOERS.value(), VAL.AFRONDING.value()};
}

}  // namespace

// The targets point into the global PRA buffer itself, so a line lands where store expects it.
// That is why clear has to empty PRA between lines, and why store must put the line aside before
// it fetches into the same buffer.
std::unique_ptr<ImportKind> agreement_kind() {
  auto k = std::make_unique<ImportKind>();
  k->code = "X";
  k->word = "prijsafspraken";
  k->options = "prijsafspraken";
  k->targets = {
      {"Artikel", &PRA.ARTIKEL, R::Upper},  {"Groep", &PRA.GROEP, R::Whole},      {"Valuta", &PRA.VALUTA, R::Upper},
      {"Prijs", &PRA.PRIJS, R::Decimal},    {"Korting", &PRA.KORTING, R::Decimal}, {"Staffel", &PRA.STAFFEL, R::Whole},
      {"Soort", &PRA.STAFFELS, R::Upper},   {"Staffel2", &PRA.STAFFEL2, R::Whole}, {"Prijs2", &PRA.PRIJS2, R::Decimal},
      {"Korting2", &PRA.KORTING2, R::Decimal}, {"Staffel3", &PRA.STAFFEL3, R::Whole}, {"Prijs3", &PRA.PRIJS3, R::Decimal},
      {"Korting3", &PRA.KORTING3, R::Decimal}, {"Staffel4", &PRA.STAFFEL4, R::Whole}, {"Prijs4", &PRA.PRIJS4, R::Decimal},
      {"Korting4", &PRA.KORTING4, R::Decimal},
  };
  k->tables = {Access::PRIJSAFSPRAAK};
  // The relation must be a customer ("D") because both before and store work on its number: one
  // deletes the agreements under it, the other writes new ones.
  k->pre_check = [](const ImportOptions& o) -> std::optional<ImportKind::Refusal> {
    if (!relation_of_kind(o.relation, "D")) return ImportKind::Refusal{"U heeft een ongeldige klant opgegeven.", "?LOC:Relatie"};
    return std::nullopt;
  };
  // The customer's old agreements go first, in the same transaction as the new ones.
  k->before = [](const ImportOptions& o) {
    // Without this option the old agreements stay, and store replaces those whose key a line
    // matches. The empty text returned here is also the result of a completed removal.
    if (o.remove_old == 0) return std::string();
    rt::FileManager& file = *Access::PRIJSAFSPRAAK;
    // Each round positions afresh on the first agreement of the customer, reads it and deletes it.
    // With three agreements there are three deletions, and the fourth round reads another
    // relation's row or none and ends the loop. The relation must be compared after the read,
    // since set_from merely gives a starting point.
    for (;;) {
      PRA.clear();
      PRA.RELATIE = o.relation;
      file.set_from(PRA.RelatieKey);
      if (file.try_next() != Status::Ok || PRA.RELATIE.value() != o.relation) return std::string();
      if (file.try_delete_record() != Status::Ok) return "De oude afspraken kunnen niet worden verwijderd: " + write_failure(file);
    }
  };
  k->clear = [] { PRA.clear(); };
  k->store = [](const ImportOptions& o) {
    // The currency of the options is filled in just for a line that has a price and names no
    // currency itself. A line with a discount alone keeps an empty currency.
    if (!PRA.PRIJS.value().is_zero() && PRA.VALUTA.empty()) PRA.VALUTA = rt::rtrimmed(o.currency);
    PRA.RELATIE = o.relation;
    PRA.MUTATIEDATUM = rt::today();
    // An agreement is for an article or for a group. Where a line gives both, the article wins and
    // the group is cleared.
    if (!PRA.ARTIKEL.empty()) PRA.GROEP = 0;
    // An agreement without breaks, where the file names no kind of them.
    if (PRA.STAFFELS.empty()) PRA.STAFFELS = "G";
    // The fetch below uses PRA for its key and for its result, so the line is cloned first and
    // copied back afterwards. Without the clone, an existing agreement would be written back with
    // its old values. As the copy is whole, a column absent from the file ends up empty in the
    // stored agreement too.
    const auto line = PRA.clone();
    const bool there = Access::PRIJSAFSPRAAK->try_fetch(PRA.RelatieKey) == Status::Ok;
    // Replaced whole by the line.
    PRA.copy_from(*line);
    if ((there ? Access::PRIJSAFSPRAAK->try_update() : Access::PRIJSAFSPRAAK->try_insert()) != Status::Ok)
      return write_refused(*Access::PRIJSAFSPRAAK);
    return there ? Stored::changed() : Stored::added();
  };
  return k;
}

// Unlike the agreements, a line is read into private buffers, because store fetches the stored
// article, purchase and sales rows into ART, PRI and PRV and merges the line into them. The
// closures share the buffers by shared_ptr, which keeps the field addresses in the targets valid.
std::unique_ptr<ImportKind> price_list_kind() {
  auto k = std::make_unique<ImportKind>();
  k->code = "L";
  k->word = "prijslijst leverancier";
  k->options = "prijslijst";
  // The references are bound to the records made just above them. Members are initialised in order
  // of declaration, so the buffers must stay declared before the references.
  struct Copies {
    std::unique_ptr<rt::Record> article_buffer = ART.make();
    std::unique_ptr<rt::Record> sales_buffer = PRV.make();
    std::unique_ptr<rt::Record> purchase_buffer = PRI.make();
    ARTIKEL& a = static_cast<ARTIKEL&>(*article_buffer);
    PRIJSVERKOOP& v = static_cast<PRIJSVERKOOP&>(*sales_buffer);
    PRIJSINKOOP& i = static_cast<PRIJSINKOOP&>(*purchase_buffer);
    std::size_t counted = 0;
  };
  auto c = std::make_shared<Copies>();
  k->targets = {
      {"Bestelcode", &c->i.BESTELCODE, R::Text},        {"EAN code", &c->a.EAN, R::Real},
      {"OEM code", &c->a.OEM, R::Text},                 {"Inkoopprijs", &c->i.PRIJS, R::Decimal},
      {"Inkoopkorting", &c->i.KORTING, R::Decimal},     {"Verkoopprijs", &c->v.PRIJS, R::Decimal},
      {"Verkoopkorting", &c->v.KORTING, R::Decimal},    {"Adviesprijs", &c->v.ADVIESPRIJS, R::Decimal},
      {"Actieprijs", &c->v.ACTIEPRIJS, R::Decimal},     {"Startdatum", &c->v.ACTIEDATUMIN, R::Date},
      {"Einddatum", &c->v.ACTIEDATUMUIT, R::Date},      {"Verpakkingseenheid", &c->i.BESTELEENHEID, R::Upper},
      {"Bestelaantal", &c->i.BESTELAANTAL, R::Whole},   {"Bestelverpakking", &c->i.BESTELVERPAKKING, R::Whole},
      {"Bestelverhouding", &c->i.BESTELVERHOUDING, R::Whole}, {"Gewicht", &c->a.GEWICHT, R::Decimal},
      {"Volume", &c->a.VOLUME, R::Decimal},             {"HScode", &c->a.HSCODE, R::Real},
      {"CBS statistiekcode", &c->a.STATISTIEKCODE, R::Real},
  };
  k->tables = {Access::PRIJSINKOOP, Access::PRIJSVERKOOP, Access::ARTIKEL};
  // The currency is checked here for its rate as well, so that store can convert a purchase price
  // without a refusal of its own.
  k->pre_check = [](const ImportOptions& o) -> std::optional<ImportKind::Refusal> {
    if (!relation_of_kind(o.supplier, "C"))
      return ImportKind::Refusal{"U heeft een ongeldige leverancier opgegeven.", "?LOC:Leverancier"};
    if (!currency_of(rt::rtrimmed(o.currency)))
      return ImportKind::Refusal{"De valuta " + rt::rtrimmed(o.currency) + " bestaat niet of heeft geen koers.", "?LOC:Valuta"};
    return std::nullopt;
  };
  k->before = [c](const ImportOptions&) {
    c->counted = 0;
    return std::string();
  };
  // An empty or zero field means "not given" to store, so a value left from the previous line
  // would be written to the wrong article.
  k->clear = [c] {
    c->a.clear();
    c->v.clear();
    c->i.clear();
  };
  k->store = [c](const ImportOptions& o) {
    const rt::DateNum today = rt::today();
    const std::string order_code = rt::rtrimmed(c->i.BESTELCODE.str());
    // Only the articles the supplier has under that order code; a line of another is passed
    // over, whatever "Nieuwe artikelen" says.
    PRI.clear();
    PRI.RELATIE = o.supplier;
    PRI.BESTELCODE = order_code;
    // Positions on the supplier and order code and reads the first row from there on. That row may
    // belong to a later code or another supplier: with "A11" stored and "A10" asked, "A11" is what
    // comes back, hence the comparisons that follow.
    Access::PRIJSINKOOP->set_from(PRI.BestelCodeKey);
    if (order_code.empty() || Access::PRIJSINKOOP->try_next() != Status::Ok || PRI.RELATIE.value() != o.supplier ||
        rt::rtrimmed(PRI.BESTELCODE.str()) != order_code)
      return Stored::passed("De leverancier heeft geen artikel met bestelcode " + order_code + ".");
    // From here a zero or empty value leaves the stored one as it is. A list can therefore change
    // a price or discount but not set it to 0.
    if (!c->i.PRIJS.value().is_zero()) PRI.PRIJS = c->i.PRIJS.value();
    if (!c->i.KORTING.value().is_zero()) PRI.KORTING = c->i.KORTING.value();
    if (c->i.BESTELAANTAL.value() != 0) PRI.BESTELAANTAL = c->i.BESTELAANTAL.value();
    if (c->i.BESTELVERPAKKING.value() != 0) PRI.BESTELVERPAKKING = c->i.BESTELVERPAKKING.value();
    if (c->i.BESTELVERHOUDING.value() != 0) PRI.BESTELVERHOUDING = c->i.BESTELVERHOUDING.value();
    if (!c->i.BESTELEENHEID.empty()) PRI.BESTELEENHEID = c->i.BESTELEENHEID.str();
    PRI.MUTATIEDATUM = today;
    if (Access::PRIJSINKOOP->try_update() != Status::Ok) return write_refused(*Access::PRIJSINKOOP);
    const std::string article = rt::rtrimmed(PRI.ARTIKEL.str());
    // Taken after the merge, so a line without a purchase price passes on the stored one. It
    // replaces a sales price in the line, and the purchase discount is not deducted.
    if (o.purchase_is_sales != 0) c->v.PRIJS = PRI.PRIJS.value();
    const std::string currency = rt::rtrimmed(o.currency);

    ART.clear();
    ART.CODE = article;
    const bool known = Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok;
    if (o.warehouse_price != 0 && !known) return Stored::refused("Artikel " + article + " van de inkoopprijs bestaat niet.");
    bool changed = false;
    if (known && o.warehouse_price != 0 && ART.VOORRAAD.value() != 0) {
      // The new warehouse price: the net purchase price in the list's currency, at its rate
      // multiplied into the base currency, per stock unit.
      const std::optional<Currency> cur = currency_of(currency);
      // With a price of 80 and a discount of 25 this gives (100 - 25) * 80 / 100 = 60. At a rate
      // of 1.1 it becomes 66.00, and with a BESTELVERHOUDING of 12 it ends as 5.50 per stock unit.
      // PRI holds the merged row here, so values the line leaves out come from the stored one.
      const rt::Decimal net = (rt::Decimal(100) - PRI.KORTING.value()) * PRI.PRIJS.value() / rt::Decimal(100);
      rt::Decimal price = cur && !cur->rounding.is_zero() ? net.round_to(cur->rounding) : net.round(2);
      if (cur && cur->rate != rt::Decimal(1)) price = (price * cur->rate).round(2);
      // A ratio of 0 means none was recorded; the price is then kept as it is instead of being
      // divided by zero.
      if (PRI.BESTELVERHOUDING.value() != 0) price = (price / rt::Decimal(PRI.BESTELVERHOUDING.value())).round(2);
      if (price != ART.MUTATIEPRIJS.value()) {
        ART.MUTATIEPRIJS = price;
        changed = true;
      }
    }
    // The sales price row in the list's currency.
    PRV.clear();
    PRV.ARTIKEL = article;
    PRV.VALUTA = currency;
    const PRIJSVERKOOP& v = c->v;
    if (Access::PRIJSVERKOOP->try_fetch(PRV.ArtikelKey) != Status::Ok) {
      // The buffer is emptied again after the failed fetch, so the key has to be set a second time
      // before the insert.
      PRV.clear();
      PRV.ARTIKEL = article;
      PRV.VALUTA = currency;
      PRV.STAFFELS = "G";
      // A new row takes the values as they are, zeros included, because there is nothing stored to
      // keep. The fields are matched by name between two records of the same table.
      for (rt::FieldBase* f : {static_cast<rt::FieldBase*>(&PRV.PRIJS), static_cast<rt::FieldBase*>(&PRV.KORTING),
                               static_cast<rt::FieldBase*>(&PRV.ADVIESPRIJS), static_cast<rt::FieldBase*>(&PRV.ACTIEPRIJS),
                               static_cast<rt::FieldBase*>(&PRV.ACTIEDATUMIN), static_cast<rt::FieldBase*>(&PRV.ACTIEDATUMUIT)})
        f->copy_from(*v.find(f->name()));
      PRV.MUTATIEDATUM = today;
      if (Access::PRIJSVERKOOP->try_insert() != Status::Ok) return write_refused(*Access::PRIJSVERKOOP);
    } else {
      const auto before = PRV.clone();
      if (!v.PRIJS.value().is_zero()) PRV.PRIJS = v.PRIJS.value();
      if (!v.KORTING.value().is_zero()) PRV.KORTING = v.KORTING.value();
      if (!v.ADVIESPRIJS.value().is_zero()) PRV.ADVIESPRIJS = v.ADVIESPRIJS.value();
      // The action price and its period go together: a new price brings both dates, even empty
      // ones, and dates without a price are ignored.
      if (!v.ACTIEPRIJS.value().is_zero()) {
        PRV.ACTIEPRIJS = v.ACTIEPRIJS.value();
        PRV.ACTIEDATUMIN = static_cast<std::int32_t>(v.ACTIEDATUMIN);
        PRV.ACTIEDATUMUIT = static_cast<std::int32_t>(v.ACTIEDATUMUIT);
      }
      // Compared before the date is set, since the date by itself would make the row differ. An
      // unchanged row keeps its old MUTATIEDATUM and is not written.
      if (!PRV.equals(*before)) {
        PRV.MUTATIEDATUM = today;
        if (Access::PRIJSVERKOOP->try_update() != Status::Ok) return write_refused(*Access::PRIJSVERKOOP);
      }
    }
    // The article's properties the list gives.
    if (known) {
      const ARTIKEL& a = c->a;
      // Copies a property when the list gives one that differs, and records that in `changed`,
      // which the warehouse price above shares. The article is thus written once for both, or not
      // at all.
      const auto set_if = [&changed](rt::FieldBase& field, const rt::FieldBase& given) {
        if (given.is_blank() || field.equals(given)) return;
        field.copy_from(given);
        changed = true;
      };
      set_if(ART.EAN, a.EAN);
      set_if(ART.OEM, a.OEM);
      set_if(ART.VOLUME, a.VOLUME);
      set_if(ART.HSCODE, a.HSCODE);
      set_if(ART.STATISTIEKCODE, a.STATISTIEKCODE);
      if (!a.GEWICHT.value().is_zero()) {
        // For unit "G" the weight is divided by 1000, so 250 becomes 0.25. The comparison comes
        // after the conversion, as the stored weight is in the larger unit.
        const rt::Decimal weight = o.weight_unit == "G" ? (a.GEWICHT.value() / rt::Decimal(1000)).round(6) : a.GEWICHT.value();
        if (weight != ART.GEWICHT.value()) {
          ART.GEWICHT = weight;
          changed = true;
        }
      }
      if (changed) {
        GLO::SAVEWEBARTIKEL = static_cast<std::uint8_t>(ART.WEB.value());
        if (Access::ARTIKEL->try_update() != Status::Ok) return write_refused(*Access::ARTIKEL);
      }
    }
    // Reached when none of the writes was refused; passed and refused lines have returned earlier.
    // finish uses the count to leave out its reminder when no line was handled.
    ++c->counted;
    return Stored::changed();
  };
  k->finish = [c](const ImportOptions& o, std::vector<std::string>& notes) {
    if (o.warehouse_price != 0 && c->counted > 0) notes.push_back("Vergeet u niet de nieuwe magazijnprijs te activeren.");
    return Stored::added();
  };
  return k;
}

}  // namespace ovadmin::imports
