// The contact person forms: a new person's defaults, the postcode's picture and place, gender
// and title, the portal switches and the right they need, the unique login, the password
// reset, the refused deletes, the interests kept until "OK", and the relation of the form on
// its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ovlogic/addresses.h"
#include "ovmaster/tests/person_form_support.h"

namespace ovmaster::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::Request;
using rt::ui::testing::Screen;

// Stores countries, relations, postcodes and interests for the tests, which open the contact
// person form either from a relation (relation_form) or on its own (alone_form), drive it through
// Screen and compare the stored rows. A run's response is 1 after a save or delete and 2 after a
// cancel, refusal or view. persons() gives one string per person: number, relation, name, gender,
// title, country, postcode with place, e-mail, login and the online switch. The run's result is
// collected after its window has closed and before the stored rows are judged.
class PersoonFormTest : public PersonFormTest {
protected:
  void SetUp() override {
    PersonFormTest::SetUp();
    // The base has to be set up before the store is switched. A skip here returns at once and
    // keeps the test body from running, so a run without a data server does not fail.
    if (on_data_server_ && !use_data_server()) GTEST_SKIP();
    country("NL", "Nederland");
    country("BE", "België");
    // Relation 5 has no country, which exercises the fallback to "NL"; 6 brings its own "BE"; 7 is
    // a prospect that the relation lookup has to leave out.
    relation(5, "Akkerbouw De Vries", "D", "");
    relation(6, "Handelshuis Smit", "C", "BE");
    relation(7, "Prospect Jansen", "P");
    // Only these two ranges have a place, so 1012 gives Amsterdam, 3511 gives Utrecht and 9999
    // gives nothing.
    postcodes("NL", 1000, 1099, "Amsterdam");
    postcodes("NL", 3500, 3585, "Utrecht");
    interest(1, "Veevoer");
    interest(2, "Kunstmest");
    interest(3, "Zaaizaad");
  }
  // Read by SetUp(), so a derived fixture sets it before calling this class's SetUp().
  bool on_data_server_ = false;

  // "Annuleren", and "Yes" to throwing changes away where the form asks.
  template <class Run>
  static void cancel(Run& run, Screen& f) {
    f.press("?Annuleren");
    // An unchanged form ends at once and leaves no window to ask for, hence ended() is tested
    // first. The caller still collects the result.
    if (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(MessageAnswer::Yes);
  }
};

// Each case overwrites the default country with the other one, so the test covers both the default
// shown at opening and the value finally stored.
TEST_F(PersoonFormTest, ANewPersonTakesItsRelationsCountryAndTheCountrysPostcodePicture) {
  struct Case {
    std::int32_t relation;
    const char* land;  // the new person's: the relation's, "NL" where it has none
  };
  for (const Case& c : {Case{5, "NL"}, Case{6, "BE"}}) {
    SCOPED_TRACE(c.relation);
    auto run = relation_form(Request::Insert, 0, c.relation, 0, 0, 1);
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), "Een nieuwe contactpersoon toevoegen");
    EXPECT_EQ(f.snapshot()->icon, "Icons\\user_gray.ico");
    EXPECT_EQ(f.value("?PER:GESLACHT"), "M");
    EXPECT_EQ(f.value("?PER:TITEL"), "D");
    EXPECT_EQ(f.value("?PER:LAND"), c.land);
    // The expected picture comes from the shared function, so this checks that the form follows
    // the country, not what the picture looks like.
    EXPECT_EQ(f.control("?PER:POSTCODE").picture, ovlogic::postcode_picture(c.land));
    // Another country takes its own picture at once.
    const char* other = std::string(c.land) == "NL" ? "BE" : "NL";
    f.type("?PER:LAND", other);
    EXPECT_EQ(f.text("?PER:LANDNaam"), std::string(other) == "NL" ? "Nederland" : "België");
    EXPECT_EQ(f.control("?PER:POSTCODE").picture, ovlogic::postcode_picture(other));
    f.type("?PER:NAAM", "Bakker");
    f.press("?OK");
    const Outcome out = run.result();
    EXPECT_EQ(out.response, 1);
    EXPECT_EQ(out.saved, 0);
  }
  // The country typed last is stored, not the default: relation 5 opened with "NL" and ends with
  // "BE", relation 6 the other way round. The numbers 1 and 2 follow the order of the inserts.
  EXPECT_EQ(persons(), (std::vector<std::string>{"1|5|Bakker|M|D|BE| |||0", "2|6|Bakker|M|D|NL| |||0"}));
}

