// The order line form's own decisions, on both stores: its request, caption and first focus, the
// number of a new line, OK's stock check and call-off rule, the rights on its controls, and the
// save and delete that keep the line, its claims, its serial numbers and the lines under it
// together, all of it or nothing when a write fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/purchase_tables.h"
#include "ovtrade/orders/order_line_form.h"
#include "ovtrade/orders/order_status.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovlogic/stock.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/driver.h"

namespace ovtrade::orders::testing {
namespace {

using rt::ui::Request;

TEST(OrderLine, ALineOnAPackingSlipIsOnlyShownAndCaptionAndFocusFollowTheStatus) {
  REG.clear();
  EXPECT_EQ(line_request(Request::Change), Request::Change);
  REG.VERKOOPPAKBON = 500;
  for (const Request asked : {Request::Insert, Request::Change, Request::Delete, Request::View})
    EXPECT_EQ(line_request(asked), Request::View);
  REG.clear();
  const struct {
    Request request;
    std::uint8_t status;
    const char* caption;
    const char* focus;
  } cases[] = {
      {Request::Insert, 0, "Aanmaken nieuwe offerteregel", "?REG:ARTIKEL"},
      {Request::Insert, 4, "Aanmaken nieuwe orderregel", "?REG:ARTIKEL"},
      {Request::Change, 0, "Wijzigen offerteregel", "?REG:BESTELD"},
      {Request::Change, 5, "Wijzigen backorderregel", "?REG:GELEVERD"},
      {Request::View, 3, "Raadplegen orderregel", "?REG:GELEVERD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(line_caption(c.request, c.status), c.caption);
    EXPECT_EQ(first_focus(c.request, c.status), c.focus);
  }
}

// Each right on a line with an article turns off its control, and only that one; a line without
// an article has them all.
TEST(OrderLine, RightsTurnOffTheirControlsOnALineWithAnArticle) {
  const struct {
    std::int16_t right;
    std::vector<std::string> off;
  } cases[] = {
      {64, {"?PrijsAfspraak"}},
      {154, {"?REG:BTWCODE", "?REG:REKENING"}},
      {208, {"?REG:STAFFEL"}},
      {209, {"?REG:PRIJS"}},
      {210, {"?REG:KORTING"}},
      {211, {"?REG:OMSCHRIJVING", "?REG:OMSCHRIJVINGUITGEBREID"}},
  };
  const std::vector<std::string> watched = {"?PrijsAfspraak", "?REG:BTWCODE", "?REG:REKENING", "?REG:STAFFEL",
                                            "?REG:PRIJS", "?REG:KORTING", "?REG:OMSCHRIJVING",
                                            "?REG:OMSCHRIJVINGUITGEBREID"};
  const auto disabled = [](const LineFormView& v) {
    std::map<std::string, bool> out;
    for (const auto& [name, state] : line_states(v)) out[name] = state.disabled;
    return out;
  };
  VKO.clear();
  VKO.STATUS = 4;
  for (const bool with_article : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.right) + (with_article ? " with article" : " without"));
      REG.clear();
      REG.ARTIKEL = with_article ? bolts : "";
      REG.OMSCHRIJVINGUITGEBREIDFACTUUR = 1;
      const LineFormView v{.request = Request::Change,
                           .refused = [&c](std::int16_t r) { return r == c.right; },
                           .has_break = true,
                           .agreement_shown = true,
                           .agreement_window = true};
      const std::map<std::string, bool> states = disabled(v);
      for (const std::string& name : watched) {
        // Right 64 is the user's whatever the line holds.
        const bool expected = (with_article || c.right == 64) &&
                              std::find(c.off.begin(), c.off.end(), name) != c.off.end();
        EXPECT_EQ(states.at(name), expected) << name;
      }
    }
  }
  // A button whose window is not there stays off; the others keep their state.
  REG.clear();
  const std::map<std::string, bool> states =
      disabled({.request = Request::Change, .stock_article = true, .absent = {"?Voorraad"}});
  EXPECT_TRUE(states.at("?Voorraad"));
  EXPECT_FALSE(states.at("?HistorieVerkoop"));
}

