#include "runtime/qt/desktop.h"

#include <QAction>
#include <QBoxLayout>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidgetAction>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "runtime/qt/dialogs.h"
#include "runtime/qt/icons.h"
#include "runtime/qt/mirror.h"
#include "runtime/ui/message_box.h"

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

bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Windows that name no icon of their own show a plain window.
QIcon window_icon(const std::string& file, const char* fallback) {
  QIcon icon = load_icon(file);
  return icon.isNull() ? load_icon(fallback) : icon;
}

// The main window: its close box, placement and activation belong to the frame model when
// one is shown.
class MainWindow final : public QMainWindow {
public:
  std::function<bool()> on_close;  // true: the frame takes the request
  std::function<void()> on_placement;
  std::function<void(bool)> on_activation;

protected:
  void closeEvent(QCloseEvent* e) override {
    if (on_close && on_close()) e->ignore();
    else e->accept();
  }
  void moveEvent(QMoveEvent* e) override {
    QMainWindow::moveEvent(e);
    if (on_placement) on_placement();
  }
  void resizeEvent(QResizeEvent* e) override {
    QMainWindow::resizeEvent(e);
    if (on_placement) on_placement();
  }
  void changeEvent(QEvent* e) override {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && on_activation) on_activation(isActiveWindow());
    if (e->type() == QEvent::WindowStateChange && on_placement) on_placement();
  }
};

// The window's controls inside a scroll area: a window designed taller or wider than the
// frame's area gets only the area's room, and its controls scroll there, so that OK and
// Annuleren can always be reached. The area asks the controls' full size, not the small size
// a scroll area asks by default.
class ScrollHost final : public QScrollArea {
public:
  // Told, once per turn of the event loop, that the controls were laid out anew.
  std::function<void()> content_changed;

  explicit ScrollHost(QWidget* content) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);  // no stop of its own between the window's controls
    setWidgetResizable(true);
    setWidget(content);
    // Wherever the focus goes, by Tab or by the procedure, the control comes into view.
    // (After the turn of the event loop: the focus change may come with a new layout.)
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (!now || !widget() || !widget()->isAncestorOf(now)) return;
      QTimer::singleShot(0, this, [this, shown = QPointer<QWidget>(now)] {
        if (shown && shown->hasFocus()) ensureWidgetVisible(shown);
      });
    });
  }
  QSize sizeHint() const override {
    const QWidget* w = widget();
    return w ? w->sizeHint().expandedTo(w->minimumSizeHint()) : QScrollArea::sizeHint();
  }

protected:
  // Qt shows or hides the bars by their ranges before it sets the ranges to the new size, and
  // puts them right only a turn of the event loop later: a window grown to its controls would
  // show both bars over its bottom row until then. The ranges come first here.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::Resize) QScrollArea::resizeEvent(static_cast<QResizeEvent*>(e));
    return QScrollArea::event(e);
  }
  // A layout change of the controls stays inside the scroll area, which only moves its bars:
  // the window hears of it here (the area watches its controls' widget from setWidget on).
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == widget() && e->type() == QEvent::LayoutRequest && !pending_) {
      pending_ = true;
      QTimer::singleShot(0, this, [this] {
        pending_ = false;
        if (content_changed) content_changed();
      });
    }
    return QScrollArea::eventFilter(watched, e);
  }

private:
  bool pending_ = false;
};

// One window model as an MDI sub window.
class WindowView final : public QMdiSubWindow {
public:
  WindowView(WindowRef ref, QMdiArea* area)
      : content_(new QWidget), mirror_(std::move(ref), content_, nullptr, area), scroll_(new ScrollHost(content_)) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWidget(scroll_);
    scroll_->content_changed = [this] { controls_changed(); };
  }

  detail::Mirror& mirror() { return mirror_; }

  // The title bar shows the whole caption: the window is at least as wide as the caption with
  // the bar's icon and buttons beside it, however narrow its controls are.
  QSize sizeHint() const override { return QMdiSubWindow::sizeHint().expandedTo(QSize(caption_width(), 0)); }

  // Custom content shown in it, by the control it sits in.
  std::map<ControlId, QPointer<QWidget>> contents;
  // A message box of its thread was answered: the window takes the focus back once its model
  // lets it.
  bool focus_back = false;

  void update_from(const std::shared_ptr<const WindowSnapshot>& s) {
    if (!s || (mirror_.snapshot() && mirror_.snapshot()->version == s->version)) return;
    const bool first = !mirror_.built();
    mirror_.update(s);
    keep_own_keys();
    setWindowTitle(q(s->caption));
    setWindowIcon(window_icon(s->icon, "application_form"));
    // A blocked window takes no scrolling either; a busy one shows it over all of it.
    scroll_->setEnabled(content_->isEnabledTo(scroll_));
    if (content_->testAttribute(Qt::WA_SetCursor)) scroll_->setCursor(content_->cursor());
    else scroll_->unsetCursor();
    if (first) {
      initial_ = s->placement;
      reported_ = s->placement;
      resize(fit(sizeHint()));
    }
    if (!resizable_ || *resizable_ != s->resizable) {
      resizable_ = s->resizable;
      if (s->resizable) {
        keep_minimum();
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // The size the user left it at, once the window is known to be resizable.
        if (initial_.width > 0) resize(fit(QSize(initial_.width, initial_.height)));
      }
    }
    keep_fixed_size();
    if (first && initial_.width > 0) move(initial_.x, initial_.y);
    else if (first) cascade();
  }

  // The frame's area changed its size: no window stays larger than it, and one that had to
  // give up room gets it back as far as the area allows.
  void area_resized() {
    if (isMaximized() || isMinimized()) return;
    keep_minimum();
    keep_fixed_size();
    if (resizable_.value_or(false)) {
      const QSize room = this->room();
      if (!room.isEmpty() && (width() > room.width() || height() > room.height())) resize(size().boundedTo(room));
    }
    keep_inside_area();
  }

  // The area places a new window beside those open, also where it no longer fits; and a kept
  // position may come from a larger screen. Either way its title and buttons must be reachable.
  void keep_inside_area() {
    QMdiArea* a = mdiArea();
    if (a == nullptr || isMaximized()) return;
    const QRect room = a->viewport()->rect();
    const QRect g = geometry();
    if (room.isEmpty() || room.contains(g)) return;
    move(std::clamp(g.x(), 0, std::max(0, room.width() - g.width())),
         std::clamp(g.y(), 0, std::max(0, room.height() - g.height())));
  }

  // A window without a place of its own opens at the area's top left, or a title bar's
  // height down and to the right of the windows there before it, as a cascade; where the next
  // step would leave the area, it gives up that room if it may be resized, else it opens at
  // the top left again. (The area places a window as it is
  // added, at the small size it has before it knows its controls: a place that no longer
  // holds it once it has its size.)
  void cascade() {
    QMdiArea* a = mdiArea();
    if (a == nullptr) return;
    std::set<std::pair<int, int>> taken;
    for (QMdiSubWindow* other : a->subWindowList())
      if (other != this && other->isVisible() && !other->isMinimized() && !other->isMaximized())
        taken.insert({other->x(), other->y()});
    const int step = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), 16);
    const QSize room = this->room();
    QPoint at(0, 0);
    while (taken.count({at.x(), at.y()})) {
      const QPoint next = at + QPoint(step, step);
      const QSize fits = room - QSize(next.x(), next.y());
      if (!room.isEmpty() && (width() > fits.width() || height() > fits.height())) {
        // A window that may be resized gives up the step's room, as far as its controls let it.
        const QSize least = content_->minimumSizeHint() + decorations();
        if (!resizable_.value_or(false) || fits.width() < least.width() || fits.height() < least.height()) {
          at = QPoint(0, 0);
          break;
        }
        resize(size().boundedTo(fits));
      }
      at = next;
    }
    move(at);
  }

  // Controls shown or hidden at run time (the rows of a mode switched on): the window grows
  // by what they need, or gives it back when they go, and keeps what the user added to or
  // took from its size; only beyond the frame's area do they scroll.
  void controls_changed() {
    const QSize need = scroll_->sizeHint();
    const QSize before = need_;
    need_ = need;
    if (!shown_ || closing_ || isMaximized() || isMinimized()) return;
    // As the window stands now: a larger minimum grows it by itself, and the title bar and
    // border are what it has around its controls, not what a size hint guesses.
    const QSize was = size(), frame = was - scroll_->size();
    keep_minimum();
    keep_fixed_size();
    if (!resizable_.value_or(false) || !before.isValid() || before == need) return;
    QSize want = was + fit(need + frame) - fit(before + frame);
    want = want.expandedTo(minimumSize());
    if (const QSize room = this->room(); !room.isEmpty()) want = want.boundedTo(room);
    if (want != size()) resize(want);
    keep_inside_area();
  }

  // After the first show: a window the user left maximised comes back so.
  void shown() {
    need_ = scroll_->sizeHint();
    shown_ = true;
    keep_minimum();
    keep_inside_area();
    if (initial_.maximized && resizable_.value_or(false)) showMaximized();
    report();
  }

  // The model closed: the sub window goes without asking it again.
  void model_closed() {
    closing_ = true;
    close();
  }

