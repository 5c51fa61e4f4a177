/*
 * Takes over a relation put in a document's header: asks whether it fits, brings its defaults,
 * checks the payment condition and offers the address choice for passing customers. Both open and
 * user_accepted lead to take, which compares the field with taken_for_ and does nothing for a
 * relation already taken. add_party_block chains these steps into the form's hooks; shown has to
 * come before open, since focusing a field and pressing the address button are skipped while
 * window_ is null.
 */
#include "runtime/ui/kit/party.h"

#include <utility>
#include <vector>

#include "runtime/core/fault.h"
#include "runtime/data/table.h"
#include "runtime/ui/window.h"

namespace rt::ui {

void Party::focus(const FieldBase& field) const {
  if (window_ == nullptr) return;
  if (const ControlId id = window_->find(control_of(field))) window_->select(id);
}

void Party::follow_passing() {
  const std::int64_t relation = block_.relation->get_int();
  const std::int64_t passing = block_.passing ? block_.passing() : 0;
  // A blank relation is 0, and so is the answer when no passing relation is set; without the first
  // test those two would match.
  passing_ = relation != 0 && relation == passing;
  if (passing_ && block_.contact != nullptr) block_.contact->clear();
}

void Party::offer_address() const {
  if (!passing_ || block_.choose_address.empty() || window_ == nullptr) return;
  if (block_.address != nullptr && block_.address->get_int() != 0) return;
  if (block_.viewing && block_.viewing()) return;
  window_->post({.kind = EventKind::Accepted, .control = window_->id_of(block_.choose_address)});
}

bool Party::check_condition() {
  if (block_.condition == nullptr || !block_.check_condition) return true;
  const std::string refusal = block_.check_condition();
  if (refusal.empty()) return true;
  if (block_.tell) block_.tell(refusal);
  block_.condition->clear();
  focus(*block_.condition);
  return false;
}

bool Party::take() {
  FieldBase& relation = *block_.relation;
  if (relation.get_int() == taken_for_) return false;
  const std::string refusal = block_.fits ? block_.fits() : std::string();
  if (!refusal.empty()) {
    if (refusal != refused_quietly && block_.tell) block_.tell(refusal);
    relation.clear();
    // 0 equals the emptied field, so accepting it blank does nothing more, while the same refused
    // number typed again is asked about again.
    taken_for_ = 0;
    follow_passing();
    focus(relation);
    if (block_.settled) block_.settled(false);
    return true;
  }
  // Done on both sides of the hook: passing() is right while it runs, and a relation or contact it
  // fills in is followed afterwards.
  follow_passing();
  if (block_.take) block_.take();
  follow_passing();
  taken_for_ = relation.get_int();
  check_condition();
  offer_address();
  if (block_.settled) block_.settled(true);
  return true;
}

void Party::open() {
  const bool fresh = block_.is_new && block_.is_new();
  // A new document carrying relation 12 compares 12 with 0 and takes the defaults; a stored one
  // compares 12 with 12 and keeps its own.
  taken_for_ = fresh ? 0 : block_.relation->get_int();
  const bool taken = take();
  // A stored document opens without a word about its condition: the check is on a change.
  if (!taken) {
    follow_passing();
    offer_address();
  }
  if (block_.opened) block_.opened(taken);
}

void Party::user_accepted(const FieldBase& field) {
  if (&field == block_.relation) take();
  else if (&field == block_.condition) check_condition();
}

std::shared_ptr<Party> add_party_block(FormDecl& form, PartyBlock block) {
  if (block.relation == nullptr) fault(form.procedure + " declares a party block without its relation");
  const std::string button = block.choose_address;
  const auto viewing = block.viewing;
  auto party = std::make_shared<Party>(std::move(block));
  form.before_show = [old = std::move(form.before_show), party](Window& w) {
    if (old) old(w);
    party->shown(w);
  };
  form.on_open = [old = std::move(form.on_open), party] {
    if (old) old();
    party->open();
  };
  form.on_user_accepted = [old = std::move(form.on_user_accepted), party](const FieldBase& field) {
    party->user_accepted(field);
    if (old) old(field);
  };
  if (!button.empty()) {
    form.control_states = [old = std::move(form.control_states), party, button, viewing] {
      std::vector<std::pair<std::string, ControlState>> out;
      if (old) out = old();
      out.push_back({button, {.hidden = !party->passing(), .disabled = viewing && viewing()}});
      return out;
    };
  }
  return party;
}

}  // namespace rt::ui
