#pragma once
// Inside the Qt front end: the widgets of one window model. A mirror builds them from the
// model's first snapshot, brings them up to date with each later one, and posts what the user
// does with them to the window. An ordinary window's controls go into the content of its MDI
// sub window; a frame's menus, toolbar and status bar become the main window's.
//
// Everything here runs on the GUI thread.

#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "runtime/ui/desktop.h"

class QAction;
class QBoxLayout;
class QLabel;
class QMainWindow;
class QMdiArea;
class QMenu;
class QMenuBar;
class QObject;
class QScrollBar;
class QStatusBar;
class QStyle;
class QTableWidget;
class QToolBar;
class QWidget;

namespace rt::qt::detail {

// Where the next popup menu opens: the place of the right click, or of the row the menu key
// was pressed on. Taken once; without one a popup opens at the mouse.
void set_popup_anchor(QPoint global);
std::optional<QPoint> take_popup_anchor();

// The widget of a month grid (ControlKind::MonthGrid) of the window `ref`: a click on a day or
// Enter posts its Accepted with the day's number, a move by mouse or keys its Changed. The
// popup of a date entry's calendar and a window's own grid are both made here.
QWidget* make_month_grid(const ui::WindowRef& ref, const ui::Control& c, QWidget* parent);
// Shows the model's chosen day in a grid made above, without posting it back.
void show_month_grid(QWidget* grid, const ui::Control& c);

// Whether the front end itself is moving Qt's focus to follow a model; the focus tracker
// posts no Selected for such a move.
bool applying_focus();
// While one lives, the focus moves Qt makes are the front end's own doing (a window made active
// in place of one that closed, the focus put back), not the user's: none is posted as a
// Selected, which could reach the model after a move of its procedure's and undo it.
class OwnFocusMoves {
public:
  OwnFocusMoves();
  ~OwnFocusMoves();
  OwnFocusMoves(const OwnFocusMoves&) = delete;
  OwnFocusMoves& operator=(const OwnFocusMoves&) = delete;

private:
  bool was_;
};

// Menu texts that carry no mnemonic ("&" before a letter; "&&" is an ampersand) get one each
// when none of the texts of their menu carries one: the letters chosen, in order, null where a
// text has none free (or the texts choose their own). with_mnemonic puts the letter's "&" in.
std::vector<QChar> choose_mnemonics(const std::vector<QString>& texts);
QString with_mnemonic(QString text, QChar letter);

// The style of a menu bar that Alt and F10 open, as on Windows desktops, whatever the
// application's style does.
QStyle* keyboard_menu_bar_style();

// The dynamic properties that tie widgets to models: "rt.window" on the root widgets of a
// mirror (the window id), "rt.control" on the widget of each control (its number).
inline constexpr const char* window_property = "rt.window";
inline constexpr const char* control_property = "rt.control";
// List cells with a check box carry this role, so an edit of theirs is read as a tick.
inline constexpr int check_role = Qt::UserRole + 1;
// The size an image box shows its file in.
inline constexpr QSize image_preview{160, 120};

class Mirror {
public:
  // `content` takes an ordinary window's controls; `frame`, when set, the menus, toolbar and
  // status bar of a frame. `area` is the MDI area the standard window actions work on.
  Mirror(ui::WindowRef ref, QWidget* content, QMainWindow* frame, QMdiArea* area);
  // A frame's menus, toolbar and status bar leave the main window with it.
  ~Mirror();
  Mirror(const Mirror&) = delete;
  Mirror& operator=(const Mirror&) = delete;

  const ui::WindowRef& ref() const { return ref_; }
  const std::shared_ptr<const ui::WindowSnapshot>& snapshot() const { return snapshot_; }
  bool built() const { return built_; }

  // Brings the widgets up to date; builds them from the first snapshot.
  void update(const std::shared_ptr<const ui::WindowSnapshot>& s);
  // What blocks the window is a popup menu of its thread, not a window that takes its input.
  void set_under_popup(bool on) { under_popup_ = on; }

  // The control whose widget `w` is or sits in; 0 when it is none of this window's.
  ui::ControlId control_of(const QWidget* w) const;
  QWidget* widget(ui::ControlId id) const;
  QAction* action(ui::ControlId id) const;
  // Whether the model lets the control take the focus (the user's moves to it are posted).
  bool takes_focus(ui::ControlId id) const;
  // Leaving the control: its Accepted with the text it holds, when the user changed that text
  // since the model last showed it (and the change has not been posted yet).
  std::optional<ui::Event> leave(ui::ControlId id);

  // The control pressed (a button, an item): its Accepted, after the Accepted of the field
  // the user is in when it holds changed text.
  void press(ui::ControlId id);

