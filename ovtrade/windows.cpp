#include "ovtrade/windows.h"

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovtrade/accounts/account_card.h"
#include "ovtrade/accounts/account_prints.h"
#include "ovtrade/accounts/matching_form.h"
#include "ovtrade/accounts/open_items_browse.h"
#include "ovtrade/analysis/article_overview.h"
#include "ovtrade/analysis/history_article.h"
#include "ovtrade/analysis/history_sales.h"
#include "ovtrade/analysis/sales_target_report.h"
#include "ovtrade/analysis/sales_targets.h"
#include "ovtrade/analysis/stock_info.h"
#include "ovtrade/analysis/turnover_graph.h"
#include "ovtrade/analysis/turnover_multi.h"
#include "ovtrade/analysis/turnover_trend.h"
#include "ovtrade/calloff/advance_invoice.h"
#include "ovtrade/calloff/call_off_deliveries.h"
#include "ovtrade/calloff/contract_form.h"
#include "ovtrade/calloff/contract_line_form.h"
#include "ovtrade/calloff/contract_list.h"
#include "ovtrade/calloff/contract_print.h"
#include "ovtrade/calloff/remaining_report.h"
#include "ovtrade/calloff/shopping_cart.h"
#include "ovtrade/calloff/zending_window.h"
#include "ovtrade/invoicing/finalise_window.h"
#include "ovtrade/invoicing/invoice_book.h"
#include "ovtrade/invoicing/invoice_copy.h"
#include "ovtrade/invoicing/invoice_copy_print.h"
#include "ovtrade/invoicing/invoice_form.h"
#include "ovtrade/invoicing/invoice_line_form.h"
#include "ovtrade/invoicing/invoice_list.h"
#include "ovtrade/invoicing/invoice_nutrients.h"
#include "ovtrade/invoicing/invoice_reference.h"
#include "ovtrade/invoicing/periodic_invoices.h"
#include "ovtrade/invoicing/to_invoice_report.h"
#include "ovtrade/orders/order_copy.h"
#include "ovtrade/orders/order_form.h"
#include "ovtrade/orders/order_line_form.h"
#include "ovtrade/orders/order_lines_per_article.h"
#include "ovtrade/orders/order_list.h"
#include "ovtrade/orders/order_price_refresh.h"
#include "ovtrade/orders/print_windows.h"
#include "ovtrade/orders/processing_window.h"
#include "ovtrade/orders/quote_follow_up.h"
#include "ovtrade/orders/running_orders.h"
#include "ovtrade/orders/sales_to_purchase_windows.h"
#include "ovtrade/orders/serial_numbers.h"
#include "ovtrade/prices/artikel_prijs_verkoop.h"
#include "ovtrade/prices/price_list.h"
#include "ovtrade/prices/prijs_bulk.h"
#include "ovtrade/prices/prijslijst_preset.h"
#include "ovtrade/prices/relatie_prijsafspraak.h"
#include "ovtrade/purchasing/article_purchases.h"
#include "ovtrade/purchasing/direct_invoice.h"
#include "ovtrade/purchasing/goods_received_print.h"
#include "ovtrade/purchasing/icv_report.h"
#include "ovtrade/purchasing/invoices_to_receive.h"
#include "ovtrade/purchasing/open_purchase_orders.h"
#include "ovtrade/purchasing/order_advice.h"
#include "ovtrade/purchasing/placement.h"
#include "ovtrade/purchasing/purchase_copy.h"
#include "ovtrade/purchasing/purchase_form.h"
#include "ovtrade/purchasing/purchase_line_form.h"
#include "ovtrade/purchasing/purchase_lines_per_article.h"
#include "ovtrade/purchasing/purchase_list.h"
#include "ovtrade/purchasing/purchase_prints.h"
#include "ovtrade/purchasing/receipt_window.h"
#include "ovtrade/purchasing/supplier_price_form.h"
#include "ovtrade/purchasing/supplier_price_list.h"
#include "ovtrade/purchasing/supplier_purchases.h"
#include "ovtrade/slips/order_intake_report.h"
#include "ovtrade/slips/slip_copy_print.h"
#include "ovtrade/slips/slip_list.h"
#include "ovtrade/slips/slip_report.h"
#include "ovtrade/slips/slip_window.h"
#include "ovtrade/statistics/added_value.h"
#include "ovtrade/statistics/article_trend.h"
#include "ovtrade/statistics/icl_report.h"
#include "ovtrade/statistics/intrastat.h"
#include "ovtrade/statistics/turnover_area.h"
#include "ovtrade/statistics/turnover_articles.h"
#include "ovtrade/statistics/turnover_customers.h"
#include "ovtrade/stock/all_warehouses.h"
#include "ovtrade/stock/allocation_windows.h"
#include "ovtrade/stock/count_list.h"
#include "ovtrade/stock/economic_stock.h"
#include "ovtrade/stock/import_wizard.h"
#include "ovtrade/stock/material_use.h"
#include "ovtrade/stock/minmax.h"
#include "ovtrade/stock/mutation_form.h"
#include "ovtrade/stock/price_check.h"
#include "ovtrade/stock/revaluation_window.h"
#include "ovtrade/stock/slow_moving.h"
#include "ovtrade/stock/stock_browse.h"
#include "ovtrade/stock/stock_card.h"
#include "ovtrade/stock/stock_list.h"
#include "ovtrade/stock/turnover.h"
#include "runtime/ui/kit/registry.h"

