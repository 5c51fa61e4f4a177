#include "runtime/qt/desktop.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "runtime/qt/icons.h"

namespace rt::qt {

using ui::Control;
using ui::ControlId;
using ui::ControlKind;
using ui::Event;
using ui::EventKind;
using ui::WindowRef;
using ui::WindowSnapshot;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QColor colour(ui::Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// List widths are in dialog units: about a quarter of an average character.
int pixels(int dialog_units) { return dialog_units * 7 / 4; }

Qt::Alignment alignment(ui::Align a) {
  switch (a) {
    case ui::Align::Center: return Qt::AlignCenter;
    case ui::Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case ui::Align::Left: break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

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
  if (code >= 0x20 && code < 0x7F) key = code;
  else if (k.key >= KeyCode::F1 && k.key <= KeyCode::F12) key = Qt::Key_F1 + (code - static_cast<int>(KeyCode::F1));
  else {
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

// A list shows one page: the procedure reads the next page when the user scrolls past the
// edge, so wheel and edge keys become scroll events, and a new height tells how many rows fit.
class ListFilter final : public QObject {
public:
  ListFilter(QTableWidget* table, WindowRef ref, ControlId id) : QObject(table), table_(table), ref_(std::move(ref)), id_(id) {}
  int page_size = 0;

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Wheel) {
      const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
      if (dy != 0) post(dy > 0 ? EventKind::ScrollUp : EventKind::ScrollDown);
      return true;
    }
    if (e->type() == QEvent::KeyPress && watched == table_) {
      auto* k = static_cast<QKeyEvent*>(e);
      const int row = table_->currentRow(), last = table_->rowCount() - 1;
      const bool ctrl = k->modifiers() & Qt::ControlModifier;
      switch (k->key()) {
        case Qt::Key_Up: if (row <= 0) return post(EventKind::ScrollUp); break;
        case Qt::Key_Down: if (row >= last) return post(EventKind::ScrollDown); break;
        case Qt::Key_PageUp: return post(EventKind::PageUp);
        case Qt::Key_PageDown: return post(EventKind::PageDown);
        case Qt::Key_Home: if (ctrl) return post(EventKind::ScrollTop); break;
        case Qt::Key_End: if (ctrl) return post(EventKind::ScrollBottom); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
          if (row >= 0) ref_.post(Event{.kind = EventKind::Accepted, .control = id_, .row = row});
          return true;
        default: break;
      }
    }
    if (e->type() == QEvent::Resize && watched == table_->viewport()) {
      const int h = table_->verticalHeader()->defaultSectionSize();
      const int fit = h > 0 ? std::max(1, table_->viewport()->height() / h) : 0;
      if (fit > 0 && fit != page_size) {
        page_size = fit;
        ref_.post(Event{.kind = EventKind::Resize, .control = id_, .row = fit});
      }
    }
    return false;
  }

private:
  bool post(EventKind kind) {
    ref_.post(Event{.kind = kind, .control = id_});
    return true;
  }
  QTableWidget* table_;
  WindowRef ref_;
  ControlId id_;
};

// Several-line texts have no "editing finished": leaving them accepts their text.
class FocusOutFilter final : public QObject {
public:
  FocusOutFilter(QPlainTextEdit* edit, WindowRef ref, ControlId id) : QObject(edit), edit_(edit), ref_(std::move(ref)), id_(id) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusOut && edit_->document()->isModified()) {
      edit_->document()->setModified(false);
      ref_.post(Event{.kind = EventKind::Accepted, .control = id_, .text = edit_->toPlainText().toStdString()});
    }
    return false;
  }

private:
  QPlainTextEdit* edit_;
  WindowRef ref_;
  ControlId id_;
};

// One window model as an MDI sub window.
class WindowView final : public QMdiSubWindow {
public:
  explicit WindowView(WindowRef ref) : ref_(std::move(ref)) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    content_ = new QWidget;
    setWidget(content_);
  }

  void update_from(const std::shared_ptr<const WindowSnapshot>& s) {
    if (!s || s->version == version_) return;
    if (!built_) build(*s);
    version_ = s->version;
    snapshot_ = s;
    setWindowTitle(q(s->caption));
    if (!s->icon.empty()) setWindowIcon(load_icon(s->icon));
    content_->setEnabled(!s->blocked);
    for (const Control& c : s->controls) update_control(*s, c);
  }

