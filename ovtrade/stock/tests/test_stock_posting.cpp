// The stock postings without their windows, on both stores: the value at warehouse price, the
// price on a date from its history, the mutation form's checks in their order and its postings
// (lines, index, memo entry, location) kept whole or not at all, the import's posting with its
// refusals before any write, and the index-age reminder's day boundary.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/ledger.h"
#include "ovlogic/money.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "ovcodes/tests/report_support.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/stock/all_warehouses.h"
#include "ovtrade/stock/import_posting.h"
#include "ovtrade/stock/mutation.h"
#include "ovtrade/stock/price_history.h"
#include "runtime/core/text.h"
#include "ovtrade/stock/revaluation.h"
#include "ovtrade/stock/stock_list.h"
#include "ovtrade/stock/tests/held_lines.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/driver.h"
#include "tests/program.h"
#include "tests/seed.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::stock::testing {
namespace {

using orders::testing::bolts;
using orders::testing::cost_account;
using orders::testing::day;
using orders::testing::drill;
using orders::testing::memo_journal;
using orders::testing::service;
using orders::testing::stock_account;
using ovlogic::testing::dec;
using rt::Decimal;
using rt::data::Status;

constexpr std::int32_t correction_account = cost_account;
constexpr std::int32_t second_stock = 3001, third_stock = 3002, price_differences = 8000;

TEST(WarehouseValue, PriceTimesQuantityPerPriceUnitRoundedOnce) {
  const struct {
    const char *price, *quantity, *unit;
    bool multiply;
    const char* want;
  } cases[] = {
      {"12.00", "-5", "1", false, "-60.00"},
      {"40.00", "250", "100", false, "100.00"},
      {"40.00", "250", "0", false, "10000.00"},  // a unit of 0 counts as 1
      {"2.50", "3", "10", true, "75.00"},
      {"2.00", "1", "3", false, "0.67"},
      {"0.05", "1", "10", false, "0.01"},    // half a cent away from zero
      {"0.05", "-1", "10", false, "-0.01"},
      {"10.00", "1", "2.5", false, "4.00"},  // the unit's decimals are kept
      {"0.01", "3", "9", false, "0.00"},     // rounded once, not per piece
      {"0.35", "30", "9", false, "1.17"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.price) + " x " + c.quantity + " / " + c.unit);
    EXPECT_EQ(ovlogic::warehouse_value(dec(c.price), dec(c.quantity), dec(c.unit), c.multiply), dec(c.want));
  }
}

