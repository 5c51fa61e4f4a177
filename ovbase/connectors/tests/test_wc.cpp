// The WooCommerce connector on both stores, against a stand-in shop on the loopback address:
// the bodies each change queues (key order, switches, prices, stock, categories, brands,
// orders), the sender's methods and paths with the id mapping kept in step, a lost reply that
// makes no second product, the refusals and a busy shop, the paged order fetch into WCIN, and
// two workstations sending at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/connectors/queue.h"
#include "ovbase/connectors/wc_mapping.h"
#include "ovbase/connectors/wc_producers.h"
#include "ovbase/connectors/wc_sender.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/change_triggers.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovbase/dictionary/sync_tables.h"
#include "runtime/core/base64.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/data/transaction.h"
#include "runtime/office/xml_message.h"
#include "tests/pg_test_server.h"
#include "tests/temp_folder.h"
#include "tests/wc_shop_server.h"

namespace ovbase::connectors {
namespace {

using rt::data::Status;
using Kind = SendResult::Kind;
using Json = nlohmann::ordered_json;

constexpr const char* key = "ck_sleutel";
constexpr const char* secret = "cs_geheim";

// A WCOUT row copied out of its record buffer, so rows can be compared after the file is closed.
// In status, 0 is a row that is done, 1 one that is queued and uncounted, and 2 one whose sending
// was refused once.
struct OutRow {
  std::int64_t number = 0;
  std::string table, local, description, body, reply;
  int action = 0, status = 0;
  std::int64_t id = 0;
};

// Reads the whole queue in the order of its number, so back() is the row queued last and front()
// the oldest. It uses a buffer of its own and leaves the producers' buffers alone.
std::vector<OutRow> out_rows() {
  WCOUT row;
  rt::FileManager f(row);
  std::vector<OutRow> out;
  // A queue that cannot be opened reads as an empty one, so a test that expects rows has to check
  // their number first.
  if (f.try_open() != Status::Ok) return out;
  f.set(&row.NummerKey);
  while (f.try_next() == Status::Ok)
    out.push_back({.number = row.NUMMER,
                   .table = row.TABEL.str(),
                   .local = row.OVRIMID.str(),
                   .description = row.OMSCHRIJVING.str(),
                   .body = std::string(row.BERICHT.get_text()),
                   .reply = std::string(row.ANTWOORD.get_text()),
                   .action = static_cast<int>(row.ACTIE),
                   .status = static_cast<int>(row.STATUS),
                   .id = row.ID});
  f.close();
  return out;
}

// Writes a record of its own buffer, filled by `fill`.
template <class T>
void insert(const std::function<void(T&)>& fill) {
  // The buffer is local, so filling the price or stock tables does not disturb the thread's PRV or
  // VRD, from which the producers build their bodies. A failed ASSERT leaves only this helper: the
  // test is marked failed but runs on.
  T r;
  rt::FileManager f(r);
  ASSERT_EQ(f.try_open(), Status::Ok);
  fill(r);
  ASSERT_EQ(f.try_insert(), Status::Ok) << r.def().label() << " " << f.refused_field() << " " << f.refused_text();
  f.close();
}

// Records a local code as known to the shop under id, the state a successful create leaves behind,
// without any request being made.
void map(WcMapping::Kind kind, std::string_view local, std::int32_t id) {
  WcMapping m;
  ASSERT_TRUE(m.add(kind, local, id));
}

class WooCommerce : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    register_all_tables();
    folder_ = ovtest::make_temp_folder("ovrim-woo");
    std::shared_ptr<rt::data::Store> store;
    if (std::string(GetParam()) == "postgres") {
      store = rt::data::pg_test::make_store();
      // With no PostgreSQL store to be had, SetUp stops here and store_ stays null. ready() then
      // makes each test return at once, so such a run passes without having tested anything.
      if (!store) return;
    } else {
      store = std::make_shared<rt::data::SqliteStore>(folder_);
    }
    // The wrapper lets a test have a chosen store operation refused through fail_at. Local and
    // Server share this one store, so a file is found whichever of the two it is declared for.
    store_ = std::make_shared<rt::data::testing::FailingStore>(store);
    rt::data::set_store(rt::Storage::Local, store_);
    rt::data::set_store(rt::Storage::Server, store_);
    messages_ = std::make_shared<rt::RecordingMessageService>();
    previous_messages_ = rt::set_message_service(messages_);
#define OVBASE_NAME_FILE(table) BST::table = std::string("\\001\\" #table);
    OVBASE_ADMINISTRATION_TABLES(OVBASE_NAME_FILE)
#undef OVBASE_NAME_FILE
    GLO::ADMINVALUTA = "EUR";
    // The switches below are all turned on, so a test needs to set only those it wants off.
    // MAGAZIJN 1 is the one warehouse whose stock is sent, and MERKALSCATEGORIE makes an article's
    // brand travel in its category list.
    GLO::USER = "jan";
    WC::DIRECTSYNC = 1;
    WC::VOORRAADSYNC = 1;
    WC::PRODUCTINFOSYNC = 1;
    WC::UITGEBREIDSYNC = 1;
    WC::AFBEELDINGSYNC = 1;
    WC::MERKALSCATEGORIE = 1;
    WC::MAGAZIJN = 1;
    WC::AFBEELDINGLINK = "https://winkel.example/img/";
    WC::KEY = key;
    WC::SECRET = secret;
    // Has to come after KEY and SECRET are set, as it derives AUTH from them. A test that changes
    // either must call it again before the change counts.
    WCCREATEAUTH();
    shop_ = std::make_unique<ovtest::WcShopServer>(rt::base64(std::string(key) + ":" + secret));
    // The shop's address is known only once the server has been made, so URL is the last setting
    // to be filled.
    WC::URL = shop_->base();
    clear_buffers();
  }

