// The repair order form through the headless driver: a handled repair only shown, the booking
// in of an RMA with its question, a new repair given up with its scanned lines, and a line
// entered through the line form and refused for want of free stock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovlogic/settings.h"
#include "ovrepair/repairs/repair_form.h"
#include "ovrepair/repairs/repair_line_form.h"
#include "ovrepair/repairs/repair_rules.h"
#include "ovrepair/tests/repair_fixture.h"

namespace ovrepair::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::WindowKind;
using rt::ui::testing::Screen;
using Lines = std::vector<std::string>;

// Runs each test twice, on the embedded store and on the data server. The two articles differ in
// what the tests need: LOSSE has no packing and is not a stock article, DOOS5 comes five to a unit
// and is one.
class RepairFormTest : public OnBothStores<RepairTest> {
protected:
  void SetUp() override {
    OnBothStores::SetUp();
    // The base set-up may have skipped the test for want of a data server. That only ends the
    // base's own function, so without this line the seeding would go on without its tables.
    if (IsSkipped()) return;
    customer(100, "Bakkerij De Korf");
    articles({{"LOSSE", 8711000000017.0, 0, false, "", "12.50"}, {"DOOS5", 8711000000024.0, 5, true, "", "2.00"}});
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Standaardmagazijn", "3"), 0);
    // This global outlives the test, so TearDown puts it back to 0 for the next one.
    GLO::MAGAZIJN = 3;
  }
  void TearDown() override {
    GLO::MAGAZIJN = 0;
    OnBothStores::TearDown();
  }

  // Gives the step that run performs before the form opens: the repair is fetched into REP's
  // buffer, where the form finds its record. The number is captured by value because the step runs
  // after this function has returned.
  static std::function<void()> on(std::int32_t number) {
    return [number] {
      Relate::REPARATIE->open();
      REP.NUMMER = number;
      Access::REPARATIE->fetch(REP.NummerKey);
    };
  }
  // Reads the row back through REP's buffer, overwriting what was there. 255 stands for a repair
  // that is not stored, so a missing row cannot pass for one of the expected statuses.
  std::uint8_t stored_status(std::int32_t number) {
    rt::FileManager& f = *Access::REPARATIE;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    REP.NUMMER = number;
    const std::uint8_t status = f.try_fetch(REP.NummerKey) == rt::data::Status::Ok
                                    ? static_cast<std::uint8_t>(REP.STATUS.value())
                                    : 255;
    f.close();
    return status;
  }
};

TEST_P(RepairFormTest, AHandledRepairAskedForAChangeIsOnlyShown) {
  repair(7, status_handled, 100);
  line(7, "1", "LOSSE", "1");
  // Request 2 asks for a change; the handled status alone turns the form into a view, as the
  // caption shows.
  auto r = run("UpdateReparatie", UpdateReparatie, 2, on(7));
  Screen f = r.screen();
  EXPECT_EQ(f.caption(), "Raadplegen reparatie 7");
  EXPECT_TRUE(f.read_only("?REP:RELATIE"));
  EXPECT_FALSE(f.enabled("?INSERT"));
  EXPECT_FALSE(f.enabled("?Afdrukken"));
  EXPECT_EQ(f.rows("?Regels").size(), 1u);
  f.press("?OK");
  // OK on a form that only shows answers 2, the same as a form given up, so the caller sees that
  // nothing was changed.
  EXPECT_EQ(r.result(), 2);
  EXPECT_EQ(stored_status(7), status_handled);
}

TEST_P(RepairFormTest, AnRmaIsBookedInOnlyWhenTheQuestionIsAnsweredYes) {
  // The confirmation printed: "Datum in" may be filled.
  repair(8, status_rma, 100, "", 1);
  auto r = run("UpdateReparatie", UpdateReparatie, 2, on(8));
  Screen f = r.screen();
  EXPECT_EQ(f.caption(), "Wijzigen RMA 8");
  EXPECT_EQ(f.focus(), "?REP:DATUMIN");
  EXPECT_FALSE(f.hidden("?RMABinnen"));
  f.type("?REP:DATUMIN", "20-12-2026");
  f.press("?OK");
  Screen asked = r.screen();
  ASSERT_EQ(asked.kind(), WindowKind::Message);
  EXPECT_EQ(asked.message().text, "Weet u zeker dat u deze RMA wilt binnenmelden?");
  asked.answer(MessageAnswer::No);
  Screen again = r.screen();
  EXPECT_EQ(again.caption(), "Wijzigen RMA 8");
  EXPECT_EQ(again.focus(), "?REP:DATUMIN");
  // The date typed earlier is still in the form after the No, so OK alone brings the question
  // back.
  again.press("?OK");
  Screen yes = r.screen();
  ASSERT_EQ(yes.kind(), WindowKind::Message);
  yes.answer(MessageAnswer::Yes);
  EXPECT_EQ(r.result(), 1);
  EXPECT_EQ(stored_status(8), status_received);
}

