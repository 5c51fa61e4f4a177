#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <future>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "runtime/data/relation_manager.h"
#include "runtime/data/tests/fixture_tables.h"
#include "runtime/data/transaction.h"

namespace rt::fixture {
namespace {

using data::Status;

class RelationManagerTest : public StoreTest {
protected:
  static void build(Tables& t) { add_two_families(t); }

  static void fetch_hoofd(Tables& t, int nummer) {
    t.HFD.NUMMER = nummer;
    ASSERT_EQ(t.hoofd.fetch(t.HFD.NummerKey), Severity::Benign);
  }

  // The whole content of the related tables, to see that a refused write changed nothing.
  static std::vector<std::string> everything(Tables& t) {
    std::vector<std::string> all;
    for (FileManager* f : {&t.hoofd, &t.regel, &t.subregel, &t.slot, &t.notitie, &t.blokkade, &t.logboek})
      for (const std::string& r : rows(*f)) all.push_back(std::string(f->label()) + " " + r);
    return all;
  }
};

TEST_P(RelationManagerTest, OpenAndCloseTakeTheRelatedTablesAlong) {
  Tables t;
  ASSERT_EQ(t.relate_regel.open(), Severity::Benign);
  EXPECT_TRUE(t.regel.opened());
  EXPECT_TRUE(t.hoofd.opened());     // its parent
  EXPECT_TRUE(t.subregel.opened());  // its child
  EXPECT_FALSE(t.slot.opened());     // not a relation of REGEL
  t.relate_regel.close();
  for (FileManager* f : t.all()) EXPECT_FALSE(f->opened()) << f->label();
}

TEST_P(RelationManagerTest, DeleteCascadesDownClearsAndLeavesOthersAlone) {
  Tables t;
  t.open_all();
  build(t);
  t.RGL.TEKST = "van de aanroeper";  // the caller's buffer of a related table stays as it was
  fetch_hoofd(t, 1);
  ASSERT_EQ(t.relate_hoofd.delete_record(false), Severity::Benign);
  EXPECT_TRUE(messages_->shown().empty());
  EXPECT_EQ(t.RGL.TEKST.str(), "van de aanroeper");

  EXPECT_EQ(rows(t.hoofd).size(), 1u);
  EXPECT_EQ(linked(t.regel, 1), 0);
  EXPECT_EQ(linked(t.subregel, 1), 0);  // the children's children
  EXPECT_EQ(linked(t.notitie, 1), 0);
  EXPECT_EQ(linked(t.notitie, 0), 2);   // cleared, not deleted
  EXPECT_EQ(linked(t.logboek, 1), 1);   // no rule
  EXPECT_EQ(linked(t.regel, 2), 2);
  EXPECT_EQ(linked(t.subregel, 2), 4);
  EXPECT_EQ(linked(t.notitie, 2), 2);
}

// The question names what the cascades take along (the lines, not their own sub-lines, nor the
// notes that are only cleared); a record without such rows gets the question alone.
TEST_P(RelationManagerTest, DeleteAsksFirstNamingWhatGoesAlongAndNoKeepsTheRecord) {
  Tables t;
  t.open_all();
  build(t);
  const std::string question = "Bevestig verwijderen: Weet u zeker dat u het geselecteerde record wilt verwijderen?";
  fetch_hoofd(t, 1);
  answer(MessageAnswer::No);
  EXPECT_EQ(t.relate_hoofd.delete_record(true), Severity::Cancel);
  EXPECT_EQ(shown(), std::vector<std::string>{question + "|Daarmee worden ook verwijderd: 2 regels."});
  EXPECT_EQ(rows(t.hoofd).size(), 2u);

  answer(MessageAnswer::Yes);
  EXPECT_EQ(t.relate_hoofd.delete_record(true), Severity::Benign);
  EXPECT_EQ(rows(t.hoofd).size(), 1u);

  t.hoofd.prime_record();
  t.HFD.NAAM = "zonder regels";
  ASSERT_EQ(t.hoofd.insert(), Severity::Benign);
  answer(MessageAnswer::Yes);
  EXPECT_EQ(t.relate_hoofd.delete_record(true), Severity::Benign);
  EXPECT_EQ(shown().back(), question);
}

TEST_P(RelationManagerTest, DeleteOfARecordChangedOrDeletedSinceItWasReadIsRefused) {
  Tables t;
  t.open_all();
  build(t);
  const std::string message9 =
      "Fout: Dit item is gewijzigd of verwijderd door een andere gebruiker.|"
      "Fout: (%s) voor toegang tot een item van \\001\\HFD001 bestand.";
  struct Case {
    const char* what;
    std::function<void(FileManager&)> other_user;
    const char* error;
  };
  const Case cases[] = {
      {"changed", [](FileManager& f) {
         static_cast<HOOFD&>(f.buffer()).NAAM = "van de ander";
         ASSERT_EQ(f.update(), Severity::Benign);
       }, "89 - Item is gewijzigd door een andere gebruiker"},
      {"deleted", [](FileManager& f) { ASSERT_EQ(f.delete_record(), Severity::Benign); },
       "35 - Item niet gevonden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fetch_hoofd(t, 1);
    std::thread([&] {
      HOOFD buffer;
      FileManager hoofd(buffer);
      ASSERT_EQ(hoofd.open(), Severity::Benign);
      buffer.NUMMER = 1;
      ASSERT_EQ(hoofd.fetch(buffer.NummerKey), Severity::Benign);
      c.other_user(hoofd);
    }).join();
    const std::vector<std::string> before = everything(t);
    const std::size_t shown_before = shown().size();
    EXPECT_EQ(t.relate_hoofd.delete_record(false), Severity::Notify);
    std::string expected = message9;
    expected.replace(expected.find("%s"), 2, c.error);
    // One message, and no offer to try again.
    const std::vector<std::string> all = shown();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(shown_before), all.end()),
              std::vector<std::string>{expected});
    EXPECT_EQ(everything(t), before);  // the children are all still there
  }
}

TEST_P(RelationManagerTest, RestrictRefusesTheDeleteAndChangesNothing) {
  struct Case {
    const char* what;
    std::function<void(Tables&)> block;
    const char* file;
  };
  const Case cases[] = {
      {"child", [](Tables& t) {
         t.BLK.HOOFD = 1;
         ASSERT_EQ(t.blokkade.insert(), Severity::Benign);
       }, "\\001\\BLK001"},
      // Refused three levels down, after the cascade has deleted records on its way there.
      {"grandchild's child", [](Tables& t) {
         t.SLT.HOOFD = 1;
         t.SLT.REGEL = 2;
         t.SLT.NR = 2;
         ASSERT_EQ(t.slot.insert(), Severity::Benign);
       }, "\\001\\SLT001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tables t;
    t.open_all();
    for (FileManager* f : t.all()) ASSERT_EQ(f->table_store()->empty(), Status::Ok);
    build(t);
    c.block(t);
    std::vector<std::string> before = everything(t);
    std::size_t shown_before = messages_->shown().size();

    fetch_hoofd(t, 1);
    EXPECT_EQ(t.relate_hoofd.delete_record(false), Severity::Notify);
    ASSERT_EQ(messages_->shown().size(), shown_before + 1);  // no offer to try again
    EXPECT_EQ(shown().back(), std::string("Referentiële integriteitfout: Dit item is gerelateerd aan een ander bestand ") +
                                  c.file + " en kan niet worden verwijderd zolang deze relatie bestaat.");
    EXPECT_EQ(everything(t), before);
  }
}

TEST_P(RelationManagerTest, FailedWriteHalfwayRollsEverythingBackAndOffersARetry) {
  Tables t;
  t.open_all();
  build(t);
  // Clearing note (1,1) would make it (0,1), which this note already is.
  t.NTT.HOOFD = 0;
  t.NTT.NR = 1;
  ASSERT_EQ(t.notitie.insert(), Severity::Benign);
  std::vector<std::string> before = everything(t);

  fetch_hoofd(t, 1);
  answer(MessageAnswer::Yes);
  answer(MessageAnswer::No);
  EXPECT_EQ(t.relate_hoofd.delete_record(false), Severity::Notify);
  const std::string duplicate = "Geen unieke waarde: Er bestaat al een notitie met hoofd 0 en nr 1.";
  const std::string retry =
      "Item niet verwijderd: Er is een fout opgetreden tijdens het verwijderen van dit item. Wilt u het opnieuw proberen?";
  EXPECT_EQ(shown(), (std::vector<std::string>{duplicate, retry, duplicate, retry}));
  EXPECT_EQ(everything(t), before);  // the cascade to REGEL and SUBREGEL ran first, and is undone
}

TEST_P(RelationManagerTest, RestrictRefusesTheUpdateAndPutsTheLinkBack) {
  Tables t;
  t.open_all();
  build(t);
  t.BLK.HOOFD = 1;
  ASSERT_EQ(t.blokkade.insert(), Severity::Benign);
  std::vector<std::string> before = everything(t);

  fetch_hoofd(t, 1);
  t.HFD.NUMMER = 10;
  t.HFD.NAAM = "nieuwe naam";
  EXPECT_EQ(t.relate_hoofd.update(), Severity::Notify);
  EXPECT_EQ(shown(), std::vector<std::string>{
                         "Referentiële integriteitfout: Dit item is gerelateerd aan een ander bestand "
                         "\\001\\BLK001. De gekoppelde velden staan geen wijzigingen toe en zijn hersteld naar "
                         "de originele waarden."});
  EXPECT_EQ(t.HFD.NUMMER, 1);
  EXPECT_EQ(t.HFD.NAAM.str(), "nieuwe naam");  // the user's other change stays in the buffer
  EXPECT_EQ(everything(t), before);

  // Without the link change it saves.
  ASSERT_EQ(t.relate_hoofd.update(), Severity::Benign);
  fetch_hoofd(t, 1);
  EXPECT_EQ(t.HFD.NAAM.str(), "nieuwe naam");
}

TEST_P(RelationManagerTest, UpdateCarriesTheNewLinkDownAndClears) {
  Tables t;
  t.open_all();
  build(t);
  t.SLT.HOOFD = 2;
  t.SLT.REGEL = 1;
  t.SLT.NR = 2;
  ASSERT_EQ(t.slot.insert(), Severity::Benign);

  fetch_hoofd(t, 2);
  t.HFD.NUMMER = 20;
  ASSERT_EQ(t.relate_hoofd.update(), Severity::Benign);
  EXPECT_TRUE(messages_->shown().empty());
  EXPECT_EQ(linked(t.regel, 20), 2);
  EXPECT_EQ(linked(t.subregel, 20), 4);
  EXPECT_EQ(linked(t.slot, 20), 1);  // cascaded through SUBREGEL's own rule
  EXPECT_EQ(linked(t.notitie, 0), 2);
  EXPECT_EQ(linked(t.logboek, 2), 1);
  EXPECT_EQ(linked(t.regel, 1), 2);
  EXPECT_EQ(linked(t.subregel, 1), 4);

  // The record itself is saved, and is the current one for the next change.
  t.HFD.NAAM = "daarna";
  ASSERT_EQ(t.relate_hoofd.update(), Severity::Benign);
  fetch_hoofd(t, 20);
  EXPECT_EQ(t.HFD.NAAM.str(), "daarna");
}

TEST_P(RelationManagerTest, FailedUpdateRollsBackAndOffersARetry) {
  Tables t;
  t.open_all();
  build(t);
  std::vector<std::string> before = everything(t);
  // HOOFD 2 renumbered to 1: its lines would take the keys of HOOFD 1's, found first where the
  // cascade goes deepest first.
  // "No" gives the change up, "Annuleren" goes back to it; neither writes anything.
  for (const auto& [given, result] : {std::pair{MessageAnswer::No, Severity::Cancel},
                                      std::pair{MessageAnswer::Cancel, Severity::Notify}}) {
    fetch_hoofd(t, 2);
    t.HFD.NUMMER = 1;
    answer(given);
    const std::size_t earlier = shown().size();
    EXPECT_EQ(t.relate_hoofd.update(), result);
    const std::vector<std::string> all = shown();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(earlier), all.end()),
              (std::vector<std::string>{
                  "Geen unieke waarde: Er bestaat al een subregel met hoofd 1, regel 1 en nr 1.",
                  "Item niet gewijzigd: Er is een fout opgetreden bij het wijzigen van dit item. "
                  "Wilt u het opnieuw proberen?"}));
    EXPECT_EQ(everything(t), before);
    EXPECT_EQ(t.HFD.NUMMER, 1);  // a failed write leaves the user's change in the buffer
  }
}

