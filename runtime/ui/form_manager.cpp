#include "runtime/ui/form_manager.h"
#include "runtime/ui/navigation.h"

#include <algorithm>
#include <map>

#include "runtime/core/fault.h"
#include "runtime/core/messages.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/table.h"
#include "runtime/data/transaction.h"

namespace rt::ui {

namespace {

// One history record per form procedure and thread, kept for the thread's life.
Record& history_record(const std::string& procedure, const Record& like) {
  thread_local std::map<std::string, std::unique_ptr<Record>> histories;
  std::unique_ptr<Record>& slot = histories[procedure];
  if (!slot) slot = like.make();
  return *slot;
}

// "&Naam:" names the field Naam in a message.
std::string plain_label(std::string_view text) {
  std::string label;
  for (char c : text)
    if (c != '&') label += c;
  while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
  return label;
}

// The form a key-in picture asks for, as a person reads it ("@K#### ^^Kb" asks 9999 AA): 9 a
// digit, A a letter, a a small letter, x any character. Other pictures: empty.
std::string keyin_form(std::string_view picture) {
  if (picture.size() < 3 || picture[0] != '@' || (picture[1] != 'K' && picture[1] != 'k')) return {};
  const std::size_t end = picture.find(picture[1], 2);
  std::string form;
  for (std::size_t i = 2; i < std::min(end, picture.size()); ++i) {
    switch (const char c = picture[i]) {
      case '#': case '<': form += '9'; break;
      case '@': case '^': form += 'A'; break;
      case '_': form += 'a'; break;
      case '?': form += 'x'; break;
      case '|': break;
      case '\\': if (i + 1 < end) form += picture[++i]; break;
      default: form += c;
    }
  }
  return form;
}

thread_local std::vector<const PrimeScope*> t_prime_scopes;

}  // namespace

PrimeScope::PrimeScope(FileManager& access, std::vector<std::pair<FieldBase*, const FieldBase*>> values)
    : access_(access), values_(std::move(values)) {
  t_prime_scopes.push_back(this);
}

PrimeScope::~PrimeScope() { std::erase(t_prime_scopes, this); }

void PrimeScope::apply(FileManager& access) {
  for (const PrimeScope* scope : t_prime_scopes)
    if (&scope->access_ == &access)
      for (const auto& [to, from] : scope->values_) data::assign_value(*to, *from);
}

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
  for (const SaveStep& step : save_steps_)
    if (step.pending && step.pending()) return true;
  return std::any_of(window().controls().begin(), window().controls().end(),
                     [](const Control& c) { return c.invalid; });
}

// ------------------------------------------------------------------------------------------
// Declaration

void FormManager::set_kind(std::function<std::string()> kind, std::vector<ControlId> kind_controls) {
  kind_ = std::move(kind);
  kind_controls_ = std::move(kind_controls);
}

void FormManager::add_state(std::string kind, ControlId id, ControlState state) {
  window().control(id);
  states_.push_back({std::move(kind), id, state, 0});
}

void FormManager::add_state_except(std::vector<std::string> kinds, ControlId id, ControlState state) {
  window().control(id);
  states_.push_back({{}, id, state, 0, std::move(kinds)});
}

void FormManager::add_right(std::string kind, ControlId id, int right, ControlState refused) {
  window().control(id);
  states_.push_back({std::move(kind), id, refused, right});
}

void FormManager::add_lookup(Lookup lookup) {
  if (window().binding(lookup.entry) == nullptr)
    rt::fault("lookup of window \"" + window().caption() + "\": control " +
              window().control(lookup.entry).name + " shows no value");
  if (!lookup.other || !lookup.key_of_other || lookup.key_of_other->parts().size() <= lookup.key_before.size())
    rt::fault("lookup of " + window().control(lookup.entry).name + " names no table and key");
  lookups_.push_back(std::move(lookup));
}

void FormManager::add_field_hook(ControlId id, std::function<Next()> hook) {
  window().control(id);
  field_hooks_.emplace(id, std::move(hook));
}

