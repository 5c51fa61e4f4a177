/*
 * Builds the controls for the pages of a file import and handles their events: choosing a file,
 * linking source columns to target fields, previewing lines and showing trial rows. Free functions
 * return the control specs or fill the preview. The page objects look up their controls by name in
 * the constructor, register with the window manager there and unregister in the destructor, so the
 * manager must outlive them. State changes first in the object, such as the links or the row
 * order, and a show step then writes it to the window's lists. Column numbers count from 1, and 0
 * means none.
 */
#include "runtime/ui/kit/import_pages.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "runtime/core/decimal.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/ui/popup.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace rt::ui {

namespace {

// Returns the caller's own handler when there is one, otherwise a message box with a stop icon, so
// the result can always be called without a null test.
std::function<void(const std::string&)> told_as_error(std::function<void(const std::string&)> tell) {
  if (tell) return tell;
  return [](const std::string& message) {
    message_service()->show({.title = "Fout", .text = message, .icon = MessageIcon::Stop, .buttons = MessageButtons::Ok});
  };
}

// Cuts trailing spaces only; leading ones stay. A text of nothing but spaces becomes empty.
std::string without_end(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

// A cell as a number, where it reads as one ("12,50", "-3", "1.250,00"); nullopt for text.
std::optional<Decimal> cell_number(std::string_view text) {
  std::string n = without_end(text);
  n.erase(0, n.find_first_not_of(' '));
  if (n.empty()) return std::nullopt;
  // Only a comma marks the points as thousands separators: "1.250,00" becomes "1250.00". Without a
  // comma the point stays and is read as the decimal sign, so "1.250" is not turned into 1250.
  if (n.find(',') != std::string::npos) {
    std::erase(n, '.');
    std::replace(n.begin(), n.end(), ',', '.');
  }
  return Decimal::parse(n);
}

}  // namespace

// ------------------------------------------------------------------------------------------
// The file page

ControlSpec file_row(const FileChoice& choice, std::shared_ptr<Binding> value, std::string tip, int width,
                     std::string prompt_text) {
  ControlSpec name = entry(choice.entry, std::move(value), "@s80");
  name.width(width);
  ControlSpec search = button(choice.button, "");
  search.icon("Icons\\magnifier.ico").tip(std::move(tip)).lookup();
  return row({prompt(std::move(prompt_text)), std::move(name), std::move(search)});
}

// The ids are looked up once here and compared with each event later. Registering comes last, when
// the page is ready to take events.
FilePage::FilePage(WindowManager& manager, FileChoice choice) : manager_(manager), choice_(std::move(choice)) {
  entry_ = manager_.window().id_of(choice_.entry);
  button_ = manager_.window().id_of(choice_.button);
  manager_.add_item(*this);
}

FilePage::~FilePage() { manager_.remove_item(*this); }

// Reads the name through the entry's binding rather than keeping a copy, so it follows whatever
// the bound value holds now. An entry without a binding gives an empty name.
std::string FilePage::file() const {
  const Binding* b = manager_.window().binding(entry_);
  return b == nullptr ? std::string() : without_end(b->show(nullptr));
}

// The search button and the entry both end in the chosen callback, which receives the name as
// file() reads it back. Other events go on to the default handling.
Next FilePage::take_event(const Event& e) {
  if (e.kind != EventKind::Accepted) return Next::Default;
  Window& w = manager_.window();
  if (e.control == button_) {
    const std::string folder = choice_.folder ? choice_.folder() : std::string();
    const std::optional<std::filesystem::path> picked = ask_open_file(choice_.title, choice_.filters, folder);
    // A cancelled dialog leaves the name as it was and does not call chosen; the entry is selected
    // in both cases.
    if (picked) {
      if (Binding* b = w.binding(entry_)) b->take(picked->string(), nullptr);
      // The binding has been changed behind the control, so the entry has to be shown again.
      w.display(entry_);
      if (choice_.chosen) choice_.chosen(file());
    }
    w.select(entry_);
    return Next::Handled;
  }
  if (e.control == entry_) {
    // A rejected value must not reach chosen, so the event is left to the default handling.
    if (w.control(entry_).invalid) return Next::Default;
    if (choice_.chosen) choice_.chosen(file());
    return Next::Handled;
  }
  return Next::Default;
}

// ------------------------------------------------------------------------------------------
// The column-linking page

ControlSpec source_list(std::string name, int rows) {
  ControlSpec l = list(std::move(name), {}, rows);
  l.control.list.columns = {{.header = "Nr.", .width = 20, .align = Align::Right}, {.header = "Naam", .width = 90}};
  return l;
}

ControlSpec target_list(std::string name, int rows) {
  ControlSpec l = list(std::move(name), {}, rows);
  l.control.list.columns = {{.header = "Nr.", .width = 20, .align = Align::Right},
                            {.header = "Naam", .width = 70},
                            {.header = "Gekoppeld aan", .width = 90}};
  return l;
}

ControlSpec link_buttons(const LinkChoice& choice) {
  std::vector<ControlSpec> buttons{
      button(choice.link, choice.link_text).tip("Koppel het geselecteerde doelveld aan het geselecteerde bronveld"),
      button(choice.unlink, choice.unlink_text).tip("Ontkoppel het geselecteerde doelveld")};
  // The third button exists only when the choice names it; ColumnLinks tests the same name before
  // looking up its id.
  if (!choice.auto_link.empty())
    buttons.push_back(button(choice.auto_link, "AUTO").tip("Velden automatisch koppelen op basis van veldnaam"));
  return group("", std::move(buttons));
}

// Keeps one link per field in linked_, in field order: 0 for unlinked, otherwise the column number
// from 1. linked_ takes its size from choice_, so choice_ must be declared before it in the class.
ColumnLinks::ColumnLinks(WindowManager& manager, LinkChoice choice)
    : manager_(manager), choice_(std::move(choice)), linked_(choice_.fields.size(), 0) {
  Window& w = manager_.window();
  sources_ = w.id_of(choice_.sources);
  targets_ = w.id_of(choice_.targets);
  link_ = w.id_of(choice_.link);
  unlink_ = w.id_of(choice_.unlink);
  if (!choice_.auto_link.empty()) auto_ = w.id_of(choice_.auto_link);
  // Filled in once, so take_event can call tell without testing it.
  choice_.tell = told_as_error(std::move(choice_.tell));
  manager_.add_item(*this);
}

ColumnLinks::~ColumnLinks() { manager_.remove_item(*this); }

// Replaces the source columns and drops all links, since an old column number could point past the
// new headings. With link_by_name set in the choice, each field then gets the first heading equal
// to it apart from trailing spaces; two fields of the same name both get that same column.
void ColumnLinks::set_headings(std::vector<std::string> headings) {
  headings_ = std::move(headings);
  std::fill(linked_.begin(), linked_.end(), 0);
  if (!choice_.link_by_name) {
    show();
    return;
  }
  for (std::size_t f = 0; f < choice_.fields.size(); ++f) {
    const std::string name = without_end(choice_.fields[f]);
    for (std::size_t c = 0; c < headings_.size(); ++c)
      if (without_end(headings_[c]) == name) {
        linked_[f] = c + 1;
        break;
      }
  }
  show();
}

// Returns the linked column from 1, or 0 both for an unlinked field and for an unknown name. The
// name must match exactly, trailing spaces included.
std::size_t ColumnLinks::column(std::string_view field) const {
  for (std::size_t f = 0; f < choice_.fields.size(); ++f)
    if (choice_.fields[f] == field) return linked_[f];
  return 0;
}

// With no fields at all this is true.
bool ColumnLinks::all_linked() const {
  return std::all_of(linked_.begin(), linked_.end(), [](std::size_t c) { return c != 0; });
}

// Column 0 removes the link. Numbers out of range are ignored, which keeps every link within
// headings_ for show(). Other fields are not looked at, so one column may serve several fields.
void ColumnLinks::link(std::size_t field, std::size_t column) {
  if (field >= linked_.size() || column > headings_.size()) return;
  linked_[field] = column;
  show();
}

// Starts afresh and walks the columns, not the fields as set_headings does, so a column is linked
// to one field at most.
void ColumnLinks::link_by_name() {
  std::fill(linked_.begin(), linked_.end(), 0);
  // Both sides are cut to the same length before comparing, so long names match on their first
  // characters; a length of 0 compares them whole.
  const auto cut = [this](std::string text) {
    if (choice_.compared != 0) text = fit_string(text, static_cast<int>(choice_.compared));
    return without_end(text);
  };
  for (std::size_t c = 0; c < headings_.size(); ++c) {
    const std::string name = cut(headings_[c]);
    // A name that stands twice among the fields (a visiting and a postal "Postcode") goes to
    // the first of them not linked yet, so that a second column of it does not take the
    // first one's field away.
    std::size_t first = linked_.size(), free = linked_.size();
    for (std::size_t f = 0; f < choice_.fields.size(); ++f)
      if (cut(choice_.fields[f]) == name) {
        if (first == linked_.size()) first = f;
        if (linked_[f] == 0) {
          free = f;
          break;
        }
      }
    if (free != linked_.size()) linked_[free] = c + 1;
    else if (first != linked_.size()) linked_[first] = c + 1;
  }
  show();
}

void ColumnLinks::reset(bool) { show(); }

// Rebuilds both lists from headings_ and linked_. Headings are shortened for display only; the
// name comparison uses the full text. A field linked to column 3, "Plaats", shows "Plaats (3)".
void ColumnLinks::show() {
  Window& w = manager_.window();
  const auto shown = [](const std::string& heading) { return heading.substr(0, heading_width); };
  std::vector<ListRow> sources;
  for (std::size_t c = 0; c < headings_.size(); ++c) {
    ListRow r;
    r.cells = {{.text = std::to_string(c + 1)}, {.text = shown(headings_[c])}};
    sources.push_back(std::move(r));
  }
  std::vector<ListRow> targets;
  for (std::size_t f = 0; f < choice_.fields.size(); ++f) {
    const std::size_t c = linked_[f];
    ListRow r;
    r.cells = {{.text = std::to_string(f + 1)},
               {.text = choice_.fields[f]},
               {.text = c == 0 ? std::string() : shown(headings_[c - 1]) + " (" + std::to_string(c) + ")"}};
    targets.push_back(std::move(r));
  }
  const auto put = [&w](ControlId id, std::vector<ListRow> rows) {
    // Equal rows are not written again, which leaves the selection and scroll state of that list
    // alone.
    if (w.control(id).list.rows == rows) return;
    ListData& l = w.change(id).list;
    const int count = static_cast<int>(rows.size());
    l.rows = std::move(rows);
    // Keeps the selected row where possible, so linking does not move the user's place. With 5
    // rows a selection of 7 becomes 4, and none (-1) becomes the first row; an empty list has -1.
    l.selected = count == 0 ? -1 : std::clamp(l.selected < 0 ? 0 : l.selected, 0, count - 1);
    l.at_top = l.at_bottom = true;
  };
  put(sources_, std::move(sources));
  put(targets_, std::move(targets));
}

// Linking needs a selected row in both lists, unlinking only in the target list. Where one is
// missing, the message is told and that list is selected.
Next ColumnLinks::take_event(const Event& e) {
  if (e.kind == EventKind::Accepted && auto_ != 0 && e.control == auto_) {
    link_by_name();
    return Next::Handled;
  }
  if (e.kind != EventKind::Accepted || (e.control != link_ && e.control != unlink_)) return Next::Default;
  Window& w = manager_.window();
  const int target = w.control(targets_).list.selected;
  // Also keeps a negative selection from being cast to a huge index below.
  if (target < 0 || target >= static_cast<int>(linked_.size())) {
    choice_.tell(choice_.no_target);
    w.select(targets_);
    return Next::Handled;
  }
  if (e.control == unlink_) {
    link(static_cast<std::size_t>(target), 0);
    return Next::Handled;
  }
  const int source = w.control(sources_).list.selected;
  if (source < 0 || source >= static_cast<int>(headings_.size())) {
    choice_.tell(choice_.no_source);
    w.select(sources_);
    return Next::Handled;
  }
  // List rows count from 0 and columns from 1, so the first source row links as column 1.
  link(static_cast<std::size_t>(target), static_cast<std::size_t>(source) + 1);
  return Next::Handled;
}

// ------------------------------------------------------------------------------------------
// The preview

ControlSpec preview_grid(std::string name, int rows) {
  ControlSpec l = list(std::move(name), {}, rows);
  l.control.list.columns = {{.header = "Regel", .width = 24, .align = Align::Right}};
  return l;
}

// Fits the grid to the longest row and fills shorter rows with empty cells: rows of 3 and 5 cells
// give 6 columns, the line number included. A row without an entry in lines gets a blank number.
void show_preview(Window& window, ControlId grid, const std::vector<std::size_t>& lines,
                  const std::vector<std::vector<std::string>>& rows) {
  std::size_t width = 0;
  for (const auto& r : rows) width = std::max(width, r.size());
  ListData& l = window.change(grid).list;
  // Keeps the line number column and drops those of an earlier preview, so repeated calls do not
  // pile up columns.
  l.columns.resize(1);
  for (std::size_t c = 0; c < width; ++c)
    l.columns.push_back({.header = std::to_string(c + 1), .width = 60, .colours = true});
  l.columns.front().colours = true;
  l.rows.clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ListRow r;
    Colours colours;
    if (i % 2 == 1) colours.background = stripe_colour;
    r.cells.push_back({.text = i < lines.size() ? std::to_string(lines[i]) : std::string(), .colours = colours});
    for (std::size_t c = 0; c < width; ++c)
      r.cells.push_back({.text = c < rows[i].size() ? rows[i][c] : std::string(), .colours = colours});
    l.rows.push_back(std::move(r));
  }
  l.selected = l.rows.empty() ? -1 : 0;
  l.at_top = l.at_bottom = true;
}