  // The model closed: the sub window goes without asking it again.
  void model_closed() {
    closing_ = true;
    close();
  }

protected:
  void closeEvent(QCloseEvent* e) override {
    if (closing_) {
      e->accept();
      return;
    }
    e->ignore();
    ref_.post(Event{.kind = EventKind::CloseRequest});
  }

private:
  void post(Event e) const { ref_.post(std::move(e)); }

  void build(const WindowSnapshot& s) {
    built_ = true;
    for (const Control& c : s.controls) children_[c.parent].push_back(c.id);
    auto* layout = new QVBoxLayout(content_);
    for (ControlId id : children_[0]) add(s, *s.control(id), layout);
    layout->addStretch();
    // The window's own keys and those of its buttons go to the control that has the focus.
    std::vector<ui::Keystroke> keys = s.keys;
    for (const Control& c : s.controls)
      if (c.key && (c.kind == ControlKind::Button || c.kind == ControlKind::MenuItem)) keys.push_back(c.key);
    for (ui::Keystroke k : keys) {
      QKeySequence seq = key_sequence(k);
      if (seq.isEmpty()) continue;
      auto* shortcut = new QShortcut(seq, content_);
      shortcut->setContext(Qt::WidgetWithChildrenShortcut);
      QObject::connect(shortcut, &QShortcut::activated, content_, [this, k] {
        post(Event{.kind = EventKind::Key, .control = snapshot_ ? snapshot_->focus : 0, .key = k});
      });
    }
  }

