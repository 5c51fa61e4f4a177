/*
 * Declares the list and the form of the sales regions, the form with a second tab that lists the
 * region's sales targets. While that tab shows its rows, the year column also records the highest
 * fiscal year in a thread-local variable. UpdateVerkoopDoelRayon passes this year to the target
 * form, which derives the year of a new target from it. The variable starts again at 0 when the
 * region form opens, so the order is open, show rows, then add a target. With rows for 2023 and
 * 2025 shown, a new target starts in 2026.
 */
#include "ovcodes/trade/rayon.h"

#include <algorithm>
#include <memory>
#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/ovcodes.h"
#include "ovcodes/trade/verkoopdoel.h"
#include "ovlogic/windows.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovcodes {

using rt::ui::Align;
using Kind = rt::ui::FormField::Kind;

namespace {

// Kept per thread because the column callback that raises it and UpdateVerkoopDoelRayon that reads
// it share no object. 0 means that no target has been shown, and the new target then gets the
// current calendar year.
thread_local std::int16_t t_highest_year = 0;

// A target's twelve months added up.
std::int64_t year_total(const rt::DimInt<rt::FieldType::Long, 12>& months) {
  // The sum is 64 bits wide, so twelve months near the 32-bit limit still add up without overflow.
  std::int64_t sum = 0;
  for (int m = 1; m <= 12; ++m) sum += months[m];
  return sum;
}

// The setter refuses each value by returning false, which keeps computed columns from being
// written back to the record.
std::shared_ptr<rt::ui::Binding> shown_only(std::function<std::int64_t()> get) {
  return rt::ui::detail::bind_integer(std::move(get), [](std::int64_t) { return false; });
}

}  // namespace

std::int16_t rayon_highest_target_year() { return t_highest_year; }

rt::ui::ListDecl rayon_browse(std::string_view) {
  rt::ui::ListDecl b;
  b.procedure = "BrowseRayon";
  b.access = Access::RAYON;
  b.relate = Relate::RAYON;
  b.caption = "Rayon / verkoper";
  b.select_caption = "Selecteer een rayon of verkoper";
  b.columns = {
      {.header = "Code", .field = &RAY.CODE, .width = 32, .picture = "@s2", .align = Align::Center,
       .header_align = Align::Center},
      {.header = "Naam", .field = &RAY.NAAM, .width = 160, .picture = "@s40", .sortable = true},
  };
  b.orders = {{"Algemeen", &RAY.CodeKey}};
  b.tips = {
      .insert = "Een nieuw rayon/verkoper aanmaken",
      .change = "Geselecteerde rayon/verkoper wijzigen",
      .remove = "Geselecteerde rayon/verkoper verwijderen",
      .view = "Geselecteerde rayon/verkoper raadplegen",
      .select = "Kies geselecteerde rayon of verkoper",
      .print = "Lijst afdrukken of exporteren",
  };
  b.right = 10;
  b.expired = &RAY.VERVALLEN;
  b.expired_text = "Toon vervallen rayons/verkopers";
  b.form = UpdateRayon;
  b.print_options = PresetRayon;
  b.reread_after_print = true;
  return b;
}

rt::ui::FormDecl rayon_form(rt::ui::Request request) {
  const std::string currency = GLO::ADMINMUNT.get();
  rt::ui::FormDecl f;
  f.procedure = "UpdateRayon";
  f.access = Access::RAYON;
  f.relate = Relate::RAYON;
  f.captions = {"Rayon / verkoper raadplegen", "Een nieuw rayon / verkoper aanmaken", "Rayon / verkoper wijzigen"};
  rt::ui::FormTab general{"Algemeen",
                          {
                              rt::ui::entry({.prompt = "&Code:", .field = &RAY.CODE, .width = 2, .picture = "@s2",
                                             .tooltip = "Geef hier de unieke code op"}),
                              rt::ui::entry({.prompt = "&Naam:", .field = &RAY.NAAM, .width = 40, .picture = "@s40",
                                             .tooltip = "Geef hier de naam van het rayon of verkoper op"}),
                              rt::ui::spin({.prompt = "&Provisie:", .field = &RAY.PROVISIE, .picture = "n7`2~%~b",
                                            .tooltip = "Voer hier de provisie van de verkoper in (% van de netto omzet)",
                                            .low = 0, .high = 100}),
                              rt::ui::check({.prompt = "Rayon of verkoper is niet meer actief",
                                             .field = &RAY.VERVALLEN}),
                          }};
  // The rows are tied to the region by RayonKey and RAY.CODE. The year column does more than
  // display: without its callback the highest year would stay 0 and a new target would no longer
  // follow the last one.
  rt::ui::FormChild targets{
      .name = "?Verkoopdoelen",
      .rows = Access::VERKOOPDOEL,
      .relate = Relate::VERKOOPDOEL,
      .columns =
          {
              // Each row shown raises the year a new target follows.
              {.header = "Boekjaar",
               .value = shown_only([] {
                 // Taking the maximum makes the result independent of the order in which rows are
                 // drawn, and of rows drawn more than once.
                 t_highest_year = std::max<std::int16_t>(t_highest_year, static_cast<std::int16_t>(VKD.BOEKJAAR.value()));
                 return VKD.BOEKJAAR.value();
               }),
               .width = 40, .picture = "@n04b", .align = Align::Center, .header_align = Align::Center},
              {.header = "Omzet in " + currency, .value = shown_only([] { return year_total(VKD.OMZET); }),
               .width = 70, .picture = "@n14`2", .align = Align::Right, .header_align = Align::Center},
              {.header = "Marge in " + currency, .value = shown_only([] { return year_total(VKD.MARGE); }),
               .width = 56, .picture = "@n14`2", .align = Align::Right, .header_align = Align::Center},
          },
      .range = &VKD.RayonKey,
      .parent_fields = {&RAY.CODE},
      .form = UpdateVerkoopDoelRayon,
      .tips = {.insert = "Verkoopdoel voor boekjaar aanmaken",
               .change = "Verkoopdoel van geselecteerd boekjaar wijzigen",
               .remove = "Verkoopdoel van geselecteerd boekjaar verwijderen"},
  };
  f.tabs = {std::move(general), rt::ui::FormTab{.text = "Verkoopdoelen", .lists = {std::move(targets)}}};
  f.list = [] { return rayon_browse(); };
  // Without this reset the highest year of a region opened earlier on the same thread would carry
  // over to this one.
  f.on_open = [] { t_highest_year = 0; };
  if (request == rt::ui::Request::View) {
    f.before_show = [](rt::ui::Window& w) {
      // The commission is not for every eye: its whole row goes.
      w.hide(w.control(w.id_of("?RAY:PROVISIE")).parent);
    };
  }
  return f;
}

}  // namespace ovcodes

void BrowseRayon() { ovlogic::run_list(ovcodes::rayon_browse(), Ovcodes::settings()); }

// The form depends on the request, because a view hides the commission. The call is therefore
// taken first and its request passed to rayon_form, where BrowseRayon can leave that work to
// ovlogic. The result of the form goes back through set_response.
void UpdateRayon() {
  const rt::ui::Call call = ovlogic::take_call(Ovcodes::settings());
  ovlogic::set_response(rt::ui::run_form(ovcodes::rayon_form(call.request), call));
}

// "RAY" makes the target form take the name in its caption from the RAY buffer, which still holds
// the region being edited.
void UpdateVerkoopDoelRayon() { UpdateVerkoopDoel(ovcodes::rayon_highest_target_year(), "RAY"); }
