// The list of debtors, creditors or prospects: wording, rights and button states per kind, the
// group, expired and own-region narrowing, the marks in front of each row, the copy of a
// relation, and the header sort kept between openings.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/windows.h"
#include "ovmaster/relations/relatie_browse.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/core/date.h"
#include "runtime/data/relation_manager.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"

namespace ovmaster::testing {
namespace {

using ovtest::program_settings;
using rt::ui::testing::Screen;
using Rows = std::vector<std::string>;

// List columns: the expired cross, web-shop login, portal, label, then the texts.
constexpr int col_cross = 0, col_web = 1, col_cart = 2, col_tag = 3, col_naam = 5, col_adres = 7, col_rayon = 18;

struct Relation {
  int nummer;
  const char* soort;
  const char* naam;
  int groep = 0;  // 0: the kind's first group
  const char* rayon = "";
  int vervallen = 0;
};

// What the form a list calls was handed: its request, and the RELATIE buffer as the form
// opened on it (after its priming).
struct Handed {
  int request = 0;
  std::unique_ptr<rt::Record> record;
};
std::mutex g_mutex;
std::vector<Handed> g_handed;
std::atomic<bool> g_save{false};

// The relation form stood in for by a small form over RELATIE that notes what it opened on and
// stores it or not, as the test says.
void FormDouble(std::string_view) {
  rt::ui::FormDecl f;
  f.procedure = "UpdateRelatie";
  f.access = Access::RELATIE;
  f.relate = Relate::RELATIE;
  f.tabs = {{"Algemeen", {{.kind = rt::ui::FormField::Kind::Entry, .prompt = "Naam:", .field = &REL.NAAM}}}};
  const int request = GLOBALREQUEST;
  f.on_open = [request] {
    const std::scoped_lock lock(g_mutex);
    g_handed.push_back({request, REL.clone()});
  };
  ovlogic::run_form(f, Ovmaster::settings());
}

void BrowseWithFormDouble(std::string_view kind) {
  rt::ui::ListDecl d = relatie_browse(kind);
  d.form_with = FormDouble;
  ovlogic::run_list(d, Ovmaster::settings());
}

class RelatieBrowseTest : public RelationTest {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    if (on_data_server_ && !use_data_server()) GTEST_SKIP();
    program_settings().remove("BrowseRelatie", "SortHeader_1");
    {
      const std::scoped_lock lock(g_mutex);
      g_handed.clear();
    }
    insert(Access::LAND, [] {
      LND.CODE = "NL";
      LND.NAAM = "Nederland";
    });
    group(1, "D", "Groothandel");
    group(2, "C", "Leveranciers");
    group(3, "P", "Beurs");
    group(4, "D", "Agrarisch");
    for (const auto& [code, naam] : {std::pair{"NO", "Noord"}, std::pair{"ZU", "Zuid"}})
      insert(Access::RAYON, [&] {
        RAY.CODE = code;
        RAY.NAAM = naam;
      });
  }
  void TearDown() override {
    for (int right : {45, 47, 52}) GLO::USERBEVOEGDHEID[right] = 0;
    GLO::ALLEENEIGENORDERSFACTUREN = 0;
    for (int label = 1; label <= 6; ++label) GLO::TEKSTLABEL[label] = "";
    // The header sort a test chose is not the next test's, whichever list it opens.
    program_settings().remove("BrowseRelatie", "SortHeader_1");
    RelationTest::TearDown();
  }

  bool on_data_server_ = false;

