/*
 * Copies a purchase order or request, with its lines, to a new document for the same or another
 * supplier. CopyInkoopOrder reads the source into a CopyWindow, the settings form built by
 * copy_window() lets the user change the choices, and its save step calls copy_purchase_order()
 * and tells the outcome. The copy reads everything it needs first and then writes header and lines
 * in one transaction. The functions share the record buffers IKO, REG and REL, so the order of
 * fetches matters: creditor() loads the supplier's row that the copy goes on to use.
 */
#include "ovtrade/purchasing/purchase_copy.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/lookups.h"
#include "ovlogic/money.h"
#include "ovlogic/numbering.h"
#include "ovlogic/party.h"
#include "ovlogic/purchase_prices.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "runtime/core/text.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::purchasing {

namespace ui = rt::ui;
using rt::Decimal;
using rt::data::Status;

namespace {

const char* const source_missing = "De order/aanvraag kan niet worden gekopieerd";
const char* const invalid_supplier = "U heeft een ongeldig nummer opgegeven.";

// Leaves the relation's row in REL when it is found, and copy_purchase_order() takes the contact
// and the preferences from there. For 0 no fetch is made and REL stays empty.
bool creditor(std::int32_t relation) {
  REL.clear();
  REL.NUMMER = relation;
  return relation != 0 && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok &&
         rt::upper(trimmed(REL.SOORT.get_text())) == "C";
}

}  // namespace

