#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/article_codes.h"
#include "ovlogic/settings.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/data/file_manager.h"

namespace ovlogic::testing {
namespace {

using namespace Ovlogic;

using ArticleCodes = OvlogicTest;

TEST_F(ArticleCodes, TheLengthFollowsThePositionsExactOrAtMost) {
  struct Case {
    const char* code;
    int positions;
    bool variable;
    const char* fault;
  };
  const Case cases[] = {
      {"", 6, false, "U bent verplicht een artikelcode op te geven."},
      {"   ", 0, true, "U bent verplicht een artikelcode op te geven."},
      {"ABC123", 6, false, ""},
      {"ABC123  ", 6, false, ""},  // trailing blanks do not count
      {"ABC12", 6, false, "De artikelcode moet uit 6 posities bestaan."},
      {"ABC1234", 6, false, "De artikelcode moet uit 6 posities bestaan."},
      {"ABC12", 6, true, ""},
      {"ABC1234", 6, true, "De artikelcode mag uit maximaal 6 posities bestaan."},
      {"ÉÉN", 3, false, ""},  // characters, not bytes
      {"X", 0, false, ""},    // no length set: any length
      {"X", 15, false, ""},   // a length the code field cannot hold: no rule
      {"ABCDEFGHIJKLMN", 14, false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(article_code_length_fault(c.code, c.positions, c.variable), c.fault)
        << "'" << c.code << "' " << c.positions << (c.variable ? " var" : "");
}

// The settings of the open administration and the stored articles decide; the buffer and the
// manager's record stay as they were.
TEST_F(ArticleCodes, TheCheckReadsTheSettingsAndTheStoredArticles) {
  BST::ARTIKEL = std::string("ART001");
  BST::GROEP = std::string("GRP001");
  ovbase::init_thread_managers(program_errors());
  rt::FileManager& groups = *Access::GROEP;
  ASSERT_EQ(groups.open(), rt::Severity::Benign);
  GRP.clear();
  GRP.NUMMER = 1;
  GRP.SOORT = "A";
  ASSERT_EQ(groups.insert(), rt::Severity::Benign);
  groups.close();
  rt::FileManager& articles = *Access::ARTIKEL;
  ASSERT_EQ(articles.open(), rt::Severity::Benign);
  for (const char* code : {"AAA1", "BBB2"}) {
    ART.clear();
    ART.CODE = code;
    ART.OMSCHRIJVING = std::string("Artikel ") + code;
    ART.GROEP = 1;
    ASSERT_EQ(articles.insert(), rt::Severity::Benign);
  }
  PUTBASISVAR(GLO::ADMIN.load(), "PositiesArtikel", "4");

  // The form of article BBB2, as read.
  ART.CODE = "BBB2";
  ASSERT_EQ(articles.fetch(ART.CodeKey), rt::Severity::Benign);
  ART.OMSCHRIJVING = "in bewerking";
  EXPECT_EQ(CHECKARTIKELCODE(0), "");  // its own code
  ART.CODE = "aaa1";                    // another article's, in any case
  EXPECT_EQ(CHECKARTIKELCODE(0), "Er bestaat al een artikel met de code aaa1.");
  EXPECT_EQ(ART.OMSCHRIJVING.str(), "in bewerking");
  EXPECT_EQ(articles.position().values->field(1).get_text(), "BBB2");

  // A new article may not take any stored code, that of the article last read included.
  ART.CODE = "BBB2";
  EXPECT_EQ(article_code_fault(true), "Er bestaat al een artikel met de code BBB2.");
  ART.CODE = "CCC3";
  EXPECT_EQ(article_code_fault(true), "");
  ART.CODE = "CC3";
  EXPECT_EQ(article_code_fault(true), "De artikelcode moet uit 4 posities bestaan.");
  PUTBASISVAR(GLO::ADMIN.load(), "PositiesArtikelVar", "1");
  EXPECT_EQ(article_code_fault(true), "");
  EXPECT_EQ(ART.CODE.str(), "CC3");
  articles.close();
}

}  // namespace
}  // namespace ovlogic::testing
