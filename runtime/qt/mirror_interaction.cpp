#include "runtime/qt/mirror_internal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>

#include <algorithm>
#include <optional>

#include "runtime/core/picture.h"

namespace rt::qt::detail {

namespace {

bool g_applying_focus = false;

// The focus the program moves into a text entry selects its text, as Tab does, so that what
// is typed there replaces it.
void take_focus(QWidget* w, Qt::FocusReason why) {
  w->setFocus(why);
  if (QLineEdit* edit = line_edit_of(w); edit) edit->selectAll();
}

}  // namespace

bool applying_focus() { return g_applying_focus; }

OwnFocusMoves::OwnFocusMoves() : was_(g_applying_focus) { g_applying_focus = true; }
OwnFocusMoves::~OwnFocusMoves() { g_applying_focus = was_; }

// ------------------------------------------------------------------------------------------
// Interaction

QWidget* Mirror::widget(ControlId id) const {
  auto it = widgets_.find(id);
  return it == widgets_.end() ? nullptr : it->second.data();
}

QAction* Mirror::action(ControlId id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second.data();
}

ControlId Mirror::control_of(const QWidget* w) const {
  ControlId found = 0;
  for (; w; w = w->parentWidget()) {
    if (const QVariant v = w->property(control_property); v.isValid() && found == 0) found = v.toInt();
    // Only widgets inside this window's own roots are its controls.
    if (const QVariant v = w->property(window_property); v.isValid())
      return v.toULongLong() == ref_.id() ? found : 0;
  }
  return 0;
}

bool Mirror::takes_focus(ControlId id) const {
  const Control* c = snapshot_ ? snapshot_->control(id) : nullptr;
  return c && (ui::takes_value(c->kind) || c->kind == ControlKind::List || c->kind == ControlKind::Button);
}

std::optional<QString> Mirror::widget_text(ControlId id) const {
  QWidget* w = widget(id);
  const Control* c = snapshot_ ? snapshot_->control(id) : nullptr;
  if (!w || !c) return std::nullopt;
  switch (c->kind) {
    case ControlKind::Entry:
      return static_cast<QLineEdit*>(w)->text();
    case ControlKind::DropCombo:
      return static_cast<QComboBox*>(w)->currentText();
    case ControlKind::Spin:
      return static_cast<QSpinBox*>(w)->text();
    case ControlKind::Text:
      return static_cast<QPlainTextEdit*>(w)->toPlainText();
    default:
      return std::nullopt;
  }
}

std::optional<Event> Mirror::leave(ControlId id) {
  const Control* c = snapshot_ ? snapshot_->control(id) : nullptr;
  if (!c || c->read_only || !c->enabled) return std::nullopt;
  std::optional<QString> text = widget_text(id);
  if (!text) return std::nullopt;
  auto shown = shown_.find(id);
  if (shown != shown_.end() && shown->second == *text) return std::nullopt;
  shown_[id] = *text;
  // The model shows what it made of the text next time, even where its value stays the same.
  refresh_.insert(id);
  if (c->kind == ControlKind::DropCombo) {
    // A choice's text stands for its value.
    for (const ui::Choice& ch : c->choices)
      if (q(ch.text) == *text) return Event{.kind = EventKind::Accepted, .control = id, .text = ch.value};
  }
  return Event{.kind = c->immediate ? EventKind::Changed : EventKind::Accepted, .control = id,
               .text = text->toStdString()};
}

void Mirror::show_text(ControlId id, const QString& text) {
  std::optional<QString> now = widget_text(id);
  auto shown = shown_.find(id);
  // Text the user changed and has not left yet stays as it is.
  if (now && shown != shown_.end() && *now != shown->second) return;
  shown_[id] = text;
  if (now && *now == text) return;
  QWidget* w = widget(id);
  const Control& c = *snapshot_->control(id);
  switch (c.kind) {
    case ControlKind::Entry:
    case ControlKind::DropCombo: {
      // An entry the focus went into keeps its text selected when the program fills it in.
      QLineEdit* edit = line_edit_of(w);
      const bool whole = edit && edit->hasFocus() && edit->selectedText() == edit->text();
      if (c.kind == ControlKind::Entry) static_cast<QLineEdit*>(w)->setText(text);
      else static_cast<QComboBox*>(w)->setEditText(text);
      if (whole) edit->selectAll();
      break;
    }
    case ControlKind::Text: static_cast<QPlainTextEdit*>(w)->setPlainText(text); break;
    case ControlKind::Spin: {
      auto* spin = static_cast<QSpinBox*>(w);
      // The model's text is in the control's picture ("30%"): its number is the value.
      std::optional<rt::Decimal> n;
      if (!c.picture.empty()) n = rt::deformat_number(c.picture, text.trimmed().toStdString());
      spin->setValue(n ? static_cast<int>(n->round(0).to_int()) : text.trimmed().toInt());
      shown_[id] = spin->text();
      break;
    }
    default: break;
  }
}

void Mirror::press(ControlId id) {
  // A button pressed without taking the focus (a key, a toolbar): the field the user is in
  // counts first, as if it had been left.
  std::vector<Event> events;
  if (QWidget* w = QApplication::focusWidget()) {
    if (ControlId focused = control_of(w); focused && focused != id) {
      if (std::optional<Event> e = leave(focused)) events.push_back(std::move(*e));
    }
  }
  events.push_back(Event{.kind = EventKind::Accepted, .control = id});
  post_all(std::move(events));
}

bool Mirror::focus_pending() const {
  return snapshot_ && snapshot_->focus_serial != focus_followed_;
}

void Mirror::apply_focus() {
  // A window that waits for another takes the focus once it takes input again.
  if (!snapshot_ || snapshot_->blocked) return;
  focus_followed_ = snapshot_->focus_serial;
  QWidget* w = widget(snapshot_->focus);
  if (!w) return;
  if (!w->isEnabled() || !w->isVisibleTo(w->window())) {
    // The procedure's control went while the keys were elsewhere (the button that opened a
    // file dialog, disabled by the file it read): the window takes them where the control would
    // have passed them, or it would hold no focus at all and take no key.
    const QWidget* focus = QApplication::focusWidget();
    if (!content_ || (focus && content_->isAncestorOf(focus))) return;
    w = stand_in_focus();
    if (!w) return;
  }
  if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable()) w = combo->lineEdit();
  if (w->hasFocus()) return;
  const OwnFocusMoves own;
  take_focus(w, Qt::OtherFocusReason);
}