TEST(ImportQuantity, ADutchNumberOrNothing) {
  const struct {
    const char* text;
    std::optional<const char*> want;
  } cases[] = {
      {"12,5", "12.50"}, {"-3", "-3"}, {"12.5", "12.50"}, {" 7 ", "7"}, {"", "0"},   {"0", "0"},
      {"1,005", "1.01"}, {"abc", {}},  {"1.2.3", {}},     {"1,2,3", {}}, {"12a", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Decimal> got = import_quantity(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(*got, dec(*c.want));
    }
  }
}

class StockPosting : public orders::testing::Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped()) return;
    GLO::BOEKINGSDATUM = day(2026, 3, 10);
    GLO::BOEKJAAR = 2026;
    // A start again from the kept world finds its records there already.
    if (copied()) return;
    for (const std::int32_t account : {second_stock, third_stock}) {
      SCH.clear();
      SCH.NUMMER = account;
      SCH.NAAM = "Voorraad";
      seed(*Access::SCHEMA);
    }
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningSluit", std::to_string(orders::testing::closing_account));
  }

  static void price(const char* article, const char* warehouse_price, const char* unit = "0", bool multiply = false) {
    ART.clear();
    ART.CODE = article;
    ASSERT_EQ(Access::ARTIKEL->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
    ART.MAGAZIJNPRIJS = dec(warehouse_price);
    ART.EENHEIDPRIJS = dec(unit);
    ART.EENHEIDPRIJSVERMENIGVULDIGING = multiply ? 1 : 0;
    ASSERT_EQ(Access::ARTIKEL->try_update(), Status::Ok);
    Access::ARTIKEL->close();
  }
  static void history(const char* article, rt::DateNum date, int hour, const char* old_price, const char* new_price) {
    AMM.clear();
    AMM.ARTIKEL = article;
    AMM.DATUM = date;
    AMM.TIJD = rt::make_time(hour, 0, 0);
    AMM.MAGAZIJNPRIJSOUD = dec(old_price);
    AMM.MAGAZIJNPRIJSNIEUW = dec(new_price);
    seed(*Access::ARTIKELMUTATIEMAGAZIJNPRIJS);
  }
  static void close_period(int month) {
    ASSERT_EQ(Access::BASISJAAR->open(), rt::Severity::Benign);
    BAJ.clear();
    BAJ.NUMMER = GLO::ADMIN.load();
    BAJ.JAAR = 2026;
    ASSERT_EQ(Access::BASISJAAR->try_fetch(BAJ.BoekjaarKey), Status::Ok);
    ASSERT_EQ(Access::BASISJAAR->try_delete_record(), Status::Ok);
    Access::BASISJAAR->close();
    BAJ.clear();
    BAJ.NUMMER = GLO::ADMIN.load();
    BAJ.JAAR = 2026;
    BAJ.PERIODEGESLOTEN[month + 1] = 1;
    seed(*Access::BASISJAAR);
  }

  static StockMutation mutation(char kind, const char* quantity) {
    StockMutation m;
    m.kind = kind;
    m.article = bolts;
    m.warehouse = 1;
    m.from = kind == remove_stock || kind == transfer_stock ? 1 : 0;
    m.to = kind == add_stock ? 1 : kind == transfer_stock ? 2 : 0;
    m.quantity = dec(quantity);
    m.date = day(2026, 3, 10);
    m.description = "Correctie artikel BOUT";
    m.journal = memo_journal;
    m.stock_account = stock_account;
    m.correction_account = correction_account;
    return m;
  }

  // The stock mutation lines: "warehouse:quantity" in the order written.
  static std::vector<std::string> mutation_lines() {
    std::vector<std::string> out;
    Access::REGEL->set(&REG.ArtikelKey);
    while (Access::REGEL->try_next() == Status::Ok)
      if (REG.VERKOOPORDER.value() == 0 && REG.INKOOPID.value() == 0 && REG.VERKOOPPAKBON.value() == 0)
        out.push_back(std::to_string(REG.MAGAZIJN.value()) + ":" + REG.GELEVERD.value().normalized().to_string() +
                      (REG.MAGAZIJNPRIJS.value().is_zero() ? "" : "!"));
    return out;
  }
  // The ledger lines: "account:amount" in line order, of every entry.
  static std::vector<std::string> ledger_lines() {
    std::vector<std::string> out;
    Access::GROOTBOEKJOURNAAL->set(&GBJ.IDkey);
    while (Access::GROOTBOEKJOURNAAL->try_next() == Status::Ok)
      out.push_back(std::to_string(GBJ.REKENING.value()) + ":" + GBJ.BEDRAG.value().to_string());
    return out;
  }
  static std::string location(std::uint8_t warehouse) {
    VRD.clear();
    VRD.ARTIKEL = bolts;
    VRD.MAGAZIJN = warehouse;
    if (Access::VOORRAAD->try_fetch(VRD.ArtikelKey) != Status::Ok) return "(geen)";
    std::string text = VRD.LOCATIE.str();
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  static std::string all_tables() {
    return ovlogic::testing::tables_text(
        {Access::REGEL, Access::VOORRAAD, Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
  }
  // The index equals the lines, but for the rows a location alone made (no figures).
  static bool index_sound() {
    const auto without_empty = [](ovlogic::testing::StockSums sums) {
      std::erase_if(sums, [](const auto& entry) { return entry.second == ovlogic::StockFigures{}; });
      return sums;
    };
    return without_empty(ovlogic::testing::index_rows()) == without_empty(ovlogic::testing::sums_over_lines());
  }
  static void pending(const char* article, const char* next_price) {
    ART.clear();
    ART.CODE = article;
    ASSERT_EQ(Access::ARTIKEL->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
    ART.MUTATIEPRIJS = dec(next_price);
    ASSERT_EQ(Access::ARTIKEL->try_update(), Status::Ok);
    Access::ARTIKEL->close();
  }
  // `quantity` of the article at its warehouse price now.
  static Decimal valued(const char* article, const Decimal& quantity) {
    const rt::OpenGuard use(*Access::ARTIKEL);
    ART.clear();
    ART.CODE = article;
    EXPECT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
    return ovlogic::warehouse_value(ART.MAGAZIJNPRIJS.value(), quantity, ART.EENHEIDPRIJS.value(),
                                    ART.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0);
  }
  // What a revaluation writes besides the postings' tables: the prices and their history.
  static std::string priced_tables() {
    return all_tables() + ovlogic::testing::tables_text({Access::ARTIKEL, Access::ARTIKELMUTATIEMAGAZIJNPRIJS});
  }
};

TEST_P(StockPosting, ThePriceOnADateIsTheOldPriceOfTheFirstChangeAfterIt) {
  history(bolts, day(2026, 3, 1), 10, "10.00", "12.00");
  history(bolts, day(2026, 6, 1), 10, "12.00", "15.00");
  history("MOER", day(2026, 4, 1), 9, "10.00", "11.00");
  history("MOER", day(2026, 4, 1), 14, "11.00", "13.00");
  // A longer code that begins with BOUT: its rows are another article's.
  history("BOUTX", day(2026, 1, 1), 10, "77.00", "99.00");
  const struct {
    const char* article;
    const char* current;
    rt::DateNum date;
    const char* want;
  } cases[] = {
      {bolts, "15.00", day(2026, 2, 15), "10.00"}, {bolts, "15.00", day(2026, 3, 1), "12.00"},
      {bolts, "15.00", day(2026, 5, 31), "12.00"}, {bolts, "15.00", day(2026, 6, 1), "15.00"},
      {bolts, "15.00", day(2026, 12, 31), "15.00"},
      // The newest row's new price wins over a current price it does not know of.
      {bolts, "16.00", day(2026, 12, 31), "15.00"},
      {"MOER", "13.00", day(2026, 4, 1), "13.00"}, {"MOER", "13.00", day(2026, 3, 31), "10.00"},
      {drill, "100.004", day(2026, 3, 1), "100.00"},  // no history: the current price, in cents
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.article) + " " + shown_date(c.date));
    EXPECT_EQ(GETMAGAZIJNPRIJS(c.article, dec(c.current), c.date), dec(c.want));
  }
  // Article after article in code order through one read of the history, as one by one; one
  // asked again, or before the last, as well.
  std::vector<std::string> codes{bolts, "BOUTX", drill, "MOER"};
  std::sort(codes.begin(), codes.end(), [](const std::string& a, const std::string& b) { return rt::collate_nocase(a, b) < 0; });
  codes.push_back(codes.front());
  for (const auto& c : cases) {
    SCOPED_TRACE(shown_date(c.date));
    const WarehousePriceWalk walk = warehouse_price_walk(c.date);
    for (const std::string& code : codes)
      EXPECT_EQ(walk(code, dec(c.current)), GETMAGAZIJNPRIJS(code, dec(c.current), c.date)) << code;
  }
}

TEST_P(StockPosting, AMutationBooksItsLinesItsEntryAndItsLocation) {
  const struct {
    const char* name;
    StockMutation m;
    const char *price, *unit;
    std::vector<std::string> lines, ledger;
    std::string location_1, location_2;
  } cases[] = {
      {"a removal of five at 12.00 credits the stock account", mutation(remove_stock, "5"), "12.00", "1",
       {"1:-5"}, {"3000:-60.00", "7000:60.00"}, "", "(geen)"},
      {"an addition of 250 at 40.00 per 100 debits it 100.00",
       [] {
         StockMutation m = mutation(add_stock, "250");
         m.location = "A-12";
         return m;
       }(),
       "40.00", "100", {"1:250"}, {"3000:100.00", "7000:-100.00"}, "A-12", "(geen)"},
      {"a transfer books no entry and sets the destination's location",
       [] {
         StockMutation m = mutation(transfer_stock, "4");
         m.location = "R2";
         return m;
       }(),
       "12.00", "1", {"1:-4", "2:4"}, {}, "", "R2"},
      {"at warehouse price 0 no entry, and no journal asked for",
       [] {
         StockMutation m = mutation(remove_stock, "3");
         m.journal = 0;
         m.stock_account = 0;
         return m;
       }(),
       "0", "1", {"1:-3"}, {}, "", "(geen)"},
      {"without correction bookings the stock moves alone",
       [] {
         StockMutation m = mutation(add_stock, "2");
         m.correction_booking = false;
         return m;
       }(),
       "12.00", "1", {"1:2"}, {}, "", "(geen)"},
      {"opening stock books nothing, whatever the journal",
       [] {
         StockMutation m = mutation(add_stock, "7");
         m.opening = true;
         m.journal = 0;
         m.date = day(2026, 1, 1);
         m.description = "Beginvoorraad";
         return m;
       }(),
       "12.00", "1", {"1:7"}, {}, "", "(geen)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    price(bolts, c.price, c.unit);
    const ovlogic::Outcome<MutationPosted> posted = post_mutation(c.m);
    ASSERT_TRUE(posted) << posted.message;
    EXPECT_EQ(mutation_lines(), c.lines);
    EXPECT_EQ(ledger_lines(), c.ledger);
    EXPECT_EQ(posted->entry != 0, !c.ledger.empty());
    EXPECT_EQ(location(1), c.location_1);
    EXPECT_EQ(location(2), c.location_2);
    EXPECT_TRUE(index_sound());
    const std::optional<ovlogic::StockFigures> stock = ovlogic::stock_from_index(bolts, 0);
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock->technical, c.m.kind == remove_stock ? -c.m.quantity
                                : c.m.kind == add_stock  ? c.m.quantity
                                                         : Decimal(0));
  }
  // The entry's header as the entry form keeps a memorial one.
  TearDown();
  SetUp();
  price(bolts, "12.00", "1");
  const ovlogic::Outcome<MutationPosted> posted = post_mutation(mutation(remove_stock, "5"));
  ASSERT_TRUE(posted) << posted.message;
  DBJ.clear();
  DBJ.ID = posted->entry;
  ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey), Status::Ok);
  EXPECT_EQ(DBJ.DAGBOEK.value(), memo_journal);
  EXPECT_EQ(DBJ.STUKNUMMER.value(), 1);
  EXPECT_EQ(DBJ.PERIODE.value(), 3);
  EXPECT_EQ(DBJ.BOEKJAAR.value(), 2026);
  EXPECT_EQ(DBJ.OMSCHRIJVING.str().substr(0, 22), "Correctie artikel BOUT");
  EXPECT_EQ(DBJ.REKENING.value(), orders::testing::closing_account);
}

