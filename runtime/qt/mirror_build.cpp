#include "runtime/qt/chart_view.h"
#include "runtime/qt/mirror_internal.h"

#include <QAbstractItemDelegate>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/qt/icons.h"

namespace rt::qt::detail {

namespace {

std::optional<QPoint> g_popup_anchor;

std::uint8_t modifiers(Qt::KeyboardModifiers m) {
  std::uint8_t out = ui::modifier::None;
  if (m & Qt::ShiftModifier) out |= ui::modifier::Shift;
  if (m & Qt::ControlModifier) out |= ui::modifier::Ctrl;
  if (m & Qt::AltModifier) out |= ui::modifier::Alt;
  return out;
}

// The key sequence of a model's keystroke; empty for keys Qt has no name for.
QKeySequence key_sequence(ui::Keystroke k) {
  using ui::KeyCode;
  int key = 0;
  const auto code = static_cast<std::uint16_t>(k.key);
  if (code > 0x20 && code < 0x7F) {
    key = code;
  } else if (k.key >= KeyCode::F1 && k.key <= KeyCode::F12) {
    key = Qt::Key_F1 + (code - static_cast<int>(KeyCode::F1));
  } else {
    switch (k.key) {
      case KeyCode::Enter: key = Qt::Key_Return; break;
      case KeyCode::Escape: key = Qt::Key_Escape; break;
      case KeyCode::Tab: key = Qt::Key_Tab; break;
      case KeyCode::Backspace: key = Qt::Key_Backspace; break;
      case KeyCode::Insert: key = Qt::Key_Insert; break;
      case KeyCode::Delete: key = Qt::Key_Delete; break;
      case KeyCode::Up: key = Qt::Key_Up; break;
      case KeyCode::Down: key = Qt::Key_Down; break;
      case KeyCode::Left: key = Qt::Key_Left; break;
      case KeyCode::Right: key = Qt::Key_Right; break;
      case KeyCode::PageUp: key = Qt::Key_PageUp; break;
      case KeyCode::PageDown: key = Qt::Key_PageDown; break;
      case KeyCode::Home: key = Qt::Key_Home; break;
      case KeyCode::End: key = Qt::Key_End; break;
      case KeyCode::ContextMenu: key = Qt::Key_Menu; break;
      default: return {};
    }
  }
  Qt::KeyboardModifiers m;
  if (k.modifiers & ui::modifier::Shift) m |= Qt::ShiftModifier;
  if (k.modifiers & ui::modifier::Ctrl) m |= Qt::ControlModifier;
  if (k.modifiers & ui::modifier::Alt) m |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(m, static_cast<Qt::Key>(key)));
}

// Characters an entry of this picture shows; 0 when the picture does not say.
int picture_width(const Control& c) {
  if (c.width > 0) return c.width;
  if (c.picture.empty()) return 0;
  std::optional<Picture> p = Picture::parse(c.picture);
  return p ? p->width() : 0;
}

// The width of an entry of `chars` digits in the widget's font, as entries are sized below.
int entry_pixels(const QWidget& w, int chars) {
  return std::max(w.fontMetrics().horizontalAdvance(QString(std::min(chars, 60), QLatin1Char('0'))) + 14, 40);
}

// A spin box that shows its number the way the control's picture does: leading zeros, blank
// for zero. Typing a blank means zero.
class PictureSpin final : public QSpinBox {
public:
  explicit PictureSpin(const std::string& picture) : picture_(Picture::parse(picture)) {}

protected:
  QString textFromValue(int value) const override {
    if (!picture_) return QSpinBox::textFromValue(value);
    return QString::fromStdString(picture_->format(rt::Decimal(value))).trimmed();
  }
  int valueFromText(const QString& text) const override {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    // What the picture shows around the number ("30%", "21,00%") is read back through it.
    if (picture_)
      if (std::optional<rt::Decimal> n = picture_->parse_number(t.toStdString()))
        return static_cast<int>(n->round(0).to_int());
    return t.toInt();
  }
  QValidator::State validate(QString& input, int& pos) const override {
    if (input.trimmed().isEmpty()) return QValidator::Acceptable;
    if (picture_ && picture_->parse_number(input.trimmed().toStdString())) return QValidator::Acceptable;
    return QSpinBox::validate(input, pos);
  }

private:
  std::optional<Picture> picture_;
};

bool number_picture(const Control& c) {
  if (c.picture.empty()) return false;
  std::optional<Picture> p = Picture::parse(c.picture);
  return p && (p->kind() == Picture::Kind::Number || p->kind() == Picture::Kind::Scientific);
}

// Whether the control, or one inside it, should take the room a window gains in height.
bool grows_in_height(const WindowSnapshot& s, const Control& c,
                     const std::map<ControlId, std::vector<ControlId>>& children) {
  if (c.kind == ControlKind::List || (c.kind == ControlKind::Text && c.lines <= 0)) return true;
  if (c.grow == ui::Grow::Height || c.grow == ui::Grow::Both) return true;
  auto it = children.find(c.id);
  if (it == children.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(), [&](ControlId child) {
    const Control* cc = s.control(child);
    return cc && grows_in_height(s, *cc, children);
  });
}


// The numeric keypad's decimal key types what the model says it types in the focused control
// (a comma in decimal-comma fields where the workstation asks for it); other keys pass.
class KeypadFilter final : public QObject {
public:
  KeypadFilter(QObject* parent, Mirror* mirror) : QObject(parent), mirror_(mirror) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (!(k->modifiers() & Qt::KeypadModifier)) return false;
    if (k->key() != Qt::Key_Period && k->key() != Qt::Key_Comma) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    const auto& s = mirror_->snapshot();
    const Control* c = s && w ? s->control(mirror_->control_of(w)) : nullptr;
    if (!c || ui::keypad_decimal(*c) != ',' || k->text() == QStringLiteral(",")) return false;
    return type_comma(watched, k);
  }

