#include "runtime/ui/form_manager.h"

#include <algorithm>
#include <map>

#include "runtime/data/relation_manager.h"

namespace rt::ui {

namespace {

// One history record per form procedure and thread, kept for the thread's life.
Record& history_record(const std::string& procedure, const Record& like) {
  thread_local std::map<std::string, std::unique_ptr<Record>> histories;
  std::unique_ptr<Record>& slot = histories[procedure];
  if (!slot) slot = like.make();
  return *slot;
}

}  // namespace

FormManager::FormManager(Window& window, std::string procedure, FileManager& access,
                         RelationManager& relate, Request request)
    : WindowManager(window, procedure),
      access_(access),
      relate_(relate),
      request_(request),
      history_(&history_record(procedure, access.buffer())) {}

void FormManager::add_history_field(ControlId id) {
  window().control(id);
  history_fields_.push_back(id);
}

bool FormManager::changed() const {
  if (original_ && !access_.buffer().equals(*original_)) return true;
  return std::any_of(window().controls().begin(), window().controls().end(),
                     [](const Control& c) { return c.invalid; });
}

bool FormManager::init() {
  name_procedure();
  switch (request_) {
    case Request::Delete:
      // No window: the relation manager asks, deletes with the relation rules, and reports.
      set_response(relate_.delete_record(true) == Severity::Benign ? Response::Completed
                                                                    : Response::Cancelled);
      return false;
    case Request::Insert:
      if (access_.prime_record() != Severity::Benign) {
        set_response(Response::Cancelled);
        return false;
      }
      break;
    default:
      break;
  }
  original_ = access_.buffer().clone();

  const std::string* caption = nullptr;
  if (request_ == Request::View) caption = &captions_.view;
  if (request_ == Request::Insert) caption = &captions_.insert;
  if (request_ == Request::Change) caption = &captions_.change;
  if (caption && !caption->empty()) window().set_caption(*caption);
  window().add_key(history_key_);
  open_window();
  if (request_ == Request::View) {
    set_view_mode();
    lock_for_view();
  }
  return true;
}

// Whatever a form's own view mode leaves open, a row that is only shown takes no input. The
// locator of a list in the form (an immediate entry) only finds rows, and stays.
void FormManager::lock_for_view() {
  for (const Control& c : window().controls())
    if (takes_value(c.kind) && !(c.kind == ControlKind::Entry && c.immediate)) window().set_read_only(c.id);
}

void FormManager::set_view_mode() {
  for (const Control& c : window().controls())
    if (c.kind == ControlKind::Entry || c.kind == ControlKind::Text) window().set_read_only(c.id);
}

Next FormManager::take_field_accepted(ControlId id) {
  if (window().control(id).invalid) return Next::Handled;
  Binding* b = window().binding(id);
  FieldBase* f = b ? b->field() : nullptr;
  if (f && &f->record() == &access_.buffer() &&
      access_.validate_field(f->number(), false) != Severity::Benign)
    return Next::Handled;
  return Next::Default;
}

Next FormManager::take_field_event(const Event& e) {
  if (e.kind == EventKind::Key && e.key == history_key_ && e.control != 0 &&
      std::find(history_fields_.begin(), history_fields_.end(), e.control) != history_fields_.end()) {
    Binding* b = window().binding(e.control);
    FieldBase* f = b ? b->field() : nullptr;
    if (f && !window().control(e.control).read_only) {
      f->copy_from(history_->field(f->number()));
      if (window().control(e.control).invalid) window().change(e.control).invalid = false;
      window().display(e.control);
    }
    return Next::Handled;
  }
  return WindowManager::take_field_event(e);
}

Next FormManager::take_accepted(const Event& e) {
  if (e.control != ok_control() && e.control != cancel_control() &&
      takes_value(window().control(e.control).kind) && take_field_accepted(e.control) != Next::Default) {
    window().select(e.control);
    return Next::Handled;
  }
  return WindowManager::take_accepted(e);
}

Next FormManager::take_close_event() {
  if ((request_ == Request::Insert || request_ == Request::Change) && changed() &&
      errors().throw_message(10) != Severity::Benign)
    return Next::Handled;
  return WindowManager::take_close_event();
}

Next FormManager::take_completed() {
  if (request_ == Request::View) {
    set_response(Response::Cancelled);
    return Next::Close;
  }
  if (request_ != Request::Insert && request_ != Request::Change) return WindowManager::take_completed();

  // Every field is accepted again in screen order; the first that fails takes the focus.
  for (const Control& c : window().controls()) {
    if (!takes_value(c.kind) || c.read_only || !window().usable(c.id)) continue;
    if (take_field_accepted(c.id) != Next::Default) {
      window().select(c.id);
      return Next::Handled;
    }
  }
  history_->copy_from(access_.buffer());
  if (request_ == Request::Insert) {
    // A failed insert has been reported; the form stays with the user's values.
    if (access_.insert() != Severity::Benign) return Next::Handled;
    set_response(Response::Completed);
    return Next::Close;
  }
  return save_change();
}

Next FormManager::save_change() {
  // The file manager tells whether someone else changed the row since the form read it, and
  // then puts the stored row in the buffer. The user's values are in the history record, so
  // Ctrl+H brings them back field by field.
  const Severity saved = relate_.update(true);
  if (saved == Severity::Benign) {
    set_response(Response::Completed);
    return Next::Close;
  }
  if (access_.last_status() == data::Status::RecordChanged && errors().last_reported() == 8) {
    original_ = access_.buffer().clone();
    window().discard_refused();
    return Next::Handled;
  }
  // "No" to trying the failed write again closes the form without saving; "Annuleren" and any
  // other failure (reported already) leave the user's values in the form.
  if (saved == Severity::Cancel && errors().last_reported() == 40) {
    set_response(Response::Cancelled);
    return Next::Close;
  }
  return Next::Handled;
}

}  // namespace rt::ui