  // Builds the control's widget (and its children's) into `into`.
  void add(const WindowSnapshot& s, const Control& c, QBoxLayout* into) {
    QWidget* w = nullptr;
    const ControlId id = c.id;
    switch (c.kind) {
      case ControlKind::Prompt:
      case ControlKind::String: w = new QLabel; break;
      case ControlKind::Image: w = new QLabel; break;
      case ControlKind::Entry:
      case ControlKind::DropCombo: {
        QLineEdit* edit;
        if (c.kind == ControlKind::DropCombo) {
          auto* combo = new QComboBox;
          combo->setEditable(true);
          edit = combo->lineEdit();
          QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [this, id, combo](int i) {
            post(Event{.kind = EventKind::Accepted, .control = id, .text = combo->itemData(i).toString().toStdString()});
          });
          w = combo;
        } else {
          edit = new QLineEdit;
          if (c.width > 0) edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * std::min(c.width, 60) + 12);
          w = edit;
        }
        QObject::connect(edit, &QLineEdit::editingFinished, edit, [this, id, edit] {
          if (!edit->isModified()) return;
          edit->setModified(false);
          post(Event{.kind = EventKind::Accepted, .control = id, .text = edit->text().toStdString()});
        });
        if (c.immediate)
          QObject::connect(edit, &QLineEdit::textEdited, edit, [this, id](const QString& t) {
            post(Event{.kind = EventKind::Changed, .control = id, .text = t.toStdString()});
          });
        break;
      }
      case ControlKind::Text: {
        auto* edit = new QPlainTextEdit;
        if (c.lines > 0) edit->setFixedHeight(edit->fontMetrics().lineSpacing() * c.lines + 10);
        edit->installEventFilter(new FocusOutFilter(edit, ref_, id));
        w = edit;
        break;
      }
      case ControlKind::Spin: {
        auto* spin = new QSpinBox;
        spin->setRange(c.low, c.high);
        spin->setSingleStep(c.step);
        QObject::connect(spin, &QSpinBox::editingFinished, spin, [this, id, spin] {
          post(Event{.kind = EventKind::Accepted, .control = id, .text = spin->text().toStdString()});
        });
        w = spin;
        break;
      }
      case ControlKind::Check: {
        auto* box = new QCheckBox;
        QObject::connect(box, &QCheckBox::clicked, box, [this, id](bool on) {
          const Control* m = snapshot_ ? snapshot_->control(id) : nullptr;
          if (m) post(Event{.kind = EventKind::Accepted, .control = id, .text = on ? m->true_value : m->false_value});
        });
        w = box;
        break;
      }
      case ControlKind::Option: {
        auto* box = new QGroupBox;
        auto* l = new QVBoxLayout(box);
        for (ControlId r : children_[id]) {
          const Control& radio = *s.control(r);
          auto* b = new QRadioButton;
          b->setObjectName(q(radio.name));
          QObject::connect(b, &QRadioButton::clicked, b, [this, id, value = radio.true_value] {
            post(Event{.kind = EventKind::Accepted, .control = id, .text = value});
          });
          widgets_[r] = b;
          l->addWidget(b);
        }
        w = box;
        break;
      }
      case ControlKind::Radio: return;  // built by its option
      case ControlKind::DropList: {
        auto* combo = new QComboBox;
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [this, id, combo](int i) {
          post(Event{.kind = EventKind::Accepted, .control = id, .text = combo->itemData(i).toString().toStdString()});
        });
        w = combo;
        break;
      }
      case ControlKind::List: w = make_list(c); break;
      case ControlKind::Button: {
        auto* b = new QPushButton;
        QObject::connect(b, &QPushButton::clicked, b, [this, id] { post(Event{.kind = EventKind::Accepted, .control = id}); });
        w = b;
        break;
      }
      case ControlKind::Sheet: {
        auto* tabs = new QTabWidget;
        for (ControlId t : children_[id]) {
          const Control& tab = *s.control(t);
          auto* page = new QWidget;
          page->setObjectName(q(tab.name));
          auto* l = new QVBoxLayout(page);
          for (ControlId child : children_[t]) add(s, *s.control(child), l);
          l->addStretch();
          tabs->addTab(page, q(tab.text));
          widgets_[t] = page;
        }
        QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this, id](int i) {
          if (!updating_) post(Event{.kind = EventKind::NewSelection, .control = id, .row = i});
        });
        w = tabs;
        break;
      }
      case ControlKind::Tab: return;  // built by its sheet
      case ControlKind::Group:
      case ControlKind::Row: {
        QBoxLayout* l;
        if (c.kind == ControlKind::Group) {
          auto* box = new QGroupBox;
          l = new QVBoxLayout(box);
          w = box;
        } else {
          w = new QWidget;
          l = new QHBoxLayout(w);
          l->setContentsMargins(0, 0, 0, 0);
        }
        for (ControlId child : children_[id]) add(s, *s.control(child), l);
        if (c.kind == ControlKind::Row) l->addStretch();
        break;
      }
      case ControlKind::Progress: w = new QProgressBar; break;
      case ControlKind::Menu: {
        // A menu of the window: in the menu bar of the sub window's content.
        auto* layout = content_->layout();
        auto* bar = qobject_cast<QMenuBar*>(layout->menuBar());
        if (!bar) {
          bar = new QMenuBar;
          layout->setMenuBar(bar);
        }
        QMenu* m = bar->addMenu(q(c.text));
        m->setObjectName(q(c.name));
        for (ControlId item : children_[id]) {
          const Control& mi = *s.control(item);
          QAction* a = m->addAction(q(mi.text));
          a->setObjectName(q(mi.name));
          QObject::connect(a, &QAction::triggered, m, [this, item] { post(Event{.kind = EventKind::Accepted, .control = item}); });
          actions_[item] = a;
        }
        return;
      }
      case ControlKind::MenuItem: return;  // built by its menu
      case ControlKind::Toolbar: {
        auto* bar = new QToolBar;
        for (ControlId b : children_[id]) {
          const Control& button = *s.control(b);
          QAction* a = bar->addAction(load_icon(button.icon), q(button.text));
          a->setObjectName(q(button.name));
          QObject::connect(a, &QAction::triggered, bar, [this, b] { post(Event{.kind = EventKind::Accepted, .control = b}); });
          actions_[b] = a;
        }
        w = bar;
        break;
      }
    }
    if (!w) return;
    w->setObjectName(q(c.name));
    widgets_[id] = w;
    into->addWidget(w);
  }

  QTableWidget* make_list(const Control& c) {
    auto* t = new QTableWidget;
    const ControlId id = c.id;
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the list holds one page only
    t->verticalHeader()->hide();
    t->horizontalHeader()->setSectionsClickable(true);
    t->horizontalHeader()->setStretchLastSection(true);
    t->setMinimumHeight(t->verticalHeader()->defaultSectionSize() * std::max(3, c.lines) + t->horizontalHeader()->sizeHint().height() + 4);
    auto* filter = new ListFilter(t, ref_, id);
    list_filters_[t] = filter;
    t->installEventFilter(filter);
    t->viewport()->installEventFilter(filter);
    QObject::connect(t, &QTableWidget::itemSelectionChanged, t, [this, id, t] {
      if (!updating_ && t->currentRow() >= 0) post(Event{.kind = EventKind::NewSelection, .control = id, .row = t->currentRow()});
    });
    QObject::connect(t, &QTableWidget::cellDoubleClicked, t, [this, id](int row, int) {
      post(Event{.kind = EventKind::Accepted, .control = id, .row = row});
    });
    QObject::connect(t->horizontalHeader(), &QHeaderView::sectionClicked, t, [this, id](int column) {
      post(Event{.kind = EventKind::HeaderClick, .control = id, .row = column,
                 .key = ui::Keystroke{ui::KeyCode::None, modifiers(QApplication::keyboardModifiers())}});
    });
    return t;
  }

  void update_list(QTableWidget* t, const ui::ListData& d) {
    if (t->columnCount() != static_cast<int>(d.columns.size())) t->setColumnCount(static_cast<int>(d.columns.size()));
    for (int c = 0; c < static_cast<int>(d.columns.size()); ++c) {
      const ui::ListColumn& col = d.columns[c];
      QString header = q(col.header);
      if (col.sort != 0) header += col.sort > 0 ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC");
      auto* h = new QTableWidgetItem(header);
      h->setTextAlignment(alignment(col.header_align));
      t->setHorizontalHeaderItem(c, h);
      t->setColumnHidden(c, col.width == 0);
      if (col.width > 0 && t->columnWidth(c) == t->horizontalHeader()->defaultSectionSize()) t->setColumnWidth(c, pixels(col.width));
    }
    t->setRowCount(static_cast<int>(d.rows.size()));
    for (int r = 0; r < static_cast<int>(d.rows.size()); ++r) {
      const auto& cells = d.rows[r].cells;
      for (int c = 0; c < static_cast<int>(cells.size()) && c < t->columnCount(); ++c) {
        const ui::ListCell& cell = cells[c];
        auto* item = new QTableWidgetItem(q(cell.text));
        item->setTextAlignment(alignment(d.columns[c].align));
        if (cell.icon > 0 && cell.icon <= static_cast<int>(d.icons.size())) item->setIcon(load_icon(d.icons[cell.icon - 1]));
        if (!cell.tooltip.empty()) item->setToolTip(q(cell.tooltip));
        if (cell.colours.text != ui::no_colour) item->setForeground(colour(cell.colours.text));
        if (cell.colours.background != ui::no_colour) item->setBackground(colour(cell.colours.background));
        t->setItem(r, c, item);
      }
    }
    if (d.selected >= 0 && d.selected < t->rowCount()) t->selectRow(d.selected);
    else t->clearSelection();
    if (ListFilter* f = list_filters_[t]; f && f->page_size == 0) f->page_size = d.page_size;
  }

  void update_control(const WindowSnapshot& s, const Control& c) {
    if (auto a = actions_.find(c.id); a != actions_.end()) {
      a->second->setText(q(c.text));
      a->second->setEnabled(c.enabled);
      a->second->setVisible(!c.hidden);
      if (!c.tooltip.empty()) a->second->setToolTip(q(c.tooltip));
      return;
    }
    auto found = widgets_.find(c.id);
    if (found == widgets_.end()) return;
    QWidget* w = found->second;
    updating_ = true;
    const QSignalBlocker block(w);
    if (c.kind == ControlKind::Tab) {
      if (auto* tabs = qobject_cast<QTabWidget*>(widgets_[c.parent])) {
        const int i = tabs->indexOf(w);
        tabs->setTabText(i, q(c.text));
        tabs->setTabVisible(i, !c.hidden);
        tabs->setTabEnabled(i, c.enabled);
      }
      updating_ = false;
      return;
    }
    w->setEnabled(c.enabled);
    w->setVisible(!c.hidden);
    QString tip = q(c.tooltip);
    if (c.key && (c.kind == ControlKind::Button)) tip += (tip.isEmpty() ? "" : " ") + QString("(%1)").arg(q(ui::key_name(c.key)));
    w->setToolTip(tip);
    switch (c.kind) {
      case ControlKind::Prompt:
      case ControlKind::String: static_cast<QLabel*>(w)->setText(q(c.value.empty() ? c.text : c.value)); break;
      case ControlKind::Image: {
        QIcon icon = load_icon(c.icon);
        static_cast<QLabel*>(w)->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(32, 32));
        break;
      }
      case ControlKind::Entry: {
        auto* edit = static_cast<QLineEdit*>(w);
        edit->setReadOnly(c.read_only);
        if (!edit->isModified() && edit->text() != q(c.value)) edit->setText(q(c.value));
        edit->setStyleSheet(c.invalid ? "background: #ffd8d8" : "");
        break;
      }
      case ControlKind::DropCombo:
      case ControlKind::DropList: {
        auto* combo = static_cast<QComboBox*>(w);
        bool same = combo->count() == static_cast<int>(c.choices.size());
        for (int i = 0; same && i < combo->count(); ++i) same = combo->itemText(i) == q(c.choices[i].text);
        if (!same) {
          combo->clear();
          for (const ui::Choice& ch : c.choices) combo->addItem(q(ch.text), q(ch.value));
        }
        const int i = combo->findData(q(c.value));
        if (c.kind == ControlKind::DropList || i >= 0) combo->setCurrentIndex(i);
        else if (!combo->lineEdit()->isModified()) combo->setEditText(q(c.value));
        break;
      }
      case ControlKind::Text: {
        auto* edit = static_cast<QPlainTextEdit*>(w);
        edit->setReadOnly(c.read_only);
        if (!edit->document()->isModified() && edit->toPlainText() != q(c.value)) edit->setPlainText(q(c.value));
        break;
      }
      case ControlKind::Spin: {
        auto* spin = static_cast<QSpinBox*>(w);
        spin->setReadOnly(c.read_only);
        spin->setValue(QString::fromStdString(c.value).trimmed().toInt());
        break;
      }
      case ControlKind::Check: {
        auto* box = static_cast<QCheckBox*>(w);
        box->setText(q(c.text));
        box->setChecked(c.value == c.true_value);
        break;
      }
      case ControlKind::Option: {
        static_cast<QGroupBox*>(w)->setTitle(q(c.text));
        for (ControlId r : children_[c.id]) {
          const Control* radio = s.control(r);
          if (auto* b = qobject_cast<QRadioButton*>(widgets_[r]); b && radio) {
            const QSignalBlocker rb(b);
            b->setText(q(radio->text));
            b->setChecked(radio->true_value == c.value);
          }
        }
        break;
      }
      case ControlKind::Radio: break;  // set with its option
      case ControlKind::List: update_list(static_cast<QTableWidget*>(w), c.list); break;
      case ControlKind::Button: {
        auto* b = static_cast<QPushButton*>(w);
        b->setText(q(c.text));
        b->setIcon(load_icon(c.icon));
        b->setDefault(c.default_button);
        break;
      }
      case ControlKind::Sheet: {
        auto* tabs = static_cast<QTabWidget*>(w);
        bool ok = false;
        const int i = QString::fromStdString(c.value).toInt(&ok);
        if (ok && i >= 0 && i < tabs->count()) tabs->setCurrentIndex(i);
        break;
      }
      case ControlKind::Group: static_cast<QGroupBox*>(w)->setTitle(q(c.text)); break;
      case ControlKind::Progress: {
        auto* bar = static_cast<QProgressBar*>(w);
        bar->setRange(c.low, c.high);
        bar->setValue(QString::fromStdString(c.value).trimmed().toInt());
        break;
      }
      case ControlKind::Tab:
      case ControlKind::Row:
      case ControlKind::Menu:
      case ControlKind::MenuItem:
      case ControlKind::Toolbar: break;
    }
    updating_ = false;
  }

  WindowRef ref_;
  QWidget* content_ = nullptr;
  bool built_ = false;
  bool closing_ = false;
  bool updating_ = false;
  std::uint64_t version_ = 0;
  std::shared_ptr<const WindowSnapshot> snapshot_;
  std::map<ControlId, std::vector<ControlId>> children_;
  std::map<ControlId, QWidget*> widgets_;
  std::map<ControlId, QAction*> actions_;
  // The filters carry no meta object of their own, so they cannot be found by type.
  std::map<QTableWidget*, ListFilter*> list_filters_;
};

}  // namespace