// ------------------------------------------------------------------------------------------
// The trial-list page

ControlSpec trial_list(std::string name, const std::vector<TrialColumn>& columns, int rows) {
  ControlSpec l = list(std::move(name), {}, rows);
  for (const TrialColumn& c : columns)
    l.control.list.columns.push_back({.header = c.header, .width = c.width, .align = c.align, .colours = true});
  return l;
}

// Starts disabled, as there are no rows yet; TrialList::show() switches it with the rows.
ControlSpec trial_report_button(const TrialChoice& choice) {
  ControlSpec b = button(choice.report, choice.report_text);
  b.key(plain(KeyCode::F5)).tip("Proefverslag afdrukken").disabled();
  return b;
}

TrialList::TrialList(WindowManager& manager, TrialChoice choice) : manager_(manager), choice_(std::move(choice)) {
  list_ = manager_.window().id_of(choice_.list);
  if (!choice_.report.empty()) report_ = manager_.window().id_of(choice_.report);
  manager_.add_item(*this);
}

TrialList::~TrialList() { manager_.remove_item(*this); }

// Fetches the rows again and applies the last chosen sort, so the user's order survives a refill.
// Without a rows callback the list becomes empty.
void TrialList::refill() {
  rows_ = choice_.rows ? choice_.rows() : std::vector<std::vector<std::string>>{};
  if (sorted_ != 0) sort_by(sorted_);
  show();
}