class OrderLineForm : public Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped()) return;
    for (rt::FileManager* file : {Access::ARTIKEL, Access::SAMENSTELLING, Access::VERKOOPAFROEPCONTRACT,
                                  Access::VERKOOPAFROEPREGEL})
      ASSERT_EQ(file->open(), rt::Severity::Benign);
    if (copied()) return;
    // A composed product of two bolts and a crate whose deposit follows it, one per crate.
    article(product, true, "5", 0);
    article(deposit, false, "0", 0);
    article(crate, true, "1", 0);
    ART.CODE = product;
    ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
    ART.SAMENGESTELDPRODUCT = 1;
    ASSERT_EQ(Access::ARTIKEL->try_update(), Status::Ok);
    ART.CODE = crate;
    ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
    ART.VERVOLGARTIKEL = deposit;
    ART.VERVOLGAANTAL = 1;
    ASSERT_EQ(Access::ARTIKEL->try_update(), Status::Ok);
    SAM.clear();
    SAM.PRODUCT = product;
    SAM.ARTIKEL = bolts;
    SAM.REGEL = 1;
    SAM.AANTAL = dec("2");
    seed(*Access::SAMENSTELLING);
  }

  static constexpr const char* product = "PAKKET";
  static constexpr const char* crate = "KRAT";
  static constexpr const char* deposit = "STATIEGELD";

  // The order in VKO's buffer and its line `number` in REG's, as the grid leaves them.
  static void fetch_line(std::int32_t order_number, const char* number) {
    VKO.clear();
    VKO.NUMMER = order_number;
    ASSERT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
    REG.clear();
    REG.VERKOOPORDER = order_number;
    REG.VERKOOPORDERREGEL = dec(number);
    ASSERT_EQ(Access::REGEL->try_fetch(REG.OrderKey), Status::Ok);
  }

  // Order 1 without lines in VKO's buffer, 100 bolts in stock.
  static void empty_order() {
    stock(bolts, "100");
    order({.number = 1, .status = 4, .lines = {}});
    VKO.NUMMER = 1;
    ASSERT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
  }

  // OK of the form after its checks: the line written and what follows it, in one transaction.
  static bool save(Request request, const LineOpening& opening) {
    rt::Transaction tx({Access::REGEL});
    if (tx.status() != Status::Ok) return false;
    const Status written = request == Request::Insert ? Access::REGEL->try_insert() : Access::REGEL->try_update();
    if (written != Status::Ok || !line_saved(request, opening)) return false;
    return tx.commit() == Status::Ok;
  }

  // A new line of `article` on order 1 in the buffer, numbered as the form numbers it.
  static LineOpening new_line(const char* article, const char* ordered) {
    REG.clear();
    const LineOpening opening = line_opening();
    const ovlogic::Outcome<rt::Decimal> n = new_line_number(1);
    EXPECT_TRUE(n) << n.message;
    REG.VERKOOPORDER = 1;
    REG.VERKOOPORDERREGEL = n ? *n : rt::Decimal(0);
    REG.ARTIKEL = article;
    REG.MAGAZIJN = 1;
    REG.BESTELD = dec(ordered);
    REG.GELEVERD = dec(ordered);
    return opening;
  }

  // "number:article:ordered" of each line of order 1.
  static std::vector<std::string> lines() {
    std::vector<std::string> out;
    REG.clear();
    REG.VERKOOPORDER = 1;
    Access::REGEL->set_from(REG.OrderKey);
    while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPORDER.value() == 1)
      out.push_back(REG.VERKOOPORDERREGEL.value().normalized().to_string() + ":" + trimmed(REG.ARTIKEL) + ":" +
                    REG.BESTELD.value().normalized().to_string());
    return out;
  }

  static std::string sold(const char* article) {
    const std::optional<ovlogic::StockFigures> f = ovlogic::stock_from_index(article, 1);
    return f ? f->sold.normalized().to_string() + "/" + f->back_orders.normalized().to_string() : "?";
  }

  static void serial(const char* number, std::int32_t order_number, const char* line) {
    SER.clear();
    SER.NUMMER = number;
    SER.VERKOOPORDER = order_number;
    SER.VERKOOPREGEL = dec(line);
    seed(*Access::SERIENUMMER);
  }
  static std::string serial_link(const char* number) {
    SER.clear();
    SER.NUMMER = number;
    EXPECT_EQ(Access::SERIENUMMER->try_fetch(SER.NummerKey), Status::Ok);
    return std::to_string(SER.VERKOOPORDER.value()) + "/" + SER.VERKOOPREGEL.value().normalized().to_string();
  }
};