// A record changed or deleted by another user since it was read is found by the write itself;
// the caller that asks for it gets the stored record in the buffer (message 8) instead of the
// question whether to try again.
TEST_P(RelationManagerTest, UpdateOfARecordChangedOrDeletedSinceItWasReadIsRefused) {
  Tables t;
  t.open_all();
  build(t);
  struct Case {
    const char* what;
    int number;
    bool deleted;
    bool show_current;
    std::vector<std::string> messages;
    const char* in_buffer;  // NAAM in the buffer afterwards
  };
  const std::string retry =
      "Item niet gewijzigd: Er is een fout opgetreden bij het wijzigen van dit item. Wilt u het opnieuw proberen?";
  const Case cases[] = {
      {"changed, shown", 1, false, true,
       {"Item niet gewijzigd: Dit item is gewijzigd door een andere gebruiker of proces. Deze gegevens "
        "worden nu getoond. Gebruik Ctrl+H om uw wijzigingen terug te herstellen."},
       "changed, shown"},
      {"changed, not shown", 1, false, false,
       {"Item niet gewijzigd: Dit item is gewijzigd door een andere gebruiker of proces.", retry}, "van mij"},
      {"deleted", 2, true, true,
       {"Fout: Dit item is gewijzigd of verwijderd door een andere gebruiker.|Fout: (35 - Item niet "
        "gevonden) voor toegang tot een item van \\001\\HFD001 bestand.",
        retry},
       "van mij"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fetch_hoofd(t, c.number);
    std::thread([&] {
      HOOFD buffer;
      FileManager hoofd(buffer);
      ASSERT_EQ(hoofd.open(), Severity::Benign);
      buffer.NUMMER = c.number;
      ASSERT_EQ(hoofd.fetch(buffer.NummerKey), Severity::Benign);
      buffer.NAAM = c.what;
      ASSERT_EQ(c.deleted ? hoofd.delete_record() : hoofd.update(), Severity::Benign);
    }).join();
    const std::vector<std::string> before = everything(t);
    t.HFD.NUMMER = c.number + 10;  // the children would follow
    t.HFD.NAAM = "van mij";
    if (c.messages.back() == retry) answer(MessageAnswer::Cancel);
    const std::size_t earlier = shown().size();
    EXPECT_EQ(t.relate_hoofd.update(c.show_current), Severity::Notify);
    const std::vector<std::string> all = shown();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(earlier), all.end()),
              c.messages);
    EXPECT_EQ(everything(t), before);
    EXPECT_EQ(t.HFD.NAAM.str(), c.in_buffer);
    if (!c.show_current) {
      // The record as read is still the one compared with: the change stays refused.
      answer(MessageAnswer::No);
      EXPECT_EQ(t.relate_hoofd.update(), Severity::Cancel);
      EXPECT_EQ(everything(t), before);
    }
  }
  // The stored record shown is the one read now: saving it again goes through.
  fetch_hoofd(t, 1);
  t.HFD.NAAM = "opnieuw";
  ASSERT_EQ(t.relate_hoofd.update(true), Severity::Benign);
}

