#pragma once
// A window of choices over views, with no row of a table of its own (a turnover graph): what
// the user chooses stands on top, one choice a line or several on one (entries, some with a
// lookup beside them, drop lists, spins, check boxes, buttons); the views that show what the
// choices select stand under them and take the room the window grows by. Each choice names
// the views that follow it: once its value is taken (its button pressed) those views are built
// again, each by its own hook filling its model from the values the procedure keeps.
//
//   ViewsDecl d{.procedure = "WindowGrafiekOmzet", .caption = "Grafiek"};
//   d.choices = {{.prompt = "&Boekjaar:", .control = year_spin, .rebuilds = {"?Grafiek"}},
//                {.control = button("?Toon", "Toon grafiek"), .rebuilds = {"?Grafiek"}, .always = true}};
//   d.views = {{.name = "?Grafiek", .chart = dress, .build = [&](Window& w, Chart& c) { fill(c); }}};
//   d.at_once = [&] { return values.auto_refresh != 0; };
//   return run_views(d, call);
//
// While `at_once` answers false a choice rebuilds nothing unless it is marked `always` (the
// button that builds on request); the views then show what they showed. A build runs under the
// wait cursor and finds its model emptied of series and clusters, its dress as declared.
//
// An entry with a lookup (ChoiceLookup): a value taken that is not blank and names no row opens
// the lookup, and when that is left without a choice the entry keeps the focus and nothing
// follows; the button beside the entry (and the lookup key in it) opens the lookup at once, a
// row chosen there counting as the entry's value taken.
//
// A view of rows (ViewKind::Rows) is a table whose rows a hook computes, with the cells' own
// colours: its header sorts the rows by the column's value (numbers as they are shown, "1.234,5
// %" counting 1234.5; a second press the other way), kept over later fills; the selected row,
// told to its hook by its place in the hook's rows whatever the sort, builds the views it
// drives; its context menu (the menu key, the right mouse button) offers the declared items,
// also without a row (a new one added to an empty table). After a fill the row selected before
// stays selected where it still exists, else the first.
//
// Views of one `place` take turns in one spot: the first declared shows, show_view() swaps
// (a table for a chart, "Grafiek" and "Tabel"). Buttons on the close line call their hooks.
//
// The close button is "?Close".

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/chart.h"
#include "runtime/ui/control.h"
#include "runtime/ui/kit/call.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/spec.h"

namespace rt::ui {

class Window;

// The lookup beside an entry choice.
struct ChoiceLookup {
  std::string button;  // its button's name ("?LookupKlant")
  std::string tip;     // its button's tooltip
  // The entry's value is a row of the other table (or blank, where blank is allowed).
  std::function<bool()> found;
  // The other table's list in select mode, the entry's value its starting row: true when a row
  // was chosen, the value then set to it.
  std::function<bool()> choose;
};

struct ViewChoice {
  std::string prompt;       // before the control ("&Boekjaar:"); empty: none
  std::string prompt_name;  // the prompt's control name, for hooks that hide it; empty: none
  ControlSpec control;      // bound to a value the procedure keeps
  std::optional<ChoiceLookup> lookup;
  // Further controls after it on its line (a text that follows the value).
  std::vector<ControlSpec> after;
  bool same_line = false;  // on the line of the choice before it
  // The views built again once its value is taken, by name.
  std::vector<std::string> rebuilds;
  // Rebuilds them even while the window does not rebuild at once.
  bool always = false;
  // After its value was taken (and found, for a lookup), before any view is built: what follows
  // the value (states, values of other choices). False: no view is built this time (the hook
  // showed what it needed).
  std::function<bool(Window&)> accepted;
};

// What a view shows: a chart, or a table of rows a hook computes.
enum class ViewKind : std::uint8_t { Chart, Rows };

// An item of a table view's context menu; `row` is the selected row in the hook's order, -1
// without one.
struct ViewMenuItem {
  std::string text;                      // "&Toevoegen"
  std::function<void(Window&, int row)> chosen;
  std::function<bool(int row)> enabled;  // empty: always
};

// A button on the close line.
struct ViewButton {
  ControlSpec control;  // button("?Exporteren", "&Exporteren")
  std::function<void(Window&)> pressed;
};

struct ViewDecl {
  std::string name;  // "?Grafiek"
  ViewKind kind = ViewKind::Chart;
  Chart chart;      // its dress: type, the types offered, titles, legend, grid
  int width = 0;    // dialog units; 0: the front end's
  int lines = 0;    // its height in lines; 0: the front end's
  std::string tip;  // its tooltip
  // Fills the model from the procedure's values; the model comes emptied of series and clusters.
  std::function<void(Window&, Chart&)> build;

  // A table (ViewKind::Rows): its columns, and its rows from the procedure's values.
  std::vector<ListColumn> columns;
  std::function<std::vector<ListRow>(Window&)> rows;
  // The selected row changed, or the table was filled (-1: no row): what the views it drives
  // read is taken here, before those views are built.
  std::function<void(Window&, int row)> selected;
  std::vector<std::string> drives;  // views built again after `selected`, by name
  std::vector<ViewMenuItem> menu;
  bool sortable = false;  // the header sorts by value

  // Views of one place share it, one shown at a time; empty: a place of its own.
  std::string place;
  bool same_line = false;  // beside the view before it
};

struct ViewsDecl {
  std::string procedure;  // the error context and the key of the kept position
  std::string caption;
  std::string icon;
  std::vector<ViewChoice> choices;  // top to bottom
  std::vector<ViewDecl> views;      // under them, top to bottom
  std::vector<ControlSpec> below;   // under the views (a note)
  std::vector<ViewButton> buttons;  // on the close line, before it
  std::vector<WindowKey> keys;
  std::string close_text = "&Sluiten";
  std::string close_tip = "Sluit venster";

  // Whether a choice's views are built as soon as its value is taken; empty: always.
  std::function<bool()> at_once;
  // Hooks. After the window opened, before the user acts and before the views are built for
  // the first time (as `at_once` says): states that follow the caller's arguments.
  std::function<void(Window&)> on_open;
  // As the window closes, however it closes: what the procedure keeps of the user's choices.
  std::function<void(Window&)> on_close;
};

// Runs the window on the calling thread until it is closed: Cancelled.
Response run_views(const ViewsDecl& decl, const Call& call);

// Builds the named view again, as a choice does (for a hook whose value changed another's).
// A name the declaration lacks is a fault.
void rebuild_view(Window& window, const ViewsDecl& decl, std::string_view view);

// Shows the named view in its place, hiding the others of that place, and builds it.
void show_view(Window& window, const ViewsDecl& decl, std::string_view view);
// The same for the views window that runs in `window` (from its hooks).
void show_view(Window& window, std::string_view view);
void rebuild_view(Window& window, std::string_view view);

// The row of a table view selected, in its hook's order; -1 none.
int selected_row(Window& window, const ViewsDecl& decl, std::string_view view);

// What is wrong with the declaration, one line per fault: a choice that rebuilds a view the
// window does not declare, a view without a build (or a table without its rows), a table
// driving a view it lacks, a lookup without its button, its finding or
// its list, two controls of one name.
std::vector<std::string> views_faults(const ViewsDecl& decl);

}  // namespace rt::ui
