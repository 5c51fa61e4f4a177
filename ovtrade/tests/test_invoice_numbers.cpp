// The number and date proposed for an invoice, from the invoices stored before, on both stores.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/settings.h"
#include "ovtrade/invoicing/numbers.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"

namespace ovtrade::testing {
namespace {

using invoicing::NumberRun;

rt::DateNum day(int year, int month, int d) { return rt::make_date(year, month, d); }

// One invoice to put in the store before a case runs. Number 0 stands for an invoice still open,
// and the test then also gives it status 0 instead of 9.
struct Stored {
  std::int32_t number;
  rt::DateNum date;
};

// One row of the table: the stored invoices and settings going in, then what the proposal must
// hold. The rows use designated initializers, which must follow the order of these fields, so a
// new field needs its place here and in each row that sets it. A field left out expects its
// default, so a row without messages demands that none are given.
struct Case {
  const char* name;
  std::vector<Stored> invoices;
  NumberRun run = NumberRun::Single;
  rt::DateNum date = 0;
  const char* first = "";  // "EersteFactuur"
  const char* sync = "";   // "SyncFactuurDatum"; empty: not set
  // Expected:
  std::int32_t number = 0;
  // Expected true in the rows where no invoice is stored yet or the date opens a new year;
  // elsewhere the number is fixed.
  bool editable = false;
  rt::DateNum proposed = 0;
  // Left at 0 in the rows without stored invoices, as there is no earlier invoice to hold the date
  // back.
  rt::DateNum lowest = 0;
  rt::DateNum highest = 0;
  // The number the proposal counts on from, not necessarily the highest stored: with 10, 11, 20
  // and 21 stored, the gap after 2025 gives 11 here and 12 as the proposed number.
  std::int32_t last = 0;
  std::vector<std::string> messages{};
};

// Expected messages are written as title, bar, text, the form in which the test joins them; one
// that starts with the bar has an empty title. These constants and the invoice lists stand above
// the table because it copies them when it is initialized, in order of definition.
const std::string gap = "Attentie|Let op! U maakt een factuur in het vorige boekjaar.";
const std::string no_gap = "Melding|Er is geen vrij nummer beschikbaar in het vorige boekjaar";
const std::string new_year = "|Dit wordt de eerste factuur in een nieuw boekjaar, u kunt zelf het eerste factuurnummer kiezen";
std::string not_before(const char* shown) { return std::string("|De factuurdatum kan niet voor ") + shown + " liggen"; }

// Invoices of two years with a gap after the earlier year's highest number (12 .. 19 free).
const std::vector<Stored> two_years_gap = {
    {10, day(2025, 11, 1)}, {11, day(2025, 12, 15)}, {20, day(2026, 1, 5)}, {21, day(2026, 2, 1)}};
// The same without one.
const std::vector<Stored> two_years_closed = {{10, day(2025, 11, 1)}, {11, day(2025, 12, 15)}, {12, day(2026, 1, 5)}};
// A month into the year, and an open invoice (no number yet) dated later.
const std::vector<Stored> this_year = {{99, day(2026, 2, 20)}, {100, day(2026, 3, 10)}, {0, day(2026, 12, 1)}};

// The rows differ in one circumstance at a time. With 99, 100 and an open invoice of December
// stored, the next number is 101 and the lowest date 10-03-2026: the open one counts for neither,
// and the setting 500 is ignored within the year. For a new year the higher of setting and next
// number wins: after 12, a setting of 2027001 is taken, but 5 gives 13. For 20-12-2025 after 10,
// 11 and 12, the last dated 2026, number 12 is taken, so the proposal falls back to 13 and the
// date moves up to 05-01-2026.
const Case cases[] = {
    {.name = "first invoice without setting", .date = day(2026, 3, 15), .number = 1, .editable = true,
     .proposed = day(2026, 3, 15), .highest = day(2026, 12, 31)},
    {.name = "first invoice from the setting", .date = day(2026, 3, 15), .first = "2026001", .number = 2026001,
     .editable = true, .proposed = day(2026, 3, 15), .highest = day(2026, 12, 31)},
    {.name = "next number, dates from the last", .invoices = this_year, .date = day(2026, 3, 15), .first = "500",
     .number = 101, .proposed = day(2026, 3, 15), .lowest = day(2026, 3, 10), .highest = day(2026, 12, 31),
     .last = 100},
    {.name = "date raised to the last", .invoices = this_year, .date = day(2026, 3, 1), .number = 101,
     .proposed = day(2026, 3, 10), .lowest = day(2026, 3, 10), .highest = day(2026, 12, 31), .last = 100,
     .messages = {not_before("10-03-2026")}},
    {.name = "dates not kept in order: the year", .invoices = this_year, .date = day(2026, 3, 15), .sync = "0",
     .number = 101, .proposed = day(2026, 3, 15), .lowest = day(2026, 1, 1), .highest = day(2026, 12, 31),
     .last = 100},
    {.name = "periodic, dates not kept in order: the month", .invoices = this_year, .run = NumberRun::Periodic,
     .date = day(2026, 3, 15), .sync = "0", .number = 101, .proposed = day(2026, 3, 15), .lowest = day(2026, 3, 1),
     .highest = day(2026, 12, 31), .last = 100},
    {.name = "new year raised to the setting", .invoices = two_years_closed, .date = day(2027, 1, 4),
     .first = "2027001", .number = 2027001, .editable = true, .proposed = day(2027, 1, 4),
     .lowest = day(2027, 1, 1), .highest = day(2026, 12, 31), .last = 12, .messages = {new_year}},
    {.name = "new year, setting below the last", .invoices = two_years_closed, .run = NumberRun::Periodic,
     .date = day(2027, 1, 4), .first = "5", .number = 13, .editable = true, .proposed = day(2027, 1, 4),
     .lowest = day(2027, 1, 1), .highest = day(2026, 12, 31), .last = 12, .messages = {new_year}},
    {.name = "previous year with a gap", .invoices = two_years_gap, .date = day(2025, 12, 20), .number = 12,
     .proposed = day(2025, 12, 20), .lowest = day(2025, 12, 15), .highest = day(2025, 12, 31), .last = 11,
     .messages = {gap}},
    {.name = "previous year with a gap, date raised within it", .invoices = two_years_gap, .date = day(2025, 12, 1),
     .number = 12, .proposed = day(2025, 12, 15), .lowest = day(2025, 12, 15), .highest = day(2025, 12, 31),
     .last = 11, .messages = {gap, not_before("15-12-2025")}},
    {.name = "previous year in a bulk run: no gap sought", .invoices = two_years_gap, .run = NumberRun::Bulk,
     .date = day(2025, 12, 20), .number = 22, .proposed = day(2026, 2, 1), .lowest = day(2026, 2, 1),
     .highest = day(2026, 12, 31), .last = 21, .messages = {not_before("01-02-2026")}},
    {.name = "previous year without a gap", .invoices = two_years_closed, .date = day(2025, 12, 20), .number = 13,
     .proposed = day(2026, 1, 5), .lowest = day(2026, 1, 5), .highest = day(2026, 12, 31), .last = 12,
     .messages = {no_gap, not_before("05-01-2026")}},
    {.name = "previous year without invoices", .invoices = two_years_closed, .date = day(2024, 6, 1), .number = 13,
     .proposed = day(2026, 1, 5), .lowest = day(2026, 1, 5), .highest = day(2026, 12, 31), .last = 12,
     .messages = {not_before("05-01-2026")}},
};

// The parameter picks the store: true runs the cases on the data server, false on the default one.
class InvoiceNumbers : public TradeTest, public ::testing::WithParamInterface<bool> {
protected:
  // Stored as they stand, past the table's rules: only the number and the date matter here.
  static void store(rt::FileManager& file) {
    // A failed ASSERT here leaves only this helper, not the test that called it; it also requires
    // the helper to return void.
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    rt::data::RowId id = 0;
    ASSERT_EQ(file.table_store()->insert(file.buffer(), id), rt::data::Status::Ok) << file.label();
    file.close();
  }
};

TEST_P(InvoiceNumbers, Proposal) {
  // The data server is only asked for when the parameter is true. If it can't be used the test
  // returns at once and counts as passed, without a case having run.
  if (GetParam() && !use_data_server()) return;
  // Only these two years get a row; the cases dated 2024 and 2027 run without one of their own.
  for (const int year : {2025, 2026}) {
    BAJ.clear();
    BAJ.NUMMER = 1;
    BAJ.JAAR = year;
    store(*Access::BASISJAAR);
  }
  // Runs on over all cases and is not reset, so no two invoices share an ID and the cleanup can
  // walk from 1 up to it.
  std::int32_t id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Stored& s : c.invoices) {
      VKF.clear();
      VKF.ID = ++id;
      VKF.NUMMER = s.number;
      VKF.DATUM = s.date;
      VKF.RELATIE = 100;
      VKF.STATUS = s.number != 0 ? 9 : 0;
      store(*Access::VERKOOPFACTUUR);
    }
    // Written for each case, also when empty, so that the value of the case before doesn't linger.
    Ovlogic::PUTBASISVAR(1, "EersteFactuur", c.first);
    // Removed rather than written empty, since an earlier case may have left "0" and the cases
    // without a value test the unset setting.
    if (*c.sync != 0) Ovlogic::PUTBASISVAR(1, "SyncFactuurDatum", c.sync);
    else Ovlogic::DELBASISVAR(1, "SyncFactuurDatum");
    // The single invoice's window holds its invoice in the buffer meanwhile.
    VKF.clear();
    // An ID far above those stored by the cases, so a proposal that reads invoices through this
    // buffer and doesn't restore it shows up in the check below.
    VKF.ID = 4711;

