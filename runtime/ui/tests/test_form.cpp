/*
 * Runs the code table's edit form on a thread of its own and plays the user from the test's
 * thread, for inserting, changing, viewing and deleting a row. A test seeds rows, starts the form,
 * takes whichever window is in front with screen(), types and presses in it, answers the messages
 * that come up, and then reads the Response with result(). What was really saved is checked apart
 * from that, through stored(), whose rows read as code, name, number and a last field joined by
 * "|". The form's thread has its own Tables, so the two sides share just the store and the
 * settings.
 */
#include <gtest/gtest.h>

#include "tests/code_table.h"

namespace rt::ui::fixture {
namespace {

using testing::Screen;

class FormTest : public CodeTableTest {
protected:
  // The form on a thread of its own, for a request on the row with `code` (none: insert).
  testing::Run<Response> form(Request request, std::string code = {}) {
    // The thread gets the bare pointer and the fixture keeps ownership, so a run has to end before
    // the fixture goes.
    SettingsStore* settings = settings_.get();
    return driver_->start("UpdateCode", [request, code, settings] {
      Tables t;
      t.relate.open();
      // A change, view or delete needs the row in the record buffer before UpdateCode is called.
      // If the code is not found the run ends with None and no form opens, which no test here
      // takes for Completed or Cancelled.
      if (!code.empty()) {
        t.TST.CODE = code;
        if (t.access.fetch(t.TST.CodeKey) != Severity::Benign) return Response::None;
      }
      Response r = UpdateCode(t, request, settings);
      t.relate.close();
      return r;
    });
  }
};

TEST_F(FormTest, CancellingAsksOnlyWhenSomethingChangedAndNoKeepsTheTypedValues) {
  // With nothing typed, the result arrives without any message having been answered.
  auto untouched = form(Request::Insert);
  untouched.screen().press("?Annuleren");
  EXPECT_EQ(untouched.result(), Response::Cancelled);

  auto run = form(Request::Insert);
  Screen f = run.screen();
  f.type("?TST:NAAM", "Kers");
  f.press("?Annuleren");
  Screen box = run.screen();
  EXPECT_EQ(box.caption(), "Wijzigingen niet opslaan!");
  EXPECT_EQ(box.message().text, "Weet u zeker dat u wilt annuleren?");
  box.answer(MessageAnswer::No);
  EXPECT_TRUE(f.open());
  EXPECT_EQ(f.value("?TST:NAAM"), "Kers");
  f.close();  // the close box asks the same
  run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), Response::Cancelled);
  EXPECT_TRUE(stored().empty());
}

TEST_F(FormTest, ADuplicateKeyIsReportedAndTheFormStaysOpenWithTheUsersValues) {
  seed({{"A1", "Appel", 1, 0}});
  auto run = form(Request::Insert);
  Screen f = run.screen();
  // "a1" clashes with the stored "A1" because the key ignores case, while the message repeats the
  // code as the user typed it.
  f.type("?TST:CODE", "a1");
  f.type("?TST:NAAM", "Aardbei");
  f.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.caption(), "Geen unieke waarde");
  EXPECT_EQ(box.message().text, "Er bestaat al een codetabel met code a1.");
  box.answer(MessageAnswer::Ok);
  EXPECT_TRUE(f.open());
  EXPECT_EQ(f.value("?TST:NAAM"), "Aardbei");
  f.type("?TST:CODE", "A2");
  f.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(stored(), (std::vector<std::string>{"A1|Appel|1|0", "A2|Aardbei|0|0"}));
}

// A change that cannot be written asks whether to try again: "Annuleren" goes back to the
// form with the user's values, "No" closes it without saving.
TEST_F(FormTest, AFailedChangeOffersRetryNoAndCancel) {
  seed({{"A1", "Appel", 1, 0}, {"B2", "Banaan", 2, 0}});
  auto run = form(Request::Change, "B2");
  Screen f = run.screen();
  f.type("?TST:CODE", "A1");
  f.type("?TST:NAAM", "Bes");
  // Both passes press OK on the same clash, B2 renamed to the existing A1, and each brings two
  // messages in turn: the duplicate key, then the question whether to retry. Cancel has to come
  // first, as it leaves the form open for the second pass; No ends the run.
  for (MessageAnswer given : {MessageAnswer::Cancel, MessageAnswer::No}) {
    f.press("?OK");
    Screen duplicate = run.screen();
    EXPECT_EQ(duplicate.caption(), "Geen unieke waarde");
    duplicate.answer(MessageAnswer::Ok);
    Screen retry = run.screen();
    EXPECT_EQ(retry.caption(), "Item niet gewijzigd");
    retry.answer(given);
    if (given == MessageAnswer::Cancel) {
      ASSERT_TRUE(f.open());
      EXPECT_EQ(f.value("?TST:NAAM"), "Bes");
    }
  }
  EXPECT_EQ(run.result(), Response::Cancelled);
  EXPECT_EQ(stored(), (std::vector<std::string>{"A1|Appel|1|0", "B2|Banaan|2|0"}));
}