void FormManager::add_selection_hook(ControlId id, std::function<void()> hook) {
  window().control(id);
  selection_hooks_.emplace(id, std::move(hook));
}

void FormManager::add_button(ControlId id, std::function<void()> action, bool changes_record) {
  window().control(id);
  buttons_[id] = std::move(action);
  if (changes_record) record_buttons_.push_back(id);
}

void FormManager::add_hot_key(Keystroke key, std::function<void()> action) {
  hot_keys_.emplace_back(key, std::move(action));
}

// ------------------------------------------------------------------------------------------
// States per kind

void FormManager::apply_states() {
  const std::string kind = kind_ ? kind_() : std::string();
  for (const StateRule& r : states_) {
    if (!declared_.count(r.id)) {
      const Control& c = window().control(r.id);
      declared_[r.id] = {c.hidden, c.enabled, c.read_only, c.tooltip};
    }
  }
  std::vector<std::pair<ControlId, ControlState>> ruled;
  if (state_rule_) {
    for (const auto& [id, state] : state_rule_()) {
      ruled.emplace_back(id, state);
      if (const ControlId p = prompt_of(id))
        ruled.emplace_back(p, ControlState{.hidden = state.hidden, .disabled = state.disabled, .why = state.why});
      // A field shut to the user is shut to its lookup button too: the button would write it.
      for (const Lookup& l : lookups_)
        if (l.entry == id && l.button != 0 && (state.hidden || state.disabled || state.read_only))
          ruled.emplace_back(l.button, ControlState{.hidden = state.hidden, .disabled = true, .why = state.why});
    }
    for (const auto& [id, state] : ruled) {
      if (declared_.count(id)) continue;
      const Control& c = window().control(id);
      declared_[id] = {c.hidden, c.enabled, c.read_only, c.tooltip};
    }
  }
  for (const auto& [id, d] : declared_) {
    window().hide(id, d.hidden);
    window().enable(id, d.enabled);
    window().set_read_only(id, d.read_only);
  }
  // Only a reason told before goes again: a tooltip the form's hooks set stays theirs.
  for (ControlId id : told_why_) window().set_tooltip(id, declared_[id].tooltip);
  told_why_.clear();
  auto tell_why = [this](ControlId id, const ControlState& state) {
    if (!state.disabled || state.why.empty()) return;
    const std::string& own = declared_[id].tooltip;
    window().set_tooltip(id, own.empty() ? state.why : own + "\n" + state.why);
    told_why_.insert(id);
  };
  required_.clear();
  for (const StateRule& r : states_) {
    if (r.right != 0) {
      if (!(r.kind.empty() || r.kind == kind) || !rights_ || rights_(r.right)) continue;
    } else if (r.except ? std::find(r.except->begin(), r.except->end(), kind) != r.except->end() : r.kind != kind) {
      continue;
    }
    if (r.state.hidden) window().hide(r.id);
    if (r.state.disabled) window().disable(r.id);
    if (r.state.read_only) window().set_read_only(r.id);
    if (r.state.required) required_.insert(r.id);
    tell_why(r.id, r.state);
  }
  for (const auto& [id, state] : ruled) {
    if (state.hidden) window().hide(id);
    if (state.disabled) window().disable(id);
    if (state.read_only) window().set_read_only(id);
    if (state.required) required_.insert(id);
    tell_why(id, state);
  }
}

ControlId FormManager::prompt_of(ControlId id) const {
  const Control& c = window().control(id);
  if (id <= 1 || c.kind == ControlKind::Prompt) return 0;
  const Control& before = window().control(id - 1);
  return before.kind == ControlKind::Prompt && before.parent == c.parent ? before.id : 0;
}

bool FormManager::changes_states(ControlId id) const {
  return state_rule_ || std::find(kind_controls_.begin(), kind_controls_.end(), id) != kind_controls_.end();
}

// ------------------------------------------------------------------------------------------
// Lookups

