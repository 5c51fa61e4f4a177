// The queue kit on both stores: the producer's write (also at the commit of the write that
// caused it, and when the store refuses the row), the send run over every status, a busy
// service waited for through the test's clock, one sender per queue, the import claim, and
// the secrets that are never stored.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/connectors/queue.h"
#include "ovbase/connectors/web_envelope.h"
#include "ovbase/connectors/web_producers.h"
#include "ovbase/connectors/tests/element_tree.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/change_triggers.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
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
#include "runtime/net/http.h"
#include "runtime/office/xml_message.h"
#include "tests/http_server.h"
#include "tests/pg_test_server.h"
#include "tests/temp_folder.h"

namespace ovbase::connectors {
namespace {

using rt::Severity;
using rt::data::Status;
using Kind = SendResult::Kind;

// Day number shared by the queued rows' default stamp and the send run's clock. Purge ages are
// therefore exact differences from it, whatever the real date: a row dated test_today - 15 is
// fifteen days old in each run.
constexpr rt::DateNum test_today = 46000;

// The user, date and time a producer would pass along with its message. Only the date varies
// between tests, so that rows can be made older; user "jan" is what the read-back is compared
// with.
QueueStamp stamp(rt::DateNum date = test_today) { return {.user = "jan", .date = date, .time = 3600 * 100 + 1}; }

// A row of the out-queue as the test reads it back.
struct Row {
  // The values are copied out of the record buffer, because the next read overwrites that buffer.
  // Statuses are widened to int so that they compare and print as numbers.
  std::int64_t id = 0;
  int status = 0;
  rt::DateNum date = 0;
  std::string user, description, password, message, reply;
  std::int64_t contact = 0;
};

// The embedded store, or ("postgres") the PostgreSQL test server, behind a store that can fail
// a chosen write; the tables named for administration 1 and opened on this thread.
class QueueKit : public ::testing::TestWithParam<const char*> {
protected:
  // Builds the surroundings in dependency order: tables registered, then the store, the message
  // recorder, the table names, and last the file manager on WSO. The parameter picks the store:
  // "postgres" asks for the test server, anything else opens SQLite in the temporary folder.
  void SetUp() override {
    register_all_tables();
    folder_ = ovtest::make_temp_folder("ovrim-queue");
    std::shared_ptr<rt::data::Store> real;
    if (std::string(GetParam()) == "postgres") {
      real = rt::data::pg_test::make_store();
      // Without a PostgreSQL server set-up ends here and store_ stays null. That is what ready()
      // reports, and why each test of this kit begins by asking it and returns early: on such a
      // machine the postgres variants do nothing instead of failing.
      if (!real) return;
    } else {
      real = std::make_shared<rt::data::SqliteStore>(folder_);
    }
    // One wrapper serves both the local and the server storage, so a test that arms fail_at counts
    // the writes to either of them in a single sequence. The real store underneath is the one that
    // keeps the rows.
    store_ = std::make_shared<rt::data::testing::FailingStore>(real);
    rt::data::set_store(rt::Storage::Local, store_);
    rt::data::set_store(rt::Storage::Server, store_);
    messages_ = std::make_shared<rt::RecordingMessageService>();
    previous_messages_ = rt::set_message_service(messages_);
// Applied by the table list to each table in it: the name is turned into text and set behind the
// administration prefix, so a table X becomes \001\X. The macro is undefined straight after use to
// keep it out of the rest of the file.
#define OVBASE_NAME_FILE(table) BST::table = std::string("\\001\\" #table);
    OVBASE_ADMINISTRATION_TABLES(OVBASE_NAME_FILE)
#undef OVBASE_NAME_FILE
    WSO.clear();
    // The file manager works on the global buffer WSO. Tests that pass out_ to the queue functions
    // can therefore read and set the current row through WSO, and must expect its contents to
    // change under such a call.
    out_ = std::make_unique<rt::FileManager>(WSO);
  }

  void TearDown() override {
    // The file manager goes first, while its store is still in place. After it the stores are
    // unset and the fixture's own reference is dropped, and only then is the folder removed,
    // because the embedded store keeps its files there.
    out_.reset();
    WSO.clear();
    rt::set_message_service(previous_messages_);
    rt::data::set_store(rt::Storage::Local, nullptr);
    rt::data::set_store(rt::Storage::Server, nullptr);
    store_.reset();
    // With an error code remove_all reports a failure instead of throwing, so a file that cannot
    // be deleted does not turn a passed test into a failed one.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // False only when set-up found no PostgreSQL server. A test that skipped this question would go
  // on with a null store_ and a null out_.
  bool ready() const { return store_ != nullptr; }

  // Rows queued straight away with these statuses and dates, numbered from 1.
  void queue_rows(const std::vector<std::pair<int, rt::DateNum>>& rows) {
    // Each row takes two steps, since a producer can only make a row with status 1: it is queued
    // with the wanted date, then fetched by its number and updated to the wanted status. For {3,
    // test_today} the row first exists as 1 and is then set to 3.
    for (const auto& [status, date] : rows) {
      const Queued q = queue_message(*out_, {.description = "Merk wijzigen", .message = "<bericht/>"}, stamp(date));
      ASSERT_TRUE(q) << q.detail;
      // The producer has closed the file again, so it must be opened here before the row can be
      // fetched. It is closed after the update, which leaves out_ as the test had it.
      ASSERT_EQ(out_->open(), Severity::Benign);
      WSO.ID = static_cast<std::int32_t>(q.number);
      ASSERT_EQ(out_->fetch(WSO.IDkey), Severity::Benign);
      WSO.STATUS = static_cast<std::uint8_t>(status);
      ASSERT_EQ(out_->update(), Severity::Benign);
      out_->close();
    }
  }

  // Reads the whole out-queue in number order, through a buffer and file manager of its own. WSO
  // and out_ keep their position, so it can be called in the middle of a transaction or between
  // two runs. The index in the result is not the row's number: once rows have been purged the two
  // differ by more than one.
  static std::vector<Row> rows() {
    WEBSYNCOUT buffer;
    rt::FileManager f(buffer);
    std::vector<Row> out;
    if (f.open() != Severity::Benign) return out;
    f.set(&buffer.IDkey);
    while (f.try_next() == Status::Ok)
      out.push_back({.id = buffer.ID,
                     .status = static_cast<int>(buffer.STATUS),
                     .date = static_cast<rt::DateNum>(buffer.DATUM),
                     .user = buffer.USER.str(),
                     .description = buffer.OMSCHRIJVING.str(),
                     .password = buffer.WACHTWOORD.str(),
                     .message = std::string(buffer.BERICHT.get_text()),
                     .reply = std::string(buffer.ANTWOORD.get_text()),
                     .contact = buffer.CONTACTPERSOON});
    return out;
  }
  // The queue as number and status, which is what most send tests compare. A purged row shows as a
  // missing key, so one comparison checks both the removals and the new statuses.
  static std::map<std::int64_t, int> statuses() {
    std::map<std::int64_t, int> out;
    for (const Row& r : rows()) out[r.id] = r.status;
    return out;
  }

  // A send run whose clock never sleeps: it notes each wait.
  SendRun run_with(std::function<SendResult(std::int64_t)> send, int purge_days = 0) {
    // Builds a run with only the parts that each test needs; progress, after_sent and stop are
    // added by the tests that use them. The wait function holds a pointer to the fixture, so the
    // run must not outlive the test that made it.
    return {.purge_days = purge_days,
            .send = std::move(send),
            .clock = {.today = [] { return test_today; },
                      .wait = [this](std::chrono::seconds s) {
                        // Noting the seconds instead of sleeping lets a test check the exact
                        // waiting times at once. The answer true lets the run carry on with its
                        // next attempt.
                        waits_.push_back(static_cast<int>(s.count()));
                        return true;
                      }}};
  }

  std::filesystem::path folder_;
  // Null means that no store could be reached, see ready(). Tests arm it with fail_at(n) to make
  // the n-th write from then on fail, and disarm it with fail_at(0).
  std::shared_ptr<rt::data::testing::FailingStore> store_;
  // Collects what would have been shown to the user, so tests can check both the words and how
  // often a failure was told. A test without expected failures checks that it is empty.
  std::shared_ptr<rt::RecordingMessageService> messages_;
  std::shared_ptr<rt::MessageService> previous_messages_;
  std::unique_ptr<rt::FileManager> out_;
  // The waits in seconds, in the order in which the run asked for them. It grows over runs within
  // one test, so a test that checks several cases clears it before each.
  std::vector<int> waits_;
};

TEST_P(QueueKit, AProducersRowIsNumberedFirstStampedAndNew) {
  if (!ready()) return;
  // Three messages, each for its own rule: trailing blanks after the text, a description of 50
  // characters where 40 are kept, and an account message with a contact person and a password.
  const QueuedMessage messages[] = {
      {.description = "Verkoopprijs wijzigen", .message = "<a>1</a>   "},
      {.description = std::string(50, 'x'), .message = "<b/>"},
      {.description = "Aanmelden account voor Boer", .message = "<c/>", .contact = 12, .password = "Xy7k2Lm9"},
  };
  // Rises with each queued message, so the loop checks that numbering starts at 1 in an empty
  // queue and leaves no gaps.
  std::int64_t expected = 0;
  for (const QueuedMessage& m : messages) {
    const Queued q = queue_message(*out_, m, stamp());
    ASSERT_TRUE(q) << q.detail;
    EXPECT_EQ(q.number, ++expected);
  }
  EXPECT_FALSE(out_->opened());  // the producer closes what it opened
  const std::vector<Row> got = rows();
  // Fatal, because the lines below index the list up to its third row.
  ASSERT_EQ(got.size(), 3u);
  for (const Row& r : got) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.date, test_today);
    EXPECT_EQ(r.user, "jan");
    EXPECT_EQ(r.reply, "");
  }
  EXPECT_EQ(got[0].message, "<a>1</a>");  // stored without trailing blanks
  // The description is cut to 40 characters without an error; the row is queued all the same.
  EXPECT_EQ(got[1].description, std::string(40, 'x'));
  EXPECT_EQ(got[2].contact, 12);
  EXPECT_EQ(got[2].password, "Xy7k2Lm9");

