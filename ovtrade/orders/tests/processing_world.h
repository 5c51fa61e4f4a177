#pragma once
// A small trading administration for the order-processing tests, on either store: articles in
// and out of stock, a chart with the stock, cost and closing accounts, a memo journal and its
// fiscal year, a plain and a carrier's shipping method, orders written as the order form writes
// them, and recording neighbours for the carrier and the invoice finalisation.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/language_texts.h"
#include "ovlogic/money.h"
#include "ovlogic/reservations.h"
#include "ovlogic/settings.h"
#include "ovlogic/tests/trade_world.h"
#include "ovtrade/orders/processing.h"
#include "runtime/core/date.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"

namespace ovtrade::orders::testing {

using ovlogic::testing::customer;
using ovlogic::testing::dec;
using rt::data::Status;

inline constexpr const char* bolts = "BOUT";     // kept in stock, warehouse price 2.50
inline constexpr const char* service = "UREN";   // not kept in stock
inline constexpr const char* drill = "BOOR";     // kept in stock, 1 month warranty
inline constexpr std::int32_t stock_account = 3000, cost_account = 7000, closing_account = 7100;
inline constexpr std::uint8_t memo_journal = 90, plain_post = 1, carrier_post = 2;

inline rt::DateNum day(int year, int month, int d) { return rt::make_date(year, month, d); }

struct Line {
  const char* number = "1";
  std::string article = bolts;
  const char* ordered = "10";
  const char* deliver = "10";
  const char* back_order = "0";
  const char* price = "4";
  std::int32_t slip = 0;  // already on a packing slip
  const char* unit = "1";  // the price is per this many
};

struct Order {
  std::int32_t number = 1;
  std::uint8_t status = 4;
  std::int16_t discount = 0;
  std::uint8_t post = plain_post;
  bool production = false;
  std::vector<Line> lines{Line{}};
};

struct Invoice {
  std::int32_t id = 0;
  std::int16_t discount = 0;
  std::string currency = "EUR";
  std::int32_t order = 0;
  std::uint8_t terms = 1;  // the payment condition
};

// What the neighbours were asked, by name.
struct Neighbours {
  std::vector<std::string> shipments, finalised;
};

class Processing : public ovlogic::testing::TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    if (IsSkipped()) return;
    for (rt::FileManager* file : {Access::VERKOOPPAKBON, Access::VERKOOPFACTUUR, Access::SERIENUMMER,
                                  Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::VOORSCHOTNOTA})
      ASSERT_EQ(file->open(), rt::Severity::Benign);
    if (!copied()) seed_world();
    GLO::ADMINVALUTA = "EUR";
    called_ = {};
    asked_.clear();
    answer_yes_ = false;
    finalise_present_ = true;
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      if (name == "ZendingAanmelden")
        return [this](const std::vector<std::string>& a) { called_.shipments.push_back(a.at(0)); };
      if (name == "PresetVerkoopFactuur" && finalise_present_)
        return [this](const std::vector<std::string>& a) { called_.finalised.push_back(a.at(0)); };
      return {};
    });
  }
  // The records every processing test starts from.
  static void seed_world() {
    GRP.clear();
    GRP.NUMMER = 10;
    GRP.SOORT = "A";
    GRP.REKENING = stock_account;
    GRP.REKENINGKOSTEN = cost_account;
    seed(*Access::GROEP);
    article(bolts, true, "2.50", 0);
    article(service, false, "0", 0);
    article(drill, true, "100", 1);
    for (const std::int32_t account : {stock_account, cost_account, closing_account}) {
      SCH.clear();
      SCH.NUMMER = account;
      SCH.NAAM = "Rekening";
      seed(*Access::SCHEMA);
    }
    DGB.clear();
    DGB.NUMMER = memo_journal;
    DGB.NAAM = "Memoriaal";
    DGB.SOORT = "M";
    seed(*Access::DAGBOEK);
    BAJ.clear();
    BAJ.NUMMER = 1;
    BAJ.JAAR = 2026;
    seed(*Access::BASISJAAR);
    for (const std::uint8_t post : {plain_post, carrier_post}) {
      VZW.clear();
      VZW.NUMMER = post;
      VZW.OMSCHRIJVING = "Verzending";
      VZW.VERZENDKOSTEN = dec("12.50");
      VZW.VERVOERDER = post == carrier_post ? 1 : 0;
      seed(*Access::VERZENDWIJZE);
    }
    Ovlogic::PUTBASISVAR(1, "Dagboekmemo", std::to_string(memo_journal));
  }
  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    GLO::ADMINVALUTA = "";
    TradeTest::TearDown();
  }

  static void article(const char* code, bool stock, const char* warehouse_price, int warranty) {
    ART.clear();
    ART.CODE = code;
    ART.OMSCHRIJVING = code;
    ART.GROEP = 10;
    ART.VOORRAAD = stock ? 1 : 0;
    ART.MAGAZIJNPRIJS = dec(warehouse_price);
    ART.GARANTIE = warranty;
    seed(*Access::ARTIKEL);
  }

  static void order(const Order& o) {
    VKO.clear();
    VKO.NUMMER = o.number;
    VKO.RELATIE = customer;
    VKO.VALUTA = "EUR";
    VKO.BETALINGSCONDITIE = 1;
    VKO.STATUS = o.status;
    VKO.KORTING = o.discount;
    VKO.VERZENDWIJZE = o.post;
    VKO.PRODUCTIEORDER = o.production ? 1 : 0;
    VKO.REFERENTIE = "Ref " + std::to_string(o.number);
    VKO.OPMERKING = "Opm";
    ASSERT_EQ(Access::VERKOOPORDER->try_insert(), Status::Ok);
    for (const Line& l : o.lines) {
      REG.clear();
      REG.VERKOOPORDER = o.number;
      REG.VERKOOPORDERREGEL = dec(l.number);
      REG.ARTIKEL = l.article;
      REG.MAGAZIJN = l.article == service ? 0 : 1;
      REG.BESTELD = dec(l.ordered);
      REG.GELEVERD = dec(l.deliver);
      REG.BACKORDER = dec(l.back_order);
      REG.PRIJS = dec(l.price);
      REG.EENHEIDPRIJS = dec(l.unit);
      REG.BEDRAG = ovlogic::line_amount(REG, REG.BESTELD.value(), ovlogic::cent());
      REG.BTWCODE = 2;
      REG.VERKOOPPAKBON = l.slip;
      ASSERT_EQ(Access::REGEL->try_insert(), Status::Ok);
    }
  }

  // An active call-off contract (status 2 from 1 January 2026) of the customer, numbered 70.
  static void call_off_contract() {
    VAC.clear();
    VAC.NUMMER = 70;
    VAC.RELATIE = customer;
    VAC.STATUS = 2;
    VAC.DATUMSTART = day(2026, 1, 1);
    seed(*Access::VERKOOPAFROEPCONTRACT);
  }
  // A line `id` of that contract: five of `article` at `price` less `discount` %.
  static void call_off_line(std::uint16_t id, const char* article, const char* price, const char* discount) {
    VAR.clear();
    VAR.ID = id;
    VAR.CONTACT = 70;
    VAR.POSITIE = id;
    VAR.ARTIKEL = article;
    VAR.AANTAL = 5;
    VAR.PRIJS = dec(price);
    VAR.KORTING = dec(discount);
    seed(*Access::VERKOOPAFROEPREGEL);
  }

  // Stock of `article` in warehouse 1 by a mutation.
  static void stock(const char* article, const char* quantity) {
    REG.clear();
    REG.ARTIKEL = article;
    REG.MAGAZIJN = 1;
    REG.GELEVERD = dec(quantity);
    REG.MAGAZIJNDATUM = day(2026, 1, 2);
    ASSERT_EQ(Access::REGEL->try_insert(), Status::Ok);
    ASSERT_TRUE(ovlogic::refresh_stock_row(article, 1));
  }

  static void open_invoice(const Invoice& i) {
    VKF.clear();
    VKF.ID = i.id;
    VKF.RELATIE = customer;
    VKF.VALUTA = i.currency;
    VKF.KORTING = i.discount;
    VKF.VERKOOPORDER = i.order;
    VKF.BETALINGSCONDITIE = i.terms;
    seed(*Access::VERKOOPFACTUUR);
  }

  static void advance(std::int32_t order_number, const char* amount) {
    VSN.clear();
    VSN.VERKOOPORDER = order_number;
    VSN.VOORSCHOT = dec(amount);
    seed(*Access::VOORSCHOTNOTA);
  }

  ProcessOutcome run(ProcessArguments a) {
    if (a.order == 0) a.order = 1;
    if (a.slip == 0) a.slip = 500;
    if (a.date == 0) a.date = day(2026, 3, 10);
    return process_sales_order(a, [this](const rt::Message& q) {
      asked_.push_back(q.text);
      return answer_yes_;
    });
  }

  // The order's lines as "number:delivered/already/slip/invoice/amount".
  static std::vector<std::string> lines_of(std::int32_t order_number) {
    std::vector<std::string> out;
    REG.clear();
    REG.VERKOOPORDER = order_number;
    Access::REGEL->set_from(REG.OrderKey);
    while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPORDER.value() == order_number)
      out.push_back(REG.VERKOOPORDERREGEL.value().normalized().to_string() + ":" +
                    REG.GELEVERD.value().normalized().to_string() + "/" +
                    REG.REEDSGELEVERD.value().normalized().to_string() + "/" +
                    REG.VERKOOPPAKBONREGEL.value().normalized().to_string() + "/" +
                    std::to_string(REG.VERKOOPFACTUUR.value()) + "/" + REG.BEDRAG.value().normalized().to_string());
    return out;
  }

  static std::int64_t stored_status(std::int32_t number) {
    VKO.clear();
    VKO.NUMMER = number;
    EXPECT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
    return VKO.STATUS.value();
  }

  // Puts every table on `store` (TradeTest::use_store over the tables the runs hold open).
  static void use_store(const std::shared_ptr<rt::data::Store>& store) { TradeTest::use_store(store, held_open()); }
  // A write of several records that must be all or nothing: `write` runs on a store that fails
  // nothing (it must answer true), then again from a fresh `world` with the store failing at
  // each of those writes in turn (it must answer false), `failed` checking what was left each
  // time; the world is fresh again afterwards. Each fresh start is a copy (start_again).
  // With `over_network` the failing store tells that it answers over the network where the
  // real one does, so that the writes take a data server's way (sent together).
  void each_failed_write(const std::function<void()>& world, const std::function<bool()>& write,
                         const std::function<void()>& failed, bool over_network = false) {
    world();
    auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    failing->answer_over_network(over_network);
    use_store(failing);
    failing->fail_at(1 << 20);
    ASSERT_TRUE(write());
    const int writes = failing->writes();
    use_store(store_);
    ASSERT_GE(writes, 2);
    for (int at = 1; at <= writes; ++at) {
      SCOPED_TRACE(at);
      start_again();
      world();
      use_store(failing);
      failing->fail_at(at);
      EXPECT_FALSE(write());
      use_store(store_);
      failed();
    }
    start_again();
    world();
  }
  static std::vector<rt::FileManager*> held_open() {
    return {Access::REGEL, Access::VERKOOPORDER, Access::INKOOPORDER, Access::REPARATIE, Access::VOORRAAD,
            Access::VOORRAADSUB, Access::VERKOOPPAKBON, Access::VERKOOPFACTUUR, Access::SERIENUMMER,
            Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::VOORSCHOTNOTA};
  }

  static bool invoice_read(std::int32_t id) {
    VKF.clear();
    VKF.ID = id;
    return Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) == Status::Ok;
  }

  // "line:ordered/backorder/delivered" of each line of the order.
  static std::vector<std::string> lines(std::int32_t number) {
    std::vector<std::string> out;
    REG.clear();
    REG.VERKOOPORDER = number;
    Access::REGEL->set_from(REG.OrderKey);
    while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPORDER.value() == number)
      out.push_back(REG.VERKOOPORDERREGEL.value().normalized().to_string() + ":" +
                    REG.BESTELD.value().normalized().to_string() + "/" +
                    REG.BACKORDER.value().normalized().to_string() + "/" +
                    REG.GELEVERD.value().normalized().to_string());
    return out;
  }

  // "sold/back orders" of `article` in warehouse 1, as the index holds them.
  static std::string sold(const char* article) {
    const std::optional<ovlogic::StockFigures> f = ovlogic::stock_from_index(article, 1);
    return f ? f->sold.normalized().to_string() + "/" + f->back_orders.normalized().to_string() : "?";
  }

  Neighbours called_;
  std::vector<std::string> asked_;
  bool answer_yes_ = false;
  bool finalise_present_ = true;
};

// Every record of the tables a run writes, as text.
inline std::string tables_text() {
  return ovlogic::testing::tables_text({Access::VERKOOPORDER, Access::VERKOOPPAKBON, Access::VERKOOPFACTUUR,
                                        Access::REGEL, Access::SERIENUMMER, Access::DAGBOEKJOURNAAL,
                                        Access::GROOTBOEKJOURNAAL, Access::VOORRAAD, Access::VOORSCHOTNOTA,
                                        Access::BASISVAR});
}

}  // namespace ovtrade::orders::testing