protected:
  // The controls laid out anew (shown, hidden, other texts): the window grows to what they
  // need at least.
  bool event(QEvent* e) override {
    const bool done = QMdiSubWindow::event(e);
    if (e->type() == QEvent::LayoutRequest) keep_minimum();
    return done;
  }
  void closeEvent(QCloseEvent* e) override {
    if (closing_) {
      e->accept();
      return;
    }
    e->ignore();
    mirror_.post(Event{.kind = EventKind::CloseRequest});
  }
  void moveEvent(QMoveEvent* e) override {
    QMdiSubWindow::moveEvent(e);
    placement_changed();
  }
  void resizeEvent(QResizeEvent* e) override {
    QMdiSubWindow::resizeEvent(e);
    placement_changed();
  }
  void changeEvent(QEvent* e) override {
    QMdiSubWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) {
      keep_minimum();
      placement_changed();
    }
  }

private:
  // A resizable window never gets smaller than its controls need: buttons keep their texts,
  // a list a few rows. The size its layout needs is known once it is shown, and changes with
  // its controls and its state (a minimised window is as small as its title).
  // Never more than the frame's area, where the window then scrolls its controls.
  void keep_minimum() {
    if (!shown_ || !resizable_.value_or(false)) return;
    QSize least = minimumSizeHint();
    if (!isMinimized() && !isMaximized()) {
      least = least.expandedTo(content_->minimumSizeHint() + decorations());
      if (const QSize room = this->room(); !room.isEmpty()) least = least.boundedTo(room);
    }
    if (minimumSize() != least) setMinimumSize(least);
  }

  // A window that cannot be resized keeps the size its controls need, as far as the area
  // has room for it.
  void keep_fixed_size() {
    if (resizable_.value_or(true) || isMaximized() || isMinimized()) return;
    const QSize want = fit(sizeHint());
    if (size() != want || minimumSize() != want || maximumSize() != want) setFixedSize(want);
  }

  // The frame's area, which the window must not outgrow; empty when it has none yet.
  QSize room() const {
    const QMdiArea* a = mdiArea();
    return a ? a->viewport()->size() : QSize();
  }
  // What the title bar needs for the whole caption: the style's room for the icon and the
  // buttons, and the caption in the plain or the bold font, whichever the style draws it in.
  int caption_width() const {
    const QString caption = windowTitle();
    if (caption.isEmpty()) return 0;
    QStyleOptionTitleBar opt;
    opt.initFrom(this);
    constexpr int probe = 2000;
    opt.rect = QRect(0, 0, probe, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    opt.text = caption;
    opt.icon = windowIcon();
    opt.titleBarFlags = windowFlags();
    opt.titleBarState = QStyle::State_Active;
    opt.subControls = QStyle::SC_All;
    const QRect label = style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarLabel, this);
    QFont bold = font();
    bold.setBold(true);
    const int text = std::max(QFontMetrics(font()).horizontalAdvance(caption), QFontMetrics(bold).horizontalAdvance(caption));
    constexpr int margin = 8;  // the style's own padding around the label
    return probe - label.width() + text + margin;
  }

  // The title bar and the border around the controls.
  QSize decorations() const {
    return (QMdiSubWindow::sizeHint() - scroll_->sizeHint()).expandedTo(QSize(0, 0));
  }
  // `want` cut to the area; where one side is cut, its scroll bar takes room across the
  // other side.
  QSize fit(QSize want) const {
    const QSize room = this->room();
    if (room.isEmpty()) return want;
    QSize out = want.boundedTo(room);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    if (out.height() < want.height()) out.setWidth(std::min(room.width(), out.width() + bar));
    if (out.width() < want.width()) out.setHeight(std::min(room.height(), out.height() + bar));
    return out;
  }

  // Where the user puts the window goes to the model, once per turn of the event loop.
  void placement_changed() {
    if (!isMaximized() && !isMinimized()) normal_ = geometry();
    if (!shown_ || closing_ || report_pending_) return;
    report_pending_ = true;
    QTimer::singleShot(0, this, [this] {
      report_pending_ = false;
      report();
    });
  }
  // A key the window takes itself is not the sub window's too (Ctrl+W closes a window that has
  // no use for it): Qt would find the key ambiguous and do neither, or the wrong one.
  void keep_own_keys() {
    const QList<QKeySequence> own = mirror_.own_keys();
    QList<QAction*> acts = actions();
    if (QMenu* menu = systemMenu()) acts += menu->actions();
    for (QAction* a : acts) {
      QList<QKeySequence> keys = a->shortcuts();
      if (keys.removeIf([&](const QKeySequence& k) { return own.contains(k); }) > 0) a->setShortcuts(keys);
    }
  }

  void report() {
    if (closing_) return;
    const QRect g = isMaximized() || isMinimized() ? normal_ : geometry();
    if (g.isEmpty()) return;
    const WindowPlacement p{g.x(), g.y(), g.width(), g.height(), isMaximized()};
    if (p == reported_) return;
    reported_ = p;
    mirror_.post(Event{.kind = EventKind::Resize, .placement = p});
  }

  QWidget* content_;
  detail::Mirror mirror_;
  ScrollHost* scroll_;
  std::optional<bool> resizable_;
  WindowPlacement initial_, reported_;
  QSize need_;  // what the controls needed when last heard of
  QRect normal_;
  bool shown_ = false;
  bool closing_ = false;
  bool report_pending_ = false;
};

