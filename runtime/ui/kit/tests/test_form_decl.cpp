// The form declaration says each capability of the form manager in one member; these check
// that each member reaches the running form, on the form kit's small tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/core/settings_store.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/child_list.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/kit/form.h"
#include "tests/form_kit.h"

namespace rt::ui::fixture {
namespace {

using testing::Screen;

// The thread's tables, for the procedures the declaration names.
thread_local PartyTables* t_tables = nullptr;
// Carries the answer of a list procedure, which returns nothing itself, back to the call handler
// of the form; the handler resets it before each procedure it runs.
thread_local Response t_answer = Response::None;
// The lookup names a procedure without arguments, so this one finds its tables through t_tables.
// That pointer must be set, to tables that are still alive, before the form can open the list.
void SelectLandProcedure() { t_answer = SelectLand(*t_tables); }

// What a run leaves behind. The text also ends in the group, as in "30|D|Xander|NL|0|ZUIV", and
// stays empty when the record cannot be fetched afterwards.
struct Outcome {
  Response response;
  std::string partij;  // "nummer|soort|naam|land|korting" as stored afterwards
};

// Builds the declaration shared by several tests. It keeps pointers to the fields of t, and its
// selection hook a reference to selections, so both must outlive the form that runs on it;
// on_save_ok is copied into its hook.
FormDecl partij_form(PartyTables& t, bool on_save_ok, std::vector<std::string>& selections) {
  const auto ticks = group_ticks(t);
  FormDecl d;
  d.procedure = "UpdatePartij";
  d.access = &t.par;
  d.relate = &t.par_r;
  d.captions = {"Partij raadplegen", "Partij toevoegen", "Partij wijzigen"};
  d.tabs = {
      {.text = "Algemeen",
       .fields = {{.prompt = "Nummer:", .field = &t.PAR.NUMMER},
                  {.kind = FormField::Kind::Radio, .prompt = "Soort", .field = &t.PAR.SOORT,
                   .choices = "Debiteur|#D|Crediteur|#C"},
                  {.prompt = "Naam:", .field = &t.PAR.NAAM},
                  {.kind = FormField::Kind::Lookup, .prompt = "Land:", .field = &t.PAR.LAND,
                   .lookup = {.other = &t.lnx, .key = &t.LNX.CodeKey, .name = &t.LNX.NAAM,
                              .list = SelectLandProcedure, .key_stroke = plain(KeyCode::F4)}},
                  {.prompt = "Korting:", .field = &t.PAR.KORTING, .picture = "@n2"},
                  {.kind = FormField::Kind::DropList, .prompt = "Groep:", .field = &t.PAR.GROEP,
                   .choice_text = &t.GRP.CODE, .choice_value = &t.GRP.CODE,
                   .choice_filter = [](View& v) { v.filter(0, "CODE", data::Condition::Op::Ne, std::string("GROE")); }}}},
      {.text = "Groepen",
       .lists = {{.name = "?Groepen", .rows = &t.grp, .relate = &t.grp_r,
                  .columns = {{.header = "Groep", .field = &t.GRP.CODE, .width = 30}},
                  .order = &t.GRP.CodeKey, .ticks = ticks}}},
  };
  // The kind of the record is its SOORT, and the discount is shown for kind D alone: choosing
  // Crediteur stores C and hides ?PAR:KORTING, choosing Debiteur brings it back.
  d.kind = &t.PAR.SOORT;
  d.for_kinds = {{.control = "?PAR:KORTING", .shown = {"D"}}};
  d.save_and_stay = true;
  // An empty answer accepts the field, a text refuses it and is shown on the message line, and
  // refused_quietly refuses it without a text. So "Y" and "X" are both refused, but only "X" says
  // why.
  d.field_rule = [](const FieldBase& f) {
    if (f.name() == "NAAM" && f.get_text() == "Y") return std::string(refused_quietly);
    return f.name() == "NAAM" && f.get_text() == "X" ? std::string("Een naam van een letter is te kort.") : std::string();
  };
  d.on_selection = [&selections](const std::string& list) { selections.push_back(list); };
  // The answer decides whether the save goes through: with false the record and the ticks made
  // with it are both left unstored, and the form stays open.
  d.on_save = [on_save_ok] { return on_save_ok; };
  return d;
}

class FormDeclTest : public FormKitStoreTest {
protected:
  // Starts the form on party nummer, or on a new one when nummer is 0. The lambda copies the
  // pointer selections and fills its target when the form has ended, so a test must keep that
  // vector alive and read it after run.result().
  testing::Run<Outcome> form(Request request, int nummer, bool on_save_ok, std::vector<std::string>* selections) {
    return driver_->start("UpdatePartij", [=] {
      PartyTables t;
      // Set before the form runs, because SelectLandProcedure reaches the tables through this
      // pointer and has no other way to them.
      t_tables = &t;
      const OpenGuard open(t.par);
      if (nummer != 0) {
        t.PAR.NUMMER = nummer;
        if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return Outcome{Response::None, {}};
      }
      std::vector<std::string> seen;
      const FormDecl d = partij_form(t, on_save_ok, seen);
      // Runs a procedure the form asks for and hands back what it answered. Without the reset to
      // None, a procedure that sets no answer would return that of the list before it.
      Call call{.request = request,
                .call = [](Procedure p, Request) {
                  t_answer = Response::None;
                  p();
                  return t_answer;
                }};
      Outcome out{run_form(d, call), {}};
      *selections = seen;
      // The insert test types number 30, so that is where its record is looked up. Fetching again
      // replaces what the form left in the buffers, so the outcome tells what was stored and not
      // what was typed.
      t.PAR.NUMMER = nummer != 0 ? nummer : 30;
      if (t.par.fetch(t.PAR.NummerKey) == Severity::Benign)
        out.partij = std::to_string(t.PAR.NUMMER.get_int()) + "|" + t.PAR.SOORT.str() + "|" + t.PAR.NAAM.str() + "|" +
                     t.PAR.LAND.str() + "|" + std::to_string(t.PAR.KORTING.get_int()) + "|" + t.PAR.GROEP.str();
      return out;
    });
  }
};

// One insert walks through the declaration from top to bottom: choices, kinds, field rule, lookup,
// save and stay, and ticks. The order matters, since the ticks can be set once the record is
// stored.
TEST_F(FormDeclTest, EveryDeclaredCapabilityReachesTheForm) {
  std::vector<std::string> selections;
  auto run = form(Request::Insert, 0, true, &selections);
  Screen f = run.screen();
  // The link list waits for the stored record; the message line is there, empty.
  EXPECT_FALSE(f.enabled("?Groepen"));
  EXPECT_EQ(f.text("?Melding"), "");
  std::vector<std::string> choices;
  for (const Choice& c : f.control("?PAR:GROEP").choices) choices.push_back(c.value);
  // The table holds FRUI, GROE and ZUIV; the declared filter takes out GROE, so two are left.
  EXPECT_EQ(choices, (std::vector<std::string>{"FRUI", "ZUIV"}));
  EXPECT_TRUE(f.control("?PAR:GROEP").striped) << "a table's rows stripe as a list's";

  f.choose("?PAR:SOORT", "Crediteur");
  EXPECT_TRUE(f.hidden("?PAR:KORTING"));
  f.choose("?PAR:SOORT", "Debiteur");
  EXPECT_FALSE(f.hidden("?PAR:KORTING"));

  f.type("?PAR:NUMMER", "30");
  f.type("?PAR:NAAM", "X");
  EXPECT_EQ(f.text("?Melding"), "Een naam van een letter is te kort.");
  // A quiet refusal says nothing, not even what was said before, and keeps the focus.
  f.type("?PAR:NAAM", "Y");
  EXPECT_EQ(f.text("?Melding"), "");
  EXPECT_EQ(f.focus(), "?PAR:NAAM");
  f.type("?PAR:NAAM", "Xander");
  f.type("?PAR:LAND", "FR");  // not a country: the lookup list
  Screen list = run.screen();
  ASSERT_EQ(list.caption(), "Selecteer een land");
  // The first row of the list is BE, and opening it fills both the code and the name beside it.
  // Below, F4 opens the same list while the field holds a valid code, and its third row gives
  // Nederland, stored as NL.
  list.open_row("?Browse", 0);
  EXPECT_EQ(f.value("?PAR:LAND"), "BE");
  EXPECT_EQ(f.text("?PAR:LANDNaam"), "België");
  f.key("?PAR:LAND", plain(KeyCode::F4));
  run.screen().open_row("?Browse", 2);
  EXPECT_EQ(f.text("?PAR:LANDNaam"), "Nederland");
  f.choose("?PAR:GROEP", "ZUIV");

  // Stores the new record and keeps the form open on it. The insert has then become a change,
  // which shows in the caption and makes the group list usable.
  f.press("?Opslaan");
  EXPECT_EQ(f.caption(), "Partij wijzigen");
  ASSERT_TRUE(f.enabled("?Groepen"));
  // The list is ordered by code, so row 1 is GROE, the group the filter kept out of the drop list:
  // that filter does not reach this list. Column 0 holds the tick, and "1" sets it.
  f.select_row("?Groepen", 1);
  f.edit_cell("?Groepen", 1, 0, "1");
  f.press("?OK");
  const Outcome out = run.result();
  EXPECT_EQ(out.response, Response::Completed);
  EXPECT_EQ(out.partij, "30|D|Xander|NL|0|ZUIV");
  EXPECT_EQ(selections, std::vector<std::string>{"?Groepen"});
  // A tick is stored as a row of its own that joins party and group. It is looked up here through
  // fresh tables, so the buffers of the form play no part.
  PartyTables t;
  const OpenGuard open(t.kop);
  t.KOP.PARTIJ = 30;
  t.KOP.GROEP = "GROE";
  EXPECT_EQ(t.kop.try_fetch(t.KOP.PartijKey), data::Status::Ok);
}

// The name and the tick are both changed before the save, to show that the failing hook undoes
// them together. Row 2 is ZUIV, hence the key looked for at the end.
TEST_F(FormDeclTest, ASaveHookThatFailsKeepsNothingOfTheRecordOrItsTicks) {
  std::vector<std::string> selections;
  auto run = form(Request::Change, 1, false, &selections);
  Screen f = run.screen();
  f.type("?PAR:NAAM", "Pietersen");
  f.edit_cell("?Groepen", 2, 0, "1");
  f.press("?OK");
  EXPECT_TRUE(f.open());
  f.press("?Annuleren");
  // The refused save leaves the changes in the form, so cancelling asks a question first; without
  // the answer the run would not end.
  run.screen().answer(MessageAnswer::Yes);
  const Outcome out = run.result();
  EXPECT_EQ(out.response, Response::Cancelled);
  EXPECT_EQ(out.partij, "1|D|Jansen||5|");
  PartyTables t;
  const OpenGuard open(t.kop);
  t.KOP.PARTIJ = 1;
  t.KOP.GROEP = "ZUIV";
  EXPECT_NE(t.kop.try_fetch(t.KOP.PartijKey), data::Status::Ok);
}

// Memo, date, colour, file and image fields, declared, with their choosers.
TEST_F(FormDeclTest, DeclaredFieldKindsShowAndFillTheirFields) {
  // A copy of the path, so that the lambda and the choosers made in it hold the folder by value
  // and need nothing of the fixture.
  const std::filesystem::path folder = folder_;
  // Ends in an empty text when the record is not found or the form is not completed, which cannot
  // match the text expected at the end.
  auto run = driver_->start("UpdatePartij", [folder] {
    PartyTables t;
    const OpenGuard open(t.par);
    t.PAR.NUMMER = 1;
    if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return std::string();
    FormDecl d;
    d.procedure = "UpdatePartij";
    d.access = &t.par;
    d.relate = &t.par_r;
    d.captions = {"Partij raadplegen", "Partij toevoegen", "Partij wijzigen"};
    auto in_folder = [folder] { return folder; };
    // The choosers answer at once, so no dialog has to be worked. The file chooser counts its
    // calls through a shared pointer, as a lambda that is not mutable cannot change a captured
    // number itself; copies of it go on with the same count. The first press gives elders.png
    // beside the folder, the second f/a.png in it.
    d.tabs = {{.text = "Algemeen",
               .fields = {{.kind = FormField::Kind::Memo, .prompt = "Naam:", .field = &t.PAR.NAAM, .lines = 3},
                          {.kind = FormField::Kind::Date, .prompt = "Klant sinds:", .field = &t.PAR.SINDS},
                          {.kind = FormField::Kind::Colour, .prompt = "Kleur", .field = &t.PAR.KLEUR,
                           .choose_colour = [](Colour) { return std::optional<Colour>(0x00FF00); }},
                          {.kind = FormField::Kind::File, .prompt = "Foto:", .field = &t.PAR.FOTO, .folder = in_folder,
                           .choose_file = [folder, picks = std::make_shared<int>(0)] {
                             // First a file beside the folder, then one in it.
                             return std::optional<std::string>(
                                 ((*picks)++ == 0 ? folder.parent_path() / "elders.png" : folder / "f" / "a.png").string());
                           }},
                          {.kind = FormField::Kind::Image, .field = &t.PAR.FOTO, .folder = in_folder, .name = "?Voorbeeld"}}}};
    if (run_form(d, Call{.request = Request::Change}) != Response::Completed) return std::string();
    return t.PAR.NAAM.str() + "|" + std::to_string(t.PAR.SINDS.get_int()) + "|" + std::to_string(t.PAR.KLEUR.get_int()) +
           "|" + t.PAR.FOTO.str();
  });
  Screen f = run.screen();
  EXPECT_EQ(f.control("?PAR:NAAM").kind, ControlKind::Text);
  EXPECT_EQ(f.control("?PAR:NAAM").lines, 3);
  f.type("?PAR:NAAM", "Jansen en Zn.");
  f.type("?PAR:SINDS", "5-3-2026");
  EXPECT_EQ(f.value("?PAR:SINDS"), "05-03-2026");
  EXPECT_EQ(f.control("?PAR:KLEUR").kind, ControlKind::ColourButton);
  f.press("?PAR:KLEUR");
  // The button shows the colour as a decimal number: 0x00FF00 is 65280, which is also what the
  // record holds at the end.
  EXPECT_EQ(f.value("?PAR:KLEUR"), std::to_string(0x00FF00));
  EXPECT_EQ(f.value("?Voorbeeld"), "");
  // A file outside the folder is neither stored nor shown, chosen or typed.
  f.press("?PAR:FOTOKies");
  // A chosen file that is refused is told in a message box that must be answered before the form
  // goes on; a typed one, further on, is told on the message line of the form itself.
  Screen box = run.screen();
  EXPECT_EQ(box.caption(), "Foutieve invoer");
  EXPECT_EQ(box.message().text, "Het bestand " + (folder.parent_path() / "elders.png").generic_string() +
                                    " staat niet in de map " + folder.generic_string() + ". Kies een bestand in die map.");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(f.value("?PAR:FOTO"), "");
  f.type("?PAR:FOTO", "../elders.png");
  EXPECT_EQ(f.text("?Melding"), "Het bestand ../elders.png staat niet in de map " + folder.generic_string() +
                                    ". Geef een bestand in die map op, zonder de map ervoor.");
  EXPECT_EQ(f.value("?Voorbeeld"), "");
  f.press("?PAR:FOTOKies");
  // The field keeps the path relative to the folder, with forward slashes, while the image beside
  // it gets the full path. Both follow from the one pick.
  EXPECT_EQ(f.value("?PAR:FOTO"), "f/a.png");
  EXPECT_EQ(f.value("?Voorbeeld"), (folder_ / "f" / "a.png").string());
  f.press("?OK");
  EXPECT_EQ(run.result(), "Jansen en Zn.|" + std::to_string(make_date(2026, 3, 5)) + "|65280|f/a.png");
}

// Choices kept outside the table, by the form's own hooks, and a text after a field.
TEST_F(FormDeclTest, DropListsAndRadiosOfTheFormsOwnValuesTellTheirHooks) {
  auto run = driver_->start("UpdatePartij", [] {
    PartyTables t;
    const OpenGuard open(t.par);
    t.PAR.NUMMER = 1;
    if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return std::string();
    // Plain variables in place of table fields. The fields are bound to them and the hooks write
    // to heard by reference, so they have to live until run_form returns. Their first values, N
    // and K, are what the screen shows at open.
    std::string breaks = "N", shape = "K", heard;
    FormDecl d;
    d.procedure = "UpdatePartij";
    d.access = &t.par;
    d.relate = &t.par_r;
    d.captions = {"Partij raadplegen", "Partij toevoegen", "Partij wijzigen"};
    d.tabs = {{.text = "Algemeen",
               .fields = {{.kind = FormField::Kind::DropList, .prompt = "Staffels:", .choices = "Ja|#J|Nee|#N",
                           .name = "?Staffels", .value = bind(breaks), .accepted = [&] { heard += "s" + breaks; }},
                          {.kind = FormField::Kind::Radio, .choices = "Korting|#K|Staffel|#S", .name = "?Soort",
                           .value = bind(shape), .accepted = [&] { heard += "o" + shape; }},
                          {.prompt = "Korting:", .field = &t.PAR.KORTING, .picture = "@n2", .after = "procent"}}}};
    d.on_accepted = [](const FieldBase&) {};  // fields without a table's field never reach it
    if (run_form(d, Call{.request = Request::Change}) != Response::Completed) return std::string();
    return breaks + shape + "|" + heard;
  });
  Screen f = run.screen();
  EXPECT_EQ(f.control("?Staffels").kind, ControlKind::DropList);
  EXPECT_FALSE(f.control("?Staffels").striped) << "fixed choices keep the style's look";
  EXPECT_EQ(f.value("?Staffels"), "N");
  EXPECT_EQ(f.value("?Soort"), "K");
  // Held in a variable because korting points into it: the snapshot has to stay alive for as long
  // as that pointer is used.
  const auto snap = f.snapshot();
  const Control* korting = snap->find("?PAR:KORTING");
  ASSERT_NE(korting, nullptr);
  std::vector<std::string> line;
  // On the field's own line, beside its prompt and entry.
  for (const Control& c : snap->controls)
    if (c.parent == korting->parent) line.push_back(c.text.empty() ? c.value : c.text);
  EXPECT_NE(std::find(line.begin(), line.end(), "procent"), line.end()) << "the text after the field, on its line";
  f.choose("?Staffels", "Ja");
  f.choose("?Soort", "Staffel");
  f.press("?OK");
  const std::string result = run.result();
  // The result is both values, a bar, and what the hooks heard. J and S show that the choices
  // reached the variables, not their texts Ja and Staffel.
  EXPECT_EQ(result.substr(0, 3), "JS|");
  // Looks for each hook's mark anywhere in the text, so neither their order nor a hook that is
  // heard more than once matters. The letter after s or o shows that the variable already held the
  // new value when the hook ran.
  for (const char* heard : {"sJ", "oS"}) EXPECT_NE(result.find(heard), std::string::npos) << heard << " in " << result;
}

// A tree on a tab: the top nodes at open, the rest read as they open; "+" and "-" open and
// close all of it; the hook hears the node selected.
TEST_F(FormDeclTest, DeclaredTreeOpensLazilyAndTellsTheSelectedNode) {
  // Notes what the hooks of the tree are told. It lives inside the run and comes back by value, so
  // the test reads it after the form has ended.
  struct Seen {
    std::vector<std::string> parents;  // whose children were read
    std::vector<std::string> selected;
    std::vector<std::string> accepted;  // clicked or Enter
  };
  auto run = driver_->start("UpdatePartij", [] {
    PartyTables t;
    const OpenGuard open(t.par);
    t.PAR.NUMMER = 1;
    Seen seen;
    if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return seen;
    FormDecl d;
    d.procedure = "UpdatePartij";
    d.access = &t.par;
    d.relate = &t.par_r;
    d.captions = {"Partij raadplegen", "Partij toevoegen", "Partij wijzigen"};
    d.tabs = {{.text = "Algemeen", .fields = {{.prompt = "Naam:", .field = &t.PAR.NAAM}}},
              {.text = "Categorieën",
               .trees = {{.name = "?Boom",
                          .header = "Categorie",
                          .children = [&seen](const TreeList::Node* parent) {
                            // The top nodes are asked for with a null parent, which is noted here
                            // as an empty id.
                            const std::string id = parent != nullptr ? parent->id : "";
                            seen.parents.push_back(id);
                            std::vector<TreeList::Node> out;
                            // The true at the end marks a node with nothing below it. Plant and
                            // Dier/Rund have it and are not asked for children when all is opened;
                            // Dier lacks it and is.
                            if (id.empty()) out = {{"Dier", {"Dier"}}, {"Plant", {"Plant"}, 0, {}, true}};
                            else if (id == "Dier") out = {{"Dier/Rund", {"Rund"}, 0, {}, true}};
                            return out;
                          },
                          .on_select = [&seen](const TreeList::Node* n) { seen.selected.push_back(n ? n->id : "-"); },
                          .on_accept = [&seen](const TreeList::Node* n) { seen.accepted.push_back(n ? n->id : "-"); }}}}};
    run_form(d, Call{.request = Request::Change});
    return seen;
  });
  Screen f = run.screen();
  // Gives each row as its text behind one blank per level, so " Rund" is a node one level below
  // the top.
  auto shown = [&f] {
    std::vector<std::string> out;
    for (const ListRow& r : f.list("?Boom").rows) out.push_back(std::string(static_cast<std::size_t>(r.level), ' ') + r.cells[0].text);
    return out;
  };
  EXPECT_TRUE(f.list("?Boom").tree);
  EXPECT_EQ(shown(), (std::vector<std::string>{"Dier", "Plant"}));
  f.press("?BoomPlus");
  EXPECT_EQ(shown(), (std::vector<std::string>{"Dier", " Rund", "Plant"}));
  f.select_row("?Boom", 1);
  f.press("?BoomMin");
  EXPECT_EQ(shown(), (std::vector<std::string>{"Dier", "Plant"}));
  // With the tree closed again row 1 is Plant, where it was Rund before. Opening the row both
  // selects the node and accepts it, so Plant turns up in both lists below.
  f.open_row("?Boom", 1);
  EXPECT_EQ(f.selected("?Boom"), 1) << "the node clicked is the selected one";
  f.press("?Annuleren");
  const Seen seen = run.result();
  // Opened once at the start and once for "+"; "-" reads nothing below the top.
  EXPECT_EQ(seen.parents, (std::vector<std::string>{"", "", "Dier", ""}));
  // Closing the tree took the selected Rund away, yet the hook heard nothing of that: its two
  // calls come from the two rows picked by the test.
  EXPECT_EQ(seen.selected, (std::vector<std::string>{"Dier/Rund", "Plant"}));
  EXPECT_EQ(seen.accepted, std::vector<std::string>{"Plant"}) << "selecting is no click";
}

TEST_F(FormDeclTest, WhetherAFormOpensWhereItWasLeftIsDeclared) {
  const WindowPlacement moved{10, 20, 300, 200, false};
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    // Each case has a folder of its own, so a placement kept in the first pass cannot turn up in
    // the second.
    SettingsStore settings("Ovrim27", folder_ / (keep ? "kept" : "not-kept"));
    // Opens the form anew on the same settings. The run refers to settings, which must therefore
    // outlive it, but copies keep.
    auto open = [&] {
      return driver_->start("UpdatePartij", [&settings, keep] {
        PartyTables t;
        t_tables = &t;
        std::vector<std::string> seen;
        FormDecl d = partij_form(t, true, seen);
        d.keep_placement = keep;
        return run_form(d, Call{.request = Request::Insert, .settings = &settings});
      });
    };
    {
      // The first run moves the window and ends before the second one opens. It is cancelled, so a
      // placement is kept whatever the form ends in.
      auto run = open();
      Screen s = run.screen();
      s.resize(moved);
      s.press("?Annuleren");
      run.result();
    }
    auto run = open();
    Screen s = run.screen();
    // With keep the second form opens where the first was left; without it the placement is the
    // default one, as if the form had not been opened before.
    EXPECT_EQ(s.snapshot()->placement, keep ? moved : WindowPlacement{});
    s.press("?Annuleren");
    run.result();
  }
}

// Change comes before View on purpose: both passes use the same store, and the view expects the 42
// that the change wrote. The other way round the view would still find 10 in the first line.
TEST_F(FormDeclTest, AnEditButtonOpensTheSelectedRowsCellInPlaceExceptInAView) {
  for (Request request : {Request::Change, Request::View}) {
    SCOPED_TRACE(static_cast<int>(request));
    auto run = driver_->start("UpdatePartij", [request] {
      PartyTables t;
      const OpenGuard open(t.par);
      t.PAR.NUMMER = 1;
      if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return std::string("no party");
      FormDecl d;
      d.procedure = "UpdatePartij";
      d.access = &t.par;
      d.relate = &t.par_r;
      d.captions = {"Partij raadplegen", "Partij toevoegen", "Partij wijzigen"};
      // The 1 in editable is the position of a column, counted from 0, so it is Aantal that can be
      // edited, and the edit button opens that cell.
      d.tabs = {{.text = "Regels",
                 .lists = {{.name = "?Regels", .rows = &t.rgl, .relate = &t.rgl_r,
                            .columns = {{.header = "Volg", .field = &t.RGL.VOLG, .width = 20},
                                        {.header = "Aantal", .field = &t.RGL.AANTAL, .width = 30}},
                            .range = &t.RGL.PartijKey, .parent_fields = {&t.PAR.NUMMER},
                            .editable = {1}, .edit_button = "Wijzigen"}}}};
      run_form(d, Call{.request = request});
      const OpenGuard lines(t.rgl);
      std::string out;
      // Walks all lines in key order and picks those of party 1 in the loop, so the result is
      // their amounts in the order of the list.
      t.rgl.set(&t.RGL.PartijKey);
      while (t.rgl.try_next() == data::Status::Ok)
        if (t.RGL.PARTIJ == 1) out += std::to_string(t.RGL.AANTAL.value()) + ";";
      return out;
    });
    Screen f = run.screen();
    f.select_row("?Regels", 0);
    EXPECT_EQ(f.enabled("?RegelsWijzigen"), request == Request::Change);
    if (request == Request::Change) {
      f.press("?RegelsWijzigen");
      EXPECT_EQ(f.list("?Regels").edit_column, 1);
      EXPECT_EQ(f.list("?Regels").edit_requests, 1u);
      f.edit_cell("?Regels", 0, 1, "42");
    }
    f.press("?Annuleren");
    // The edit is stored at once, "Annuleren" leaves it; the view changes nothing.
    EXPECT_EQ(run.result(), "42;20;");
  }
}


// A drop list whose rows show a text made of the row, read again after a new record is primed
// (its filter reads the record), and a field on the line of the field before it.
TEST_F(FormDeclTest, ChoicesComputedFromTheRowAndReadAgainAtOpenAndAFieldOnTheLineBefore) {
  auto run = driver_->start("UpdatePartij", [] {
    PartyTables t;
    FormDecl d;
    d.procedure = "UpdatePartij";
    d.access = &t.par;
    d.relate = &t.par_r;
    d.tabs = {{.text = "Algemeen",
               .fields = {{.prompt = "Naam:", .field = &t.PAR.NAAM},
                          {.prompt = "Korting:", .field = &t.PAR.KORTING, .same_line = true},
                          {.kind = FormField::Kind::DropList, .prompt = "Groep:", .field = &t.PAR.GROEP,
                           .choice_value = &t.GRP.CODE,
                           .choice_filter =
                               [&t](View& v) {
                                 // The hook is called again for each reading of the choices, so
                                 // the condition of the reading before is taken off first;
                                 // otherwise a group left out for an earlier name would stay out.
                                 v.clear_filter();
                                 v.filter(0, "CODE", data::Condition::Op::Ne, t.PAR.NAAM.str());
                               },
                           .choice_text_of = [](const Record& row) { return "groep " + std::string(row.field(1).get_text()); },
                           .choices_at_open = true}}}};
    // Runs for the new record before the choices are read at open. That second reading is what
    // choices_at_open asks for: the first one could not know the name FRUI yet.
    d.prime = [&t] { t.PAR.NAAM = "FRUI"; };
    const Response r = run_form(d, Call{.request = Request::Insert});
    return std::pair{r, t.PAR.GROEP.str()};
  });
  Screen f = run.screen();
  std::vector<std::string> shown;
  for (const Choice& c : f.control("?PAR:GROEP").choices) shown.push_back(c.text + "=" + c.value);
  // Primed with the name FRUI, the group FRUI is no choice.
  EXPECT_EQ(shown, (std::vector<std::string>{"groep GROE=GROE", "groep ZUIV=ZUIV"}));
  // Fields on one line have the same parent control. Korting was declared with same_line and
  // shares that of Naam; Groep was not and has another.
  EXPECT_EQ(f.control("?PAR:KORTING").parent, f.control("?PAR:NAAM").parent);
  EXPECT_NE(f.control("?PAR:GROEP").parent, f.control("?PAR:NAAM").parent);
  f.choose("?PAR:GROEP", "groep ZUIV");
  f.press("?Annuleren");
  // Whether cancelling asks a question is left open here: it is answered when it comes, and the
  // test goes on when it does not.
  if (run.screen().kind() == WindowKind::Message) run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result().first, Response::Cancelled);
}

}  // namespace
}  // namespace rt::ui::fixture