// Writes rows_ to the list in its present order and selects the first row, or none when empty.
void TrialList::show() {
  Window& w = manager_.window();
  std::vector<ListRow> shown;
  shown.reserve(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    ListRow r;
    Colours c;
    if (i % 2 == 1) c.background = stripe_colour;
    for (const std::string& text : rows_[i]) r.cells.push_back({.text = text, .colours = c});
    shown.push_back(std::move(r));
  }
  ListData& l = w.change(list_).list;
  l.rows = std::move(shown);
  l.selected = rows_.empty() ? -1 : 0;
  l.at_top = l.at_bottom = true;
  for (std::size_t c = 0; c < l.columns.size(); ++c) {
    const int n = static_cast<int>(c) + 1;
    // The sign of sorted_ carries the direction: 2 marks the second column with 1, -2 marks it
    // with -1. At 0 no column matches, as n starts at 1.
    l.columns[c].sort = n == sorted_ ? 1 : n == -sorted_ ? -1 : 0;
  }
  if (report_ != 0) w.enable(report_, !rows_.empty());
}

// Takes a column from 1, negative for descending: -3 sorts on cell index 2, downwards. Rows too
// short for the column count as empty there.
void TrialList::sort_by(int column) {
  const bool descending = column < 0;
  const auto at = static_cast<std::size_t>((descending ? -column : column) - 1);
  const auto cell = [at](const std::vector<std::string>& r) { return at < r.size() ? r[at] : std::string(); };
  std::stable_sort(rows_.begin(), rows_.end(), [&](const auto& a, const auto& b) {
    // Descending swaps the two rows instead of reversing the result, so equal rows keep their
    // earlier order in both directions.
    const std::string x = cell(descending ? b : a), y = cell(descending ? a : b);
    const std::optional<Decimal> nx = cell_number(x), ny = cell_number(y);
    // Numbers are compared by value only when both cells read as one, so "9" comes before "10";
    // otherwise the texts are compared.
    if (nx && ny) return *nx < *ny;
    return x < y;
  });
}

void TrialList::print() {
  if (rows_.empty() || !choice_.print) return;
  choice_.print();
}

// The report can be started by its button or from the list's context menu, and both go through
// print(), which does nothing without rows or a print callback.
Next TrialList::take_event(const Event& e) {
  if (report_ != 0 && e.control == report_ && e.kind == EventKind::Accepted) {
    print();
    return Next::Handled;
  }
  if (e.control != list_) return Next::Default;
  if (e.kind == EventKind::HeaderClick) {
    // For a header click the event's row holds the column, counted from 0.
    const int column = e.row + 1;
    if (column < 1 || column > static_cast<int>(manager_.window().control(list_).list.columns.size()))
      return Next::Handled;
    // A second click on the same header turns the order round: from 0, clicks on column 2 give 2,
    // -2, 2. Another column starts ascending.
    sorted_ = sorted_ == column ? -column : column;
    sort_by(sorted_);
    show();
    return Next::Handled;
  }
  if (e.kind == EventKind::ContextMenu && report_ != 0) {
    if (popup({{.text = choice_.report_text, .enabled = !rows_.empty()}}) == 1) print();
    return Next::Handled;
  }
  return Next::Default;
}

}  // namespace rt::ui