// Tells of the frame's area changing its size.
class AreaWatch final : public QObject {
public:
  AreaWatch(QObject* parent, std::function<void()> resized) : QObject(parent), resized_(std::move(resized)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) resized_();
    return false;
  }

private:
  std::function<void()> resized_;
};

// A message box of the model as a Qt dialog over the window of its thread.
class MessageView final : public QMessageBox {
public:
  MessageView(WindowRef ref, const WindowSnapshot& s, QWidget* parent) : QMessageBox(parent), ref_(std::move(ref)) {
    setWindowModality(Qt::NonModal);  // the window below is blocked by its model; others go on
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(q(s.caption));
    const Control* text = s.find("?Text");
    setText(text ? q(text->text) : q(s.message.text));
    setTextFormat(Qt::PlainText);
    switch (s.message.icon) {
      case MessageIcon::Stop: setIcon(QMessageBox::Critical); break;
      case MessageIcon::Warning:
      case MessageIcon::Exclamation: setIcon(QMessageBox::Warning); break;
      case MessageIcon::Question: setIcon(QMessageBox::Question); break;
      case MessageIcon::Information: setIcon(QMessageBox::Information); break;
    }
    setWindowIcon(window_icon(ui::icon_file(s.message.icon), "application"));
    // The program's own picture where the message names one (a tick, a cross), at the size of
    // a message box's icon.
    if (!s.message.picture.empty())
      if (const QIcon picture = load_icon(s.message.picture); !picture.isNull()) {
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        const QPixmap small = picture.pixmap(picture.actualSize(QSize(side, side)));
        setIconPixmap(small.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
      }
    for (const Control& c : s.controls) {
      if (c.kind != ControlKind::Button) continue;
      QPushButton* b = addButton(q(c.text), role(c.name));
      b->setObjectName(q(c.name));
      buttons_[b] = c.id;
      if (c.default_button) setDefaultButton(b);
    }
    QObject::connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton* b) {
      auto it = buttons_.find(b);
      if (it != buttons_.end()) ref_.post(Event{.kind = EventKind::Accepted, .control = it->second});
    });
  }

  void model_closed() {
    closing_ = true;
    close();
  }

  // The window of the thread that the message belongs to, when it is one of the sub windows.
  QPointer<WindowView> owner;

  // Centred over the window it belongs to, and inside the main window.
  void place_over(QWidget* w, QWidget* main) {
    if (!w) return;
    adjustSize();
    const QPoint centre = w->mapToGlobal(w->rect().center());
    QPoint at = centre - QPoint(width() / 2, height() / 2);
    const QRect room(main->mapToGlobal(QPoint(0, 0)), main->size());
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
    at.setY(std::clamp(at.y(), room.top() + title, std::max(room.top() + title, room.bottom() - height())));
    move(at);
  }

protected:
  // Esc and the close box ask the model, which answers as the message's buttons allow.
  void closeEvent(QCloseEvent* e) override {
    if (closing_) {
      e->accept();
      return;
    }
    e->ignore();
    ref_.post(Event{.kind = EventKind::CloseRequest});
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->matches(QKeySequence::Cancel)) {
      ref_.post(Event{.kind = EventKind::CloseRequest});
      return;
    }
    QMessageBox::keyPressEvent(e);
  }

private:
  static ButtonRole role(const std::string& name) {
    if (name == "?Ja") return YesRole;
    if (name == "?Nee") return NoRole;
    if (name == "?Annuleren" || name == "?Afbreken") return RejectRole;
    if (name == "?Negeren") return AcceptRole;
    if (name == "?OK" || name == "?Opnieuw") return AcceptRole;
    return ActionRole;
  }

  WindowRef ref_;
  std::map<QAbstractButton*, ControlId> buttons_;
  bool closing_ = false;
};

// The keys of the whole desktop, before any window's own: Alt and F10 open the frame's menu bar,
// and an open drop list takes Esc and Enter itself instead of the window below it. Alt and a
// letter go to the window the user works in when it has that mnemonic itself, and to the menu
// bar otherwise: Qt would let the two take turns.
class KeyboardFilter final : public QObject {
public:
  KeyboardFilter(QObject* parent, QMainWindow* main) : QObject(parent), main_(main) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    if (mods == Qt::AltModifier && window_mnemonic(k->key(), e->type() == QEvent::KeyPress)) {
      k->accept();
      return true;
    }
    // Alt and a letter that the window the user works in does not use goes nowhere: passed on
    // to the frame's menu it would open a menu, and what the user typed next would land in the
    // window that menu opens. The frame's menus stay at Alt alone and F10.
    if (mods == Qt::AltModifier && letter_or_digit(k->key()) && in_window_without(k->key())) {
      k->accept();
      return true;
    }
    if (const int step = tab_step(k->key(), mods))
      if (QTabWidget* tabs = sheet_of_focus()) {
        if (e->type() == QEvent::KeyPress) switch_tab(past_inner_end(*tabs, step), step);
        k->accept();
        return true;
      }
    if (e->type() == QEvent::KeyPress && choice_taken_ && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
      choice_taken_ = false;  // the list chose with it; it is no Enter of the window
      return true;
    }
    if (e->type() == QEvent::ShortcutOverride) {
      switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
          // An open drop list chooses its highlighted item on this very event: it goes to the
          // list first, and the key press after it to nobody else. (A menu takes the press.)
          if (passing_) return false;
          if (QWidget* popup = QApplication::activePopupWidget(); !popup || !qobject_cast<QComboBox*>(popup->parentWidget())) {
            if (!popup) return false;
            k->accept();
            return true;
          }
          passing_ = true;
          QCoreApplication::sendEvent(watched, e);
          passing_ = false;
          choice_taken_ = k->isAccepted();
          k->accept();
          return true;
        case Qt::Key_Escape:
          if (!QApplication::activePopupWidget()) return false;
          k->accept();  // the key goes to the drop list, not to a shortcut of the window
          return true;
        case Qt::Key_F10:
          if (mods != Qt::NoModifier || !menu_bar()) return false;
          k->accept();
          return true;
        default:
          return false;
      }
    }
    if (k->key() != Qt::Key_F10 || mods != Qt::NoModifier) return false;
    QMenuBar* bar = menu_bar();
    if (!bar) return false;
    // What Alt pressed and released alone tells the menu bar: into its keyboard mode, or out.
    // (A key event of Alt itself reports the Alt modifier turned over: as pressed, here.)
    QKeyEvent alt(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(bar->window(), &alt);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(bar->window(), &release);
    return true;
  }