  // Whether the procedure moved the focus since the front end last followed it.
  bool focus_pending() const;
  // Gives the model's focus control Qt's focus.
  void apply_focus();
  // The user moved the focus after the procedure did: its move is not followed any more.
  void drop_focus_move();
  // Enter that no control took: the key of an immediate entry's procedure there; else presses
  // the button that has the focus, else the window's default button when it can be pressed.
  // False when there is none of these.
  bool enter();
  // The keys the window takes itself (its own, its buttons' and items'), as Qt's sequences.
  QList<QKeySequence> own_keys() const;
  // The control that had the focus (`had`) was hidden or disabled by the model, itself or with
  // its tab, and the model chose no other: a button's focus goes to the default button, where
  // Enter goes on; a field's stays where Qt passed it unless that is nowhere (a tab without
  // fields). Failing a default button, the window's first control that takes Tab. True when
  // it moved the focus.
  bool replace_lost_focus(ui::ControlId had);
  // Where the focus goes in place of a control that cannot take it: the default button, else
  // the window's first control that takes Tab. Null when there is none.
  QWidget* stand_in_focus() const;

  // The user moved Qt's focus from `old` to `now`, both in this window; `posted`: the value
  // left was posted. A move by Tab or Shift+Tab past a field that the model then enables
  // (the value left decides it) is taken back to that field when the model has answered, as
  // if Tab had been pressed after the answer.
  void focus_moved(QWidget* old, QWidget* now, bool posted);

  bool post(ui::Event e) const { return ref_.post(std::move(e)); }
  bool post_all(std::vector<ui::Event> events) const { return ref_.post_all(std::move(events)); }

private:
  struct ListParts;

  void build(const ui::WindowSnapshot& s);
  QMenuBar* window_menu_bar();
  QObject* keypad_filter();
  void add(const ui::WindowSnapshot& s, const ui::Control& c, QBoxLayout* into);
  QWidget* make_widget(const ui::WindowSnapshot& s, const ui::Control& c);
  QWidget* make_list(const ui::Control& c);
  void add_menu(const ui::WindowSnapshot& s, const ui::Control& c, QMenuBar* bar, QMenu* parent);
  void list_windows(QMenu* m);
  void add_toolbar(const ui::WindowSnapshot& s, const ui::Control& c, QBoxLayout* into);
  void add_status_bar(const ui::Control& c, QBoxLayout* into);
  QAction* make_action(const ui::Control& c, QObject* owner);
  void add_shortcuts(const ui::WindowSnapshot& s);
  void align_prompts();
  void choose_menu_mnemonics(const ui::WindowSnapshot& s);
  QString menu_text(const ui::Control& c) const;
  void register_widget(ui::ControlId id, QWidget* w);

  void update_control(const ui::WindowSnapshot& s, const ui::Control& c);
  void update_action(const ui::Control& c, QAction* a);
  void update_list(ui::ControlId id, const ui::ListData& d);
  void update_status(const ui::Control& c);
  // The text a value control's widget holds now, and whether it has one.
  std::optional<QString> widget_text(ui::ControlId id) const;
  void show_text(ui::ControlId id, const QString& text);
  void standard_action(ui::StdAction a);
  // After an update that enabled or showed controls: the focus moved by Tab goes to the first
  // control Tab reaches now from the one left.
  void follow_tab();

  ui::WindowRef ref_;
  QPointer<QWidget> content_;
  QPointer<QMainWindow> frame_;
  QPointer<QMdiArea> area_;
  std::shared_ptr<const ui::WindowSnapshot> snapshot_;
  bool built_ = false;
  bool updating_ = false;
  bool under_popup_ = false;
  std::uint64_t focus_followed_ = 0;

  std::map<ui::ControlId, std::vector<ui::ControlId>> children_;
  std::map<ui::ControlId, QPointer<QWidget>> widgets_;
  std::map<ui::ControlId, QPointer<QWidget>> outer_;  // what to hide where it is not the widget
  std::map<ui::ControlId, QPointer<QAction>> actions_;
  std::map<ui::ControlId, QPointer<QMenu>> menus_;
  std::map<ui::ControlId, std::unique_ptr<ListParts>> lists_;
  std::map<ui::ControlId, std::vector<QPointer<QLabel>>> zones_;
  // What each value control showed last as the model's value, or as the user's text once it
  // was posted: a widget holding anything else holds text the user changed.
  std::map<ui::ControlId, QString> shown_;
  std::set<ui::ControlId> refresh_;  // left with changed text: shown again at the next update
  std::map<ui::ControlId, QChar> mnemonics_;  // menus and items whose texts carry none
  std::set<std::pair<int, int>> shortcut_keys_;
  std::vector<QPointer<QObject>> shortcuts_;
  // The menu bar the menus went into, and the toolbars a frame put into the main window
  // (taken off again with the mirror).
  QPointer<QMenuBar> menu_bar_;
  std::vector<QPointer<QWidget>> frame_bars_;
  QPointer<QStatusBar> status_bar_;
  QPointer<QObject> keypad_;
  QPointer<QObject> enter_;
  // The last move by Tab that left a posted value, until the model answered it.
  struct Tabbed {
    QPointer<QWidget> left, to;
    bool forward = true;
  };
  std::optional<Tabbed> tabbed_;
};

}  // namespace rt::qt::detail