TEST_P(StockPosting, ALocationChangeSetsBlanksOrLeavesTheRow) {
  StockMutation m = mutation(change_location, "0");
  m.location = "B-7";
  ASSERT_TRUE(post_mutation(m));
  EXPECT_EQ(location(1), "B-7");
  EXPECT_TRUE(mutation_lines().empty());
  m.location = "*";
  ASSERT_TRUE(post_mutation(m));
  EXPECT_EQ(location(1), "");
  // "*" where there is no row adds none.
  m.warehouse = 2;
  ASSERT_TRUE(post_mutation(m));
  EXPECT_EQ(location(2), "(geen)");
}

TEST_P(StockPosting, TheChecksRefuseInTheirOrderAndStoreNothing) {
  price(bolts, "2.50", "1");
  history(bolts, day(2026, 3, 5), 10, "2.00", "2.50");
  close_period(2);
  using F = MutationField;
  const auto with = [](char kind, const char* quantity, const std::function<void(StockMutation&)>& change) {
    StockMutation m = mutation(kind, quantity);
    change(m);
    return m;
  };
  const struct {
    StockMutation m;
    std::string text;
    F field;
  } cases[] = {
      {with(remove_stock, "0", [](StockMutation& m) { m.from = 9; }), "U bent verplicht een aantal op te geven.",
       F::Quantity},
      {with(add_stock, "1000000", [](StockMutation&) {}), "U bent verplicht een aantal op te geven.", F::Quantity},
      {with(add_stock, "1", [](StockMutation& m) { m.date = day(2025, 12, 31); }),
       "De opgegeven datum ligt niet in het gekozen boekjaar.", F::Date},
      {with(add_stock, "1", [](StockMutation& m) { m.date = day(2026, 2, 10); }),
       "De opgegeven datum valt binnen een afgesloten periode.", F::Date},
      {with(remove_stock, "1", [](StockMutation& m) { m.from = 9; m.journal = 0; }),
       "U bent verplicht een magazijn op te geven.", F::From},
      {with(transfer_stock, "1", [](StockMutation& m) { m.to = 0; }), "U bent verplicht een magazijn op te geven.",
       F::To},
      {with(change_location, "0", [](StockMutation& m) { m.location = "  "; }),
       "U bent verplicht een magazijnlocatie op te geven.", F::Location},
      {with(remove_stock, "1", [](StockMutation& m) { m.journal = 5; }),
       "U bent verplicht een memoriaal dagboek op te geven.", F::Journal},
      // The check does not look at the correction-booking switch.
      {with(remove_stock, "1", [](StockMutation& m) { m.correction_booking = false; m.journal = 0; }),
       "U bent verplicht een memoriaal dagboek op te geven.", F::Journal},
      {with(add_stock, "1", [](StockMutation& m) { m.stock_account = 0; m.correction_account = 0; }),
       "U bent verplicht een grootboekrekening op te geven.", F::StockAccount},
      {with(add_stock, "1", [](StockMutation& m) { m.correction_account = 4444; }),
       "U bent verplicht een grootboekrekening op te geven.", F::CorrectionAccount},
      {with(remove_stock, "1", [](StockMutation& m) { m.date = day(2026, 3, 4); }),
       "De magazijnprijs op 04-03-2026 is niet gelijk aan de huidige magazijnprijs.", F::None},
  };
  const std::string before = all_tables();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MutationField field = F::None;
    const ovlogic::Outcome<MutationPosted> posted = post_mutation(c.m, &field);
    EXPECT_FALSE(posted);
    EXPECT_EQ(posted.message, c.text);
    EXPECT_EQ(field, c.field);
  }
  EXPECT_EQ(all_tables(), before);
  // A transfer is never priced, so a change of the price after its date does not stop it.
  ASSERT_TRUE(post_mutation(with(transfer_stock, "1", [](StockMutation& m) { m.date = day(2026, 3, 4); })));
}

