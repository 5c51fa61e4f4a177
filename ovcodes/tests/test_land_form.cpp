// The countries' form: its requests, its checks and messages, and the saved key of the portal.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovcodes/trade/land.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/portal_support.h"
#include "ovlogic/windows.h"
#include "runtime/data/relation_manager.h"

namespace ovcodes::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::ctrl;
using rt::ui::KeyCode;
using rt::ui::letter;
using rt::ui::plain;
using rt::ui::testing::Screen;

using LandFormTest = CodeTableTest;

// Takes the countries' form through adding, viewing, deleting and changing, and compares the table
// with the expected rows afterwards. The form runs on a driver thread, opened from the list or
// directly with a request and a code, while the test types, presses and answers message boxes
// through Screen. A box has to be answered before the run can give its result. stored() lists the
// rows as code, name, EU flag and CBS number, so CBS "001" on the screen is 1 in the table.
TEST_F(LandFormTest, AddingTwoCountriesFromTheListWithCtrlHAndADuplicateCode) {
  auto run = start("BrowseLand", BrowseLand, 0);
  Screen list = run.screen();
  list.press("?Toevoegen");
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Nieuw land toevoegen");
  struct Field {
    const char* name;
    const char* tip;
  };
  for (Field field : {Field{"?LND:CODE", "Geef hier de unieke (internationale) landcode op"},
                      Field{"?LND:NAAM", "Voer hier de landnaam in"},
                      Field{"?LND:EU", "Geef aan of het land lid is van de EU (i.v.m. intracommunautaire transacties)"},
                      Field{"?LND:CBS", "Geef hier de CBS code van het land op"}})
    EXPECT_EQ(f.tooltip(field.name), field.tip) << field.name;
  EXPECT_EQ(f.text("?LND:EU"), "EU lidstaat");
  EXPECT_EQ(f.tooltip("?OK"), "Gegevens opslaan en venster sluiten");
  EXPECT_EQ(f.tooltip("?Annuleren"), "Bewerking annuleren");
  // A new country starts empty; CBS 0 shows blank.
  EXPECT_EQ(f.value("?LND:CODE"), "");
  // The blank keeps the width of the three digits, so it is three spaces and not an empty string.
  EXPECT_EQ(f.value("?LND:CBS"), "   ");

  f.type("?LND:CODE", "FR");
  f.type("?LND:NAAM", "Frankrijk");
  f.check("?LND:EU", true);
  f.type("?LND:CBS", "1");
  // One typed digit is filled up to three when the field is accepted; the row checked below holds
  // the plain number 1.
  EXPECT_EQ(f.value("?LND:CBS"), "001");
  f.press("?OK");
  EXPECT_EQ(stored(), std::vector<std::string>{"FR|Frankrijk|1|1"});
  // The list behind the form shows the new row without being opened again.
  EXPECT_EQ(list.rows("?Browse")[0][0], "FR");

  list.press("?Toevoegen");
  Screen second = run.screen();
  // Ctrl+H takes over what the previous country had in that field. It is pressed in the code field
  // as well, and that copied FR causes the duplicate below.
  for (const char* name : {"?LND:CODE", "?LND:NAAM", "?LND:EU", "?LND:CBS"}) second.key(name, ctrl(letter('h')));
  EXPECT_EQ(second.value("?LND:NAAM"), "Frankrijk");
  EXPECT_EQ(second.value("?LND:EU"), "1");
  EXPECT_EQ(second.value("?LND:CBS"), "001");
  second.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.caption(), "Geen unieke waarde");
  EXPECT_EQ(box.message().text, "Er bestaat al een land met code FR.");
  box.answer(MessageAnswer::Ok);
  // The refusal leaves the form and its entries standing. Only code and name are typed again, so
  // the EU flag and CBS number of MC are still those copied from FR.
  EXPECT_TRUE(second.open());
  second.type("?LND:CODE", "MC");
  second.type("?LND:NAAM", "Monaco");
  second.press("?OK");
  EXPECT_EQ(stored(), (std::vector<std::string>{"FR|Frankrijk|1|1", "MC|Monaco|1|1"}));
  list.close();
  run.result();
}

TEST_F(LandFormTest, ViewingKeepsCodeAndNameReadOnlyAndSavesNothing) {
  seed({{"NL", "Nederland", 1, 6}});
  auto run = start("UpdateLand", UpdateLand, 6, "NL");
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Land raadplegen");
  EXPECT_TRUE(f.read_only("?LND:CODE"));
  EXPECT_TRUE(f.read_only("?LND:NAAM"));
  EXPECT_TRUE(f.read_only("?LND:EU"));
  EXPECT_TRUE(f.read_only("?LND:CBS"));
  f.check("?LND:EU", false);  // refused: the model drops it
  // Typing into a read-only field makes the driver throw, where the check above was dropped in
  // silence, so the two refusals are tested differently.
  EXPECT_THROW(f.type("?LND:CBS", "7"), rt::ui::testing::DriverError);
  f.press("?OK");
  // "?OK" on a form that only views answers 2, as nothing was saved.
  EXPECT_EQ(run.result().response, 2);
  EXPECT_EQ(stored(), std::vector<std::string>{"NL|Nederland|1|6"});
}

