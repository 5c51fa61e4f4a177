/*
 * Turns a table's declaration into a running window: a list with its sort tabs and buttons, or a
 * form for one row. Both runs take the request from the global first, build a window
 * specification, hand control ids and hooks to the managers, open the table through a guard and
 * answer once, from the window's outcome or with Cancelled when they stop early. The list reaches
 * the form only through the declaration's update procedure, passing the request and reading the
 * response through the globals. Declaration and locals are held by reference, so they must outlive
 * the window and its managers.
 */
#include "ovcodes/common/code_table.h"
#include "runtime/core/fault.h"

#include <stdexcept>
#include <utility>

#include "ovbase/dictionary/globals_session.h"
#include "ovcodes/open_views.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/requests.h"
#include "ovlogic/settings.h"
#include "runtime/core/messages.h"
#include "runtime/core/settings_store.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/view.h"
#include "runtime/ui/browse_manager.h"
#include "runtime/ui/form_manager.h"

namespace ovcodes {

using rt::ui::Next;
using rt::ui::ControlId;
using rt::ui::ControlSpec;
using rt::ui::Event;
using rt::ui::EventKind;
using rt::ui::Request;
using rt::ui::Response;
using ovlogic::completed_or_cancelled;
using ovlogic::set_response;

namespace {

// Both runs dereference these pointers further on, so a missing one is reported here, under the
// procedure's name, before any window exists.
void check_managers(const std::string& procedure, const rt::FileManager* access, const rt::RelationManager* relate) {
  if (access == nullptr || relate == nullptr)
    rt::fault(procedure + " runs on a thread without the table's managers");
}

// ------------------------------------------------------------------------------------------
// The list

struct BrowseLocals {
  // Bound to the check box and read by the view's filter, so a tick takes effect the next time the
  // rows are read.
  std::uint8_t show_expired = 0;
  // 1 shows the cross on an expired row, 0 shows nothing. One variable serves all rows and is set
  // again for each.
  int icon = 0;
  std::string icon_tip;
  // One text per sort order. browse_spec sizes the vector before binding its elements, and it must
  // not be resized afterwards, since that could move the strings the locators are bound to.
  std::vector<std::string> locators;
};

// Handles what belongs to the window rather than to the rows: the print button and the check box
// for expired rows.
class BrowseWindow final : public rt::ui::WindowManager {
public:
  BrowseWindow(rt::ui::Window& w, const CodeBrowse& d, Request request, BrowseLocals& locals)
      : WindowManager(w, d.procedure), d_(d), request_(request), locals_(locals) {}

  // 0 means the window does not handle that control: print stays 0 in a lookup, expired stays 0
  // for a table without an expired field.
  ControlId list = 0, print = 0, expired = 0;

  bool init() override {
    const bool opened = WindowManager::init();
    // A lookup is left out, so the list is not sent to its top when the user is choosing a row.
    if (opened && request_ != Request::Select)
      window().post(Event{.kind = EventKind::ScrollTop, .control = list});
    return opened;
  }

  Next take_accepted(const Event& e) override {
    // The print window runs to its end inside this call, on the same thread. The list is reset
    // afterwards and gets the focus back.
    if (print != 0 && e.control == print) {
      window().display();
      if (d_.print) d_.print();
      reset(false);
      window().select(list);
      return Next::Handled;
    }
    // The first column is the cross column here: this control exists only when the table has an
    // expired field, and browse_spec then pushes that column ahead of the declared ones.
    if (expired != 0 && e.control == expired) {
      // The browse has re-read the list already; the cross column takes room only while
      // expired rows are shown.
      window().change(list).list.columns.front().width = locals_.show_expired != 0 ? 14 : 0;
      window().select(list);
      return Next::Handled;
    }
    return WindowManager::take_accepted(e);
  }

private:
  const CodeBrowse& d_;
  Request request_;
  BrowseLocals& locals_;
};

class BrowseList final : public rt::ui::BrowseManager {
public:
  BrowseList(rt::ui::WindowManager& m, rt::View& view, const CodeBrowse& d, Request request, BrowseLocals& locals)
      : BrowseManager(m, view, *d.access, m.window().id_of("?Browse"), request), d_(d), locals_(locals) {}