// Each way out before the commit returns with an error text and without an id. Once the header has
// been changed in IKO, the failing paths put the source back into that buffer; after success IKO
// holds the new document.
PurchaseCopyOutcome copy_purchase_order(std::int32_t source_id, const PurchaseCopyChoices& c) {
  PurchaseCopyOutcome out;
  IKO.clear();
  IKO.ID = source_id;
  if (source_id == 0 || Access::INKOOPORDER->try_fetch(IKO.IDkey) != Status::Ok) {
    out.error = source_missing;
    return out;
  }
  // IKO is about to become the new header, so the source is kept apart, both to put it back on
  // failure and to read its status later.
  const std::unique_ptr<rt::Record> source = IKO.clone();
  const std::int32_t source_supplier = static_cast<std::int32_t>(IKO.RELATIE.value());
  // Must come before the header is filled, because it brings the new supplier's row into REL.
  if (!creditor(c.supplier)) {
    out.error = invalid_supplier;
    return out;
  }
  // The source's lines, whole, before anything is written.
  std::vector<std::unique_ptr<rt::Record>> lines;
  // With the other fields cleared, reading starts at the document's first line and stops at the
  // first line of another document. The lines are cloned because the copies go through the same
  // buffer and into the same table. A source without lines gives a header only.
  REG.clear();
  REG.INKOOPID = source_id;
  Access::REGEL->set_from(REG.InkoopKey);
  while (Access::REGEL->try_next() == Status::Ok && REG.INKOOPID.value() == source_id) lines.push_back(REG.clone());

  IKO.copy_from(*source);
  IKO.ID = 0;
  IKO.VOLGNUMMER = 0;
  IKO.DATUM = GLO::BOEKINGSDATUM.load();
  // A delivery date of 0 means none was given, and the source's date stays.
  if (c.delivery != 0) IKO.LEVERDATUM = c.delivery;
  IKO.RELATIE = c.supplier;
  // The contact person belongs to the supplier, so it is replaced only when the supplier changes.
  if (c.supplier != source_supplier) IKO.PERSOON = REL.CONTACTINKOOP.value();
  // Without this choice the currency, payment condition and shipping of the source remain, even
  // for another supplier.
  if (c.preferences) {
    const ovlogic::RelationDefaults d = ovlogic::relation_defaults(
        ovlogic::party_row(REL), ovlogic::party_fallbacks(ovlogic::TradeSide::Purchase), ovlogic::TradeSide::Purchase);
    IKO.VALUTA = d.currency;
    IKO.BETALINGSCONDITIE = d.condition;
    IKO.VERZENDWIJZE = d.shipping;
  }
  // From here on the fields that record what happened to the source are emptied, so that the copy
  // starts as a new document. With KOERS at 0 it carries no frozen rate of its own.
  IKO.BEVESTIGING = "";
  IKO.FACTUUR = 0;
  IKO.KOERS = Decimal(0);
  IKO.AFGEDRUKT = 0;
  IKO.GEBOEKT = Decimal(0);
  IKO.PROJECT = 0;
  IKO.MARKER = 0;
  // A request stays a request whatever the choice says. Any other source, even a processed order,
  // becomes an order to place unless to_request is set.
  const bool request = source->field(IKO.STATUS.number()).get_int() == status_request || c.to_request;
  IKO.STATUS = request ? status_request : status_to_place;
  const Decimal step = currency_step();
  const std::int32_t supplier = c.supplier;
  // Read after the preferences, so that refreshed prices are looked up in the currency the copy
  // really gets.
  const std::string currency = trimmed(IKO.VALUTA.get_text());

  // Opened only now, when all reading of the source is done, so the transaction covers little more
  // than the writing.
  rt::Transaction tx({Access::INKOOPORDER, Access::REGEL}, std::chrono::seconds(1));
  if (tx.status() != Status::Ok) {
    out.error = "Er kan geen transactieframe worden opgebouwd.";
    IKO.copy_from(*source);
    return out;
  }
  // The header goes first because the lines need its ID, which is read back from the buffer after
  // the insert.
  const ovlogic::Outcome<std::int64_t> number =
      ovlogic::insert_numbered(*Access::INKOOPORDER, IKO.AutoNumKey, {.checked = false, .second = &IKO.IDkey});
  if (!number) {
    out.error = "De order/aanvraag kan niet worden aangemaakt.";
    IKO.copy_from(*source);
    return out;
  }
  const std::int64_t id = IKO.ID.value();
  for (const std::unique_ptr<rt::Record>& line : lines) {
    // Each copy starts from its untouched clone and keeps the line number of the source; the new
    // INKOOPID sets it apart. The stock and delivery fields are cleared because nothing of the new
    // document has arrived yet.
    REG.copy_from(*line);
    REG.INKOOPID = id;
    REG.MAGAZIJNDATUM = 0;
    REG.MAGAZIJNPRIJS = Decimal(0);
    REG.BACKORDER = Decimal(0);
    REG.GELEVERD = Decimal(0);
    REG.REEDSGELEVERD = Decimal(0);
    if (c.reset_dates) REG.LEVERDATUM = 0;
    // A line of 10 for 50.00 becomes -10 for -50.00, while the price itself keeps its sign. This
    // precedes the price refresh, which works from the quantity as it now stands.
    if (c.reverse) {
      REG.BESTELD = -REG.BESTELD.value();
      REG.BEDRAG = -REG.BEDRAG.value();
    }
    const std::string article = trimmed(REG.ARTIKEL.get_text());
    // Lines without an article and lines with VERBERGEN set keep their old price. For the others
    // the order is fixed: the quantity gives the STAFFEL, that gives price and discount, and the
    // amount is computed from these last.
    if (c.refresh_prices && !article.empty() && REG.VERBERGEN.value() == 0) {
      REG.STAFFEL = Ovlogic::GETINKOOPSTAFFEL(supplier, article, currency, REG.BESTELD.value());
      const ovlogic::PurchasePrice price = ovlogic::unpack_purchase_price(
          Ovlogic::GETINKOOPPRIJS(supplier, article, currency, static_cast<std::uint8_t>(REG.STAFFEL.value())));
      REG.PRIJS = price.price;
      REG.KORTING = price.discount;
      if (REG.EENHEIDPRIJS.value().is_zero()) REG.EENHEIDPRIJS = Decimal(1);
      REG.BEDRAG = ovlogic::line_amount(REG, REG.BESTELD.value(), step);
    }
    // The VAT code is looked up again only for another supplier, and only on lines with a price or
    // an amount. It comes after the refresh so that the new price counts; a line without value
    // keeps its code.
    if (supplier != source_supplier && (!REG.PRIJS.value().is_zero() || !REG.BEDRAG.value().is_zero()))
      REG.BTWCODE = Ovlogic::GETBTWCODE(supplier, article);
    // One refused line ends the copy before the commit, so no document is left with part of its
    // lines. The message names the line by its number.
    if (Access::REGEL->try_insert() != Status::Ok) {
      out.error = "Regel " + REG.INKOOPREGEL.value().normalized().to_string() + " kon niet worden gekopieerd.";
      IKO.copy_from(*source);
      return out;
    }
  }
  if (tx.commit() != Status::Ok) {
    out.error = "De order/aanvraag kan niet worden vastgelegd.";
    IKO.copy_from(*source);
    return out;
  }
  // Set only after the commit, so an id in the outcome means that the whole document was stored.
  out.id = id;
  out.number = IKO.NUMMER.value();
  return out;
}

