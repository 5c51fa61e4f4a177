// Test tool of the end-to-end suite: writes lines into a sales order of an administration of a
// working folder on the embedded store, through the record layer, as the order line form would.
// That form is not part of the program yet, so a scenario that checks the order form's grid and
// totals needs lines to show.
//
//   ovrim_seed_order_lines <working folder> <administration> <order> <line>:<ordered>:<price>[:<delivered>] ...
//
// A line delivers what was ordered, or the part given, the rest in backorder (as the line form
// leaves a line short of stock). Every line is of the article "E2E-KALK" (2.5 kg, warehouse price 4.00, made when missing)
// under VAT code 1 of 21 % (made when missing); its amount is ordered × price. Exit 0 when every
// line was written.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovrim/tests/seed/seed_tool.h"
#include "runtime/core/decimal.h"
#include "runtime/data/file_manager.h"

namespace {

constexpr const char* article = "E2E-KALK";

bool write(rt::FileManager& file, const std::string& what) {
  if (file.try_insert_unchecked() == rt::data::Status::Ok) return true;
  std::cerr << what << " not written: " << file.refused_text() << "\n";
  return false;
}

rt::Decimal number(std::string_view text) { return rt::Decimal::parse(text).value_or(rt::Decimal(0)); }

int seed(int argc, char** argv) {
  for (rt::FileManager* file : {Access::ARTIKEL, Access::BTWCODE, Access::REGEL})
    if (file->open() != rt::Severity::Benign) {
      std::cerr << file->label() << " cannot be opened\n";
      return 1;
    }
  int status = 0;
  BTW.clear();
  BTW.CODE = 1;
  if (Access::BTWCODE->try_fetch(BTW.CodeKey) != rt::data::Status::Ok) {
    BTW.clear();
    BTW.CODE = 1;
    BTW.SOORT = "V";
    BTW.OMSCHRIJVING = "Hoog";
    BTW.PERCENTAGE = rt::Decimal(21);
    if (!write(*Access::BTWCODE, "the VAT code")) status = 1;
  }
  ART.clear();
  ART.CODE = article;
  if (status == 0 && Access::ARTIKEL->try_fetch(ART.CodeKey) != rt::data::Status::Ok) {
    ART.clear();
    ART.CODE = article;
    ART.OMSCHRIJVING = "Kalkammonsalpeter 27% N";
    ART.EENHEID = "zak";
    ART.GEWICHT = number("2.5");
    ART.MAGAZIJNPRIJS = number("4");
    if (!write(*Access::ARTIKEL, "the article")) status = 1;
  }
  const std::int32_t order = std::atoi(argv[3]);
  for (int i = 4; status == 0 && i < argc; ++i) {
    const std::string_view arg = argv[i];
    const std::size_t a = arg.find(':'), b = arg.find(':', a == std::string_view::npos ? a : a + 1);
    if (a == std::string_view::npos || b == std::string_view::npos) {
      std::cerr << "not a line: " << arg << "\n";
      status = 2;
      break;
    }
    const std::size_t c = arg.find(':', b + 1);
    const rt::Decimal ordered = number(arg.substr(a + 1, b - a - 1)), price = number(arg.substr(b + 1, c - b - 1));
    const rt::Decimal delivered = c == std::string_view::npos ? ordered : number(arg.substr(c + 1));
    REG.clear();
    REG.VERKOOPORDER = order;
    REG.VERKOOPORDERREGEL = number(arg.substr(0, a));
    REG.ARTIKEL = article;
    REG.OMSCHRIJVING = "Kalkammonsalpeter 27% N";
    REG.EENHEID = "zak";
    REG.EENHEIDPRIJS = rt::Decimal(1);
    REG.BESTELD = ordered;
    REG.GELEVERD = delivered;
    REG.BACKORDER = ordered - delivered;
    REG.PRIJS = price;
    REG.BEDRAG = (ordered * price).round(2);
    REG.BTWCODE = 1;
    if (!write(*Access::REGEL, "line " + std::string(arg))) status = 1;
  }
  for (rt::FileManager* file : {Access::ARTIKEL, Access::BTWCODE, Access::REGEL}) file->close();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return seed_tool::run(argc, argv, 5, "<working folder> <administration> <order> <line>:<ordered>:<price> ...", seed);
}
