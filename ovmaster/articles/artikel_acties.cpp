/*
 * Extends an already declared article form with side windows, picture and datasheet entries, a
 * flag button, texts per language and the handling of a changed article code. One shared Acties
 * object links the callbacks: opening the form fills it, showing the form adds the window, and the
 * control states and save hooks read it. Side windows and the save hooks compare the code in the
 * ART buffer with the one remembered at opening. When an existing article is saved under another
 * code, the records that refer to it are rewritten first to last, and a failure stops the save
 * hook.
 */
#include "ovmaster/articles/artikel_acties.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sync_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/documents.h"
#include "ovlogic/icons.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovmaster/articles/artikel_form.h"
#include "ovmaster/articles/artikel_taal.h"
#include "ovmaster/articles/gerelateerd_artikel.h"
#include "ovmaster/articles/komt_voor_in.h"
#include "ovmaster/articles/samenstelling.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/core/thread.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/status.h"
#include "runtime/data/view.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovmaster {

namespace {

using rt::ui::ControlState;
using rt::ui::FormButton;
using rt::ui::FormDecl;
using rt::ui::FormField;
using rt::ui::FormTab;
using rt::ui::Request;
using Kind = FormField::Kind;
using States = std::vector<std::pair<std::string, ControlState>>;

// What the actions share while one form runs.
struct Acties {
  // May be null, in which case the code entry cannot be unlocked with Ctrl+W.
  std::shared_ptr<ArtikelFormState> form;
  // Null until before_show runs; actions that draw or need a control test it first.
  rt::ui::Window* window = nullptr;
  Request request = Request::None;
  // The code the article is stored under, which its rows and side windows are keyed by; blank
  // for a new article until it has one.
  std::string code_at_open;
  bool component = false;           // SAMENSTELLING names the article as a component
  // Read once when the form opens, so that working out the control states needs no table access
  // for the flags.
  std::vector<std::string> languages;  // the flag buttons' languages that TAAL holds
};

std::string code_now() { return std::string(rt::rtrim(ART.CODE.get_text())); }

// The code the side windows and the article's rows go by: the stored one (the first one given
// for a new article). A code changed since is not stored yet, so nothing is keyed by it.
std::string remembered_code(Acties& a) {
  // Asking is what fixes the code of a new article: the first non-blank code seen here is kept. If
  // "X1" is seen first and the user then types "X2", this still returns "X1" and code_changed
  // becomes true.
  if (a.code_at_open.empty()) a.code_at_open = code_now();
  return a.code_at_open;
}
// Case does not count as a change here: "ab1" against "AB1" gives false. A blank code always
// counts as changed, which disables the buttons that need a code.
bool code_changed(Acties& a) { return rt::lower(remembered_code(a)) != rt::lower(code_now()) || code_now().empty(); }

// GETBEVOEGDHEID answers 0 when the user has the right, so a nonzero result means refused.
bool refused(std::int16_t right) { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right) != 0; }

void refresh(const Acties& a) {
  if (a.window != nullptr) a.window->display();
}

// The field the form declared for `field` on the tab takes the action's place (so that it
// keeps its line); without one the action goes at the end.
void place(FormTab& t, const rt::FieldBase& field, FormField action) {
  // Fields are matched by the address of the buffer field, not by name, and only the first match
  // is replaced.
  auto placed = std::find_if(t.fields.begin(), t.fields.end(), [&](const FormField& f) { return f.field == &field; });
  if (placed == t.fields.end()) {
    t.fields.push_back(std::move(action));
    return;
  }
  // The layout comes from the declared field, so `same_line` and `new_column` set on the action
  // are lost here. Its heading is kept if it has one. An action that was appended above keeps its
  // own layout.
  action.same_line = placed->same_line;
  action.new_column = placed->new_column;
  if (action.heading.empty()) action.heading = placed->heading;
  *placed = std::move(action);
}

// ------------------------------------------------------------------------------------------
// The windows the command buttons start, each on a thread of its own. They read the database:
// the article as it was last stored.

