/*
 * Opens one note in a modal window and writes the outcome back. The note is looked up by code and
 * number through the MMS buffer, which the text box also edits, so the key, the text and the date
 * travel in one record. The lookup result, kept until the window closes, picks insert, update or
 * delete.
 */
#include "ovlogic/memo_systeem.h"

#include <string>

#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/adopted.h"
#include "ovlogic/table_access.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace Ovlogic {

namespace {

// The thread's MEMOSYSTEEM manager, or one of this library's own over the thread's buffer.
rt::FileManager& memo_file() {
  if (Access::MEMOSYSTEEM != nullptr) return *Access::MEMOSYSTEEM;
  thread_local rt::FileManager own(MMS);
  if (rt::ErrorObject* errors = ovlogic::adopted_errors()) own.set_errors(*errors);
  return own;
}

}  // namespace

void UPDATEMEMOSYSTEEM(std::string_view code, std::int32_t number) {
  rt::FileManager& file = memo_file();
  const rt::OpenGuard use(file, ovlogic::use_reported);
  if (!use) return;
  MMS.clear();
  MMS.CODE = std::string(code);
  MMS.ID = number;
  const bool stored = file.try_fetch(MMS.CodeKey) == rt::data::Status::Ok;
  if (!stored) {
    // Any status but Ok counts as no note yet. The buffer is emptied again and the key refilled,
    // so that a later insert starts from a blank record under the right key.
    MMS.clear();
    MMS.CODE = std::string(code);
    MMS.ID = number;
  }

  rt::ui::WindowSpec spec{.caption = "Notitie", .icon = "Icons\\note.ico"};
  spec.controls = {
      rt::ui::text_box(MMS.MEMO, 12).width(240),
      rt::ui::row({rt::ui::button("?OK", "OK").tip("Notitie opslaan").default_button(),
                   rt::ui::button("?Annuleren", "Annuleren").tip("Notitie niet wijzigen")}),
  };
  spec.controls.front().control.name = "?MMS:MEMO";
  rt::ui::Window w(std::move(spec));
  rt::ui::WindowManager m(w, "UPDATEMEMOSYSTEEM");
  m.set_ok_control(w.id_of("?OK"));
  m.set_cancel_control(w.id_of("?Annuleren"));
  if (m.run() != rt::ui::Response::Completed) return;

  // Trailing blanks do not count as text. Emptying a note that was never stored writes nothing.
  if (rt::rtrim(MMS.MEMO.get_text()).empty()) {
    if (stored) file.delete_record();
    return;
  }
  MMS.DATUM = rt::today();
  if (stored) file.update();
  else file.insert();
}

}  // namespace Ovlogic
