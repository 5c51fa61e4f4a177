#include "ovrepair/windows.h"

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovrepair/repairs/repair_form.h"
#include "ovrepair/repairs/repair_line_form.h"
#include "ovrepair/repairs/repair_list.h"
#include "ovrepair/serial/serial_numbers.h"
#include "runtime/ui/kit/document.h"
#include "runtime/ui/kit/registry.h"

namespace ovrepair {

using rt::ui::DeclKind;
using rt::ui::Request;

namespace {

// The list primes a new repair with its tab's status; a line's form has its repair in the buffer.
void prime_walked_repair() {
  REP.clear();
  REP.STATUS = 1;
}
void prime_walked_line() {
  REP.clear();
  REP.NUMMER = 1;
  REG.clear();
  REG.REPARATIE = 1;
}

}  // namespace

void register_windows() {
  rt::ui::register_windows(
      "Ovrepair",
      {
          {.procedure = "BrowseReparatie", .kind = DeclKind::List, .run_with = BrowseReparatie,
           .arguments = {"R", "O"}, .list = repair_list},
          {.procedure = "UpdateReparatie", .kind = DeclKind::Document, .run = UpdateReparatie,
           .before = prime_walked_repair, .document = [](const rt::ui::Call& c) { return repair_document(c); }},
          {.procedure = "UpdateReparatieRegel", .kind = DeclKind::Form, .run = UpdateReparatieRegel,
           .before = prime_walked_line, .form = repair_line_form},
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