  // Sends the keypad's key on as a comma.
  static bool type_comma(QObject* watched, const QKeyEvent* k) {
    QKeyEvent comma(k->type(), Qt::Key_Comma, k->modifiers(), QStringLiteral(","), k->isAutoRepeat(), k->count());
    QCoreApplication::sendEvent(watched, &comma);
    return true;
  }

private:
  Mirror* mirror_;
};

// A cell edited in place follows the entries' keypad convention: in a column whose picture has a
// decimal comma, where the workstation asks for it, the keypad's decimal key types a comma (an
// order line's price or quantity typed in its grid).
class CellEditors final : public QStyledItemDelegate {
public:
  CellEditors(QObject* parent, Mirror* mirror, ui::ControlId list)
      : QStyledItemDelegate(parent), mirror_(mirror), list_(list) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor && comma_column(index.column())) editor->installEventFilter(new CommaKey(editor));
    return editor;
  }

private:
  class CommaKey final : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
      if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
      auto* k = static_cast<QKeyEvent*>(e);
      if (!(k->modifiers() & Qt::KeypadModifier) || k->key() != Qt::Key_Period) return false;
      // The setting is asked at every key: the workstation may switch it while the cell is open.
      if (!ui::keypad_comma_setting()) return false;
      return KeypadFilter::type_comma(watched, k);
    }
  };

  bool comma_column(int column) const {
    const auto& s = mirror_->snapshot();
    const ui::Control* c = s ? s->control(list_) : nullptr;
    if (!c || column < 0 || static_cast<std::size_t>(column) >= c->list.columns.size()) return false;
    return ui::picture_reads_decimal_comma(c->list.columns[static_cast<std::size_t>(column)].picture);
  }

  Mirror* mirror_;
  ui::ControlId list_;
};

// Enter that reaches the window, no control having taken it, presses the default button, as
// in a dialog.
class EnterFilter final : public QObject {
public:
  EnterFilter(QObject* parent, Mirror* mirror) : QObject(parent), mirror_(mirror) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != parent() || e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
    if (k->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) return false;
    return mirror_->enter();
  }

private:
  Mirror* mirror_;
};

// Alt and F10 put a menu bar of this style into its keyboard mode (the desktop sends it what
// Alt would); the rest is the application's style.
class KeyboardMenuBarStyle final : public QProxyStyle {
public:
  KeyboardMenuBarStyle() : QProxyStyle(QApplication::style()->name()) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

// The place of the first character of a text that `wanted(character, begins_a_word)` accepts,
// passing over "&&" and a mnemonic's mark; -1 when there is none.
template <class Wanted>
qsizetype find_character(const QString& t, Wanted wanted) {
  bool word_start = true;
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c == u'&') {
      ++i;
      word_start = false;
      continue;
    }
    if (wanted(c, word_start)) return i;
    word_start = !c.isLetterOrNumber();
  }
  return -1;
}

// Where the letter goes: before the first word that begins with it, else at its first place;
// -1 when the text lacks it.
qsizetype mnemonic_place(const QString& t, QChar letter) {
  const auto same = [letter](QChar c) { return c.toUpper() == letter; };
  const qsizetype word = find_character(t, [&](QChar c, bool starts) { return starts && same(c); });
  return word >= 0 ? word : find_character(t, [&](QChar c, bool) { return same(c); });
}

bool has_mnemonic(const QString& t) {
  for (qsizetype i = 0; i + 1 < t.size(); ++i) {
    if (t[i] != u'&') continue;
    if (t[i + 1] != u'&') return true;
    ++i;
  }
  return false;
}

// A sheet is never narrower than its row of tabs: a window made narrow would otherwise cut
// the captions ("Beh…") and hide which tab is which.
class Sheet final : public QTabWidget {
public:
  QSize minimumSizeHint() const override {
    const QSize least = QTabWidget::minimumSizeHint();
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int tabs = tabBar()->sizeHint().width() + 2 * frame;
    return {std::max(least.width(), tabs), least.height()};
  }
};

}  // namespace

// Dialog units across: a quarter of the font's average character.
int pixels(const QWidget* w, int dialog_units) {
  return dialog_units * w->fontMetrics().averageCharWidth() / 4;
}