TEST_P(StockPosting, AValueBeyondAJournalLineIsRefusedBeforeAnyWrite) {
  price(bolts, "9999999.99", "1", true);
  StockMutation m = mutation(add_stock, "999999.99");
  const std::string before = all_tables();
  const ovlogic::Outcome<MutationPosted> posted = post_mutation(m);
  EXPECT_FALSE(posted);
  EXPECT_EQ(posted.message, "Het bedrag van de journaalpost is groter dan een journaalregel kan bevatten.");
  EXPECT_EQ(all_tables(), before);
}

TEST_P(StockPosting, AFailedWriteOfARemovalOrATransferLeavesNothing) {
  const struct {
    const char* name;
    StockMutation m;
  } cases[] = {
      {"a removal with its entry and a location",
       [] {
         StockMutation m = mutation(remove_stock, "5");
         m.location = "A-1";
         return m;
       }()},
      {"a transfer with a location",
       [] {
         StockMutation m = mutation(transfer_stock, "4");
         m.location = "R2";
         return m;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string before;
    each_failed_write(
        [&] {
          price(bolts, "12.00", "1");
          before = all_tables();
        },
        [&] { return static_cast<bool>(post_mutation(c.m)); },
        [&] {
          EXPECT_EQ(all_tables(), before);
          EXPECT_TRUE(index_sound());
        });
  }
}

TEST_P(StockPosting, AnImportBooksALinePerRowAndATotalPerStockAccount) {
  price(bolts, "2.50", "1");
  price(drill, "100", "10", true);
  std::vector<ImportRow> rows;
  for (const auto& [code, quantity] : std::vector<std::pair<const char*, const char*>>{
           {bolts, "10"}, {drill, "-1"}, {bolts, "-4"}, {service, "3"}, {"ONBEKEND", "1"}})
    if (const std::optional<ImportRow> row = import_row(code, dec(quantity))) rows.push_back(*row);
  ASSERT_EQ(rows.size(), 3u);  // not the service nor the unknown code
  EXPECT_EQ(rows[0].value, dec("25.00"));
  EXPECT_EQ(rows[1].value, dec("-1000.00"));
  EXPECT_EQ(rows[0].stock_account, stock_account);
  rows[1].stock_account = second_stock;
  const StockImport run{.warehouse = 2, .date = day(2026, 3, 10), .journal = memo_journal,
                        .counter_account = correction_account, .description = "Telling maart", .rows = rows};
  const ovlogic::Outcome<ImportPosted> posted = post_import(run);
  ASSERT_TRUE(posted) << posted.message;
  EXPECT_EQ(posted->journal, memo_journal);
  EXPECT_EQ(posted->document, 1);
  // Read in article order: the drill's line before the bolts'.
  EXPECT_EQ(mutation_lines(), (std::vector<std::string>{"2:-1", "2:10", "2:-4"}));
  EXPECT_EQ(ledger_lines(), (std::vector<std::string>{"3000:15.00", "3001:-1000.00", "7000:985.00"}));
  EXPECT_TRUE(index_sound());
}

TEST_P(StockPosting, TheFileGivesARowPerStockLineAndNamesTheLinesPassedOver) {
  price(bolts, "2.50", "1");
  const ImportFile file = read_import_file(
      "Nr;Artikel  ;Mutatie\r\n"
      "1;BOUT;12,5\r\n"
      "2;UREN;3\r\n"       // not a stock article
      "3;BOUT;0\r\n"       // passed over silently
      "4;BOUT\r\n"         // no quantity field: 0
      "5;BOUT;veel\r\n"    // not a number
      "6;ONBEKEND;1\r\n"   // no such article
      "7;\"BOUT\";1\r\n"  // quotes are part of the code
      "8;BOUT;-3;extra\r\n");
  EXPECT_EQ(file.headings, (std::vector<std::string>{"Nr", "Artikel  ", "Mutatie"}));
  EXPECT_EQ(file.lines.size(), 8u);
  EXPECT_EQ(linked_column(file, "Artikel"), 2u);
  EXPECT_EQ(linked_column(file, "Mutatie"), 3u);
  EXPECT_EQ(linked_column(file, "Omschrijving"), 0u);
  const TrialList trial = trial_list(file, 2, 3);
  ASSERT_EQ(trial.rows.size(), 2u);
  EXPECT_EQ(trial.rows[0].quantity, dec("12.5"));
  EXPECT_EQ(trial.rows[0].value, dec("31.25"));
  EXPECT_EQ(trial.rows[1].quantity, dec("-3"));
  EXPECT_EQ(trial.rows[1].value, dec("-7.50"));
  EXPECT_EQ(trial.skipped,
            (std::vector<std::string>{"Op regel 3 is een ongeldig artikel of een niet voorraad artikel gevonden.",
                                      "Op regel 6 is geen geldig aantal gevonden.",
                                      "Op regel 7 is een ongeldig artikel of een niet voorraad artikel gevonden.",
                                      "Op regel 8 is een ongeldig artikel of een niet voorraad artikel gevonden."}));
  // A file without line breaks is its heading line alone.
  EXPECT_TRUE(read_import_file("Artikel;Mutatie").lines.empty());
}

TEST_P(StockPosting, AnImportIsRefusedBeforeAnyWrite) {
  close_period(2);
  const auto row = [](const char* quantity, const char* value, std::int32_t account) {
    return ImportRow{.article = bolts, .quantity = dec(quantity), .value = dec(value), .stock_account = account};
  };
  const struct {
    rt::DateNum date;
    std::vector<ImportRow> rows;
    std::string text;
  } cases[] = {
      {day(2026, 2, 10), {row("1", "2.50", stock_account)}, "De opgegeven datum valt binnen een afgesloten periode."},
      {day(2026, 3, 10), {row("1", "2.50", stock_account), row("1", "2.50", 0)},
       "De artikelgroep van artikel BOUT heeft geen voorraadrekening."},
      {day(2026, 3, 10), {row("1", "999999999.99", stock_account), row("1", "0.01", stock_account)},
       "Het totaal op rekening 3000 is groter dan een journaalregel kan bevatten."},
      {day(2026, 3, 10), {row("1", "999999999.99", stock_account), row("1", "0.01", second_stock)},
       "Het totaal op de tegenrekening is groter dan een journaalregel kan bevatten."},
      {day(2026, 3, 10), {}, "Er zijn geen mutaties om te verwerken."},
  };
  const std::string before = all_tables();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ovlogic::Outcome<ImportPosted> posted =
        post_import({.warehouse = 1, .date = c.date, .journal = memo_journal, .counter_account = correction_account,
                     .description = "Import", .rows = c.rows});
    EXPECT_FALSE(posted);
    EXPECT_EQ(posted.message, c.text);
  }
  EXPECT_EQ(all_tables(), before);
}

TEST_P(StockPosting, AFailedWriteOfAThreeAccountImportLeavesNothing) {
  const StockImport run{
      .warehouse = 1, .date = day(2026, 3, 10), .journal = memo_journal, .counter_account = correction_account,
      .description = "Import",
      .rows = {{.article = bolts, .quantity = dec("2"), .value = dec("5.00"), .stock_account = stock_account},
               {.article = drill, .quantity = dec("-1"), .value = dec("-100.00"), .stock_account = second_stock},
               {.article = bolts, .quantity = dec("1"), .value = dec("2.50"), .stock_account = third_stock}}};
  // On a data server the lines go together and the index is booked after them.
  for (const bool over_network : {false, true}) {
    SCOPED_TRACE(over_network ? "sent together" : "line by line");
    std::string before;
    each_failed_write([&] { before = all_tables(); },
                      [&] { return static_cast<bool>(post_import(run)); },
                      [&] {
                        EXPECT_EQ(all_tables(), before);
                        EXPECT_TRUE(index_sound());
                      },
                      over_network);
  }
}

// Another workstation's transaction holds the lines: a posting waits a second at most, then
// writes nothing and says so; once the other has committed it goes through.
TEST_P(StockPosting, APostingWaitingPastOneSecondWritesNothing) {
  price(bolts, "12.00", "1");
  // The price history exists, as in an administration: made at its first opening, it would
  // wait for the other's transaction as any other write.
  ASSERT_EQ(Access::ARTIKELMUTATIEMAGAZIJNPRIJS->open(), rt::Severity::Benign);
  Access::ARTIKELMUTATIEMAGAZIJNPRIJS->close();
  const StockImport run{.warehouse = 1, .date = day(2026, 3, 10), .journal = memo_journal,
                        .counter_account = correction_account, .description = "Import",
                        .rows = {{.article = bolts, .quantity = dec("2"), .value = dec("24.00"),
                                  .stock_account = stock_account}}};
  const struct {
    const char* name;
    std::function<std::string()> post;  // the refusal, "" when posted
    std::string busy;
  } cases[] = {
      {"the mutation",
       [] {
         const ovlogic::Outcome<MutationPosted> posted = post_mutation(mutation(remove_stock, "5"));
         return posted ? std::string() : posted.message;
       },
       "Initialisatie transactie frame mislukt"},
      {"the import",
       [&run] {
         const ovlogic::Outcome<ImportPosted> posted = post_import(run);
         return posted ? std::string() : posted.message;
       },
       "Initialisatie van transactieframe is mislukt.|Fout: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = all_tables();
    HeldLines other;
    const auto start = std::chrono::steady_clock::now();
    const std::string refused = c.post();
    const auto waited = std::chrono::steady_clock::now() - start;
    other.release();
    EXPECT_EQ(refused.substr(0, c.busy.size()), c.busy);
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::seconds(4));
    EXPECT_EQ(all_tables(), before);
    EXPECT_EQ(c.post(), "");
    EXPECT_TRUE(index_sound());
  }
}

TEST_P(StockPosting, TheIndexReminderIsDueMoreThanItsDaysAfterTheLastCheck) {
  const rt::DateNum today = day(2026, 3, 10);
  const struct {
    const char* reminder;
    std::int16_t days;
    rt::DateNum checked;  // 0: never
    bool due;
  } cases[] = {
      {"O", 7, today - 7, false}, {"O", 7, today - 8, true}, {"O", 7, today, false},
      {"O", 0, today - 1, true},  {"O", 7, 0, true},         {"N", 7, today - 30, false},
      {"N", 7, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reminder) + " " + std::to_string(c.days) + " " + std::to_string(today - c.checked));
    GLO::REMINDERVOORRAADINDEX.set(c.reminder);
    GLO::REMINDERVOORRAADINDEXDAGEN = c.days;
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "IndexControleMagazijn1", "");
    if (c.checked != 0) {
      ASSERT_TRUE(ovlogic::keep_index_checked(1, c.checked));
    }
    EXPECT_EQ(ovlogic::index_check_due(1, today), c.due);
    // Another warehouse keeps its own date.
    EXPECT_EQ(ovlogic::index_checked_on(2), 0);
  }
}

