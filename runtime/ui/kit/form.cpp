/*
 * Builds a window from a form's declaration, attaches the declared behaviour to it and runs it for
 * one request on a record. run_form leads the way: it settles the request and the reservation,
 * resolves the lookups, has form_spec make the controls, and has wire find them again by name to
 * hang hooks on. The two halves meet in those names, so a suffix such as "Zoek" or "Groep" must be
 * the same where a control is made and where it is looked up. FormLocals carries typed passwords
 * and locator texts from the building half to the save.
 */
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/refused_request.h"
#include "runtime/ui/popup.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "runtime/core/fault.h"
#include "runtime/core/messages.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/table.h"
#include "runtime/data/view.h"
#include "runtime/ui/child_list.h"
#include "runtime/ui/form_fields.h"
#include "runtime/ui/form_manager.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/kit/registry.h"
#include "runtime/ui/spec.h"

namespace rt::ui {

namespace {

// What a stored password shows as: never the stored value, and nothing a keyboard types by
// mistake.
// A child list's tooltip while the new record it belongs to is not stored yet.
constexpr std::string_view child_until_stored = "Beschikbaar zodra het nieuwe item is opgeslagen.";

// Also the sign that nothing was typed: store_passwords skips an entry that still holds exactly
// this text, and the open hook in wire puts it there for a field that is not blank.
constexpr std::string_view password_mask = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

// What the controls of the declaration's capabilities are bound to while the form runs.
struct FormLocals {
  // One password entry while the form runs. The control is bound to `typed` and not to the field,
  // so the record's buffer keeps the stored value until store_passwords runs in the save. `id`
  // stays 0 until wire fills it in, as the window does not exist yet when field_control makes the
  // entry.
  struct Password {
    const FormField* field = nullptr;
    ControlId id = 0;
    std::string typed;    // as the entry shows it: the mask while the stored value stays
    std::string at_open;  // what it showed when the form opened
  };
  // Deques and not vectors: the bindings made in field_control and child_control, and the lambdas
  // in wire, hold references to elements, which stay valid when more are added at the end of a
  // deque. A vector would move its elements as it grows and leave those references dangling.
  std::deque<Password> passwords;
  std::deque<std::string> locators;
};

// A key the form does not store blank (required_keys below).
struct RequiredKey {
  const Key* key;
  ControlId control;   // the first of its fields on the form
  std::string prompt;  // that field's prompt, as the message names it
};

// The form manager with the declaration's own rules put around its steps. It holds the declaration
// and the locals by reference, so both must outlive it; run_form declares them first for that
// reason.
class FormWindow final : public FormManager {
public:
  FormWindow(Window& w, const FormDecl& d, Request request, FormLocals& locals)
      : FormManager(w, d.procedure, *d.access, *d.relate, request), d_(d), locals_(locals) {}

  std::vector<ControlId> read_only_in_view;
  std::vector<RequiredKey> required;
  // Null unless the declaration has a wizard. run_form sets it after wire and before the form
  // runs, and refusals then go to the wizard's page instead of a message box.
  Wizard* wizard = nullptr;  // the form's tabs are its pages

  // The save. For a new or changed record the checks run from the cheapest to the one that writes:
  // required keys, then the declaration's before_store, then the passwords, and the manager stores
  // after that. A check that fails answers Handled without reaching the manager, so nothing is
  // stored and the later checks do not run. Other requests go straight to the manager.
  Next take_completed() override {
    if (request() == Request::Insert || request() == Request::Change) {
      for (const RequiredKey& r : required) {
        if (!r.key->all_blank()) continue;
        rt::message_service()->show({.title = "Fout",
                                     .text = "De waarde voor " + r.prompt + " moet worden ingevuld.",
                                     .icon = rt::MessageIcon::Exclamation,
                                     .buttons = rt::MessageButtons::Ok});
        window().select(r.control);
        return Next::Handled;
      }
      if (d_.before_store) {
        // A verdict that holds a value is a refusal. With a wizard the whole verdict goes to its
        // page. Otherwise message and field count separately: an empty message shows no box, which
        // suits a hook that told the user itself, and an empty field leaves the focus where it is.
        if (const Verdict v = d_.before_store()) {
          if (wizard != nullptr) {
            wizard->show_refusal(*v);
            return Next::Handled;
          }
          if (!v->message.empty())
            rt::message_service()->show({.title = "Fout",
                                         .text = v->message,
                                         .icon = rt::MessageIcon::Exclamation,
                                         .buttons = rt::MessageButtons::Ok});
          if (!v->field.empty()) window().select(window().id_of(v->field));
          return Next::Handled;
        }
      }
      // Last of the checks because it writes into the record's fields: a refusal above leaves them
      // as they were. It also means that before_store still sees the stored password in the field,
      // not the one just typed.
      if (!store_passwords()) return Next::Handled;
    }
    const Next s = FormManager::take_completed();
    if (s == Next::Handled && wizard != nullptr) show_refused_page();
    return s;
  }

  bool init() override {
    // Before the manager's own init, so the hook finds the window built but not yet started. A
    // delete skips it, so whatever a declaration sets up in before_show must not be counted on
    // there.
    if (request() != Request::Delete && d_.before_show) d_.before_show(window());
    return FormManager::init();
  }

  // The fields the table names; the form manager then locks every other control that takes a
  // value, since a record that is only shown takes no input at all.
  void set_view_mode() override {
    for (ControlId id : read_only_in_view) {
      if (window().control(id).kind == ControlKind::DropList) window().disable(id);
      else window().set_read_only(id);
    }
  }

  // A button that saves and closes: "OK" is pressed for it, and the form remembers whether
  // that save ended the form.
  void press_ok_for(const FormButton& b) {
    // The address of the button in the declaration, which run_form compares again after the form
    // closed. It must be noted before the "OK" is posted, since take_accepted reads it when that
    // event arrives.
    ok_for_ = &b;
    window().select(ok_control());
    window().post(Event{.kind = EventKind::Accepted, .control = ok_control()});
  }
  // The button whose save the form ended on (null: none).
  const FormButton* stored_for() const { return stored_for_; }

  Next take_accepted(const Event& e) override {
    // Only the "OK" the button posted counts: a refused save forgets the button, and a later
    // "OK" of the user's own is a plain one.
    const FormButton* by = e.control == ok_control() ? std::exchange(ok_for_, nullptr) : nullptr;
    const Next n = FormManager::take_accepted(e);
    // Three things must hold: the "OK" was posted for a button, the form closes, and the record
    // was completed. If the save is refused the form stays open and stored_for_ stays null, so the
    // button's flag comes out false unless a later press of it succeeds.
    if (by != nullptr && n == Next::Close && response() == Response::Completed) stored_for_ = by;
    return n;
  }

  Next take_field_accepted(ControlId id) override {
    // The manager goes first and its answer stands when it is not Default: field_check sees only
    // values that passed the manager's own step. A control without a field behind it, such as a
    // value the window keeps itself, is not checked.
    Next s = FormManager::take_field_accepted(id);
    if (s != Next::Default || !d_.field_check) return s;
    Binding* b = window().binding(id);
    FieldBase* f = b != nullptr ? b->field() : nullptr;
    if (f == nullptr || d_.field_check(*f)) return Next::Default;
    // Refused without a box, yet not without a word: the line under the fields says which
    // value the table does not take.
    return refuse(id, "De waarde voor " + label_for(*f) + " is niet toegestaan.");
  }

private:
  const FormButton* ok_for_ = nullptr;
  const FormButton* stored_for_ = nullptr;

  // The store refused a field (the write has told why): a wizard shows the field's page,
  // whose controls the form could not focus while it was hidden.
  void show_refused_page() {
    // The number is 0 when the store named no field. Otherwise the control is found by the address
    // of the field in the table's buffer, not by name, so a control showing a field of the same
    // name in another record does not match. The message is left empty because the write has
    // already told the user.
    const int number = access().refused_field();
    if (number == 0) return;
    const FieldBase& refused = access().buffer().field(number);
    for (const Control& c : window().controls()) {
      Binding* b = takes_value(c.kind) ? window().binding(c.id) : nullptr;
      if (b == nullptr || b->field() != &refused || c.name.empty()) continue;
      wizard->show_refusal({c.name, {}});
      return;
    }
  }

  // The field's prompt as a message names it ("&Getal:" gives Getal).
  std::string label_for(const FieldBase& field) const {
    // Searches the tabs in the order declared and takes the first field that matches. The field's
    // own name is the answer only when no tab shows it; a field shown with an empty prompt gives
    // an empty label.
    for (const FormTab& t : d_.tabs)
      for (const FormField& ff : t.fields) {
        if (ff.field != &field) continue;
        std::string label;
        for (char c : ff.prompt)
          if (c != '&') label += c;
        while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
        return label;
      }
    return std::string(field.name());
  }

  // The typed passwords into their fields; false when one cannot be stored (the user is told).
  bool store_passwords() {
    // Three cases per entry. The mask unchanged: the field is left alone. An emptied entry: the
    // field is set to an empty text without hashing, which clears the password. Any other text:
    // `hash` turns it into the text to store, and without a `hash`, or when it answers false, the
    // save stops with the focus on that entry. Entries handled before the failing one have their
    // new text in the buffer by then; `typed` is kept, so the next save does them again.
    for (FormLocals::Password& p : locals_.passwords) {
      FieldBase& field = *p.field->field;
      if (p.typed == password_mask) continue;
      std::string stored;
      if (!p.typed.empty() && (!p.field->hash || !p.field->hash(p.typed, stored))) {
        rt::message_service()->show({.title = "Fout",
                                     .text = "Het wachtwoord kan niet worden opgeslagen.",
                                     .icon = rt::MessageIcon::Exclamation,
                                     .buttons = rt::MessageButtons::Ok});
        window().select(p.id);
        return false;
      }
      field.set_text(stored);
    }
    return true;
  }