TEST_P(RepairFormTest, ANewRepairGivenUpLeavesNeitherItsScannedLinesNorItself) {
  // Request 1 makes a new repair. The store holds none yet, so it gets number 1, already visible
  // in the caption.
  auto r = run("UpdateReparatie", UpdateReparatie, 1, [] {
    Relate::REPARATIE->open();
    REP.clear();
    REP.STATUS = status_treatment;
    REP.RELATIE = 100;
  });
  Screen f = r.screen();
  EXPECT_EQ(f.caption(), "Aanmaken nieuwe reparatie 1");
  f.check("?LOC:SCANNENEAN", true);
  EXPECT_EQ(f.text("?LOC:SCANNENEAN"), "Scannen: AAN");
  f.type("?LOC:EAN", "8711000000024");
  f.key("?LOC:EAN", rt::ui::plain(rt::ui::KeyCode::Enter));
  Screen shown = r.screen();
  ASSERT_NE(shown.kind(), WindowKind::Message) << shown.message().text;
  // The scanned line is in the store while the form is still open: five pieces for the packing
  // unit, from default warehouse 3. Giving up therefore has to delete rows, not just drop a
  // buffer.
  EXPECT_EQ(stored_lines(1), (Lines{"1|DOOS5|5|3"}));
  ASSERT_EQ(shown.rows("?Regels").size(), 1u);
  shown.press("?Annuleren");
  Screen asked = r.screen();
  ASSERT_EQ(asked.kind(), WindowKind::Message);
  asked.answer(MessageAnswer::Yes);
  EXPECT_EQ(r.result(), 2);
  EXPECT_EQ(stored_lines(1), Lines{});
  EXPECT_FALSE(repair_stored(1));
}

TEST_P(RepairFormTest, TheLineFormPricesTheLineAndRefusesWhatTheFreeStockCannotGive) {
  repair(9, status_treatment, 100);
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "ControleVrijeVoorraad", "B"), 0);
  auto r = run("UpdateReparatie", UpdateReparatie, 2, on(9));
  Screen f = r.screen();
  f.press("?INSERT");
  Screen l = r.screen();
  EXPECT_EQ(l.caption(), "Aanmaken nieuwe reparatieregel");
  EXPECT_EQ(l.focus(), "?REG:ARTIKEL");
  l.type("?REG:ARTIKEL", "LOSSE");
  EXPECT_EQ(ovcodes::testing::strip(l.value("?REG:OMSCHRIJVING")), "Onderdeel LOSSE");
  l.type("?REG:BESTELD", "2");
  // Two pieces at the seeded sales price of 12.50 make 25.00, shown with a decimal comma.
  EXPECT_EQ(ovcodes::testing::strip(l.value("?REG:BEDRAG")), "25,00");
  l.press("?OK");
  Screen back = r.screen();
  ASSERT_EQ(back.rows("?Regels").size(), 1u);
  // A stock article without stock: refused, the quantity back to 0.
  back.press("?INSERT");
  Screen stock = r.screen();
  stock.type("?REG:ARTIKEL", "DOOS5");
  stock.press("?OK");
  Screen refused = r.screen();
  ASSERT_EQ(refused.kind(), WindowKind::Message);
  EXPECT_EQ(refused.message().text, "Er is onvoldoende vrije voorraad.");
  refused.answer(MessageAnswer::Ok);
  // The refusal leaves the line form open, so it has to be given up before the repair form can be
  // reached again.
  Screen still = r.screen();
  EXPECT_EQ(still.caption(), "Aanmaken nieuwe reparatieregel");
  still.press("?Annuleren");
  // Giving up the line may or may not ask for confirmation; the test takes both ways.
  if (!r.ended() && r.screen().kind() == WindowKind::Message) r.screen().answer(MessageAnswer::Yes);
  r.screen().press("?OK");
  EXPECT_EQ(r.result(), 1);
  // Only the accepted line remains, and it has warehouse 0 because LOSSE is not a stock article.
  EXPECT_EQ(stored_lines(9), (Lines{"1|LOSSE|2|0"}));
}

// The parameter is what on_server answers: false runs as "sqlite", true as "postgres".
INSTANTIATE_TEST_SUITE_P(Drivers, RepairFormTest, ::testing::Values(false, true), store_name);

}  // namespace
}  // namespace ovrepair::testing