private:
  static bool letter_or_digit(int key) {
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
  }

  // Whether the focus is in a sub window of the frame, none of whose own menus takes the key.
  static bool in_window_without(int key) {
    if (QApplication::activePopupWidget()) return false;
    QMdiSubWindow* sub = nullptr;
    for (QWidget* w = QApplication::focusWidget(); w && !sub; w = w->parentWidget()) sub = qobject_cast<QMdiSubWindow*>(w);
    if (!sub || !sub->widget()) return false;
    const QKeySequence wanted(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(key)));
    for (QMenuBar* bar : sub->widget()->findChildren<QMenuBar*>())
      for (QAction* a : bar->actions())
        if (a->isVisible() && QKeySequence::mnemonic(a->text()) == wanted) return false;
    return true;
  }

  // Ctrl+Tab and Ctrl+PgDn go to the next tab of the window's sheet, Ctrl+Shift+Tab and
  // Ctrl+PgUp to the one before, as in a dialog: from the sheet the focus is in, else from the
  // window's first (a list's tabs, with the focus in the list below them). A window without
  // tabs leaves Ctrl+Tab to the frame, which goes to its next window.
  static int tab_step(int key, Qt::KeyboardModifiers mods) {
    if (!(mods & Qt::ControlModifier) || (mods & (Qt::AltModifier | Qt::MetaModifier))) return 0;
    switch (key) {
      case Qt::Key_Tab: return mods & Qt::ShiftModifier ? -1 : 1;
      case Qt::Key_Backtab: return -1;
      case Qt::Key_PageDown: return mods == Qt::ControlModifier ? 1 : 0;
      case Qt::Key_PageUp: return mods == Qt::ControlModifier ? -1 : 0;
      default: return 0;
    }
  }

  // The sheet the focus is in, else the first of the sub window with the focus; null when
  // there is none with more than one tab.
  static QTabWidget* sheet_of_focus() {
    if (QApplication::activePopupWidget()) return nullptr;
    QMdiSubWindow* sub = nullptr;
    QTabWidget* inner = nullptr;
    for (QWidget* w = QApplication::focusWidget(); w && !sub; w = w->parentWidget()) {
      if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs && !inner && tabs->count() > 1) inner = tabs;
      sub = qobject_cast<QMdiSubWindow*>(w);
    }
    if (!sub || !sub->widget()) return nullptr;
    if (inner) return inner;
    for (QTabWidget* tabs : sub->widget()->findChildren<QTabWidget*>())
      if (tabs->isVisible() && tabs->count() > 1) return tabs;
    return nullptr;
  }

  // Past the last tab of a sheet that sits on a tab of another (the prices' own tabs on the
  // article form's "Prijzen"), or before its first, the step goes on in the sheet around it:
  // otherwise the keys would go round the inner tabs and never reach the outer ones after it.
  static QTabWidget& past_inner_end(QTabWidget& tabs, int step) {
    QTabWidget* sheet = &tabs;
    for (;;) {
      bool at_end = true;
      for (int at = sheet->currentIndex() + step; at >= 0 && at < sheet->count(); at += step)
        if (sheet->isTabEnabled(at) && sheet->isTabVisible(at)) at_end = false;
      if (!at_end) return *sheet;
      QTabWidget* outer = nullptr;
      for (QWidget* w = sheet->parentWidget(); w && !outer && !qobject_cast<QMdiSubWindow*>(w); w = w->parentWidget())
        if (auto* t = qobject_cast<QTabWidget*>(w); t && t->count() > 1) outer = t;
      if (!outer) return *sheet;
      sheet = outer;
    }
  }

  // The next tab that can be chosen that way, and the first control on it that Tab reaches: a
  // sheet on that tab is entered too, at the first control of its own current tab, not stopped
  // at its tab bar (the article's "Prijzen" opens on the list of "Verkoopprijzen").
  static void switch_tab(QTabWidget& tabs, int step) {
    const int n = tabs.count();
    int at = tabs.currentIndex();
    for (int pass = 0; pass < n; ++pass) {
      at = (at + step + n) % n;
      if (tabs.isTabEnabled(at) && tabs.isTabVisible(at)) break;
    }
    if (at == tabs.currentIndex()) return;
    tabs.setCurrentIndex(at);
    QWidget* page = tabs.currentWidget();
    QWidget* inner_bar = nullptr;
    for (QWidget* w = page ? page->nextInFocusChain() : nullptr; w && page->isAncestorOf(w); w = w->nextInFocusChain()) {
      if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy() || !w->isVisible() || !w->isEnabled())
        continue;
      if (qobject_cast<QTabBar*>(w)) {
        if (!inner_bar) inner_bar = w;
        continue;
      }
      w->setFocus(Qt::TabFocusReason);
      return;
    }
    (inner_bar ? inner_bar : tabs.tabBar())->setFocus(Qt::TabFocusReason);
  }

  // Whether the sub window with the focus has a mnemonic Alt+key of its own: a prompt's, a
  // button's or a tab's. `act` does what the mnemonic does. A letter that several of them
  // carry (a prompt and a radio button, a tab and a prompt on its page) takes turns: each press
  // moves the focus to the next of them, after the one the focus is in, and presses nothing.
  static bool window_mnemonic(int key, bool act) {
    QMdiSubWindow* sub = nullptr;
    for (QWidget* w = QApplication::focusWidget(); w && !sub; w = w->parentWidget())
      sub = qobject_cast<QMdiSubWindow*>(w);
    if (!sub || !sub->widget() || QApplication::activePopupWidget()) return false;
    const QKeySequence wanted(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(key)));
    // A key the window asks for itself (a hidden tab that Alt+U shows) goes before a mnemonic
    // of the same letter; Qt would find the two ambiguous and do neither.
    for (QShortcut* own : sub->findChildren<QShortcut*>()) {
      if (!own->isEnabled() || own->key() != wanted) continue;
      if (act) emit own->activated();
      return true;
    }
    struct Owner {
      QWidget* field = nullptr;  // a prompt's field
      QAbstractButton* button = nullptr;
      QTabBar* tabs = nullptr;
      int tab = -1;
    };
    std::vector<Owner> owners;
    for (QWidget* w : sub->widget()->findChildren<QWidget*>()) {
      if (!w->isVisible() || !w->isEnabled()) continue;
      if (auto* label = qobject_cast<QLabel*>(w)) {
        QWidget* buddy = label->buddy();
        if (buddy && buddy->isEnabled() && QKeySequence::mnemonic(label->text()) == wanted) owners.push_back({.field = buddy});
      } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (QKeySequence::mnemonic(button->text()) == wanted) owners.push_back({.button = button});
      } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
          if (tabs->isTabEnabled(i) && tabs->isTabVisible(i) && QKeySequence::mnemonic(tabs->tabText(i)) == wanted)
            owners.push_back({.tabs = tabs, .tab = i});
      }
    }
    if (owners.empty()) return false;
    if (!act) return true;
    if (owners.size() == 1) {
      const Owner& o = owners.front();
      if (o.field) o.field->setFocus(Qt::ShortcutFocusReason);
      if (o.button) {
        if (o.button->focusPolicy() & Qt::TabFocus) o.button->setFocus(Qt::ShortcutFocusReason);
        o.button->click();
      }
      if (o.tabs) o.tabs->setCurrentIndex(o.tab);
      return true;
    }
    QWidget* focus = QApplication::focusWidget();
    std::size_t next = 0;
    for (std::size_t i = 0; i < owners.size(); ++i) {
      const Owner& o = owners[i];
      QWidget* w = o.field ? o.field : o.button ? static_cast<QWidget*>(o.button) : o.tabs;
      const bool holds = o.tabs ? focus == o.tabs && o.tabs->currentIndex() == o.tab
                                : focus && (w == focus || w->isAncestorOf(focus));
      if (holds) next = (i + 1) % owners.size();
    }
    const Owner& o = owners[next];
    if (o.tabs) {
      o.tabs->setCurrentIndex(o.tab);
      o.tabs->setFocus(Qt::ShortcutFocusReason);
    } else {
      (o.field ? o.field : o.button)->setFocus(Qt::ShortcutFocusReason);
    }
    return true;
  }

  // The frame's menu bar, when there is one to open.
  QMenuBar* menu_bar() const {
    if (!main_ || QApplication::activePopupWidget()) return nullptr;
    QMenuBar* bar = main_->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar || !bar->isVisible() || !bar->isEnabled() || bar->actions().isEmpty()) return nullptr;
    if (QApplication::activeWindow() != main_) return nullptr;
    return bar;
  }

  QPointer<QMainWindow> main_;
  bool passing_ = false;       // Enter on its way to an open drop list
  bool choice_taken_ = false;  // which chose with it
};