TEST_P(StockPosting, TheWalkAtADateOrTechnicalOnlyAnswersAsTheArticleAskedAlone) {
  price(bolts, "0", "1");
  price(drill, "0", "1");
  const auto post = [](char kind, const char* article, const char* quantity, rt::DateNum date) {
    StockMutation m = mutation(kind, quantity);
    m.article = article;
    m.date = date;
    if (kind == add_stock) m.to = 2;
    const ovlogic::Outcome<MutationPosted> posted = post_mutation(m);
    EXPECT_TRUE(posted) << posted.message;
  };
  post(transfer_stock, bolts, "10", day(2026, 3, 1));
  post(remove_stock, bolts, "4", day(2026, 3, 10));
  post(add_stock, drill, "5", day(2026, 3, 5));
  // Three bolts sold and not delivered: a claim the technical walk leaves out.
  order({.lines = {orders::testing::Line{.ordered = "3", .deliver = "3"}}});
  const struct {
    std::uint8_t warehouse;
    rt::DateNum date;
    bool technical_only;
    const char* bolts_technical;
  } cases[] = {
      {0, 0, false, "-4"},  {1, 0, false, "-14"}, {2, 0, true, "10"},
      {1, day(2026, 3, 5), false, "-10"}, {1, day(2026, 3, 5), true, "-10"},
      {0, day(2026, 2, 28), true, "0"},   {2, day(2026, 3, 1), false, "10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.warehouse) + " " + std::to_string(c.date) + " " + std::to_string(c.technical_only));
    const ovlogic::StockWalk walk = ovlogic::stock_walk(c.warehouse, c.date, c.technical_only);
    for (const char* article : {drill, bolts}) {
      const std::optional<ovlogic::StockFigures> walked = walk(article);
      ASSERT_TRUE(walked);
      EXPECT_EQ(*walked, Ovlogic::GETVOORRAADNEW(c.warehouse, article, c.date, c.technical_only ? 1 : 0)) << article;
    }
    // Asked again and out of order: the same answers.
    EXPECT_EQ(walk(bolts)->technical, dec(c.bolts_technical));
    EXPECT_EQ(walk(drill), (ovlogic::stock_walk(c.warehouse, c.date, c.technical_only)(drill)));
    EXPECT_EQ(walk(bolts)->sold, c.technical_only || c.warehouse == 2 ? Decimal(0) : dec("3"));
  }
}

// The quantities of `articles` a stock sheet lists, as "code quantity": the code in column A,
// the quantity in `column`, from row `first` down to the first row without a code; a row of 0
// (or a cell the sheet leaves out) is left out.
std::vector<std::string> listed(const rt::office::testing::XlsxSheet& sheet, int first, char column,
                                const std::vector<std::string>& articles) {
  std::vector<std::string> out;
  for (int row = first;; ++row) {
    const auto* code = sheet.cell("A" + std::to_string(row));
    if (code == nullptr || code->value.empty()) return out;
    const auto* quantity = sheet.cell(column + std::to_string(row));
    if (quantity == nullptr || quantity->value.empty() ||
        std::find(articles.begin(), articles.end(), code->value) == articles.end())
      continue;
    const Decimal q = dec(quantity->value.c_str());
    if (!q.is_zero()) out.push_back(code->value + " " + q.normalized().to_string());
  }
}

// What the walker gives each of `articles` (in code order) in `warehouse` (0: all) at `date`
// (0: now), as "code quantity", those without stock left out.
std::vector<std::string> walked(std::uint8_t warehouse, rt::DateNum date, std::vector<std::string> articles) {
  std::sort(articles.begin(), articles.end());
  std::vector<std::string> out;
  for (const std::string& a : articles) {
    const std::optional<ovlogic::StockFigures> f = ovlogic::stock_walk(warehouse, date, true)(a);
    if (f && !f->technical.is_zero()) out.push_back(a + " " + f->technical.normalized().to_string());
  }
  return out;
}

// The lists the user reads the stock from agree with the walker: the historical list over all
// warehouses and over one, on the mutations' date and the day before, and the matrix of every
// warehouse now. Rows of 0, which the lists may hold, are left out of the comparison.
void lists_agree_with_walker(rt::ui::testing::Driver& driver, ovcodes::testing::KeptFiles& opened,
                             const std::vector<std::string>& articles) {
  const auto run = [&driver, &opened](std::function<void()> report) {
    return ovcodes::testing::opened_sheet(driver, opened, [report] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      report();
      ovbase::kill_thread_managers();
    });
  };
  for (const rt::DateNum date : {day(2026, 3, 9), day(2026, 3, 10)})
    for (const std::uint8_t warehouse : {0, 2}) {
      SCOPED_TRACE("historical list of warehouse " + std::to_string(warehouse) + " on day " + std::to_string(date));
      const auto sheet = run([warehouse, date] { ReportVoorraad(warehouse, 0, 1, 1, 1, 0, "E", date); });
      ASSERT_TRUE(sheet);
      EXPECT_EQ(listed(*sheet, 4, 'D', articles), walked(warehouse, date, articles));
    }
  const auto matrix = run([] { ProcessVoorraadAlleMagazijnen(0, 1, 1, 1, 0); });
  ASSERT_TRUE(matrix);
  const MatrixColumns columns{.warehouses = 2};
  for (const std::uint8_t warehouse : {1, 2}) {
    SCOPED_TRACE("matrix column of warehouse " + std::to_string(warehouse));
    const char column = static_cast<char>('A' + columns.first_warehouse() + warehouse - 2);
    EXPECT_EQ(listed(*matrix, 2, column, articles), walked(warehouse, 0, articles));
  }
}

