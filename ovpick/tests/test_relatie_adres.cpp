// The relation address form: only a change (or a view) of an existing relation's name and
// street address, with the caller's buffer as stored, or as handed over when cancelled.
#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie_adres.h"
#include "ovpick/tests/address_support.h"

namespace ovpick::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::Request;
using rt::ui::testing::Screen;

// Drives UpdateRelatieAdres through its screens and then checks two places: the REL buffer the
// caller is left with and the row in the table. SetUp stores relation 12; form() fetches it,
// changes the place in the buffer only and runs the form with the given request. "Ede" in the
// table against "Ede Gld" in the buffer therefore tells which of the two a result came from.
// stored() reads the table again, so call it after run.result().
class RelatieAdresTest : public AddressTest {
protected:
  void SetUp() override {
    AddressTest::SetUp();
    country("NL", "Nederland");
    stored_row(Access::GROEP, [] {
      GRP.NUMMER = 1;
      GRP.SOORT = "D";
      GRP.NAAM = "Loonwerkers";
    });
    stored_row(Access::RELATIE, [] {
      REL.NUMMER = 12;
      REL.GROEP = 1;
      REL.LAND = "NL";
      REL.SOORT = "D";
      REL.NAAM = "Loonbedrijf Bos";
      // Street and number stand together here and HUISNUMMER stays 0, which is the state the split
      // starts from.
      REL.ADRES = "Molenweg 14a";
      REL.PLAATS = "Ede";
    });
  }
  struct Outcome {
    int response = 0;
    std::string buffer;  // "name|street|number|addition|place" of the caller's buffer afterwards
  };
  // The form on relation 12, whose buffer the caller changed (the place) without storing it.
  rt::ui::testing::Run<Outcome> form(Request request) {
    return driver_->start("UpdateRelatieAdres", [request] {
      Relate::RELATIE->open();
      REL.NUMMER = 12;
      Access::RELATIE->fetch(REL.NummerKey);
      // Must come after the fetch, which would overwrite it. Nothing is written here, so the table
      // keeps "Ede" unless the form saves.
      REL.PLAATS = "Ede Gld";
      ovlogic::set_request(request);
      UpdateRelatieAdres();
      // Taken as soon as the form returns, before the close. The response is 1 after a save and 2
      // after a refusal, a cancel or a view.
      Outcome out{GLOBALRESPONSE, REL.NAAM.str() + "|" + REL.ADRES.str() + "|" + std::to_string(REL.HUISNUMMER.value()) +
                                      "|" + REL.TOEVOEGING.str() + "|" + REL.PLAATS.str()};
      Relate::RELATIE->close();
      return out;
    });
  }
  static std::string stored() {
    Access::RELATIE->open();
    REL.NUMMER = 12;
    // Fetching again replaces what REL held, so the text shows the table: "Molenweg 14a|0||Ede"
    // for an untouched row.
    Access::RELATIE->fetch(REL.NummerKey);
    std::string out = REL.ADRES.str() + "|" + std::to_string(REL.HUISNUMMER.value()) + "|" + REL.TOEVOEGING.str() + "|" +
                      REL.PLAATS.str();
    Access::RELATIE->close();
    return out;
  }
};

TEST_F(RelatieAdresTest, ANewOrDeletedRelationIsRefusedWithoutOpeningTheForm) {
  struct Case {
    Request request;
    const char* text;
  };
  for (const Case& c : {Case{Request::Insert, "Met dit formulier kunt u geen item toevoegen"},
                        Case{Request::Delete, "Met dit formulier kunt u geen item verwijderen"}}) {
    auto run = form(c.request);
    Screen box = run.screen();
    EXPECT_EQ(box.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(box.caption(), "Ongeldige actie");
    EXPECT_EQ(box.message().text, c.text);
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result().response, 2);
  }
  // Still "Ede": a refused request does not store the caller's own change either.
  EXPECT_EQ(stored(), "Molenweg 14a|0||Ede");
}

TEST_F(RelatieAdresTest, SplittingTheStreetStoresItAndTheCallerSeesTheStoredRelation) {
  auto run = form(Request::Change);
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Adres aanpassen");
  EXPECT_EQ(f.tooltip("?REL:ADRES"), "Geef hier het bezoekadres op");
  EXPECT_EQ(f.value("?REL:HUISNUMMER"), "      ");  // blank while 0
  f.type("?REL:ADRES", "Molenweg");
  f.type("?REL:HUISNUMMER", "14");
  f.type("?REL:TOEVOEGING", "a");
  f.press("?OK");
  const Outcome out = run.result();
  EXPECT_EQ(out.response, 1);
  // The place was not typed on the form, yet the save stores the caller's pending "Ede Gld" along
  // with the split address.
  EXPECT_EQ(out.buffer, "Loonbedrijf Bos|Molenweg|14|a|Ede Gld");
  EXPECT_EQ(stored(), "Molenweg|14|a|Ede Gld");
}

TEST_F(RelatieAdresTest, CancellingAsksFirstAndGivesTheCallerItsBufferBackAsHandedOver) {
  auto run = form(Request::Change);
  Screen f = run.screen();
  f.type("?REL:HUISNUMMER", "14");
  f.press("?Annuleren");
  Screen ask = run.screen();
  EXPECT_EQ(ask.message().text, "Weet u zeker dat u wilt annuleren?");
  ask.answer(MessageAnswer::No);
  EXPECT_TRUE(f.open());
  // Answering No keeps the typed number, shown right-aligned in six positions.
  EXPECT_EQ(f.value("?REL:HUISNUMMER"), "    14");
  f.press("?Annuleren");
  run.screen().answer(MessageAnswer::Yes);
  const Outcome out = run.result();
  EXPECT_EQ(out.response, 2);
  // The typed 14 is back to 0 while "Ede Gld" stays: the buffer returns to its state at the call,
  // not to the stored row.
  EXPECT_EQ(out.buffer, "Loonbedrijf Bos|Molenweg 14a|0||Ede Gld");
  EXPECT_EQ(stored(), "Molenweg 14a|0||Ede");

  auto view = form(Request::View);
  Screen v = view.screen();
  for (const char* name : {"?REL:NAAM", "?REL:NAAMEXTRA", "?REL:ADRES", "?REL:HUISNUMMER", "?REL:TOEVOEGING"})
    EXPECT_TRUE(v.read_only(name)) << name;
  v.press("?OK");
  EXPECT_EQ(view.result().response, 2);
}

}  // namespace
}  // namespace ovpick::testing