TEST_P(OrderLineForm, ANewLineFollowsTheWholePartOfTheHighestAndStopsAt999) {
  if (IsSkipped()) return;
  const struct {
    std::vector<Line> lines;
    const char* next;  // empty: refused
  } cases[] = {
      {{}, "1"},
      {{{.number = "1"}, {.number = "2"}, {.number = "2.01"}}, "3"},
      {{{.number = "998"}}, "999"},
      {{{.number = "999"}}, ""},
  };
  std::int32_t number = 0;
  for (const auto& c : cases) {
    order({.number = ++number, .lines = c.lines});
    REG.clear();
    REG.ARTIKEL = "blijft";
    const ovlogic::Outcome<rt::Decimal> n = new_line_number(number);
    EXPECT_EQ(trimmed(REG.ARTIKEL), "blijft");
    if (*c.next == '\0') {
      ASSERT_FALSE(n);
      EXPECT_EQ(n.message, "Een document heeft ten hoogste 999 regels; er kan geen regel meer bij.");
    } else {
      ASSERT_TRUE(n) << n.message;
      EXPECT_EQ(n->normalized().to_string(), c.next);
    }
  }
}

// 12 bolts in stock, of which the stored line of order 1 claims 10.
TEST_P(OrderLineForm, OkLowersADeliveryAboveStockAndTellsItAndTheSecondOkPasses) {
  if (IsSkipped()) return;
  stock(bolts, "12");
  order({.number = 1, .status = 4, .lines = {{.number = "1", .ordered = "10", .deliver = "10"}}});
  order({.number = 2, .status = 0, .lines = {{.number = "1", .ordered = "20", .deliver = "20"}}});
  ASSERT_TRUE(ovlogic::refresh_stock_claims(bolts, 1));
  const struct {
    const char* name;
    std::int32_t order;
    const char* delivery;  // typed on line 1
    std::uint8_t warehouse;
    const char* lowered;   // empty: passes
    const char* back_order;
  } cases[] = {
      {"the line's own claim counts", 1, "12", 1, "", "0"},
      {"above it", 1, "13", 1, "12", "-2"},
      {"without a warehouse", 1, "13", 0, "", "0"},
      {"a quote", 2, "20", 1, "", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fetch_line(c.order, "1");
    const LineOpening opening = line_opening();
    REG.GELEVERD = dec(c.delivery);
    REG.BACKORDER = dec("0");
    REG.MAGAZIJN = c.warehouse;
    const std::optional<rt::Message> told = lower_delivery_to_stock(opening);
    if (*c.lowered == '\0') {
      EXPECT_FALSE(told);
      continue;
    }
    ASSERT_TRUE(told);
    EXPECT_EQ(told->title, "Onvoldoende voorraad");
    EXPECT_EQ(told->text, std::string("De levering is verlaagd van ") + c.delivery + " naar " + c.lowered +
                              "; de rest staat in backorder.|Kies nogmaals OK om de regel op te slaan.");
    EXPECT_EQ(REG.GELEVERD.value(), dec(c.lowered));
    EXPECT_EQ(REG.BACKORDER.value(), dec(c.back_order));
    EXPECT_FALSE(lower_delivery_to_stock(opening)) << "the second OK";
  }
  // A new line of another order has only the free 2.
  const LineOpening fresh = new_line(bolts, "5");
  VKO.STATUS = 4;
  ASSERT_TRUE(lower_delivery_to_stock(fresh));
  EXPECT_EQ(REG.GELEVERD.value(), dec("2"));
  EXPECT_EQ(REG.BACKORDER.value(), dec("3"));
}

TEST_P(OrderLineForm, TheCallOffContractGivesItsTermsAndRefusesMoreThanIsLeft) {
  if (IsSkipped()) return;
  call_off_contract();
  call_off_line(11, bolts, "3", "0");
  call_off_line(12, drill, "0", "0");
  order({.number = 1, .status = 4, .lines = {}});
  order({.number = 2, .status = 0, .lines = {}});
  const struct {
    const char* name;
    std::int32_t order;
    const char* article;
    std::uint16_t linked;
    const char* delivery;
    bool saved;
    std::uint16_t link;
    const char* price;
    std::vector<std::string> told;
  } cases[] = {
      {"5 stk left, 6 asked", 1, bolts, 0, "6", false, 11, "3",
       {"Overschrijding afroepcontract: Op het gekozen afroepcontract kunnen nog 5 stk worden geleverd"}},
      {"the terms told on a line linked before", 1, bolts, 11, "5", true, 11, "3",
       {"Prijsaanpassing: De prijs/korting van het afroepcontract is leidend, deze worden overgenomen"}},
      {"a contract without terms keeps the line's price", 1, drill, 0, "2", true, 12, "4", {}},
      {"a quote keeps its link", 2, bolts, 9, "6", true, 9, "4", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VKO.clear();
    VKO.NUMMER = c.order;
    ASSERT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
    REG.clear();
    REG.ARTIKEL = c.article;
    REG.EENHEID = "stk";
    REG.AFROEPCONTRACT = c.linked;
    REG.BESTELD = dec(c.delivery);
    REG.GELEVERD = dec(c.delivery);
    REG.PRIJS = dec("4");
    std::vector<std::string> told;
    EXPECT_EQ(apply_call_off([&told](const rt::Message& m) { told.push_back(m.title + ": " + m.text); }), c.saved);
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(REG.AFROEPCONTRACT.value(), c.link);
    EXPECT_EQ(REG.PRIJS.value(), dec(c.price));
    EXPECT_EQ(REG.BEDRAG.value(), c.price == std::string("3") ? dec(c.price) * dec(c.delivery) : dec("0"));
  }
}

// A composed product brings its component lines and a crate its deposit line; their claims
// follow, a change of the product's quantity moves its components, and a delete takes the lines
// under it and the serial numbers' link away.
TEST_P(OrderLineForm, ASaveAndADeleteKeepTheLinesUnderTheLineAndTheClaims) {
  if (IsSkipped()) return;
  ASSERT_NO_FATAL_FAILURE(empty_order());

  ASSERT_TRUE(save(Request::Insert, new_line(product, "3")));
  ASSERT_TRUE(save(Request::Insert, new_line(crate, "4")));
  EXPECT_EQ(lines(), (std::vector<std::string>{"1:PAKKET:3", "1.01:BOUT:6", "2:KRAT:4", "2.01:STATIEGELD:4"}));
  EXPECT_EQ(sold(bolts), "6/0");
  EXPECT_EQ(sold(product), "3/0");

  fetch_line(1, "1");
  LineOpening opening = line_opening();
  REG.BESTELD = dec("5");
  REG.GELEVERD = dec("5");
  ASSERT_TRUE(save(Request::Change, opening));
  fetch_line(1, "2");
  opening = line_opening();
  REG.BESTELD = dec("1");
  REG.GELEVERD = dec("1");
  ASSERT_TRUE(save(Request::Change, opening));
  EXPECT_EQ(lines(), (std::vector<std::string>{"1:PAKKET:5", "1.01:BOUT:10", "2:KRAT:1", "2.01:STATIEGELD:1"}));
  EXPECT_EQ(sold(bolts), "10/0");

  serial("SN1", 1, "1");
  serial("SN2", 1, "2");
  fetch_line(1, "1");
  ASSERT_TRUE(delete_line(line_opening()));
  fetch_line(1, "2");
  ASSERT_TRUE(delete_line(line_opening()));
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(sold(bolts), "0/0");
  EXPECT_EQ(sold(product), "0/0");
  EXPECT_EQ(serial_link("SN1"), "0/0");
  EXPECT_EQ(serial_link("SN2"), "0/0");
}

// A line whose article changes loses the lines the old article brought, its follow-up line or a
// product's component lines, also when it is renumbered in the same save, and gets the new
// article's, with its quantities unchanged too.
TEST_P(OrderLineForm, AChangedArticleTakesTheLinesOfTheOldOneAway) {
  if (IsSkipped()) return;
  ASSERT_NO_FATAL_FAILURE(empty_order());
  ASSERT_TRUE(save(Request::Insert, new_line(crate, "4")));
  ASSERT_TRUE(save(Request::Insert, new_line(crate, "2")));
  EXPECT_EQ(lines(), (std::vector<std::string>{"1:KRAT:4", "1.01:STATIEGELD:4", "2:KRAT:2", "2.01:STATIEGELD:2"}));

  fetch_line(1, "1");
  LineOpening opening = line_opening();
  REG.ARTIKEL = bolts;
  ASSERT_TRUE(save(Request::Change, opening));
  EXPECT_EQ(lines(), (std::vector<std::string>{"1:BOUT:4", "2:KRAT:2", "2.01:STATIEGELD:2"}));

  fetch_line(1, "2");
  opening = line_opening();
  ASSERT_EQ(Access::REGEL->try_delete_record(), Status::Ok);
  REG.VERKOOPORDERREGEL = dec("3");
  REG.ARTIKEL = product;
  rt::Transaction tx({Access::REGEL});
  ASSERT_EQ(Access::REGEL->try_insert(), Status::Ok);
  ASSERT_TRUE(line_saved(Request::Change, opening));
  ASSERT_EQ(tx.commit(), Status::Ok);
  EXPECT_EQ(lines(), (std::vector<std::string>{"1:BOUT:4", "3:PAKKET:2", "3.01:BOUT:4"}));
  EXPECT_EQ(sold(bolts), "8/0");

  fetch_line(1, "3");
  opening = line_opening();
  REG.ARTIKEL = crate;
  ASSERT_TRUE(save(Request::Change, opening));
  EXPECT_EQ(lines(), (std::vector<std::string>{"1:BOUT:4", "3:KRAT:2", "3.01:STATIEGELD:2"}));
  EXPECT_EQ(sold(bolts), "4/0");
}

// A write that fails at any point of a save or a delete leaves the lines, the claims, the lines
// under them and the serial numbers as they were.
TEST_P(OrderLineForm, AFailedWriteLeavesLinesClaimsAndDerivedLinesAsTheyWere) {
  if (IsSkipped()) return;
  const auto world = [this] {
    ASSERT_NO_FATAL_FAILURE(empty_order());
    ASSERT_TRUE(save(Request::Insert, new_line(product, "3")));
    ASSERT_TRUE(save(Request::Insert, new_line(crate, "2")));
    serial("SN1", 1, "1");
  };
  const std::vector<std::pair<const char*, std::function<bool()>>> steps = {
      {"a new line", [] { return save(Request::Insert, new_line(product, "2")); }},
      {"a change",
       [] {
         fetch_line(1, "1");
         const LineOpening opening = line_opening();
         REG.BESTELD = dec("7");
         return save(Request::Change, opening);
       }},
      {"a delete",
       [] {
         fetch_line(1, "1");
         return delete_line(line_opening());
       }},
      {"a crate changed to bolts",
       [] {
         fetch_line(1, "2");
         const LineOpening opening = line_opening();
         REG.ARTIKEL = bolts;
         return save(Request::Change, opening);
       }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    start_again();
    world();
    const std::string before = tables_text();
    auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    use_store(failing);
    failing->fail_at(1 << 20);
    ASSERT_TRUE(step());
    const int writes = failing->writes();
    use_store(store_);
    ASSERT_GE(writes, 3);
    for (int at = 1; at <= writes; ++at) {
      SCOPED_TRACE(at);
      start_again();
      world();
      failing = std::make_shared<rt::data::testing::FailingStore>(store_);
      use_store(failing);
      failing->fail_at(at);
      EXPECT_FALSE(step());
      use_store(store_);
      EXPECT_EQ(tables_text(), before);
    }
  }
}

// The form by keyboard in the program's chain: order 1 of the customer in euros, and articles
// kept in stock in warehouse 1 with 6 of each there.
class OrderLineByKeyboard : public ovtrade::testing::OnEitherStore {
protected:
  void SetUp() override {
    OnEitherStore::SetUp();
    if (IsSkipped()) return;
    using ovcodes::testing::raw_insert;
    raw_insert(Access::VALUTA, [] {
      VAL.CODE = "EUR";
      VAL.KOERS = ovtrade::testing::dec("1");
    });
    raw_insert(Access::RELATIE, [] {
      REL.NUMMER = customer;
      REL.SOORT = "D";
      REL.NAAM = "Jansen";
    });
    raw_insert(Access::MAGAZIJN, [] {
      MAG.NUMMER = 1;
      MAG.NAAM = "Hoofdmagazijn";
    });
    raw_insert(Access::VERKOOPORDER, [] {
      VKO.NUMMER = 1;
      VKO.RELATIE = customer;
      VKO.VALUTA = "EUR";
      VKO.STATUS = 4;
    });
  }

  static void article_in_stock(const char* code) {
    using ovcodes::testing::raw_insert;
    raw_insert(Access::ARTIKEL, [code] {
      ART.CODE = code;
      ART.OMSCHRIJVING = code;
      ART.VOORRAAD = 1;
    });
    raw_insert(Access::REGEL, [code] {
      REG.ARTIKEL = code;
      REG.MAGAZIJN = 1;
      REG.GELEVERD = ovtrade::testing::dec("6");
      REG.MAGAZIJNDATUM = day(2026, 1, 2);
    });
    const rt::OpenGuard open({*Access::REGEL, *Access::VOORRAAD});
    ASSERT_TRUE(ovlogic::refresh_stock_row(code, 1));
  }

  // The form for a new line of order 1, on a thread of its own as the order form opens it.
  auto new_line() {
    return driver_->start("UpdateVerkoopOrderRegel", [] {
      const rt::OpenGuard order(*Access::VERKOOPORDER);
      VKO.clear();
      VKO.NUMMER = 1;
      if (!order || Access::VERKOOPORDER->try_fetch(VKO.NummerKey) != Status::Ok) return rt::ui::Response::Cancelled;
      REG.clear();
      ovlogic::set_request(Request::Insert);
      UpdateVerkoopOrderRegel();
      return ovlogic::last_response();
    });
  }

  // "ordered/delivery/backorder" of the stored line of order 1 with `article`.
  static std::string stored(const char* article) {
    const rt::OpenGuard open(*Access::REGEL);
    REG.clear();
    REG.VERKOOPORDER = 1;
    Access::REGEL->set_from(REG.OrderKey);
    while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPORDER.value() == 1)
      if (trimmed(REG.ARTIKEL) == article)
        return REG.BESTELD.value().normalized().to_string() + "/" + REG.GELEVERD.value().normalized().to_string() +
               "/" + REG.BACKORDER.value().normalized().to_string();
    return "(geen)";
  }
};

// 10 ordered with 6 in stock: OK lowers the delivery to 6 with 4 in backorder and says so. The
// ordered quantity then changed splits again from the quantity entered last, whether the user
// leaves the field first or presses OK at once.
TEST_P(OrderLineByKeyboard, AnOrderedQuantityChangedAfterTheStockMessageSplitsFromTheLastOne) {
  if (IsSkipped()) return;
  const struct {
    const char* article;
    const char* again;
    bool leave_first;
    const char* shown;  // delivery/backorder after leaving the field, as the screen shows them
    const char* stored;
  } cases[] = {
      {"RAISED", "12", true, "12,00/", "12/6/6"},
      {"RAISEDOK", "12", false, "", "12/6/6"},
      {"LOWERED", "5", true, "5,00/", "5/5/0"},
      {"LOWEREDOK", "5", false, "", "5/5/0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.article);
    article_in_stock(c.article);
    auto run = new_line();
    rt::ui::testing::Screen w = run.screen();
    w.type("?REG:ARTIKEL", c.article);
    w.type("?REG:MAGAZIJN", "1");
    w.type("?REG:BESTELD", "10");

    w.press("?OK");
    {
      rt::ui::testing::Screen told = driver_->screen(run.thread());
      EXPECT_EQ(told.message().title, "Onvoldoende voorraad");
      told.answer(rt::MessageAnswer::Ok);
    }
    EXPECT_EQ(ovtrade::testing::strip(w.value("?REG:GELEVERD")) + "/" + ovtrade::testing::strip(w.value("?REG:BACKORDER")), "6,00/4,00");
    w.type("?REG:BESTELD", c.again);
    if (c.leave_first) {
      w.focus("?REG:GELEVERD");
      EXPECT_EQ(ovtrade::testing::strip(w.value("?REG:GELEVERD")) + "/" + ovtrade::testing::strip(w.value("?REG:BACKORDER")), c.shown);
    }
    w.press("?OK");
    // Where more than the stock is left to deliver, OK lowers it once more and says so.
    if (!run.ended() && driver_->screen(run.thread()).kind() == rt::ui::WindowKind::Message) {
      rt::ui::testing::Screen told = driver_->screen(run.thread());
      EXPECT_EQ(told.message().title, "Onvoldoende voorraad");
      told.answer(rt::MessageAnswer::Ok);
      w.press("?OK");
    }
    EXPECT_EQ(run.result(), rt::ui::Response::Completed);
    EXPECT_EQ(stored(c.article), c.stored);
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, OrderLineByKeyboard, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "postgres" : "sqlite"; });

INSTANTIATE_TEST_SUITE_P(Drivers, OrderLineForm, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::orders::testing