  // Once its mail has gone the password is kept nowhere, nor the message that carried it.
  ASSERT_TRUE(clear_sent_password(*out_, 3));
  // Read again from the store, not from WSO, so the check is on what is kept. Index 2 is row
  // number 3, as nothing has been removed from this queue.
  const Row cleared = rows()[2];
  EXPECT_EQ(cleared.password, "");
  EXPECT_EQ(cleared.message, "");
  EXPECT_EQ(cleared.contact, 12);
  // The neighbouring row keeps its message: clearing works on the one number it is given.
  EXPECT_EQ(rows()[1].message, "<b/>");
}

TEST_P(QueueKit, ARowTheStoreRefusesLeavesNothingAndItsNumberToTheNext) {
  if (!ready()) return;
  ASSERT_TRUE(queue_message(*out_, {.description = "eerste", .message = "<a/>"}, stamp()));
  // The very next write fails, and that is the insert of the second message. It must be disarmed
  // afterwards with fail_at(0) before the test queues again.
  store_->fail_at(1);
  const Queued refused = queue_message(*out_, {.description = "tweede", .message = "<b/>"}, stamp());
  EXPECT_EQ(refused.fault, QueueFault::NotInserted);
  EXPECT_TRUE(store_->failed());
  store_->fail_at(0);
  const Queued next = queue_message(*out_, {.description = "derde", .message = "<c/>"}, stamp());
  ASSERT_TRUE(next);
  // The refused message was never stored, so its number 2 goes to the following one. Numbers
  // follow the rows that exist, not the attempts made.
  EXPECT_EQ(next.number, 2);
  std::vector<std::string> kept;
  for (const Row& r : rows()) kept.push_back(r.description);
  EXPECT_EQ(kept, (std::vector<std::string>{"eerste", "derde"}));
  // The text for the user is the producer's own sentence without its trailing blanks, then a bar,
  // then the fixed request to do the action again.
  EXPECT_EQ(queue_failure_text("SOAP bericht kon niet in wachtrij worden geplaatst.   "),
            "SOAP bericht kon niet in wachtrij worden geplaatst.|U moet uw handeling opnieuw uitvoeren.");
}

// A producer as the web shop's will be: it queues a brand's change from the buffer at the
// commit of the write, and tells a failure once.
class BrandProducer final : public SyncProducers {
public:
  // Called for a changed table record, with the table's code and the action. It queues at once
  // with whatever the global brand buffer holds, so MRK must still contain the written brand at
  // the moment of the commit.
  void WEBUPDATETABEL(std::string_view table, std::uint8_t action) override {
    // The same call arrives for other tables and while queueing is off, so both are turned away
    // before anything is opened.
    if (!web_change_queueing_on() || table != "MRK") return;
    // A buffer of its own, so that queueing does not disturb WSO, which the surrounding test has
    // in use through out_.
    WEBSYNCOUT buffer;
    rt::FileManager out(buffer);
    // The description carries the action number and the brand's name, which lets the test see
    // which write led to which row: an insert of "Bewaard" gives "Merk 1 Bewaard".
    const Queued q = queue_message(out, {.description = "Merk " + std::to_string(action) + " " + MRK.NAAM.str(),
                                         .message = "<PWD></PWD>"});
    // The failure is told and then forgotten: nothing is returned or thrown, so the brand's own
    // write cannot be undone by it.
    if (!q) report_queue_failure("SOAP bericht kon niet in wachtrij worden geplaatst.");
  }
};

TEST_P(QueueKit, ProducersQueueAtTheCommitAndAFailedQueueingUndoesNoWrite) {
  if (!ready()) return;
  register_change_triggers();
  // The producer in force is kept and put back at the end, together with the switch
  // WEBSYNCOUTDIRECT. Both are global and would otherwise still be active in the tests that
  // follow.
  const auto previous = set_sync_producers(std::make_shared<BrandProducer>());
  GLO::WEBSYNCOUTDIRECT = 1;
  MRK.clear();
  {
    rt::FileManager brands(MRK);
    ASSERT_EQ(brands.open(), Severity::Benign);
    // Adds one brand and hands back the bare status, so each caller can check the insert inside
    // its own transaction. The record is primed first and named after that, just before the
    // insert.
    const auto add = [&](const char* name) {
      brands.prime_record();
      MRK.NAAM = name;
      return brands.try_insert();
    };
    {
      // Both files take part in the transaction: the brand that is written and the queue that gets
      // a row because of it.
      rt::Transaction t({&brands, out_.get()});
      ASSERT_EQ(add("Bewaard"), Status::Ok);
      EXPECT_TRUE(rows().empty());  // nothing before the commit
      ASSERT_EQ(t.commit(), Status::Ok);
    }
    {
      rt::Transaction t({&brands, out_.get()});
      ASSERT_EQ(add("Teruggedraaid"), Status::Ok);
      // The brand and its message both disappear: "Teruggedraaid" is in neither of the lists
      // compared at the end.
      t.rollback();
    }
    // The brand's insert is the first write, the queue row's the second: the second fails.
    store_->fail_at(2);
    {
      rt::Transaction t({&brands, out_.get()});
      ASSERT_EQ(add("Zonder bericht"), Status::Ok);
      // The commit still succeeds although the queue row was refused. The brand stays stored
      // without a message, and the producer has told the user.
      EXPECT_EQ(t.commit(), Status::Ok);
    }
    // Proves that the armed failure really struck; without it this case would pass even if no
    // second write had taken place.
    EXPECT_TRUE(store_->failed());
    store_->fail_at(0);

    // On a thread that is excluded nothing is queued; on another the same write is.
    std::thread excluded([] {
      // The exclusion counts for this thread only. It is not reset here, yet the next thread and
      // its write are queued as usual, while the switch WEBSYNCOUTDIRECT set on the test's thread
      // holds for them all.
      GLO::WEBSYNCEXCLUDE = 1;
      rt::FileManager b(MRK);
      ASSERT_EQ(b.open(), Severity::Benign);
      b.prime_record();
      MRK.NAAM = "Uitgesloten";
      ASSERT_EQ(b.try_insert(), Status::Ok);
    });
    // Joined before the next thread starts, which fixes the order of the inserts and so the order
    // of the stored brands and the queue rows.
    excluded.join();
    std::thread other([] {
      rt::FileManager b(MRK);
      ASSERT_EQ(b.open(), Severity::Benign);
      b.prime_record();
      MRK.NAAM = "Andere draad";
      ASSERT_EQ(b.try_insert(), Status::Ok);
    });
    other.join();

    std::vector<std::string> stored;
    brands.set(&MRK.NummerKey);
    while (brands.try_next() == Status::Ok) stored.push_back(MRK.NAAM.str());
    // Four brands are stored; only the rolled-back one is missing. Against these, two messages are
    // queued: "Zonder bericht" lost its row to the failing store and "Uitgesloten" was written on
    // an excluded thread.
    EXPECT_EQ(stored, (std::vector<std::string>{"Bewaard", "Zonder bericht", "Uitgesloten", "Andere draad"}));
  }
  std::vector<std::string> queued;
  for (const Row& r : rows()) queued.push_back(r.description);
  EXPECT_EQ(queued, (std::vector<std::string>{"Merk 1 Bewaard", "Merk 1 Andere draad"}));
  // One message in all, from the refused row. Neither the rollback nor the excluded thread tells
  // the user anything.
  ASSERT_EQ(messages_->shown().size(), 1u);
  EXPECT_EQ(messages_->shown()[0].title, "Fout");
  EXPECT_EQ(messages_->shown()[0].text,
            "SOAP bericht kon niet in wachtrij worden geplaatst.|U moet uw handeling opnieuw uitvoeren.");
  GLO::WEBSYNCOUTDIRECT = 0;
  set_sync_producers(previous);
}

TEST_P(QueueKit, TheSendRunPurgesPassesOverAndStopsAtTheFirstFailure) {
  if (!ready()) return;
  // 1: done long ago, 2: done exactly 14 days ago, 3: done yesterday, 4: pending (fails),
  // 5: given up, 6: new.
  queue_rows({{0, test_today - 15}, {0, test_today - 14}, {0, test_today - 1}, {3, test_today}, {7, test_today},
              {1, test_today}});
  // The numbers the run offered for sending, in order. Comparing them shows which rows were passed
  // over without a post.
  std::vector<std::int64_t> asked;
  std::vector<SendProgress> told;
  // The 14 after the send function is the number of days a sent row is kept. Row 1, sent 15 days
  // ago, is over that limit; row 2, at exactly 14 days, is still kept.
  SendRun run = run_with(
      [&](std::int64_t id) {
        asked.push_back(id);
        return SendResult{.kind = Kind::Failed, .reply = "<Fout>nee</Fout>", .error = "Het bericht is geweigerd."};
      },
      14);
  run.progress = [&](const SendProgress& p) { told.push_back(p); };
  const SendSummary s = run_send(*out_, run);
  // Rows 1 to 3 are done and are not offered. Row 4 fails and ends the run, so row 6 is not tried
  // although it is new: messages leave in order, and a later one may not overtake an earlier one.
  EXPECT_EQ(asked, std::vector<std::int64_t>{4});
  EXPECT_TRUE(s.failed);
  EXPECT_EQ(s.failed_number, 4);
  EXPECT_EQ(s.error, "Het bericht is geweigerd.");
  EXPECT_EQ(s.purged, 1);
  EXPECT_EQ(s.sent, 0);
  // Row 1 is gone, row 4 went from 3 to 4 for the failed attempt, and the rows behind it are as
  // they were.
  EXPECT_EQ(statuses(), (std::map<std::int64_t, int>{{2, 0}, {3, 0}, {4, 4}, {5, 7}, {6, 1}}));
  // Index 2 is row number 4 here, because row 1 has been purged and the list now starts at number
  // 2. The service's answer is kept with the row even when it was a refusal.
  EXPECT_EQ(rows()[2].reply, "<Fout>nee</Fout>");
  ASSERT_EQ(told.size(), 4u);  // rows 1 to 4; the run ended there
  EXPECT_EQ(told.back().number, 4);
  // At the start two rows are still to be sent, numbers 4 and 6. The row with status 7 has been
  // given up and does not count as pending.
  EXPECT_EQ(told.front().pending, 2);

  // Next time the service takes everything: in number order, the given-up row passed over.
  asked.clear();
  told.clear();
  std::vector<std::int64_t> followed;
  // The same run is used again with another answer, while its clock, purge limit and progress
  // function stay. This shows that a run which failed can simply be started once more.
  run.send = [&](std::int64_t id) {
    asked.push_back(id);
    return SendResult{.kind = Kind::Sent, .reply = "<OK/>"};
  };
  // Called for a row that was delivered, after its send. The list must equal the asked numbers, as
  // each send succeeds this time.
  run.after_sent = [&](std::int64_t id) { followed.push_back(id); };
  const SendSummary again = run_send(*out_, run);
  EXPECT_FALSE(again.failed);
  EXPECT_EQ(again.sent, 2);
  // Only the given-up row 5 counts as passed over; the done rows 2 and 3 do not.
  EXPECT_EQ(again.passed_over, 1);
  EXPECT_EQ(asked, (std::vector<std::int64_t>{4, 6}));
  EXPECT_EQ(followed, asked);
  // A delivered row gets status 0, whatever number of attempts it had before. Row 5 keeps its 7
  // and stays in the queue.
  EXPECT_EQ(statuses(), (std::map<std::int64_t, int>{{2, 0}, {3, 0}, {4, 0}, {5, 7}, {6, 0}}));
  EXPECT_EQ(told.back().pending, 0);
  // Neither a refusal nor a delivery makes the run wait; only a busy service does.
  EXPECT_TRUE(waits_.empty());
}

TEST_P(QueueKit, AttemptsCountUpToGivingUpAndAKeptRowStaysAsItWas) {
  if (!ready()) return;
  // Row 1 is one failure away from being given up, row 2 is new. The steps below share these rows,
  // so each one starts from the statuses the previous one left.
  queue_rows({{5, test_today}, {1, test_today}});
  const struct {
    Kind kind;
    std::map<std::int64_t, int> after;
  } steps[] = {
      {Kind::Failed, {{1, 6}, {2, 1}}},  // the sixth failure: given up
      {Kind::Kept, {{1, 6}, {2, 1}}},    // row 2 not delivered, not counted
      {Kind::Failed, {{1, 6}, {2, 2}}},
  };
  // In the first step row 1 fails and goes from 5 to 6. From then on it is passed over, so the
  // second and third steps are offered row 2: Kept leaves it at 1, and a real failure makes it 2.
  for (const auto& step : steps) {
    std::vector<std::int64_t> asked;
    const SendSummary s = run_send(*out_, run_with([&](std::int64_t id) {
      asked.push_back(id);
      return SendResult{.kind = step.kind};
    }));
    // A kept row ends the run as a failure too, although its status does not count the attempt.
    // For the caller it is a message that has not been delivered.
    EXPECT_TRUE(s.failed);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(statuses(), step.after);
  }
}

TEST_P(QueueKit, ABusyServiceIsWaitedForAsItAsksOrTwoFourEightSeconds) {
  if (!ready()) return;
  queue_rows({{1, test_today}, {1, test_today}});
  // In the first case the service names its own waits, 7 and then 0 seconds; a zero is taken
  // literally. In the second it names none, so the run waits 2, 4 and 8 seconds. The fourth busy
  // answer then counts as a failure: row 1 goes from 1 to 2 and row 2 is not tried.
  const struct {
    std::vector<SendResult> answers;  // in turn for row 1, then Sent
    std::vector<int> waits;
    std::map<std::int64_t, int> after;
  } cases[] = {
      {{{.kind = Kind::Busy, .retry_after = 7}, {.kind = Kind::Busy, .retry_after = 0}, {.kind = Kind::Sent}},
       {7, 0},
       {{1, 0}, {2, 0}}},
      {{{.kind = Kind::Busy}, {.kind = Kind::Busy}, {.kind = Kind::Busy}, {.kind = Kind::Busy}}, {2, 4, 8}, {{1, 2}, {2, 1}}},
  };
  for (const auto& c : cases) {
    queue_rows({});
    // Both rows new again.
    ASSERT_EQ(out_->open(), Severity::Benign);
    // The previous case leaves other statuses behind, so both rows are set back to 1 by number.
    // Both cases thus start from the same queue.
    for (std::int32_t id : {1, 2}) {
      WSO.ID = id;
      ASSERT_EQ(out_->fetch(WSO.IDkey), Severity::Benign);
      WSO.STATUS = 1;
      ASSERT_EQ(out_->update(), Severity::Benign);
    }
    out_->close();
    waits_.clear();
    std::size_t turn = 0;
    run_send(*out_, run_with([&](std::int64_t id) {
      // The scripted answers are for row 1 only and are used up one by one; row 2, and row 1 once
      // its script has run out, are simply delivered.
      if (id != 1 || turn >= c.answers.size()) return SendResult{.kind = Kind::Sent};
      return c.answers[turn++];
    }));
    EXPECT_EQ(waits_, c.waits);
    EXPECT_EQ(statuses(), c.after);
  }
}

TEST_P(QueueKit, ARunStopsOnlyBetweenRows) {
  if (!ready()) return;
  queue_rows({{1, test_today}, {1, test_today}, {1, test_today}});
  // The run holds only a pointer to this flag, so it must live as long as the run. It is atomic
  // because a real stop request would come from another thread.
  std::atomic<bool> stop = false;
  SendRun run = run_with([&](std::int64_t) {
    return SendResult{.kind = Kind::Sent};
  });
  run.stop = &stop;
  // The request comes after row 2 was delivered, so the run ends before row 3. Row 2 keeps its
  // finished status 0 and row 3 its 1, ready for the next run.
  run.after_sent = [&](std::int64_t id) {
    if (id == 2) stop = true;  // asked while row 2 was sent
  };
  const SendSummary s = run_send(*out_, run);
  EXPECT_TRUE(s.stopped);
  EXPECT_EQ(s.sent, 2);
  EXPECT_EQ(statuses(), (std::map<std::int64_t, int>{{1, 0}, {2, 0}, {3, 1}}));
}

// The sender over HTTP against the stand-in: the password goes into the post only, a 429 is
// waited for, and a reply lost half-way leaves the row pending.
TEST_P(QueueKit, OverHttpThePasswordIsPostedOnlyAndALostReplyLeavesTheRowPending) {
  if (!ready()) return;
  const ovtest::TempFolder logs("ovrim-queue-log");
  // The log goes into a folder that disappears with this test, so the setting is undone at the
  // end; otherwise later posts would be logged to a path that is gone.
  rt::net::set_connector_log(logs / "connectors.log");
  // The answers are given in turn to the four posts: a 429 and then a success for row 1, a 500 for
  // row 2, and in the second run a body for row 2 that breaks off after 100 of its 3000 bytes.
  ovtest::HttpTestServer server(ovtest::HttpTestServer::script({{"/soap",
                                                                  {{.status = 429, .headers = {"Retry-After: 3"}},
                                                                   {.body = "<Resultaat>OK</Resultaat>"},
                                                                   {.status = 500, .body = "<Fout/>"},
                                                                   {.body = std::string(3000, 'r'), .cut_after = 100}}}}));
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(queue_message(*out_, {.description = "Merk", .message = "<Login><GN>w</GN><PWD></PWD></Login>"}, stamp()));
  // Contains an ampersand and a less-than sign, so the test also sees that the password is escaped
  // when it is placed in the XML.
  const std::string password = "Dienst&Geheim<1";
  // The number is not needed: while the run offers a row, that row is current in WSO, the buffer
  // of out_. The password is put into a copy of the message for the post, so the stored text keeps
  // its empty element.
  const auto send = [&](std::int64_t) {
    const rt::net::HttpReply r = rt::net::http_post(
        {.url = server.url("/soap"), .body = with_service_password(WSO.BERICHT.get_text(), password), .max_reply = 1 << 20});
    // A broken connection is looked at before the status, since a reply can carry status 200 and
    // still have lost part of its body. Counting that one as sent would close a row whose delivery
    // is unknown.
    if (!r.error.empty()) return SendResult{.kind = Kind::Failed, .error = r.error};
    // The server's wish for a pause is passed on to the run, which does the waiting. Here
    // "Retry-After: 3" becomes the single wait of 3 seconds.
    if (r.status == 429 || r.status == 503) return SendResult{.kind = Kind::Busy, .retry_after = r.retry_after};
    return SendResult{.kind = r.status == 200 ? Kind::Sent : Kind::Failed, .reply = r.body};
  };
  const SendSummary first = run_send(*out_, run_with(send));
  EXPECT_EQ(waits_, std::vector<int>{3});
  EXPECT_EQ(first.sent, 1);
  // Row 1 is done after its second post, and the 500 for row 2 ends the run before row 3.
  EXPECT_EQ(first.failed_number, 2);  // the 500
  const SendSummary second = run_send(*out_, run_with(send));
  EXPECT_EQ(second.failed_number, 2);  // the reply lost half-way
  EXPECT_EQ(second.error.rfind("De verbinding met de server 127.0.0.1 is onderbroken.", 0), 0u) << second.error;
  // Row 2 failed once in each run and so went from 1 to 2 to 3, still pending. Row 3 was not
  // posted in either run.
  EXPECT_EQ(statuses(), (std::map<std::int64_t, int>{{1, 0}, {2, 3}, {3, 1}}));

  const auto posted = server.requests();
  ASSERT_EQ(posted.size(), 4u);
  // The second request is row 1 after the wait. The password arrives in its element with the
  // special characters written as entities.
  EXPECT_NE(posted[1].body.find("<PWD>Dienst&amp;Geheim&lt;1</PWD>"), std::string::npos) << posted[1].body;
  // The stored rows are checked after all the posts: the password element is still empty and no
  // reply contains the password.
  for (const Row& r : rows()) {
    EXPECT_NE(r.message.find("<PWD></PWD>"), std::string::npos) << r.message;
    EXPECT_EQ(r.reply.find("Geheim"), std::string::npos);
  }
  std::ifstream in(logs / "connectors.log", std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // First shown is that the log was really written, by its line for the 500. Only then does the
  // absence of the password in it mean something.
  EXPECT_NE(log.find("status 500"), std::string::npos) << log;
  EXPECT_EQ(log.find("Geheim"), std::string::npos) << log;
  rt::net::set_connector_log({});
}

TEST_P(QueueKit, OneSenderPerQueueTheSecondIsToldWhoSends) {
  if (!ready()) return;
  // Two signals between the threads: holding says that the claim has been made, done says that it
  // may be let go. They replace sleeping, so the outcome does not depend on timing.
  std::promise<void> holding, done;
  std::thread first([&] {
    WEBSYNCOUT buffer;
    rt::FileManager out(buffer);
    SenderClaim claim(out, "jan");
    // EXPECT and not ASSERT: an ASSERT would leave this function before holding is set, and the
    // test would wait for it without end.
    EXPECT_TRUE(claim.held()) << claim.refusal();
    holding.set_value();
    done.get_future().wait();
  });
  holding.get_future().wait();
  {
    // Made while the first thread still holds its claim. It fails at once instead of waiting, and
    // its refusal names the user who gave the first claim.
    SenderClaim second(*out_, "piet");
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.refusal(), "De berichten worden al verzonden door jan.|Wacht tot dat klaar is.");
  }
  // Another queue has a sender of its own.
  {
    // The claim belongs to the file it was made on. The in-queue is free although the out-queue
    // has a sender.
    WEBSYNCIN buffer;
    rt::FileManager in(buffer);
    SenderClaim other(in, "piet");
    EXPECT_TRUE(other.held()) << other.refusal();
  }
  // Letting the thread finish destroys its claim. The join comes before the new attempt, so that
  // the release is certain to have happened.
  done.set_value();
  first.join();
  SenderClaim after(*out_, "piet");
  EXPECT_TRUE(after.held()) << after.refusal();
}

TEST_P(QueueKit, AnImportTakesTheNextPendingRowNoOtherConnectionHolds) {
  if (!ready()) return;
  // Rows 2, 4 and 5 are pending with statuses 2, 1 and 5. Row 1 is done and row 3 given up, so
  // neither may be handed out.
  queue_rows({{0, test_today}, {2, test_today}, {7, test_today}, {1, test_today}, {5, test_today}});
  std::promise<void> holding, done;
  std::thread first([&] {
    WEBSYNCOUT buffer;
    rt::FileManager out(buffer);
    // Takes the lowest pending number and keeps the row held on this thread's connection until
    // done is set.
    EXPECT_EQ(claim_next_pending(out), 2);
    EXPECT_EQ(buffer.STATUS, 2);  // read again, held
    holding.set_value();
    done.get_future().wait();
  });
  holding.get_future().wait();
  rt::FileManager second(WSO);
  // Row 2 is held elsewhere and row 3 has been given up, so the next one is 4. The file manager
  // second lives to the end of the test and holds row 4 all that time.
  EXPECT_EQ(claim_next_pending(second), 4);
  // Each import on a thread (a connection) of its own, as two consoles would.
  const auto claim_elsewhere = [] {
    // launch::async forces a thread of its own; a deferred call would run on this thread, over the
    // connection that already holds row 4. The row is released before the thread ends, so that the
    // helper leaves nothing claimed.
    return std::async(std::launch::async, [] {
      WEBSYNCOUT buffer;
      rt::FileManager out(buffer);
      const std::optional<std::int64_t> got = claim_next_pending(out);
      out.release();
      return got;
    }).get();
  };
  {
    // Separate signals for the third holder, so row 5 can be let go while row 2 stays held.
    std::promise<void> third_holds, third_done;
    std::thread third([&] {
      WEBSYNCOUT buffer;
      rt::FileManager out(buffer);
      EXPECT_EQ(claim_next_pending(out), 5);
      third_holds.set_value();
      third_done.get_future().wait();
    });
    third_holds.get_future().wait();
    // All three pending rows are held now, by the first thread, this one and the third. The claim
    // returns nothing at once and does not wait for one of them.
    EXPECT_EQ(claim_elsewhere(), std::nullopt);
    third_done.set_value();
    third.join();
  }
  // With the third holder gone row 5 can be claimed again. Row 2 has a lower number but is still
  // held, so it is not the one returned.
  EXPECT_EQ(claim_elsewhere(), 5);
  done.set_value();
  first.join();
  EXPECT_EQ(claim_elsewhere(), 2);  // its holder has let it go
}

TEST_P(QueueKit, AWebMessageIsQueuedOnceOrToldOnceInTheProducersWords) {
  if (!ready()) return;
  // The message builder yields an optional text, and an empty optional stands for an envelope that
  // could not be made. The text itself is of no importance to this test.
  const std::optional<std::string> envelope = "<soapenv:Envelope/>";
  // The return value is the number of the queued row, and 0 stands for nothing queued.
  EXPECT_EQ(queue_web_message("Merk wijzigen", envelope, WebQueueTexts::per_table()), 1);
  store_->fail_at(1);
  // The store refuses the row, so the answer is 0 and the user is told once, in the words given by
  // the third argument.
  EXPECT_EQ(queue_web_message("Merk wijzigen", envelope, WebQueueTexts::per_table()), 0);
  store_->fail_at(0);
  // Without an envelope there is nothing to store. The message shown is a different one from that
  // of a refused row, so the user learns which of the two went wrong.
  EXPECT_EQ(queue_web_message("Artikel toevoegen", std::nullopt, WebQueueTexts::article()), 0);
  // The same failure with the last argument false is silent; that is why only two messages are
  // expected for three failures.
  EXPECT_EQ(queue_web_message("Indexeer artikel zoekinfo", std::nullopt, WebQueueTexts::per_table(), 0, {}, false), 0);
  // Gets number 2: none of the three failures in between used up a number. Contact and password go
  // along to the row.
  EXPECT_EQ(queue_web_message("Aanmelden account voor Boer", envelope, WebQueueTexts::article(), 7, "Xy7k2Lm9"), 2);
  std::vector<std::string> texts;
  for (const rt::Message& m : messages_->shown()) texts.push_back(m.title + ": " + m.text);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Fout: SOAP bericht kon niet in wachtrij worden geplaatst.|U moet uw handeling opnieuw uitvoeren.",
                       "Fout: Er kan geen SOAP envelope worden aangemaakt.|U moet uw handeling opnieuw uitvoeren.",
                   }));
  const std::vector<Row> got = rows();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].description, "Aanmelden account voor Boer");
  EXPECT_EQ(got[1].contact, 7);
  EXPECT_EQ(got[1].status, 1);
  EXPECT_EQ(got[1].message, "<soapenv:Envelope/>");
}