  // The icon and the values the hook computes live in single variables shared by all rows, so they
  // are set from the current buffers before the base class handles the row. Calling the base first
  // would give a row the values of the one before it.
  void set_queue_record(rt::ui::ListRow& row) override {
    if (d_.expired != nullptr) {
      const bool expired = d_.expired->get_int() != 0;
      locals_.icon = expired ? 1 : 0;
      locals_.icon_tip = expired ? "Vervallen" : "";
    }
    if (d_.on_row) d_.on_row();
    BrowseManager::set_queue_record(row);
  }

private:
  const CodeBrowse& d_;
  BrowseLocals& locals_;
};

// Builds the window for every request alike; run_browse then shows, enables or disables buttons to
// suit the request. Control names given here are looked up again there, so the two must change
// together.
rt::ui::WindowSpec browse_spec(const CodeBrowse& d, BrowseLocals& locals) {
  using namespace rt::ui;
  std::vector<ColumnSpec> columns;
  // Width 0 keeps the cross column out of sight until expired rows are asked for. It still counts
  // as a column, which shifts the numbers of those after it.
  if (d.expired != nullptr) columns.push_back(icon_column(bind(locals.icon), bind(locals.icon_tip), 0));
  for (const BrowseColumn& c : d.columns) {
    // A column without a field shows the bound value that the row hook fills in.
    ColumnSpec col = c.field != nullptr ? column(c.header, *c.field, c.width, c.picture)
                                        : column(c.header, c.value, c.width, c.picture);
    col.colours(c.colours).align(c.align).header_align(c.header_align);
    if (!c.resizable) col.fixed_width();
    columns.push_back(std::move(col));
  }
  ControlSpec browse_list = list("?Browse", std::move(columns));
  if (d.expired != nullptr) browse_list.icons({"Icons\\cross.ico"});

  // One tab per sort order, each with its own "Ga naar:" locator.
  std::vector<ControlSpec> tabs;
  locals.locators.assign(d.orders.size(), std::string());
  for (std::size_t i = 0; i < d.orders.size(); ++i) {
    // Numbered from 1: two sort orders give ?Locator1 and ?Locator2, the names run_browse uses to
    // tie each locator to its key.
    ControlSpec locator = entry("?Locator" + std::to_string(i + 1), bind(locals.locators[i]), "@s20");
    locator.width(20).immediate();
    tabs.push_back(tab(d.orders[i].tab, {row({prompt("Ga naar:"), std::move(locator)})}));
  }

  WindowSpec spec{.caption = d.caption, .resizable = true};
  spec.controls.push_back(std::move(browse_list));
  spec.controls.push_back(row({
      button("?Toevoegen", "Toevoegen").icon("Icons\\page_white_add.ico").tip(d.tips.insert),
      button("?Wijzigen", "Wijzigen").icon("Icons\\page_white_edit.ico").tip(d.tips.change).disabled(),
      button("?Verwijderen", "Verwijderen").icon("Icons\\page_white_delete.ico").tip(d.tips.remove).disabled(),
      button("?Raadplegen", "Raadplegen").icon("Icons\\page_white_magnify.ico").tip(d.tips.view),
      button("?Selecteren", d.select_text).icon("Icons\\page_white_get.ico").tip(d.tips.select).hidden(),
      button("?Afdrukken", "Afdrukken").icon("Icons\\print.ico").tip(d.tips.print).key(d.print_key).hidden(),
  }));
  spec.controls.push_back(sheet("?CurrentTab", std::move(tabs)));
  if (d.expired != nullptr)
    spec.controls.push_back(check("?ToonVervallen", d.expired_text, bind(locals.show_expired)));
  spec.controls.push_back(button("?Sluiten", "Sluiten").tip("Venster sluiten").hidden());
  return spec;
}

// A non-zero answer is a refusal. Right 0 means the table has none, and the user's rights are then
// not asked for.
bool insert_refused(const CodeBrowse& d) {
  return d.right != 0 && Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), d.right) != 0;
}

}  // namespace

