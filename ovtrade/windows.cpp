#include "ovtrade/windows.h"

#include "ovtrade/orders/order_form.h"
#include "ovtrade/orders/order_line_form.h"
#include "ovtrade/orders/order_list.h"
#include "ovtrade/orders/quote_follow_up.h"
#include "ovtrade/orders/serial_numbers.h"
#include "ovtrade/prices/artikel_prijs_verkoop.h"
#include "runtime/ui/kit/registry.h"

namespace ovtrade {

void register_windows() {
  rt::ui::register_windows("Ovtrade", {
      // Sales orders: the frame's orders and quotes, the order indicator, the dashboard.
      {.procedure = "BrowseVerkoopOrder", .kind = rt::ui::DeclKind::List, .run_with = BrowseVerkoopOrder,
       .arguments = {"", "O", "B2B", "D"}, .list = orders::order_list},
      // Sales prices
      // The currency of a new price: blank from the article form, the list's from the price list.
      {.procedure = "UpdateArtikelPrijsVerkoop", .kind = rt::ui::DeclKind::Form, .run_with = UpdateArtikelPrijsVerkoop,
       .arguments = {"", "USD"}, .form_with = [](std::string_view valuta) { return artikel_prijs_verkoop_form(valuta); }},
      // Sales orders: the list and the open-lines window pass mode 0.
      {.procedure = "UpdateVerkoopOrder", .kind = rt::ui::DeclKind::Document,
       .run_typed = [](const rt::ui::Arguments& a) { UpdateVerkoopOrder(a.byte_at(0)); },
       .parameters = {{.type = rt::ui::ArgType::Byte}}, .calls = {{"0"}},
       .document = [](const rt::ui::Call& call) { return orders::order_document(call); }},
      // A line of the order form's grid, on the form's thread.
      {.procedure = "UpdateVerkoopOrderRegel", .kind = rt::ui::DeclKind::Form, .run = UpdateVerkoopOrderRegel,
       .form = orders::order_line_form},
      // The serial numbers of a line, from the line form on its thread with the line in REG.
      {.procedure = "BrowseSerienummerVerkoop", .kind = rt::ui::DeclKind::List, .run = BrowseSerienummerVerkoop,
       .list = [](std::string_view) { return orders::serial_number_list(); }},
      {.procedure = "UpdateSerienummerVerkoop", .kind = rt::ui::DeclKind::Form, .run = UpdateSerienummerVerkoop,
       .form = orders::serial_number_form},
      // A quote's follow-up, from the quote print window on its thread with the quote in VKO.
      {.procedure = "OpvolgingOfferte", .kind = rt::ui::DeclKind::Form, .run = OpvolgingOfferte,
       .requests = {rt::ui::Request::Insert, rt::ui::Request::View}, .form = orders::quote_follow_up_form},
  });
}

}  // namespace ovtrade