  // The settings outlive the fixture object, so what SetUp put into WC and GLO is emptied here.
  // Otherwise a later test, WooCommerceValues among them, would start with this one's key and
  // switches.
  void TearDown() override {
    shop_.reset();
    clear_buffers();
    WC::DIRECTSYNC = 0;
    WC::VOORRAADSYNC = 0;
    WC::PRODUCTINFOSYNC = 0;
    WC::UITGEBREIDSYNC = 0;
    WC::AFBEELDINGSYNC = 0;
    WC::MERKALSCATEGORIE = 0;
    WC::MAGAZIJN = 0;
    WC::AFBEELDINGLINK = "";
    GLO::ADMINVALUTA = "";
    GLO::USER = "";
    WC::URL = "";
    WC::KEY = "";
    WC::SECRET = "";
    WC::AUTH = "";
    WC::SAVEAFBEELDING1.clear();
    WC::SAVEAFBEELDING3.clear();
    rt::set_message_service(previous_messages_);
    // Both registrations and store_ hold the same store, so all three are let go before the folder
    // with the embedded database is removed. The error code keeps a failed removal from throwing
    // out of TearDown.
    rt::data::set_store(rt::Storage::Local, nullptr);
    rt::data::set_store(rt::Storage::Server, nullptr);
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // The producers read these global buffers rather than the tables' rows, so a value left over
  // from an earlier test would end up in a body.
  static void clear_buffers() {
    ART.clear();
    PRV.clear();
    VRD.clear();
    ACG.clear();
    MRK.clear();
    CAT.clear();
    SC2.clear();
    WCI.clear();
  }

  bool ready() const { return store_ != nullptr; }

  // The run with a clock that never sleeps: each wait noted, answered by `go_on`.
  WcSendSummary run(std::function<bool()> go_on = [] { return true; }) {
    // wc_send_run takes its waiting from the clock it is given, so a test sees the seconds asked
    // for in waits_ without losing them. When go_on returns false the run is told to stop. The
    // messages are switched off with tell, so errors are read from the summary.
    return wc_send_run({.clock = {.today = [] { return rt::today(); },
                                  .wait = [this, go_on](std::chrono::seconds s) {
                                    waits_.push_back(static_cast<int>(s.count()));
                                    return go_on();
                                  }},
                        .tell = false});
  }

  // The shop's requests as "METHOD path".
  std::vector<std::string> asked() const {
    std::vector<std::string> out;
    // The API prefix is cut off by its length and not compared, which works because WC::URL, the
    // base of these requests, ends in it.
    for (const auto& r : shop_->requests()) out.push_back(r.method + " " + r.path.substr(std::string("/wp-json/wc/v3").size()));
    return out;
  }

  // The article A1 with a price, stock, two categories (one known to the shop), a brand and two
  // related articles (one known to the shop), in the thread's buffer.
  void article_with_everything() {
    // With 10 percent off, 19.99 becomes 17.991 and is sent as 17.99. The sale price 15.5 gets its
    // second decimal, 15.50, and is sent without the discount.
    insert<PRIJSVERKOOP>([](PRIJSVERKOOP& p) {
      p.ARTIKEL = "A1";
      p.VALUTA = "EUR";
      p.STAFFELS = "G";
      p.PRIJS = *rt::Decimal::parse("19.99");
      p.KORTING = 10;
      p.ACTIEPRIJS = *rt::Decimal::parse("15.5");
      p.ACTIEDATUMIN = rt::make_date(2026, 3, 7);
      p.ACTIEDATUMUIT = rt::make_date(2026, 4, 1);
    });
    // Stock goes out as on hand less sold, rounded to a whole number: 12.6 - 2 = 10.6, sent as 11.
    // The warehouse has to equal WC::MAGAZIJN.
    insert<VOORRAAD>([](VOORRAAD& v) {
      v.ARTIKEL = "A1";
      v.MAGAZIJN = 1;
      v.AANTAL = *rt::Decimal::parse("12.6");
      v.VERKOPEN = 2;
    });
    // Category 7 is not mapped below and so has to be missing from the body, while 5 is sent as
    // 205.
    for (const int c : {7, 5})
      insert<ARTIKELCATEGORIE>([c](ARTIKELCATEGORIE& a) {
        a.ARTIKEL = "A1";
        a.CATEGORIE = c;
      });
    // Here GERELATEERD holds the article the list belongs to and ARTIKEL the related one. Of the
    // two only B2 is mapped, so upsell_ids becomes [402].
    for (const char* related : {"B2", "C3"})
      insert<GERELATEERDARTIKEL>([related](GERELATEERDARTIKEL& g) {
        g.GERELATEERD = "A1";
        g.VOLGORDE = related[0] == 'B' ? 1 : 2;
        g.ARTIKEL = related;
      });
    // The brand has a mapping kind of its own, yet its shop id 303 appears in the article's
    // categories beside 205, because MERKALSCATEGORIE is on.
    map(WcMapping::Kind::Category, "5", 205);
    map(WcMapping::Kind::Brand, "3", 303);
    map(WcMapping::Kind::Article, "B2", 402);
    // A1 itself is not mapped here. A test that needs the shop to know the article adds that
    // mapping, and the price, stock and category rows depend on it.
    ART.clear();
    ART.CODE = "A1";
    ART.OMSCHRIJVING = "Kuilvoer \"extra\" é";
    ART.PRODUCTINFORMATIE = "Lang verhaal";
    ART.OMSCHRIJVINGUITGEBREID = "Kort verhaal";
    ART.OMSCHRIJVINGUITGEBREIDWEB = 1;
    ART.VOORRAAD = 1;
    ART.MERK = 3;
    // The two pictures use different slashes and folders. In the body only the file name remains,
    // placed behind WC::AFBEELDINGLINK.
    ART.AFBEELDING1 = "Foto\\a1.jpg";
    ART.AFBEELDING3 = "c:/beeld/a1-achter.png";
  }

  std::filesystem::path folder_;
  std::shared_ptr<rt::data::testing::FailingStore> store_;
  std::shared_ptr<rt::RecordingMessageService> messages_;
  std::shared_ptr<rt::MessageService> previous_messages_;
  std::unique_ptr<ovtest::WcShopServer> shop_;
  std::vector<int> waits_;
};

// Compares whole bodies as text, so the order of the keys counts as well as their values. The
// parts common to the cases are put together from the strings below.
TEST_P(WooCommerce, AProductCarriesWhatItsSwitchesSay) {
  if (!ready()) return;
  article_with_everything();
  const std::string head = R"({"sku":"A1","name":"Kuilvoer \"extra\" é",)";
  const std::string tail_price =
      R"("type":"simple","status":"publish","tax_status":"taxable","regular_price":"17.99","sale_price":"15.50","date_on_sale_from":"20260307","date_on_sale_to":"20260401",)";
  const std::string stock = R"("manage_stock":true,"stock_quantity":"11",)";
  const std::string lists = R"("categories":[{"id":205},{"id":303}],)";
  const std::string images =
      R"("images":[{"src":"https://winkel.example/img/a1.jpg"},{"src":"https://winkel.example/img/a1-achter.png"}],)";
  const std::string upsells = R"("upsell_ids":[402]})";
  // A create carries both texts even with both switches off, while a change carries only the text
  // whose switch is on. With price on request the price keys are left out altogether, and with
  // stock sync off manage_stock is sent as false without a quantity.
  struct Case {
    const char* what;
    int action;
    bool info, extended, on_request, stock_sync;
    const char* saved_image;
    std::string expected;
  } cases[] = {
      {"a create carries both texts", 1, false, false, false, true, "",
       head + R"("description":"Lang verhaal","short_description":"Kort verhaal",)" + tail_price + stock + lists + images + upsells},
      {"a change with the extended switch on", 2, false, true, false, true, "",
       head + R"("short_description":"Kort verhaal",)" + tail_price + stock + lists + images + upsells},
      {"a change with the information switch on", 2, true, false, false, true, "",
       head + R"("description":"Lang verhaal",)" + tail_price + stock + lists + images + upsells},
      {"price on request, stock not sent, images unchanged", 2, false, false, true, false, "a1.jpg",
       head + R"("type":"simple","status":"publish","tax_status":"taxable","manage_stock":false,)" + lists + upsells},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WC::PRODUCTINFOSYNC = c.info ? 1 : 0;
    WC::UITGEBREIDSYNC = c.extended ? 1 : 0;
    WC::VOORRAADSYNC = c.stock_sync ? 1 : 0;
    ART.WEBPOA = c.on_request ? 1 : 0;
    // Only the first image is compared with its saved name; the third is new each time.
    WC::SAVEAFBEELDING1 = c.saved_image;
    // The last case saves the bare names of both pictures, a1.jpg and a1-achter.png, and its
    // expected body has no images key. The other cases save none and send both.
    WC::SAVEAFBEELDING3 = *c.saved_image ? "a1-achter.png" : "";
    WCUPDATETABEL("ART", static_cast<std::uint8_t>(c.action));
    const std::vector<OutRow> rows = out_rows();
    ASSERT_FALSE(rows.empty());
    const OutRow& r = rows.back();
    EXPECT_EQ(r.body, c.expected);
    EXPECT_EQ(r.table, "ART");
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(r.local, "A1");
    EXPECT_EQ(r.description, "Artikel A1");
    EXPECT_EQ(r.status, 1);
    // An article's row is queued with its local code and id 0: the shop's id is looked up when the
    // row is sent, so it may still be unknown at this point.
    EXPECT_EQ(r.id, 0);
  }
  WC::SAVEAFBEELDING3.clear();
}