TEST_F(PersoonFormTest, OnlyAnotherPostcodeLooksUpThePlaceAndAnUnknownOneKeepsIt) {
  person({.number = 1, .relation = 5, .name = "Vries"});
  auto run = relation_form(Request::Change, 1, 5, 0, 0, 1);
  Screen f = run.screen();
  // Typed without a blank: the picture adds it, and 1012 lies in 1000 to 1099, so the place is
  // filled in as well.
  f.type("?PER:POSTCODE", "1012AB");
  EXPECT_EQ(f.value("?PER:POSTCODE"), "1012 AB");
  EXPECT_EQ(f.value("?PER:PLAATS"), "Amsterdam");
  f.type("?PER:PLAATS", "Amsterdam-Centrum");
  f.type("?PER:POSTCODE", "1012 AB");  // the same again: the corrected place stays
  EXPECT_EQ(f.value("?PER:PLAATS"), "Amsterdam-Centrum");
  f.type("?PER:POSTCODE", "9999 ZZ");  // no place known: the place typed stays
  EXPECT_EQ(f.value("?PER:PLAATS"), "Amsterdam-Centrum");
  // A different postcode with a known place replaces even a place typed by hand; 3511 lies in 3500
  // to 3585.
  f.type("?PER:POSTCODE", "3511 AA");
  EXPECT_EQ(f.value("?PER:PLAATS"), "Utrecht");
  f.press("?OK");
  EXPECT_EQ(run.result().response, 1);
  EXPECT_EQ(persons(), std::vector<std::string>{"1|5|Vries|M|D|NL|3511 AA Utrecht|||0"});
}

TEST_F(PersoonFormTest, AGenderPickedChangesOnlyATitleOfTheOtherGender) {
  struct Case {
    const char* gender;  // stored
    const char* title;
    const char* picked;
    const char* shown;  // the title afterwards
  };
  // "D" is the man's title, "M" the woman's and "A" the department's. "R" belongs to no gender and
  // survives the pick. In the last case the gender picked is the one already stored, so the title
  // stays "D" although it does not match.
  const std::vector<Case> cases{Case{"M", "D", "Vrouw", "M"}, Case{"V", "M", "Man", "D"}, Case{"M", "R", "Vrouw", "R"},
                                Case{"M", "D", "Afdeling", "A"}, Case{"V", "D", "Vrouw", "D"}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.title) + " " + c.picked);
    // Every case stores a person of its own, because the earlier ones remain in the store; the
    // cancel below keeps their rows as seeded.
    const auto number = static_cast<std::int32_t>(i + 1);
    person({.number = number, .relation = 5, .name = "Vries", .gender = c.gender, .title = c.title});
    auto run = alone_form(Request::Change, number, 0, 0);
    Screen f = run.screen();
    f.choose("?PER:GESLACHT", c.picked);
    EXPECT_EQ(f.value("?PER:TITEL"), c.shown);
    cancel(run, f);
    EXPECT_EQ(run.result().response, 2);
  }
  // A title the user sets after picking the gender is the one stored: "OK" does not pick again.
  person({.number = 9, .relation = 5, .name = "Vries"});
  auto run = alone_form(Request::Change, 9, 0, 0);
  Screen f = run.screen();
  f.choose("?PER:GESLACHT", "Vrouw");
  f.choose("?PER:TITEL", "Dhr.");
  f.press("?OK");
  EXPECT_EQ(run.result().response, 1);
  // Gender "V" beside title "D" shows that saving did not derive the title again. Person 9 comes
  // last in the list, after the five cases.
  EXPECT_EQ(persons().back(), "9|5|Vries|V|D|NL| |||0");
}

