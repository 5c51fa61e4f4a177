/*
 * Lets the user choose how a purchase order's warehouse packing list is printed and hands the
 * choices to the print procedure. PresetOntvangenGoederen makes one shared options record,
 * goods_received_print_window fills its printer and sort order and binds the controls to its
 * fields, and the report step passes the fields on as texts. The procedure's answer travels back
 * through the same record, so the record has to outlive the window.
 */
#include "ovtrade/purchasing/goods_received_print.h"

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/procedures.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/print_windows.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "runtime/report/print_job.h"
#include "runtime/ui/window.h"

namespace ovtrade::purchasing {

rt::ui::PrintOptionsDecl goods_received_print_window(const std::shared_ptr<PackingListPrint>& p) {
  namespace ui = rt::ui;
  p->printer = orders::proposed_printer("Paklijstprinter", true);
  // The setting counts by its first character and has to match a code in the drop list below:
  // "Locatie" gives "L", and an empty setting gives "R".
  const std::string sort = trimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "Paklijstsortering"));
  p->sort = sort.empty() ? "R" : sort.substr(0, 1);

  ui::PrintOptionsDecl d;
  d.procedure = "PresetOntvangenGoederen";
  d.caption = "Magazijnpaklijst afdrukken";
  d.keep_position = true;
  d.outputs = {{"Printer", "P", "?PrinterPicture", "Icons\\print.ico"}};
  d.options_before = {
      ui::check("?LOC:VoorbeeldOpScherm", "Voorbeeld tonen op scherm", ui::bind(p->skip_preview)).values("0", "1"),
      ui::check("?LOC:Ontvangen", "Alleen ontvangen goederen afdrukken", ui::bind(p->received_only)),
  };
  d.printer = {.printer = &p->printer, .title = "Selecteer een printer"};
  d.options = {ui::row({ui::prompt("Sorteren:"), ui::drop_list("?LOC:Sorteren", ui::bind(p->sort),
                                                               "Orderregel|#R|Magazijnlocatie|#L")
                                                     .width(80)})};
  d.before_show = [](ui::Window& w) {
    w.set_tooltip(w.id_of("?OK"), "Accepteer bewerking");
    w.set_tooltip(w.id_of("?Annuleren"), "Annuleer bewerking");
    for (const char* name : {"?Uitvoer:Prompt", "?Uitvoer", "?PrinterPicture"})
      if (const ui::ControlId id = w.find(name)) w.hide(id);
  };
  // Capturing the pointer by value keeps the options alive as long as the declaration, whose other
  // bindings point into them. A call without a result counts as answer 0.
  d.report = [p](std::string_view) {
    // The chosen printer holds for this list only.
    const rt::report::CurrentPrinter device(p->printer);
    const rt::ui::Result r = ovbase::call_procedure(
        "ReportOntvangenGoederen", {std::to_string(p->skip_preview), p->sort, std::to_string(p->received_only)});
    p->result = r ? r.as_byte() : 0;
  };
  return d;
}

}  // namespace ovtrade::purchasing

// Only the report step sets the result, so closing the window without printing answers 0.
std::uint8_t PresetOntvangenGoederen() {
  auto p = std::make_shared<ovtrade::purchasing::PackingListPrint>();
  ovlogic::run_window({Relate::INKOOPORDER}, Ovtrade::settings(), [&](const rt::ui::Call& call) {
    return rt::ui::run_print_options(ovtrade::purchasing::goods_received_print_window(p), call);
  });
  return p->result;
}