// One row of the table per rule: the buffer is filled by set, WCUPDATETABEL is called with the
// table's code and action, and either exactly one row appears in the queue or none.
TEST_P(WooCommerce, EachTableQueuesItsBodyOrNothing) {
  if (!ready()) return;
  article_with_everything();
  map(WcMapping::Kind::Article, "A1", 101);
  map(WcMapping::Kind::Category, "2", 202);
  struct Case {
    const char* what;
    std::function<void()> set;
    const char* table;
    int action;
    // Expected row, or none (nullptr body and 0 action).
    int queued_action;
    // Price, stock and article category rows change part of a product, so they carry the mapped id
    // 101 and an empty local code. Brands and categories are the reverse: local code filled, id 0.
    // Orders carry the shop's own order id.
    std::int64_t id;
    const char* local;
    const char* description;
    const char* body;
  } cases[] = {
      {"queueing off", [] { WC::DIRECTSYNC = 0; }, "ART", 2, 0, 0, nullptr, nullptr, nullptr},
      {"a price", [] {
         // An inserted price is queued as action 2, since to the shop it is a change of an
         // existing product. The empty strings for the sale fields clear whatever the shop had
         // there.
         PRV.ARTIKEL = "A1"; PRV.VALUTA = "EUR"; PRV.PRIJS = *rt::Decimal::parse("19.99"); PRV.KORTING = 10;
       }, "PRV", 1, 2, 101, "", "Verkoopprijs artikel A1",
       R"({"regular_price":"17.99","sale_price":"","date_on_sale_from":"","date_on_sale_to":""})"},
      {"a price in another currency", [] { PRV.ARTIKEL = "A1"; PRV.VALUTA = "USD"; PRV.PRIJS = 5; }, "PRV", 2, 0, 0,
       nullptr, nullptr, nullptr},
      {"a price of an article the shop lacks", [] { PRV.ARTIKEL = "Z9"; PRV.VALUTA = "EUR"; PRV.PRIJS = 5; }, "PRV", 2,
       0, 0, nullptr, nullptr, nullptr},
      {"a price deleted", [] { PRV.ARTIKEL = "A1"; PRV.VALUTA = "EUR"; PRV.PRIJS = 5; }, "PRV", 3, 2, 101, "",
       "Verkoopprijs artikel A1",
       R"({"regular_price":"","sale_price":"","date_on_sale_from":"","date_on_sale_to":""})"},
      {"stock below nothing", [] {
         // 2 - 4.5 = -2.5, rounded away from zero to -3: negative stock is sent as it is and not
         // cut off at 0.
         VRD.ARTIKEL = "A1"; VRD.MAGAZIJN = 1; VRD.AANTAL = 2; VRD.VERKOPEN = *rt::Decimal::parse("4.5");
       }, "VRD", 1, 2, 101, "", "Voorraad artikel A1", R"({"manage_stock":true,"stock_quantity":"-3"})"},
      {"stock deleted", [] { VRD.ARTIKEL = "A1"; VRD.MAGAZIJN = 1; VRD.AANTAL = 2; }, "VRD", 3, 2, 101, "",
       "Voorraad artikel A1", R"({"stock_quantity":"0"})"},
      {"stock of another warehouse", [] { VRD.ARTIKEL = "A1"; VRD.MAGAZIJN = 2; VRD.AANTAL = 2; }, "VRD", 2, 0, 0,
       nullptr, nullptr, nullptr},
      {"stock while stock is not sent", [] { WC::VOORRAADSYNC = 0; VRD.ARTIKEL = "A1"; VRD.MAGAZIJN = 1; }, "VRD", 2, 0,
       0, nullptr, nullptr, nullptr},
      {"an article's categories", [] { ACG.ARTIKEL = "A1"; ACG.CATEGORIE = 5; }, "ACG", 1, 2, 101, "",
       "Categorie artikel A1", R"({"categories":[{"id":205},{"id":303}]})"},
      {"a changed brand the shop lacks is created", [] {
         // The brand was changed, but 4 has no mapping, so action 2 is queued as a create, action
         // 1. Brand 3 in the next row is mapped and stays a change.
         MRK.NUMMER = 4; MRK.NAAM = "Agrifirm"; MRK.AFBEELDING = "merken\\agri.png";
       }, "MRK", 2, 1, 0, "4", "Merk Agrifirm",
       R"({"name":"Agrifirm","description":"Agrifirm","slug":"brand_4","images":[{"src":"https://winkel.example/img/agri.png"}]})"},
      {"a brand the shop has is changed", [] { MRK.NUMMER = 3; MRK.NAAM = "Voer"; }, "MRK", 2, 2, 0, "3", "Merk Voer",
       R"({"name":"Voer","description":"Voer","slug":"brand_3"})"},
      {"a brand deleted", [] { MRK.NUMMER = 3; MRK.NAAM = "Voer"; }, "MRK", 3, 3, 0, "3", "Merk Voer", ""},
      {"a brand without name deleted", [] { MRK.NUMMER = 3; }, "MRK", 3, 0, 0, nullptr, nullptr, nullptr},
      {"a category under a known one", [] {
         // LINK is the local number of the parent; the body carries the parent's shop id, 202,
         // from the mapping made above.
         CAT.NUMMER = 9; CAT.LINK = 2; CAT.OMSCHRIJVING = "Ruwvoer"; CAT.SORTERING = 4;
         CAT.OMSCHRIJVINGUITGEBREID = "Alles voor de koe"; CAT.AFBEELDING = "cat\\ruw.jpg";
       }, "CAT", 1, 1, 0, "9", "Categorie Ruwvoer",
       R"({"name":"Ruwvoer","slug":"cat_9","description":"Alles voor de koe","parent":"202","menu_order":"4","images":[{"src":"https://winkel.example/img/ruw.jpg"}]})"},
      {"a third-level category deleted", [] { SC2.NUMMER = 12; SC2.OMSCHRIJVING = "Hooi"; }, "SC2", 3, 3, 0, "12",
       "Categorie Hooi", "{}"},
      {"an order processed", [] { WCI.ID = 123; }, "WCI", 5, 2, 123, "", "Order 123  verwerkt",
       R"({"status":"completed"})"},
      {"an order cancelled", [] { WCI.ID = 124; }, "WCI", 3, 2, 124, "", "Order 124  geannuleerd",
       R"({"status":"canceled"})"},
      {"an article deleted", [] {}, "ART", 3, 3, 0, "A1", "Artikel A1", ""},
      {"a VAT code", [] {}, "BTW", 2, 0, 0, nullptr, nullptr, nullptr},
      {"an unknown code", [] {}, "XYZ", 2, 0, 0, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases switch these two off, so both are set again for each case, and the buffers are emptied
    // to keep one case's fields out of the next. ART is left filled on purpose of the article
    // rows, which only name an action.
    WC::DIRECTSYNC = 1;
    WC::VOORRAADSYNC = 1;
    PRV.clear();
    VRD.clear();
    ACG.clear();
    MRK.clear();
    CAT.clear();
    SC2.clear();
    WCI.clear();
    c.set();
    const std::size_t before = out_rows().size();
    WCUPDATETABEL(c.table, static_cast<std::uint8_t>(c.action));
    const std::vector<OutRow> rows = out_rows();
    // A null body marks a case that must queue nothing. An empty string is different: that row is
    // queued, with no body, as for a deleted article.
    if (c.body == nullptr) {
      EXPECT_EQ(rows.size(), before);
      continue;
    }
    ASSERT_EQ(rows.size(), before + 1);
    const OutRow& r = rows.back();
    EXPECT_EQ(r.table, c.table);
    EXPECT_EQ(r.action, c.queued_action);
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(r.local, c.local);
    EXPECT_EQ(r.description, c.description);
    EXPECT_EQ(r.body, c.body);
  }
  // The cases that queue nothing are silent too: leaving a change out is not an error to the user.
  EXPECT_TRUE(messages_->shown().empty());
}

// Goes through an ordinary insert instead of a direct WCUPDATETABEL, to show that the change
// triggers call the registered producers and do so only when the transaction commits.
TEST_P(WooCommerce, AWriteReachesTheQueueThroughTheChangeTriggers) {
  if (!ready()) return;
  register_change_triggers();
  // The producers are set for the whole program, so the previous ones are kept and put back before
  // the rows are checked.
  const auto previous = set_sync_producers(std::make_shared<WooCommerceProducers>());
  map(WcMapping::Kind::Article, "A1", 101);
  PRV.clear();
  {
    rt::FileManager prices(PRV);
    ASSERT_EQ(prices.try_open(), Status::Ok);
    rt::Transaction t({&prices});
    // Both prices are written in one transaction, but only the one in GLO::ADMINVALUTA, EUR, may
    // give a row. That makes the expected count 1 and not 2.
    for (const char* currency : {"EUR", "USD"}) {
      PRV.clear();
      PRV.ARTIKEL = "A1";
      PRV.VALUTA = currency;
      PRV.STAFFELS = "G";
      PRV.PRIJS = 12;
      ASSERT_EQ(prices.try_insert(), Status::Ok);
    }
    EXPECT_TRUE(out_rows().empty());  // nothing before the commit
    ASSERT_EQ(t.commit(), Status::Ok);
    prices.close();
  }
  set_sync_producers(previous);
  const std::vector<OutRow> rows = out_rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].table, "PRV");
  EXPECT_EQ(rows[0].id, 101);
  EXPECT_EQ(rows[0].body, R"({"regular_price":"12.00","sale_price":"","date_on_sale_from":"","date_on_sale_to":""})");
}

// Follows an article and a category through create, change and delete in two runs, and checks the
// exact requests, the mapping and the rows after them.
TEST_P(WooCommerce, SendingKeepsTheMappingInStep) {
  if (!ready()) return;
  ART.CODE = "A1";
  ART.OMSCHRIJVING = "Kuilvoer";
  WCUPDATETABEL("ART", 1);
  CAT.NUMMER = 9;
  CAT.OMSCHRIJVING = "Ruwvoer";
  WCUPDATETABEL("CAT", 1);
  WcSendSummary s = run();
  EXPECT_FALSE(s.run.failed) << s.run.error;
  EXPECT_EQ(s.run.sent, 2);
  WcMapping m;
  // The shop numbers products and categories from one series here: the article, queued first, gets
  // 101 and the category 102. The numbers also show that the rows went out in queue order.
  ASSERT_EQ(m.article("A1"), 101);
  ASSERT_EQ(m.category(9), 102);
  EXPECT_EQ(shop_->products().at(101)["sku"], "A1");

  // Changed, then deleted: both go to the mapped ids, and the mapping goes with the delete.
  ART.OMSCHRIJVING = "Kuilvoer extra";
  // These three rows go out in the order queued, so the change reaches product 101 before the last
  // of them deletes it.
  WCUPDATETABEL("ART", 2);
  WCUPDATETABEL("CAT", 3);
  WCUPDATETABEL("ART", 3);
  // Neither known to the shop: a change becomes a create, a delete is done here.
  MRK.NUMMER = 4;
  // The name is needed for a row to be queued at all, as the delete of a nameless brand queues
  // nothing. With no mapping for brand 4 or article Z9, their deletes reach status 0 without a
  // request.
  MRK.NAAM = "Agrifirm";
  WCUPDATETABEL("MRK", 3);
  ART.CODE = "Z9";
  WCUPDATETABEL("ART", 3);
  s = run();
  EXPECT_FALSE(s.run.failed) << s.run.error;
  // A create first looks for the product by sku, or the category by slug, and posts only when
  // nothing is found. Mapped changes and deletes go straight to the id, with force=true on the
  // deletes.
  EXPECT_EQ(asked(), (std::vector<std::string>{
                         "GET /products?sku=A1", "POST /products", "GET /products/categories?slug=cat_9",
                         "POST /products/categories",
                         "PUT /products/101", "DELETE /products/categories/102?force=true",
                         "DELETE /products/101?force=true"}));
  EXPECT_EQ(m.article("A1"), 0);
  EXPECT_EQ(m.category(9), 0);
  EXPECT_TRUE(shop_->products().empty());
  EXPECT_TRUE(shop_->categories().empty());
  for (const OutRow& r : out_rows()) {
    SCOPED_TRACE(r.number);
    EXPECT_EQ(r.status, 0);
  }
  // The reply of a create is kept in its row.
  EXPECT_NE(out_rows().front().reply.find("\"id\":101"), std::string::npos);
  // The key went in the header only.
  for (const auto& r : shop_->requests()) EXPECT_EQ(r.body.find(secret), std::string::npos);
}

// The product exists in the shop but its id never arrived, so there is no mapping. The retry must
// find it by its code instead of posting it again.
TEST_P(WooCommerce, ALostReplyMakesNoSecondProduct) {
  if (!ready()) return;
  ART.CODE = "A1";
  ART.OMSCHRIJVING = "Kuilvoer";
  WCUPDATETABEL("ART", 1);
  ART.OMSCHRIJVING = "Kuilvoer twee";
  WCUPDATETABEL("ART", 2);
  // The two lines work on successive requests: the first answer goes to the look-up, the dropped
  // one belongs to the POST after it. In the other order the test would lose the look-up's answer.
  shop_->refuse_next(200, "[]");  // the look-up by sku finds nothing
  shop_->drop_next_answer();      // the create is carried out, its answer lost
  WcSendSummary s = run();
  EXPECT_TRUE(s.run.failed);
  EXPECT_NE(s.run.error.find("Bericht 1 kon niet worden verwerkt."), std::string::npos) << s.run.error;
  std::vector<OutRow> rows = out_rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].status, 1);
  EXPECT_EQ(rows[0].reply, "");
  EXPECT_EQ(rows[1].status, 1);  // the run ended at the first

  // The second run finds the product by sku and sends both rows. The name from the second row
  // shows that it was applied last, to the same product.
  s = run();
  EXPECT_FALSE(s.run.failed) << s.run.error;
  EXPECT_EQ(s.run.sent, 2);
  ASSERT_EQ(shop_->products().size(), 1u);
  EXPECT_EQ(shop_->products().begin()->second["name"], "Kuilvoer twee");
  WcMapping m;
  EXPECT_EQ(m.article("A1"), shop_->products().begin()->first);

  // A category the same way, found by its slug.
  CAT.NUMMER = 9;
  CAT.OMSCHRIJVING = "Ruwvoer";
  WCUPDATETABEL("CAT", 1);
  shop_->refuse_next(200, "[]");
  shop_->drop_next_answer();
  // Two separate runs: the first ends on the lost answer, the second finds cat_9 by its slug.
  EXPECT_TRUE(run().run.failed);
  EXPECT_FALSE(run().run.failed);
  ASSERT_EQ(shop_->categories().size(), 1u);
  EXPECT_EQ(m.category(9), shop_->categories().begin()->first);

  // A mapping the store refuses is told, the row still counts as sent, and the next change finds
  // the product by its code: still one product.
  ART.CODE = "B2";
  ART.OMSCHRIJVING = "Hooi";
  WCUPDATETABEL("ART", 1);
  // The operation refused is the saving of the mapping, as the message and the row's status 0
  // show. The product is in the shop by then, so sending the row again would not be right.
  store_->fail_at(1);
  EXPECT_FALSE(run().run.failed);
  EXPECT_TRUE(store_->failed());
  // Ends the refusals, so the next run can save the mapping it failed to save here.
  store_->fail_at(0);
  ASSERT_FALSE(messages_->shown().empty());
  EXPECT_EQ(messages_->shown().back().text, "Koppel ID WooCommerce kon niet worden opgeslagen");
  EXPECT_EQ(out_rows().back().status, 0);
  EXPECT_EQ(m.article("B2"), 0);
  WCUPDATETABEL("ART", 2);
  EXPECT_FALSE(run().run.failed);
  // The article of the first part is still in the shop, so two products means B2 was made once.
  EXPECT_EQ(shop_->products().size(), 2u);
  EXPECT_NE(m.article("B2"), 0);

  // A shop that cannot be reached: the row stays as it was.
  WC::URL = "http://127.0.0.1:" + std::to_string(ovtest::HttpTestServer::closed_port()) + "/wp-json/wc/v3";
  WCUPDATETABEL("ART", 2);
  rows = out_rows();
  // WCSEND returns 0 here as it does for a row that was sent, so the result alone does not tell
  // them apart. The row's status, still 1, and the warning do.
  EXPECT_EQ(WCSEND(static_cast<std::int32_t>(rows.back().number)), 0);
  EXPECT_EQ(out_rows().back().status, 1);
  ASSERT_FALSE(messages_->shown().empty());
  EXPECT_EQ(messages_->shown().back().title, "Waarschuwing");
  EXPECT_EQ(messages_->shown().back().text.rfind("Bericht " + std::to_string(rows.back().number) +
                                                      " kon niet worden verwerkt.", 0),
            0u);
}

