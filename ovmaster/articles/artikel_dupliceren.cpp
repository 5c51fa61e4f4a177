// A new article as a copy of the one in the ARTIKEL buffer, with the related rows the user
// chooses copied along or a new sales and purchase price in their place. The article and
// every row copied to it are stored in one transaction, each row through its table's file
// manager: a row the table refuses leaves nothing of the copy behind and says which row.

#include "ovmaster/articles/artikel_dupliceren.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/article_codes.h"
#include "ovlogic/discounts.h"
#include "ovlogic/money.h"
#include "ovlogic/purchase_prices.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovmaster/ovmaster.h"
#include "runtime/core/decimal.h"
#include "runtime/core/errors.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovmaster {

using rt::Decimal;
using Kind = rt::ui::FormField::Kind;
using rt::data::Status;
using rt::ui::ControlState;
using rt::ui::Request;

namespace {

// Opens each failure text of copy_rows; the detail of what failed follows after a "|".
constexpr const char* not_copied = "Het artikel is niet gedupliceerd; er is niets opgeslagen.";

// What the window holds besides the new article in the ARTIKEL buffer.
struct CopyForm {
  // Null until before_show runs, so the price rules test it before redrawing.
  rt::ui::Window* window = nullptr;
  // Cloned before prime blanks the code in ART. From then on ART is the new article being edited,
  // so whatever must come from the original is read here.
  std::shared_ptr<const rt::Record> source;  // the article as the list handed it over
  // Trimmed copies made by prime. save_code is also the key under which the related rows of the
  // source are looked up, not just text for the window.
  std::string save_code, save_omschrijving;
  // Nonzero means copy along. Categories and product information are copied unless the user
  // unticks them; the other four have to be ticked.
  std::uint8_t categorie = 1, productinfo = 1, samenstelling = 0;
  std::uint8_t verkoopprijzen = 0, prijsafspraken = 0, inkoopprijzen = 0;
  std::string verkoop_valuta, inkoop_valuta;
  // A price of zero means that no new price was entered: complete and copy_rows both skip the new
  // price row and its calculations then.
  Decimal verkoop_prijs, inkoop_prijs, inkoop_korting;
  std::string inkoop_bestelcode, inkoop_omschrijving;
  // The order data of the source's purchase price at the main supplier, for a new price.
  std::int32_t bestelaantal = 0, verpakking = 0;
  // Never zero: a stored ratio of 0 counts as 1, and a ratio of 1 is written back as 0.
  std::int64_t ratio = 1;
  std::string eenheid;
};

// The downcast holds because source is a clone of ART. It is set when the form is declared, before
// any callback can get here.
const ARTIKEL& source_of(const CopyForm& st) { return static_cast<const ARTIKEL&>(*st.source); }

// The supplier's discount on the article's group, else the supplier's own (0 without one).
Decimal supplier_discount(std::int32_t supplier, std::int16_t group) {
  // An agreement row that is found decides, even when its discount is 0; the supplier's own
  // discount is looked up only when there is no such row or it cannot be read.
  const rt::OpenGuard agreements(*Access::PRIJSAFSPRAAK, {.report = false, .keep_position = true});
  // Cleared first, so that a key part not set below is blank and not a leftover of an earlier row.
  PRA.clear();
  PRA.RELATIE = supplier;
  PRA.GROEP = group;
  if (agreements && Access::PRIJSAFSPRAAK->try_fetch(PRA.RelatieKey) == Status::Ok) return PRA.KORTING.value();
  const rt::OpenGuard relations(*Access::RELATIE, {.report = false, .keep_position = true});
  REL.clear();
  REL.NUMMER = supplier;
  if (relations && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok) return REL.KORTING.value();
  // Also the answer when neither table can be opened or read: the caller then calculates without a
  // discount.
  return Decimal(0);
}

// The order data of the source's purchase price at the main supplier in the currency.
void read_order_data(CopyForm& st) {
  // The defaults are set before the lookup because it may return early, and because every "OK"
  // calls this again. If the first attempt found a ratio of 10 and the user then picks a currency
  // without a price row, the ratio must be 1 again, not 10.
  st.bestelaantal = 0;
  st.verpakking = 0;
  st.eenheid.clear();
  st.ratio = 1;
  const rt::OpenGuard prices(*Access::PRIJSINKOOP, {.report = false, .keep_position = true});
  PRI.clear();
  PRI.RELATIE = ART.LEVERANCIER.value();
  // The source's code, not ART.CODE: the new article has no price rows yet. The supplier can come
  // from ART, since the window has no field to change it and it is still the source's.
  PRI.ARTIKEL = st.save_code;
  PRI.VALUTA = st.inkoop_valuta;
  if (!prices || Access::PRIJSINKOOP->try_fetch(PRI.RelatieKey) != Status::Ok) return;
  st.bestelaantal = static_cast<std::int32_t>(PRI.BESTELAANTAL.value());
  st.verpakking = static_cast<std::int32_t>(PRI.BESTELVERPAKKING.value());
  st.eenheid = rt::rtrimmed(PRI.BESTELEENHEID.str());
  // A stored 0 leaves the default of 1 in place, so the cost calculation is never handed a zero
  // ratio.
  if (PRI.BESTELVERHOUDING.value() != 0) st.ratio = PRI.BESTELVERHOUDING.value();
}

// The new article's own values before it is stored. Runs again on every "OK", from the
// source's values, so an attempt the store refused changes nothing of the next.
rt::ui::Verdict complete(CopyForm& st) {
  const ARTIKEL& source = source_of(st);
  // The four fields that the steps below may blank. Say the first "OK" had the composition
  // unticked and the store refused: SAMENGESTELDPRODUCT is now 0 in ART. If the user ticks it and
  // tries again, only this restore brings the flag back.
  ART.MAGAZIJNPRIJS = source.MAGAZIJNPRIJS.value();
  ART.SAMENGESTELDPRODUCT = source.SAMENGESTELDPRODUCT.value();
  ART.SAMENGESTELDVERDICHTEN = source.SAMENGESTELDVERDICHTEN.value();
  ART.PRODUCTINFORMATIE = source.PRODUCTINFORMATIE.str();

  ART.MUTATIEPRIJS = Decimal(0);
  // The source's cost price is kept only together with its purchase prices. Otherwise it starts at
  // zero, and a new purchase price may fill it below.
  if (st.inkoopprijzen == 0) ART.MAGAZIJNPRIJS = Decimal(0);
  // Without its parts the copy may not be marked as composed: copy_rows adds no SAMENSTELLING rows
  // in this case.
  if (st.samenstelling == 0) {
    ART.SAMENGESTELDPRODUCT = 0;
    ART.SAMENGESTELDVERDICHTEN = 0;
  }
  // Only reached with a price when the purchase prices are not copied, because ticking that box
  // sets the price to zero and disables its field. The cost price calculated here therefore never
  // replaces a copied one.
  if (!st.inkoop_prijs.is_zero()) {
    const auto rate = ovlogic::currency_rate(st.inkoop_valuta);
    // The rate is checked before the stock is, so a currency without a rate refuses the save at
    // its field even for an article without stock.
    if (!rate) return rt::ui::Refusal{.field = "?LOC:INKOOPVALUTA", .message = rate.message};
    // An entered discount goes before the supplier's. The one looked up serves only the cost price
    // here; the new price row stores the discount as entered, so a 0 stays 0 there.
    const Decimal discount = st.inkoop_korting.is_zero()
                                 ? supplier_discount(static_cast<std::int32_t>(ART.LEVERANCIER.value()),
                                                     static_cast<std::int16_t>(ART.GROEP.value()))
                                 : st.inkoop_korting;
    // Outside the stock test on purpose of order: copy_rows puts this order data in the new price
    // row whether or not there is stock, and the ratio must be known before the cost is
    // calculated.
    read_order_data(st);
    // Without stock the cost price stays at the zero set above. The base currency counts with a
    // rate of 1 instead of a stored one.
    if (ART.VOORRAAD.value() != 0)
      ART.MAGAZIJNPRIJS = ovlogic::cost_per_stock_unit(st.inkoop_prijs, discount,
                                                       rate->base ? Decimal(1) : rate->rate, st.ratio);
  }
  if (st.productinfo == 0) ART.PRODUCTINFORMATIE = "";
  // The copy starts outside the web shop whatever the source was; the window says so when the
  // source is a web article.
  ART.WEB = 0;
  ART.WEBVORIG = 0;
  ART.ONLINE = 0;
  ART.ONLINEVORIG = 0;
  return rt::ui::passed();
}

// Every row of `file` whose `article` is the source's code, read before any copy is written,
// so a new code that sorts among them is never read back.
std::vector<std::unique_ptr<rt::Record>> rows_of(rt::FileManager& file, const rt::Key& key, rt::FieldBase& article,
                                                 const std::string& code, bool& read) {
  // Walks the key from the first row of the article until another article's code turns up. With
  // rows for A100, A100 and A101 and the code A100, two rows are returned and the third ends the
  // loop. The file's buffer is overwritten on the way.
  std::vector<std::unique_ptr<rt::Record>> out;
  file.buffer().clear();
  article.set_text(code);
  // Starts at the place in the key that the buffer describes. The clear above leaves the other key
  // parts blank, so that the walk begins before the article's first row.
  file.set_from(key);
  Status st;
  // Codes are compared trimmed and without regard to case. Each row is cloned because the next
  // read reuses the same buffer.
  while ((st = file.try_next()) == Status::Ok && rt::upper(rt::rtrimmed(article.get_text())) == rt::upper(code))
    out.push_back(file.buffer().clone());
  // Ok means that a row of another article ended the loop, RecordNotAvailable that the table did;
  // any other status is a read error. The flag can only go from true to false, so the caller may
  // test it once after several calls.
  read = read && (st == Status::Ok || st == Status::RecordNotAvailable);
  return out;
}

// The related rows of the copy, inside the article's transaction. Empty when all were
// stored; else why not, as the user reads it.
std::string copy_rows(CopyForm& st) {
  const std::string code = rt::rtrimmed(ART.CODE.str());
  const std::string from = st.save_code;
  // All six are opened whatever the user ticked, because the transaction below names them all.
  std::vector<rt::FileManager*> tables = {Access::PRIJSVERKOOP, Access::PRIJSAFSPRAAK, Access::PRIJSINKOOP,
                                          Access::ARTIKELCATEGORIE, Access::SAMENSTELLING, Access::PRODUCT};
  // Declared before the transaction and therefore destroyed after it: the files stay open until
  // the transaction has ended, on the early returns too.
  std::vector<std::unique_ptr<rt::OpenGuard>> open;
  for (rt::FileManager* t : tables) {
    open.push_back(std::make_unique<rt::OpenGuard>(*t, rt::OpenGuard::Options{.report = false}));
    if (!*open.back()) return std::string(not_copied) + "|Het bestand " + std::string(t->buffer().def().label()) +
                              " kan niet worden geopend.";
  }
  // Joins the article's transaction: a row refused below rolls the article back as well.
  rt::Transaction tx(tables);
  if (tx.status() != Status::Ok)
    return std::string(not_copied) + "|Er kan geen transactie worden gestart" +
           (tx.error_text().empty() ? std::string(".") : " (" + tx.error_text() + ").");

  bool read = true;
  std::vector<std::unique_ptr<rt::Record>> verkoop, afspraken, inkoop, categorieen, samenstelling;
  bool product = false;
  // Agreements go along only with the sales prices, the same rule that the window keeps by
  // clearing and disabling their box.
  if (st.verkoopprijzen != 0) {
    verkoop = rows_of(*Access::PRIJSVERKOOP, PRV.ArtikelKey, PRV.ARTIKEL, from, read);
    if (st.prijsafspraken != 0) afspraken = rows_of(*Access::PRIJSAFSPRAAK, PRA.ArtikelKey, PRA.ARTIKEL, from, read);
  }
  if (st.inkoopprijzen != 0) inkoop = rows_of(*Access::PRIJSINKOOP, PRI.ArtikelKey, PRI.ARTIKEL, from, read);
  if (st.categorie != 0) categorieen = rows_of(*Access::ARTIKELCATEGORIE, ACG.ArtikelKey, ACG.ARTIKEL, from, read);
  if (st.samenstelling != 0) {
    samenstelling = rows_of(*Access::SAMENSTELLING, SAM.ProductKey, SAM.PRODUCT, from, read);
    PRD.clear();
    PRD.ARTIKEL = from;
    // Parts without a product row of their own still give the copy one, so that copied parts
    // always have a product to belong to.
    product = Access::PRODUCT->try_fetch(PRD.ArtikelKey) == Status::Ok || !samenstelling.empty();
  }
  // Tested before the first insert: a list that was cut short by a read error must not pass for a
  // complete copy.
  if (!read) return std::string(not_copied) + "|De gegevens van artikel " + from + " kunnen niet worden gelezen.";

  // Inserts what the file's buffer holds, so the caller fills the buffer first. Empty text means
  // stored; any other text is the message to return at once, which leaves the transaction without
  // a commit.
  const auto add = [](rt::FileManager& file, const std::string& what) -> std::string {
    if (file.try_insert() == Status::Ok) return {};
    const std::string why = file.refused_text();
    return std::string(not_copied) + "|" + what + " kan niet worden toegevoegd" + (why.empty() ? std::string(".") : ": " + why);
  };
  // A copied row with a blank STAFFELS gets "G", the value that the new price rows below are given
  // as well.
  const auto staffels = [](rt::FieldBase& f) {
    if (rt::rtrimmed(f.get_text()).empty()) f.set_text("G");
  };
  for (const auto& row : verkoop) {
    // The whole row first and the new code after it; the other way round the copy would put the
    // source's code back. The loops below keep the same order.
    PRV.copy_from(*row);
    PRV.ARTIKEL = code;
    staffels(PRV.STAFFELS);
    if (auto e = add(*Access::PRIJSVERKOOP, "De verkoopprijs in " + rt::rtrimmed(PRV.VALUTA.str())); !e.empty()) return e;
  }
  for (const auto& row : afspraken) {
    PRA.copy_from(*row);
    PRA.ARTIKEL = code;
    staffels(PRA.STAFFELS);
    if (auto e = add(*Access::PRIJSAFSPRAAK, "De prijsafspraak met relatie " + std::to_string(PRA.RELATIE.value()));
        !e.empty())
      return e;
  }
  // The opposite condition of the copying above, so a new price can never meet a copied one in the
  // same currency.
  if (st.verkoopprijzen == 0 && !st.verkoop_prijs.is_zero()) {
    PRV.clear();
    PRV.ARTIKEL = code;
    PRV.VALUTA = st.verkoop_valuta;
    PRV.PRIJS = st.verkoop_prijs;
    PRV.STAFFELS = "G";
    if (auto e = add(*Access::PRIJSVERKOOP, "De verkoopprijs in " + st.verkoop_valuta); !e.empty()) return e;
  }
  for (const auto& row : inkoop) {
    PRI.copy_from(*row);
    PRI.ARTIKEL = code;
    // An order code or description from the window replaces that of every copied purchase price,
    // whichever supplier it belongs to. Left blank, each row keeps its own.
    if (!rt::rtrimmed(st.inkoop_bestelcode).empty()) PRI.BESTELCODE = st.inkoop_bestelcode;
    if (!rt::rtrimmed(st.inkoop_omschrijving).empty()) PRI.BESTELOMSCHRIJVING = st.inkoop_omschrijving;
    staffels(PRI.STAFFELS);
    if (auto e = add(*Access::PRIJSINKOOP, "De inkoopprijs van leverancier " + std::to_string(PRI.RELATIE.value()));
        !e.empty())
      return e;
  }
  if (st.inkoopprijzen == 0 && !st.inkoop_prijs.is_zero()) {
    PRI.clear();
    PRI.ARTIKEL = code;
    PRI.VALUTA = st.inkoop_valuta;
    // There is a supplier whenever a price was entered: states disables the price field for a
    // source without one.
    PRI.RELATIE = ART.LEVERANCIER.value();
    PRI.PRIJS = st.inkoop_prijs;
    PRI.KORTING = st.inkoop_korting;
    PRI.BESTELCODE = st.inkoop_bestelcode;
    PRI.BESTELOMSCHRIJVING = st.inkoop_omschrijving;
    // The order data comes from read_order_data, which complete ran before the article was stored.
    // All of it is blank or zero when the source had no price at this supplier in this currency.
    PRI.BESTELAANTAL = st.bestelaantal;
    PRI.BESTELEENHEID = st.eenheid;
    PRI.BESTELVERPAKKING = st.verpakking;
    // The reverse of the reading: a stored 0 was read as 1 and becomes 0 again, while a ratio of
    // 12 is stored as 12.
    PRI.BESTELVERHOUDING = st.ratio == 1 ? 0 : st.ratio;
    PRI.STAFFELS = "G";
    if (auto e = add(*Access::PRIJSINKOOP, "De inkoopprijs van leverancier " + std::to_string(PRI.RELATIE.value()));
        !e.empty())
      return e;
  }
  for (const auto& row : categorieen) {
    ACG.copy_from(*row);
    ACG.ARTIKEL = code;
    if (auto e = add(*Access::ARTIKELCATEGORIE, "De productcategorie " + std::to_string(ACG.CATEGORIE.value()));
        !e.empty())
      return e;
  }
  // The product row goes in before the parts that name it. It carries only the new code; nothing
  // else of the source's product row is taken over.
  if (product) {
    PRD.clear();
    PRD.ARTIKEL = code;
    if (auto e = add(*Access::PRODUCT, "Het product " + code); !e.empty()) return e;
  }
  for (const auto& row : samenstelling) {
    // Only the product changes to the new code. SAM.ARTIKEL stays, so the copy is made up of the
    // same parts as the source.
    SAM.copy_from(*row);
    SAM.PRODUCT = code;
    if (auto e = add(*Access::SAMENSTELLING, "Het onderdeel " + rt::rtrimmed(SAM.ARTIKEL.str())); !e.empty()) return e;
  }
  if (tx.commit() != Status::Ok)
    return std::string(not_copied) + "|De wijzigingen kunnen niet worden vastgelegd" +
           (tx.error_text().empty() ? std::string(".") : " (" + tx.error_text() + ").");
  return {};
}

// Worked out from the source and the ticked boxes, not from ART. Controls that depend on a box or
// on the supplier are disabled; those that have no meaning for this source or administration are
// hidden.
std::vector<std::pair<std::string, ControlState>> states(const CopyForm& st) {
  const ARTIKEL& source = source_of(st);
  const auto on = [](bool enabled) { return ControlState{.disabled = !enabled}; };
  const ControlState hidden{.hidden = true};
  const bool supplier = source.LEVERANCIER.value() != 0;
  const bool verkoop = st.verkoopprijzen != 0;
  const bool inkoop = st.inkoopprijzen != 0;
  // With a supplier and the purchase prices ticked, currency, price and discount are disabled, but
  // order code and description stay open, because copy_rows lays them over the copied rows.
  // Without a supplier all of them are disabled.
  return {
      {"?LOC:VERKOOPVALUTA", on(!verkoop)},
      {"?LOC:VERKOOPPRIJS", on(!verkoop)},
      {"?LOC:PRIJSAFSPRAKEN", on(verkoop)},
      {"?LOC:INKOOPPRIJZEN", on(supplier)},
      {"?LOC:INKOOPVALUTA", on(supplier && !inkoop)},
      {"?LOC:INKOOPPRIJS", on(supplier && !inkoop)},
      {"?LOC:INKOOPKORTING", on(supplier && !inkoop)},
      {"?LOC:INKOOPBESTELCODE", on(supplier)},
      {"?LOC:INKOOPOMSCHRIJVING", on(supplier)},
      {"?OPMERKINGWEBARTIKEL", source.WEB.value() != 0 ? on(true) : hidden},
      {"?ART:EANOMVERPAKKING",
       rt::rtrimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "EanOmverpakking")) == "1" ? on(true) : hidden},
      {"?LOC:SAMENSTELLING", source.SAMENGESTELDPRODUCT.value() != 0 ? on(true) : hidden},
      {"?SAVECODE", ControlState{.read_only = true}},
      {"?SAVEOMSCHRIJVING", ControlState{.read_only = true}},
  };
}