void run_browse(const CodeBrowse& d) {
  check_managers(d.procedure, d.access, d.relate);
  const Request asked = ovlogic::take_request();
  // Only a lookup and a view are told apart; any other request, such as 1 or 3, maintains the
  // table as 0 does.
  const Request request = asked == Request::Select || asked == Request::View ? asked : Request::None;
  const bool select = request == Request::Select;

  // Declared before the window and the managers so that it is destroyed after them, as they refer
  // to its members.
  BrowseLocals locals;
  rt::ui::Window w(browse_spec(d, locals));
  BrowseWindow m(w, d, request, locals);
  rt::SettingsStore* settings = Ovcodes::settings();
  m.set_settings(settings);
  m.list = w.id_of("?Browse");
  // The hidden "Sluiten" is what ends the window: a maintenance list completes, a lookup that
  // nobody chose from is cancelled.
  m.set_close_control(w.id_of("?Sluiten"), select ? Response::Cancelled : Response::Completed);

  const rt::OpenGuard table(*d.relate);
  if (!table) {
    set_response(Response::Cancelled);
    return;
  }

  rt::View view(*d.access);
  if (d.expired != nullptr || d.filter) {
    // Installed only when there is something to leave out. The expired test comes first, so the
    // table's own filter is not asked about a row that is already hidden.
    view.filter([&d, &locals] {
      if (d.expired != nullptr && locals.show_expired == 0 && d.expired->get_int() != 0) return false;
      return !d.filter || d.filter();
    });
  }
  OpenView open_view(view);
  BrowseList b(m, view, d, request, locals);

  const ControlId insert = w.id_of("?Toevoegen"), change = w.id_of("?Wijzigen"), remove = w.id_of("?Verwijderen"),
                  view_button = w.id_of("?Raadplegen"), select_button = w.id_of("?Selecteren");
  b.set_select_control(select_button);
  if (select) w.unhide(select_button);
  if (request != Request::View) {
    b.set_insert_control(insert);
    // A lookup only adds: its change and delete buttons stay disabled.
    if (!select) {
      b.set_change_control(change);
      b.set_delete_control(remove);
    }
    // Takes back the insert control registered just above when the user lacks the right. The
    // button itself is disabled further down. A maintenance list does not test the right here.
    if (select && insert_refused(d)) b.set_insert_control(0);
  } else {
    w.disable(insert);
  }
  b.set_view_control(view_button);
  // Runs the form for the row on this thread and translates the answer it leaves in the global. A
  // table without a form answers Cancelled, as if the user had backed out.
  b.set_update_procedure([&d](Request r) {
    if (d.update == nullptr) return Response::Cancelled;
    ovlogic::set_request(r);
    d.update();
    return completed_or_cancelled(ovlogic::last_response());
  });

  if (select) {
    w.set_caption(d.select_caption);
    w.set_icon("Icons\\magnifier.ico");
  }

  // browse_spec made one tab per sort order, in the same sequence, so tab i belongs to order i.
  const std::vector<ControlId> tabs = w.children(w.id_of("?CurrentTab"));
  for (std::size_t i = 0; i < d.orders.size(); ++i)
    b.add_sort_order(*d.orders[i].key, tabs[i], w.id_of("?Locator" + std::to_string(i + 1)));
  // List columns count from 1, and the cross column takes number 1 when present: the first
  // declared column is then 2, the third 4.
  const int first_column = d.expired != nullptr ? 2 : 1;
  for (std::size_t i = 0; i < d.columns.size(); ++i)
    if (d.columns[i].sortable && d.columns[i].field != nullptr)
      b.add_sortable_column(first_column + static_cast<int>(i), *d.columns[i].field, true);
  if (d.expired != nullptr) {
    m.expired = w.id_of("?ToonVervallen");
    // Makes the browse read its rows again when the box is ticked or cleared, before the window
    // adjusts the width of the cross column.
    b.add_reset_control(m.expired);
  }

  rt::ui::Resizer resizer(m);
  resizer.set_strategy(m.list, rt::ui::Grow::Both);

  // A lookup has no printing: its print button stays hidden and m.print stays 0. A list that is
  // only viewed does print.
  if (select) {
    if (insert_refused(d)) w.disable(insert);
  } else {
    m.print = w.id_of("?Afdrukken");
    w.unhide(m.print);
    b.set_print_control(m.print);
    b.add_menu_item("Afdrukken", m.print);
  }
  // The chosen sort is kept per procedure; without a settings store it is not kept.
  if (settings != nullptr) b.set_sort_store(settings, settings->name() + "\\" + d.procedure);

  set_response(completed_or_cancelled(m.run()));
}

