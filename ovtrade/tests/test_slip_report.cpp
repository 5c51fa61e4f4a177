// The packing slip list report: the slips of a period, highest number first, each with its date,
// customer, delivery postcode and country (a delivery address's where the slip has one, none
// where that address is gone), shipping method, parcel number, weight, parcels and volume;
// printed and as a sheet, on both stores; only the user's own customers where asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovtrade/slips/slip_report.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::testing {
namespace slip_report_tests {

using ovcodes::testing::KeptDevices;
using ovcodes::testing::KeptFiles;
using ovcodes::testing::raw_insert;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

const rt::DateNum march1 = rt::make_date(2026, 3, 1), march31 = rt::make_date(2026, 3, 31);

class SlipReport : public TradeTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    user_ = GLO::USER.get();
    if (GetParam() && !use_data_server()) return;
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(std::make_shared<KeptDevices>());
  }
  void TearDown() override {
    TradeTest::TearDown();
    if (previous_devices_) rt::report::set_devices(previous_devices_);
    if (previous_opener_) rt::office::set_document_opener(previous_opener_);
    GLO::USER = user_;
  }

  // Slips 20 (Jansen, AB, at his own address, every figure), 21 (Smith, CD, to his address in
  // Aachen), 22 (Smith, to an address that is gone), 23 (Jansen, February: not listed).
  static void world() {
    raw_insert(Access::VERZENDWIJZE, [] {
      VZW.NUMMER = 2;
      VZW.OMSCHRIJVING = "Postpakket";
    });
    struct Customer {
      std::int32_t number;
      const char *name, *region, *postcode, *country;
    };
    for (const Customer& c : {Customer{1001, "Jansen", "AB", "6711AB", "NL"}, Customer{1002, "Smith", "CD", "1000", "BE"}})
      raw_insert(Access::RELATIE, [&] {
        REL.NUMMER = c.number;
        REL.SOORT = "D";
        REL.NAAM = c.name;
        REL.RAYON = c.region;
        REL.POSTCODE = c.postcode;
        REL.LAND = c.country;
        // Wide fields no line prints.
        REL.ADRES = "Dorpsstraat 1";
        REL.PLAATS = "Ede";
      });
    raw_insert(Access::AFLEVERADRES, [] {
      AFL.RELATIE = 1002;
      AFL.NUMMER = 1;
      AFL.POSTCODE = "52062";
      AFL.LAND = "DE";
    });
    struct Slip {
      std::int32_t number, customer, address;
      rt::DateNum date;
      const char* parcel;
      std::int32_t weight;
      std::int16_t parcels;
      const char* volume;
    };
    for (const Slip& p : {Slip{20, 1001, 0, rt::make_date(2026, 3, 5), "3SABC123", 12, 2, "0.125"},
                          Slip{21, 1002, 1, rt::make_date(2026, 3, 6), "", 0, 0, "0"},
                          Slip{22, 1002, 9, rt::make_date(2026, 3, 7), "", 0, 1, "0"},
                          Slip{23, 1001, 0, march1 - 3, "", 0, 0, "0"}})
      raw_insert(Access::VERKOOPPAKBON, [&] {
        VKP.NUMMER = p.number;
        VKP.RELATIE = p.customer;
        VKP.AFLEVERADRES = p.address;
        VKP.DATUM = p.date;
        VKP.VERZENDWIJZE = 2;
        VKP.PAKKETNUMMER = p.parcel;
        VKP.GEWICHT = p.weight;
        VKP.COLLI = p.parcels;
        VKP.VOLUME = dec(p.volume);
        VKP.REFERENTIE = "Niet getoond";
      });
  }

  template <class F>
  Texts printed(F report) {
    return ovcodes::testing::preview_texts(*driver_, "Afdrukvoorbeeld Pakbonnen", report);
  }

  template <class F>
  std::optional<XlsxSheet> sheet(F report) {
    return ovcodes::testing::opened_sheet(*driver_, *documents_, report);
  }

  // The sheet's cells, the date's as the page prints it (without the blank before a day under 10).
  static std::vector<Texts> cells(const XlsxSheet& s, int rows, int columns) {
    auto cells = ovcodes::testing::sheet_cells(s, rows, columns);
    for (Texts& row : cells)
      if (row.size() > 1) row[1] = strip(row[1]);
    return cells;
  }

  std::shared_ptr<KeptFiles> documents_ = std::make_shared<KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
  std::string user_;
};

// Every field a line prints reaches it, of the slip, its shipping method, its customer and its
// delivery address, each line with its own.
TEST_P(SlipReport, EveryPrintedFieldReachesItsLine) {
  if (GetParam() && data_server_schema_.empty()) return;
  world();
  const auto s = sheet([] { ReportPakbonnen(march1, march31, 0, 0, "E", 0); });
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(cells(*s, 5, 10),
            (std::vector<Texts>{
                {"Pakbon", "Datum", "Klant", "Land", "Postcode", "Verzendwijze", "Zending/pakket", "Colli", "Gewicht", "Volume"},
                {"22", "7-03-2026", "Smith", "-", "-", "Postpakket", "-", "1", "-", "-"},
                {"21", "6-03-2026", "Smith", "DE", "52062", "Postpakket", "-", "-", "-", "-"},
                {"20", "5-03-2026", "Jansen", "NL", "6711AB", "Postpakket", "3SABC123", "2", "12 kg", "0.125 m3"},
                {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}}));

  const Texts page = printed([] { ReportPakbonnen(march1, march31, 0, 0, "P", 0); });
  const auto after = [&page](const char* first, std::size_t n) {
    const auto at = std::find(page.begin(), page.end(), first);
    return at == page.end() ? Texts{} : Texts(at, std::min(at + static_cast<std::ptrdiff_t>(n), page.end()));
  };
  EXPECT_EQ(after("20", 7), (Texts{"20", "5-03-2026", "Jansen", "NL-6711AB", "3SABC123", "12 kg", "2"}));
  EXPECT_EQ(after("21", 4), (Texts{"21", "6-03-2026", "Smith", "DE-52062"}));
  EXPECT_EQ(after("22", 4), (Texts{"22", "7-03-2026", "Smith", "1"}));
  for (const char* unprinted : {"23", "Niet getoond", "Dorpsstraat 1", "BE-1000"})
    EXPECT_EQ(std::find(page.begin(), page.end(), unprinted), page.end()) << unprinted;
}

// The own customers are those of the user's territory, which the line itself does not print.
TEST_P(SlipReport, OwnCustomersAreThoseOfTheUsersTerritory) {
  if (GetParam() && data_server_schema_.empty()) return;
  world();
  GLO::USER = "AB";
  const auto s = sheet([] { ReportPakbonnen(march1, march31, 0, 0, "E", 1); });
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(cells(*s, 3, 3),
            (std::vector<Texts>{{"Pakbon", "Datum", "Klant"}, {"20", "5-03-2026", "Jansen"}, {"-", "-", "-"}}));
}

INSTANTIATE_TEST_SUITE_P(Stores, SlipReport, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "DataServer" : "Embedded"; });

}  // namespace slip_report_tests
}  // namespace ovtrade::testing
