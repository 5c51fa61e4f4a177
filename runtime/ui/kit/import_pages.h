#pragma once
// The pages an import wizard is made of, each a component of the window's manager beside the
// wizard engine (wizard.h):
//
// - the file page: an entry "Bestand:" with a search button that opens the file dialog in the
//   import folder; a file chosen there, or a name typed, is handed to `chosen`;
// - the column-linking page: the file's columns and the fields they fill, side by side, with
//   "Koppelen" and "Ontkoppelen"; new headings unlink every field and link each field to the
//   column of its own name;
// - the trial-list page: the rows an import would make, read from its work table, with
//   "Proefverslag (F5)" (also in the list's context menu) that prints them; a click on a column
//   heading sorts by that column.
//
//   ui::FilePage file(manager, {.entry = "?Bestand", .button = "?ZoekBestand",
//                               .filters = {{"CSV", "*.csv"}}, .folder = [] { return import_folder(); },
//                               .chosen = [&](const std::string& name) { read(name); }});
//   ui::ColumnLinks links(manager, {.fields = {"Artikel", "Mutatie"}});
//   ui::ColumnLinks frame(manager, {.fields = labels, .auto_link = "?Auto", .link_by_name = false});
//   ui::TrialList trial(manager, {.rows = [&] { return rows_of_work_table(); }, .print = [&] { report(); }});
//
// The window declares the controls (file_row, source_list, target_list, link_buttons,
// trial_list, trial_report_button); the components find them by name.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/dialog.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {

// ------------------------------------------------------------------------------------------
// The file page

struct FileChoice {
  std::string entry = "?Bestand";
  std::string button = "?ZoekBestand";
  std::string title = "Selecteer bestand";
  std::vector<FileFilter> filters;
  // Where the dialog opens (empty: where the dialog likes).
  std::function<std::string()> folder;
  // A file chosen in the dialog or typed into the entry, as the entry then holds it.
  std::function<void(const std::string& file)> chosen;
};

// "Bestand:", the entry of the file's name bound to `value`, and its search button.
ControlSpec file_row(const FileChoice& choice, std::shared_ptr<Binding> value, std::string tip, int width = 60,
                     std::string prompt_text = "&Bestand:");

class FilePage final : public WindowComponent {
public:
  FilePage(WindowManager& manager, FileChoice choice);
  ~FilePage() override;
  FilePage(const FilePage&) = delete;
  FilePage& operator=(const FilePage&) = delete;

  // The name the entry holds.
  std::string file() const;
  Next take_event(const Event& e) override;

private:
  WindowManager& manager_;
  FileChoice choice_;
  ControlId entry_ = 0, button_ = 0;
};

// ------------------------------------------------------------------------------------------
// The column-linking page

struct LinkChoice {
  std::string sources = "?Bronvelden";  // the file's columns: "Nr.", "Naam"
  std::string targets = "?Doelvelden";  // the fields: "Nr.", "Naam", "Gekoppeld aan"
  std::string link = "?Koppelen";
  std::string unlink = "?Ontkoppelen";
  std::string link_text = "&Koppelen";
  std::string unlink_text = "&Ontkoppelen";
  std::vector<std::string> fields;  // the fields to fill, in the order they are listed
  // Tells a refusal; by default a message box titled "Fout".
  std::function<void(const std::string& message)> tell;
  std::string no_target = "U heeft geen doelveld geselecteerd.";
  std::string no_source = "U heeft geen bronveld geselecteerd.";
  // Whether new headings link each field to the column of its name at once; when not, they
  // leave every field unlinked and the button `auto_link` (when the window has one) links them:
  // each column in turn to the first field of its name that no column before it took.
  bool link_by_name = true;
  std::string auto_link;
  // Names compared in their first this many characters (a file's headings are cut there); 0:
  // whole.
  std::size_t compared = 0;
};

inline constexpr std::size_t heading_width = 20;  // of a heading as the lists show it

ControlSpec source_list(std::string name = "?Bronvelden", int rows = 8);
ControlSpec target_list(std::string name = "?Doelvelden", int rows = 8);
// "Koppelen" and "Ontkoppelen", one above the other (and the automatic linking below them where
// the choice names its button).
ControlSpec link_buttons(const LinkChoice& choice);

class ColumnLinks final : public WindowComponent {
public:
  ColumnLinks(WindowManager& manager, LinkChoice choice);
  ~ColumnLinks() override;
  ColumnLinks(const ColumnLinks&) = delete;
  ColumnLinks& operator=(const ColumnLinks&) = delete;

  // The headings of a file just read: every field unlinked, the columns listed, and each field
  // linked to the column whose heading is its name (blanks at the end ignored).
  void set_headings(std::vector<std::string> headings);
  const std::vector<std::string>& headings() const { return headings_; }
  // The column (from 1) linked to the field; 0 when it is not linked or there is no such field.
  std::size_t column(std::string_view field) const;
  bool all_linked() const;
  // Links the field (from 0) to the column (from 1; 0 unlinks).
  void link(std::size_t field, std::size_t column);
  // Per field, the column (from 1) it is linked to, 0 when it is not.
  const std::vector<std::size_t>& links() const { return linked_; }
  // Every field unlinked, then each column in turn linked to the first field of its name that
  // is still free (else the first of its name).
  void link_by_name();

  void reset(bool force) override;
  Next take_event(const Event& e) override;

private:
  void show();

  WindowManager& manager_;
  LinkChoice choice_;
  ControlId sources_ = 0, targets_ = 0, link_ = 0, unlink_ = 0, auto_ = 0;
  std::vector<std::string> headings_;
  std::vector<std::size_t> linked_;  // per field
};

// ------------------------------------------------------------------------------------------
// The preview of a file: its first rows as read, in a grid of as many columns as the widest
// row has, each row under the number of its line.

ControlSpec preview_grid(std::string name, int rows = 12);
void show_preview(Window& window, ControlId grid, const std::vector<std::size_t>& lines,
                  const std::vector<std::vector<std::string>>& rows);

// ------------------------------------------------------------------------------------------
// The trial-list page

struct TrialChoice {
  std::string list = "?Proeflijst";
  // Empty for a list without a print button of its own (the window runs its trial itself).
  std::string report = "?Proefverslag";
  std::string report_text = "Proefverslag (F5)";
  // The rows as the list shows them, a text per column, in the work table's order.
  std::function<std::vector<std::vector<std::string>>()> rows;
  // Prints the trial report.
  std::function<void()> print;
};

struct TrialColumn {
  std::string header;
  int width = 0;
  Align align = Align::Left;
};
// The list, its rows striped.
ControlSpec trial_list(std::string name, const std::vector<TrialColumn>& columns, int rows = 12);
// "Proefverslag (F5)", F5 pressing it.
ControlSpec trial_report_button(const TrialChoice& choice);

class TrialList final : public WindowComponent {
public:
  TrialList(WindowManager& manager, TrialChoice choice);
  ~TrialList() override;
  TrialList(const TrialList&) = delete;
  TrialList& operator=(const TrialList&) = delete;

  // The rows read again (in the work table's order); the report button follows them.
  void refill();
  bool empty() const { return rows_.empty(); }
  std::size_t size() const { return rows_.size(); }

  Next take_event(const Event& e) override;

private:
  void show();
  void sort_by(int column);
  void print();

  WindowManager& manager_;
  TrialChoice choice_;
  ControlId list_ = 0, report_ = 0;
  std::vector<std::vector<std::string>> rows_;
  int sorted_ = 0;  // 1-based column, negative descending; 0 as read
};

}  // namespace rt::ui
