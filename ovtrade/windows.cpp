#include "ovtrade/windows.h"

#include "ovtrade/orders/order_form.h"
#include "ovtrade/orders/order_line_form.h"
#include "ovtrade/orders/order_lines_per_article.h"
#include "ovtrade/orders/order_list.h"
#include "ovtrade/prices/artikel_prijs_verkoop.h"
#include "runtime/ui/kit/registry.h"

namespace ovtrade {

void register_windows() {
  rt::ui::register_windows("Ovtrade", {
      // Sales orders: the frame's orders and quotes, the order indicator, the dashboard.
      {.procedure = "BrowseVerkoopOrder", .kind = rt::ui::DeclKind::List, .run_with = BrowseVerkoopOrder,
       .arguments = {"", "O", "B2B", "D"}, .list = orders::order_list},
      // The open lines of an article: from the frame without one, from the stock and history windows with theirs.
      {.procedure = "BrowseVerkoopOrderArtikelen", .kind = rt::ui::DeclKind::List, .run_with = BrowseVerkoopOrderArtikelen,
       .arguments = {"", "KALK"}, .requests = {rt::ui::Request::None, rt::ui::Request::View},
       .list = orders::order_lines_per_article},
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
  });
}

}  // namespace ovtrade
