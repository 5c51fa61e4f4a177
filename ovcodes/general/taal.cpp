/*
 * Declares the windows and the report of the languages and of their fixed texts, and runs them
 * through ovlogic with the library's settings. The list opens UpdateTaal, whose form shows the
 * language's texts on a second tab, and prints through PresetTaal, which calls ReportTaal.
 * Language rows pass through the TAL buffer and text rows through TLT; the code in TAL ties the
 * two together. UpdateTaal and UpdateTaalTekst look at GLOBALREQUEST before a form runs, the first
 * to shape its declaration and the second to refuse requests it does not serve.
 */
#include "ovcodes/general/taal.h"

#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/language_texts.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "runtime/core/errors.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/window.h"

namespace ovcodes {

using rt::ui::Align;
using Kind = rt::ui::FormField::Kind;
using rt::ui::Request;

rt::ui::ListDecl taal_browse(std::string_view) {
  rt::ui::ListDecl b;
  b.procedure = "BrowseTaal";
  b.access = Access::TAAL;
  b.relate = Relate::TAAL;
  b.caption = "Talen";
  b.select_caption = "Selecteer een taal";
  b.columns = {
      {.header = "Code", .field = &TAL.CODE, .width = 30, .align = Align::Right, .header_align = Align::Center},
      {.header = "Omschrijving", .field = &TAL.OMSCHRIJVING, .width = 80},
  };
  b.orders = {{"Algemeen", &TAL.CodeKey}};
  b.tips = {
      .insert = "Een nieuwe taal aanmaken",
      .change = "Geselecteerde taal wijzigen",
      .remove = "Geselecteerde taal verwijderen",
      .view = "Geselecteerde taal raadplegen",
      .select = "Kies de geselecteerde taal",
      .print = "Afdrukken of exporteren (F5)",
  };
  b.print_key = rt::ui::plain(rt::ui::KeyCode::F5);
  b.right = 9;
  b.form = UpdateTaal;
  b.print_options = PresetTaal;
  b.reread_after_print = true;
  b.keep_sort = false;
  return b;
}

rt::ui::FormDecl taal_form() { return taal_form(Request::Change); }

// The request decides what is declared, so it must be known before the form runs. A change (2)
// gets an editable text list and the on_open step, an insert (1) the editable list without
// on_open, and a view (6) neither.
rt::ui::FormDecl taal_form(Request request) {
  const bool view = request == Request::View;
  rt::ui::FormDecl f;
  f.procedure = "UpdateTaal";
  f.access = Access::TAAL;
  f.relate = Relate::TAAL;
  f.captions = {"Taalcode raadplegen", "Een nieuwe taalcode aanmaken", "Taalcode wijzigen"};

  // The text list is part of the language form. Its column positions matter further down: counted
  // from zero, 0 is the key SLEUTEL and 1 is TEKST, and the 1 in editable refers to that second
  // position. Putting a column in front of TEKST means changing that number too.
  rt::ui::FormChild texts;
  texts.name = "?Teksten";
  texts.rows = Access::TAALTEKST;
  texts.relate = Relate::TAALTEKST;
  texts.columns = {
      {.header = "Omschrijving", .field = &TLT.SLEUTEL, .width = 90, .picture = "@s20"},
      {.header = "Tekst", .field = &TLT.TEKST, .width = 300, .picture = "@s255"},
  };
  // Limits the tab to the texts of the language in the form: TaalKey is the key walked and
  // TAL.CODE supplies the value its rows must match. Without the parent field the list would not
  // be tied to this language.
  texts.range = &TLT.TaalKey;
  texts.parent_fields = {&TAL.CODE};
  // Only the text is changed, in the list itself; the keys are fixed. "Wijzigen" opens the
  // selected text's cell; a view changes nothing.
  if (!view) texts.editable = {1};
  texts.edit_button = "Wijzigen";

  f.tabs = {
      {"Algemeen",
       {
           rt::ui::entry({.prompt = "Code:", .field = &TAL.CODE, .width = 2,
                          .tooltip = "Geef hier een unieke taalcode op"}),
           rt::ui::entry({.prompt = "Omschrijving:", .field = &TAL.OMSCHRIJVING, .width = 20,
                          .tooltip = "Geef hier omschrijving op"}),
       }},
      {.text = "Teksten", .lists = {texts}},
  };
  // A stored language opened for a change has every fixed text: each key is asked for, and a
  // missing one is added. A new language has none until it is stored; a view changes nothing.
  if (request == Request::Change) {
    f.on_open = [] {
      // The code is copied into a string of its own, so the whole loop asks for the same language
      // whatever happens to the TAL buffer during the calls.
      const std::string code(TAL.CODE.str());
      // The text that comes back is dropped; the call is made for its effect of adding a missing
      // key.
      for (std::string_view key : ovlogic::fixed_text_keys) (void)Ovlogic::GETTEKSTTAAL(code, key);
    };
  }
  f.list = [] { return taal_browse(); };
  return f;
}

// The insert caption is empty because UpdateTaalTekst turns an insert away before this declaration
// is built.
rt::ui::FormDecl taaltekst_form() {
  rt::ui::FormDecl f;
  f.procedure = "UpdateTaalTekst";
  f.access = Access::TAALTEKST;
  f.relate = Relate::TAALTEKST;
  f.captions = {"raadplegen", "", "wijzigen"};
  f.tabs = {{"&1) General",
             {
                 rt::ui::entry({.prompt = "Taal:", .field = &TLT.TAAL, .width = 2,
                                .tooltip = "Geef hier een geldige taalcode op"}),
                 rt::ui::entry({.prompt = "Sleutel:", .field = &TLT.SLEUTEL, .width = 20,
                                .tooltip = "Sleutelveld voor tekst toepassing"}),
                 rt::ui::entry({.prompt = "Grootte:", .field = &TLT.GROOTTE, .width = 3, .picture = "@n3",
                                .tooltip = "Maximale lengte"}),
                 rt::ui::entry({.prompt = "Tekst:", .field = &TLT.TEKST, .width = 60, .picture = "@s255",
                                .tooltip = "Voer hier de tekst in"}),
             }}};
  return f;
}

rt::ui::PrintOptionsDecl taal_preset() {
  return rt::ui::PrintOptionsDecl{
      .procedure = "PresetTaal",
      .plural = "taalcodes",
      .keep_position = true,
      .report = [](std::string_view output) { ReportTaal(output); },
  };
}

ovlogic::TableReport taal_report() {
  ovlogic::TableReport r;
  r.procedure = "ReportTaal";
  r.access = Access::TAAL;
  r.relate = Relate::TAAL;
  r.plural = "taalcodes";
  r.title = "Taalcodes";
  r.name = "Talen";
  r.order = &TAL.CodeKey;
  r.columns = {
      {.title = "Code", .value = rt::ui::bind(TAL.CODE), .width = 800},
      {.title = "Omschrijving", .value = rt::ui::bind(TAL.OMSCHRIJVING), .width = 3000},
  };
  // Spreadsheet columns are kept apart from the printed ones above, so a field added to one does
  // not appear in the other. The closures read TAL at the time they run, for the row then in the
  // buffer.
  r.sheet = {
      {.title = "Code", .width = 5, .value = [] { return TAL.CODE.str(); }},
      {.title = "Omschrijving", .width = 30, .value = [] { return TAL.OMSCHRIJVING.str(); }},
  };
  return r;
}

}  // namespace ovcodes

