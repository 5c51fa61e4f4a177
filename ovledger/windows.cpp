#include "ovledger/windows.h"

#include "ovledger/ledger/correction.h"
#include "runtime/ui/kit/registry.h"

namespace ovledger {

using rt::ui::DeclKind;
using rt::ui::Request;

void register_windows() {
  rt::ui::register_windows(
      "Ovledger", {
                      {.procedure = "UpdateGrootboekJournaalCorrectie", .kind = DeclKind::Form,
                       .run = UpdateGrootboekJournaalCorrectie, .requests = {Request::Change, Request::View},
                       .form = correction_form},
                  });
}

}  // namespace ovledger
