// A customer's sales history through the headless driver: article mode and all-lines mode with
// their filters, the remembered article, the line's details, the lookup that hands a line to its
// caller, and the report printed and as a sheet, with the total only in one currency. The Qt
// front end draws the windows for screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/windows.h"
#include "ovtrade/analysis/history_sales.h"
#include "ovtrade/tests/order_form_world.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "runtime/report/report.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::testing {
namespace {

using ovcodes::testing::KeptDevices;
using ovcodes::testing::KeptFiles;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

// Second customer, owner of invoice 503. That invoice must stay out of the history and the reports
// of klant, so a missing customer filter shows up as an extra row.
constexpr std::int32_t other = 200;
// Fixed dates keep the expected texts stable. The reports below end on march12; starting from
// feb10 they leave out nov20, the only date of the previous year.
const rt::DateNum feb10 = rt::make_date(2026, 2, 10), march5 = rt::make_date(2026, 3, 5),
                  march8 = rt::make_date(2026, 3, 8), march12 = rt::make_date(2026, 3, 12),
                  nov20 = rt::make_date(2025, 11, 20);

// Replaces the process-wide document opener and report devices, so that sheets and prints are kept
// for the tests instead of leaving the program. SetUp does not call world(): a test that moves to
// the data server has to switch stores first and fill the new one afterwards, so each test calls
// it itself, directly or through both_modes().
class SalesHistory : public OrderWorld<ovcodes::testing::ScreensOn<TradeTest>> {
protected:
  void SetUp() override {
    OrderWorld::SetUp();
    if (IsSkipped()) return;
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::ADMINMUNT = "E";
    // The print options window is expected to offer 1-01-2026 to 12-03-2026, in step with this
    // booking date and the book year below.
    GLO::BOEKINGSDATUM = march12;
    GLO::BOEKJAAR = 2026;
    // Both setters hand back what was installed before; it is held in the fixture until TearDown
    // puts it back.
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(std::make_shared<KeptDevices>());
  }
  // Undoes the global changes before the base fixture takes down its own part, so that the next
  // test finds the opener, the devices and the GLO fields without this fixture's values.
  void TearDown() override {
    rt::report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    GLO::ADMINMUNT = "";
    OrderWorld::TearDown();
  }

  // The id ties sales lines to the invoice, while the number is what the user sees. They differ on
  // purpose (id 1 is number 501), and number 0 marks the provisional invoice.
  struct Invoice {
    std::int32_t id, number, relation;
    rt::DateNum date;
    const char *currency, *sign;
  };
  // Invoice holds Invoice::id, not its number; 0 means never invoiced. Figures are texts that go
  // through dec(), which avoids binary fractions. Order and slip stay 0 for a line that has
  // neither.
  struct Line {
    std::int32_t invoice;
    const char *article, *description, *delivered, *price, *discount, *amount;
    std::int32_t order = 0, slip = 0;
  };

  // What the order world stores before a test moves to the data server: there again.
  static void customer_and_euro() {
    ASSERT_EQ(Access::RELATIE->open(), rt::Severity::Benign);
    // The buffer is cleared first, so the key is built from the number alone and not from
    // leftovers of an earlier record.
    REL.clear();
    REL.NUMMER = klant;
    const bool customer = Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok;
    Access::RELATIE->close();
    // The insert is conditional because on the first store the order world has already put this
    // customer there; after a move to the data server the record may be missing. The euro below is
    // treated the same way.
    if (!customer)
      insert(Access::RELATIE, [] {
        REL.NUMMER = klant;
        REL.SOORT = "D";
        REL.NAAM = "Boer Jansen";
      });
    ASSERT_EQ(Access::VALUTA->open(), rt::Severity::Benign);
    VAL.clear();
    VAL.CODE = "EUR";
    const bool euro = Access::VALUTA->try_fetch(VAL.CodeKey) == rt::data::Status::Ok;
    Access::VALUTA->close();
    if (!euro)
      insert(Access::VALUTA, [] {
        VAL.CODE = "EUR";
        VAL.KOERS = dec("1");
      });
  }