void Mirror::drop_focus_move() {
  if (snapshot_) focus_followed_ = snapshot_->focus_serial;
}

bool Mirror::enter() {
  if (!snapshot_ || !content_) return false;
  // An entry that reports every change (a locator) has nothing left to accept: Enter there is
  // the procedure's key (a lookup chooses the row found).
  if (QWidget* w = QApplication::focusWidget())
    if (const ControlId id = control_of(w); id != 0)
      if (const Control* c = snapshot_->control(id); c && c->kind == ControlKind::Entry && c->immediate) {
        post(Event{.kind = EventKind::Key, .control = id, .key = ui::plain(ui::KeyCode::Enter)});
        return true;
      }
  if (auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget()); b && control_of(b) && b->isEnabled()) {
    b->click();
    return true;
  }
  for (const Control& c : snapshot_->controls) {
    if (c.kind != ControlKind::Button || !c.default_button || !c.enabled || c.hidden) continue;
    if (auto* b = qobject_cast<QPushButton*>(widget(c.id)); b && b->isEnabled()) {
      b->click();
      return true;
    }
  }
  return false;
}

QList<QKeySequence> Mirror::own_keys() const {
  QList<QKeySequence> keys;
  for (const QPointer<QObject>& o : shortcuts_)
    if (auto* shortcut = qobject_cast<QShortcut*>(o.data())) keys << shortcut->key();
  return keys;
}

