/*
 * Builds and runs the options window that precedes the count list. The window's controls and
 * callbacks work on one shared CountListOptions: the controls write the choices into it, and the
 * report callback passes them to ReportTellijst and then keeps the sort order for the next time.
 */
#include "ovtrade/stock/count_list.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/stock_reports.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/default_ini.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::stock {

namespace {

namespace ui = rt::ui;

struct CountListOptions {
  CountListRun run;
  std::uint8_t one_group = 0;
};

// The kept sort order; one the list does not offer gives the code order.
std::string kept_sort() {
  const std::string sort = rt::default_ini().get("Sortering", count_list_key, "C");
  return sort == "O" || sort == "L" ? sort : "C";
}

// The formula works on the stock column: without the stock it goes off and out of reach.
void follow_stock(ui::Window& w, CountListOptions& o) {
  // Clearing the value as well as disabling the box keeps a formula ticked earlier from reaching
  // the report.
  if (o.run.show_stock == 0) o.run.formula = 0;
  w.enable(w.id_of("?LOC:Formule"), o.run.show_stock != 0);
}

}  // namespace

ui::PrintOptionsDecl count_list_options() {
  using ui::bind;
  // The bindings and callbacks are used after this function returns, so the options live in a
  // shared_ptr that the callbacks hold.
  auto o = std::make_shared<CountListOptions>();
  o->run.warehouse = GLO::MAGAZIJN.load();
  o->run.sort = kept_sort();

  ui::PrintOptionsDecl d;
  d.procedure = "PresetTellijst";
  d.plural = "tellijst";
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  d.options_before = {
      ui::row({ui::prompt("&Magazijn:", "?Magazijn:Prompt"),
               ui::drop_list("?LOC:Magazijn", bind(o->run.warehouse), "").tip("Selecteer een magazijn").striped().width(120)}),
      ui::check("?LOC:Voorraad", "Voorraad tonen op tellijst", bind(o->run.show_stock)),
      ui::check("?LOC:Formule", "Formule voor mutatieveld gebruiken (Excel)", bind(o->run.formula)),
      ui::row({ui::prompt("&Sorteren op:", "?Sorteren:Prompt"),
               ui::drop_list("?LOC:Sortering", bind(o->run.sort), "Artikelcode|#C|Omschrijving|#O|Magazijnlocatie|#L")
                   .tip("Tellijst sorteren op ...")
                   .width(80)}),
  };
  d.group = ovlogic::article_group_choice(o->one_group, o->run.group);
  // A position in options_before: 0 warehouse, 1 stock, 2 formula, 3 sort order. It shifts when a
  // row is added ahead of the sort order.
  d.group.before = 3;  // above the sort order
  d.kept_output = std::string(count_list_key);
  // show_stock starts at 0, so the formula box must be disabled before the window is first seen.
  d.before_show = [o](ui::Window& w) {
    w.change(w.id_of("?LOC:Magazijn")).choices = ovlogic::warehouse_choices();
    follow_stock(w, *o);
  };
  d.on_accepted = [o](ui::Window& w, std::string_view control, std::string_view) {
    if (control == "?LOC:Voorraad") follow_stock(w, *o);
  };
  // The group choice is copied because d has gone to the caller by then.
  d.report = [o, group = d.group](std::string_view output) {
    ReportTellijst(o->run.warehouse, ui::chosen_group(group), o->run.show_stock, o->run.formula, o->run.sort, output);
    (void)rt::default_ini().put("Sortering", count_list_key, o->run.sort);
  };
  return d;
}

}  // namespace ovtrade::stock

void PresetTellijst() {
  // The guard lasts to the end of the function, so both tables stay open while the window runs.
  const rt::OpenGuard tables({Access::MAGAZIJN, Access::GROEP});
  if (!tables) return;
  ovlogic::run_print_options(ovtrade::stock::count_list_options(), Ovtrade::settings());
}