// ------------------------------------------------------------------------------------------
// The form

namespace {

// A key the form does not store blank (required_keys below).
struct RequiredKey {
  const rt::Key* key;
  ControlId control;   // the first of its fields on the form
  std::string prompt;  // that field's prompt, as the message names it
};

// Adds the table's own rules to the standard form: keys that may not be blank, a check per field,
// and the fields locked in a view.
class FormWindow final : public rt::ui::FormManager {
public:
  FormWindow(rt::ui::Window& w, const CodeForm& d, Request request)
      : FormManager(w, d.procedure, *d.access, *d.relate, request), d_(d) {}

  // Both lists are filled by run_form before the form runs, since they hold ids of the finished
  // window.
  std::vector<ControlId> read_only_in_view;
  std::vector<RequiredKey> required;

  // Stops at the first required key that is wholly blank; a key of several fields passes once one
  // of them is filled. Returning Handled keeps the base class from completing, so the window stays
  // open with the focus on the field named in the message.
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
    // A delete is asked without showing the window, so there is nothing to prepare for it.
    if (request() != Request::Delete && d_.before_show) d_.before_show(window());
    return FormManager::init();
  }

  // The fields the table names; the form manager then locks every other control that takes a
  // value, since a record that is only shown takes no input at all.
  void set_view_mode() override {
    for (ControlId id : read_only_in_view) {
      if (window().control(id).kind == rt::ui::ControlKind::DropList) window().disable(id);
      else window().set_read_only(id);
    }
  }

  // The form manager's own checks go first, and the table's check is asked only if they left the
  // event at Default. A control without a field behind it passes.
  Next take_field_accepted(ControlId id) override {
    Next s = FormManager::take_field_accepted(id);
    if (s != Next::Default || !d_.field_check) return s;
    rt::ui::Binding* b = window().binding(id);
    rt::FieldBase* f = b != nullptr ? b->field() : nullptr;
    return f == nullptr || d_.field_check(*f) ? Next::Default : Next::Handled;
  }

private:
  const CodeForm& d_;
};

