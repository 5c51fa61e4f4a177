/*
 * Lists the reminders that were sent and prints a chosen one again. The declaration's callbacks
 * share one HistoryState: switching tabs or choosing a debtor changes it, the list's condition
 * reads it, and the print action takes its layout from it. The rows themselves are read through
 * the global AAN and REL buffers.
 */
#include "ovledger/receivables/reminder_history.h"

#include <array>
#include <memory>
#include <string>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovledger/ovledger.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovprint/letters.h"
#include "runtime/data/filter.h"
#include "runtime/ui/binding.h"

namespace ovledger::receivables {

namespace {

namespace ui = rt::ui;

// Shared by the callbacks of one opening of the list; a second opening starts with a state of its
// own.
struct HistoryState {
  std::int32_t debtor = 0;    // the chosen debtor of the tab "Debiteur"
  bool one_debtor = false;    // that tab shows
  std::string reference;      // the row's "1020-355-2"
  std::array<std::uint8_t, 4> layouts{};  // the print layout per level, as at opening
};

}  // namespace

ui::ListDecl reminder_history_list() {
  // Level 1 reads "LayoutAanmaning1" into layouts[0], level 4 "LayoutAanmaning4" into layouts[3].
  // The limits 0 and 255 make the value fit its byte.
  auto s = std::make_shared<HistoryState>();
  // Read once: a layout changed in the reminder run shows here from the next opening on.
  for (int level = 1; level <= 4; ++level)
    s->layouts[static_cast<std::size_t>(level - 1)] = static_cast<std::uint8_t>(
        ovlogic::setting_integer(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "LayoutAanmaning" + std::to_string(level)), 0, 255));

  ui::ListDecl d;
  d.procedure = "BrowseAanmaningen";
  d.access = Access::AANMANING;
  d.relate = Relate::AANMANING;
  d.caption = "Historie verzonden aanmaningen";
  d.select_caption = d.caption;
  d.icon = "Icons\\time.ico";
  d.joins = {{.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}}};
  // "Kenmerk" is put together per row and is no field of the table, so it sorts by the debtor
  // number it begins with.
  d.columns = {
      {.header = "Kenmerk", .value = ui::bind(s->reference), .width = 60, .sort_by = {&AAN.RELATIE}},
      {.header = "Debiteur", .field = &AAN.RELATIE, .width = 40, .picture = "@n_9", .align = ui::Align::Right,
       .header_align = ui::Align::Right},
      {.header = "Naam", .field = &REL.NAAM, .width = 140},
      {.header = "Datum", .field = &AAN.DATUM, .width = 45, .picture = "@d6-"},
      {.header = "Vervaldatum", .field = &AAN.VERVALDATUM, .width = 45, .picture = "@d6-"},
  };
  // Debtor 1020, reminder 355 and level 2 give "1020-355-2".
  d.on_row = [s] {
    s->reference = std::to_string(AAN.RELATIE.value()) + "-" + std::to_string(AAN.ID.value()) + "-" +
                   std::to_string(AAN.NUMMER.value());
  };
  // The button's selection window leaves the debtor in REL, which is read only after Completed; a
  // cancelled choice keeps the present debtor. The refill then applies the new number.
  d.orders = {{.tab = "Algemeen", .key = &AAN.IDKey},
              {.tab = "Debiteur", .key = &AAN.RelatieKey,
               .controls = {{.kind = ui::ListControl::Kind::Button, .name = "?Debiteur", .text = "Debiteur",
                             .tooltip = "Selecteer een debiteur", .icon = "Icons\\user.ico",
                             .after = ui::ListControl::After::Refill, .accepted = [s] {
                               if (ovlogic::call_window([] { (void)ovbase::call_procedure(ovlogic::procedures::SelectRelatie, {"D"}); },
                                                        ui::Request::Select) == ui::Response::Completed)
                                 s->debtor = static_cast<std::int32_t>(REL.NUMMER.value());
                             }}}}};
  // The number is fetched through a function, so a later choice counts without building the list
  // again. On "Algemeen" the condition drops out and the reminders of all debtors show.
  d.conditions = rt::Filter::where(AAN.RELATIE, rt::Filter::Op::Eq, [s] {
                   return rt::Filter::Value(std::int64_t{s->debtor});
                 }).only_if([s] { return s->one_debtor; });
  // Another tab takes the highlighted reminder's debtor as the chosen one.
  d.on_tab = [s](ui::ListHandle& list) {
    // An empty list has no row to take a debtor from, so the earlier choice stays.
    if (const rt::Record* row = list.selected_row())
      s->debtor = static_cast<std::int32_t>(row->field(AAN.RELATIE.number()).get_int());
    // 1 is the position of "Debiteur" in d.orders; moving that tab means changing this number too.
    s->one_debtor = list.tab() == 1;
  };
  d.actions = {{.name = "?AanmaningAfdrukken", .text = "Afdrukken", .icon = "Icons\\print.ico",
                .tooltip = "Geselecteerde aanmaning nogmaals afdrukken",
                .action =
                    [s] {
                      // Reads the AAN buffer, which loads_row fills with the highlighted reminder
                      // first. Level 3 takes layouts[2]; a level outside 1 to 4 gets layout 0
                      // instead of reading beyond the array.
                      const auto level = static_cast<int>(AAN.NUMMER.value());
                      const std::uint8_t layout = level >= 1 && level <= 4 ? s->layouts[static_cast<std::size_t>(level - 1)] : 0;
                      // A plain letter in the preview: no copy mark, no PDF, no mail.
                      ReportAanmaning(static_cast<std::int32_t>(AAN.ID.value()), layout, 0, 1, "", "", 0);
                    },
                .needs_rows = true, .menu_text = "Afdrukken", .loads_row = true}};
  // Opening a row ends here as cancelled, without a form; the button for changing is hidden below
  // to match.
  d.form_call = [](ui::Request, ui::ListHandle&) { return ui::Response::Cancelled; };
  d.on_buttons = [](ui::ListHandle& list) { list.window().hide(list.window().id_of("?Wijzigen"), true); };
  d.print = false;
  d.adds_and_removes = false;
  d.view_button = false;
  d.hide_unoffered = true;
  d.close_text = "Sluiten";
  return d;
}

}  // namespace ovledger::receivables

// The global request is cleared first, so one set for another window does not still stand when the
// list runs.
void BrowseAanmaningen() {
  GLOBALREQUEST = 0;
  ovlogic::run_list(ovledger::receivables::reminder_history_list(), Ovledger::settings());
}