Qt::Alignment alignment(ui::Align a) {
  switch (a) {
    case ui::Align::Center: return Qt::AlignCenter;
    case ui::Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case ui::Align::Left: break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// Buttons are at least as wide as the widest of a dialog's usual ones.
int button_width(const QWidget* b) {
  return std::max(b->fontMetrics().horizontalAdvance(QStringLiteral("Annuleren")) + 24, 80);
}

// The line edit of an editable widget: an entry, a combo's, a spin's.
QLineEdit* line_edit_of(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e;
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return spin->findChild<QLineEdit*>();
  return nullptr;
}

std::vector<QChar> choose_mnemonics(const std::vector<QString>& texts) {
  std::vector<QChar> out(texts.size());
  if (std::any_of(texts.begin(), texts.end(), has_mnemonic)) return out;
  std::set<char16_t> used;
  // The first free letter or digit that begins a word, else the first free one anywhere.
  auto pick = [&used](const QString& t, bool word_starts) -> QChar {
    const qsizetype at = find_character(t, [&](QChar c, bool starts) {
      return c.isLetterOrNumber() && (starts || !word_starts) && !used.count(c.toUpper().unicode());
    });
    return at < 0 ? QChar() : t[at].toUpper();
  };
  for (std::size_t n = 0; n < texts.size(); ++n) {
    QChar c = pick(texts[n], true);
    if (c.isNull()) c = pick(texts[n], false);
    if (c.isNull()) continue;
    used.insert(c.unicode());
    out[n] = c;
  }
  return out;
}

QString with_mnemonic(QString text, QChar letter) {
  const qsizetype at = letter.isNull() ? -1 : mnemonic_place(text, letter);
  if (at >= 0) text.insert(at, u'&');
  return text;
}

QStyle* keyboard_menu_bar_style() {
  static QPointer<QStyle> style;
  if (!style) {
    style = new KeyboardMenuBarStyle;
    style->setParent(qApp);  // goes with the application
  }
  return style;
}

namespace {
QDate qdate_of(const Control& c) {
  bool ok = false;
  const int day = QString::fromStdString(c.value).trimmed().toInt(&ok);
  const Ymd d = ok ? to_ymd(day) : Ymd{};
  return d.year != 0 ? QDate(d.year, d.month, d.day) : QDate::currentDate();
}
}  // namespace

QWidget* make_month_grid(const ui::WindowRef& ref, const Control& c, QWidget* parent) {
  auto* grid = new QCalendarWidget(parent);
  grid->setFirstDayOfWeek(Qt::Monday);
  grid->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  grid->setSelectedDate(qdate_of(c));
  const auto day_of = [](const QDate& d) { return std::to_string(make_date(d.year(), d.month(), d.day())); };
  const auto pick = [ref, id = c.id, day_of](const QDate& d) {
    ref.post(Event{.kind = EventKind::Accepted, .control = id, .text = day_of(d)});
  };
  QObject::connect(grid, &QCalendarWidget::clicked, grid, pick);
  QObject::connect(grid, &QCalendarWidget::activated, grid, pick);
  QObject::connect(grid, &QCalendarWidget::selectionChanged, grid, [ref, id = c.id, grid, day_of] {
    if (grid->property("rt.showing").toBool()) return;
    ref.post(Event{.kind = EventKind::Changed, .control = id, .text = day_of(grid->selectedDate())});
  });
  return grid;
}

void show_month_grid(QWidget* widget, const Control& c) {
  auto* grid = static_cast<QCalendarWidget*>(widget);
  const QDate day = qdate_of(c);
  if (grid->selectedDate() == day) return;
  grid->setProperty("rt.showing", true);
  grid->setSelectedDate(day);
  grid->setProperty("rt.showing", false);
}

void set_popup_anchor(QPoint global) { g_popup_anchor = global; }

std::optional<QPoint> take_popup_anchor() {
  std::optional<QPoint> a = g_popup_anchor;
  g_popup_anchor.reset();
  return a;
}

// ------------------------------------------------------------------------------------------
// Building

Mirror::Mirror(ui::WindowRef ref, QWidget* content, QMainWindow* frame, QMdiArea* area)
    : ref_(std::move(ref)), content_(content), frame_(frame), area_(area) {
  if (content_) content_->setProperty(window_property, QVariant::fromValue<qulonglong>(ref_.id()));
}

Mirror::~Mirror() {
  if (!frame_) return;  // a sub window's widgets go with the sub window
  // The main window stays: what the frame put into it goes.
  for (auto& [id, menu] : menus_) delete menu.data();
  for (auto& [id, a] : actions_)
    if (a && menu_bar_ && a->parent() == menu_bar_) delete a.data();
  for (auto& bar : frame_bars_) delete bar.data();
  for (auto& [id, labels] : zones_)
    for (auto& l : labels) delete l.data();
  for (auto& shortcut : shortcuts_) delete shortcut.data();
  delete keypad_.data();
  delete enter_.data();
}

void Mirror::register_widget(ControlId id, QWidget* w) {
  const Control* c = snapshot_->control(id);
  if (c) w->setObjectName(q(c->name));
  w->setProperty(control_property, id);
  widgets_[id] = w;
}

void Mirror::build(const WindowSnapshot& s) {
  built_ = true;
  for (const Control& c : s.controls) children_[c.parent].push_back(c.id);
  choose_menu_mnemonics(s);

  QVBoxLayout* layout = nullptr;
  if (content_) {
    layout = new QVBoxLayout(content_);
    layout->setContentsMargins(11, 9, 11, 9);
    layout->setSpacing(7);
    enter_ = new EnterFilter(content_, this);
    content_->installEventFilter(enter_);
  }
  bool grows = false;
  for (ControlId id : children_[0]) {
    const Control& c = *s.control(id);
    if (c.kind == ControlKind::Menu) {
      if (QMenuBar* bar = window_menu_bar()) add_menu(s, c, bar, nullptr);
      continue;
    }
    if (c.kind == ControlKind::MenuItem) {
      // An item on the menu bar itself, chosen with one click.
      if (QMenuBar* bar = window_menu_bar(); bar && c.text != "-") bar->addAction(make_action(c, bar));
      continue;
    }
    if (c.kind == ControlKind::Toolbar) {
      add_toolbar(s, c, layout);
      continue;
    }
    if (c.kind == ControlKind::StatusBar) continue;  // at the bottom, below
    if (frame_ || !layout) continue;  // a frame shows only its bars
    add(s, c, layout);
    if (QWidget* w = outer_.count(id) ? outer_[id].data() : widget(id); w && grows_in_height(s, c, children_)) {
      layout->setStretchFactor(w, 1);
      grows = true;
    }
  }
  if (layout && !frame_ && !grows) layout->addStretch();
  for (ControlId id : children_[0])
    if (s.control(id)->kind == ControlKind::StatusBar) add_status_bar(*s.control(id), layout);
  add_shortcuts(s);
}

QMenuBar* Mirror::window_menu_bar() {
  if (!menu_bar_) {
    if (frame_) {
      menu_bar_ = frame_->menuBar();
      menu_bar_->setStyle(keyboard_menu_bar_style());
    } else if (content_ && content_->layout()) {
      auto* bar = new QMenuBar;
      content_->layout()->setMenuBar(bar);
      menu_bar_ = bar;
    }
  }
  return menu_bar_;
}

QObject* Mirror::keypad_filter() {
  if (!keypad_) keypad_ = new KeypadFilter(content_ ? static_cast<QObject*>(content_) : frame_.data(), this);
  return keypad_;
}

void Mirror::add(const WindowSnapshot& s, const Control& c, QBoxLayout* into) {
  const ControlId id = c.id;
  switch (c.kind) {
    case ControlKind::Radio:    // built by its option
    case ControlKind::Tab:      // built by its sheet
    case ControlKind::MenuItem: // built by its menu
      return;
    case ControlKind::Menu:
      if (QMenuBar* bar = window_menu_bar()) add_menu(s, c, bar, nullptr);
      return;
    case ControlKind::Toolbar:
      add_toolbar(s, c, into);
      return;
    case ControlKind::StatusBar:
      add_status_bar(c, into);
      return;
    case ControlKind::Group:
    case ControlKind::Row: {
      QWidget* w;
      QBoxLayout* l;
      if (c.kind == ControlKind::Group) {
        auto* box = new QGroupBox;
        l = new QVBoxLayout(box);
        l->setContentsMargins(9, 6, 9, 9);
        l->setSpacing(6);
        w = box;
      } else {
        w = new QWidget;
        l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(6);
      }
      register_widget(id, w);
      const auto& kids = children_[id];
      // A row of buttons only is a row of commands: it keeps to the right, as dialogs do.
      const bool buttons_only = c.kind == ControlKind::Row && !kids.empty() &&
                                std::all_of(kids.begin(), kids.end(), [&](ControlId k) {
                                  return s.control(k)->kind == ControlKind::Button;
                                });
      if (buttons_only) l->addStretch();
      bool grows = false;
      for (ControlId child : kids) {
        add(s, *s.control(child), l);
        if (c.kind == ControlKind::Group && grows_in_height(s, *s.control(child), children_)) {
          if (QWidget* cw = outer_.count(child) ? outer_[child].data() : widget(child)) l->setStretchFactor(cw, 1);
          grows = true;
        }
      }
      if (c.kind == ControlKind::Row && !buttons_only) l->addStretch();
      if (c.kind == ControlKind::Group && !grows) l->addStretch();
      into->addWidget(w);
      return;
    }
    case ControlKind::Sheet: {
      auto* tabs = new Sheet;
      register_widget(id, tabs);
      for (ControlId t : children_[id]) {
        const Control& tab = *s.control(t);
        auto* page = new QWidget;
        page->setObjectName(q(tab.name));
        page->setProperty(control_property, t);
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(9, 9, 9, 9);
        l->setSpacing(7);
        bool grows = false;
        for (ControlId child : children_[t]) {
          add(s, *s.control(child), l);
          if (grows_in_height(s, *s.control(child), children_)) {
            if (QWidget* cw = outer_.count(child) ? outer_[child].data() : widget(child)) l->setStretchFactor(cw, 1);
            grows = true;
          }
        }
        if (!grows) l->addStretch();
        tabs->addTab(page, shown_text(tab));
        widgets_[t] = page;
      }
      QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this, id](int i) {
        if (!updating_) post(Event{.kind = EventKind::NewSelection, .control = id, .row = i});
      });
      into->addWidget(tabs);
      return;
    }
    default:
      break;
  }
  QWidget* w = make_widget(s, c);
  if (!w) return;
  if (!widgets_.count(id)) register_widget(id, w);
  const Control* parent = s.control(c.parent);
  if (c.kind == ControlKind::Check && (!parent || parent->kind != ControlKind::Row)) {
    // A check box on a line of its own stands under the fields, past their prompts
    // (align_prompts sets how far).
    auto* line = new QWidget;
    auto* l = new QHBoxLayout(line);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* indent = new QWidget;
    indent->setObjectName(QStringLiteral("rt.indent"));
    indent->setFixedWidth(0);
    l->addWidget(indent);
    l->addWidget(w);
    l->addStretch();
    outer_[id] = line;
  }
  QWidget* outer = outer_.count(id) ? outer_[id].data() : w;
  into->addWidget(outer);
}

