/*
 * Declares the print options window and the report of the regions and salesmen, in code order, and
 * runs them through ovlogic. The report leaves out the records flagged VERVALLEN. The printed
 * commission is formatted by a picture on its column, while the spreadsheet gets a text made with
 * the same picture.
 */
#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/ovcodes.h"
#include "ovcodes/trade/rayon.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/core/picture.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"

namespace ovcodes {

using rt::ui::Align;

namespace {

// Equal to the picture of the commission field in rayon.cpp; change both together, or form and
// report will show the percentage differently.
constexpr const char* commission_picture = "n7`2~%~b";

// The commission as the form shows it, nothing for 0.
std::string commission_text() {
  // Parsed once, at the first call. The result is dereferenced unchecked, so the constant has to
  // remain a picture that parses.
  static const rt::Picture picture = *rt::Picture::parse(commission_picture);
  const std::string shown = picture.format(RAY.PROVISIE.value());
  const auto first = shown.find_first_not_of(' ');
  // Leading spaces from the picture's fixed width are cut off. A blank result has to be caught
  // first, since substr with npos as its start would throw.
  return first == std::string::npos ? std::string() : shown.substr(first);
}

}  // namespace

rt::ui::PrintOptionsDecl rayon_preset() {
  return rt::ui::PrintOptionsDecl{
      .procedure = "PresetRayon",
      .plural = "rayon / verkoper",
      .keep_position = true,
      .report = [](std::string_view output) { ReportRayon(output); },
  };
}

ovlogic::TableReport rayon_report() {
  ovlogic::TableReport r;
  r.procedure = "ReportRayon";
  r.access = Access::RAYON;
  r.relate = Relate::RAYON;
  r.plural = "rayon / verkoper";
  r.title = "Rayon / verkoper";
  r.order = &RAY.CodeKey;
  r.filter = [] { return RAY.VERVALLEN.value() == 0; };
  r.columns = {
      {.title = "Code", .value = rt::ui::bind(RAY.CODE), .picture = "@s2", .width = 800},
      {.title = "Naam", .value = rt::ui::bind(RAY.NAAM), .picture = "@s40", .width = 4000},
      {.title = "Provisie", .value = rt::ui::bind(RAY.PROVISIE), .picture = commission_picture, .width = 1100,
       .align = Align::Right},
  };
  r.sheet = {
      {.title = "Code", .width = 6, .format = "@", .value = [] { return RAY.CODE.str(); }},
      {.title = "Naam", .width = 30, .value = [] { return RAY.NAAM.str(); }},
      {.title = "Provisie", .width = 8, .value = commission_text},
  };
  return r;
}

}  // namespace ovcodes

void PresetRayon() { ovlogic::run_print_options(ovcodes::rayon_preset(), Ovcodes::settings()); }

void ReportRayon(std::string_view output) {
  ovlogic::run_report(ovcodes::rayon_report(), output, Ovcodes::settings());
}
