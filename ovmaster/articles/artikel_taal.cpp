/*
 * Declares and runs the form for an article's description in another language, editing the
 * TAALARTIKEL record buffer directly. UpdateArtikelTaal passes the caller's article and language
 * codes to artikel_taal_form, which stores them in a state object shared by the callbacks. A given
 * language is filled in and locked, while a blank one is left to the user. A setting read on
 * opening decides whether units are kept in capitals, both for the loaded record and after each
 * edit of the unit.
 */
#include "ovmaster/articles/artikel_taal.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/documents.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovmaster/ovmaster.h"
#include "runtime/core/text.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovmaster {

namespace {

using Kind = rt::ui::FormField::Kind;
using rt::ui::ControlState;

// Shared by the form's callbacks through a shared pointer, so it outlives the function that
// declares the form.
struct TaalState {
  std::string article;   // the caller's article code; blank: the buffer's
  std::string language;  // the caller's language code; blank: the user chooses
  bool caps = false;     // "CAPSeenheid": units in capitals
  // Null until before_show stores it; on_accepted tests it before use because a field callback
  // receives no window of its own.
  rt::ui::Window* window = nullptr;
};

// Given to the file field as a function, so the folder is read from the global when asked for and
// not fixed at declaration.
std::filesystem::path datasheet_folder() { return std::filesystem::path(std::string(GLO::MAPDATASHEET)); }

// Changes the record buffer itself, so the capitals are what the record holds and not just how the
// unit is shown.
void capitalise_unit() { TLA.EENHEID = rt::upper(TLA.EENHEID.get_text()); }

}  // namespace

rt::ui::FormDecl artikel_taal_form(std::string_view article, std::string_view language) {
  auto s = std::make_shared<TaalState>();
  // Trailing blanks are removed so that a code of only spaces counts as not given; the callbacks
  // test these texts with empty().
  s->article = std::string(rt::rtrim(article));
  s->language = std::string(rt::rtrim(language));

  rt::ui::FormDecl f;
  f.procedure = "UpdateArtikelTaal";
  f.access = Access::TAALARTIKEL;
  f.relate = Relate::TAALARTIKEL;
  f.captions = {"Omschrijving raadplegen", "Een nieuwe omschrijving toevoegen", "Omschrijving wijzigen"};
  // Its place is not kept: it opens where it is declared.
  f.keep_placement = false;

  std::vector<rt::ui::FormField> general;
  general.push_back({.kind = Kind::Lookup, .prompt = "&Taal:", .field = &TLA.TAAL, .width = 2,
                     .tooltip = "Geef hier een geldige taalcode op", .history = true, .read_only_in_view = true,
                     .lookup = {.button_tip = "Selecteer een taal"}});
  general.push_back(rt::ui::entry({.prompt = "&Omschrijving:", .field = &TLA.OMSCHRIJVING, .width = 40,
                                   .tooltip = "Geef hier de artikelomschrijving op"}));
  general.push_back(rt::ui::entry({.prompt = "&Eenheid:", .field = &TLA.EENHEID, .width = 3,
                                   .tooltip = "Geef hier de artikel eenheid op (stk, kg, mtr...)"}));
  general.push_back({.kind = Kind::Memo, .prompt = "&Uitgebreide omschrijving:", .field = &TLA.OMSCHRIJVINGUITGEBREID,
                     .width = 60, .tooltip = "Hier is ruimte voor een uitgebreide artikel omschrijving",
                     .history = true, .lines = 5});
  general.push_back({.kind = Kind::Memo, .prompt = "&Productinformatie:", .field = &TLA.PRODUCTINFORMATIE, .width = 60,
                     .history = true, .lines = 6});
  general.push_back(rt::ui::entry({.prompt = "&Zoekcode:", .field = &TLA.ZOEKCODE, .width = 20,
                                   .tooltip = "Geef hier de zoekcode op"}));
  // The chooser returns nullopt both when the dialog is cancelled and when it yields an empty
  // path, so neither case passes for a chosen file.
  general.push_back({.kind = Kind::File, .prompt = "Datasheet:", .field = &TLA.DATASHEET, .width = 40,
                     .tooltip = "Geef hier naam van het datasheet op (alleen indien afwijkend)", .history = true,
                     .read_only_in_view = true, .folder = datasheet_folder,
                     .choose_file = []() -> std::optional<std::string> {
                       const std::optional<std::filesystem::path> chosen = rt::ui::ask_open_file(
                           "Selecteer een PDF document", {{"PDF", "*.pdf *.PDF"}}, std::string(GLO::MAPDATASHEET));
                       if (!chosen || chosen->empty()) return std::nullopt;
                       return chosen->string();
                     }});
  // The button reads the name from the buffer when pressed, so it opens the datasheet as currently
  // entered. control_states disables it while that name is blank.
  general.push_back({.kind = Kind::Button, .prompt = "Open PDF datasheet", .width = 110,
                     .tooltip = "Open PDF datasheet", .name = "?OpenDatasheet",
                     .accepted = [] { Ovlogic::OPENDOCUMENT(std::string(GLO::MAPDATASHEET), TLA.DATASHEET.str()); },
                     .icon = "Icons\\acrobatreader.ico"});
  f.tabs = {{"Algemeen", std::move(general)}};

  // Only codes that were given overwrite the buffer. With a blank article, the code already in
  // TLA.ARTIKEL stays and decides which article the description belongs to.
  f.prime = [s] {
    if (!s->article.empty()) TLA.ARTIKEL = s->article;
    if (!s->language.empty()) TLA.TAAL = s->language;
  };
  f.on_open = [s] {
    // Only the value "1" turns capitals on. The unit already in the buffer is converted at once,
    // so "stk" shows as "STK" before anyone edits it.
    const std::string caps = Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "CAPSeenheid");
    s->caps = rt::rtrim(caps) == "1";
    if (s->caps) capitalise_unit();
  };
  f.before_show = [s](rt::ui::Window& w) {
    s->window = &w;
    w.set_icon("Icons\\bricks.ico");
    w.set_tooltip(w.id_of("?TLA:DATASHEETKies"), "Selecteer een PDF datasheet");
    // The caller that fixes the language starts the user on the description.
    w.select(w.id_of(s->language.empty() ? "?TLA:TAAL" : "?TLA:OMSCHRIJVING"));
  };
  f.on_accepted = [s](const rt::FieldBase& field) {
    // Fields are recognised by address, as the callback gets the very field object. The window is
    // drawn again because the buffer changes after the user's text was accepted; otherwise the
    // entry would go on showing "stk" while the record holds "STK".
    if (&field == &TLA.EENHEID && s->caps) {
      capitalise_unit();
      if (s->window != nullptr) s->window->display();
    }
  };
  // Builds the full list of states anew from the current values at each call. A fixed language
  // disables both the entry and its lookup button; leaving the button active would still let the
  // user change the language.
  f.control_states = [s] {
    std::vector<std::pair<std::string, ControlState>> out;
    const bool fixed = !s->language.empty();
    for (const char* name : {"?TLA:TAAL", "?TLA:TAALZoek"}) out.emplace_back(name, ControlState{.disabled = fixed});
    out.emplace_back("?OpenDatasheet", ControlState{.disabled = TLA.DATASHEET.is_blank()});
    return out;
  };
  return f;
}

}  // namespace ovmaster

void UpdateArtikelTaal(std::string_view article, std::string_view language) {
  // Either code may be blank: a blank article relies on the buffer, a blank language on the user's
  // choice.
  ovlogic::run_form(ovmaster::artikel_taal_form(article, language), Ovmaster::settings());
}
