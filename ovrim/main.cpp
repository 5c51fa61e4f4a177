// The program. The screen belongs to the process's first thread; the program itself (start-up,
// the frame, shut-down) runs on a thread of its own, as every window of the session does.

#include <memory>

#include "ovadmin/session/process_basis.h"
#include "ovbase/ovbase.h"
#include "ovcodes/ovcodes.h"
#include "ovcontact/ovcontact.h"
#include "ovledger/ovledger.h"
#include "ovrepair/ovrepair.h"
#include "ovmaster/ovmaster.h"
#include "ovpick/ovpick.h"
#include "ovprint/ovprint.h"
#include "ovrim/hoofdmenu.h"
#include "ovrim/program.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/errors.h"
#include "runtime/core/messages.h"
#include "runtime/core/settings_store.h"
#include "runtime/core/thread.h"
#include "runtime/qt/application.h"
#include "runtime/qt/clipboard.h"
#include "runtime/qt/report_devices.h"
#include "runtime/report/devices.h"
#include "runtime/ui/message_box.h"

int main(int argc, char** argv) {
  // A new administration is filled from the base data in the working folder; a first start
  // puts the shipped file there.
  ovadmin::install_defaults_file();
  Ovbase::load(argc, argv);
  Ovcodes::load();
  Ovpick::load();
  Ovprint::load();
  Ovtrade::load();
  Ovledger::load();
  Ovrepair::load();
  Ovmaster::load();
  Ovcontact::load();

  // Borrowed by every library until the process ends.
  static rt::ErrorObject errors;
  static rt::SettingsStore settings("Ovrim27");

  int result = 0;
  {
    rt::qt::Application app(argc, argv);
    rt::set_message_service(std::make_shared<rt::ui::WindowMessageService>());
    rt::ui::set_clipboard_service(rt::qt::make_clipboard());
    rt::report::set_devices(rt::qt::make_report_devices());
    app.start("Ovrim", [] {
      ovrim::run_program(ovrim::Program{errors, settings, ovrim::program_libraries(), [] { Hoofdmenu(); }});
    });
    // The sign-on dialog and every window after it live in the main window's area.
    app.show();
    result = app.exec();
    rt::join_all();
    rt::report::set_devices(nullptr);
  }

  rt::set_message_service(nullptr);
  rt::ui::set_clipboard_service(nullptr);
  Ovcontact::unload();
  Ovmaster::unload();
  Ovrepair::unload();
  Ovledger::unload();
  Ovtrade::unload();
  Ovprint::unload();
  Ovpick::unload();
  Ovcodes::unload();
  Ovbase::unload();
  return result;
}
