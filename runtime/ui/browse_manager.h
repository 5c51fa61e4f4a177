#pragma once
// The browse manager: a list of a window that shows a view page by page in the order of its
// sort order (one per tab of a sheet), or of the column headers the user clicked. Only the
// visible page is read and kept; scrolling reads the rows next to it. It connects the list to
// the window's buttons and keys (insert, change, delete, view, select), calls the update
// procedure (the form) with the request of the pressed button and re-reads the list after it,
// and offers the buttons again in the list's context menu.
//
// The request the browse was started with decides its mode: Request::None maintains the
// table, Request::Select is a lookup (the select control ends the window with Completed and the
// chosen row in the table's record buffer; otherwise the buffer is left as it was), and
// Request::View shows the table without ever calling the form.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/data/file_manager.h"
#include "runtime/data/filter.h"
#include "runtime/ui/window_manager.h"

namespace rt {
class SettingsStore;
class View;
}  // namespace rt

namespace rt::ui {

class BrowseManager : public WindowComponent {
public:
  // The list control `list` of the manager's window shows `view`, whose primary table is the
  // table of `primary`. The browse adds itself to the manager.
  BrowseManager(WindowManager& manager, View& view, FileManager& primary, ControlId list,
                Request request = Request::None);
  ~BrowseManager() override;

  // Joins a table to the view (View::join), so that the browse puts its rows in the table's
  // buffer as well when it builds a list row.
  int join(FileManager& other, const std::vector<std::pair<std::string_view, std::string_view>>& links,
           bool inner = false, int left = 0);
  int join(FileManager& other, const Key& key, const std::vector<std::string_view>& left_fields,
           bool inner = false, int left = 0);
  // With the key's leading components fixed to `values`, and those after `left_fields` to
  // `after` (View::join).
  int join(FileManager& other, const Key& key, const std::vector<std::variant<std::int64_t, double, std::string>>& values,
           const std::vector<std::string_view>& left_fields, bool inner = false, int left = 0,
           const std::vector<std::variant<std::int64_t, double, std::string>>& after = {});

  // One sort order per tab of a sheet (tab 0: the browse's only order), with the entry of its
  // incremental, case-insensitive locator on the key's first field (0: none).
  void add_sort_order(const Key& key, ControlId tab = 0, ControlId locator = 0);
  // The same with the header sort the tab takes each time it is chosen (1-based columns,
  // negative descending), where it resolves; none: the key's order.
  void add_sort_order(const Key& key, ControlId tab, ControlId locator, std::vector<int> header);
  // A column the header sort may use although no key holds its field: sorted by the field's
  // value, upper-cased when `nocase` (the "UPPER(field)" expression of a list), ties by row.
  void add_sortable_column(int column /*1-based list column*/, const FieldBase& field,
                           bool nocase = true);
  // A part of a column's sort expression: a field of the browsed table, a text upper-cased
  // (compared as a NOCASE key compares) where `nocase`. The first part may be a field of a
  // joined table instead: the rows then come grouped by that table's key leading with it
  // (View::order_through), each group in the order of the further parts, which a key of the
  // browsed table must hold after the link.
  struct SortPart {
    SortPart(const FieldBase& f, bool fold = true) : field(&f), nocase(fold) {}
    const FieldBase* field;
    bool nocase;
    // Sorted against the direction the user chose ("-ART:Web,+UPPER(ART:Code)" ascending: the
    // flagged rows first, each part in code order).
    bool reversed = false;
    // A number negated on the rows where any of these fields of the table is not 0: the
    // quantity with the sign the row shows it with (data::OrderPart::negated_when).
    std::vector<const FieldBase*> negated_when;
  };
  // A column sorted by an expression of several fields ("UPPER(REL:Adres)", "REL:Huisnummer",
  // "UPPER(REL:Toevoeging)"), each part in the direction the user chose for the column.
  void add_sortable_column(int column /*1-based list column*/, std::vector<SortPart> expression);

  // The list's filter. Its values are taken again, and the list read from the top, at the
  // start and whenever a reset control changes (apply_filter).
  void set_filter(Filter filter);
  // While held the browse reads nothing and shows no rows: its table is not there yet (a work
  // table a worker still writes). Released, the next reading (apply_filter) reads it.
  void hold(bool on) { held_ = on; }
  bool held() const { return held_; }
  // A child list: only the rows whose `child` fields equal the `parent` fields (of another
  // table's buffer) at each apply, texts compared without case where `nocase`.
  void set_range(std::vector<std::pair<const FieldBase*, const FieldBase*>> child_parent, bool nocase = true);
  // Takes the filter's and the range's values anew and reads the list from the top.
  void apply_filter();
  // Whether the next tab chosen takes its order without reading the list: the caller applies
  // the tab's own filter and range right after (apply_filter), which reads it once.
  void set_tab_unread(bool unread) { tab_unread_ = unread; }