QWidget* Mirror::make_widget(const WindowSnapshot& s, const Control& c) {
  const ControlId id = c.id;
  switch (c.kind) {
    case ControlKind::Prompt:
    case ControlKind::String: {
      auto* l = new QLabel;
      l->setTextFormat(Qt::PlainText);
      if (c.kind == ControlKind::String) l->setTextInteractionFlags(Qt::TextSelectableByMouse);
      return l;
    }
    case ControlKind::Image: {
      auto* l = new QLabel;
      l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
      return l;
    }
    case ControlKind::Entry:
    case ControlKind::DropCombo: {
      QLineEdit* edit;
      QWidget* w;
      if (c.kind == ControlKind::DropCombo) {
        auto* combo = new QComboBox;
        if (c.lines > 0) combo->setMaxVisibleItems(c.lines);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        edit = combo->lineEdit();
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [this, id, combo](int i) {
          const QString value = combo->itemData(i).toString();
          shown_[id] = combo->currentText();
          post(Event{.kind = EventKind::Accepted, .control = id, .text = value.toStdString()});
        });
        w = combo;
      } else {
        edit = new QLineEdit;
        // A text entry takes no more characters than its picture keeps, so that none typed
        // is dropped without a word.
        if (std::optional<Picture> p = Picture::parse(c.picture); p && p->kind() == Picture::Kind::String)
          edit->setMaxLength(p->width());
        w = edit;
      }
      if (const int chars = picture_width(c); chars > 0) {
        // A password shows a dot for each character, wider than a digit, and at least eight.
        const QChar shown = c.password ? QChar(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit))
                                       : QLatin1Char('0');
        const int count = std::min(c.password ? std::max(chars, 8) : chars, 60);
        const int px = edit->fontMetrics().horizontalAdvance(QString(count, shown)) + 14;
        if (c.grow == ui::Grow::Width || c.grow == ui::Grow::Both) w->setMinimumWidth(std::min(px, 120));
        else w->setFixedWidth(std::max(px, c.kind == ControlKind::DropCombo ? 80 : 40));
      }
      if (number_picture(c)) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      edit->installEventFilter(keypad_filter());
      // Enter accepts what was typed; leaving the field does so too (the focus tracker).
      QObject::connect(edit, &QLineEdit::returnPressed, edit, [this, id] {
        if (std::optional<Event> e = leave(id)) post(std::move(*e));
      });
      if (c.immediate)
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this, id](const QString& t) {
          shown_[id] = t;
          post(Event{.kind = EventKind::Changed, .control = id, .text = t.toStdString()});
        });
      return w;
    }
    case ControlKind::Text: {
      auto* edit = new QPlainTextEdit;
      edit->setTabChangesFocus(true);
      // As many lines as the model asks for, more only where it lets the text grow.
      if (c.lines > 0) {
        const int h = edit->fontMetrics().lineSpacing() * c.lines + 2 * edit->frameWidth() + 8;
        if (c.grow == ui::Grow::Height || c.grow == ui::Grow::Both) edit->setMinimumHeight(h);
        else edit->setFixedHeight(h);
      }
      return edit;
    }
    case ControlKind::Spin: {
      auto* spin = new PictureSpin(c.picture);
      spin->setRange(c.low, c.high);
      spin->setSingleStep(c.step);
      spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (c.entry_width && c.width > 0)
        spin->setFixedWidth(entry_pixels(*spin, c.width));
      else if (const int chars = picture_width(c); chars > 0)
        spin->setFixedWidth(spin->fontMetrics().horizontalAdvance(QString(std::min(chars, 20), QLatin1Char('0'))) + 40);
      if (QLineEdit* e = line_edit_of(spin)) e->installEventFilter(keypad_filter());
      return spin;
    }
    case ControlKind::Check: {
      auto* box = new QCheckBox;
      QObject::connect(box, &QCheckBox::clicked, box, [this, id](bool on) {
        const Control* m = snapshot_ ? snapshot_->control(id) : nullptr;
        if (m) post(Event{.kind = EventKind::Accepted, .control = id, .text = on ? m->true_value : m->false_value});
      });
      return box;
    }
    case ControlKind::Option: {
      auto* box = new QGroupBox;
      auto* l = new QVBoxLayout(box);
      l->setSpacing(4);
      for (ControlId r : children_[id]) {
        const Control& radio = *s.control(r);
        auto* b = new QRadioButton;
        b->setObjectName(q(radio.name));
        b->setProperty(control_property, id);  // the option takes the events of its radios
        QObject::connect(b, &QRadioButton::clicked, b, [this, id, value = radio.true_value] {
          post(Event{.kind = EventKind::Accepted, .control = id, .text = value});
        });
        widgets_[r] = b;
        l->addWidget(b);
      }
      return box;
    }
    case ControlKind::DropList: {
      auto* combo = new QComboBox;
      if (c.lines > 0) combo->setMaxVisibleItems(c.lines);
      if (c.entry_width && c.width > 0) combo->setFixedWidth(entry_pixels(*combo, c.width));
      QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [this, id, combo](int i) {
        post(Event{.kind = EventKind::Accepted, .control = id, .text = combo->itemData(i).toString().toStdString()});
      });
      return combo;
    }
    case ControlKind::List: return make_list(c);
    case ControlKind::MonthGrid:
      return make_month_grid(ref_, c, nullptr);
    case ControlKind::Button:
    case ControlKind::ColourButton: {
      auto* b = new QPushButton;
      b->setAutoDefault(false);
      // A lookup's button is pressed by the lookup key from its field: Tab goes past it to
      // the next field, where the user types on.
      if (c.lookup) b->setFocusPolicy(Qt::ClickFocus);
      if (c.width <= 0) b->setMinimumWidth(button_width(b));
      QObject::connect(b, &QPushButton::clicked, b, [this, id, action = c.action] {
        standard_action(action);
        press(id);
      });
      return b;
    }
    case ControlKind::Chart: {
      auto* view = new ChartView;
      if (c.width > 0) view->setMinimumWidth(pixels(view, c.width));
      if (c.lines > 0) view->setMinimumHeight(view->fontMetrics().lineSpacing() * c.lines);
      return view;
    }
    case ControlKind::Progress: {
      auto* bar = new QProgressBar;
      bar->setTextVisible(true);
      bar->setMinimumWidth(200);
      return bar;
    }
    default:
      return nullptr;
  }
}