// A dialog or menu as a picture with a title bar drawn by the style, for screenshots: a
// window on its own carries no frame of its own where no window manager draws one.
QPixmap with_title_bar(QWidget* w, bool title) {
  QPixmap body = w->grab();
  if (!title) return body;
  QStyle* style = w->style();
  const int bar = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
  QPixmap out(body.width() + 2, body.height() + bar + 1);
  out.fill(w->palette().color(QPalette::Window));
  QPainter p(&out);
  QStyleOptionTitleBar opt;
  opt.initFrom(w);
  opt.rect = QRect(0, 0, out.width(), bar);
  opt.text = w->windowTitle();
  opt.icon = w->windowIcon();
  opt.titleBarState = QStyle::State_Active;  // as an MDI window's active title bar
  opt.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  opt.subControls = QStyle::SC_TitleBarLabel | QStyle::SC_TitleBarSysMenu | QStyle::SC_TitleBarCloseButton;
  opt.state |= QStyle::State_Active | QStyle::State_Enabled;
  style->drawComplexControl(QStyle::CC_TitleBar, &opt, &p, w);
  p.drawPixmap(1, bar, body);
  p.setPen(w->palette().color(QPalette::Dark));
  p.drawRect(out.rect().adjusted(0, 0, -1, -1));
  return out;
}

