/*
 * Checks how numbered messages are looked up, filled in from the current error context, shown to
 * the user and counted. The fixture installs a recording message service, so boxes raised by
 * throw_message and report_fault end up in a list that the tests read back, while answers to
 * questions come from a script queued before the call. That service is shared by the threads of
 * the process, whereas the context and the counts belong to the thread that set them. The last
 * tests use the recorder and the service registry directly, without the fixture.
 */
#include "runtime/core/errors.h"
#include "runtime/core/messages.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using rt::ErrorObject;
using rt::Message;
using rt::MessageAnswer;
using rt::MessageButtons;
using rt::MessageIcon;
using rt::Severity;

// Gives a test a known error context and a recorder in place of the installed message service.
class ErrorObjectTest : public ::testing::Test {
protected:
  // The old service is kept so that TearDown can put it back. The blank procedure name and the
  // zero file error are set explicitly, because both change the expected texts: a name adds a
  // procedure line to severe errors, a file error adds a part in parentheses.
  void SetUp() override {
    previous_ = rt::set_message_service(screen_);
    errors_.set_procedure_name("");
    errors_.set_file("Relatie");
    errors_.set_field("Relatienummer");
    errors_.set_key("REL:NummerKey");
    errors_.set_error(35, "Record niet gevonden");
    errors_.set_file_error(0, "");
  }
  void TearDown() override { rt::set_message_service(previous_); }

  // Ownership is shared with the registry; the fixture keeps its own pointer to queue answers and
  // to read the shown boxes.
  std::shared_ptr<rt::RecordingMessageService> screen_ =
      std::make_shared<rt::RecordingMessageService>();
  std::shared_ptr<rt::MessageService> previous_;
  ErrorObject errors_;
};

// The strict comparison refuses a duplicate number as well as one out of order. An empty catalogue
// would pass the loop, but then fails at the first lookup in the table below.
TEST(MessageCatalogue, HoldsTheNumberedMessagesInOrder) {
  auto all = rt::message_catalogue();
  for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].number, all[i].number);

  struct Case {
    int number;
    Severity severity;
    const char* title;
    const char* text;  // null: only the title is fixed
  };
  const Case cases[] = {
      {1, Severity::Notify, "Record Retrieval Error",
       "Error: (%ErrorText) attempting to access a record from the %File file.  Returning to previous window."},
      {11, Severity::Question, "Bevestig verwijderen",
       "Weet u zeker dat u het geselecteerde record wilt verwijderen?"},
      {12, Severity::Fatal, "Bestand aanmaken", "Fout: (%ErrorText) tijdens het aanmaken %File."},
      {36, Severity::Notify, "Referentiële integriteitfout",
       "Dit item is gerelateerd aan een ander bestand %File en kan niet worden verwijderd zolang deze relatie bestaat."},
      {45, Severity::Program, "File Usage Error", "Attempt to use file (%File) before it was opened"},
      {46, Severity::Notify, "View Open Error",
       "Error: (%ErrorText) attempting to open the current VIEW. Filter and Range Limits ignored."},
      {16, Severity::Notify, "SQL Execution Error", nullptr},
      {24, Severity::Notify, "WMF Parser Error", nullptr},
      {30, Severity::Program, "Procedure not defined", nullptr},
      {47, Severity::Notify, "Unsupported QBE Column", nullptr},
      {48, Severity::Notify, "SMTP Error", nullptr},
      {49, Severity::Notify, "NNTP Error", nullptr},
      {50, Severity::Notify, "Winsock Error", nullptr},
      {51, Severity::Notify, "WMF Parser Error", nullptr},
      {54, Severity::Notify, "WMF Parser Error", nullptr},
      {55, Severity::Notify, "Report Writer Error", nullptr},
      {56, Severity::Notify, "Report Writer Error", nullptr},
      {57, Severity::Notify, "Nummering",
       "Alle nummers zijn gebruikt: het hoogste nummer (%Message) is al in gebruik. Vul zelf een nummer in dat nog vrij is."},
  };
  // ASSERT_NE ends the test when a number is not found, so the pointer is not dereferenced when
  // null.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const rt::CatalogueMessage* m = rt::find_message(c.number);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->severity, c.severity);
    EXPECT_EQ(m->title, c.title);
    if (c.text) EXPECT_EQ(m->text, c.text);
    else EXPECT_FALSE(m->text.empty());
  }
  // Lookup of an absent number gives null rather than a neighbouring entry: 0 lies before the
  // first message, 17 and 35 are gaps in the numbering, and 58 follows the last number in the
  // table.
  for (int missing : {0, 17, 35, 58}) EXPECT_EQ(rt::find_message(missing), nullptr) << missing;
}