struct SideWindow {
  // One row per button. Either `procedure` or `start` is set and the other is null;
  // start_side_window and control_states choose their path by that.
  const char* name;
  const char* text;
  const char* icon;
  const char* tooltip;
  rt::ui::Keystroke key;
  const char* procedure;  // found by name in the program (another subsystem's), or:
  void (*start)(const std::string& code);
  std::int16_t right;  // 0: none
  bool stock;          // shown for a stock article only
};

void start_samenstelling(const std::string& code) {
  rt::start("BrowseSamenstelling", [](std::string& product) { BrowseSamenstelling(product); }, code);
}
void start_komt_voor_in(const std::string& code) {
  rt::start("BrowseKomtVoorIn", [](std::string& article) { BrowseKomtVoorIn(article); }, code);
}

const std::vector<SideWindow>& side_windows() {
  using rt::ui::KeyCode;
  // Static because the button actions keep references to these rows, which must stay valid for as
  // long as a form can call them. The rows' order is also the order of the buttons.
  static const std::vector<SideWindow> windows{
      {"?BUTTON:HISTORIE:VERKOPEN", "Historie", "Icons\\database_go.ico", "Verkoophistorie van artikel (F3)",
       rt::ui::plain(KeyCode::F3), "BrowseArtikelHistorieVerkopen", nullptr, 205, false},
      {"?BUTTON:HISTORIE:INKOPEN", "Historie", "Icons\\database_get.ico", "Inkoophistorie van artikel (Shift+F3)",
       rt::ui::shift(KeyCode::F3), "BrowseArtikelHistorieInkopen", nullptr, 310, false},
      {"?BUTTON:SAMENGESTELDPRODUCT", "Samenstelling", "Icons\\bricks.ico", "Samenstelling van product wijzigen", {},
       nullptr, start_samenstelling, 0, false},
      {"?BUTTON:VOORRAAD", "Voorraad", "Icons\\box_closed.ico", "Toon actuele voorraadinformatie (F4)",
       rt::ui::plain(KeyCode::F4), "BrowseVoorraadInfo", nullptr, 401, true},
      // The stock card goes with the stock button: the same right.
      {"?BUTTON:ARTIKELKAART", "Artikelkaart", "Icons\\box_open.ico", "Toon voorraadmutaties van artikel (Shift+F4)",
       rt::ui::shift(KeyCode::F4), "BrowseArtikelkaart", nullptr, 401, true},
      {"?BUTTON:KOMTVOORIN", "Komt voor in", "Icons\\brick_link.ico", "", {}, nullptr, start_komt_voor_in, 0, false},
  };
  return windows;
}

void start_side_window(Acties& a, const SideWindow& s) {
  // Uses the remembered code, not the one in the entry, because the started window looks up stored
  // rows.
  const std::string code = remembered_code(a);
  if (s.start != nullptr) {
    s.start(code);
  } else {
    std::vector<std::string> arguments{code};
    if (std::string_view(s.procedure) == "BrowseArtikelkaart") arguments.emplace_back();  // every warehouse
    ovbase::start_procedure(s.procedure, std::move(arguments));
  }
  refresh(a);
}

void add_command_buttons(FormDecl& form, const std::shared_ptr<Acties>& a) {
  for (const SideWindow& s : side_windows()) {
    // `s` is captured by reference, which works only because the rows live in a static vector; `a`
    // is captured as a shared pointer, so the button keeps the shared state alive.
    form.top_buttons.push_back({.name = s.name,
                                .text = s.text,
                                .tooltip = s.tooltip,
                                .key = s.key,
                                .action = [a, &s] { start_side_window(*a, s); },
                                .icon = s.icon,
                                .changes_record = true});
  }
  {
    FormTab* web = &rt::ui::tab_of(form, "?TabWeb");
    web->fields.push_back({.kind = Kind::Button, .prompt = "Gerelateerde artikelen", .width = 100,
                           .tooltip = "Koppel aan dit artikel gerelateerde producten", .name = "?PRODUCTGERELATEERD",
                           .accepted = [a] {
                             // The code is the remembered one, but the description is taken from
                             // the buffer at the moment of the click, so an edit that is not yet
                             // stored is passed along.
                             const std::string code = remembered_code(*a);
                             const std::string description(rt::rtrim(ART.OMSCHRIJVING.get_text()));
                             rt::start("BrowseGerelateerdArtikel",
                                       [](std::string& article, std::string& text) {
                                         BrowseGerelateerdArtikel(article, text);
                                       },
                                       code, description);
                             refresh(*a);
                           }});
  }
}