// Leaving a field, its rule refuses the value quietly and keeps the focus there. On "OK" the
// write is what checks the rules: it tells the rule's message once, saves nothing and the
// field it refused takes the focus again; for a new row and for a change alike.
TEST_F(FormTest, AFieldThatBreaksItsRuleIsRefusedQuietlyWhenLeftAndByTheWriteOnOk) {
  seed({{"A1", "Appel", 1, 0}});
  for (Request request : {Request::Insert, Request::Change}) {
    SCOPED_TRACE(request == Request::Insert ? "insert" : "change");
    auto run = request == Request::Insert ? form(request) : form(request, "A1");
    Screen f = run.screen();
    if (request == Request::Insert) f.type("?TST:CODE", "G1");
    // The range is 0 to 999, so 1000 is the first number refused and the 999 typed later is the
    // last one accepted.
    f.type("?TST:GETAL", "1000");
    EXPECT_EQ(f.focus(), "?TST:GETAL");
    EXPECT_EQ(run.screen().ref(), f.ref());  // no message
    // Moves the focus away, so that finding it on the number field after the message proves that
    // the refused write put it back.
    f.focus("?TST:NAAM");
    f.press("?OK");
    Screen box = run.screen();
    // Stops here if no message came up, since the lines below would otherwise read and answer the
    // form itself.
    ASSERT_NE(box.ref(), f.ref());
    EXPECT_EQ(box.message().text, "De waarde voor Getal moet tussen de waarde 0 .. 999 liggen.");
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.screen().ref(), f.ref());  // once
    EXPECT_TRUE(f.open());
    EXPECT_EQ(f.focus(), "?TST:GETAL");
    f.type("?TST:GETAL", "999");
    f.press("?OK");
    EXPECT_EQ(run.result(), Response::Completed);
  }
  EXPECT_EQ(stored(), (std::vector<std::string>{"A1|Appel|999|0", "G1||999|0"}));
}

TEST_F(FormTest, CtrlHBringsBackTheLastSavedValueOfTheFieldOnThisThread) {
  // Both inserts run in one procedure because the last saved values are kept per thread; two calls
  // of the fixture's form() would give each insert a thread of its own.
  auto run = driver_->start("BrowseCode", [this] {
    Tables t;
    t.relate.open();
    Response first = UpdateCode(t, Request::Insert, settings_.get());
    Response second = UpdateCode(t, Request::Insert, settings_.get());
    t.relate.close();
    return std::pair(first, second);
  });
  Screen f = run.screen();
  f.type("?TST:CODE", "H1");
  f.type("?TST:NAAM", "Hazelnoot");
  f.press("?OK");
  Screen second = run.screen();
  EXPECT_EQ(second.value("?TST:NAAM"), "");
  second.key("?TST:NAAM", ctrl(letter('h')));
  EXPECT_EQ(second.value("?TST:NAAM"), "Hazelnoot");
  second.key("?TST:CODE", ctrl(letter('h')));
  // Ctrl+H brought back the code as well, so it is typed over: a second "H1" would be refused as a
  // duplicate.
  second.type("?TST:CODE", "H2");
  second.press("?OK");
  EXPECT_EQ(run.result(), std::pair(Response::Completed, Response::Completed));
  EXPECT_EQ(stored(), (std::vector<std::string>{"H1|Hazelnoot|0|0", "H2|Hazelnoot|0|0"}));
}

TEST_F(FormTest, ViewingShowsTheRowReadOnlyAndOkReturnsCancelled) {
  seed({{"A1", "Appel", 7, 0}});
  auto run = form(Request::View, "A1");
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Code raadplegen");
  // The entry shows the number through its picture, right-aligned in four places, so 7 reads as
  // three spaces and a 7.
  EXPECT_EQ(f.value("?TST:GETAL"), "   7");
  EXPECT_TRUE(f.read_only("?TST:CODE"));
  f.press("?OK");
  EXPECT_EQ(run.result(), Response::Cancelled);
}