// Random removals, additions, transfers, location changes, imports, refused steps and
// revaluations of two articles in two warehouses (the seed is printed): after each step the
// index equals the lines, the walk the index, every entry balances and the stock account holds
// the stock's value at the prices of that moment; a concept run changes nothing. Every few
// steps the historical list and the matrix of all warehouses show what the walker gives.
TEST_P(StockPosting, RandomMutationsKeepIndexWalkAndLedgerSound) {
  rt::ui::testing::Driver driver;
  const auto opened = std::make_shared<ovcodes::testing::KeptFiles>();
  const std::shared_ptr<rt::office::DocumentOpener> previous_opener = rt::office::set_document_opener(opened);
  const unsigned seed_value = ovtest::test_seed(20261226);
  std::mt19937 random(seed_value);
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  price(bolts, "2.50", "1");
  price(drill, "100.00", "10", true);  // 1000.00 a piece
  SCH.clear();
  SCH.NUMMER = price_differences;
  SCH.NAAM = "Prijsverschillen";
  seed(*Access::SCHEMA);
  ASSERT_EQ(Access::ARTIKELMUTATIEMAGAZIJNPRIJS->open(), rt::Severity::Benign);
  Access::ARTIKELMUTATIEMAGAZIJNPRIJS->close();
  // Prices in whole cents per piece, so that the value of a sum is the sum of the values.
  const std::map<std::string, std::vector<const char*>> new_prices = {
      {bolts, {"2.50", "3.10", "1.75", "-1"}}, {drill, {"100.00", "120.50", "87.25", "-1"}}};
  const char* articles[] = {bolts, drill};
  for (int step = 0; step < 60; ++step) {
    const std::string article = articles[pick(0, 1)];
    const Decimal quantity(pick(1, 9));
    const int kind = pick(0, 8);
    SCOPED_TRACE("step " + std::to_string(step) + ": " + std::to_string(kind) + " " + article + " " +
                 quantity.to_string());
    if (kind <= 3) {
      StockMutation m = mutation("ABOL"[kind], "1");
      m.article = article;
      m.quantity = quantity;
      m.warehouse = static_cast<std::uint8_t>(pick(1, 2));
      if (m.kind == remove_stock) m.from = m.warehouse;
      if (m.kind == add_stock) m.to = m.warehouse;
      if (m.kind == transfer_stock) {
        m.from = m.warehouse;
        m.to = static_cast<std::uint8_t>(3 - m.warehouse);
      }
      m.location = pick(0, 2) == 0 ? "*" : "V" + std::to_string(pick(1, 3));
      const ovlogic::Outcome<MutationPosted> posted = post_mutation(m);
      EXPECT_TRUE(posted) << posted.message;
    } else if (kind == 4) {
      StockImport run{.warehouse = static_cast<std::uint8_t>(pick(1, 2)), .date = day(2026, 3, 10),
                      .journal = memo_journal, .counter_account = correction_account, .description = "Telling"};
      for (int n = pick(1, 4); n > 0; --n)
        if (const auto row = import_row(articles[pick(0, 1)], Decimal(pick(-9, 9)))) run.rows.push_back(*row);
      const ovlogic::Outcome<ImportPosted> posted = post_import(run);
      EXPECT_TRUE(posted) << posted.message;
    } else if (kind >= 6) {
      // Pending prices for one or both, then a run over every article, one group (the one they
      // share or one without them), one article, or those without stock only; now and then a
      // price for all of them in place of their own, or a stop after the first.
      for (const char* a : articles)
        if (a == article || pick(0, 1) == 0) pending(a, new_prices.at(a)[static_cast<std::size_t>(pick(0, 3))]);
      RevaluationRun run{.definitive = kind != 6, .date = day(2026, 3, 10), .journal = memo_journal,
                         .account = price_differences, .description = "Mutatie magazijnprijs"};
      switch (pick(0, 4)) {
        case 1: run.group = 10; break;
        case 2: run.group = 20; break;
        case 3: run.article = article; break;
        case 4: run.zero_stock_only = true; break;
        default: break;
      }
      if (pick(0, 4) == 0) run.price = pick(0, 1) == 0 ? dec("-1") : dec("4.00");
      const bool stop = pick(0, 3) == 0;
      SCOPED_TRACE(std::string(run.definitive ? "definitive" : "concept") + " group " + std::to_string(run.group) +
                   " article " + run.article + (run.zero_stock_only ? " zero only" : "") + " price " +
                   run.price.to_string() + (stop ? " stopped" : ""));
      const std::string before = priced_tables();
      const ovlogic::Outcome<Revaluation> done =
          revalue(run, [stop](std::size_t at, std::size_t) { return !stop || at < 1; });
      ASSERT_TRUE(done) << done.message;
      if (!run.definitive) {
        EXPECT_EQ(priced_tables(), before);
        EXPECT_EQ(done->entry, 0);
      }
    } else {
      // Refused: no quantity, or a warehouse that does not exist.
      StockMutation m = mutation(pick(0, 1) == 0 ? remove_stock : add_stock, pick(0, 1) == 0 ? "0" : "1");
      m.article = article;
      m.from = m.from != 0 ? 9 : 0;
      m.to = m.to != 0 ? 9 : 0;
      const std::string before = all_tables();
      EXPECT_FALSE(post_mutation(m));
      EXPECT_EQ(all_tables(), before);
    }
    ASSERT_TRUE(index_sound());
    Decimal value;
    for (const char* a : articles) {
      const std::optional<ovlogic::StockFigures> indexed = ovlogic::stock_from_index(a, 0);
      const std::optional<ovlogic::StockFigures> walked = ovlogic::stock_walk(0, 0, true)(a);
      ASSERT_TRUE(indexed && walked);
      EXPECT_EQ(walked->technical, indexed->technical) << a;
      value += valued(a, indexed->technical);
    }
    std::map<std::int32_t, Decimal> entries;
    Access::GROOTBOEKJOURNAAL->set(&GBJ.IDkey);
    while (Access::GROOTBOEKJOURNAAL->try_next() == Status::Ok) entries[GBJ.ID.value()] += GBJ.BEDRAG.value();
    for (const auto& [id, sum] : entries) EXPECT_TRUE(sum.is_zero()) << "entry " << id;
    EXPECT_EQ(ovlogic::ledger_balance(2026, stock_account, 0, 13), value);
    if (step % 6 == 5) lists_agree_with_walker(driver, *opened, {bolts, drill});
  }
  rt::office::set_document_opener(previous_opener);
}