// Prefix LAN and field CODE would give "?LAN:CODE". Only drop lists are given this name
// explicitly; for the other kinds it has to equal the name the control takes from its field, or
// run_form could not find them.
std::string control_name(const rt::FieldBase& f) {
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

// The keys the table's list is sorted by, from its declaration beside the form's.
std::vector<const rt::Key*> list_keys(std::string_view table) {
  // The list's declaration is built only to read its orders and is gone after the loop; the key
  // pointers stay usable because the declaration does not own the keys. A table that is not
  // declared gives an empty result, and so no required keys.
  std::vector<const rt::Key*> keys;
  for (const CodeTable& t : code_tables()) {
    if (table != t.table) continue;
    for (const SortOrder& order : t.browse().orders) keys.push_back(order.key);
  }
  return keys;
}

// The unique keys of text by which the list shows the rows, when the form shows their fields.
// A row that is blank in such a key would be missing from the list (its keys leave blank rows
// out) or sit there without a code. Keys that number themselves may be blank until stored.
std::vector<RequiredKey> required_keys(const CodeForm& d, const rt::ui::Window& w) {
  std::vector<RequiredKey> out;
  auto on_form = [&d](const rt::FieldBase* field) -> const FormField* {
    for (const FormTab& t : d.tabs)
      for (const FormField& f : t.fields)
        if (f.field == field) return &f;
    return nullptr;
  };
  if (d.access == nullptr) return out;
  for (const rt::Key* key : list_keys(d.access->buffer().def().label())) {
    if (key == nullptr || !key->unique() || key->autonumbered() || key->parts().empty()) continue;
    bool text = true;
    // One part that is not text, or not on the form, rules out the whole key: the user could not
    // be asked to fill it in.
    for (const rt::KeyPart& part : key->parts()) {
      const rt::FieldType type = part.field->type();
      text = text && (type == rt::FieldType::String || type == rt::FieldType::CString) && on_form(part.field);
    }
    if (!text) continue;
    // Cannot be null: the key has at least one part, and each part was found on the form.
    const FormField& shown = *on_form(key->parts().front().field);
    out.push_back({key, w.id_of(control_name(*shown.field)), field_label(shown)});
  }
  return out;
}

// A check box carries its own text, while the other kinds get a prompt beside them in a row. An
// entry without a width keeps the one its field gives it.
ControlSpec field_control(const FormField& f) {
  using namespace rt::ui;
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

rt::ui::WindowSpec form_spec(const CodeForm& d) {
  using namespace rt::ui;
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

// Both functions keep references, so the global and the field must outlive the form. The text is
// copied when fill runs, so later edits of the field do not alter the saved key.
SavedKey saved_key(std::string& global, const rt::FieldBase& key) {
  return {[&global, &key] { global = std::string(key.get_text()); }, [&global] { global.clear(); }};
}

// For numeric keys, 0 stands for no saved key. Each function holds its own copy of the setter.
SavedKey saved_key_number(std::function<void(std::int64_t)> set, const rt::FieldBase& key) {
  return {[set, &key] { set(key.get_int()); }, [set] { set(0); }};
}

void run_form(const CodeForm& d) {
  check_managers(d.procedure, d.access, d.relate);
  const Request request = ovlogic::take_request();

  // The guard runs before this function opens the table or builds a window, so it cannot count on
  // the table being open. Its refusal reaches the caller as Cancelled.
  if (request == Request::Delete && d.delete_guard && !d.delete_guard()) {
    set_response(Response::Cancelled);
    return;
  }

  rt::ui::Window w(form_spec(d));
  FormWindow f(w, d, request);
  f.set_settings(Ovcodes::settings());
  f.set_captions({d.captions.view, d.captions.insert, d.captions.change});
  f.set_ok_control(w.id_of("?OK"));
  f.set_cancel_control(w.id_of("?Annuleren"));
  for (const FormTab& t : d.tabs) {
    for (const FormField& field : t.fields) {
      // Every declared field must have a control of this name in the window, or the id found here
      // is of no use to the lists below.
      const ControlId id = w.id_of(control_name(*field.field));
      if (field.history) f.add_history_field(id);
      if (field.read_only_in_view) f.read_only_in_view.push_back(id);
    }
  }
  f.required = required_keys(d, w);
  rt::ui::Resizer resizer(f);

  const rt::OpenGuard table(*d.relate);
  if (!table) {
    set_response(Response::Cancelled);
    return;
  }
  // The change triggers tell a changed key from a new row by the key the row had when the form
  // opened; it is emptied however the form ends.
  struct SavedKeyScope {
    const SavedKey& key;
    ~SavedKeyScope() {
      if (key.empty) key.empty();
    }
  } saved{d.saved_key};
  // Only a change fills the key, but the scope above empties it after an insert, a delete or a
  // view as well. Being declared after the table's guard, it does so before that guard ends.
  if (request == Request::Change && d.saved_key.fill) d.saved_key.fill();

  set_response(completed_or_cancelled(f.run()));
}

}  // namespace ovcodes