TEST_F(PersoonFormTest, TheEmailAddressOpensTheMailButtonAndThePortalLoginWhoseSwitchesFollowIt) {
  person({.number = 1, .relation = 5, .name = "Vries"});
  auto run = relation_form(Request::Change, 1, 5, 0, 0, 1);
  Screen f = run.screen();
  // The relation is active on the portal here, so it is the missing addresses that keep these
  // controls disabled.
  for (const char* name : {"?PER:ONLINE", "?MailEmail", "?PER:EMAILUITSLUITING", "?MailEmailPrive",
                           "?PER:ONLINEHOLD", "?PER:ONLINEPRIJS"})
    EXPECT_FALSE(f.enabled(name)) << name;
  // Without a login the e-mail is free, the unlock button hidden and there is nothing to reset.
  EXPECT_TRUE(f.enabled("?PER:EMAIL"));
  EXPECT_TRUE(f.hidden("?BUTTON:UNLOCKEMAIL"));
  EXPECT_FALSE(f.enabled("?BUTTON:RESETPASSWORD"));

  // An address that cannot be one is refused where it is typed.
  f.type("?PER:EMAIL", "jan@vries");
  EXPECT_EQ(f.text("?Melding"), "Het e-mailadres jan@vries heeft na de @ geen volledig domein (zoals domein.nl).");
  EXPECT_EQ(f.focus(), "?PER:EMAIL");
  f.type("?PER:EMAIL", "jan@vries.nl");
  EXPECT_EQ(f.text("?Melding"), "");
  EXPECT_TRUE(f.enabled("?MailEmail"));
  EXPECT_TRUE(f.enabled("?PER:EMAILUITSLUITING"));
  // Each mail button follows its own address: the private one is still empty.
  EXPECT_FALSE(f.enabled("?MailEmailPrive"));
  ASSERT_TRUE(f.enabled("?PER:ONLINE"));
  f.check("?PER:ONLINE", true);
  EXPECT_TRUE(f.enabled("?PER:ONLINEHOLD"));
  EXPECT_TRUE(f.enabled("?PER:ONLINEPRIJS"));
  f.check("?PER:ONLINE", false);
  EXPECT_FALSE(f.enabled("?PER:ONLINEHOLD"));
  f.check("?PER:ONLINE", true);
  // An address emptied after the tick leaves a login without an address: refused.
  f.type("?PER:EMAIL", "");
  // The box is disabled but its tick remains, so the save itself has to catch a login without an
  // address.
  EXPECT_FALSE(f.enabled("?PER:ONLINE"));
  f.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.caption(), "Fout");
  EXPECT_EQ(box.message().text, "Een contactpersoon zonder e-mailadres kan niet online bestellen.");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(f.focus(), "?PER:EMAIL");
  // The online box is not ticked again: the stored 1 below shows that the tick survived the
  // refusal.
  f.type("?PER:EMAIL", "jan@vries.nl");
  f.press("?OK");
  EXPECT_EQ(run.result().response, 1);
  // The login is the address it logs in with.
  EXPECT_EQ(persons(), std::vector<std::string>{"1|5|Vries|M|D|NL| |jan@vries.nl|jan@vries.nl|1"});
}

