// What a document's mail window asks of the library: the customer's addresses, the datasheets
// of the order's articles, whether mail can go out, and the layouts of one kind.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/document_mail.h"
#include "ovlogic/tests/price_world.h"

namespace ovlogic::testing {
namespace {

// One list of tables drives both the naming in SetUp and the clearing in TearDown, so a table
// added here is handled in both.
#define DOCUMENT_MAIL_TABLES(X) X(PERSOON) X(AFLEVERADRES) X(REGEL)

class DocumentMail : public PriceWorld {
protected:
  void SetUp() override {
    PriceWorld::SetUp();
    // A skip in the base class returns only from its own SetUp, so it has to be looked for here
    // before going on.
    if (IsSkipped()) return;
// The table's name is turned into text and put behind the administration's number: PERSOON becomes
// \001\PERSOON. The names must be set before a test inserts into these tables.
#define NAME_FILE(table) BST::table = std::string("\\001\\" #table);
    DOCUMENT_MAIL_TABLES(NAME_FILE)
#undef NAME_FILE
  }
  // The file names, the queue and the mail settings are globals that outlive the test, so they are
  // emptied before the base class takes down its part.
  void TearDown() override {
#define CLEAR_NAME(table) BST::table = std::string();
    DOCUMENT_MAIL_TABLES(CLEAR_NAME)
#undef CLEAR_NAME
    GLO::MAPDATASHEET = "";
    GLO::BIJLAGEQUEUE.clear();
    SMTP::SERVER = "";
    SMTP::PORT = 0;
    SMTP::SENDERADDRESS = "";
    PriceWorld::TearDown();
  }