Lookup* FormManager::lookup_of(ControlId entry) {
  for (Lookup& l : lookups_)
    if (l.entry == entry) return &l;
  return nullptr;
}

// The component of the other table's key that the field holds, the ones before it set from
// the fields that hold them.
FieldBase& FormManager::key_target(const Lookup& l) {
  const auto& parts = l.key_of_other->parts();
  for (std::size_t i = 0; i < l.key_before.size(); ++i) data::assign_value(*parts[i].field, *l.key_before[i]);
  return *parts[l.key_before.size()].field;
}

namespace {

// What a lookup's entry holds: a field of a record, or a number or a text the form keeps itself.
bool blank_value(const Binding& b) {
  if (const FieldBase* f = b.field()) return f->is_blank();
  if (const std::optional<Decimal> n = b.number()) return n->is_zero();
  return b.show(nullptr).find_first_not_of(' ') == std::string::npos;
}

void value_to(FieldBase& to, const Binding& b) {
  if (const FieldBase* f = b.field()) {
    data::assign_value(to, *f);
    return;
  }
  const std::optional<Decimal> n = b.number();
  if (!n || to.storage() == StorageClass::Text) to.set_text(b.show(nullptr));
  else if (to.storage() == StorageClass::Real) to.set_real(n->to_double());
  else if (to.type() == FieldType::Decimal) static_cast<DecimalField&>(to) = *n;
  else to.set_int(n->to_int());
}

void value_from(Binding& b, const FieldBase& from) {
  if (FieldBase* f = b.field()) data::assign_value(*f, from);
  else (void)b.take(from.storage() == StorageClass::Text ? std::string(from.get_text()) : from.to_display(), nullptr);
}

}  // namespace

// Reads the other table's row for the field's value into its buffer, where the name beside
// the entry shows it; a blank value clears that buffer.
bool FormManager::find_lookup(const Lookup& l) {
  Binding& value = *window().binding(l.entry);
  FileManager& other = *l.other;
  if (blank_value(value)) {
    other.buffer().clear();
    return l.blank_allowed;
  }
  const OpenGuard open(other, {.report = false});
  if (!open) return false;
  FieldBase& target = key_target(l);
  value_to(target, value);
  if (other.try_fetch(*l.key_of_other) == data::Status::Ok) {
    // The field takes the value as the other table spells it ("nl" found as "NL").
    value_from(value, target);
    return true;
  }
  other.buffer().clear();
  return false;
}

// The other table's list in select mode; its choice fills the field.
bool FormManager::choose_lookup(const Lookup& l) {
  if (!l.select) return false;
  window().display();
  // The list opens at what the field holds (a code typed that the table does not hold).
  FieldBase& target = key_target(l);
  value_to(target, *window().binding(l.entry));
  if (l.select() != Response::Completed) return false;
  value_from(*window().binding(l.entry), target);
  const auto& parts = l.key_of_other->parts();
  for (std::size_t i = 0; i < l.key_before.size(); ++i) data::assign_value(*l.key_before[i], *parts[i].field);
  if (window().control(l.entry).invalid) window().change(l.entry).invalid = false;
  window().display();
  return true;
}

// ------------------------------------------------------------------------------------------
// Refusals

Next FormManager::refuse(ControlId field, std::string text) {
  if (message_line_ != 0) {
    window().set_text(message_line_, std::move(text));
    refused_ = field;
  }
  return Next::Handled;
}

void FormManager::clear_refusal(ControlId id) {
  if (message_line_ == 0 || refused_ != id) return;
  window().set_text(message_line_, {});
  refused_ = 0;
}

std::string FormManager::label_of(ControlId id) const {
  const Control& c = window().control(id);
  for (ControlId before = id - 1; before >= 1; --before) {
    const Control& p = window().control(before);
    if (p.kind == ControlKind::Prompt && p.parent == c.parent) return plain_label(p.text);
  }
  return plain_label(c.text.empty() ? c.name : c.text);
}

