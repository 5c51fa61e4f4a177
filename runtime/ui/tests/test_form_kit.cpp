// What a declared form can say, on small tables of its own: a record with a kind, a lookup into
// another table, child rows ranged on the record's key and a link table ticked from a list.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/data/open_guard.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/view.h"
#include "runtime/ui/browse_manager.h"
#include "runtime/ui/child_list.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/form_fields.h"
#include "runtime/ui/form_manager.h"

namespace rt::ui {
namespace {

using testing::Screen;

struct LANDEN : Table<LANDEN> {
  static TableInfo info() {
    TableInfo i;
    i.label = "LANDEN";
    i.prefix = "LNX";
    i.display_name = "Landen";
    i.file_name = [] { return std::string("\\001\\KIT001"); };
    return i;
  }
  Str<3> CODE{this, "CODE"};
  Str<30> NAAM{this, "NAAM"};
  Key CodeKey{this, "CodeKey", {CODE}, key::PRIMARY | key::NOCASE};
};

struct PARTIJ : Table<PARTIJ> {
  static TableInfo info() {
    TableInfo i;
    i.label = "PARTIJ";
    i.prefix = "PAR";
    i.display_name = "Partijen";
    i.file_name = [] { return std::string("\\001\\KIT002"); };
    ValidationRule korting;
    korting.field = "KORTING";
    korting.kind = RuleKind::Range;
    korting.low = Decimal(0);
    korting.high = Decimal(50);
    korting.field_text = "Korting";
    i.rules = {korting};
    i.prime = [](Record& r) { static_cast<PARTIJ&>(r).SOORT = "D"; };
    return i;
  }
  Long NUMMER{this, "NUMMER"};
  Str<1> SOORT{this, "SOORT"};
  Str<30> NAAM{this, "NAAM"};
  Str<3> LAND{this, "LAND"};
  Short KORTING{this, "KORTING"};
  Long KLEUR{this, "KLEUR"};
  Str<80> FOTO{this, "FOTO"};
  Str<4> GROEP{this, "GROEP"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY};
};

struct REGEL : Table<REGEL> {
  static TableInfo info() {
    TableInfo i;
    i.label = "REGEL";
    i.prefix = "RGL";
    i.display_name = "Regels";
    i.file_name = [] { return std::string("\\001\\KIT003"); };
    ValidationRule aantal;
    aantal.field = "AANTAL";
    aantal.kind = RuleKind::Range;
    aantal.low = Decimal(0);
    aantal.high = Decimal(99);
    aantal.field_text = "Aantal";
    i.rules = {aantal};
    return i;
  }
  Long PARTIJ{this, "PARTIJ"};
  Short VOLG{this, "VOLG"};
  Short AANTAL{this, "AANTAL"};
  Key PartijKey{this, "PartijKey", {PARTIJ, VOLG}, key::PRIMARY};
};

struct GROEP : Table<GROEP> {
  static TableInfo info() {
    TableInfo i;
    i.label = "GROEP";
    i.prefix = "GRP";
    i.display_name = "Groepen";
    i.file_name = [] { return std::string("\\001\\KIT004"); };
    return i;
  }
  Str<4> CODE{this, "CODE"};
  Key CodeKey{this, "CodeKey", {CODE}, key::PRIMARY | key::NOCASE};
};

struct KOPPEL : Table<KOPPEL> {
  static TableInfo info() {
    TableInfo i;
    i.label = "KOPPEL";
    i.prefix = "KOP";
    i.display_name = "Koppelingen";
    i.file_name = [] { return std::string("\\001\\KIT005"); };
    return i;
  }
  Long PARTIJ{this, "PARTIJ"};
  Str<4> GROEP{this, "GROEP"};
  Key PartijKey{this, "PartijKey", {PARTIJ, GROEP}, key::PRIMARY | key::NOCASE};
};

// One thread's buffers and managers of the five tables.
struct Tables {
  LANDEN LNX;
  PARTIJ PAR;
  REGEL RGL;
  GROEP GRP;
  KOPPEL KOP;
  FileManager lnx{LNX}, par{PAR}, rgl{RGL}, grp{GRP}, kop{KOP};
  RelationManager lnx_r{lnx}, par_r{par}, rgl_r{rgl}, grp_r{grp}, kop_r{kop};
};

// What a test lets the form do besides its declaration.
struct Options {
  bool save_hook_fails = false;
  bool naam_right = true;  // the user may change the name of a creditor
  bool hooks = false;      // the hooks, buttons and hot key of HooksButtonsAndPickers
  std::filesystem::path folder;  // where the photos are
};

// The lookup of the countries: a list in select mode.
Response SelectLand(Tables& t) {
  WindowSpec spec{.caption = "Selecteer een land"};
  spec.controls = {list("?Browse", {column("Code", t.LNX.CODE, 20), column("Naam", t.LNX.NAAM, 80)}),
                   row({button("?Selecteren", "Selecteren"), button("?Annuleren", "Annuleren")})};
  Window w(std::move(spec));
  WindowManager m(w, "SelectLand");
  m.set_close_control(w.id_of("?Annuleren"), Response::Cancelled);
  View view(t.lnx);
  BrowseManager b(m, view, t.lnx, w.id_of("?Browse"), Request::Select);
  b.add_sort_order(t.LNX.CodeKey);
  b.set_select_control(w.id_of("?Selecteren"));
  return m.run();
}

Response UpdatePartij(Tables& t, Request request, Options o) {
  auto ticks = std::make_shared<LinkTicks>(
      [&t] { return t.GRP.CODE.str(); },
      [&t] {
        const OpenGuard open(t.kop);
        t.KOP.PARTIJ = t.PAR.NUMMER.get_int();
        t.KOP.GROEP = t.GRP.CODE.str();
        return t.kop.try_fetch(t.KOP.PartijKey) == data::Status::Ok;
      },
      [&t](const std::string& groep, bool on) {
        const OpenGuard open(t.kop);
        t.KOP.PARTIJ = t.PAR.NUMMER.get_int();
        t.KOP.GROEP = groep;
        if (on) return t.kop.insert();
        return t.kop.fetch(t.KOP.PartijKey) == Severity::Benign ? t.kop.delete_record() : Severity::Notify;
      });

  WindowSpec spec{.caption = "Partij"};
  spec.controls = {
      sheet("?Sheet",
            {tab("Algemeen",
                 {row({prompt("Nummer:"), entry(t.PAR.NUMMER)}),
                  option("?PAR:SOORT", "Soort", bind(t.PAR.SOORT), {radio("Debiteur", "D"), radio("Crediteur", "C")}),
                  row({prompt("Naam:"), entry(t.PAR.NAAM)}),
                  row({prompt("Land:"), entry(t.PAR.LAND), button("?LandZoek", "..."),
                       string("?LandNaam", bind(t.LNX.NAAM))}),
                  row({prompt("&Korting:"), entry(t.PAR.KORTING, "@n2")}),
                  row({prompt("Groep:"), drop_list("?PAR:GROEP", bind(t.PAR.GROEP), "")}),
                  row({colour_button("?Kleur", "Kleur"), button("?FotoKies", "Foto..."), button("?Wis", "Wis land"),
                       image("?Foto", bind([&t, o] { return t.PAR.FOTO.str().empty() ? std::string() : stored_path(o.folder, t.PAR.FOTO.str()).string(); },
                                           nullptr))})}),
             tab("Regels", {list("?Regels", {column("Volg", t.RGL.VOLG, 20, "@n1"), column("Aantal", t.RGL.AANTAL, 20, "@n3")})}),
             tab("Groepen", {list("?Groepen", {link_column("", ticks, 10), column("Groep", t.GRP.CODE, 30)})})}),
      string("?Melding", ""),
      row({button("?OK", "OK").default_button(), button("?Annuleren", "Annuleren"), button("?Opslaan", "Opslaan")}),
  };
  Window w(std::move(spec));
  FormManager f(w, "UpdatePartij", t.par, t.par_r, request);
  f.set_captions({"Partij raadplegen", "Partij toevoegen", "Partij wijzigen"});
  f.set_ok_control(w.id_of("?OK"));
  f.set_cancel_control(w.id_of("?Annuleren"));
  f.set_save_stay_control(w.id_of("?Opslaan"));
  f.set_message_line(w.id_of("?Melding"));

  const ControlId korting = w.id_of("?PAR:KORTING"), naam = w.id_of("?PAR:NAAM");
  f.set_kind([&t] { return t.PAR.SOORT.str(); }, {w.id_of("?PAR:SOORT")});
  f.add_state("D", korting, {.required = true});
  f.add_state("C", korting, {.hidden = true});
  f.set_rights([o](int right) { return right != 7 || o.naam_right; });
  f.add_right("C", naam, 7);

  f.add_lookup({.entry = w.id_of("?PAR:LAND"),
                .button = w.id_of("?LandZoek"),
                .key = plain(KeyCode::F4),
                .other = &t.lnx,
                .key_of_other = &t.LNX.CodeKey,
                .select = [&t] { return SelectLand(t); }});
  f.add_save_step({.write = [o] {
    return o.save_hook_fails ? Severity::Notify : Severity::Benign;
  }});

  View groep_keuze(t.grp);
  groep_keuze.filter(0, "CODE", data::Condition::Op::Ne, std::string("GROE"));
  load_choices(w, w.id_of("?PAR:GROEP"), groep_keuze, t.GRP.CODE, t.GRP.CODE);
  add_colour_button(f, w.id_of("?Kleur"), t.PAR.KLEUR, [](Colour current) -> std::optional<Colour> {
    if (current == 0x0000FF) return std::nullopt;
    return 0x0000FF;
  });
  add_file_picker(f, w.id_of("?FotoKies"), t.PAR.FOTO, o.folder,
                  [o] { return std::optional<std::string>((o.folder / "Foto's" / "appel.jpg").string()); });
  if (o.hooks) {
    const ControlId melding = w.id_of("?Melding"), groepen = w.id_of("?Groepen");
    f.set_open_hook([&w, &t, melding] { w.set_text(melding, "Partij " + std::to_string(t.PAR.NUMMER.get_int())); });
    f.add_field_hook(naam, [&f, &t, naam] {
      return t.PAR.NAAM.str() == "X" ? f.refuse(naam, "Een naam van een letter is te kort.") : Next::Default;
    });
    f.add_selection_hook(groepen, [&w, melding, groepen] {
      const ListData& l = w.control(groepen).list;
      w.set_text(melding, "Groep " + l.rows.at(static_cast<std::size_t>(l.selected)).cells.at(1).text);
    });
    f.add_hot_key(ctrl(letter('K')), [&w, &t] {
      t.PAR.KORTING = 10;
      w.display();
    });
    f.add_button(w.id_of("?Wis"), [&w, &t] {
      t.PAR.LAND = "";
      w.display();
    });
  }

  const auto tabs = w.children(w.id_of("?Sheet"));
  View regels(t.rgl);
  ChildList child(f, regels, t.rgl, t.rgl_r, w.id_of("?Regels"), tabs[1]);
  child.set_range(t.RGL.PartijKey, {&t.PAR.NUMMER});
  child.set_editable(1);
  View groepen(t.grp);
  ChildList links(f, groepen, t.grp, t.grp_r, w.id_of("?Groepen"), tabs[2]);
  links.browse().add_sort_order(t.GRP.CodeKey);
  links.add_link_column(0, ticks);

  const OpenGuard open({t.par_r, t.lnx_r, t.rgl_r, t.grp_r, t.kop_r});
  return f.run();
}

class FormKitTest : public ::testing::Test {
protected:
  void SetUp() override {
    static std::once_flag once;
    std::call_once(once, [] {
      for (const TableDef* def : {&LANDEN::definition(), &PARTIJ::definition(), &REGEL::definition(),
                                  &GROEP::definition(), &KOPPEL::definition()})
        Dictionary::instance().add(*def);
    });
    std::string pattern = (std::filesystem::temp_directory_path() / "ovrim-form-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    data::set_store(Storage::Server, std::make_shared<data::SqliteStore>(folder_));
    driver_ = std::make_unique<testing::Driver>();

    Tables t;
    const OpenGuard open({t.lnx, t.par, t.rgl, t.grp, t.kop});
    for (auto [code, naam] : {std::pair{"NL", "Nederland"}, {"BE", "België"}, {"DE", "Duitsland"}}) {
      t.LNX.CODE = code;
      t.LNX.NAAM = naam;
      ASSERT_EQ(t.lnx.insert(), Severity::Benign);
    }
    for (const char* code : {"FRUI", "GROE", "ZUIV"}) {
      t.GRP.CODE = code;
      ASSERT_EQ(t.grp.insert(), Severity::Benign);
    }
    t.PAR.clear();
    t.PAR.NUMMER = 1;
    t.PAR.SOORT = "D";
    t.PAR.NAAM = "Jansen";
    t.PAR.KORTING = 5;
    ASSERT_EQ(t.par.insert(), Severity::Benign);
    for (auto [partij, volg, aantal] : {std::tuple{1, 1, 10}, {1, 2, 20}, {7, 1, 70}, {8, 1, 80}}) {
      t.RGL.PARTIJ = partij;
      t.RGL.VOLG = volg;
      t.RGL.AANTAL = aantal;
      ASSERT_EQ(t.rgl.insert(), Severity::Benign);
    }
    t.KOP.PARTIJ = 1;
    t.KOP.GROEP = "FRUI";
    ASSERT_EQ(t.kop.insert(), Severity::Benign);
  }

  void TearDown() override {
    driver_.reset();
    data::set_store(Storage::Server, nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // The form on a thread of its own, for the party with `nummer` (0: insert).
  testing::Run<Response> form(Request request, int nummer = 0, Options o = {}) {
    return driver_->start("UpdatePartij", [request, nummer, o] {
      Tables t;
      const OpenGuard open(t.par);
      if (nummer != 0) {
        t.PAR.NUMMER = nummer;
        if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return Response::None;
      }
      return UpdatePartij(t, request, o);
    });
  }

  // The stored parties as "nummer|soort|naam|land|korting".
  std::vector<std::string> parties() {
    Tables t;
    std::vector<std::string> out;
    const OpenGuard open(t.par);
    t.par.set(&t.PAR.NummerKey);
    while (t.par.try_next() == data::Status::Ok)
      out.push_back(std::to_string(t.PAR.NUMMER.get_int()) + "|" + t.PAR.SOORT.str() + "|" + t.PAR.NAAM.str() + "|" +
                    t.PAR.LAND.str() + "|" + std::to_string(t.PAR.KORTING.get_int()));
    return out;
  }
  // The links as "partij:groep".
  std::vector<std::string> links() {
    Tables t;
    std::vector<std::string> out;
    const OpenGuard open(t.kop);
    t.kop.set(&t.KOP.PartijKey);
    while (t.kop.try_next() == data::Status::Ok)
      out.push_back(std::to_string(t.KOP.PARTIJ.get_int()) + ":" + t.KOP.GROEP.str());
    return out;
  }
  // The lines as "partij/volg=aantal".
  std::vector<std::string> lines() {
    Tables t;
    std::vector<std::string> out;
    const OpenGuard open(t.rgl);
    t.rgl.set(&t.RGL.PartijKey);
    while (t.rgl.try_next() == data::Status::Ok)
      out.push_back(std::to_string(t.RGL.PARTIJ.get_int()) + "/" + std::to_string(t.RGL.VOLG.get_int()) + "=" +
                    std::to_string(t.RGL.AANTAL.get_int()));
    return out;
  }

  std::filesystem::path folder_;
  std::unique_ptr<testing::Driver> driver_;
};

// A typed code the other table holds shows its name; one it does not hold opens the other
// table's list, whose choice fills the field and whose cancel keeps the focus there and stops
// OK. The button and the hot key open the same list.
TEST_F(FormKitTest, ALookupFieldFindsOpensItsListFillsFromItOrKeepsTheFocus) {
  struct Case {
    const char* typed;
    const char* opened_by;  // "": typing; else the button, or "F4"
    int choose;             // row chosen in the list; -1 cancels it
    const char* land;       // then stored, "" none (OK refused)
    const char* naam;
  };
  const Case cases[] = {
      {"nl", "", -1, "NL", "Nederland"},   // found, no list (the key ignores case)
      {"XX", "", 2, "NL", "Nederland"},    // not found: list, third row chosen
      {"XX", "", -1, "", ""},              // not found: list cancelled
      {"", "?LandZoek", 0, "BE", "België"},
      {"", "F4", 1, "DE", "Duitsland"},
  };
  int nummer = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " " + c.opened_by + " " + std::to_string(c.choose));
    auto run = form(Request::Insert);
    Screen f = run.screen();
    f.type("?PAR:NUMMER", std::to_string(++nummer));
    f.type("?PAR:KORTING", "1");
    if (*c.opened_by == 0) {
      f.type("?PAR:LAND", c.typed);
    } else if (std::string(c.opened_by) == "F4") {
      f.key("?PAR:LAND", plain(KeyCode::F4));
    } else {
      f.press(c.opened_by);
    }
    const bool listed = std::string(c.typed) != "nl";
    if (listed) {
      Screen list = run.screen();
      ASSERT_EQ(list.caption(), "Selecteer een land");
      if (c.choose >= 0) {
        list.open_row("?Browse", c.choose);
      } else {
        list.press("?Annuleren");
      }
    }
    EXPECT_EQ(run.screen().ref(), f.ref());
    EXPECT_EQ(f.text("?LandNaam"), c.naam);
    if (*c.land == 0) {
      EXPECT_EQ(f.focus(), "?PAR:LAND");
      f.press("?OK");  // the value is looked up again: the list opens again
      Screen again = run.screen();
      ASSERT_EQ(again.caption(), "Selecteer een land");
      again.press("?Annuleren");
      EXPECT_TRUE(f.open());
      EXPECT_EQ(f.focus(), "?PAR:LAND");
      f.press("?Annuleren");
      run.screen().answer(MessageAnswer::Yes);
      EXPECT_EQ(run.result(), Response::Cancelled);
      continue;
    }
    EXPECT_EQ(f.value("?PAR:LAND"), c.land);
    f.press("?OK");
    EXPECT_EQ(run.result(), Response::Completed);
    EXPECT_EQ(parties().back(), std::to_string(nummer) + "|D||" + c.land + "|1");
  }
}

// The kind of record decides which controls show, which must be filled, and which the user's
// rights leave open; the states follow the kind as the user changes it.
TEST_F(FormKitTest, StatesFollowTheKindOfRecordAndTheUsersRights) {
  struct Case {
    const char* soort;
    bool naam_right;
    bool korting_hidden, korting_required, naam_enabled;
  };
  const Case cases[] = {
      {"Debiteur", true, false, true, true},
      {"Crediteur", true, true, false, true},
      {"Crediteur", false, true, false, false},
      {"Debiteur", false, false, true, true},  // the right counts for creditors only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.soort) + (c.naam_right ? " with" : " without") + " the right");
    auto run = form(Request::Insert, 0, {.naam_right = c.naam_right});
    Screen f = run.screen();
    f.choose("?PAR:SOORT", "Crediteur");
    f.choose("?PAR:SOORT", c.soort);
    EXPECT_EQ(f.hidden("?PAR:KORTING"), c.korting_hidden);
    EXPECT_EQ(f.enabled("?PAR:NAAM"), c.naam_enabled);
    f.type("?PAR:NUMMER", "20");
    f.press("?OK");
    if (c.korting_required) {
      // Blank, so OK says what is missing and the field takes the focus.
      Screen box = run.screen();
      EXPECT_EQ(box.message().text, "De waarde voor Korting moet worden ingevuld.");
      box.answer(MessageAnswer::Ok);
      EXPECT_EQ(f.focus(), "?PAR:KORTING");
      f.type("?PAR:KORTING", "3");
      f.press("?OK");
    }
    EXPECT_EQ(run.result(), Response::Completed);
    EXPECT_EQ(parties().back(), std::string("20|") + c.soort[0] + "|||" + (c.korting_required ? "3" : "0"));
    Tables t;
    const OpenGuard open(t.par);
    t.PAR.NUMMER = 20;
    ASSERT_EQ(t.par.fetch(t.PAR.NummerKey), Severity::Benign);
    ASSERT_EQ(t.par.delete_record(), Severity::Benign);
  }
}

// A rule that refuses a value quietly says why in the form; the text goes when the value is
// put right.
TEST_F(FormKitTest, AValueAQuietRuleRefusesShowsTheRulesTextInTheForm) {
  auto run = form(Request::Change, 1);
  Screen f = run.screen();
  f.type("?PAR:KORTING", "80");
  EXPECT_EQ(f.focus(), "?PAR:KORTING");
  EXPECT_EQ(run.screen().ref(), f.ref());
  EXPECT_EQ(f.text("?Melding"), "De waarde voor Korting moet tussen de waarde 0 .. 50 liggen.");
  f.type("?PAR:KORTING", "50");
  EXPECT_EQ(f.text("?Melding"), "");
  f.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(parties(), std::vector<std::string>{"1|D|Jansen||50"});
}

// Ticks in the link list wait for OK and are written with the record; cancelling writes none,
// and a step of the save that fails takes the record and the ticks back with it.
TEST_F(FormKitTest, LinkTicksAreWrittenWithTheRecordOrNotAtAll) {
  const std::vector<std::string> before{"1:FRUI"};
  {
    auto run = form(Request::Change, 1);
    Screen f = run.screen();
    EXPECT_EQ(f.rows("?Groepen"), (std::vector<std::vector<std::string>>{{"1", "FRUI"}, {"0", "GROE"}, {"0", "ZUIV"}}));
    f.edit_cell("?Groepen", 1, 0, "1");
    f.edit_cell("?Groepen", 0, 0, "0");
    EXPECT_EQ(f.rows("?Groepen")[1][0], "1");
    EXPECT_EQ(links(), before);  // nothing written yet
    f.press("?Annuleren");
    Screen box = run.screen();
    EXPECT_EQ(box.caption(), "Wijzigingen niet opslaan!");
    box.answer(MessageAnswer::Yes);
    EXPECT_EQ(run.result(), Response::Cancelled);
    EXPECT_EQ(links(), before);
  }
  {
    auto run = form(Request::Change, 1, {.save_hook_fails = true});
    Screen f = run.screen();
    f.type("?PAR:NAAM", "Pietersen");
    f.edit_cell("?Groepen", 2, 0, "1");
    f.press("?OK");
    EXPECT_TRUE(f.open());
    EXPECT_EQ(parties(), std::vector<std::string>{"1|D|Jansen||5"});
    EXPECT_EQ(links(), before);
    f.press("?Annuleren");
    run.screen().answer(MessageAnswer::Yes);
    EXPECT_EQ(run.result(), Response::Cancelled);
  }
  auto run = form(Request::Change, 1);
  Screen f = run.screen();
  f.edit_cell("?Groepen", 2, 0, "1");
  f.edit_cell("?Groepen", 0, 0, "0");
  f.edit_cell("?Groepen", 1, 0, "1");
  f.edit_cell("?Groepen", 1, 0, "0");  // back as stored
  f.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(links(), std::vector<std::string>{"1:ZUIV"});
}

// Save-and-stay stores a new record and goes on changing it: its child rows appear, ranged on
// its key, and are edited in place; what save-and-stay stored stays stored when the form is
// cancelled afterwards.
TEST_F(FormKitTest, SaveAndStayKeepsTheFormOnTheStoredRecordWithItsChildRows) {
  auto run = form(Request::Insert);
  Screen f = run.screen();
  EXPECT_FALSE(f.enabled("?Regels"));
  f.type("?PAR:NUMMER", "7");
  f.type("?PAR:KORTING", "2");
  f.press("?Opslaan");
  EXPECT_TRUE(f.open());
  EXPECT_EQ(f.caption(), "Partij wijzigen");
  EXPECT_EQ(parties().back(), "7|D|||2");
  ASSERT_TRUE(f.enabled("?Regels"));
  EXPECT_EQ(f.rows("?Regels"), (std::vector<std::vector<std::string>>{{"1", " 70"}}));

  f.edit_cell("?Regels", 0, 1, "100");  // breaks the line's rule
  EXPECT_EQ(f.text("?Melding"), "De waarde voor Aantal moet tussen de waarde 0 .. 99 liggen.");
  EXPECT_EQ(f.rows("?Regels")[0][1], " 70");
  f.edit_cell("?Regels", 0, 1, "75");
  EXPECT_EQ(f.rows("?Regels")[0][1], " 75");
  EXPECT_EQ(f.text("?Melding"), "");
  EXPECT_EQ(lines(), (std::vector<std::string>{"1/1=10", "1/2=20", "7/1=75", "8/1=80"}));

  f.type("?PAR:NAAM", "Klaassen");
  f.press("?Opslaan");
  EXPECT_EQ(parties().back(), "7|D|Klaassen||2");
  f.type("?PAR:NAAM", "Niet bewaard");
  f.press("?Annuleren");
  run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(parties().back(), "7|D|Klaassen||2");
}

// The procedure's hooks run at open, on a field and on a new selection; its buttons and hot
// keys run its actions; the colour button, the file picker and a drop list filled from a
// filtered table fill their fields.
TEST_F(FormKitTest, HooksButtonsAndPickers) {
  auto run = form(Request::Change, 1, {.hooks = true, .folder = folder_});
  Screen f = run.screen();
  EXPECT_EQ(f.text("?Melding"), "Partij 1");
  std::vector<std::string> choices;
  for (const Choice& c : f.control("?PAR:GROEP").choices) choices.push_back(c.text);
  EXPECT_EQ(choices, (std::vector<std::string>{"FRUI", "ZUIV"}));
  f.choose("?PAR:GROEP", "ZUIV");

  f.type("?PAR:NAAM", "X");
  EXPECT_EQ(f.focus(), "?PAR:NAAM");
  EXPECT_EQ(f.text("?Melding"), "Een naam van een letter is te kort.");
  f.type("?PAR:NAAM", "Xander");
  EXPECT_EQ(f.text("?Melding"), "");

  f.select_row("?Groepen", 2);
  EXPECT_EQ(f.text("?Melding"), "Groep ZUIV");
  f.key(ctrl(letter('K')));
  EXPECT_EQ(f.value("?PAR:KORTING"), "10");
  f.type("?PAR:LAND", "be");
  f.press("?Wis");
  EXPECT_EQ(f.value("?PAR:LAND"), "");

  EXPECT_EQ(f.value("?Kleur"), "0");
  f.press("?Kleur");
  EXPECT_EQ(f.value("?Kleur"), "255");
  f.press("?Kleur");  // the chooser cancelled: the colour stays
  EXPECT_EQ(f.value("?Kleur"), "255");
  f.press("?FotoKies");
  EXPECT_EQ(f.value("?Foto"), (folder_ / "Foto's" / "appel.jpg").string());
  f.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);