  // Boer Jansen (100): 501 and 502 this year, a provisional invoice (no number) of 8 March, 480
  // of last year in dollars; 503 is another customer's; an order line that was never invoiced.
  // ZAAD is in group 1 "Zaden", MEST in group 2; WEG has no article record.
  static void world() {
    // Has to come first: the update of the euro further down asserts that its record can be
    // fetched.
    customer_and_euro();
    insert(Access::VALUTA, [] {
      VAL.CODE = "USD";
      VAL.MUNT = "$";
      VAL.KOERS = dec("0.8");
    });
    // The euro's sign, which the report prints beside its total.
    ASSERT_EQ(Access::VALUTA->open(), rt::Severity::Benign);
    VAL.CODE = "EUR";
    ASSERT_EQ(Access::VALUTA->try_fetch(VAL.CodeKey), rt::data::Status::Ok);
    // The update takes both the new record and the one it replaces, so a copy is made between the
    // fetch and the change of MUNT.
    const std::unique_ptr<rt::Record> before = VAL.clone();
    VAL.MUNT = "E";
    ASSERT_EQ(Access::VALUTA->table_store()->update(Access::VALUTA->position().row, VAL, before.get()),
              rt::data::Status::Ok);
    Access::VALUTA->close();
    insert(Access::RELATIE, [] {
      REL.NUMMER = other;
      REL.SOORT = "D";
      REL.NAAM = "Kwekerij De Hoek";
    });
    // These group names are what the tests pick in the group list, and the report prints "Groep: 2
    // Meststoffen" from the second.
    for (const auto& [number, name] : {std::pair{1, "Zaden"}, std::pair{2, "Meststoffen"}})
      insert(Access::GROEP, [&] {
        GRP.NUMMER = number;
        GRP.NAAM = name;
        GRP.SOORT = "A";
      });
    // WEG is left out here although a sales line uses it: that line must still appear among all
    // lines and in a search, but under no group.
    for (const auto& [code, group] : {std::pair{"ZAAD", 1}, std::pair{"MEST", 2}})
      insert(Access::ARTIKEL, [&] {
        ART.CODE = code;
        ART.OMSCHRIJVING = code;
        ART.GROEP = group;
        ART.EENHEID = "kg";
      });
    // The first and last of these years are expected back as the limits 2024 and 2026 of the year
    // field.
    for (int year : {2024, 2025, 2026})
      insert(Access::BASISJAAR, [&] {
        BAJ.NUMMER = GLO::ADMIN.load();
        BAJ.JAAR = year;
      });
    // Each invoice excludes or includes itself for a different reason: 503 by customer, number 0
    // by being provisional, 480 by year and by its dollar sign, which also makes a total over MEST
    // impossible.
    for (const Invoice& i : {Invoice{1, 501, klant, feb10, "EUR", "E"}, Invoice{2, 502, klant, march5, "EUR", "E"},
                             Invoice{3, 0, klant, march8, "EUR", "E"}, Invoice{4, 503, other, march5, "EUR", "E"},
                             Invoice{5, 480, klant, nov20, "USD", "$"}})
      insert(Access::VERKOOPFACTUUR, [&] {
        VKF.ID = i.id;
        VKF.NUMMER = i.number;
        VKF.RELATIE = i.relation;
        VKF.DATUM = i.date;
        VKF.VALUTA = i.currency;
        VKF.MUNT = i.sign;
        VKF.KOERS = dec("1");
        VKF.REFERENTIE = "Voorjaar";
      });
    // Order 77 and slip 66 belong to the first sales line alone, which gives the details window
    // one line with both and others with neither.
    insert(Access::VERKOOPORDER, [] {
      VKO.NUMMER = 77;
      VKO.RELATIE = klant;
      VKO.DATUM = rt::make_date(2026, 2, 2);
      VKO.REFERENTIE = "Telefoon";
    });
    insert(Access::VERKOOPPAKBON, [] {
      VKP.NUMMER = 66;
      VKP.DATUM = rt::make_date(2026, 2, 9);
    });
    // Counts the lines from 1 to 8, so that each gets its own VERKOOPPAKBONREGEL even where order
    // and slip are both 0.
    double n = 0;
    // The spelling of "Ronaldinio" varies in case to test the search. Amounts are net of discount:
    // 5 at 4.00 less 12.5% is 17.50. The last line names order 78, for which no order record is
    // stored, and has invoice 0, so it must never show.
    for (const Line& l : {Line{1, "ZAAD", "Zaaimais Ronaldinio", "10", "2.50", "0", "25.00", 77, 66},
                          Line{1, "MEST", "Kunstmest KAS", "5", "4.00", "12.5", "17.50"},
                          Line{2, "ZAAD", "zaaimais RONALDINIO", "4", "2.50", "0", "10.00"},
                          Line{2, "WEG", "Vervallen artikel", "1", "1.00", "0", "1.00"},
                          Line{3, "ZAAD", "Zaaimais", "7", "2.50", "0", "17.50"},
                          Line{4, "ZAAD", "Zaaimais", "3", "2.50", "0", "7.50"},
                          Line{5, "MEST", "Kunstmest KAS", "-1", "4.00", "0", "-4.00"},
                          Line{0, "ZAAD", "Zaaimais", "2", "2.50", "0", "5.00", 78}})
      insert(Access::REGEL, [&] {
        REG.VERKOOPFACTUUR = l.invoice;
        REG.VERKOOPORDER = l.order;
        REG.VERKOOPPAKBON = l.slip;
        n += 1;
        REG.VERKOOPPAKBONREGEL = rt::Decimal(static_cast<std::int64_t>(n));
        REG.ARTIKEL = l.article;
        REG.OMSCHRIJVING = l.description;
        REG.GELEVERD = dec(l.delivered);
        REG.PRIJS = dec(l.price);
        REG.KORTING = dec(l.discount);
        REG.BEDRAG = dec(l.amount);
        REG.EENHEID = "kg";
      });
  }

