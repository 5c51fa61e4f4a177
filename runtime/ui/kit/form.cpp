#include "runtime/ui/kit/form.h"

#include <utility>

#include "runtime/core/fault.h"
#include "runtime/core/messages.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/relation_manager.h"
#include "runtime/ui/form_manager.h"
#include "runtime/ui/spec.h"

namespace rt::ui {

namespace {

// A key the form does not store blank (required_keys below).
struct RequiredKey {
  const Key* key;
  ControlId control;   // the first of its fields on the form
  std::string prompt;  // that field's prompt, as the message names it
};

class FormWindow final : public FormManager {
public:
  FormWindow(Window& w, const FormDecl& d, Request request)
      : FormManager(w, d.procedure, *d.access, *d.relate, request), d_(d) {}

  std::vector<ControlId> read_only_in_view;
  std::vector<RequiredKey> required;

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
    }
    return FormManager::take_completed();
  }

  bool init() override {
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

  Next take_field_accepted(ControlId id) override {
    Next s = FormManager::take_field_accepted(id);
    if (s != Next::Default || !d_.field_check) return s;
    Binding* b = window().binding(id);
    FieldBase* f = b != nullptr ? b->field() : nullptr;
    return f == nullptr || d_.field_check(*f) ? Next::Default : Next::Handled;
  }

private:
  const FormDecl& d_;
};

std::string control_name(const FieldBase& f) {
  return "?" + std::string(f.record().def().prefix()) + ":" + std::string(f.name());
}

// "&Code:" names the field Code in a message.
std::string field_label(const FormField& f) {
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
  std::vector<RequiredKey> out;
  if (d.list == nullptr) return out;
  auto on_form = [&d](const FieldBase* field) -> const FormField* {
    for (const FormTab& t : d.tabs)
      for (const FormField& f : t.fields)
        if (f.field == field) return &f;
    return nullptr;
  };
  for (const SortOrder& order : d.list().orders) {
    const Key* key = order.key;
    if (key == nullptr || !key->unique() || key->autonumbered() || key->parts().empty()) continue;
    bool text = true;
    for (const KeyPart& part : key->parts()) {
      const FieldType type = part.field->type();
      text = text && (type == FieldType::String || type == FieldType::CString) && on_form(part.field);
    }
    if (!text) continue;
    const FormField& shown = *on_form(key->parts().front().field);
    out.push_back({key, w.id_of(control_name(*shown.field)), field_label(shown)});
  }
  return out;
}

ControlSpec field_control(const FormField& f) {
  switch (f.kind) {
    case FormField::Kind::Check:
      return check(f.prompt, *f.field).tip(f.tooltip);
    case FormField::Kind::Spin:
      return row({prompt(f.prompt), spin(*f.field, f.picture, f.low, f.high).tip(f.tooltip)});
    case FormField::Kind::DropList:
      return row({prompt(f.prompt), drop_list(control_name(*f.field), bind(*f.field), f.choices).tip(f.tooltip)});
    case FormField::Kind::Entry:
      break;
  }
  ControlSpec e = entry(*f.field, f.picture);
  if (f.width > 0) e.width(f.width);
  return row({prompt(f.prompt), std::move(e.tip(f.tooltip))});
}

WindowSpec form_spec(const FormDecl& d) {
  std::vector<ControlSpec> tabs;
  for (const FormTab& t : d.tabs) {
    std::vector<ControlSpec> fields;
    for (const FormField& f : t.fields) fields.push_back(field_control(f));
    tabs.push_back(tab(t.text, std::move(fields)));
  }
  WindowSpec spec{.caption = d.captions.view};
  spec.controls.push_back(sheet("?CurrentTab", std::move(tabs)));
  spec.controls.push_back(row({
      button("?OK", "OK").tip("Gegevens opslaan en venster sluiten").default_button(),
      button("?Annuleren", "Annuleren").tip("Bewerking annuleren"),
  }));
  return spec;
}

}  // namespace

SavedKey saved_key(std::string& global, const FieldBase& key) {
  return {[&global, &key] { global = std::string(key.get_text()); }, [&global] { global.clear(); }};
}

SavedKey saved_key_number(std::function<void(std::int64_t)> set, const FieldBase& key) {
  return {[set, &key] { set(key.get_int()); }, [set] { set(0); }};
}

Response run_form(const FormDecl& d, const Call& call) {
  if (d.access == nullptr || d.relate == nullptr)
    rt::fault(d.procedure + " runs on a thread without the table's managers");
  const Request request = call.request;

  if (request == Request::Delete && d.delete_guard && !d.delete_guard()) return Response::Cancelled;

  Window w(form_spec(d));
  FormWindow f(w, d, request);
  f.set_settings(call.settings);
  f.set_captions(d.captions);
  f.set_ok_control(w.id_of("?OK"));
  f.set_cancel_control(w.id_of("?Annuleren"));
  for (const FormTab& t : d.tabs) {
    for (const FormField& field : t.fields) {
      const ControlId id = w.id_of(control_name(*field.field));
      if (field.history) f.add_history_field(id);
      if (field.read_only_in_view) f.read_only_in_view.push_back(id);
    }
  }
  f.required = required_keys(d, w);
  Resizer resizer(f);

  const OpenGuard table(*d.relate);
  if (!table) return Response::Cancelled;
  // The change triggers tell a changed key from a new row by the key the row had when the form
  // opened; it is emptied however the form ends.
  struct SavedKeyScope {
    const SavedKey& key;
    ~SavedKeyScope() {
      if (key.empty) key.empty();
    }
  } saved{d.saved_key};
  if (request == Request::Change && d.saved_key.fill) d.saved_key.fill();

  return completed_or_cancelled(f.run());
}

}  // namespace rt::ui