// Two workstations post on one article at once, each on a connection of its own: every posting
// is stored whole (its line, its index booking and its entry) or refused with its message and
// stores nothing, and the index, the lines and the ledger agree afterwards.
TEST_P(StockPosting, TwoWorkstationsPostingOnOneArticleEachCommitWholeOrFail) {
  price(bolts, "12.00", "1");
  // The tables the postings write exist, as in an administration in use.
  for (rt::FileManager* file : {Access::ARTIKELMUTATIEMAGAZIJNPRIJS, Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) {
    ASSERT_EQ(file->open(), rt::Severity::Benign);
    file->close();
  }
  constexpr int postings = 20;
  struct Station {
    int posted = 0;
    std::vector<std::string> refusals;
    Decimal moved;
  };
  Station stations[2];
  std::promise<void> go;
  const std::shared_future<void> start = go.get_future().share();
  const auto work = [&](Station& station, bool adds) {
    ovbase::init_thread_managers(ovtest::program_errors());
    {
      // What the posting writes, open as the mutation form keeps it.
      const rt::OpenGuard use({Access::ARTIKEL, Access::REGEL, Access::VOORRAAD, Access::DAGBOEKJOURNAAL,
                               Access::GROOTBOEKJOURNAAL});
      EXPECT_TRUE(use.all_open());
      start.wait();
      // One adds three at a time, the other takes two, so that neither runs out.
      for (int i = 0; i < postings; ++i) {
        const ovlogic::Outcome<MutationPosted> posted =
            post_mutation(mutation(adds ? add_stock : remove_stock, adds ? "3" : "2"));
        if (posted) {
          ++station.posted;
          station.moved += adds ? dec("3") : dec("-2");
        } else {
          station.refusals.push_back(posted.message);
        }
      }
    }
    ovbase::kill_thread_managers();
  };
  std::thread first(work, std::ref(stations[0]), true);
  std::thread second(work, std::ref(stations[1]), false);
  go.set_value();
  first.join();
  second.join();

  int posted = 0;
  Decimal moved;
  for (const Station& station : stations) {
    posted += station.posted;
    moved += station.moved;
    for (const std::string& refusal : station.refusals) EXPECT_NE(refusal, "");
    EXPECT_EQ(station.posted + static_cast<int>(station.refusals.size()), postings);
  }
  // Most go through: a refusal is a wait past its second, not the rule.
  EXPECT_GT(posted, postings);
  EXPECT_EQ(mutation_lines().size(), static_cast<std::size_t>(posted));
  EXPECT_TRUE(index_sound());
  const std::optional<ovlogic::StockFigures> indexed = ovlogic::stock_from_index(bolts, 1);
  ASSERT_TRUE(indexed.has_value());
  EXPECT_EQ(indexed->technical, moved);
  // An entry for each posting, each balanced, together the stock's value.
  std::map<std::int32_t, Decimal> entries;
  Access::GROOTBOEKJOURNAAL->set(&GBJ.IDkey);
  while (Access::GROOTBOEKJOURNAAL->try_next() == Status::Ok) entries[GBJ.ID.value()] += GBJ.BEDRAG.value();
  EXPECT_EQ(entries.size(), static_cast<std::size_t>(posted));
  for (const auto& [id, sum] : entries) EXPECT_TRUE(sum.is_zero()) << "entry " << id;
  EXPECT_EQ(ovlogic::ledger_balance(2026, stock_account, 0, 13), moved * dec("12.00"));
}

// One workstation revalues the article again and again while another posts on it, each on a
// connection of its own: every run and posting is kept whole or refused with its message, and
// afterwards the lines, the index and the ledger agree, the stock account holding the stock at
// the price the last run left.
TEST_P(StockPosting, OneWorkstationRevaluesWhileAnotherPostsOnTheSameArticle) {
  price(bolts, "2.50", "1");
  SCH.clear();
  SCH.NUMMER = price_differences;
  SCH.NAAM = "Prijsverschillen";
  seed(*Access::SCHEMA);
  for (rt::FileManager* file : {Access::ARTIKELMUTATIEMAGAZIJNPRIJS, Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL,
                                Access::GROEP, Access::SCHEMA}) {
    ASSERT_EQ(file->open(), rt::Severity::Benign);
    file->close();
  }
  ASSERT_TRUE(post_mutation(mutation(add_stock, "20")));
  constexpr int rounds = 12;
  int revalued = 0, posted = 0;
  std::vector<std::string> refusals;
  std::mutex refused;
  std::promise<void> go;
  const std::shared_future<void> start = go.get_future().share();
  std::thread revaluing([&] {
    ovbase::init_thread_managers(ovtest::program_errors());
    start.wait();
    for (int i = 0; i < rounds; ++i) {
      pending(bolts, i % 2 == 0 ? "3.10" : "2.45");
      const ovlogic::Outcome<Revaluation> done =
          revalue({.definitive = true, .date = day(2026, 3, 10), .journal = memo_journal,
                   .account = price_differences, .description = "Mutatie magazijnprijs", .article = bolts});
      if (done) {
        ++revalued;
      } else {
        const std::lock_guard lock(refused);
        refusals.push_back(done.message);
      }
    }
    ovbase::kill_thread_managers();
  });
  std::thread posting([&] {
    ovbase::init_thread_managers(ovtest::program_errors());
    {
      const rt::OpenGuard use({Access::ARTIKEL, Access::REGEL, Access::VOORRAAD, Access::DAGBOEKJOURNAAL,
                               Access::GROOTBOEKJOURNAAL});
      EXPECT_TRUE(use.all_open());
      start.wait();
      for (int i = 0; i < 2 * rounds; ++i) {
        const ovlogic::Outcome<MutationPosted> done =
            post_mutation(mutation(i % 2 == 0 ? add_stock : remove_stock, i % 2 == 0 ? "3" : "2"));
        if (done) {
          ++posted;
        } else {
          const std::lock_guard lock(refused);
          refusals.push_back(done.message);
        }
      }
    }
    ovbase::kill_thread_managers();
  });
  go.set_value();
  revaluing.join();
  posting.join();

  for (const std::string& refusal : refusals) EXPECT_NE(refusal, "");
  EXPECT_EQ(revalued + posted + static_cast<int>(refusals.size()), 3 * rounds);
  EXPECT_GT(revalued, 0);
  EXPECT_GT(posted, rounds);
  EXPECT_EQ(mutation_lines().size(), static_cast<std::size_t>(posted) + 1);
  EXPECT_TRUE(index_sound());
  const std::optional<ovlogic::StockFigures> indexed = ovlogic::stock_from_index(bolts, 0);
  ASSERT_TRUE(indexed.has_value());
  std::map<std::int32_t, Decimal> entries;
  Access::GROOTBOEKJOURNAAL->set(&GBJ.IDkey);
  while (Access::GROOTBOEKJOURNAAL->try_next() == Status::Ok) entries[GBJ.ID.value()] += GBJ.BEDRAG.value();
  for (const auto& [id, sum] : entries) EXPECT_TRUE(sum.is_zero()) << "entry " << id;
  EXPECT_EQ(ovlogic::ledger_balance(2026, stock_account, 0, 13), valued(bolts, indexed->technical));
  // Each run kept changed the price once, the last one to what stands now.
  std::vector<std::string> changes;
  {
    const rt::OpenGuard use(*Access::ARTIKELMUTATIEMAGAZIJNPRIJS);
    Access::ARTIKELMUTATIEMAGAZIJNPRIJS->set(&AMM.ArtikelKey);
    while (Access::ARTIKELMUTATIEMAGAZIJNPRIJS->try_next() == Status::Ok)
      changes.push_back(AMM.MAGAZIJNPRIJSNIEUW.value().to_string());
  }
  EXPECT_EQ(changes.size(), static_cast<std::size_t>(revalued));
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(valued(bolts, Decimal(1)).to_string(), changes.back());
}

INSTANTIATE_TEST_SUITE_P(Drivers, StockPosting, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::stock::testing