  Tables t;
  const OpenGuard open(t.par);
  t.PAR.NUMMER = 1;
  ASSERT_EQ(t.par.fetch(t.PAR.NummerKey), Severity::Benign);
  EXPECT_EQ(t.PAR.NAAM.str(), "Xander");
  EXPECT_EQ(t.PAR.KORTING.get_int(), 10);
  EXPECT_EQ(t.PAR.KLEUR.get_int(), 255);
  EXPECT_EQ(t.PAR.FOTO.str(), "Foto's/appel.jpg");
  EXPECT_EQ(t.PAR.GROEP.str(), "ZUIV");
}

TEST(FormFields, APathUnderTheFolderIsStoredRelativeToIt) {
  const struct {
    const char* folder;
    const char* file;
    const char* stored;
  } cases[] = {
      {"/data/admin", "/data/admin/Foto's/appel.jpg", "Foto's/appel.jpg"},
      {"/data/admin/", "/data/admin/./a/../b.png", "b.png"},
      {"/data/admin", "/elders/b.png", "/elders/b.png"},
      {"/data/admin", "/data/administratie/b.png", "/data/administratie/b.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(relative_path(c.folder, c.file), c.stored) << c.file;
    EXPECT_EQ(stored_path(c.folder, c.stored).lexically_normal(), std::filesystem::path(c.file).lexically_normal());
  }
}

}  // namespace
}  // namespace rt::ui
