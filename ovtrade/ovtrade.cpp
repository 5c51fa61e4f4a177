#include "ovtrade/stock/allocation_windows.h"
#include "ovtrade/ovtrade.h"

#include <iterator>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovbase/ovbase.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/library.h"
#include "ovpick/ovpick.h"
#include "ovprint/ovprint.h"
#include "ovtrade/calloff/remaining_report.h"
#include "ovtrade/invoicing/invoice_book.h"
#include "ovtrade/invoicing/posting.h"
#include "ovtrade/invoicing/to_invoice_report.h"
#include "ovtrade/orders/processing.h"
#include "ovtrade/orders/running_orders.h"
#include "ovtrade/orders/sales_to_purchase_windows.h"
#include "ovtrade/prices/artikel_prijs_verkoop.h"
#include "ovtrade/prices/prijs_bulk.h"
#include "ovtrade/purchasing/article_purchases.h"
#include "ovtrade/purchasing/invoices_to_receive.h"
#include "ovtrade/purchasing/open_purchase_orders.h"
#include "ovtrade/purchasing/icv_report.h"
#include "ovtrade/purchasing/order_advice.h"
#include "ovtrade/calloff/shipments.h"
#include "ovtrade/slips/order_intake_report.h"
#include "ovtrade/slips/slip_report.h"
#include "ovtrade/statistics/intrastat.h"
#include "ovtrade/statistics/rubric_balance.h"
#include "ovtrade/stock/import_wizard.h"
#include "ovtrade/stock/count_list.h"
#include "ovtrade/stock/price_history.h"
#include "ovtrade/stock/revaluation_window.h"
#include "ovtrade/accounts/open_items_browse.h"
#include "ovtrade/windows.h"