// ------------------------------------------------------------------------------------------
// The window

bool FormManager::init() {
  name_procedure();
  switch (request_) {
    case Request::Delete:
      if (for_caller_) {
        set_response(errors().throw_message(11) == Severity::Benign ? Response::Completed : Response::Cancelled);
        return false;
      }
      // No window: the relation manager asks, deletes with the relation rules, and reports.
      set_response(relate_.delete_record(true) == Severity::Benign ? Response::Completed
                                                                    : Response::Cancelled);
      return false;
    case Request::Insert:
      // The parent's values first: the proposed number counts within the parent.
      if (access_.prime_record([this] { PrimeScope::apply(access_); }) != Severity::Benign) {
        set_response(Response::Cancelled);
        return false;
      }
      break;
    default:
      break;
  }
  // A row opened from a list to change or view: the frame's navigation saves it (as OK does)
  // and the list opens the next one. The open hook may take that back.
  const bool from_list = record_navigation::take_list_call();
  window().set_record_navigation(from_list && (request_ == Request::Change || request_ == Request::View));
  if (open_hook_) open_hook_();
  original_ = access_.buffer().clone();
  for (const Lookup& l : lookups_) {
    find_lookup(l);
    if (l.key) window().add_key(l.key);
  }
  for (const auto& hot : hot_keys_) window().add_key(hot.first);
  apply_states();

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
    if (save_stay_ != 0) window().disable(save_stay_);
  }
  return true;
}

// Whatever a form's own view mode leaves open, a row that is only shown takes no input. The
// locator of a list in the form (an immediate entry) only finds rows, and stays.
void FormManager::lock_for_view() {
  for (const Control& c : window().controls())
    if (takes_value(c.kind) && !(c.kind == ControlKind::Entry && c.immediate) && !open_in_view_.count(c.id))
      window().set_read_only(c.id);
  for (const Lookup& l : lookups_)
    if (l.button != 0 && !open_in_view_.count(l.entry)) window().disable(l.button);
  for (ControlId id : record_buttons_) window().disable(id);
}

void FormManager::set_view_mode() {
  for (const Control& c : window().controls())
    if (c.kind == ControlKind::Entry || c.kind == ControlKind::Text) window().set_read_only(c.id);
}

Next FormManager::take_field_accepted(ControlId id) {
  if (const Control& c = window().control(id); c.invalid) {
    // The typed text does not fit the entry's picture: the field keeps it, and the line under
    // the fields says so.
    std::string label = label_of(id);
    if (!label.empty() && label.back() == '.') label.pop_back();
    const std::string form = keyin_form(c.picture);
    return refuse(id, "De waarde \"" + c.value + "\" past niet bij " + label + (form.empty() ? "" : " (" + form + ")") + ".");
  }
  // A value the other table does not hold opens its list; cancelling it leaves the value
  // refused.
  if (Lookup* l = lookup_of(id); l && !find_lookup(*l) && !choose_lookup(*l)) {
    errors().set_field(label_of(id));
    std::string text = errors().message_text(18, l->other->def().info.display_name);
    std::replace(text.begin(), text.end(), '|', ' ');
    return refuse(id, std::move(text));
  }
  // The table's rules on "OK" are the write's: it checks every field once and says which
  // refused (see focus_refused).
  Binding* b = window().binding(id);
  FieldBase* f = b ? b->field() : nullptr;
  if (!accepting_all_ && f && &f->record() == &access_.buffer() &&
      access_.validate_field(f->number(), false) != Severity::Benign)
    return refuse(id, access_.refused_text());
  for (auto [it, end] = field_hooks_.equal_range(id); it != end; ++it)
    if (it->second() != Next::Default) return Next::Handled;
  clear_refusal(id);
  return Next::Default;
}