// The web shop's settings as an installation has them, and the channel on.
struct WebShopSettings {
  // These globals supply the fixed part of each web message: the service address becomes the urn
  // namespace, licence and user name go into the login block. The password is set to a
  // recognisable text, so tests can check that it is not in a queued message.
  WebShopSettings() {
    GLO::WEBSERVICE = "urn:kwtservice";
    GLO::WEBLICENTIE = "L-0042";
    GLO::WEBGEBRUIKERSNAAM = "winkel";
    GLO::WEBWACHTWOORD = "Geheim!9";
    GLO::WEBSYNCOUTDIRECT = 1;
  }
  // The clean-up is in a destructor so that it also happens when an ASSERT leaves the test early.
  // The settings are global and would otherwise switch on queueing in the next test.
  ~WebShopSettings() {
    GLO::WEBSERVICE = "";
    GLO::WEBLICENTIE = "";
    GLO::WEBGEBRUIKERSNAAM = "";
    GLO::WEBWACHTWOORD = "";
    GLO::WEBSYNCOUTDIRECT = 0;
  }
};

// The login block of a queued web message, as the tree shows it.
std::vector<std::string> login_tree(const std::string& operation, const std::string& action, bool version = true) {
  // The lines are in document order with the full element path, as element_tree yields them. Tests
  // append the payload's lines and compare the whole list, so an extra, missing or misplaced
  // element is noticed as well.
  const std::string b = "soapenv:Envelope/soapenv:Body/urn:" + operation + "/Login/";
  std::vector<std::string> t = {"soapenv:Envelope@xmlns:soapenv = http://schemas.xmlsoap.org/soap/envelope/",
                                "soapenv:Envelope@xmlns:urn = urn:kwtservice", b + "LIC = L-0042", b + "GN = winkel",
                                b + "PWD = ", b + "Actie = " + action};
  // One of the requests, the one to reindex an article, has no version element in its login; its
  // test passes false.
  if (version) t.push_back(b + "OvrimVersie = 2.73");
  return t;
}