  const FormDecl& d_;
  FormLocals& locals_;
};

// Joins the table's prefix and the field's name. control_of and ControlName give declarations the
// same text, so a state or a right can point at a field's control without spelling out its name.
std::string control_name(const FieldBase& f) {
  return "?" + std::string(f.record().def().prefix()) + ":" + std::string(f.name());
}

// The control a rule of the declaration names (a state, a kind's, a right's): a name the
// window does not have is a fault of the declaration, never a rule that silently does nothing.
ControlId ruled_control(const FormDecl& d, const Window& w, std::string_view name, std::string_view rule) {
  // A found control has an id other than 0. Nothing is returned after the fault, so this function
  // counts on rt::fault not coming back.
  if (const ControlId id = w.find(name)) return id;
  rt::fault(d.procedure + ": " + std::string(rule) + " names the control " + std::string(name) +
            ", which the window does not have");
}

// "&Code:" names the field Code in a message.
std::string field_label(const FormField& f) {
  // Drops each "&" and then colons and blanks from the end, in whatever order they stand: "&Naam :
  // " becomes "Naam : " and then "Naam". A colon inside the text stays.
  std::string label;
  for (char c : f.prompt)
    if (c != '&') label += c;
  while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
  return label;
}

// The unique keys of text by which the list shows the rows, when the form shows their fields.
// A row that is blank in such a key would be missing from the list (its keys leave blank rows
// out) or sit there without a code. Keys that number themselves may be blank until stored.
std::vector<RequiredKey> required_keys(const FormDecl& d, const Window& w) {
  // Works from the sort orders of the declared list. Without a list there is nothing to require,
  // and FormWindow::take_completed then checks no keys.
  std::vector<RequiredKey> out;
  if (!d.list) return out;
  auto on_form = [&d](const FieldBase* field) -> const FormField* {
    for (const FormTab& t : d.tabs)
      for (const FormField& f : t.fields)
        if (f.field == field) return &f;
    return nullptr;
  };
  for (const SortOrder& order : d.list().orders) {
    const Key* key = order.key;
    // Left out are orders without a key, keys that allow duplicates, keys that number themselves
    // and keys without parts.
    if (key == nullptr || !key->unique() || key->autonumbered() || key->parts().empty()) continue;
    bool text = true;
    for (const KeyPart& part : key->parts()) {
      const FieldType type = part.field->type();
      // One part that is no text, or that no tab shows, drops the whole key: the user could not be
      // sent to a field that is not there. With a key of two text fields that are both shown, the
      // message and the focus go to the first of them.
      text = text && (type == FieldType::String || type == FieldType::CString) && on_form(part.field);
    }
    if (!text) continue;
    const FormField& shown = *on_form(key->parts().front().field);
    out.push_back({key, w.id_of(control_name(*shown.field)), field_label(shown)});
  }
  return out;
}

// The name of a field's control: its own, or the field's ("?LND:CODE").
std::string name_of(const FormField& f) {
  if (f.name.empty() && f.field == nullptr) rt::fault("a form's value without a field names no control");
  return f.name.empty() ? control_name(*f.field) : f.name;
}

// The text a field holds, as the kind of record and states compare it.
std::string text_of(const FieldBase& f) {
  // Fields stored as text are compared raw, others as they are displayed. A kind declared for a
  // number field must therefore be written the way that field shows it.
  return f.storage() == StorageClass::Text ? std::string(f.get_text()) : f.to_display();
}

// A lookup's line: its prompt, the entry, the button that opens the other table's list and the
// name of the row found.
ControlSpec lookup_row(const FormField& f, ControlSpec entry) {
  const std::string name = name_of(f);
  std::vector<ControlSpec> parts{prompt(f.prompt), std::move(entry.tip(f.tooltip))};
  // The entry is still the last part here. Its name and width must be set before the button is
  // added, or they would land on the button.
  parts.back().control.name = name;
  if (f.width > 0) parts.back().width(f.width);
  ControlSpec choose = button(name + "Zoek", f.lookup.button_icon.empty() ? "..." : "");
  choose.tip(f.lookup.button_tip.empty() ? std::string("Kies uit de lijst") : f.lookup.button_tip).width(14).lookup();
  if (!f.lookup.button_icon.empty()) choose.icon(f.lookup.button_icon);
  parts.push_back(std::move(choose));
  if (f.lookup.name_text) parts.push_back(string(name + "Naam", rt::ui::bind(f.lookup.name_text, nullptr)));
  else if (f.lookup.name != nullptr) parts.push_back(string(name + "Naam", bind(*f.lookup.name)));
  return row(std::move(parts));
}

ControlSpec field_control(const FormField& f, FormLocals& locals) {
  const std::string name = name_of(f);
  // A value the window keeps itself, with no field behind it. A declaration that gives both a
  // field and a value is treated as a field, by the switch below. Kinds that have no branch of
  // their own here, such as Date or Memo, become a plain entry on the value.
  if (f.value != nullptr && f.field == nullptr) {
    if (f.kind == FormField::Kind::Lookup) return lookup_row(f, entry(name, f.value, f.picture));
    if (f.kind == FormField::Kind::Check) return check(name, f.prompt, f.value).tip(f.tooltip);
    if (f.kind == FormField::Kind::DropList) {
      ControlSpec list = drop_list(name, f.value, f.choices);
      // For a drop list the declared width counts only together with entry_width; without it the
      // width is ignored. The same holds for the field's drop list and spin below, while plain
      // entries take any width above 0.
      if (f.entry_width && f.width > 0) list.width(f.width).control.entry_width = true;
      return row({prompt(f.prompt), std::move(list.tip(f.tooltip).striped(f.choice_value != nullptr))});
    }
    if (f.kind == FormField::Kind::Button) {
      ControlSpec b = button(name, f.prompt).tip(f.tooltip);
      if (f.width > 0) b.width(f.width);
      if (!f.icon.empty()) b.icon(f.icon);
      return b;
    }
    if (f.kind == FormField::Kind::Radio) {
      std::vector<ControlSpec> radios;
      for (const Choice& c : parse_choices(f.choices)) radios.push_back(radio(c.text, c.value));
      return option(name, f.prompt, f.value, std::move(radios)).tip(f.tooltip);
    }
    if (f.kind == FormField::Kind::Display) {
      ControlSpec d = string(name, f.value, f.picture);
      if (f.width > 0) d.width(f.width);
      return row({prompt(f.prompt), std::move(d.tip(f.tooltip))});
    }
    if (f.kind == FormField::Kind::Spin) {
      ControlSpec s(ControlKind::Spin, name);
      s.picture(f.picture).range(f.low, f.high).bind(f.value);
      if (f.width > 0) s.width(f.width);
      return row({prompt(f.prompt), std::move(s.tip(f.tooltip))});
    }
    ControlSpec e = entry(name, f.value, f.picture);
    if (f.width > 0) e.width(f.width);
    return row({prompt(f.prompt), std::move(e.tip(f.tooltip))});
  }
  switch (f.kind) {
    case FormField::Kind::Password: {
      // The form's own text is bound, not the field, so controls found by their field (the kind of
      // record, the field checks) do not see this one. wire reaches it through FormLocals instead.
      FormLocals::Password& p = locals.passwords.emplace_back();
      p.field = &f;
      ControlSpec e = entry(name, bind(p.typed), f.picture.empty() ? std::string("@s8") : f.picture).password();
      if (f.width > 0) e.width(f.width);
      return row({prompt(f.prompt), std::move(e.tip(f.tooltip))});
    }
    case FormField::Kind::Check: {
      // Named as declared: two boxes may show one field under two texts.
      ControlSpec box = check(f.prompt, *f.field);
      box.control.name = name;
      return std::move(box.tip(f.tooltip));
    }
    case FormField::Kind::Spin: {
      ControlSpec box = spin(*f.field, f.picture, f.low, f.high);
      if (f.entry_width && f.width > 0) box.width(f.width).control.entry_width = true;
      return row({prompt(f.prompt), std::move(box.tip(f.tooltip))});
    }
    // A table's rows are striped as a list's are.
    case FormField::Kind::DropList: {
      ControlSpec list = drop_list(name, bind(*f.field), f.choices);
      if (f.entry_width && f.width > 0) list.width(f.width).control.entry_width = true;
      return row({prompt(f.prompt), std::move(list.tip(f.tooltip).striped(f.choice_value != nullptr))});
    }
    case FormField::Kind::DropCombo: {
      ControlSpec combo = drop_combo(name, nullptr, f.choices);
      combo.picture(f.picture).bind(*f.field).tip(f.tooltip).striped(f.choice_value != nullptr);
      return row({prompt(f.prompt), std::move(combo)});
    }
    case FormField::Kind::Memo: {
      ControlSpec memo = text_box(*f.field, f.lines > 0 ? f.lines : 3);
      memo.control.name = name;
      return row({prompt(f.prompt), std::move(memo.tip(f.tooltip))});
    }
    case FormField::Kind::Radio: {
      std::vector<ControlSpec> radios;
      for (const Choice& c : parse_choices(f.choices)) radios.push_back(radio(c.text, c.value));
      return option(name, f.prompt, bind(*f.field), std::move(radios)).tip(f.tooltip);
    }
    case FormField::Kind::Lookup:
      return lookup_row(f, entry(*f.field, f.picture));
    case FormField::Kind::Colour: {
      ControlSpec b = colour_button(name, f.prompt);
      b.bind(bind(*f.field)).tip(f.tooltip);
      if (f.width > 0) b.width(f.width);
      return b;
    }
    case FormField::Kind::Image: {
      // The pointer and the folder function are copied into the lambda, which asks both again at
      // each showing; a changed folder or file name is followed without rebuilding the control. An
      // empty field answers an empty name before stored_path is asked.
      FieldBase* field = f.field;
      auto folder = f.folder;
      return image(name, bind([field, folder] {
        const std::string stored(field->get_text());
        return stored.empty() ? std::string() : stored_path(folder ? folder() : std::filesystem::path(), stored).string();
      }, nullptr));
    }
    case FormField::Kind::File: {
      ControlSpec e = entry(*f.field, f.picture);
      e.control.name = name;
      if (f.width > 0) e.width(f.width);
      return row({prompt(f.prompt), std::move(e.tip(f.tooltip)), button(name + "Kies", "...").tip("Kies een bestand").width(14)});
    }
    case FormField::Kind::Date: {
      ControlSpec e = entry(*f.field, f.picture.empty() ? std::string("@d17") : f.picture);
      e.control.name = name;
      if (f.width > 0) e.width(f.width);
      return row({prompt(f.prompt), std::move(e.tip(f.tooltip))});
    }
    // Reads no field, so a button may be declared with just a name and a text. A button with
    // neither a name nor a field is a fault raised by name_of before the switch is reached.
    case FormField::Kind::Button: {
      ControlSpec b = button(name, f.prompt).tip(f.tooltip);
      if (f.width > 0) b.width(f.width);  // dialog units; else as wide as the tab
      if (!f.icon.empty()) b.icon(f.icon);
      return b;
    }
    case FormField::Kind::Display: {
      ControlSpec d = string(name, bind(*f.field), f.picture);
      if (f.width > 0) d.width(f.width);
      return row({prompt(f.prompt), std::move(d.tip(f.tooltip))});
    }
    case FormField::Kind::Entry:
      break;
  }
  ControlSpec e = entry(*f.field, f.picture);
  e.control.name = name;
  if (f.width > 0) e.width(f.width);
  return row({prompt(f.prompt), std::move(e.tip(f.tooltip))});
}

ColumnSpec column_of(const ColumnDecl& c) {
  ColumnSpec col = c.field != nullptr ? column(c.header, *c.field, c.width, c.picture)
                                      : column(c.header, c.value, c.width, c.picture);
  col.colours(c.colours).align(c.align).header_align(c.header_align);
  if (!c.resizable) col.fixed_width();
  if (c.icon) col.with_icon(c.icon);
  if (c.tooltip) col.tooltip(c.tooltip);
  return col;
}

// The list of the rows that belong to the record, with the buttons of the child's form, in a
// group that is disabled while the record is not stored.
ControlSpec child_control(const FormChild& c, FormLocals& locals) {
  std::vector<ColumnSpec> columns;
  // The tick column goes first and moves the declared columns up by one. wire makes up for that
  // with its `first`, so the two must change together.
  if (c.ticks) columns.push_back(link_column(c.ticks_header, c.ticks, 12));
  for (const ColumnDecl& col : c.columns) columns.push_back(column_of(col));
  std::vector<ControlSpec> parts{list(c.name, std::move(columns), c.rows_shown)};
  if (c.locator) {
    ControlSpec locator = entry(c.name + "Locator", bind(locals.locators.emplace_back()), "@s20");
    locator.width(20).immediate();
    parts.push_back(row({prompt("Ga naar:"), std::move(locator)}));
  }
  if (!c.icons.empty()) parts.back().icons(c.icons);
  // At most one of these three rows is made: editing in place goes before a form, and a form's
  // "Raadplegen" is there only when view_button asks for it. The buttons that need a row start
  // disabled, as no row is selected yet.
  if (c.in_place)
    parts.push_back(row({button(c.name + "Toevoegen", "Toevoegen").icon("Icons\\page_white_add.ico").tip(c.tips.insert),
                         button(c.name + "Wijzigen", "Wijzigen").icon("Icons\\page_white_edit.ico").disabled().tip(c.tips.change),
                         button(c.name + "Verwijderen", "Verwijderen").icon("Icons\\page_white_delete.ico").disabled().tip(c.tips.remove)}));
  else if (c.has_form() && c.view_button)
    parts.push_back(row({button(c.name + "Raadplegen", "Raadplegen").icon("Icons\\page_white_magnify.ico").disabled().tip(c.tips.view),
                         button(c.name + "Toevoegen", "Toevoegen").icon("Icons\\page_white_add.ico").tip(c.tips.insert),
                         button(c.name + "Wijzigen", "Wijzigen").icon("Icons\\page_white_edit.ico").disabled().tip(c.tips.change),
                         button(c.name + "Verwijderen", "Verwijderen").icon("Icons\\page_white_delete.ico").disabled().tip(c.tips.remove)}));
  else if (c.has_form())
    parts.push_back(row({button(c.name + "Toevoegen", "Toevoegen").icon("Icons\\page_white_add.ico").tip(c.tips.insert),
                         button(c.name + "Wijzigen", "Wijzigen").icon("Icons\\page_white_edit.ico").disabled().tip(c.tips.change),
                         button(c.name + "Verwijderen", "Verwijderen").icon("Icons\\page_white_delete.ico").disabled().tip(c.tips.remove)}));
  if (!c.buttons.empty() || !c.edit_button.empty()) {
    std::vector<ControlSpec> buttons;
    if (!c.edit_button.empty())
      buttons.push_back(button(c.name + "Wijzigen", c.edit_button).icon("Icons\\page_white_edit.ico"));
    for (const ChildButton& b : c.buttons) {
      ControlSpec button_spec = button(b.name, b.text).tip(b.tooltip);
      if (!b.icon.empty()) button_spec.icon(b.icon);
      buttons.push_back(std::move(button_spec));
    }
    parts.push_back(row(std::move(buttons)));
  }
  ControlSpec g = group({}, std::move(parts));
  // wire passes this group to the ChildList under the same name; disabling it takes the list, its
  // locator and its buttons along.
  g.control.name = c.name + "Groep";
  return g;
}

// The tree with the two buttons that open and close all of it.
ControlSpec tree_control(const FormTree& t) {
  // A tree's cells come from its nodes, not from a binding.
  ControlSpec tree = list(t.name, {column(t.header, std::shared_ptr<Binding>(), t.width)}, t.rows_shown);
  if (!t.icons.empty()) tree.icons(t.icons);
  ControlSpec plus = button(t.name + "Plus", "+"), min = button(t.name + "Min", "-");
  if (!t.expand_tip.empty()) plus.tip(t.expand_tip);
  if (!t.collapse_tip.empty()) min.tip(t.collapse_tip);
  return group({}, {std::move(tree), row({std::move(plus), std::move(min)})});
}

ControlSpec form_button(const FormButton& b) {
  ControlSpec c = button(b.name, b.text);
  c.tip(b.tooltip).key(b.key);
  if (!b.icon.empty()) c.icon(b.icon);
  return c;
}

// A list of rows that are no records: what the user does with it goes to the declaration's hooks.
class RowList final : public WindowComponent {
public:
  RowList(FormManager& form, const FormRows& rows, ControlId list, ControlId sheet, int tab)
      : form_(form), rows_(rows), list_(list), sheet_(sheet), tab_(tab) {
    // The form keeps the address of this object, hence no copies, and the destructor takes it out
    // again. A RowList must therefore be gone before its form is, which holds in run_form because
    // the Wiring that owns it is declared after the form.
    form_.add_item(*this);
  }
  ~RowList() override { form_.remove_item(*this); }
  RowList(const RowList&) = delete;
  RowList& operator=(const RowList&) = delete;