QWidget* Mirror::make_list(const Control& c) {
  const ControlId id = c.id;
  auto parts = std::make_unique<ListParts>();
  auto* t = new ListTable;
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setTabKeyNavigation(false);  // Tab leaves the list for the next control
  t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the list holds one page only
  t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  t->setShowGrid(false);  // the rows are striped instead
  t->setWordWrap(false);
  t->setTextElideMode(Qt::ElideRight);
  t->setIconSize(QSize(16, 16));
  if (c.list.tree) t->setItemDelegateForColumn(0, new TreeIndent(t));
  t->verticalHeader()->hide();
  t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
  t->horizontalHeader()->setSectionsClickable(true);
  t->horizontalHeader()->setHighlightSections(false);
  t->horizontalHeader()->setStretchLastSection(true);
  t->horizontalHeader()->setMinimumSectionSize(4);
  t->rows_shown = std::max(1, c.lines > 0 ? c.lines : c.list.page_size);
  // Smaller than that only as the user makes it: a few rows and columns stay in sight.
  const int least_rows = std::min(t->rows_shown, 5);
  t->setMinimumHeight(t->verticalHeader()->defaultSectionSize() * least_rows + t->horizontalHeader()->sizeHint().height() + 4);
  int width = 0;
  for (const ui::ListColumn& col : c.list.columns) width += pixels(t, col.width);
  t->setMinimumWidth(std::clamp(width + 24, 120, 240));

  // The scroll bar says where the page stands in the whole list, and scrolls it.
  auto* bar = new QScrollBar(Qt::Vertical);
  bar->setRange(0, 2);
  bar->setPageStep(1);
  QObject::connect(bar, &QScrollBar::actionTriggered, bar, [this, id, bar](int action) {
    EventKind kind;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: kind = EventKind::ScrollDown; break;
      case QAbstractSlider::SliderSingleStepSub: kind = EventKind::ScrollUp; break;
      case QAbstractSlider::SliderPageStepAdd: kind = EventKind::PageDown; break;
      case QAbstractSlider::SliderPageStepSub: kind = EventKind::PageUp; break;
      case QAbstractSlider::SliderToMinimum: kind = EventKind::ScrollTop; break;
      case QAbstractSlider::SliderToMaximum: kind = EventKind::ScrollBottom; break;
      default: return;
    }
    // The model says where the page stands once it has read it.
    bar->setSliderPosition(bar->value());
    post(Event{.kind = kind, .control = id});
  });
  // Dragged, the handle stays where the page stands until it is let go at either end.
  bar->setTracking(false);
  QObject::connect(bar, &QScrollBar::sliderReleased, bar, [this, id, bar] {
    const int at = bar->sliderPosition();
    if (at <= bar->minimum()) post(Event{.kind = EventKind::ScrollTop, .control = id});
    else if (at >= bar->maximum()) post(Event{.kind = EventKind::ScrollBottom, .control = id});
    else bar->setSliderPosition(bar->value());
  });

  // The list and its scroll bar in one frame, as one control.
  auto* outer = new QFrame;
  outer->setFrameShape(QFrame::StyledPanel);
  outer->setFrameShadow(QFrame::Sunken);
  t->setFrameShape(QFrame::NoFrame);
  auto* l = new QHBoxLayout(outer);
  l->setContentsMargins(1, 1, 1, 1);
  l->setSpacing(0);
  l->addWidget(t, 1);
  l->addWidget(bar);

  auto* filter = new ListFilter(t, this, id);
  filter->tree = c.list.tree;
  t->installEventFilter(filter);
  t->viewport()->installEventFilter(filter);
  QObject::connect(t, &QTableWidget::itemSelectionChanged, t, [this, id, t] {
    if (!updating_ && t->currentRow() >= 0) post(Event{.kind = EventKind::NewSelection, .control = id, .row = t->currentRow()});
  });
  // A tree's node is accepted by a single click already (ListFilter): a double click is no second.
  if (!c.list.tree)
    QObject::connect(t, &QTableWidget::cellDoubleClicked, t, [this, id](int row, int) {
      post(Event{.kind = EventKind::Accepted, .control = id, .row = row});
    });
  // Columns edited in place open their editor on a click into the selected row or F2; a
  // double click still opens the row. What the user leaves in a cell, or a check box clicked,
  // goes to the model, which shows the row as it took it.
  const bool editable = std::any_of(c.list.columns.begin(), c.list.columns.end(),
                                    [](const ui::ListColumn& col) { return col.editable; });
  if (editable) {
    t->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    if (!c.list.tree) t->setItemDelegate(new CellEditors(t, this, id));
  }
  // Whether the cell being left was changed: a commit reports a change before the editor closes.
  auto edited = std::make_shared<bool>(false);
  if (editable && c.list.enter_moves_on)
    QObject::connect(t->itemDelegate(), &QAbstractItemDelegate::closeEditor, t,
                     [this, id, t, edited](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                       const bool changed = std::exchange(*edited, false);
                       QTableWidgetItem* item = t->currentItem();
                       if (updating_ || changed || hint != QAbstractItemDelegate::SubmitModelCache || !item) return;
                       post(Event{.kind = EventKind::CellChanged, .control = id, .text = item->text().toStdString(),
                                  .row = t->row(item), .column = t->column(item)});
                     });
  QObject::connect(t, &QTableWidget::itemChanged, t, [this, id, t, edited](QTableWidgetItem* item) {
    if (updating_ || !item) return;
    *edited = true;
    const bool check = item->data(check_role).toBool();
    const QString text = check ? QString(item->checkState() == Qt::Checked ? "1" : "0") : item->text();
    post(Event{.kind = EventKind::CellChanged, .control = id, .text = text.toStdString(), .row = t->row(item),
               .column = t->column(item)});
  });
  // Columns that act on a click (a picking list's plus and minus) tell the model which cell.
  if (std::any_of(c.list.columns.begin(), c.list.columns.end(), [](const ui::ListColumn& col) { return col.clickable; })) {
    std::vector<bool> clickable;
    for (const ui::ListColumn& col : c.list.columns) clickable.push_back(col.clickable);
    QObject::connect(t, &QTableWidget::cellClicked, t, [this, id, clickable](int row, int column) {
      if (updating_ || column < 0 || static_cast<std::size_t>(column) >= clickable.size() ||
          !clickable[static_cast<std::size_t>(column)])
        return;
      post(Event{.kind = EventKind::CellChanged, .control = id, .row = row, .column = column});
    });
  }
  QObject::connect(t->horizontalHeader(), &QHeaderView::sectionClicked, t, [this, id](int column) {
    post(Event{.kind = EventKind::HeaderClick, .control = id, .row = column,
               .key = ui::Keystroke{ui::KeyCode::None, modifiers(QApplication::keyboardModifiers())}});
  });
  parts->table = t;
  parts->bar = bar;
  parts->filter = filter;
  lists_[id] = std::move(parts);
  register_widget(id, t);
  outer_[id] = outer;
  return t;
}

