#pragma once
// What the mirror's three parts share: building the widgets from the window model
// (mirror_build.cpp), the user's actions, keys and focus posted to the model
// (mirror_interaction.cpp), and snapshots applied to the widgets (mirror_update.cpp).

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QScrollBar>
#include <QTableWidget>
#include <QWheelEvent>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/qt/mirror.h"

namespace rt::qt::detail {

using ui::Control;
using ui::ControlId;
using ui::ControlKind;
using ui::Event;
using ui::EventKind;
using ui::WindowSnapshot;

inline QString q(const std::string& s) { return QString::fromStdString(s); }
// A button's or tab's text as it shows, with the letter the window chose for it marked when
// the text marks none of its own.
inline QString shown_text(const ui::Control& c) {
  return c.mnemonic == 0 ? q(c.text) : with_mnemonic(q(c.text), QChar(c.mnemonic).toUpper());
}

// Dialog units across: a quarter of the font's average character.
int pixels(const QWidget* w, int dialog_units);
Qt::Alignment alignment(ui::Align a);
// Buttons are at least as wide as the widest of a dialog's usual ones.
int button_width(const QWidget* b);
// The line edit of an editable widget: an entry, a combo's, a spin's.
QLineEdit* line_edit_of(QWidget* w);

// A tree list's nodes stand this many pixels a level to the right, their icons with them.
inline constexpr int tree_indent = 16;

// Paints a tree list's first column moved right by the node's level (kept in the item's
// data); the cell's background still fills the whole cell.
class TreeIndent final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int level = index.data(Qt::UserRole + 1).toInt();
    if (level <= 0) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem whole(option);
    initStyleOption(&whole, index);
    whole.text.clear();
    whole.icon = QIcon();
    const QWidget* w = option.widget;
    (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &whole, painter, w);
    QStyleOptionViewItem moved(option);
    moved.rect.adjust(level * tree_indent, 0, 0, 0);
    QStyledItemDelegate::paint(painter, moved, index);
  }
};

// A list shows one page: the procedure reads the next page when the user scrolls past the
// edge, so wheel, edge keys and the scroll bar become scroll events, and a new height tells
// how many rows fit.
class ListFilter final : public QObject {
public:
  ListFilter(QTableWidget* table, Mirror* mirror, ControlId id)
      : QObject(table), table_(table), mirror_(mirror), id_(id) {}
  int page_size = 0;
  // A tree holds every open node at once: the wheel scrolls it as any view, where a scroll
  // event would move through the nodes (and open them on the way).
  bool tree = false;

  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Wheel: {
        if (tree) return false;
        const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
        if (dy != 0) post(dy > 0 ? EventKind::ScrollUp : EventKind::ScrollDown);
        return true;
      }
      case QEvent::KeyPress:
        if (watched == table_) return key(static_cast<QKeyEvent*>(e));
        return false;
      case QEvent::MouseButtonPress: {
        if (watched != table_->viewport()) return false;
        auto* m = static_cast<QMouseEvent*>(e);
        // A tree's expander: the indentation and the triangle before a node's text.
        if (expander(m->position().toPoint())) return true;
        // A click on a tree's node accepts it (a tick written); Qt selects the row as well.
        if (tree && m->button() == Qt::LeftButton) {
          const int row = table_->rowAt(m->position().toPoint().y());
          if (row >= 0) mirror_->post(Event{.kind = EventKind::Accepted, .control = id_, .row = row});
        }
        return false;
      }
      case QEvent::ContextMenu: {
        auto* m = static_cast<QContextMenuEvent*>(e);
        std::vector<Event> events;
        if (m->reason() == QContextMenuEvent::Mouse) {
          set_popup_anchor(m->globalPos());
          const int row = table_->rowAt(table_->viewport()->mapFrom(static_cast<QWidget*>(watched), m->pos()).y());
          if (row >= 0 && row != table_->currentRow())
            events.push_back(Event{.kind = EventKind::NewSelection, .control = id_, .row = row});
        } else {
          // The Menu key of a window that takes it as its own key reaches the procedure as that
          // key already: the menu opens once.
          const auto& s = mirror_->snapshot();
          if (s && std::ranges::find(s->keys, ui::plain(ui::KeyCode::ContextMenu)) != s->keys.end()) return true;
          const int row = std::max(0, table_->currentRow());
          const QRect r = table_->visualRect(table_->model()->index(row, 0));
          set_popup_anchor(table_->viewport()->mapToGlobal(r.isValid() ? r.bottomLeft() : QPoint(0, 0)));
        }
        events.push_back(Event{.kind = EventKind::ContextMenu, .control = id_});
        mirror_->post_all(std::move(events));
        return true;
      }
      case QEvent::Resize:
        if (watched == table_->viewport()) {
          const int h = table_->verticalHeader()->defaultSectionSize();
          const int fit = h > 0 ? std::max(1, table_->viewport()->height() / h) : 0;
          if (fit > 0 && fit != page_size) {
            page_size = fit;
            mirror_->post(Event{.kind = EventKind::Resize, .control = id_, .row = fit});
          }
        }
        return false;
      default:
        return false;
    }
  }

