#pragma once
// The form manager: a window manager in its form role, showing, adding, changing or deleting
// one row of a table as its caller asks (Request). It saves through the table's file manager
// (insert) and relation manager (change, delete), checks fields quietly when the user leaves
// them, accepts every field again on "OK" (the table's rules there are the write's, which
// names the field it refuses: that field takes the focus), asks before a cancel throws changes away, shows the
// stored row when the file manager's write finds it changed by someone else since the form
// read it, and keeps a history record per form procedure and thread from which Ctrl+H puts a
// field's last saved value back.
//
// The caller leaves the row in the table's record buffer for change, view and delete; the form
// leaves the saved row there. The response is Completed when the row was saved or deleted,
// Cancelled when the user cancelled, the delete was refused or the form only showed the row.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/data/file_manager.h"
#include "runtime/ui/window_manager.h"

namespace rt {
class Key;
class RelationManager;
}

namespace rt::ui {

struct FormCaptions {
  std::string view;    // "Land raadplegen"
  std::string insert;  // "Nieuw land toevoegen"
  std::string change;  // "Land wijzigen"
};

// What a control is for one kind of record (or when a right is refused), over what the window
// declares for it.
struct ControlState {
  bool hidden = false;
  bool disabled = false;
  bool read_only = false;
  bool required = false;  // "OK" refuses it blank
  // Disabled: why, and what makes it available, added to the control's tooltip meanwhile
  // ("Sla de relatie eerst op ..."), so that nobody is left guessing at a grey control.
  std::string why;
};

// A field whose value is the key of a row of another table: a button and a hot key beside the
// entry open that table's list in select mode, and a value typed that is not in the table opens
// it as well. Whatever shows the other table's name beside the entry is bound to the other
// table's buffer, which holds the row found.
struct Lookup {
  ControlId entry = 0;
  ControlId button = 0;  // 0: none
  Keystroke key;         // in the entry; none: no key
  FileManager* other = nullptr;
  const Key* key_of_other = nullptr;  // its first component is the field's value,
  std::vector<FieldBase*> key_before;  // or the one after these fields' values
  // The other table's list in select mode; on Completed the other table's buffer holds the
  // row chosen.
  std::function<Response()> select;
  bool blank_allowed = true;
};

// Values that a new record of a table starts with, after the table's priming, while the scope
// lasts on this thread: a list of child rows gives the child's form its parent's key this way.
class PrimeScope {
public:
  // Each pair: a field of `access`'s buffer, and the value it takes.
  PrimeScope(FileManager& access, std::vector<std::pair<FieldBase*, const FieldBase*>> values);
  ~PrimeScope();
  PrimeScope(const PrimeScope&) = delete;
  PrimeScope& operator=(const PrimeScope&) = delete;

  // Puts the values of every scope of `access` on this thread into its buffer.
  static void apply(FileManager& access);

private:
  FileManager& access_;
  std::vector<std::pair<FieldBase*, const FieldBase*>> values_;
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

  // States per kind of record: `kind` reads the kind from the buffers; the controls in
  // `kind_controls` change it, and the states are applied again when one of them is accepted.
  // A control named for a kind takes that kind's state; for the other kinds, what the window
  // declares.
  void set_kind(std::function<std::string()> kind, std::vector<ControlId> kind_controls);
  void add_state(std::string kind, ControlId id, ControlState state);
  // A control that is for the kinds in `kinds` only: for every other kind it takes `state`.
  void add_state_except(std::vector<std::string> kinds, ControlId id, ControlState state);
  // A right the user needs for a control (for one kind, or every kind with kind ""); refused,
  // the control takes `refused`. `allowed` answers whether the user has a right.
  void set_rights(std::function<bool(int right)> allowed) { rights_ = std::move(allowed); }
  void add_right(std::string kind, ControlId id, int right, ControlState refused = {.disabled = true});
  // States that several values of the record decide beyond its kind (a percentage, a flag, a
  // setting): asked each time the states are applied, over the kind's; with such a rule the
  // states are applied after every accepted field. The prompt that leads a control's row takes
  // its hidden and disabled state.
  void set_state_rule(std::function<std::vector<std::pair<ControlId, ControlState>>()> rule) {
    state_rule_ = std::move(rule);
  }
  // Applies the states of the kind the buffers hold now.
  void apply_states();
  bool required(ControlId id) const { return required_.count(id) != 0; }

  void add_lookup(Lookup lookup);

  // Hooks of the declaring procedure. At open, after the record is read or primed and before
  // the window shows; after a field's own checks passed (anything but Default refuses the
  // value: the hook says why through refuse() or a message); when a list or a sheet gets a new
  // selection.
  void set_open_hook(std::function<void()> hook) { open_hook_ = std::move(hook); }
  void add_field_hook(ControlId id, std::function<Next()> hook);
  void add_selection_hook(ControlId id, std::function<void()> hook);
  // A button, or a key anywhere in the window, that runs `action`. A button that changes the
  // record (a colour or file chooser) is disabled when the record is only shown.
  void add_button(ControlId id, std::function<void()> action, bool changes_record = false);
  // A control of what the window keeps itself, not of the record (its own settings), that the
  // user may change also while the record is only shown; a lookup's button with its entry.
  void keep_open_in_view(ControlId id) { open_in_view_.insert(id); }
  void add_hot_key(Keystroke key, std::function<void()> action);