// For number texts written out in the tests: the result of the parse is taken without a check.
rt::Decimal decimal(const char* text) { return rt::Decimal::parse(text).value(); }

TEST_P(QueueKit, ATableRecordIsQueuedWithItsPayloadAndTheCacheResetAfterIt) {
  if (!ready()) return;
  const WebShopSettings settings;
  // Each case fills the table's global buffer, names the action and gives the expected
  // description, operation and payload. Texts are padded to a fixed length: "Hoog tarief" has 11
  // characters and gets 19 blanks, which makes 30.
  const struct {
    const char* code;
    int action;
    std::function<void()> fill;
    const char* description;
    const char* operation;
    std::vector<std::string> payload;  // below the operation element, after the login
  } cases[] = {
      {"BTW", 2,
       [] {
         BTW.CODE = 2;
         BTW.OMSCHRIJVING = "Hoog tarief";
         BTW.PERCENTAGE = decimal("21");
       },
       "BTW-code wijzigen", "KWT_SYNC_BtwCodes",
       {"Btwcodes/arrBtwCode/BtwCode = 2", "Btwcodes/arrBtwCode/Omschrijving = Hoog tarief" + std::string(19, ' '),
        "Btwcodes/arrBtwCode/Percentage = 21.00", "StopOnErrors = ?"}},
      {"BTC", 1,
       [] {
         BTC.CODE = 3;
         BTC.OMSCHRIJVING = "30 dagen";
         BTC.TERMIJN = 30;
         // The payment method is sent twice, as the code D itself and as the words that belong to
         // it, here iDeal.
         BTC.BETAALWIJZE = "D";
       },
       "Betalingsconditie toevoegen", "KWT_NS_Betalingscondities",
       {"BetalingsCondities/arrBetalingsconditie/Code = 3",
        "BetalingsCondities/arrBetalingsconditie/Omschrijving = 30 dagen" + std::string(32, ' '),
        "BetalingsCondities/arrBetalingsconditie/Termijn = 30", "BetalingsCondities/arrBetalingsconditie/BetaalwijzeCode = D",
        "BetalingsCondities/arrBetalingsconditie/BetaalwijzeOmschrijving = iDeal", "StopOnErrors = ?"}},
      {"VZW", 3,
       [] {
         VZW.NUMMER = 4;
         VZW.OMSCHRIJVING = "Koerier";
         // In this table the amounts keep their leading blanks: 1234.5 becomes 1234.50 set to the
         // right in 12 positions. The zero on the next line becomes 12 blanks and not 0.00.
         VZW.VERZENDKOSTEN = decimal("1234.5");
         VZW.VERZENDKOSTENVERVALLEN = decimal("0");
         VZW.BTWCODE = 2;
         VZW.REKENING = 8000;
         VZW.WEB = 1;
       },
       "Verzendwijze verwijderen", "KWT_SYNC_Verzendwijzen",
       {"Verzendwijzen/arrVerzendwijze/Nummer = 4", "Verzendwijzen/arrVerzendwijze/Omschrijving = Koerier" + std::string(33, ' '),
        "Verzendwijzen/arrVerzendwijze/Verzendkosten =      1234.50",
        "Verzendwijzen/arrVerzendwijze/VerzendkostenVervallen =             ", "Verzendwijzen/arrVerzendwijze/BtwCode = 2",
        "Verzendwijzen/arrVerzendwijze/Rekening = 8000", "Verzendwijzen/arrVerzendwijze/Actief = J", "StopOnErrors = ?"}},
      {"PER", 7,
       [] {
         PER.RELATIE = 10;
         PER.NUMMER = 5;
         PER.GESLACHT = "V";
         PER.TITEL = "";
         // The bytes are the UTF-8 of an e with diaeresis. The padding counts characters and not
         // bytes: a name of three characters gets 17 blanks to reach 20, although it takes four
         // bytes.
         PER.VOORNAAM = "Zo\xC3\xAB";
         PER.VOORLETTERS = "Z.";
         PER.TUSSENVOEGSEL = "van";
         // The literal is split before the d because a hexadecimal escape takes in each hex digit
         // that follows; in one piece the d would become part of the escape. Two of its letters do
         // not exist in Latin-1, which the last check of this test needs.
         PER.NAAM = "\xC5\x81\xC3\xB3" "d\xC5\xBA";
         PER.EMAIL = "zoe@example.nl";
       },
       "Contactpersoon verwijderen", "KWT_NS_Contactpersonen",
       {"Contactpersonen/arrContactpersoon/KlantNummer = 10", "Contactpersonen/arrContactpersoon/PersoonNummer = 5",
        "Contactpersonen/arrContactpersoon/Geslacht = V", "Contactpersonen/arrContactpersoon/Titel =  ",
        "Contactpersonen/arrContactpersoon/Voornaam = Zo\xC3\xAB" + std::string(17, ' '),
        "Contactpersonen/arrContactpersoon/Voorletters = Z." + std::string(8, ' '),
        "Contactpersonen/arrContactpersoon/Tussenvoegsel = van" + std::string(7, ' '),
        "Contactpersonen/arrContactpersoon/Achternaam = \xC5\x81\xC3\xB3" "d\xC5\xBA" + std::string(26, ' '),
        "Contactpersonen/arrContactpersoon/Email = zoe@example.nl" + std::string(66, ' '), "StopOnErrors = ?"}},
  };
  // Number of rows before the case. Each change adds exactly two, the message and the cache reset
  // behind it, so the pair for a case is found at before and before + 1.
  std::size_t before = 0;
  for (const auto& c : cases) {
    c.fill();
    WEBUPDATETABEL(c.code, static_cast<std::uint8_t>(c.action));
    const std::vector<Row> got = rows();
    ASSERT_EQ(got.size(), before + 2) << c.code;
    const Row& message = got[before];
    const Row& reset = got[before + 1];
    before = got.size();
    EXPECT_EQ(message.description, c.description);
    EXPECT_EQ(message.status, 1);
    // The action word in the login follows from the action number. The contact person's case uses
    // action 7, which is described as a deletion just like action 3.
    std::vector<std::string> expected = login_tree(c.operation, web_action_word(c.action));
    for (const std::string& p : c.payload) expected.push_back("soapenv:Envelope/soapenv:Body/urn:" + std::string(c.operation) + "/" + p);
    EXPECT_EQ(testing::element_tree(message.message), expected) << c.code;
    // The password set in the settings must not be in the stored message; its element is there but
    // empty, to be filled at the time of the post.
    EXPECT_EQ(message.message.find("Geheim"), std::string::npos);
    EXPECT_EQ(reset.description, "Reset cache webserver");
    EXPECT_EQ(testing::element_tree(reset.message), login_tree("KWT_RPC_Init_Reset_Cache", "INITALL")) << c.code;
  }
  // Latin-1 as stored: ó a byte, Ł and ź references.
  EXPECT_NE(rows()[6].message.find("&#321;\xF3" "d&#378;"), std::string::npos) << rows()[6].message;
  EXPECT_TRUE(messages_->shown().empty());
}