// A refusal of the row itself raises its status from 1 to 2, while a refused key, 401 or 403,
// leaves it at 1, since the row is not to blame.
TEST_P(WooCommerce, ARefusalCountsAnAttemptUnlessItIsTheKeys) {
  if (!ready()) return;
  map(WcMapping::Kind::Article, "A1", 101);
  shop_->add_product(101, Json{{"sku", "A1"}});
  // The odd one is 404 on a delete: the product is already gone, so the row counts as done, with
  // result 0 and status 0. The same 404 on a change is a refusal. A 500 is counted at once and not
  // waited for, unlike the 503 in the next test.
  struct Case {
    int refused;
    int action;
    int result;      // of WCSEND
    int status;      // of the row after it
    bool key_text;   // the message about the key
  } cases[] = {
      {400, 2, 400, 2, false}, {500, 2, 500, 2, false}, {404, 2, 404, 2, false},
      {404, 3, 0, 0, false},   {401, 2, 401, 1, true},  {403, 2, 403, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.refused) + " action " + std::to_string(c.action));
    ART.CODE = "A1";
    ART.OMSCHRIJVING = "Kuilvoer";
    WCUPDATETABEL("ART", static_cast<std::uint8_t>(c.action));
    const OutRow queued = out_rows().back();
    shop_->refuse_next(c.refused);
    const std::size_t shown = messages_->shown().size();
    EXPECT_EQ(WCSEND(static_cast<std::int32_t>(queued.number)), c.result);
    const OutRow after = out_rows().back();
    EXPECT_EQ(after.status, c.status);
    EXPECT_EQ(after.reply, R"({"code":"refused"})");
    const auto messages = messages_->shown();
    EXPECT_EQ(messages.size() > shown && messages.back().text.find("API-sleutel") != std::string::npos, c.key_text);
    // A delete that counts as done also removes the mapping of A1, and the cases after it need
    // that mapping to get a plain change.
    if (c.action == 3) map(WcMapping::Kind::Article, "A1", 101);  // taken away as done
  }

  // In a run the key's refusal ends it, and the rows after it wait.
  shop_->refuse_next(401);
  // The oldest waiting row already stands at 2 from the 400 above. An attempt counted for this 401
  // would take it past 2, which the loop below would notice.
  const WcSendSummary s = run();
  EXPECT_TRUE(s.run.failed);
  EXPECT_NE(s.run.error.find("API-sleutel"), std::string::npos);
  for (const OutRow& r : out_rows()) {
    if (r.status != 0) {
      EXPECT_LE(r.status, 2);
    }
  }

  // Without a key pair nothing goes out, and nothing counts.
  WC::KEY = "";
  // With an empty key AUTH becomes empty, and the run gives its error before any request is made.
  // The rows are compared one by one, as none may have changed its status.
  WCCREATEAUTH();
  const std::size_t asked_before = shop_->requests().size();
  const std::vector<OutRow> before = out_rows();
  const WcSendSummary unset = run();
  EXPECT_NE(unset.run.error.find("niet ingesteld"), std::string::npos) << unset.run.error;
  EXPECT_EQ(shop_->requests().size(), asked_before);
  EXPECT_EQ(out_rows().size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(out_rows()[i].status, before[i].status);
}