  // Where a value refused without a message box says why (a string control); refuse() shows
  // a text there for the field, which keeps it until the field is accepted; it answers
  // Handled, the refusal.
  void set_message_line(ControlId id) { message_line_ = id; }
  Next refuse(ControlId field, std::string text);

  // Writes that belong to the save: run in order after the record is written, inside the same
  // transaction; anything but Benign rolls back the record and every write before it (the
  // step tells the user why). `saved` runs after the commit.
  struct SaveStep {
    std::function<Severity()> write;
    std::function<void()> saved;
    std::function<bool()> pending;  // something is waiting to be written: cancelling asks
  };
  void add_save_step(SaveStep step) { save_steps_.push_back(std::move(step)); }
  // A button that saves and keeps the form open on the saved record, which it then changes.
  void set_save_stay_control(ControlId id) { save_stay_ = id; }
  // Runs after save-and-stay stored the record.
  void set_after_save_stay(std::function<void()> hook) { after_save_stay_ = std::move(hook); }
  // Whether the record has been saved by save-and-stay (the form completes however it ends).
  bool saved() const { return saved_; }
  // The record is entered for the caller, who stores it with its own writes: "OK" checks the
  // table's rules as a write would and completes with the record in the buffer, and a delete
  // completes once the user confirmed; nothing is written.
  void set_entered_for_caller() { for_caller_ = true; }
  // Whether "OK" is accepting every field again (the hooks of a field run then as well).
  bool accepting_all() const { return accepting_all_; }
  // The record as the store holds it: as read or primed at open, as save-and-stay wrote it,
  // or as someone else changed it; never what the user typed since. Null before init.
  const Record* stored() const { return original_.get(); }

  bool init() override;
  Next take_field_event(const Event& e) override;
  Next take_accepted(const Event& e) override;
  Next take_close_event() override;
  Next take_completed() override;
  Next take_event(const Event& e) override;
  Next take_new_selection(const Event& e) override;

  // The checks of a field when it is accepted, and again for every field on "OK": by default
  // a lookup's table, the dictionary's rules for its field (quietly, and not on "OK", where
  // the write checks them once, tells the rule's message and the form puts the focus on the
  // field refused), and the field's hooks. Default accepts the value; anything else refuses
  // it: the field keeps the focus and "OK" saves nothing.
  virtual Next take_field_accepted(ControlId id);
  // View request: what the form does besides; afterwards every control that takes a value
  // is read-only, whatever this left.
  virtual void set_view_mode();

private:
  struct StateRule {
    std::string kind;
    ControlId id;
    ControlState state;
    int right = 0;
    // Set: the rule holds for every kind but these (and `kind` says nothing).
    std::optional<std::vector<std::string>> except;
  };
  struct Declared {
    bool hidden, enabled, read_only;
    std::string tooltip;
  };

  enum class Saved : std::uint8_t { Yes, No, GivenUp };  // given up: "No" to trying again

  void lock_for_view();
  // Every field accepted again, the required ones filled; the first that fails takes the focus.
  bool accept_all();
  Saved save();
  // After a save that a field refused (the write has told why): the focus on that field (by
  // default the one the write refused).
  void focus_refused(int number = 0);
  Saved save_change();
  Lookup* lookup_of(ControlId entry);
  FieldBase& key_target(const Lookup& l);
  bool find_lookup(const Lookup& l);
  bool choose_lookup(const Lookup& l);
  std::string label_of(ControlId id) const;
  void clear_refusal(ControlId id);

  FileManager& access_;
  RelationManager& relate_;
  Request request_;
  FormCaptions captions_;
  Keystroke history_key_ = ctrl(letter('h'));
  std::vector<ControlId> history_fields_;
  Record* history_;
  std::unique_ptr<Record> original_;

  std::function<std::string()> kind_;
  std::vector<ControlId> kind_controls_;
  std::vector<StateRule> states_;
  std::map<ControlId, Declared> declared_;
  std::set<ControlId> told_why_;  // controls whose tooltip says why they are disabled
  std::set<ControlId> required_;
  std::function<bool(int)> rights_;
  std::vector<Lookup> lookups_;
  std::function<void()> open_hook_;
  std::multimap<ControlId, std::function<Next()>> field_hooks_;
  std::multimap<ControlId, std::function<void()>> selection_hooks_;
  std::map<ControlId, std::function<void()>> buttons_;
  std::vector<ControlId> record_buttons_;
  std::set<ControlId> open_in_view_;
  std::vector<std::pair<Keystroke, std::function<void()>>> hot_keys_;
  ControlId message_line_ = 0;
  ControlId refused_ = 0;  // the field the message line speaks of
  std::vector<SaveStep> save_steps_;
  ControlId save_stay_ = 0;
  std::function<void()> after_save_stay_;
  bool saved_ = false;
  bool for_caller_ = false;
  int refused_rule_ = 0;  // entered for the caller: the field whose rule refused "OK"
  bool accepting_all_ = false;  // accept_all runs: the write checks the table's rules
  std::function<std::vector<std::pair<ControlId, ControlState>>()> state_rule_;
  // The prompt that leads the row of a control, or 0.
  ControlId prompt_of(ControlId id) const;
  // Whether accepting this control applies the states again.
  bool changes_states(ControlId id) const;
};

}  // namespace rt::ui
