// Test tool of the end-to-end suite: writes a sales invoice of one article line, with its VAT
// row, into an administration of a working folder on the embedded store, through the record
// layer, and its customer when he is missing. The electronic documents' scenario sends it as a
// test message.
//
//   ovrim_seed_invoice <working folder> <administration> <invoice number> <customer>
//
// The invoice is dated today, due in thirty days, 2 x 12.50 at 21 %. Exit 0 when everything was
// written.

#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovrim/tests/seed/seed_tool.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/data/file_manager.h"

namespace {

bool seed_invoice_written(rt::FileManager* file, std::string_view what) {
  if (file->try_insert_unchecked() == rt::data::Status::Ok) return true;
  std::cerr << what << " not written: " << file->refused_text() << "\n";
  return false;
}

int seed(int, char** argv) {
  rt::FileManager* files[] = {Access::RELATIE, Access::VERKOOPFACTUUR, Access::VERKOOPFACTUURBTW, Access::REGEL};
  for (rt::FileManager* file : files)
    if (file->open() != rt::Severity::Benign) {
      std::cerr << file->label() << " cannot be opened\n";
      return 1;
    }
  const std::int32_t number = std::atoi(argv[3]);
  const std::int32_t customer = std::atoi(argv[4]);
  bool ok = true;
  REL.clear();
  REL.NUMMER = customer;
  if (Access::RELATIE->try_fetch(REL.NummerKey) != rt::data::Status::Ok) {
    REL.clear();
    REL.NUMMER = customer;
    REL.NAAM = "Boerderij De Hoeve";
    REL.ADRES = "Kerkweg";
    REL.HUISNUMMER = 4;
    REL.POSTCODE = "6711 AB";
    REL.PLAATS = "Ede";
    REL.LAND = "NL";
    ok = seed_invoice_written(Access::RELATIE, "the customer");
  }
  // The invoice's own row number is the one its number is looked up by in the preferences.
  const std::int32_t id = number;
  if (ok) {
    VKF.clear();
    VKF.ID = id;
    VKF.NUMMER = number;
    VKF.RELATIE = customer;
    VKF.VALUTA = "EUR";
    VKF.DATUM = rt::today();
    VKF.VERVALDATUM = rt::today() + 30;
    VKF.OPMERKING = "e2e testfactuur";
    VKF.SUBTOTAAL = rt::Decimal::parse("25.00").value();
    VKF.TOTAALEXCLUSIEF = rt::Decimal::parse("25.00").value();
    VKF.TOTAALINCLUSIEF = rt::Decimal::parse("30.25").value();
    ok = seed_invoice_written(Access::VERKOOPFACTUUR, "the invoice");
  }
  if (ok) {
    VKB.clear();
    VKB.FACTUUR = id;
    VKB.BTWCODE = 1;
    VKB.PERCENTAGE = rt::Decimal::parse("21").value();
    VKB.BEDRAG = rt::Decimal::parse("25.00").value();
    VKB.BEDRAGBTW = rt::Decimal::parse("5.25").value();
    ok = seed_invoice_written(Access::VERKOOPFACTUURBTW, "the invoice's VAT");
  }
  if (ok) {
    REG.clear();
    REG.VERKOOPFACTUUR = id;
    REG.VERKOOPPAKBONREGEL = rt::Decimal::parse("1").value();
    REG.ARTIKEL = "E2E-FACTUUR";
    REG.OMSCHRIJVING = "Graszaad";
    REG.GELEVERD = rt::Decimal::parse("2").value();
    REG.PRIJS = rt::Decimal::parse("12.50").value();
    REG.BEDRAG = rt::Decimal::parse("25.00").value();
    REG.BTWCODE = 1;
    ok = seed_invoice_written(Access::REGEL, "the invoice's line");
  }
  for (rt::FileManager* file : files) file->close();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return seed_tool::run(argc, argv, 5, "<working folder> <administration> <invoice number> <customer>", seed);
}