TEST_P(QueueKit, TheTableProducerKeepsToItsGateAndItsCodes) {
  if (!ready()) return;
  const WebShopSettings settings;
  BTW.CODE = 1;
  // Three reasons to queue nothing, one after another: the switch is off, the thread is excluded,
  // and the table code is unknown. Only after these calls is the queue checked to be empty.
  GLO::WEBSYNCOUTDIRECT = 0;
  WEBUPDATETABEL("BTW", 1);
  GLO::WEBSYNCOUTDIRECT = 1;
  std::thread([] {
    GLO::WEBSYNCEXCLUDE = 1;
    // Set again on this thread, because each thread has a record buffer of its own and does not
    // see the value the test's thread put in BTW.
    BTW.CODE = 1;
    WEBUPDATETABEL("BTW", 1);
  }).join();
  WEBUPDATETABEL("XYZ", 1);
  EXPECT_TRUE(rows().empty());
  // The same change on a thread that is not excluded. It is queued, which shows that the exclusion
  // ended with the thread that set it.
  std::thread([] {
    BTW.CODE = 1;
    WEBUPDATETABEL("BTW", 1);
  }).join();
  EXPECT_EQ(rows().size(), 2u);  // the message and its cache reset

  // A refused row is told once, and no cache reset follows it.
  store_->fail_at(1);
  // The first write, the message row, is the one that fails. Had the cache reset been tried after
  // it, that second write would have succeeded and the count would be 3.
  WEBUPDATETABEL("BTW", 2);
  store_->fail_at(0);
  EXPECT_EQ(rows().size(), 2u);
  ASSERT_EQ(messages_->shown().size(), 1u);
  EXPECT_EQ(messages_->shown()[0].text,
            "SOAP bericht kon niet in wachtrij worden geplaatst.|U moet uw handeling opnieuw uitvoeren.");
}

TEST_P(QueueKit, APriceOrCategoryIsQueuedOnlyForAnArticleOnTheWebShop) {
  if (!ready()) return;
  const WebShopSettings settings;
  {
    rt::FileManager articles(ART);
    ASSERT_EQ(articles.open(), Severity::Benign);
    // One article on the web shop and one that is not. The web flag and its previous value are set
    // alike, as they would be for a record that has not changed since it was last written.
    for (const auto& [code, web] : {std::pair{"A-WEB", 1}, std::pair{"A-LOS", 0}}) {
      articles.prime_record();
      ART.CODE = code;
      ART.WEB = static_cast<std::uint8_t>(web);
      ART.WEBVORIG = static_cast<std::uint8_t>(web);
      ASSERT_EQ(articles.try_insert_unchecked(), Status::Ok) << code;
    }
  }
  // Fills a price record of which only some fields are set. The empty tiers, prices and dates
  // matter too: they must be sent as empty elements and not left out.
  const auto price = [](const char* article) {
    PRV.clear();
    PRV.ARTIKEL = article;
    PRV.VALUTA = "EUR";
    PRV.PRIJS = decimal("1234.5");
    PRV.KORTING = decimal("12.5");
    PRV.STAFFELS = "J";
    PRV.STAFFEL2 = 10;
    PRV.PRIJS2 = decimal("1100");
    PRV.ACTIEDATUMIN = rt::make_date(2026, 3, 5);
    PRV.MUTATIEDATUM = rt::make_date(2026, 12, 24);
  };
  // The article buffer holds another article: each is read by its code.
  ART.clear();
  ART.CODE = "ANDER";
  // An article not on the shop, one that does not exist, and one on the shop. Only the last is
  // queued; the unknown one counts as not shown and gives no error.
  for (const char* article : {"A-LOS", "ONBEKEND", "A-WEB"}) {
    price(article);
    WEBUPDATETABEL("PRV", 2);
  }
  // The link between an article and a category follows the same rule: the call for A-LOS queues
  // nothing, the one for A-WEB does.
  ACG.ARTIKEL = "A-LOS";
  ACG.CATEGORIE = 7;
  WEBUPDATETABEL("ACG", 1);
  ACG.ARTIKEL = "A-WEB";
  WEBUPDATETABEL("ACG", 1);

  const std::vector<Row> got = rows();
  // Two messages and their resets, out of five calls. Fatal because the rows are indexed below.
  ASSERT_EQ(got.size(), 4u);  // each message with its cache reset
  EXPECT_EQ(got[0].description, "Verkoopprijs wijzigen");
  const std::string p = "soapenv:Envelope/soapenv:Body/urn:KWT_NS_Verkoopprijzen/Verkoopprijzen/arrVerkoopprijs/";
  std::vector<std::string> expected = login_tree("KWT_NS_Verkoopprijzen", "UPD");
  // Here the amounts have no leading blanks: 1234.5 is sent as 1234.50 and a discount of 12.5 as
  // 12.50%. Dates are written year first, and the article code is filled up to 14 characters.
  for (const std::string& line :
       {"Artikel = A-WEB" + std::string(9, ' '), std::string("Valuta = EUR"), std::string("Prijs = 1234.50"),
        std::string("Korting = 12.50%"), std::string("Staffels = J"), std::string("Staffel2 = 10"),
        std::string("Prijs2 = 1100.00"), std::string("Korting2 = "), std::string("Staffel3 = "), std::string("Prijs3 = "),
        std::string("Korting3 = "), std::string("Staffel4 = "), std::string("Prijs4 = "), std::string("Korting4 = "),
        std::string("Adviesprijs = "), std::string("Actieprijs = "), std::string("ActieDatumIn = 2026-03-05"),
        std::string("ActieDatumUit = "), std::string("Mutatiedatum = 2026-12-24")})
    expected.push_back(p + line);
  expected.push_back("soapenv:Envelope/soapenv:Body/urn:KWT_NS_Verkoopprijzen/StopOnErrors = ?");
  EXPECT_EQ(testing::element_tree(got[0].message), expected);
  EXPECT_EQ(got[1].description, "Reset cache webserver");
  EXPECT_EQ(got[2].description, "Categorie toevoegen");
  const std::string c = "soapenv:Envelope/soapenv:Body/urn:KWT_SYNC_CategoriesKoppelingen/";
  std::vector<std::string> link = login_tree("KWT_SYNC_CategoriesKoppelingen", "INS");
  link.push_back(c + "Koppelingen/arrCategorieKoppeling/Artikel = A-WEB" + std::string(9, ' '));
  link.push_back(c + "Koppelingen/arrCategorieKoppeling/Categorie = 7");
  link.push_back(c + "StopOnErrors = ?");
  EXPECT_EQ(testing::element_tree(got[2].message), link);
  EXPECT_TRUE(messages_->shown().empty());  // a record the shop does not show is no error
}

TEST_P(QueueKit, StockAndRelatedArticlesAreQueuedOnlyWhereTheShopShowsThem) {
  if (!ready()) return;
  const WebShopSettings settings;
  {
    rt::FileManager articles(ART);
    ASSERT_EQ(articles.open(), Severity::Benign);
    // Two web articles are needed this time, since a relation between articles has two ends that
    // must both be judged.
    for (const auto& [code, web] : {std::pair{"A-WEB", 1}, std::pair{"A-LOS", 0}, std::pair{"B-WEB", 1}}) {
      articles.prime_record();
      ART.CODE = code;
      // The flag as last written follows the web flag where the change triggers are on.
      ART.WEB = static_cast<std::uint8_t>(web);
      ART.WEBVORIG = static_cast<std::uint8_t>(web);
      ASSERT_EQ(articles.try_insert_unchecked(), Status::Ok) << code;
    }
  }
  const std::string stock_path =
      "soapenv:Envelope/soapenv:Body/urn:KWT_SYNC_Voorraden_Update/Voorraden/arrVoorraden/Voorraad = ";
  // The setting V shows the stock on hand, and so does an empty one. B shows it less what is sold:
  // 12.5 - 2 gives 10.5, and 1 - 4 gives -3, which is sent as it is. With G nothing is queued, nor
  // without a web warehouse, for another warehouse or for an article not on the shop.
  const struct {
    int web_warehouse;
    const char* info;
    int warehouse;
    const char* article;
    const char *on_hand, *sold;
    const char* shown;  // nullptr: nothing queued
  } stock[] = {
      {1, "V", 1, "A-WEB", "12.5", "2", "12.5"}, {1, "B", 1, "A-WEB", "12.5", "2", "10.5"},
      {1, "", 1, "A-WEB", "3", "0", "3"},        {1, "G", 1, "A-WEB", "12.5", "2", nullptr},
      {0, "V", 1, "A-WEB", "12.5", "2", nullptr}, {1, "V", 2, "A-WEB", "12.5", "2", nullptr},
      {1, "V", 1, "A-LOS", "12.5", "2", nullptr}, {1, "B", 1, "A-WEB", "1", "4", "-3"},
  };
  for (const auto& c : stock) {
    GLO::WEBMAGAZIJN = static_cast<std::uint8_t>(c.web_warehouse);
    GLO::WEBVOORRAADINFO = c.info;
    VRD.clear();
    VRD.ARTIKEL = c.article;
    VRD.MAGAZIJN = static_cast<std::uint8_t>(c.warehouse);
    VRD.AANTAL = decimal(c.on_hand);
    VRD.VERKOPEN = decimal(c.sold);
    // Counted per case, because the queue keeps growing through the loop and some cases must add
    // nothing at all.
    const std::size_t before = rows().size();
    WEBUPDATETABEL("VRD", 2);
    const std::vector<Row> got = rows();
    if (c.shown == nullptr) {
      EXPECT_EQ(got.size(), before) << c.info << " " << c.warehouse << " " << c.article;
      continue;
    }
    ASSERT_EQ(got.size(), before + 2) << c.info;
    EXPECT_EQ(got[before].description, "Voorraad wijzigen");
    const std::vector<std::string> tree = testing::element_tree(got[before].message);
    ASSERT_GE(tree.size(), 2u);
    EXPECT_EQ(tree[tree.size() - 3], "soapenv:Envelope/soapenv:Body/urn:KWT_SYNC_Voorraden_Update/Voorraden/arrVoorraden/"
                                     "ArtikelCode = " + std::string(c.article) + std::string(9, ' '));
    EXPECT_EQ(tree[tree.size() - 2], stock_path + c.shown) << c.info;
  }
  GLO::WEBMAGAZIJN = 0;
  GLO::WEBVOORRAADINFO = "";

  const std::string g = "soapenv:Envelope/soapenv:Body/urn:KWT_SYNC_GerelateerdeArtikelen/GerelateerdeArtikelen/arrGerelateerd/";
  // For the code GRA both articles must be on the shop. GRA_silence is queued although its group
  // article A-LOS is not. The old codes are sent only when they are filled, as an extra element
  // after the order number.
  const struct {
    const char* code;
    const char *group, *related, *old_parent, *old_child;
    std::vector<std::string> payload;  // empty: nothing queued
  } related[] = {
      {"GRA", "A-WEB", "B-WEB", "", "", {"Artikelcode = A-WEB", "RelArtikelCode = B-WEB", "Volgorde = 3"}},
      {"GRA", "A-WEB", "A-LOS", "", "", {}},
      {"GRA", "A-LOS", "B-WEB", "", "", {}},
      {"GRA_silence", "A-LOS", "B-WEB", "OUD-1", "", {"Artikelcode = A-LOS", "RelArtikelCode = B-WEB", "Volgorde = 3",
                                                      "OudeArtikelcode = OUD-1"}},
      {"GRA", "A-WEB", "B-WEB", "", "OUD-2", {"Artikelcode = A-WEB", "RelArtikelCode = B-WEB", "Volgorde = 3",
                                              "OudeRelArtikelCode = OUD-2"}},
  };
  for (const auto& c : related) {
    GRA.GERELATEERD = c.group;
    GRA.ARTIKEL = c.related;
    GRA.VOLGORDE = 3;
    // The former codes of a changed relation do not come from the record but from these two
    // globals. Each case sets both, so no value from the previous case is left, and they are
    // cleared after the loop.
    B2B::SAVEGERELATEERDPARENT = c.old_parent;
    B2B::SAVEGERELATEERDCHILD = c.old_child;
    const std::size_t before = rows().size();
    WEBUPDATETABEL(c.code, 1);
    const std::vector<Row> got = rows();
    if (c.payload.empty()) {
      EXPECT_EQ(got.size(), before) << c.group << " " << c.related;
      continue;
    }
    ASSERT_EQ(got.size(), before + 2) << c.code;
    EXPECT_EQ(got[before].description, "Gerelateerd artikel toevoegen");
    std::vector<std::string> expected = login_tree("KWT_SYNC_GerelateerdeArtikelen", "INS");
    for (const std::string& line : c.payload) {
      // The article codes with their fixed length of 14.
      const std::size_t eq = line.find(" = ");
      // The table lists the payload without padding, to keep it readable. The value after " = " is
      // measured and filled up to 14 here: OUD-1 has 5 characters and gets 9 blanks. The order
      // number is a number and is left alone.
      const std::string value = line.substr(eq + 3);
      expected.push_back(g + line + (line.starts_with("Volgorde") ? "" : std::string(14 - value.size(), ' ')));
    }
    expected.push_back("soapenv:Envelope/soapenv:Body/urn:KWT_SYNC_GerelateerdeArtikelen/StopOnErrors = ?");
    EXPECT_EQ(testing::element_tree(got[before].message), expected) << c.code;
  }
  B2B::SAVEGERELATEERDPARENT.clear();
  B2B::SAVEGERELATEERDCHILD.clear();
}

