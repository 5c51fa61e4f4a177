// The turnover graph on a small administration, on both stores: its series, colours, clusters
// and values read from the chart's model for each kind and period length, with the previous
// year and running balances; a closing period's lines under an entry of their own in either
// year; the mode its caller's arguments set; a relation that is no customer; building only on
// request; and the user's choices kept in appset.ini, untouched by a graph opened from a ledger
// card. (The amounts and periods themselves are the trade figures' rules, tested there.)
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovlogic/app_settings.h"
#include "ovtrade/analysis/turnover_graph.h"
#include "ovtrade/analysis/turnover_graph_figures.h"
#include "ovtrade/analysis/tests/graph_world.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/core/ini.h"
#include "runtime/ui/driver.h"

namespace ovtrade::analysis::testing {
namespace graph_tests {

using ovtrade::testing::dec;
using ovtrade::testing::strip;
using rt::MessageAnswer;
using rt::ui::testing::Screen;

// Drives the graph window through its test screen and checks the chart's model rather than its
// picture. After a plain check of stored period codes, the tests open the window with a caller's
// relation, account and year, work its controls and read the chart of ?Grafiek, often flattened by
// seen() into values that compare. A message box or pick list that comes up is taken from the
// run's screen() and dealt with before the window is used again. Each window is closed before
// run.result() is called, and the fixture's tests run once per store.
TEST(TurnoverGraphRules, AStoredPeriodLengthOfAnOlderReleaseOrOfNoneIsMonths) {
  // "M", the empty text and the unknown "x" all come out as 'V', while "K" and "J" keep their own
  // letter, so an unknown stored value still yields a usable length.
  for (const auto& [stored, length] : {std::pair{"M", 'V'}, std::pair{"V", 'V'}, std::pair{"K", 'K'}, std::pair{"J", 'J'},
                                       std::pair{"", 'V'}, std::pair{"x", 'V'}})
    EXPECT_EQ(period_length(stored), length) << stored;
}

// A chart as the tests compare it: each series with its colour and its non-zero values by
// cluster label, and the clusters' labels in order.
struct Seen {
  std::string title;
  std::vector<std::string> clusters;
  struct Series {
    std::string name;
    std::int32_t colour = 0;
    std::vector<std::pair<std::string, double>> values;
    // Needed for EXPECT_EQ on whole vectors of series. The doubles compare exactly, without a
    // tolerance, so an expected 165.01 must be the very value the chart holds.
    friend bool operator==(const Series&, const Series&) = default;
  };
  std::vector<Series> series;
};

// Labels come from shown(), the values from chart.value(series, cluster). Clusters are listed even
// when nothing falls in them, but a zero value is dropped from its series, so an expected list
// names just the clusters with an amount.
Seen seen(const rt::ui::Chart& chart) {
  Seen s{.title = chart.title, .clusters = {}, .series = {}};
  for (const rt::ui::ChartCluster& c : chart.clusters) s.clusters.push_back(c.shown());
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    Seen::Series out{.name = chart.series[i].name, .colour = chart.series[i].colour, .values = {}};
    for (std::size_t c = 0; c < chart.clusters.size(); ++c)
      if (chart.value(i, c) != 0) out.values.emplace_back(chart.clusters[c].shown(), chart.value(i, c));
    s.series.push_back(std::move(out));
  }
  return s;
}

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Seen.
// Colours print in hexadecimal, and std::dec then resets the stream, because the setting would
// otherwise stick.
void PrintTo(const Seen::Series& s, std::ostream* os) {
  *os << s.name << " " << std::hex << s.colour << std::dec << ":";
  for (const auto& [c, v] : s.values) *os << " " << c << "=" << v;
}

const std::vector<std::string> months = {"jan", "feb", "maa", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"};
// Takes the first list by value, so the shared months stay as they are: months followed by closing
// years, or "Beginbalans" followed by months.
std::vector<std::string> with(std::vector<std::string> first, const std::vector<std::string>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

class TurnoverGraph : public GraphWorld<ovtrade::testing::OnEitherStore> {
protected:
  void kinds_and_periods();
};

// Taken from the production constants, so the cases check which series gets which colour and not
// the colour numbers themselves.
constexpr std::int32_t prev = previous_colour, cur = current_colour;

// Each case opens a window of its own, so no choice carries over from the case before. The kind is
// chosen before the country is typed, and the period before the two check boxes, because the
// period decides whether the previous year can be ticked at all.
void TurnoverGraph::kinds_and_periods() {
  const struct {
    const char* what;
    const char* relation;  // the caller's arguments
    const char* account;
    // Left empty in the cases that pass a relation or an account, since those arguments already
    // fix the mode and the list is then disabled or hidden.
    const char* kind;  // chosen in the window ("" leaves it)
    const char* country;
    const char* periods;
    // A wish, not a certainty: the loop ticks the box only while it is visible. The yearly cases
    // set it and still expect a single series.
    bool previous;
    bool cumulative;
    std::string title;
    std::vector<std::string> clusters;
    // In the chart's order, with the previous year ahead of the current one; tests that read
    // series.back() rely on this to get the current year.
    std::vector<Seen::Series> series;
  } cases[] = {
      {"all invoices by quarter", "", "", "Totale omzet", "", "Kwartaal", false, false, "Netto omzet in €",
       {"1e kwartaal", "2e kwartaal", "3e kwartaal", "4e kwartaal"},
       {{"2024", cur, {{"1e kwartaal", 90}, {"2e kwartaal", 165.01}}}}},
      {"all invoices by month with the previous year", "", "", "Totale omzet", "", "Maand", true, false, "Netto omzet in €", months,
       {{"2023", prev, {{"apr", 300}, {"dec", 80}}}, {"2024", cur, {{"maa", 90}, {"apr", 165.01}}}}},
      {"all invoices by year", "", "", "Totale omzet", "", "Jaar", true, false, "Netto omzet in €", {"2022", "2023", "2024"},
       {{"Netto omzet in €", cur, {{"2022", 1000}, {"2023", 380}, {"2024", 255.01}}}}},
      {"one customer", "1001", "", "", "", "Maand", true, false, "Netto omzet in €", months,
       {{"2023", prev, {{"dec", 80}}}, {"2024", cur, {{"maa", 90}, {"apr", 200}}}}},
      {"one country with the previous year", "", "", "Omzet per land", "BE", "Maand", true, false, "Netto omzet België in €", months,
       {{"2023", prev, {{"apr", 300}}}, {"2024", cur, {{"apr", -34.99}}}}},
      {"a revenue account with its closing periods", "", "8000", "", "", "Maand", true, false, "Omzet (saldo in €)",
       with(months, {"2023", "2024"}),
       {{"2023", prev, {{"maa", 100}, {"2023", 10}}}, {"2024", cur, {{"maa", 500}, {"2024", 20}}}}},
      {"a revenue account's running balance", "", "8000", "", "", "Maand", true, true, "Omzet (saldo in €)",
       with(months, {"2023", "2024"}),
       {{"2023", prev, {{"maa", 100}, {"apr", 100}, {"mei", 100}, {"jun", 100}, {"jul", 100}, {"aug", 100}, {"sep", 100},
                        {"okt", 100}, {"nov", 100}, {"dec", 100}, {"2023", 110}}},
        {"2024", cur, {{"maa", 500}, {"apr", 500}, {"mei", 500}, {"jun", 500}, {"jul", 500}, {"aug", 500}, {"sep", 500},
                       {"okt", 500}, {"nov", 500}, {"dec", 500}, {"2024", 520}}}}},
      {"a revenue account by quarter", "", "8000", "", "", "Kwartaal", false, false, "Omzet (saldo in €)",
       {"1e kwartaal", "2e kwartaal", "3e kwartaal", "4e kwartaal", "2024"},
       {{"2024", cur, {{"1e kwartaal", 500}, {"2024", 20}}}}},
      {"a revenue account by year", "", "8000", "", "", "Jaar", true, true, "Omzet (saldo in €)", {"2023", "2024"},
       {{"Netto omzet in €", cur, {{"2023", 110}, {"2024", 520}}}}},
      {"a balance-sheet account with its opening balance", "", "1100", "", "", "Maand", false, false, "Bank (saldo in €)",
       with({"Beginbalans"}, months), {{"2024", cur, {{"Beginbalans", 1000}, {"feb", 250}}}}},
  };
  // The amounts hang together across the cases: April 2024 is 200 for customer 1001 less 34.99 for
  // BE, so 165.01; with March's 90 the year makes 255.01. For account 8000 the running balance of
  // 2023 stays at 100 from March to December and the closing entry's 10 brings it to 110. January
  // and February are still zero and so are missing from the list.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Open o = open(c.relation, c.account, "2024");
    Screen& w = o.w;
    if (*c.kind) w.choose("?LOC:Soort", c.kind);
    if (*c.country) w.type("?LOC:Land", c.country);
    w.choose("?LOC:Periodiek", c.periods);
    // A hidden check box is passed over here and on the next line, so one table can serve modes
    // that lack the option.
    if (c.previous && !w.hidden("?LOC:VorigJaar")) w.check("?LOC:VorigJaar", true);
    if (c.cumulative && !w.hidden("?LOC:Cumulatief")) w.check("?LOC:Cumulatief", true);
    const Seen s = seen(w.control("?Grafiek").chart);
    EXPECT_EQ(s.title, c.title);
    EXPECT_EQ(s.clusters, c.clusters);
    EXPECT_EQ(s.series, c.series);
    w.close();
    o.run.result();
  }
}

TEST_P(TurnoverGraph, SeriesColoursAndValuesForEachKindAndPeriod) { kinds_and_periods(); }

TEST_P(TurnoverGraph, TheCallersArgumentsSetTheMode) {
  // Three ways in: no arguments leave the kind free, a relation shows the kind and the customer
  // but locks both, and an account hides both and shows the account fields instead.
  const struct {
    const char* relation;
    const char* account;
    bool kind_list_shown, kind_list_enabled, customer_shown, customer_enabled, account_shown;
  } cases[] = {
      {"", "", true, true, false, false, false},
      {"1001", "", true, false, true, false, false},
      {"", "8000", false, false, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.relation) + "/" + c.account);
    // The year is left empty on purpose, so that the window has to take the session's own, checked
    // below.
    Open o = open(c.relation, c.account, "");
    Screen& w = o.w;
    EXPECT_EQ(w.caption(), "Grafiek");
    EXPECT_EQ(!w.hidden("?LOC:Soort"), c.kind_list_shown);
    EXPECT_EQ(w.enabled("?LOC:Soort"), c.kind_list_enabled);
    EXPECT_EQ(!w.hidden("?LOC:Relatie"), c.customer_shown);
    EXPECT_EQ(w.enabled("?LOC:Relatie"), c.customer_enabled);
    EXPECT_EQ(w.enabled("?LookupKlant"), c.customer_enabled);
    for (const char* name : {"?LOC:Rekening", "?LookupRekening", "?LOC:Cumulatief"}) EXPECT_EQ(!w.hidden(name), c.account_shown) << name;
    EXPECT_TRUE(w.hidden("?LOC:Land"));
    EXPECT_EQ(w.value("?LOC:Jaar"), "2024");  // the session's fiscal year where none is passed
    // Year mode hides the year and the previous year, and leaves the previous year off.
    w.choose("?LOC:Periodiek", "Jaar");
    EXPECT_TRUE(w.hidden("?LOC:Jaar"));
    EXPECT_TRUE(w.hidden("?LOC:VorigJaar"));
    // Going back to months must bring the year field back; hiding it is not a one-way step.
    w.choose("?LOC:Periodiek", "Maand");
    EXPECT_FALSE(w.hidden("?LOC:Jaar"));
    w.close();
    o.run.result();
  }
}

TEST_P(TurnoverGraph, ARelationThatIsNoCustomerIsRefusedAndCountsNothing) {
  Open o = open("", "", "2024");
  Screen& w = o.w;
  w.choose("?LOC:Soort", "Omzet per klant");
  EXPECT_TRUE(w.control("?Grafiek").chart.empty());  // no customer yet: an empty graph, not a total
  EXPECT_EQ(w.focus(), "?LOC:Relatie");
  // 2001 exists for this test as a relation that is not accepted as a customer. The message box it
  // raises is a screen of its own and must be answered before the window can go on.
  w.type("?LOC:Relatie", "2001");
  Screen box = o.run.screen();
  EXPECT_EQ(box.message().text, "U heeft een ongeldig klantnummer opgegeven.");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(strip(w.value("?LOC:Relatie")), "");
  // Weaker than the check for an empty chart above: series may be present after the refusal, but
  // none may carry an amount.
  for (const rt::ui::ChartSeries& s : w.control("?Grafiek").chart.series)
    for (double v : s.values) EXPECT_EQ(v, 0);
  w.type("?LOC:Relatie", "1001");
  EXPECT_NE(w.text("?LOC:Adres").find("Relatie 1001"), std::string::npos) << w.text("?LOC:Adres");
  // The same figures as the customer case of the table, reached here by typing the number instead
  // of passing it, which shows that the refusal left the window usable.
  EXPECT_EQ(seen(w.control("?Grafiek").chart).series.back().values,
            (std::vector<std::pair<std::string, double>>{{"maa", 90}, {"apr", 200}}));
  w.close();
  o.run.result();
}

TEST_P(TurnoverGraph, ACountryOfNoRowOpensTheCountriesAndOneChosenThereIsTheGraphs) {
  Open o = open("", "", "2024");
  Screen& w = o.w;
  w.choose("?LOC:Soort", "Omzet per land");
  EXPECT_EQ(w.control("?Grafiek").chart.title, "Netto omzet Nederland in €");  // the workstation's own country
  // An unknown code brings up the country list. Closing that list without a choice must put the
  // focus back on the field and leave the chart on the Netherlands.
  w.type("?LOC:Land", "XX");
  Screen list = o.run.screen();
  EXPECT_EQ(list.caption(), "Selecteer een land");
  list.close();
  EXPECT_EQ(w.focus(), "?LOC:Land");
  EXPECT_EQ(w.control("?Grafiek").chart.title, "Netto omzet Nederland in €");  // nothing followed
  w.press("?LookupLand");
  Screen chosen = o.run.screen();
  const auto rows = chosen.rows("?Browse");
  // The row is looked up by its code in the first column, so the test does not depend on the
  // list's order. It stays -1 when BE is absent, and the assertion below then stops the test
  // before a row is selected.
  int belgium = -1;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].empty() && strip(rows[i][0]) == "BE") belgium = static_cast<int>(i);
  ASSERT_GE(belgium, 0);
  chosen.select_row("?Browse", belgium);
  chosen.press("?Selecteren");
  EXPECT_EQ(strip(w.value("?LOC:Land")), "BE");
  const Seen s = seen(w.control("?Grafiek").chart);
  EXPECT_EQ(s.title, "Netto omzet België in €");
  EXPECT_EQ(s.series.back().values, (std::vector<std::pair<std::string, double>>{{"apr", -34.99}}));
  w.close();
  o.run.result();
}