// ------------------------------------------------------------------------------------------
// Pictures and datasheet

std::filesystem::path picture_folder() { return std::filesystem::path(std::string(GLO::MAPAFBEELDING)); }
// The entries receive this function rather than a path, so the folder is read from the global when
// it is called.
std::filesystem::path datasheet_folder() { return std::filesystem::path(std::string(GLO::MAPDATASHEET)); }

// Both a cancelled dialog and an empty path give nullopt, so the caller sees a single "nothing
// chosen" case.
std::optional<std::string> choose_picture() {
  const std::optional<std::filesystem::path> chosen =
      rt::ui::ask_open_file("Selecteer een afbeelding",
                            {{"Afbeeldingen", "*.JPG *.GIF *.BMP *.PNG *.jpg *.gif *.bmp *.png"},
                             {"PNG", "*.PNG *.png"},
                             {"JPEG", "*.JPG *.jpg"},
                             {"GIF", "*.GIF *.gif"},
                             {"BitMap", "*.BMP *.bmp"},
                             {"Alle bestanden", "*"}},
                            std::string(GLO::MAPAFBEELDING));
  if (!chosen || chosen->empty()) return std::nullopt;
  return chosen->string();
}

std::optional<std::string> choose_datasheet() {
  const std::optional<std::filesystem::path> chosen =
      rt::ui::ask_open_file("Selecteer PDF document", {{"PDF", "*.pdf *.PDF"}}, std::string(GLO::MAPDATASHEET));
  if (!chosen || chosen->empty()) return std::nullopt;
  return chosen->string();
}

// Each picture gets a file entry with an image of the same field directly below it. Both carry the
// same `field`, which is why the searches here also compare the kind.
void add_pictures(FormDecl& form) {
  FormTab* t = &rt::ui::tab_of(form, "?TabAfbeeldingen");
  rt::FieldBase* pictures[] = {&ART.AFBEELDING1, &ART.AFBEELDING2, &ART.AFBEELDING3};
  for (int i = 0; i < 3; ++i) {
    rt::FieldBase& field = *pictures[i];
    const std::string number = std::to_string(i + 1);
    // `place` may append to the vector and so invalidate iterators; the entry is therefore looked
    // up after this call. The search cannot fail, because a File field for this picture has just
    // been put there.
    place(*t, field,
          {.kind = Kind::File, .prompt = "Afbeelding &" + number + ":", .field = &field, .width = 50,
           .history = true, .read_only_in_view = true, .folder = picture_folder, .choose_file = choose_picture});
    // The picture under its entry, as the file shows it.
    auto entry = std::find_if(t->fields.begin(), t->fields.end(),
                              [&](const FormField& f) { return f.field == &field && f.kind == Kind::File; });
    // A form that already declares an image for this field keeps its own, and no second one is
    // added.
    const bool shown = std::any_of(t->fields.begin(), t->fields.end(),
                                   [&](const FormField& f) { return f.field == &field && f.kind == Kind::Image; });
    if (!shown)
      t->fields.insert(entry + 1, {.kind = Kind::Image, .field = &field, .folder = picture_folder,
                                   .name = "?Afbeelding" + number});
  }
  place(*t, ART.DATASHEET,
        {.kind = Kind::File, .prompt = "&Datasheet:", .field = &ART.DATASHEET, .width = 50, .history = true,
         .read_only_in_view = true, .folder = datasheet_folder, .choose_file = choose_datasheet});
  // The button reads the datasheet name when it is clicked, so it follows a file chosen in this
  // session. It also works when the form is only viewed, and control_states hides it while the
  // name is blank.
  FormField open{.kind = Kind::Button, .prompt = "Open PDF document", .width = 105, .tooltip = "Open PDF document",
                 .name = "?OpenPDF",
                 .accepted = [] { Ovlogic::OPENDOCUMENT(std::string(GLO::MAPDATASHEET), ART.DATASHEET.str()); },
                 .icon = "Icons\\acrobatreader.ico", .in_view = true};
  auto datasheet = std::find_if(t->fields.begin(), t->fields.end(),
                                [](const FormField& f) { return f.field == &ART.DATASHEET; });
  // Inserted right behind the datasheet entry, which the `place` call above guarantees to exist.
  t->fields.insert(datasheet + 1, std::move(open));
}