TEST_P(QueueKit, AddressesFavouritesAndAgreementsAreQueuedForACustomerOnTheWebShop) {
  if (!ready()) return;
  const WebShopSettings settings;
  {
    rt::FileManager articles(ART);
    ASSERT_EQ(articles.open(), Severity::Benign);
    for (const auto& [code, web] : {std::pair{"A-WEB", 1}, std::pair{"A-LOS", 0}}) {
      articles.prime_record();
      ART.CODE = code;
      ART.WEB = static_cast<std::uint8_t>(web);
      ART.WEBVORIG = static_cast<std::uint8_t>(web);
      ASSERT_EQ(articles.try_insert_unchecked(), Status::Ok) << code;
    }
    rt::FileManager relations(REL);
    ASSERT_EQ(relations.open(), Severity::Benign);
    // Relation 1 has a web contact person and so is a customer of the shop; relation 2 has none.
    for (const auto& [number, contact] : {std::pair{1, 5}, std::pair{2, 0}}) {
      relations.prime_record();
      REL.NUMMER = number;
      REL.CONTACTWEB = contact;
      ASSERT_EQ(relations.try_insert_unchecked(), Status::Ok) << number;
    }
  }
  // Both buffers are emptied so that the producer cannot find the right answer in what the inserts
  // left behind; it has to read the relation and the article itself.
  REL.clear();
  ART.clear();
  // An address depends on its relation alone, a favourite on relation and article both. An
  // agreement looks at the article only if it names one: with a group it is queued for relation 1,
  // with the article A-LOS it is not.
  const struct {
    const char* code;
    std::function<void()> fill;
    bool queued;
  } cases[] = {
      {"AFL", [] { AFL.RELATIE = 1; }, true},
      {"AFL", [] { AFL.RELATIE = 2; }, false},
      {"AFL", [] { AFL.RELATIE = 9; }, false},  // no such relation
      {"FAV", [] { FAV.RELATIE = 1; FAV.ARTIKEL = "A-WEB"; }, true},
      {"FAV", [] { FAV.RELATIE = 1; FAV.ARTIKEL = "A-LOS"; }, false},
      {"FAV", [] { FAV.RELATIE = 2; FAV.ARTIKEL = "A-WEB"; }, false},
      {"PRA", [] { PRA.clear(); PRA.RELATIE = 1; PRA.GROEP = 4; }, true},  // over a group: the relation only
      {"PRA", [] { PRA.clear(); PRA.RELATIE = 1; PRA.ARTIKEL = "A-LOS"; }, false},
      {"PRA", [] { PRA.clear(); PRA.RELATIE = 2; PRA.GROEP = 4; }, false},
  };
  for (const auto& c : cases) {
    c.fill();
    const std::size_t before = rows().size();
    WEBUPDATETABEL(c.code, 1);
    // Two rows for a change that is queued, the message and its reset, and none at all for one
    // that is not.
    EXPECT_EQ(rows().size(), before + (c.queued ? 2 : 0)) << c.code << " " << before;
  }

  // The whole trees of an address and a favourite.
  AFL.clear();
  AFL.RELATIE = 1;
  AFL.NUMMER = 3;
  AFL.NAAM = "Loods";
  AFL.ADRES = "Dijk 1";
  AFL.POSTCODE = "1234AB";
  AFL.PLAATS = "Ede";
  AFL.LAND = "NL";
  FAV.RELATIE = 1;
  FAV.ARTIKEL = "A-WEB";
  {
    // The earlier cases have left rows, so positions are counted from here: the address is at
    // first, its reset at first + 1, and the favourite at first + 2.
    const std::size_t first = rows().size();
    WEBUPDATETABEL("AFL", 3);
    WEBUPDATETABEL("FAV", 1);
    const std::vector<Row> got = rows();
    ASSERT_EQ(got.size(), first + 4);
    EXPECT_EQ(got[first].description, "Afleveradres verwijderen");
    const std::string f = "soapenv:Envelope/soapenv:Body/urn:KWT_SYNC_Afleveradressen/";
    std::vector<std::string> address = login_tree("KWT_SYNC_Afleveradressen", "DEL");
    // Texts are filled up even when the field is empty, so an address without a telephone number
    // sends 20 blanks. Numbers and the country code go without padding.
    for (const std::string& line :
         {std::string("KlantNummer = 1"), std::string("AfleverAdresNummer = 3"), "Naam = Loods" + std::string(35, ' '),
          "NaamExtra = " + std::string(40, ' '), "Adres = Dijk 1" + std::string(34, ' '), std::string("Postcode = 1234AB "),
          "Plaats = Ede" + std::string(37, ' '), std::string("Land = NL"), "Telefoon = " + std::string(20, ' '),
          "Telefax = " + std::string(20, ' ')})
      address.push_back(f + "Afleveradressen/arrAfleveradres/" + line);
    address.push_back(f + "StopOnErrors = ?");
    EXPECT_EQ(testing::element_tree(got[first].message), address);
    const std::string v = "soapenv:Envelope/soapenv:Body/urn:KWT_SYNC_Favorieten/";
    std::vector<std::string> favourite = login_tree("KWT_SYNC_Favorieten", "INS");
    favourite.push_back(v + "Favorieten/arrFavoriet/Klantnummer = 1");
    favourite.push_back(v + "Favorieten/arrFavoriet/Artikel = A-WEB" + std::string(9, ' '));
    favourite.push_back(v + "StopOnErrors = ?");
    EXPECT_EQ(testing::element_tree(got[first + 2].message), favourite);
  }

  // The whole tree of an agreement over an article.
  PRA.clear();
  PRA.RELATIE = 1;
  PRA.VALUTA = "EUR";
  PRA.ARTIKEL = "A-WEB";
  PRA.PRIJS = decimal("9.95");
  PRA.STAFFEL = 2;
  PRA.STAFFELS = "J";
  // Only the quantity and the discount of the third tier are filled. The expected lines show that
  // each value is sent by itself: Prijs3 stays empty between 100 and 5.00%.
  PRA.STAFFEL3 = 100;
  PRA.KORTING3 = decimal("5");
  PRA.MUTATIEDATUM = rt::make_date(2026, 12, 1);
  const std::size_t before = rows().size();
  WEBUPDATETABEL("PRA", 2);
  const std::vector<Row> got = rows();
  ASSERT_EQ(got.size(), before + 2);
  EXPECT_EQ(got[before].description, "Prijsafspraak wijzigen");
  const std::string a = "soapenv:Envelope/soapenv:Body/urn:KWT_NS_Afspraken/";
  std::vector<std::string> expected = login_tree("KWT_NS_Afspraken", "UPD");
  for (const std::string& line :
       {std::string("KlantNummer = 1"), std::string("Valuta = EUR"), std::string("Groep = 0"),
        "Artikel = A-WEB" + std::string(9, ' '), std::string("Prijs = 9.95"), std::string("Korting = "),
        std::string("Staffel = 2"), std::string("Staffels = J"), std::string("Staffel2 = "), std::string("Prijs2 = "),
        std::string("Korting2 = "), std::string("Staffel3 = 100"), std::string("Prijs3 = "), std::string("Korting3 = 5.00%"),
        std::string("Staffel4 = "), std::string("Prijs4 = "), std::string("Korting4 = "), std::string("Mutatiedatum = 2026-12-01")})
    expected.push_back(a + "Afspraken/arrAfspraak/" + line);
  expected.push_back(a + "StopOnErrors = ?");
  EXPECT_EQ(testing::element_tree(got[before].message), expected);
  EXPECT_TRUE(messages_->shown().empty());
}

TEST_P(QueueKit, ACustomerIsSentWithTheAdministrationsDefaultsWhereItHasNone) {
  if (!ready()) return;
  const WebShopSettings settings;
  // The administration's defaults for currency, payment terms and shipping. The customer below has
  // no currency and no payment terms, so EUR and 3 are expected; it does have a shipping method,
  // 7, which must win from the default 2.
  GLO::ADMINVALUTA = "EUR";
  GLO::BETALINGSCONDITIE = 3;
  GLO::VERZENDWIJZE = 2;
  REL.clear();
  REL.NUMMER = 12;
  // A customer without a web contact person is not on the shop, so the first call queues nothing.
  // The same record is used again with a contact person filled in.
  REL.CONTACTWEB = 0;
  WEBUPDATETABEL("REL", 2);
  EXPECT_TRUE(rows().empty());  // no web contact person: not on the shop

  REL.CONTACTWEB = 5;
  REL.GROEP = 1;
  REL.NAAM = "Boer & Zn";
  REL.LAND = "NL";
  REL.VERZENDWIJZE = 7;
  REL.AFLEVERADRES = 2;
  REL.KORTING = decimal("2.5");
  // This discount is a whole number and is sent as 3%, while the ordinary discount of 2.5 is sent
  // with two decimals as 2.50%.
  REL.KORTINGORDERFACTUUR = 3;
  REL.GEENVERZENDKOSTEN = 1;
  WEBUPDATETABEL("REL", 2);
  const std::vector<Row> got = rows();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].description, "Klant wijzigen");
  const std::string d = "soapenv:Envelope/soapenv:Body/urn:KWT_NS_Debiteuren/";
  std::vector<std::string> expected = login_tree("KWT_NS_Debiteuren", "UPD");
  const std::string blank40(40, ' '), blank20(20, ' ');
  // The ampersand in the name is shown as a plain character, because the tree holds the text after
  // parsing. The padding counts it as one character: 9 for the name and 31 blanks make 40.
  for (const std::string& line :
       {std::string("KlantNummer = 12"), std::string("Groep = 1"), "Naam = Boer & Zn" + std::string(31, ' '),
        "NaamExtra = " + blank40, "Adres = " + blank40, "Postcode = " + std::string(7, ' '), "Plaats = " + blank40,
        "Adres2 = " + blank40, "Postcode2 = " + std::string(7, ' '), "Plaats2 = " + blank40, std::string("Land = NL"),
        std::string("Taal =   "), "Telefoon = " + blank20, "Telefax = " + blank20, "BtwNummer = " + std::string(14, ' '),
        std::string("Valuta = EUR"), std::string("Betalingsconditie = 3"), std::string("Verzendwijze = 7"),
        std::string("Afleveradres = 2"), std::string("Staffel =  "), std::string("Korting = 2.50%"),
        std::string("FactuurKorting = 3%"), std::string("GeenVerzendKosten = J"), std::string("PrestashopCustomerID = 0")})
    expected.push_back(d + "Debiteuren/arrDebiteur/" + line);
  expected.push_back(d + "StopOnErrors = ?");
  EXPECT_EQ(testing::element_tree(got[0].message), expected);
  // The defaults are not part of the shop's settings object, so they have to be put back by hand.
  GLO::ADMINVALUTA = "";
  GLO::BETALINGSCONDITIE = 0;
  GLO::VERZENDWIJZE = 0;
}