TEST_P(WooCommerce, ABusyShopIsWaitedForAsItAsksAndTheWaitCanBeStopped) {
  if (!ready()) return;
  // With the article mapped the stock change is a single PUT, so each answer set below meets that
  // request and not a look-up.
  map(WcMapping::Kind::Article, "A1", 101);
  shop_->add_product(101, Json{{"sku", "A1"}});
  VRD.ARTIKEL = "A1";
  VRD.MAGAZIJN = 1;
  VRD.AANTAL = 5;
  WCUPDATETABEL("VRD", 2);
  shop_->refuse_next(429, "{}", {"Retry-After: 3"});
  shop_->refuse_next(503, "{}", {"Retry-After: 900"});
  WcSendSummary s = run();
  EXPECT_FALSE(s.run.failed) << s.run.error;
  // The 3 seconds asked for are kept, but the 900 are cut down to 40. Both waits belong to one
  // row, which is sent on the third try.
  EXPECT_EQ(waits_, (std::vector<int>{3, 40}));  // as asked, and never long
  EXPECT_EQ(out_rows().back().status, 0);
  EXPECT_EQ(shop_->products().at(101)["stock_quantity"], "5");

  // One row on its own waits the same way; still busy after every wait, it is left for later.
  waits_.clear();
  WCUPDATETABEL("VRD", 2);
  // wc_send gets its clock directly, with only wait filled in, and notes its seconds in the same
  // list.
  const SendClock clock{.wait = [this](std::chrono::seconds s) {
    waits_.push_back(static_cast<int>(s.count()));
    return true;
  }};
  // Four refusals are the first try and three retries. Without a Retry-After header the waits
  // double: 2, 4 and 8 seconds. The row then stays at 1, so being busy is not counted against it.
  for (int i = 0; i < 4; ++i) shop_->refuse_next(503);
  EXPECT_EQ(wc_send(static_cast<std::int32_t>(out_rows().back().number), clock), 503);
  EXPECT_EQ(waits_, (std::vector<int>{2, 4, 8}));
  EXPECT_EQ(out_rows().back().status, 1);
  // No refusal is left, so the same row goes out now and the result is 0.
  EXPECT_EQ(wc_send(static_cast<std::int32_t>(out_rows().back().number), clock), 0);
  EXPECT_EQ(out_rows().back().status, 0);

  // Stopped while waiting: the row stays pending, its attempts uncounted.
  waits_.clear();
  WCUPDATETABEL("VRD", 2);
  shop_->refuse_next(429);
  // The first wait is still noted, as 2 seconds, before its answer false stops the run.
  s = run([] { return false; });
  EXPECT_TRUE(s.run.stopped);
  EXPECT_EQ(waits_, (std::vector<int>{2}));
  EXPECT_EQ(out_rows().back().status, 1);
}

