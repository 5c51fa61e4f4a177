// The options window of the article total overview: the reference date, one article group or
// all, one supplier or all, the order of the articles, whether margins show, and the output.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock_reports.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/analysis/article_overview.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::analysis {

namespace {

namespace ui = rt::ui;
using Op = rt::data::Condition::Op;

// The right looked up for GLO::USER; any answer other than 0 counts as refused, which turns the
// margin off and greys its box.
constexpr std::int16_t overview_margin_right = 255;
constexpr const char* overview_output_key = "VoorraadArtikelTotaalOverzicht";
// The prompt, the list and the lookup button go on and off together. The names are looked up as
// text, so they must stay equal to those given in options_before.
constexpr std::string_view overview_supplier_controls[] = {"?LOC:Relatie:Prompt", "?LOC:Relatie", "?LookupRelatie"};

// The answers of one window run, shared by the bound controls and the callbacks. The sort holds
// the code behind the # in the drop list, and the one_ flags decide whether the number beside them
// counts.
struct OverviewOptions {
  rt::DateNum date = 0;
  std::uint8_t one_group = 0, one_supplier = 0, margin = 1;
  std::int16_t group = 0;
  std::int32_t supplier = 0;
  std::string sort = "C";
};

// The suppliers that have not expired, by number, each shown by its name.
std::vector<ui::Choice> overview_supplier_choices() {
  std::vector<ui::Choice> out;
  // Opens without reporting an error; if that fails the drop list is simply empty.
  const rt::OpenGuard use(*Access::RELATIE, {.report = false, .keep_position = true});
  if (!use) return out;
  auto& rel = static_cast<RELATIE&>(Access::RELATIE->buffer());
  rt::View view(*Access::RELATIE);
  view.order(&rel.NummerKey);
  view.filter(0, "SOORT", Op::Eq, std::string("C"));
  view.filter(0, "VERVALLEN", Op::Eq, std::int64_t{0});
  // Only these two columns are asked for, so another field used in the loop has to be added here.
  view.fields({&rel.NUMMER, &rel.NAAM});
  rt::data::Status st = view.first(512);
  while (st == rt::data::Status::Ok) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& r = static_cast<const RELATIE&>(view.row(i));
      out.push_back({rt::rtrimmed(r.NAAM.str()), std::to_string(r.NUMMER.value())});
    }
    // A short page is the last one: 1,100 suppliers come as 512, 512 and 76. Stopping here also
    // keeps an empty page from asking for the position of row -1.
    if (view.size() < 512) break;
    st = view.after(view.position(view.size() - 1), 512);
  }
  return out;
}

// Runs when the window opens and whenever the box is accepted. The chosen number is left in place
// while the box is off; the report call ignores it then.
void follow_supplier_box(ui::Window& w, const OverviewOptions& o) {
  for (std::string_view name : overview_supplier_controls) w.enable(w.id_of(name), o.one_supplier != 0);
}

}  // namespace

ui::PrintOptionsDecl article_overview_options() {
  using ui::bind;
  // The callbacks run after this function has returned, so each holds its own copy of the pointer
  // to keep the answers alive.
  auto o = std::make_shared<OverviewOptions>();
  o->date = GLO::BOEKINGSDATUM.load();
  const bool refused = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), overview_margin_right) != 0;
  // The margin starts at 1, so disabling the box alone would still pass 1 to the report.
  if (refused) o->margin = 0;

  ui::PrintOptionsDecl d;
  d.procedure = "PresetArtikelTotaalOverzicht";
  d.caption = "Artikel totaaloverzicht";
  d.plural = "artikeltotaaloverzicht";
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  d.options_before = {
      ui::with_calendar(ui::row({ui::prompt("&Peildatum:", "?LOC:Datum:Prompt"),
                                 ui::entry("?LOC:Datum", bind(o->date), "@d6-b").width(50).tip("Geef hier de peildatum op")}),
                        std::string(CON::SELECTDATE)),
      ui::check("?LOC:FilterRelatie", "Artikelen van slechts één leverancier afdrukken", bind(o->one_supplier)),
      ui::row({ui::prompt("&Leverancier:", "?LOC:Relatie:Prompt"),
               ui::drop_list("?LOC:Relatie", bind(o->supplier), "").tip("Selecteer een leverancier").striped().width(120),
               ui::button("?LookupRelatie", "").icon("Icons\\magnifier.ico").tip("Selecteer een leverancier").width(14)}),
      ui::row({ui::prompt("&Sorteren op:", "?LOC:Sorteer:Prompt"),
               ui::drop_list("?LOC:Sorteer", bind(o->sort), "Code|#C|Zoekcode|#Z|Omschrijving|#O|Groep|#G").width(80)}),
      ui::check("?LOC:Marge", "Marge informatie tonen", bind(o->margin)),
  };
  d.group = ovlogic::article_group_choice(o->one_group, o->group);
  d.group.before = 1;
  d.kept_output = overview_output_key;
  d.before_show = [o, refused](ui::Window& w) {
    // The list is read when the window is shown, not when the declaration is built.
    w.change(w.id_of("?LOC:Relatie")).choices = overview_supplier_choices();
    if (refused) w.disable(w.id_of("?LOC:Marge"));
    follow_supplier_box(w, *o);
  };
  d.on_accepted = [o](ui::Window& w, std::string_view control, std::string_view) {
    if (control == "?LOC:FilterRelatie") follow_supplier_box(w, *o);
    if (control == "?LookupRelatie") {
      // The REL buffer carries the number both ways: the current supplier goes in, the selected
      // one comes out. Unless the selection is completed, the old choice stays.
      REL.clear();
      REL.NUMMER = o->supplier;
      if (ovlogic::call_window([] { SelectRelatie("L"); }, ui::Request::Select) == ui::Response::Completed)
        o->supplier = REL.NUMMER.value();
    }
  };
  // Without a reference date nothing runs: the date is asked for.
  d.before_report = [o](ui::Window& w, std::string_view) {
    if (o->date != 0) return true;
    w.select(w.id_of("?LOC:Datum"));
    return false;
  };
  // The group choice is copied at this point, so anything set on d.group must come before it.
  d.report = [o, group = d.group](std::string_view output) {
    // With the box off, supplier 100 goes out as 0, which means every supplier.
    ReportArtikelTotaalOverzicht(o->date, ui::chosen_group(group), o->one_supplier != 0 ? o->supplier : 0, o->margin,
                                 output, o->sort);
  };
  return d;
}

}  // namespace ovtrade::analysis

void PresetArtikelTotaalOverzicht() {
  // Both tables stay open until the options window is done; if they cannot be opened, no window
  // appears.
  const rt::OpenGuard tables({Access::GROEP, Access::RELATIE});
  if (!tables) return;
  ovlogic::run_print_options(ovtrade::analysis::article_overview_options(), Ovtrade::settings());
}
