#include "ovprint/windows.h"

#include "ovprint/mail_window.h"
#include "runtime/ui/kit/registry.h"

namespace ovprint {

using rt::ui::ArgType;
using rt::ui::DeclKind;

void register_windows() {
  rt::ui::register_windows(
      "Ovprint", {
                     // The mail of a document: the recipient, the body's file, an extra file, the
                     // terms (1 sales, 2 purchase) and the flyer. By SMTP it sends as it opens.
                     {.procedure = "WindowSendMail", .kind = DeclKind::Process,
                      .run_typed = [](const rt::ui::Arguments& a) {
                        WindowSendMail(a.text(0), a.text(1), a.text(2), a.byte_at(3), a.byte_at(4));
                      },
                      .parameters = {{}, {}, {}, {.type = ArgType::Byte}, {.type = ArgType::Byte}},
                      .calls = {{"klant@example.nl", "", "", "0", "0"}}},
                 });
}

}  // namespace ovprint