namespace ovtrade {

namespace {

// Stock articles of group 10 each with a mutation of 5 moved within the reports' periods and
// before their reference dates: rows for the turnover speed and the slow-moving stock alike.
rt::ui::ReportDecl stock_movement_rows() {
  return rt::ui::ReportDecl{
      .tables = {Access::ARTIKEL, Access::REGEL},
      .qualify = [](const rt::FileManager& table, rt::Record& row, int i) {
        const std::string code = "SNEL" + std::to_string(i);
        if (&table == Access::ARTIKEL) {
          auto& article = static_cast<ARTIKEL&>(row);
          article.CODE = code;
          article.VOORRAAD = 1;
          article.GROEP = 10;
          return;
        }
        auto& line = static_cast<REGEL&>(row);
        line.ARTIKEL = code;
        line.MAGAZIJN = 1;
        line.MAGAZIJNDATUM = 82000;
        line.GELEVERD = rt::Decimal(5);
        line.VERKOOPORDER = 0;
        line.VERKOOPPAKBON = 0;
        line.INKOOPID = 0;
        line.REPARATIE = 0;
      }};
}

}  // namespace

void register_windows() {
  rt::ui::register_windows("Ovtrade", {
      // Sales orders: the frame's orders and quotes, the order indicator, the dashboard.
      {.procedure = "BrowseVerkoopOrder", .kind = rt::ui::DeclKind::List, .run_with = BrowseVerkoopOrder,
       .arguments = {"", "O", "B2B", "D"}, .list = orders::order_list},
      // The open lines of an article: from the frame without one, from the stock and history windows with theirs.
      {.procedure = "BrowseVerkoopOrderArtikelen", .kind = rt::ui::DeclKind::List, .run_with = BrowseVerkoopOrderArtikelen,
       .arguments = {"", "KALK"}, .requests = {rt::ui::Request::None, rt::ui::Request::View},
       .list = orders::order_lines_per_article},
      // Sales invoices: the frame's invoices ("0") and periodic templates ("4"), a customer's from
      // the relation form.
      {.procedure = "BrowseVerkoopFactuur", .kind = rt::ui::DeclKind::List,
       .run_typed = [](const rt::ui::Arguments& a) { BrowseVerkoopFactuur(a.text(0), a.text(1)); },
       .parameters = {{}, {}}, .calls = {{"0", ""}, {"4", ""}, {"0", "1"}},
       .list_typed = [](const rt::ui::Arguments& a) { return invoicing::invoice_list(a.text(0), a.text(1)); }},
      // The invoices still to be finalised, from the invoice list's "Lijst" with its tab's status
      // in the buffer.
      {.procedure = "PresetNogTeFactureren", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetNogTeFactureren,
       .print_options_typed = [](const rt::ui::Arguments&) { return invoicing::to_invoice_options(0); }},
      // The invoice book, from the frame's "Facturenboek" on a thread of its own.
      {.procedure = "PresetVerkoopFacturen", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetVerkoopFacturen,
       .print_options_typed = [](const rt::ui::Arguments&) { return invoicing::invoice_book_options(); }},
      // An invoice's copy or proforma from the invoice form (its VKF:ID), the period's copies
      // from the invoice list (0).
      {.procedure = "PresetKopieFactuur", .kind = rt::ui::DeclKind::PrintOptions,
       .run_typed = [](const rt::ui::Arguments& a) { PresetKopieFactuur(a.long_at(0)); },
       .parameters = {{.type = rt::ui::ArgType::Long}}, .calls = {{"0"}, {"1"}},
       .print_options_typed = [](const rt::ui::Arguments& a) { return invoicing::invoice_copy_window(a.long_at(0)); }},
      // The periodic run, from the periodic invoices' "Factureren".
      {.procedure = "PresetPeriodiekeFactuur", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetPeriodiekeFactuur,
       .print_options_typed = [](const rt::ui::Arguments&) { return invoicing::periodic_invoices_window(); }},
      // Packing slips, from the frame's menu on a thread of their own.
      {.procedure = "BrowseVerkoopPakbon", .kind = rt::ui::DeclKind::List, .run = BrowseVerkoopPakbon,
       .list = [](std::string_view) { return slips::slip_list(); }},
      // The technical stock per warehouse, from the frame's "Voorraad" menu.
      {.procedure = "BrowseVoorraad", .kind = rt::ui::DeclKind::List, .run = BrowseVoorraad,
       .requests = {rt::ui::Request::None}, .list = [](std::string_view) { return stock::technical_stock_browse(); }},
      // The revaluation at new warehouse prices: from the frame's menu and the goods receipt
      // without arguments, from the purchase-order forms with an article and its new price.
      {.procedure = "PresetMagazijnprijzen", .kind = rt::ui::DeclKind::PrintOptions,
       .run_typed = [](const rt::ui::Arguments& a) { PresetMagazijnprijzen(a.text(0), a.text(1)); },
       .parameters = {{}, {}}, .calls = {{"", ""}, {"BOUT", "12.50"}},
       .print_options_typed = [](const rt::ui::Arguments& a) {
         return stock::revaluation_options(stock::revaluation_choices(a.text(0), a.text(1)));
       }},
      // The stock mutation of one article, from the stock browse on its row and warehouse.
      {.procedure = "UpdateVoorraad", .kind = rt::ui::DeclKind::Form,
       .run_typed = [](const rt::ui::Arguments& a) { UpdateVoorraad(a.text(0), a.byte_at(1)); },
       .parameters = {{}, {.type = rt::ui::ArgType::Byte}}, .calls = {{"", "1"}},
       .requests = {rt::ui::Request::Change},
       .form_typed = [](const rt::ui::Call& call, const rt::ui::Arguments& a) {
         return stock::mutation_form(call, a.text(0), a.byte_at(1));
       }},
      // The import of a file of stock mutations, from the stock browse for its warehouse.
      {.procedure = "ImportVoorraad", .kind = rt::ui::DeclKind::Wizard,
       .run_typed = [](const rt::ui::Arguments& a) { ImportVoorraad(a.byte_at(0)); },
       .parameters = {{.type = rt::ui::ArgType::Byte}}, .calls = {{"1"}}},
      // The stock card of an article in a warehouse (blank: the user's default), from the stock
      // browse on its row and from the article form. It opens no form: its lines only show.
      {.procedure = "BrowseArtikelkaart", .kind = rt::ui::DeclKind::ListWith,
       .run_typed = [](const rt::ui::Arguments& a) { BrowseArtikelkaart(a.text(0), a.text(1)); },
       .parameters = {{}, {}}, .calls = {{"", ""}, {"", "1"}}, .requests = {rt::ui::Request::None}},
      // Its options, from the card's "Afdrukken".
      {.procedure = "PresetArtikelkaart", .kind = rt::ui::DeclKind::PrintOptions,
       .run_typed = [](const rt::ui::Arguments& a) { PresetArtikelkaart(a.text(0), a.text(1)); },
       .parameters = {{}, {}}, .calls = {{"", "1"}},
       .print_options_typed = [](const rt::ui::Arguments& a) { return stock::stock_card_options(a.text(0), a.text(1)); }},
      // The card printed or as a sheet, every movement or a period, from its options window.
      {.procedure = "ReportArtikelkaart", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) {
         ReportArtikelkaart(a.text(0), a.byte_at(1), a.long_at(2), a.long_at(3), a.text(4));
       },
       .parameters = {{}, {.type = rt::ui::ArgType::Byte}, {.type = rt::ui::ArgType::Long},
                      {.type = rt::ui::ArgType::Long}, {}},
       .calls = {{"KAART", "1", "0", "0", "P"}, {"KAART", "1", "0", "0", "E"}},
       .report = [] {
         return rt::ui::ReportDecl{
             .tables = {Access::REGEL},
             .qualify =
                 [](const rt::FileManager&, rt::Record& row, int) {
                   auto& line = static_cast<REGEL&>(row);
                   line.ARTIKEL = "KAART";
                   line.MAGAZIJN = 1;
                   line.VERKOOPORDER = 0;
                   line.INKOOPID = 0;
                   line.REPARATIE = 0;
                 }};
       }},
      // The count list of a warehouse, from the frame's "Voorraad" menu on a thread of its own.
      {.procedure = "PresetTellijst", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetTellijst,
       .print_options_typed = [](const rt::ui::Arguments&) { return stock::count_list_options(); }},
      // The stock reports of material consumption and of minimum and maximum stock, from the
      // frame's "Voorraad" menu on threads of their own.
      {.procedure = "PresetMinMax", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetMinMax,
       .print_options_typed = [](const rt::ui::Arguments&) { return stock::minmax_options(); }},
      {.procedure = "PresetMateriaalVerbruik", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetMateriaalVerbruik,
       .print_options_typed = [](const rt::ui::Arguments&) { return stock::material_use_options(); }},
      {.procedure = "ReportMinMax", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) {
         ReportMinMax(a.short_at(0), a.text(1), a.text(2), a.text(3), a.text(4));
       },
       .parameters = {{.type = rt::ui::ArgType::Short}, {}, {}, {}, {}},
       .calls = {{"0", "B", "T", "C", "P"}, {"0", "M", "E", "O", "E"}},
       .report = [] {
         return rt::ui::ReportDecl{
             .tables = {Access::ARTIKEL},
             .qualify = [](const rt::FileManager&, rt::Record& row, int) {
               // A minimum above any stock the rows can have.
               static_cast<ARTIKEL&>(row).MINIMUMVOORRAAD = 1000000;
             }};
       }},
      {.procedure = "ReportMateriaalverbruik", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) {
         ReportMateriaalverbruik(a.long_at(0), a.long_at(1), a.byte_at(2), a.text(3));
       },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Byte}, {}},
       .calls = {{"82620", "82650", "0", "P"}, {"82620", "82650", "1", "E"}},
       .report = [] {
         return rt::ui::ReportDecl{
             .tables = {Access::VERKOOPPAKBON, Access::REGEL},
             .qualify = [](const rt::FileManager& table, rt::Record& row, int i) {
               // Slips within the period, each with a line that carries a warehouse.
               if (&table == Access::VERKOOPPAKBON) {
                 auto& slip = static_cast<VERKOOPPAKBON&>(row);
                 slip.NUMMER = i;
                 slip.DATUM = 82630;
               } else {
                 auto& line = static_cast<REGEL&>(row);
                 line.VERKOOPPAKBON = i;
                 line.MAGAZIJN = 1;
               }
             }};
       }},
      // The stock allocation to back orders, from the frame's "Voorraad" menu on a thread of
      // its own: its options window, then the list of the result over the work table it named,
      // and the list's print options.
      {.procedure = "PresetToewijzenVoorraad", .kind = rt::ui::DeclKind::Process, .run = PresetToewijzenVoorraad},
      {.procedure = "BrowseToewijzenVoorraad", .kind = rt::ui::DeclKind::List,
       .run_typed = [](const rt::ui::Arguments& a) { BrowseToewijzenVoorraad(a.byte_at(0), a.text(1)); },
       .parameters = {{.type = rt::ui::ArgType::Byte}, {}}, .calls = {{"1", "F"}, {"1", "D"}},
       .requests = {rt::ui::Request::None},
       .before = [] { BST::OPENPOSTEN = "\\001\\OPPTOEWIJZEN"; },
       .list_typed = [](const rt::ui::Arguments& a) {
         return stock::allocation_list(a.byte_at(0), a.text(1).empty() ? 'F' : a.text(1).front());
       }},
      {.procedure = "PresetReportToewijzenVoorraad", .kind = rt::ui::DeclKind::PrintOptions,
       .run_typed = [](const rt::ui::Arguments& a) { PresetReportToewijzenVoorraad(a.text(0), a.byte_at(1)); },
       .parameters = {{}, {.type = rt::ui::ArgType::Byte}}, .calls = {{"F", "0"}, {"L", "1"}},
       .print_options_typed = [](const rt::ui::Arguments& a) {
         return stock::allocation_report_options(a.text(0).empty() ? 'F' : a.text(0).front(), a.byte_at(1));
       }},
      // The allocation report of its options window: priority, allocated lines only, output;
      // over the work table the options window of the run named.
      {.procedure = "ReportToewijzenVoorraad", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) { ReportToewijzenVoorraad(a.text(0), a.byte_at(1), a.text(2)); },
       .parameters = {{}, {.type = rt::ui::ArgType::Byte}, {}}, .calls = {{"F", "0", "P"}, {"D", "1", "E"}},
       .report = [] {
         return rt::ui::ReportDecl{
             .tables = {Access::OPENPOSTEN, Access::VERKOOPORDER, Access::ARTIKEL},
             .qualify = [](const rt::FileManager& table, rt::Record&, int) {
               if (&table == Access::OPENPOSTEN) OPP.TAG = 1;
             },
             .current = [] {
               MAG.clear();
               MAG.NUMMER = 1;
             },
             .prepare = [] { BST::OPENPOSTEN = "\\001\\OPPTOEWIJZEN"; }};
       }},
      // One alternative storage location, from the mutation form's list.
      {.procedure = "UpdateVoorraadSub", .kind = rt::ui::DeclKind::Form, .run = UpdateVoorraadSub,
       .form = stock::sub_location_form},
      // The stock list, current and historical, from the frame's "Voorraad" menu and the stock
      // browse (its warehouse and group).
      {.procedure = "PresetVoorraad", .kind = rt::ui::DeclKind::PrintOptions,
       .run_typed = [](const rt::ui::Arguments& a) { PresetVoorraad(a.text(0), a.text(1), a.text(2)); },
       .parameters = {{}, {}, {}},
       .calls = {{"", "", ""}, {"", "82214", ""}, {"1", "", "10"}},
       .print_options_typed = [](const rt::ui::Arguments& a) {
         return stock::stock_list_options(a.text(0), a.text(1), a.text(2));
       }},
      {.procedure = "ReportVoorraad", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) {
         ReportVoorraad(a.byte_at(0), a.short_at(1), a.byte_at(2), a.byte_at(3), a.byte_at(4), a.byte_at(5), a.text(6),
                        static_cast<rt::DateNum>(a.long_at(7)));
       },
       .parameters = {{.type = rt::ui::ArgType::Byte}, {.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Byte},
                      {.type = rt::ui::ArgType::Byte}, {.type = rt::ui::ArgType::Byte}, {.type = rt::ui::ArgType::Byte},
                      {}, {.type = rt::ui::ArgType::Long}},
       .calls = {{"0", "0", "1", "1", "1", "1", "P", "0"}, {"1", "0", "1", "1", "1", "1", "E", "0"},
                 {"1", "0", "1", "1", "1", "1", "P", "82214"}},
       .report = [] { return rt::ui::ReportDecl{.tables = {Access::ARTIKEL}, .qualify = [](const rt::FileManager& table,
                                                                                              rt::Record&, int) {
                        if (&table == Access::ARTIKEL) ART.VOORRAAD = 1;
                      }}; }},
      // The stock of every warehouse as one sheet, from the stock list's options.
      {.procedure = "ProcessVoorraadAlleMagazijnen", .kind = rt::ui::DeclKind::Process,
       .run_typed = [](const rt::ui::Arguments& a) {
         ProcessVoorraadAlleMagazijnen(a.short_at(0), a.byte_at(1), a.byte_at(2), a.byte_at(3), a.byte_at(4));
       },
       .parameters = {{.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Byte}, {.type = rt::ui::ArgType::Byte},
                      {.type = rt::ui::ArgType::Byte}, {.type = rt::ui::ArgType::Byte}},
       .calls = {{"0", "1", "0", "1", "1"}}},
      // The turnover speed and the slow-moving stock, from the frame's "Voorraad" menu on a
      // thread of their own.
      {.procedure = "PresetOmzetsnelheid", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetOmzetsnelheid,
       .print_options_typed = [](const rt::ui::Arguments&) { return stock::turnover_options(); }},
      {.procedure = "ReportOmzetsnelheid", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) {
         ReportOmzetsnelheid(static_cast<rt::DateNum>(a.long_at(0)), static_cast<rt::DateNum>(a.long_at(1)),
                             a.short_at(2), a.text(3), a.text(4));
       },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Long},
                      {.type = rt::ui::ArgType::Short}, {}, {}},
       .calls = {{"81849", "82214", "0", "C", "P"}, {"81849", "82214", "10", "O", "E"}},
       .report = stock_movement_rows},
      {.procedure = "PresetVoorraadIncourant", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetVoorraadIncourant,
       .print_options_typed = [](const rt::ui::Arguments&) { return stock::slow_moving_options(); }},
      {.procedure = "ReportVoorraadIncourant", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) {
         ReportVoorraadIncourant(static_cast<rt::DateNum>(a.long_at(0)), a.short_at(1), a.byte_at(2), a.text(3));
       },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Short},
                      {.type = rt::ui::ArgType::Byte}, {}},
       .calls = {{"82214", "0", "1", "P"}, {"82214", "10", "0", "E"}},
       .report = stock_movement_rows},
      // The warehouse price check, from the frame's "Voorraad" menu on a thread of its own, and
      // its report: group, differences only, currency, sort letter, output.
      {.procedure = "PresetControleMagazijnprijs", .kind = rt::ui::DeclKind::PrintOptions,
       .run = PresetControleMagazijnprijs,
       .print_options_typed = [](const rt::ui::Arguments&) { return stock::price_check_options(); }},
      {.procedure = "ReportControleMagazijnprijs", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) {
         ReportControleMagazijnprijs(a.short_at(0), a.byte_at(1), a.text(2), a.text(3), a.text(4));
       },
       .parameters = {{.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Byte}, {}, {}, {}},
       .calls = {{"0", "0", "", "C", "P"}, {"0", "1", "", "G", "E"}},
       .report = [] { return rt::ui::ReportDecl{.tables = {Access::ARTIKEL}, .qualify = [](const rt::FileManager& table,
                                                                                              rt::Record&, int) {
                        if (&table == Access::ARTIKEL) ART.VOORRAAD = 1;
                      }}; }},
      // The economic stock over every warehouse, from the frame's "Voorraad" menu on a thread of
      // its own; its options window from the menu (no group) and from the list (its group).
      {.procedure = "BrowseVoorraadEconomisch", .kind = rt::ui::DeclKind::List, .run = BrowseVoorraadEconomisch,
       .requests = {rt::ui::Request::None}, .list = [](std::string_view) { return stock::economic_stock_browse(); }},
      {.procedure = "PresetVoorraadEconomisch", .kind = rt::ui::DeclKind::PrintOptions,
       .run_typed = [](const rt::ui::Arguments& a) { PresetVoorraadEconomisch(a.text(0)); },
       .parameters = {{}}, .calls = {{""}, {"10"}},
       .print_options_typed = [](const rt::ui::Arguments& a) { return stock::economic_stock_options(a.text(0)); }},
      {.procedure = "ReportVoorraadEconomisch", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) { ReportVoorraadEconomisch(a.short_at(0), a.text(1)); },
       .parameters = {{.type = rt::ui::ArgType::Short}, {}}, .calls = {{"0", "P"}, {"10", "E"}},
       .report = [] {
         // Stock articles of group 10, each with a receipt: an article without figures is left out.
         return rt::ui::ReportDecl{
             .tables = {Access::ARTIKEL, Access::REGEL},
             .qualify = [](const rt::FileManager& table, rt::Record& row, int i) {
               const std::string code = "ECO" + std::to_string(i);
               if (&table == Access::ARTIKEL) {
                 auto& article = static_cast<ARTIKEL&>(row);
                 article.CODE = code;
                 article.VOORRAAD = 1;
                 article.GROEP = 10;
               } else if (&table == Access::REGEL) {
                 auto& line = static_cast<REGEL&>(row);
                 line.ARTIKEL = code;
                 line.MAGAZIJN = 1;
                 line.MAGAZIJNDATUM = 82214;
                 line.GELEVERD = i;
                 line.VERKOOPORDER = 0;
                 line.INKOOPID = 0;
                 line.REPARATIE = 0;
               }
             }};
       }},
      // One packing slip, viewed from the slip list with the slip in the buffer.
      {.procedure = "UpdateVerkoopPakbon", .kind = rt::ui::DeclKind::Form, .run = UpdateVerkoopPakbon,
       .requests = {rt::ui::Request::View}, .form = slips::slip_window},
      // A slip's free fields, from the slip list (a change needs a slip: the walk looks).
      {.procedure = "UpdateVerkoopPakbonReferentie", .kind = rt::ui::DeclKind::Form,
       .run = UpdateVerkoopPakbonReferentie, .requests = {rt::ui::Request::View}, .form = slips::slip_reference_form},
      // A slip's copy, from the slip list and the slip window with the slip in the buffer.
      {.procedure = "PresetKopiePakbon", .kind = rt::ui::DeclKind::PrintOptions,
       .run_typed = [](const rt::ui::Arguments& a) { PresetKopiePakbon(a.long_at(0)); },
       .parameters = {{.type = rt::ui::ArgType::Long}}, .calls = {{"1"}},
       .print_options_typed = [](const rt::ui::Arguments& a) { return slips::slip_copy_window(a.long_at(0)); }},
      // The slip list report, from the slip list's "Lijst" with its tab's customer and shipping method.
      {.procedure = "PresetPakbonnen", .kind = rt::ui::DeclKind::PrintOptions,
       .run_typed = [](const rt::ui::Arguments& a) { PresetPakbonnen(a.long_at(0), a.byte_at(1), a.byte_at(2)); },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Byte}, {.type = rt::ui::ArgType::Byte}},
       .calls = {{"0", "0", "0"}, {"1", "1", "1"}},
       .print_options_typed = [](const rt::ui::Arguments& a) {
         return slips::slip_report_options(a.long_at(0), a.byte_at(1), a.byte_at(2));
       }},
      // The order intake report, from the frame's menu on a thread of its own.
      {.procedure = "PresetVerkooporderIntake", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetVerkooporderIntake,
       .print_options_typed = [](const rt::ui::Arguments&) { return slips::order_intake_options(); }},
      // A slip's parcels registered with its carrier, from order processing and the slip window.
      {.procedure = "ZendingAanmelden", .kind = rt::ui::DeclKind::Window,
       .run_typed = [](const rt::ui::Arguments& a) { ZendingAanmelden(a.long_at(0)); },
       .parameters = {{.type = rt::ui::ArgType::Long}}, .calls = {{"1"}}, .requests = {rt::ui::Request::None}},
      // Sales prices
      // The currency of a new price: blank from the article form, the list's from the price list.
      {.procedure = "UpdateArtikelPrijsVerkoop", .kind = rt::ui::DeclKind::Form, .run_with = UpdateArtikelPrijsVerkoop,
       .arguments = {"", "USD"}, .form_with = [](std::string_view valuta) { return artikel_prijs_verkoop_form(valuta); }},
      // The price list: plain, a customer's, a picking list for an order or a quote (the
      // lookup of the line forms is the select request).
      {.procedure = "BrowsePrijslijst", .kind = rt::ui::DeclKind::List,
       .run_result = [](const rt::ui::Arguments& a) {
         return rt::ui::Result::of_long(BrowsePrijslijst(a.text(0), a.text(1), a.text(2)));
       },
       .result = rt::ui::ArgType::Long, .parameters = {{}, {}, {}},
       .calls = {{"", "", ""}, {"USD", "", ""}, {"", "1", ""}, {"", "1", "V"}, {"", "1", "O"}},
       .list_typed = [](const rt::ui::Arguments& a) {
         return prices::price_list(prices::price_list_state(prices::read_opening(a.text(0), a.text(1), a.text(2))));
       }},
      // The purchase placement sheet's options, from the frame's menu; OK runs the sheet.
      {.procedure = "PresetInkooporderPlacement", .kind = rt::ui::DeclKind::PrintOptions,
       .run = PresetInkooporderPlacement,
       .print_options_typed = [](const rt::ui::Arguments&) {
         return purchasing::placement_options(purchasing::placement_choices());
       }},
      // The supplier price list: the purchase line form's lookup (select request), the order
      // form's quick add to its document ("I" and its ID), a new order or request from the list.
      {.procedure = "BrowsePrijslijstInkoop", .kind = rt::ui::DeclKind::List,
       .run_result = [](const rt::ui::Arguments& a) {
         return rt::ui::Result::of_long(BrowsePrijslijstInkoop(a.text(0), a.text(1), a.text(2)));
       },
       .result = rt::ui::ArgType::Long, .parameters = {{}, {}, {}},
       .calls = {{"", "500", ""}, {"EUR", "500", "I1"}, {"", "500", "A"}},
       .list_typed = [](const rt::ui::Arguments& a) {
         return purchasing::supplier_price_list(purchasing::read_supplier_opening(a.text(0), a.text(1), a.text(2)));
       }},
      // A relation's agreement: (0, '', '', 0) from the relation form's list, the customer with
      // the article and currency or the group from the order and invoice lines.
      {.procedure = "UpdateRelatiePrijsAfspraak", .kind = rt::ui::DeclKind::Form,
       .run_typed = [](const rt::ui::Arguments& a) {
         UpdateRelatiePrijsAfspraak(a.long_at(0), a.text(1), a.text(2), a.short_at(3));
       },
       .parameters = {{.type = rt::ui::ArgType::Long}, {}, {}, {.type = rt::ui::ArgType::Short}},
       .calls = {{"0", "", "", "0"}, {"1", "A1", "EUR", "0"}, {"1", "", "", "3"}},
       .form_typed = [](const rt::ui::Arguments& a) {
         return relatie_prijsafspraak_form(a.long_at(0), a.text(1), a.text(2), a.short_at(3));
       }},
      // The price list's print options: its currency, the customer of a conditional list, its
      // group and brand.
      {.procedure = "PresetPrijslijst", .kind = rt::ui::DeclKind::PrintOptions,
       .run_typed = [](const rt::ui::Arguments& a) { PresetPrijslijst(a.text(0), a.long_at(1), a.short_at(2), a.long_at(3)); },
       .parameters = {{}, {.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Long}},
       .calls = {{"", "0", "0", "0"}, {"EUR", "1", "3", "2"}},
       .print_options_typed = [](const rt::ui::Arguments& a) {
         return prijslijst_preset(a.text(0), a.long_at(1), a.short_at(2), a.long_at(3));
       }},
      // The bulk price change: the price list's currency and group, or none from the frame.
      {.procedure = "PresetPrijsVerkoopBulk", .kind = rt::ui::DeclKind::Process,
       .run_typed = [](const rt::ui::Arguments& a) { PresetPrijsVerkoopBulk(a.text(0), a.short_at(1)); },
       .parameters = {{}, {.type = rt::ui::ArgType::Short}}, .calls = {{"", "0"}, {"EUR", "3"}}},
      // Sales orders: the list and the open-lines window pass mode 0.
      {.procedure = "UpdateVerkoopOrder", .kind = rt::ui::DeclKind::Document,
       .run_typed = [](const rt::ui::Arguments& a) { UpdateVerkoopOrder(a.byte_at(0)); },
       .parameters = {{.type = rt::ui::ArgType::Byte}}, .calls = {{"0"}},
       .document = [](const rt::ui::Call& call) { return orders::order_document(call); }},
      // Purchase requests and orders: the frame's list without an argument, a supplier's from the
      // relation form with his number.
      {.procedure = "BrowseInkoopOrder", .kind = rt::ui::DeclKind::List, .run_with = BrowseInkoopOrder,
       .arguments = {"", "1"}, .list = purchasing::purchase_list},
      // One purchase document, from the list and, to view, from the windows of other parts.
      {.procedure = "UpdateInkoopOrder", .kind = rt::ui::DeclKind::Document, .run = UpdateInkoopOrder,
       .document = purchasing::purchase_document},
      // The goods receipt of the purchase order in the buffer, from the order form's "Boeken".
      {.procedure = "ProcessInkoopOrder", .kind = rt::ui::DeclKind::Settings,
       .run_typed = [](const rt::ui::Arguments& a) { ProcessInkoopOrder(a.byte_at(0)); },
       .parameters = {{.type = rt::ui::ArgType::Byte, .optional = true}}, .calls = {{}, {"0"}}},
      // The purchase order list's copy of the selected document, by its ID (and number).
      {.procedure = "CopyInkoopOrder", .kind = rt::ui::DeclKind::Settings,
       .run_typed = [](const rt::ui::Arguments& a) { CopyInkoopOrder(a.long_at(0), a.long_at(1)); },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Long, .optional = true}},
       .calls = {{"1"}, {"1", "1"}}},
      // The supplier's invoice of a receipt booked at once: order, supplier, date, currency,
      // amount and account of the receipt.
      {.procedure = "DirectBoekenInkoopfactuur", .kind = rt::ui::DeclKind::Settings,
       .run_typed = [](const rt::ui::Arguments& a) {
         DirectBoekenInkoopfactuur(a.long_at(0), a.long_at(1), static_cast<rt::DateNum>(a.long_at(2)), a.text(3),
                                   a.real_at(4), a.long_at(5));
       },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Long},
                      {}, {.type = rt::ui::ArgType::Real}, {.type = rt::ui::ArgType::Long}},
       .calls = {{"1", "500", "0", "EUR", "100", "4000"}},
       .requests = {rt::ui::Request::Insert}},
      // The purchase lines of an article still to place or receive: from the frame without one,
      // from the stock and history windows with theirs.
      {.procedure = "BrowseInkoopOrderArtikelen", .kind = rt::ui::DeclKind::List, .run_with = BrowseInkoopOrderArtikelen,
       .arguments = {"", "KALK"}, .requests = {rt::ui::Request::None, rt::ui::Request::View},
       .list = purchasing::purchase_lines_per_article},
      // The order advice, from the frame's "Besteladvies" on a thread of its own.
      {.procedure = "PresetBesteladvies", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetBesteladvies,
       .print_options_typed = [](const rt::ui::Arguments&) { return purchasing::order_advice_options(); }},
      // The EU listings: acquisitions ('') from the purchase and ledger menus, supplies ("L")
      // from the ledger menu.
      {.procedure = "PresetICV", .kind = rt::ui::DeclKind::PrintOptions, .run_with = PresetICV,
       .arguments = {"", "L"},
       .print_options_typed = [](const rt::ui::Arguments& a) { return purchasing::icv_options(a.text(0)); }},
      // A supplier's purchase price, from the relation form's list and the supplier price list.
      {.procedure = "UpdateRelatiePrijsInkoop", .kind = rt::ui::DeclKind::Form, .run = UpdateRelatiePrijsInkoop,
       .form = purchasing::supplier_price_form},
      // Purchases per supplier, from the purchase overviews.
      {.procedure = "PresetInkoopArtikelen", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetInkoopArtikelen,
       .print_options_typed = [](const rt::ui::Arguments&) { return purchasing::supplier_purchases_options(); }},
      // The purchase document's prints, on the order form's thread, each answering nonzero
      // when the document went out (the form places an order only then).
      {.procedure = "PresetInkooporder", .kind = rt::ui::DeclKind::PrintOptions,
       .run_result = [](const rt::ui::Arguments&) { return rt::ui::Result::of_byte(PresetInkooporder()); },
       .result = rt::ui::ArgType::Byte,
       .print_options_typed = [](const rt::ui::Arguments&) {
         return purchasing::purchase_order_print_window(std::make_shared<purchasing::PurchasePrint>());
       }},
      {.procedure = "PresetAanvraag", .kind = rt::ui::DeclKind::PrintOptions,
       .run_result = [](const rt::ui::Arguments&) { return rt::ui::Result::of_byte(PresetAanvraag()); },
       .result = rt::ui::ArgType::Byte,
       .print_options_typed = [](const rt::ui::Arguments&) {
         return purchasing::price_request_print_window(std::make_shared<purchasing::PurchasePrint>());
       }},
      // A supplier's purchase history, with an article from the order form and its line form,
      // without one from the relation form; its line's details and its print window.
      {.procedure = "BrowseArtikelInkopen", .kind = rt::ui::DeclKind::List,
       .run_typed = [](const rt::ui::Arguments& a) { BrowseArtikelInkopen(a.text(0), a.text(1)); },
       .parameters = {{}, {}}, .calls = {{"500", "ZAAI-MAIS"}, {"500", ""}},
       .requests = {rt::ui::Request::None},
       .list_typed = [](const rt::ui::Arguments& a) { return purchasing::article_purchases(a.text(0), a.text(1)); }},
      {.procedure = "InfoArtikelInkopen", .kind = rt::ui::DeclKind::Window, .run = InfoArtikelInkopen,
       .requests = {rt::ui::Request::None}},
      {.procedure = "PresetArtikelInkopen", .kind = rt::ui::DeclKind::PrintOptions,
       .run_typed = [](const rt::ui::Arguments& a) { PresetArtikelInkopen(a.long_at(0), a.text(1)); },
       .parameters = {{.type = rt::ui::ArgType::Long}, {}}, .calls = {{"500", ""}, {"500", "ZAAI-MAIS"}},
       .print_options_typed = [](const rt::ui::Arguments& a) {
         return purchasing::article_purchases_options(a.long_at(0), a.text(1));
       }},
      // The invoices still to receive, from the frame's menu on a thread of its own.
      {.procedure = "PresetTeOntvangenFacturen", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetTeOntvangenFacturen,
       .print_options_typed = [](const rt::ui::Arguments&) { return purchasing::invoices_to_receive_options(); }},
      // The packing list of the order form's purchase order, answering nonzero when it printed.
      {.procedure = "PresetOntvangenGoederen", .kind = rt::ui::DeclKind::PrintOptions,
       .run_result = [](const rt::ui::Arguments&) { return rt::ui::Result::of_byte(PresetOntvangenGoederen()); },
       .result = rt::ui::ArgType::Byte,
       .print_options_typed = [](const rt::ui::Arguments&) {
         return purchasing::goods_received_print_window(std::make_shared<purchasing::PackingListPrint>());
       }},
      // The open purchase orders of the purchase order list's supplier (0: all).
      {.procedure = "PresetLopendeInkoopOrders", .kind = rt::ui::DeclKind::PrintOptions,
       .run_typed = [](const rt::ui::Arguments& a) { PresetLopendeInkoopOrders(a.long_at(0)); },
       .parameters = {{.type = rt::ui::ArgType::Long}}, .calls = {{"0"}, {"500"}},
       .print_options_typed = [](const rt::ui::Arguments& a) {
         return purchasing::open_purchase_orders_options(a.long_at(0));
       }},
      // A line of the purchase order form's grid, on the form's thread.
      {.procedure = "UpdateInkoopOrderRegel", .kind = rt::ui::DeclKind::Form, .run = UpdateInkoopOrderRegel,
       .form = purchasing::purchase_line_form},
      // A line of the order form's grid, on the form's thread.
      {.procedure = "UpdateVerkoopOrderRegel", .kind = rt::ui::DeclKind::Form, .run = UpdateVerkoopOrderRegel,
       .form = orders::order_line_form},
      // The order list's copy of the selected document, by its number.
      {.procedure = "CopyVerkoopOrder", .kind = rt::ui::DeclKind::Settings,
       .run_typed = [](const rt::ui::Arguments& a) { CopyVerkoopOrder(a.long_at(0)); },
       .parameters = {{.type = rt::ui::ArgType::Long}}, .calls = {{"1"}}},
      // The order form's price refresh, on the form's thread.
      {.procedure = "UpdateVerkoopOrderRegelPrijzen", .kind = rt::ui::DeclKind::Settings,
       .run = UpdateVerkoopOrderRegelPrijzen},
      // Processing one order, on the caller's thread with the order in its buffer.
      {.procedure = "PresetVerkoopOrder", .kind = rt::ui::DeclKind::Settings,
       .run_typed = [](const rt::ui::Arguments& a) { PresetVerkoopOrder(a.long_at(0)); },
       .parameters = {{.type = rt::ui::ArgType::Long}}, .calls = {{"1"}}},
      // Running orders: the order list's print button with the selection of its tab (status,
      // upper status, customer, region, delivery date, earlier dates).
      {.procedure = "PresetLopendeOrders", .kind = rt::ui::DeclKind::PrintOptions,
       .run_typed = [](const rt::ui::Arguments& a) {
         PresetLopendeOrders(a.byte_at(0), a.byte_at(1), a.long_at(2), a.text(3), a.long_at(4), a.byte_at(5));
       },
       .parameters = {{.type = rt::ui::ArgType::Byte}, {.type = rt::ui::ArgType::Byte}, {.type = rt::ui::ArgType::Long},
                      {}, {.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Byte}},
       .calls = {{"4", "0", "0", "", "0", "0"}, {"4", "5", "0", "", "0", "1"}, {"4", "0", "1", "", "0", "0"}},
       .print_options_typed = [](const rt::ui::Arguments& a) {
         return orders::running_orders_options(a.byte_at(0), a.byte_at(1), a.long_at(2), a.text(3), a.long_at(4),
                                               a.byte_at(5));
       }},
      // The order form's document prints, on the form's thread, each answering 1 when its
      // document went out; the confirmation with the amount a payment request offers.
      {.procedure = "PresetOfferte", .kind = rt::ui::DeclKind::PrintOptions,
       .run_result = [](const rt::ui::Arguments&) { return rt::ui::Result::of_byte(PresetOfferte()); },
       .result = rt::ui::ArgType::Byte,
       .print_options_typed = [](const rt::ui::Arguments&) {
         return orders::quote_print_window(std::make_shared<orders::DocumentPrint>());
       }},
      {.procedure = "PresetBevestiging", .kind = rt::ui::DeclKind::PrintOptions,
       .run_result = [](const rt::ui::Arguments& a) { return rt::ui::Result::of_byte(PresetBevestiging(a.real_at(0))); },
       .result = rt::ui::ArgType::Byte, .parameters = {{.type = rt::ui::ArgType::Real}}, .calls = {{"125.50"}},
       .print_options_typed = [](const rt::ui::Arguments&) {
         return orders::confirmation_print_window(std::make_shared<orders::DocumentPrint>());
       }},
      {.procedure = "PresetPaklijst", .kind = rt::ui::DeclKind::PrintOptions,
       .run_result = [](const rt::ui::Arguments&) { return rt::ui::Result::of_byte(PresetPaklijst()); },
       .result = rt::ui::ArgType::Byte,
       .print_options_typed = [](const rt::ui::Arguments&) {
         return orders::pick_list_print_window(std::make_shared<orders::DocumentPrint>());
       }},
      // Labels of the article list's article, or (blank) of the order line in the buffer.
      {.procedure = "PresetArtikelEtiket", .kind = rt::ui::DeclKind::PrintOptions, .run_with = PresetArtikelEtiket,
       .arguments = {"", "ZAK"},
       .print_options_typed = [](const rt::ui::Arguments& a) {
         auto p = std::make_shared<orders::DocumentPrint>();
         p->article = a.text(0);
         return orders::label_print_window(p);
       }},
      // Sales to purchase: one line from the order form's lines, the whole order from its header.
      {.procedure = "UpdateVerkoopRegelNaarInkoopOrder", .kind = rt::ui::DeclKind::Form,
       .run_typed = [](const rt::ui::Arguments& a) { UpdateVerkoopRegelNaarInkoopOrder(a.long_at(0), a.real_at(1)); },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Real}}, .calls = {{"1", "1.00"}},
       .form_typed = [](const rt::ui::Call& call, const rt::ui::Arguments& a) {
         return orders::line_to_purchase_form(call, a.long_at(0), a.real_at(1));
       }},
      {.procedure = "UpdateVerkoopNaarInkoopOrder", .kind = rt::ui::DeclKind::Form,
       .run_result = [](const rt::ui::Arguments& a) {
         return rt::ui::Result::of_text(UpdateVerkoopNaarInkoopOrder(a.byte_at(0), a.text(1)));
       },
       .result = rt::ui::ArgType::String,
       .parameters = {{.type = rt::ui::ArgType::Byte}, {}}, .calls = {{"4", "NL"}, {"0", ""}},
       .form_typed = [](const rt::ui::Call& call, const rt::ui::Arguments& a) {
         return orders::order_to_purchase_form(call, a.byte_at(0), a.text(1));
       }},
      // The serial numbers of a line, from the line form on its thread with the line in REG.
      {.procedure = "BrowseSerienummerVerkoop", .kind = rt::ui::DeclKind::List, .run = BrowseSerienummerVerkoop,
       .list = [](std::string_view) { return orders::serial_number_list(); }},
      {.procedure = "UpdateSerienummerVerkoop", .kind = rt::ui::DeclKind::Form, .run = UpdateSerienummerVerkoop,
       .form = orders::serial_number_form},
      // ---- Relation accounts: the open items with their booking, the sub-ledger card, its
      // manual matching and the prints of both.
      // The open items of debtors, creditors or one relation at a date (blank: asked), viewed,
      // looked up, or ticked and booked into the entry in the buffer ("T", "I", "GI", "VT").
      {.procedure = "BrowseOpenposten", .kind = rt::ui::DeclKind::List,
       .run_typed = [](const rt::ui::Arguments& a) { BrowseOpenposten(a.text(0), a.text(1), a.text(2)); },
       .parameters = {{}, {}, {}},
       .calls = {{"D", "82000", ""}, {"C", "82000", ""}, {"D", "82000", "T"}, {"1001", "82000", "VTUSD"},
                 {"D", "82000", "GI"}},
       .list_typed = [](const rt::ui::Arguments& a) {
         return accounts::open_items_browse(a.text(0), static_cast<rt::DateNum>(std::stol(std::string(a.text(1)))), a.text(2));
       }},
      // The sub-ledger card of a relation (its number) or of one picked of a kind ("D", "C");
      // the walk opens it empty, on no relation.
      {.procedure = "BrowseSubgrootboekkaart", .kind = rt::ui::DeclKind::List, .run_with = BrowseSubgrootboekkaart,
       .arguments = {"0"}, .list = [](std::string_view who) {
         return accounts::account_card(static_cast<std::int32_t>(std::stol(std::string(who))), accounts::relation_kind(
                                           static_cast<std::int32_t>(std::stol(std::string(who)))));
       }},
      // The manual matching of the card's highlighted line (a change needs a line: the walk looks).
      {.procedure = "UpdateSubgrootboekkaart", .kind = rt::ui::DeclKind::Form, .run = UpdateSubgrootboekkaart,
       .requests = {rt::ui::Request::View}, .form = accounts::matching_form},
      // The prints: the browse's open items at its date (0: the booking date, typed), and the
      // cards of one relation in a year or of every relation of a kind.
      {.procedure = "PresetOpenposten", .kind = rt::ui::DeclKind::PrintOptions,
       .run_typed = [](const rt::ui::Arguments& a) { PresetOpenposten(a.text(0), a.long_at(1), a.text(2)); },
       .parameters = {{}, {.type = rt::ui::ArgType::Long}, {}}, .calls = {{"D", "0", ""}, {"C", "82000", ""}},
       .print_options_typed = [](const rt::ui::Arguments& a) { return accounts::open_items_print(a.text(0), a.long_at(1)); }},
      {.procedure = "PresetSubGrootboekkaart", .kind = rt::ui::DeclKind::PrintOptions,
       .run_typed = [](const rt::ui::Arguments& a) { PresetSubGrootboekkaart(a.text(0), a.text(1)); },
       .parameters = {{}, {}}, .calls = {{"D", ""}, {"C", ""}, {"1001", "2026"}},
       .print_options_typed = [](const rt::ui::Arguments& a) { return accounts::account_card_print(a.text(0), a.text(1)); }},
      // Sales invoices: the invoice list passes the status of a new invoice (0, or a periodic
      // one); the windows of other subsystems view the invoice in the buffer.
      {.procedure = "UpdateVerkoopFactuur", .kind = rt::ui::DeclKind::Document,
       .run_typed = [](const rt::ui::Arguments& a) { UpdateVerkoopFactuur(a.byte_at(0)); },
       .parameters = {{.type = rt::ui::ArgType::Byte}}, .calls = {{"0"}, {"5"}},
       .document = [](const rt::ui::Call& call) { return invoicing::invoice_document(call); }},
      // A line of the invoice form, on the form's thread with the invoice in VKF.
      {.procedure = "UpdateVerkoopFactuurRegel", .kind = rt::ui::DeclKind::Form, .run = UpdateVerkoopFactuurRegel,
       .form = invoicing::invoice_line_form},
      // Reference and remark of any invoice, from the invoice list (a change needs an invoice:
      // the walk looks).
      {.procedure = "UpdateVerkoopFactuurReferentie", .kind = rt::ui::DeclKind::Form,
       .run = UpdateVerkoopFactuurReferentie, .requests = {rt::ui::Request::View},
       .form = invoicing::invoice_reference_form},
      // The order and packing slip of an invoice line, from the invoice form.
      {.procedure = "PakbonOrderInfo", .kind = rt::ui::DeclKind::Settings,
       .run_typed = [](const rt::ui::Arguments& a) { PakbonOrderInfo(a.long_at(0), a.long_at(1)); },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Long}}, .calls = {{"1", "1"}}},
      // The invoice list's copy of the selected invoice, by its VKF:ID.
      {.procedure = "CopyVerkoopFactuur", .kind = rt::ui::DeclKind::Settings,
       .run_typed = [](const rt::ui::Arguments& a) { CopyVerkoopFactuur(a.long_at(0)); },
       .parameters = {{.type = rt::ui::ArgType::Long}}, .calls = {{"1"}}},
      // The nutrient data of a numbered invoice's line, from the invoice form (changed or looked at).
      {.procedure = "UpdateVerkoopFactuurRegelOvmineral", .kind = rt::ui::DeclKind::Form,
       .run = UpdateVerkoopFactuurRegelOvmineral, .requests = {rt::ui::Request::Change, rt::ui::Request::View},
       .form = invoicing::invoice_nutrients_form},
      // A quote's follow-up, from the quote print window on its thread with the quote in VKO.
      {.procedure = "OpvolgingOfferte", .kind = rt::ui::DeclKind::Form, .run = OpvolgingOfferte,
       .requests = {rt::ui::Request::Insert, rt::ui::Request::View}, .form = orders::quote_follow_up_form},
      // Finalising and sending invoices: one invoice by its VKF:ID, or 0 for the bulk run.
      {.procedure = "PresetVerkoopFactuur", .kind = rt::ui::DeclKind::PrintOptions,
       .run_typed = [](const rt::ui::Arguments& a) { PresetVerkoopFactuur(a.long_at(0)); },
       .parameters = {{.type = rt::ui::ArgType::Long}}, .calls = {{"0"}, {"1"}},
       .print_options_typed = [](const rt::ui::Arguments& a) {
         auto p = std::make_shared<invoicing::InvoicePrint>();
         p->id = a.long_at(0);
         return invoicing::invoice_print_window(p);
       }},
      // Call-off contracts, from the frame's menu on a thread of their own; a contract and its
      // lines on the list's thread.
      {.procedure = "BrowseVerkoopAfroepContract", .kind = rt::ui::DeclKind::List, .run = BrowseVerkoopAfroepContract,
       .list = [](std::string_view) { return calloff::contract_list(); }},
      {.procedure = "UpdateVerkoopAfroepContract", .kind = rt::ui::DeclKind::Document, .run = UpdateVerkoopAfroepContract,
       .document = [](const rt::ui::Call& call) { return calloff::contract_document(call); }},
      {.procedure = "UpdateVerkoopAfroepRegel", .kind = rt::ui::DeclKind::Form, .run = UpdateVerkoopAfroepRegel,
       .form = calloff::contract_line_form},
      // A contract's print, from the contract form with the contract in the buffer.
      {.procedure = "PresetAfroepContract", .kind = rt::ui::DeclKind::PrintOptions,
       .run_result = [](const rt::ui::Arguments&) { return rt::ui::Result::of_byte(PresetAfroepContract()); },
       .result = rt::ui::ArgType::Byte,
       .print_options_typed = [](const rt::ui::Arguments&) {
         return calloff::contract_print_window(std::make_shared<calloff::ContractPrint>());
       }},
      // The order list of a quote for the portal, from the order form with the quote in the buffer.
      {.procedure = "PresetUploadShoppingCart", .kind = rt::ui::DeclKind::Settings, .run = PresetUploadShoppingCart},
      // The remaining call-off quantities, from the contract list without a customer.
      {.procedure = "PresetArfroepContracten", .kind = rt::ui::DeclKind::PrintOptions,
       .run_typed = [](const rt::ui::Arguments& a) { PresetArfroepContracten(a.long_at(0)); },
       .parameters = {{.type = rt::ui::ArgType::Long, .optional = true}}, .calls = {{}, {"1"}},
       .print_options_typed = [](const rt::ui::Arguments&) { return calloff::remaining_options(); }},
      // An advance invoice of the order in the buffer, from the order form: its principal, and
      // the VAT code and revenue account of the advance's line.
      {.procedure = "PresetVoorschotnota", .kind = rt::ui::DeclKind::Settings,
       .run_typed = [](const rt::ui::Arguments& a) { PresetVoorschotnota(a.real_at(0), a.byte_at(1), a.long_at(2)); },
       .parameters = {{.type = rt::ui::ArgType::Real}, {.type = rt::ui::ArgType::Byte}, {.type = rt::ui::ArgType::Long}},
       .calls = {{"1000.00", "2", "8000"}}},
      // The balance of a contract line, from the order line form by the line's ID as text.
      {.procedure = "BrowseAfroepContractRegel", .kind = rt::ui::DeclKind::List, .run_with = BrowseAfroepContractRegel,
       .arguments = {"1", "0"}, .requests = {rt::ui::Request::None},
       .list = [](std::string_view line) { return calloff::call_off_deliveries(calloff::call_off_line_id(line)); }},
      // Sales statistics: the EU supplies listing and the Intrastat declaration, from the frame's
      // sales overviews.
      {.procedure = "PresetICL", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetICL,
       .print_options_typed = [](const rt::ui::Arguments&) { return statistics::icl_options(); }},
      {.procedure = "PresetIntrastatICL", .kind = rt::ui::DeclKind::Settings, .run = PresetIntrastatICL},
      // The added value per invoice, from the frame's sales overviews.
      {.procedure = "PresetToegevoegdeWaarde", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetToegevoegdeWaarde,
       .print_options_typed = [](const rt::ui::Arguments&) { return statistics::added_value_options(); }},
      // The turnover per country and per territory, from the frame's sales overviews.
      {.procedure = "PresetOmzetLand", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetOmzetLand,
       .print_options_typed = [](const rt::ui::Arguments&) {
         return statistics::turnover_area_options(statistics::Area::Country);
       }},
      {.procedure = "PresetOmzetRayon", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetOmzetRayon,
       .print_options_typed = [](const rt::ui::Arguments&) {
         return statistics::turnover_area_options(statistics::Area::Territory);
       }},
      // Their reports, called by the options windows: the period as day numbers, then each
      // report's choices and the output. The walk's invoices are dated 80001 to 80003, each with
      // its customer, country and territory; the listing's without VAT, and lines on each.
      {.procedure = "ReportICL", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) { ReportICL(a.long_at(0), a.long_at(1)); },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Long}},
       .calls = {{"80000", "80010"}},
       .report = [] {
         return rt::ui::ReportDecl{.tables = {Access::VERKOOPFACTUUR, Access::RELATIE, Access::LAND}};
       }},
      {.procedure = "ExcelICL", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) { ExcelICL(a.long_at(0), a.long_at(1)); },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Long}},
       .calls = {{"80000", "80010"}},
       .report = [] {
         return rt::ui::ReportDecl{.tables = {Access::VERKOOPFACTUUR, Access::RELATIE, Access::LAND}};
       }},
      {.procedure = "ExcelICLartikel", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) { ExcelICLartikel(a.long_at(0), a.long_at(1)); },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Long}},
       .calls = {{"80000", "80010"}},
       .report = [] {
         return rt::ui::ReportDecl{
             .tables = {Access::VERKOOPFACTUUR, Access::REGEL, Access::RELATIE, Access::LAND, Access::ARTIKEL}};
       }},
      {.procedure = "ReportToegevoegdeWaarde", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) {
         ReportToegevoegdeWaarde(a.long_at(0), a.long_at(1), a.byte_at(2), a.long_at(3), a.text(4), a.text(5));
       },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Byte},
                      {.type = rt::ui::ArgType::Long}, {}, {}},
       .calls = {{"80000", "80010", "0", "0", "", "P"}, {"80000", "80010", "1", "0", "", "E"}},
       .report = [] {
         return rt::ui::ReportDecl{.tables = {Access::VERKOOPFACTUUR, Access::REGEL, Access::RELATIE}};
       }},
      {.procedure = "ReportOmzetLand", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) {
         ReportOmzetLand(a.long_at(0), a.long_at(1), a.byte_at(2), a.text(3), a.text(4));
       },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Byte},
                      {}, {}},
       .calls = {{"80000", "80010", "0", "", "P"}, {"80000", "80010", "0", "", "E"}},
       .report = [] {
         return rt::ui::ReportDecl{.tables = {Access::VERKOOPFACTUUR, Access::RELATIE, Access::LAND}};
       }},
      {.procedure = "ReportOmzetRayon", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) {
         ReportOmzetRayon(a.long_at(0), a.long_at(1), a.byte_at(2), a.byte_at(3), a.text(4), a.text(5));
       },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Byte},
                      {.type = rt::ui::ArgType::Byte}, {}, {}},
       .calls = {{"80000", "80010", "1", "0", "", "P"}, {"80000", "80010", "0", "0", "", "E"}},
       .report = [] {
         return rt::ui::ReportDecl{.tables = {Access::VERKOOPFACTUUR, Access::RELATIE, Access::RAYON}};
       }},
      // Turnover graph: the frame's menu, a customer's forms (relation, order, invoice,
      // contract, repair) and the ledger cards (an account and its fiscal year).
      {.procedure = "WindowGrafiekOmzet", .kind = rt::ui::DeclKind::Views,
       .run_typed = [](const rt::ui::Arguments& a) { WindowGrafiekOmzet(a.text(0), a.text(1), a.text(2)); },
       .parameters = {{}, {}, {}}, .calls = {{"", "", ""}, {"1001", "", ""}, {"", "8000", "2024"}},
       .views_typed = [](const rt::ui::Arguments& a) {
         return analysis::turnover_graph_window(analysis::graph_state(a.text(0), a.text(1), a.text(2)));
       }},
      // Article total overview: its options window from the frame's stock overviews on a
      // thread of its own, and its report: reference date, group, supplier, margins, output
      // and the sort, code order when left off.
      {.procedure = "PresetArtikelTotaalOverzicht", .kind = rt::ui::DeclKind::PrintOptions,
       .run = PresetArtikelTotaalOverzicht,
       .print_options_typed = [](const rt::ui::Arguments&) { return analysis::article_overview_options(); }},
      {.procedure = "ReportArtikelTotaalOverzicht", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) {
         ReportArtikelTotaalOverzicht(static_cast<rt::DateNum>(a.long_at(0)), a.short_at(1), a.long_at(2), a.byte_at(3),
                                      a.text(4), a.text(5));
       },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Long},
                      {.type = rt::ui::ArgType::Byte}, {}, {.optional = true}},
       .calls = {{"82214", "0", "0", "1", "P"}, {"82214", "0", "0", "1", "E"}, {"82214", "0", "0", "0", "P", "O"}},
       .report = [] {
         return rt::ui::ReportDecl{.tables = {Access::ARTIKEL}, .qualify = [](const rt::FileManager& table,
                                                                                rt::Record& row, int) {
           if (&table != Access::ARTIKEL) return;
           auto& article = static_cast<ARTIKEL&>(row);
           article.VOORRAAD = 1;
           article.VERVALLEN = 0;
         }};
       }},
      // ---- Sales histories and stock information of an article or a customer.
      // A customer's sales history: beside the order, invoice, price-list and repair windows on a
      // thread of its own, and on the order line form's thread as a lookup of an earlier article.
      {.procedure = "BrowseArtikelVerkopen", .kind = rt::ui::DeclKind::List,
       .run_typed = [](const rt::ui::Arguments& a) { BrowseArtikelVerkopen(a.text(0), a.text(1)); },
       .parameters = {{}, {}}, .calls = {{"1001", "ZAAI-MAIS"}, {"1001", ""}},
       .requests = {rt::ui::Request::None, rt::ui::Request::Select},
       .list_typed = [](const rt::ui::Arguments& a) { return analysis::customer_history(a.text(0), a.text(1)); }},
      {.procedure = "InfoArtikelVerkopen", .kind = rt::ui::DeclKind::Window, .run = InfoArtikelVerkopen,
       .requests = {rt::ui::Request::None}},
      {.procedure = "PresetArtikelVerkopen", .kind = rt::ui::DeclKind::PrintOptions,
       .run_typed = [](const rt::ui::Arguments& a) { PresetArtikelVerkopen(a.long_at(0), a.text(1), a.short_at(2)); },
       .parameters = {{.type = rt::ui::ArgType::Long}, {}, {.type = rt::ui::ArgType::Short}},
       .calls = {{"1001", "", "0"}, {"1001", "ZAAI-MAIS", "0"}, {"1001", "", "2"}},
       .print_options_typed = [](const rt::ui::Arguments& a) {
         return analysis::customer_history_options(a.long_at(0), a.text(1), a.short_at(2));
       }},
      {.procedure = "ReportArtikelVerkopen", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) {
         ReportArtikelVerkopen(a.long_at(0), a.long_at(1), a.long_at(2), a.text(3), a.short_at(4), a.byte_at(5),
                               a.text(6));
       },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Long},
                      {}, {.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Byte}, {}},
       .calls = {{"80000", "80010", "1", "", "0", "1", "P"}, {"80000", "80010", "1", "", "0", "0", "E"}},
       .report = [] {
         return rt::ui::ReportDecl{
             .tables = {Access::REGEL, Access::VERKOOPFACTUUR},
             .qualify = [](const rt::FileManager& table, rt::Record& row, int) {
               if (&table == Access::VERKOOPFACTUUR) static_cast<VERKOOPFACTUUR&>(row).RELATIE = 1;
             }};
       }},
      // An article's sales and purchase histories, beside the price lists, the order windows and
      // the article form; the print window of its sales and the report it runs.
      {.procedure = "BrowseArtikelHistorieVerkopen", .kind = rt::ui::DeclKind::List,
       .run_with = BrowseArtikelHistorieVerkopen, .arguments = {"ZAAI-MAIS", ""}, .requests = {rt::ui::Request::None},
       .list = [](std::string_view article) {
         return analysis::article_history(analysis::article_sales_side(), article);
       }},
      {.procedure = "BrowseArtikelHistorieInkopen", .kind = rt::ui::DeclKind::List,
       .run_with = BrowseArtikelHistorieInkopen, .arguments = {"ZAAI-MAIS", ""}, .requests = {rt::ui::Request::None},
       .list = [](std::string_view article) {
         return analysis::article_history(analysis::article_purchases_side(), article);
       }},
      {.procedure = "PresetArtikelHistorieVerkopen", .kind = rt::ui::DeclKind::PrintOptions,
       .run_with = PresetArtikelHistorieVerkopen, .arguments = {"ZAAI-MAIS"},
       .print_options_with = [](std::string_view article) { return analysis::article_sales_options(article); }},
      {.procedure = "ReportArtikelHistorieVerkopen", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) {
         ReportArtikelHistorieVerkopen(a.long_at(0), a.long_at(1), a.text(2), a.text(3));
       },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Long}, {}, {}},
       .calls = {{"80000", "80010", "1 rij", "P"}, {"80000", "80010", "1 rij", "E"}},
       .report = [] {
         return rt::ui::ReportDecl{
             .tables = {Access::REGEL, Access::VERKOOPFACTUUR},
             .qualify = [](const rt::FileManager& table, rt::Record& row, int) {
               if (&table == Access::REGEL) static_cast<REGEL&>(row).ARTIKEL = "1 rij";
             }};
       }},
      // An article's stock in every regular warehouse, beside the order, price-list, purchase,
      // call-off and repair windows and the article form.
      {.procedure = "BrowseVoorraadInfo", .kind = rt::ui::DeclKind::List, .run_with = BrowseVoorraadInfo,
       .arguments = {"ZAAI-MAIS", ""}, .requests = {rt::ui::Request::None},
       .list = [](std::string_view article) { return analysis::stock_info(article); }},
      // Turnover per article and per customer, from the frame's sales overviews.
      {.procedure = "PresetOmzetArtikelen", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetOmzetArtikelen,
       .print_options_typed = [](const rt::ui::Arguments&) { return statistics::turnover_articles_options(); }},
      {.procedure = "PresetOmzetDebiteuren", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetOmzetDebiteuren,
       .print_options_typed = [](const rt::ui::Arguments&) { return statistics::turnover_customers_options(); }},
      // The twelve-month article trend, for all customers and per customer, from the frame's
      // sales overviews.
      {.procedure = "PresetOmzetArtikelVerloop", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetOmzetArtikelVerloop,
       .print_options_typed = [](const rt::ui::Arguments&) { return statistics::article_trend_options(); }},
      {.procedure = "PresetOmzetArtikelDebiteurVerloop", .kind = rt::ui::DeclKind::PrintOptions,
       .run = PresetOmzetArtikelDebiteurVerloop,
       .print_options_typed = [](const rt::ui::Arguments&) { return statistics::customer_article_trend_options(); }},
      // The trend itself, called by its options windows: for every customer or one, printed, as a
      // sheet (with the stock columns) or without preview; its four last arguments may be left off.
      {.procedure = "ReportOmzetDebiteurVerloop", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) {
         ReportOmzetDebiteurVerloop(a.long_at(0), a.short_at(1), a.byte_at(2), a.byte_at(3), a.text(4), a.short_at(5),
                                    a.byte_at(6), a.byte_at(7), a.byte_at(8));
       },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Byte},
                      {.type = rt::ui::ArgType::Byte}, {}, {.type = rt::ui::ArgType::Short, .optional = true},
                      {.type = rt::ui::ArgType::Byte, .optional = true}, {.type = rt::ui::ArgType::Byte, .optional = true},
                      {.type = rt::ui::ArgType::Byte, .optional = true}},
       .calls = {{"0", "2026", "12", "0", "P"}, {"0", "2026", "12", "1", "E"}, {"0", "2026", "12", "0", "E", "0", "1", "0", "1"}},
       .report = [] {
         return rt::ui::ReportDecl{
             .tables = {Access::VERKOOPFACTUUR, Access::REGEL, Access::ARTIKEL},
             .qualify = [](const rt::FileManager& table, rt::Record&, int i) {
               // Invoices of the year's months, each line on one of them with an article.
               if (&table == Access::VERKOOPFACTUUR) {
                 VKF.ID = i + 1;
                 VKF.DATUM = rt::make_date(2026, 3 + i, 10);
               }
               if (&table == Access::REGEL) {
                 REG.VERKOOPFACTUUR = i + 1;
                 if (rt::rtrimmed(REG.ARTIKEL).empty()) REG.ARTIKEL = "ART" + std::to_string(i + 1);
                 REG.VERBERGEN = 0;
               }
             }};
       }},
      // Sales targets: the frame's menu "Verkoopdoelen", a customer's, a territory's or a country's.
      {.procedure = "WindowVerkoopdoelen", .kind = rt::ui::DeclKind::Views,
       .run_typed = [](const rt::ui::Arguments& a) { WindowVerkoopdoelen(a.text(0)); },
       .parameters = {{}}, .calls = {{"REL"}, {"RAY"}, {"LND"}},
       .views_typed = [](const rt::ui::Arguments& a) { return analysis::sales_targets_window(analysis::targets_state(a.text(0))); }},
      // Turnover trend: the sales overviews (customers, 'D') and the purchase overviews (suppliers, 'C').
      {.procedure = "WindowOmzetverloopDebiteuren", .kind = rt::ui::DeclKind::Views,
       .run_typed = [](const rt::ui::Arguments& a) { WindowOmzetverloopDebiteuren(a.text(0)); },
       .parameters = {{}}, .calls = {{"D"}, {"C"}},
       .views_typed = [](const rt::ui::Arguments& a) { return analysis::turnover_trend_window(analysis::trend_state(a.text(0))); }},
      // Sales targets per customer: its options from the frame's "Verkoopdoelen" menu on a
      // thread of its own, and the list printed or as a sheet for a year up to a month.
      {.procedure = "PresetVerkoopDoelKlant", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetVerkoopDoelKlant,
       .print_options_typed = [](const rt::ui::Arguments&) { return analysis::sales_target_options(); }},
      {.procedure = "ReportVerkoopDoelKlant", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) { ReportVerkoopDoelKlant(a.short_at(0), a.byte_at(1), a.text(2)); },
       .parameters = {{.type = rt::ui::ArgType::Short}, {.type = rt::ui::ArgType::Byte}, {}},
       .calls = {{"0", "12", "P"}, {"0", "12", "E"}},
       .report = [] {
         return rt::ui::ReportDecl{.tables = {Access::VERKOOPDOEL},
                                   .qualify = [](const rt::FileManager&, rt::Record& row, int) {
                                     auto& target = static_cast<VERKOOPDOEL&>(row);
                                     target.BOEKJAAR = 0;
                                     if (target.RELATIE.value() == 0) target.RELATIE = 1;
                                   }};
       }},
      // The multi-selection turnover workbook: its options from the frame's "Overzichten" menu
      // on a thread of its own, and the run from them (from, to, filter, grouping, totals only,
      // margin).
      {.procedure = "PresetOmzetMulti", .kind = rt::ui::DeclKind::PrintOptions, .run = PresetOmzetMulti,
       .print_options_typed = [](const rt::ui::Arguments&) { return analysis::turnover_multi_options(); }},
      {.procedure = "ProcessOmzetMulti", .kind = rt::ui::DeclKind::Report,
       .run_typed = [](const rt::ui::Arguments& a) {
         ProcessOmzetMulti(a.long_at(0), a.long_at(1), a.text(2), a.text(3), a.byte_at(4), a.byte_at(5));
       },
       .parameters = {{.type = rt::ui::ArgType::Long}, {.type = rt::ui::ArgType::Long}, {}, {},
                      {.type = rt::ui::ArgType::Byte}, {.type = rt::ui::ArgType::Byte}},
       .calls = {{"0", "2958465", "", "A", "0", "1"}, {"0", "2958465", "", "KG", "1", "0"}},
       .report = [] {
         return rt::ui::ReportDecl{.tables = {Access::VERKOOPFACTUUR, Access::REGEL},
                                   .tells = "Uw overzicht staat in Excel"};
       }},
  });
}

}  // namespace ovtrade
