// The per-thread table managers over the real dictionary: file naming, the category aliases,
// the relation rules of the session tables and unique optional keys.
#include "ovbase/dictionary/managers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/session_tables.h"
#include "runtime/core/errors.h"
#include "runtime/core/messages.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "tests/temp_folder.h"

namespace {

using rt::Severity;

// A value of every record of a table, in the order the records were written.
std::vector<std::string> column(rt::FileManager& file, const rt::FieldBase& field) {
  std::vector<std::string> out;
  // The values come from the file's own record buffer, so field must belong to that buffer, and
  // whatever the buffer held before the call is overwritten. Any status other than Ok ends the
  // list.
  file.set();
  while (file.try_next() == rt::data::Status::Ok) out.push_back(field.to_display());
  return out;
}

// The calling thread's managers over a fresh local folder and data server, with the files of
// the administration tables used here named.
class ManagersTest : public ::testing::Test {
protected:
  // Stores, message service and file names are all in place before the managers are created, so
  // each test can open files straight away.
  void SetUp() override {
    ovbase::register_all_tables();
    folder_ = ovtest::make_temp_folder("ovrim-managers");
    // SQLite creates a missing database file but not a missing folder, so both folders are made
    // before the stores point at them.
    std::filesystem::create_directories(folder_ / "werk");
    std::filesystem::create_directories(folder_ / "server");
    rt::data::set_store(rt::Storage::Local, std::make_shared<rt::data::SqliteStore>(folder_ / "werk"));
    rt::data::set_store(rt::Storage::Server, std::make_shared<rt::data::SqliteStore>(folder_ / "server"));
    messages_ = std::make_shared<rt::RecordingMessageService>();
    // Kept so that TearDown can put the earlier service back for tests that run later in the same
    // process.
    previous_messages_ = rt::set_message_service(messages_);
    BST::RELATIE = "REL001";
    BST::CATEGORIE = "CAT001";
    BST::ACTIVITEIT = "ACT001";
    BST::ACTIVITEITSOORT = "ASR001";
    ovbase::init_thread_managers(errors_);
  }