TEST_P(TurnoverGraph, WithoutRebuildingAtOnceTheButtonBuilds) {
  Open o = open("", "", "2024");
  Screen& w = o.w;
  EXPECT_TRUE(w.hidden("?Toon"));
  // The button appears as soon as rebuilding at once is switched off. The year and period changed
  // next must leave the chart at 2024 with its twelve months until the button is pressed.
  w.check("?LOC:AutoRefresh", false);
  EXPECT_FALSE(w.hidden("?Toon"));
  w.type("?LOC:Jaar", "2023");
  w.choose("?LOC:Periodiek", "Kwartaal");
  EXPECT_EQ(w.control("?Grafiek").chart.series.back().name, "2024");
  EXPECT_EQ(w.control("?Grafiek").chart.clusters.size(), 12U);
  w.press("?Toon");
  const Seen s = seen(w.control("?Grafiek").chart);
  // Asserted, not merely expected, because the next lines index the first series. April's 300 and
  // December's 80 of 2023 land in the second and fourth quarter.
  ASSERT_EQ(s.series.size(), 1U);
  EXPECT_EQ(s.series[0].name, "2023");
  EXPECT_EQ(s.series[0].values, (std::vector<std::pair<std::string, double>>{{"2e kwartaal", 300}, {"4e kwartaal", 80}}));
  w.close();
  o.run.result();
}