// A lookup table whose every open is counted. Closed while a rule that names it runs, it is
// opened by each evaluation of that rule: the count tells how often a write validated.
std::atomic<int> lookup_opens{0};

struct LIJST : Table<LIJST> {
  static TableInfo info() {
    TableInfo i = table_info("LIJST", "LST", "Lijst", "LST001");
    i.file_name = [] {
      ++lookup_opens;
      return std::string("LST001");
    };
    return i;
  }
  Long NUMMER{this, "NUMMER"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY};
};

struct KEUZE : Table<KEUZE> {
  static TableInfo info() {
    TableInfo i = table_info("KEUZE", "KZE", "Keuze", "KZE001");
    ValidationRule exists = rule("LIJST", RuleKind::MustExist, "Lijst", "Lijst");
    exists.table = "LIJST";
    exists.key = "NummerKey";
    i.rules = {exists};
    return i;
  }
  Long NUMMER{this, "NUMMER"};
  Long LIJST{this, "LIJST"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY};
};

TEST_P(RelationManagerTest, EveryWriteValidatesOnce) {
  LIJST LST;
  KEUZE KZE;
  FileManager lijst(LST), keuze(KZE);
  RelationManager relate(keuze);
  ASSERT_EQ(lijst.open(), Severity::Benign);
  LST.NUMMER = 7;
  ASSERT_EQ(lijst.insert(), Severity::Benign);
  lijst.close();
  ASSERT_EQ(relate.open(), Severity::Benign);

  lookup_opens = 0;
  KZE.LIJST = 7;
  ASSERT_EQ(keuze.validate_record(false), Severity::Benign);
  const int once = lookup_opens.exchange(0);
  ASSERT_GT(once, 0);

  struct Case {
    const char* what;
    std::function<bool()> write;
  };
  int n = 0;
  const Case cases[] = {
      {"insert", [&] { KZE.NUMMER = ++n; return keuze.insert() == Severity::Benign; }},
      {"try_insert", [&] { KZE.NUMMER = ++n; return keuze.try_insert() == Status::Ok; }},
      {"update", [&] { return keuze.update() == Severity::Benign; }},
      {"try_update", [&] { return keuze.try_update() == Status::Ok; }},
      {"update with relations", [&] { return relate.update() == Severity::Benign; }},
      {"update with relations, stored record shown", [&] { return relate.update(true) == Severity::Benign; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KZE.LIJST = 7;
    EXPECT_TRUE(c.write());
    EXPECT_EQ(lookup_opens.exchange(0), once);
  }
  // A value the rule refuses: validated once, its message once, nothing written.
  const std::size_t earlier = shown().size();
  KZE.LIJST = 8;
  EXPECT_EQ(relate.update(), Severity::Notify);
  EXPECT_EQ(lookup_opens.exchange(0), once);
  EXPECT_EQ(shown().size(), earlier + 1);
  EXPECT_EQ(shown().back(), "Fout: De waarde van Lijst moet voorkomen in het Lijst bestand.");
  relate.close();
}

// A parent with a work table beside it that a run names only when it fills it, and that no
// rule of the parent reaches.
std::string work_file;

struct WERK : Table<WERK> {
  static TableInfo info() {
    TableInfo i = table_info("WERK", "WRK", "Werk", "");
    i.file_name = [] { return work_file; };
    return i;
  }
  Long OUDER{this, "OUDER"};
  Key OuderKey{this, "OuderKey", {OUDER}, key::DUP};
};

struct OUDER : Table<OUDER> {
  static TableInfo info() {
    TableInfo i = table_info("OUDER", "OUD", "Ouder", "OUD001");
    i.relations = {{.child = "WERK", .child_key = "OuderKey", .links = {{"NUMMER", "OUDER"}}}};
    return i;
  }
  Long NUMMER{this, "NUMMER"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY};
};

TEST_P(RelationManagerTest, AWorkTableWithoutAFileNameYetDoesNotStopItsParentFromOpening) {
  OUDER OUD;
  WERK WRK;
  FileManager ouder(OUD), werk(WRK);
  RelationManager relate(ouder), relate_werk(werk);
  work_file.clear();
  ASSERT_EQ(relate.open(), Severity::Benign);
  EXPECT_TRUE(ouder.opened());
  EXPECT_FALSE(werk.opened());
  // Named meanwhile: the close leaves what it did not open alone.
  work_file = "WRK001";
  ASSERT_EQ(werk.open(), Severity::Benign);
  relate.close();
  EXPECT_FALSE(ouder.opened());
  EXPECT_EQ(werk.open_count(), 1);
  // Named, it opens with its parent like every related table.
  ASSERT_EQ(relate.open(), Severity::Benign);
  EXPECT_EQ(werk.open_count(), 2);
  relate.close();
  EXPECT_EQ(werk.open_count(), 1);
  werk.close();
  work_file.clear();
}

TEST_P(RelationManagerTest, BusyStoreBeyondTheWaitGivesTransactionError) {
  Tables t;
  t.open_all();
  build(t);
  fetch_hoofd(t, 1);

  std::promise<void> holding, done;
  std::thread other([&] {
    HOOFD buffer;
    FileManager hoofd(buffer);
    ASSERT_EQ(hoofd.open(), Severity::Benign);
    Transaction tx({&hoofd});
    ASSERT_EQ(tx.status(), Status::Ok);
    holding.set_value();
    done.get_future().wait();
  });
  holding.get_future().wait();
  EXPECT_EQ(t.relate_hoofd.delete_record(false), Severity::Notify);
  done.set_value();
  other.join();

  ASSERT_EQ(messages_->shown().size(), 1u);
  EXPECT_TRUE(shown()[0].starts_with(
      "Transactie fout: Fout: (57 - Het bestand is bezet door een andere gebruiker"))
      << shown()[0];
  EXPECT_TRUE(shown()[0].ends_with(") bij opzetten van een transactieframe voor bestand \\001\\HFD001."));
  EXPECT_EQ(rows(t.hoofd).size(), 2u);
  ASSERT_EQ(t.relate_hoofd.delete_record(false), Severity::Benign);
}

// ------------------------------------------------------------------------------------------
// A process killed in the middle of a multi-record write leaves all or nothing.

// Runs `body` in a child process and returns how it ended (waitpid status). The parent must
// not have used the store before: the child makes its own connections.
int in_child(const std::function<void()>& body) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    try {
      body();
    } catch (...) {
      _exit(3);
    }
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Kills the process just before the table's `writes`+1-th write.
int kill_before_write(std::string_view label, int writes) {
  auto seen = std::make_shared<int>(0);
  return add_change_hooks(label, {[seen, writes](FileManager&, Change) {
                                    if (++*seen > writes) kill(getpid(), SIGKILL);
                                  },
                                  nullptr});
}

bool killed(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

TEST_P(RelationManagerTest, KilledDuringCascadingDeleteLeavesEverything) {
  ASSERT_EQ(in_child([this] {
              Tables t;
              t.open_all();
              build(t);
            }),
            0);
  int status = in_child([] {
    Tables t;
    t.open_all();
    kill_before_write("SUBREGEL", 3);  // after REGEL 1's subrecords and one of REGEL 2's
    fetch_hoofd(t, 1);
    t.relate_hoofd.delete_record(false);
  });
  ASSERT_TRUE(killed(status)) << status;

  Tables t;
  t.open_all();
  EXPECT_EQ(rows(t.hoofd).size(), 2u);
  EXPECT_EQ(linked(t.regel, 1), 2);
  EXPECT_EQ(linked(t.subregel, 1), 4);
  EXPECT_EQ(linked(t.notitie, 1), 2);
}

TEST_P(RelationManagerTest, KilledDuringMultiTableTransactionLeavesAllOrNothing) {
  ASSERT_EQ(in_child([this] {
              Tables t;
              t.open_all();
              build(t);
            }),
            0);
  // Killed before the commit nothing is kept; killed right after it, all five pairs are.
  for (bool before_commit : {true, false}) {
    SCOPED_TRACE(before_commit ? "before commit" : "after commit");
    int status = in_child([before_commit] {
      Tables t;
      t.open_all();
      if (before_commit) kill_before_write("LOGBOEK", 3);
      Transaction tx({&t.hoofd, &t.logboek});
      for (int i = 0; i < 5; ++i) {
        t.hoofd.prime_record();
        ASSERT_EQ(t.hoofd.insert(), Severity::Benign);
        t.LOG.HOOFD = t.HFD.NUMMER;
        ASSERT_EQ(t.logboek.insert(), Severity::Benign);
      }
      ASSERT_EQ(tx.commit(), Status::Ok);
      kill(getpid(), SIGKILL);
    });
    ASSERT_TRUE(killed(status)) << status;
  }
  Tables t;
  t.open_all();
  EXPECT_EQ(rows(t.hoofd).size(), 7u);
  EXPECT_EQ(rows(t.logboek).size(), 7u);
}

INSTANTIATE_TEST_SUITE_P(Drivers, RelationManagerTest, ::testing::ValuesIn(drivers()), driver_name);

}  // namespace
}  // namespace rt::fixture