// ------------------------------------------------------------------------------------------
// Colour flag and the texts per language

void add_flag(FormDecl& form, const std::shared_ptr<Acties>& a) {
  FormTab* t = &rt::ui::tab_of(form, "?TabAlgemeen");
  place(*t, ART.VLAG,
        {.kind = Kind::Button, .prompt = "Vlag", .width = 40, .tooltip = "Markeer artikel met een vlag",
         .name = "?ART:VLAG", .accepted = [a] {
           if (a->window == nullptr) return;
           // The value returned by GETICON is stored as the new flag. Adding 100 sets this call
           // apart from the one in before_show, which passes the bare value and ignores the
           // result: flag 3 goes in as 103 here and as 3 there. The sum fits the byte for flags up
           // to 155.
           ART.VLAG = Ovlogic::GETICON(static_cast<std::uint8_t>(ART.VLAG.value() + 100), "F", *a->window,
                                       a->window->id_of("?ART:VLAG"));
         }});
}

struct Language {
  const char* code;
  const char* name;
  const char* tooltip;
  const char* icon;
};
constexpr Language flag_languages[] = {
    {"UK", "?TaalUK", "Omschrijving in het engels", "Icons\\flag_great_britain.ico"},
    {"DE", "?TaalDE", "Omschrijving in het duits", "Icons\\flag_germany.ico"},
    {"FR", "?TaalFR", "Omschrijving in het frans", "Icons\\flag_france.ico"},
};

// The article's text in `language`: changed when there is one, else added.
void open_language(Acties& a, const char* language) {
  // Reads the code from the buffer. The flag buttons are disabled once the code has changed, so
  // apart from upper and lower case this is the remembered code.
  const std::string code = code_now();
  bool exists = false;
  {
    // The inner block closes the table again before the language window is called.
    const rt::OpenGuard open(*Access::TAALARTIKEL, {.report = false});
    TLA.clear();
    TLA.ARTIKEL = code;
    TLA.TAAL = language;
    exists = open && Access::TAALARTIKEL->try_fetch(TLA.ArtikelKey) == rt::data::Status::Ok;
    // After a failed fetch the buffer is emptied and the two key fields are set again, so that the
    // insert starts from a blank text for this article and language.
    if (!exists) {
      TLA.clear();
      TLA.ARTIKEL = code;
      TLA.TAAL = language;
    }
  }
  // Set directly before the call: the called window takes its request from the global, and another
  // window called in between would clear it.
  ovlogic::set_request(exists ? Request::Change : Request::Insert);
  UpdateArtikelTaal(code, language);
  refresh(a);
}

void add_languages(FormDecl& form, const std::shared_ptr<Acties>& a) {
  FormTab* t = &rt::ui::tab_of(form, "?TabWeb");
  bool first = true;
  for (const Language& l : flag_languages) {
    // Only the first flag starts a new line; `!first` puts the others beside it.
    t->fields.push_back({.kind = Kind::Button, .width = 18, .tooltip = l.tooltip, .name = l.name,
                         .accepted = [a, code = l.code] { open_language(*a, code); }, .same_line = !first,
                         .icon = l.icon});
    first = false;
  }
}

// Saves and restores the table's state around the lookup, because the TAL buffer is shared and the
// caller may have a record in it. A table that cannot be opened gives false, which leaves that
// flag disabled.
bool language_known(const char* code) {
  const rt::OpenGuard open(*Access::TAAL, {.report = false});
  if (!open) return false;
  const rt::FileManager::State kept = Access::TAAL->save_state();
  TAL.CODE = code;
  const bool known = Access::TAAL->try_fetch(TAL.CodeKey) == rt::data::Status::Ok;
  Access::TAAL->restore_state(kept);
  return known;
}

// Reads at most one row, since only existence matters. A blank code is answered before the view is
// opened, as it would otherwise be compared with rows whose component is blank.
bool is_component(std::string_view code) {
  if (rt::rtrim(code).empty()) return false;
  rt::View v(*Access::SAMENSTELLING);
  v.filter(rt::Filter::where(SAM.ARTIKEL, rt::Filter::Op::Eq, std::string(rt::rtrim(code)), true));
  if (v.open() != rt::data::Status::Ok) return false;
  v.first(1);
  const bool found = v.size() > 0;
  v.close();
  return found;
}

