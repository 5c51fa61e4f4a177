#pragma once
// A window of settings instead of one row of a table: values that the caller's procedure keeps
// as its own copies, shown on the tabs of one sheet, and stored all together on "OK". The
// window never touches what the values were read from: "Annuleren" (the close box, Esc)
// leaves every store and every session value as it was, and "OK" first checks, then stores
// in one transaction over the tables it names, then hands the values to the session.
//
//   SettingsFormDecl d{.procedure = "UpdateVoorkeurenGebruiker", .caption = "Voorkeuren"};
//   d.tabs = {ui::tab("Algemeen", {ui::check("?Tabs", "Tabbladen", ui::bind(values.tabs)), ...})};
//   d.check = [&] { return usable(values.folder) ? passed() : refuse("?Map", "..."); };
//   d.tables = {&users};
//   d.save = [&] { return store(values); };   // inside the transaction
//   d.saved = [&] { apply(values); };         // after the commit
//   return run_settings_form(d, call);
//
// The sheet is "?Sheet"; "OK" (tip `ok_tip`) and "Annuleren" stand under it.
//
// A tab may hold a list of a table's rows with the buttons of the rows' form (`lists`): rows
// that stand beside the settings, such as the rules a run follows, each written by that form
// at once and not by "OK", which "Annuleren" therefore leaves as written. A tab named in
// `without_ok` disables "OK" while it is shown.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/ui/kit/call.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/wizard.h"
#include "runtime/ui/spec.h"

namespace rt {
class FileManager;
}

namespace rt::ui {

class Window;

// A key of the whole window and what it does.
struct WindowKey {
  Keystroke key;
  std::function<void(Window&)> action;
};
// Runs the action of the key `e` presses, if it is one of `keys`: true when it was.
bool take_window_key(const std::vector<WindowKey>& keys, Window& window, const Event& e);

// A list on a tab of a settings form: the FormChild's table, columns, order (`order`, else the
// table's own), filter, joins, height, icons and form with its tips, `offered`, `view_button`
// and `form_name`. What only a form's record gives (a range on it, ticks saved with it, cells
// or rows edited in place, further buttons, a child form passed the form's request) is a fault
// of the declaration here.
struct SettingsList {
  std::string tab;  // the text of the tab it stands on, below the tab's controls
  FormChild list;
};

// A check that must pass before "OK" can be pressed, for a window whose work needs its input
// looked at first (a file checked before it is imported). "OK" is disabled until the button
// `button` has run `run` and it answered true, and again as soon as one of the `watched`
// controls holds another value than it did then, or "OK" has been through `check` (what was
// checked has been used: a window that stays open wants a new check); "OK" pressed meanwhile
// (a value typed but not yet taken) is refused as well. While `applies` answers false (a choice of the window that
// needs no check) "OK" stays enabled and the button does nothing of the gate's.
struct CheckGate {
  std::string button;
  std::vector<std::string> watched;
  std::function<bool(Window&)> run;
  std::function<bool()> applies;  // empty: always
};

struct SettingsFormDecl {
  std::string procedure;  // the error context and the key of the kept position
  std::string caption;
  std::string icon;
  std::vector<ControlSpec> tabs;  // ui::tab(...), each in turn on the sheet
  std::string ok_tip = "Wijzigingen opslaan en venster sluiten";
  std::vector<WindowKey> keys;
  // The tab shown when the window opens, by its text (empty or unknown: the first). A hidden
  // tab named here is shown.
  std::string start_tab;
  std::vector<SettingsList> lists;
  // The tabs, by their text, on which "OK" is disabled while they are shown: what they hold is
  // written there and then, and "OK" would store none of it.
  std::vector<std::string> without_ok;

  // Hooks. After the window opened, before the user acts: states that follow the values.
  std::function<void(Window&)> on_open;
  // A control's value was taken, or a button pressed; `name` is the control's name.
  std::function<void(Window&, const std::string& name)> on_accepted;
  // On "OK", before anything is stored: a refusal shows the tab of its control, tells its
  // message and puts the focus there; the window stays open.
  std::function<Verdict()> check;
  // On "OK", inside one transaction over `tables` (none: without one): a refusal rolls all of
  // it back, and is shown as the check's.
  std::vector<FileManager*> tables;
  std::function<Verdict()> save;
  // After the commit: what the session takes over from the stored values.
  std::function<void()> saved;
  std::optional<CheckGate> gate;
};

// Runs the window on the calling thread: Completed after "OK" stored the values, else Cancelled.
Response run_settings_form(const SettingsFormDecl& decl, const Call& call);

// The tab of the sheet "?Sheet" whose text is `text` ("&Speciaal" matches "Speciaal"); 0 when
// there is none.
ControlId settings_tab(const Window& window, std::string_view text);
// Shows that tab (unhiding it) and puts it in front.
void show_settings_tab(Window& window, ControlId tab);

}  // namespace rt::ui