  // Undoes SetUp from the users down: first the managers go, then the names and stores they worked
  // with, and the folder last, when the stores have been let go.
  void TearDown() override {
    ovbase::kill_thread_managers();
    for (auto* name : {&BST::RELATIE, &BST::CATEGORIE, &BST::ACTIVITEIT, &BST::ACTIVITEITSOORT})
      name->set("");
    rt::data::set_store(rt::Storage::Local, nullptr);
    rt::data::set_store(rt::Storage::Server, nullptr);
    rt::set_message_service(previous_messages_);
    // With an error code, a folder that cannot be removed does not throw out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Writes one row with the same number to BASIS, BASISJAAR and BASISVAR, the parent first. The
  // caller must have opened the files. A failing ASSERT leaves only this helper, and the test
  // itself carries on.
  static void add_administration(int nummer) {
    BAS.NUMMER = nummer;
    BAS.NAAM = "Administratie " + std::to_string(nummer);
    ASSERT_EQ(Access::BASIS->insert(), Severity::Benign);
    BAJ.NUMMER = nummer;
    BAJ.JAAR = 2024;
    ASSERT_EQ(Access::BASISJAAR->insert(), Severity::Benign);
    BAV.NUMMER = nummer;
    BAV.SLEUTEL = "Valuta";
    BAV.WAARDE = "EUR";
    ASSERT_EQ(Access::BASISVAR->insert(), Severity::Benign);
  }

  // The default id of 0 counts as empty and stays out of the unique ID key, so several users can
  // be added without one.
  static void add_user(const std::string& code, int id = 0) {
    USR.CODE = code;
    USR.ID = id;
    ASSERT_EQ(Access::USERS->insert(), Severity::Benign) << code;
  }

  rt::ErrorObject errors_;
  std::filesystem::path folder_;
  std::shared_ptr<rt::RecordingMessageService> messages_;
  std::shared_ptr<rt::MessageService> previous_messages_;
};

TEST_F(ManagersTest, AnOpenFileKeepsItsNameAndTheNextOpenTakesTheNewOne) {
  ASSERT_EQ(Access::RELATIE->open(), Severity::Benign);
  ASSERT_EQ(Access::RELATIE->table_store()->file_name(), "REL001");

  BST::RELATIE = "REL002";  // another administration is opened
  EXPECT_EQ(Access::RELATIE->table_store()->file_name(), "REL001");
  ASSERT_EQ(Access::RELATIE->open(), Severity::Benign);  // counted: still the open file
  EXPECT_EQ(Access::RELATIE->table_store()->file_name(), "REL001");

  // The new thread sets no name itself and still expects REL002, so the name assigned on the
  // test's thread reaches it. It needs managers of its own, whose first open takes the current
  // name while the test's thread still holds REL001.
  std::string on_other_thread;
  std::thread([&] {
    ovbase::init_thread_managers(errors_);
    if (Access::RELATIE->open() == Severity::Benign) {
      on_other_thread = Access::RELATIE->table_store()->file_name();
      Access::RELATIE->close();
    }
    ovbase::kill_thread_managers();
  }).join();
  EXPECT_EQ(on_other_thread, "REL002");

  // Two closes match the two opens above. Only when the count is back to zero does the next open
  // look at the name again and take REL002.
  Access::RELATIE->close();
  Access::RELATIE->close();
  ASSERT_EQ(Access::RELATIE->open(), Severity::Benign);
  EXPECT_EQ(Access::RELATIE->table_store()->file_name(), "REL002");
  Access::RELATIE->close();
}

TEST_F(ManagersTest, SubcategoryOpensTheCategoryFileWithABufferOfItsOwn) {
  ASSERT_EQ(Access::CATEGORIE->open(), Severity::Benign);
  ASSERT_EQ(Access::SUBCATEGORIE1->open(), Severity::Benign);
  EXPECT_EQ(Access::SUBCATEGORIE1->table_store()->file_name(),
            Access::CATEGORIE->table_store()->file_name());

  for (const char* omschrijving : {"Fruit", "Groente"}) {
    ASSERT_EQ(Access::CATEGORIE->prime_record(), Severity::Benign);
    CAT.OMSCHRIJVING = omschrijving;
    ASSERT_EQ(Access::CATEGORIE->insert(), Severity::Benign);
  }
  // Priming numbered the records 1 and 2 in order of insertion. CAT now holds Fruit, so the fetch
  // of number 2 through SC1 would show up in CAT if the two shared a buffer.
  CAT.NUMMER = 1;
  ASSERT_EQ(Access::CATEGORIE->fetch(CAT.NummerKey), Severity::Benign);

  SC1.NUMMER = 2;
  ASSERT_EQ(Access::SUBCATEGORIE1->fetch(SC1.NummerKey), Severity::Benign);  // written through CATEGORIE
  EXPECT_EQ(SC1.OMSCHRIJVING.get_text(), "Groente");
  EXPECT_EQ(CAT.NUMMER, 1);
  EXPECT_EQ(CAT.OMSCHRIJVING.get_text(), "Fruit");

  Access::SUBCATEGORIE1->close();
  Access::CATEGORIE->close();
}

TEST_F(ManagersTest, DeletingAnAdministrationDeletesItsYearsSettingsAndBlocks) {
  // BASISJAAR, BASISVAR and USERSBLK get no open call of their own here; the test relies on this
  // open and the next.
  ASSERT_EQ(Relate::BASIS->open(), Severity::Benign);
  ASSERT_EQ(Access::USERS->open(), Severity::Benign);
  add_administration(1);
  add_administration(2);
  add_user("JAN");
  for (int admin : {1, 2}) {
    USK.USER = "JAN";
    USK.ADMIN = admin;
    ASSERT_EQ(Access::USERSBLK->insert(), Severity::Benign);
  }

  // The fetch makes administration 1 the current record, which is the one the delete works on.
  // Administration 2 is there to show that only rows with the deleted number go.
  BAS.NUMMER = 1;
  ASSERT_EQ(Access::BASIS->fetch(BAS.NummerKey), Severity::Benign);
  ASSERT_EQ(Relate::BASIS->delete_record(false), Severity::Benign);

  EXPECT_EQ(column(*Access::BASIS, BAS.NUMMER), std::vector<std::string>{"2"});
  EXPECT_EQ(column(*Access::BASISJAAR, BAJ.NUMMER), std::vector<std::string>{"2"});
  EXPECT_EQ(column(*Access::BASISVAR, BAV.NUMMER), std::vector<std::string>{"2"});
  // JAN still exists, and his block on administration 2 stays; only the one on administration 1
  // went along.
  EXPECT_EQ(column(*Access::USERSBLK, USK.ADMIN), std::vector<std::string>{"2"});
  EXPECT_TRUE(messages_->shown().empty());

  Access::USERS->close();
  Relate::BASIS->close();
}

TEST_F(ManagersTest, DeletingAUserDeletesItsRightsAndAgendasButNotItsActivities) {
  ASSERT_EQ(Relate::USERS->open(), Severity::Benign);
  ASSERT_EQ(Relate::BASIS->open(), Severity::Benign);
  ASSERT_EQ(Access::ACTIVITEITSOORT->open(), Severity::Benign);
  add_administration(1);
  for (const char* code : {"JAN", "PIET"}) {
    add_user(code);
    USA.CODE = code;
    ASSERT_EQ(Access::USERSACT->insert(), Severity::Benign);
    USB.USER = code;
    USB.ACTIVITEIT = 1;
    ASSERT_EQ(Access::USERSBEV->insert(), Severity::Benign);
  }
  // Each sees the other's agenda: both rows go with JAN, one as owner and one as the other.
  for (auto [owner, other] : {std::pair{"JAN", "PIET"}, std::pair{"PIET", "JAN"}}) {
    USG.USERPRIMARY = owner;
    USG.USERFOREIGN = other;
    ASSERT_EQ(Access::USERSAGN->insert(), Severity::Benign);
  }
  USK.USER = "JAN";
  USK.ADMIN = 1;
  ASSERT_EQ(Access::USERSBLK->insert(), Severity::Benign);
  // ASR keeps its primed number after the insert, and the activity below takes it as its SOORT, so
  // it refers to a kind that exists.
  ASSERT_EQ(Access::ACTIVITEITSOORT->prime_record(), Severity::Benign);
  ASSERT_EQ(Access::ACTIVITEITSOORT->insert(), Severity::Benign);
  ASSERT_EQ(Access::ACTIVITEIT->prime_record(), Severity::Benign);
  ACT.GEBRUIKER = "JAN";
  ACT.SOORT = ASR.NUMMER;
  ASSERT_EQ(Access::ACTIVITEIT->insert(), Severity::Benign);

  USR.CODE = "JAN";
  ASSERT_EQ(Access::USERS->fetch(USR.CodeKey), Severity::Benign);
  ASSERT_EQ(Relate::USERS->delete_record(false), Severity::Benign);

  const std::vector<std::string> piet{"PIET"};
  EXPECT_EQ(column(*Access::USERS, USR.CODE), piet);
  EXPECT_EQ(column(*Access::USERSACT, USA.CODE), piet);
  EXPECT_EQ(column(*Access::USERSBEV, USB.USER), piet);
  EXPECT_TRUE(column(*Access::USERSAGN, USG.USERPRIMARY).empty());
  EXPECT_TRUE(column(*Access::USERSBLK, USK.USER).empty());
  // The activity keeps the code JAN, so GEBRUIKER can hold a code that no longer has a user.
  EXPECT_EQ(column(*Access::ACTIVITEIT, ACT.GEBRUIKER), std::vector<std::string>{"JAN"});

  Access::ACTIVITEITSOORT->close();
  Relate::BASIS->close();
  Relate::USERS->close();
}

TEST_F(ManagersTest, UniqueOptionalKeyRefusesOnlyARepeatedFilledInValue) {
  ASSERT_EQ(Access::USERS->open(), Severity::Benign);
  add_user("ANNA");
  add_user("BEN");  // a second empty ID: left out of the key
  add_user("CEES", 7);

  // DIRK is a new code, so the only clash is ID 7, which CEES already has.
  USR.CODE = "DIRK";
  USR.ID = 7;
  EXPECT_EQ(Access::USERS->insert(), Severity::Notify);
  EXPECT_EQ(errors_.last_reported(), 15);
  // An ASSERT, because back() on an empty list is undefined.
  ASSERT_FALSE(messages_->shown().empty());
  EXPECT_EQ(messages_->shown().back().text, "Er bestaat al een gebruiker met id 7.");
  // The refused insert leaves no record behind: DIRK is missing from the list.
  EXPECT_EQ(column(*Access::USERS, USR.CODE), (std::vector<std::string>{"ANNA", "BEN", "CEES"}));
  Access::USERS->close();
}

}  // namespace
