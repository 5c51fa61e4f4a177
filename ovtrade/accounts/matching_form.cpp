/*
 * Declares the form that matches one ledger line to another invoice, and runs it. The hooks share
 * the GBJ record buffer: on opening, the original number is filled in where it is 0, so that
 * storing can compare the new invoice with it through kept_original. An original equal to the
 * invoice goes back to 0, so a line stored unchanged does not look matched.
 */
#include "ovtrade/accounts/matching_form.h"

#include <string>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/ui/binding.h"

namespace ovtrade::accounts {

// With invoice 500, before 400 and original 0 the booked number is 400 and is kept; matching back
// with invoice 400 and original 400 gives 0.
std::int32_t kept_original(std::int32_t invoice, std::int32_t before, std::int32_t original) {
  const std::int32_t booked = original != 0 ? original : before;
  return invoice == booked ? 0 : booked;
}

rt::ui::FormDecl matching_form(const rt::ui::Call&) {
  namespace ui = rt::ui;
  ui::FormDecl f;
  f.procedure = "UpdateSubgrootboekkaart";
  f.access = Access::GROOTBOEKJOURNAAL;
  f.relate = Relate::GROOTBOEKJOURNAAL;
  f.captions = {"Handmatig afletteren", "", "Openstaandepost handmatig afletteren "};
  const auto text = [](const char* name, const char* t) {
    ui::FormField line{.kind = ui::FormField::Kind::Display, .picture = "@s60"};
    line.name = name;
    // The lambda keeps only the pointer, so the text must outlive the form, as a string literal
    // does; the setter refuses all input.
    line.value = ui::bind([t] { return std::string(t); }, [](std::string_view) { return false; });
    return line;
  };
  ui::FormField invoice = ui::entry({.prompt = "&Factuur:", .field = &GBJ.FACTUUR, .width = 12, .picture = "@n_10b",
                                     .tooltip = "Geef hier het factuurnummer i.v.m. afletteren van openstaande posten"});
  ui::FormField original = ui::entry({.prompt = "Origineel:", .field = &GBJ.ORGFACTUUR, .width = 12, .picture = "@n_10b",
                                      .tooltip = "Originele factuurnummer i.v.m. afletteren"});
  f.tabs = {{.text = "Algemeen",
             .fields = {text("?Uitleg1", "Met deze functie kunt u facturen handmatig afletteren"),
                        text("?Uitleg2", "tegen het door u op te geven factuurnummer."), invoice, original}}};
  // The number it was booked with shows beside the new one from the start; it is never typed.
  f.control_states = [] {
    return std::vector<std::pair<std::string, ui::ControlState>>{{rt::ui::control_of(GBJ.ORGFACTUUR), {.disabled = true, .read_only = true}}};
  };
  f.on_open = [] {
    if (GBJ.ORGFACTUUR.value() == 0) GBJ.ORGFACTUUR = GBJ.FACTUUR.value();
  };
  f.before_store = [] {
    // Passing 0 for before is enough, since on_open has already put the booked number in
    // ORGFACTUUR.
    GBJ.ORGFACTUUR = kept_original(static_cast<std::int32_t>(GBJ.FACTUUR.value()), 0,
                                   static_cast<std::int32_t>(GBJ.ORGFACTUUR.value()));
    return ui::Verdict{};
  };
  f.refused_requests = {ui::Request::Insert, ui::Request::Delete};
  return f;
}

}  // namespace ovtrade::accounts

void UpdateSubgrootboekkaart() {
  ovlogic::run_window({Relate::GROOTBOEKJOURNAAL}, Ovtrade::settings(), [](const rt::ui::Call& call) {
    return rt::ui::run_form(ovtrade::accounts::matching_form(call), call);
  });
}
