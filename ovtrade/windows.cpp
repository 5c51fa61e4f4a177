#include "ovtrade/windows.h"

#include "ovtrade/orders/order_form.h"
#include "ovtrade/orders/order_line_form.h"
#include "ovtrade/orders/order_list.h"
#include "ovtrade/orders/print_windows.h"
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
  });
}

}  // namespace ovtrade