private:
  bool expander(const QPoint& at) {
    QTableWidgetItem* item = table_->itemAt(at);
    if (!item || item->column() != 0) return false;
    const QVariant state = item->data(Qt::UserRole);
    if (!state.isValid() || state.toInt() == static_cast<int>(ui::Expander::None)) return false;
    const int level = item->data(Qt::UserRole + 1).toInt();
    const QRect cell = table_->visualItemRect(item);
    const int icon = item->icon().isNull() ? 0 : table_->iconSize().width() + 4;
    const int end = cell.left() + level * tree_indent + 4 + icon + table_->fontMetrics().horizontalAdvance(item->text().left(2));
    if (at.x() > end) return false;
    const bool open = state.toInt() == static_cast<int>(ui::Expander::Collapsed);
    mirror_->post(Event{.kind = open ? EventKind::Expand : EventKind::Collapse, .control = id_, .row = item->row()});
    return true;
  }
  bool key(QKeyEvent* k) {
    const int row = table_->currentRow(), last = table_->rowCount() - 1;
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    switch (k->key()) {
      case Qt::Key_Up: return row <= 0 ? post(EventKind::ScrollUp) : false;
      case Qt::Key_Down: return row >= last ? post(EventKind::ScrollDown) : false;
      case Qt::Key_PageUp: return post(EventKind::PageUp);
      case Qt::Key_PageDown: return post(EventKind::PageDown);
      case Qt::Key_Home: return ctrl ? post(EventKind::ScrollTop) : false;
      case Qt::Key_End: return ctrl ? post(EventKind::ScrollBottom) : false;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // Enter with a modifier is a key of the window (Ctrl+Enter changes the row ...).
        if (k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) return false;
        // A grid edited in place with no cell open: Enter is the window's, which presses its
        // default button, as in any other field; a grid of lines opened by their form opens
        // the line, as every list does. (Enter left over by an open cell's editor comes here
        // too, with the focus in the editor: the grid moves on to the next cell.)
        if (edited_in_place() && QApplication::focusWidget() == table_) {
          mirror_->enter();
          return true;
        }
        if (row >= 0) mirror_->post(Event{.kind = EventKind::Accepted, .control = id_, .row = row});
        return true;
      default:
        return type_ahead(k);
    }
  }
  // Characters typed on a browse's list find the row in the whole list, not only on the page
  // shown: the procedure locates what was typed within the keyboard's input interval.
  bool type_ahead(QKeyEvent* k) {
    if (tree || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return false;
    const QString text = k->text();
    if (text.isEmpty() || !text.at(0).isPrint() || (typed_.isEmpty() && text.at(0).isSpace())) return false;
    const auto& s = mirror_->snapshot();
    const Control* c = s ? s->control(id_) : nullptr;
    if (!c || !c->list.navigable) return false;
    if (!since_.isValid() || since_.elapsed() > QApplication::keyboardInputInterval()) typed_.clear();
    since_.start();
    typed_ += text;
    mirror_->post(Event{.kind = EventKind::Changed, .control = id_, .text = typed_.toStdString()});
    return true;
  }
  bool post(EventKind kind) {
    mirror_->post(Event{.kind = kind, .control = id_});
    return true;
  }
  bool edited_in_place() const {
    const auto& s = mirror_->snapshot();
    const Control* c = s ? s->control(id_) : nullptr;
    return c && c->list.enter_moves_on &&
           std::any_of(c->list.columns.begin(), c->list.columns.end(), [](const ui::ListColumn& col) { return col.editable; });
  }
  QTableWidget* table_;
  Mirror* mirror_;
  ControlId id_;
  QString typed_;
  QElapsedTimer since_;
};

// A list opens as wide as its columns and as high as the rows it is declared to show, as far
// as the frame has room; the user may make it smaller, down to its minimum.
class ListTable final : public QTableWidget {
public:
  int rows_shown = 10;
  int columns_width = 0;  // the shown columns together, as the model sets their widths
  QSize sizeHint() const override {
    const int frame = 2 * frameWidth();
    int height = horizontalHeader()->sizeHint().height() + verticalHeader()->defaultSectionSize() * rows_shown + frame;
    // Columns wider than the frame's area scroll sideways, their bar below the rows.
    for (const QWidget* p = parentWidget(); p != nullptr; p = p->parentWidget())
      if (const auto* area = qobject_cast<const QMdiArea*>(p)) {
        if (columns_width + frame > area->viewport()->width()) height += horizontalScrollBar()->sizeHint().height();
        break;
      }
    return QSize(columns_width + frame, height).expandedTo(minimumSize());
  }
};

struct Mirror::ListParts {
  QTableWidget* table = nullptr;
  QScrollBar* bar = nullptr;
  ListFilter* filter = nullptr;
  std::vector<int> widths;  // the model's column widths as last applied
  std::uint64_t edits_served = 0;  // the model's requests to edit a cell, served so far
};

}  // namespace rt::qt::detail