// ------------------------------------------------------------------------------------------
// Ctrl+W

void toggle_code(Acties& a) {
  // Works only on an existing article in a form that is already shown. A new article's code entry
  // is not governed by this lock.
  if (a.request != Request::Change || a.window == nullptr || a.form == nullptr) return;
  rt::ui::Window& w = *a.window;
  const rt::ui::ControlId entry = w.find("?ART:CODE");
  if (entry == 0) return;
  // Locking again is always possible, while unlocking is refused if one of the four web fields is
  // nonzero. The lock only governs the entry: a code already typed stays in the buffer, and the
  // save hooks go by that text.
  if (a.form->code_unlocked) {
    a.form->code_unlocked = false;
  } else if (ART.WEB.value() != 0 || ART.WEBVORIG.value() != 0 || ART.ONLINE.value() != 0 ||
             ART.ONLINEVORIG.value() != 0) {
    ovlogic::tell({.title = "Webartikel",
                   .text = "U kunt de artikelcode niet wijzigen als het artikel in de webshop staat.",
                   .icon = rt::MessageIcon::Stop});
  } else {
    a.form->code_unlocked = true;
  }
  // Also reached after a refusal, where it simply applies the unchanged locked state.
  w.enable(entry, a.form->code_unlocked);
  // The prompt is expected to be the control just before its entry, so with the entry at 12 the
  // prompt is 11. The kind is checked in case something else stands there, and `entry > 1` keeps
  // the id from becoming 0.
  if (entry > 1 && w.control(entry - 1).kind == rt::ui::ControlKind::Prompt) w.enable(entry - 1, a.form->code_unlocked);
  if (a.form->code_unlocked || !w.control(entry).enabled) w.select(entry);
}

// ------------------------------------------------------------------------------------------

States control_states(Acties& a) {
  States out;
  // Evaluated once for the whole list. For a new article this call also fixes the remembered code
  // as soon as one has been typed.
  const bool moved = code_changed(a);
  for (const SideWindow& s : side_windows()) {
    bool disabled = moved;
    if (s.procedure != nullptr) {
      // Another subsystem's window: there once it is, and only for a stored article.
      disabled = disabled || a.request == Request::Insert || !ovbase::has_procedure(s.procedure);
      // Rights are checked only for windows started by procedure name; the two with a `start`
      // function have right 0.
      if (s.right != 0 && refused(s.right)) disabled = true;
    }
    // Hiding and disabling are independent: an article whose VOORRAAD is 0 does not show the two
    // stock buttons whatever the user's rights are.
    out.emplace_back(s.name, ControlState{.hidden = s.stock && ART.VOORRAAD.value() == 0, .disabled = disabled});
  }
  out.emplace_back("?BUTTON:SAMENGESTELDPRODUCT",
                   ControlState{.disabled = ART.SAMENGESTELDPRODUCT.value() == 0});
  out.emplace_back("?BUTTON:KOMTVOORIN", ControlState{.hidden = !a.component});
  out.emplace_back("?PRODUCTGERELATEERD", ControlState{.disabled = moved});
  for (const Language& l : flag_languages) {
    const bool known = std::find(a.languages.begin(), a.languages.end(), l.code) != a.languages.end();
    // A flag works only if its language was in TAAL when the form opened and the article's code is
    // unchanged.
    out.emplace_back(l.name, ControlState{.disabled = !known || moved});
  }
  out.emplace_back("?OpenPDF", ControlState{.hidden = ART.DATASHEET.is_blank()});
  if (a.request == Request::View) {
    out.emplace_back("?ART:AFBEELDING2Kies", ControlState{.hidden = true});
    out.emplace_back("?ART:AFBEELDING3Kies", ControlState{.hidden = true});
  }
  return out;
}