// The tab bar of the frame's windows in the user's style: 0 the platform's own, 1 black and
// white, 2 in colour, 3 square, 4 blocks side by side.
QString tab_style_sheet(int style, bool at_bottom) {
  const QString edge = at_bottom ? QStringLiteral("bottom") : QStringLiteral("top");
  switch (style) {
    case 1:
      return QStringLiteral(
          "QTabBar::tab { background: white; color: black; border: 1px solid black; padding: 3px 10px; }"
          "QTabBar::tab:selected { background: black; color: white; }");
    case 2:
      return QStringLiteral(
                 "QTabBar::tab { background: #dbe8f7; color: #1f3b63; border: 1px solid #8fa9cc;"
                 " border-%1-left-radius: 4px; border-%1-right-radius: 4px; padding: 3px 10px; }"
                 "QTabBar::tab:selected { background: #f7d774; color: black; }")
          .arg(edge);
    case 3:
      return QStringLiteral(
          "QTabBar::tab { background: palette(button); border: 1px solid palette(mid); border-radius: 0px;"
          " padding: 3px 10px; margin-right: -1px; }"
          "QTabBar::tab:selected { background: palette(base); }");
    case 4:
      return QStringLiteral(
          "QTabBar::tab { background: #c8c8c8; color: black; border: none; margin: 2px 1px; padding: 4px 12px; }"
          "QTabBar::tab:selected { background: #3c6eb4; color: white; }");
    default:
      return {};
  }
}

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

  MainWindow* main = nullptr;
  QMdiArea* area = nullptr;
  QString title = QStringLiteral("Ovrim");
  std::map<ui::WindowId, QPointer<WindowView>> views;
  std::map<ui::WindowId, QPointer<MessageView>> messages;
  std::map<ui::WindowId, QPointer<QMenu>> menus;
  // File, colour and print dialogs, with the window of their thread that they stand over.
  struct DialogShown {
    QPointer<QDialog> dialog;
    QPointer<WindowView> owner;
  };
  std::map<ui::WindowId, DialogShown> dialogs;
  std::unique_ptr<detail::Mirror> frame;
  WindowPlacement frame_reported;
  ui::MdiLook mdi_look;
  bool frame_report_pending = false;
  QPointer<QMdiSubWindow> active;
  bool passing = false;  // another window is being made active in place of the one Qt chose
  std::vector<QPointer<WindowView>> recent;  // the windows as the user worked in them, the last last
  std::vector<Content> contents;
  std::vector<QMetaObject::Connection> connections;
  std::shared_ptr<Link> link = std::make_shared<Link>();
  std::shared_ptr<Observer> observer = std::make_shared<Observer>();

  void sync() {
    std::set<ui::WindowId> open;
    // The window each thread shows below its message boxes, for placing them.
    std::map<int, QWidget*> below;
    const std::vector<WindowRef> windows = ui::open_windows();
    // The windows right below a popup menu of their thread.
    std::set<ui::WindowId> under_popup;
    {
      std::map<int, ui::WindowId> last;
      for (const WindowRef& ref : windows) {
        auto s = ref.snapshot();
        if (!s) continue;
        if (s->kind == ui::WindowKind::Popup) under_popup.insert(last[s->thread]);
        else last[s->thread] = ref.id();
      }
    }
    for (const WindowRef& ref : windows) {
      auto s = ref.snapshot();
      if (!s) continue;
      const ui::WindowId id = ref.id();
      open.insert(id);
      switch (s->kind) {
        case ui::WindowKind::Popup:
          if (!menus.count(id)) show_popup(ref, *s);
          continue;
        case ui::WindowKind::Message:
          if (!messages.count(id)) show_message(ref, *s, below.count(s->thread) ? below[s->thread] : main);
          continue;
        case ui::WindowKind::Dialog:
          if (!dialogs.count(id)) {
            QWidget* over = below.count(s->thread) ? below[s->thread] : main;
            dialogs[id] = {detail::show_dialog(ref, *s, over), dynamic_cast<WindowView*>(over)};
          }
          continue;
        case ui::WindowKind::Frame:
          if (!frame || frame->ref() == ref) {
            update_frame(ref, s);
            below[s->thread] = main;
            continue;
          }
          break;  // a second frame shows as a window
        case ui::WindowKind::Normal:
          break;
      }
      QPointer<WindowView>& v = views[id];
      if (!v) {
        v = new WindowView(ref, area);
        area->addSubWindow(v);
        v->mirror().set_under_popup(under_popup.count(id) > 0);
        v->update_from(s);
        v->show();
        v->shown();
      } else {
        v->mirror().set_under_popup(under_popup.count(id) > 0);
        v->update_from(s);
      }
      fill_contents(*v, ref, s);
      if (area->activeSubWindow() == v && v->mirror().focus_pending()) v->mirror().apply_focus();
      below[s->thread] = v;
    }
    for (auto it = views.begin(); it != views.end();) {
      if (open.count(it->first)) { ++it; continue; }
      if (it->second) {
        // Where Qt puts the focus meanwhile is no move of the user's.
        const detail::OwnFocusMoves own;
        if (area->activeSubWindow() == it->second) hand_over(it->second, open, below);
        it->second->model_closed();
        it->second->deleteLater();
      }
      it = views.erase(it);
    }
    bool answered = false;
    for (auto it = messages.begin(); it != messages.end();) {
      if (open.count(it->first)) { ++it; continue; }
      if (it->second) {
        if (it->second->owner) it->second->owner->focus_back = true;
        // The box hides as soon as it is answered: then nothing of the program is active.
        QWidget* active = QApplication::activeWindow();
        answered = answered || !active || active == it->second;
        it->second->model_closed();
        it->second->deleteLater();
      }
      it = messages.erase(it);
    }
    // A dialog goes the same way.
    for (auto it = dialogs.begin(); it != dialogs.end();) {
      if (open.count(it->first)) { ++it; continue; }
      if (it->second.owner) it->second.owner->focus_back = true;
      QWidget* active = QApplication::activeWindow();
      answered = answered || !active || active == it->second.dialog;
      detail::dialog_closed(it->second.dialog);
      it = dialogs.erase(it);
    }
    // The keys go back to the main window, which the box stood over: without a window manager
    // to do so (or with one that picks another window) they would go nowhere.
    if (answered && messages.empty() && dialogs.empty()) main->activateWindow();
    give_focus_back();
    for (auto it = menus.begin(); it != menus.end();) {
      if (open.count(it->first)) { ++it; continue; }
      if (it->second) {
        it->second->hide();
        it->second->deleteLater();
      }
      it = menus.erase(it);
    }
    if (frame && !open.count(frame->ref().id())) {
      frame.reset();
      apply_mdi_look({});
      main->setWindowTitle(title);
      main->setWindowIcon(load_icon("Icons\\ovrim.ico"));
    }
  }

  // The active window closes: the window that opened it takes over (what its thread shows now),
  // else the one the user worked in before it, and a window that waits for another of its
  // thread hands on to that one. Left to itself the area would pick by the order the windows
  // opened: a list waiting behind its form, in front of the form and with the keys going
  // nowhere.
  void hand_over(WindowView* closing, const std::set<ui::WindowId>& open, const std::map<int, QWidget*>& below) {
    auto top = [&](WindowView* v) {
      auto b = below.find(v->mirror().ref().thread());
      auto* shown = b == below.end() ? nullptr : dynamic_cast<WindowView*>(b->second);
      return shown ? shown : v;
    };
    WindowView* next = nullptr;
    if (below.count(closing->mirror().ref().thread())) next = top(closing);
    if (next == closing) next = nullptr;
    for (auto r = recent.rbegin(); !next && r != recent.rend(); ++r)
      if (*r && *r != closing && open.count((*r)->mirror().ref().id())) next = top(*r);
    if (!next) return;
    passing = true;  // the one chosen, whether it takes input yet or not
    area->setActiveSubWindow(next);
    passing = false;
    // The keys follow once its procedure lets it take them.
    next->focus_back = true;
  }

  // A window whose message box was answered gets the focus again, on the control that had it
  // (or that its procedure chose meanwhile), once it takes input again: the box going away
  // leaves Qt to activate whatever it likes, the window below that waits for the form too.
  void give_focus_back() {
    for (auto& [id, v] : views) {
      if (!v || !v->focus_back) continue;
      const auto& s = v->mirror().snapshot();
      if (!s || s->blocked) continue;
      if (std::any_of(messages.begin(), messages.end(), [&](const auto& m) { return m.second && m.second->owner == v; }))
        continue;
      if (std::any_of(dialogs.begin(), dialogs.end(), [&](const auto& d) { return d.second.dialog && d.second.owner == v; }))
        continue;
      v->focus_back = false;
      const detail::OwnFocusMoves own;
      main->activateWindow();
      area->setActiveSubWindow(v);
      v->mirror().apply_focus();
    }
  }

  bool current() const {
    for (const WindowRef& ref : ui::open_windows()) {
      auto s = ref.snapshot();
      if (!s) continue;
      const ui::WindowId id = ref.id();
      switch (s->kind) {
        case ui::WindowKind::Popup:
          if (!menus.count(id)) return false;
          continue;
        case ui::WindowKind::Message:
          if (!messages.count(id)) return false;
          continue;
        case ui::WindowKind::Dialog:
          if (!dialogs.count(id)) return false;
          continue;
        default:
          break;
      }
      const detail::Mirror* m = nullptr;
      if (frame && frame->ref() == ref) m = frame.get();
      else if (auto v = views.find(id); v != views.end() && v->second) m = &v->second->mirror();
      if (!m || !m->snapshot() || m->snapshot()->version != s->version) return false;
    }
    return !link->pending;
  }

  void update_frame(const WindowRef& ref, const std::shared_ptr<const WindowSnapshot>& s) {
    const bool first = !frame;
    if (first) {
      frame = std::make_unique<detail::Mirror>(ref, nullptr, main, area);
      frame_reported = s->placement;
    } else if (frame->snapshot() && frame->snapshot()->version == s->version) {
      return;
    }
    frame->update(s);
    apply_mdi_look(s->mdi_look);
    main->setWindowTitle(s->caption.empty() ? title : q(s->caption));
    main->setWindowIcon(window_icon(s->icon, "application"));
    if (first && s->placement.width > 0) {
      const WindowPlacement& p = s->placement;
      main->setWindowState(main->windowState() & ~Qt::WindowMaximized);
      main->setGeometry(p.x, p.y, p.width, p.height);
      if (p.maximized) main->setWindowState(main->windowState() | Qt::WindowMaximized);
    }
  }

  // Puts the registered contents into the window's controls of their names, and keeps them up
  // to date.
  void fill_contents(WindowView& v, const WindowRef& ref, const std::shared_ptr<const WindowSnapshot>& s) {
    // A copy: a content's callbacks may register or remove contents.
    const std::vector<Content> registered = contents;
    for (const Content& content : registered) {
      const Control* c = s->find(content.control);
      if (!c) continue;
      QPointer<QWidget>& shown = v.contents[c->id];
      if (!shown) {
        QWidget* host = v.mirror().widget(c->id);
        QWidget* made = host && content.make ? content.make(ref) : nullptr;
        if (!made) continue;
        auto* layout = qobject_cast<QBoxLayout*>(host->layout());
        if (!layout) {
          delete host->layout();
          layout = new QVBoxLayout(host);
          layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->insertWidget(0, made, 1);
        host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        made->show();
        shown = made;
      }
      if (content.update) content.update(shown, s);
    }
  }

  void apply_mdi_look(const ui::MdiLook& look) {
    if (look == mdi_look) return;
    mdi_look = look;
    // Tabs show each window maximised; side by side, each opens at its own size.
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, !look.tabs);
    area->setViewMode(look.tabs ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
    const Qt::ScrollBarPolicy bars = look.scroll_bars ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    area->setHorizontalScrollBarPolicy(bars);
    area->setVerticalScrollBarPolicy(bars);
    if (!look.tabs) return;
    area->setTabPosition(look.tabs_at_bottom ? QTabWidget::South : QTabWidget::North);
    area->setTabsClosable(true);
    area->setTabsMovable(true);
    area->setDocumentMode(look.tab_style == 4);
    // The area's own tab bar only: a style sheet on the area would reach the windows' sheets.
    if (auto* bar = area->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
      bar->setObjectName(QStringLiteral("?MdiTabs"));
      bar->setExpanding(false);  // each tab as wide as its caption
      bar->setStyleSheet(tab_style_sheet(look.tab_style, look.tabs_at_bottom));
    }
  }

  void frame_placement() {
    if (!frame || frame_report_pending || !main->isVisible()) return;
    frame_report_pending = true;
    QTimer::singleShot(0, main, [this] {
      frame_report_pending = false;
      if (!frame) return;
      const QRect g = main->isMaximized() ? main->normalGeometry() : main->geometry();
      const WindowPlacement p{g.x(), g.y(), g.width(), g.height(), main->isMaximized()};
      if (g.isEmpty() || p == frame_reported) return;
      frame_reported = p;
      frame->post(Event{.kind = EventKind::Resize, .placement = p});
    });
  }

  // The mirror that shows `w`, and the control of it; null when it is none of ours.
  detail::Mirror* mirror_of(const QWidget* w, ControlId& control) {
    control = 0;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
      const QVariant v = p->property(detail::window_property);
      if (!v.isValid()) continue;
      const ui::WindowId id = v.toULongLong();
      detail::Mirror* m = nullptr;
      if (frame && frame->ref().id() == id) m = frame.get();
      else if (auto it = views.find(id); it != views.end() && it->second) m = &it->second->mirror();
      if (m) control = m->control_of(w);
      return m;
    }
    return nullptr;
  }

  // The user moved the focus: the field left gets its Accepted (when it was changed), the
  // control entered its Selected, together where both are of one window.
  void focus_changed(QWidget* old, QWidget* now) {
    ControlId left = 0, entered = 0;
    detail::Mirror* from = mirror_of(old, left);
    detail::Mirror* to = mirror_of(now, entered);
    std::optional<Event> leaving = from && left ? from->leave(left) : std::nullopt;
    const bool select = to && entered && !detail::applying_focus() && to->takes_focus(entered) &&
                        to->snapshot() && !to->snapshot()->blocked;
    if (from) from->focus_moved(old, now, from == to && leaving);
    if (from && from == to) {
      std::vector<Event> events;
      if (leaving) events.push_back(std::move(*leaving));
      if (select) events.push_back(Event{.kind = EventKind::Selected, .control = entered});
      if (!events.empty()) from->post_all(std::move(events));
      return;
    }
    if (leaving) from->post(std::move(*leaving));
    if (select) to->post(Event{.kind = EventKind::Selected, .control = entered});
  }

  void activated(QMdiSubWindow* w) {
    if (active == w) return;
    if (auto* v = dynamic_cast<WindowView*>(w); v && pass_on(v)) return;
    std::erase_if(recent, [w](const QPointer<WindowView>& r) { return !r || r == w; });
    if (auto* v = dynamic_cast<WindowView*>(w)) recent.emplace_back(v);
    if (auto* old = dynamic_cast<WindowView*>(active.data())) old->mirror().post(Event{.kind = EventKind::LoseFocus});
    active = w;
    if (auto* v = dynamic_cast<WindowView*>(w)) {
      v->mirror().post(Event{.kind = EventKind::GainFocus});
      // A click that brought the window forward chose its control after the procedure did.
      QWidget* focus = QApplication::focusWidget();
      if (QApplication::mouseButtons() != Qt::NoButton && focus && v->isAncestorOf(focus)) v->mirror().drop_focus_move();
      else if (v->mirror().focus_pending()) v->mirror().apply_focus();
    }
  }

  // A window that waits for another of its thread takes no input: the user who reaches it gets
  // the window it waits for (a click on a list brings its form to the front), and going through
  // the windows by keyboard (Ctrl held) passes it by. True when another window took over.
  bool pass_on(WindowView* v) {
    const auto& s = v->mirror().snapshot();
    if (passing || !s || !s->blocked) return false;
    WindowView* to = nullptr;
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
      const QList<QMdiSubWindow*> all = area->subWindowList();
      const qsizetype n = all.size(), at = all.indexOf(v);
      const qsizetype step = QApplication::keyboardModifiers() & Qt::ShiftModifier ? n - 1 : 1;
      for (qsizetype i = 1; at >= 0 && i < n && !to; ++i) {
        auto* c = dynamic_cast<WindowView*>(all[(at + i * step) % n]);
        if (c && !c->isHidden() && c->mirror().snapshot() && !c->mirror().snapshot()->blocked) to = c;
      }
    } else if (const WindowRef top = ui::active_window(v->mirror().ref().thread())) {
      auto it = views.find(top.id());
      if (it != views.end()) to = it->second;
    }
    if (!to || to == v) return false;
    // After the area is done making the other one active (and raising it).
    QTimer::singleShot(0, area, [this, to = QPointer<WindowView>(to)] {
      if (!to || to->isHidden()) return;
      const detail::OwnFocusMoves own;
      passing = true;
      area->setActiveSubWindow(to);
      passing = false;
      to->mirror().apply_focus();
    });
    return true;
  }

  void show_message(const WindowRef& ref, const WindowSnapshot& s, QWidget* over) {
    auto* box = new MessageView(ref, s, main);
    box->owner = dynamic_cast<WindowView*>(over);
    messages[ref.id()] = box;
    box->show();
    box->place_over(over ? over : main, main);
    box->raise();
    box->activateWindow();
  }

  // A popup menu of the model: its items are pressed with Accepted; leaving it without a
  // choice dismisses it.
  void show_popup(const WindowRef& ref, const WindowSnapshot& s) {
    auto* menu = new QMenu(main);
    menu->setObjectName(QStringLiteral("?Popup"));
    auto chosen = std::make_shared<bool>(false);
    const auto grid = std::find_if(s.controls.begin(), s.controls.end(),
                                   [](const Control& c) { return c.kind == ControlKind::MonthGrid; });
    if (grid != s.controls.end()) {
      show_month_popup(ref, *grid, menu);
      return;
    }
    std::vector<const Control*> items;
    std::vector<QString> texts;
    for (const Control& c : s.controls) {
      if ((c.kind != ControlKind::MenuItem && c.kind != ControlKind::Button) || c.text == "-") continue;
      items.push_back(&c);
      texts.push_back(q(c.text));
    }
    const std::vector<QChar> letters = detail::choose_mnemonics(texts);
    for (const Control& c : s.controls) {
      if (c.kind != ControlKind::MenuItem && c.kind != ControlKind::Button) continue;
      if (c.text == "-") {
        menu->addSeparator();
        continue;
      }
      const auto item = std::find(items.begin(), items.end(), &c) - items.begin();
      QAction* a = menu->addAction(detail::with_mnemonic(q(c.text), letters[static_cast<std::size_t>(item)]));
      a->setEnabled(c.enabled);
      a->setVisible(!c.hidden);
      a->setObjectName(q(c.name));
      a->setIcon(load_icon(c.icon));
      if (c.value == "1" || c.value == "0") {
        a->setCheckable(true);
        a->setChecked(c.value == "1");
      }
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
    menu->popup(detail::take_popup_anchor().value_or(QCursor::pos()));
  }

  // A month grid that pops up under the control that opened it (the date's calendar button
  // has the focus): a day picked closes it with that day, anything else dismisses it.
  void show_month_popup(const WindowRef& ref, const Control& c, QMenu* menu) {
    QWidget* grid = detail::make_month_grid(ref, c, menu);
    grid->setObjectName(q(c.name));
    auto* holder = new QWidgetAction(menu);
    holder->setDefaultWidget(grid);
    menu->addAction(holder);
    QObject::connect(menu, &QMenu::aboutToHide, menu, [ref] { ref.post(Event{.kind = EventKind::CloseRequest}); });
    menus[ref.id()] = menu;
    QWidget* under = QApplication::focusWidget();
    const QPoint at = under && under->window() == main ? under->mapToGlobal(QPoint(0, under->height())) : QCursor::pos();
    menu->popup(detail::take_popup_anchor().value_or(at));
    grid->setFocus();
  }

  QPixmap frame_shot() const {
    QPixmap shot = main->grab();
    QPainter p(&shot);
    const QPoint origin = main->mapToGlobal(QPoint(0, 0));
    auto paint = [&](QWidget* w, bool title) {
      if (!w || !w->isVisible()) return;
      QPixmap picture = with_title_bar(w, title);
      const int bar = picture.height() - w->height() - (title ? 1 : 0);
      p.drawPixmap(w->mapToGlobal(QPoint(0, 0)) - origin - QPoint(title ? 1 : 0, bar), picture);
    };
    for (const auto& [id, box] : messages) paint(box, true);
    for (const auto& [id, shown] : dialogs) paint(shown.dialog, true);
    for (const auto& [id, menu] : menus) paint(menu, false);
    return shot;
  }
};

