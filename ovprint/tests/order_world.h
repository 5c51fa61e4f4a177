#pragma once
// What the document tests share: the library started, an order of the customer with the
// lines each test seeds, on either store.

#include <cstdint>
#include <string_view>
#include <utility>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/tests/trade_world.h"
#include "ovprint/ovprint.h"
#include "runtime/core/date.h"

namespace ovprint::testing {

inline constexpr std::int32_t order_number = 4711;

// A stored line of the order: ordered is what is delivered now plus the back order; its
// amount is ordered times the price.
struct SeedLine {
  const char* number;
  const char* article;
  const char* text;
  const char* deliver = "0";
  const char* back_order = "0";
  std::int32_t slip = 0;
  const char* price = "0";
  std::uint8_t vat = 0;
  const char* extended = "";  // printed under the line
  std::uint8_t hidden = 0;
  std::uint8_t warehouse = 1;
};

class OrderDocumentTest : public ovlogic::testing::TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Ovprint::INIT(nullptr, nullptr);
  }

  // The order's header in VKO's buffer and stored.
  static void seed_order(std::uint8_t status) {
    order_header(status);
    seed(*Access::VERKOOPORDER);
  }
  // The same in the calling thread's buffer only, as a window leaves it for its report.
  static void order_header(std::uint8_t status) {
    VKO.clear();
    VKO.NUMMER = order_number;
    VKO.RELATIE = ovlogic::testing::customer;
    VKO.VALUTA = "EUR";
    VKO.DATUM = rt::make_date(2026, 12, 14);
    VKO.LEVERDATUM = rt::make_date(2026, 12, 18);
    VKO.REFERENTIE = "Bestelling week 51";
    VKO.STATUS = status;
  }

  // The sales VAT codes the lines name: 1 at 21%, 2 at 9%.
  static void seed_vat_codes() {
    for (const auto& [code, percentage] : {std::pair{1, "21"}, std::pair{2, "9"}}) {
      BTW.clear();
      BTW.CODE = code;
      BTW.SOORT = "V";
      BTW.PERCENTAGE = ovlogic::testing::dec(percentage);
      seed(*Access::BTWCODE);
    }
  }

  static void seed_line(const SeedLine& l) {
    using ovlogic::testing::dec;
    REG.clear();
    REG.VERKOOPORDER = order_number;
    REG.VERKOOPORDERREGEL = dec(l.number);
    REG.ARTIKEL = l.article;
    REG.OMSCHRIJVING = l.text;
    REG.EENHEID = "st";
    REG.BESTELD = dec(l.deliver) + dec(l.back_order);
    REG.GELEVERD = dec(l.deliver);
    REG.BACKORDER = dec(l.back_order);
    REG.VERKOOPPAKBON = l.slip;
    REG.MAGAZIJN = l.warehouse;
    REG.PRIJS = dec(l.price);
    REG.EENHEIDPRIJS = dec("1");
    REG.BEDRAG = (dec(l.deliver) + dec(l.back_order)) * dec(l.price);
    REG.BTWCODE = l.vat;
    REG.VERBERGEN = l.hidden;
    REG.OMSCHRIJVINGUITGEBREID = l.extended;
    REG.OMSCHRIJVINGUITGEBREIDFACTUUR = std::string_view(l.extended).empty() ? 0 : 1;
    seed(*Access::REGEL);
  }
};

}  // namespace ovprint::testing
