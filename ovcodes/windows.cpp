#include "ovcodes/windows.h"

#include "ovcodes/trade/land.h"
#include "runtime/ui/kit/registry.h"

namespace ovcodes {

using rt::ui::DeclaredWindow;
using rt::ui::DeclKind;

void register_windows() {
  rt::ui::register_windows("Ovcodes", {
      DeclaredWindow{.procedure = "BrowseLand", .kind = DeclKind::List, .list = land_browse},
      DeclaredWindow{.procedure = "UpdateLand", .kind = DeclKind::Form, .form = land_form},
      DeclaredWindow{.procedure = "PresetLand", .kind = DeclKind::PrintOptions, .print_options = land_preset},
  });
}

}  // namespace ovcodes
