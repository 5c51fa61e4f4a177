#pragma once
// The form manager: a window manager in its form role, showing, adding, changing or deleting
// one row of a table as its caller asks (Request). It saves through the table's file manager
// (insert) and relation manager (change, delete), checks fields quietly when the user leaves
// them, accepts every field again on "OK", asks before a cancel throws changes away, shows the
// stored row when the file manager's write finds it changed by someone else since the form
// read it, and keeps a history record per form procedure and thread from which Ctrl+H puts a
// field's last saved value back.
//
// The caller leaves the row in the table's record buffer for change, view and delete; the form
// leaves the saved row there. The response is Completed when the row was saved or deleted,
// Cancelled when the user cancelled, the delete was refused or the form only showed the row.

#include <memory>
#include <string>
#include <vector>

#include "runtime/data/file_manager.h"
#include "runtime/ui/window_manager.h"

namespace rt {
class RelationManager;
}

namespace rt::ui {

struct FormCaptions {
  std::string view;    // "Land raadplegen"
  std::string insert;  // "Nieuw land toevoegen"
  std::string change;  // "Land wijzigen"
};

class FormManager : public WindowManager {
public:
  FormManager(Window& window, std::string procedure, FileManager& access, RelationManager& relate,
              Request request);

  Request request() const { return request_; }
  FileManager& access() const { return access_; }
  RelationManager& relate() const { return relate_; }

  // The caption is taken from the request just before the window is shown.
  void set_captions(FormCaptions captions) { captions_ = std::move(captions); }
  void set_history_key(Keystroke key) { history_key_ = key; }
  // A control whose field takes part in the history (Ctrl+H).
  void add_history_field(ControlId id);
  // The history record of this form procedure on this thread: cleared the first time the form
  // runs on the thread, then the last row each completion saved.
  Record& history() const { return *history_; }

  // Whether the record differs from its state when the form opened (or typed text was refused).
  bool changed() const;

  bool init() override;
  Next take_field_event(const Event& e) override;
  Next take_accepted(const Event& e) override;
  Next take_close_event() override;
  Next take_completed() override;

  // The checks of a field when it is accepted, and again for every field on "OK": by default
  // the dictionary's rules for its field, quietly. Default accepts the value; anything else
  // refuses it: the field keeps the focus and "OK" saves nothing.
  virtual Next take_field_accepted(ControlId id);
  // View request: what the form does besides; afterwards every control that takes a value
  // is read-only, whatever this left.
  virtual void set_view_mode();

private:
  void lock_for_view();
  Next save_change();

  FileManager& access_;
  RelationManager& relate_;
  Request request_;
  FormCaptions captions_;
  Keystroke history_key_ = ctrl(letter('h'));
  std::vector<ControlId> history_fields_;
  Record* history_;
  std::unique_ptr<Record> original_;
};

}  // namespace rt::ui