  // Columns count from 0. The tests use 0 for the article, 2 for the quantity, 5 for the discount,
  // 7 for the currency sign and 9 for the invoice number. A row that is too short makes at() throw
  // instead of passing unnoticed.
  static Texts column_of(const Screen& s, std::size_t column) {
    Texts out;
    for (const std::vector<std::string>& r : s.rows("?Browse")) out.push_back(strip(r.at(column)));
    return out;
  }

  template <class F>
  std::optional<XlsxSheet> sheet(const char* name, F report) {
    // Runs the report as a procedure of its own and gives the first sheet of the last document it
    // opened, or nothing if it opened none.
    auto run = driver_->start(name, [report] {
      report();
      return 0;
    });
    // Waiting for the result comes before looking at the documents, as the report must have
    // finished by then.
    run.result();
    const auto opened = documents_->opened();
    // Emptied after each run, so that a later report that opens nothing cannot be mistaken for one
    // that did.
    documents_->clear();
    if (opened.empty()) return std::nullopt;
    return rt::office::testing::read_xlsx(opened.back()).at(0);
  }

  template <class F>
  Texts printed(F report) {
    // Starts the report, reads the first page of its preview in reading order and drops blank
    // texts. The caller gets stripped texts, so a search in them must match a whole text, not a
    // part.
    auto run = driver_->start("ReportArtikelVerkopen", [report] {
      report();
      return 0;
    });
    Screen preview = driver_->wait_for("Afdrukvoorbeeld Verkoophistorie");
    // The pages are looked up by the preview window's id, so this is done while the window is
    // still open; closing it comes last and lets the report end.
    const auto pages = rt::report::preview_pages(preview.ref().id());
    Texts texts;
    if (pages && pages->count() > 0)
      for (const std::string& t : rt::report::fixture::reading_order(*pages->page(0)))
        if (!strip(t).empty()) texts.push_back(strip(t));
    preview.press("?Sluiten");
    run.result();
    return texts;
  }

  // The whole walk through the window is shared, so that both stores are held to the same
  // expectations.
  void both_modes();