Desktop::Desktop() : impl_(std::make_unique<Impl>()) {
  auto* main = new MainWindow;
  impl_->main = main;
  main->setWindowTitle(impl_->title);
  main->setWindowIcon(load_icon("Icons\\ovrim.ico"));
  impl_->area = new QMdiArea;
  impl_->area->setObjectName(QStringLiteral("?MdiArea"));
  impl_->area->setBackground(QColor(171, 171, 171));
  // A window opens at its own size, also over a maximised one (a form over its list).
  impl_->area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
  main->setCentralWidget(impl_->area);
  // Until the frame restores where the user left it, the program takes the screen it opens
  // on, less the desktop's own panels: maximised, which leaves the window manager room for its
  // title bar, and when taken out of that it keeps most of the screen. The offscreen platform
  // (tests, screenshots) has no screen to speak of: there the window keeps a desktop's size.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen != nullptr && QGuiApplication::platformName() != QLatin1String("offscreen")) {
    const QRect room = screen->availableGeometry();
    main->setGeometry(room.adjusted(room.width() / 16, room.height() / 16, -room.width() / 16, -room.height() / 16));
    main->setWindowState(Qt::WindowMaximized);
  } else {
    main->resize(1024, 700);
  }
  Impl* impl = impl_.get();
  main->on_close = [impl] {
    if (!impl->frame) return false;
    // A window the frame's own thread shows over it (the sign-on, a question) holds that
    // thread: it is asked to close first, or the frame would never hear the request.
    const ui::WindowRef top = ui::active_window(impl->frame->ref().thread());
    if (top && !(top == impl->frame->ref())) top.post(Event{.kind = EventKind::CloseRequest});
    impl->frame->post(Event{.kind = EventKind::CloseRequest});
    return true;
  };
  main->on_placement = [impl] { impl->frame_placement(); };
  main->on_activation = [impl](bool active) {
    if (impl->frame) impl->frame->post(Event{.kind = active ? EventKind::GainFocus : EventKind::LoseFocus});
  };
  qApp->installEventFilter(new KeyboardFilter(main, main));
  impl_->area->viewport()->installEventFilter(new AreaWatch(main, [impl] {
    for (auto& [id, v] : impl->views)
      if (v) v->area_resized();
  }));
  impl_->connections = {
      QObject::connect(impl_->area, &QMdiArea::subWindowActivated, main, [impl](QMdiSubWindow* w) { impl->activated(w); }),
      QObject::connect(qApp, &QApplication::focusChanged, main, [impl](QWidget* old, QWidget* now) {
        impl->focus_changed(old, now);
      })};
  {
    std::lock_guard lock(impl_->link->mutex);
    impl_->link->target = main;
    impl_->link->impl = impl;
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
  // Widgets going away move the focus about: nobody is to be told of it any more.
  for (const QMetaObject::Connection& c : impl_->connections) QObject::disconnect(c);
  for (auto& [id, v] : impl_->views)
    if (v) v->model_closed();
  for (auto& [id, m] : impl_->messages)
    if (m) m->model_closed();
  impl_->frame.reset();
  impl_->main->on_close = nullptr;
  impl_->main->on_placement = nullptr;
  impl_->main->on_activation = nullptr;
  delete impl_->main;  // drops any sync still queued for it, and the views, dialogs and menus
}

