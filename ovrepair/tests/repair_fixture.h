#pragma once
// The workshop's tests: the code tables' world (a fresh store, user "JAN" with every right, the
// headless driver) with the trade and workshop libraries started, and what the tests seed and
// read back: customers, articles, serial numbers and sales lines, repairs and their lines.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovrepair/ovrepair.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/decimal.h"
#include "runtime/core/text.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/terms_tables.h"

namespace ovrepair::testing {

class RepairTest : public ovcodes::testing::FinanceTest {
protected:
  // The tests of both stores put the tables on the data server first; without one they skip.
  virtual bool on_server() const { return false; }

  void SetUp() override {
    FinanceTest::SetUp();
    if (on_server() && !use_data_server()) return;
    Ovtrade::load();
    Ovrepair::load();
    Ovrepair::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    put(Access::VALUTA, [] {
      VAL.CODE = currency();
      VAL.NAAM = "Euro";
      VAL.KOERS = rt::Decimal(1);
    });
    put(Access::BETALINGSCONDITIE, [] {
      BTC.CODE = 1;
      BTC.OMSCHRIJVING = "30 dagen";
      BTC.VERKOOP = 1;
    });
  }
  // The administration's own currency, in which the tests' customers are served.
  static std::string currency() {
    const std::string own = rt::rtrimmed(GLO::ADMINVALUTA.get());
    return own.empty() ? std::string("EUR") : own;
  }
  void TearDown() override {
    if (IsSkipped()) {
      FinanceTest::TearDown();
      return;
    }
    Ovrepair::KILL();
    Ovrepair::unload();
    Ovtrade::unload();
    FinanceTest::TearDown();
  }

  // Stores one row as it stands, past the table's rules: the tests seed only what they read.
  template <class Fill>
  static void put(rt::FileManager* file, Fill fill) {
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->open(), rt::Severity::Benign);
    file->buffer().clear();
    fill();
    EXPECT_EQ(file->try_insert_unchecked(), rt::data::Status::Ok);
    file->close();
  }