    const invoicing::NumberProposal p = invoicing::propose_invoice_number(c.run, c.date);
    EXPECT_EQ(p.number, c.number);
    EXPECT_EQ(p.number_editable, c.editable);
    // Dates are compared as formatted text, so that a failure prints readable dates instead of day
    // numbers.
    EXPECT_EQ(rt::format_date("@d06-", p.date), rt::format_date("@d06-", c.proposed));
    EXPECT_EQ(rt::format_date("@d06-", p.lowest_date), rt::format_date("@d06-", c.lowest));
    EXPECT_EQ(rt::format_date("@d06-", p.highest_date), rt::format_date("@d06-", c.highest));
    EXPECT_EQ(p.last_number, c.last);
    // Comparing the whole list checks the order too: the notice about the year comes before the
    // one about the raised date.
    std::vector<std::string> told;
    for (const rt::Message& m : p.messages) told.push_back(m.title + "|" + m.text);
    EXPECT_EQ(told, c.messages);
    EXPECT_EQ(VKF.ID.value(), 4711);

    ASSERT_EQ(Access::VERKOOPFACTUUR->open(), rt::Severity::Benign);
    // Each case must start without invoices, as the proposal depends on all those stored. IDs of
    // earlier cases are already gone, so their fetch fails and they are passed over.
    for (std::int32_t gone = 1; gone <= id; ++gone) {
      VKF.clear();
      VKF.ID = gone;
      if (Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) == rt::data::Status::Ok) {
        ASSERT_EQ(Access::VERKOOPFACTUUR->try_delete_record(), rt::data::Status::Ok);
      }
    }
    Access::VERKOOPFACTUUR->close();
  }
}

// Names the two runs after their store, so a failure tells which one it happened on.
INSTANTIATE_TEST_SUITE_P(Drivers, InvoiceNumbers, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "postgres" : "sqlite";
                         });

}  // namespace
}  // namespace ovtrade::testing
