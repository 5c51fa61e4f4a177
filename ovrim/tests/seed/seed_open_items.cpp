// Test tool of the end-to-end suite: writes the ledger of two debtors into an administration of
// a working folder on the embedded store, through the record layer: their relation group with
// its receivable account when it is missing, the debtors, and journal entries of this year with
// their lines on that account. Open are invoices of 20, 45, 75 and 120 days ago and a credit;
// paid are two invoices, one of them in two parts, so that the payment behaviour has terms.
//
//   ovrim_seed_open_items <working folder> <administration>
//
// Exit 0 when everything was written.

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovrim/tests/seed/seed_tool.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/data/file_manager.h"

namespace {

constexpr std::int16_t debtors_group = 90;
constexpr std::int32_t receivable = 1300, revenue = 8000;

bool written(rt::FileManager* file, std::string_view what) {
  if (file->try_insert_unchecked() == rt::data::Status::Ok) return true;
  std::cerr << what << " not written: " << file->refused_text() << "\n";
  return false;
}

struct Booking {
  std::int32_t relation, invoice;
  int days_ago;
  const char* amount;
};

int seed(int, char**) {
  rt::FileManager* files[] = {Access::GROEP, Access::RELATIE, Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL};
  for (rt::FileManager* file : files)
    if (file->open() != rt::Severity::Benign) {
      std::cerr << file->label() << " cannot be opened\n";
      return 1;
    }
  bool ok = true;
  GRP.clear();
  GRP.NUMMER = debtors_group;
  if (Access::GROEP->try_fetch(GRP.NummerKey) != rt::data::Status::Ok) {
    GRP.clear();
    GRP.NUMMER = debtors_group;
    GRP.SOORT = "D";
    GRP.NAAM = "Debiteuren e2e";
    GRP.REKENING = receivable;
    ok = written(Access::GROEP, "the relation group");
  }
  for (auto [number, name, place] : {std::tuple{90001, "Akkerbouw De Vries", "Dronten"},
                                     std::tuple{90002, "Loonbedrijf Hoekstra", "Joure"}}) {
    if (!ok) break;
    REL.clear();
    REL.NUMMER = number;
    if (Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok) continue;
    REL.clear();
    REL.NUMMER = number;
    REL.SOORT = "D";
    REL.NAAM = name;
    REL.PLAATS = place;
    REL.LAND = "NL";
    REL.GROEP = debtors_group;
    ok = written(Access::RELATIE, "a debtor");
  }
  const rt::DateNum today = rt::today();
  const Booking bookings[] = {
      {90001, 95001, 20, "1210.00"}, {90001, 95002, 45, "363.00"}, {90001, 95003, 120, "96.80"},
      {90002, 95004, 75, "2420.00"}, {90002, 95005, 50, "-121.00"},
      // Paid: 95006 in 14 days, 95007 in two parts after 10 and 30 days.
      {90001, 95006, 80, "500.00"},  {90001, 95006, 66, "-500.00"},
      {90002, 95007, 100, "800.00"}, {90002, 95007, 90, "-400.00"}, {90002, 95007, 70, "-400.00"},
  };
  std::int32_t id = 95000;
  for (const Booking& b : bookings) {
    if (!ok) break;
    ++id;
    const rt::DateNum date = today - b.days_ago;
    const rt::Decimal amount = rt::Decimal::parse(b.amount).value();
    DBJ.clear();
    DBJ.ID = id;
    DBJ.BOEKJAAR = static_cast<std::int16_t>(rt::year_of(today));
    DBJ.DAGBOEK = 1;
    DBJ.STUKNUMMER = id;
    DBJ.VALUTA = "EUR";
    DBJ.DATUM = date;
    DBJ.PERIODE = static_cast<std::uint8_t>(rt::month_of(date));
    DBJ.RELATIE = b.relation;
    DBJ.VERVALDATUM = date + 30;
    ok = written(Access::DAGBOEKJOURNAAL, "an entry");
    for (int line = 1; line <= 2 && ok; ++line) {
      GBJ.clear();
      GBJ.ID = id;
      GBJ.REGEL = rt::Decimal(line);
      GBJ.BOEKJAAR = DBJ.BOEKJAAR.value();
      GBJ.DATUM = date;
      GBJ.PERIODE = DBJ.PERIODE.value();
      GBJ.REKENING = line == 1 ? receivable : revenue;
      GBJ.RELATIE = line == 1 ? b.relation : 0;
      GBJ.FACTUUR = line == 1 ? b.invoice : 0;
      GBJ.ORGID = line == 1 ? id : 0;
      GBJ.BEDRAG = line == 1 ? amount : -amount;
      GBJ.BEDRAGVV = GBJ.BEDRAG.value();
      ok = written(Access::GROOTBOEKJOURNAAL, "a ledger line");
    }
  }
  for (rt::FileManager* file : files) file->close();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return seed_tool::run(argc, argv, 3, "<working folder> <administration>", seed); }