  // Shared with the installed opener: the program adds documents through one pointer and the tests
  // read them through the other.
  std::shared_ptr<KeptFiles> documents_ = std::make_shared<KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

// Fills the store and goes through the window twice: first with an article given, then without
// one. The steps build on each other, since filters set earlier stay in force until a step changes
// them.
void SalesHistory::both_modes() {
  world();
  auto run = driver_->start("BrowseArtikelVerkopen", [] {
    BrowseArtikelVerkopen("100", "ZAAD");
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Verkoophistorie | Boer Jansen");
  // Article mode: the customer's numbered invoices of the article, the newest first; not the
  // provisional one, not another customer's, not the order line that was never invoiced.
  EXPECT_EQ(column_of(s, 9), (Texts{"502", "501"}));
  // The quantities of 502 and 501 in the same order as the numbers, which shows that the right
  // lines were joined to the invoices.
  EXPECT_EQ(column_of(s, 2), (Texts{"4", "10"}));
  EXPECT_EQ(s.value("?LOC:ToonAlles"), "0");
  EXPECT_TRUE(s.enabled("?LOC:Artikel"));
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_verkoophistorie_artikel.png"));
  // Another article typed: its lines.
  s.type("?LOC:Artikel", "MEST");
  // The screen is fetched again after input that changes the window, so that the checks see the
  // state after the program has handled it.
  s = run.screen();
  // Without a year filter last year's 480 is included, so the two MEST lines carry different
  // currencies.
  EXPECT_EQ(column_of(s, 9), (Texts{"501", "480"}));
  // A discount of 0 is shown as an empty cell, not as "0%".
  EXPECT_EQ(column_of(s, 5), (Texts{"12,5%", ""}));
  EXPECT_EQ(column_of(s, 7), (Texts{"E", "$"}));

  // All lines, then each filter of the tab on its own.
  s.check("?LOC:ToonAlles", true);
  s = run.screen();
  // All-lines mode both locks and empties the article field, so no hidden article can go on
  // narrowing the list.
  EXPECT_FALSE(s.enabled("?LOC:Artikel"));
  EXPECT_EQ(s.value("?LOC:Artikel"), "");
  // Five of the eight stored lines: the provisional one, the one of customer 200 and the one
  // without an invoice drop out. WEG is there in spite of its missing article record.
  EXPECT_EQ(column_of(s, 9), (Texts{"502", "502", "501", "501", "480"}));
  EXPECT_FALSE(s.enabled("?LOC:Jaar"));
  const rt::ui::Control year = s.control("?LOC:Jaar");
  // The limits come with the control even while it is disabled, so they can be checked before the
  // filter is switched on.
  EXPECT_EQ(year.low, 2024);
  EXPECT_EQ(year.high, 2026);
  // The year filter takes the provisional invoice in by its date, and last year's out.
  s.check("?LOC:FILTERJAAR", true);
  s = run.screen();
  EXPECT_TRUE(s.enabled("?LOC:Jaar"));
  // The line without a number stands last although 8 March is the latest date of the five: its
  // number 0 sorts below 501.
  EXPECT_EQ(column_of(s, 9), (Texts{"502", "502", "501", "501", ""}));
  s.type("?LOC:Jaar", "2025");
  s = run.screen();
  EXPECT_EQ(column_of(s, 9), (Texts{"480"}));
  // The year filter goes off before the groups are tried; otherwise 480 or the lines of 2026 would
  // be missing from them.
  s.check("?LOC:FILTERJAAR", false);
  s = run.screen();
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_verkoophistorie_alles.png"));
  // A group: its articles' lines; a line whose article is gone has no group.
  s.choose("?LOC:Groep", "Zaden");
  s = run.screen();
  // The lines of 502 and 501. The second line of 502 is the WEG line, which no group can claim.
  EXPECT_EQ(column_of(s, 0), (Texts{"ZAAD", "ZAAD"}));
  s.choose("?LOC:Groep", "Meststoffen");
  s = run.screen();
  EXPECT_EQ(column_of(s, 0), (Texts{"MEST", "MEST"}));
  s.close();
  run.result();

  // The search: the text anywhere in the description, without regard to case.
  run = driver_->start("BrowseArtikelVerkopen", [] {
    // An empty article opens the window in all-lines mode straight away.
    BrowseArtikelVerkopen("100", "");
    return 0;
  });
  s = run.screen();
  EXPECT_EQ(s.value("?LOC:ToonAlles"), "1");
  // With no search active there is nothing to clear.
  EXPECT_FALSE(s.enabled("?Wis"));
  const struct {
    const char* search;
    // "MEST k" runs across the space in "Kunstmest KAS", so a search by whole words or from the
    // start would fail. "vervallen" finds a line without an article record. "xyz" has to stay
    // last: the checks after the loop need an empty list.
    Texts numbers;
  } searches[] = {{"ronaldinio", {"502", "501"}}, {"MEST k", {"501", "480"}}, {"vervallen", {"502"}}, {"xyz", {}}};
  for (const auto& c : searches) {
    SCOPED_TRACE(c.search);
    s.type("?LOC:Zoekstring", c.search);
    s.press("?Zoeken");
    s = run.screen();
    EXPECT_EQ(column_of(s, 9), c.numbers);
  }
  // Still on the search for "xyz": with no rows there is nothing to print or to look into.
  EXPECT_FALSE(s.enabled("?Button:Afdrukken"));
  EXPECT_FALSE(s.enabled("?Raadplegen"));
  s.press("?Wis");
  s = run.screen();
  // Clearing the search brings all five lines back and disables its own button again.
  EXPECT_EQ(column_of(s, 9).size(), 5u);
  EXPECT_FALSE(s.enabled("?Wis"));
  // Article mode from here: no article was given, so none.
  s.check("?LOC:ToonAlles", false);
  s = run.screen();
  EXPECT_TRUE(s.rows("?Browse").empty());
  EXPECT_TRUE(s.enabled("?LOC:Artikel"));
  s.close();
  run.result();
}

TEST_F(SalesHistory, TheHistoryShowsAnArticlesLinesOrEveryLineWithItsFilters) { both_modes(); }

TEST_F(SalesHistory, TheHistoryReadsTheSameOnTheDataServer) {
  // The move has to come before both_modes(), which writes its records to whichever store is
  // current. If the move is not made, the test ends here without checks.
  if (!use_data_server()) return;
  both_modes();
}

TEST_F(SalesHistory, AnUnknownCustomerShowsNothing) {
  world();
  // A number that no customer has and a text that is no number must behave alike: no name in the
  // caption and no rows.
  for (const char* relation : {"999", "geen nummer"}) {
    SCOPED_TRACE(relation);
    auto run = driver_->start("BrowseArtikelVerkopen", [relation] {
      BrowseArtikelVerkopen(relation, "ZAAD");
      return 0;
    });
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Verkoophistorie | ");
    EXPECT_TRUE(s.rows("?Browse").empty());
    // All-lines mode is tried as well, since without a customer it must not turn into the lines of
    // everybody.
    s.check("?LOC:ToonAlles", true);
    s = run.screen();
    EXPECT_TRUE(s.rows("?Browse").empty());
    s.close();
    run.result();
  }
}

// The print window is called with the article of the window; after it, leaving all-lines mode
// and coming back leaves the article empty, as the remembered article is what printed.
TEST_F(SalesHistory, PrintingForgetsTheRememberedArticle) {
  world();
  auto run = driver_->start("BrowseArtikelVerkopen", [] {
    BrowseArtikelVerkopen("100", "ZAAD");
    return 0;
  });
  Screen s = run.screen();
  s.press("?Button:Afdrukken");
  // The options window has the same caption as the history itself, so the procedure name is
  // checked next to tell the two apart.
  Screen options = driver_->wait_for("Verkoophistorie | Boer Jansen");
  EXPECT_EQ(options.procedure(), "PresetArtikelVerkopen");
  EXPECT_EQ(options.value("?LOC:Van"), " 1-01-2026");
  EXPECT_EQ(options.value("?LOC:Tot"), "12-03-2026");
  // The sheet takes no extended descriptions.
  options.check("?LOC:Uitgebreid", true);
  // The tick was set while the output still allowed it; choosing Excel must both remove it and
  // lock the field.
  options.choose("?Uitvoer", "Excel");
  options = run.screen();
  EXPECT_EQ(options.value("?LOC:Uitgebreid"), "0");
  EXPECT_FALSE(options.enabled("?LOC:Uitgebreid"));
  settle();
  EXPECT_TRUE(app_->save_screenshot(options.ref().id(), "ovtrade_verkoophistorie_afdrukken.png"));
  // Even a cancelled print counts: the field still shows ZAAD, but the remembered article has been
  // replaced.
  options.press("?Annuleren");
  s = run.screen();
  EXPECT_EQ(s.value("?LOC:Artikel"), "ZAAD");
  // Going to all lines and back makes the window fill the field from the remembered article, which
  // is the only way to see that it is empty now.
  s.check("?LOC:ToonAlles", true);
  s = run.screen();
  s.check("?LOC:ToonAlles", false);
  s = run.screen();
  EXPECT_EQ(s.value("?LOC:Artikel"), "");
  s.close();
  run.result();
}

TEST_F(SalesHistory, InfoShowsTheLinesOrderSlipAndInvoice) {
  world();
  auto run = driver_->start("BrowseArtikelVerkopen", [] {
    BrowseArtikelVerkopen("100", "ZAAD");
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.text("?Raadplegen"), "Info");
  // Rows count from 0 with the newest first, so row 1 is the ZAAD line of 501, the one with order
  // 77 and slip 66.
  s.select_row("?Browse", 1);
  s.press("?Raadplegen");
  Screen info = driver_->wait_for("Informatie verkoophistorie");
  EXPECT_EQ(strip(info.text("?VKO:Nummer")), "77");
  EXPECT_EQ(info.text("?VKO:Referentie"), "Telefoon");
  EXPECT_EQ(strip(info.text("?VKP:Nummer")), "66");
  EXPECT_EQ(strip(info.text("?VKF:Nummer")), "501");
  // Quantity and unit are joined into one text.
  EXPECT_EQ(info.text("?REG:Geleverd"), "10 kg");
  settle();
  EXPECT_TRUE(app_->save_screenshot(info.ref().id(), "ovtrade_verkoophistorie_info.png"));
  info.press("?Sluiten");
  // A line of no order and no slip: those fields empty.
  s = run.screen();
  // The ZAAD line of 502 has an invoice only. Opened after the line of 501, it also shows that 77
  // and 66 do not linger from the previous details.
  s.select_row("?Browse", 0);
  s.press("?Raadplegen");
  info = driver_->wait_for("Informatie verkoophistorie");
  EXPECT_EQ(strip(info.text("?VKO:Nummer")), "");
  EXPECT_EQ(strip(info.text("?VKP:Nummer")), "");
  EXPECT_EQ(strip(info.text("?VKF:Nummer")), "502");
  info.press("?Sluiten");
  s = run.screen();
  s.close();
  run.result();
}

// A lookup: no details, and the chosen line is in the caller's REGEL buffer.
TEST_F(SalesHistory, TheLookupLeavesTheChosenLineInTheCallersBuffer) {
  world();
  auto run = driver_->start("UpdateVerkoopOrderRegel", [] {
    // The Select request turns the window into a lookup. It is set inside the procedure, right
    // before the call, as is the reading of the response after it.
    ovlogic::set_request(rt::ui::Request::Select);
    BrowseArtikelVerkopen("100", "");
    // The buffer is read in the procedure that called the lookup. A response other than Completed
    // gives "-", so a wrong ending cannot pass for an article.
    return ovlogic::last_response() == rt::ui::Response::Completed ? rt::rtrimmed(REG.ARTIKEL.str()) : std::string("-");
  });
  Screen s = run.screen();
  EXPECT_TRUE(s.hidden("?Raadplegen"));
  EXPECT_EQ(s.tooltip("?Selecteren"), "Kies het geselecteerde artikel");
  // The order is 502, 502, 501, 501, 480, which puts the second line of 501 at index 3.
  s.select_row("?Browse", 3);  // 501's MEST
  s.press("?Selecteren");
  EXPECT_EQ(run.result(), "MEST");
  run = driver_->start("UpdateVerkoopOrderRegel", [] {
    // A marker that no stored line contains: browsing loads other records, yet after a cancel the
    // caller must find its own value again.
    REG.ARTIKEL = "ONVERANDERD";
    ovlogic::set_request(rt::ui::Request::Select);
    BrowseArtikelVerkopen("100", "");
    return ovlogic::last_response() == rt::ui::Response::Cancelled ? rt::rtrimmed(REG.ARTIKEL.str()) : std::string("-");
  });
  s = run.screen();
  s.close();
  EXPECT_EQ(run.result(), "ONVERANDERD");
}

TEST_F(SalesHistory, TheReportFiltersByArticleBeforeGroupAndTotalsOneCurrency) {
  world();
  const rt::DateNum jan1 = rt::make_date(2025, 1, 1);
  // Each case gives the start of the period, the filters and the expected rows; "-" stands for an
  // empty cell. All cases end on march12.
  const struct {
    const char* what;
    rt::DateNum from;
    const char* article;
    std::int16_t group;
    std::vector<Texts> rows;  // invoice, article, "%", amount
    Texts total;              // the totals row's F, G and H
  } cases[] = {
      // The article wins over the group; the provisional invoice counts by its date.
      {"article and group", jan1, "ZAAD", 2,
       {{"502", "ZAAD", "-", "10"}, {"501", "ZAAD", "-", "25"}, {"0", "ZAAD", "-", "17.5"}},
       {"Totaal", "E", "SUM(H2:H4)"}},
      {"group", jan1, "", 2, {{"501", "MEST", "13", "17.5"}, {"480", "MEST", "-", "-4"}}, {"-", "-", "-"}},
      {"this year", feb10, "", 0,
       {{"502", "ZAAD", "-", "10"}, {"502", "WEG", "-", "1"}, {"501", "ZAAD", "-", "25"}, {"501", "MEST", "13", "17.5"},
        {"0", "ZAAD", "-", "17.5"}},
       {"Totaal", "E", "SUM(H2:H6)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = sheet("ReportArtikelVerkopen",
                   [&c] { ReportArtikelVerkopen(c.from, march12, klant, c.article, c.group, 0, "E"); });
    ASSERT_TRUE(s.has_value());
    // Two rows more than expected data, for the header and the totals, and a ninth column that
    // must be empty to prove that the sheet stops at eight.
    const auto cells = ovcodes::testing::sheet_cells(*s, static_cast<int>(c.rows.size()) + 2, 9);
    EXPECT_EQ(cells[0], (Texts{"Factuur", "Datum", "Artikel", "Omschrijving", "Aantal", "Prijs", "%", "Bedrag", "-"}));
    std::vector<Texts> rows;
    // Picks invoice, article, discount and amount out of the nine columns. The discount of 12.5
    // appears as 13.
    for (std::size_t i = 1; i <= c.rows.size(); ++i) rows.push_back({cells[i][0], cells[i][2], cells[i][6], cells[i][7]});
    EXPECT_EQ(rows, c.rows);
    // The header is row 1, so three lines fill rows 2 to 4 and the total stands in row 5, with the
    // formula SUM(H2:H4).
    const std::string last = std::to_string(c.rows.size() + 2);
    const auto text = [&](const char* column) {
      const auto* cell = s->cell(column + last);
      if (!cell) return std::string("-");
      // A formula goes before a value, so the total is checked by the range it adds up and not by
      // a stored result.
      return cell->formula.empty() ? (cell->value.empty() ? std::string("-") : cell->value) : cell->formula;
    };
    // In the group case 501 is in euros and 480 in dollars, so the label, the sign and the sum are
    // all left out.
    EXPECT_EQ((Texts{text("F"), text("G"), text("H")}), c.total);
    // Quantities must be real numbers for a sum to work, while the article code stays text.
    EXPECT_EQ(s->cell("E2")->type, "n");
    EXPECT_EQ(s->cell("C2")->type, "s");
  }
  // Printed: the header names the customer and the group; a discount as a whole number; the
  // total of one currency.
  const Texts page = printed([] { ReportArtikelVerkopen(feb10, march12, klant, "", 2, 1, "P"); });
  // Starting on feb10 leaves only the MEST line of 501 in group 2, hence one currency and a total
  // of 17,50.
  for (const char* text : {"Verkoophistorie", "Tijdvak: 10-02-2026 t/m 12-03-2026", "Klant: 100  Boer Jansen",
                           "Groep: 2  Meststoffen", "13", "Totaal:", "17,50"})
    EXPECT_NE(std::find(page.begin(), page.end(), text), page.end()) << text;
  EXPECT_EQ(std::find(page.begin(), page.end(), "12,5"), page.end());
  // Nothing in the period: told so, and no sheet is started.
  for (const char* output : {"E", "P"}) {
    SCOPED_TRACE(output);
    auto run = driver_->start("ReportArtikelVerkopen", [output] {
      // The period starts the day after the booking date, later than all stored invoices.
      ReportArtikelVerkopen(march12 + 1, march12 + 9, klant, "", 0, 0, output);
      return 0;
    });
    Screen box = run.screen();
    EXPECT_EQ(box.message().text, "Er zijn geen gegevens gevonden voor verwerking.");
    box.answer(rt::MessageAnswer::Ok);
    run.result();
    EXPECT_TRUE(documents_->opened().empty());
  }
  // Starting from date 0 takes in both MEST lines, 501 in euros and 480 in dollars. The dollar
  // sign must be printed and the total must be missing.
  const Texts mixed = printed([] { ReportArtikelVerkopen(0, march12, klant, "MEST", 0, 0, "P"); });
  EXPECT_NE(std::find(mixed.begin(), mixed.end(), "$"), mixed.end());
  EXPECT_EQ(std::find(mixed.begin(), mixed.end(), "Totaal:"), mixed.end());
}

}  // namespace
}  // namespace ovtrade::testing
