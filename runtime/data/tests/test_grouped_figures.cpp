// Grouped figures of a view over invoice lines joined to their invoices and those to their
// customers: grouped by fields of any of the three and by parts of a date, counted, summed, as
// differences and at rates rounded per row, each under its own conditions. The store's one
// question and the walk of the rows give what the rows counted one by one here give, on both
// drivers.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/data/grouped_figures.h"
#include "runtime/data/tests/fixture_tables.h"

namespace rt::fixture {
namespace {

using data::Condition;
using data::FigureGroup;
using data::GroupBy;
using data::Status;
using data::SumFigure;
using Op = Condition::Op;
using Part = GroupBy::Part;

struct GFKLANT : Table<GFKLANT> {
  static TableInfo info() { return table_info("GFKLANT", "GFK", "Klant", "GFKLANT"); }
  Long NUMMER{this, "NUMMER"};
  Long GROEP{this, "GROEP"};
  Dec<9, 6> KOERS{this, "KOERS"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY};
};

struct GFFACTUUR : Table<GFFACTUUR> {
  static TableInfo info() { return table_info("GFFACTUUR", "GFF", "Factuur", "GFFACTUUR"); }
  Long ID{this, "ID"};
  Long KLANT{this, "KLANT"};
  rt::Date DATUM{this, "DATUM"};
  Str<3> VALUTA{this, "VALUTA"};
  Dec<9, 6> KOERS{this, "KOERS"};
  Dec<11, 2> TOTAAL{this, "TOTAAL"};
  Key IdKey{this, "IdKey", {ID}, key::PRIMARY};
};

struct GFREGEL : Table<GFREGEL> {
  static TableInfo info() { return table_info("GFREGEL", "GFR", "Regel", "GFREGEL"); }
  Long FACTUUR{this, "FACTUUR"};
  Long VOLGNR{this, "VOLGNR"};
  Short AANTAL{this, "AANTAL"};
  Dec<9, 2> BEDRAG{this, "BEDRAG"};
  Dec<9, 2> KOST{this, "KOST"};
  Key FactuurKey{this, "FactuurKey", {FACTUUR, VOLGNR}, key::PRIMARY};
};

void register_grouped_tables() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TableDef* d : {&GFKLANT::definition(), &GFFACTUUR::definition(), &GFREGEL::definition()})
      Dictionary::instance().add(*d);
  });
}

// The rows as the test knows them, to count one by one.
struct Invoice {
  std::int64_t id, customer;
  DateNum date;
  std::string currency;
  std::int64_t rate, total;  // rate at 6 places, total in cents
};
struct Line {
  std::int64_t invoice, quantity, amount, cost;
};
struct Customer {
  std::int64_t number, group, rate;
};

struct World {
  std::vector<Customer> customers;
  std::vector<Invoice> invoices;
  std::vector<Line> lines;
};

// A seeded world: customers 1 to 5 in groups 10 and 20 (customer 6 is named by invoices but does
// not exist), invoices over three years with dates on year and quarter ends, a leap day and no
// date, in euros at rate 1 and in dollars at foreign rates or 0 (the customer's rate then),
// lines of either sign.
World seeded_world(std::uint32_t seed) {
  std::printf("grouped figures world, seed %u\n", seed);
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  World w;
  for (std::int64_t c = 1; c <= 5; ++c) w.customers.push_back({c, c % 2 ? 10 : 20, 900000 + 37123 * c});
  const DateNum dates[] = {make_date(2023, 1, 1),   make_date(2023, 3, 31), make_date(2023, 4, 1),
                           make_date(2023, 12, 31), make_date(2024, 1, 1),  make_date(2024, 2, 29),
                           make_date(2024, 6, 30),  make_date(2024, 7, 1),  make_date(2024, 9, 30),
                           make_date(2025, 10, 1),  make_date(2025, 12, 31), 0};
  for (std::int64_t id = 1; id <= 60; ++id) {
    // A euro invoice without its rate (0) counts at the customer's rate, or at 1 where the
    // figure takes euros at 1.
    Invoice inv{id, static_cast<std::int64_t>(next() % 6) + 1, dates[next() % 12], "EUR",
                next() % 4 == 0 ? 0 : 1000000, 0};
    if (next() % 3 == 0) {
      inv.currency = "USD";
      const std::int64_t rates[] = {0, 1234567, 876543, 999999};
      inv.rate = rates[next() % 4];
    }
    const int n = static_cast<int>(next() % 5);
    for (int l = 0; l < n; ++l) {
      const Line line{id, static_cast<std::int64_t>(next() % 7) - 2, static_cast<std::int64_t>(next() % 400001) - 100000,
                      static_cast<std::int64_t>(next() % 50001)};
      inv.total += line.amount;
      w.lines.push_back(line);
    }
    w.invoices.push_back(inv);
  }
  return w;
}