TEST_P(QueueKit, AFileIsUploadedOnceInBlocksOfAMegabyte) {
  if (!ready()) return;
  const WebShopSettings settings;
  const ovtest::TempFolder files("ovrim-upload");
  std::filesystem::create_directories(files / "beelden");
  std::filesystem::create_directories(files / "bladen");
  GLO::MAPAFBEELDING = (files / "beelden").string();
  GLO::MAPDATASHEET = (files / "bladen").string();
  // Writes a file with a fixed pattern and returns the same bytes for the comparison. As 7919 is
  // odd, each run of 256 bytes holds each byte value once, zeros and line ends included, so a text
  // conversion on the way would be noticed.
  const auto make = [](const std::filesystem::path& file, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) & 0xFF);
    std::ofstream(file, std::ios::binary) << bytes;
    return bytes;
  };
  const std::string small = make(files / "beelden" / "merk.png", 100);
  const std::string big = make(files / "bladen" / "Blad.Pdf", 2500000);
  // Exactly two blocks long, the edge case for the last block: the reader cannot know at the
  // second block that nothing follows, and the expected sizes show a third, empty block that
  // carries the end mark.
  const std::string whole = make(files / "beelden" / "twee.jpg", 2 * web_upload_block);
  make(files / "beelden" / "elders.pdf", 10);  // a PDF is not looked for among the images
  // Lies outside both folders, so it can only be found by its full path.
  const std::string away = make(files / "los.gif", 5);

  struct Block {
    std::string name, batch, number, last, bytes;
  };
  // Takes the upload blocks apart from a given row onwards and decodes their contents. Contents
  // that are not valid base64 become a single question mark, which then fails the comparison of
  // the sizes.
  const auto blocks_from = [](const std::vector<Row>& rows, std::size_t from) {
    std::vector<Block> out;
    for (std::size_t i = from; i < rows.size(); ++i) {
      const auto m = rt::office::XmlMessage::parse(rows[i].message);
      if (!m) continue;
      out.push_back({m->first("Filenaam").text(), m->first("BatchCode").text(), m->first("Bloknr").text(),
                     m->first("LaatsteBlok").text(), rt::from_base64(m->first("InputBuffer").text()).value_or("?")});
      EXPECT_EQ(rows[i].description, "Bestand uploaden");
    }
    return out;
  };
  // The cases build on each other: the second merk.png is refused because the first has been
  // queued. Blad.Pdf has 2500000 bytes, which is twice 1048576 and a rest of 402848.
  const struct {
    std::string name;
    std::vector<std::size_t> sizes;  // of the blocks queued
    std::string bytes;               // the file
  } cases[] = {
      {"merk.png", {100}, small},
      {"Blad.Pdf", {1048576, 1048576, 402848}, big},
      {"twee.jpg", {1048576, 1048576, 0}, whole},
      {"merk.png", {}, ""},           // registered: not again
      {"C:\\Afbeeldingen\\merk.png", {}, ""},  // the same bare name
      {"elders.pdf", {}, ""},
      {(files / "los.gif").string(), {5}, away},  // found under the name as given
      {"weg.png", {}, ""},
      {"", {}, ""},
  };
  for (const auto& c : cases) {
    const std::size_t before = rows().size();
    WEBUPDATEBESTAND(c.name);
    const std::vector<Block> got = blocks_from(rows(), before);
    ASSERT_EQ(got.size(), c.sizes.size()) << c.name;
    std::string joined;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, std::filesystem::path(c.name).filename().string()) << c.name;
      // The blocks of one file share a batch code of 8 characters, which lets the receiver put
      // them together. They are numbered from 1 and only the last has the mark True.
      EXPECT_EQ(got[i].batch, got[0].batch);
      EXPECT_EQ(got[i].batch.size(), 8u);
      EXPECT_EQ(got[i].number, std::to_string(i + 1));
      EXPECT_EQ(got[i].last, i + 1 == got.size() ? "True" : "False");
      EXPECT_EQ(got[i].bytes.size(), c.sizes[i]) << c.name << " block " << i + 1;
      joined += got[i].bytes;
    }
    // The blocks joined in order must give back the file byte for byte. For a name that queues
    // nothing both sides are empty.
    EXPECT_EQ(joined, c.bytes) << c.name;
  }
  // MIME lines as the service reads them: 76 characters and CR LF (the CR kept as a reference).
  const auto first_block = rt::office::XmlMessage::parse(rows()[1].message);
  ASSERT_TRUE(first_block);
  EXPECT_EQ(first_block->first("InputBuffer").text(), rt::base64_lines(big.substr(0, web_upload_block)));
  // The names in the register of uploaded files, read through a buffer of its own. They are sorted
  // here so that the comparison does not depend on the order in which the store returns them.
  const auto registered = [] {
    std::vector<std::string> out;
    WEBBESTAND buffer;
    rt::FileManager f(buffer);
    EXPECT_EQ(f.open(), Severity::Benign);
    f.set(&buffer.NaamKey);
    while (f.try_next() == Status::Ok) out.push_back(buffer.NAAM.str());
    std::sort(out.begin(), out.end());
    return out;
  };
  // Nothing is registered before its last block is delivered; until then the pending blocks
  // keep the file from being queued again, as they did above for merk.png.
  EXPECT_TRUE(registered().empty());
  // Sets the status of a row by its position in the list, and looks up the row's number for the
  // fetch. This plays the part of the sender, which would have set these statuses.
  const auto set_status = [this](std::size_t row, int status) {
    ASSERT_EQ(out_->open(), Severity::Benign);
    WSO.ID = static_cast<std::int32_t>(rows()[row].id);
    ASSERT_EQ(out_->fetch(WSO.IDkey), Severity::Benign);
    WSO.STATUS = static_cast<std::uint8_t>(status);
    ASSERT_EQ(out_->update(), Severity::Benign);
    out_->close();
  };
  // Rows: merk.png (0), Blad.Pdf (1-3), twee.jpg (4-6), los.gif (7). A given-up upload is sent
  // again, whole; one whose last block still waits is not, though its first ones went.
  set_status(7, 6);
  set_status(4, 0);
  set_status(5, 0);
  // los.gif was given up with status 6, so it is queued again as a new row. twee.jpg is not,
  // because its third block is still pending. That brings the queue from 8 rows to 9.
  WEBUPDATEBESTAND((files / "los.gif").string());
  WEBUPDATEBESTAND("twee.jpg");
  std::vector<Row> all = rows();
  ASSERT_EQ(all.size(), 9u);
  EXPECT_EQ(blocks_from(all, 8)[0].name, "los.gif");
  // The second upload has a batch code of its own, so its blocks cannot be mixed with those of the
  // one that was given up.
  EXPECT_NE(blocks_from(all, 8)[0].batch, blocks_from(all, 7)[0].batch);
  // The sender's confirmations: only a last block registers its file.
  for (const std::size_t row : {1, 2, 4, 5}) EXPECT_TRUE(web_upload_delivered(all[row].message));
  EXPECT_TRUE(registered().empty());
  // The last block of each file: rows 0, 3 and 6, and row 8 for the second upload of los.gif. Only
  // these put a name in the register.
  for (const std::size_t row : {0, 3, 6, 8}) EXPECT_TRUE(web_upload_delivered(all[row].message));
  EXPECT_TRUE(web_upload_delivered(all[6].message));  // twice: still one row
  // A message that is not an upload is accepted with true and registers nothing, so the sender can
  // pass each delivered message through this function.
  EXPECT_TRUE(web_upload_delivered("<geen upload/>"));
  EXPECT_EQ(registered(), (std::vector<std::string>{"Blad.Pdf", "los.gif", "merk.png", "twee.jpg"}));
  WEBUPDATEBESTAND("merk.png");
  EXPECT_EQ(rows().size(), 9u);
  EXPECT_TRUE(messages_->shown().empty());
  GLO::MAPAFBEELDING = "";
  GLO::MAPDATASHEET = "";
}

TEST_P(QueueKit, ABrandUploadsItsImageFirstAndKeepsStopOnErrorsInItsItem) {
  if (!ready()) return;
  const WebShopSettings settings;
  const ovtest::TempFolder files("ovrim-brand");
  std::filesystem::create_directories(files / "Merken");
  std::ofstream(files / "Merken" / "logo.png", std::ios::binary) << "PNG-bytes";
  GLO::MAPAFBEELDING = files.path().string();
  MRK.clear();
  MRK.NUMMER = 12;
  MRK.NAAM = "Caf\xC3\xA9 \xC5\x81\xC3\xB3" "d\xC5\xBA";
  // The record keeps a folder with the name, written with a backslash. The file is found in that
  // folder below the image map, while the message carries the bare logo.png.
  MRK.AFBEELDING = "Merken\\logo.png";
  // An update and then a deletion of the same brand. The upload comes before the message of the
  // update, so that the image is on its way before the brand refers to it.
  for (const int action : {2, 3}) WEBUPDATETABEL("MRK", static_cast<std::uint8_t>(action));
  const std::vector<Row> got = rows();
  std::vector<std::string> descriptions;
  for (const Row& r : got) descriptions.push_back(r.description);
  // The delete uploads nothing; the image went once anyway.
  EXPECT_EQ(descriptions, (std::vector<std::string>{"Bestand uploaden", "Merk wijzigen", "Reset cache webserver",
                                                    "Merk verwijderen", "Reset cache webserver"}));
  const std::string b = "soapenv:Envelope/soapenv:Body/urn:KWT_SYNC_Merken/Merken/arrMerk/";
  std::vector<std::string> expected = login_tree("KWT_SYNC_Merken", "UPD");
  // In this operation StopOnErrors is inside the brand's own element, with the same path as the
  // name; in the other operations it comes after the list.
  for (const std::string& line : {std::string("Nummer = 12"),
                                  "Naam = Caf\xC3\xA9 \xC5\x81\xC3\xB3" "d\xC5\xBA" + std::string(31, ' '),
                                  std::string("Afbeelding = logo.png"), std::string("StopOnErrors = ?")})
    expected.push_back(b + line);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(testing::element_tree(got[1].message), expected);
  // Looks at the raw message and not at the tree: the accented letters that Latin-1 has are single
  // bytes, the other two are numeric references.
  EXPECT_NE(got[1].message.find("Caf\xE9 &#321;\xF3" "d&#378;"), std::string::npos);
  GLO::MAPAFBEELDING = "";
}