TEST_P(TurnoverGraph, TheUsersChoicesAreKeptAndALedgerCardStartsInMonthsWithoutThePreviousYear) {
  const std::string section = ovlogic::user_section(GLO::USER.get());
  {
    // Written before the window opens, which has to start from them. The period and previous-year
    // values differ from a ledger card's starting state, so that either source can be told apart
    // below.
    rt::IniFile ini(CON::VOORKEUREN.get());
    ini.put(section, "GrafiekPeriodiek", "K");
    ini.put(section, "GrafiekVorigBoekjaar", "1");
    ini.put(section, "GrafiekAutoRefresh", "0");
  }
  // Opens the file anew at each call, so it sees what the window has stored since. "?" stands for
  // a key that is not there and equals none of the values expected.
  auto kept = [&](const char* key) { return rt::IniFile(CON::VOORKEUREN.get()).get(section, key, "?"); };
  {
    Open o = open("", "", "2024");
    EXPECT_EQ(o.w.value("?LOC:Periodiek"), "K");
    EXPECT_EQ(o.w.value("?LOC:VorigJaar"), "1");
    EXPECT_FALSE(o.w.hidden("?Toon"));  // no rebuild at once: the button builds
    EXPECT_TRUE(o.w.control("?Grafiek").chart.empty());
    o.w.press("?Toon");
    // Two series, because the stored "1" has the previous year ticked from the start.
    EXPECT_EQ(o.w.control("?Grafiek").chart.series.size(), 2U);
    o.w.close();
    o.run.result();
  }
  EXPECT_EQ(kept("GrafiekPeriodiek"), "K");
  EXPECT_EQ(kept("GrafiekVorigBoekjaar"), "1");
  EXPECT_EQ(kept("GrafiekAutoRefresh"), "0");
  {
    // Opened with an account, the window ignores the stored "K" and "1" and starts at "V" and "0".
    Open o = open("", "8000", "2024");
    EXPECT_EQ(o.w.value("?LOC:Periodiek"), "V");
    EXPECT_EQ(o.w.value("?LOC:VorigJaar"), "0");
    o.w.check("?LOC:AutoRefresh", true);
    o.w.close();
    o.run.result();
  }
  // Closing this window stores its own state over the earlier choices: the period goes from "K" to
  // "V", the previous year from "1" to "0", and the refresh ticked above from "0" to "1".
  EXPECT_EQ(kept("GrafiekPeriodiek"), "V");
  EXPECT_EQ(kept("GrafiekVorigBoekjaar"), "0");
  EXPECT_EQ(kept("GrafiekAutoRefresh"), "1");
}

// The parameter picks the store, false for SQLite and true for Postgres, and the lambda turns it
// into the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, TurnoverGraph, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace graph_tests
}  // namespace ovtrade::analysis::testing
