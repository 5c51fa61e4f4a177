// Test tool of the end-to-end suite: writes the ledger of last year into an administration of a
// working folder on the embedded store, through the record layer, for the year transition: the
// fiscal year itself when it is missing, a debtor in a relation group with its receivable
// account, and four memorial entries of that year: capital paid into the bank, a sales invoice
// left open, rent paid, and money put on the savings account. The year's profit is 500,00.
//
//   ovrim_seed_year <working folder> <administration>
//
// Exit 0 when everything was written.

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovrim/tests/seed/seed_tool.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/data/file_manager.h"

namespace {

constexpr std::int16_t debtors_group = 91;
constexpr std::uint8_t memorial = 3;
constexpr std::int32_t capital = 800, cash_bank = 1100, savings = 1110, receivable = 1300, vat = 1500, rent = 4100,
                       revenue = 8000, debtor = 90011, invoice = 97001;

bool stored(rt::FileManager* file, std::string_view what) {
  if (file->try_insert_unchecked() == rt::data::Status::Ok) return true;
  std::cerr << what << " not written: " << file->refused_text() << "\n";
  return false;
}

struct Line {
  std::int32_t account;
  const char* amount;
  std::int32_t relation = 0, invoice = 0;
};

struct Entry {
  std::uint8_t month;
  const char* description;
  std::vector<Line> lines;
};

int seed(int, char** argv) {
  rt::FileManager* files[] = {Access::BASISJAAR, Access::GROEP, Access::RELATIE, Access::DAGBOEKJOURNAAL,
                              Access::GROOTBOEKJOURNAAL};
  for (rt::FileManager* file : files)
    if (file->open() != rt::Severity::Benign) {
      std::cerr << file->label() << " cannot be opened\n";
      return 1;
    }
  const auto year = static_cast<std::int16_t>(rt::year_of(rt::today()) - 1);
  bool ok = true;
  BAJ.clear();
  BAJ.NUMMER = static_cast<std::int16_t>(std::atoi(argv[2]));
  BAJ.JAAR = year;
  if (Access::BASISJAAR->try_fetch(BAJ.BoekjaarKey) != rt::data::Status::Ok) {
    BAJ.clear();
    BAJ.NUMMER = static_cast<std::int16_t>(std::atoi(argv[2]));
    BAJ.JAAR = year;
    ok = stored(Access::BASISJAAR, "the fiscal year");
  }
  GRP.clear();
  GRP.NUMMER = debtors_group;
  if (ok && Access::GROEP->try_fetch(GRP.NummerKey) != rt::data::Status::Ok) {
    GRP.clear();
    GRP.NUMMER = debtors_group;
    GRP.SOORT = "D";
    GRP.NAAM = "Debiteuren jaarovergang";
    GRP.REKENING = receivable;
    ok = stored(Access::GROEP, "the relation group");
  }
  REL.clear();
  REL.NUMMER = debtor;
  if (ok && Access::RELATIE->try_fetch(REL.NummerKey) != rt::data::Status::Ok) {
    REL.clear();
    REL.NUMMER = debtor;
    REL.SOORT = "D";
    REL.NAAM = "Veehouderij Bakker";
    REL.PLAATS = "Emmeloord";
    REL.LAND = "NL";
    REL.GROEP = debtors_group;
    ok = stored(Access::RELATIE, "the debtor");
  }
  const Entry entries[] = {
      {1, "Storting kapitaal", {{cash_bank, "10000.00"}, {capital, "-10000.00"}}},
      {6, "Factuur 97001", {{receivable, "1210.00", debtor, invoice}, {revenue, "-1000.00"}, {vat, "-210.00"}}},
      {3, "Huur", {{rent, "500.00"}, {cash_bank, "-500.00"}}},
      {9, "Naar spaarrekening", {{savings, "2000.00"}, {cash_bank, "-2000.00"}}},
  };
  std::int32_t id = 96000, number = 0;
  for (const Entry& e : entries) {
    if (!ok) break;
    ++id;
    const rt::DateNum date = rt::make_date(year, e.month, 15);
    DBJ.clear();
    DBJ.ID = id;
    DBJ.BOEKJAAR = year;
    DBJ.DAGBOEK = memorial;
    DBJ.STUKNUMMER = ++number;
    DBJ.VALUTA = "EUR";
    DBJ.KOERS = rt::Decimal(1);
    DBJ.DATUM = date;
    DBJ.PERIODE = e.month;
    DBJ.OMSCHRIJVING = e.description;
    ok = stored(Access::DAGBOEKJOURNAAL, "an entry");
    int n = 0;
    for (const Line& l : e.lines) {
      if (!ok) break;
      GBJ.clear();
      GBJ.ID = id;
      GBJ.REGEL = rt::Decimal(++n);
      GBJ.BOEKJAAR = year;
      GBJ.DATUM = date;
      GBJ.PERIODE = e.month;
      GBJ.REKENING = l.account;
      GBJ.RELATIE = l.relation;
      GBJ.FACTUUR = l.invoice;
      GBJ.ORGID = l.relation != 0 ? id : 0;
      GBJ.OMSCHRIJVING = e.description;
      GBJ.BEDRAG = rt::Decimal::parse(l.amount).value();
      ok = stored(Access::GROOTBOEKJOURNAAL, "a ledger line");
    }
  }
  for (rt::FileManager* file : files) file->close();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return seed_tool::run(argc, argv, 3, "<working folder> <administration>", seed); }
