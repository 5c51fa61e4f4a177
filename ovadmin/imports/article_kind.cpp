// Articles from a file, with a sales price in one currency, a purchase price of one supplier and
// a stock location: a new article is made of the line, a known one takes only what the line
// gives; the sales and purchase rows are added or merged the same way.
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "ovadmin/imports/import_kind.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/purchase_prices.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"

namespace ovadmin::imports {

namespace {

using rt::data::Status;
using R = Rule;

// A slot an unlinked target leaves as it is, so that a line's empty cell and a column not
// linked at all can be told apart.
constexpr const char* unlinked = "\x01";

// Holds the values of one line apart from the global records. The targets point into these
// buffers, while store fetches and writes through ART, PRV and PRI, so what the line gives and
// what is stored can be compared field by field. The lambdas of the kind share one instance, and
// with it the counters of the run.
struct Copies {
  std::unique_ptr<rt::Record> article_buffer = ART.make();
  std::unique_ptr<rt::Record> sales_buffer = PRV.make();
  std::unique_ptr<rt::Record> purchase_buffer = PRI.make();
  // The references are bound to the buffers above, and members are initialised in order of
  // declaration, so the buffers have to stay in front of them.
  ARTIKEL& article = static_cast<ARTIKEL&>(*article_buffer);
  PRIJSVERKOOP& sales = static_cast<PRIJSVERKOOP&>(*sales_buffer);
  PRIJSINKOOP& purchase = static_cast<PRIJSINKOOP&>(*purchase_buffer);
  // Slots for columns that are not copied straight into an article field; the target holds the
  // same shared string.
  std::shared_ptr<std::string> extended = std::make_shared<std::string>();
  std::shared_ptr<std::string> location = std::make_shared<std::string>();
  std::shared_ptr<std::string> price_list = std::make_shared<std::string>();
  std::shared_ptr<std::string> expired = std::make_shared<std::string>();
  std::unique_ptr<rt::Record> stock_buffer = GBJ.make();  // a decimal slot of 2 places: the opening stock
  std::uint8_t warehouse = 1;
  // Counts of the run: the lines stored, and the new articles whose opening stock is not booked.
  // before sets them to 0, store raises them and finish reads them.
  std::size_t stored = 0, opening = 0;
};

// "1", "j" and " Ja " are yes; "n", "0" and an empty cell are no.
bool flag_of(const std::string& cell) {
  const std::string s = rt::upper(rt::strip(cell, " \t"));
  return s == "1" || s.starts_with('J');
}

// The rate of the currency, 1 for the administration's own; nullopt for one the table lacks or
// whose rate is 0.
std::optional<rt::Decimal> rate_of(const std::string& currency) {
  // An empty code counts as the administration's own currency. The global is trimmed because the
  // code it is compared with has been trimmed as well.
  if (currency.empty() || currency == rt::rtrimmed(GLO::ADMINVALUTA.get())) return rt::Decimal(1);
  // The lookup overwrites VAL but leaves the article and price records alone, which store relies
  // on when it calls this halfway through a line.
  const rt::OpenGuard use(*Access::VALUTA, {.report = false, .keep_position = true});
  VAL.clear();
  VAL.CODE = currency;
  if (!use || Access::VALUTA->try_fetch(VAL.CodeKey) != Status::Ok || VAL.KOERS.value().is_zero()) return std::nullopt;
  return VAL.KOERS.value();
}

}  // namespace

// Builds the description of the import that the general run works with: the targets, the tables
// and a function for each stage. before prepares a run, clear empties the slots for a line,
// question and store work on the filled slots, and finish adds the closing notes.
std::unique_ptr<ImportKind> article_kind() {
  auto k = std::make_unique<ImportKind>();
  k->code = "A";
  k->word = "artikelen (in- en verkoopprijzen)";
  k->options = "artikelen";
  k->counted = "artikelen";
  // The lambdas that capture c keep the buffers alive after this function returns; the bare field
  // pointers in the targets depend on that.
  auto c = std::make_shared<Copies>();
  ARTIKEL& a = c->article;
  PRIJSVERKOOP& v = c->sales;
  PRIJSINKOOP& i = c->purchase;
  // Borrowed only as a decimal field to read the opening stock into; no journal record is written
  // from it.
  auto& stock = static_cast<GROOTBOEKJOURNAAL&>(*c->stock_buffer).BEDRAG;
  // Each row gives the column name, the field and the rule for reading a cell; a row with nullptr
  // names a string slot and its length instead. "Korting" stands here twice, for the sales and for
  // the purchase discount, so a name alone does not tell the targets apart.
  k->targets = {
      {"Artikelcode", &a.CODE, R::Upper},
      {"Zoekcode", &a.ZOEKCODE, R::Upper},
      {"EAN code", &a.EAN, R::Real},
      {"OEM code", &a.OEM, R::Text},
      {"Groep", &a.GROEP, R::Whole},
      {"Merk", &a.MERK, R::Whole},
      {"Omschrijving", &a.OMSCHRIJVING, R::Text},
      {"Uitgebreide omschrijving", nullptr, R::Text, c->extended, 1000},
      {"Eenheid", &a.EENHEID, R::Upper},
      {"Prijseenheid", &a.EENHEIDPRIJS, R::Decimal},
      {"Verpakkingseenheid", &a.EENHEIDVERPAKKING, R::Whole},
      {"Catalogus", &a.CATALOGUS, R::Whole},
      {"Garantie", &a.GARANTIE, R::Whole},
      {"Volume", &a.VOLUME, R::Decimal},
      {"Gewicht", &a.GEWICHT, R::Decimal},
      {"CBS statistiekcode", &a.STATISTIEKCODE, R::Real},
      {"HS-code", &a.HSCODE, R::Real},
      {"Prijslijst (j/n)", nullptr, R::Text, c->price_list, 10},
      {"Web (j/n)", &a.WEB, R::FlagJN},
      {"Voorraad (j/n)", &a.VOORRAAD, R::FlagJN},
      {"Minimum voorraad", &a.MINIMUMVOORRAAD, R::Whole},
      {"Maximum voorraad", &a.MAXIMUMVOORRAAD, R::Whole},
      {"Magazijnprijs", &a.MUTATIEPRIJS, R::Decimal},
      {"Magazijnlocatie", nullptr, R::Text, c->location, 12},
      {"Begin voorraad", &stock, R::Decimal},
      {"Uitg.omschr.op factuur (j/n)", &a.OMSCHRIJVINGUITGEBREIDFACTUUR, R::FlagJ},
      {"Uitg.omschr.op web (j/n)", &a.OMSCHRIJVINGUITGEBREIDWEB, R::FlagJ},
      {"Afbeelding1", &a.AFBEELDING1, R::Text},
      {"Afbeelding2", &a.AFBEELDING2, R::Text},
      {"Afbeelding3", &a.AFBEELDING3, R::Text},
      {"Valutasoort (verkoop)", &v.VALUTA, R::Upper},
      {"Bruto verkoopprijs", &v.PRIJS, R::Decimal},
      {"Korting", &v.KORTING, R::Decimal},
      {"Adviesprijs", &v.ADVIESPRIJS, R::Decimal},
      {"Leverancier", &i.RELATIE, R::Whole},
      {"Valutasoort (inkoop)", &i.VALUTA, R::Upper},
      {"Bruto inkoopprijs", &i.PRIJS, R::Decimal},
      {"Korting", &i.KORTING, R::Decimal},
      {"Bestelcode (indien afwijkend)", &i.BESTELCODE, R::Text},
      {"Omschrijving (indien afwijkend)", &i.BESTELOMSCHRIJVING, R::Text},
      {"Besteleenheid (indien afwijk.)", &i.BESTELEENHEID, R::Upper},
      {"Bestelaantal", &i.BESTELAANTAL, R::Whole},
      {"Bestelverpakking", &i.BESTELVERPAKKING, R::Whole},
      {"Bestelverhouding", &i.BESTELVERHOUDING, R::Whole},
      {"Vervallen", nullptr, R::Text, c->expired, 10},
      {"Vervolgartikel", &a.VERVOLGARTIKEL, R::Upper},
      {"Vervolgaantal", &a.VERVOLGAANTAL, R::Whole},
      {"Land van herkomst", &a.LAND, R::Upper},
      {"UFI", &a.UFI, R::Text},
  };
  // question and store use these files without opening them, so they have to be open by then.
  // Relations, groups and currencies are only looked up, each under a guard of its own.
  k->tables = {Access::ARTIKEL, Access::PRIJSVERKOOP, Access::PRIJSINKOOP, Access::VOORRAAD};
  // Checks the options and returns the first refusal together with the window field it belongs to.
  // A supplier or group of 0 means none was chosen and is not looked up.
  k->pre_check = [](const ImportOptions& o) -> std::optional<ImportKind::Refusal> {
    if (o.supplier != 0) {
      const rt::OpenGuard use(*Access::RELATIE, {.report = false, .keep_position = true});
      REL.clear();
      REL.NUMMER = o.supplier;
      // The number has to exist and be a creditor: a debtor's number is refused just like an
      // unknown one.
      if (!use || Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok || REL.SOORT.str() != "C")
        return ImportKind::Refusal{"U heeft een ongeldige leverancier opgegeven.", "?LOC:Leverancier"};
    }
    if (o.group != 0) {
      const rt::OpenGuard use(*Access::GROEP, {.report = false, .keep_position = true});
      GRP.clear();
      GRP.NUMMER = o.group;
      if (!use || Access::GROEP->try_fetch(GRP.NummerKey) != Status::Ok || GRP.SOORT.str() != "A")
        return ImportKind::Refusal{"U heeft een ongeldige artikelgroep opgegeven.", "?LOC:Groep"};
    }
    // An empty currency passes, since rate_of gives 1 for it.
    if (!rate_of(rt::rtrimmed(o.currency)))
      return ImportKind::Refusal{"De valuta " + rt::rtrimmed(o.currency) + " bestaat niet of heeft geen koers.", "?LOC:Valuta"};
    return std::nullopt;
  };
  k->before = [c](const ImportOptions&) {
    const std::string warehouse = rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "Standaardmagazijn"));
    // atoi gives 0 for an empty or non-numeric setting, which becomes 1. The range is tested
    // before the cast, because 300 would otherwise wrap to 44 in eight bits; now it becomes 1 too.
    const int n = std::atoi(warehouse.c_str());
    c->warehouse = static_cast<std::uint8_t>(n < 1 || n > 255 ? 1 : n);
    // The kind can be used for a second run, whose notes must not count the lines of the first.
    c->stored = c->opening = 0;
    return std::string();
  };
  // Has to run before each line, or a cell that is not filled would keep the value of the line
  // before. The two flags get the marker instead of an empty string: an empty linked cell then
  // reads as no, and a column not linked leaves the stored flag alone.
  k->clear = [c] {
    c->article.clear();
    c->sales.clear();
    c->purchase.clear();
    c->stock_buffer->clear();
    c->extended->clear();
    c->location->clear();
    *c->price_list = unlinked;
    *c->expired = unlinked;
  };
  // An unknown article with "Bevestigen" is asked about once, before anything is stored.
  k->question = [c](const ImportOptions& o) -> std::optional<ImportKind::Question> {
    const std::string code = rt::rtrimmed(c->article.CODE.str());
    // new_article decides what happens to an unknown code: "B" asks here, "N" makes store pass
    // over the line, and any other value lets it be added without a question.
    if (o.new_article != "B" || code.empty()) return std::nullopt;
    ART.clear();
    ART.CODE = code;
    if (Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok) return std::nullopt;
    return ImportKind::Question{code,
                                "Wilt u het artikel: " + code + " " + rt::rtrimmed(c->article.OMSCHRIJVING.str()) +
                                    " importeren?",
                                true};
  };
  // Writes in a fixed order: the article, its stock location, the sales price, the purchase price
  // and, if asked for, the warehouse price. What can be refused is tested before the first write.
  // Trouble after the article has been written is returned as failed instead, because part of the
  // line is stored by then.
  k->store = [c](const ImportOptions& o) {
    // line is what the file gives and ART what the table holds; both are ARTIKEL records, so the
    // same field name stands on both sides below.
    const ARTIKEL& line = c->article;
    const std::string code = rt::rtrimmed(line.CODE.str());
    if (code.empty()) return Stored::refused("Er is geen artikelcode gevonden. Het artikel kan niet worden ge\xC3\xAFmporteerd.");
    // Prices in a currency the table lacks, or without a rate, are refused before anything.
    const std::string sales_currency = rt::rtrimmed(c->sales.VALUTA.str());
    const std::string purchase_currency = rt::rtrimmed(c->purchase.VALUTA.str());
    // An empty currency is skipped here, as the one from the options takes its place further down.
    for (const std::string& currency : {sales_currency, purchase_currency})
      if (!currency.empty() && !rate_of(currency))
        return Stored::refused("De valuta " + currency + " bestaat niet of heeft geen koers.");
    ART.clear();
    ART.CODE = code;
    // This result decides between merging and making anew, between update and insert, and between
    // changed and added in the answer.
    const bool known = Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok;
    // Keeps the web flag as it was stored, so it has to be taken before the line can switch
    // ART.WEB on; a new article counts as 0.
    GLO::SAVEWEBARTIKEL = known ? static_cast<std::uint8_t>(ART.WEB.value()) : 0;
    if (known) {
      if (o.overwrite_group != 0) ART.GROEP = o.group != 0 ? o.group : line.GROEP.value();
      if (o.brand != 0) ART.MERK = o.brand;
      else if (line.MERK.value() != 0) ART.MERK = line.MERK.value();
      if (o.overwrite_description != 0 && !line.OMSCHRIJVING.empty()) {
        ART.OMSCHRIJVING = line.OMSCHRIJVING.str();
        ART.OMSCHRIJVINGUITGEBREID = *c->extended;
      }
      if (o.overwrite_unit != 0 && !line.EENHEID.empty()) ART.EENHEID = line.EENHEID.str();
    } else {
      // Leaves before anything is written, so a passed line has no trace in the tables.
      if (o.new_article == "N") return Stored::passed("Artikel " + code + " bestaat niet.");
      // Starts from a blank record, so nothing is left in it from the failed fetch or an earlier
      // article.
      ART.clear();
      ART.CODE = code;
      ART.OMSCHRIJVING = line.OMSCHRIJVING.str();
      ART.OMSCHRIJVINGUITGEBREID = *c->extended;
      ART.EENHEID = line.EENHEID.str();
      ART.GROEP = o.group != 0 ? o.group : line.GROEP.value();
      ART.MERK = o.brand != 0 ? o.brand : line.MERK.value();
    }
    // What the line gives replaces what is stored; what it leaves empty stays.
    for (rt::FieldBase* f : std::initializer_list<rt::FieldBase*>{&ART.ZOEKCODE, &ART.OEM, &ART.EAN, &ART.EENHEIDPRIJS,
                                                                  &ART.EENHEIDVERPAKKING, &ART.CATALOGUS, &ART.GARANTIE,
                                                                  &ART.STATISTIEKCODE, &ART.HSCODE, &ART.LAND, &ART.UFI,
                                                                  &ART.AFBEELDING1, &ART.AFBEELDING2, &ART.AFBEELDING3}) {
      // The field is looked up by name in the line's copy, so taking over another field needs only
      // one more entry in the list above.
      const rt::FieldBase* given = line.find(f->name());
      if (given != nullptr && !given->is_blank()) f->copy_from(*given);
    }
    // Applies to known articles too: a price unit that is 0 both in the line and in the table is
    // stored as 1.
    if (ART.EENHEIDPRIJS.value().is_zero()) ART.EENHEIDPRIJS = rt::Decimal(1);
    // -1 clears a volume or a weight.
    const rt::Decimal minus_one(-1);
    // 0 already means not given, so emptying needs a value of its own. With 2.5 stored, a line
    // with 0 keeps 2.5, one with 3 stores 3 and one with -1 stores 0.
    if (line.VOLUME.value() == minus_one) ART.VOLUME = rt::Decimal(0);
    else if (!line.VOLUME.value().is_zero()) ART.VOLUME = line.VOLUME.value();
    if (line.GEWICHT.value() == minus_one) ART.GEWICHT = rt::Decimal(0);
    else if (!line.GEWICHT.value().is_zero()) ART.GEWICHT = line.GEWICHT.value();
    // The follow-up quantity counts only together with a follow-up article. Without one in the
    // line the stored quantity stays, and if that is 0 as well it becomes 1.
    if (!line.VERVOLGARTIKEL.empty()) {
      ART.VERVOLGARTIKEL = line.VERVOLGARTIKEL.str();
      if (line.VERVOLGAANTAL.value() != 0) ART.VERVOLGAANTAL = line.VERVOLGAANTAL.value();
      if (ART.VERVOLGAANTAL.value() == 0) ART.VERVOLGAANTAL = 1;
    }
    // The line or the option can make this a stock article, but a 0 in the line does not undo it
    // for one that is stored as such.
    if (line.VOORRAAD.value() != 0 || o.stock_articles != 0) ART.VOORRAAD = 1;
    // Read from the merged record, so a known stock article counts even if the line says nothing
    // about stock.
    const bool stocked = ART.VOORRAAD.value() != 0;
    if (stocked) {
      if (line.MINIMUMVOORRAAD.value() != 0) ART.MINIMUMVOORRAAD = line.MINIMUMVOORRAAD.value();
      if (line.MAXIMUMVOORRAAD.value() != 0) ART.MAXIMUMVOORRAAD = line.MAXIMUMVOORRAAD.value();
      if (!line.MUTATIEPRIJS.value().is_zero()) ART.MUTATIEPRIJS = line.MUTATIEPRIJS.value();
    }
    // The supplier the purchase price is filed under: that of the options, else that of the line.
    const std::int32_t supplier = o.supplier != 0 ? o.supplier : static_cast<std::int32_t>(c->purchase.RELATIE.value());
    // The supplier on the article itself is a separate choice. With 600 in the options,
    // preferred_supplier 0 and none in the line, the price goes under 600 while the article keeps
    // the supplier it had.
    if (o.preferred_supplier != 0 && o.supplier != 0) ART.LEVERANCIER = o.supplier;
    else if (c->purchase.RELATIE.value() != 0) ART.LEVERANCIER = c->purchase.RELATIE.value();
    // The option can only switch the flag on. Without it a linked column sets it either way, and a
    // column not linked leaves it as stored.
    if (o.price_list != 0) ART.PRIJSLIJST = 1;
    else if (*c->price_list != unlinked) ART.PRIJSLIJST = flag_of(*c->price_list) ? 1 : 0;
    if (*c->expired != unlinked) ART.VERVALLEN = flag_of(*c->expired) ? 1 : 0;
    if (line.WEB.value() != 0) ART.WEB = 1;
    // Looks at the merged text, so an extended description stored earlier also lets the two
    // options below take effect.
    const bool extended = !ART.OMSCHRIJVINGUITGEBREID.empty();
    if ((o.extended_on_invoice != 0 && extended) || line.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0)
      ART.OMSCHRIJVINGUITGEBREIDFACTUUR = 1;
    if ((o.extended_on_web != 0 && extended) || line.OMSCHRIJVINGUITGEBREIDWEB.value() != 0) ART.OMSCHRIJVINGUITGEBREIDWEB = 1;
    if (!known && o.auto_search != 0) {
      const std::string name = rt::rtrimmed(ART.OMSCHRIJVING.str());
      // A new article's search code is the first word of its description: "Schroef M8" gives
      // "SCHROEF". Without a blank the whole name is taken, up to 39 characters; from 40 on the
      // code is left empty. With the option on, this replaces a search code from the line.
      const std::size_t blank = name.find(' ');
      const bool full = blank == std::string::npos && rt::char_count(name) >= 40;
      ART.ZOEKCODE = full ? std::string() : rt::upper(name.substr(0, blank));
    }
    // The article goes first, so that the stock and price rows below belong to one that exists.
    if ((known ? Access::ARTIKEL->try_update() : Access::ARTIKEL->try_insert()) != Status::Ok)
      return write_refused(*Access::ARTIKEL);

    // The stock location in the default warehouse.
    if (stocked && !c->location->empty()) {
      VRD.clear();
      VRD.ARTIKEL = code;
      VRD.MAGAZIJN = c->warehouse;
      const bool there = Access::VOORRAAD->try_fetch(VRD.ArtikelKey) == Status::Ok;
      // After a fetch that found nothing the buffer is cleared and the key filled in again, so the
      // new row starts blank. A row that is there keeps its other fields and gets only a new
      // location.
      if (!there) {
        VRD.clear();
        VRD.ARTIKEL = code;
        VRD.MAGAZIJN = c->warehouse;
      }
      VRD.LOCATIE = *c->location;
      if ((there ? Access::VOORRAAD->try_update() : Access::VOORRAAD->try_insert()) != Status::Ok)
        return Stored::failed(write_failure(*Access::VOORRAAD));
    }
    // The opening stock of a new article is left to a stock mutation, which books the stock
    // index with it; the closing note says how many are waiting for one.
    if (!known && stocked && !static_cast<const GROOTBOEKJOURNAAL&>(*c->stock_buffer).BEDRAG.value().is_zero()) ++c->opening;
    const rt::DateNum today = rt::today();
    const PRIJSVERKOOP& sales = c->sales;
    // A discount on its own writes no sales row; a price or an advice price is needed.
    if (!sales.PRIJS.value().is_zero() || !sales.ADVIESPRIJS.value().is_zero()) {
      PRV.clear();
      PRV.ARTIKEL = code;
      // The currency of the line goes before that of the options. It is part of what the row is
      // looked up by, so a price in another currency does not overwrite this one.
      PRV.VALUTA = sales_currency.empty() ? rt::rtrimmed(o.currency) : sales_currency;
      const bool there = Access::PRIJSVERKOOP->try_fetch(PRV.ArtikelKey) == Status::Ok;
      if (!there) {
        // Saved first, because clear would wipe the currency just chosen.
        const std::string currency = PRV.VALUTA.str();
        PRV.clear();
        PRV.ARTIKEL = code;
        PRV.VALUTA = currency;
        PRV.STAFFELS = "G";
      }
      // A new row takes all three values, zeros included; a known one only those that are not 0.
      // With 12.50 and 10 discount stored, a line giving just 13.00 leaves 13.00 and still 10.
      if (!there || !sales.PRIJS.value().is_zero()) PRV.PRIJS = sales.PRIJS.value();
      if (!there || !sales.KORTING.value().is_zero()) PRV.KORTING = sales.KORTING.value();
      if (!there || !sales.ADVIESPRIJS.value().is_zero()) PRV.ADVIESPRIJS = sales.ADVIESPRIJS.value();
      PRV.MUTATIEDATUM = today;
      if ((there ? Access::PRIJSVERKOOP->try_update() : Access::PRIJSVERKOOP->try_insert()) != Status::Ok)
        return Stored::failed(write_failure(*Access::PRIJSVERKOOP));
    }
    const PRIJSINKOOP& purchase = c->purchase;
    // An order code without a price is enough to write a purchase row; the other purchase columns
    // are not enough by themselves.
    if (!purchase.PRIJS.value().is_zero() || !purchase.BESTELCODE.empty()) {
      // The row is filed under its supplier, so without one there is nowhere to put it. The
      // article has been written by now, hence failed and not refused.
      if (supplier == 0) return Stored::failed("Artikel " + code + ": de inkoopprijs heeft geen leverancier.");
      PRI.clear();
      PRI.ARTIKEL = code;
      PRI.RELATIE = supplier;
      PRI.VALUTA = purchase_currency.empty() ? rt::rtrimmed(o.currency) : purchase_currency;
      const bool there = Access::PRIJSINKOOP->try_fetch(PRI.RelatieKey) == Status::Ok;
      if (!there) {
        const std::string currency = PRI.VALUTA.str();
        PRI.clear();
        PRI.ARTIKEL = code;
        PRI.RELATIE = supplier;
        PRI.VALUTA = currency;
        PRI.STAFFELS = "G";
      }
      for (rt::FieldBase* f : std::initializer_list<rt::FieldBase*>{&PRI.PRIJS, &PRI.KORTING, &PRI.BESTELCODE,
                                                                    &PRI.BESTELOMSCHRIJVING, &PRI.BESTELAANTAL,
                                                                    &PRI.BESTELEENHEID, &PRI.BESTELVERPAKKING,
                                                                    &PRI.BESTELVERHOUDING}) {
        const rt::FieldBase* given = purchase.find(f->name());
        // A new row also copies the blanks; a known one keeps its stored value where the line is
        // blank. Supplier and currency are not in the list, because they were set above with the
        // options taken into account.
        if (given != nullptr && (!there || !given->is_blank())) f->copy_from(*given);
      }
      PRI.MUTATIEDATUM = today;
      if ((there ? Access::PRIJSINKOOP->try_update() : Access::PRIJSINKOOP->try_insert()) != Status::Ok)
        return Stored::failed(write_failure(*Access::PRIJSINKOOP));
      // The new warehouse price of a stock article from its preferred supplier's price: net of
      // the discount, per stock unit, in the base currency at the currency's rate.
      if (o.warehouse_price != 0 && stocked && supplier == static_cast<std::int32_t>(ART.LEVERANCIER.value())) {
        const rt::Decimal rate = rate_of(rt::rtrimmed(PRI.VALUTA.str())).value_or(rt::Decimal(1));
        // Works on the merged purchase row, so a price or discount the line did not give comes
        // from the table.
        ART.MUTATIEPRIJS = ovlogic::cost_per_stock_unit(PRI.PRIJS.value(), PRI.KORTING.value(), rate,
                                                        PRI.BESTELVERHOUDING.value());
        // A second update of the same article: ART still holds the record written above, since the
        // steps in between fill only the stock, price and currency records.
        if (Access::ARTIKEL->try_update() != Status::Ok) return Stored::failed(write_failure(*Access::ARTIKEL));
      }
    }
    // Reached only when each write of the line succeeded, for new and known articles alike.
    ++c->stored;
    return known ? Stored::changed() : Stored::added();
  };
  // Adds notes and writes no record. The opening stock note is left out when none is waiting, and
  // its wording follows the count: 1 gives "nieuw artikel", 2 gives "nieuwe artikelen".
  k->finish = [c](const ImportOptions& o, std::vector<std::string>& notes) {
    if (c->opening > 0)
      notes.push_back("De beginvoorraad van " + std::to_string(c->opening) +
                      (c->opening == 1 ? " nieuw artikel" : " nieuwe artikelen") +
                      " wordt niet geboekt: boek die met een voorraadmutatie.");
    // Left out when no line was stored, as there can be no new warehouse price then.
    if (o.warehouse_price != 0 && c->stored > 0) notes.push_back("Vergeet u niet de nieuwe magazijnprijs te activeren.");
    return Stored::added();
  };
  return k;
}

}  // namespace ovadmin::imports