TEST_F(ErrorObjectTest, SubstitutesEveryPlaceholder) {
  // With a non-zero file error the error text grows: message 38 gives "35 - Record niet gevonden
  // (5 - database is locked)", while the fixture's 0 would leave out the parentheses.
  errors_.set_file_error(5, "database is locked");
  struct Case {
    int number;
    const char* message;
    const char* expected;
  };
  const Case cases[] = {
      {26, "",
       "Relatie heeft een ongeldig formaat.|Fout: 35 - Record niet gevonden|Bestandsfout: 5 - database is locked|"},
      {38, "",
       "Attempts to automatically number this record have failed.|File: Relatie|Key: REL:NummerKey|"
       "Error: 35 - Record niet gevonden (5 - database is locked).|Try Again?"},
      {18, "LAND", "De waarde van Relatienummer moet voorkomen in het LAND bestand."},
      {20, "1 .. 999", "De waarde voor Relatienummer moet tussen de waarde 1 .. 999 liggen."},
      {28, "ignored", "Er zijn geen gegevens gevonden voor verwerking."},
  };
  // The second argument fills %Message. Number 28 has no place for it, so "ignored" does not
  // appear in the result.
  for (const auto& c : cases) EXPECT_EQ(errors_.message_text(c.number, c.message), c.expected) << c.number;
}

// Code 0 drops the "0 - " prefix and file error 0 drops the parentheses, which leaves "Schijf vol"
// between the fixed words.
TEST_F(ErrorObjectTest, ErrorTextWithoutCodeOrFileErrorIsTheTextAlone) {
  errors_.set_error(0, "Schijf vol");
  EXPECT_EQ(errors_.message_text(6), "File Relatie could not be closed.  Error: Schijf vol.");
}

// Placeholders are replaced in the catalogue text alone. Were the result scanned again, the field
// name "%File%Key" would turn into "RelatieREL:NummerKey".
TEST_F(ErrorObjectTest, SubstitutedValuesAreNotExpandedAgain) {
  errors_.set_field("%File%Key");
  EXPECT_EQ(errors_.message_text(21, "%Field"), "De waarde van %File%Key moet lager zijn dan %Field.");
}

// Both calls must throw before a box is raised, hence the check that the recorder stayed empty.
TEST_F(ErrorObjectTest, UnknownNumberIsAFaultOfTheCaller) {
  EXPECT_THROW(errors_.message_text(17), std::out_of_range);
  EXPECT_THROW(errors_.throw_message(99), std::out_of_range);
  EXPECT_TRUE(screen_->shown().empty());
}

// The bar that marks a line break reaches the service unchanged. The procedure name is set after
// the second message, so the boxes cover a severe error both without and with a name.
TEST_F(ErrorObjectTest, ShowsTheBoxWithLineBreaksLeftToTheService) {
  EXPECT_EQ(errors_.throw_message(4), Severity::Notify);
  EXPECT_EQ(errors_.throw_message(45), Severity::Program);
  errors_.set_procedure_name("BrowseRelatie");
  EXPECT_EQ(errors_.throw_message(26), Severity::Fatal);

  auto shown = screen_->shown();
  // The size is asserted first because the indexing below relies on three boxes.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], (Message{"Item niet aangemaakt",
                               "Er is een fout opgetreden tijdens het aanmaken van een item.|Bestand: Relatie|"
                               "Fout: 35 - Record niet gevonden.",
                               MessageIcon::Exclamation, MessageButtons::Ok, MessageAnswer::Ok}));
  // Program and fatal errors name the running procedure, when one has been set.
  EXPECT_EQ(shown[1].text, "Attempt to use file (Relatie) before it was opened");
  EXPECT_EQ(shown[1].icon, MessageIcon::Stop);
  // message_text returns the text without the procedure; throw_message appends that line when it
  // shows the box.
  EXPECT_EQ(shown[2].text, errors_.message_text(26) + "|Procedure: BrowseRelatie");
  EXPECT_EQ(shown[2].icon, MessageIcon::Stop);
}