struct Desktop::Impl {
  // What the observer reaches from the procedures' threads: the GUI object to queue a sync on,
  // cleared (under the lock) before the front end goes.
  struct Link {
    std::mutex mutex;
    QObject* target = nullptr;
    Impl* impl = nullptr;
    std::atomic<bool> pending{false};
  };
  struct Observer final : ui::DesktopObserver {
    std::shared_ptr<Link> link;
    void desktop_changed(const ui::DesktopChange&) override {
      std::lock_guard lock(link->mutex);
      if (!link->target || link->pending.exchange(true)) return;
      Impl* impl = link->impl;
      QMetaObject::invokeMethod(link->target, [impl] {
        impl->link->pending = false;
        impl->sync();
      }, Qt::QueuedConnection);
    }
  };

  QMainWindow* main = nullptr;
  QMdiArea* area = nullptr;
  std::map<ui::WindowId, QPointer<WindowView>> views;
  std::map<ui::WindowId, QPointer<QMenu>> menus;
  std::shared_ptr<Link> link = std::make_shared<Link>();
  std::shared_ptr<Observer> observer = std::make_shared<Observer>();

  void sync() {
    std::set<ui::WindowId> open;
    for (const WindowRef& ref : ui::open_windows()) {
      auto s = ref.snapshot();
      if (!s) continue;
      open.insert(ref.id());
      if (s->kind == ui::WindowKind::Popup) {
        if (!menus.count(ref.id())) show_popup(ref, *s);
        continue;
      }
      QPointer<WindowView>& v = views[ref.id()];
      if (!v) {
        v = new WindowView(ref);
        area->addSubWindow(v);
        v->update_from(s);
        v->show();
      } else {
        v->update_from(s);
      }
    }
    for (auto it = views.begin(); it != views.end();) {
      if (open.count(it->first)) { ++it; continue; }
      if (it->second) {
        it->second->model_closed();
        it->second->deleteLater();
      }
      it = views.erase(it);
    }
    for (auto it = menus.begin(); it != menus.end();) {
      if (open.count(it->first)) { ++it; continue; }
      if (it->second) {
        it->second->hide();
        it->second->deleteLater();
      }
      it = menus.erase(it);
    }
  }

