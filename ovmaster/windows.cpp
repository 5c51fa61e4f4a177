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
      {.procedure = "BrowseRelatie", .kind = DeclKind::List, .run_with = BrowseRelatie, .arguments = {"D", "C", "P"},
       .list = relatie_browse},
      // Contact person list and report
      // Relation form
      // Contact person forms
      // Price agreement copy
  });
}

}  // namespace ovmaster