// Scripted answers are used in the order they were queued: the first question gets Yes and returns
// Benign, the second gets No and returns Cancel. The third finds the script empty.
TEST_F(ErrorObjectTest, QuestionAnswersYesWithSuccessAndNoWithCancel) {
  screen_->script(MessageAnswer::Yes);
  screen_->script(MessageAnswer::No);
  EXPECT_EQ(errors_.throw_message(39), Severity::Benign);
  EXPECT_EQ(errors_.throw_message(39), Severity::Cancel);
  // Unanswered, the box's default button counts: yes.
  EXPECT_EQ(errors_.throw_message(11), Severity::Benign);

  auto shown = screen_->shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].title, "Item niet verwijderd");
  EXPECT_EQ(shown[0].icon, MessageIcon::Question);
  EXPECT_EQ(shown[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(shown[0].default_answer, MessageAnswer::Yes);
}

TEST_F(ErrorObjectTest, CountsEveryShownMessageOnItsOwnThread) {
  // Later counts are compared with this starting value, so the test does not depend on the count
  // being zero here.
  const auto before = errors_.reported_count();
  (void)errors_.message_text(15);  // a text alone tells the user nothing
  EXPECT_EQ(errors_.reported_count(), before);

  EXPECT_EQ(errors_.throw_message(15, "REL:NummerKey"), Severity::Notify);
  EXPECT_EQ(errors_.reported_count(), before + 1);
  EXPECT_EQ(errors_.last_reported(), 15);

  screen_->script(MessageAnswer::No);
  (void)errors_.throw_message(40);
  EXPECT_EQ(errors_.reported_count(), before + 2);
  EXPECT_EQ(errors_.last_reported(), 40);

  // A fault has no catalogue number, so it is counted but leaves 0 as the last number, which
  // find_message does not know either.
  EXPECT_EQ(errors_.report_fault("kapot"), Severity::Program);
  EXPECT_EQ(errors_.reported_count(), before + 3);
  EXPECT_EQ(errors_.last_reported(), 0);

  // The new thread starts counting at 0 although this one has already shown three messages, and
  // its own message leaves the count here at three. Joining at once makes the order of the checks
  // certain.
  std::thread([&] {
    ErrorObject other;
    EXPECT_EQ(other.reported_count(), 0u);
    (void)other.throw_message(28);
    EXPECT_EQ(other.reported_count(), 1u);
  }).join();
  EXPECT_EQ(errors_.reported_count(), before + 3);
}

TEST_F(ErrorObjectTest, ContextBelongsToTheThreadThatSetIt) {
  errors_.set_procedure_name("Hoofdmenu");
  // Holds both threads until each has set its context. Without it one could finish before the
  // other starts, and shared storage would go unnoticed.
  std::latch all_set(2);
  auto window = [&](std::string procedure, std::string table) {
    ErrorObject errors;
    // EXPECT is used before the latch because a failed ASSERT would return early and leave the
    // other thread waiting for ever.
    EXPECT_EQ(errors.procedure_name(), "");  // a new thread starts without context
    errors.set_procedure_name(procedure);
    errors.set_file(table);
    all_set.arrive_and_wait();
    EXPECT_EQ(errors.procedure_name(), procedure);
    EXPECT_EQ(errors.message_text(45), "Attempt to use file (" + table + ") before it was opened");
    EXPECT_EQ(errors.throw_message(45), Severity::Program);
  };
  std::thread a(window, "BrowseRelatie", "Relatie");
  std::thread b(window, "BrowseArtikel", "Artikel");
  a.join();
  b.join();
  EXPECT_EQ(errors_.procedure_name(), "Hoofdmenu");

  auto shown = screen_->shown();
  ASSERT_EQ(shown.size(), 2u);
  // Either thread may show its box first, so both texts are accepted at either position.
  for (const auto& m : shown) {
    EXPECT_TRUE(m.text == "Attempt to use file (Relatie) before it was opened|Procedure: BrowseRelatie" ||
                m.text == "Attempt to use file (Artikel) before it was opened|Procedure: BrowseArtikel")
        << m.text;
  }
}

// The procedure name stands inside the sentence here, not on a line of its own as with a catalogue
// message.
TEST_F(ErrorObjectTest, FaultNamesTheRunningProcedure) {
  errors_.set_procedure_name("UpdateRelatie");
  (void)errors_.report_fault("vector::at");
  auto shown = screen_->shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Programmafout");
  EXPECT_EQ(shown[0].text, "Er is een programmafout opgetreden in UpdateRelatie.|vector::at");
  EXPECT_EQ(shown[0].icon, MessageIcon::Stop);
}

TEST(RecordingMessageService, OkBoxesLeaveTheScriptForTheNextQuestion) {
  rt::RecordingMessageService screen;
  screen.script(MessageAnswer::No);
  // An OK box returns Ok without taking from the script, so the queued No is still there for the
  // question that follows.
  EXPECT_EQ(screen.show(Message{"Melding", "Klaar"}), MessageAnswer::Ok);
  EXPECT_EQ(screen.show(Message{"Bevestiging", "Doorgaan?", MessageIcon::Question, MessageButtons::YesNo,
                                MessageAnswer::Yes}),
            MessageAnswer::No);
  // Retry is not one of the buttons of a yes/no box, so a script that offers it is refused as a
  // mistake in the test.
  screen.script(MessageAnswer::Retry);
  EXPECT_THROW(screen.show(Message{"Bevestiging", "Doorgaan?", MessageIcon::Question, MessageButtons::YesNo,
                                   MessageAnswer::Yes}),
               std::logic_error);
  // The box that threw is in the list too: it is recorded before its answer is checked.
  EXPECT_EQ(screen.shown().size(), 3u);
}

// Each call to set_message_service returns the service it replaces. Passing null installs a
// recorder, so message_service still has something to return; the last line restores what was
// there before.
TEST(MessageServiceRegistry, NullInstallsAFreshRecorder) {
  auto mine = std::make_shared<rt::RecordingMessageService>();
  auto before = rt::set_message_service(mine);
  EXPECT_EQ(rt::message_service(), mine);
  EXPECT_EQ(rt::set_message_service(nullptr), mine);
  EXPECT_NE(std::dynamic_pointer_cast<rt::RecordingMessageService>(rt::message_service()), nullptr);
  rt::set_message_service(before);
}

}  // namespace
