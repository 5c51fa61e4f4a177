// The web shop's envelope against trees written out by hand, element by element (the layout of
// the text is free); and its Latin-1 as the service gets it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/connectors/web_envelope.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/connectors/tests/element_tree.h"

namespace ovbase::connectors {
namespace {

using testing::element_tree;

class WebEnvelopeTest : public ::testing::Test {
protected:
  void SetUp() override {
    GLO::WEBSERVICE = "urn:kwtservice";
    GLO::WEBLICENTIE = "L-0042";
    GLO::WEBGEBRUIKERSNAAM = "winkel";
    GLO::WEBWACHTWOORD = "Geheim!9";
  }
  void TearDown() override {
    GLO::WEBSERVICE = "";
    GLO::WEBLICENTIE = "";
    GLO::WEBGEBRUIKERSNAAM = "";
    GLO::WEBWACHTWOORD = "";
  }
};

TEST_F(WebEnvelopeTest, APerTableMessageIsTheLoginThenThePayload) {
  WebEnvelope e;
  ASSERT_TRUE(e.start("KWT_SYNC_Merken", web_action_word(2)));
  ASSERT_TRUE(e.open("Merken") && e.open("arrMerk") && e.value("Nummer", "12") &&
              e.value("Naam", "Caf\xC3\xA9 \xC5\x81\xC3\xB3" "d\xC5\xBA & Zn") && e.value("Afbeelding", "") &&
              e.value("StopOnErrors", "?"));
  const std::optional<std::string> text = e.finish();
  ASSERT_TRUE(text);
  const std::string b = "soapenv:Envelope/soapenv:Body/urn:KWT_SYNC_Merken";
  EXPECT_EQ(element_tree(*text), (std::vector<std::string>{
                                     "soapenv:Envelope@xmlns:soapenv = http://schemas.xmlsoap.org/soap/envelope/",
                                     "soapenv:Envelope@xmlns:urn = urn:kwtservice",
                                     b + "/Login/LIC = L-0042",
                                     b + "/Login/GN = winkel",
                                     b + "/Login/PWD = ",
                                     b + "/Login/Actie = UPD",
                                     b + "/Login/OvrimVersie = 2.73",
                                     b + "/Merken/arrMerk/Nummer = 12",
                                     b + "/Merken/arrMerk/Naam = Caf\xC3\xA9 \xC5\x81\xC3\xB3" "d\xC5\xBA & Zn",
                                     b + "/Merken/arrMerk/Afbeelding = ",
                                     b + "/Merken/arrMerk/StopOnErrors = ?",
                                 }));
  // Latin-1 as the service reads it: é and ó as bytes, Ł and ź as references.
  EXPECT_EQ(text->rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u);
  EXPECT_NE(text->find("Caf\xE9 &#321;\xF3" "d&#378; &amp; Zn"), std::string::npos) << *text;
  // The service password is never in the stored text.
  EXPECT_EQ(text->find("Geheim"), std::string::npos);
}

TEST_F(WebEnvelopeTest, TheSearchReindexHasNoVersion) {
  WebEnvelope e;
  ASSERT_TRUE(e.start("KWT_RPC_ReindexSearch", web_action_word(0), false));
  ASSERT_TRUE(e.value("ArtikelCode", "A-1"));
  const std::string b = "soapenv:Envelope/soapenv:Body/urn:KWT_RPC_ReindexSearch";
  EXPECT_EQ(element_tree(e.finish().value()),
            (std::vector<std::string>{"soapenv:Envelope@xmlns:soapenv = http://schemas.xmlsoap.org/soap/envelope/",
                                      "soapenv:Envelope@xmlns:urn = urn:kwtservice", b + "/Login/LIC = L-0042",
                                      b + "/Login/GN = winkel", b + "/Login/PWD = ", b + "/Login/Actie = ?",
                                      b + "/ArtikelCode = A-1"}));
}

TEST_F(WebEnvelopeTest, ActionsGiveTheirWordAndTheirDescription) {
  const struct {
    int action;
    const char* word;
    const char* description;
  } cases[] = {{1, "INS", "Verkoopprijs toevoegen"},  {2, "UPD", "Verkoopprijs wijzigen"},
               {3, "DEL", "Verkoopprijs verwijderen"}, {0, "?", "Verkoopprijs verwijderen"},
               {4, "?", "Verkoopprijs verwijderen"},  {255, "?", "Verkoopprijs verwijderen"}};
  for (const auto& c : cases) {
    EXPECT_EQ(web_action_word(c.action), c.word) << c.action;
    EXPECT_EQ(web_description("Verkoopprijs", c.action), c.description) << c.action;
  }
}

TEST_F(WebEnvelopeTest, AnEnvelopeThatFailedGivesNoText) {
  WebEnvelope e;
  EXPECT_FALSE(e.open("x"));  // not started
  EXPECT_FALSE(e.finish());
  ASSERT_TRUE(e.start("KWT_SYNC_Merken", "INS"));
  EXPECT_TRUE(e.finish());
  EXPECT_FALSE(e.value("Naam", "x"));  // handed over: nothing more goes in
  EXPECT_FALSE(e.finish());
}

}  // namespace
}  // namespace ovbase::connectors