Next FormManager::take_event(const Event& e) {
  if (e.control == 0 && window().record_navigation()) {
    if (const auto move = record_navigation::of_event(e.kind)) {
      record_navigation::request(*move);
      const Next next = take_completed();
      // Not saved: the form stays on its row, and the list stays where it is.
      if (next != Next::Close) record_navigation::take_request();
      return next;
    }
  }
  if (e.kind == EventKind::Key) {
    for (const auto& [key, action] : hot_keys_) {
      if (key == e.key) {
        action();
        if (closing()) return Next::Close;
        // A window key may change what the states follow (it reveals a control).
        if (state_rule_) apply_states();
        return Next::Handled;
      }
    }
  }
  return WindowManager::take_event(e);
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
  for (const Lookup& l : lookups_) {
    const bool by_key = e.kind == EventKind::Key && l.key && e.key == l.key && e.control == l.entry;
    const bool by_button = e.kind == EventKind::Accepted && l.button != 0 && e.control == l.button;
    if (!by_key && !by_button) continue;
    if (window().usable(l.entry) && !window().control(l.entry).read_only && choose_lookup(l)) {
      // The chosen value is accepted like a typed one: its rules, hooks and the kind's states.
      if (take_field_accepted(l.entry) == Next::Default && changes_states(l.entry)) apply_states();
    }
    window().select(l.entry);
    return Next::Handled;
  }
  if (e.kind == EventKind::Accepted) {
    if (auto it = buttons_.find(e.control); it != buttons_.end()) {
      it->second();
      return Next::Handled;
    }
    if (save_stay_ != 0 && e.control == save_stay_) {
      if (request_ != Request::Insert && request_ != Request::Change) return Next::Handled;
      if (!accept_all()) return Next::Handled;
      const Saved s = save();
      if (s == Saved::GivenUp) {
        set_response(saved_ ? Response::Completed : Response::Cancelled);
        return Next::Close;
      }
      if (s != Saved::Yes) {
        focus_refused();
        return Next::Handled;
      }
      // The form goes on with the record it stored, as a change of it.
      saved_ = true;
      request_ = Request::Change;
      original_ = access_.buffer().clone();
      if (!captions_.change.empty()) window().set_caption(captions_.change);
      apply_states();
      reset(true);
      if (after_save_stay_) after_save_stay_();
      return Next::Handled;
    }
  }
  return WindowManager::take_field_event(e);
}

Next FormManager::take_accepted(const Event& e) {
  if (e.control != ok_control() && e.control != cancel_control() && takes_value(window().control(e.control).kind)) {
    if (take_field_accepted(e.control) != Next::Default) {
      window().select(e.control);
      return Next::Handled;
    }
    if (changes_states(e.control)) apply_states();
  }
  return WindowManager::take_accepted(e);
}

Next FormManager::take_new_selection(const Event& e) {
  for (auto [it, end] = selection_hooks_.equal_range(e.control); it != end; ++it) it->second();
  return WindowManager::take_new_selection(e);
}

Next FormManager::take_close_event() {
  if ((request_ == Request::Insert || request_ == Request::Change) && changed() &&
      errors().throw_message(10) != Severity::Benign)
    return Next::Handled;
  const Next n = WindowManager::take_close_event();
  // What save-and-stay stored stays stored: the caller reads it again.
  if (n == Next::Default && saved_) set_response(Response::Completed);
  return n;
}

bool FormManager::accept_all() {
  // Every field is accepted again in screen order; the first that fails takes the focus.
  struct Accepting {
    bool& on;
    explicit Accepting(bool& flag) : on(flag) { on = true; }
    ~Accepting() { on = false; }
  };
  {
    const Accepting accepting(accepting_all_);
    for (const Control& c : window().controls()) {
      if (!takes_value(c.kind) || c.read_only || !window().usable(c.id)) continue;
      if (take_field_accepted(c.id) != Next::Default) {
        window().select(c.id);
        return false;
      }
    }
  }
  for (const Control& c : window().controls()) {
    if (!required_.count(c.id) || !window().usable(c.id)) continue;
    Binding* b = window().binding(c.id);
    const bool blank = b && b->field() ? b->field()->is_blank()
                                       : c.value.find_first_not_of(' ') == std::string::npos;
    if (!blank) continue;
    message_service()->show({.title = "Fout",
                             .text = "De waarde voor " + label_of(c.id) + " moet worden ingevuld.",
                             .icon = MessageIcon::Exclamation,
                             .buttons = MessageButtons::Ok});
    window().select(c.id);
    return false;
  }
  return true;
}

