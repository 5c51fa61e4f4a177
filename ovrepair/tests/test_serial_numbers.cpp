// The register of serial numbers: the list with each number's sale, the form of one number with
// its repairs, and the lookup the repair order's serial field opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovlogic/settings.h"
#include "ovrepair/serial/serial_numbers.h"
#include "ovrepair/tests/repair_fixture.h"
#include "runtime/core/date.h"

namespace ovrepair::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

class SerialNumberTest : public RepairTest {
protected:
  // The three serial numbers cover the ways a sale can look in the list: none, a named customer,
  // and customer 900 with delivery address 3.
  void SetUp() override {
    RepairTest::SetUp();
    customer(100, "Bakkerij De Korf");
    customer(900, "Kassaklanten");
    delivery_address(900, 3, "J. Jansen");
    sale(5001, 100, 0, "PRINTER", "Laserprinter A4");
    sale(5002, 900, 3, "SCANNER", "Documentscanner");
    // Bought in, never sold; sold to a customer; sold over the counter.
    serial("SN-001");
    serial("SN-002", 5001, rt::make_date(2027, 6, 30));
    serial("SN-003", 5002);
  }

  // The list's rows, without the blanks of the pictures.
  static Rows shown(const Screen& s) {
    // Cells are compared as bare text, so the padding that a column's picture adds does not matter
    // to the expected rows.
    Rows out;
    for (const std::vector<std::string>& row : s.rows("?Browse")) {
      std::vector<std::string> cells;
      for (const std::string& cell : row) cells.push_back(ovcodes::testing::strip(cell));
      out.push_back(cells);
    }
    return out;
  }
};

// Runs the same list twice over the same data. Only the setting EenmaligeDebiteur differs, and
// only the customer name of SN-003 may change with it.
TEST_F(SerialNumberTest, TheListShowsEachNumbersSaleAndTheOneTimeDebtorsDeliveryName) {
  struct Case {
    const char* what;
    const char* passing;  // the administration's one-time debtor
    std::string counter_customer;
  };
  // With the setting at 900 it equals the debtor of sale 5002, so the name of delivery address 3
  // follows in brackets. Sale 5001 belongs to customer 100 and keeps its plain name in both cases.
  for (const Case& c : {Case{"no one-time debtor", "", "Kassaklanten"},
                        Case{"one-time debtor 900", "900", "Kassaklanten (J. Jansen)"}}) {
    SCOPED_TRACE(c.what);
    // An assertion that stops the test, since the list would otherwise be judged under the wrong
    // setting.
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "EenmaligeDebiteur", c.passing), 0);
    auto r = run("BrowseSerienummer", BrowseSerienummer, 0);
    Screen s = r.screen();
    EXPECT_EQ(s.caption(), "Serienummers");
    EXPECT_EQ(shown(s), (Rows{{"SN-001", "", "", "", "", ""},
                              {"SN-002", "PRINTER", "Laserprinter A4", "Bakkerij De Korf", "30-06-2027", ""},
                              {"SN-003", "SCANNER", "Documentscanner", c.counter_customer, "", ""}}));
    s.press("?Sluiten");
    EXPECT_EQ(r.result(), 1);
  }
}

