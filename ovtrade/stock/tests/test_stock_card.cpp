// The article stock card on both stores: the key it reads its movements by, which a store of the
// lines kept before it came gets on opening; the card window after receipts, a delivery and a
// mutation, with its signs, references, running total and index warning; the printed card and
// its sheet over a period; the options window's refusal of an end before the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ovadmin/maintenance/stock_index.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "ovlogic/windows.h"
#include "ovcodes/tests/report_support.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/stock/stock_card.h"
#include "runtime/data/driver.h"
#include "runtime/data/read_check.h"
#include "runtime/data/stores.h"
#include "runtime/data/table.h"
#include "runtime/core/default_ini.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/driver.h"
#include "tests/program.h"

namespace ovtrade::stock::testing {
namespace {

using orders::testing::bolts;
using orders::testing::day;
using ovlogic::testing::dec;
using rt::data::Status;

// ---- The key of the card ---------------------------------------------------------------------

class CardKey : public ovlogic::testing::TradeTest {};

// A store that kept the lines before the card's key came opens them and gets the key: the older
// definition is refused afterwards, as a table a newer program changed, and the rows stay.
TEST_P(CardKey, AStoreOfTheOlderLinesGetsTheKeyOnOpening) {
  const std::string card_key = rt::declared_sort<REGEL>({"ARTIKEL", "MAGAZIJN", "MAGAZIJNDATUM"});
  rt::TableDef older = REGEL::definition();
  older.info.version = 1;
  std::erase_if(older.keys, [&](const rt::KeyDef& k) { return k.name == card_key; });
  ASSERT_EQ(older.keys.size() + 1, REGEL::definition().keys.size());

  rt::data::Connection& c = rt::data::store(rt::Storage::Server)->connection();
  const std::string file = "\\001\\REGELOUD";
  if (c.exists(older, file)) {
    ASSERT_EQ(c.remove(older, file), Status::Ok) << c.last_error();
  }
  {
    std::unique_ptr<rt::data::TableStore> old_store;
    ASSERT_EQ(c.open(older, file, true, old_store), Status::Ok) << c.last_error();
    for (const int d : {12, 3}) {
      REGEL r;
      r.ARTIKEL = bolts;
      r.MAGAZIJN = 1;
      r.MAGAZIJNDATUM = day(2026, 2, d);
      r.GELEVERD = dec("5");
      rt::data::RowId id = 0;
      ASSERT_EQ(old_store->insert(r, id), Status::Ok) << c.last_error();
    }
  }
  {
    std::unique_ptr<rt::data::TableStore> upgraded;
    ASSERT_EQ(c.open(REGEL::definition(), file, false, upgraded), Status::Ok) << c.last_error();
    REGEL r;
    r.ARTIKEL = bolts;
    r.MAGAZIJN = 1;
    r.MAGAZIJNDATUM = day(2026, 2, 7);
    rt::data::RowId id = 0;
    EXPECT_EQ(upgraded->insert(r, id), Status::Ok) << c.last_error();
  }
  std::unique_ptr<rt::data::TableStore> again;
  EXPECT_EQ(c.open(older, file, false, again), Status::StoreError);
  EXPECT_NE(c.last_error().find("nieuwere versie"), std::string::npos) << c.last_error();
  EXPECT_EQ(c.remove(REGEL::definition(), file), Status::Ok) << c.last_error();
}

INSTANTIATE_TEST_SUITE_P(Drivers, CardKey, ::testing::Values(false, true),
                         [](const auto& i) { return std::string(i.param ? "Postgres" : "Sqlite"); });

// ---- The card ------------------------------------------------------------------------------

namespace fs = std::filesystem;
using rt::ui::testing::Screen;

// The bolts in warehouse 1, written out of date order: two receipts of purchase order 2040-03,
// a delivery of sales order 1 on packing slip 55 (its line naming the purchase order as well),
// a removal booked by hand and a repair's part. Beside them a receipt in warehouse 2 and an
// open order line, neither of which moved stock here.
class StockCard : public orders::testing::Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped()) return;
    GLO::BOEKINGSDATUM = day(2026, 3, 10);
    GLO::MAGAZIJN = 1;
    rt::set_default_ini_folder(folder_);
    previous_opener_ = rt::office::set_document_opener(opener_);
    ASSERT_EQ(Access::INKOOPORDER->open(), rt::Severity::Benign);
    if (!copied()) world();
  }
  void TearDown() override {
    rt::office::set_document_opener(previous_opener_);
    rt::set_default_ini_folder({});
    GLO::MAGAZIJN = 0;
    Processing::TearDown();
  }

  static void world() {
    IKO.clear();
    IKO.ID = 7;
    IKO.NUMMER = 2040;
    IKO.VOLGNUMMER = 3;
    IKO.RELATIE = ovlogic::testing::supplier;
    IKO.STATUS = 9;
    seed(*Access::INKOOPORDER);
    struct Move {
      rt::DateNum date;
      const char* delivered;
      std::int32_t order, slip, purchase, repair;
      std::uint8_t warehouse;
      const char* description;
    };
    const Move moves[] = {
        {day(2026, 2, 10), "5", 0, 0, 7, 0, 1, "Ontvangst"},
        {day(2026, 1, 5), "10", 0, 0, 7, 0, 1, "Ontvangst"},
        {day(2026, 2, 1), "3", 1, 55, 7, 0, 1, "Levering"},
        {day(2026, 3, 1), "-2", 0, 0, 0, 0, 1, "Breuk"},
        {day(2026, 3, 15), "1.5", 0, 0, 0, 12, 1, "Onderdeel"},
        {day(2026, 2, 2), "4", 0, 0, 7, 0, 2, "Elders"},
        {0, "6", 2, 0, 0, 0, 1, "Open order"},
    };
    int line = 0;
    for (const Move& m : moves) {
      REG.clear();
      REG.INKOOPREGEL = dec(std::to_string(++line).c_str());
      REG.ARTIKEL = bolts;
      REG.OMSCHRIJVING = m.description;
      REG.MAGAZIJN = m.warehouse;
      REG.MAGAZIJNDATUM = m.date;
      REG.GELEVERD = dec(m.delivered);
      REG.VERKOOPORDER = m.order;
      REG.VERKOOPPAKBON = m.slip;
      REG.INKOOPID = m.purchase;
      REG.REPARATIE = m.repair;
      seed(*Access::REGEL);
    }
  }

  // The index row of the bolts in warehouse 1 at `quantity`.
  static void index_at(const char* quantity) {
    VRD.clear();
    VRD.ARTIKEL = bolts;
    VRD.MAGAZIJN = 1;
    const bool there = Access::VOORRAAD->try_fetch(VRD.ArtikelKey) == Status::Ok;
    VRD.AANTAL = dec(quantity);
    ASSERT_EQ(there ? Access::VOORRAAD->try_update() : Access::VOORRAAD->try_insert(), Status::Ok);
  }

  static auto card(rt::ui::testing::Driver& driver, std::string warehouse) {
    return driver.start("BrowseArtikelkaart", [warehouse] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      ovlogic::set_request(rt::ui::Request::None);
      BrowseArtikelkaart(bolts, warehouse);
      ovbase::kill_thread_managers();
      return 0;
    });
  }

  // The card run as its options window runs it, on a thread of its own.
  static std::function<void()> report(rt::DateNum from, rt::DateNum to, std::string output) {
    return [from, to, output] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      ReportArtikelkaart(bolts, 1, from, to, output);
      ovbase::kill_thread_managers();
    };
  }

  std::shared_ptr<ovcodes::testing::KeptFiles> opener_ = std::make_shared<ovcodes::testing::KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