// The binding owns its text and has no setter, so the control can only show it.
std::shared_ptr<rt::ui::Binding> constant(std::string text) {
  return rt::ui::bind([text = std::move(text)] { return text; }, nullptr);
}

}  // namespace

rt::ui::FormDecl artikel_dupliceren_form() {
  // Every callback below holds this pointer, so the state lives as long as the declaration does.
  auto st = std::make_shared<CopyForm>();
  // The ARTIKEL buffer must hold the article to copy when this is called. The clone keeps it,
  // whatever happens to the buffer before prime runs.
  st->source = ART.clone();
  st->verkoop_valuta = rt::rtrimmed(GLO::ADMINVALUTA.get());
  // A first value only: on_open replaces it with the supplier's currency when there is one.
  st->inkoop_valuta = st->verkoop_valuta;
  const std::string price = "@n13`2b";
  // The rules of the two price groups: a price copied takes no new price.
  const auto sales_rule = [st] {
    // Unticking the sales prices also unticks the agreements, whose box is then disabled and could
    // not be cleared by hand.
    if (st->verkoopprijzen != 0) st->verkoop_prijs = Decimal(0);
    else st->prijsafspraken = 0;
    if (st->window != nullptr) st->window->display();
  };
  const auto purchase_rule = [st] {
    // The order code and description are kept, since they also apply to copied prices.
    if (st->inkoopprijzen != 0) {
      st->inkoop_prijs = Decimal(0);
      st->inkoop_korting = Decimal(0);
    }
    if (st->window != nullptr) st->window->display();
  };

  rt::ui::FormDecl f;
  f.procedure = "UpdateArtikelDupliceren";
  f.access = Access::ARTIKEL;
  f.relate = Relate::ARTIKEL;
  f.captions = {"Artikel dupliceren", "Artikel dupliceren", "Artikel dupliceren"};
  f.tabs = {{"&Algemeen",
             {
                 // The two lines of the explanation from the left edge: a caption and a prompt.
                 {.kind = Kind::Display, .prompt = "artikel kopiëren.", .name = "?Uitleg", .value = constant(""),
                  .heading = "Met deze functie kunt u de stamgegevens van een artikel naar een nieuw"},
                 {.kind = Kind::Display, .prompt = "Code:", .name = "?SAVECODE", .value = rt::ui::bind(st->save_code),
                  .heading = "Origineel"},
                 {.kind = Kind::Display, .prompt = "Omschrijving:", .name = "?SAVEOMSCHRIJVING",
                  .value = rt::ui::bind(st->save_omschrijving)},
                 {.kind = Kind::Entry, .prompt = "Code:", .field = &ART.CODE, .width = 14, .picture = "@s14",
                  .tooltip = "Geef hier de unieke artikelcode op", .history = true, .heading = "Kopie"},
                 rt::ui::entry({.prompt = "Zoekcode:", .field = &ART.ZOEKCODE, .width = 20, .picture = "@s20",
                                .tooltip = "Geef hier de zoekcode op"}),
                 rt::ui::entry({.prompt = "EAN-code:", .field = &ART.EAN, .width = 13, .picture = "@n_13b",
                                .tooltip = "Geef hier de EAN-code van het artikel op"}),
                 rt::ui::entry({.prompt = "Omverpak.:", .field = &ART.EANOMVERPAKKING, .width = 13,
                                .picture = "@n_13b", .tooltip = "Geef hier de EAN-code van de omverpakking op"}),
                 rt::ui::entry({.prompt = "OEM-code:", .field = &ART.OEM, .width = 14, .picture = "@s14",
                                .tooltip = "Geef hier de OEM-code van het artikel op"}),
                 rt::ui::entry({.prompt = "Omschrijving:", .field = &ART.OMSCHRIJVING, .width = 30, .picture = "@s40",
                                .tooltip = "Geef hier de artikelomschrijving in"}),
                 {.kind = Kind::Memo, .prompt = "Uitgebreide omschrijving:", .field = &ART.OMSCHRIJVINGUITGEBREID,
                  .tooltip = "Hier is ruimte voor een uitgebreide artikel omschrijving", .history = true, .lines = 4},
                 rt::ui::check({.prompt = "Uitgebreide omschrijving op factuur vermelden",
                                .field = &ART.OMSCHRIJVINGUITGEBREIDFACTUUR,
                                .tooltip = "Geef aan of u de uitgebreide omschrijving ook op de factuur wilt vermelden"}),
                 rt::ui::check({.prompt = "Uitgebreide omschrijving op website vermelden",
                                .field = &ART.OMSCHRIJVINGUITGEBREIDWEB,
                                .tooltip = "Geef aan of u de uitgebreide omschrijving ook op de website wilt vermelden"}),
                 {.kind = Kind::Check, .prompt = "Productcategorieën overnemen", .name = "?LOC:CATEGORIE",
                  .value = rt::ui::bind(st->categorie)},
                 {.kind = Kind::Check, .prompt = "Productinformatie overnemen", .name = "?LOC:PRODUCTINFO",
                  .value = rt::ui::bind(st->productinfo)},
                 {.kind = Kind::Check, .prompt = "Samenstelling overnemen", .name = "?LOC:SAMENSTELLING",
                  .value = rt::ui::bind(st->samenstelling)},
                 {.kind = Kind::Check, .prompt = "Verkoopprijzen overnemen", .name = "?LOC:VERKOOPPRIJZEN",
                  .value = rt::ui::bind(st->verkoopprijzen), .accepted = sales_rule, .heading = "Verkoopprijs",
                  .new_column = true},
                 {.kind = Kind::DropList, .prompt = "Valuta:", .tooltip = "Selecteer een valutasoort",
                  .choice_text = &VAL.CODE, .choice_value = &VAL.CODE, .name = "?LOC:VERKOOPVALUTA",
                  .value = rt::ui::bind(st->verkoop_valuta)},
                 {.kind = Kind::Entry, .prompt = "Bruto verkoopprijs:", .width = 12, .picture = price,
                  .name = "?LOC:VERKOOPPRIJS", .value = rt::ui::bind(st->verkoop_prijs)},
                 {.kind = Kind::Check, .prompt = "Prijs- / kortingsafspraken overnemen", .name = "?LOC:PRIJSAFSPRAKEN",
                  .value = rt::ui::bind(st->prijsafspraken)},
                 {.kind = Kind::Check, .prompt = "Inkoopprijzen overnemen", .name = "?LOC:INKOOPPRIJZEN",
                  .value = rt::ui::bind(st->inkoopprijzen), .accepted = purchase_rule, .heading = "Inkoopprijs"},
                 {.kind = Kind::DropList, .prompt = "Valuta:", .choice_text = &VAL.CODE, .choice_value = &VAL.CODE,
                  .name = "?LOC:INKOOPVALUTA", .value = rt::ui::bind(st->inkoop_valuta)},
                 {.kind = Kind::Entry, .prompt = "Bruto inkoopprijs:", .width = 12, .picture = price,
                  .name = "?LOC:INKOOPPRIJS", .value = rt::ui::bind(st->inkoop_prijs)},
                 {.kind = Kind::Spin, .prompt = "Korting:", .picture = Ovlogic::discount_picture(), .low = 0,
                  .high = 100,
                  .tooltip = "Geef een inkoopkorting (alleen indien exclusief van toepassing voor dit artikel)",
                  .name = "?LOC:INKOOPKORTING", .value = rt::ui::bind(st->inkoop_korting)},
                 // One note for the order code and description below it.
                 {.kind = Kind::Entry, .prompt = "Bestelcode:", .width = 14, .picture = "@s14",
                  .name = "?LOC:INKOOPBESTELCODE", .value = rt::ui::bind(st->inkoop_bestelcode),
                  .after = "(alleen indien afwijkend)"},
                 {.kind = Kind::Entry, .prompt = "Omschrijving:", .width = 22, .picture = "@s40",
                  .name = "?LOC:INKOOPOMSCHRIJVING", .value = rt::ui::bind(st->inkoop_omschrijving)},
                 {.kind = Kind::Display, .name = "?OPMERKINGWEBARTIKEL",
                  .value = constant("Artikel komt niet automatisch in webshop!")},
             }}};
  f.prime = [st] {
    // The copy starts as the source, without what identifies the source.
    ART.copy_from(*st->source);
    // Taken before the code is blanked below; after that ART no longer knows which article it came
    // from.
    st->save_code = rt::rtrimmed(ART.CODE.str());
    st->save_omschrijving = rt::rtrimmed(ART.OMSCHRIJVING.str());
    ART.CODE = "";
    ART.EAN = 0.0;
    ART.EANOMVERPAKKING = 0.0;
    ART.WEBVORIG = 0;
    ART.ONLINEVORIG = 0;
    GLO::SAVEWEBARTIKEL = 0;
  };
  f.before_show = [st](rt::ui::Window& w) {
    st->window = &w;
    w.set_icon("Icons\\copy.ico");
  };
  f.on_open = [st] {
    const ARTIKEL& source = source_of(*st);
    // Without a supplier the purchase fields are disabled and the currency of the administration
    // stays. The same goes for a supplier that cannot be read or has no currency.
    if (source.LEVERANCIER.value() == 0) return;
    const rt::OpenGuard relations(*Access::RELATIE, {.report = false, .keep_position = true});
    REL.clear();
    REL.NUMMER = source.LEVERANCIER.value();
    if (relations && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok && !rt::rtrimmed(REL.VALUTA.str()).empty())
      st->inkoop_valuta = rt::rtrimmed(REL.VALUTA.str());
  };
  f.control_states = [st] { return states(*st); };
  // The code as the administration wants it, and free: the copy is a new article.
  f.field_rule = [](const rt::FieldBase& field) -> std::string {
    // Called for other fields as well; the address tells whether it is the code. Empty text means
    // no objection.
    if (&field != &ART.CODE) return {};
    return ovlogic::article_code_fault(true);
  };
  // Has to run before on_save: it sets the order data and ratio that copy_rows writes into the new
  // purchase price.
  f.before_store = [st]() { return complete(*st); };
  // Runs once the article is written under its new code. False makes the save fail, so that the
  // article does not stay behind without its rows.
  f.on_save = [st] {
    const std::string fault = copy_rows(*st);
    if (fault.empty()) return true;
    ovlogic::tell({.title = "Fout",
                   .text = fault,
                   .icon = rt::MessageIcon::Stop});
    return false;
  };
  return f;
}

}  // namespace ovmaster

void UpdateArtikelDupliceren() {
  // This window only adds. A request to change or delete ends with an error and the answer
  // Cancelled, so the caller does not take it for done; any other request opens the form.
  const auto request = static_cast<rt::ui::Request>(GLOBALREQUEST);
  if (request == rt::ui::Request::Change || request == rt::ui::Request::Delete) {
    ovlogic::take_request();
    Access::ARTIKEL->errors().set_procedure_name("UpdateArtikelDupliceren");
    Access::ARTIKEL->errors().throw_message(request == rt::ui::Request::Change ? 44 : 14);
    ovlogic::set_response(rt::ui::Response::Cancelled);
    return;
  }
  ovlogic::run_form(ovmaster::artikel_dupliceren_form(), Ovmaster::settings());
}