TEST_P(QueueKit, AGroupUploadsItsImageAndSheetThenSendsItsTerms) {
  if (!ready()) return;
  const WebShopSettings settings;
  const ovtest::TempFolder files("ovrim-group");
  std::ofstream(files / "groep.jpg", std::ios::binary) << "JPG";
  std::ofstream(files / "groep.pdf", std::ios::binary) << "PDF";
  // Image and data sheet share one folder here; the two files differ in their extension only.
  GLO::MAPAFBEELDING = files.path().string();
  GLO::MAPDATASHEET = files.path().string();
  GRP.clear();
  GRP.NUMMER = 4;
  GRP.NAAM = "Kunstmest";
  GRP.SOORT = "A";
  GRP.REKENING = 8000;
  GRP.BTWCODE = 2;
  GRP.AFSPRAAKSTAFFEL = 3;
  GRP.AFSPRAAKKORTING = decimal("7.5");
  GRP.KLEUR = 16247003;
  GRP.AFBEELDING = "groep.jpg";
  GRP.DATASHEET = "groep.pdf";
  WEBUPDATETABEL("GRP", 1);
  const std::vector<Row> got = rows();
  std::vector<std::string> descriptions;
  for (const Row& r : got) descriptions.push_back(r.description);
  // The files are queued first, the image before the sheet, then the group and last the reset. The
  // group's message is therefore at index 2.
  EXPECT_EQ(descriptions, (std::vector<std::string>{"Bestand uploaden", "Bestand uploaden", "Groep toevoegen",
                                                    "Reset cache webserver"}));
  ASSERT_EQ(got.size(), 4u);
  const std::string b = "soapenv:Envelope/soapenv:Body/urn:KWT_NS_Groepen/";
  std::vector<std::string> expected = login_tree("KWT_NS_Groepen", "INS");
  // Only the image's name is part of the message; the data sheet is uploaded but not mentioned. Of
  // the unset values, the ledger accounts are sent as 0 and the purchase VAT code and order
  // discount as empty.
  for (const std::string& line :
       {std::string("GroepNummer = 4"), "Naam = Kunstmest" + std::string(21, ' '), std::string("Soort = A"),
        std::string("RekeningSub = 8000"), std::string("RekeningOpbrengst = 0"), std::string("RekeningKosten = 0"),
        std::string("BtwCode = 2"), std::string("BtwCodeInkoop = "), std::string("Staffel = 3"),
        std::string("Korting = 7.50%"), std::string("OrderFactuurKorting = "), std::string("Kleur = 16247003"),
        std::string("Afbeelding = groep.jpg")})
    expected.push_back(b + "Groepen/arrGroep/" + line);
  expected.push_back(b + "StopOnErrors = ?");
  EXPECT_EQ(testing::element_tree(got[2].message), expected);
  GLO::MAPAFBEELDING = "";
  GLO::MAPDATASHEET = "";
}

TEST_P(QueueKit, ACategoryOfEveryLevelIsSentFromTheBufferOfItsName) {
  if (!ready()) return;
  const WebShopSettings settings;
  // Generic, because the four levels have buffers of different types with the same field names.
  // Each gets other values, so a message built from the wrong buffer would be noticed by its
  // number and level.
  const auto fill = [](auto& c, int number, int level) {
    c.clear();
    c.NUMMER = static_cast<std::int16_t>(number);
    c.LINK = static_cast<std::int16_t>(number - 1);
    c.OMSCHRIJVING = "Niveau " + std::to_string(level);
    c.SORTERING = 2;
    c.NIVEAU = static_cast<std::uint8_t>(level);
    // Longer than the shop gets to see: of these 450 characters 400 are expected in the message.
    c.OMSCHRIJVINGUITGEBREID = std::string(450, 'u');
    c.METATITEL = "T";
  };
  fill(CAT, 10, 0);
  fill(SC1, 11, 1);
  fill(SC2, 12, 2);
  fill(SC3, 13, 3);
  const char* codes[] = {"CAT", "SC1", "SC2", "SC3"};
  for (const char* code : codes) WEBUPDATETABEL(code, 2);
  const std::vector<Row> got = rows();
  ASSERT_EQ(got.size(), 8u);
  const std::string b = "soapenv:Envelope/soapenv:Body/urn:KWT_SYNC_Categories/";
  for (int level = 0; level < 4; ++level) {
    // Each category gives two rows, its message and a reset, so the message of a level is at twice
    // that level: level 3 at index 6.
    const Row& r = got[static_cast<std::size_t>(2 * level)];
    EXPECT_EQ(r.description, "Categorie wijzigen");
    std::vector<std::string> expected = login_tree("KWT_SYNC_Categories", "UPD");
    for (const std::string& line :
         {"CategorieId = " + std::to_string(10 + level), "Omschrijving = Niveau " + std::to_string(level) + std::string(32, ' '),
          "OmschrijvingUitgebreid = " + std::string(400, 'u'), "Link = " + std::to_string(9 + level),
          std::string("Sortering = 2"), "Niveau = " + std::to_string(level), std::string("Afbeelding = "),
          "MetaTitel = T" + std::string(127, ' '), "MetaOmschrijving = " + std::string(255, ' '),
          "MetaTrefwoorden = " + std::string(255, ' ')})
      expected.push_back(b + "Categories/arrCategorie/" + line);
    expected.push_back(b + "StopOnErrors = ?");
    EXPECT_EQ(testing::element_tree(r.message), expected) << codes[level];
  }
}

TEST_P(QueueKit, TheServiceRequestsQueueWithoutGateAndFailSilently) {
  if (!ready()) return;
  const WebShopSettings settings;
  // With the switch off a table change would not be queued. These requests are, because they are
  // asked for directly and do not follow from a write.
  GLO::WEBSYNCOUTDIRECT = 0;  // no gate of their own
  WEBSERVERREINDEXSEARCH("A-100");
  WEBSERVERCATAGORIE();
  // The third request is refused by the store. Unlike a failed table message this is not told to
  // the user, which the empty message list at the end confirms.
  store_->fail_at(1);
  WEBSERVERRESETCACHE();
  store_->fail_at(0);
  const std::vector<Row> got = rows();
  // One row for each of the two accepted requests: they are not followed by a cache reset as table
  // changes are.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].description, "Indexeer artikel zoekinfo");
  // The action of these requests is a question mark, and the reindex request goes without the
  // version element. The article code is sent as given, without padding.
  std::vector<std::string> reindex = login_tree("KWT_RPC_ReIndex_Search_Product", "?", false);
  reindex.push_back("soapenv:Envelope/soapenv:Body/urn:KWT_RPC_ReIndex_Search_Product/ArtikelCode = A-100");
  EXPECT_EQ(testing::element_tree(got[0].message), reindex);
  EXPECT_EQ(got[1].description, "Genereer productcategorie");
  EXPECT_EQ(testing::element_tree(got[1].message), login_tree("KWT_RPC_Regenerate_Category_Tree", "?"));
  EXPECT_TRUE(messages_->shown().empty());
}

TEST(WebPayload, NumbersTextsAndPaymentMethodsAsTheServiceReadsThem) {
  // The rows differ in one respect at a time. With keep set, 1234.50 retains the leading blanks of
  // its picture. A zero is written as nothing when the picture ends in b, and as 0.00 when it does
  // not.
  const struct {
    const char* picture;
    const char* value;
    bool keep;
    const char* written;
  } numbers[] = {
      {"n_12.2b", "1234.5", false, "1234.50"}, {"n_12.2b", "1234.5", true, "     1234.50"}, {"n_12.2b", "0", false, ""},
      {"n7.2~%~b", "12.5", false, "12.50%"},   {"n_13b", "8712345678906", false, "8712345678906"},
      {"n5.2", "0", false, "0.00"},            {"n2b", "0", false, ""},
  };
  for (const auto& n : numbers) EXPECT_EQ(web_number(n.picture, decimal(n.value), n.keep), n.written) << n.picture;
  EXPECT_EQ(web_fixed("ab", 4), "ab  ");
  // Three characters in five bytes get one blank, so the length is counted in characters. The next
  // line shows that a longer text is not cut.
  EXPECT_EQ(web_fixed("\xC3\xA9\xC3\xA9n", 4), "\xC3\xA9\xC3\xA9n ");
  EXPECT_EQ(web_fixed("abcdef", 4), "abcdef");
  // The bare name is what follows the last separator, with both kinds of slash allowed in one
  // path. Trailing blanks of a fixed-length field are dropped.
  for (const char* path : {"merk.png", "Afbeeldingen\\merk.png", "C:\\Data\\Afbeeldingen\\merk.png", "/data/merk.png",
                           "sub/map\\merk.png", "merk.png   "})
    EXPECT_EQ(web_file_name(path), "merk.png") << path;
  EXPECT_EQ(web_file_name("map/"), "");
  // The codes are matched exactly: a small r is as unknown as X or an empty code, and each of
  // these is written as a question mark.
  const struct {
    const char* code;
    const char* text;
  } methods[] = {{"R", "Op rekening"}, {"I", "Automatisch incasso"}, {"C", "Contant"}, {"P", "Pin"},
                 {"B", "Onder rembours"}, {"D", "iDeal"}, {"X", "?"}, {"", "?"}, {"r", "?"}};
  for (const auto& m : methods) EXPECT_EQ(web_payment_method(m.code), m.text) << m.code;
}

// Runs each test of the kit once per store. The parameter is also the suffix of the test's name,
// so a failure shows at once which store it belongs to.
INSTANTIATE_TEST_SUITE_P(Stores, QueueKit, ::testing::Values("embedded", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

TEST(QueueSecrets, TheServicePasswordGoesOnlyIntoAnEmptyPwd) {
  // Only an element named exactly PWD, with or without a prefix, that has no content is filled. A
  // self-closing one is opened for it. One that already has content is left and the next empty one
  // is used; XPWD, the text PWD and a comment are not touched.
  const struct {
    const char* envelope;
    const char* password;
    const char* posted;
  } cases[] = {
      {"<Login><LIC>1</LIC><PWD></PWD></Login>", "geheim", "<Login><LIC>1</LIC><PWD>geheim</PWD></Login>"},
      {"<Login><urn:PWD/></Login>", "a&b<c>\"'", "<Login><urn:PWD>a&amp;b&lt;c&gt;&quot;&apos;</urn:PWD></Login>"},
      {"<Login><PWD >x</PWD ><PWD></PWD></Login>", "g", "<Login><PWD >x</PWD ><PWD>g</PWD></Login>"},
      {"<Login><XPWD></XPWD><GN>PWD</GN></Login>", "g", "<Login><XPWD></XPWD><GN>PWD</GN></Login>"},
      {"<?xml version=\"1.0\"?><!-- PWD --><a/>", "g", "<?xml version=\"1.0\"?><!-- PWD --><a/>"},
      {"", "g", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(with_service_password(c.envelope, c.password), c.posted) << c.envelope;
}

TEST(QueueSecrets, ANewPasswordIsMaskedAndNamesItsMail) {
  EXPECT_EQ(masked_password("Xy7k2Lm9"), "********");
  // One star for each character and not for each byte, with trailing blanks left out: two accented
  // letters and an n give three stars.
  EXPECT_EQ(masked_password("\xC3\xA9\xC3\xA9n  "), "***");
  EXPECT_EQ(masked_password(""), "");
  // The word afmelden in any case of letters asks for the sign-off mail, and another filled value
  // is a new password that asks for the sign-on mail. An empty or blank field and a single star
  // ask for no mail.
  const struct {
    const char* field;
    std::optional<std::string> mail;
  } cases[] = {{"Xy7k2Lm9", "Aan"}, {"Afmelden", "Af"}, {"afmelden", "Af"}, {"AFMELDEN", "Af"},
               {"", std::nullopt},  {"   ", std::nullopt}, {"*", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(account_mail_kind(c.field), c.mail) << c.field;
}

TEST(QueueStatus, TheRulesOfEveryQueue) {
  // The edges of the three groups: 0 is done, 1 to 5 are pending, 6 and higher are given up. A
  // failure adds one, so 5 becomes 6, but 0 counts as a first attempt and becomes 2. At 255 it
  // stays, because the status is kept in one byte and would start again at 0, which means done.
  const struct {
    int status;
    bool done, pending, given_up;
    int after_failure;
  } cases[] = {{0, true, false, false, 2},  {1, false, true, false, 2},  {5, false, true, false, 6},
               {6, false, false, true, 7},  {255, false, false, true, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(queue_done(c.status), c.done) << c.status;
    EXPECT_EQ(queue_pending(c.status), c.pending) << c.status;
    EXPECT_EQ(queue_given_up(c.status), c.given_up) << c.status;
    EXPECT_EQ(status_after_failure(c.status), c.after_failure) << c.status;
  }
}

}  // namespace
}  // namespace ovbase::connectors
