// Test tool of the end-to-end suite: writes last month's supplies to a Belgian customer into an
// administration of a working folder on the embedded store, through the record layer: Belgium
// as an EU country, the customer with its VAT number, a weighed article with its goods code,
// invoice 97001 without VAT (4 × 25 kg for 500.00) and invoice 97002 with VAT (100.00 + 21.00).
//
//   ovrim_seed_eu_sales <working folder> <administration>
//
// Exit 0 when everything was written.

#include <cstdint>
#include <iostream>
#include <string_view>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovrim/tests/seed/seed_tool.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/data/file_manager.h"

namespace {

bool eu_written(rt::FileManager* file, std::string_view what) {
  if (file->try_insert_unchecked() == rt::data::Status::Ok) return true;
  std::cerr << what << " not written: " << file->refused_text() << "\n";
  return false;
}

rt::Decimal eu_amount(const char* text) { return rt::Decimal::parse(text).value(); }

int seed(int, char**) {
  rt::FileManager* files[] = {Access::LAND, Access::RELATIE, Access::ARTIKEL, Access::VERKOOPFACTUUR, Access::REGEL};
  for (rt::FileManager* file : files)
    if (file->open() != rt::Severity::Benign) {
      std::cerr << file->label() << " cannot be opened\n";
      return 1;
    }
  bool ok = true;
  LND.clear();
  LND.CODE = "BE";
  if (Access::LAND->try_fetch(LND.CodeKey) != rt::data::Status::Ok) {
    LND.clear();
    LND.CODE = "BE";
    LND.NAAM = "België";
    LND.EU = 1;
    LND.CBS = 17;
    ok = eu_written(Access::LAND, "Belgium");
  }
  REL.clear();
  REL.NUMMER = 97001;
  REL.SOORT = "D";
  REL.NAAM = "Boerderij Peeters";
  REL.ZOEKNAAM = "PEETERS";
  REL.ADRES = "Kerkstraat";
  REL.POSTCODE = "2000";
  REL.PLAATS = "Antwerpen";
  REL.LAND = "BE";
  REL.BTWREGNR = "BE0123456789";
  ok = ok && eu_written(Access::RELATIE, "the customer");
  ART.clear();
  ART.CODE = "EU-TARWE";
  ART.OMSCHRIJVING = "Tarwe in zakken";
  ART.GEWICHT = eu_amount("25");
  ART.STATISTIEKCODE = 10019000.0;
  ART.LAND = "NL";
  ok = ok && eu_written(Access::ARTIKEL, "the article");
  const rt::DateNum last_month = rt::first_day_of_month(rt::first_day_of_month(rt::today()) - 1);
  struct Invoice {
    std::int32_t number;
    const char *exclusive, *inclusive, *quantity;
  };
  for (const Invoice& i : {Invoice{97001, "500.00", "500.00", "4"}, Invoice{97002, "100.00", "121.00", "1"}}) {
    if (!ok) break;
    VKF.clear();
    VKF.ID = i.number;
    VKF.NUMMER = i.number;
    VKF.DATUM = last_month + 9;
    VKF.RELATIE = 97001;
    VKF.VALUTA = "EUR";
    VKF.KOERS = eu_amount("1");
    VKF.SUBTOTAAL = eu_amount(i.exclusive);
    VKF.TOTAALEXCLUSIEF = eu_amount(i.exclusive);
    VKF.TOTAALINCLUSIEF = eu_amount(i.inclusive);
    ok = eu_written(Access::VERKOOPFACTUUR, "an invoice");
    REG.clear();
    REG.VERKOOPFACTUUR = i.number;
    REG.VERKOOPPAKBONREGEL = eu_amount("1");
    REG.ARTIKEL = "EU-TARWE";
    REG.OMSCHRIJVING = "Tarwe in zakken";
    REG.GELEVERD = eu_amount(i.quantity);
    REG.BEDRAG = eu_amount(i.exclusive);
    ok = ok && eu_written(Access::REGEL, "an invoice line");
  }
  for (rt::FileManager* file : files) file->close();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return seed_tool::run(argc, argv, 3, "<working folder> <administration>", seed); }
