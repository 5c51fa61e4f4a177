/*
 * Runs the change triggers against a SQLite store and checks which messages they ask the sync
 * producers for. The fixture installs a RecordingProducers, opens a file manager over each record
 * buffer of the thread and stores the records that others refer to. A test fills the buffers,
 * writes through the managers and compares take() with the expected calls, in order. The triggers
 * also go by global switches and saved values, so the fixture sets these before each test and puts
 * them back after it. A noted call mostly carries the key found in the buffer at that moment,
 * which shows which record the producer would have described.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/change_triggers.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovbase/dictionary/sync_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/transaction.h"
#include "tests/temp_folder.h"

namespace ovbase {
namespace {

using Calls = std::vector<std::string>;
using rt::Severity;

// The calling thread's record object of each table with triggers, by prefix.
rt::Record& thread_buffer(std::string_view prefix) {
  // Pairs a prefix with a function that yields the buffer, not with a reference to it. The table
  // below is built once for the whole process while the buffers are per thread, so the buffer has
  // to be looked up at the time of the call, on the calling thread.
  struct Entry {
    std::string_view prefix;
    rt::Record& (*get)();
  };
  static const Entry entries[] = {
      {"AFL", []() -> rt::Record& { return AFL; }}, {"ACG", []() -> rt::Record& { return ACG; }},
      {"VRD", []() -> rt::Record& { return VRD; }}, {"PRV", []() -> rt::Record& { return PRV; }},
      {"BTW", []() -> rt::Record& { return BTW; }}, {"MRK", []() -> rt::Record& { return MRK; }},
      {"PRA", []() -> rt::Record& { return PRA; }}, {"GRP", []() -> rt::Record& { return GRP; }},
      {"BTC", []() -> rt::Record& { return BTC; }}, {"GRA", []() -> rt::Record& { return GRA; }},
      {"VZW", []() -> rt::Record& { return VZW; }}, {"LND", []() -> rt::Record& { return LND; }},
      {"VAL", []() -> rt::Record& { return VAL; }}, {"TLA", []() -> rt::Record& { return TLA; }},
      {"TLC", []() -> rt::Record& { return TLC; }}, {"BBS", []() -> rt::Record& { return BBS; }},
      {"REG", []() -> rt::Record& { return REG; }}, {"VKO", []() -> rt::Record& { return VKO; }},
      {"FAV", []() -> rt::Record& { return FAV; }}, {"ART", []() -> rt::Record& { return ART; }},
      {"REL", []() -> rt::Record& { return REL; }}, {"PER", []() -> rt::Record& { return PER; }},
      {"MAG", []() -> rt::Record& { return MAG; }}, {"PRI", []() -> rt::Record& { return PRI; }},
  };
  for (const Entry& e : entries)
    if (e.prefix == prefix) return e.get();
  // An unlisted prefix throws, so a message can't be noted with the key of some other table. A new
  // table with triggers needs a row above as well as a place in buffers().
  throw std::logic_error("no buffer for " + std::string(prefix));
}

// The values of the first key of the record in the table's buffer: what a producer builds its
// message from.
std::string key_in_buffer(std::string_view prefix) {
  // Joins the parts of the first key with slashes, in key order: a stock record of article A1 in
  // warehouse 1 gives "A1/1". A part holds the field's index from 0 while field() counts from 1,
  // hence the + 1 below.
  const rt::Record& r = thread_buffer(prefix);
  std::string key;
  for (const rt::KeyPartDef& part : r.def().keys.front().parts) {
    if (!key.empty()) key += '/';
    key += r.field(part.field + 1).to_display();
  }
  return key;
}

// Notes every producer call, with the key of the record the producer would describe. A call
// whose text starts with `fail_on` throws after it is noted.
class RecordingProducers final : public SyncProducers {
public:
  // The action is 1 for an addition, 2 for a change and 3 for a removal, so a changed delivery
  // address reads "WEB AFL 2 1/1". std::to_string widens the 8-bit action to int, which prints it
  // as a number and not as a character.
  void WEBUPDATETABEL(std::string_view table, std::uint8_t action) override {
    note("WEB " + std::string(table) + " " + std::to_string(action) + " " + key_in_buffer(table));
  }
  // Without a selection the call is about the record in the table's buffer and is noted by its
  // key. With one, the buffer is not read and the arguments are noted instead: selection ALL, no
  // value and warehouse 1 give "B2B VRD 1 ALL||1".
  void B2BUPDATETABEL(std::string_view table, std::uint8_t action, std::string_view selection,
                      std::string_view value, std::uint8_t warehouse) override {
    std::string call = "B2B " + std::string(table) + " " + std::to_string(action) + " ";
    if (selection.empty())
      call += key_in_buffer(table);
    else
      call += std::string(selection) + "|" + std::string(value) + "|" + std::to_string(warehouse);
    note(call);
  }
  void WCUPDATETABEL(std::string_view table, std::uint8_t action) override {
    note("WC " + std::string(table) + " " + std::to_string(action) + " " + key_in_buffer(table));
  }
  // The article comes as an argument, so the note doesn't depend on what the ART buffer holds;
  // B2BUPDATEARTIKEL below gets only the action and takes its article from the buffer.
  void WEBUPDATEARTIKEL(std::string_view article, std::string_view action) override {
    note("WEBUPDATEARTIKEL " + std::string(article) + " " + std::string(action));
  }
  void WEBUPDATERELATIE(std::string_view person, std::string_view action) override {
    note("WEBUPDATERELATIE " + std::string(person) + " " + std::string(action));
  }
  void B2BUPDATEARTIKEL(std::uint8_t action) override {
    note("B2BUPDATEARTIKEL " + std::to_string(action) + " " + key_in_buffer("ART"));
  }
  void B2BUPDATERELATIE(std::uint8_t action) override {
    note("B2BUPDATERELATIE " + std::to_string(action) + " " + key_in_buffer("REL"));
  }

  // The calls so far; forgets them.
  Calls take() {
    // Swaps in an empty list under the lock. Each expectation therefore sees only the calls made
    // since the previous take().
    std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
  }
  // An empty prefix, the initial value, makes no call fail.
  void fail_on(std::string prefix) {
    std::lock_guard lock(mutex_);
    fail_on_ = std::move(prefix);
  }

private:
  // Takes the lock because a test may write from a second thread while sharing this recorder. The
  // call is stored before the possible throw, so take() also shows the calls that failed.
  void note(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    if (!fail_on_.empty() && call.starts_with(fail_on_)) throw std::runtime_error("wachtrij vol");
  }

  std::mutex mutex_;
  Calls calls_;
  std::string fail_on_;
};

// Turns the channels on or off together. WC::VOORRAADSYNC and WC::MERKALSCATEGORIE are narrower
// than the rest: they affect only the WC messages for stock and for brands.
void set_switches(bool on) {
  GLO::WEBSYNCOUTDIRECT = on;
  B2B::DIRECTSYNC = on;
  WC::DIRECTSYNC = on;
  WC::VOORRAADSYNC = on;
  WC::MERKALSCATEGORIE = on;
}

// Puts back the values that a form leaves for the triggers. Zero means that no form is open; for
// SAVEWEBRELATIE this differs from -1, which stands for an open form whose relation had no web
// contact person.
void reset_saved_values() {
  GLO::WEBSYNCEXCLUDE = 0;
  GLO::SAVEWEBARTIKEL = 0;
  GLO::SAVEWEBRELATIE = 0;
  B2B::SAVERELATIE = 0;
  B2B::SAVEPERSOON = 0;
  B2B::SAVEONLINE = 0;
}

// A fresh store with the 24 tables open on this thread through managers over the thread's
// record objects, every channel on, and the records the others must find (group 1, country NL,
// currency EUR, payment condition 1, relation 1) stored.
class ChangeTriggerTest : public ::testing::Test {
protected:
  // The order matters: tables, triggers, store and file names must be in place before a manager
  // opens, and the recorder before the first insert, or the inserts below would reach the
  // producers that were set before.
  void SetUp() override {
    register_all_tables();
    register_change_triggers();
    folder_ = ovtest::make_temp_folder("ovrim-triggers");
    store_ = std::make_shared<rt::data::SqliteStore>(folder_);
    // One store serves both kinds of storage, so a table lands in the same folder whichever kind
    // it declares.
    rt::data::set_store(rt::Storage::Local, store_);
    rt::data::set_store(rt::Storage::Server, store_);
    messages_ = std::make_shared<rt::RecordingMessageService>();
    previous_messages_ = rt::set_message_service(messages_);
// Sets the variable that each table's file is named by, ending in the table's own name. A file
// takes its name from the variable when it is opened, so this has to come before the open() calls
// below.
#define OVBASE_NAME_FILE(table) BST::table = std::string("\\001\\" #table);
    OVBASE_ADMINISTRATION_TABLES(OVBASE_NAME_FILE)
#undef OVBASE_NAME_FILE
    set_switches(true);
    reset_saved_values();
    producers_ = std::make_shared<RecordingProducers>();
    // The producers set earlier are kept, as the message service is above, so that TearDown can
    // put them back for whatever test runs next in the process.
    previous_producers_ = set_sync_producers(producers_);

    // The buffers outlive a test, so each is cleared before its manager opens. The assertion ends
    // SetUp at the first file that does not open and names its table.
    for (rt::Record* r : buffers()) {
      r->clear();
      managers_.push_back(std::make_unique<rt::FileManager>(*r));
      ASSERT_EQ(managers_.back()->open(), Severity::Benign) << managers_.back()->label();
    }
    // These go in before the relation, which names group 1 and country NL. The group is not given
    // a number here: it is auto-numbered and gets 1 as the first record of an empty table.
    insert("GROEP", [] { GRP.SOORT = "A"; });
    insert("LAND", [] { LND.CODE = "NL"; });
    insert("VALUTA", [] { VAL.CODE = "EUR"; });
    insert("BETALINGSCONDITIE", [] { BTC.BETAALWIJZE = "B"; });
    insert("RELATIE", [] { relation(); });
    // The inserts above have queued messages of their own; dropping them lets each test start from
    // an empty list.
    producers_->take();
  }

  void TearDown() override {
    // The managers go first, while the store and the record objects they work on are still there.
    managers_.clear();
    for (rt::Record* r : buffers()) r->clear();
    set_sync_producers(previous_producers_);
    set_switches(false);
    reset_saved_values();
    rt::set_message_service(previous_messages_);
    // The fixture lets go of the store in all three places before the folder is removed, since
    // some platforms refuse to delete a database file that is still open.
    rt::data::set_store(rt::Storage::Local, nullptr);
    rt::data::set_store(rt::Storage::Server, nullptr);
    store_.reset();
    std::error_code ec;
    // With an error code the call reports a failure without throwing, so a leftover folder cannot
    // fail a test.
    std::filesystem::remove_all(folder_, ec);
  }

  static std::vector<rt::Record*> buffers() {
    return {&AFL, &ACG, &VRD, &PRV, &BTW, &MRK, &PRA, &GRP, &BTC, &GRA, &VZW, &LND,
            &VAL, &TLA, &TLC, &BBS, &REG, &VKO, &FAV, &ART, &REL, &PER, &MAG, &PRI};
  }
  // Finds the manager by table label. A label without an open manager is a mistake in the test and
  // throws, which spares the helpers below a null check.
  static rt::FileManager& manager(std::string_view label) {
    rt::FileManager* f = rt::find_file_manager(label);
    if (f == nullptr) throw std::logic_error("no manager of " + std::string(label));
    return *f;
  }
  // A new record: primed, filled, inserted.
  static void insert(std::string_view label, const std::function<void()>& fill) {
    rt::FileManager& f = manager(label);
    // Priming comes before fill, so the values set by fill replace the primed ones and the fields
    // it leaves alone keep theirs.
    f.prime_record();
    fill();
    // A failed assertion in a helper returns only from the helper; the calling test is marked as
    // failed but runs on.
    ASSERT_EQ(f.insert(), Severity::Benign) << label;
  }
  // Writes the buffer as it stands, so a test edits the fields of the record it last stored or
  // fetched and then calls this.
  static void update(std::string_view label) {
    ASSERT_EQ(manager(label).update(), Severity::Benign) << label;
  }
  static void remove(std::string_view label) {
    ASSERT_EQ(manager(label).delete_record(), Severity::Benign) << label;
  }
  // Deletes every record of the table and forgets the calls that made.
  void empty(std::string_view label) {
    rt::FileManager& f = manager(label);
    // The read starts over after each deletion, so the loop does not depend on where a delete
    // leaves the position. It ends when next() finds no record, at once for an empty table.
    for (f.set(nullptr); f.next() == Severity::Benign; f.set(nullptr)) remove(label);
    producers_->take();
  }
  // Group 1 and country NL are among the records stored by SetUp; a relation that names others
  // would need those stored first.
  static void relation() {
    REL.SOORT = "D";
    REL.GROEP = 1;
    REL.LAND = "NL";
  }
  static void article(const char* code) {
    ART.CODE = code;
    ART.GROEP = 1;
    ART.MINIMUMVOORRAAD = 1;
    ART.MAXIMUMVOORRAAD = 1;
    ART.MAGAZIJNPRIJS = 1;
  }
  // A stored article, relation, contact person or warehouse whose portal flag (and its shadow)
  // is `online`, in the table's buffer as read for editing; the calls of storing it forgotten.
  void stored_article(const char* code, int web, int online) {
    // Only the flags are set here. The shadows of an article follow its flags on every write,
    // unlike those of the relation and the person below, which are filled by hand.
    insert("ARTIKEL", [&] {
      article(code);
      ART.WEB = web;
      ART.ONLINE = online;
    });
    producers_->take();
  }
  void stored_relation(int online) {
    // Emptying the table first makes the new relation number 1 again, the number that the expected
    // messages carry. It also removes the relation stored by SetUp.
    empty("RELATIE");
    insert("RELATIE", [&] {
      relation();
      REL.ONLINE = online;
      REL.ONLINEVORIG = online;
    });
    producers_->take();
  }
  void stored_person(int online) {
    // As with the relation, the person gets number 1 in an emptied table, so a case can make it
    // the web contact by setting REL.CONTACTWEB to 1, or another person by setting 9.
    empty("PERSOON");
    insert("PERSOON", [&] {
      PER.GESLACHT = "M";
      PER.TITEL = "D";
      PER.ONLINE = online;
      PER.ONLINEVORIGE = online;
    });
    producers_->take();
  }

  std::filesystem::path folder_;
  std::shared_ptr<rt::data::Store> store_;
  std::shared_ptr<rt::RecordingMessageService> messages_;
  std::shared_ptr<rt::MessageService> previous_messages_;
  std::shared_ptr<RecordingProducers> producers_;
  std::shared_ptr<SyncProducers> previous_producers_;
  std::vector<std::unique_ptr<rt::FileManager>> managers_;
};

// Takes a record of each table through its whole life and compares the calls after every step. A
// change is noted with the key as edited: moving an article from category 3 to 4 gives "A1/3" on
// insert, but "A1/4" on change and delete.
TEST_F(ChangeTriggerTest, EachTableQueuesItsMessagesOnInsertChangeAndDelete) {
  struct Case {
    const char* label;
    std::function<void()> fill;    // the new record, after priming
    std::function<void()> change;  // an edit of the stored record
    Calls on_insert, on_change, on_delete;
  };
  // Auto-numbered tables that already hold a record from SetUp continue from there, so the new
  // group, payment condition and relation are number 2 while a new brand is number 1. An empty
  // list means that the step must queue nothing.
  const Case cases[] = {
      {"AFLEVERADRES", [] { AFL.RELATIE = 1; }, [] { AFL.ADRES = "Dorpsstraat 1"; },
       {"WEB AFL 1 1/1"},
       {"WEB AFL 2 1/1", "B2B AFL 2 1/1"},
       {"WEB AFL 3 1/1", "B2B AFL 3 1/1"}},
      {"ARTIKELCATEGORIE", [] { ACG.ARTIKEL = "A1"; ACG.CATEGORIE = 3; }, [] { ACG.CATEGORIE = 4; },
       {"WEB ACG 1 A1/3", "B2B ACG 1 A1/3", "WC ACG 1 A1/3"},
       {"WEB ACG 2 A1/4", "B2B ACG 2 A1/4", "WC ACG 2 A1/4"},
       {"WEB ACG 3 A1/4", "B2B ACG 3 A1/4", "WC ACG 3 A1/4"}},
      {"VOORRAAD", [] { VRD.ARTIKEL = "A1"; VRD.MAGAZIJN = 1; }, [] { VRD.LOCATIE = "R1"; },
       {"WEB VRD 1 A1/1", "B2B VRD 1 A1/1", "WC VRD 1 A1/1"},
       {"WEB VRD 2 A1/1", "B2B VRD 2 A1/1", "WC VRD 2 A1/1"},
       {"WEB VRD 3 A1/1", "B2B VRD 3 A1/1", "WC VRD 3 A1/1"}},
      {"PRIJSVERKOOP", [] { PRV.ARTIKEL = "A1"; PRV.VALUTA = "EUR"; PRV.STAFFELS = "G"; },
       [] { PRV.STAFFELS = "P"; },
       {"WEB PRV 1 A1/EUR", "B2B PRV 1 A1/EUR", "WC PRV 1 A1/EUR"},
       {"WEB PRV 2 A1/EUR", "B2B PRV 2 A1/EUR", "WC PRV 2 A1/EUR"},
       {"WEB PRV 3 A1/EUR", "B2B PRV 3 A1/EUR", "WC PRV 3 A1/EUR"}},
      {"BTWCODE", [] { BTW.SOORT = "V"; }, [] { BTW.OMSCHRIJVING = "Hoog"; },
       {"WEB BTW 1 1"},
       {"WEB BTW 2 1", "B2B BTW 2 1", "WC BTW 2 1"},
       {"WEB BTW 3 1", "B2B BTW 3 1", "WC BTW 3 1"}},
      {"MERK", [] { MRK.NAAM = "Merk"; }, [] { MRK.NAAM = "Ander merk"; },
       {"WEB MRK 1 1"},
       {"WEB MRK 2 1", "B2B MRK 2 1", "WC MRK 2 1"},
       {"WEB MRK 3 1", "B2B MRK 3 1", "WC MRK 3 1"}},
      {"PRIJSAFSPRAAK",
       [] { PRA.RELATIE = 1; PRA.VALUTA = "EUR"; PRA.ARTIKEL = "A1"; PRA.STAFFELS = "G"; },
       [] { PRA.STAFFELS = "K"; },
       {"WEB PRA 1 1/EUR/A1/0", "B2B PRA 1 1/EUR/A1/0"},
       {"WEB PRA 2 1/EUR/A1/0", "B2B PRA 2 1/EUR/A1/0"},
       {"WEB PRA 3 1/EUR/A1/0", "B2B PRA 3 1/EUR/A1/0"}},
      {"GROEP", [] { GRP.SOORT = "D"; }, [] { GRP.NAAM = "Groep"; },
       {"WEB GRP 1 2"},
       {"WEB GRP 2 2", "B2B GRP 2 2"},
       {"WEB GRP 3 2", "B2B GRP 3 2"}},
      {"BETALINGSCONDITIE", [] { BTC.BETAALWIJZE = "I"; }, [] { BTC.TERMIJN = 30; },
       {"WEB BTC 1 2"},
       {"WEB BTC 2 2", "B2B BTC 2 2"},
       {"WEB BTC 3 2", "B2B BTC 3 2"}},
      {"GERELATEERDARTIKEL", [] { GRA.GERELATEERD = "A1"; GRA.ARTIKEL = "A2"; },
       [] { GRA.ARTIKEL = "A3"; },
       {"WEB GRA 1 A1/1"},
       {"WEB GRA 2 A1/1", "B2B GRA 2 A1/1"},
       {"WEB GRA 3 A1/1", "B2B GRA 3 A1/1"}},
      {"VERZENDWIJZE", [] { VZW.OMSCHRIJVING = "Post"; }, [] { VZW.OMSCHRIJVING = "Koerier"; },
       {"WEB VZW 1 1"},
       {"WEB VZW 2 1", "B2B VZW 2 1"},
       {"WEB VZW 3 1", "B2B VZW 3 1"}},
      {"LAND", [] { LND.CODE = "BE"; }, [] { LND.NAAM = "Belgie"; },
       {"B2B LND 1 BE"}, {"B2B LND 2 BE"}, {"B2B LND 3 BE"}},
      {"VALUTA", [] { VAL.CODE = "USD"; }, [] { VAL.NAAM = "Dollar"; },
       {"B2B VAL 1 USD"}, {"B2B VAL 2 USD"}, {"B2B VAL 3 USD"}},
      {"TAALARTIKEL", [] { TLA.ARTIKEL = "A1"; TLA.TAAL = "EN"; }, [] { TLA.OMSCHRIJVING = "Bolt"; },
       {"B2B TLA 1 A1/EN"}, {"B2B TLA 2 A1/EN"}, {"B2B TLA 3 A1/EN"}},
      {"TAALCATEGORIE", [] { TLC.CATEGORIE = 3; TLC.TAAL = "EN"; }, [] { TLC.OMSCHRIJVING = "Tools"; },
       {"B2B TLC 1 3/EN"}, {"B2B TLC 2 3/EN"}, {"B2B TLC 3 3/EN"}},
      {"B2BBESTAND", [] { BBS.NAAM = "foto.jpg"; }, [] { BBS.DATUM = 80000; },
       {"B2B BBS 1 foto.jpg"}, {"B2B BBS 2 foto.jpg"}, {}},
      {"REGEL", [] { REG.VERKOOPORDER = 1; REG.VERKOOPORDERREGEL = 1; },
       [] { REG.OMSCHRIJVING = "Bout"; },
       {"B2B REG 1 1/1.00"}, {"B2B REG 2 1/1.00"}, {"B2B REG 3 1/1.00"}},
      {"VERKOOPORDER",
       [] { VKO.RELATIE = 1; VKO.VALUTA = "EUR"; VKO.BETALINGSCONDITIE = 1; VKO.ONLINE = 7; },
       [] { VKO.REFERENTIE = "Web"; },
       {}, {"B2B VKO 2 1"}, {"B2B VKO 3 1"}},
      {"FAVORIET", [] { FAV.RELATIE = 1; FAV.ARTIKEL = "A1"; FAV.STATUS = 1; }, [] { FAV.STATUS = 2; },
       {"WEB FAV 1 1/A1"}, {"WEB FAV 3 1/A1"}, {"WEB FAV 3 1/A1"}},
      // Saved values at 0: no form open, and the article counts as not on the web shop before.
      {"ARTIKEL", [] { article("A1"); ART.WEB = 1; ART.ONLINE = 1; }, [] { ART.OMSCHRIJVING = "Bout"; },
       {"WEBUPDATEARTIKEL A1 1", "B2BUPDATEARTIKEL 1 A1", "WC ART 1 A1"},
       {"WEBUPDATEARTIKEL A1 1", "WC ART 1 A1", "B2BUPDATEARTIKEL 2 A1"},
       {"B2BUPDATEARTIKEL 3 A1"}},
      {"RELATIE", [] { relation(); REL.CONTACTWEB = 5; REL.ONLINE = 1; }, [] { REL.NAAM = "Jansen"; },
       {}, {"WEB REL 2 2", "B2B REL 2 2"}, {}},
      {"PERSOON", [] { PER.GESLACHT = "V"; PER.TITEL = "M"; PER.ONLINE = 1; },
       [] { REL.CONTACTWEB = PER.NUMMER.value(); },
       {}, {"WEB PER 2 1", "B2B PER 2 1"}, {}},
      {"MAGAZIJN", [] { MAG.NAAM = "Hal"; MAG.ONLINE = 1; }, [] { MAG.NAAM = "Hal 2"; },
       {}, {"B2B VRD 1 ALL||1"}, {}},
      {"PRIJSINKOOP",
       [] { PRI.RELATIE = 1; PRI.ARTIKEL = "A1"; PRI.VALUTA = "EUR"; PRI.STAFFELS = "G"; },
       [] { PRI.STAFFELS = "K"; }, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    insert(c.label, c.fill);
    EXPECT_EQ(producers_->take(), c.on_insert);
    // The buffer still holds the record just inserted, so the edit needs no fetch before the
    // update.
    c.change();
    update(c.label);
    EXPECT_EQ(producers_->take(), c.on_change);
    remove(c.label);
    EXPECT_EQ(producers_->take(), c.on_delete);
  }
  // A producer that throws is reported through the message service, so an empty list also shows
  // that no call failed unseen, for instance on a prefix that thread_buffer does not know.
  EXPECT_TRUE(messages_->shown().empty());
}

// Makes the same three writes under each setting of the switches. With everything on they queue
// nine calls, three per table; turning off one channel removes its three, while turning off stock
// or brands for WooCommerce removes a single one.
TEST_F(ChangeTriggerTest, ChannelSwitchesDecideWhatIsQueued) {
  struct Case {
    const char* what;
    std::function<void()> set;
    Calls expected;  // category insert, stock insert, brand change
  };
  const Case cases[] = {
      {"all on", [] {},
       {"WEB ACG 1 A1/3", "B2B ACG 1 A1/3", "WC ACG 1 A1/3",
        "WEB VRD 1 A1/1", "B2B VRD 1 A1/1", "WC VRD 1 A1/1",
        "WEB MRK 2 1", "B2B MRK 2 1", "WC MRK 2 1"}},
      {"web shop off", [] { GLO::WEBSYNCOUTDIRECT = 0; },
       {"B2B ACG 1 A1/3", "WC ACG 1 A1/3", "B2B VRD 1 A1/1", "WC VRD 1 A1/1",
        "B2B MRK 2 1", "WC MRK 2 1"}},
      {"this thread kept off the web shop", [] { GLO::WEBSYNCEXCLUDE = 1; },
       {"B2B ACG 1 A1/3", "WC ACG 1 A1/3", "B2B VRD 1 A1/1", "WC VRD 1 A1/1",
        "B2B MRK 2 1", "WC MRK 2 1"}},
      {"portal off", [] { B2B::DIRECTSYNC = 0; },
       {"WEB ACG 1 A1/3", "WC ACG 1 A1/3", "WEB VRD 1 A1/1", "WC VRD 1 A1/1",
        "WEB MRK 2 1", "WC MRK 2 1"}},
      {"WooCommerce off", [] { WC::DIRECTSYNC = 0; },
       {"WEB ACG 1 A1/3", "B2B ACG 1 A1/3", "WEB VRD 1 A1/1", "B2B VRD 1 A1/1",
        "WEB MRK 2 1", "B2B MRK 2 1"}},
      {"WooCommerce without stock", [] { WC::VOORRAADSYNC = 0; },
       {"WEB ACG 1 A1/3", "B2B ACG 1 A1/3", "WC ACG 1 A1/3", "WEB VRD 1 A1/1", "B2B VRD 1 A1/1",
        "WEB MRK 2 1", "B2B MRK 2 1", "WC MRK 2 1"}},
      {"brands are no WooCommerce categories", [] { WC::MERKALSCATEGORIE = 0; },
       {"WEB ACG 1 A1/3", "B2B ACG 1 A1/3", "WC ACG 1 A1/3", "WEB VRD 1 A1/1", "B2B VRD 1 A1/1",
        "WC VRD 1 A1/1", "WEB MRK 2 1", "B2B MRK 2 1"}},
      {"all off", [] { set_switches(false); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts with these tables empty, so the keys A1/3 and A1/1 are free again and the
    // brand is number 1 each time.
    for (const char* label : {"ARTIKELCATEGORIE", "VOORRAAD", "MERK"}) empty(label);
    // The previous case may have left any of the switches off.
    set_switches(true);
    GLO::WEBSYNCEXCLUDE = 0;
    // The brand is stored and its calls dropped while all channels are still on, before the case
    // sets its switch; only the later change of the brand then counts.
    insert("MERK", [] { MRK.NAAM = "Merk"; });
    producers_->take();
    c.set();
    insert("ARTIKELCATEGORIE", [] { ACG.ARTIKEL = "A1"; ACG.CATEGORIE = 3; });
    insert("VOORRAAD", [] { VRD.ARTIKEL = "A1"; VRD.MAGAZIJN = 1; });
    MRK.NAAM = "Ander merk";
    update("MERK");
    EXPECT_EQ(producers_->take(), c.expected);
    // Whatever is queued, the writes are stored.
    ACG.CATEGORIE = 3;
    // The buffer still holds article A1, so setting the category completes the key. The fetch
    // succeeds only if the record was stored, also in the case where nothing was queued.
    EXPECT_EQ(manager("ARTIKELCATEGORIE").fetch(ACG.ArtikelKey), Severity::Benign);
    VRD.MAGAZIJN = 1;
    EXPECT_EQ(manager("VOORRAAD").fetch(VRD.ArtikelKey), Severity::Benign);
  }
}

// The exclusion is set on this thread only. The insert on the other thread still queues its WEB
// message, while the insert made here goes to the other two channels alone.
TEST_F(ChangeTriggerTest, WebShopExclusionBelongsToTheWritingThread) {
  GLO::WEBSYNCEXCLUDE = 1;
  // A manager works on one record object, and ACG names a different one on each thread, so the
  // second thread opens its own. Both threads share the store and the recorder.
  std::thread other([] {
    rt::FileManager categories(ACG);  // this thread's own buffer and manager
    ASSERT_EQ(categories.open(), Severity::Benign);
    categories.prime_record();
    ACG.ARTIKEL = "A2";
    ACG.CATEGORIE = 5;
    EXPECT_EQ(categories.insert(), Severity::Benign);
  });
  // Joining before the second insert fixes the order of the noted calls.
  other.join();
  insert("ARTIKELCATEGORIE", [] { ACG.ARTIKEL = "A1"; ACG.CATEGORIE = 3; });
  EXPECT_EQ(producers_->take(), (Calls{"WEB ACG 1 A2/5", "B2B ACG 1 A2/5", "WC ACG 1 A2/5",
                                       "B2B ACG 1 A1/3", "WC ACG 1 A1/3"}));
}

// Covers the choices that rest on what a form saved before the edit, not on the stored record
// alone. The helpers below build the function of a case from its numbers.
TEST_F(ChangeTriggerTest, SavedValuesDecideTheMessages) {
  struct Case {
    const char* what;
    std::function<void()> run;  // stores what it needs, then writes
    Calls expected;
  };
  // The saved flag and the new flag together decide the web shop action: 1 and 1 is a change, 1
  // and 0 a removal, 0 and 1 an addition, 0 and 0 nothing. The portal compares the stored flag
  // with the new one in the same way.
  auto article_change = [this](int saved_web, int web, int stored_online, int online) {
    // The arguments are copied into the lambda because it runs later, in the loop at the end, when
    // this call has long returned.
    return [=, this] {
      empty("ARTIKEL");
      // The article is stored with its web flag on whatever saved_web is. A case with saved value
      // 0 and new flag 1 still expects an addition, which shows that the saved value counts and
      // not the stored flag.
      stored_article("A1", 1, stored_online);
      GLO::SAVEWEBARTIKEL = static_cast<std::uint8_t>(saved_web);
      ART.WEB = web;
      ART.ONLINE = online;
      update("ARTIKEL");
    };
  };
  // Here too the stored web flag is 1 in both cases, so only the saved value explains why one of
  // them queues a removal from the web shop and the other nothing.
  auto article_delete = [this](int saved_web, int online) {
    return [=, this] {
      empty("ARTIKEL");
      stored_article("A1", 1, online);
      GLO::SAVEWEBARTIKEL = static_cast<std::uint8_t>(saved_web);
      remove("ARTIKEL");
    };
  };
  // A relation form open (or not) with the saved web contact person, then a change of the
  // relation's web contact person and portal flag.
  auto relation_change = [this](std::int32_t saved_contact, std::int32_t form, int contact,
                            int stored_online, int online, std::int32_t saved_after) {
    return [=, this] {
      stored_relation(stored_online);
      GLO::SAVEWEBRELATIE = saved_contact;
      // A value other than 0 marks the relation form as open. Then the saved contact is compared
      // with the new one: from 5 to 7 expects a removal of 5 and an addition of 7, while 5 to 5 is
      // an ordinary change.
      B2B::SAVERELATIE = form;
      REL.CONTACTWEB = contact;
      REL.ONLINE = online;
      update("RELATIE");
      // A saved contact of 5 must still be there after the write, whereas -1 must have become 0.
      EXPECT_EQ(GLO::SAVEWEBRELATIE, saved_after);
    };
  };
  // Only a saved contact person above 0 leads to a removal; both -1 and 0 expect no call.
  auto relation_delete = [this](std::int32_t saved_contact) {
    return [=, this] {
      stored_relation(0);
      GLO::SAVEWEBRELATIE = saved_contact;
      remove("RELATIE");
    };
  };
  // The web contact is set in the REL buffer and not stored. For the portal the old and new flags
  // decide: 1 to 0 is action 3, 0 to 1 is action 1, 1 to 1 is action 2, and 0 to 0 gives no portal
  // message.
  auto person_change = [this](int web_contact, std::int32_t form, int stored_online, int online) {
    return [=, this] {
      stored_person(stored_online);
      REL.CONTACTWEB = web_contact;
      B2B::SAVEPERSOON = form;
      PER.ONLINE = online;
      update("PERSOON");
    };
  };
  const Case cases[] = {
      {"article stays on the web shop and the portal", article_change(1, 1, 1, 1),
       {"WEB ART 2 A1", "WC ART 2 A1", "B2BUPDATEARTIKEL 2 A1"}},
      {"article taken off the web shop", article_change(1, 0, 0, 0),
       {"WEBUPDATEARTIKEL A1 3", "WC ART 3 A1"}},
      {"article put on the web shop, taken off the portal", article_change(0, 1, 1, 0),
       {"WEBUPDATEARTIKEL A1 1", "WC ART 1 A1", "B2BUPDATEARTIKEL 3 A1"}},
      {"article put on the portal only", article_change(0, 0, 0, 1), {"B2BUPDATEARTIKEL 1 A1"}},
      {"article on neither", article_change(0, 0, 0, 0), {}},
      {"article on the web shop and the portal deleted", article_delete(1, 1),
       {"WEBUPDATEARTIKEL A1 3", "B2BUPDATEARTIKEL 3 A1"}},
      {"article on neither deleted", article_delete(0, 0), {}},

      {"relation changed without its form", relation_change(0, 0, 5, 1, 1, 0),
       {"WEB REL 2 1", "B2B REL 2 1"}},
      {"relation without contact or portal changed without its form",
       relation_change(0, 0, 0, 1, 0, 0), {}},
      {"form: no web contact before or after", relation_change(-1, 1, 0, 0, 0, 0), {}},
      {"form: web contact given, put on the portal", relation_change(-1, 1, 7, 0, 1, 0),
       {"WEBUPDATERELATIE 7 1", "B2BUPDATERELATIE 1 1"}},
      {"form: web contact replaced", relation_change(5, 1, 7, 1, 1, 5),
       {"WEBUPDATERELATIE 5 3", "WEBUPDATERELATIE 7 1", "B2B REL 2 1"}},
      {"form: web contact removed, taken off the portal", relation_change(5, 1, 0, 1, 0, 5),
       {"WEBUPDATERELATIE 5 3", "B2BUPDATERELATIE 3 1"}},
      {"form: same web contact", relation_change(5, 1, 5, 0, 0, 5), {"WEB REL 2 1"}},
      {"relation with a web contact deleted from its form", relation_delete(5),
       {"WEBUPDATERELATIE 5 3"}},
      {"relation without a web contact deleted from its form", relation_delete(-1), {}},
      {"relation deleted without its form", relation_delete(0), {}},

      {"web contact person changed without its form", person_change(1, 0, 1, 1),
       {"WEB PER 2 1", "B2B PER 2 1"}},
      {"other person changed without its form", person_change(9, 0, 0, 0), {"WEB PER 2 1"}},
      {"form: person taken off the portal", person_change(9, 1, 1, 0), {"WEB PER 2 1", "B2B PER 3 1"}},
      {"form: person put on the portal", person_change(9, 1, 0, 1), {"WEB PER 2 1", "B2B PER 1 1"}},
      {"form: person stays on the portal", person_change(9, 1, 1, 1), {"WEB PER 2 1", "B2B PER 2 1"}},
      {"form: person on neither", person_change(9, 1, 0, 0), {"WEB PER 2 1"}},

      {"warehouse published and withdrawn",
       [] {
         // Inserted with the portal flag off, the warehouse queues nothing. Of the three updates
         // only those that turn the flag over are heard, the first with action 1 and the last with
         // action 3, both for its stock and not for the warehouse itself.
         insert("MAGAZIJN", [] { MAG.NAAM = "Hal"; });
         MAG.ONLINE = 1;
         update("MAGAZIJN");
         update("MAGAZIJN");  // no change of the flag
         MAG.ONLINE = 0;
         update("MAGAZIJN");
       },
       {"B2B VRD 1 ALL||1", "B2B VRD 3 ALL||1"}},
      {"line of another document kind",
       [] {
         // The line fills VERKOOPPAKBON and leaves VERKOOPORDER alone; insert, change and delete
         // must all stay silent.
         insert("REGEL", [] { REG.VERKOOPPAKBON = 4; REG.VERKOOPPAKBONREGEL = 1; });
         REG.OMSCHRIJVING = "Bout";
         update("REGEL");
         remove("REGEL");
       },
       {}},
      {"sales order not from the portal",
       [this] {
         // The relation cases above delete relation 1, which this order names, so it is stored
         // again first.
         stored_relation(0);  // the order's customer
         // ONLINE is left as primed. An order with ONLINE at 7 queues its change and its deletion
         // in the test of all tables; this one must queue neither.
         insert("VERKOOPORDER", [] { VKO.RELATIE = 1; VKO.VALUTA = "EUR"; VKO.BETALINGSCONDITIE = 1; });
         VKO.REFERENTIE = "Telefoon";
         update("VERKOOPORDER");
         remove("VERKOOPORDER");
       },
       {}},
      {"favourite stays one",
       [this] {
         insert("FAVORIET", [] { FAV.RELATIE = 1; FAV.ARTIKEL = "A1"; FAV.STATUS = 1; });
         producers_->take();
         // The status stays 1, which expects action 2. Changing it from 1 to 2 expects action 3,
         // as the test of all tables shows.
         FAV.STATUS = 1;
         update("FAVORIET");
       },
       {"WEB FAV 2 1/A1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left in the saved values and in the recorder, so the cases do
    // not depend on each other's forms or calls.
    reset_saved_values();
    producers_->take();
    c.run();
    EXPECT_EQ(producers_->take(), c.expected);
  }
}

// Checks that messages wait for the commit and vanish with a rollback, and that a message made at
// the commit still goes by the values that held when its record was written.
TEST_F(ChangeTriggerTest, OnlyWritesThatAreKeptQueue) {
  rt::FileManager& groups = manager("GROEP");
  {
    // Leaving the scope without commit() rolls the insert back. The calls are checked both inside
    // and after it, so neither the write nor the rollback may queue anything.
    rt::Transaction tx({&groups});
    insert("GROEP", [] { GRP.SOORT = "A"; });
    EXPECT_TRUE(producers_->take().empty());
  }  // rolled back
  EXPECT_TRUE(producers_->take().empty());
  GRP.NUMMER = 2;
  // Group 2 must be gone from the store too; that also frees the number for the next insert.
  EXPECT_NE(groups.fetch(GRP.NummerKey), Severity::Benign);

  // Kept at the commit, each message for its own record, and the buffer as the writes left it.
  {
    rt::Transaction tx({&groups});
    insert("GROEP", [] { GRP.NAAM = "Twee"; GRP.SOORT = "A"; });
    insert("GROEP", [] { GRP.NAAM = "Drie"; GRP.SOORT = "A"; });
    EXPECT_TRUE(producers_->take().empty());
    ASSERT_EQ(tx.commit(), rt::data::Status::Ok);
  }
  // At the commit the buffer holds group 3, yet the first call was noted with key 2. Each producer
  // must therefore find its own record in the buffer, and the lines below check that the last
  // written record is back afterwards.
  EXPECT_EQ(producers_->take(), (Calls{"WEB GRP 1 2", "WEB GRP 1 3"}));
  EXPECT_EQ(GRP.NUMMER.value(), 3);
  EXPECT_EQ(GRP.NAAM.get_text(), "Drie");

  // Each change of an article in one transaction compares its own stored portal flag.
  stored_article("A1", 0, 1);
  stored_article("A2", 0, 0);
  {
    rt::Transaction tx({&manager("ARTIKEL")});
    // A1 goes from 1 to 0 and A2 from 0 to 1. If both were compared with the flag of the article
    // read last, which is 0, A1 would seem unchanged and its removal from the portal would be
    // lost.
    for (auto [code, online] : {std::pair{"A1", 0}, std::pair{"A2", 1}}) {
      ART.CODE = code;
      ASSERT_EQ(manager("ARTIKEL").fetch(ART.CodeKey), Severity::Benign);
      ART.ONLINE = online;
      update("ARTIKEL");
    }
    ASSERT_EQ(tx.commit(), rt::data::Status::Ok);
  }
  EXPECT_EQ(producers_->take(), (Calls{"B2BUPDATEARTIKEL 3 A1", "B2BUPDATEARTIKEL 1 A2"}));

  // And its own saved web flag, as it was when that article was written: a web article that
  // stays on gets a change, not an addition.
  {
    rt::Transaction tx({&manager("ARTIKEL")});
    for (auto [code, web] : {std::pair{"A1", 1}, std::pair{"A2", 0}}) {
      ART.CODE = code;
      ASSERT_EQ(manager("ARTIKEL").fetch(ART.CodeKey), Severity::Benign);
      GLO::SAVEWEBARTIKEL = static_cast<std::uint8_t>(web);
      ART.WEB = 1;
      update("ARTIKEL");
    }
    // The saved value is reset before the commit on purpose. A message that read it only at the
    // commit would find 0 for A1 and ask for an addition where a change is expected.
    GLO::SAVEWEBARTIKEL = 0;
    ASSERT_EQ(tx.commit(), rt::data::Status::Ok);
  }
  EXPECT_EQ(producers_->take(), (Calls{"WEB ART 2 A1", "WC ART 2 A1", "WEBUPDATEARTIKEL A2 1", "WC ART 1 A2",
                                       "B2BUPDATEARTIKEL 2 A2"}));

  // A write that fails queues nothing, favourites included.
  insert("FAVORIET", [] { FAV.RELATIE = 1; FAV.ARTIKEL = "A1"; FAV.STATUS = 1; });
  insert("FAVORIET", [] { FAV.RELATIE = 1; FAV.ARTIKEL = "A2"; FAV.STATUS = 1; });
  producers_->take();
  FAV.ARTIKEL = "A1";
  // RelatieKey is unique on relation and article, so turning the second favourite into relation 1
  // with article A1 collides with the first. The update returns Notify and stores nothing.
  EXPECT_EQ(manager("FAVORIET").update(), Severity::Notify);  // that favourite exists
  EXPECT_TRUE(producers_->take().empty());
}

// A throwing producer must not undo the write, stop the other channels or fail a commit; the user
// gets a message instead.
TEST_F(ChangeTriggerTest, FailingProducerLeavesTheWriteStanding) {
  // The trailing space limits the failure to the calls noted as "WEB ", leaving those that start
  // with WEBUPDATE alone.
  producers_->fail_on("WEB ");
  insert("ARTIKELCATEGORIE", [] { ACG.ARTIKEL = "A1"; ACG.CATEGORIE = 3; });
  // The other channels still hear of it.
  EXPECT_EQ(producers_->take(), (Calls{"WEB ACG 1 A1/3", "B2B ACG 1 A1/3", "WC ACG 1 A1/3"}));
  {
    // Inside a transaction the producer is called at the commit, so this is where the exception
    // arises; commit() must return Ok all the same.
    rt::Transaction tx({&manager("ARTIKELCATEGORIE")});
    insert("ARTIKELCATEGORIE", [] { ACG.ARTIKEL = "A1"; ACG.CATEGORIE = 4; });
    EXPECT_EQ(tx.commit(), rt::data::Status::Ok);
  }
  for (int category : {3, 4}) {
    ACG.ARTIKEL = "A1";
    ACG.CATEGORIE = category;
    EXPECT_EQ(manager("ARTIKELCATEGORIE").fetch(ACG.ArtikelKey), Severity::Benign) << category;
  }
  const std::vector<rt::Message> shown = messages_->shown();
  // One message for each of the two inserts, as only the WEB call of each failed. The text must
  // contain that of the exception.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "Programmafout");
  EXPECT_NE(shown[0].text.find("wachtrij vol"), std::string::npos);
}

TEST_F(ChangeTriggerTest, PreWriteTriggersKeepShadowFlagsAndChangeDates) {
  // An article's shadows follow its flags on every write.
  insert("ARTIKEL", [] { article("A1"); ART.WEB = 1; ART.ONLINE = 1; });
  ART.CODE = "A1";
  // Both shadows are wiped in the buffer before the fetch, so the ones found afterwards can only
  // come from the store.
  ART.WEBVORIG = 0;
  ART.ONLINEVORIG = 0;
  ASSERT_EQ(manager("ARTIKEL").fetch(ART.CodeKey), Severity::Benign);
  EXPECT_EQ(ART.WEBVORIG.value(), 1);
  EXPECT_EQ(ART.ONLINEVORIG.value(), 1);
  EXPECT_EQ(B2B::SAVEONLINE, 0u);  // the shadow as the inserting code left it

  // A relation keeps the shadow its inserting code gave it until its first change.
  insert("RELATIE", [] { relation(); REL.ONLINE = 1; });
  // The number is kept apart because the fetch below goes by it, whatever the buffer holds by
  // then.
  const std::int64_t number = REL.NUMMER;
  // Reads the relation again and returns the shadow as stored. It also leaves the whole record in
  // the buffer, ready for the update that follows.
  auto stored_shadow = [number] {
    REL.NUMMER = number;
    EXPECT_EQ(manager("RELATIE").fetch(REL.NummerKey), Severity::Benign);
    return REL.ONLINEVORIG.value();
  };
  EXPECT_EQ(stored_shadow(), 0);
  // Nothing was edited, yet the write alone brings the shadow from 0 to the value of ONLINE, which
  // is 1.
  update("RELATIE");
  EXPECT_EQ(stored_shadow(), 1);

  struct Case {
    const char* label;
    std::function<void()> fill;
    // Returns a reference, so the loop can both read the date and overwrite it in the thread's
    // buffer.
    std::function<rt::Date&()> date;
  };
  const Case cases[] = {
      {"PRIJSVERKOOP", [] { PRV.ARTIKEL = "A1"; PRV.VALUTA = "EUR"; PRV.STAFFELS = "G"; },
       []() -> rt::Date& { return PRV.MUTATIEDATUM; }},
      {"PRIJSINKOOP",
       [] { PRI.RELATIE = 1; PRI.ARTIKEL = "A1"; PRI.VALUTA = "EUR"; PRI.STAFFELS = "G"; },
       []() -> rt::Date& { return PRI.MUTATIEDATUM; }},
      {"PRIJSAFSPRAAK",
       [] { PRA.RELATIE = 1; PRA.VALUTA = "EUR"; PRA.ARTIKEL = "A1"; PRA.STAFFELS = "G"; },
       []() -> rt::Date& { return PRA.MUTATIEDATUM; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    insert(c.label, c.fill);
    EXPECT_EQ(static_cast<rt::DateNum>(c.date()), rt::today());
    // An old date is put in on purpose; the update has to replace it with today's, so a date given
    // by the caller does not survive a write.
    c.date() = 4;
    update(c.label);
    EXPECT_EQ(static_cast<rt::DateNum>(c.date()), rt::today());
    // Wiped again before the record is read back by its position, so the last check sees the
    // stored date and not one left in the buffer.
    c.date() = 0;
    manager(c.label).reget(manager(c.label).position());
    EXPECT_EQ(static_cast<rt::DateNum>(c.date()), rt::today());  // as stored
  }
}

}  // namespace
}  // namespace ovbase
