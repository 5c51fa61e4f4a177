/*
 * Declares the report of composed products: one row for each composition line, grouped under the
 * product it belongs to, optionally with its worth and a grand total. The engine walks
 * SAMENSTELLING in product order with the component's article joined. For each row on_row fills a
 * shared ProductRegel, which the columns, the group header and the total read through their
 * bindings. Looking up the product's own name borrows the article buffer and gives it back.
 */
#include "ovmaster/relations/producten_report.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/documents.h"
#include "ovlogic/money.h"
#include "ovlogic/table_report.h"
#include "ovmaster/ovmaster.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"

namespace ovmaster {

namespace {

using rt::Decimal;
using rt::report::mm;

// What a line shows beyond its fields, and the product it belongs to.
struct ProductRegel {
  std::string aantal;
  Decimal waarde;
  std::string product;       // the code whose description `naam` holds
  std::string product_naam;
};

// The product's own description: the product is an article too. The article buffer holds
// the line's component and keeps it.
std::string product_naam(std::string_view product) {
  rt::FileManager& art = *Access::ARTIKEL;
  const rt::FileManager::State component = art.save_state();
  // Empties the buffer first, so that the lookup starts from nothing but the product's code and no
  // field of the component lingers.
  art.buffer().clear();
  ART.CODE = product;
  std::string naam;
  if (art.try_fetch(ART.CodeKey) == rt::data::Status::Ok) naam = std::string(ART.OMSCHRIJVING.get_text());
  // Runs whether or not the product was found; without it the columns bound to ART would show the
  // product instead of the component. An unknown code gives an empty name.
  art.restore_state(component);
  return naam;
}

}  // namespace

Decimal samenstelling_waarde(const Decimal& magazijnprijs, const Decimal& aantal, const Decimal& eenheid,
                             bool vermenigvuldigen) {
  return ovlogic::component_share(magazijnprijs, aantal, eenheid, vermenigvuldigen);
}

ovlogic::TableReport producten_report(bool prices) {
  auto shown = std::make_shared<ProductRegel>();
  ovlogic::TableReport r;
  r.procedure = "ReportProducten";
  r.access = Access::SAMENSTELLING;
  r.relate = Relate::SAMENSTELLING;
  r.plural = "productsamenstelling";
  r.title = "Samengestelde producten";
  r.name = "Productsamenstelling";
  // Product order keeps the lines of one product together. The group header depends on it, and so
  // does the cached name in on_row, which is looked up again at each change of code.
  r.order = &SAM.ProductKey;
  r.joins = {{.table = Access::ARTIKEL, .key = &ART.CodeKey, .fields = {"ARTIKEL"}}};
  r.on_row = [shown] {
    shown->waarde = samenstelling_waarde(ART.MAGAZIJNPRIJS.value(), SAM.AANTAL.value(), ART.EENHEIDPRIJS.value(),
                                        ART.EENHEIDPRIJSVERMENIGVULDIGING != 0);
    shown->aantal = rt::fit_string(Ovlogic::DECIMAALNAARSTRING(SAM.AANTAL.value()), 11);
    const std::string product(SAM.PRODUCT.get_text());
    // One lookup serves a run of lines: a product with ten components is fetched once, not ten
    // times.
    if (product != shown->product) {
      shown->product = product;
      shown->product_naam = product_naam(product);
    }
  };
  r.columns = {
      {.title = "Artikel", .value = rt::ui::bind(SAM.ARTIKEL), .width = mm(25)},
      {.title = "Omschrijving", .value = rt::ui::bind(ART.OMSCHRIJVING), .width = mm(57)},
      {.title = "Aantal", .value = rt::ui::bind(shown->aantal), .width = mm(21), .align = rt::ui::Align::Right},
  };
  // The worth is worked out in on_row in either case; `prices` decides only whether it is shown
  // and totalled.
  if (prices)
    r.columns.push_back({.title = "Magazijnprijs", .value = rt::ui::bind(shown->waarde), .picture = "@n11.2b",
                         .width = mm(27), .align = rt::ui::Align::Right});

  r.shape = [shown, prices](rt::report::Report& page) {
    using namespace rt::report;
    // Each product's lines under its code and description.
    Band header = band("PRODUCT", 300, {
        text("Product:", {50, 60, mm(17), 0}).bold(),
        field(SAM.PRODUCT, "", {mm(19), 60, mm(30), 0}).bold(),
        value(rt::ui::bind(shown->product_naam), "", {mm(50), 60, mm(100), 0}).bold(),
    });
    header.keep_with_next();
    Group product = group("PRODUCT", rt::ui::bind(SAM.PRODUCT), std::move(header), Band{});
    if (!prices) {
      page.groups.push_back(std::move(product));
      return;
    }
    // The grand total: the footer of a group over the whole run, printed once at its end.
    const int left = mm(25 + 57 + 21);
    // The first three columns take 25 + 57 + 21 = 103 mm, so the price column runs from 103 to 130
    // mm and the total stands beneath it.
    const int right = left + mm(27);
    Band footer = band("TOTAAL", 300, {
        text("Totaal:", {mm(88), 80, mm(14), 0}).bold(),
        line(right - mm(18), 40, right, 40),
        total(Aggregate::Sum, rt::ui::bind(shown->waarde), "@n14.2b", {left + 50, 80, right - left - 100, 0}).right(),
    });
    // The constant "1" never changes between rows, so this group closes only at the end of the
    // run. It is added before the product group because it encloses it.
    page.groups.push_back(group("ALLES", rt::ui::bind([] { return std::string("1"); }, nullptr), Band{}, std::move(footer)));
    page.groups.push_back(std::move(product));
  };
  return r;
}

}  // namespace ovmaster

void ReportProducten(std::uint8_t prices, std::uint8_t, std::string_view) {
  ovlogic::run_report(ovmaster::producten_report(prices != 0), "P", Ovmaster::settings());
}