  void group(int nummer, const char* soort, const char* naam) {
    insert(Access::GROEP, [&] {
      GRP.NUMMER = nummer;
      GRP.SOORT = soort;
      GRP.NAAM = naam;
    });
  }
  // Relations with what the test gives them; `more` fills the rest of each buffer.
  void seed(std::initializer_list<Relation> rows, const std::function<void(const Relation&)>& more = {}) {
    for (const Relation& r : rows)
      insert(Access::RELATIE, [&] {
        REL.NUMMER = r.nummer;
        REL.SOORT = r.soort;
        REL.NAAM = r.naam;
        const std::string soort = r.soort;
        REL.GROEP = r.groep != 0 ? r.groep : soort == "D" ? 1 : soort == "C" ? 2 : 3;
        REL.LAND = "NL";
        REL.RAYON = r.rayon;
        REL.VERVALLEN = r.vervallen;
        if (more) more(r);
      });
  }
  rt::ui::testing::Run<int> browse(std::string kind, int request = 0) {
    return driver_->start("BrowseRelatie", [kind, request] {
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      BrowseWithFormDouble(kind);
      return static_cast<int>(GLOBALRESPONSE);
    });
  }
  static Rows names(const Screen& s) {
    Rows out;
    for (const std::vector<std::string>& r : s.rows("?Browse")) out.push_back(r[col_naam]);
    return out;
  }
  static std::vector<Handed> handed() {
    const std::scoped_lock lock(g_mutex);
    return std::exchange(g_handed, {});
  }
};

TEST_F(RelatieBrowseTest, EachKindHasItsWordingAndItsRightsDecideTheButtons) {
  seed({{1, "D", "Appel"}, {2, "C", "Bes"}, {3, "P", "Citroen"}});
  const struct {
    const char* kind;
    int request;
    int refused;  // 0: none
    const char* caption;
    const char* icon;
    const char* word;
    const char* plural;
    const char* row;
    int web_width;
    bool maintain;
  } cases[] = {
      {"D", 0, 0, "Debiteuren", "user_green", "debiteur", "debiteuren", "Appel", 14, true},
      {"D", 0, 45, "Debiteuren", "user_green", "debiteur", "debiteuren", "Appel", 14, false},
      {"D", 0, 52, "Debiteuren", "user_green", "debiteur", "debiteuren", "Appel", 14, true},
      {"D", 6, 0, "Debiteuren", "user_green", "debiteur", "debiteuren", "Appel", 14, false},
      {"C", 0, 0, "Crediteuren", "user_red", "crediteur", "crediteuren", "Bes", 0, true},
      {"C", 0, 45, "Crediteuren", "user_red", "crediteur", "crediteuren", "Bes", 0, true},
      {"C", 0, 47, "Crediteuren", "user_red", "crediteur", "crediteuren", "Bes", 0, false},
      {"P", 0, 0, "Prospects", "user_orange", "prospect", "prospects", "Citroen", 0, true},
      {"P", 0, 45, "Prospects", "user_orange", "prospect", "prospects", "Citroen", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " request " + std::to_string(c.request) + " refused " + std::to_string(c.refused));
    if (c.refused != 0) GLO::USERBEVOEGDHEID[c.refused] = 1;
    auto run = browse(c.kind, c.request);
    Screen s = run.screen();
    const std::string word = c.word, plural = c.plural;
    EXPECT_EQ(s.caption(), c.caption);
    EXPECT_EQ(s.snapshot()->icon, std::string("Icons\\") + c.icon + ".ico");
    EXPECT_EQ(names(s), Rows{c.row});
    EXPECT_EQ(s.tooltip("?Toevoegen"), "Een nieuwe " + word + " aanmaken");
    EXPECT_EQ(s.tooltip("?Wijzigen"), "Geselecteerde " + word + " wijzigen");
    EXPECT_EQ(s.tooltip("?Verwijderen"), "Geselecteerde " + word + " verwijderen");
    EXPECT_EQ(s.tooltip("?Raadplegen"), "Geselecteerde " + word + " raadplegen");
    EXPECT_EQ(s.tooltip("?Kopieren"), "Geselecteerde " + word + " kopiëren");
    EXPECT_EQ(s.tooltip("?AfdrukkenLijst"), "Lijst afdrukken of exporteren (F5)");
    EXPECT_EQ(s.tooltip("?Label"), "Adreslabel van geselecteerde " + word + " afdrukken");
    EXPECT_EQ(s.text("?ToonVervallen"), "Toon vervallen " + plural);
    EXPECT_EQ(s.tooltip("?LOC:Groep"), "Toon " + plural + " uit één groep");

    for (const char* b : {"?Toevoegen", "?Wijzigen", "?Verwijderen", "?Kopieren"}) EXPECT_EQ(s.enabled(b), c.maintain) << b;
    EXPECT_TRUE(s.enabled("?Raadplegen"));
    // Printing the list needs right 52; the label only a row.
    EXPECT_EQ(s.enabled("?AfdrukkenLijst"), c.refused != 52);
    EXPECT_TRUE(s.enabled("?Label"));

    const rt::ui::ListData list = s.list("?Browse");
    ASSERT_EQ(list.columns.size(), 19u);
    EXPECT_EQ(list.columns[col_cross].width, 0);
    EXPECT_EQ(list.columns[col_web].width, c.web_width);
    EXPECT_EQ(list.columns[col_cart].width, c.web_width);
    EXPECT_EQ(list.columns[col_tag].width, 14);
    EXPECT_EQ(list.columns[4].header, "Nummer*");
    EXPECT_EQ(list.columns[col_rayon].header, "Rayon / verkoper");

    // A list only shown opens no form, not even to view.
    s.press("?Raadplegen");
    if (c.request != 6) run.screen().close();
    const std::vector<Handed> forms = handed();
    ASSERT_EQ(forms.size(), c.request == 6 ? 0u : 1u);
    if (!forms.empty()) {
      EXPECT_EQ(forms[0].request, 6);
    }
    s.press("?Sluiten");
    EXPECT_EQ(run.result(), 1);
    if (c.refused != 0) GLO::USERBEVOEGDHEID[c.refused] = 0;
  }
}

// A user held to his own orders and invoices sees the debtors and prospects of the region his
// code starts with, and of the group he chose, expired ones left out; his creditors are not
// narrowed.
class RegionTest : public RelatieBrowseTest {
protected:
  void check() {
    GLO::USER = "NOOR";
    GLO::ALLEENEIGENORDERSFACTUREN = 1;
    seed({{1, "D", "Appel", 1, "NO"},
          {2, "D", "Bes", 1, "ZU"},
          {3, "D", "Citroen", 4, "NO"},
          {4, "D", "Druif", 1, "NO", 1},
          {5, "D", "Eik", 1, ""},
          {6, "P", "Framboos", 0, "NO"},
          {7, "P", "Granaat", 0, "ZU"},
          {8, "C", "Hazelaar", 0, "ZU"},
          {9, "C", "Iep", 0, "NO"}});
    {
      auto run = browse("D");
      Screen s = run.screen();
      EXPECT_EQ(names(s), (Rows{"Appel", "Citroen"}));
      EXPECT_EQ(s.rows("?Browse")[0][col_rayon], "Noord");
      s.choose("?LOC:Groep", "Groothandel");
      EXPECT_EQ(names(s), Rows{"Appel"});
      EXPECT_EQ(s.focus(), "?Browse");
      s.check("?ToonVervallen", true);
      EXPECT_EQ(names(s), (Rows{"Appel", "Druif"}));
      s.close();
      run.result();
    }
    for (const auto& [kind, rows] : {std::pair<const char*, Rows>{"P", {"Framboos"}}, {"C", {"Hazelaar", "Iep"}}}) {
      auto run = browse(kind);
      EXPECT_EQ(names(run.screen()), rows) << kind;
      run.screen().close();
      run.result();
    }
  }
};

TEST_F(RegionTest, AUserHeldToHisOwnSeesHisRegionsDebtorsAndProspectsOnly) { check(); }

// The same on the PostgreSQL data server.
template <class Test>
class OnDataServer : public Test {
protected:
  void SetUp() override {
    this->on_data_server_ = true;
    Test::SetUp();
  }
};

using RegionOnDataServerTest = OnDataServer<RegionTest>;
TEST_F(RegionOnDataServerTest, AUserHeldToHisOwnSeesHisRegionsDebtorsAndProspectsOnly) { check(); }

TEST_F(RelatieBrowseTest, RowsShowTheirMarksWithTooltipsAndExpiredOnesOnlyWhenAsked) {
  GLO::TEKSTLABEL[1] = "Goede klant";
  GLO::TEKSTLABEL[6] = "Wanbetaler";
  seed({{1, "D", "Appel"}, {2, "D", "Bes", 0, "", 1}, {3, "D", "Citroen"}, {4, "D", "Druif"}, {5, "C", "Eik"}},
       [](const Relation& r) {
         if (r.nummer == 1 || r.nummer == 5) {
           REL.CONTACTWEB = 11;
           REL.ONLINE = 1;
         }
         REL.LABEL = r.nummer == 1 ? 1 : r.nummer == 2 ? 7 : r.nummer == 4 ? 6 : 0;
       });
  auto run = browse("D");
  Screen s = run.screen();
  using Mark = std::pair<std::string, std::string>;  // icon file, tooltip
  auto marks = [&s](int column) {
    const rt::ui::ListData list = s.list("?Browse");
    std::vector<Mark> out;
    for (const rt::ui::ListRow& row : list.rows) {
      const rt::ui::ListCell& cell = row.cells[static_cast<std::size_t>(column)];
      out.emplace_back(cell.icon == 0 ? std::string() : list.icons[static_cast<std::size_t>(cell.icon - 1)], cell.tooltip);
    }
    return out;
  };
  EXPECT_EQ(names(s), (Rows{"Appel", "Citroen", "Druif"}));
  EXPECT_EQ(marks(col_web), (std::vector<Mark>{{"Icons\\world.ico", "Weblogin actief"}, {}, {}}));
  EXPECT_EQ(marks(col_cart), (std::vector<Mark>{{"Icons\\cart.ico", "B2B login actief"}, {}, {}}));
  EXPECT_EQ(marks(col_tag),
            (std::vector<Mark>{{"Icons\\tag_purple.ico", "Goede klant"}, {}, {"Icons\\tag_red.ico", "Wanbetaler"}}));

  s.check("?ToonVervallen", true);
  EXPECT_EQ(names(s), (Rows{"Appel", "Bes", "Citroen", "Druif"}));
  EXPECT_EQ(s.list("?Browse").columns[col_cross].width, 14);
  EXPECT_EQ(marks(col_cross), (std::vector<Mark>{{}, {"Icons\\cross.ico", "Vervallen"}, {}, {}}));
  EXPECT_EQ(marks(col_tag)[1], Mark{});  // label 7 has no tag
  EXPECT_EQ(s.focus(), "?Browse");
  s.check("?ToonVervallen", false);
  EXPECT_EQ(s.list("?Browse").columns[col_cross].width, 0);
  s.close();
  run.result();

  // A creditor's web-shop and portal marks are never shown.
  auto creditors = browse("C");
  const rt::ui::ListData list = creditors.screen().list("?Browse");
  EXPECT_EQ(list.columns[col_web].width, 0);
  EXPECT_EQ(list.columns[col_cart].width, 0);
  creditors.screen().close();
  creditors.result();
}

TEST_F(RelatieBrowseTest, AnEmptyListLeavesOnlyAddingAndTheGroupChoice) {
  seed({{1, "D", "Appel"}});
  auto run = browse("D");
  Screen s = run.screen();
  EXPECT_TRUE(s.enabled("?Kopieren"));
  s.choose("?LOC:Groep", "Agrarisch");
  EXPECT_TRUE(names(s).empty());
  for (const char* b : {"?Kopieren", "?AfdrukkenLijst", "?Label", "?Wijzigen", "?Verwijderen", "?Raadplegen"})
    EXPECT_FALSE(s.enabled(b)) << b;
  EXPECT_TRUE(s.enabled("?Toevoegen"));
  s.close();
  run.result();
}

// The copy keeps the relation's own data and leaves what names the source elsewhere as a new
// relation starts: its number, default delivery address and persons, GLN, web-shop number,
// portal flags, direct-debit mandate and the number it has in another administration.
TEST_F(RelatieBrowseTest, ACopyOpensTheFormOnTheSourcesOwnDataAndACancelAddsNothing) {
  seed({{1, "D", "Appel"}, {2, "D", "Bes"}}, [](const Relation& r) {
    if (r.nummer != 2) return;
    REL.ZOEKNAAM = "BES";
    REL.ADRES = "Dorpsstraat";
    REL.HUISNUMMER = 12;
    REL.IBAN = "NL91ABNA0417164300";
    REL.KORTING = rt::Decimal(5);
    REL.LABEL = 3;
    REL.MEMO = "Levert alleen op dinsdag";
    REL.GLN = 8712345678906.0;
    REL.KLANTNUMMER = "K-77";
    REL.PRESTASHOPRELATIENUMMER = 4711;
    REL.ONLINE = 1;
    REL.ONLINEVORIG = 1;
    REL.AFLEVERADRES = 2;
    for (rt::Long* contact : {&REL.CONTACTPERSOON, &REL.CONTACTFACTUUR, &REL.CONTACTPAKBON, &REL.CONTACTWEB,
                              &REL.CONTACTINKOOP, &REL.CONTACTAANMANING})
      *contact = 21;
    REL.INCASSOMANDAAT = "MANDAAT-1";
    REL.INCASSOMANDAATDATUM = rt::make_date(2025, 3, 1);
    REL.INCASSOSOORT = "RCUR";
  });
  auto run = browse("D");
  Screen s = run.screen();
  // What a new relation starts with, to compare the fields the copy leaves alone.
  s.press("?Toevoegen");
  run.screen().press("?Annuleren");
  s.select_row("?Browse", 1);
  s.press("?Kopieren");
  run.screen().press("?Annuleren");
  EXPECT_EQ(names(s), (Rows{"Appel", "Bes"}));

  std::vector<Handed> forms = handed();
  ASSERT_EQ(forms.size(), 2u);
  const rt::Record& fresh = *forms[0].record;
  const rt::Record& copy = *forms[1].record;
  EXPECT_EQ(forms[1].request, 1);
  EXPECT_EQ(copy.find("NAAM")->to_display(), "Bes");
  EXPECT_EQ(copy.find("MEMO")->to_display(), "Levert alleen op dinsdag");
  EXPECT_EQ(copy.find("IBAN")->to_display(), "NL91ABNA0417164300");
  EXPECT_EQ(copy.find("LABEL")->get_int(), 3);
  EXPECT_EQ(copy.find("HUISNUMMER")->get_int(), 12);
  EXPECT_EQ(copy.find("ZOEKNAAM")->to_display(), "BES");
  EXPECT_EQ(copy.find("GROEP")->get_int(), 1);
  EXPECT_NE(copy.find("NUMMER")->get_int(), 2);
  for (const char* cleared :
       {"NUMMER", "AFLEVERADRES", "CONTACTPERSOON", "CONTACTFACTUUR", "CONTACTPAKBON", "CONTACTWEB", "CONTACTINKOOP",
        "CONTACTAANMANING", "GLN", "KLANTNUMMER", "PRESTASHOPRELATIENUMMER", "ONLINE", "ONLINEVORIG", "INCASSOMANDAAT",
        "INCASSOMANDAATDATUM", "INCASSOSOORT"})
    EXPECT_EQ(copy.find(cleared)->to_display(), fresh.find(cleared)->to_display()) << cleared;

  // From the context menu, stored this time: a relation of its own beside the source.
  s.context_menu("?Browse");
  run.screen().choose_item("Kopiëren");
  Screen form = run.screen();
  form.type("?REL:NAAM", "Bes kopie");
  form.press("?OK");
  EXPECT_EQ(names(s), (Rows{"Appel", "Bes", "Bes kopie"}));
  s.close();
  run.result();
}

// The header sort follows the list's expressions (the address by street without case, then the
// house number as a number), the locator works on the sorted column, and the choice comes back
// at the next opening, whichever kind.
class SortTest : public RelatieBrowseTest {
protected:
  void check();
};

TEST_F(SortTest, TheHeaderSortFollowsItsExpressionsAndIsKeptForTheNextOpening) { check(); }

using SortOnDataServerTest = OnDataServer<SortTest>;
TEST_F(SortOnDataServerTest, TheHeaderSortFollowsItsExpressionsAndIsKeptForTheNextOpening) { check(); }

void SortTest::check() {
  seed({{1, "D", "Bes"}, {2, "D", "appel"}, {3, "D", "Citroen"}, {4, "C", "Druif"}, {5, "C", "Aalbes"}},
       [](const Relation& r) {
         REL.ADRES = r.nummer == 2 ? "laan" : "Laan";
         REL.HUISNUMMER = r.nummer == 1 ? 10 : r.nummer == 2 ? 3 : 2;
       });
  {
    auto run = browse("D");
    Screen s = run.screen();
    s.header_click("?Browse", col_adres);
    EXPECT_EQ(names(s), (Rows{"Citroen", "appel", "Bes"}));
    s.header_click("?Browse", col_adres);
    EXPECT_EQ(names(s), (Rows{"Bes", "appel", "Citroen"}));
    s.header_click("?Browse", col_naam);
    EXPECT_EQ(names(s), (Rows{"appel", "Bes", "Citroen"}));
    s.type("?Locator1", "c");
    EXPECT_EQ(names(s)[static_cast<std::size_t>(s.selected("?Browse"))], "Citroen");
    s.close();
    run.result();
  }
  for (const auto& [kind, rows] : {std::pair<const char*, Rows>{"D", {"appel", "Bes", "Citroen"}}, {"C", {"Aalbes", "Druif"}}}) {
    auto run = browse(kind);
    EXPECT_EQ(names(run.screen()), rows) << kind;
    run.screen().close();
    run.result();
  }
}

}  // namespace
}  // namespace ovmaster::testing