class GroupedFigures : public StoreTest {
protected:
  void SetUp() override {
    register_grouped_tables();
    StoreTest::SetUp();
  }

  void fill(const World& w) {
    ASSERT_EQ(klant.open(), Severity::Benign);
    ASSERT_EQ(factuur.open(), Severity::Benign);
    ASSERT_EQ(regel.open(), Severity::Benign);
    for (const Customer& c : w.customers) {
      GFK.NUMMER = c.number;
      GFK.GROEP = c.group;
      GFK.KOERS.set_int(c.rate);
      ASSERT_EQ(klant.insert(), Severity::Benign);
    }
    for (const Invoice& i : w.invoices) {
      GFF.ID = i.id;
      GFF.KLANT = i.customer;
      GFF.DATUM = i.date;
      GFF.VALUTA = i.currency;
      GFF.KOERS.set_int(i.rate);
      GFF.TOTAAL.set_int(i.total);
      ASSERT_EQ(factuur.insert(), Severity::Benign);
    }
    std::int64_t n = 0;
    for (const Line& l : w.lines) {
      GFR.FACTUUR = l.invoice;
      GFR.VOLGNR = ++n;
      GFR.AANTAL = static_cast<std::int16_t>(l.quantity);
      GFR.BEDRAG.set_int(l.amount);
      GFR.KOST.set_int(l.cost);
      ASSERT_EQ(regel.insert(), Severity::Benign);
    }
  }

  GFKLANT GFK;
  GFFACTUUR GFF;
  GFREGEL GFR;
  FileManager klant{GFK}, factuur{GFF}, regel{GFR};
};

// A line with its invoice and customer, as the reference counts it (a customer that does not
// exist is all zeros, as an outer join leaves it).
struct Row {
  const Line* line;
  const Invoice* invoice;
  Customer customer;
};

std::vector<Row> joined_rows(const World& w) {
  std::vector<Row> rows;
  for (const Line& l : w.lines) {
    Row r{&l, nullptr, {0, 0, 0}};
    for (const Invoice& i : w.invoices)
      if (i.id == l.invoice) r.invoice = &i;
    for (const Customer& c : w.customers)
      if (c.number == r.invoice->customer) r.customer = c;
    rows.push_back(r);
  }
  return rows;
}

std::int64_t round_rate(std::int64_t value, std::int64_t rate) {
  const __int128 p = static_cast<__int128>(value) * rate;
  return static_cast<std::int64_t>((p + (p < 0 ? -500000 : 500000)) / 1000000);
}

// A group's values and its texts (none where no text is grouped by).
using GroupKey = std::pair<std::vector<std::int64_t>, std::vector<std::string>>;
using Expected = std::map<GroupKey, std::vector<std::int64_t>>;

GroupKey values(std::vector<std::int64_t> numbers, std::vector<std::string> texts = {}) {
  return {std::move(numbers), std::move(texts)};
}

Expected as_map(const std::vector<FigureGroup>& groups) {
  Expected out;
  for (const FigureGroup& g : groups) out[{g.values, g.texts}] = g.totals;
  return out;
}