TEST_F(PersoonFormTest, ALoginHoldersAddressIsLockedAndThePortalTabNeedsTheRightAndAnActiveRelation) {
  person({.number = 1, .relation = 5, .name = "Vries", .email = "jan@vries.nl", .login = "jan@vries.nl", .online = 1});
  person({.number = 2, .relation = 5, .name = "Webshop", .email = "shop@vries.nl"});
  struct Case {
    std::int32_t person;
    std::uint8_t right;   // 1 refuses right 51
    std::uint8_t online;  // the relation active on the portal
    bool usable;          // the portal tab and the unlock button
  };
  // Person 1 is locked by its login, person 2 by being the web-shop contact. The portal part is
  // usable only with right 51 granted (0) and the relation active (1); the second and third cases
  // each take away one of the two.
  for (const Case& c : {Case{1, 0, 1, true}, Case{1, 1, 1, false}, Case{1, 0, 0, false}, Case{2, 0, 1, true}}) {
    SCOPED_TRACE(std::to_string(c.person) + " " + std::to_string(c.right) + " " + std::to_string(c.online));
    // Set before the form is opened, and set back to 0 after the loop because the array is global
    // and outlives this test.
    GLO::USERBEVOEGDHEID[51] = c.right;
    // Person 2 is the relation's web-shop contact.
    auto run = relation_form(Request::Change, c.person, 5, 2, 2, c.online);
    Screen f = run.screen();
    EXPECT_EQ(f.enabled("?TabOnline"), c.usable);
    EXPECT_FALSE(f.hidden("?BUTTON:UNLOCKEMAIL"));
    EXPECT_EQ(f.enabled("?BUTTON:UNLOCKEMAIL"), c.usable);
    EXPECT_EQ(f.enabled("?BUTTON:RESETPASSWORD"), c.usable);
    // The address starts out locked even where the user may unlock it; the unlock button is the
    // way in.
    EXPECT_FALSE(f.enabled("?PER:EMAIL"));
    if (c.usable) {
      f.press("?BUTTON:UNLOCKEMAIL");
      EXPECT_TRUE(f.enabled("?PER:EMAIL"));
      f.type("?PER:TELEFOON", "0612345678");  // another field accepted keeps it open
      EXPECT_TRUE(f.enabled("?PER:EMAIL"));
    }
    // In the usable cases the phone number typed above is a change, so the form may ask before
    // closing; in the others nothing was touched. cancel() handles both.
    cancel(run, f);
    EXPECT_EQ(run.result().response, 2);
  }
  GLO::USERBEVOEGDHEID[51] = 0;
}

// The login key is the store's: also on the data server its e-mail is the same in any case.
class PersoonFormLoginTest : public PersoonFormTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    // Has to come before the base SetUp(), which reads the flag to choose the store.
    on_data_server_ = GetParam();
    PersoonFormTest::SetUp();
  }
};

TEST_P(PersoonFormLoginTest, ALoginEmailAnotherPersonOfAnyRelationUsesIsRefusedAndNothingStored) {
  person({.number = 1, .relation = 6, .name = "Smit", .email = "piet@smit.be", .login = "piet@smit.be", .online = 1});
  person({.number = 2, .relation = 5, .name = "Vries", .email = "jan@vries.nl"});
  auto run = relation_form(Request::Change, 2, 5, 0, 0, 1);
  Screen f = run.screen();
  // Differs from person 1's login only in case, and that person belongs to another relation:
  // neither makes the address free.
  f.type("?PER:EMAIL", "Piet@Smit.be");
  f.check("?PER:ONLINE", true);
  f.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.caption(), "Uniek e-mailadres vereist");
  EXPECT_EQ(box.message().text, "Het e-mailadres van de contactpersoon is niet uniek.");
  EXPECT_EQ(box.message().icon, rt::MessageIcon::Stop);
  box.answer(MessageAnswer::Ok);
  // The refused save must leave the form open, since the steps below go on in it.
  ASSERT_TRUE(f.open());
  EXPECT_EQ(f.focus(), "?PER:EMAIL");
  // Read from the store while the form is still open: no login and online 0, so the refusal came
  // before anything was written.
  EXPECT_EQ(persons()[1], "2|5|Vries|M|D|NL| |jan@vries.nl||0");

  f.type("?PER:EMAIL", "jan@vries.nl");
  f.press("?OK");
  EXPECT_EQ(run.result().response, 1);
  EXPECT_EQ(persons(), (std::vector<std::string>{"1|6|Smit|M|D|NL| |piet@smit.be|piet@smit.be|1",
                                                 "2|5|Vries|M|D|NL| |jan@vries.nl|jan@vries.nl|1"}));

  // A login holder that keeps its own address is no clash with itself.
  auto again = relation_form(Request::Change, 1, 6, 0, 0, 1);
  Screen own = again.screen();
  // A login holder's address is locked, so it is unlocked before typing. Only the case changes,
  // which matches the person's own login key, and both e-mail and login are stored as typed.
  own.press("?BUTTON:UNLOCKEMAIL");
  own.type("?PER:EMAIL", "PIET@smit.be");
  own.press("?OK");
  EXPECT_EQ(again.result().response, 1);
  EXPECT_EQ(persons()[0], "1|6|Smit|M|D|NL| |PIET@smit.be|PIET@smit.be|1");
}

