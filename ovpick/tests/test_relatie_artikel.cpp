// The form of a customer's own article code: the article looked up by what was typed, the
// description beside it, and the requests that only show or delete the row.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovlogic/windows.h"
#include "ovpick/ovpick.h"
#include "ovpick/relatie_artikel.h"
#include "ovpick/tests/address_support.h"
#include "runtime/ui/form_manager.h"
#include "runtime/ui/kit/form.h"

namespace ovpick::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::Request;
using rt::ui::testing::Screen;

// The article lookup as the form calls it: it notes the code it was opened on and, when told
// to, chooses an article (else it is left without a choice).
thread_local std::vector<std::string>* t_opened_on = nullptr;
thread_local const char* t_choose = nullptr;
void ArticleLookup(std::string_view argument) {
  const rt::ui::Request request = ovlogic::take_request();
  if (t_opened_on != nullptr) t_opened_on->push_back(std::string(argument) + ":" + std::to_string(static_cast<int>(request)) + ":" + ART.CODE.str());
  if (t_choose == nullptr) {
    ovlogic::set_response(rt::ui::Response::Cancelled);
    return;
  }
  ART.CODE = t_choose;
  Access::ARTIKEL->fetch(ART.CodeKey);
  ovlogic::set_response(rt::ui::Response::Completed);
}

class RelatieArtikelTest : public AddressTest {
protected:
  void SetUp() override {
    AddressTest::SetUp();
    relation(7, "Tuincentrum Groen");
    article("APPEL", "Elstar appel");
    article("PEER", "Handpeer");
  }
  void code(const char* own, const char* customers) {
    stored_row(Access::RELATIEARTIKEL, [&] {
      RLA.RELATIE = 7;
      RLA.ARTIKEL = own;
      RLA.ARTIKELRELATIE = customers;
    });
  }
  static std::vector<std::string> codes() {
    std::vector<std::string> out;
    Access::RELATIEARTIKEL->open();
    Access::RELATIEARTIKEL->set(&RLA.RelatieKey);
    while (Access::RELATIEARTIKEL->try_next() == rt::data::Status::Ok)
      out.push_back(std::to_string(RLA.RELATIE.value()) + "|" + RLA.ARTIKEL.str() + "|" + RLA.ARTIKELRELATIE.str());
    Access::RELATIEARTIKEL->close();
    return out;
  }
  // The form with the stand-in lookup, on the row of `own` (a new row of relation 7 for an insert).
  rt::ui::testing::Run<int> form(Request request, const char* own = "", const char* choose = nullptr) {
    return driver_->start("UpdateRelatieArtikel", [this, request, own, choose] {
      t_opened_on = &opened_on_;
      t_choose = choose;
      Relate::RELATIEARTIKEL->open();
      RLA.clear();
      RLA.RELATIE = 7;
      RLA.ARTIKEL = own;
      if (*own != 0) Access::RELATIEARTIKEL->fetch(RLA.RelatieKey);
      // As the relation's list primes a new code: with its relation.
      RELATIEARTIKEL parent;
      parent.RELATIE = 7;
      const rt::ui::PrimeScope prime(*Access::RELATIEARTIKEL, {{&RLA.RELATIE, &parent.RELATIE}});
      rt::ui::FormDecl d = relatie_artikel_form();
      d.tabs[0].fields[0].lookup.list_with = ArticleLookup;
      ovlogic::set_request(request);
      ovlogic::run_form(d, Ovpick::settings());
      Relate::RELATIEARTIKEL->close();
      return int{GLOBALRESPONSE};
    });
  }
  std::vector<std::string> opened_on_;
};

TEST_F(RelatieArtikelTest, ATypedCodeOfAnArticleIsTakenAsItStandsAndAnyOtherOpensTheLookup) {
  auto run = form(Request::Insert, "", "PEER");
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Toevoegen code");
  EXPECT_EQ(f.tooltip("?RLA:ARTIKEL"), "Geef hier uw eigen artikelcode op");
  EXPECT_EQ(f.tooltip("?RLA:ARTIKELZoek"), "Selecteer een artikel (F6)");
  f.type("?RLA:ARTIKEL", "APPEL");
  EXPECT_EQ(f.text("?RLA:ARTIKELNaam"), "Elstar appel");
  EXPECT_TRUE(opened_on_.empty());
  // Not an article: the lookup opens on the typed code and its choice replaces it.
  f.type("?RLA:ARTIKEL", "PE");
  EXPECT_EQ(opened_on_, std::vector<std::string>{":4:PE"});
  EXPECT_EQ(f.value("?RLA:ARTIKEL"), "PEER");
  EXPECT_EQ(f.text("?RLA:ARTIKELNaam"), "Handpeer");
  f.type("?RLA:ARTIKELRELATIE", "HP-100");
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(codes(), std::vector<std::string>{"7|PEER|HP-100"});
}

TEST_F(RelatieArtikelTest, ALookupLeftWithoutAChoiceKeepsTheCodeAndTheFocusAndOkRefusesIt) {
  auto run = form(Request::Insert);
  Screen f = run.screen();
  f.type("?RLA:ARTIKEL", "KIWI");
  EXPECT_EQ(opened_on_, std::vector<std::string>{":4:KIWI"});
  EXPECT_EQ(f.value("?RLA:ARTIKEL"), "KIWI");
  EXPECT_EQ(f.focus(), "?RLA:ARTIKEL");
  EXPECT_EQ(f.text("?RLA:ARTIKELNaam"), "");
  f.press("?OK");
  // "OK" looks the code up again; left again without a choice, nothing is stored.
  EXPECT_EQ(run.screen().ref(), f.ref());
  EXPECT_EQ(opened_on_.size(), 2u);
  EXPECT_EQ(f.focus(), "?RLA:ARTIKEL");
  EXPECT_NE(f.text("?Melding"), "");
  EXPECT_TRUE(codes().empty());
  f.press("?Annuleren");
  run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), 2);
}

TEST_F(RelatieArtikelTest, AViewChangesNothingAndADeleteOnlyAsks) {
  code("APPEL", "EA-1");
  auto view = form(Request::View, "APPEL");
  Screen f = view.screen();
  EXPECT_EQ(f.caption(), "Code raadplegen");
  EXPECT_EQ(f.text("?RLA:ARTIKELNaam"), "Elstar appel");
  EXPECT_TRUE(f.read_only("?RLA:ARTIKEL"));
  EXPECT_TRUE(f.read_only("?RLA:ARTIKELRELATIE"));
  EXPECT_FALSE(f.enabled("?RLA:ARTIKELZoek"));
  f.press("?OK");
  EXPECT_EQ(view.result(), 2);
  EXPECT_TRUE(opened_on_.empty());

  for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
    auto remove = form(Request::Delete, "APPEL");
    Screen ask = remove.screen();
    EXPECT_EQ(ask.caption(), "Bevestig verwijderen");
    EXPECT_EQ(ask.message().text, "Weet u zeker dat u het geselecteerde record wilt verwijderen?");
    ask.answer(answer);
    EXPECT_EQ(remove.result(), answer == MessageAnswer::Yes ? 1 : 2);
    EXPECT_EQ(codes().size(), answer == MessageAnswer::Yes ? 0u : 1u);
  }
}

}  // namespace
}  // namespace ovpick::testing