  void customer(std::int32_t number, const char* name, const char* kind = "D", const char* email = "") {
    put(Access::RELATIE, [&] {
      REL.EMAIL = email;
      REL.NUMMER = number;
      REL.NAAM = name;
      REL.SOORT = kind;
    });
  }
  void delivery_address(std::int32_t relation, std::int32_t number, const char* name) {
    put(Access::AFLEVERADRES, [&] {
      AFL.RELATIE = relation;
      AFL.NUMMER = number;
      AFL.NAAM = name;
    });
  }
  // A sales order of `relation` (to its delivery address `address`) with one line of `article`.
  void sale(std::int32_t order, std::int32_t relation, std::int32_t address, const char* article,
            const char* description) {
    put(Access::VERKOOPORDER, [&] {
      VKO.NUMMER = order;
      VKO.RELATIE = relation;
      VKO.AFLEVERADRES = address;
      VKO.STATUS = 9;
    });
    put(Access::REGEL, [&] {
      REG.VERKOOPORDER = order;
      REG.VERKOOPORDERREGEL = rt::Decimal(1);
      REG.ARTIKEL = article;
      REG.OMSCHRIJVING = description;
    });
  }
  void serial(const char* number, std::int32_t order = 0, std::int32_t guarantee_day = 0) {
    put(Access::SERIENUMMER, [&] {
      SER.NUMMER = number;
      SER.VERKOOPORDER = order;
      SER.VERKOOPREGEL = rt::Decimal(order != 0 ? 1 : 0);
      SER.VERKOOPGARANTIEDATUM = guarantee_day;
    });
  }
  void repair(std::int32_t number, std::uint8_t status, std::int32_t relation, const char* serial_number = "",
              std::uint8_t printed = 0, std::int32_t address = 0) {
    put(Access::REPARATIE, [&] {
      REP.AFGEDRUKT = printed;
      REP.AFLEVERADRES = address;
      REP.NUMMER = number;
      REP.STATUS = status;
      REP.RELATIE = relation;
      REP.DATUM = 46000 + number;
      REP.VALUTA = currency();
      REP.BETALINGSCONDITIE = 1;
      REP.SERIENUMMER = serial_number;
    });
  }
  struct Article {
    const char* code;
    double ean = 0;
    std::int32_t packing = 0;
    bool stock = false;
    const char* follow_up = "";
    const char* price = "0";
  };
  void articles(std::initializer_list<Article> rows) {
    for (const Article& a : rows) {
      put(Access::ARTIKEL, [&] {
        ART.CODE = a.code;
        ART.OMSCHRIJVING = std::string("Onderdeel ") + a.code;
        ART.EAN = a.ean;
        ART.EENHEIDVERPAKKING = a.packing;
        ART.VOORRAAD = a.stock ? 1 : 0;
        ART.VERVOLGARTIKEL = a.follow_up;
        ART.VERVOLGAANTAL = 1;
        ART.EENHEIDPRIJS = rt::Decimal(1);
      });
      put(Access::PRIJSVERKOOP, [&] {
        PRV.ARTIKEL = a.code;
        PRV.VALUTA = currency();
        PRV.PRIJS = *rt::Decimal::parse(a.price);
      });
    }
  }
  // A line of repair `repair` as the store holds it.
  void line(std::int32_t repair, const char* number, const char* article, const char* quantity,
            std::uint8_t warehouse = 0, const char* amount = "0", std::uint8_t vat = 0) {
    put(Access::REGEL, [&] {
      REG.REPARATIE = repair;
      REG.REPARATIEREGEL = *rt::Decimal::parse(number);
      REG.ARTIKEL = article;
      REG.BESTELD = *rt::Decimal::parse(quantity);
      REG.GELEVERD = *rt::Decimal::parse(quantity);
      REG.MAGAZIJN = warehouse;
      REG.BEDRAG = *rt::Decimal::parse(amount);
      REG.BTWCODE = vat;
    });
  }
  // The stored lines of repair `repair` as "number|article|quantity|warehouse".
  std::vector<std::string> stored_lines(std::int32_t repair) {
    std::vector<std::string> out;
    rt::FileManager& f = *Access::REGEL;
    if (f.open() != rt::Severity::Benign) return out;
    REG.clear();
    REG.REPARATIE = repair;
    f.set_from(REG.ReparatieKey);
    while (f.try_next() == rt::data::Status::Ok && REG.REPARATIE.value() == repair)
      out.push_back(REG.REPARATIEREGEL.value().normalized().to_string() + "|" + rt::rtrimmed(REG.ARTIKEL) + "|" +
                    REG.GELEVERD.value().normalized().to_string() + "|" + std::to_string(REG.MAGAZIJN.value()));
    f.close();
    return out;
  }
  bool repair_stored(std::int32_t number) {
    rt::FileManager& f = *Access::REPARATIE;
    if (f.open() != rt::Severity::Benign) return false;
    REP.NUMMER = number;
    const bool found = f.try_fetch(REP.NummerKey) == rt::data::Status::Ok;
    f.close();
    return found;
  }

  // The stored serial numbers as "number|term|sales date|repair date".
  std::vector<std::string> stored_serials() {
    std::vector<std::string> out;
    rt::FileManager& f = *Access::SERIENUMMER;
    if (f.open() != rt::Severity::Benign) return out;
    f.set(&SER.NummerKey);
    while (f.try_next() == rt::data::Status::Ok)
      out.push_back(SER.NUMMER.str() + "|" + std::to_string(SER.VERKOOPGARANTIE.value()) + "|" +
                    std::to_string(SER.VERKOOPGARANTIEDATUM.get_int()) + "|" +
                    std::to_string(SER.REPARATIEGARANTIEDATUM.get_int()));
    f.close();
    return out;
  }
};

// The same on the embedded store and on the PostgreSQL test server.
template <class Base>
class OnBothStores : public Base, public ::testing::WithParamInterface<bool> {
protected:
  bool on_server() const override { return GetParam(); }
};
inline std::string store_name(const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; }

}  // namespace ovrepair::testing