namespace rt::ui::fixture {
namespace {

// Two check boxes may show one field under two texts (one kind of record reads the flag one
// way, another another way): each keeps the name it is declared with.
TEST_F(FormDeclTest, ACheckBoxKeepsTheNameItIsDeclaredWith) {
  auto run = driver_->start("UpdatePartij", [] {
    PartyTables t;
    const OpenGuard open(t.par);
    t.PAR.NUMMER = 1;
    if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return std::string();
    FormDecl d;
    d.procedure = "UpdatePartij";
    d.access = &t.par;
    d.relate = &t.par_r;
    // The first box gets its name from the field, ?PAR:KORTING. The second stands on the same
    // field, so it needs a declared name to be told apart from the first.
    d.tabs = {{.text = "Algemeen",
               .fields = {{.kind = FormField::Kind::Check, .prompt = "Korting", .field = &t.PAR.KORTING},
                          {.kind = FormField::Kind::Check, .prompt = "Ook korting", .field = &t.PAR.KORTING,
                           .name = "?OokKorting"}}}};
    if (run_form(d, Call{.request = Request::Change}) != Response::Completed) return std::string();
    return std::to_string(t.PAR.KORTING.get_int());
  });
  Screen f = run.screen();
  EXPECT_EQ(f.text("?PAR:KORTING"), "Korting");
  EXPECT_EQ(f.text("?OokKorting"), "Ook korting");
  f.check("?OokKorting", true);
  // Ticking one box changes the other, as both show the same field. The tick stores 1, in place of
  // the 5 the record had.
  EXPECT_EQ(f.value("?PAR:KORTING"), "1");
  f.press("?OK");
  EXPECT_EQ(run.result(), "1");
}

// Cells of a grid of values: a spin box and a drop list declared as wide as an entry carry
// that width to the front end; without it their width stays their own.
TEST_F(FormDeclTest, SpinBoxesAndDropListsCanBeAsWideAsAnEntry) {
  auto run = driver_->start("UpdatePartij", [] {
    PartyTables t;
    const OpenGuard open(t.par);
    t.PAR.NUMMER = 1;
    if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return;
    // The drop list is bound to this variable, so it must stay alive until run_form returns.
    std::string breaks = "N";
    FormDecl d;
    d.procedure = "UpdatePartij";
    d.access = &t.par;
    d.relate = &t.par_r;
    d.captions = {"Partij raadplegen", "Partij toevoegen", "Partij wijzigen"};
    // All three fields declare a width of 11, but the last one has no entry_width. So the first
    // two reach the screen with 11 and Nummer with 0, which leaves its width to the control.
    d.tabs = {{.text = "Algemeen",
               .fields = {{.kind = FormField::Kind::DropList, .prompt = "Staffels:", .width = 11,
                           .choices = "Ja|#J|Nee|#N", .name = "?Staffels", .value = bind(breaks), .entry_width = true},
                          {.kind = FormField::Kind::Spin, .prompt = "Korting:", .field = &t.PAR.KORTING, .width = 11,
                           .picture = "@n3", .low = 0, .high = 100, .same_line = true, .entry_width = true},
                          {.kind = FormField::Kind::Spin, .prompt = "Nummer:", .field = &t.PAR.NUMMER, .width = 11,
                           .picture = "@n3", .low = 0, .high = 100}}}};
    run_form(d, Call{.request = Request::Change});
  });
  Screen f = run.screen();
  for (const char* cell : {"?Staffels", "?PAR:KORTING"}) {
    EXPECT_EQ(f.control(cell).width, 11) << cell;
    EXPECT_TRUE(f.control(cell).entry_width) << cell;
  }
  EXPECT_EQ(f.control("?PAR:NUMMER").width, 0);
  EXPECT_FALSE(f.control("?PAR:NUMMER").entry_width);
  f.press("?Annuleren");
  run.result();
}

// Choices that follow a value of the record (the groups other than the one the name says) are
// read again once the value changed, not at every accepted field.
TEST_F(FormDeclTest, ChoicesFollowTheValueTheyDependOn) {
  auto run = driver_->start("UpdatePartij", [] {
    PartyTables t;
    const OpenGuard open(t.par);
    t.PAR.NUMMER = 1;
    if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return 0;
    // Counts how often the filter of the choices is called, which is once for each reading, and is
    // what the run returns.
    int readings = 0;
    FormDecl d;
    d.procedure = "UpdatePartij";
    d.access = &t.par;
    d.relate = &t.par_r;
    d.tabs = {{.text = "Algemeen",
               .fields = {{.prompt = "Naam:", .field = &t.PAR.NAAM},
                          {.prompt = "Korting:", .field = &t.PAR.KORTING},
                          {.kind = FormField::Kind::DropList, .prompt = "Groep:", .field = &t.PAR.GROEP,
                           .choice_text = &t.GRP.CODE, .choice_value = &t.GRP.CODE,
                           .choice_filter =
                               [&t, &readings](View& v) {
                                 ++readings;
                                 v.clear_filter();
                                 // The blanks that may fill up the name are cut off, so that it
                                 // can equal a group code.
                                 v.filter(0, "CODE", data::Condition::Op::Ne, std::string(rtrim(t.PAR.NAAM.str())));
                               },
                           .choices_follow = [&t] { return t.PAR.NAAM.str(); }}}}};
    run_form(d, Call{.request = Request::Change});
    return readings;
  });
  Screen f = run.screen();
  const auto choices = [&f] {
    std::vector<std::string> out;
    for (const Choice& c : f.control("?PAR:GROEP").choices) out.push_back(c.value);
    return out;
  };
  // The name was Jansen, which is no group, so nothing was left out until now. FRUI takes FRUI
  // out, and ZUIV later brings it back and takes out ZUIV instead. The discount typed between the
  // two leaves the followed value as it is, so it causes no reading.
  f.type("?PAR:NAAM", "FRUI");
  EXPECT_EQ(choices(), (std::vector<std::string>{"GROE", "ZUIV"}));
  f.type("?PAR:KORTING", "3");
  f.type("?PAR:NAAM", "ZUIV");
  EXPECT_EQ(choices(), (std::vector<std::string>{"FRUI", "GROE"}));
  f.press("?Annuleren");
  if (run.screen().kind() == WindowKind::Message) run.screen().answer(MessageAnswer::Yes);
  // Declared, at open, and after each of the two names.
  EXPECT_EQ(run.result(), 4);
}

// What the form tells of a save is told once the save committed: not after a save its own
// writes refused, and then with the record stored for everyone.
TEST_F(FormDeclTest, AfterSavedTellsOnlyOfACommittedSave) {
  auto run = driver_->start("UpdatePartij", [] {
    PartyTables t;
    const OpenGuard open(t.par);
    t.PAR.NUMMER = 1;
    if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return Response::None;
    // Lets the test decide from outside whether the save hook succeeds: it starts as false, so the
    // first save is refused, and Ctrl+W sets it for the second.
    bool writes = false;
    FormDecl d;
    d.procedure = "UpdatePartij";
    d.access = &t.par;
    d.relate = &t.par_r;
    d.tabs = {{.text = "Algemeen", .fields = {{.prompt = "Naam:", .field = &t.PAR.NAAM}}}};
    d.hot_keys = {{.key = ctrl(letter('w')), .action = [&writes] { writes = true; }}};
    d.on_save = [&writes] { return writes; };
    d.after_saved = [] { message_service()->show({.title = "Opgeslagen", .text = "De partij is opgeslagen."}); };
    return run_form(d, Call{.request = Request::Change});
  });
  Screen f = run.screen();
  f.type("?PAR:NAAM", "Nieuwe naam");
  f.press("?OK");
  // A refused save must leave the form itself in front; a message here would mean that after_saved
  // ran although nothing was stored.
  ASSERT_EQ(run.screen().kind(), WindowKind::Normal) << "told of a save that was rolled back";
  f.key(ctrl(letter('w')));
  f.press("?OK");
  Screen told = run.screen();
  ASSERT_EQ(told.kind(), WindowKind::Message);
  EXPECT_EQ(told.message().title, "Opgeslagen");
  // A second run reads the record through its own tables while the first still waits on its
  // message. It finds the new name, so the save was committed before after_saved was called and
  // not when the form ended.
  const std::string stored = driver_->start("Lezen", [] {
    PartyTables t;
    const OpenGuard open(t.par);
    t.PAR.NUMMER = 1;
    return t.par.fetch(t.PAR.NummerKey) == Severity::Benign ? std::string(rtrim(t.PAR.NAAM.str())) : std::string();
  }).result();
  EXPECT_EQ(stored, "Nieuwe naam");
  // The form is still inside after_saved until the message is answered, so its result can be asked
  // for only after this.
  told.answer(MessageAnswer::Ok);
  EXPECT_EQ(run.result(), Response::Completed);
}

}  // namespace
}  // namespace rt::ui::fixture
