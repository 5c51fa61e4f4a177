#include "ovpick/windows.h"

#include "ovpick/relatie.h"
#include "runtime/ui/kit/registry.h"

namespace ovpick {

using rt::ui::DeclKind;
using rt::ui::Request;

void register_windows() {
  rt::ui::register_windows("Ovpick", {
      // Only lookups: they add, change and show nothing themselves.
      {.procedure = "SelectRelatie", .kind = DeclKind::List, .run_with = SelectRelatie, .arguments = {"K"},
       .requests = {Request::Select}, .list = relatie_select},
  });
}

}  // namespace ovpick