  // A popup menu of the model: its items are pressed with Accepted; leaving it without a
  // choice dismisses it.
  void show_popup(const WindowRef& ref, const WindowSnapshot& s) {
    auto* menu = new QMenu(main);
    auto chosen = std::make_shared<bool>(false);
    for (const Control& c : s.controls) {
      if (c.kind != ControlKind::MenuItem && c.kind != ControlKind::Button) continue;
      if (c.text == "-") {
        menu->addSeparator();
        continue;
      }
      QAction* a = menu->addAction(q(c.text));
      a->setEnabled(c.enabled);
      a->setObjectName(q(c.name));
      QObject::connect(a, &QAction::triggered, menu, [ref, id = c.id, chosen] {
        *chosen = true;
        ref.post(Event{.kind = EventKind::Accepted, .control = id});
      });
    }
    QObject::connect(menu, &QMenu::aboutToHide, menu, [ref, chosen, menu] {
      // The chosen action fires after the menu hides.
      QTimer::singleShot(0, menu, [ref, chosen] {
        if (!*chosen) ref.post(Event{.kind = EventKind::CloseRequest});
      });
    });
    menus[ref.id()] = menu;
    menu->popup(QCursor::pos());
  }
};

Desktop::Desktop() : impl_(std::make_unique<Impl>()) {
  impl_->main = new QMainWindow;
  impl_->main->setWindowTitle(QStringLiteral("Ovrim"));
  impl_->area = new QMdiArea;
  impl_->main->setCentralWidget(impl_->area);
  impl_->main->resize(1024, 700);
  {
    std::lock_guard lock(impl_->link->mutex);
    impl_->link->target = impl_->main;
    impl_->link->impl = impl_.get();
  }
  impl_->observer->link = impl_->link;
  ui::add_observer(impl_->observer);
  impl_->sync();
}

Desktop::~Desktop() {
  {
    std::lock_guard lock(impl_->link->mutex);
    impl_->link->target = nullptr;
  }
  ui::remove_observer(impl_->observer.get());
  for (auto& [id, v] : impl_->views)
    if (v) v->model_closed();
  delete impl_->main;  // drops any sync still queued for it
}

QMainWindow* Desktop::main_window() const { return impl_->main; }
QMdiArea* Desktop::area() const { return impl_->area; }

QWidget* Desktop::view(ui::WindowId id) const {
  if (auto v = impl_->views.find(id); v != impl_->views.end() && v->second) return v->second.data();
  if (auto m = impl_->menus.find(id); m != impl_->menus.end() && m->second) return m->second.data();
  return nullptr;
}

void Desktop::sync() { impl_->sync(); }

}  // namespace rt::qt
