#pragma once
// The party block of a document's header: the field that holds the relation, the defaults that
// come with another relation, the check of the header's payment condition, and the relation
// that stands for passing customers, each with an address of its own. Which relation fits,
// what its defaults are and which condition is refused are the business's (ovlogic/party.h);
// the block does when: once per relation put in, at open for a new document, and on every
// change of the condition.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/ui/kit/form.h"

namespace rt::ui {

// The hooks outlive nothing of the form: a form's state that keeps the Party below is taken by
// a plain pointer in them, never shared, or the two would keep each other alive past the form.
struct PartyBlock {
  FieldBase* relation = nullptr;
  // A new document takes the defaults of a relation it carries at open; a stored one keeps its
  // own. Null: every document is a stored one.
  std::function<bool()> is_new;
  // The relation put in (read by the hook): empty accepts it; a text refuses it, told first
  // unless refused_quietly. A refused relation is emptied and takes the focus.
  std::function<std::string()> fits;
  // The relation's defaults into the header, once `fits` accepted it.
  std::function<void()> take;

  // The header's payment condition (null: none): checked when the user changes it and after
  // the defaults, never at open of a stored document. Empty accepts; a text is told, the field emptied and focused.
  FieldBase* condition = nullptr;
  std::function<std::string()> check_condition;

  // How a refusal is told.
  std::function<void(std::string_view)> tell;

  // The relation that stands for passing customers (null or 0: none). Its `choose_address`
  // button is shown for it alone and pressed at once while `address` is blank, so that the user
  // picks the customer straight away; `contact` (null: none) is emptied, the passing relation has
  // no contact person of its own.
  std::function<std::int64_t()> passing;
  std::string choose_address;
  FieldBase* address = nullptr;
  FieldBase* contact = nullptr;
  // The document is only looked at: the button is off and nothing is pressed.
  std::function<bool()> viewing;

  // After a relation put in was taken (true) or refused (false): what follows either way.
  std::function<void(bool taken)> settled;
  // After the block's work at open: whether the relation's defaults were taken then.
  std::function<void(bool taken)> opened;
};

// The block of a running form, for what its other rules ask of the relation.
class Party {
public:
  explicit Party(PartyBlock block) : block_(std::move(block)) {}
  // The defaults, when the relation differs from the one they were last taken for: false when
  // it does not. A relation refused is emptied.
  bool take();
  // The defaults are taken again for the next relation put in, even the same one.
  void forget() { taken_for_ = 0; }
  // The relation whose defaults the header holds; a rule of the form that put them in itself
  // says so, for the block to leave them.
  std::int64_t taken_for() const { return taken_for_; }
  void taken_by_form() { taken_for_ = block_.relation->get_int(); }
  // The relation now is the one that stands for passing customers.
  bool passing() const { return passing_; }
  // Refuses a payment condition the check does not accept: false when it did so.
  bool check_condition();

  // The block's hooks, as add_party_block wires them.
  void shown(Window& w) { window_ = &w; }
  void open();
  void user_accepted(const FieldBase& field);

private:
  void follow_passing();
  void offer_address() const;
  void focus(const FieldBase& field) const;

  PartyBlock block_;
  Window* window_ = nullptr;
  std::int64_t taken_for_ = 0;
  bool passing_ = false;
};

// Adds the block to the form's hooks: before_show and on_open after the form's own,
// on_user_accepted before the form's own (whose rules see the defaults), and the state of the
// passing customers' button.
std::shared_ptr<Party> add_party_block(FormDecl& form, PartyBlock block);

}  // namespace rt::ui