// Runs each test on the embedded store (false) and on the data server (true).
INSTANTIATE_TEST_SUITE_P(Stores, PersoonFormLoginTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSql" : "Sqlite"; });

TEST_F(PersoonFormTest, AResetQueuesTheNewPasswordOnlyOnYesAndEvenWhenTheFormIsThenCancelled) {
  const auto portal = std::make_shared<RecordedPortal>();
  // The recording portal replaces the program-wide producers; the previous ones are kept and put
  // back at the end, so that later tests do not write into this recorder.
  const auto before = ovbase::set_sync_producers(portal);
  person({.number = 1, .relation = 5, .name = "Vries", .email = "jan@vries.nl", .login = "jan@vries.nl", .online = 1});
  auto run = relation_form(Request::Change, 1, 5, 0, 0, 1);
  Screen f = run.screen();
  f.press("?BUTTON:RESETPASSWORD");
  Screen box = run.screen();
  EXPECT_EQ(box.caption(), "Bevestiging");
  EXPECT_EQ(box.message().text, "Weet u zeker dat u het wachtwoord voor deze contactpersoon wilt resetten?");
  EXPECT_EQ(box.message().buttons, rt::MessageButtons::YesNo);
  // "No" is the default, so a reset takes a deliberate answer.
  EXPECT_EQ(box.message().default_answer, MessageAnswer::No);
  box.answer(MessageAnswer::No);
  EXPECT_EQ(f.focus(), "?Annuleren");
  EXPECT_EQ(portal->calls(), std::vector<std::string>{});

  f.press("?BUTTON:RESETPASSWORD");
  run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(f.focus(), "?Annuleren");
  // No question about throwing changes away comes up here: a reset does not count as a change to
  // the form.
  f.press("?Annuleren");
  EXPECT_EQ(run.result().response, 2);
  // One call for two presses: the first was answered with "No", and cancelling the form did not
  // withdraw the second.
  EXPECT_EQ(portal->calls(), std::vector<std::string>{"PER 1 NPW 1"});
  EXPECT_EQ(persons(), std::vector<std::string>{"1|5|Vries|M|D|NL| |jan@vries.nl|jan@vries.nl|1"});
  ovbase::set_sync_producers(before);
}

TEST_F(PersoonFormTest, AChangeTellsThePortalWhetherTheLoginIsNewKeptOrEnded) {
  const auto portal = std::make_shared<RecordedPortal>();
  const auto before = ovbase::set_sync_producers(portal);
  B2B::DIRECTSYNC = 1;
  struct Case {
    std::uint8_t online;  // stored
    bool checked;         // left so in the form
    std::vector<std::string> calls;
  };
  // In order: a login that is new, one that is kept, one that is ended and a person who never had
  // one. The first three give one call each, the last gives none although its change is saved too.
  const std::vector<Case> cases{{0, true, {"PER 1  1"}}, {1, true, {"PER 2  2"}}, {1, false, {"PER 3  3"}}, {0, false, {}}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    const auto number = static_cast<std::int32_t>(i + 1);
    const std::string mail = "p" + std::to_string(number) + "@vries.nl";
    // The pointers refer to mail, a named string that lives until the end of the iteration. A
    // login is seeded only where the person is online.
    person({.number = number, .relation = 5, .name = "Vries", .email = mail.c_str(),
            .login = c.online != 0 ? mail.c_str() : "", .online = c.online});
    auto run = relation_form(Request::Change, number, 5, 0, 0, 1);
    Screen f = run.screen();
    f.check("?PER:ONLINE", c.checked);
    // Gives every case a real change to save, also those where the tick already matches what is
    // stored.
    f.type("?PER:TELEFOON", "0512-123456");
    f.press("?OK");
    EXPECT_EQ(run.result().response, 1);
    EXPECT_EQ(portal->calls(), c.calls);
    // Emptied so that the next case compares only its own calls.
    portal->clear();
  }
  B2B::DIRECTSYNC = 0;
  ovbase::set_sync_producers(before);
}

TEST_F(PersoonFormTest, ADeleteOfAPersonWithALoginIsRefusedBeforeAnythingIsAsked) {
  // Relation 8 keeps person 2 as its web-shop contact; 3 holds no login.
  relation(8, "Loonbedrijf Bos", "D", "NL", 2);
  person({.number = 1, .relation = 8, .name = "Portaal", .email = "p@bos.nl", .login = "p@bos.nl", .online = 1});
  person({.number = 2, .relation = 8, .name = "Webshop", .email = "w@bos.nl"});
  person({.number = 3, .relation = 8, .name = "Vrij"});
  struct Case {
    bool relation_form;
    std::int32_t person;
    std::int32_t web, web_at_open;  // the relation form's web-shop contact now and as stored
    std::int32_t buffer;            // UpdatePersoon: the relation in the buffer
    const char* title;              // nullptr: asked, and deleted
  };
  // The order matters: person 3 is refused in the second case while assigned as web-shop contact,
  // and is really deleted in the last one, so that case has to stay at the end.
  for (const Case& c : {Case{true, 1, 0, 0, 8, "Login actief"},
                        // assigned in the relation form and not stored yet
                        Case{true, 3, 3, 0, 8, "Weblogin actief"},
                        // taken away in the relation form and not stored yet
                        Case{true, 2, 0, 2, 8, "Weblogin actief"},
                        Case{false, 1, 0, 0, 8, "Login actief"},
                        // the caller left another relation in the buffer
                        Case{false, 2, 0, 0, 5, "Login actief"},
                        Case{false, 3, 0, 0, 8, nullptr}}) {
    SCOPED_TRACE(std::to_string(c.person) + (c.relation_form ? " relatie" : " los"));
    auto run = c.relation_form ? relation_form(Request::Delete, c.person, c.buffer, c.web, c.web_at_open, 1)
                               : alone_form(Request::Delete, c.person, 0, c.buffer);
    Screen box = run.screen();
    // The first window to appear is a message in both outcomes, the refusal or the question
    // whether to delete, so the title tells them apart.
    ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
    if (c.title != nullptr) {
      EXPECT_EQ(box.caption(), c.title);
      EXPECT_EQ(box.message().text, "U kunt deze contactpersoon niet verwijderen.");
      EXPECT_EQ(box.message().icon, rt::MessageIcon::Stop);
      EXPECT_EQ(box.message().buttons, rt::MessageButtons::Ok);
      box.answer(MessageAnswer::Ok);
      EXPECT_EQ(run.result().response, 2);
    } else {
      box.answer(MessageAnswer::Yes);
      EXPECT_EQ(run.result().response, 1);
    }
  }
  // Of the three persons only number 3 is gone; the five refusals removed nothing.
  EXPECT_EQ(persons().size(), 2u);
}

TEST_F(PersoonFormTest, InterestTicksAreWrittenOnOkOnlyAlsoForANewPerson) {
  person({.number = 1, .relation = 5, .name = "Vries"});
  // Person 1 starts with interest 2, which is why only "Kunstmest" shows "1" in the first column
  // below.
  link(1, 2);
  {
    auto run = relation_form(Request::Change, 1, 5, 0, 0, 1);
    Screen f = run.screen();
    EXPECT_EQ(f.list("?Interesses").columns[1].header, "Omschrijving");
    EXPECT_EQ(f.rows("?Interesses"),
              (std::vector<std::vector<std::string>>{{"0", "Veevoer"}, {"1", "Kunstmest"}, {"0", "Zaaizaad"}}));
    f.edit_cell("?Interesses", 0, 0, "1");
    f.edit_cell("?Interesses", 1, 0, "0");
    EXPECT_EQ(f.rows("?Interesses")[0][0], "1");
    f.press("?Annuleren");
    // Edited ticks count as changes, so cancelling asks first. After "Yes" the store still holds
    // only interest 2.
    Screen ask = run.screen();
    ASSERT_EQ(ask.kind(), rt::ui::WindowKind::Message);
    ask.answer(MessageAnswer::Yes);
    EXPECT_EQ(run.result().response, 2);
    EXPECT_EQ(interests_of(1), std::vector<std::int64_t>{2});
  }
  {
    auto run = relation_form(Request::Change, 1, 5, 0, 0, 1);
    Screen f = run.screen();
    f.edit_cell("?Interesses", 0, 0, "1");
    f.edit_cell("?Interesses", 1, 0, "0");
    f.edit_cell("?Interesses", 2, 0, "1");
    f.press("?OK");
    EXPECT_EQ(run.result().response, 1);
    // Row r holds interest r + 1 here: rows 0 and 2 ticked give 1 and 3, and unticking row 1
    // removed the link to 2.
    EXPECT_EQ(interests_of(1), (std::vector<std::int64_t>{1, 3}));
  }
  // A new person takes its ticks under the number its insert gave it.
  auto run = alone_form(Request::Insert, 0, 5, 5);
  Screen f = run.screen();
  // The two forms head this column differently: "Omschrijving" when opened from the relation,
  // "Interesse" on its own.
  EXPECT_EQ(f.list("?Interesses").columns[1].header, "Interesse");
  ASSERT_TRUE(f.enabled("?Interesses"));
  f.edit_cell("?Interesses", 1, 0, "1");
  f.type("?PER:NAAM", "Bakker");
  f.press("?OK");
  EXPECT_EQ(run.result().response, 1);
  // Person 1 already exists, so the insert gives number 2. The tick was set before that number
  // existed and is still stored under it.
  EXPECT_EQ(interests_of(2), std::vector<std::int64_t>{2});
}

TEST_F(PersoonFormTest, TheFormOnItsOwnChoosesADebtorOrCreditorUnlessTheRelationIsFixed) {
  person({.number = 1, .relation = 5, .name = "Vries"});
  {
    // From the customer relationship window: the relation stays.
    auto run = alone_form(Request::Change, 1, 5, 5);
    Screen f = run.screen();
    // The portal controls are not part of this form at all, rather than being disabled or hidden
    // in it.
    EXPECT_EQ(f.snapshot()->find("?TabOnline"), nullptr);
    EXPECT_EQ(f.snapshot()->find("?BUTTON:UNLOCKEMAIL"), nullptr);
    EXPECT_EQ(f.tooltip("?OK"), "Gegevens opslaan");
    EXPECT_EQ(f.text("?PER:RELATIENaam"), "Akkerbouw De Vries");
    for (const char* name : {"?PER:RELATIE", "?PER:RELATIEZoek"}) EXPECT_FALSE(f.enabled(name)) << name;
    f.press("?Annuleren");
    EXPECT_EQ(run.result().response, 2);
  }
  // From the person list: the lookup of debtors and creditors, no prospects.
  auto run = alone_form(Request::Change, 1, 0, 0);
  Screen f = run.screen();
  EXPECT_EQ(f.text("?PER:RELATIENaam"), "Akkerbouw De Vries");
  EXPECT_EQ(f.tooltip("?PER:RELATIEZoek"), "Selecteer een debiteur of crediteur (F6)");
  f.press("?PER:RELATIEZoek");
  Screen list = run.screen();
  EXPECT_EQ(list.procedure(), "SelectRelatie");
  // The row is searched by name in column 3, so the test does not depend on the order of the list;
  // the same loop checks that the prospect is absent.
  int smit = -1;
  const auto rows = list.rows("?Browse");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NE(rows[i][3], "Prospect Jansen");
    if (rows[i][3] == "Handelshuis Smit") smit = static_cast<int>(i);
  }
  // Stops the test when the relation was not found, before -1 could be used as a row.
  ASSERT_GE(smit, 0);
  list.open_row("?Browse", smit);
  EXPECT_EQ(f.text("?PER:RELATIENaam"), "Handelshuis Smit");
  // A number no relation has opens the lookup as well.
  f.type("?PER:RELATIE", "99");
  Screen again = run.screen();
  EXPECT_EQ(again.procedure(), "SelectRelatie");
  // Closed without a choice; the form then accepts a valid number typed directly, and 6 is what
  // gets stored.
  again.close();
  f.type("?PER:RELATIE", "6");
  f.press("?OK");
  EXPECT_EQ(run.result().response, 1);
  EXPECT_EQ(persons(), std::vector<std::string>{"1|6|Vries|M|D|NL| |||0"});
}

