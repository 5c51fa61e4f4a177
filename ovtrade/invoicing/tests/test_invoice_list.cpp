// The sales invoice list as a person meets it through the headless driver: which invoices each
// tab shows for each mode and filter, also for a user held to his own territory, on both stores;
// a row's status, flag and note icons and the one-time debtor's delivery name; the button
// states by tab, row, rights and an empty list; Ctrl+R's reference button; and the form's
// hand-over to the finalise window, with recording stand-ins for the windows of the invoice
// form and finalisation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/settings.h"
#include "ovtrade/invoicing/invoice_list.h"
#include "ovtrade/orders/tests/list_test_support.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"

namespace ovtrade::invoicing::testing {
// Named, not anonymous: a batch of the unity build holds several test files.
namespace invoice_list_tests {

using ovtrade::orders::testing::CallLog;
using ovtrade::orders::testing::put;
using ovtrade::testing::dec;
using ovtrade::testing::strip;
using rt::ui::testing::Screen;
using Numbers = std::vector<std::string>;

// Positions of the columns in a row of the list, counted from zero. They must move along when a
// column is added or taken out.
constexpr int col_status = 0, col_flag = 1, col_note = 2, col_number = 3, col_customer = 8, col_name = 9;
constexpr std::int32_t jansen = 1001, pietersen = 1002, passant = 1999, supplier = 2001;

// The defaults describe an open invoice without a number, for Jansen in territory AB, so a test
// names only the fields that matter to it. A number other than zero also gives the invoice a total
// of 121.00.
struct ListInvoice {
  std::int32_t id;
  std::uint8_t status = 0;
  std::int32_t number = 0;
  std::int32_t customer = jansen;
  rt::DateNum date = 0;
  const char* region = "AB";
  int blocked = 0, marker = 0;
  std::int32_t order = 0;
  std::int32_t address = 0;
};

// Opens the real list on the headless driver, while each window it calls is replaced by a function
// that writes a line in the call log. A test seeds the tables, sets the user and rights, starts
// the list, works its controls and then reads the screen or the log. The user, the rights and the
// legend are globals, so TearDown puts them back.
class InvoiceListTest : public ovtrade::testing::TradeTest, protected CallLog {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    // The finder holds `this`, so TearDown has to remove it before the fixture is gone.
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      const std::string n(name);
      if (n == "UpdateVerkoopFactuur")
        return [this](const std::vector<std::string>& a) {
          // Logs the request, the id and status in VKF and the first argument: "form 2 2 s0 0" is
          // a change of invoice 2 with status 0, called with "0".
          note("form " + std::to_string(GLOBALREQUEST) + " " + std::to_string(VKF.ID.value()) + " s" +
               std::to_string(VKF.STATUS.value()) + " " + a.at(0));
          // Leaves the globals as a completed form would: the request used up and a response of 1.
          // After that form_ can add what a test wants the form to do.
          GLOBALREQUEST = 0;
          GLOBALRESPONSE = 1;
          if (form_) form_();
          return rt::ui::Result();
        };
      if (n == "PresetVerkoopFactuur" || n == "CopyVerkoopFactuur" || n == "UpdateVerkoopFactuurReferentie" ||
          n == "PresetNogTeFactureren" || n == "PresetKopieFactuur" || n == "PresetPeriodiekeFactuur")
        return [this, n](const std::vector<std::string>& a) {
          // These windows are logged by name and arguments. PresetNogTeFactureren also shows the
          // status in VKF, which it shares with the list through the buffer and not through an
          // argument.
          std::string line = n;
          for (const std::string& s : a) line += " " + s;
          if (n == "PresetNogTeFactureren") line += " s" + std::to_string(VKF.STATUS.value());
          note(line);
          return rt::ui::Result();
        };
      // For any other name the finder returns an empty procedure.
      return {};
    });
  }

  // These globals and the saved sort order outlive a test, so they are put back here; otherwise
  // the next test would start with another user, other rights or other rows on top.
  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    for (int right : {202, 203, 213}) GLO::USERBEVOEGDHEID[right] = 0;
    GLO::ALLEENEIGENORDERSFACTUREN = 0;
    GLO::USER = "JAN";
    GLO::LEGENDA[2][3] = "";
    ovtest::program_settings().remove("BrowseVerkoopFactuur", "SortHeader_1");
    TradeTest::TearDown();
  }

  // What both stores need before there are invoices: the currency, four relations and two
  // territories. The setting makes relation 1999 the one-time debtor. Pietersen alone takes his
  // invoices by mail, and the supplier is of kind C.
  static void world() {
    Ovlogic::PUTBASISVAR(1, "Eenmaligedebiteur", std::to_string(passant));
    put(Access::VALUTA, [] { VAL.CODE = "EUR"; });
    for (auto [number, kind, name, mail] : {std::tuple{jansen, "D", "Jansen", 0}, std::tuple{pietersen, "D", "Pietersen", 1},
                                            std::tuple{passant, "D", "Passant", 0}, std::tuple{supplier, "C", "Leverancier", 0}})
      put(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = kind;
        REL.NAAM = name;
        REL.ZOEKNAAM = rt::upper(name);
        REL.EMAILFACTUUR = mail;
      });
    for (auto [code, name] : {std::pair{"AB", "Noord"}, std::pair{"CD", "Zuid"}})
      put(Access::RAYON, [&] {
        RAY.CODE = code;
        RAY.NAAM = name;
      });
  }

  // Stores the invoices in the order given. The open rows are expected in that same order, so the
  // order of a test's list matters.
  static void invoices(std::initializer_list<ListInvoice> list) {
    for (const ListInvoice& i : list)
      put(Access::VERKOOPFACTUUR, [&] {
        VKF.ID = i.id;
        VKF.STATUS = i.status;
        VKF.NUMMER = i.number;
        VKF.RELATIE = i.customer;
        VKF.VALUTA = "EUR";
        VKF.MUNT = "E";
        VKF.DATUM = i.date;
        VKF.RAYON = i.region;
        VKF.BLOKKADE = i.blocked;
        VKF.MARKER = i.marker;
        VKF.VERKOOPORDER = i.order;
        VKF.AFLEVERADRES = i.address;
        VKF.TOTAALINCLUSIEF = i.number != 0 ? dec("121.00") : dec("0");
      });
  }

  // Open 1 and 2 (Pietersen, region CD), numbered 3 (last year) and 4 and 5 (this year),
  // templates 6 (monthly) and 7 (weekly).
  static void seed() {
    world();
    // The dates are set from today's year, so that the filter on one year gives the same rows
    // whenever the test is run.
    const int year = rt::year_of(rt::today());
    invoices({{.id = 1},
              {.id = 2, .customer = pietersen, .region = "CD"},
              {.id = 3, .status = 9, .number = 10, .date = rt::make_date(year - 1, 6, 1)},
              {.id = 4, .status = 9, .number = 11, .date = rt::make_date(year, 1, 2)},
              {.id = 5, .status = 9, .number = 12, .customer = pietersen, .date = rt::make_date(year, 2, 3), .region = "CD"},
              {.id = 6, .status = 5},
              {.id = 7, .status = 4, .customer = pietersen}});
  }

  // Starts the list on the driver and returns the running window. The mode and relation are copied
  // into the function, so that they do not depend on this call still being active.
  rt::ui::testing::Run<int> list(std::string mode, std::string relation = "") {
    return driver_->start("BrowseVerkoopFactuur", [mode, relation] {
      BrowseVerkoopFactuur(mode, relation);
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // The invoices a tab shows, by VKF:ID through their customer and number columns: the number
  // where it shows, else "#" and the customer.
  static Numbers shown(const Screen& s) {
    Numbers out;
    for (const auto& r : s.rows("?Browse")) {
      // An open invoice has no number to show, so it appears as its customer, "#1001". Two open
      // invoices of one customer look the same here, and then only their count and place tell them
      // apart.
      const std::string number = strip(r[col_number]);
      out.push_back(number.empty() ? "#" + strip(r[col_customer]) : number);
    }
    return out;
  }
  // Looks among the direct children of the tab sheet, so that another control with the same text
  // is not taken for the tab. A text that is not found fails the test and does not pass for a
  // visible tab.
  static bool tab_hidden(const Screen& s, std::string_view text) {
    const rt::ui::ControlId sheet = s.control("?CurrentTab").id;
    for (const rt::ui::Control& c : s.snapshot()->controls)
      if (c.parent == sheet && c.text == text) return c.hidden;
    ADD_FAILURE() << "no tab " << text;
    return false;
  }

  // Called by two tests, one for each store, so that both are held to the same rows.
  void tabs_and_filters() {
    seed();
    struct Case {
      std::string mode, relation;
      // True for a user who may see only his own territory.
      bool own = false;
      std::function<void(Screen&)> act;
      std::string tab;
      Numbers rows;
    };
    // Gives back a step that a case runs once the list is open. The year filter builds on it by
    // choosing the tab first and then ticking the box.
    const auto choose = [](const char* tab) { return [tab](Screen& s) { s.choose_tab("?CurrentTab", tab); }; };
    // On the territory tab the highlighted invoice is number 1 of AB, so 10 and 11 show and
    // Pietersen's of CD do not. The templates 6 and 7 show in mode 4 alone.
    const std::vector<Case> cases = {
        {"0", "", false, {}, "0", {"#1001", "#1002"}},
        // The history: numbered invoices only, the highest number first; of one year with the filter.
        {"0", "", false, choose("Historie"), "1", {"12", "11", "10"}},
        {"0", "", false, [choose](Screen& s) { choose("Historie")(s); s.check("?LOC:FilterJaar", true); }, "1",
         {"12", "11"}},
        // A customer's invoices without his templates; a creditor is as no relation.
        {"0", "1002", false, {}, "2", {"#1002", "12"}},
        {"0", "2001", false, {}, "0", {"#1001", "#1002"}},
        // The territory tab takes the highlighted invoice's territory.
        {"0", "", false, choose("Rayon/verkoper"), "3", {"#1001", "10", "11"}},
        // The periodic mode: the templates alone.
        {"4", "", false, {}, "4", {"#1001", "#1002"}},
        // Held to his own territory: on every tab.
        {"0", "", true, {}, "0", {"#1002"}},
        {"0", "", true, choose("Historie"), "1", {"12"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE("mode " + c.mode + " relation \"" + c.relation + "\"" + (c.own ? " own" : "") + " tab " + c.tab);
      GLO::ALLEENEIGENORDERSFACTUREN = c.own ? 1 : 0;
      // The user's name begins with CD, the code of the territory, so only Pietersen's invoices
      // remain: #1002 among the open ones and 12 in the history.
      GLO::USER = c.own ? "CDJAN" : "JAN";
      auto run = list(c.mode, c.relation);
      Screen s = run.screen();
      if (c.act) c.act(s);
      EXPECT_EQ(s.value("?CurrentTab"), c.tab);
      EXPECT_EQ(shown(s), c.rows);
      // The window is closed and its result awaited before the next case changes the globals it
      // reads.
      s.close();
      run.result();
    }
  }

  // Extra work for the form's replacement, run after it has set its response. Empty unless a test
  // fills it.
  std::function<void()> form_;
};

// The texts exclude each other, and the first that applies wins: invoiced, then complete or not
// for an invoice from an order, then blocked, then by mail.
TEST(InvoiceStatusText, FollowsTheStatusTheOrderTheBlockAndTheMailInThatOrder) {
  struct Case {
    std::uint8_t status;
    bool from_order, complete, blocked, by_mail;
    std::string_view text;
  };
  // The first case has every flag set and still reads "Compleet", because the order comes before
  // the block and the mail. Status 9 passes over all of them. A template, status 5, gets no text
  // here; its period has a function of its own.
  for (const Case& c : {Case{0, true, true, true, true, "Compleet"}, Case{0, true, false, false, false, "Niet compleet"},
                        Case{0, false, false, true, true, "Geblokkeerd"}, Case{0, false, false, false, true, "Factuur per e-mail"},
                        Case{0, false, false, false, false, ""}, Case{9, true, false, true, true, "Gefactureerd"},
                        Case{5, false, false, false, false, ""}}) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(invoice_status_text(c.status, c.from_order, c.complete, c.blocked, c.by_mail), c.text);
  }
  EXPECT_EQ(template_period_text(4), "Week");
  EXPECT_EQ(template_period_text(5), "Maand");
  EXPECT_EQ(template_period_text(6), "Kwartaal");
  EXPECT_EQ(template_period_text(7), "Jaar");
  EXPECT_EQ(template_period_text(8), "");
}

TEST_F(InvoiceListTest, EachTabShowsItsInvoicesForEachModeAndFilter) { tabs_and_filters(); }

TEST_F(InvoiceListTest, EachTabShowsItsInvoicesForEachModeAndFilterOnTheDataServer) {
  // Without a data server the test ends here without checking anything.
  if (!use_data_server()) return;
  tabs_and_filters();
}

// The mode and the relation each leave a different set of tabs. The periodic list also has its own
// caption and its own button for invoicing, in place of the one for a single invoice.
TEST_F(InvoiceListTest, TheModeAndTheRelationChooseTheTabsAndThePeriodicCaption) {
  seed();
  auto run = list("4");
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Periodieke facturen");
  for (const char* tab : {"Proforma", "Historie", "Klant", "Rayon/verkoper"}) EXPECT_TRUE(tab_hidden(s, tab)) << tab;
  EXPECT_FALSE(s.hidden("?Button:Factureren"));
  EXPECT_TRUE(s.hidden("?Button:Factuur"));
  // The period stands in column 7. Template 6 was stored first and is monthly, template 7 is
  // weekly.
  EXPECT_EQ(strip(s.rows("?Browse")[0][7]), "Maand");
  EXPECT_EQ(strip(s.rows("?Browse")[1][7]), "Week");
  s.close();
  run.result();

  run = list("0", "1002");
  s = run.screen();
  for (const char* tab : {"Proforma", "Historie", "Rayon/verkoper", "Algemeen"}) EXPECT_TRUE(tab_hidden(s, tab)) << tab;
  EXPECT_EQ(strip(s.text("?LOC:RelatieNaam")), "Pietersen");
  s.close();
  run.result();
}

// Five invoices, each for one thing a row can show. The icon and the tooltip of the status are
// checked apart, as they need not tell the same story.
TEST_F(InvoiceListTest, ARowShowsItsStatusFlagNoteAndTheOneTimeDebtorsDeliveryName) {
  world();
  // Marker 3 takes its tooltip from this entry of the legend.
  GLO::LEGENDA[2][3] = "Herinnering";
  // Number 1 is the address that invoice 20 refers to, so its name comes after the one-time
  // debtor's own.
  put(Access::AFLEVERADRES, [] {
    AFL.RELATIE = passant;
    AFL.NUMMER = 1;
    AFL.NAAM = "Camping De Duinen";
  });
  // The memo belongs to invoice 22. Its text is longer than 40 characters on purpose, because the
  // tooltip shows only the first 40 and breaks off inside "tweede".
  put(Access::MEMOSYSTEEM, [] {
    MMS.CODE = "VKF";
    MMS.ID = 22;
    MMS.MEMO = "Klant belt terug over de prijs van de tweede regel, niet eerder versturen";
  });
  // Order 501 has status 9 and makes its invoices complete; order 502 with status 4 does not.
  for (auto [number, status] : {std::pair{501, 9}, std::pair{502, 4}})
    put(Access::VERKOOPORDER, [&] {
      VKO.NUMMER = number;
      VKO.STATUS = static_cast<std::uint8_t>(status);
      VKO.RELATIE = jansen;
    });
  invoices({{.id = 20, .customer = passant, .address = 1},
            {.id = 21, .blocked = 1, .order = 501},
            {.id = 22, .marker = 3, .order = 501},
            {.id = 23, .order = 502},
            {.id = 24, .customer = pietersen}});
  auto run = list("0");
  Screen s = run.screen();
  const rt::ui::ListData l = s.list("?Browse");
  ASSERT_EQ(l.rows.size(), 5u);
  // Icons are numbered from 1 in the list's own table and 0 means none, hence the minus one.
  const auto icon = [&l](std::size_t row, int column) {
    const int n = l.rows[row].cells[static_cast<std::size_t>(column)].icon;
    return n == 0 ? std::string() : l.icons.at(static_cast<std::size_t>(n - 1));
  };
  // The status key keeps the rows in the order they were stored.
  EXPECT_EQ(strip(l.rows[0].cells[col_name].text), "Passant (Camping De Duinen)");
  EXPECT_EQ(icon(0, col_status), "");
  // Invoice 21 is blocked and its order is complete. The icon shows the block, while the tooltip
  // keeps to the order.
  EXPECT_EQ(icon(1, col_status), "~Icons\\cross.ico");
  EXPECT_EQ(l.rows[1].cells[col_status].tooltip, "Compleet");
  EXPECT_EQ(icon(2, col_status), "~Icons\\pijl_rechts_groen.ico");
  EXPECT_EQ(icon(2, col_flag), "~Icons\\flag_green.ico");
  EXPECT_EQ(l.rows[2].cells[col_flag].tooltip, "Herinnering");
  EXPECT_EQ(icon(2, col_note), "~Icons\\note.ico");
  EXPECT_EQ(l.rows[2].cells[col_note].tooltip, "Klant belt terug over de prijs van de tw");
  EXPECT_EQ(icon(3, col_status), "~Icons\\pijl_links_rood.ico");
  EXPECT_EQ(l.rows[3].cells[col_status].tooltip, "Niet compleet");
  EXPECT_EQ(icon(4, col_status), "~Icons\\email_go.ico");
  EXPECT_EQ(l.rows[4].cells[col_status].tooltip, "Factuur per e-mail");
  EXPECT_EQ(l.rows[1].cells[col_name].colours.background, 16247003);
  EXPECT_EQ(l.rows[0].cells[col_name].colours.background, rt::ui::no_colour);
  s.close();
  run.result();
}

// Checks the buttons for each tab and right, then for a blocked invoice, for Ctrl+R and for a list
// without rows.
TEST_F(InvoiceListTest, TheButtonsFollowTheTabTheRowTheRightsAndAnEmptyList) {
  seed();
  struct Case {
    const char* name;
    std::vector<int> refused;
    const char* tab;
    int row;
    std::vector<std::string> enabled, disabled;
  };
  // Without right 202 a user can still view an invoice and finalise it, but not add, change,
  // delete or copy. Rights 203 and 213 concern the two buttons for finalising and leave changing
  // alone.
  const std::vector<Case> cases = {
      {"an open invoice", {}, "Proforma", 0,
       {"?Toevoegen", "?Wijzigen", "?Verwijderen", "?Copy", "?Button:Factuur", "?Button:Bulk", "?Button:Lijst"}, {}},
      {"a numbered invoice", {}, "Historie", 0, {"?Raadplegen", "?Copy", "?Button:KopieBulk"},
       {"?Toevoegen", "?Wijzigen", "?Verwijderen"}},
      {"without right 202", {202}, "Proforma", 0, {"?Raadplegen", "?Button:Factuur", "?Button:Memo"},
       {"?Toevoegen", "?Wijzigen", "?Verwijderen", "?Copy"}},
      {"without rights 203 and 213", {203, 213}, "Proforma", 0, {"?Wijzigen", "?Button:Lijst"},
       {"?Button:Factuur", "?Button:Bulk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A 1 in this table means that the right is refused. It is set before the list opens and taken
    // back after each case, so that refusals do not add up.
    for (int right : c.refused) GLO::USERBEVOEGDHEID[right] = 1;
    auto run = list("0");
    Screen s = run.screen();
    s.choose_tab("?CurrentTab", c.tab);
    s.select_row("?Browse", c.row);
    for (const std::string& b : c.enabled) EXPECT_TRUE(s.enabled(b)) << b;
    for (const std::string& b : c.disabled) EXPECT_FALSE(s.enabled(b)) << b;
    s.close();
    run.result();
    for (int right : c.refused) GLO::USERBEVOEGDHEID[right] = 0;
  }

  // A blocked open invoice cannot be finalised alone; the tab's own buttons only on their tab.
  invoices({{.id = 8, .customer = supplier, .blocked = 1}});
  auto run = list("0");
  Screen s = run.screen();
  s.select_row("?Browse", 2);
  EXPECT_FALSE(s.enabled("?Button:Factuur"));
  EXPECT_TRUE(s.hidden("?Button:KopieBulk"));
  s.choose_tab("?CurrentTab", "Historie");
  EXPECT_TRUE(s.hidden("?Button:Bulk"));
  EXPECT_TRUE(s.hidden("?Button:Factuur"));
  // The reference button comes with Ctrl+R and goes again with it.
  EXPECT_TRUE(s.hidden("?Button:Referentie"));
  // The key works as a switch: the first press shows the button and the second hides it again.
  s.key(rt::ui::ctrl(rt::ui::letter('R')));
  EXPECT_FALSE(s.hidden("?Button:Referentie"));
  EXPECT_TRUE(s.enabled("?Button:Referentie"));
  s.key(rt::ui::ctrl(rt::ui::letter('R')));
  EXPECT_TRUE(s.hidden("?Button:Referentie"));
  s.close();
  run.result();

  // An empty list: nothing to copy, note or finalise.
  put(Access::RAYON, [] {
    RAY.CODE = "EF";
    RAY.NAAM = "West";
  });
  run = list("0");
  s = run.screen();
  s.choose_tab("?CurrentTab", "Rayon/verkoper");
  s.choose("?LOC:Rayon", "West");
  EXPECT_TRUE(shown(s).empty());
  for (const char* b : {"?Copy", "?Button:Memo", "?Button:Referentie", "?Button:Factuur"}) EXPECT_FALSE(s.enabled(b)) << b;
  s.close();
  run.result();
}

// Presses the buttons in turn and compares the whole log, so that the order of the calls and their
// arguments are checked together.
TEST_F(InvoiceListTest, TheButtonsCallTheirWindowsAndTheFormHandsTheSavedInvoiceToFinalisation) {
  seed();
  // The form asks for finalisation by setting this global. The list then has to open the finalise
  // window by itself for the invoice just saved.
  form_ = [] { GLO::STARTPROCESS = 1; };
  auto run = list("0");
  Screen s = run.screen();
  s.select_row("?Browse", 1);
  s.press("?Wijzigen");
  s.press("?Button:Factuur");
  s.press("?Button:Bulk");
  s.press("?Button:Lijst");
  s.press("?Copy");
  s.choose_tab("?CurrentTab", "Historie");
  s.press("?Button:KopieBulk");
  s.close();
  run.result();
  // PresetVerkoopFactuur 2 is logged twice: once through the hand-over after the form and once for
  // the button itself. The bulk buttons pass 0 in place of an invoice id.
  EXPECT_EQ(calls(), (std::vector<std::string>{"form 2 2 s0 0", "PresetVerkoopFactuur 2", "PresetVerkoopFactuur 2",
                                               "PresetVerkoopFactuur 0", "PresetNogTeFactureren s0",
                                               "CopyVerkoopFactuur 2", "PresetKopieFactuur 0"}));

  // A new periodic invoice starts as a weekly template.
  form_ = {};
  run = list("4");
  s = run.screen();
  s.press("?Toevoegen");
  s.press("?Button:Factureren");
  s.close();
  run.result();
  // Request 1 is an insert, the id is still 0, and status 4 makes the new invoice a weekly
  // template before the form opens.
  EXPECT_EQ(calls(), (std::vector<std::string>{"form 1 0 s4 4", "PresetPeriodiekeFactuur"}));
}

}  // namespace invoice_list_tests
}  // namespace ovtrade::invoicing::testing