QAction* Mirror::make_action(const Control& c, QObject* owner) {
  auto* a = new QAction(owner);
  a->setObjectName(q(c.name));
  a->setProperty(control_property, c.id);
  const ControlId id = c.id;
  QObject::connect(a, &QAction::triggered, owner, [this, id, action = c.action] {
    standard_action(action);
    press(id);
  });
  actions_[id] = a;
  return a;
}

void Mirror::add_menu(const WindowSnapshot& s, const Control& c, QMenuBar* bar, QMenu* parent) {
  QMenu* m = parent ? parent->addMenu(menu_text(c)) : bar->addMenu(menu_text(c));
  m->setObjectName(q(c.name));
  m->menuAction()->setObjectName(q(c.name));
  m->setToolTipsVisible(false);
  menus_[c.id] = m;
  bool window_actions = false;
  for (ControlId item : children_[c.id]) {
    const Control& mi = *s.control(item);
    window_actions = window_actions || mi.action == ui::StdAction::Tile || mi.action == ui::StdAction::Cascade ||
                     mi.action == ui::StdAction::Arrange;
    if (mi.kind == ControlKind::Menu) {
      add_menu(s, mi, bar, m);
    } else if (mi.kind == ControlKind::MenuItem) {
      QAction* a = mi.text == "-" ? m->addSeparator() : make_action(mi, m);
      if (mi.text == "-") {
        a->setObjectName(q(mi.name));
        actions_[item] = a;
      } else {
        m->addAction(a);
      }
    }
  }
  if (window_actions && area_) QObject::connect(m, &QMenu::aboutToShow, m, [this, m] { list_windows(m); });
}