  // The buttons the browse works (0: none). Change, delete, view and select are enabled only
  // while the list has a selected row; the print button only while it has rows.
  void set_insert_control(ControlId id) { insert_ = id; }
  void set_change_control(ControlId id) { change_ = id; }
  void set_delete_control(ControlId id) { delete_ = id; }
  void set_view_control(ControlId id) { view_control_ = id; }
  void set_select_control(ControlId id) { select_ = id; }
  void set_print_control(ControlId id) { print_ = id; }
  // The form, called on this thread with the request of the pressed button; its response.
  void set_update_procedure(std::function<Response(Request)> form) { form_ = std::move(form); }
  // A further item of the list's context menu, which presses `button` (left out while the
  // button is hidden).
  void add_menu_item(std::string text, ControlId button);
  // A control whose change re-reads the list from the top (a "show expired" check box).
  void add_reset_control(ControlId id);
  // The background of the even rows (the lists' stripe colour unless set).
  void set_band_colour(Colour c) { band_ = c; }
  // Where the column-header sort is kept ("SortHeader_<list>" in `section`); by default the
  // manager's settings store under the procedure's name.
  void set_sort_store(SettingsStore* store, std::string section);
  // The column-header sort the list opens with where none is kept (1-based columns, negative
  // descending): a list whose natural order no key of its own gives (movements by their date).
  void set_first_header_sort(std::vector<int> columns) { first_header_ = std::move(columns); }

  Request request() const { return request_; }
  ControlId list() const { return list_; }
  // Rows on the page, and the selected one (-1: none).
  int page_rows() const { return static_cast<int>(page_.size()); }
  int selected() const { return selected_; }
  // The selected row's place, to find it again.
  RecordPosition selected_position() const;
  // The key the list is read through now (nullptr: the file's order, or fields no key holds).
  const KeyDef* order_key() const { return order_.key; }
  // The column-header sort: 1-based column numbers, negative when descending.
  std::vector<int> header_sort() const;

  // Re-reading: from the first row; where the page starts now; around a row.
  void reset_from_top();
  void refresh();
  void reset_to(const RecordPosition& at);
  // Characters typed on the list: found as the locator finds them.
  void type_ahead(const std::string& text);
  // Positions on the first row whose locator field is at or past `text`.
  void locate(std::string_view text);

  // Every row of the list from its first, in the order shown, within the range and filter,
  // read a batch at a time past the page: `visit` sees each until it answers false.
  void each_row(const std::function<bool(const Record&)>& visit);

  // Puts the selected row in the record buffers (false when it is gone meanwhile).
  bool load_selected();
  // Calls the form with `request` for the selected row (for insert: a new one) and re-reads
  // the list after a completed action; the form's response.
  virtual Response ask(Request request);
  // Ends a lookup with the selected row.
  virtual void select();
  // Shows the context menu and does what was chosen.
  virtual void context_menu();

  // Builds one list row from the buffers, which hold the view's row. A procedure computes its
  // derived columns here and then calls this.
  virtual void set_queue_record(ListRow& row);
  // The buttons' states after the list changed.
  virtual void update_buttons();

  void reset(bool force) override;
  Next take_event(const Event& e) override;
  void kill() override;

private:
  struct HeaderColumn {
    int column;  // 0-based
    bool descending;
  };
  struct SortOrder {
    const Key* key;
    ControlId tab;
    ControlId locator;
    std::vector<HeaderColumn> header = {};
  };
  struct SortableColumn {
    int column;  // 0-based
    std::vector<SortPart> parts;
  };
  struct Order {
    const KeyDef* key = nullptr;
    bool reversed = false;  // read the key's order backwards
    int skip = 0;           // leading key components the filter fixes
    std::vector<data::OrderPart> parts;  // without a key: the sorted columns' fields
    // Sorted by a joined table's field: that table, its key on the field, and the primary's
    // key on the link (after `skip` fixed components).
    int through = 0;
    const KeyDef* outer = nullptr;
    // A tab's optional key of one component read through a key that holds every row: the
    // component's field (0-based) whose blank rows the filter leaves out as the key would; -1 none.
    int not_blank = -1;
  };
  // What the header sort orders a column by.
  struct SortField {
    const FieldBase* field;
    bool nocase;
    bool declared;  // by add_sortable_column, not through a key
    int table = 0;  // the view's table the field belongs to: 0 the browsed one
    bool reversed = false;  // against the chosen direction (SortPart::reversed)
    std::vector<const FieldBase*> negated_when;  // SortPart::negated_when
  };
  struct PageRow {
    RecordPosition position;
    ListRow row;
  };
  enum class Read : std::uint8_t { First, Last, After, Before, From };