  Next take_event(const Event& e) override {
    // Heard from the sheet and not from the list: the page that holds these rows came to the
    // front. For rows above the sheet or on an inner page wire passes -1 as tab_, since no page
    // number of the main sheet fits them.
    if (e.control == sheet_ && e.kind == EventKind::NewSelection && e.row == tab_ && rows_.shown) rows_.shown();
    if (e.control != list_) return Next::Default;
    // Counted at each event, as a declaration may replace the rows while the form runs
    // (fill_rows). Events that name a row beyond the end are then not taken for a selection.
    const int count = static_cast<int>(form_.window().control(list_).list.rows.size());
    if (e.kind == EventKind::NewSelection && e.row >= 0 && e.row < count) {
      // Written to the control before the hook runs, so a hook that reads the list's selection
      // finds the new row there.
      form_.window().change(list_).list.selected = e.row;
      if (rows_.selected) rows_.selected(e.row);
      return Next::Default;
    }
    if (!rows_.menu.empty() &&
        (e.kind == EventKind::ContextMenu || (e.kind == EventKind::Key && e.key == plain(KeyCode::ContextMenu)))) {
      // A click of the mouse brings the row it was on; the menu key, or a click on no row, falls
      // back to the selected one. With neither there is no menu, and the event still counts as
      // handled.
      const int row = e.kind == EventKind::ContextMenu && e.row >= 0 ? e.row : form_.window().control(list_).list.selected;
      if (row < 0 || row >= count) return Next::Handled;
      // The menu's row is selected first and the `selected` hook told, so the items' `enabled` and
      // `chosen` work on the row the user sees marked.
      if (form_.window().control(list_).list.selected != row) {
        form_.window().change(list_).list.selected = row;
        if (rows_.selected) rows_.selected(row);
      }
      std::vector<PopupItem> items;
      for (const RowMenuItem& item : rows_.menu) items.push_back({.text = item.text, .enabled = !item.enabled || item.enabled(row)});
      // The popup answers from 1: 3 means menu[2]. A number outside 1 to the size of the menu is
      // no choice, and a disabled item or one without a hook does nothing.
      const int chosen = popup(items);
      if (chosen >= 1 && chosen <= static_cast<int>(rows_.menu.size()) && items[static_cast<std::size_t>(chosen - 1)].enabled &&
          rows_.menu[static_cast<std::size_t>(chosen - 1)].chosen)
        rows_.menu[static_cast<std::size_t>(chosen - 1)].chosen(row);
      return Next::Handled;
    }
    if (e.kind == EventKind::HeaderClick && rows_.header) {
      rows_.header(e.row);
      return Next::Handled;
    }
    if (e.kind == EventKind::Accepted && e.row >= 0 && rows_.opened) {
      rows_.opened(e.row);
      return Next::Handled;
    }
    return Next::Default;
  }

private:
  FormManager& form_;
  const FormRows& rows_;
  ControlId list_, sheet_;
  int tab_;
};

// The controls of a tab's page (or of the fields above the sheet), top to bottom.
std::vector<ControlSpec> tab_controls(const FormTab& t, FormLocals& locals, bool with_parts = true) {
  std::vector<ControlSpec> fields;
  // Fields in columns where a field starts one, side by side in the tab.
  std::vector<std::vector<ControlSpec>> columns(1);
  for (const FormField& f : t.fields) {
    // A field that asks for a new column while the current one is still empty does not open
    // another, so new_column on a tab's first field leaves no blank column at its start.
    if (f.new_column && !columns.back().empty()) columns.emplace_back();
    if (!f.heading.empty()) columns.back().push_back(prompt(f.heading));
    ControlSpec c = field_control(f, locals);
    // In a row of its own the front end puts the box where the row starts, not past the prompts.
    if (f.flush && f.kind == FormField::Kind::Check && !f.same_line) c = row({std::move(c)});
    // The extras join the line in a fixed order: the text after the field, the calendar, the clear
    // button, the computed text. A control that is not a row yet is wrapped in one by the first
    // extra it has, and the next ones find that row.
    if (!f.after.empty()) {
      // On the field's own line, so that the prompts of the tab stay in one column.
      if (c.control.kind == ControlKind::Row) c.children.push_back(string({}, f.after));
      else c = row({std::move(c), string({}, f.after)});
    }
    if (!f.calendar.empty()) {
      ControlSpec pick = calendar_button(name_of(f), f.calendar);
      if (c.control.kind == ControlKind::Row) c.children.push_back(std::move(pick));
      else c = row({std::move(c), std::move(pick)});
    }
    if (!f.clear_tip.empty() && f.field != nullptr) {
      ControlSpec clear = button(name_of(f) + "Wis", "").icon("Icons\\cross.ico").tip(f.clear_tip).width(14);
      if (c.control.kind == ControlKind::Row) c.children.push_back(std::move(clear));
      else c = row({std::move(c), std::move(clear)});
    }
    if (f.after_text) {
      ControlSpec text = string(name_of(f) + "Tekst", rt::ui::bind(f.after_text, nullptr));
      if (c.control.kind == ControlKind::Row) c.children.push_back(std::move(text));
      else c = row({std::move(c), std::move(text)});
    }
    // A button on the line of a button before it (a row of icon buttons): the two make a row.
    if (f.same_line && f.kind == FormField::Kind::Button && !columns.back().empty() &&
        columns.back().back().control.kind == ControlKind::Button)
      columns.back().back() = row({std::move(columns.back().back())});
    // Joins the field to the row before it. When the line before is no row (a lone check box, say)
    // same_line has no effect and the field gets a line of its own.
    if (f.same_line && !columns.back().empty() && columns.back().back().control.kind == ControlKind::Row) {
      std::vector<ControlSpec>& line = columns.back().back().children;
      if (c.control.kind != ControlKind::Row) {
        line.push_back(std::move(c));
        continue;
      }
      // The parts move over one by one, so that the line stays one row and not a row inside a row.
      // A prompt without text is dropped on the way, since it would only take up room between two
      // controls.
      for (ControlSpec& part : c.children)
        if (!(part.control.kind == ControlKind::Prompt && part.control.text.empty())) line.push_back(std::move(part));
      continue;
    }
    columns.back().push_back(std::move(c));
  }
  // With a single column the controls stand directly on the page. With more, each column becomes a
  // group, and the groups together are one row on the page.
  if (columns.size() == 1) {
    fields = std::move(columns.front());
  } else {
    std::vector<ControlSpec> side_by_side;
    for (auto& column : columns) side_by_side.push_back(group({}, std::move(column)));
    fields.push_back(row(std::move(side_by_side)));
  }
  for (const FormChild& c : t.lists) fields.push_back(child_control(c, locals));
  for (const FormTree& tr : t.trees) fields.push_back(tree_control(tr));
  for (const FormRows& r : t.row_lists) {
    ControlSpec l = list(r.name, {}, r.rows_shown);
    l.control.list.columns = r.columns;
    l.control.list.icons = r.icons;
    fields.push_back(std::move(l));
  }
  // form_spec passes false for the tabs it walks itself, because it puts their parts below the
  // inner sheet; for an inner page they follow here.
  if (with_parts)
    for (const ControlSpec& part : t.parts) fields.push_back(part);
  return fields;
}

WindowSpec form_spec(const FormDecl& d, FormLocals& locals) {
  std::vector<ControlSpec> tabs;
  std::vector<ControlSpec> above;
  for (const FormTab& t : d.tabs) {
    // An inner page is made when its outer tab is reached, below.
    if (!t.within.empty()) continue;
    std::vector<ControlSpec> fields = tab_controls(t, locals, false);
    if (t.above) {
      for (const ControlSpec& part : t.parts) fields.push_back(part);
      for (ControlSpec& c : fields) above.push_back(std::move(c));
      continue;
    }
    // The pages that stand inside this one, on a sheet of their own below its controls.
    std::vector<ControlSpec> inner;
    for (const FormTab& sub : d.tabs) {
      // `within` is compared with the outer tab's text, not its name. One level is built: `within`
      // must name a tab that stands on the main sheet, as inner pages and the block above the
      // sheet get no sheet of their own.
      if (sub.within.empty() || sub.within != t.text) continue;
      ControlSpec page = tab(sub.text, tab_controls(sub, locals));
      page.control.name = sub.name;
      inner.push_back(std::move(page));
    }
    if (!inner.empty()) fields.push_back(sheet(t.name.empty() ? std::string() : t.name + "Blad", std::move(inner)));
    // A document's grid stands under the pages of its tab, below everything else.
    for (const ControlSpec& part : t.parts) fields.push_back(part);
    ControlSpec tb = tab(t.text, std::move(fields));
    tb.control.name = t.name;
    // The page exists from the start but is hidden; wire ties the declared key to showing it. Its
    // place on the sheet counts all the same, so page numbers do not shift when it appears.
    if (t.shown_by) tb.hidden();
    tabs.push_back(std::move(tb));
  }
  WindowSpec spec{.caption = d.captions.view};
  if (!above.empty()) {
    ControlSpec header = group({}, std::move(above));
    header.control.name = "?Kop";
    spec.controls.push_back(std::move(header));
  }
  if (!d.top_buttons.empty()) {
    std::vector<ControlSpec> top;
    for (const FormButton& b : d.top_buttons) top.push_back(form_button(b));
    spec.controls.push_back(row(std::move(top)));
  }
  spec.controls.push_back(sheet("?CurrentTab", std::move(tabs)));
  // Where a value refused without a message box says why.
  spec.controls.push_back(string("?Melding", ""));
  std::vector<ControlSpec> buttons;
  if (d.wizard) {
    buttons.push_back(button("?Vorige", d.wizard->previous_text));
    buttons.push_back(button("?Volgende", d.wizard->next_text));
  }
  // These buttons are made without their icons; wire puts those on afterwards by name.
  for (const FormButton& b : d.buttons) buttons.push_back(button(b.name, b.text).tip(b.tooltip).key(b.key));
  const std::string ok_tip = d.wizard && !d.wizard->ok_tip.empty() ? d.wizard->ok_tip
                             : !d.ok_tip.empty()                    ? d.ok_tip
                                                                    : std::string("Gegevens opslaan en venster sluiten");
  buttons.push_back(button("?OK", "OK").tip(ok_tip).default_button());
  buttons.push_back(button("?Annuleren", "Annuleren").tip("Bewerking annuleren"));
  // Made only when the declaration names no button of its own for saving and staying; wire makes
  // the same choice when it tells the manager which control that is.
  if (d.save_and_stay && d.save_and_stay_button.empty())
    buttons.push_back(button("?Opslaan", "Opslaan").tip("Wijzigingen opslaan"));
  spec.controls.push_back(row(std::move(buttons)));
  return spec;
}

// The controls that come and go with a control: for a field's control its line (the prompt
// before it, its lookup button and name, the texts after it, its calendar, clear or file button), the
// control first; for anything else (a tab, a button) the control alone.
std::vector<ControlId> line_of(const FormDecl& d, const Window& w, const std::string& control) {
  const ControlId id = ruled_control(d, w, control, "a rule per kind of record");
  std::vector<ControlId> out{id};
  const FormField* field = nullptr;
  for (const FormTab& t : d.tabs)
    for (const FormField& f : t.fields)
      if ((f.field != nullptr || !f.name.empty()) && rt::compare_nocase(name_of(f), control) == 0) field = &f;
  if (field == nullptr) return out;
  using Kind = FormField::Kind;
  const Control& c = w.control(id);
  // These carry their own text: a prompt before them belongs to another field or a heading.
  const bool own_text = field->kind == Kind::Check || field->kind == Kind::Radio || field->kind == Kind::Button ||
                        field->kind == Kind::Colour || field->kind == Kind::Image;
  // Relies on ids running in the order the controls are made, from 1: the prompt of an entry with
  // id 8 has id 7. The parents must be equal too, or the last prompt of another group could be
  // taken for this one's.
  if (!own_text && id > 1)
    if (const Control& before = w.control(id - 1); before.kind == ControlKind::Prompt && before.parent == c.parent)
      out.push_back(before.id);
  for (const char* part : {"Zoek", "Naam", "Kies", "Kalender", "Wis", "Tekst"})
    if (const ControlId p = w.find(name_of(*field) + part)) out.push_back(p);
  // The text after a field has no name to look for, so it is recognised as the first unnamed
  // string further along in the same parent with exactly that text. The search ends at the first
  // control of another parent.
  if (!field->after.empty()) {
    const auto last = static_cast<ControlId>(w.controls().size());
    for (ControlId next = id + 1; next <= last && w.control(next).parent == c.parent; ++next) {
      const Control& after = w.control(next);
      if (after.kind == ControlKind::String && after.name.empty() && after.text == field->after) {
        out.push_back(next);
        break;
      }
    }
  }
  return out;
}

// What the declaration's capabilities need while the form runs.
struct Wiring {
  // The order of these members matters, since they are destroyed from last to first: row lists,
  // trees and child lists go before the views the child lists read from, and the tables opened for
  // them are let go last. The objects stand behind unique_ptr so that the references wire's
  // lambdas hold stay valid while the vectors grow.
  std::vector<std::unique_ptr<OpenGuard>> open;
  std::vector<std::unique_ptr<View>> views;
  std::vector<std::unique_ptr<ChildList>> children;
  std::vector<std::unique_ptr<TreeList>> trees;
  std::vector<std::function<void()>> choices_at_open;  // read again when the form opens
  // Read again when what they follow changed (true: the form opens, read them in any case).
  std::vector<std::function<void(bool opening)>> choices_follow;
  std::vector<std::unique_ptr<RowList>> row_lists;
  std::unique_ptr<WindowComponent> attached;  // FormDecl::attach
};

// A button's focus_after: that control takes the focus, the window shown again. A control on
// a tab that is not in front brings its tab forward, the sheets it sits in outward, as a
// control the user cannot see cannot take the focus.
void focus_after(Window& w, const std::string& control) {
  // An empty name ends it at once, without redrawing. A name the window lacks is no fault here:
  // the focus stays and the window is still redrawn.
  if (control.empty()) return;
  if (const ControlId id = w.find(control); id != 0) {
    for (ControlId at = w.control(id).parent; at != 0; at = w.control(at).parent) {
      const Control& tab = w.control(at);
      if (tab.kind != ControlKind::Tab || tab.parent == 0) continue;
      const std::vector<ControlId> tabs = w.children(tab.parent);
      const auto place = std::find(tabs.begin(), tabs.end(), tab.id);
      // A sheet's value is the place of its front page as text, counted from 0: a control on the
      // third page gives "2". The value is set only when it differs, so a page already in front is
      // not chosen again.
      const std::string index = std::to_string(place - tabs.begin());
      if (place != tabs.end() && w.control(tab.parent).value != index) w.set_value(tab.parent, index);
    }
    w.select(id);
  }
  w.display();
}

// Attaches what the declaration asks for to a window that form_spec built from the same
// declaration. The lambdas keep references to the declaration, the call, the window, the locals
// and the wiring, so run_form must keep these alive until the form has ended. Contradictions in a
// declaration are faults here, before the form opens.
void wire(const FormDecl& d, const Call& call, FormWindow& f, Wiring& wiring, FormLocals& locals) {
  Window& w = f.window();
  f.set_message_line(w.id_of("?Melding"));
  if (d.kind != nullptr) {
    FieldBase* kind = d.kind;
    std::vector<ControlId> changes;
    // The controls that show the kind's own field and take a value: once one of them is changed,
    // the record may be of another kind and the states must follow. Labels that merely show the
    // field are left out.
    for (const Control& c : w.controls())
      if (Binding* b = w.binding(c.id); b && b->field() == kind && takes_value(c.kind)) changes.push_back(c.id);
    f.set_kind([kind] { return text_of(*kind); }, std::move(changes));
  }
  if (d.kind == nullptr && d.kind_of) {
    std::vector<ControlId> changes;
    for (const std::string& name : d.kind_controls) changes.push_back(ruled_control(d, w, name, "the kind of record"));
    f.set_kind(d.kind_of, std::move(changes));
  }
  if (!d.for_kinds.empty() && d.kind == nullptr && !d.kind_of)
    rt::fault(d.procedure + ": controls declared per kind of record, but no kind");
  for (const ForKinds& k : d.for_kinds) {
    const std::vector<ControlId> line = line_of(d, w, k.control.name);
    for (ControlId id : line) {
      // Stated by exception: a control shown for kinds "A" and "B" is hidden for any other kind,
      // also one that no rule mentions. An empty list means no rule, not hidden for every kind.
      // Hiding and disabling go to the whole line, `required` to the control itself, which line_of
      // puts first.
      if (!k.shown.empty()) f.add_state_except(k.shown, id, {.hidden = true});
      if (!k.enabled.empty()) f.add_state_except(k.enabled, id, {.disabled = true});
    }
    for (const std::string& kind : k.required) f.add_state(kind, line.front(), {.required = true});
  }
  if (d.control_states) {
    f.set_state_rule([&d, &w] {
      std::vector<std::pair<ControlId, ControlState>> out;
      // Asked afresh whenever the manager evaluates the rule, so control_states should give the
      // states that hold now. A wrong name in it comes out as a fault at that moment, not while
      // the form is being wired.
      for (const auto& [name, state] : d.control_states()) {
        out.emplace_back(ruled_control(d, w, name, "a state rule"), state);
        // A date shut to the user is shut to its calendar too: the calendar would write it.
        if (state.hidden || state.disabled || state.read_only)
          if (const ControlId pick = w.find(name + "Kalender"))
            out.emplace_back(pick, ControlState{.hidden = state.hidden, .disabled = true, .why = state.why});
      }
      return out;
    });
  }
  // The call answers whether a right is refused and the manager asks whether it is given, hence
  // the negation.
  f.set_rights([call](int right) { return !call.is_refused(static_cast<std::int16_t>(right)); });
  for (const KindRight& r : d.rights)
    f.add_right(r.kind, ruled_control(d, w, r.control.name, "a right"), r.right, r.refused);
  for (const auto* row : {&d.top_buttons, &d.buttons}) {
    for (const FormButton& b : *row) {
      if (!b.icon.empty()) w.change(w.id_of(b.name)).icon = b.icon;
      if (b.saves_and_closes) {
        // Like "OK", it changes the record: a view leaves it off.
        f.add_button(w.id_of(b.name), [&f, &b] {
          // `proceed` may stop the button before anything happened. After that the action runs
          // ahead of the save, so values it sets in the record are stored with it.
          if (b.proceed && !b.proceed()) return;
          if (b.action) b.action();
          f.press_ok_for(b);
        }, true);
      } else if (b.action) {
        f.add_button(w.id_of(b.name), [&w, &b] {
          b.action();
          focus_after(w, b.focus_after);
        }, b.changes_record);
      }
    }
  }
  for (const HotKey& k : d.hot_keys) f.add_hot_key(k.key, k.action);
  if (d.entered_for_caller) f.set_entered_for_caller();
  if (d.save_and_stay) {
    f.set_save_stay_control(w.id_of(d.save_and_stay_button.empty() ? std::string("?Opslaan") : d.save_and_stay_button));
    if (d.after_save_and_stay) f.set_after_save_stay(d.after_save_and_stay);
  }
  for (FormLocals::Password& p : locals.passwords) {
    p.id = w.id_of(name_of(*p.field));
    // Typing a password is a change that "Annuleren" asks about, like any other.
    f.add_save_step({.pending = [&p] { return p.typed != p.at_open; }});
  }
  // A calendar types the day picked into its date, which takes it as typed: the form's rules
  // for the field run as for any value the user enters.
  for (const FormTab& t : d.tabs) {
    for (const FormField& field : t.fields) {
      if (field.calendar.empty()) continue;
      const std::string name = name_of(field);
      const ControlId entry_id = w.id_of(name);
      const std::optional<Picture> picture = Picture::parse(w.control(entry_id).picture);
      if (!picture || picture->kind() != Picture::Kind::Date)
        rt::fault(d.procedure + ": a calendar beside " + name + ", which holds no date");
      f.add_button(w.id_of(name + "Kalender"), [&w, entry_id] { pick_date(w, entry_id); }, true);
    }
  }
  // The clear buttons follow their fields: usable only while there is something to clear.
  auto clears = std::make_shared<std::vector<std::pair<ControlId, const FieldBase*>>>();
  auto follow_clears = [clears, &f, &w] {
    // In a view the buttons are left as the manager set them. Enabling them by their fields would
    // open a button that changes a record that is only shown.
    if (f.request() == Request::View) return;
    for (const auto& [button, field] : *clears) w.enable(button, !field->is_blank());
  };
  for (const FormTab& t : d.tabs) {
    for (const FormField& field : t.fields) {
      if (field.clear_tip.empty() || field.field == nullptr) continue;
      const std::string name = name_of(field);
      const ControlId button = w.id_of(name + "Wis");
      clears->emplace_back(button, field.field);
      FieldBase* value = field.field;
      f.add_button(button, [value, &w, follow_clears] {
        // Clearing does not pass through the field's own hooks, so the window is redrawn and the
        // buttons looked at again by hand.
        value->clear();
        w.display();
        follow_clears();
      }, true);
      f.add_field_hook(w.id_of(name), [follow_clears] {
        follow_clears();
        return Next::Default;
      });
    }
  }
  // The order counts. Starting values come first, and only for a new record; the password entries
  // are then set from the fields, so a password primed above shows as the mask. on_open may change
  // more values, so the clear buttons and the choice lists that depend on the record come after
  // it.
  f.set_open_hook([&d, &f, &locals, &wiring, follow_clears] {
    if (f.request() == Request::Insert && d.prime) d.prime();
    for (FormLocals::Password& p : locals.passwords) {
      p.typed = p.field->field->is_blank() ? std::string() : std::string(password_mask);
      p.at_open = p.typed;
    }
    if (d.on_open) d.on_open();
    follow_clears();
    for (const auto& load : wiring.choices_at_open) load();
    for (const auto& follow : wiring.choices_follow) follow(true);
  });
  const std::vector<ControlId> tab_ids = w.children(w.id_of("?CurrentTab"));
  // `t` counts the declared tabs and `i` the pages of the main sheet. With a block above, page A,
  // a page within A and page C declared in that order, C has t = 3 and i = 1. Tabs that are no
  // page of this sheet must not move `i`.
  for (std::size_t t = 0, i = 0; t < d.tabs.size() && i < tab_ids.size(); ++t) {
    if (d.tabs[t].above || !d.tabs[t].within.empty()) continue;
    if (d.tabs[t].shown_by) {
      f.add_hot_key(d.tabs[t].shown_by, [&w, tab = tab_ids[i], i] {
        w.unhide(tab);
        w.set_value(w.id_of("?CurrentTab"), std::to_string(i));
      });
    }
    ++i;
  }

  for (const FormTab& t : d.tabs) {
    for (const FormField& field : t.fields) {
      const std::string name = name_of(field);
      const ControlId id = w.id_of(name);
      // What the window keeps itself may be changed also where the record is only shown.
      if (field.in_view && field.field == nullptr && field.kind != FormField::Kind::Button) f.keep_open_in_view(id);
      if (field.kind == FormField::Kind::Button) {
        // The save-and-stay control is the manager's; any other button runs its action.
        // What the button changed decides the states again, as an accepted field does.
        if (field.accepted && name != d.save_and_stay_button)
          f.add_button(id, [&f, &w, hook = field.accepted, focus = field.focus_after] {
            hook();
            focus_after(w, focus);
            f.apply_states();
          }, !field.in_view);
        continue;
      }
      // From here on the hooks of one field are added in a fixed order: its own, the rule that may
      // refuse it, on_accepted, on_user_accepted, and for a file the check on its folder. Images
      // and passwords take no part in the three that are handed the field.
      if (field.accepted) {
        f.add_field_hook(id, [hook = field.accepted] {
          hook();
          return Next::Default;
        });
      }
      if (d.field_rule && field.kind != FormField::Kind::Image && field.kind != FormField::Kind::Password && field.field != nullptr) {
        const FieldBase* fb = field.field;
        f.add_field_hook(id, [&d, &f, fb, id] {
          const std::string refusal = d.field_rule(*fb);
          if (refusal.empty()) return Next::Default;
          // The value refused_quietly stands for a refusal without words: the field is refused all
          // the same, with an empty message.
          return f.refuse(id, refusal == refused_quietly ? std::string() : refusal);
        });
      }
      if (d.on_accepted && field.kind != FormField::Kind::Image && field.kind != FormField::Kind::Password &&
          field.field != nullptr) {
        const FieldBase* fb = field.field;
        f.add_field_hook(id, [&d, fb] {
          d.on_accepted(*fb);
          return Next::Default;
        });
      }
      if (d.on_user_accepted && field.kind != FormField::Kind::Image && field.kind != FormField::Kind::Password &&
          field.field != nullptr) {
        const FieldBase* fb = field.field;
        f.add_field_hook(id, [&d, &f, fb] {
          // Skipped while the form accepts its fields together, whereas on_accepted above runs
          // then too. Work that must not be repeated for values the user did not just enter
          // belongs in on_user_accepted.
          if (!f.accepting_all()) d.on_user_accepted(*fb);
          return Next::Default;
        });
      }
      if (field.kind == FormField::Kind::File && field.field != nullptr) {
        const FieldBase* fb = field.field;
        f.add_field_hook(id, [&f, fb, folder = field.folder, id] {
          // The folder is asked at each check, so a changed setting counts at once. Blanks at the
          // end of the stored text are cut off first, so that they do not become part of the file
          // name.
          const std::string refusal =
              outside_folder_refusal(folder ? folder() : std::filesystem::path(), std::string(rtrim(fb->get_text())));
          return refusal.empty() ? Next::Default : f.refuse(id, refusal);
        });
      }
      switch (field.kind) {
        case FormField::Kind::Lookup:
          f.add_lookup({.entry = id,
                        .button = w.id_of(name + "Zoek"),
                        .key = field.lookup.key_stroke,
                        .other = field.lookup.other,
                        .key_of_other = field.lookup.key,
                        .key_before = field.lookup.key_before,
                        .select =
                            [&call, &lookup = field.lookup] {
                              // A list that takes an argument goes before one that does not.
                              // argument_of is asked at the moment the list opens, so it can
                              // follow what the form holds then; the fixed argument is used when
                              // there is none.
                              return lookup.list_with != nullptr
                                         ? call.call_procedure(lookup.list_with,
                                                               lookup.argument_of ? lookup.argument_of() : lookup.argument,
                                                               Request::Select)
                                         : call.call_procedure(lookup.list, Request::Select);
                            },
                        .blank_allowed = field.lookup.blank_allowed});
          break;
        case FormField::Kind::Colour:
          if (field.choose_colour) add_colour_button(f, id, *field.field, field.choose_colour);
          break;
        case FormField::Kind::File:
          if (field.choose_file)
            add_file_picker(f, w.id_of(name + "Kies"), *field.field, field.folder ? field.folder() : std::filesystem::path(),
                            field.choose_file);
          break;
        case FormField::Kind::DropList:
        case FormField::Kind::DropCombo:
          if (field.choice_value != nullptr) {
            FileManager* other = find_file_manager(field.choice_value->record().def().label());
            if (other == nullptr)
              rt::fault(d.procedure + ": no file manager of " + std::string(field.choice_value->record().def().label()));
            View& view = *wiring.views.emplace_back(std::make_unique<View>(*other));
            auto load = [&w, id, &view, &field] {
              // The filter is set again at each load, which lets it depend on the record as it
              // stands. For the text shown, choice_text_of goes before choice_text, and without
              // either the value itself is shown.
              if (field.choice_filter) field.choice_filter(view);
              if (field.choice_text_of) load_choices(w, id, view, field.choice_text_of, *field.choice_value);
              else load_choices(w, id, view, field.choice_text ? *field.choice_text : *field.choice_value, *field.choice_value);
            };
            // Loaded now, so that the list is filled before the window opens. With choices_at_open
            // it is read a second time in the open hook, when the starting values are in the
            // record.
            load();
            if (field.choices_at_open) wiring.choices_at_open.push_back(load);
            if (field.choices_follow) {
              // `last` belongs to this one hook and remembers what the choices were read for. If
              // choices_follow answers "NL" twice the list is left alone; "BE" reads it again. At
              // opening it is read whatever `last` holds.
              wiring.choices_follow.push_back([load, &field, last = std::string()](bool opening) mutable {
                std::string now = field.choices_follow();
                if (!opening && now == last) return;
                last = std::move(now);
                load();
              });
            }
          }
          break;
        default:
          break;
      }
    }
    for (const FormChild& c : t.lists) {
      if (c.rows == nullptr || c.relate == nullptr) rt::fault(d.procedure + ": list " + c.name + " names no table");
      wiring.open.push_back(std::make_unique<OpenGuard>(*c.relate));
      View& view = *wiring.views.emplace_back(std::make_unique<View>(*c.rows));
      if (c.filter) view.filter(c.filter);
      auto& child = *wiring.children.emplace_back(std::make_unique<ChildList>(
          f, view, *c.rows, *c.relate, w.id_of(c.name), w.id_of(c.name + "Groep")));
      // The shift made by the tick column in child_control. With ticks, declared column 0 is
      // column 1 of the list, so editable column 0 becomes 1; sortable columns are counted from 1
      // and the same column becomes 2 there.
      const int first = c.ticks ? 1 : 0;
      // Counts only for a list without a range. A list ranged on the record's own fields has to
      // wait until a new record is stored, whatever in_insert says.
      if (c.in_insert && c.range == nullptr) child.set_in_insert(true);
      child.set_until_stored(c.until_stored.empty() ? std::string(child_until_stored) : c.until_stored);
      if (c.usable_when) child.set_usable(c.usable_when);
      // The range decides the order as well, so `order` is read only for a list that has none. The
      // locator also goes with the range.
      if (c.range != nullptr) child.set_range(*c.range, c.parent_fields, c.locator ? w.id_of(c.name + "Locator") : 0);
      else if (c.order != nullptr) child.browse().add_sort_order(*c.order);
      if (c.ticks) child.add_link_column(0, c.ticks);
      for (int column : c.editable) child.set_editable(first + column);
      for (const JoinDecl& j : c.joins) child.browse().join(*j.table, *j.key, j.fields, j.inner);
      for (std::size_t i = 0; i < c.columns.size(); ++i) {
        const ColumnDecl& col = c.columns[i];
        const int column = first + static_cast<int>(i) + 1;
        // sort_by goes before the column's own field. Without it a column can be sorted only when
        // it shows a field of the list's own table; one from a joined table, or a computed text,
        // needs a sort_by.
        if (!col.sort_by.empty()) {
          std::vector<BrowseManager::SortPart> parts;
          for (const FieldBase* sf : col.sort_by) parts.emplace_back(*sf, true);
          parts.front().negated_when = col.sort_negated_when;
          child.browse().add_sortable_column(column, std::move(parts));
        } else if (col.sortable && col.field != nullptr && &col.field->record() == &c.rows->buffer()) {
          child.browse().add_sortable_column(column, *col.field, true);
        }
      }
      if (c.has_form()) {
        BrowseManager& b = child.browse();
        const auto offered = [&c, &f](Request r) { return !c.offered || c.offered(r, f.request()); };
        // A form that only shows its record changes none of its rows either; it may show one.
        const bool view = f.request() == Request::View;
        bool any = false;
        const auto wire_button = [&](const char* text, Request r, void (BrowseManager::*set)(ControlId)) {
          const ControlId id = w.id_of(c.name + text);
          // A button that is not offered, or that would change a row while the form only shows its
          // record, is disabled and not given to the browse. `any` stays false when that goes for
          // all of them, and then no form is attached to the list either.
          if ((view && r != Request::View) || !offered(r)) {
            w.disable(id);
            return;
          }
          (b.*set)(id);
          any = true;
        };
        wire_button("Toevoegen", Request::Insert, &BrowseManager::set_insert_control);
        wire_button("Wijzigen", Request::Change, &BrowseManager::set_change_control);
        wire_button("Verwijderen", Request::Delete, &BrowseManager::set_delete_control);
        if (c.view_button) wire_button("Raadplegen", Request::View, &BrowseManager::set_view_control);
        if (any)
          child.set_form([&call, &f, form = c.form, form_in = c.form_in](Request r) {
            // form_in is told two requests: the one this form runs for and the one for the row. A
            // plain form hears only the second.
            return form_in != nullptr ? call.call_procedure(form_in, f.request(), r) : call.call_procedure(form, r);
          });
      }
      if (d.on_selection)
        f.add_selection_hook(w.id_of(c.name), [&d, name = c.name] { d.on_selection(name); });
      if (c.in_place) {
        // Editing in place needs a column to start in, and its three buttons carry the same names
        // as those of a row's form and of edit_button, so these cannot go together.
        if (c.editable.empty() || c.has_form() || !c.edit_button.empty())
          rt::fault(d.procedure + ": list " + c.name + " edits in place without an editable column, or with a form");
        child.set_in_place(first + c.editable.front());
        const ControlId add = w.id_of(c.name + "Toevoegen"), change = w.id_of(c.name + "Wijzigen"),
                        remove = w.id_of(c.name + "Verwijderen");
        child.browse().add_menu_item("&Toevoegen", add);
        child.browse().add_menu_item("&Wijzigen", change);
        child.browse().add_menu_item("&Verwijderen", remove);
        if (f.request() == Request::View) {
          for (ControlId id : {add, change, remove}) w.disable(id);
        } else {
          // "Wijzigen" and "Verwijderen" need a row to work on and follow whether there is one.
          // "Toevoegen" does not, and stays usable in an empty list.
          child.add_row_button(change);
          child.add_row_button(remove);
          f.add_button(add, [&child] { child.add_in_place(); });
          f.add_button(change, [&child, column = first + c.editable.front()] {
            // The row must be in the buffer before its cell is opened; with an inactive list or no
            // selected row the press does nothing.
            if (child.active() && child.browse().load_selected()) child.edit_selected(column);
          });
          f.add_button(remove, [&child] { child.delete_selected(); });
        }
      }
      if (!c.edit_button.empty()) {
        const ControlId edit = w.id_of(c.name + "Wijzigen");
        if (f.request() == Request::View || c.editable.empty()) w.disable(edit);
        const int column = c.editable.empty() ? -1 : first + c.editable.front();
        f.add_button(edit, [&child, column] {
          if (child.active() && child.browse().load_selected()) child.edit_selected(column);
        });
      }
      for (const ChildButton& b : c.buttons) {
        const ControlId id = w.id_of(b.name);
        // An unusable button is kept out of the row buttons, so that a selected row does not bear
        // on it.
        if (b.usable && !b.usable(f.request())) w.disable(id);
        else if (b.needs_rows) child.add_row_button(id);
        if (!b.menu_text.empty()) child.browse().add_menu_item(b.menu_text, id);
        f.add_button(id, [&child, &w, action = b.action, focus = b.focus_after] {
          // The action finds the selected row in the table's buffer and does not run without one.
          // The list is read again afterwards, and only then is the focus asked for, so its answer
          // may depend on what the action did.
          if (!child.active() || !child.browse().load_selected()) return;
          if (action) action();
          child.browse().refresh();
          if (focus) focus_after(w, focus());
        });
      }
    }
  }
  for (const FormTab& t : d.tabs) {
    for (const FormTree& tr : t.trees) {
      if (!tr.children) rt::fault(d.procedure + ": tree " + tr.name + " says no children");
      TreeList& tree = *wiring.trees.emplace_back(std::make_unique<TreeList>(f, w.id_of(tr.name), tr.children));
      f.add_button(w.id_of(tr.name + "Plus"), [&tree] { tree.expand_all(); });
      f.add_button(w.id_of(tr.name + "Min"), [&tree] { tree.collapse_all(); });
      if (tr.popup) {
        if (tr.expand_tip.empty() || tr.collapse_tip.empty())
          rt::fault(d.procedure + ": tree " + tr.name + " has a popup without the texts of its items");
        tree.set_menu({{tr.expand_tip, w.id_of(tr.name + "Plus")}, {tr.collapse_tip, w.id_of(tr.name + "Min")}});
      }
      if (tr.on_select)
        f.add_selection_hook(w.id_of(tr.name), [&tree, &tr] { tr.on_select(tree.selected_node()); });
      if (tr.top_open) tree.keep_top_open(true);
      if (tr.on_accept) tree.set_accepted([&tree, &tr](int row) { tr.on_accept(&tree.node(row)); });
      if (tr.made) tr.made(tree);
    }
  }
  const ControlId sheet = w.id_of("?CurrentTab");
  // Counts pages in the same way as the hot keys of the tabs above: `i` moves on only past tabs
  // that stand on the main sheet.
  for (std::size_t t = 0, i = 0; t < d.tabs.size(); ++t) {
    // Rows above the sheet or on an inner one: no page of the form's sheet says when they show.
    for (const FormRows& r : d.tabs[t].row_lists)
      wiring.row_lists.push_back(std::make_unique<RowList>(
          f, r, w.id_of(r.name), sheet, d.tabs[t].above || !d.tabs[t].within.empty() ? -1 : static_cast<int>(i)));
    if (!d.tabs[t].above && d.tabs[t].within.empty()) ++i;
  }
  if (d.on_save || d.after_saved) {
    FormManager::SaveStep step{.saved = d.after_saved, .pending = d.save_pending};
    // A false from on_save becomes Severity::Notify, a true Severity::Benign. Without on_save the
    // step has no write, but after_saved still belongs to it.
    if (d.on_save) step.write = [&d] { return d.on_save() ? Severity::Benign : Severity::Notify; };
    f.add_save_step(std::move(step));
  }
  // Choices that follow the record are looked at again after any value the user gave.
  if (!wiring.choices_follow.empty()) {
    for (const FormTab& t : d.tabs)
      for (const FormField& field : t.fields) {
        if (field.kind == FormField::Kind::Button || (field.field == nullptr && !field.value)) continue;
        // Added after the field's own hooks, so the choices are compared with the record after
        // those have changed it. Buttons are left out, as they hold no value.
        f.add_field_hook(w.id_of(name_of(field)), [&wiring] {
          for (const auto& follow : wiring.choices_follow) follow(false);
          return Next::Default;
        });
      }
  }
  // Last, so that the component finds the lists, buttons and hooks above in place.
  if (d.attach) wiring.attached = d.attach(f);
}

}  // namespace

ControlSpec form_child_controls(const FormChild& c) {
  // A locator's text would live in `none`, which is gone when this function returns, while the
  // control would still be bound to it.
  if (c.locator) rt::fault("list " + c.name + " has a locator outside a form");
  FormLocals none;
  return child_control(c, none);
}

ControlName::ControlName(const FieldBase& field) : name(control_name(field)) {}

std::string control_of(const FieldBase& field) { return control_name(field); }

// Two closures for run_form: one copies the key's text into the global when a change opens, the
// other empties it when the form ends. Both refer to the caller's string and field, which must
// outlive the declaration.
SavedKey saved_key(std::string& global, const FieldBase& key) {
  return {[&global, &key] { global = std::string(key.get_text()); }, [&global] { global.clear(); }};
}

// The same for a numbered key, through a setter; 0 stands for no key.
SavedKey saved_key_number(std::function<void(std::int64_t)> set, const FieldBase& key) {
  return {[set, &key] { set(key.get_int()); }, [set] { set(0); }};
}

namespace {

FormField built(FormField::Kind kind, FieldSpec&& s, bool read_only_in_view) {
  // What the shorthands below share. `false` for read_only_in_view, as check and spin pass, does
  // not leave the control open in a view: it is merely not in the form's own list, and the manager
  // locks it there.
  return {.kind = kind, .prompt = std::move(s.prompt), .field = s.field, .width = s.width,
          .picture = std::move(s.picture), .low = s.low, .high = s.high, .tooltip = std::move(s.tooltip),
          .history = s.history, .read_only_in_view = read_only_in_view, .name = std::move(s.name),
          .new_column = s.new_column, .calendar = std::move(s.calendar), .same_line = s.same_line};
}

}  // namespace

FormField entry(FieldSpec spec) { return built(FormField::Kind::Entry, std::move(spec), true); }
FormField check(FieldSpec spec) { return built(FormField::Kind::Check, std::move(spec), false); }
FormField spin(FieldSpec spec) { return built(FormField::Kind::Spin, std::move(spec), false); }

FormField lookup(FieldSpec spec, FormLookup lookup) {
  FormField f = built(FormField::Kind::Lookup, std::move(spec), true);
  f.lookup = std::move(lookup);
  return f;
}

namespace {

// The parent end of the dictionary's one-field relation whose child end is `field`.
struct ParentEnd {
  std::string_view table;
  std::string_view field;
};

std::optional<ParentEnd> parent_of(const FieldBase& field) {
  const std::string_view child = field.record().def().label();
  for (const TableDef* parent : Dictionary::instance().tables())
    for (const std::vector<RelationDef>* relations : {&parent->info.relations, &parent->info.lookups})
      for (const RelationDef& r : *relations)
        if (r.links.size() == 1 && data::same_name(r.child, child) && data::same_name(r.links[0].second, field.name()))
          return ParentEnd{parent->label(), r.links[0].first};
  return std::nullopt;
}

// The key of the other table a lookup finds its row by: a unique one led by `field` where
// there is one, else any led by it; without a field the table's primary key.
const Key* row_key_of(const FileManager& other, std::string_view field) {
  // A key led by the field that allows duplicates is remembered, while the loop goes on looking
  // for a unique one; the first of each sort wins. Without a field only a primary key will do.
  // Null when the table has nothing that fits, which resolved_lookup turns into a fault.
  const Key* led = nullptr;
  for (const Key* k : other.buffer().keys()) {
    if (field.empty()) {
      if (k->primary()) return k;
      continue;
    }
    if (k->parts().empty() || !data::same_name(k->parts().front().field->name(), field)) continue;
    if (k->unique()) return k;
    if (led == nullptr) led = k;
  }
  return led;
}

}  // namespace

FormLookup resolved_lookup(const FormField& f) {
  // Starts from what the form declares and fills in only what is left out: the other table, the
  // key, the list and the name shown. Other kinds of field come back unchanged.
  FormLookup l = f.lookup;
  if (f.kind != FormField::Kind::Lookup) return l;
  const std::string what = "lookup " + (f.field != nullptr ? std::string(f.field->record().def().prefix()) + ":" +
                                                                 std::string(f.field->name())
                                                           : f.name);
  const std::optional<ParentEnd> parent = f.field != nullptr ? parent_of(*f.field) : std::nullopt;
  if (l.other == nullptr) {
    if (!parent) rt::fault(what + " names no other table, and no relation of the dictionary leads from it");
    RelationManager* other = find_relation_manager(parent->table);
    if (other == nullptr) rt::fault(what + ": no manager of " + std::string(parent->table) + " on this thread");
    l.other = &other->file();
  }
  if (l.key == nullptr) {
    // The relation's parent field leads the key only when the lookup is on that very table. If the
    // form names another table the field says nothing about it, and its primary key is used.
    const bool related = parent && data::same_name(parent->table, l.other->label());
    l.key = row_key_of(*l.other, related ? parent->field : std::string_view());
    if (l.key == nullptr) rt::fault(what + ": no key of " + std::string(l.other->label()) + " to find its row by");
  }
  const bool list_written = l.list != nullptr || l.list_with != nullptr;
  if (list_written && (l.name != nullptr || l.name_text)) return l;
  const std::optional<TableLookup> registered = table_lookup(l.other->label());
  if (!registered) {
    // A table or a list the form names itself, without a lookup registered for the table,
    // takes nothing more than is written.
    if (list_written || f.lookup.other != nullptr) return l;
    rt::fault(what + ": no lookup of " + std::string(l.other->label()) + " is registered");
  }
  if (l.name == nullptr && !l.name_text && !registered->name.empty()) {
    l.name = l.other->buffer().find(registered->name);
    if (l.name == nullptr) rt::fault(what + ": " + std::string(l.other->label()) + " has no field " + registered->name);
  }
  if (!list_written) {
    const std::optional<DeclaredWindow> list = declared_window(registered->list);
    if (!list || list->kind != DeclKind::List || (list->run == nullptr && list->run_with == nullptr))
      rt::fault(what + ": " + registered->list + " is no registered list");
    if (list->run_with != nullptr) {
      l.list_with = list->run_with;
      // An argument given by the form stays; the registered one is used when it is empty.
      if (l.argument.empty()) l.argument = registered->argument;
    } else {
      l.list = list->run;
    }
  }
  return l;
}

void add_address_block(FormDecl& form, AddressBlock block) {
  struct Run {
    AddressBlock block;
    std::string looked_up;  // the postcode whose place was looked up last
    Window* window = nullptr;
    void follow_country() const {
      // Null until before_show has run, which FormWindow::init leaves out for a delete.
      if (window == nullptr) return;
      if (const ControlId id = window->find(control_name(*block.postcode)))
        window->set_picture(id, block.picture(block.country->get_text()));
    }
    void follow_postcode() {
      const std::string code(block.postcode->get_text());
      // A postcode accepted again unchanged looks nothing up, so a place the user corrected by
      // hand is kept. The code is noted before the search, so one without a known place is not
      // searched again either, and the place then stays as it was.
      if (code == looked_up) return;
      looked_up = code;
      const std::string place = block.place_of(block.country->get_text(), code);
      if (place.empty()) return;
      block.place->set_text(place);
      if (window != nullptr) window->display();
    }
  };
  // One state shared by the three hooks below. Each hook takes over the one the declaration
  // already had and calls it first, so this must be called after the form's own hooks are set:
  // assigning one later would drop the address block's.
  auto run = std::make_shared<Run>(Run{.block = std::move(block)});
  form.before_show = [old = std::move(form.before_show), run](Window& w) {
    if (old) old(w);
    run->window = &w;
    run->follow_country();
  };
  form.on_open = [old = std::move(form.on_open), run] {
    if (old) old();
    // The postcode the record opens with counts as looked up, so opening an existing address does
    // not replace its place.
    run->looked_up = run->block.postcode->get_text();
    run->follow_country();
  };
  form.on_accepted = [old = std::move(form.on_accepted), run](const FieldBase& field) {
    if (old) old(field);
    if (&field == run->block.postcode) run->follow_postcode();
    else if (&field == run->block.country) run->follow_country();
  };
}

FormTab& tab_of(FormDecl& form, std::string_view id) {
  // The reference points into the form's own list of tabs and is lost when a tab is added after
  // this. An empty id matches no tab, not even one without a name, and ends in the fault.
  for (FormTab& t : form.tabs)
    if (!id.empty() && t.name == id) return t;
  fault(form.procedure + " declares no tab " + std::string(id));
}

void fill_rows(Window& window, std::string_view name, std::vector<ListRow> rows, int selected) {
  ListData& list = window.change(window.id_of(name)).list;
  list.rows = std::move(rows);
  // Checked against the new rows: with 3 rows, 2 is the last that can be selected, and 3 or -5
  // gives -1, none. The hooks of the list are not run by this.
  list.selected = selected >= 0 && selected < static_cast<int>(list.rows.size()) ? selected : -1;
  list.at_top = list.at_bottom = true;
}

namespace {

// The declaration with each lookup as it runs (resolved_lookup), where it has any.
const FormDecl& with_resolved_lookups(const FormDecl& d, std::optional<FormDecl>& copy) {
  for (std::size_t t = 0; t < d.tabs.size(); ++t) {
    for (std::size_t i = 0; i < d.tabs[t].fields.size(); ++i) {
      const FormField& field = d.tabs[t].fields[i];
      if (field.kind != FormField::Kind::Lookup) continue;
      // The copy is made at the first lookup, so a declaration without one is used as it is. The
      // answer refers either to the declaration or to `copy`, and the caller must keep both for as
      // long as it uses it.
      if (!copy) copy = d;
      copy->tabs[t].fields[i].lookup = resolved_lookup(field);
    }
  }
  return copy ? *copy : d;
}

}  // namespace

// Settles everything that can end the request without a window first: missing managers, a refused
// request, the delete hooks, the reservation. What follows is declared in an order that also fixes
// how it is taken down, from last to first, so moving a declaration here can leave a reference
// behind to something already gone.
Response run_form(const FormDecl& declared, const Call& call) {
  if (declared.access == nullptr || declared.relate == nullptr)
    rt::fault(declared.procedure + " runs on a thread without the table's managers");
  // A change may turn into a view here, and everything after this goes by `request`, not by the
  // call's own. A record only shown is not reserved.
  const bool only_shown = call.request == Request::Change && declared.view_only && declared.view_only();
  const Request request = only_shown ? Request::View : call.request;
  if (refused_request(*declared.access, request, declared.refused_requests)) return Response::Cancelled;

  // Refused by the guard, the answer is Cancelled or, where the declaration asks for it, None.
  if (request == Request::Delete && declared.delete_guard && !declared.delete_guard())
    return declared.refused_delete_answers_none ? Response::None : Response::Cancelled;
  // A delete the declaration carries out itself opens no form: the tables are open just for the
  // hook, and its answer becomes the form's.
  if (request == Request::Delete && declared.delete_record) {
    const OpenGuard table(*declared.relate);
    if (!table) return Response::Cancelled;
    return declared.delete_record() ? Response::Completed : Response::Cancelled;
  }
  // Reserved before the window opens, released after it closed.
  const bool reserving = request != Request::View && request != Request::Delete && declared.reserve;
  if (reserving && !declared.reserve()) return Response::Cancelled;
  struct Reservation {
    const std::function<void()>& release;
    bool held;
    // Runs on each way out below, also when the tables cannot be opened or an exception passes. As
    // it is declared before the window and the form, it runs after both are gone.
    ~Reservation() {
      if (held && release) release();
    }
  } reservation{declared.release, reserving};

  std::optional<FormDecl> resolved;
  const FormDecl& d = with_resolved_lookups(declared, resolved);

  FormLocals locals;
  Window w(form_spec(d, locals));
  FormWindow f(w, d, request, locals);
  f.set_settings(d.keep_placement ? call.settings : nullptr);
  f.set_captions(d.captions);
  f.set_ok_control(w.id_of("?OK"));
  f.set_cancel_control(w.id_of("?Annuleren"));
  for (const FormTab& t : d.tabs) {
    for (const FormField& field : t.fields) {
      const ControlId id = w.id_of(name_of(field));
      if (field.history) f.add_history_field(id);
      if (field.read_only_in_view) f.read_only_in_view.push_back(id);
    }
  }
  // Needs the finished window, since it looks up the control of each key.
  f.required = required_keys(d, w);
  Resizer resizer(f);

  const OpenGuard table(*d.relate);
  if (!table) return Response::Cancelled;
  Wiring wiring;
  wire(d, call, f, wiring, locals);
  std::optional<Wizard> wizard;
  if (d.wizard) {
    WizardSpec spec = d.wizard->spec;
    // The save must go through FormWindow::take_completed, with its checks and passwords, so a
    // wizard that brings its own way of storing is refused.
    if (spec.complete || spec.completed || !spec.tables.empty())
      rt::fault(d.procedure + ": a form's wizard stores through the form");
    spec.sheet = "?CurrentTab";
    spec.previous = "?Vorige";
    spec.next = "?Volgende";
    spec.finish = "?OK";
    if (spec.pages.empty())
      spec.pages.resize(static_cast<std::size_t>(std::count_if(d.tabs.begin(), d.tabs.end(),
                                                               [](const FormTab& t) { return !t.above && t.within.empty(); })));
    f.wizard = &wizard.emplace(f, std::move(spec));
  }
  // The change triggers tell a changed key from a new row by the key the row had when the form
  // opened; it is emptied however the form ends.
  struct SavedKeyScope {
    const SavedKey& key;
    ~SavedKeyScope() {
      if (key.empty) key.empty();
    }
  } saved{d.saved_key};
  // Only for a change, but the scope above empties the key after any request that gets this far.
  if (request == Request::Change && d.saved_key.fill) d.saved_key.fill();

  const Response answer = completed_or_cancelled(f.run());
  for (const auto* row : {&d.top_buttons, &d.buttons})
    for (const FormButton& b : *row)
      if (b.saves_and_closes && b.flag) b.flag(!only_shown && answer == Response::Completed && f.stored_for() == &b);
  // A change that was only shown answers Cancelled, so the caller does not take the record for
  // changed.
  return only_shown ? Response::Cancelled : answer;
}

}  // namespace rt::ui
