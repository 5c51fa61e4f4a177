/*
 * Sets up tests around article groups, with a recorder standing in as the sync producer so that a
 * test can compare what reached the shop connectors with what was stored. SetUp installs the
 * recorder and turns the direct-sync flags on; TearDown undoes both before the base fixture
 * unloads the libraries. Seeding and the readers work on the test's own thread, while start_group
 * runs a procedure on a driver thread. Recorder calls can therefore arrive from another thread,
 * which is why its list sits behind a mutex.
 */
#include "ovcodes/tests/groep_fixture.h"

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovlogic/windows.h"
#include "runtime/core/decimal.h"
#include "runtime/data/relation_manager.h"

namespace ovcodes::testing {

// The key comes from the record buffer of the thread that makes the call, so it shows the row
// being written at that moment. Tables other than ART, ARTIKEL and ACG have no key here and their
// entry ends in a blank: note("WEB", "GRP", 1) gives "WEB GRP 1 ".
void ShopRecorder::note(std::string_view channel, std::string_view table, std::uint8_t action) {
  const std::lock_guard lock(mutex_);
  calls_.push_back(std::string(channel) + " " + std::string(table) + " " + std::to_string(action) + " " +
                   (table == "ART" || table == "ARTIKEL" ? ART.CODE.str() : table == "ACG" ? ACG.ARTIKEL.str() : std::string()));
}

void ShopRecorder::WEBUPDATEARTIKEL(std::string_view article, std::string_view action) {
  const std::lock_guard lock(mutex_);
  calls_.push_back("WEB ARTIKEL " + std::string(article) + " " + std::string(action));
}

std::vector<std::string> ShopRecorder::calls() const {
  const std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<std::string> ShopRecorder::calls(std::string_view channel, std::string_view table) const {
  // The closing blank makes the table name match whole: "WEB ART " finds "WEB ART 2 A1" but not
  // "WEB ARTIKEL A1 1".
  const std::string prefix = std::string(channel) + " " + std::string(table) + " ";
  std::vector<std::string> out;
  // Works on the copy that calls() makes under the lock. Taking mutex_ here as well would lock it
  // twice on one thread, which std::mutex does not allow.
  for (const std::string& c : calls())
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}

void GroepTest::SetUp() {
  CodeTableTest::SetUp();
  // The program names the user's work tables at sign-on; the agreements tab reaches them.
  BST::OPENPOSTEN = std::string("\\001\\OPENPOSTEN");
  recorder_ = std::make_shared<ShopRecorder>();
  // The producer that was installed before is kept, so that TearDown can put it back and later
  // tests do not report to this recorder.
  previous_ = ovbase::set_sync_producers(recorder_);
  B2B::DIRECTSYNC = 1;
  GLO::WEBSYNCOUTDIRECT = 1;
  WC::DIRECTSYNC = 1;
}

void GroepTest::TearDown() {
  B2B::DIRECTSYNC = 0;
  GLO::WEBSYNCOUTDIRECT = 0;
  WC::DIRECTSYNC = 0;
  ovbase::set_sync_producers(previous_);
  CodeTableTest::TearDown();
}

void GroepTest::seed_ledger() {
  for (auto [nr, name, kind] : {std::tuple{1000, "Kas", "B"}, std::tuple{8000, "Omzet", "W"}, std::tuple{4000, "Inkoop", "V"}})
    insert(Access::SCHEMA, [&] {
      SCH.NUMMER = nr;
      SCH.NAAM = name;
      SCH.SOORT = kind;
    });
  for (auto [code, name, kind] : {std::tuple{1, "Hoog", "V"}, std::tuple{2, "Inkoop hoog", "I"}})
    insert(Access::BTWCODE, [&] {
      BTW.CODE = code;
      BTW.OMSCHRIJVING = name;
      BTW.SOORT = kind;
      BTW.PERCENTAGE = rt::Decimal(21);
    });
}

void GroepTest::seed_group(int number, const char* name, const char* kind, int discount, int level) {
  // Account, VAT code and picture are not filled, so they keep what clearing the buffer gave them.
  insert(Access::GROEP, [&] {
    GRP.NUMMER = number;
    GRP.NAAM = name;
    GRP.SOORT = kind;
    GRP.AFSPRAAKKORTING = rt::Decimal(discount);
    GRP.AFSPRAAKSTAFFEL = level;
  });
}

void GroepTest::seed_articles(int group, std::initializer_list<Article> list) {
  // Straight into the store: an article's own rules ask for much that these tests leave out.
  ASSERT_EQ(Access::ARTIKEL->open(), rt::Severity::Benign);
  for (const Article& a : list) {
    // Without this, a field filled for the previous article could carry over into the next row.
    ART.clear();
    ART.CODE = a.code;
    ART.GROEP = group;
    ART.WEB = a.web;
    ART.ONLINE = a.online;
    // Both fields get the same value, so a seeded article starts without a difference between
    // them.
    ART.ONLINEVORIG = a.online;
    ART.SAMENGESTELDPRODUCT = a.composed;
    ART.VERVOLGARTIKEL = a.successor;
    ART.AFBEELDING1 = a.picture;
    ART.DATASHEET = a.datasheet;
    rt::data::RowId id = 0;
    // EXPECT and not ASSERT: a refused row is reported, and the loop still goes on to the close
    // below.
    EXPECT_EQ(Access::ARTIKEL->table_store()->insert(ART, id), rt::data::Status::Ok);
  }
  Access::ARTIKEL->close();
}

void GroepTest::seed_category(int number, int link_to, int level, const char* text, int order) {
  insert(Access::CATEGORIE, [&] {
    CAT.NUMMER = number;
    CAT.LINK = link_to;
    CAT.NIVEAU = level;
    CAT.OMSCHRIJVING = text;
    CAT.SORTERING = order;
  });
}

void GroepTest::link(const char* article, int category) {
  insert(Access::ARTIKELCATEGORIE, [&] {
    ACG.ARTIKEL = article;
    ACG.CATEGORIE = category;
  });
}

std::vector<std::string> GroepTest::articles() {
  std::vector<std::string> out;
  rt::FileManager& f = *Access::ARTIKEL;
  // A failed open gives the same empty list as a table without rows.
  if (f.open() != rt::Severity::Benign) return out;
  // Starts before the first row in code order; the loop then reads through ART, replacing what
  // this thread had in that buffer.
  f.set(&ART.CodeKey);
  while (f.try_next() == rt::data::Status::Ok)
    out.push_back(ART.CODE.str() + "|" + std::to_string(ART.WEB.value()) + "|" + std::to_string(ART.ONLINE.value()));
  f.close();
  return out;
}

std::vector<std::string> GroepTest::links() {
  std::vector<std::string> out;
  rt::FileManager& f = *Access::ARTIKELCATEGORIE;
  if (f.open() != rt::Severity::Benign) return out;
  f.set(&ACG.ArtikelKey);
  while (f.try_next() == rt::data::Status::Ok) out.push_back(ACG.ARTIKEL.str() + ":" + std::to_string(ACG.CATEGORIE.value()));
  f.close();
  return out;
}

std::vector<std::string> GroepTest::groups() {
  std::vector<std::string> out;
  rt::FileManager& f = *Access::GROEP;
  if (f.open() != rt::Severity::Benign) return out;
  f.set(&GRP.NummerKey);
  while (f.try_next() == rt::data::Status::Ok)
    out.push_back(std::to_string(GRP.NUMMER.value()) + "|" + GRP.NAAM.str() + "|" + GRP.SOORT.str() + "|" +
                  std::to_string(GRP.REKENING.value()) + "|" + std::to_string(GRP.BTWCODE.value()) + "|" +
                  GRP.AFSPRAAKKORTING.value().to_string() + "|" + std::to_string(GRP.AFSPRAAKSTAFFEL.value()) + "|" +
                  GRP.AFBEELDING.str());
  f.close();
  return out;
}

rt::ui::testing::Run<int> GroepTest::start_group(void (*procedure)(std::string_view), std::string kind, int request,
                                                 int number) {
  // Captured by value, because the procedure runs on another thread and may outlive this call. The
  // procedure's string_view points at the closure's own copy of kind.
  return driver_->start("Groep", [procedure, kind, request, number] {
    if (number != 0) {
      // The row must be fetched on this thread, since the procedure works with this thread's
      // buffers. The table stays open until the procedure has returned.
      Relate::GROEP->open();
      GRP.NUMMER = number;
      Access::GROEP->fetch(GRP.NummerKey);
    }
    ovlogic::set_request(static_cast<rt::ui::Request>(request));
    procedure(kind);
    // Copied before the close, so that the result is what the procedure itself left.
    const int response = GLOBALRESPONSE;
    if (number != 0) Relate::GROEP->close();
    return response;
  });
}

}  // namespace ovcodes::testing