// Each hook moves the form's existing function into its own capture and then takes its place, so
// both run and the earlier one goes first. A hook assigned to the form after this would replace
// the whole chain.
void add_hooks(FormDecl& form, const std::shared_ptr<Acties>& a) {
  form.hot_keys.push_back({rt::ui::ctrl(rt::ui::letter('w')), [a] { toggle_code(*a); }});
  form.on_open = [previous = std::move(form.on_open), a] {
    if (previous) previous();
    // Read again because the form state may have received its request only after the actions were
    // added. None leaves the earlier value in place.
    if (a->form != nullptr && a->form->request != Request::None) a->request = a->form->request;
    // Must precede the component lookup, which uses this code. For a new article it is normally
    // blank, and remembered_code fills it in later.
    a->code_at_open = code_now();
    a->component = a->request != Request::Insert && is_component(a->code_at_open);
    a->languages.clear();
    for (const Language& l : flag_languages)
      if (language_known(l.code)) a->languages.push_back(l.code);
  };
  form.before_show = [previous = std::move(form.before_show), a](rt::ui::Window& w) {
    if (previous) previous(w);
    // From here on refresh, the flag button and Ctrl+W have a window to work with.
    a->window = &w;
    if (const rt::ui::ControlId flag = w.find("?ART:VLAG"))
      Ovlogic::GETICON(static_cast<std::uint8_t>(ART.VLAG.value()), "F", w, flag);
    if (const rt::ui::ControlId datasheet = w.find("?ART:DATASHEETKies")) w.set_tooltip(datasheet, "Selecteer bestand");
    for (const char* picture : {"?ART:AFBEELDING1Kies", "?ART:AFBEELDING2Kies", "?ART:AFBEELDING3Kies"})
      if (const rt::ui::ControlId id = w.find(picture)) w.set_tooltip(id, "Selecteer een afbeelding");
  };
  form.control_states = [previous = std::move(form.control_states), a] {
    States out;
    if (previous) out = previous();
    States own = control_states(*a);
    // Added after the earlier hook's states, so the order of both groups is preserved.
    out.insert(out.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    return out;
  };
  // A verdict that tests true stops the store and is passed on unchanged; passed() lets the next
  // check run.
  form.before_store = [previous = std::move(form.before_store), a]() -> rt::ui::Verdict {
    if (previous)
      if (rt::ui::Verdict v = previous()) return v;
    if (a->request != Request::Change) return rt::ui::passed();
    const std::string code = code_now();
    // Ignores case, so changing "ab1" to "AB1" skips the check for a free code: it is still the
    // article's own.
    if (rt::lower(code) == rt::lower(a->code_at_open)) return rt::ui::passed();
    if (code.empty()) return rt::ui::refuse("?ART:CODE", "Geef een artikelcode op.");
    if (!artikel_code_free(code)) return rt::ui::refuse("?ART:CODE", "Artikelcode " + code + " is al in gebruik.");
    return rt::ui::passed();
  };
  form.on_save = [previous = std::move(form.on_save), a] {
    if (previous && !previous()) return false;
    if (a->request != Request::Change) return true;
    const std::string code = code_now();
    // Compares exactly, unlike before_store. Changing "ab1" to "AB1" therefore still rewrites the
    // records that refer to the article.
    if (code == a->code_at_open) return true;
    return follow_new_code(a->code_at_open, code);
  };
}

}  // namespace

// When the table cannot be read the code counts as taken, so a failure refuses the new code
// instead of risking a duplicate.
bool artikel_code_free(std::string_view code) {
  rt::View v(*Access::ARTIKEL);
  v.filter(rt::Filter::where(ART.CODE, rt::Filter::Op::Eq, std::string(rt::rtrim(code)), true));
  if (v.open() != rt::data::Status::Ok) return false;
  v.first(1);
  const bool taken = v.size() > 0;
  v.close();
  return !taken;
}