// Orders as the shop writes them.
Json order(int id, std::string company = "", std::string first_name = "  Jan ") {
  // The values are picked for the conversion: blanks around the first name, a note of 3000
  // characters, a null date, markup characters in an article name, prices as numbers beside
  // amounts as text, and a second line with fields left out.
  return Json{{"id", id},
              {"number", std::to_string(1000 + id)},
              {"order_key", "wc_order_" + std::to_string(id)},
              {"status", "processing"},
              {"currency", "EUR"},
              {"date_created", "2026-12-24T13:45:10"},
              {"total", "121.00"},
              {"prices_include_tax", true},
              {"customer_id", 7},
              {"customer_note", std::string(3000, 'n')},
              {"date_paid", nullptr},
              {"billing", {{"first_name", first_name}, {"last_name", "de Vries"}, {"company", company}, {"postcode", "1234 AB"}}},
              {"shipping", {{"first_name", "Piet"}, {"city", "Dalfsen"}}},
              {"line_items",
               Json::array({{{"id", 1}, {"name", "Kuilvoer <extra> & meer"}, {"product_id", 101}, {"quantity", 2},
                             {"subtotal", "100.00"}, {"total", "100.00"}, {"sku", "A1"}, {"price", 50}},
                            {{"id", 2}, {"name", "Hooi"}, {"product_id", 102}, {"quantity", 1}, {"price", 0.5}}})},
              {"tax_lines", Json::array({{{"id", 9}, {"total", "21.00"}, {"subtotal", "21.00"}}})}};
}

