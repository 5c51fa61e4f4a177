// Test tool of the end-to-end suite: writes a month's sales beside the month before into an
// administration of a working folder on the embedded store, through the record layer: invoices
// of 1,000.00 and 500.00 this month and one of 1,200.00 the month before; an order of this month
// of 400.00 in two lines and one of the month before of 500.00, both confirmed (status 4). The
// invoices are in the administration currency (rate 1), of the customer a third argument names
// (none: of no customer).
//
//   ovrim_seed_sales <working folder> <administration> [customer]
//
// Exit 0 when everything was written.

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovrim/tests/seed/seed_tool.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/data/file_manager.h"

namespace {

bool written(rt::FileManager* file, std::string_view what) {
  if (file->try_insert_unchecked() == rt::data::Status::Ok) return true;
  std::cerr << what << " not written: " << file->refused_text() << "\n";
  return false;
}

rt::Decimal amount(const char* text) { return rt::Decimal::parse(text).value(); }

int seed(int argc, char** argv) {
  const std::int32_t customer = argc > 3 ? std::atoi(argv[3]) : 0;
  rt::FileManager* files[] = {Access::VERKOOPFACTUUR, Access::VERKOOPORDER, Access::REGEL};
  for (rt::FileManager* file : files)
    if (file->open() != rt::Severity::Benign) {
      std::cerr << file->label() << " cannot be opened\n";
      return 1;
    }
  const rt::DateNum this_month = rt::first_day_of_month(rt::today());
  const rt::DateNum month_before = rt::first_day_of_month(this_month - 1);
  bool ok = true;
  struct Invoice {
    std::int32_t number;
    rt::DateNum date;
    const char* subtotal;
  };
  for (const Invoice& i : {Invoice{96001, this_month, "1000.00"}, Invoice{96002, this_month, "500.00"},
                           Invoice{96003, month_before + 1, "1200.00"}}) {
    if (!ok) break;
    VKF.clear();
    VKF.ID = i.number;
    VKF.NUMMER = i.number;
    VKF.DATUM = i.date;
    VKF.VALUTA = "EUR";
    VKF.KOERS = rt::Decimal(1);
    VKF.RELATIE = customer;
    VKF.SUBTOTAAL = amount(i.subtotal);
    VKF.TOTAALEXCLUSIEF = amount(i.subtotal);
    ok = written(Access::VERKOOPFACTUUR, "an invoice");
  }
  struct Order {
    std::int32_t number;
    rt::DateNum date;
    const char* lines[2];
  };
  for (const Order& o : {Order{96001, this_month, {"300.00", "100.00"}}, Order{96002, month_before + 1, {"500.00", nullptr}}}) {
    if (!ok) break;
    VKO.clear();
    VKO.NUMMER = o.number;
    VKO.DATUM = o.date;
    VKO.STATUS = 4;
    VKO.VALUTA = "EUR";
    ok = written(Access::VERKOOPORDER, "an order");
    for (int n = 0; n < 2 && ok && o.lines[n] != nullptr; ++n) {
      REG.clear();
      REG.VERKOOPORDER = o.number;
      REG.VERKOOPORDERREGEL = rt::Decimal(n + 1);
      REG.BEDRAG = amount(o.lines[n]);
      ok = written(Access::REGEL, "an order line");
    }
  }
  for (rt::FileManager* file : files) file->close();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return seed_tool::run(argc, argv, 3, "<working folder> <administration> [customer]", seed); }