// Three runs in a row build on one another: the number is added, refused a second time, then
// changed. Each has its own block, so its run object is gone before the next form starts.
TEST_F(SerialNumberTest, ANewNumberIsStoredOnceAndItsNumberIsTypedOnlyThen) {
  {
    auto r = run("UpdateSerienummer", UpdateSerienummer, 1);
    Screen f = r.screen();
    EXPECT_EQ(f.caption(), "Nieuw serienummer invoeren");
    // The number field is open only under request 1; the change further down, under request 2,
    // finds it disabled.
    EXPECT_TRUE(f.enabled("?SER:NUMMER"));
    f.type("?SER:NUMMER", "SN-010");
    f.type("?SER:VERKOOPGARANTIE", "12");
    f.type("?SER:REPARATIEGARANTIEDATUM", "31-12-2026");
    f.press("?OK");
    EXPECT_EQ(r.result(), 1);
  }
  // The new number sorts after SN-001 to SN-003, so it is the last one. The typed date is stored
  // as a day number, hence the conversion.
  EXPECT_EQ(stored_serials().back(), "SN-010|12|0|" + std::to_string(rt::make_date(2026, 12, 31)));
  {
    // The same number again is refused by the register's key; the form stays open.
    auto r = run("UpdateSerienummer", UpdateSerienummer, 1);
    Screen f = r.screen();
    // Typed in lower case on purpose: the key must see sn-010 and SN-010 as one number.
    f.type("?SER:NUMMER", "sn-010");
    f.press("?OK");
    ASSERT_FALSE(r.ended());
    Screen now = r.screen();
    // The refusal may come with a message in front of the form; it is cleared first so that the
    // form itself can be read.
    if (now.kind() == rt::ui::WindowKind::Message) now.answer(MessageAnswer::Ok);
    Screen again = r.screen();
    EXPECT_EQ(again.caption(), "Nieuw serienummer invoeren");
    again.press("?Annuleren");
    if (!r.ended() && r.screen().kind() == rt::ui::WindowKind::Message) r.screen().answer(MessageAnswer::Yes);
    // A cancelled form answers 2, a stored one 1.
    EXPECT_EQ(r.result(), 2);
  }
  // Three numbers from SetUp and SN-010 make four; the refused one added nothing.
  EXPECT_EQ(stored_serials().size(), 4u);
  {
    // Changed, the number stays what it is.
    auto r = run("UpdateSerienummer", UpdateSerienummer, 2, [] {
      // The form works on the record in the buffer, so the caller opens the file and fetches the
      // record by its key before the form starts.
      Relate::SERIENUMMER->open();
      SER.NUMMER = "SN-010";
      Access::SERIENUMMER->fetch(SER.NummerKey);
    });
    Screen f = r.screen();
    EXPECT_EQ(f.caption(), "Wijzigen serienummer");
    EXPECT_FALSE(f.enabled("?SER:NUMMER"));
    f.type("?SER:VERKOOPGARANTIE", "24");
    f.press("?OK");
    EXPECT_EQ(r.result(), 1);
  }
  // Only the second field went from 12 to 24; number and date came through the change untouched.
  EXPECT_EQ(stored_serials().back(), "SN-010|24|0|" + std::to_string(rt::make_date(2026, 12, 31)));
}

// Repairs 7 and 8 carry SN-002 and repair 9 carries SN-003, so a list that forgot to filter on the
// number would show three rows.
TEST_F(SerialNumberTest, TheFormListsTheNumbersRepairsAndAViewLetsNothingChange) {
  repair(7, 9, 100, "SN-002");
  repair(8, 1, 100, "SN-002");
  repair(9, 1, 100, "SN-003");
  auto r = run("UpdateSerienummer", UpdateSerienummer, 6, [] {
    Relate::SERIENUMMER->open();
    SER.NUMMER = "SN-002";
    Access::SERIENUMMER->fetch(SER.NummerKey);
  });
  Screen f = r.screen();
  EXPECT_EQ(f.caption(), "Raadplegen historie serienummer");
  const Rows repairs = f.rows("?Reparaties");
  ASSERT_EQ(repairs.size(), 2u);
  EXPECT_EQ(ovcodes::testing::strip(repairs[0][0]), "7");
  EXPECT_EQ(ovcodes::testing::strip(repairs[1][0]), "8");
  EXPECT_FALSE(f.enabled("?Raadplegen"));
  EXPECT_TRUE(f.read_only("?SER:VERKOOPGARANTIE"));
  f.press("?OK");
  // In a view there is nothing to store, so even OK answers 2, the same as a cancelled form.
  EXPECT_EQ(r.result(), 2);
}

TEST_F(SerialNumberTest, TheLookupLeavesTheChosenNumberInTheBuffer) {
  auto r = driver_->start("SelectSerienummer", [] {
    // The lookup reads its request from the global, which must be set before the call.
    GLOBALREQUEST = 4;
    SelectSerienummer();
    // Response and buffer are read inside the started function, right after the lookup returns,
    // and travel back together as its result.
    return std::pair{int{GLOBALRESPONSE}, SER.NUMMER.str()};
  });
  Screen s = r.screen();
  EXPECT_EQ(s.caption(), "Selecteer een serienummer");
  ASSERT_EQ(s.rows("?Browse").size(), 3u);
  // Rows count from zero, so row 1 is the second number, SN-002.
  s.select_row("?Browse", 1);
  s.press("?Selecteren");
  EXPECT_EQ(r.result(), (std::pair{1, std::string("SN-002")}));
}

}  // namespace
}  // namespace ovrepair::testing