TEST_F(PersoonFormTest, AViewChangesNothingYetItsMailButtonsWork) {
  person({.number = 1, .relation = 5, .name = "Vries", .email = "jan@vries.nl", .login = "jan@vries.nl", .online = 1});
  auto run = relation_form(Request::View, 1, 5, 0, 0, 1);
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Contactpersoon raadplegen");
  // Text fields become read-only, while the choices and buttons below are disabled, so the two
  // groups are checked differently.
  for (const char* name : {"?PER:NAAM", "?PER:POSTCODE", "?PER:TELEFOONPRIVE"}) EXPECT_TRUE(f.read_only(name)) << name;
  for (const char* name : {"?PER:GESLACHT", "?PER:TITEL", "?PER:FUNCTIE", "?PER:LANDZoek", "?BUTTON:UNLOCKEMAIL",
                           "?BUTTON:RESETPASSWORD"})
    EXPECT_FALSE(f.enabled(name)) << name;
  EXPECT_TRUE(f.enabled("?MailEmail"));
  f.press("?OK");
  const Outcome out = run.result();
  // "OK" in a view gives the same response as a cancel, since nothing was saved.
  EXPECT_EQ(out.response, 2);
  EXPECT_EQ(out.saved, 0);
}

TEST_F(PersoonFormTest, OnlyTheFormOnItsOwnOpensWhereTheUserLeftIt) {
  person({.number = 1, .relation = 5, .name = "Vries"});
  const rt::WindowPlacement moved{.x = 40, .y = 30, .width = 560, .height = 420};
  // A view is enough here: it can be closed with "OK" without storing a person, so only the
  // placement can differ between the two openings.
  for (const bool alone : {true, false}) {
    SCOPED_TRACE(alone ? "UpdatePersoon" : "UpdateRelatiePersoon");
    auto first = alone ? alone_form(Request::View, 1, 0, 0) : relation_form(Request::View, 1, 5, 0, 0, 1);
    Screen f = first.screen();
    f.resize(moved);
    f.press("?OK");
    first.result();
    auto again = alone ? alone_form(Request::View, 1, 0, 0) : relation_form(Request::View, 1, 5, 0, 0, 1);
    Screen a = again.screen();
    // The comparison must equal alone: true for the form on its own, which reopens at the moved
    // placement, and false for the one opened from a relation, which must not.
    EXPECT_EQ(a.snapshot()->placement == moved, alone);
    a.press("?OK");
    again.result();
  }
}

}  // namespace
}  // namespace ovmaster::testing
