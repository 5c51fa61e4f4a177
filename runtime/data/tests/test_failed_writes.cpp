// Every write that touches several records is kept whole or not at all: each operation runs
// once for every write it makes, with that write failing, on every driver. The operation must
// report the failure, the tables must hold what they held before, and the managers must go on.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "runtime/data/tests/failing_store.h"
#include "runtime/data/tests/fixture_tables.h"
#include "runtime/data/transaction.h"
#include "tests/temp_folder.h"

namespace rt::fixture {
namespace {

using data::Status;
using data::testing::FailingStore;

// Answers the first `yes` questions with "Yes" (try again) and every other one with "No", and
// keeps what it showed.
class RefusingMessages final : public MessageService {
public:
  MessageAnswer show(const Message& m) override {
    shown.push_back(m.title + ": " + m.text);
    if (!offers(m.buttons, MessageAnswer::No)) return m.default_answer;
    if (yes > 0) {
      --yes;
      return MessageAnswer::Yes;
    }
    return MessageAnswer::No;
  }
  std::vector<std::string> shown;
  int yes = 0;
};

// The two families, and a SLOT under HOOFD 2, so that a change of HOOFD 2's number cascades
// three levels down.
void build(Tables& t) {
  add_two_families(t);
  t.SLT.HOOFD = 2;
  t.SLT.REGEL = 1;
  t.SLT.NR = 2;
  ASSERT_EQ(t.slot.insert(), Severity::Benign);
}

std::vector<std::string> everything(Tables& t) {
  std::vector<std::string> all;
  for (FileManager* f : {&t.klant, &t.hoofd, &t.regel, &t.subregel, &t.slot, &t.notitie, &t.blokkade,
                         &t.logboek})
    for (const std::string& r : rows(*f)) all.push_back(std::string(f->label()) + " " + r);
  return all;
}

// What another workstation sees: the committed content, through a connection of its own.
std::vector<std::string> committed() {
  std::vector<std::string> all;
  std::thread([&all] {
    Tables other;
    other.open_all();
    all = everything(other);
  }).join();
  return all;
}

void fetch(FileManager& f, const Key& key) { ASSERT_EQ(f.fetch(key), Severity::Benign); }

void fetch_hoofd(Tables& t, int nummer) {
  t.HFD.NUMMER = nummer;
  fetch(t.hoofd, t.HFD.NummerKey);
}

struct Operation {
  std::string name;
  // Puts the buffers where the operation starts; runs with every write allowed.
  std::function<void(Tables&)> prepare;
  // The operation itself: true when it reports success.
  std::function<bool(Tables&)> run;
  // After a failure: a write through the same managers that must work.
  std::function<void(Tables&)> then;
  // After the run that no failure reached: what the operation did.
  std::function<void(Tables&)> done;
  // The operation shows its failure itself (a bare transaction leaves that to its caller).
  bool shows = true;
  // It offers to try again after a failed write.
  bool retries = false;
};
void PrintTo(const Operation& op, std::ostream* os) { *os << op.name; }

std::vector<Operation> operations() {
  return {
      {"CascadingDelete",
       [](Tables& t) { fetch_hoofd(t, 1); },
       [](Tables& t) { return t.relate_hoofd.delete_record(false) == Severity::Benign; },
       // The record is still the manager's current one.
       [](Tables& t) {
         t.HFD.NAAM = "nog hier";
         EXPECT_EQ(t.hoofd.update(), Severity::Benign);
       },
       [](Tables& t) {
         EXPECT_EQ(rows(t.hoofd).size(), 1u);
         EXPECT_EQ(linked(t.regel, 1), 0);
         EXPECT_EQ(linked(t.subregel, 1), 0);
         EXPECT_EQ(linked(t.notitie, 1), 0);
         EXPECT_EQ(linked(t.notitie, 0), 2);
       },
       true, true},
      {"CascadingDeleteFromAChild",
       [](Tables& t) {
         t.RGL.HOOFD = 1;
         t.RGL.VOLGNR = 2;
         fetch(t.regel, t.RGL.HoofdKey);
       },
       [](Tables& t) { return t.relate_regel.delete_record(false) == Severity::Benign; },
       [](Tables& t) {
         t.RGL.TEKST = "nog hier";
         EXPECT_EQ(t.regel.update(), Severity::Benign);
       },
       [](Tables& t) {
         EXPECT_EQ(linked(t.regel, 1), 1);
         EXPECT_EQ(linked(t.subregel, 1), 2);
       },
       true, true},
      {"CascadingKeyChange",
       [](Tables& t) {
         fetch_hoofd(t, 2);
         t.HFD.NUMMER = 20;
       },
       [](Tables& t) { return t.relate_hoofd.update() == Severity::Benign; },
       // The change stays in the buffer; given up, the record as read can still be changed.
       [](Tables& t) {
         EXPECT_EQ(t.HFD.NUMMER, 20);
         t.HFD.NUMMER = 2;
         t.HFD.NAAM = "nog 2";
         EXPECT_EQ(t.hoofd.update(), Severity::Benign);
       },
       [](Tables& t) {
         EXPECT_EQ(linked(t.regel, 20), 2);
         EXPECT_EQ(linked(t.subregel, 20), 4);
         EXPECT_EQ(linked(t.slot, 20), 1);
         EXPECT_EQ(linked(t.notitie, 0), 2);
         EXPECT_EQ(linked(t.logboek, 2), 1);
         fetch_hoofd(t, 20);
       },
       true, true},
      {"InsertWithNumbering",
       [](Tables& t) {
         t.regel.prime_record();
         t.RGL.HOOFD = 2;
         t.RGL.TEKST = "nieuw";
       },
       [](Tables& t) { return t.regel.insert() == Severity::Benign; },
       [](Tables& t) {
         t.RGL.HOOFD = 1;
         t.RGL.VOLGNR = 0;
         EXPECT_EQ(t.regel.insert(), Severity::Benign);
         EXPECT_EQ(t.RGL.VOLGNR, linked(t.regel, 1));
       },
       [](Tables& t) {
         EXPECT_EQ(t.RGL.VOLGNR, 3);
         EXPECT_EQ(linked(t.regel, 2), 3);
       }},
      {"TransactionOverSeveralTables",
       [](Tables& t) { fetch_hoofd(t, 1); },
       [](Tables& t) {
         Transaction tx({&t.hoofd, &t.regel, &t.logboek});
         if (tx.status() != Status::Ok) return false;
         t.HFD.NAAM = "gewijzigd";
         if (t.hoofd.update() != Severity::Benign) return false;
         t.hoofd.prime_record();
         t.HFD.NAAM = "nieuw";
         if (t.hoofd.insert() != Severity::Benign) return false;
         t.regel.prime_record();
         t.RGL.HOOFD = t.HFD.NUMMER;
         if (t.regel.insert() != Severity::Benign) return false;
         t.LOG.HOOFD = 1;
         fetch(t.logboek, t.LOG.HoofdKey);
         if (t.logboek.delete_record() != Severity::Benign) return false;
         t.LOG.HOOFD = t.HFD.NUMMER;
         t.LOG.TEKST = "aangemaakt";
         if (t.logboek.insert() != Severity::Benign) return false;
         return tx.commit() == Status::Ok;
       },
       [](Tables& t) {
         t.LOG.HOOFD = 9;
         EXPECT_EQ(t.logboek.insert(), Severity::Benign);
       },
       [](Tables& t) {
         EXPECT_EQ(rows(t.hoofd).size(), 3u);
         EXPECT_EQ(linked(t.regel, 3), 1);
         EXPECT_EQ(linked(t.logboek, 1), 0);
         EXPECT_EQ(linked(t.logboek, 3), 1);
         fetch_hoofd(t, 1);
         EXPECT_EQ(t.HFD.NAAM.str(), "gewijzigd");
       },
       false},
      // Deleted with its rules as one step of the caller's transaction.
      {"DeleteWithRulesInsideATransaction",
       [](Tables& t) {
         t.LOG.HOOFD = 2;
         fetch(t.logboek, t.LOG.HoofdKey);
         fetch_hoofd(t, 1);
       },
       [](Tables& t) {
         Transaction tx({&t.hoofd, &t.logboek});
         if (tx.status() != Status::Ok) return false;
         t.LOG.TEKST = "hoofd 1 weg";
         if (t.logboek.update() != Severity::Benign) return false;
         if (t.relate_hoofd.delete_record(false) != Severity::Benign) return false;
         return tx.commit() == Status::Ok;
       },
       // What a rolled-back transaction had done to the buffers is read again.
       [](Tables& t) {
         fetch_hoofd(t, 1);
         t.HFD.NAAM = "nog hier";
         EXPECT_EQ(t.hoofd.update(), Severity::Benign);
       },
       [](Tables& t) {
         EXPECT_EQ(rows(t.hoofd).size(), 1u);
         EXPECT_EQ(linked(t.regel, 1), 0);
         EXPECT_EQ(linked(t.subregel, 1), 0);
         t.LOG.HOOFD = 2;
         fetch(t.logboek, t.LOG.HoofdKey);
         EXPECT_EQ(t.LOG.TEKST.str(), "hoofd 1 weg");
       },
       false},
      // A change trigger that writes a record of its own: kept together with the write, or
      // neither is.
      {"InsertWithTriggeredWrite",
       [](Tables& t) {
         t.klant.prime_record();
         t.KLA.NAAM = "nieuwe klant";
       },
       [](Tables& t) {
         int id = add_change_hooks("KLANT", {nullptr, [&t](Change c, const Record& written) {
                                               if (c != Change::Insert) return;
                                               t.LOG.HOOFD = static_cast<const KLANT&>(written).NUMMER;
                                               t.LOG.TEKST = "klant aangemaakt";
                                               t.logboek.insert();
                                             }});
         const bool ok = t.klant.insert() == Severity::Benign;
         remove_change_hooks(id);
         return ok;
       },
       [](Tables& t) {
         t.klant.prime_record();
         EXPECT_EQ(t.klant.insert(), Severity::Benign);
       },
       [](Tables& t) {
         t.LOG.HOOFD = t.KLA.NUMMER;
         fetch(t.logboek, t.LOG.HoofdKey);
         EXPECT_EQ(t.LOG.TEKST.str(), "klant aangemaakt");
       }},
  };
}

using Param = std::tuple<DriverCase, Operation>;

class FailedWriteTest : public ::testing::TestWithParam<Param> {
protected:
  void SetUp() override {
    register_tables();
    folder_ = ovtest::make_temp_folder("ovrim-data");
    std::shared_ptr<data::Store> real = std::get<0>(GetParam()).make(folder_);
    if (!real) return;  // no server for this driver: skipped (or failed in CI)
    store_ = std::make_shared<FailingStore>(real);
    data::set_store(Storage::Server, store_);
    data::set_store(Storage::Local, store_);
    messages_ = std::make_shared<RefusingMessages>();
    previous_messages_ = set_message_service(messages_);
  }
  void TearDown() override {
    if (previous_messages_) set_message_service(previous_messages_);
    data::set_store(Storage::Server, nullptr);
    data::set_store(Storage::Local, nullptr);
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  std::filesystem::path folder_;
  std::shared_ptr<FailingStore> store_;
  std::shared_ptr<RefusingMessages> messages_;
  std::shared_ptr<MessageService> previous_messages_;
};

TEST_P(FailedWriteTest, EachFailingWriteLeavesAllAsItWas) {
  const Operation& op = std::get<1>(GetParam());
  Tables t;
  t.open_all();
  build(t);
  if (HasFatalFailure()) return;

  for (int n = 1;; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " fails");
    ASSERT_LT(n, 100) << "the operation never ends";
    op.prepare(t);
    const std::vector<std::string> before = committed();
    const std::size_t shown_before = messages_->shown.size();

    store_->fail_at(n);
    const bool reported_ok = op.run(t);
    const bool failed = store_->failed();
    const int writes = store_->writes();
    store_->fail_at(0);

    if (!failed) {
      // Past the last write: the whole operation, and it made several writes.
      EXPECT_TRUE(reported_ok);
      EXPECT_GT(writes, 1);
      op.done(t);
      break;
    }
    EXPECT_FALSE(reported_ok);
    EXPECT_FALSE(Transaction::active_on_thread());
    EXPECT_FALSE(t.hoofd.connection()->in_transaction());
    EXPECT_EQ(committed(), before);
    EXPECT_EQ(everything(t), before);
    // The user is told, with the store's own words.
    const std::vector<std::string>& shown = messages_->shown;
    if (op.shows) {
      EXPECT_TRUE(std::any_of(shown.begin() + static_cast<std::ptrdiff_t>(shown_before), shown.end(),
                              [](const std::string& m) {
                                return m.find(data::testing::injected_failure) != std::string::npos;
                              }))
          << (shown.size() > shown_before ? shown.back() : "nothing shown");
    }
    op.then(t);
    if (HasFailure()) return;  // the first write that breaks it is enough to read
  }
}

// The operations that offer to try again after a failed write.
std::vector<Operation> retrying_operations() {
  std::vector<Operation> ops = operations();
  std::erase_if(ops, [](const Operation& op) { return !op.retries; });
  return ops;
}

class RetryAfterFailedWriteTest : public FailedWriteTest {};

// Tried again after the failed write, the operation is done once and whole.
TEST_P(RetryAfterFailedWriteTest, TryingAgainDoesItOnce) {
  const Operation& op = std::get<1>(GetParam());
  Tables t;
  t.open_all();
  for (int n = 1;; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " fails");
    ASSERT_LT(n, 100) << "the operation never ends";
    for (FileManager* f : t.all()) ASSERT_EQ(f->table_store()->empty(), Status::Ok);
    build(t);
    op.prepare(t);
    if (HasFatalFailure()) return;

    messages_->yes = 1;
    store_->fail_at(n);
    const bool reported_ok = op.run(t);
    const bool failed = store_->failed();
    store_->fail_at(0);
    EXPECT_EQ(messages_->yes, failed ? 0 : 1);
    EXPECT_TRUE(reported_ok);
    op.done(t);
    if (!failed || HasFailure()) return;
  }
}

std::string param_name(const ::testing::TestParamInfo<Param>& info) {
  return std::get<1>(info.param).name + "_" + std::get<0>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Drivers, FailedWriteTest,
                         ::testing::Combine(::testing::ValuesIn(drivers()), ::testing::ValuesIn(operations())),
                         param_name);
INSTANTIATE_TEST_SUITE_P(Drivers, RetryAfterFailedWriteTest,
                         ::testing::Combine(::testing::ValuesIn(drivers()),
                                            ::testing::ValuesIn(retrying_operations())),
                         param_name);

}  // namespace
}  // namespace rt::fixture