// Collects all followers first and updates them afterwards, because each update takes a row out of
// the filter being paged through. Records written before a failure are not put back here, so the
// closing message holds only if the caller undoes the save on false.
bool follow_new_code(std::string_view old_code, std::string_view new_code) {
  const std::string from(rt::rtrim(old_code)), to(rt::rtrim(new_code));
  // Other articles that name this one as their follow-up article.
  std::vector<std::string> followers;
  {
    rt::View v(*Access::ARTIKEL);
    v.filter(rt::Filter::where(ART.VERVOLGARTIKEL, rt::Filter::Op::Eq, from, true));
    if (v.open() != rt::data::Status::Ok) {
      ovlogic::tell({.title = "Fout",
                     .text = "De artikelen met vervolgartikel " + from + " konden niet worden gelezen.",
                     .icon = rt::MessageIcon::Stop});
      return false;
    }
    constexpr int page = 200;
    // A page that is not full is the last one: 450 followers are read as 200, 200 and 50. With
    // exactly 200, a second read is made and its empty page ends the loop.
    for (rt::data::Status st = v.first(page); st == rt::data::Status::Ok && v.size() > 0;) {
      for (int i = 0; i < v.size(); ++i) followers.emplace_back(rt::rtrim(v.row(i).field(ART.CODE.number()).get_text()));
      if (v.size() < page) break;
      st = v.after(v.position(v.size() - 1), page);
    }
    v.close();
  }
  rt::FileManager& articles = *Access::ARTIKEL;
  // The loop below loads other articles into ART, the same buffer that holds the article being
  // saved, so its state is kept here and restored on success and failure alike.
  const rt::FileManager::State kept = articles.save_state();
  const std::uint8_t saved_web = GLO::SAVEWEBARTIKEL;
  std::string failed;
  rt::data::Status status = rt::data::Status::Ok;
  for (const std::string& follower : followers) {
    ART.CODE = follower;
    status = articles.try_fetch(ART.CodeKey);
    if (status == rt::data::Status::Ok) {
      // The shop hears of a change of that article as it is: on the web shop or not.
      GLO::SAVEWEBARTIKEL = static_cast<std::uint8_t>(ART.WEB.value());
      ART.VERVOLGARTIKEL = to;
      status = articles.try_update();
    }
    // A follower that can no longer be fetched counts as a failure too. The loop stops at the
    // first one, so `status` still holds its cause for the message.
    if (status != rt::data::Status::Ok) {
      failed = "het vervolgartikel van artikel " + follower;
      break;
    }
  }
  GLO::SAVEWEBARTIKEL = saved_web;
  articles.restore_state(kept);

  // The article's product in the WooCommerce store.
  if (failed.empty()) {
    rt::FileManager& links = *Access::WCKOPPELING;
    // Opened without its own message, since a failure is reported once at the end.
    const rt::OpenGuard open(links, {.report = false});
    const rt::FileManager::State kept_link = links.save_state();
    status = open ? rt::data::Status::Ok : rt::data::Status::StoreError;
    if (status == rt::data::Status::Ok) {
      WCK.clear();
      WCK.ARTIKEL = from;
      status = links.try_fetch(WCK.ArtikelKey);
      if (status == rt::data::Status::Ok) {
        WCK.ARTIKEL = to;
        status = links.try_update();
      } else if (status == rt::data::Status::RecordNotAvailable) {
        // An article without a link to the store is normal and needs no update, so this is not an
        // error.
        status = rt::data::Status::Ok;
      }
    }
    // Restored before the result is judged, so the WCK buffer is the caller's again on both paths.
    links.restore_state(kept_link);
    if (status != rt::data::Status::Ok) failed = "de koppeling met de WooCommerce-winkel";
  }
  if (failed.empty()) return true;
  ovlogic::tell({.title = "Fout",
                 .text = "De artikelcode kon niet worden gewijzigd: " + failed + " kon niet worden bijgewerkt (" +
                         std::string(rt::data::status_text(status)) +
                         ").|Het artikel en alles wat het noemt staan nog onder code " + from + ".",
                 .icon = rt::MessageIcon::Stop});
  return false;
}

// Call this once the form has its tabs, fields and own hooks, because the steps look up tabs,
// replace declared fields and wrap hooks. add_languages comes before add_command_buttons, which
// puts the flags ahead of the related articles button on the web tab. The callbacks share
// ownership of `a`, so it lives as long as they do.
void add_artikel_acties(rt::ui::FormDecl& form, const std::shared_ptr<ArtikelFormState>& state) {
  auto a = std::make_shared<Acties>();
  a->form = state;
  a->request = state != nullptr ? state->request : Request::None;
  add_languages(form, a);
  add_command_buttons(form, a);
  add_pictures(form);
  add_flag(form, a);
  add_hooks(form, a);
}

}  // namespace ovmaster