// The error text alone decides which message is made, so an outcome without one counts as a
// success.
rt::Message purchase_copy_message(const PurchaseCopyOutcome& o) {
  if (!o.error.empty()) return {.title = "Fout", .text = o.error, .icon = rt::MessageIcon::Stop};
  return {.title = "Voltooid",
          .text = "De order/aanvraag is gekopieerd naar nummer " + shown_number(o.number, 0),
          .icon = rt::MessageIcon::Information};
}

namespace {

// The state behind the form. Controls and handlers refer to its fields directly, so it must
// outlive the form; CopyInkoopOrder keeps it on the stack while the form runs.
struct CopyWindow {
  std::int32_t source = 0;
  bool found = false;
  std::uint8_t status = 0;
  std::int64_t number = 0;
  std::string name, reference, picture = "@n_8b";
  std::int32_t supplier = 0;
  std::uint8_t preferences = 0, reset_dates = 1, refresh = 0, reverse = 0, to_request = 0;
  rt::DateNum delivery = 0;
  ui::Window* window = nullptr;
};

// The declaration keeps references to both arguments and must not be used after either of them is
// gone.
ui::SettingsFormDecl copy_window(CopyWindow& v, const ui::Call& call) {
  ui::SettingsFormDecl d{.procedure = "CopyInkoopOrder",
                         .caption = (v.status == status_request ? "Kopiëren aanvraag " : "Kopiëren order ") +
                                    std::to_string(v.number),
                         .icon = "Icons\\copy.ico"};
  d.ok_tip = "Accepteer bewerking";
  d.tabs = {ui::tab(
      "Algemeen",
      {
          ui::string("?Fout", source_missing).hidden(),
          ui::group("Origineel",
                    {ui::row({ui::prompt("Leverancier:"), ui::string("?LOC:Naam", ui::bind(v.name)).width(160)}),
                     ui::row({ui::prompt("Referentie:"), ui::string("?IKO:Referentie", ui::bind(v.reference)).width(160)})}),
          ui::group("Nieuw",
                    {ui::row({ui::prompt("&Leverancier:", "?LOC:Relatie:Prompt"),
                              ui::entry("?LOC:Relatie", ui::bind(v.supplier), v.picture).width(40),
                              ui::button("?CallLookup", "")
                                  .icon("Icons\\magnifier.ico")
                                  .tip("Selecteer een leverancier (F8)")
                                  .key(ui::plain(ui::KeyCode::F8))
                                  .width(14)
                                  .lookup(),
                              ui::string("?REL:Naam", ui::bind([&v] { return Ovlogic::LOOKUPRELATIE(v.supplier); },
                                                               nullptr))
                                  .width(160)
                                  .tip("Geef hier de naam op")}),
                     ui::check("?LOC:Voorkeuren", "Voorkeuren leverancier overnemen", ui::bind(v.preferences))
                         .tip("De voorkeurinstellingen van klant overnemen"),
                     ui::row({ui::prompt("Gewenste leverdatum:", "?LOC:Leverdatum:Prompt"),
                              ui::entry("?LOC:Leverdatum", ui::bind(v.delivery), "@d6-b").width(50),
                              ui::calendar_button("?LOC:Leverdatum", std::string(CON::SELECTDATE))}),
                     ui::check("?LOC:LeverdatumReset", "Reset afwijkende leverdata orderregels", ui::bind(v.reset_dates)),
                     ui::check("?LOC:PrijzenActualiseren", "Prijzen actualiseren", ui::bind(v.refresh))
                         .tip("Prijzen worden geactualiseerd aan de hand van de actuele inkoopprijs"),
                     ui::check("?LOC:Omkeren", "Waarde/aantallen omkeren", ui::bind(v.reverse)).tip("Order crediteren"),
                     ui::check("?LOC:Offerte", "Order kopiëren naar aanvraag", ui::bind(v.to_request))}),
      })};

  // Serves both the entry and the button. From the entry, with only_unknown set, it does nothing
  // for 0 or a known supplier, and returns the focus there when the lookup is left without a
  // choice. An empty supplier is thus let through here and stopped by the check on saving.
  const auto choose = [&v, &call](ui::Window& w, bool only_unknown) {
    if (only_unknown && (v.supplier == 0 || !Ovlogic::LOOKUPRELATIE(v.supplier).empty())) return;
    REL.clear();
    REL.NUMMER = v.supplier;
    if (call.call_procedure(SelectRelatie, "L", ui::Request::Select) == ui::Response::Completed)
      v.supplier = static_cast<std::int32_t>(REL.NUMMER.value());
    else if (only_unknown)
      w.select(w.id_of("?LOC:Relatie"));
    w.display();
  };
  d.on_open = [&v](ui::Window& w) {
    v.window = &w;
    w.set_tooltip(w.id_of("?Annuleren"), "Annuleer bewerking");
    // Told in the window, which keeps only "Annuleren".
    if (!v.found) {
      w.hide(w.id_of("?OK"));
      w.unhide(w.id_of("?Fout"));
      w.disable(w.id_of("?LOC:Relatie"));
      w.disable(w.id_of("?CallLookup"));
      return;
    }
    // For a request these two boxes have nothing to offer: the copy stays a request in any case,
    // and reversing is offered for orders only.
    if (v.status == status_request) {
      w.hide(w.id_of("?LOC:Omkeren"));
      w.hide(w.id_of("?LOC:Offerte"));
    }
    w.display();
  };
  d.on_accepted = [&v, choose](ui::Window& w, const std::string& name) {
    if (name == "?LOC:Relatie") choose(w, true);
    if (name == "?CallLookup") choose(w, false);
    // A delivery date is never before the booking date.
    if (name == "?LOC:Leverdatum" && v.delivery != 0 && v.delivery < GLO::BOEKINGSDATUM.load()) {
      // An earlier date is moved up to the booking date instead of being refused. An empty date is
      // left alone, since it means that the source's date is kept.
      v.delivery = GLO::BOEKINGSDATUM.load();
      w.display();
    }
  };
  // With no source found the form cannot be saved and the focus goes to the cancel button.
  // Otherwise the supplier is checked here, while the user can still correct it;
  // copy_purchase_order() repeats the check for its own use of REL.
  d.check = [&v]() -> ui::Verdict {
    if (!v.found) return ui::refuse("?Annuleren");
    if (creditor(v.supplier)) return ui::passed();
    Ovlogic::FOUTIEVEINVOER(invalid_supplier);
    return ui::refuse("?LOC:Relatie");
  };
  // Passes even when the copy failed, because the message has already told the user the reason.
  d.save = [&v]() -> ui::Verdict {
    const PurchaseCopyOutcome o = copy_purchase_order(v.source, {.supplier = v.supplier,
                                                                 .preferences = v.preferences != 0,
                                                                 .delivery = v.delivery,
                                                                 .reset_dates = v.reset_dates != 0,
                                                                 .refresh_prices = v.refresh != 0,
                                                                 .reverse = v.reverse != 0,
                                                                 .to_request = v.to_request != 0});
    ovlogic::tell(purchase_copy_message(o));
    return ui::passed();
  };
  return d;
}

}  // namespace

}  // namespace ovtrade::purchasing