// The menu of the window actions lists the open windows below them, as a multi-document
// frame's window menu does: numbered, the active one ticked; one chosen comes to the front.
void Mirror::list_windows(QMenu* m) {
  static constexpr const char* listed = "rt.window_list";
  for (QAction* a : m->actions()) {
    if (!a->property(listed).toBool()) continue;
    m->removeAction(a);
    a->deleteLater();
  }
  if (!area_) return;
  QPointer<QMdiArea> area = area_;
  int number = 0;
  for (QMdiSubWindow* w : area_->subWindowList()) {
    if (w->isHidden() || w->windowTitle().isEmpty()) continue;
    if (number == 0) m->addSeparator()->setProperty(listed, true);
    ++number;
    QString title = w->windowTitle();
    title.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* a = m->addAction(number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(title) : title);
    a->setProperty(listed, true);
    a->setCheckable(true);
    a->setChecked(w == area_->activeSubWindow());
    QObject::connect(a, &QAction::triggered, a, [area, window = QPointer<QMdiSubWindow>(w)] {
      if (!area || !window) return;
      area->setActiveSubWindow(window);
      if (window->isMinimized()) window->showNormal();
    });
  }
}

void Mirror::add_toolbar(const WindowSnapshot& s, const Control& c, QBoxLayout* into) {
  auto* bar = new QToolBar;
  bar->setObjectName(q(c.name.empty() ? std::string("?Toolbar") : c.name));
  bar->setProperty(window_property, QVariant::fromValue<qulonglong>(ref_.id()));
  bar->setProperty(control_property, c.id);
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setIconSize(QSize(16, 16));
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  widgets_[c.id] = bar;
  for (ControlId child : children_[c.id]) {
    const Control& b = *s.control(child);
    if ((b.kind == ControlKind::Button || b.kind == ControlKind::MenuItem) && b.text == "-" && b.icon.empty()) {
      QAction* sep = bar->addSeparator();
      sep->setObjectName(q(b.name));
      actions_[child] = sep;
    } else if (b.kind == ControlKind::Button || b.kind == ControlKind::MenuItem) {
      QAction* a = make_action(b, bar);
      bar->addAction(a);
      if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
        button->setObjectName(q(b.name));
        button->setFocusPolicy(Qt::NoFocus);
        // Buttons without a picture show their text.
        if (b.icon.empty() || load_icon(b.icon).isNull()) button->setToolButtonStyle(Qt::ToolButtonTextOnly);
      }
    } else {
      QWidget* w = make_widget(s, b);
      if (!w) continue;
      register_widget(child, w);
      if (auto* label = qobject_cast<QLabel*>(w)) label->setContentsMargins(6, 0, 6, 0);
      // A read-only field in a toolbar is a line of text there.
      if (auto* edit = qobject_cast<QLineEdit*>(w); edit && b.read_only) {
        edit->setFrame(false);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setProperty("rt.flat", true);
      }
      bar->addWidget(w);
    }
  }
  if (frame_) {
    frame_->addToolBar(Qt::TopToolBarArea, bar);
    frame_bars_.emplace_back(bar);
  } else if (into) {
    into->insertWidget(0, bar);
  }
}

void Mirror::add_status_bar(const Control& c, QBoxLayout* into) {
  QStatusBar* bar;
  if (frame_) {
    bar = frame_->statusBar();
  } else {
    if (!into) return;
    bar = new QStatusBar;
    bar->setSizeGripEnabled(false);
    into->addWidget(bar);
  }
  bar->setProperty(window_property, QVariant::fromValue<qulonglong>(ref_.id()));
  status_bar_ = bar;
  widgets_[c.id] = bar;
  std::vector<QPointer<QLabel>> labels;
  for (std::size_t i = 0; i < c.zones.size(); ++i) {
    auto* l = new QLabel;
    l->setObjectName(q(c.name) + QStringLiteral(":%1").arg(i + 1));
    l->setTextFormat(Qt::PlainText);
    l->setContentsMargins(4, 0, 4, 0);
    // The first zone gives way to the help text of the menu item under the mouse; the others
    // stay.
    if (i == 0) bar->addWidget(l, 1);
    else bar->addPermanentWidget(l);
    labels.emplace_back(l);
  }
  zones_[c.id] = std::move(labels);
}