using Rows = std::vector<std::vector<std::string>>;

std::string trim(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Every movement in warehouse 1 by its date, each with the sign of its direction and the document
// it belongs to; the total of them all; the index row's warning while it differs, gone after the
// repair; and the other order of the date column on a click.
TEST_P(StockCard, TheWindowShowsTheMovementsByDateWithTheirStock) {
  // The repair the card calls by name rebuilds the row from the lines.
  std::vector<std::vector<std::string>> repaired;
  ovbase::set_procedure_finder([&repaired](std::string_view name) -> ovbase::NamedProcedure {
    if (name != "ProcessVoorraadIndexeren") return {};
    return [&repaired](const std::vector<std::string>& a) {
      repaired.push_back(a);
      ovlogic::refresh_stock_row(a.at(0), static_cast<std::uint8_t>(std::stoi(a.at(1))));
      return rt::ui::Result();
    };
  });
  index_at("11");
  rt::ui::testing::Driver driver;
  auto run = card(driver, "");  // as the article form opens it: the user's warehouse
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Artikelkaart");
  const Rows by_date = {
      {" 5-01-2026", "10", "Bij", "Inkooporder 2040-03"},
      {" 1-02-2026", "3", "Af", "Verkooporder 1 Pakbon 55"},
      {"10-02-2026", "5", "Bij", "Inkooporder 2040-03"},
      {" 1-03-2026", "2", "Af", "Breuk"},
      {"15-03-2026", "1,5", "Af", "Reparatieopdracht 12"},
  };
  EXPECT_EQ(s.rows("?Browse"), by_date);
  EXPECT_EQ(trim(s.value("?LOC:Magazijn")), "1");
  EXPECT_EQ(trim(s.text("?MAG:Naam")), "Hoofdmagazijn");
  EXPECT_EQ(trim(s.text("?LOC:Totaal")), "8,50");
  EXPECT_FALSE(s.hidden("?Correctie"));
  EXPECT_EQ(trim(s.text("?VRD:Aantal")), "Aantal (voorraadindexrecord): 11");

  s.press("?Correctie");
  s = run.screen();
  EXPECT_EQ(repaired, (std::vector<std::vector<std::string>>{{bolts, "1"}}));
  EXPECT_TRUE(s.hidden("?Correctie"));
  EXPECT_TRUE(s.hidden("?VRD:Aantal"));

  s.header_click("?Browse", 0);
  s = run.screen();
  EXPECT_EQ(s.rows("?Browse"), Rows(by_date.rbegin(), by_date.rend()));

  // Warehouse 2 holds its receipt alone, a whole number.
  s.type("?LOC:Magazijn", "2");
  s = run.screen();
  EXPECT_EQ(s.rows("?Browse"), (Rows{{" 2-02-2026", "4", "Bij", "Inkooporder 2040-03"}}));
  EXPECT_EQ(trim(s.text("?LOC:Totaal")), "4");

  // A warehouse that is not there opens the lookup; leaving it keeps the number typed, the rows
  // as they were and the focus on the number.
  s.type("?LOC:Magazijn", "7");
  Screen lookup = run.screen();
  EXPECT_EQ(lookup.caption(), "Selecteer een magazijn");
  lookup.close();
  s = run.screen();
  EXPECT_EQ(s.caption(), "Artikelkaart");
  EXPECT_EQ(s.focus(), "?LOC:Magazijn");
  EXPECT_EQ(trim(s.value("?LOC:Magazijn")), "7");
  EXPECT_EQ(s.rows("?Browse"), (Rows{{" 2-02-2026", "4", "Bij", "Inkooporder 2040-03"}}));
  s.close();
  run.result();
  ovbase::set_procedure_finder(nullptr);
  ovtest::program_settings().remove("BrowseArtikelkaart", "SortHeader_1");
}

// "Aantal" sorts by the quantity with the sign its direction gives it, the store's order page
// by page: the removal booked as -2 without an order goes out as far as a sale's 2 does not.
TEST_P(StockCard, TheQuantitySortsByItsSignedValuePageByPage) {
  rt::ui::testing::Driver driver;
  auto run = card(driver, "1");
  Screen s = run.screen();
  s.resize_list("?Browse", 2);
  // Every row once, in the order the pages give them.
  const auto walked = [&s, &run] {
    s = run.screen();
    s.scroll("?Browse", rt::ui::EventKind::ScrollTop);
    Rows shown;
    for (int page = 0; page < 5; ++page) {
      for (const std::vector<std::string>& row : s.rows("?Browse"))
        if (std::find(shown.begin(), shown.end(), row) == shown.end()) shown.push_back(row);
      s.scroll("?Browse", rt::ui::EventKind::PageDown);
    }
    return shown;
  };
  const Rows rising = {
      {" 1-02-2026", "3", "Af", "Verkooporder 1 Pakbon 55"},
      {" 1-03-2026", "2", "Af", "Breuk"},
      {"15-03-2026", "1,5", "Af", "Reparatieopdracht 12"},
      {"10-02-2026", "5", "Bij", "Inkooporder 2040-03"},
      {" 5-01-2026", "10", "Bij", "Inkooporder 2040-03"},
  };
  s.header_click("?Browse", 1);
  EXPECT_EQ(walked(), rising);
  s.header_click("?Browse", 1);
  EXPECT_EQ(walked(), Rows(rising.rbegin(), rising.rend()));
  s.close();
  run.result();
  ovtest::program_settings().remove("BrowseArtikelkaart", "SortHeader_1");
}

// "Correctie" runs the index rebuild itself for the card's article and warehouse: its review of
// the one difference, its closing message, and the card agreeing with the rebuilt row after.
TEST_P(StockCard, CorrectieRebuildsTheIndexRowOfTheArticleInTheWarehouse) {
  std::vector<std::vector<std::string>> asked;
  ovbase::set_procedure_finder([&asked](std::string_view name) -> ovbase::NamedProcedure {
    if (name != "ProcessVoorraadIndexeren") return {};
    return [&asked](const std::vector<std::string>& a) {
      asked.push_back(a);
      ProcessVoorraadIndexeren(a.at(0), static_cast<std::uint8_t>(std::stoi(a.at(1))));
      return rt::ui::Result();
    };
  });
  index_at("11");
  rt::ui::testing::Driver driver;
  auto run = card(driver, "1");
  Screen s = run.screen();
  ASSERT_FALSE(s.hidden("?Correctie"));
  EXPECT_TRUE(s.enabled("?Correctie"));
  s.press("?Correctie");

  std::vector<std::string> told;
  std::vector<std::vector<std::string>> log;
  for (int waited = 0; waited < 3000; ++waited) {
    Screen now = run.screen();
    if (now.kind() == rt::ui::WindowKind::Message) {
      told.push_back(now.message().title);
      now.answer(rt::MessageAnswer::Ok);
    } else if (now.caption() == "Voorraad indexeren" && !now.hidden("?OK")) {
      log = now.rows("?LogQueue");
      now.press("?OK");
    } else if (now.caption() == "Artikelkaart" && !told.empty()) {
      s = now;
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  EXPECT_EQ(asked, (std::vector<std::vector<std::string>>{{bolts, "1"}}));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(trim(log[0].front()), bolts);
  EXPECT_EQ(told, std::vector<std::string>{"Gereed"});
  EXPECT_TRUE(s.hidden("?Correctie"));
  EXPECT_TRUE(s.hidden("?VRD:Aantal"));
  EXPECT_EQ(trim(s.text("?LOC:Totaal")), "8,50");
  s.close();
  run.result();
  ovbase::set_procedure_finder(nullptr);

  VRD.clear();
  VRD.ARTIKEL = bolts;
  VRD.MAGAZIJN = 1;
  ASSERT_EQ(Access::VOORRAAD->try_fetch(VRD.ArtikelKey), Status::Ok);
  EXPECT_EQ(VRD.AANTAL.value(), dec("8.5"));
}

TEST(StockCardTotal, WholeOrWithTwoDecimals) {
  const struct {
    const char* total;
    const char* shown;
  } cases[] = {{"12", "12"}, {"12.5", "12,50"}, {"-3", "-3"}, {"1234567", "1.234.567"}, {"-1234.25", "-1.234,25"}, {"0", "0"}};
  for (const auto& c : cases) EXPECT_EQ(ovtrade::stock::card_total_text(dec(c.total)), c.shown) << c.total;
}

// Over a period: the movements before it make the opening stock above its first line, those
// after it count nowhere; without one every movement shows and the closing stock is their sum.
TEST_P(StockCard, ThePrintedCardOpensAndClosesThePeriod) {
  const fs::path pdf = folder_ / "kaart.pdf";
  const ovcodes::testing::PdfFrontEnd front_end(pdf);
  rt::ui::testing::Driver driver;
  auto run = driver.start("Report", [] {
    report(day(2026, 2, 1), day(2026, 3, 1), "P")();
    return 0;
  });
  ovcodes::testing::save_preview_as_pdf(driver, "Afdrukvoorbeeld Artikelkaart");
  run.result();
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = ovcodes::testing::pdf_text(pdf);
  // In reading order: the heading, the opening stock, the period's three lines, the closing stock.
  const std::vector<std::string> in_order = {
      "Artikelkaart", "Artikel: BOUT", "Magazijn: 1 Hoofdmagazijn", "Tijdvak: 01-02-2026 t/m 01-03-2026",
      "Beginvoorraad per 01-02-2026", "10", "1-02-2026", "Verkooporder 1 Pakbon 55", "Af", "10-02-2026",
      "Inkooporder 2040-03", "Bij", "1-03-2026", "Breuk", "Voorraad", "10"};
  std::size_t at = 0;
  for (const std::string& t : in_order) {
    const std::size_t found = text.find(t, at);
    ASSERT_NE(found, std::string::npos) << "'" << t << "' after " << at << " in\n" << text;
    at = found + t.size();
  }
  for (const char* absent : {"5-01-2026", "15-03-2026", "Reparatieopdracht", "Elders"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in\n" << text;
  const std::string info = ovcodes::testing::output_of("pdfinfo '" + pdf.string() + "' 2>&1");
  EXPECT_NE(info.find("Author:          Ovtrade"), std::string::npos) << info;

  const std::vector<std::string> all = ovcodes::testing::preview_texts(driver, "Afdrukvoorbeeld Artikelkaart", report(0, 0, "P"));
  const auto has = [&all](const std::string& t) { return std::find(all.begin(), all.end(), t) != all.end(); };
  EXPECT_FALSE(std::any_of(all.begin(), all.end(), [](const std::string& t) { return t.starts_with("Beginvoorraad"); }));
  EXPECT_FALSE(std::any_of(all.begin(), all.end(), [](const std::string& t) { return t.starts_with("Tijdvak"); }));
  for (const char* t : {"5-01-2026", "15-03-2026", "Reparatieopdracht 12", "8,5"}) EXPECT_TRUE(has(t)) << t;
}

// The sheet: the article and warehouse above the titles, the quantities signed as numbers, the
// codes as text, and the closing stock as the sum of the column; no sheet where no line shows.
TEST_P(StockCard, TheSheetHoldsTheSignedQuantitiesAndTheirSum) {
  rt::ui::testing::Driver driver;
  const struct {
    const char* name;
    rt::DateNum from, to;
    int titles;  // the titles' row
    Rows lines;  // from the row after the titles: date, reference, quantity
  } cases[] = {
      {"every movement", 0, 0, 4,
       {{"05-01-2026", "Inkooporder 2040-03", "10"},
        {"01-02-2026", "Verkooporder 1 Pakbon 55", "-3"},
        {"10-02-2026", "Inkooporder 2040-03", "5"},
        {"01-03-2026", "Breuk", "-2"},
        {"15-03-2026", "Reparatieopdracht 12", "-1.5"}}},
      {"a period", day(2026, 2, 10), day(2026, 3, 14), 5,
       {{"-", "Beginvoorraad per 10-02-2026", "7"}, {"10-02-2026", "Inkooporder 2040-03", "5"}, {"01-03-2026", "Breuk", "-2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sheet = ovcodes::testing::opened_sheet(driver, *opener_, report(c.from, c.to, "E"));
    ASSERT_TRUE(sheet.has_value());
    const auto* code = sheet->cell("B1");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->value, bolts);
    EXPECT_EQ(code->type, "s");
    const auto* warehouse = sheet->cell("B2");
    ASSERT_NE(warehouse, nullptr);
    EXPECT_EQ(warehouse->type, "n");
    EXPECT_EQ(warehouse->value, "1");
    const auto heading = ovcodes::testing::sheet_cells(*sheet, 3, 3);
    EXPECT_EQ(heading[0], (std::vector<std::string>{"Artikel:", bolts, bolts}));
    EXPECT_EQ(heading[2][0], c.from != 0 ? "Tijdvak:" : "-");
    const std::string titles = std::to_string(c.titles);
    EXPECT_EQ(sheet->cell("A" + titles)->value, "Datum");
    EXPECT_TRUE(sheet->cell("A" + titles)->bold);
    EXPECT_EQ(sheet->cell("D" + titles)->value, "Mutatie");
    const int first = c.titles + 1;
    const int last = c.titles + static_cast<int>(c.lines.size());
    for (int row = first; row <= last; ++row) {
      const auto& want = c.lines[static_cast<std::size_t>(row - first)];
      const std::string r = std::to_string(row);
      EXPECT_EQ(sheet->cell("A" + r) != nullptr ? sheet->cell("A" + r)->value : "-", want[0]) << r;
      EXPECT_EQ(sheet->cell("B" + r), nullptr) << r;
      ASSERT_NE(sheet->cell("C" + r), nullptr) << r;
      EXPECT_EQ(sheet->cell("C" + r)->value, want[1]) << r;
      ASSERT_NE(sheet->cell("D" + r), nullptr) << r;
      EXPECT_EQ(sheet->cell("D" + r)->type, "n") << r;
      EXPECT_EQ(sheet->cell("D" + r)->value, want[2]) << r;
    }
    const std::string total = std::to_string(last + 1);
    ASSERT_NE(sheet->cell("C" + total), nullptr);
    EXPECT_EQ(sheet->cell("C" + total)->value, "Voorraad");
    EXPECT_TRUE(sheet->cell("C" + total)->bold);
    ASSERT_NE(sheet->cell("D" + total), nullptr);
    EXPECT_EQ(sheet->cell("D" + total)->formula, "SUM(D" + std::to_string(first) + ":D" + std::to_string(last) + ")");
  }
  // A period after every movement, or one of a warehouse without any: nothing to write, no sheet.
  EXPECT_FALSE(ovcodes::testing::opened_sheet(driver, *opener_, report(day(2026, 4, 1), day(2026, 4, 30), "E")).has_value());
  EXPECT_FALSE(ovcodes::testing::opened_sheet(driver, *opener_, [] {
                 ovbase::init_thread_managers(ovlogic::testing::program_errors());
                 ReportArtikelkaart(bolts, 3, 0, 0, "E");
                 ovbase::kill_thread_managers();
               }).has_value());
}

// An end before the start is refused on OK with the focus on the end; the window stays and
// prints nothing until the end is set right.
TEST_P(StockCard, TheOptionsRefuseAnEndBeforeTheStart) {
  const fs::path pdf = folder_ / "periode.pdf";
  const ovcodes::testing::PdfFrontEnd front_end(pdf);
  rt::ui::testing::Driver driver;
  auto run = driver.start("PresetArtikelkaart", [] {
    ovbase::init_thread_managers(ovlogic::testing::program_errors());
    PresetArtikelkaart(bolts, "1");
    ovbase::kill_thread_managers();
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Afdrukken artikelkaart");
  EXPECT_FALSE(s.enabled("?LOC:Tot"));
  s.check("?LOC:AlleMutaties", false);
  s = run.screen();
  EXPECT_TRUE(s.enabled("?LOC:Tot"));
  EXPECT_EQ(trim(s.value("?LOC:Van")), "1-01-2026");
  EXPECT_EQ(trim(s.value("?LOC:Tot")), "10-03-2026");
  s.type("?LOC:Tot", "31-12-2025");
  s.press("?OK");
  Screen m = run.screen();
  ASSERT_EQ(m.kind(), rt::ui::WindowKind::Message);
  EXPECT_NE(m.message().text.find("einddatum"), std::string::npos) << m.message().text;
  m.close();
  s = run.screen();
  EXPECT_EQ(s.caption(), "Afdrukken artikelkaart");
  EXPECT_EQ(s.focus(), "?LOC:Tot");
  s.type("?LOC:Tot", "28-02-2026");
  s.press("?OK");
  ovcodes::testing::save_preview_as_pdf(driver, "Afdrukvoorbeeld Artikelkaart");
  run.result();
  const std::string text = ovcodes::testing::pdf_text(pdf);
  EXPECT_NE(text.find("Tijdvak: 01-01-2026 t/m 28-02-2026"), std::string::npos) << text;
  EXPECT_EQ(text.find("Breuk"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Drivers, StockCard, ::testing::Values(false, true),
                         [](const auto& i) { return std::string(i.param ? "Postgres" : "Sqlite"); });

}  // namespace
}  // namespace ovtrade::stock::testing