  std::optional<std::vector<SortField>> sort_field(int column) const;
  void put_filter();
  // A joined table's field first, then fields of the browsed table.
  std::optional<Order> resolve_through(const std::vector<SortField>& fields, const std::vector<bool>& descending) const;
  std::optional<Order> resolve(const std::vector<HeaderColumn>& columns) const;
  // The tab's key `key`, or a key that holds it after components the filter fixes.
  Order tab_order(const KeyDef* key) const;
  bool fixed_component(const KeyDef& k, const KeyPartDef& p) const;
  // Whether the filter leaves out every row whose components of `key` are all blank.
  bool blank_rows_left_out(const KeyDef& key) const;
  void apply_order();
  const SortOrder* active_order() const;
  // Up to `shown` rows and `beyond` more past them, which only tell that the list goes on: those
  // come back without cells, and never pass through the buffers or the columns.
  std::vector<PageRow> read(Read how, const RecordPosition* at, int shown, int beyond = 0);
  int page_size() const;
  void show(std::vector<PageRow> rows, int selected, bool at_top, bool at_bottom);
  // The page's rows with their cells, which show() gave the list control.
  std::vector<PageRow> take_page();
  void check_pictures();
  struct Page {
    std::vector<PageRow> rows;
    int start = 0;  // where the row read from stands on the page
    bool at_top = false, at_bottom = false;
  };
  bool first_of_list(const std::vector<PageRow>& rows);
  Page read_from(const RecordPosition& at);
  void fill_top();
  void fill_bottom();
  void fill_from(const RecordPosition& at);
  void moved(std::int64_t rows);
  // Another row of the page shown selected, the page as it is.
  void reselect(int row);
  void scroll_down();
  void scroll_up();
  void page_down();
  void page_up();
  void header_click(int column, std::uint8_t modifiers);
  void show_sorted();
  void switch_tab(ControlId sheet, int tab_index);
  bool take_key(const Event& e);
  void press(ControlId button);
  void restore_header_sort();
  void save_header_sort();
  std::string sort_value_name() const;

  WindowManager& manager_;
  Window& window_;
  View& view_;
  FileManager& primary_;
  ControlId list_;
  Request request_;
  std::vector<FileManager*> joined_;
  std::vector<SortOrder> orders_;
  std::vector<SortableColumn> sortable_;
  std::size_t active_ = 0;
  std::vector<HeaderColumn> header_;
  Order order_;

  ControlId insert_ = 0, change_ = 0, delete_ = 0, view_control_ = 0, select_ = 0, print_ = 0;
  std::function<Response(Request)> form_;
  std::vector<std::pair<std::string, ControlId>> menu_items_;
  std::vector<ControlId> reset_controls_;
  Filter filter_;
  Filter range_;
  Colour band_ = stripe_colour;
  SettingsStore* sort_store_ = nullptr;
  std::string sort_section_;
  bool sort_store_set_ = false;
  std::vector<int> first_header_;

  std::vector<PageRow> page_;  // the cells of its rows are in the list control while shown
  struct ParsedPicture {
    std::string text;
    std::optional<Picture> picture;  // none for an empty text
  };
  std::vector<ParsedPicture> pictures_;  // by column
  // What a page's read puts back in the buffers it passes its rows through, kept from page to
  // page so that a page copies buffers rather than making new ones.
  FileManager::State page_saved_;
  std::vector<std::vector<ListCell>> spare_cells_;  // of rows no longer shown
  std::vector<std::unique_ptr<Record>> page_saved_joined_;
  int selected_ = -1;
  // Where the page stands, for the scroll bar: the rows before it, known at the top and
  // followed as the page moves (-1 after a jump into the list), and the rows of the list as
  // the store estimates them (-1 until asked).
  std::int64_t rows_before_ = -1;
  std::int64_t rows_total_ = -1;
  bool started_ = false;
  bool held_ = false;
  bool view_open_ = false;
  bool tab_unread_ = false;
  // A lookup leaves the caller's buffer as it found it unless a row is selected.
  std::unique_ptr<FileManager::State> before_lookup_;
};

}  // namespace rt::ui
