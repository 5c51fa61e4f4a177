#include "ovrepair/windows.h"

#include "ovrepair/serial/serial_numbers.h"
#include "runtime/ui/kit/registry.h"

namespace ovrepair {

using rt::ui::DeclKind;
using rt::ui::Request;

void register_windows() {
  rt::ui::register_windows(
      "Ovrepair",
      {
          {.procedure = "BrowseSerienummer", .kind = DeclKind::List, .run = BrowseSerienummer,
           .list = serial_number_list},
          {.procedure = "UpdateSerienummer", .kind = DeclKind::Form, .run = UpdateSerienummer,
           .form = serial_number_form},
          {.procedure = "SelectSerienummer", .kind = DeclKind::List, .run = SelectSerienummer,
           .requests = {Request::Select}, .list = serial_number_select},
      });
  // The repair order's serial number field looks its number up in the register's own lookup.
  rt::ui::register_lookups("Ovrepair", {{.table = "SERIENUMMER", .list = "SelectSerienummer"}});
}

}  // namespace ovrepair
