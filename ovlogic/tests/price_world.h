#pragma once
// A small trading world for the price tests: currencies, groups, articles, customers and
// suppliers with their list prices, agreements and purchase prices, in the embedded store or,
// for the "postgres" instance of a test, on the PostgreSQL test server.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/data/stores.h"
#include "tests/pg_test_server.h"

namespace ovlogic::testing {

inline rt::Decimal dec(const char* text) { return *rt::Decimal::parse(text); }

#define OVLOGIC_PRICE_TABLES(X) X(ARTIKEL) X(GROEP) X(RELATIE) X(PRIJSVERKOOP) X(PRIJSAFSPRAAK) X(PRIJSINKOOP) X(VALUTA) X(LAND)

class PriceWorld : public OvlogicTest, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    OvlogicTest::SetUp();
    if (std::string(GetParam()) == "postgres" && !use_data_server()) return;
#define OVLOGIC_NAME_FILE(table) BST::table = std::string("\\001\\" #table);
    OVLOGIC_PRICE_TABLES(OVLOGIC_NAME_FILE)
#undef OVLOGIC_NAME_FILE
    GLO::ADMINVALUTA = "EUR";
    ovbase::init_thread_managers(program_errors());
    insert(Access::LAND, [] {
      LND.CODE = "NL";
      LND.NAAM = "Nederland";
    });
  }
  void TearDown() override {
#define OVLOGIC_CLEAR_NAME(table) BST::table = std::string();
    OVLOGIC_PRICE_TABLES(OVLOGIC_CLEAR_NAME)
#undef OVLOGIC_CLEAR_NAME
    GLO::ADMINVALUTA = "";
    OvlogicTest::TearDown();
  }

  // Stores a row of the table after `fill` filled the cleared buffer.
  static void insert(rt::FileManager* file, const std::function<void()>& fill) {
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->open(), rt::Severity::Benign);
    file->buffer().clear();
    fill();
    EXPECT_EQ(file->insert(), rt::Severity::Benign) << file->label() << ": " << file->refused_text();
    file->close();
  }

  static void currency(const char* code, const char* rate) {
    insert(Access::VALUTA, [&] {
      VAL.CODE = code;
      VAL.KOERS = dec(rate);
      VAL.AFRONDING = dec("0.01");
    });
  }
  // Kind "A" article group or "D"/"C" relation group, with its agreement's discount and level.
  static void group(int number, const char* kind, const char* discount, int level = 0) {
    insert(Access::GROEP, [&] {
      GRP.NUMMER = number;
      GRP.SOORT = kind;
      GRP.NAAM = std::string("Groep ") + std::to_string(number);
      GRP.AFSPRAAKKORTING = dec(discount);
      GRP.AFSPRAAKSTAFFEL = level;
    });
  }
  static void article(const char* code, int group_number, std::int64_t packing = 0) {
    insert(Access::ARTIKEL, [&] {
      ART.CODE = code;
      ART.OMSCHRIJVING = std::string("Artikel ") + code;
      ART.GROEP = group_number;
      ART.EENHEIDVERPAKKING = packing;
    });
  }
  // A relation of the kind ("D" customer, "C" supplier) in its relation group.
  static void relation(int number, const char* kind, int group_number, const char* discount, int level = 0) {
    insert(Access::RELATIE, [&] {
      REL.LAND = "NL";
      REL.NUMMER = number;
      REL.SOORT = kind;
      REL.NAAM = std::string("Relatie ") + std::to_string(number);
      REL.GROEP = group_number;
      REL.KORTING = dec(discount);
      REL.STAFFEL = level;
    });
  }

  rt::DateNum today_ = rt::today();
};

// The instances every price test runs in: the embedded store and the PostgreSQL test server.
#define OVLOGIC_ON_BOTH_STORES(Fixture)                                                         \
  INSTANTIATE_TEST_SUITE_P(Stores, Fixture, ::testing::Values("sqlite", "postgres"),          \
                           [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); })

}  // namespace ovlogic::testing
