// BrowseKomtVoorIn: the composed products one article occurs in, each with the line and the
// quantity it has there, and the product's composition opened from a row.

#include "ovmaster/articles/komt_voor_in.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/windows.h"
#include "ovmaster/articles/samenstelling.h"
#include "ovmaster/ovmaster.h"
#include "runtime/core/text.h"
#include "runtime/ui/kit/list.h"

namespace ovmaster {

namespace {

// The composition of the selected row's product, asked to change; the list reads its rows
// again afterwards, so a line changed or removed there shows so here.
void open_composition() {
  const std::string product(rt::rtrim(SAM.PRODUCT.str()));
  ovlogic::call_window([&product] { BrowseSamenstelling(product); }, rt::ui::Request::Change);
}

}  // namespace

rt::ui::ListDecl komt_voor_in_browse(std::string_view article, bool view) {
  // The article as the range reads it.
  auto key = std::shared_ptr<rt::Record>(SAM.clone());
  auto& range = static_cast<SAMENSTELLING&>(*key);
  range.ARTIKEL = std::string(rt::rtrim(article));

  rt::ui::ListDecl b;
  b.procedure = "BrowseKomtVoorIn";
  b.access = Access::SAMENSTELLING;
  b.relate = Relate::SAMENSTELLING;
  b.caption = "Artikel " + std::string(rt::rtrim(article)) + " komt voor in";
  b.select_caption = b.caption;
  b.icon = "Icons\\brick_link.ico";
  b.columns = {
      {.header = "Product", .field = &SAM.PRODUCT, .width = 64},
      {.header = "Omschrijving", .field = &ART.OMSCHRIJVING, .width = 180},
      {.header = "Regel", .field = &SAM.REGEL, .width = 24, .align = rt::ui::Align::Right,
       .header_align = rt::ui::Align::Right},
      {.header = "Aantal", .field = &SAM.AANTAL, .width = 80, .picture = "@n-10`2b", .align = rt::ui::Align::Right,
       .header_align = rt::ui::Align::Right},
  };
  // The description is the product's, not the component's; blank where the product is missing.
  b.joins = {{.table = Access::ARTIKEL, .key = &ART.CodeKey, .fields = {"PRODUCT"}}};
  b.orders = {{.tab = "Algemeen", .key = &SAM.ArtikelKey}};
  b.range = {{&SAM.ARTIKEL, &range.ARTIKEL}};
  b.print = false;
  b.close_text = "Sluiten";
  b.actions = {{.name = "?Samenstelling", .text = "Wijzigen", .icon = "Icons\\page_white_edit.ico",
                .tooltip = "Geselecteerde ... wijzigen", .action = open_composition,
                .needs_rows = true, .allowed = [view] { return !view; }, .loads_row = true, .on_row_open = true}};
  // Keeps the range's record alive with the declaration.
  b.on_row = [key] {};
  return b;
}

}  // namespace ovmaster

void BrowseKomtVoorIn(std::string_view article) {
  const bool view = GLOBALREQUEST == 6;
  ovlogic::run_list(ovmaster::komt_voor_in_browse(article, view), Ovmaster::settings());
}