TEST_P(WooCommerce, OrdersArePagedStoredOnceAndKeptWhole) {
  if (!ready()) return;
  // Order 3 has a company and order 2 a letter outside the NAAM column's character set. The others
  // use the first and last name.
  for (int id = 1; id <= 25; ++id) shop_->add_order(order(id, id == 3 ? "Boer BV" : "", id == 2 ? "Łukasz" : "  Jan "));
  WcFetch f = wc_fetch_orders();
  EXPECT_EQ(f.error, "");
  // There are 100 orders asked per page, yet 25 orders take three pages: the shop may hand out
  // fewer than asked, so the fetch must go on past a page that is not full.
  EXPECT_EQ(f.pages, 3);
  EXPECT_EQ(f.stored, 25);
  EXPECT_EQ(asked().front(), "GET /orders?status=processing&per_page=100&page=1");

  WCIN row;
  rt::FileManager in(row);
  ASSERT_EQ(in.try_open(), Status::Ok);
  struct Name {
    int id;
    const char* name;
  };
  for (const Name n : {Name{1, "Jan de Vries"}, Name{2, "?ukasz de Vries"}, Name{3, "Boer BV"}}) {
    row.ID = n.id;
    ASSERT_EQ(in.try_fetch(row.IDkey), Status::Ok);
    // The name is the company if there is one, or else first and last name without the outer
    // blanks. A letter the column cannot hold becomes a question mark, while the document in
    // INHOUD keeps it.
    EXPECT_EQ(row.NAAM.str(), n.name);
    if (n.id == 2) {
      EXPECT_NE(std::string(row.INHOUD.get_text()).find("<FIRST_NAME>Łukasz</FIRST_NAME>"), std::string::npos);
    }
  }
  // The loop ended on ID 3, so row still holds that order: its number is 1000 + 3 = 1003. The text
  // is copied before the file is closed.
  EXPECT_EQ(static_cast<std::int64_t>(row.NUMMER), 1003);
  EXPECT_EQ(static_cast<rt::DateNum>(row.DATUM), rt::make_date(2026, 12, 24));
  EXPECT_EQ(static_cast<rt::TimeNum>(row.TIJD), rt::make_time(13, 45, 10));
  EXPECT_EQ(static_cast<int>(row.STATUS), 1);
  EXPECT_EQ(static_cast<std::int64_t>(row.ORDER), 0);
  const std::string document(row.INHOUD.get_text());
  in.close();
  EXPECT_GT(document.size(), 2500u);
  const auto xml = rt::office::XmlMessage::parse(document);
  ASSERT_TRUE(xml) << rt::office::XmlMessage::last_error();
  const rt::office::XmlElement header = xml->first("Header");
  ASSERT_TRUE(header);
  std::vector<std::string> names;
  for (const auto& e : header.children()) names.push_back(e.local_name());
  // Fields the shop did not send, such as the modification date, still have their element, so the
  // list is the same whatever an order contains. BILLING and SHIPPING come last.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "ID", "NUMBER", "ORDER_KEY", "STATUS", "CURRENCY", "DATE_CREATED", "DATE_MODIFIED",
                       "DISCOUNT_TOTAL", "DISCOUNT_TAX", "SHIPPING_TOTAL", "SHIPPING_TAX", "CART_TAX", "TOTAL",
                       "TOTAL_TAX", "PRICES_INCLUDE_TAX", "CUSTOMER_ID", "CUSTOMER_NOTE", "PAYMENT_METHOD",
                       "PAYMENT_METHOD_TITLE", "TRANSACTION_ID", "DATE_PAID", "DATE_COMPLETED", "BILLING", "SHIPPING"}));
  // The note of 3000 characters is cut to 2048, whereas the document as a whole is kept past that
  // size.
  EXPECT_EQ(header.child("CUSTOMER_NOTE").text(), std::string(2048, 'n'));
  EXPECT_EQ(header.child("PRICES_INCLUDE_TAX").text(), "true");
  EXPECT_EQ(header.child("BILLING").child("POSTCODE").text(), "1234 AB");
  EXPECT_EQ(header.child("SHIPPING").child("S_CITY").text(), "Dalfsen");
  std::vector<std::string> kinds;
  for (const auto& e : xml->first("Order").children()) kinds.push_back(e.local_name());
  EXPECT_EQ(kinds, (std::vector<std::string>{"Header", "Detail", "Detail", "Btw"}));
  const rt::office::XmlElement line = xml->first("Detail");
  // The order's id is added to each line, as the shop's line items do not carry it. Quantity and
  // price get two decimals: 2 becomes 2.00 and 50 becomes 50.00.
  EXPECT_EQ(line.child("ORDER_ID").text(), "3");
  EXPECT_EQ(line.child("NAME").text(), "Kuilvoer <extra> & meer");
  EXPECT_EQ(line.child("QUANTITY").text(), "2.00");
  EXPECT_EQ(line.child("PRICE").text(), "50.00");
  EXPECT_EQ(xml->first("Btw").child("TOTAL").text(), "21.00");

  // Fetched again: nothing twice.
  f = wc_fetch_orders();
  // Orders already in WCIN are recognised and counted as known, so fetching again is harmless and
  // adds no rows.
  EXPECT_EQ(f.stored, 0);
  EXPECT_EQ(f.known, 25);
}