  // The line number is given as text because it is a decimal field.
  static void line(int order, const char* number, const char* article) {
    insert(Access::REGEL, [&] {
      REG.VERKOOPORDER = order;
      REG.VERKOOPORDERREGEL = dec(number);
      REG.ARTIKEL = article;
    });
  }
};

// Person first, then the relation, then the delivery address; an address excluded from mail,
// a blank and a repeat (in other capitals) are left out; what the caller had is gone.
TEST_P(DocumentMail, AddressesComePersonRelationDeliveryWithoutRepeats) {
  group(20, "D", "0");
  // Relation 200 has an address but is excluded from mail, so it must give an empty list, just
  // like the unknown relation 999.
  for (const auto& [number, email, excluded] : {std::tuple{100, "Inkoop@Klant.nl", 0}, std::tuple{200, "info@boer.nl", 1}})
    insert(Access::RELATIE, [&] {
      REL.NUMMER = number;
      REL.SOORT = "D";
      REL.LAND = "NL";
      REL.NAAM = "Klant";
      REL.GROEP = 20;
      REL.EMAIL = email;
      REL.EMAILUITSLUITING = excluded;
    });
  insert(Access::PERSOON, [] {
    PER.NUMMER = 7;
    PER.RELATIE = 100;
    PER.GESLACHT = "M";
    PER.TITEL = "D";
    PER.EMAIL = "jan@klant.nl";
  });
  insert(Access::PERSOON, [] {
    PER.NUMMER = 8;
    PER.RELATIE = 100;
    PER.GESLACHT = "M";
    PER.TITEL = "D";
    PER.EMAIL = "piet@klant.nl";
    PER.EMAILUITSLUITING = 1;
  });
  insert(Access::AFLEVERADRES, [] {
    AFL.RELATIE = 100;
    AFL.NUMMER = 2;
    AFL.EMAIL = "inkoop@klant.nl";
  });
  insert(Access::AFLEVERADRES, [] {
    AFL.RELATIE = 100;
    AFL.NUMMER = 3;
    AFL.EMAIL = "magazijn@klant.nl";
  });

  struct Case {
    int relation, person, delivery;
    std::vector<std::string> addresses;
  };
  // Delivery address 2 repeats the relation's address in lower case, so it is dropped and the
  // spelling met first stays. Person 8 is excluded, which leaves the relation's address alone.
  for (const Case& c : {Case{100, 7, 3, {"jan@klant.nl", "Inkoop@Klant.nl", "magazijn@klant.nl"}},
                        Case{100, 7, 2, {"jan@klant.nl", "Inkoop@Klant.nl"}},
                        Case{100, 8, 0, {"Inkoop@Klant.nl"}},
                        Case{200, 0, 0, {}},
                        Case{999, 0, 0, {}}}) {
    SCOPED_TRACE(std::to_string(c.relation) + "/" + std::to_string(c.person) + "/" + std::to_string(c.delivery));
    // The list starts with an old address to show that the call replaces the contents, also when
    // it finds nothing.
    std::vector<std::string> list = {"oud@adres.nl"};
    Ovlogic::GETEMAILADRESSEN(list, c.relation, c.person, c.delivery);
    EXPECT_EQ(list, c.addresses);
  }
}

// One entry per datasheet: the article's own, else its group's; a bare name under the folder,
// a full path as it stands; articles without either are left out.
TEST_P(DocumentMail, DatasheetsOfTheOrdersArticlesEachOnceAndMarked) {
  GLO::MAPDATASHEET = "/data/sheets";
  insert(Access::GROEP, [] {
    GRP.NUMMER = 10;
    GRP.SOORT = "A";
    GRP.DATASHEET = "groep10.pdf";
  });
  group(20, "A", "0");
  article("A1", 10);
  article("A2", 20);
  article("A3", 20);
  // A4 has a full path, which is used unchanged. A5 has its own sheet although its group 10 has
  // one too, and its own must win.
  for (const auto& [code, group, sheet] : {std::tuple{"A4", 20, "/elders/a4.pdf"}, std::tuple{"A5", 10, "a5.pdf"}})
    insert(Access::ARTIKEL, [&] {
      ART.CODE = code;
      ART.OMSCHRIJVING = "Artikel";
      ART.GROEP = group;
      ART.DATASHEET = sheet;
    });
  // The expected three files follow the order of the lines: A1 takes the sheet of group 10, A2 has
  // none, A4 and A5 bring their own, and the second A1 adds nothing. A3 is on order 2.
  line(1, "1", "A1");
  line(1, "2", "A2");
  line(1, "3", "A4");
  line(1, "4", "A5");
  line(1, "5", "A1");
  line(2, "1", "A3");
  // An entry from an earlier document, which must not survive the filling.
  GLO::BIJLAGEQUEUE = {{.TAG = 1, .TAGICON = 2, .BESTAND = "/oud.pdf"}};
  REG.clear();
  REG.ARTIKEL = "BLIJFT";

  Ovlogic::BIJLAGEQUEUE(1);
  std::vector<std::string> files;
  for (const ovbase::Attachment& a : GLO::BIJLAGEQUEUE) {
    EXPECT_EQ(a.TAG, 1);
    EXPECT_EQ(a.TAGICON, 2);
    files.push_back(a.BESTAND);
  }
  EXPECT_EQ(files, (std::vector<std::string>{"/data/sheets/groep10.pdf", "/elders/a4.pdf", "/data/sheets/a5.pdf"}));
  // Only the first six characters are compared, so blanks that fill up the field do not matter.
  EXPECT_EQ(REG.ARTIKEL.str().substr(0, 6), "BLIJFT") << "the caller's line stays in the buffer";
  // The sole article of order 2 has no sheet, so the three entries of order 1 must go and nothing
  // takes their place.
  Ovlogic::BIJLAGEQUEUE(2);
  EXPECT_TRUE(GLO::BIJLAGEQUEUE.empty());
}

// The answer is 0 when mail can go out and 1 when it cannot. With the client flag set the settings
// are not required, so empty ones give no message. Otherwise one message names all that is missing
// together.
TEST_P(DocumentMail, MailSettingsNameWhatIsMissingUnlessTheMailClientSends) {
  struct Case {
    const char* server;
    int port;
    const char* sender;
    std::uint8_t client;
    std::uint8_t answer;
    const char* told;
  };
  for (const Case& c :
       {Case{"", 0, "", 1, 0, ""}, Case{"smtp.nl", 25, "ik@bedrijf.nl", 0, 0, ""},
        Case{"", 25, "ik@bedrijf.nl", 0, 1,
             "Fout: De e-mailinstellingen zijn niet volledig: geef de SMTP-server op bij de instellingen."},
        Case{"", 0, "", 0, 1,
             "Fout: De e-mailinstellingen zijn niet volledig: geef de SMTP-server, de poort en het afzenderadres "
             "op bij de instellingen."}}) {
    SCOPED_TRACE(std::string(c.server) + "/" + std::to_string(c.port) + "/" + c.sender);
    SMTP::SERVER = c.server;
    SMTP::PORT = static_cast<std::int16_t>(c.port);
    SMTP::SENDERADDRESS = c.sender;
    // Messages pile up over the cases, so each case counts from what was there before it.
    const std::size_t before = shown().size();
    EXPECT_EQ(Ovlogic::CHECKSMTPSETTINGS(c.client), c.answer);
    const std::vector<std::string> now = shown();
    // A fatal check, because back() below needs at least one message.
    ASSERT_EQ(now.size(), before + (*c.told == '\0' ? 0 : 1));
    if (*c.told != '\0') {
      EXPECT_EQ(now.back(), c.told);
    }
  }
}

// Kind "O" of no administration or of the open one (1), in number order; without the
// administration's condition every one of the kind.
TEST_P(DocumentMail, LayoutsOfOneKindForTheAdministration) {
  struct Row {
    int number;
    const char* kind;
    int admin;
    const char* text;
  };
  // Number 30 is inserted before 3, so the order of the result cannot come from the order of
  // insertion.
  for (const Row& r : {Row{30, "O", 0, "Eigen offerte"}, Row{3, "O", 1, "Offerte"}, Row{4, "O", 2, "Andere admin"},
                       Row{5, "B", 0, "Bevestiging"}})
    insert(Access::LAYOUT, [&] {
      LAY.NUMMER = r.number;
      LAY.SOORT = r.kind;
      LAY.ADMINISTRATIE = r.admin;
      LAY.OMSCHRIJVING = r.text;
    });
  GLO::ADMIN = 1;
  // A choice holds the description and then the number as text. Number 3 belongs to administration
  // 1 and 30 to none, so both are offered; 4 belongs to administration 2 and appears only without
  // the condition, which makes three.
  EXPECT_EQ(layout_choices("O", true),
            (std::vector<rt::ui::Choice>{{"Offerte", "3"}, {"Eigen offerte", "30"}}));
  EXPECT_EQ(layout_choices("O", false).size(), 3u);
  EXPECT_TRUE(layout_choices("E", true).empty());
}

OVLOGIC_ON_BOTH_STORES(DocumentMail);

}  // namespace
}  // namespace ovlogic::testing
