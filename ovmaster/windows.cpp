#include "ovmaster/windows.h"

#include "ovbase/library_life.h"
#include "ovmaster/relations/afspraken_kopie.h"
#include "ovmaster/relations/persoon_browse.h"
#include "ovmaster/relations/persoon_form.h"
#include "ovmaster/relations/persoon_report.h"
#include "ovmaster/relations/relatie_browse.h"
#include "ovmaster/relations/relatie_form.h"
#include "runtime/ui/kit/registry.h"

namespace ovmaster {

using rt::ui::DeclKind;
using rt::ui::Request;

void register_windows() {
  rt::ui::register_windows("Ovmaster", {
      // Relation lists
      // Contact person list and report
      {.procedure = "BrowsePersoon", .kind = DeclKind::List, .run = BrowsePersoon,
       .list = [](std::string_view) { return persoon_browse(); }},
      {.procedure = "PresetPersoon", .kind = DeclKind::PrintOptions, .run = PresetPersoon,
       .print_options = persoon_preset},
      // Relation form
      // A delete shows no window, only the question (or the refusal): the walk opens the rest.
      {.procedure = "UpdateRelatie", .kind = DeclKind::Form, .run_with = UpdateRelatie, .arguments = {"D", "C", "P"},
       .requests = {Request::Insert, Request::Change, Request::View}, .form_with = relatie_form},
      // Contact person forms
      // Price agreement copy
      {.procedure = "ProcessCopyAfspraken", .kind = DeclKind::Window, .run_with = ProcessCopyAfspraken,
       .arguments = {"1"}, .requests = {Request::None}},
  });
}

}  // namespace ovmaster
