#include "runtime/qt/chart_view.h"
#include "runtime/qt/mirror_internal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include <algorithm>

#include "runtime/qt/icons.h"

namespace rt::qt::detail {

namespace {

QColor colour(ui::Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Controls whose value is chosen rather than typed.
bool chosen_kind(ControlKind k) {
  switch (k) {
    case ControlKind::Check:
    case ControlKind::Option:
    case ControlKind::Radio:
    case ControlKind::DropList:
    case ControlKind::DropCombo:
      return true;
    default:
      return false;
  }
}

}  // namespace

void Mirror::update(const std::shared_ptr<const WindowSnapshot>& s) {
  if (!s) return;
  std::shared_ptr<const WindowSnapshot> before = built_ ? snapshot_ : nullptr;
  const ControlId had = before ? control_of(QApplication::focusWidget()) : 0;
  snapshot_ = s;
  if (!built_) build(*s);
  if (frame_) {
    if (menu_bar_) menu_bar_->setEnabled(!s->blocked);
    for (auto& bar : frame_bars_)
      if (bar) bar->setEnabled(!s->blocked);
  } else if (content_) {
    // A popup menu of the window's thread leaves the window looking as it was.
    content_->setEnabled(!s->blocked || under_popup_);
  }
  // While the procedure works the window cannot answer: say so with the cursor.
  if (QWidget* root = frame_ ? static_cast<QWidget*>(frame_) : content_.data()) {
    if (s->busy) root->setCursor(Qt::BusyCursor);
    else if (before && before->busy) root->unsetCursor();
  }
  updating_ = true;
  bool prompts = !before;
  bool opened = false;  // a control enabled or shown
  for (const Control& c : s->controls) {
    // Only what changed: a list rebuilt for nothing would lose the user's place in it. A
    // control the window did not touch is the very one the snapshot before held.
    const Control* was = before ? before->control(c.id) : nullptr;
    if (was && ((!was->enabled && c.enabled) || (was->hidden && !c.hidden))) opened = true;
    const bool left = refresh_.erase(c.id) > 0;
    if (!was || (was != &c && !(*was == c)) || left) {
      update_control(*s, c);
      if (c.kind == ControlKind::Prompt) prompts = true;
    }
  }
  // Measured by their texts, which the widgets hold only now.
  if (prompts) align_prompts();
  // A line whose every control is hidden takes no room either: no gap where it was.
  for (const auto& [row, kids] : children_) {
    const Control* r = s->control(row);
    if (!r || r->kind != ControlKind::Row || r->hidden || kids.empty()) continue;
    QWidget* line = outer_.count(row) ? outer_[row].data() : widget(row);
    if (!line || qobject_cast<QToolBar*>(line->parentWidget())) continue;
    const bool shown = std::any_of(kids.begin(), kids.end(), [&](ControlId k) {
      const Control* kid = s->control(k);
      return kid && !kid->hidden;
    });
    if (line->isVisibleTo(line->parentWidget()) != shown) line->setVisible(shown);
  }
  updating_ = false;
  add_shortcuts(*s);  // keys the procedure added since
  if (had) replace_lost_focus(had);
  // The first update after a move by Tab answers the value left.
  if (opened) follow_tab();
  tabbed_.reset();
}

void Mirror::update_action(const Control& c, QAction* a) {
  if (a->isSeparator()) {
    a->setVisible(!c.hidden);
    return;
  }
  const bool in_toolbar = qobject_cast<QToolBar*>(a->parent()) != nullptr;
  QString text = in_toolbar ? q(c.text) : menu_text(c);
  if (in_toolbar && text.isEmpty()) text = q(c.tooltip);
  // Menus show an item's key after its text; the key itself goes to the window (add_shortcuts).
  if (!in_toolbar && c.key) text += QStringLiteral("\t") + q(ui::key_name(c.key));
  a->setText(text);
  a->setIcon(load_icon(c.icon));
  a->setIconVisibleInMenu(!c.icon.empty());
  a->setEnabled(c.enabled);
  a->setVisible(!c.hidden);
  a->setCheckable(c.value == "1" || c.value == "0");
  a->setChecked(c.value == "1");
  // The help text of a menu item shows in the status bar while the mouse is on it.
  a->setStatusTip(in_toolbar ? QString() : q(c.tooltip));
  QString tip = q(c.tooltip.empty() ? c.text : c.tooltip);
  tip.remove(QLatin1Char('&'));
  if (c.key) tip += QStringLiteral(" (%1)").arg(q(ui::key_name(c.key)));
  a->setToolTip(tip);
}

void Mirror::update_status(const Control& c) {
  auto it = zones_.find(c.id);
  if (it == zones_.end()) return;
  auto& labels = it->second;
  for (std::size_t i = 0; i < labels.size() && i < c.zones.size(); ++i) {
    QLabel* l = labels[i];
    if (!l) continue;
    l->setText(q(c.zones[i].text));
    // A zone is at least as wide as the model says, and wider where its text needs it.
    const int w = c.zones[i].width;
    l->setMinimumWidth(w > 0 ? pixels(l, w) : 0);
  }
  if (QWidget* bar = widget(c.id)) bar->setVisible(!c.hidden);
}

void Mirror::update_list(ControlId id, const ui::ListData& d) {
  ListParts& p = *lists_[id];
  QTableWidget* t = p.table;
  const int columns = static_cast<int>(d.columns.size());
  if (t->columnCount() != columns) t->setColumnCount(columns);
  if (p.widths.size() != d.columns.size()) p.widths.assign(d.columns.size(), -1);
  const QFontMetrics header_font = t->horizontalHeader()->fontMetrics();
  const int header_margins = 2 * t->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, t->horizontalHeader()) + 6;
  int columns_width = 0;
  for (int c = 0; c < columns; ++c) {
    const ui::ListColumn& col = d.columns[c];
    QString header = q(col.header);
    if (col.sort != 0) header += col.sort > 0 ? QStringLiteral(" \u25B4") : QStringLiteral(" \u25BE");
    auto* h = new QTableWidgetItem(header);
    h->setTextAlignment(alignment(col.header_align));
    t->setHorizontalHeaderItem(c, h);
    t->setColumnHidden(c, col.width == 0);
    // A shown column is at least as wide as its header's text: no header is cut short.
    const int width = col.width == 0 ? 0
                                     : std::max({pixels(t, col.width), col.icon ? 22 : 16,
                                                 col.header.empty() ? 0 : header_font.horizontalAdvance(q(col.header)) + header_margins});
    columns_width += width;
    // The model's widths apply when they change; in between the user may drag them.
    if (p.widths[c] != col.width) {
      p.widths[c] = col.width;
      if (col.width > 0) t->setColumnWidth(c, width);
    }
    t->horizontalHeader()->setSectionResizeMode(c, col.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
  }
  // The last shown column takes the room left over, unless it holds figures (right-aligned):
  // stretched, they would stand far from the columns beside them, the room stays empty instead.
  int last_shown = columns - 1;
  while (last_shown >= 0 && d.columns[static_cast<std::size_t>(last_shown)].width == 0) --last_shown;
  const bool stretch = last_shown < 0 || d.columns[static_cast<std::size_t>(last_shown)].align != ui::Align::Right;
  if (t->horizontalHeader()->stretchLastSection() != stretch) t->horizontalHeader()->setStretchLastSection(stretch);
  if (auto* list = dynamic_cast<ListTable*>(t); list && list->columns_width != columns_width) {
    list->columns_width = columns_width;
    list->updateGeometry();
  }
  t->setRowCount(static_cast<int>(d.rows.size()));
  const int line = t->verticalHeader()->defaultSectionSize();
  for (int r = 0; r < static_cast<int>(d.rows.size()); ++r) {
    const ui::ListRow& row = d.rows[r];
    const auto& cells = row.cells;
    bool two_lines = false;
    for (int c = 0; c < columns; ++c) {
      auto* item = new QTableWidgetItem;
      if (c < static_cast<int>(cells.size())) {
        const ui::ListCell& cell = cells[c];
        QString text = q(cell.text);
        // A tree's node stands behind its expander, indented by its level (the column's
        // delegate moves it), which the interaction side finds again by the row's data.
        if (d.tree && c == 0) {
          const QString mark = row.expander == ui::Expander::Collapsed  ? QStringLiteral("\u25B8 ")
                               : row.expander == ui::Expander::Expanded ? QStringLiteral("\u25BE ")
                                                                        : QStringLiteral("   ");
          text = mark + text;
          item->setData(Qt::UserRole, static_cast<int>(row.expander));
          item->setData(Qt::UserRole + 1, row.level);
        }
        if (!cell.second_line.empty()) {
          text += QLatin1Char('\n') + q(cell.second_line);
          two_lines = true;
        }
        item->setText(text);
        if (cell.icon > 0 && cell.icon <= static_cast<int>(d.icons.size())) item->setIcon(load_icon(d.icons[cell.icon - 1]));
        if (!cell.tooltip.empty()) item->setToolTip(q(cell.tooltip));
        if (cell.colours.text != ui::no_colour) item->setForeground(colour(cell.colours.text));
        if (cell.colours.background != ui::no_colour) item->setBackground(colour(cell.colours.background));
      }
      item->setTextAlignment(alignment(d.columns[c].align));
      const ui::ListColumn& col = d.columns[c];
      Qt::ItemFlags flags = item->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
      if (col.check) {
        flags |= Qt::ItemIsUserCheckable;
        item->setData(check_role, true);
        item->setCheckState(item->text() == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
        item->setText({});
      } else if (col.editable) {
        flags |= Qt::ItemIsEditable;
      }
      item->setFlags(flags);
      t->setItem(r, c, item);
    }
    t->setRowHeight(r, two_lines ? 2 * line : line);
  }
  if (d.selected >= 0 && d.selected < t->rowCount()) t->selectRow(d.selected);
  else t->clearSelection();
  if (p.filter->page_size == 0) p.filter->page_size = d.page_size;
  // The handle as large as the page is of the list and where the page stands in it, as the
  // procedure estimates; where it cannot tell, one of three places: top, between, bottom.
  const int shown = static_cast<int>(d.rows.size());
  if (d.rows_total > shown && d.rows_before >= 0) {
    const int range = d.rows_total - shown;
    p.bar->setRange(0, range);
    p.bar->setPageStep(std::max(1, shown));
    p.bar->setValue(d.at_top ? 0 : d.at_bottom ? range : std::clamp(d.rows_before, 1, std::max(1, range - 1)));
  } else if (d.at_top && d.at_bottom) {
    // Every row shows: the handle fills the bar.
    p.bar->setRange(0, 0);
    p.bar->setPageStep(1);
  } else {
    p.bar->setRange(0, 2);
    p.bar->setPageStep(1);
    p.bar->setValue(d.at_top ? 0 : d.at_bottom ? 2 : 1);
  }
  p.bar->setEnabled(!(d.at_top && d.at_bottom));
  // A cell the procedure opened for editing (its "Wijzigen"), once per request.
  if (d.edit_requests != p.edits_served) {
    p.edits_served = d.edit_requests;
    if (d.selected >= 0 && d.selected < t->rowCount() && d.edit_column >= 0 && d.edit_column < columns)
      if (QTableWidgetItem* item = t->item(d.selected, d.edit_column)) {
        t->setCurrentItem(item);
        t->editItem(item);
      }
  }
}

void Mirror::update_control(const WindowSnapshot& s, const Control& c) {
  if (QAction* a = action(c.id)) {
    update_action(c, a);
    return;
  }
  if (auto m = menus_.find(c.id); m != menus_.end() && m->second) {
    QAction* a = m->second->menuAction();
    a->setText(menu_text(c));
    a->setEnabled(c.enabled);
    a->setVisible(!c.hidden);
    return;
  }
  if (c.kind == ControlKind::StatusBar) {
    update_status(c);
    return;
  }
  QWidget* w = widget(c.id);
  if (!w) return;
  const QSignalBlocker block(w);
  if (c.kind == ControlKind::Tab) {
    if (auto* tabs = qobject_cast<QTabWidget*>(widget(c.parent))) {
      const int i = tabs->indexOf(w);
      tabs->setTabText(i, shown_text(c));
      tabs->setTabVisible(i, !c.hidden);
      tabs->setTabEnabled(i, c.enabled);
      tabs->setTabToolTip(i, q(c.tooltip));
      if (!c.icon.empty()) tabs->setTabIcon(i, load_icon(c.icon));
      // Pages without a text to show (a wizard's) leave out the bar of empty tabs.
      bool texts = false;
      for (int k = 0; k < tabs->count(); ++k)
        texts = texts || (tabs->isTabVisible(k) && (!tabs->tabText(k).isEmpty() || !tabs->tabIcon(k).isNull()));
      tabs->tabBar()->setVisible(texts);
    }
    return;
  }
  if (c.kind == ControlKind::Radio) {
    // Set with its option, below; only its own states here.
    w->setEnabled(c.enabled);
    w->setVisible(!c.hidden);
    return;
  }
  QWidget* outer = outer_.count(c.id) ? outer_[c.id].data() : w;
  // Choices cannot be read-only in Qt: a read-only one takes no input by being disabled.
  const bool enabled = c.enabled && !(c.read_only && chosen_kind(c.kind));
  w->setEnabled(enabled);
  outer->setEnabled(enabled);
  // A widget in a toolbar is shown through its action.
  if (auto* bar = qobject_cast<QToolBar*>(outer->parentWidget())) {
    for (QAction* a : bar->actions())
      if (bar->widgetForAction(a) == outer) a->setVisible(!c.hidden);
  } else {
    outer->setVisible(!c.hidden);
  }
  QString tip = q(c.tooltip);
  if (c.key && c.kind == ControlKind::Button) tip += (tip.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("(%1)").arg(q(ui::key_name(c.key)));
  w->setToolTip(tip);
  switch (c.kind) {
    case ControlKind::Prompt:
    case ControlKind::String: static_cast<QLabel*>(w)->setText(q(c.value.empty() ? c.text : c.value)); break;
    case ControlKind::Image: {
      // A file the model names is shown as a preview that fits the box; without one, its icon.
      auto* label = static_cast<QLabel*>(w);
      if (!c.value.empty()) {
        const QPixmap picture(q(c.value));
        label->setPixmap(picture.isNull() ? QPixmap()
                                          : picture.scaled(image_preview, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        label->setFixedSize(image_preview);
        label->setFrameShape(QFrame::StyledPanel);
        label->setAlignment(Qt::AlignCenter);
        break;
      }
      QIcon icon = load_icon(c.icon);
      label->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
      break;
    }
    case ControlKind::Entry: {
      auto* edit = static_cast<QLineEdit*>(w);
      edit->setReadOnly(c.read_only);
      edit->setEchoMode(c.password ? QLineEdit::Password : QLineEdit::Normal);
      show_text(c.id, q(c.value));
      // Read-only fields look it; text the picture refused stands out until it is corrected.
      QPalette pal = QApplication::palette(edit);
      const bool flat = edit->property("rt.flat").toBool();
      pal.setBrush(QPalette::Base, c.invalid ? QBrush(QColor(255, 224, 224))
                                   : c.read_only ? (flat ? QBrush(Qt::transparent) : pal.window())
                                                 : pal.base());
      edit->setPalette(pal);
      break;
    }
    case ControlKind::DropCombo:
    case ControlKind::DropList: {
      auto* combo = static_cast<QComboBox*>(w);
      bool same = combo->count() == static_cast<int>(c.choices.size());
      for (int i = 0; same && i < combo->count(); ++i) same = combo->itemText(i) == q(c.choices[i].text);
      const bool striped = combo->property("rt.striped").toBool();
      if (!same) {
        combo->clear();
        for (const ui::Choice& ch : c.choices) combo->addItem(q(ch.text), q(ch.value));
      }
      if (!same || striped != c.striped) {
        // A table's rows stripe by position as a list's rows do; the others keep the style's.
        for (int k = 0; k < combo->count(); ++k)
          combo->setItemData(k, c.striped && k % 2 == 1 ? QVariant(QBrush(colour(ui::stripe_colour))) : QVariant(),
                             Qt::BackgroundRole);
        combo->setProperty("rt.striped", c.striped);
      }
      const int i = combo->findData(q(c.value));
      if (c.kind == ControlKind::DropList) {
        combo->setCurrentIndex(i);
      } else {
        show_text(c.id, i >= 0 ? combo->itemText(i) : q(c.value));
        if (combo->lineEdit()) combo->lineEdit()->setReadOnly(c.read_only);
      }
      break;
    }
    case ControlKind::Text: {
      auto* edit = static_cast<QPlainTextEdit*>(w);
      edit->setReadOnly(c.read_only);
      show_text(c.id, q(c.value));
      break;
    }
    case ControlKind::Spin: {
      auto* spin = static_cast<QSpinBox*>(w);
      spin->setReadOnly(c.read_only);
      spin->setRange(c.low, c.high);
      show_text(c.id, q(c.value));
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
        if (auto* b = qobject_cast<QRadioButton*>(widget(r)); b && radio) {
          const QSignalBlocker rb(b);
          b->setText(q(radio->text));
          b->setChecked(radio->true_value == c.value);
        }
      }
      break;
    }
    case ControlKind::List: update_list(c.id, c.list); break;
    case ControlKind::Button: {
      auto* b = static_cast<QPushButton*>(w);
      b->setText(shown_text(c));
      b->setIcon(load_icon(c.icon));
      b->setDefault(c.default_button);
      // Never narrower than its text and icon: a row of buttons widens its window instead. A
      // button given a width (the small one beside a lookup field) takes that, and one with
      // only an icon keeps to its icon rather than a command button's width.
      if (c.width > 0) b->setFixedWidth(std::max(pixels(b, c.width), b->fontMetrics().horizontalAdvance(b->text()) + 12));
      else if (c.text.empty() && !c.icon.empty()) b->setFixedWidth(b->sizeHint().width());
      else b->setMinimumWidth(std::max(button_width(b), b->sizeHint().width()));
      break;
    }
    case ControlKind::MonthGrid:
      show_month_grid(w, c);
      break;
    case ControlKind::ColourButton: {
      // The colour as a swatch beside the text; the model's colours are 0x00BBGGRR.
      auto* b = static_cast<QPushButton*>(w);
      b->setText(shown_text(c));
      bool ok = false;
      const int value = QString::fromStdString(c.value).trimmed().toInt(&ok);
      QPixmap swatch(24, 14);
      swatch.fill(ok ? QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF) : QColor(Qt::transparent));
      b->setIconSize(swatch.size());
      b->setIcon(QIcon(swatch));
      b->setMinimumWidth(std::max(button_width(b), b->sizeHint().width()));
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
    case ControlKind::Chart: static_cast<ChartView*>(w)->set_chart(c.chart); break;
    case ControlKind::Progress: {
      auto* bar = static_cast<QProgressBar*>(w);
      bar->setRange(c.low, c.high);
      bar->setValue(QString::fromStdString(c.value).trimmed().toInt());
      break;
    }
    default: break;
  }
}

}  // namespace rt::qt::detail