QMainWindow* Desktop::main_window() const { return impl_->main; }
QMdiArea* Desktop::area() const { return impl_->area; }

QWidget* Desktop::view(ui::WindowId id) const {
  if (auto v = impl_->views.find(id); v != impl_->views.end() && v->second) return v->second.data();
  if (auto m = impl_->messages.find(id); m != impl_->messages.end() && m->second) return m->second.data();
  if (auto m = impl_->menus.find(id); m != impl_->menus.end() && m->second) return m->second.data();
  if (auto d = impl_->dialogs.find(id); d != impl_->dialogs.end() && d->second.dialog) return d->second.dialog.data();
  if (impl_->frame && impl_->frame->ref().id() == id) return impl_->main;
  return nullptr;
}

void Desktop::sync() { impl_->sync(); }

void Desktop::add_content(Content content) {
  remove_content(content.control);
  impl_->contents.push_back(std::move(content));
  impl_->sync();
}

void Desktop::remove_content(std::string_view control) {
  std::erase_if(impl_->contents, [&](const Content& c) { return same_name(c.control, control); });
}

QWidget* Desktop::content(ui::WindowId id, std::string_view control) const {
  auto v = impl_->views.find(id);
  if (v == impl_->views.end() || !v->second) return nullptr;
  auto s = v->second->mirror().snapshot();
  const Control* c = s ? s->find(control) : nullptr;
  if (!c) return nullptr;
  auto it = v->second->contents.find(c->id);
  return it == v->second->contents.end() ? nullptr : it->second.data();
}

bool Desktop::current() const { return impl_->current(); }

bool Desktop::save_screenshot(const std::string& png) const {
  return impl_->frame_shot().save(QString::fromStdString(png), "PNG");
}

bool Desktop::save_screenshot(ui::WindowId id, const std::string& png) const {
  const QString file = QString::fromStdString(png);
  if (impl_->frame && impl_->frame->ref().id() == id) return save_screenshot(png);
  if (auto v = impl_->views.find(id); v != impl_->views.end() && v->second && v->second->isVisible())
    return v->second->grab().save(file, "PNG");
  if (auto m = impl_->messages.find(id); m != impl_->messages.end() && m->second && m->second->isVisible())
    return with_title_bar(m->second, true).save(file, "PNG");
  if (auto m = impl_->menus.find(id); m != impl_->menus.end() && m->second && m->second->isVisible())
    return m->second->grab().save(file, "PNG");
  return false;
}

}  // namespace rt::qt