void CopyInkoopOrder(std::int32_t id, std::int32_t) {
  using namespace ovtrade::purchasing;
  ovlogic::run_window({Relate::INKOOPORDER, Relate::REGEL, Relate::RELATIE, Access::VALUTA, Relate::PRIJSINKOOP,
                       Relate::ARTIKEL},
                      Ovtrade::settings(), [&](const rt::ui::Call& call) {
                        CopyWindow v;
                        v.source = id;
                        IKO.clear();
                        IKO.ID = id;
                        // An id of 0 is not looked up. The form is opened even without a source
                        // and shows the error itself.
                        v.found = id != 0 && Access::INKOOPORDER->try_fetch(IKO.IDkey) == Status::Ok;
                        if (v.found) {
                          v.status = static_cast<std::uint8_t>(IKO.STATUS.value());
                          v.number = IKO.NUMMER.value();
                          v.reference = trimmed(IKO.REFERENTIE.get_text());
                          v.supplier = static_cast<std::int32_t>(IKO.RELATIE.value());
                          v.name = Ovlogic::LOOKUPRELATIE(v.supplier);
                          // Ticked beforehand for a request, where the box is hidden, so that the
                          // choice agrees with what the copy will do.
                          v.to_request = v.status == status_request ? 1 : 0;
                        }
                        v.picture = Ovlogic::SETRELATIENUMMERSTRING();
                        return rt::ui::run_settings_form(copy_window(v, call), call);
                      });
}