TEST_F(FormTest, DeletingAsksFirstWithoutShowingTheForm) {
  seed({{"A1", "Appel", 1, 0}});
  // No comes first because it has to leave the row for the second pass: one row is stored after
  // No, none after Yes.
  for (MessageAnswer a : {MessageAnswer::No, MessageAnswer::Yes}) {
    auto run = form(Request::Delete, "A1");
    Screen box = run.screen();
    EXPECT_EQ(box.kind(), WindowKind::Message);
    EXPECT_EQ(box.caption(), "Bevestig verwijderen");
    box.answer(a);
    EXPECT_EQ(run.result(), a == MessageAnswer::Yes ? Response::Completed : Response::Cancelled);
    EXPECT_EQ(stored().size(), a == MessageAnswer::Yes ? 0u : 1u);
  }
}

TEST_F(FormTest, ARowChangedByAnotherThreadIsShownAndCtrlHRestoresTheUsersValues) {
  seed({{"A1", "Appel", 1, 0}});
  auto run = form(Request::Change, "A1");
  Screen f = run.screen();
  f.type("?TST:NAAM", "Mijn appel");

  {  // another user, on this thread
    // The form has read its row by now, so this update falls between its read and its write. These
    // Tables have a record buffer of their own and leave what the form holds untouched.
    Tables other;
    ASSERT_EQ(other.access.open(), Severity::Benign);
    other.TST.CODE = "A1";
    ASSERT_EQ(other.access.fetch(other.TST.CodeKey), Severity::Benign);
    other.TST.NAAM = "Zijn appel";
    ASSERT_EQ(other.access.update(), Severity::Benign);
    other.access.close();
  }

  f.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.caption(), "Item niet gewijzigd");
  EXPECT_EQ(box.message().text,
            "Dit item is gewijzigd door een andere gebruiker of proces. Deze gegevens worden nu getoond. "
            "Gebruik Ctrl+H om uw wijzigingen terug te herstellen.");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(f.value("?TST:NAAM"), "Zijn appel");
  // The refused OK wrote nothing: the store still holds the other user's name, and the user's own
  // survives just for Ctrl+H.
  EXPECT_EQ(stored(), std::vector<std::string>{"A1|Zijn appel|1|0"});
  f.key("?TST:NAAM", ctrl(letter('h')));
  EXPECT_EQ(f.value("?TST:NAAM"), "Mijn appel");
  f.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(stored(), std::vector<std::string>{"A1|Mijn appel|1|0"});
}

// Whether someone else changed the row is found once, by the write comparing the row as read
// with the stored one; the form reads the row again only to show what the other user stored.
TEST_F(FormTest, AChangeIsComparedWithTheRowAsReadOnlyWhereItIsWritten) {
  seed({{"A1", "Appel", 1, 0}});
  // The unchanged pass runs first and stores "Mijn appel". In the second pass the typed name
  // therefore equals the one read, and the clash comes from the other user's "Zijn appel" alone.
  for (bool changed_meanwhile : {false, true}) {
    SCOPED_TRACE(changed_meanwhile ? "changed meanwhile" : "not changed");
    auto run = form(Request::Change, "A1");
    Screen f = run.screen();
    f.type("?TST:NAAM", "Mijn appel");
    if (changed_meanwhile) {
      Tables other;
      ASSERT_EQ(other.access.open(), Severity::Benign);
      other.TST.CODE = "A1";
      ASSERT_EQ(other.access.fetch(other.TST.CodeKey), Severity::Benign);
      other.TST.NAAM = "Zijn appel";
      ASSERT_EQ(other.access.update(), Severity::Benign);
      other.access.close();
    }
    // Set back after the form's first read and the other user's update, so the counts below cover
    // just what pressing OK does.
    store_->reset();
    f.press("?OK");
    if (changed_meanwhile) {
      Screen box = run.screen();
      EXPECT_EQ(box.caption(), "Item niet gewijzigd");
      box.answer(MessageAnswer::Ok);
      EXPECT_EQ(f.value("?TST:NAAM"), "Zijn appel");
      EXPECT_EQ(store_->rows_reread(), 1);
      EXPECT_EQ(store_->compared_writes(), 1);
      f.press("?Annuleren");
    } else {
      EXPECT_EQ(run.result(), Response::Completed);
      // Without a clash the single compared write is enough and the row is not read again.
      EXPECT_EQ(store_->rows_reread(), 0);
      EXPECT_EQ(store_->compared_writes(), 1);
    }
  }
  EXPECT_EQ(stored(), std::vector<std::string>{"A1|Zijn appel|1|0"});
}

}  // namespace
}  // namespace rt::ui::fixture
