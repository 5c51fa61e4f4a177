// Test tool of the end-to-end suite: writes article groups, articles and their list prices into
// an administration of a working folder on the embedded store, through the record layer. A
// scenario that types orders needs a priced assortment, and typing hundreds of prices by hand
// would test the price form, not the order.
//
//   ovrim_seed_articles <working folder> <administration> <item> ...
//     vat:<code>:<percentage>                        a VAT code, when the administration has none
//     group:<number>:<VAT code>[:<stock account>]    an article group with its sales VAT code and
//                                                    the ledger account its stock is booked on
//     article:<code>:<group>:<price in EUR>:<stock>[:<supplier>[:<EAN>]]
//                                                    an article (stock 1: kept in stock)
//     supplier:<number>:<name>:<group>               a creditor in a creditors' group
//     purchase:<article>:<supplier>:<price in EUR>:<packing>
//                                                    the supplier's price and packing of an article
//     placed:<purchase order number>                 the purchase order placed (status 4, printed),
//                                                    as its print window will place it
//
// Exit 0 when every item was written.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/stock.h"
#include "ovrim/tests/seed/seed_tool.h"
#include "runtime/core/decimal.h"
#include "runtime/data/file_manager.h"

namespace {

std::vector<std::string> parts_of(std::string_view arg) {
  std::vector<std::string> out;
  for (std::size_t colon; (colon = arg.find(':')) != std::string_view::npos; arg.remove_prefix(colon + 1))
    out.emplace_back(arg.substr(0, colon));
  out.emplace_back(arg);
  return out;
}

std::optional<long> whole(const std::string& digits, long high) {
  char* end = nullptr;
  const long value = std::strtol(digits.c_str(), &end, 10);
  if (digits.empty() || *end != '\0' || value < 0 || value > high) return std::nullopt;
  return value;
}

bool write(rt::FileManager& file, const std::string& what) {
  if (file.try_insert() == rt::data::Status::Ok) return true;
  std::cerr << what << " not written: " << file.refused_text() << "\n";
  return false;
}

bool seed_item(const std::string& arg) {
  const std::vector<std::string> p = parts_of(arg);
  if (p.size() == 3 && p[0] == "vat") {
    const auto code = whole(p[1], 255);
    const std::optional<rt::Decimal> percentage = rt::Decimal::parse(p[2]);
    if (!code || !percentage) return false;
    BTW.clear();
    BTW.CODE = static_cast<std::uint8_t>(*code);
    if (Access::BTWCODE->try_fetch(BTW.CodeKey) == rt::data::Status::Ok) return true;
    BTW.clear();
    BTW.CODE = static_cast<std::uint8_t>(*code);
    BTW.OMSCHRIJVING = "BTW " + p[2] + "%";
    BTW.SOORT = "V";
    BTW.PERCENTAGE = *percentage;
    return write(*Access::BTWCODE, arg);
  }
  if ((p.size() == 3 || p.size() == 4) && p[0] == "group") {
    const auto number = whole(p[1], INT16_MAX), code = whole(p[2], 255);
    const auto account = p.size() == 4 ? whole(p[3], INT32_MAX) : std::optional<long>(0);
    if (!number || !code || !account) return false;
    GRP.clear();
    GRP.NUMMER = static_cast<std::int16_t>(*number);
    GRP.SOORT = "A";
    GRP.NAAM = "Groep " + p[1];
    GRP.BTWCODE = static_cast<std::int16_t>(*code);
    GRP.REKENING = static_cast<std::int32_t>(*account);
    return write(*Access::GROEP, arg);
  }
  if (p.size() == 4 && p[0] == "supplier") {
    const auto number = whole(p[1], INT32_MAX), group = whole(p[3], INT16_MAX);
    if (!number || !group || p[2].empty()) return false;
    REL.clear();
    REL.NUMMER = static_cast<std::int32_t>(*number);
    REL.SOORT = "C";
    REL.GROEP = static_cast<std::int16_t>(*group);
    REL.LAND = "NL";
    REL.NAAM = p[2];
    REL.ZOEKNAAM = p[2];
    REL.VALUTA = "EUR";
    return write(*Access::RELATIE, arg);
  }
  if (p.size() == 2 && p[0] == "placed") {
    const auto number = whole(p[1], INT32_MAX);
    if (!number) return false;
    IKO.clear();
    IKO.NUMMER = static_cast<std::int32_t>(*number);
    if (Access::INKOOPORDER->try_fetch(IKO.NummerKey) != rt::data::Status::Ok) return false;
    IKO.STATUS = 4;
    IKO.AFGEDRUKT = IKO.AFGEDRUKT.value() | 2;
    if (Access::INKOOPORDER->try_update() != rt::data::Status::Ok) return false;
    // The lines are on order now.
    REG.clear();
    REG.INKOOPID = IKO.ID.value();
    Access::REGEL->set_from(REG.InkoopKey);
    std::vector<std::pair<std::string, std::uint8_t>> pairs;
    while (Access::REGEL->try_next() == rt::data::Status::Ok && REG.INKOOPID.value() == IKO.ID.value())
      if (REG.MAGAZIJN.value() != 0)
        pairs.emplace_back(std::string(REG.ARTIKEL.get_text()), static_cast<std::uint8_t>(REG.MAGAZIJN.value()));
    for (const auto& [article, warehouse] : pairs)
      if (!ovlogic::refresh_stock_claims(article, warehouse)) return false;
    return true;
  }
  if (p.size() == 5 && p[0] == "purchase") {
    const auto supplier = whole(p[2], INT32_MAX), packing = whole(p[4], INT32_MAX);
    const std::optional<rt::Decimal> price = rt::Decimal::parse(p[3]);
    if (p[1].empty() || !supplier || !packing || !price) return false;
    PRI.clear();
    PRI.RELATIE = static_cast<std::int32_t>(*supplier);
    PRI.ARTIKEL = p[1];
    PRI.VALUTA = "EUR";
    PRI.STAFFELS = "G";
    PRI.PRIJS = *price;
    PRI.BESTELVERPAKKING = static_cast<std::int32_t>(*packing);
    return write(*Access::PRIJSINKOOP, arg);
  }
  if (p.size() >= 5 && p.size() <= 7 && p[0] == "article") {
    const auto group = whole(p[2], INT16_MAX), stock = whole(p[4], 1);
    const auto supplier = p.size() >= 6 ? whole(p[5], INT32_MAX) : std::optional<long>(0);
    const std::optional<rt::Decimal> price = rt::Decimal::parse(p[3]);
    const std::optional<rt::Decimal> ean = p.size() == 7 ? rt::Decimal::parse(p[6]) : rt::Decimal(0);
    if (p[1].empty() || p[1].size() > 14 || !group || !stock || !price || !supplier || !ean) return false;
    ART.clear();
    ART.CODE = p[1];
    ART.ZOEKCODE = p[1];
    ART.OMSCHRIJVING = "Artikel " + p[1];
    ART.GROEP = static_cast<std::int16_t>(*group);
    ART.EENHEID = "st";
    ART.VOORRAAD = static_cast<std::uint8_t>(*stock);
    ART.LEVERANCIER = static_cast<std::int32_t>(*supplier);
    ART.EAN = ean->to_double();
    if (!write(*Access::ARTIKEL, arg)) return false;
    PRV.clear();
    PRV.ARTIKEL = p[1];
    PRV.VALUTA = "EUR";
    PRV.STAFFELS = "G";
    PRV.PRIJS = *price;
    return write(*Access::PRIJSVERKOOP, arg + " (price)");
  }
  return false;
}

int seed(int argc, char** argv) {
  rt::FileManager* files[] = {Access::BTWCODE, Access::GROEP,       Access::ARTIKEL, Access::PRIJSVERKOOP,
                              Access::RELATIE, Access::PRIJSINKOOP, Access::INKOOPORDER, Access::REGEL,
                              Access::VOORRAAD};
  int status = 0;
  for (rt::FileManager* f : files)
    if (f->open() != rt::Severity::Benign) {
      std::cerr << f->label() << " cannot be opened\n";
      status = 1;
    }
  for (int i = 3; status == 0 && i < argc; ++i)
    if (!seed_item(argv[i])) {
      std::cerr << "not written: " << argv[i] << "\n";
      status = 2;
    }
  for (rt::FileManager* f : files) f->close();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return seed_tool::run(argc, argv, 4, "<working folder> <administration> <item> ...", seed);
}