namespace Ovtrade {

namespace {

ovbase::LibraryLife g_life;

// The libraries it starts, in this order; the code tables come after the lookups they use
// (their own INIT would start those first in any case). There is no dossier library yet.
constexpr const ovbase::Library* g_uses[] = {&Ovbase::library, &Ovlogic::library, &Ovpick::library,
                                             &Ovcodes::library, &Ovprint::library, &Ovadmin::library};

// The tables the library uses, in the order INIT hands them the error object.
constexpr std::string_view g_tables[] = {
    "BASIS", "REPARATIE", "REGEL", "ACTIVITEIT", "AANMANINGFACTUUR", "ACTIVITEITSOORT", "GERELATEERD",
    "MEMOSYSTEEM", "ARTIKELCATEGORIE", "AANMANING", "CATEGORIE", "LOGMAIL", "AFLEVERADRES",
    "ARTIKELMUTATIEMAGAZIJNPRIJS", "INTERESSE", "BRANCHE", "BASISJAAR", "EXPORT", "USERS", "BASISVAR",
    "KOSTENPLAATS", "GERELATEERDARTIKEL", "BETALINGSCONDITIE", "BOEKINGSREGEL", "LAYOUT", "GROOTBOEKJOURNAAL",
    "DAGBOEKJOURNAAL", "FUNCTIE", "GROEP", "RELATIE", "LAYOUTCONTROL", "SCHEMA", "VOORRAAD", "RUBRIEK", "LAND",
    "MAGAZIJN", "VERKOOPFACTUUR", "USERSACT", "PRIJSAFSPRAAK", "DAGBOEK", "SAMENSTELLING", "PRIJSINKOOP",
    "RELATIEBRANCHE", "PERSOONINTERESSE", "PRIJSVERKOOP", "PERSOON", "ARTIKEL", "VALUTA", "TAALARTIKEL", "TAAL",
    "BTWCODE", "TRAJECT", "USERSBEV", "USERSAGN", "RAYON", "VERZENDWIJZE", "VERKOOPORDER", "INKOOPORDER",
    "VERKOOPPAKBON", "PRODUCT", "VERKOOPFACTUURBTW", "OPENPOSTEN", "SERIENUMMER", "MERK", "FAVORIET", "STALDIER",
    "BETAALMODULE", "BOEKINGSVOORSTEL", "VERKOOPDOEL", "KRINGLOOPWIJZERLEVERINGSBERICHT", "VOERSOORT",
    "USERSBLK", "ADRCODE", "REFERENTIEGROOTBOEKSCHEMA", "TEONTVANGENFACTUREN", "RELATIEARTIKEL",
    "VOORSCHOTNOTA", "TAALCATEGORIE", "TAALTEKST", "REPARATIESTATUS", "B2BSYNCIN", "VERKOOPORDEREXTENSIE",
    "ZENDING", "VOORRAADSUB", "VERKOOPAFROEPCONTRACT", "VERKOOPAFROEPREGEL", "TIKKIE", "PROJECT",
    "DOSSIERINDEX", "WCKOPPELING", "WCIN", "SUBCATEGORIE2", "SUBCATEGORIE1", "SUBCATEGORIE3",
};
static_assert(std::size(g_tables) == 94);

// Order processing, exported for the processing window of the order list: it answers the
// VKF:ID of the invoice that received the lines. The dates come as day numbers.
std::vector<Export> windowless() {
  using rt::ui::ArgType;
  constexpr rt::ui::Parameter number{.type = ArgType::Long}, byte{.type = ArgType::Byte};
  return {{.name = "PROCESSVERKOOPORDER",
           .parameters = {number, number, number, number, byte, byte, {.type = ArgType::Short}, {}},
           .with_result = [](const rt::ui::Arguments& a) {
             return rt::ui::Result::of_long(PROCESSVERKOOPORDER(a.long_at(0), a.long_at(1), a.long_at(2), a.long_at(3),
                                                                a.byte_at(4), a.byte_at(5), a.short_at(6), a.text(7)));
           },
           .result = ArgType::Long},
          // The warehouse price of an article on a date: article, its present price, the date
          // as a day number.
          {.name = "GETMAGAZIJNPRIJS",
           .parameters = {{}, {.type = ArgType::Real}, number},
           .with_result = [](const rt::ui::Arguments& a) {
             return rt::ui::Result::of_real(GETMAGAZIJNPRIJS(a.text(0), a.real_at(1), a.long_at(2)));
           },
           .result = ArgType::Real},
          // The revaluation at new warehouse prices: definitive, date, journal, price-difference
          // account, description, group, article, zero stock only, price; its report follows.
          {.name = "PROCESSMAGAZIJNPRIJZEN",
           .parameters = {byte, number, byte, number, {}, {.type = ArgType::Short}, {}, byte, {.type = ArgType::Real}},
           .typed = [](const rt::ui::Arguments& a) {
             ovtrade::stock::run_revaluation(
                 {.definitive = a.byte_at(0) != 0, .date = a.long_at(1), .journal = a.byte_at(2),
                  .account = a.long_at(3), .description = std::string(a.text(4)), .group = a.short_at(5), .article = std::string(a.text(6)),
                  .zero_stock_only = a.byte_at(7) != 0, .price = a.real_at(8)});
           }},
          // Relation accounts: the tick of the open item in the buffer flipped and written back.
          {.name = "UPDATEOPENPOSTEN", .procedure = UPDATEOPENPOSTEN},
          // Invoice posting: 0 posted, 1 after the one box that says why not.
          {.name = "PROCESSVERKOOPFACTUUR",
           .parameters = {number, number},
           .with_result = [](const rt::ui::Arguments& a) {
             return rt::ui::Result::of_long(PROCESSVERKOOPFACTUUR(a.long_at(0), a.long_at(1)));
           },
           .result = ArgType::Byte},
          // The stock import's trial and result report, while the wizard is open: warehouse,
          // output, journal and document number (0 and 0: the trial report).
          {.name = "REPORTIMPORTVOORRAAD",
           .parameters = {byte, {}, byte, number},
           .typed = [](const rt::ui::Arguments& a) {
             ReportImportVoorraad(a.byte_at(0), a.text(1), a.byte_at(2), a.long_at(3));
           }},
          // The to-be-invoiced list of its options window: customer (0: all), output.
          {.name = "REPORTNOGTEFACTUREREN",
           .parameters = {number, {}},
           .typed = [](const rt::ui::Arguments& a) { ReportNogTeFactureren(a.long_at(0), a.text(1)); }},
          // The remaining call-off quantities of its options window: customer (0: all), output.
          // The allocation's steps over the work table its options window named on this thread:
          // the search (warehouse) and the allocation (warehouse, priority).
          {.name = "PROCESSTOEWIJZENZOEKEN",
           .parameters = {byte},
           .typed = [](const rt::ui::Arguments& a) { ProcessToewijzenZoeken(a.byte_at(0)); }},
          {.name = "PROCESSTOEWIJZENVOORRAAD",
           .parameters = {byte, {}},
           .typed = [](const rt::ui::Arguments& a) { ProcessToewijzenVoorraad(a.byte_at(0), a.text(1)); }},
          {.name = "REPORTAFROEPCONTRACTEN",
           .parameters = {number, {}},
           .typed = [](const rt::ui::Arguments& a) { ReportAfroepContracten(a.long_at(0), a.text(1)); }},
          // The invoice book of its options window: the period (day numbers), customer, output.
          {.name = "REPORTVERKOOPFACTUREN",
           .parameters = {number, number, number, {}},
           .typed = [](const rt::ui::Arguments& a) {
             ReportVerkoopFacturen(a.long_at(0), a.long_at(1), a.long_at(2), a.text(3));
           }},
          // The running orders report of its options window: statuses, short list, customer,
          // region, delivery date, earlier dates, output, period (day numbers).
          {.name = "REPORTLOPENDEORDERS",
           .parameters = {byte, byte, byte, number, {}, number, byte, {}, {.type = ArgType::Long, .optional = true},
                          {.type = ArgType::Long, .optional = true}},
           .typed = [](const rt::ui::Arguments& a) {
             ReportLopendeOrders(a.byte_at(0), a.byte_at(1), a.byte_at(2), a.long_at(3), a.text(4), a.long_at(5),
                                 a.byte_at(6), a.text(7), a.long_at(8), a.long_at(9));
           }},
          // The purchase history of its print window: period (day numbers), supplier, article,
          // extended descriptions, output.
          {.name = "REPORTARTIKELINKOPEN",
           .parameters = {number, number, number, {}, byte, {}},
           .typed = [](const rt::ui::Arguments& a) {
             ReportArtikelInkopen(a.long_at(0), a.long_at(1), a.long_at(2), a.text(3), a.byte_at(4), a.text(5));
           }},
          // The invoices still to receive of their options window: supplier (0: all).
          {.name = "REPORTTEONTVANGENFACTUREN",
           .parameters = {number},
           .typed = [](const rt::ui::Arguments& a) { ReportTeOntvangenFacturen(a.long_at(0)); }},
          {.name = "EXCELTEONTVANGENFACTUREN",
           .parameters = {number},
           .typed = [](const rt::ui::Arguments& a) { ExcelTeOntvangenFacturen(a.long_at(0)); }},
          // The open purchase orders of their options window: status, summary, supplier, output.
          {.name = "REPORTLOPENDEINKOOPORDERS",
           .parameters = {byte, byte, number, {}},
           .typed = [](const rt::ui::Arguments& a) {
             ReportLopendeInkoopOrders(a.byte_at(0), a.byte_at(1), a.long_at(2), a.text(3));
           }},
          // The slip list report of its options window: period (day numbers), customer,
          // shipping method, output, own customers only.
          {.name = "REPORTPAKBONNEN",
           .parameters = {number, number, number, byte, {}, byte},
           .typed = [](const rt::ui::Arguments& a) {
             ReportPakbonnen(a.long_at(0), a.long_at(1), a.long_at(2), a.byte_at(3), a.text(4), a.byte_at(5));
           }},
          // The count list of its options window: warehouse, group (0: all), show the stock, the
          // sheet's formula, sort letter, output.
          {.name = "REPORTTELLIJST",
           .parameters = {byte, {.type = ArgType::Short}, byte, byte, {}, {}},
           .typed = [](const rt::ui::Arguments& a) {
             ReportTellijst(a.byte_at(0), a.short_at(1), a.byte_at(2), a.byte_at(3), a.text(4), a.text(5));
           }},
          // From a sales order to a purchase order: the driver on a thread of its own (order and
          // status as texts), and the line copy it runs, answering 1 when lines were added.
          {.name = "PRESETVERKOOPNAARINKOOPORDER",
           .parameters = {{}, {}},
           .typed = [](const rt::ui::Arguments& a) { PRESETVERKOOPNAARINKOOPORDER(a.text(0), a.text(1)); }},
          // The bulk price change's two runs: price currency, supplier currency, percentage,
          // rounding step, article group.
          {.name = "UPDATEPRIJSVERKOOPBULK",
           .parameters = {{}, {}, {.type = ArgType::Real}, {.type = ArgType::Real}, {.type = ArgType::Short}},
           .typed = [](const rt::ui::Arguments& a) {
             UpdatePrijsVerkoopBulk(a.text(0), a.text(1), a.real_at(2), a.real_at(3), a.short_at(4));
           }},
          {.name = "UPDATEPRIJSAFSPRAKENBULK",
           .parameters = {{}, {}, {.type = ArgType::Real}, {.type = ArgType::Real}, {.type = ArgType::Short}},
           .typed = [](const rt::ui::Arguments& a) {
             UpdatePrijsAfsprakenBulk(a.text(0), a.text(1), a.real_at(2), a.real_at(3), a.short_at(4));
           }},
          // The order intake report of its options window: period (day numbers), territory,
          // customer, output, with margin.
          {.name = "REPORTVERKOOPORDERINTAKE",
           .parameters = {number, number, {}, number, {}, byte},
           .typed = [](const rt::ui::Arguments& a) {
             ReportVerkooporderIntake(a.long_at(0), a.long_at(1), a.text(2), a.long_at(3), a.text(4), a.byte_at(5));
           }},
          // The order advice of its options window: supplier, article group, make the order, output.
          {.name = "REPORTBESTELADVIES",
           .parameters = {number, {.type = ArgType::Short}, byte, {}},
           .typed = [](const rt::ui::Arguments& a) {
             ReportBesteladvies(a.long_at(0), a.short_at(1), a.byte_at(2), a.text(3));
           }},
          // The EU listings of their options window: kind, period (day numbers), output; the
          // acquisitions per article: period.
          {.name = "REPORTICV",
           .parameters = {{}, number, number, {}},
           .typed = [](const rt::ui::Arguments& a) { ReportICV(a.text(0), a.long_at(1), a.long_at(2), a.text(3)); }},
          {.name = "EXCELICVARTIKEL",
           .parameters = {number, number},
           .typed = [](const rt::ui::Arguments& a) { ExcelICVartikel(a.long_at(0), a.long_at(1)); }},
          // A label cancelled at its carrier: the row in ZND's buffer, from the slip and registration windows.
          {.name = "ZENDINGAFMELDEN", .procedure = ZENDINGAFMELDEN},
          {.name = "PROCESSVERKOOPNAARINKOOPORDER",
           .parameters = {number, number, byte, byte, byte},
           .with_result = [](const rt::ui::Arguments& a) {
             return rt::ui::Result::of_byte(ProcessVerkoopNaarInkoopOrder(a.long_at(0), a.long_at(1), a.byte_at(2),
                                                                          a.byte_at(3), a.byte_at(4)));
           },
           .result = ArgType::Byte},
          // Sales statistics: the ledger's balance of a VAT-return rubric over a stretch of
          // months (dates as day numbers), for the EU listings.
          {.name = "GETSALDOOBRUBRIEK",
           .parameters = {number, number, {}},
           .with_result = [](const rt::ui::Arguments& a) {
             return rt::ui::Result::of_real(GETSALDOOBRUBRIEK(a.long_at(0), a.long_at(1), a.text(2)));
           },
           .result = ArgType::Real},
          // The Intrastat declaration of its options window: telephone, VAT number, year, month,
          // whole year, transport, inform, format, trade kind, transaction kind.
          {.name = "PROCESSINTRASTAT",
           .parameters = {{}, {}, {.type = ArgType::Short}, byte, byte, byte, byte, {}, {}, byte},
           .typed = [](const rt::ui::Arguments& a) {
             ProcessIntrastat(a.text(0), a.text(1), a.short_at(2), a.byte_at(3), a.byte_at(4), a.byte_at(5),
                              a.byte_at(6), a.text(7), a.text(8), a.byte_at(9));
           }}};
}

constexpr ovbase::LibraryParts g_parts{.name = "Ovtrade", .tables = g_tables, .uses = g_uses,
                                       .register_windows = ovtrade::register_windows, .windowless = windowless};

}  // namespace

void load() { g_life.load(); }
void unload() { g_life.unload(); }

void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) { g_life.init(g_parts, errors, settings); }
void KILL() { g_life.kill(g_parts); }

rt::ErrorObject* errors() { return g_life.errors_or_root(); }
rt::SettingsStore* settings() { return g_life.settings_or_root(); }

std::span<const ovbase::Library* const> uses() { return g_uses; }

std::span<const std::string_view> tables() { return g_tables; }

std::span<const Export> exports() { return g_life.exports(); }

const Export* find_export(std::string_view name) { return g_life.find_export(name); }

}  // namespace Ovtrade