TEST_P(GroupedFigures, TheStoreAndTheWalkCountWhatTheRowsCountOneByOne) {
  if (!store_) GTEST_SKIP() << "no server for this driver";
  const World w = seeded_world(20261226);
  fill(w);
  const std::vector<Row> rows = joined_rows(w);
  const DateNum from = make_date(2024, 1, 1), to = make_date(2025, 1, 1);

  struct Case {
    const char* what;
    std::vector<View::GroupField> by;
    std::vector<SumFigure> figures;
    std::function<GroupKey(const Row&)> key;
    std::function<std::vector<std::int64_t>(const Row&)> values;
    std::function<bool(const Row&)> counted = [](const Row&) { return true; };
    std::function<void(View&)> limit = [](View&) {};
  };
  // The view's tables: 0 the lines, 1 their invoices, 2 those invoices' customers.
  const int amount = GFR.BEDRAG.number() - 1, cost = GFR.KOST.number() - 1, quantity = GFR.AANTAL.number() - 1;
  const int date = GFF.DATUM.number() - 1, invoice_rate = GFF.KOERS.number() - 1, currency = GFF.VALUTA.number() - 1;
  const int customer_rate = GFK.KOERS.number() - 1;
  const SumFigure at_rate{.first = {.plus = amount},
                          .rate = {.table = 1, .field = invoice_rate, .fallback = customer_rate, .fallback_table = 2}};
  SumFigure euro_as_one = at_rate;
  Condition in_euro{.table = 1, .field = currency};
  in_euro.value = std::string("EUR");
  euro_as_one.rate.unit_when = {in_euro};
  const std::vector<Condition> in_2024 = {{.table = 1, .field = date, .op = Op::Ge, .value = std::int64_t{from}},
                                          {.table = 1, .field = date, .op = Op::Lt, .value = std::int64_t{to}}};
  const auto rate_of = [](const Row& r, bool euro_as_one_too) {
    if (euro_as_one_too && r.invoice->currency == "EUR") return std::int64_t{1000000};
    return r.invoice->rate != 0 ? r.invoice->rate : r.customer.rate;
  };
  const Case cases[] = {
      {"customer of the invoice and month: rows, a sum, a difference",
       {{&GFF.KLANT}, {&GFF.DATUM, Part::Month}},
       {data::row_count(), {.first = {amount}}, {.first = {amount, cost}}},
       [](const Row& r) { return values({r.invoice->customer, month_of(r.invoice->date)}); },
       [](const Row& r) { return std::vector<std::int64_t>{1, r.line->amount, r.line->amount - r.line->cost}; }},
      {"year and quarter: at the invoice's rate, the customer's where it is 0, 1 for euros",
       {{&GFF.DATUM, Part::Year}, {&GFF.DATUM, Part::Quarter}},
       {at_rate, euro_as_one},
       [](const Row& r) { return values({year_of(r.invoice->date), (month_of(r.invoice->date) + 2) / 3}); },
       [&](const Row& r) {
         return std::vector<std::int64_t>{round_rate(r.line->amount, rate_of(r, false)),
                                          round_rate(r.line->amount, rate_of(r, true))};
       }},
      {"the customer's group, a join of a join: figures of 2024 by the invoice's date",
       {{&GFK.GROEP}},
       {{.first = {amount}, .when = in_2024}, data::row_count(in_2024), data::positive_part(amount)},
       [](const Row& r) { return values({r.customer.group}); },
       [&](const Row& r) {
         const bool in = r.invoice->date >= from && r.invoice->date < to;
         return std::vector<std::int64_t>{in ? r.line->amount : 0, in ? 1 : 0, std::max<std::int64_t>(r.line->amount, 0)};
       }},
      {"the line's own quantity under a filter on the invoice's currency",
       {{&GFR.AANTAL}},
       {{.first = {amount}, .when = {{.field = quantity, .op = Op::Gt, .value = std::int64_t{0}}}}, data::row_count()},
       [](const Row& r) { return values({r.line->quantity}); },
       [](const Row& r) { return std::vector<std::int64_t>{r.line->quantity > 0 ? r.line->amount : 0, 1}; },
       [](const Row& r) { return r.invoice->currency != "EUR"; },
       [this](View& v) { v.filter(1, "VALUTA", Op::Ne, std::string("EUR")); }},
      {"the invoice's currency, a text, and the year: a sum at the invoice's rate",
       {{&GFF.VALUTA}, {&GFF.DATUM, Part::Year}},
       {at_rate, data::row_count()},
       [](const Row& r) { return values({0, year_of(r.invoice->date)}, {r.invoice->currency, ""}); },
       [&](const Row& r) { return std::vector<std::int64_t>{round_rate(r.line->amount, rate_of(r, false)), 1}; }},
  };
  // In the order of the group fields, each a number or a text.
  const auto place = [](const FigureGroup& g) {
    std::vector<std::pair<std::int64_t, std::string>> out;
    for (std::size_t k = 0; k < g.values.size(); ++k) out.emplace_back(g.values[k], g.texts.empty() ? "" : g.texts[k]);
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Expected expected;
    for (const Row& r : rows) {
      if (!c.counted(r)) continue;
      std::vector<std::int64_t>& e = expected[c.key(r)];
      const std::vector<std::int64_t> v = c.values(r);
      e.resize(v.size(), 0);
      for (std::size_t i = 0; i < v.size(); ++i) e[i] += v[i];
    }
    for (const bool walked : {false, true}) {
      SCOPED_TRACE(walked ? "walked" : "asked");
      View view(regel);
      view.order(&GFR.FactuurKey);
      ASSERT_EQ(view.join(factuur, {{"FACTUUR", "ID"}}), 1);
      ASSERT_EQ(view.join(klant, {{"KLANT", "NUMMER"}}, false, 1), 2);
      c.limit(view);
      // A predicate is no question for the store: the rows are walked.
      if (walked) view.filter([] { return true; });
      ASSERT_EQ(view.open(), Status::Ok);
      std::vector<FigureGroup> groups;
      if (!walked) {
        ASSERT_EQ(view.sum_grouped(c.by, c.figures, groups), Status::Ok) << store_->connection().last_error();
        for (std::size_t i = 1; i < groups.size(); ++i) EXPECT_LT(place(groups[i - 1]), place(groups[i]));
        EXPECT_EQ(as_map(groups), expected);
      } else {
        EXPECT_EQ(view.sum_grouped(c.by, c.figures, groups), Status::StoreError);
      }
      GroupedRun run;
      ASSERT_EQ(grouped_figures(view, c.by, c.figures, groups, run), Status::Ok);
      EXPECT_EQ(run.walked, walked);
      EXPECT_EQ(as_map(groups), expected);
      for (std::size_t i = 1; i < groups.size(); ++i) EXPECT_LT(place(groups[i - 1]), place(groups[i]));
      view.close();
    }
  }
}