Next FormManager::take_completed() {
  if (request_ == Request::View) {
    set_response(Response::Cancelled);
    return Next::Close;
  }
  if (request_ != Request::Insert && request_ != Request::Change) return WindowManager::take_completed();
  if (!accept_all()) return Next::Handled;
  switch (save()) {
    case Saved::Yes:
      set_response(Response::Completed);
      return Next::Close;
    case Saved::GivenUp:
      set_response(saved_ ? Response::Completed : Response::Cancelled);
      return Next::Close;
    case Saved::No:
      focus_refused(for_caller_ ? refused_rule_ : 0);
      break;
  }
  return Next::Handled;
}

void FormManager::focus_refused(int number) {
  if (number == 0) number = access_.refused_field();
  if (number == 0) return;
  const FieldBase& refused = access_.buffer().field(number);
  for (const Control& c : window().controls()) {
    Binding* b = takes_value(c.kind) ? window().binding(c.id) : nullptr;
    if (b && b->field() == &refused && window().usable(c.id)) {
      window().select(c.id);
      return;
    }
  }
}

// Not saved: reported already, and the form stays open with the user's values (or the stored
// record, where someone else changed it meanwhile).
FormManager::Saved FormManager::save() {
  history_->copy_from(access_.buffer());
  if (for_caller_) {
    refused_rule_ = 0;
    return access_.validate_record(true, &refused_rule_) == Severity::Benign ? Saved::Yes : Saved::No;
  }
  if (save_steps_.empty()) {
    if (request_ == Request::Insert) return access_.insert() == Severity::Benign ? Saved::Yes : Saved::No;
    return save_change();
  }
  // The record and the writes that belong to it are kept together or not at all.
  const FileManager::State before = access_.save_state();
  Transaction tx({&access_});
  if (tx.status() != data::Status::Ok) {
    FileManager& failed = tx.failed_table() ? *tx.failed_table() : access_;
    failed.report_message(27, tx.status(), tx.error_text());
    return Saved::No;
  }
  const Saved written =
      request_ == Request::Insert ? (access_.insert() == Severity::Benign ? Saved::Yes : Saved::No) : save_change();
  if (written != Saved::Yes) return written;
  for (const SaveStep& step : save_steps_) {
    if (step.write && step.write() != Severity::Benign) {
      tx.rollback();
      access_.restore_state(before);
      return Saved::No;
    }
  }
  if (const data::Status committed = tx.commit(); committed != data::Status::Ok) {
    access_.report_message(27, committed, tx.error_text());
    access_.restore_state(before);
    return Saved::No;
  }
  for (const SaveStep& step : save_steps_)
    if (step.saved) step.saved();
  return Saved::Yes;
}

FormManager::Saved FormManager::save_change() {
  // The file manager tells whether someone else changed the row since the form read it, and
  // then puts the stored row in the buffer. The user's values are in the history record, so
  // Ctrl+H brings them back field by field.
  const Severity saved = relate_.update(true);
  if (saved == Severity::Benign) return Saved::Yes;
  if (access_.last_status() == data::Status::RecordChanged && errors().last_reported() == 8) {
    original_ = access_.buffer().clone();
    window().discard_refused();
    return Saved::No;
  }
  // "No" to trying the failed write again closes the form without saving; "Annuleren" and any
  // other failure (reported already) leave the user's values in the form.
  if (saved == Severity::Cancel && errors().last_reported() == 40) return Saved::GivenUp;
  return Saved::No;
}

}  // namespace rt::ui
