/*
 * Steps the user through the tabs of a sheet, one page at a time, and ends the window once the
 * last page is accepted. Button events arrive in take_event, which moves through show or goes to
 * finish; the window's reset shows the first page. The current page number is the shared state:
 * show sets it, refresh derives tabs and buttons from it, and 0 means no page was shown yet. Skip
 * hooks are asked anew at each step, so the route can change while the user fills in pages.
 */
#include "runtime/ui/kit/wizard.h"

#include <stdexcept>

#include "runtime/core/messages.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/transaction.h"

namespace rt::ui {

Wizard::Wizard(WindowManager& manager, WizardSpec spec)
    : manager_(manager), window_(manager.window()), spec_(std::move(spec)) {
  sheet_ = window_.id_of(spec_.sheet);
  tabs_ = window_.children(sheet_);
  // One page number indexes both lists, so unequal lengths would read past the end of one of them.
  if (spec_.pages.size() != tabs_.size())
    throw std::logic_error("wizard " + manager.procedure() + " declares " + std::to_string(spec_.pages.size()) +
                           " pages for " + std::to_string(tabs_.size()) + " tabs");
  previous_ = window_.id_of(spec_.previous);
  next_ = window_.id_of(spec_.next);
  if (!spec_.finish.empty()) finish_ = window_.id_of(spec_.finish);
  if (!spec_.tell)
    spec_.tell = [](const std::string& message) {
      message_service()->show(
          {.title = "Fout", .text = message, .icon = MessageIcon::Exclamation, .buttons = MessageButtons::Ok});
    };
  // Registration comes last because a throw above skips the destructor, which would leave the
  // manager with a dead component.
  manager_.add_item(*this);
}

Wizard::~Wizard() { manager_.remove_item(*this); }

bool Wizard::skipped(int page) const {
  const WizardPage& p = spec_.pages[static_cast<std::size_t>(page - 1)];
  return p.skip && p.skip();
}

// Walks in the direction of step until a page is not skipped. With four pages and page 3 skipped,
// going forward from 2 gives 4, and from 4 gives 0.
int Wizard::neighbour(int from, int step) const {
  for (int p = from + step; p >= 1 && p <= static_cast<int>(tabs_.size()); p += step)
    if (!skipped(p)) return p;
  return 0;
}

// Climbs the parents until it reaches a direct child of the sheet, so a field nested in a group
// still finds its tab. A control outside the sheet gives 0.
int Wizard::page_of(ControlId id) const {
  for (ControlId c = id; c != 0; c = window_.control(c).parent) {
    const ControlId parent = window_.control(c).parent;
    if (parent != sheet_) continue;
    for (std::size_t i = 0; i < tabs_.size(); ++i)
      if (tabs_[i] == c) return static_cast<int>(i) + 1;
  }
  return 0;
}

void Wizard::show(int page) {
  const int count = static_cast<int>(tabs_.size());
  if (count == 0) return;
  page = std::clamp(page, 1, count);
  // A skipped page gives way to the nearest later one, then to an earlier one; if all are skipped,
  // page 1 is shown anyway.
  if (skipped(page)) {
    const int later = neighbour(page, 1);
    page = later != 0 ? later : std::max(neighbour(page, -1), 1);
  }
  page_ = page;
  // The sheet's value counts from 0 and page_ from 1, so page 3 is written as "2".
  window_.set_value(sheet_, std::to_string(page_ - 1));
  refresh();
  const WizardPage& p = spec_.pages[static_cast<std::size_t>(page_ - 1)];
  if (p.entered) p.entered();
}

void Wizard::refresh() {
  if (page_ == 0) return;
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    const bool current = static_cast<int>(i) + 1 == page_;
    if (spec_.other_pages == OtherPages::Hidden) window_.hide(tabs_[i], !current);
    else window_.enable(tabs_[i], current);
  }
  const bool first = neighbour(page_, -1) == 0;
  const bool last = neighbour(page_, 1) == 0;
  window_.enable(previous_, !first);
  if (finish_ != 0 && spec_.finish_look == FinishLook::InsteadOfNext) {
    window_.hide(next_, last);
    window_.hide(finish_, !last);
  } else {
    window_.enable(next_, !last);
    if (finish_ != 0) window_.enable(finish_, last);
  }
  // The default button moves to the finishing button on the last page and back on the others; it
  // is changed only where it differs.
  if (finish_ != 0) {
    if (window_.control(next_).default_button == last) window_.change(next_).default_button = !last;
    if (window_.control(finish_).default_button != last) window_.change(finish_).default_button = last;
  }
}

