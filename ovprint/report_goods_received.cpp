/*
 * Prints the lines of the purchase order current in IKO, with their stock place, for putting the
 * goods away. The entry point turns its flags into a TableReport and gives it to
 * ovlogic::run_report. The order's id and the header texts are taken from IKO and REL while the
 * report is built, whereas the columns read REG and VRD row by row. The quantity is first made
 * into text by on_row.
 */
#include "ovprint/report_goods_received.h"

#include <cstdio>
#include <memory>
#include <string>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/documents.h"
#include "ovlogic/table_report.h"
#include "ovprint/ovprint.h"
#include "runtime/core/text.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/ui/binding.h"

namespace ovprint {

namespace goods_received_detail {

namespace ui = rt::ui;
using rt::report::mm;
using Op = rt::data::Condition::Op;

std::string received_text(const rt::FieldBase& f) {
  const std::string shown = f.to_display();
  return std::string(rt::rtrim(shown));
}

// The order's number as printed: the number, a hyphen and the sequence in two digits (1234-01).
std::string order_number() {
  // The format pads but does not cut to two digits: 7 gives "07" and 123 gives "123".
  char sequence[8];
  std::snprintf(sequence, sizeof sequence, "%02u", static_cast<unsigned>(IKO.VOLGNUMMER.value()));
  return std::to_string(IKO.NUMMER.value()) + "-" + sequence;
}

ovlogic::TableReport report(bool skip_preview, bool by_place, bool received_only) {
  // The Ontvangen column is bound to this string and on_row refills it for the row at hand; the
  // pointer captured there keeps it alive after this function returns.
  auto quantity = std::make_shared<std::string>();  // LOC:GELEVERD
  const std::int32_t order = IKO.ID.value();
  ovlogic::TableReport t;
  t.procedure = "ReportOntvangenGoederen";
  t.access = Access::REGEL;
  t.relate = Relate::REGEL;
  t.plural = "ontvangen goederen";
  t.caption = "Afdrukken";
  t.title = "Ontvangen goederen";
  t.order = &REG.InkoopKey;
  t.arrange = [order, received_only](rt::View& view) {
    view.join(*Access::VOORRAAD, VRD.ArtikelKey, {"ARTIKEL", "MAGAZIJN"});
    view.order(&REG.InkoopKey);
    view.filter(0, "INKOOPID", Op::Eq, std::int64_t{order});
    // The test is on unequal to 0, so a line with a negative quantity stays on the list too.
    if (received_only) view.filter(0, "GELEVERD", Op::Ne, std::int64_t{0});
  };
  // By warehouse and then the stock place, which no key of the lines holds; lines of one
  // place in their line order.
  if (by_place) {
    // The warehouse leads, so equal place names in two warehouses do not mix. The place comes from
    // the joined stock row, hence VOORRAAD in `kept` below.
    t.sort_key = [] {
      return ovlogic::number_key(REG.MAGAZIJN.value()) +
             std::string(VRD.LOCATIE.get_text());
    };
    t.kept = {Access::VOORRAAD};
  }
  t.when_empty = ovlogic::WhenEmpty::Notice;
  t.preview = !skip_preview;
  t.on_row = [quantity] { *quantity = Ovlogic::DECIMAALNAARSTRING(REG.GELEVERD.value()); };
  // The order as the caller has it.
  for (const std::string& line :
       {"Inkooporder: " + order_number(),
        "Leverancier: " + std::to_string(IKO.RELATIE.value()) + "  " + received_text(REL.NAAM),
        "Referentie: " + received_text(IKO.REFERENTIE), "Opmerking: " + received_text(IKO.OPMERKING)})
    t.header_lines.push_back([line] { return line; });
  t.columns = {
      {.title = "Artikel", .value = ui::bind(REG.ARTIKEL), .width = mm(30)},
      {.title = "Omschrijving", .value = ui::bind(REG.OMSCHRIJVING), .width = mm(78)},
      {.title = "Ontvangen", .value = ui::bind(*quantity), .width = mm(22), .align = ui::Align::Right},
      {.title = "", .value = ui::bind(REG.EENHEID), .width = mm(12)},
      {.title = "Locatie", .value = ui::bind(VRD.LOCATIE), .width = mm(30)},
  };
  // The memo starts under Omschrijving, column 1 counted from 0; a line with a blank memo gets no
  // extra band.
  t.after_row = {ovlogic::RowBand{.lines = {{{.value = ui::bind(REG.OMSCHRIJVINGUITGEBREID), .column = 1, .span = 1}}},
                                  .when = [] { return !received_text(REG.OMSCHRIJVINGUITGEBREID).empty(); }}};
  return t;
}

}  // namespace goods_received_detail

std::uint8_t ReportOntvangenGoederen(std::uint8_t skip_preview, std::string_view sort, std::uint8_t received_only) {
  // The fixed "P" leaves no choice of a sheet here, and a sort other than "L" keeps the order of
  // InkoopKey.
  return ovlogic::run_report(goods_received_detail::report(skip_preview != 0, sort == "L", received_only != 0), "P",
                             Ovprint::settings())
             ? 1
             : 0;
}

}  // namespace ovprint
