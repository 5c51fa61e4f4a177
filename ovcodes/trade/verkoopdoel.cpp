/*
 * Builds and runs the form of one year's sales target, with turnover and margin per month, quarter
 * and year totals and a preset for each group. UpdateVerkoopDoel takes the call and builds the
 * form for the caller's year and dimension. The fields edit the VKD buffer directly, while the
 * presets and the window pointer live in a Locals object shared by the hooks. before_show stores
 * the window, after which on_open and the accepted callbacks can enable controls and redraw. With
 * the automatic flag set, the margins are computed from the turnover after an entry and again
 * before storing.
 */
#include "ovcodes/trade/verkoopdoel.h"

#include <array>
#include <functional>
#include <utility>
#include <vector>
#include <memory>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/lookups.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"
#include "runtime/ui/navigation.h"

namespace ovcodes {

using Kind = rt::ui::FormField::Kind;
using rt::ui::Request;

namespace {

// The arguments of the form running on this thread, for the declaration built without them.
thread_local std::int16_t t_year = 0;
// The default is the customer, the same subject that verkoopdoel_caption falls back on for an
// unknown dimension.
thread_local std::string t_dimension = "REL";

// Counted from 0, while the months of a target count from 1, hence the m - 1 where a prompt is
// picked.
constexpr std::array<const char*, 12> month_prompts = {
    "&Januari:", "&Februari:", "&Maart:",    "&April:",   "&Mei:",      "J&uni:",
    "Ju&li:",    "&Augustus:", "&September:", "&Oktober:", "&November:", "&December:"};

using Months = rt::DimInt<rt::FieldType::Long, 12>;

// The window's own values: the two presets, and the window the hooks work on.
struct Locals {
  // A preset of 0 means nothing to apply, and its button is then disabled. Both presets go back to
  // 0 once applied.
  std::int32_t turnover_preset = 0;
  std::int32_t margin_preset = 0;
  // Null until before_show has run; the rule and refresh hooks do nothing as long as it is.
  rt::ui::Window* window = nullptr;
};

std::string month_name(const char* prefix, int month) { return std::string(prefix) + std::to_string(month); }

// One month of a target, as an entry edits it.
std::shared_ptr<rt::ui::Binding> bind_month(Months& months, int month) {
  return rt::ui::detail::bind_integer([&months, month] { return months[month]; },
                                      [&months, month](std::int64_t v) {
                                        // A month is stored as a 32-bit number, so a larger entry
                                        // is refused instead of being cut off: 2147483647 passes,
                                        // 2147483648 does not.
                                        if (!std::in_range<std::int32_t>(v)) return false;
                                        months[month] = v;
                                        return true;
                                      });
}

// A total of months `first` to `last`, shown only.
std::shared_ptr<rt::ui::Binding> bind_total(const Months& months, int first, int last) {
  // The months are read again at each call, so a total follows an edited month as soon as the
  // window is displayed again. The setter refuses all input.
  return rt::ui::detail::bind_integer(
      [&months, first, last] {
        std::int64_t sum = 0;
        for (int m = first; m <= last; ++m) sum += months[m];
        return sum;
      },
      [](std::int64_t) { return false; });
}

// The month entries of one group, its quarter and year totals and its preset.
std::vector<rt::ui::FormField> month_group(const std::string& heading, Months& months, const char* prefix,
                                           const char* totals, std::int32_t& preset, const char* preset_name,
                                           const std::function<void()>& accepted, bool new_column) {
  // The control names made here are the ones the hooks look up later, so the prefixes must stay
  // equal on both sides. For turnover they are "?VKD:OMZET_1" to "?VKD:OMZET_12",
  // "?LOC:OMZETKWARTAAL_1" to "?LOC:OMZETKWARTAAL_4" and "?LOC:OMZETJAAR".
  std::vector<rt::ui::FormField> out;
  for (int m = 1; m <= 12; ++m)
    out.push_back({.kind = Kind::Entry, .prompt = month_prompts[m - 1], .width = 10, .picture = "@n10.b",
                   .name = month_name(prefix, m), .value = bind_month(months, m), .accepted = accepted,
                   .heading = m == 1 ? heading : std::string(), .new_column = m == 1 && new_column});
  // Quarter q runs from month q * 3 - 2 to q * 3, so quarter 3 adds up months 7 to 9.
  for (int q = 1; q <= 4; ++q)
    out.push_back({.kind = Kind::Entry, .prompt = "Kwartaal " + std::to_string(q) + ":", .width = 10,
                   .picture = "@n10.b", .name = std::string("?LOC:") + totals + "KWARTAAL_" + std::to_string(q),
                   .value = bind_total(months, q * 3 - 2, q * 3)});
  out.push_back({.kind = Kind::Entry, .prompt = "Jaar:", .width = 10, .picture = "@n10.b",
                 .name = std::string("?LOC:") + totals + "JAAR", .value = bind_total(months, 1, 12)});
  out.push_back({.kind = Kind::Entry, .prompt = "Preset:", .width = 10, .picture = "@n10.b", .name = preset_name,
                 .value = rt::ui::bind(preset), .accepted = accepted});
  return out;
}

// Trailing spaces are dropped as well, so "ray " is taken as "RAY".
std::string upper_dimension(std::string_view dimension) { return rt::upper(rt::rtrim(dimension)); }

}  // namespace

std::string verkoopdoel_caption(Request request, std::string_view dimension) {
  const std::string d = upper_dimension(dimension);
  // Stays empty for a request other than these three; the form asks for just these.
  std::string verb;
  if (request == Request::View) verb = "Raadplegen";
  if (request == Request::Insert) verb = "Nieuw";
  if (request == Request::Change) verb = "Wijzigen";
  std::string label = "klant: ", name = REL.NAAM.str();
  if (d == "LND") label = "land: ", name = LND.NAAM.str();
  if (d == "MRK") label = "merk: ", name = MRK.NAAM.str();
  if (d == "RAY") label = "rayon/verkoper: ", name = RAY.NAAM.str();
  return verb + " verkoopdoel " + label + name;
}

std::int16_t verkoopdoel_new_year(std::int16_t year) {
  return year != 0 ? static_cast<std::int16_t>(year + 1) : static_cast<std::int16_t>(rt::year_of(rt::today()));
}

std::int64_t verkoopdoel_margin(std::int64_t turnover, const rt::Decimal& percent) {
  // A turnover of 1050 at 5 percent gives 10.50 x 5 = 52.5, which is stored as 53.
  return (rt::Decimal(static_cast<long long>(turnover)) / rt::Decimal(100) * percent).round(0).to_int();
}

void verkoopdoel_recalculate() {
  // Leaving here keeps margins that were typed by hand.
  if (VKD.MARGEAUTOCALC.value() == 0) return;
  // Has to come before the loop, which would otherwise set all margins to 0.
  if (VKD.MARGEPROCENT.value().is_zero()) VKD.MARGEPROCENT = 1;
  for (int m = 1; m <= 12; ++m) VKD.MARGE[m] = verkoopdoel_margin(VKD.OMZET[m], VKD.MARGEPROCENT.value());
}

rt::ui::FormDecl verkoopdoel_form() { return verkoopdoel_form(Request::Insert, t_year, t_dimension); }

rt::ui::FormDecl verkoopdoel_form(Request request, std::int16_t year, std::string_view dimension) {
  // Shared by the hooks that capture it, so the presets and the window pointer outlive this
  // function for as long as the declaration keeps those hooks.
  auto locals = std::make_shared<Locals>();
  const std::string currency = GLO::ADMINMUNT.get();

  // What follows a change: the margins' state under the automatic flag, the presets' buttons,
  // and the window shown again.
  const auto apply_rules = [locals] {
    rt::ui::Window* w = locals->window;
    if (w == nullptr) return;
    const bool automatic = VKD.MARGEAUTOCALC.value() != 0;
    // The two ways to set margins exclude each other: the automatic one clears the preset, the
    // manual one clears the percentage. The controls of the way not in use are disabled below.
    if (automatic) locals->margin_preset = 0;
    else VKD.MARGEPROCENT = 0;
    w->enable(w->id_of("?VKD:MARGEPROCENT"), automatic);
    w->enable(w->id_of("?LOC:MARGEPRESET"), !automatic);
    for (int m = 1; m <= 12; ++m) w->enable(w->id_of(month_name("?VKD:MARGE_", m)), !automatic);
  };
  // Comes last after each change, because it reads the presets to set the buttons and then redraws
  // the totals.
  const auto refresh = [locals] {
    rt::ui::Window* w = locals->window;
    if (w == nullptr) return;
    w->enable(w->id_of("?OmzetPreset"), locals->turnover_preset != 0);
    w->enable(w->id_of("?MargePreset"), locals->margin_preset != 0);
    w->display();
  };
  const auto recalculate = [refresh] {
    verkoopdoel_recalculate();
    refresh();
  };

  rt::ui::FormDecl f;
  f.procedure = "UpdateVerkoopDoel";
  f.access = Access::VERKOOPDOEL;
  f.relate = Relate::VERKOOPDOEL;
  // The captions are made now from the subject's buffer; a later change of that buffer does not
  // alter them.
  f.captions = {verkoopdoel_caption(Request::View, dimension), verkoopdoel_caption(Request::Insert, dimension),
                verkoopdoel_caption(Request::Change, dimension)};

  // The upper limit lies one year past GETBOEKJAARHOOG, so a target can be set for the year ahead:
  // 2025 there allows 2026 here.
  std::vector<rt::ui::FormField> fields = {
      rt::ui::spin({.prompt = "&Boekjaar:", .field = &VKD.BOEKJAAR, .picture = "@n04b",
                    .tooltip = "Geef hier het betreffende boekjaar op", .low = Ovlogic::GETBOEKJAARLAAG(),
                    .high = Ovlogic::GETBOEKJAARHOOG() + 1}),
  };
  // An accepted turnover month recalculates the margins. The margin group below only refreshes, as
  // its months are entered by hand while the flag is off.
  for (rt::ui::FormField& g : month_group("Omzet in " + currency, VKD.OMZET, "?VKD:OMZET_", "OMZET",
                                          locals->turnover_preset, "?LOC:OMZETPRESET", recalculate, false))
    fields.push_back(std::move(g));
  for (rt::ui::FormField& g : month_group("Marge in " + currency, VKD.MARGE, "?VKD:MARGE_", "MARGE", locals->margin_preset,
                                          "?LOC:MARGEPRESET", refresh, true))
    fields.push_back(std::move(g));
  fields.push_back({.kind = Kind::Check, .prompt = "Margedoel auto. berekenen:", .field = &VKD.MARGEAUTOCALC,
                    .tooltip = "Marge automatisch berekenen op basis van omzetdoelen", .history = true,
                    .accepted = [apply_rules, refresh] {
                      // The rules run first, since they may clear the margin preset that refresh
                      // uses to set its button. Ticking the box does not compute margins by
                      // itself; that follows at the next turnover or percentage entry, or before
                      // storing.
                      apply_rules();
                      refresh();
                    },
                    .heading = "Marge", .new_column = true});
  fields.push_back({.kind = Kind::Spin, .prompt = "Percentage:", .field = &VKD.MARGEPROCENT,
                    .picture = "n6`2~%~b", .low = 0, .high = 100,
                    .tooltip = "Geef hier het percentage van de omzet wat uw marge doel is", .history = true,
                    .accepted = recalculate});
  f.tabs = {{"Algemeen", std::move(fields)}};

  f.field_rule = [](const rt::FieldBase& field) -> std::string {
    if (&field == &VKD.MARGEPROCENT && VKD.MARGEPROCENT.value().sign() < 0)
      return "Het percentage moet tussen 0 en 99,99 liggen.";
    // Compared in hundredths: 99.99 becomes 9999 and passes, 100 becomes 10000 and is refused.
    if (&field == &VKD.MARGEPROCENT && rt::Decimal(9999) < VKD.MARGEPROCENT.value() * rt::Decimal(100))
      return "Het percentage moet tussen 0 en 99,99 liggen.";
    return {};
  };
  f.buttons = {
      {.name = "?OmzetPreset", .text = "Omzet presetten", .tooltip = "Elke maand dezelfde omzet",
       .action =
           [locals, recalculate] {
             if (!ovlogic::ask({.title = "Bevestiging",
                                .text = "Weet u zeker dat u omzet per maand met de opgegeven "
                                        "waarde wilt presetten?",
                                .icon = rt::MessageIcon::Warning,
                                .buttons = rt::MessageButtons::YesNo}))
               return;
             for (int m = 1; m <= 12; ++m) VKD.OMZET[m] = locals->turnover_preset;
             // Cleared before recalculate, whose refresh then disables the button. A preset of
             // 1000 fills all twelve months, for a year total of 12000; with the flag on and 5
             // percent, each margin becomes 50.
             locals->turnover_preset = 0;
             recalculate();
           }},
      {.name = "?MargePreset", .text = "Marge presetten", .tooltip = "Elke maand dezelfde marge",
       .action =
           [locals, refresh] {
             if (!ovlogic::ask({.title = "Bevestiging",
                                .text = "Weet u zeker dat u de marge per maand met de opgegeven "
                                        "waarde wilt presetten?",
                                .icon = rt::MessageIcon::Warning,
                                .buttons = rt::MessageButtons::YesNo}))
               return;
             for (int m = 1; m <= 12; ++m) VKD.MARGE[m] = locals->margin_preset;
             locals->margin_preset = 0;
             refresh();
           }},
  };
  // The year is captured by value, so a new target gets the year after the one passed in, whatever
  // the thread's variable holds by then.
  f.prime = [year] { VKD.BOEKJAAR = verkoopdoel_new_year(year); };
  f.before_show = [locals, request](rt::ui::Window& w) {
    locals->window = &w;
    rt::ui::record_navigation::decline();  // a target form keeps out of the frame's record navigation
    for (const std::string totals : {"?LOC:OMZET", "?LOC:MARGE"}) {
      for (int q = 1; q <= 4; ++q) w.set_read_only(w.id_of(totals + "KWARTAAL_" + std::to_string(q)));
      w.set_read_only(w.id_of(totals + "JAAR"));
    }
    // The presets belong to Locals and not to the record, so a view locks them by name.
    if (request == Request::View)
      for (const char* name : {"?LOC:OMZETPRESET", "?LOC:MARGEPRESET"}) w.set_read_only(w.id_of(name));
  };
  // Relies on before_show having stored the window, as it uses the pointer without a check. In a
  // view the buttons are disabled after refresh, because refresh sets their state too.
  f.on_open = [locals, apply_rules, refresh, request] {
    apply_rules();
    refresh();
    if (request == Request::View) {
      locals->window->disable(locals->window->id_of("?OmzetPreset"));
      locals->window->disable(locals->window->id_of("?MargePreset"));
    }
    locals->window->select(locals->window->id_of("?LOC:OMZETPRESET"));
  };
  // The margins follow the turnover as it is stored.
  f.before_store = [] {
    verkoopdoel_recalculate();
    return rt::ui::passed();
  };
  return f;
}

}  // namespace ovcodes

void UpdateVerkoopDoel(std::int16_t year, std::string_view dimension) {
  // Kept for the verkoopdoel_form without arguments; the form run below gets the same values
  // directly.
  ovcodes::t_year = year;
  ovcodes::t_dimension = std::string(dimension);
  const rt::ui::Call call = ovlogic::take_call(Ovcodes::settings());
  ovlogic::set_response(rt::ui::run_form(ovcodes::verkoopdoel_form(call.request, year, dimension), call));
}