bool Mirror::replace_lost_focus(ControlId had) {
  if (!snapshot_ || !content_ || snapshot_->blocked || focus_pending()) return false;
  const Control* c = snapshot_->control(had);
  if (!c) return false;
  // Gone itself, or with the tab or group it sits in.
  bool gone = false;
  for (const Control* p = c; p && !gone; p = p->parent ? snapshot_->control(p->parent) : nullptr)
    gone = p->hidden || !p->enabled;
  if (!gone) return false;
  QWidget* focus = QApplication::focusWidget();
  const bool on_control = focus && content_->isAncestorOf(focus) && focus->isVisible() && focus->isEnabled() &&
                          (focus->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
  if (on_control) {
    if (c->kind != ControlKind::Button) return false;
    if (auto* b = qobject_cast<QPushButton*>(focus); b && b->isDefault()) return false;
  }
  QWidget* to = stand_in_focus();
  if (!to || to == focus) return false;
  take_focus(to, Qt::OtherFocusReason);
  return true;
}

QWidget* Mirror::stand_in_focus() const {
  for (const Control& d : snapshot_->controls) {
    if (d.kind != ControlKind::Button || !d.default_button || !d.enabled || d.hidden) continue;
    if (QWidget* b = widget(d.id); b && b->isVisibleTo(content_) && b->isEnabled()) return b;
    break;
  }
  for (QWidget* w = content_->nextInFocusChain(); w && w != content_; w = w->nextInFocusChain()) {
    if (!content_->isAncestorOf(w)) break;
    if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isVisibleTo(content_) &&
        w->isEnabled())
      return w;
  }
  return nullptr;
}

namespace {

// Whether Tab stops at the widget, as Qt's own move to the next child decides it.
bool tab_stop(const QWidget* w) {
  return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isVisible() && w->isEnabled();
}

// The first widget after `from` (before it, backwards) in its window's focus chain where Tab
// stops; null when the chain leaves `within` first.
QWidget* next_tab_stop(QWidget* from, bool forward, const QWidget* within) {
  for (QWidget* w = forward ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
       w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
    if (!within->isAncestorOf(w)) return nullptr;
    if (tab_stop(w)) return w;
  }
  return nullptr;
}

}  // namespace

void Mirror::focus_moved(QWidget* old, QWidget* now, bool posted) {
  tabbed_.reset();
  if (!posted || !old || !now || !content_ || applying_focus() || QApplication::mouseButtons() != Qt::NoButton) return;
  if (!content_->isAncestorOf(old) || !content_->isAncestorOf(now)) return;
  if (next_tab_stop(old, true, content_) == now) tabbed_ = Tabbed{old, now, true};
  else if (next_tab_stop(old, false, content_) == now) tabbed_ = Tabbed{old, now, false};
}

void Mirror::follow_tab() {
  if (!tabbed_) return;
  const Tabbed t = *tabbed_;
  tabbed_.reset();
  if (!t.left || !t.to || QApplication::focusWidget() != t.to || !content_ || focus_pending()) return;
  QWidget* stop = next_tab_stop(t.left, t.forward, content_);
  if (stop && stop != t.to && control_of(stop) != 0) take_focus(stop, t.forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void Mirror::standard_action(ui::StdAction a) {
  QWidget* focus = QApplication::focusWidget();
  QLineEdit* edit = focus ? line_edit_of(focus) : nullptr;
  auto* text = qobject_cast<QPlainTextEdit*>(focus);
  switch (a) {
    case ui::StdAction::None: break;
    case ui::StdAction::Cut:
      if (edit) edit->cut();
      else if (text) text->cut();
      break;
    case ui::StdAction::Copy:
      if (edit) edit->copy();
      else if (text) text->copy();
      break;
    case ui::StdAction::Paste:
      if (edit) edit->paste();
      else if (text) text->paste();
      break;
    case ui::StdAction::Tile:
      if (area_) area_->tileSubWindows();
      break;
    case ui::StdAction::Cascade:
      if (area_) area_->cascadeSubWindows();
      break;
    case ui::StdAction::Arrange:
      if (area_) {
        // The minimised windows in a row along the bottom of the area.
        int x = 0;
        for (QMdiSubWindow* w : area_->subWindowList())
          if (w->isMinimized()) {
            w->move(x, area_->viewport()->height() - w->height());
            x += w->width();
          }
      }
      break;
  }
}

}  // namespace rt::qt::detail
