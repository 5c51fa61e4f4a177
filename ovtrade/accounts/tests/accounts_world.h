#pragma once
// The relation views' tests: the trade library started over the code tables' world, on the
// embedded store or the PostgreSQL test server, with a small ledger: debtor 1001 with three open
// invoices (one in dollars), creditor 2001 with a purchase invoice, the bank journal and an empty
// bank entry of March 2026 to book into.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/ledger.h"
#include "runtime/ui/kit/registry.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/core/text.h"

namespace ovtrade::testing {

inline rt::DateNum day(int month, int d) { return rt::make_date(2026, month, d); }

class AccountsWorld : public TradeTest, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    if (std::string(GetParam()) == "postgres" && !use_data_server()) return;
    // The windows call each other by name, as in the program: through the registered windows.
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      if (const auto it = stand_ins_.find(std::string(name)); it != stand_ins_.end()) return it->second;
      const std::optional<rt::ui::DeclaredWindow> w = rt::ui::declared_window(name);
      if (!w) return {};
      return [w = *w](const std::vector<std::string>& a) { return rt::ui::run_declared(w, a); };
    });
    GLO::ADMINVALUTA = "EUR";
    GLO::ADMINMUNT = "€";
    GLO::BOEKINGSDATUM = day(3, 10);
    GLO::BOEKJAAR = 2026;
    for (const auto& [number, name] : std::vector<std::pair<int, const char*>>{
             {1100, "Bank"}, {1300, "Debiteuren"}, {1600, "Crediteuren"}, {8000, "Omzet"}, {8990, "Betalingsverschillen"}}) {
      SCH.clear();
      SCH.NUMMER = number;
      SCH.NAAM = name;
      SCH.SOORT = "B";
      seed(*Access::SCHEMA);
    }
    DGB.clear();
    DGB.NUMMER = 2;
    DGB.NAAM = "Bank";
    DGB.SOORT = "B";
    DGB.REKENING = 1100;
    seed(*Access::DAGBOEK);
    DGB.clear();
    DGB.NUMMER = 6;
    DGB.NAAM = "Memoriaal";
    DGB.SOORT = "M";
    seed(*Access::DAGBOEK);
    for (const auto& [number, kind, account] : std::vector<std::tuple<int, const char*, int>>{{10, "D", 1300}, {20, "C", 1600}}) {
      GRP.clear();
      GRP.NUMMER = number;
      GRP.SOORT = kind;
      GRP.REKENING = account;
      seed(*Access::GROEP);
    }
    for (const auto& [number, kind, account, customer] : std::vector<std::tuple<int, const char*, int, const char*>>{
             {1001, "D", 1300, ""}, {1002, "D", 1300, ""}, {2001, "C", 1600, "K-77"}}) {
      REL.clear();
      REL.NUMMER = number;
      REL.SOORT = kind;
      REL.NAAM = "Relatie " + std::to_string(number);
      REL.ZOEKNAAM = "R" + std::to_string(number);
      REL.GROEP = account == 1300 ? 10 : 20;
      REL.KLANTNUMMER = customer;
      REL.TELEFOON = "0511-" + std::to_string(number);
      // The first debtor has a credit limit, belongs to territory "PV" and deals in dollars.
      REL.KREDIETLIMIET = dec(number == 1001 ? "1000.00" : "0");
      REL.RAYON = number == 1001 ? "PV" : "";
      REL.VALUTA = number == 1001 ? "USD" : "EUR";
      seed(*Access::RELATIE);
    }
    VAL.clear();
    VAL.CODE = "USD";
    VAL.MUNT = "$";
    VAL.KOERS = dec("0.900000");
    seed(*Access::VALUTA);
    // The invoices, each booked against revenue in an entry of its own.
    invoice(1, day(3, 1), 1001, 2026001, "100.00", "100.00");
    invoice(2, day(3, 2), 1001, 2026002, "50.00", "50.00");
    invoice(3, day(3, 3), 1001, 2026003, "90.00", "100.00", "USD");
    invoice(4, day(3, 4), 2001, 7001, "-300.00", "-300.00");
    invoice(5, day(3, 5), 1002, 2026004, "75.00", "75.00");
  }

  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    TradeTest::TearDown();
  }

  // Procedures that the test answers in place of the registered ones (the reports), set before
  // a window calls them.
  std::map<std::string, ovbase::NamedProcedure> stand_ins_;

  static void seed(rt::FileManager& file) {
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    EXPECT_EQ(file.try_insert_unchecked(), rt::data::Status::Ok);
    file.close();
  }

  void invoice(int id, rt::DateNum date, int relation, int number, const char* amount, const char* foreign,
               const char* currency = "EUR") {
    DBJ.clear();
    DBJ.ID = id;
    DBJ.BOEKJAAR = 2026;
    DBJ.DAGBOEK = 6;
    DBJ.STUKNUMMER = 100 + id;
    DBJ.VALUTA = currency;
    DBJ.DATUM = date;
    DBJ.PERIODE = 3;
    DBJ.VERVALDATUM = date + 30;
    DBJ.RELATIE = relation;
    seed(*Access::DAGBOEKJOURNAAL);
    for (int line = 1; line <= 2; ++line) {
      GBJ.clear();
      GBJ.ID = id;
      GBJ.REGEL = line;
      GBJ.BOEKJAAR = 2026;
      GBJ.DATUM = date;
      GBJ.PERIODE = 3;
      GBJ.REKENING = line == 1 ? (relation >= 2000 ? 1600 : 1300) : 8000;
      GBJ.RELATIE = line == 1 ? relation : 0;
      GBJ.FACTUUR = line == 1 ? number : 0;
      GBJ.OMSCHRIJVING = line == 1 ? "Factuur " + std::to_string(number) : std::string("Omzet");
      GBJ.BEDRAG = line == 1 ? dec(amount) : -dec(amount);
      GBJ.BEDRAGVV = line == 1 ? dec(foreign) : -dec(foreign);
      seed(*Access::GROOTBOEKJOURNAAL);
    }
  }

  // An empty bank entry of 10 March for `relation`, in `currency` at `rate`; its id.
  std::int32_t bank_entry(int relation, const char* order = "", const char* currency = "EUR", const char* rate = "1") {
    DBJ.clear();
    DBJ.ID = 50;
    DBJ.BOEKJAAR = 2026;
    DBJ.DAGBOEK = 2;
    DBJ.STUKNUMMER = 900;
    DBJ.VALUTA = currency;
    DBJ.KOERS = dec(rate);
    DBJ.DATUM = day(3, 10);
    DBJ.PERIODE = 3;
    DBJ.RELATIE = relation;
    DBJ.OPDRACHT = order;
    DBJ.OMSCHRIJVING = "Bankafschrift 12";
    seed(*Access::DAGBOEKJOURNAAL);
    return 50;
  }

  // The entry's lines as "regel|rekening|relatie|factuur|bedrag|bedragvv|omschrijving", line 0
  // included, in line order.
  static std::vector<std::string> lines_of(std::int32_t id) {
    std::vector<std::string> out;
    rt::FileManager& f = *Access::GROOTBOEKJOURNAAL;
    if (f.open() != rt::Severity::Benign) return out;
    GBJ.clear();
    GBJ.ID = id;
    f.set(&GBJ.IDkey);
    f.set_from(GBJ.IDkey);
    while (f.try_next() == rt::data::Status::Ok && GBJ.ID.value() == id)
      out.push_back(GBJ.REGEL.value().normalized().to_string() + "|" + std::to_string(GBJ.REKENING.value()) + "|" +
                    std::to_string(GBJ.RELATIE.value()) + "|" + std::to_string(GBJ.FACTUUR.value()) + "|" +
                    GBJ.BEDRAG.value().to_string() + "|" + GBJ.BEDRAGVV.value().to_string() + "|" +
                    rt::stripped(GBJ.OMSCHRIJVING.str()));
    f.close();
    return out;
  }
};

}  // namespace ovtrade::testing