void Mirror::add_shortcuts(const WindowSnapshot& s) {
  QWidget* host = content_ ? content_.data() : static_cast<QWidget*>(frame_.data());
  if (!host) return;
  // The window's own keys and those of its buttons and items go to the control with the focus;
  // Esc too, which closes a window unless its procedure takes it.
  std::vector<ui::Keystroke> keys = s.keys;
  for (const Control& c : s.controls)
    if (c.key && (c.kind == ControlKind::Button || c.kind == ControlKind::MenuItem)) keys.push_back(c.key);
  if (!frame_) keys.push_back(ui::plain(ui::KeyCode::Escape));
  for (ui::Keystroke k : keys) {
    const auto token = std::pair<int, int>(static_cast<int>(k.key), k.modifiers);
    if (shortcut_keys_.count(token)) continue;
    QKeySequence seq = key_sequence(k);
    if (seq.isEmpty()) continue;
    shortcut_keys_.insert(token);
    std::vector<QKeySequence> sequences{seq};
    // Enter is the main keyboard's and the keypad's.
    if (k.key == ui::KeyCode::Enter)
      sequences.emplace_back(QKeyCombination(seq[0].keyboardModifiers() | Qt::KeypadModifier, Qt::Key_Enter));
    for (const QKeySequence& sequence : sequences) {
      auto* shortcut = new QShortcut(sequence, host);
      shortcuts_.emplace_back(shortcut);
      shortcut->setContext(frame_ ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
      QObject::connect(shortcut, &QShortcut::activated, host, [this, k] {
        // The key goes to the control the user is in, after what that control holds.
        std::vector<Event> events;
        ControlId focus = snapshot_ ? snapshot_->focus : 0;
        if (QWidget* w = QApplication::focusWidget()) {
          if (ControlId id = control_of(w)) {
            focus = id;
            if (std::optional<Event> e = leave(id)) events.push_back(std::move(*e));
          }
        }
        events.push_back(Event{.kind = EventKind::Key, .control = focus, .key = k});
        post_all(std::move(events));
      });
    }
  }
}

// The texts of the menu bar, and of each menu, as one group each.
void Mirror::choose_menu_mnemonics(const WindowSnapshot& s) {
  auto group = [&](const std::vector<ControlId>& ids) {
    std::vector<ControlId> members;
    std::vector<QString> texts;
    for (ControlId id : ids) {
      const Control* c = s.control(id);
      if (!c || (c->kind != ControlKind::Menu && c->kind != ControlKind::MenuItem) || c->text == "-") continue;
      members.push_back(id);
      texts.push_back(q(c->text));
    }
    const std::vector<QChar> letters = choose_mnemonics(texts);
    for (std::size_t i = 0; i < members.size(); ++i)
      if (!letters[i].isNull()) mnemonics_[members[i]] = letters[i];
  };
  group(children_[0]);
  for (const Control& c : s.controls)
    if (c.kind == ControlKind::Menu) group(children_[c.id]);
}

QString Mirror::menu_text(const Control& c) const {
  auto it = mnemonics_.find(c.id);
  return it == mnemonics_.end() ? q(c.text) : with_mnemonic(q(c.text), it->second);
}

// Prompts that begin the rows of one group line up, so their fields do too.
void Mirror::align_prompts() {
  std::map<ControlId, std::vector<QLabel*>> by_parent;
  for (const auto& [row, kids] : children_) {
    const Control* r = snapshot_->control(row);
    if (!r || r->kind != ControlKind::Row || kids.empty()) continue;
    // Each prompt names the field after it, the first of the row and those further along it
    // (a period's year, month and week side by side): its mnemonic moves there.
    for (std::size_t i = 0; i + 1 < kids.size(); ++i) {
      const Control* prompt = snapshot_->control(kids[i]);
      if (!prompt || prompt->kind != ControlKind::Prompt) continue;
      if (auto* label = qobject_cast<QLabel*>(widget(prompt->id))) label->setBuddy(widget(kids[i + 1]));
    }
    const Control* first = snapshot_->control(kids.front());
    if (!first || first->kind != ControlKind::Prompt) continue;
    if (auto* label = qobject_cast<QLabel*>(widget(first->id))) by_parent[r->parent].push_back(label);
  }
  for (auto& [parent, labels] : by_parent) {
    int width = 0;
    // Measured afresh: a width set by an earlier alignment is no part of the text's.
    for (QLabel* l : labels) {
      l->setMinimumWidth(0);
      width = std::max(width, l->sizeHint().width() + 8);
    }
    if (labels.size() >= 2) {
      width = std::max(width, 60);
      for (QLabel* l : labels) l->setMinimumWidth(width);
    }
    // Check boxes on lines of their own line up with the fields.
    for (ControlId child : children_[parent]) {
      const Control* c = snapshot_->control(child);
      QWidget* line = outer_.count(child) ? outer_[child].data() : nullptr;
      if (!c || c->kind != ControlKind::Check || !line) continue;
      if (auto* indent = line->findChild<QWidget*>(QStringLiteral("rt.indent"), Qt::FindDirectChildrenOnly))
        indent->setFixedWidth(width + 6);  // the prompt and the row's spacing
    }
  }
}

}  // namespace rt::qt::detail