// Slices of the first group field: the same groups, the progress told after each slice, and a
// cancel between two slices gives none. A rated product past 64 bits is walked, exactly.
TEST_P(GroupedFigures, SlicesMoveTheProgressAndAProductPast64BitsIsWalked) {
  if (!store_) GTEST_SKIP() << "no server for this driver";
  const World w = seeded_world(7);
  fill(w);
  View view(regel);
  view.order(&GFR.FactuurKey);
  view.join(factuur, {{"FACTUUR", "ID"}});
  ASSERT_EQ(view.open(), Status::Ok);
  const View::GroupField by[] = {{&GFF.KLANT}, {&GFF.DATUM, Part::Year}};
  const SumFigure figures[] = {{.first = {GFR.BEDRAG.number() - 1}}, data::row_count()};
  std::vector<FigureGroup> whole, sliced;
  ASSERT_EQ(grouped_figures(view, by, figures, whole), Status::Ok);
  ASSERT_FALSE(whole.empty());
  std::vector<std::pair<int, int>> told;
  GroupedRun run{.bounds = {3, 5}, .progress = [&](int done, int of) {
                   told.emplace_back(done, of);
                   return true;
                 }};
  ASSERT_EQ(grouped_figures(view, by, figures, sliced, run), Status::Ok);
  EXPECT_EQ(as_map(sliced), as_map(whole));
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
  GroupedRun stopped{.bounds = {3, 5}, .progress = [](int done, int) { return done < 2; }};
  ASSERT_EQ(grouped_figures(view, by, figures, sliced, stopped), Status::Ok);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_TRUE(sliced.empty());
  // The slices' bounds are gone again: the view reads every row.
  ASSERT_EQ(grouped_figures(view, by, figures, sliced), Status::Ok);
  EXPECT_EQ(as_map(sliced), as_map(whole));
  view.close();

  // An invoice total of 999,999,999.99 at 999.999999, beside one at 1.5.
  ASSERT_EQ(factuur.open(), Severity::Benign);
  for (const auto& [id, total, rate] : {std::tuple{101, std::int64_t{99999999999}, std::int64_t{999999999}},
                                        std::tuple{102, std::int64_t{-101}, std::int64_t{1500000}}}) {
    GFF.ID = id;
    GFF.KLANT = 9;
    GFF.DATUM = make_date(2024, 5, 5);
    GFF.KOERS.set_int(rate);
    GFF.TOTAAL.set_int(total);
    ASSERT_EQ(factuur.insert(), Severity::Benign);
  }
  View invoices(factuur);
  invoices.order(&GFF.IdKey);
  invoices.filter(Filter::where(GFF.KLANT, Op::Eq, 9));
  ASSERT_EQ(invoices.open(), Status::Ok);
  const View::GroupField by_customer[] = {{&GFF.KLANT}};
  const SumFigure turnover[] = {{.first = {GFF.TOTAAL.number() - 1}, .rate = {.field = GFF.KOERS.number() - 1}}};
  std::vector<FigureGroup> groups;
  EXPECT_EQ(invoices.sum_grouped(by_customer, turnover, groups), Status::StoreError);
  GroupedRun walked;
  ASSERT_EQ(grouped_figures(invoices, by_customer, turnover, groups, walked), Status::Ok);
  EXPECT_TRUE(walked.walked);
  ASSERT_EQ(groups.size(), 1u);
  // 999,999,999.99 × 999.999999 = 999,999,998,990.000000001, and -1.01 × 1.5 = -1.515 → -1.52.
  EXPECT_EQ(groups[0].totals, std::vector<std::int64_t>{99999999899000 - 152});
  factuur.close();
}

