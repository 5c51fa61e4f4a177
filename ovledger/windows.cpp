#include "ovledger/windows.h"

#include "ovledger/ledger/correction.h"
#include "ovledger/ledger/entry_form.h"
#include "runtime/ui/kit/registry.h"

namespace ovledger {

using rt::ui::DeclKind;
using rt::ui::Request;

void register_windows() {
  rt::ui::register_windows(
      "Ovledger", {
                      // The entry in the buffer; the entries list passes the period, the
                      // received invoice and the document waiting to be booked.
                      {.procedure = "UpdateDagboekJournaal", .kind = DeclKind::Document,
                       .run_typed = [](const rt::ui::Arguments& a) {
                         UpdateDagboekJournaal(a.byte_at(0), a.long_at(1), a.long_at(2));
                       },
                       .parameters = {{.type = rt::ui::ArgType::Byte}, {.type = rt::ui::ArgType::Long},
                                      {.type = rt::ui::ArgType::Long}},
                       .calls = {{"0", "0", "0"}},
                       .document = entry_document},
                      {.procedure = "UpdateGrootboekJournaalCorrectie", .kind = DeclKind::Form,
                       .run = UpdateGrootboekJournaalCorrectie, .requests = {Request::Change, Request::View},
                       .form = correction_form},
                  });
}

}  // namespace ovledger