TEST_P(WooCommerce, AFetchThatFailsSaysWhyAndStoresNothingOfThatPage) {
  if (!ready()) return;
  shop_->add_order(order(1));
  // First the HTTP refusals, then replies with status 200 that cannot be used: an object instead
  // of a list, an order without id, lines that are no list, a list where text belongs, and an
  // amount too large to store. Where the id is known, the message names the order.
  struct Case {
    int status;
    const char* body;
    const char* says;
  } cases[] = {
      {401, "{}", "API-sleutel"},
      {500, "{}", "foutcode 500"},
      {200, "{\"orders\":[]}", "geen lijst"},
      {200, "[{\"number\":\"5\"}]", "geen nummer"},
      {200, "[{\"id\":5,\"line_items\":{\"id\":1}}]", "Order 5"},
      {200, "[{\"id\":5,\"billing\":{\"company\":[1]}}]", "Order 5"},
      {200, "[{\"id\":5,\"total\":1e300}]", "Order 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    shop_->refuse_next(c.status, c.body);
    const WcFetch f = wc_fetch_orders();
    EXPECT_NE(f.error.find(c.says), std::string::npos) << f.error;
    EXPECT_EQ(f.stored, 0);
  }
  // The order waiting in the shop since the start is stored now, so the failed fetches did not
  // mark it as seen.
  WcFetch f = wc_fetch_orders();
  EXPECT_EQ(f.stored, 1);

  // An order the store refuses is told and left for the next fetch; the others of its page stay.
  for (int id = 2; id <= 4; ++id) shop_->add_order(order(id));
  // Order 1 is known already, so orders 2 to 4 are new. The second of the counted operations is
  // refused, which costs one order, and the two others are stored.
  store_->fail_at(2);
  f = wc_fetch_orders();
  EXPECT_TRUE(store_->failed());
  store_->fail_at(0);
  EXPECT_EQ(f.error, "1 order van WooCommerce kon niet worden opgeslagen.");
  EXPECT_EQ(f.stored, 2);
  f = wc_fetch_orders();
  EXPECT_EQ(f.error, "");
  // The order that was refused is new again to this fetch and is stored, while the other three are
  // known.
  EXPECT_EQ(f.stored, 1);
  EXPECT_EQ(f.known, 3);
}

// Two threads compete for one queue. Only one may send at a time, and together they must send each
// row once and in order.
TEST_P(WooCommerce, TwoWorkstationsSendEveryRowOnceInOrder) {
  if (!ready()) return;
  // A mapped article makes each row one PUT with a body. A look-up would add requests without a
  // body, which the JSON parsing at the end could not read.
  map(WcMapping::Kind::Article, "A1", 101);
  shop_->add_product(101, Json{{"sku", "A1"}});
  constexpr int rows = 30;
  for (int i = 1; i <= rows; ++i) {
    VRD.ARTIKEL = "A1";
    VRD.MAGAZIJN = 1;
    // The quantity doubles as the row's place in the queue, so the stocks received show order,
    // gaps and repeats at once.
    VRD.AANTAL = i;
    WCUPDATETABEL("VRD", 2);
  }
  std::atomic<int> sent{0};
  const auto workstation = [&] {
    // Refused while the other sends; tries again until it had the queue once.
    for (int tries = 0; tries < 2000; ++tries) {
      // A non-empty refusal means the other thread has the queue. It is not a failed send, so the
      // thread sleeps 5 ms and asks again, up to 2000 times or about ten seconds.
      const WcSendSummary s = wc_send_run({.tell = false});
      if (s.refusal.empty()) {
        sent += s.run.sent;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  std::thread first(workstation), second(workstation);
  first.join();
  second.join();
  // Either thread may have sent the rows and the other find the queue empty, so only the sum is
  // fixed.
  EXPECT_EQ(sent.load(), rows);
  std::vector<std::string> stocks;
  for (const auto& r : shop_->requests()) stocks.push_back(Json::parse(r.body)["stock_quantity"].get<std::string>());
  std::vector<std::string> expected;
  for (int i = 1; i <= rows; ++i) expected.push_back(std::to_string(i));
  EXPECT_EQ(stocks, expected);
}

// The parameter is also the suffix of the test name. SetUp compares it with "postgres" and takes
// any other value as the embedded SQLite store.
INSTANTIATE_TEST_SUITE_P(Stores, WooCommerce, ::testing::Values("embedded", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

// Checks the value helpers without store or shop, so it needs no fixture. Only the authorisation
// part touches global settings.
TEST(WooCommerceValues, AmountsDatesStockAndTheKey) {
  const auto d = [](const char* t) { return *rt::Decimal::parse(t); };
  struct Discount {
    // Halves are rounded away from zero: 50 percent of 10.05 is 5.025 and becomes 5.03, and the
    // negative price mirrors it as -5.03.
    const char *price, *percent, *expected;
  } discounts[] = {{"19.99", "10", "17.99"}, {"10.05", "50", "5.03"}, {"-10.05", "50", "-5.03"}, {"8.00", "0", "8.00"}};
  for (const Discount& c : discounts) EXPECT_EQ(wc_amount(wc_discounted(d(c.price), d(c.percent))), c.expected) << c.price;
  // An amount of zero is sent as empty text, not as 0.00, and date 0 likewise.
  EXPECT_EQ(wc_amount(d("0")), "");
  EXPECT_EQ(wc_amount(d("1234567.5")), "1234567.50");
  EXPECT_EQ(wc_amount(d("999999999.99")), "999999999.99");
  EXPECT_EQ(wc_date(0), "");
  EXPECT_EQ(wc_date(rt::make_date(2026, 3, 7)), "20260307");
  struct Stock {
    // The difference is rounded once, after subtracting: 2.4 - 5 = -2.6 gives -3. A result that
    // rounds to nothing is a plain 0, without a minus sign for -0.4.
    const char *on_hand, *sold, *expected;
  } stocks[] = {{"10.5", "0", "11"}, {"2.4", "5", "-3"}, {"0.4", "0", "0"}, {"-0.4", "0", "0"}};
  for (const Stock& s : stocks) EXPECT_EQ(wc_stock(d(s.on_hand), d(s.sold)), s.expected) << s.on_hand;

  // The blank behind the key must not reach the encoded text, where it would make another key of
  // it.
  WC::KEY = "ck_abc ";
  WC::SECRET = "cs_def";
  WCCREATEAUTH();
  EXPECT_EQ(WC::AUTH.get(), rt::base64("ck_abc:cs_def"));
  // A secret of blanks counts as none, and AUTH is emptied and does not keep the value of the
  // previous call.
  WC::SECRET = " ";
  WCCREATEAUTH();
  EXPECT_EQ(WC::AUTH.get(), "");
  WC::KEY = "";
  WC::SECRET = "";
  WC::AUTH = "";
}

}  // namespace
}  // namespace ovbase::connectors