// What neither the store nor the walk can count is refused by both, never counted as something
// else: the year of a text, a difference of two scales, a condition that is no comparison.
TEST_P(GroupedFigures, WhatNoFigureCanSayIsRefusedBothWays) {
  if (!store_) GTEST_SKIP() << "no server for this driver";
  fill(seeded_world(11));
  const int amount = GFR.BEDRAG.number() - 1;
  struct Case {
    const char* what;
    std::vector<View::GroupField> by;
    SumFigure figure;
  } cases[] = {
      {"the year of a text", {{&GFF.VALUTA, Part::Year}}, {.first = {amount}}},
      {"cents less a number of pieces", {{&GFF.KLANT}}, {.first = {amount, GFR.AANTAL.number() - 1}}},
      {"a search in a condition",
       {{&GFF.KLANT}},
       {.first = {amount}, .when = {{.table = 1, .field = GFF.VALUTA.number() - 1, .op = Op::Contains, .value = std::string("U")}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool walked : {false, true}) {
      View view(regel);
      view.order(&GFR.FactuurKey);
      view.join(factuur, {{"FACTUUR", "ID"}});
      if (walked) view.filter([] { return true; });
      ASSERT_EQ(view.open(), Status::Ok);
      std::vector<FigureGroup> groups;
      EXPECT_EQ(view.sum_grouped(c.by, std::span(&c.figure, 1), groups), Status::StoreError);
      EXPECT_EQ(grouped_figures(view, c.by, std::span(&c.figure, 1), groups), Status::StoreError);
      EXPECT_TRUE(groups.empty());
      view.close();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, GroupedFigures, ::testing::ValuesIn(drivers()), driver_name);

}  // namespace
}  // namespace rt::fixture