TEST_F(LandFormTest, DeletingAsksWithoutShowingTheFormAndARelationRefusesIt) {
  seed({{"NL", "Nederland", 1, 6}, {"BE", "Belgie", 1, 17}});
  {  // a debtor in the Netherlands
    ASSERT_EQ(Access::RELATIE->open(), rt::Severity::Benign);
    // Cleared first, so that nothing left in the buffer goes into the row. LAND is what ties this
    // debtor to NL and makes the delete below fail.
    REL.clear();
    REL.NUMMER = 1;
    REL.LAND = "NL";
    rt::data::RowId id = 0;
    ASSERT_EQ(Access::RELATIE->table_store()->insert(REL, id), rt::data::Status::Ok);
    Access::RELATIE->close();
  }

  auto no = start("UpdateLand", UpdateLand, 3, "BE");
  Screen ask = no.screen();
  // The question is the first window to appear; the form itself is not shown for a delete.
  EXPECT_EQ(ask.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(ask.caption(), "Bevestig verwijderen");
  EXPECT_EQ(ask.message().text, "Weet u zeker dat u het geselecteerde record wilt verwijderen?");
  ask.answer(MessageAnswer::No);
  EXPECT_EQ(no.result().response, 2);

  auto refused = start("UpdateLand", UpdateLand, 3, "NL");
  refused.screen().answer(MessageAnswer::Yes);
  // "Yes" does not settle it for NL: the relation check puts up a second box, and after that the
  // answer is 2, as if the user had said no.
  Screen box = refused.screen();
  EXPECT_EQ(box.caption(), "Referentiële integriteitfout");
  EXPECT_EQ(box.message().text,
            "Dit item is gerelateerd aan een ander bestand \\001\\RELATIE en kan niet worden verwijderd zolang "
            "deze relatie bestaat.");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(refused.result().response, 2);
  // Neither the "No" for BE nor the refusal for NL has removed a row.
  EXPECT_EQ(stored().size(), 2u);

  // No debtor points to BE, so the same question answered with "Yes" now deletes it and gives 1.
  auto yes = start("UpdateLand", UpdateLand, 3, "BE");
  yes.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(yes.result().response, 1);
  EXPECT_EQ(stored(), std::vector<std::string>{"NL|Nederland|1|6"});
}

TEST_F(LandFormTest, ACbsCodeAbove999IsRefusedQuietlyHereAndWithItsMessageWhenSaved) {
  auto run = start("UpdateLand", UpdateLand, 1);
  Screen f = run.screen();
  f.type("?LND:CODE", "XK");
  // One above the limit. The field keeps the focus and puts up no box.
  f.type("?LND:CBS", "1000");
  EXPECT_EQ(f.focus(), "?LND:CBS");
  EXPECT_EQ(run.screen().ref(), f.ref());  // no message
  // The field can be left with the wrong value in it. "?OK" checks again, brings the focus back
  // and saves nothing, so the form is still open for the correction.
  f.focus("?LND:NAAM");
  f.press("?OK");
  EXPECT_TRUE(f.open());
  EXPECT_EQ(f.focus(), "?LND:CBS");
  EXPECT_TRUE(stored().empty());
  f.type("?LND:CBS", "999");
  f.press("?OK");
  EXPECT_EQ(run.result().response, 1);
  // The limit itself is accepted. The empty name and the unchecked EU flag do not stop the save
  // either.
  EXPECT_EQ(stored(), std::vector<std::string>{"XK||0|999"});

  // Saving through the file manager shows the table's own message for the rule.
  auto save = driver_->start("Opslaan", [] {
    // The form is passed by here, so the rule is met in insert(). It shows a box on the calling
    // thread, which is why this runs under the driver and its result is read after the answer.
    Access::LAND->open();
    LND.clear();
    LND.CODE = "XL";
    LND.CBS = 1000;
    rt::Severity s = Access::LAND->insert();
    Access::LAND->close();
    return s;
  });
  Screen box = save.screen();
  EXPECT_EQ(box.caption(), "Fout");
  EXPECT_EQ(box.message().text,
            "De waarde voor Geef hier de CBS code van het land op moet tussen de waarde 0 .. 999 liggen.");
  box.answer(MessageAnswer::Ok);
  EXPECT_NE(save.result(), rt::Severity::Benign);
}

TEST_F(LandFormTest, ChangingTheCodeHandsThePortalTheOldCodeAndEmptiesItAfterwards) {
  seed({{"NL", "Nederland", 1, 6}});
  // Both codes are read inside the call, since SAVELAND is emptied once the form is done and could
  // not be inspected afterwards.
  auto recorder = std::make_shared<PortalCalls>([](std::string_view table, std::uint8_t action) {
    return std::string(table) + " " + std::to_string(action) + " " + LND.CODE.str() + " was " +
           B2B::SAVELAND;
  });
  // The producers and DIRECTSYNC are shared by the whole program, so both are put back at the end
  // of the test.
  auto previous = ovbase::set_sync_producers(recorder);
  B2B::DIRECTSYNC = 1;

  auto run = driver_->start("UpdateLand", [] {
    Relate::LAND->open();
    LND.CODE = "NL";
    // The fetch brings the old code into the buffer before the form starts; the form can hand on
    // NL as the old code only if it begins from that row.
    Access::LAND->fetch(LND.CodeKey);
    ovlogic::set_request(rt::ui::Request::Change);
    UpdateLand();
    Relate::LAND->close();
    // SAVELAND is read on the procedure's own thread right after the form has returned, and is
    // expected to be empty by then.
    return std::pair(int{GLOBALRESPONSE}, B2B::SAVELAND);
  });
  Screen f = run.screen();
  f.type("?LND:CODE", "NX");
  f.press("?OK");
  EXPECT_EQ(run.result(), std::pair(1, std::string()));
  // Exactly one call: table LND, action 2, the new code NX in the record and NL in SAVELAND.
  EXPECT_EQ(recorder->calls(), std::vector<std::string>{"LND 2 NX was NL"});

  B2B::DIRECTSYNC = 0;
  ovbase::set_sync_producers(previous);
}

}  // namespace
}  // namespace ovcodes::testing
