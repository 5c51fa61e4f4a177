// The options window of the three statements: fiscal year, periods, the subtotal level and the
// output. The printer runs the report on this thread; the sheet starts the export on a thread of
// its own and the window closes without waiting for it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "ovbase/dictionary/globals.h"
#include "ovledger/ledger/reports_common.h"
#include "ovledger/ovledger.h"
#include "ovledger/statements/statements.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/text.h"
#include "runtime/core/thread.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/window.h"

namespace ovledger::statements {

namespace statement_window {

// The values the window edits. The rows' bindings, the output switch and the report all work on
// one instance, so the report runs with what the user last set. It starts at periods 0 to 12
// without subtotals.
struct StatementChoice {
  std::int16_t year = 0;
  std::uint8_t from = 0, to = 12;
  std::uint8_t level = 0;
};

}  // namespace statement_window

// The highest subtotal level is one less than the number in the setting, kept within 0 to 5: "4"
// gives 3, "1" gives 0 and "9" gives 5. An empty, non-numeric or zero setting gives 5.
int deepest_subtotal_level() {
  const std::string positions = rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "PositiesSchema"));
  // A single character that is no digit, a sign or a point included, makes the whole text count as
  // 0. Taking three digits at most keeps atoi within range however long the text is.
  const int n = positions.empty() || positions.find_first_not_of("0123456789") != std::string::npos
                    ? 0
                    : std::atoi(positions.substr(0, 3).c_str());
  return n > 0 ? std::clamp(n - 1, 0, 5) : 5;
}

rt::ui::PrintOptionsDecl statement_options(std::string_view kind_text) {
  namespace ui = rt::ui;
  using ui::bind;
  const std::string kind = rt::stripped(kind_text);
  // On the heap because the callbacks below go out with the declaration and outlive this function;
  // those that need the values hold a share of it.
  auto c = std::make_shared<statement_window::StatementChoice>();
  c->year = GLO::BOEKJAAR.load();
  ui::PrintOptionsDecl d;
  d.procedure = "PresetReportBalans";
  d.caption = std::string("Afdrukken") + (kind == "B"   ? " balans"
                                          : kind == "K" ? " kolommenbalans"
                                                        : " verlies- & winstrekening");
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  d.kept_output = "Balans";
  d.options_before = {
      ui::row({ui::prompt("&Boekjaar:", "?LOC:Boekjaar:Prompt"),
               reports::spin_of("?LOC:Boekjaar", bind(c->year), "@n04", 1900, 2999)
                   .width(34)
                   .tip("Geef hier het boekjaar op")}),
      ui::row({ui::prompt("&Periode:", "?LOC:PeriodeVan:Prompt"),
               reports::spin_of("?LOC:PeriodeVan", bind(c->from), "@n02", 0, 255)
                   .width(26)
                   .tip("Geef hier de start periode op"),
               ui::prompt("t/m:", "?LOC:PeriodeTot:Prompt"),
               reports::spin_of("?LOC:PeriodeTot", bind(c->to), "@n02", 0, 255)
                   .width(26)
                   .tip("Geef hier de eind periode op ")}),
      ui::row({ui::prompt("&Niveau subtotalen:", "?LOC:Niveau:Prompt"),
               reports::spin_of("?LOC:Niveau", bind(c->level), "@n1b", 0, 5)
                   .width(22)
                   .tip("Geef hier aan op hoeveel eerste cijfers u de subtotalen wilt zien")}),
  };
  d.before_show = [](ui::Window& w) {
    reports::limit_year(w);
    // The row above declares 0 to 5; this lowers the top to what the setting allows, for instance
    // 3 where it holds "4".
    w.change(w.id_of("?LOC:Niveau")).high = deepest_subtotal_level();
    w.change(w.id_of("?Uitvoer")).tooltip = "Geef hier aan in welke vorm de uitvoer moet worden gepresenteerd";
    w.change(w.id_of("?OK")).tooltip = "Begin met genereren van overzicht";
    w.change(w.id_of("?Annuleren")).tooltip = "Annuleer deze actie";
  };
  // The sheet has no subtotals.
  d.on_output = [c](ui::Window& w, std::string_view output) {
    const bool printer = output != ui::output_sheet;
    // Disabling the field alone would leave the chosen level in place. Nothing puts it back, so
    // after a return to the printer the level is 0 again.
    if (!printer) c->level = 0;
    w.enable(w.id_of("?LOC:Niveau:Prompt"), printer);
    w.enable(w.id_of("?LOC:Niveau"), printer);
  };
  d.report = [c, kind](std::string_view output) {
    // The choices below take whatever is neither B nor V for the column balance, so any other
    // letter has to stop here.
    if (kind != "B" && kind != "V" && kind != "K") return;
    if (output == ui::output_sheet) {
      void (*sheet)(std::string_view, std::string_view, std::string_view) =
          kind == "B" ? ExcelBalans : kind == "V" ? ExcelVerliesWinst : ExcelKolommenbalans;
      const char* name = kind == "B" ? "ExcelBalans" : kind == "V" ? "ExcelVerliesWinst" : "ExcelKolommenbalans";
      // The year and periods are turned into text on this thread and handed over, and the lambda
      // carries just the function pointer, so the new thread does not touch the shared choice. The
      // level does not go along.
      rt::start(
          name, [sheet](std::string& year, std::string& from, std::string& to) { sheet(year, from, to); },
          std::to_string(c->year), std::to_string(c->from), std::to_string(c->to));
      return;
    }
    if (kind == "B") ReportBalans(c->year, c->from, c->to, c->level);
    else if (kind == "V") ReportVerliesWinst(c->year, c->from, c->to, c->level);
    else ReportKolommenbalans(c->year, c->from, c->to, c->level, ui::output_printer);
  };
  return d;
}

}  // namespace ovledger::statements

void PresetReportBalans(std::string_view kind) {
  ovlogic::run_print_options(ovledger::statements::statement_options(kind), Ovledger::settings());
}
