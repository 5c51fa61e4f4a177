#include "ovtrade/orders/order_lines.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/documents.h"
#include "ovtrade/orders/order_form_state.h"
#include "runtime/ui/kit/document.h"

namespace ovtrade::orders {

namespace {

rt::ui::LineGrid line_grid(const std::shared_ptr<OrderForm>& st) {
  // The quantities and the discount as the lines show them: "12", "2,5", "5%".
  const auto quantity = [](rt::Dec<9, 2>& f) { return [&f] { return Ovlogic::DECIMAALNAARSTRING(f.value()); }; };
  (void)st;
  return rt::ui::LineGrid{
      .tab = "Algemeen",
      .lines = Access::REGEL,
      .relate = Relate::REGEL,
      .key = &REG.OrderKey,
      .header_fields = {&VKO.NUMMER},
      .columns =
          {
              {.name = "Reg", .title = "Reg", .value = [] {
                 return REG.VERBERGEN.value() != 0 ? std::string("n.a.")
                                                   : REG.VERKOOPORDERREGEL.value().truncate(0).to_string();
               }, .width = 20},
              {.name = "Artikelcode", .title = "Artikelcode", .field = &REG.ARTIKEL, .width = 60},
              {.name = "Omschrijving", .title = "Omschrijving", .field = &REG.OMSCHRIJVING, .width = 186},
              {.name = "Besteld", .title = "Besteld", .value = quantity(REG.BESTELD), .width = 48,
               .align = rt::ui::Align::Right},
              {.name = "Backorder", .title = "Backorder", .value = quantity(REG.BACKORDER), .width = 48,
               .align = rt::ui::Align::Right},
              {.name = "Levering", .title = "Levering", .value = quantity(REG.GELEVERD), .width = 48,
               .align = rt::ui::Align::Right},
              {.name = "ReedsGeleverd", .title = "Reeds gelev.", .value = quantity(REG.REEDSGELEVERD), .width = 48,
               .align = rt::ui::Align::Right},
              {.name = "Prijs", .title = "Prijs", .field = &REG.PRIJS, .width = 48, .picture = "@n10`2b",
               .align = rt::ui::Align::Right},
              {.name = "Korting", .title = "Korting", .value = [] { return Ovlogic::DECIMAALNAARSTRING(REG.KORTING.value(), "%"); },
               .width = 32, .align = rt::ui::Align::Right},
              {.name = "Bedrag", .title = "Bedrag", .field = &REG.BEDRAG, .width = 54, .picture = "@n-13`2b",
               .align = rt::ui::Align::Right},
              {.name = "Pakbon", .title = "Pakbon", .field = &REG.VERKOOPPAKBON, .width = 44, .picture = "@n10b"},
              {.name = "Mag", .title = "Mag.", .field = &REG.MAGAZIJN, .width = 20, .picture = "@n2b"},
          },
      .looks =
          {
              {.mode = "0", .column = "Besteld", .title = "Aantal"},
              {.mode = "0", .column = "Omschrijving", .width = 254},
              {.mode = "0", .column = "Backorder", .shown = false},
              {.mode = "0", .column = "Levering", .shown = false},
              {.mode = "0", .column = "ReedsGeleverd", .shown = false},
              {.mode = "2", .column = "ReedsGeleverd", .shown = false},
              {.mode = "3", .column = "ReedsGeleverd", .shown = false},
              {.mode = "4", .column = "ReedsGeleverd", .shown = false},
              {.mode = "0", .column = "Pakbon", .shown = false},
              {.mode = "2", .column = "Pakbon", .shown = false},
              {.mode = "3", .column = "Pakbon", .shown = false},
              {.mode = "4", .column = "Pakbon", .shown = false},
              {.mode = "5", .column = "Pakbon", .shown = false},
          },
      .mode = [] { return std::to_string(VKO.STATUS.value()); },
  };
}

}  // namespace

void add_lines(rt::ui::DocumentDecl& d, const std::shared_ptr<OrderForm>& st) {
  d.grid = line_grid(st);
  d.refill = [st](const rt::ui::DocumentLines& lines) {
    st->lines = lines.size();
    // The list of a backorder shows the lines not on a packing slip yet.
    st->open_lines = 0;
    lines.for_each([&st] {
      if (REG.VERKOOPPAKBON.value() == 0) ++st->open_lines;
    });
  };
}

}  // namespace ovtrade::orders