void Wizard::show_refusal(const Refusal& r) {
  const ControlId field = r.field.empty() ? 0 : window_.id_of(r.field);
  if (field != 0) {
    const int page = page_of(field);
    if (page != 0 && page != page_) show(page);
  }
  // The page is already in view when the message is told, and the focus is set after it.
  if (!r.message.empty()) spec_.tell(r.message);
  if (field != 0) window_.select(field);
}

bool Wizard::check_all() {
  for (int p = 1; p <= static_cast<int>(tabs_.size()); ++p) {
    const WizardPage& page = spec_.pages[static_cast<std::size_t>(p - 1)];
    if (!page.check || skipped(p)) continue;
    if (Verdict v = page.check()) {
      // A refusal without a field of its own belongs to the page that made it.
      if (v->field.empty() && p != page_) show(p);
      show_refusal(*v);
      return false;
    }
  }
  return true;
}

void Wizard::reset(bool) {
  // Later resets keep the user's page and do not run its entered hook.
  if (page_ == 0) show(1);
  else refresh();
}

Next Wizard::take_event(const Event& e) {
  if (e.control == 0 || page_ == 0) return Next::Default;
  if (e.kind == EventKind::NewSelection && e.control == sheet_) {
    // Pages change through the buttons only: the tab the user chose is put back.
    window_.set_value(sheet_, std::to_string(page_ - 1));
    return Next::Handled;
  }
  if (e.kind != EventKind::Accepted) return Next::Default;
  if (e.control == next_) {
    const int to = neighbour(page_, 1);
    if (to == 0) return Next::Handled;
    const WizardPage& p = spec_.pages[static_cast<std::size_t>(page_ - 1)];
    if (p.check) {
      if (Verdict v = p.check()) {
        show_refusal(*v);
        return Next::Handled;
      }
    }
    // The check may have changed what is skipped.
    show(neighbour(page_, 1) != 0 ? neighbour(page_, 1) : page_);
    return Next::Handled;
  }
  if (e.control == previous_) {
    if (const int to = neighbour(page_, -1)) show(to);
    return Next::Handled;
  }
  if (finish_ != 0 && e.control == finish_) return finish();
  return Next::Default;
}

Next Wizard::finish() {
  if (neighbour(page_, 1) != 0) return Next::Handled;
  if (!check_all()) return Next::Handled;
  // Without this hook the event goes on to the manager, and completed is not run.
  if (!spec_.complete) return Next::Default;
  if (spec_.tables.empty()) {
    if (Verdict v = spec_.complete()) {
      show_refusal(*v);
      return Next::Handled;
    }
  } else {
    Transaction tx(spec_.tables);
    if (tx.status() != data::Status::Ok) {
      FileManager* failed = tx.failed_table() ? tx.failed_table() : spec_.tables.front();
      failed->report(FileManager::Operation::Insert, tx.status(), tx.error_text());
      return Next::Handled;
    }
    // An exception leaves through the transaction's rollback.
    if (Verdict v = spec_.complete()) {
      // Rolled back before the refusal is shown, so the transaction does not stay open while a
      // message waits for the user.
      tx.rollback();
      show_refusal(*v);
      return Next::Handled;
    }
    if (const data::Status st = tx.commit(); st != data::Status::Ok) {
      FileManager* failed = tx.failed_table() ? tx.failed_table() : spec_.tables.front();
      failed->report(FileManager::Operation::Insert, st, tx.error_text());
      return Next::Handled;
    }
  }
  if (spec_.completed) {
    // The commit has been made by now, so a refusal here keeps the window open but leaves the
    // stored data in place.
    if (Verdict v = spec_.completed()) {
      show_refusal(*v);
      return Next::Handled;
    }
  }
  manager_.post_completed();
  return Next::Close;
}

}  // namespace rt::ui