void BrowseTaal() { ovlogic::run_list(ovcodes::taal_browse(), Ovcodes::settings()); }

void UpdateTaal() {
  // The request is read while the arguments are evaluated, so before run_form starts and takes it
  // from GLOBALREQUEST.
  ovlogic::run_form(ovcodes::taal_form(static_cast<rt::ui::Request>(GLOBALREQUEST)), Ovcodes::settings());
}

void UpdateTaalTekst() {
  // The texts are the fixed keys of their languages: none is added or deleted here.
  const auto request = static_cast<rt::ui::Request>(GLOBALREQUEST);
  // A refused request does not reach run_form, so this branch must itself take the request and set
  // the response; otherwise the request would stay pending and the caller would find an old
  // answer.
  if (request == rt::ui::Request::Insert || request == rt::ui::Request::Delete) {
    (void)ovlogic::take_request();
    // The error object can be null outside the library's load and unload. The refusal then gives
    // no message, but the caller still gets Cancelled.
    if (rt::ErrorObject* errors = Ovcodes::errors()) (void)errors->throw_message(request == rt::ui::Request::Insert ? 25 : 14);
    ovlogic::set_response(rt::ui::Response::Cancelled);
    return;
  }
  ovlogic::run_form(ovcodes::taaltekst_form(), Ovcodes::settings());
}

void PresetTaal() { ovlogic::run_print_options(ovcodes::taal_preset(), Ovcodes::settings()); }

void ReportTaal(std::string_view output) { ovlogic::run_report(ovcodes::taal_report(), output, Ovcodes::settings()); }
