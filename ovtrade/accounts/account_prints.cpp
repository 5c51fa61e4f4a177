/*
 * Builds the declarations of two print windows and hands each to the shared runner of print
 * options. The choices of a window live in one shared record: its fields are bound to the controls
 * and its callbacks hold the same pointer, so what the user types is what the report reads. For
 * the cards, accepted input first brings the relation, its name and the enabled fields into line,
 * then a check before the report may refuse it. The reports themselves are procedures called by
 * name with their arguments as text; the open items report also depends on the global name of the
 * work table.
 */
#include "ovtrade/accounts/account_prints.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/lookups.h"
#include "ovlogic/open_items.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/windows.h"
#include "ovlogic/work_files.h"
#include "ovtrade/accounts/account_card.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/window.h"

namespace ovtrade::accounts {

namespace {

namespace ui = rt::ui;
using rt::data::Status;

// A failed open gives no message here, so each user of these options tests the guard and returns
// an empty result.
constexpr rt::OpenGuard::Options print_quietly{.report = false, .keep_position = true};

// Digits only: an empty text, a sign or an inner space refuses it. It tells a relation number such
// as "1234" from a kind such as "D".
bool numeric(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// `passed` keeps the caller's date, 0 when none was given, while `date` is the one shown and
// printed; comparing the two decides which work table serves. `sort` holds "U", "N" or "Z", the
// values of the drop list.
struct OpenItemsPrint {
  std::string who;
  rt::DateNum passed = 0, date = 0;
  std::string sort = "U";
  std::uint8_t overdue = 0;
};

// `fixed_relation` marks a window opened for one given relation, which the user can't change.
// Otherwise `all` chooses between every relation of `kind` and the one in `relation`, where 0
// means none chosen yet.
struct CardPrint {
  std::string kind = "D";
  bool fixed_relation = false;
  std::uint8_t all = 0;
  std::int32_t relation = 0;
  std::int16_t year = 0;
  std::string name;
};

// The empty result stands for number 0, a failed open and an unknown number alike, and callers use
// it as the test that a relation exists. A relation with a blank name therefore counts as unknown
// too.
std::string relation_name(std::int32_t relation) {
  rt::FileManager& relations = *Access::RELATIE;
  const rt::OpenGuard use(relations, print_quietly);
  REL.clear();
  REL.NUMMER = relation;
  if (relation == 0 || !use || relations.try_fetch(REL.NummerKey) != Status::Ok) return {};
  return rt::stripped(REL.NAAM.str());
}

// The relation can be chosen only when one card is wanted and the caller didn't fix it. Run this
// again after each change of `all`, or the fields keep their earlier state.
void follow_all(ui::Window& w, const CardPrint& p) {
  const bool one = p.all == 0 && !p.fixed_relation;
  w.enable(w.id_of("?LOC:RELATIE"), one);
  w.enable(w.id_of("?LOC:RELATIE:Prompt"), one);
  w.enable(w.id_of("?Button:Relatie"), one);
}

// False means the selection was not completed, and the relation then keeps its earlier number.
bool pick_card_relation(CardPrint& p) {
  const std::string kind = p.kind;
  if (ovlogic::call_window([&kind] { ovbase::call_procedure(ovlogic::procedures::SelectRelatie, {kind}); },
                           ui::Request::Select) != ui::Response::Completed)
    return false;
  // The selection window hands its choice back in the global REL record, so it is read before
  // another fetch can replace it.
  p.relation = static_cast<std::int32_t>(REL.NUMMER.value());
  return true;
}

// Every relation of the kind, by number.
std::vector<std::int32_t> relations_of(const std::string& kind) {
  std::vector<std::int32_t> out;
  rt::FileManager& relations = *Access::RELATIE;
  const rt::OpenGuard use(relations, print_quietly);
  if (!use) return out;
  rt::View v(relations);
  v.order(&REL.NummerKey);
  v.filter(0, "SOORT", rt::data::Condition::Op::Eq, kind);
  // Reads pages of 512, each continuing after the last row of the one before. With 1,100 relations
  // the pages hold 512, 512 and 76, and the short one ends the loop; with exactly 1,024 the third
  // read finds nothing and its status ends it.
  for (Status st = v.first(512); st == Status::Ok;) {
    for (int i = 0; i < v.size(); ++i) out.push_back(static_cast<std::int32_t>(static_cast<const RELATIE&>(v.row(i)).NUMMER.value()));
    if (v.size() < 512) break;
    st = v.after(v.position(v.size() - 1), 512);
  }
  return out;
}

}  // namespace

ui::PrintOptionsDecl open_items_print(std::string_view who, rt::DateNum date) {
  auto p = std::make_shared<OpenItemsPrint>();
  p->who = rt::stripped(std::string(who));
  p->passed = date;
  // Without a date from the caller the window proposes the session's booking date, and the user
  // may change it.
  p->date = date != 0 ? date : GLO::BOEKINGSDATUM.load();
  p->sort = rt::stripped(rt::default_ini().get("Sortering", "Openposten", "U"));
  // The stored setting may hold anything, so a value outside the drop list falls back to sorting
  // by number.
  if (p->sort != "U" && p->sort != "N" && p->sort != "Z") p->sort = "U";
  ui::PrintOptionsDecl d;
  d.procedure = "PresetOpenposten";
  d.caption = "Afdrukken openstaande posten";
  if (p->who == "D") d.caption += " debiteuren";
  if (p->who == "C") d.caption += " crediteuren";
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  d.kept_output = "Openstaandeposten";
  d.options_before = {
      ui::row({ui::prompt("&Peildatum:", "?LOC:DATUM:Prompt"),
               ui::with_calendar(ui::entry("?LOC:DATUM", ui::bind(p->date), "@d06-").width(60).tip("Geef hier de peildatum op"),
                                 std::string(CON::SELECTDATE))}),
      ui::row({ui::prompt("&Sorteren op:", "?LOC:SORTEER:Prompt"),
               ui::drop_list("?LOC:SORTEER", ui::bind(p->sort), "Nummer|#U|Naam|#N|Zoeknaam|#Z").width(80).tip("Uitvoer sorteren op ...")}),
      ui::check("?LOC:VERVALLEN", "Alleen vervallen posten tonen", ui::bind(p->overdue)).tip("Toon alleen vervallen openstaande posten"),
  };
  // Called with the browse's date, the browse's table is what it prints: the date stays.
  d.before_show = [p](ui::Window& w) {
    if (p->passed == 0) return;
    for (const char* name : {"?LOC:DATUM", "?LOC:DATUM:Prompt"}) w.disable(w.id_of(name));
  };
  d.report = [p](std::string_view output) {
    // A copy, since the global name may be replaced below and must be put back afterwards.
    const std::string kept_table = BST::OPENPOSTEN;
    std::string own_table;
    // Opened without a date, `passed` is 0 and a proposed 30 June differs from it, so a table is
    // built. Opened with the browse's date the two are equal, and a table is built only if the
    // browse has left no table name.
    if (p->date != p->passed || kept_table.empty()) {
      // Another date than the browse's: a table of this window's own, filled here and removed after.
      own_table = Ovlogic::GETTEMPFILENAME(1);
      Ovlogic::PROCESSOPENPOSTEN(p->who, std::to_string(p->date), own_table);
      BST::OPENPOSTEN = own_table;
    }
    // The table is not among the arguments, so the global name must be set before this call.
    ovbase::call_procedure(ovlogic::procedures::ReportOpenposten,
                           {p->who, std::to_string(p->date), p->sort, std::string(output), std::to_string(p->overdue)});
    if (!own_table.empty()) {
      // The browse's name goes back before the removal, so the global never names a table already
      // removed.
      BST::OPENPOSTEN = kept_table;
      ovlogic::OpenItemsFile file(own_table);
      if (file.usable()) file.remove();
    }
    (void)rt::default_ini().put("Sortering", "Openposten", p->sort);
  };
  return d;
}

ui::PrintOptionsDecl account_card_print(std::string_view who, std::string_view year) {
  auto p = std::make_shared<CardPrint>();
  const std::string w = rt::stripped(std::string(who));
  const std::string y = rt::stripped(std::string(year));
  // Both arguments decide the mode: "1234" with "2026" fixes that relation and year, while "C"
  // with an empty year offers all creditors in the current book year. A number without a year also
  // takes the second way, as debtors.
  if (!y.empty() && numeric(w)) {
    std::from_chars(w.data(), w.data() + w.size(), p->relation);
    std::from_chars(y.data(), y.data() + y.size(), p->year);
    // The kind comes from the relation's own record, as the caller passes only a number.
    p->kind = relation_kind(p->relation);
    p->fixed_relation = true;
    p->all = 0;
  } else {
    p->kind = w == "C" ? "C" : "D";
    p->year = GLO::BOEKJAAR.load();
    p->all = 1;
  }
  p->name = relation_name(p->relation);
  const bool debtor = p->kind == "D";
  ui::PrintOptionsDecl d;
  d.procedure = "PresetSubGrootboekkaart";
  d.caption = std::string("Afdrukken ") + (debtor ? "deb" : "cred") + "iteurenkaart(en)";
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  if (!p->fixed_relation)
    d.options_before.push_back(ui::check("?LOC:ALLEREKENINGEN", debtor ? "Alle debiteuren afdrukken" : "Alle crediteuren afdrukken",
                                         ui::bind(p->all))
                                   .tip("Selecteer deze optie als u alle grootboekkaarten wilt afdrukken "));
  ui::ControlSpec lookup = ui::button("?Button:Relatie", "").icon("Icons\\magnifier.ico")
                               .tip(debtor ? "Selecteer een debiteur (F7)" : "Selecteer een crediteur (F8)")
                               .key(ui::plain(debtor ? ui::KeyCode::F7 : ui::KeyCode::F8));
  // The button stays in the row though hidden, because follow_all looks it up by name.
  if (p->fixed_relation) lookup.hidden();
  d.options_before.push_back(ui::row({ui::prompt(debtor ? "&Debiteur:" : "&Crediteur:", "?LOC:RELATIE:Prompt"),
                                      ui::entry("?LOC:RELATIE", ui::bind(p->relation), Ovlogic::SETRELATIENUMMERSTRING()).width(50),
                                      lookup, ui::string("?REL:Naam", ui::bind(p->name), "@s40").width(140)}));
  d.options_before.push_back(ui::row({ui::prompt("&Boekjaar:", "?LOC:BOEKJAAR:Prompt"),
                                      ui::entry("?LOC:BOEKJAAR", ui::bind(p->year), "@n4").width(30)}));
  d.before_show = [p](ui::Window& w) { follow_all(w, *p); };
  // The order matters: the lookup may change the relation and a sheet clears `all`, so the name
  // and the enabled fields are worked out last.
  d.on_accepted = [p](ui::Window& w, std::string_view control, std::string_view output) {
    if (control == "?Button:Relatie") {
      (void)pick_card_relation(*p);
    } else if (control == "?LOC:RELATIE" && p->relation != 0 && relation_name(p->relation).empty()) {
      // A number that is no relation opens the lookup; a cancelled one leaves the focus here.
      if (!pick_card_relation(*p)) w.select(w.id_of("?LOC:RELATIE"));
    }
    // A sheet is made for one relation only.
    if (output == ui::output_sheet) p->all = 0;
    p->name = relation_name(p->relation);
    follow_all(w, *p);
  };
  d.before_report = [p](ui::Window& w, std::string_view) {
    if (p->all != 0) {
      return ovlogic::ask({.title = "Bevestiging",
                           .text = "U staat op het punt om alle kaarten af te drukken, weet u zeker dat u wilt doorgaan?",
                           .icon = rt::MessageIcon::Question});
    }
    // Input acceptance tests only that the number exists. Here a creditor's number typed in the
    // debtor window is refused as well, and so is 0, which has no name.
    if (relation_name(p->relation).empty() || relation_kind(p->relation) != p->kind) {
      Ovlogic::FOUTIEVEINVOER(std::string("U heeft een ongeldige ") + (p->kind == "D" ? "debiteur" : "crediteur") +
                              " opgegeven.");
      w.select(w.id_of("?LOC:RELATIE"));
      return false;
    }
    return true;
  };
  d.report = [p](std::string_view output) {
    if (p->all == 0) {
      ovbase::call_procedure(ovlogic::procedures::ReportSubGrootboekkaart,
                             {std::to_string(p->relation), std::to_string(p->year), "1", std::string(output)});
      return;
    }
    // The numbers are gathered in full before the first card, so the relation file is no longer
    // being paged while the reports run. No relation of the kind, or a failed open, prints
    // nothing.
    for (const std::int32_t r : relations_of(p->kind))
      ovbase::call_procedure(ovlogic::procedures::ReportSubGrootboekkaart,
                             {std::to_string(r), std::to_string(p->year), "0", std::string(output)});
  };
  return d;
}

}  // namespace ovtrade::accounts

// The third argument is accepted but not used; the table to print comes from the global name.
void PresetOpenposten(std::string_view who, rt::DateNum date, std::string_view) {
  ovlogic::run_print_options(ovtrade::accounts::open_items_print(who, date), Ovtrade::settings());
}

void PresetSubGrootboekkaart(std::string_view who, std::string_view year) {
  ovlogic::run_print_options(ovtrade::accounts::account_card_print(who, year), Ovtrade::settings());
}
