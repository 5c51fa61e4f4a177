// The journal line form, opened from the entry form's list: the checks as a line is entered,
// its VAT, and its save with its sub-lines through the ledger core.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/tests/screens_support.h"
#include "ovledger/ledger/entry_form.h"
#include "ovledger/ledger/line_form.h"
#include "ovledger/ledger/tests/journal_world.h"
#include "ovledger/ovledger.h"
#include "ovlogic/ledger.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"

namespace ovledger::testing {
namespace line_form_test {

using rt::Decimal;
using rt::MessageAnswer;
using rt::ui::testing::Screen;

// A memorial journal, a creditor in a group with its collective account, a VAT code of 21 %.
class LineFormWorld : public JournalWorld {
protected:
  void SetUp() override { set_up(false); }
  void set_up(bool on_server) {
    if (!start_ledger(on_server)) return;
    accounts({{1500, "Af te dragen BTW"}, {1600, "Crediteuren"}, {1900, "Vraagposten"}, {4000, "Kantoorkosten"}});
    journals({{6, "Memoriaal", "M"}});
    vat_codes({{2, "Hoog", "V", "21", 1500}});
    for (rt::FileManager* f : {Access::GROEP, Access::RELATIE}) ASSERT_EQ(f->open(), rt::Severity::Benign);
    GRP.clear();
    GRP.NUMMER = 1;
    GRP.SOORT = "C";
    GRP.REKENING = 1600;
    ASSERT_EQ(Access::GROEP->try_insert_unchecked(), rt::data::Status::Ok);
    REL.clear();
    REL.NUMMER = 2001;
    REL.SOORT = "C";
    REL.GROEP = 1;
    REL.NAAM = "Veevoer Oost";
    ASSERT_EQ(Access::RELATIE->try_insert_unchecked(), rt::data::Status::Ok);
    for (rt::FileManager* f : {Access::GROEP, Access::RELATIE}) f->close();
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningSluit", "1900");
    // The entry form finds the line form by its name, as the program's procedure table does.
    ovbase::set_procedure_finder([](std::string_view name) -> ovbase::NamedProcedure {
      if (name != "UpdateGrootboekJournaal") return {};
      return [](const std::vector<std::string>&) { UpdateGrootboekJournaal(); };
    });
    id_ = book_entry([] {
      DBJ.DAGBOEK = 6;
      DBJ.OMSCHRIJVING = "Memoriaal";
    });
    ASSERT_NE(id_, 0);
  }
  void TearDown() override {
    if (started_) ovbase::set_procedure_finder(nullptr);
    JournalWorld::TearDown();
  }

  rt::ui::testing::Run<int> open_entry() { return JournalWorld::open_entry(id_, 2); }
  std::vector<std::string> stored_lines() const { return entry_lines(id_, line_account_amount); }

  std::int32_t id_ = 0;
};

// On the embedded store and on the PostgreSQL test server.
class LineFormTest : public LineFormWorld, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override { set_up(std::string(GetParam()) == "postgres"); }
};

TEST_P(LineFormTest, ALineIncludingVatIsBookedNetWithItsVatAsASubLine) {
  auto entry = open_entry();
  Screen e = entry.screen();
  e.press("?INSERT:1");
  Screen line = entry.screen();
  EXPECT_EQ(line.caption(), "Nieuwe boekingsregel aanmaken");
  EXPECT_EQ(trimmed(line.value("?GBJ:OMSCHRIJVING")), "Memoriaal");
  // The collective account of the creditors is refused, and emptied.
  line.type("?GBJ:REKENING", "1600");
  Screen box = entry.screen();
  EXPECT_EQ(box.message().text,
            "U kunt niet direct op de grootboekrekening ( 1600 Crediteuren) boeken, deze rekening is gekoppeld aan een "
            "sub-administratie.");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(trimmed(line.value("?GBJ:REKENING")), "");
  line.type("?GBJ:REKENING", "4000");
  line.type("?LOC:BEDRAG", "121");
  // Inclusive is offered once the line has a code with a rate.
  EXPECT_FALSE(line.enabled("?GBJ:BTWINCLUSIEF"));
  line.type("?GBJ:BTWCODE", "2");
  EXPECT_EQ(trimmed(line.value("?GBJ:BTWBEDRAG")), "25,41");
  line.check("?GBJ:BTWINCLUSIEF", true);
  EXPECT_EQ(trimmed(line.value("?GBJ:BTWBEDRAG")), "21,00");
  line.press("?OK");
  Screen back = entry.screen();
  EXPECT_EQ(back.caption(), "Journaalpost wijzigen (memoriaal)");
  EXPECT_EQ(back.rows("?Regels").size(), 2U);
  back.press("?OK");
  entry.screen().answer(MessageAnswer::Yes);  // still to book: the closing account takes the difference
  EXPECT_EQ(entry.result(), 1);
  EXPECT_EQ(stored_lines(), (std::vector<std::string>{"0:1900:-121", "1:4000:100", "1.1:1500:21"}));
}

TEST_P(LineFormTest, ARelationsLineGoesOnItsGroupsAccountWithoutVatAndALineIsDeletedWithItsSubLines) {
  ASSERT_TRUE(ovlogic::save_entry_line(id_, {.account = 4000, .amount = Decimal(100), .vat_code = 2,
                                             .vat_amount = Decimal(21)},
                                       {{.account = 1500, .amount = Decimal(21)}}));
  auto entry = open_entry();
  Screen e = entry.screen();
  e.press("?INSERT:1");
  Screen line = entry.screen();
  line.type("?GBJ:RELATIE", "2001");
  EXPECT_EQ(trimmed(line.value("?GBJ:REKENING")), "001600");
  EXPECT_FALSE(line.enabled("?GBJ:BTWCODE"));
  EXPECT_FALSE(line.enabled("?GBJ:REKENING"));
  line.type("?LOC:BEDRAG", "-121");
  line.press("?OK");
  Screen back = entry.screen();
  ASSERT_EQ(back.rows("?Regels").size(), 3U);
  EXPECT_EQ(stored_lines(), (std::vector<std::string>{"1:4000:100", "1.1:1500:21", "2:1600:-121"}));
  // The first line goes with its VAT line, in one write through the core.
  back.select_row("?Regels", 0);
  back.press("?DELETE:1");
  entry.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(back.rows("?Regels").size(), 1U);
  back.press("?OK");
  if (!entry.ended()) entry.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(entry.result(), 1);
  EXPECT_EQ(stored_lines(), (std::vector<std::string>{"0:1900:121", "2:1600:-121"}));
}

// A line that carries an open item from another entry (an opening balance's, GBJ:ORGID) keeps
// that origin when the line form changes something else of it.
TEST_P(LineFormTest, AChangedLineKeepsTheEntryItsOpenItemCameFrom) {
  ASSERT_TRUE(ovlogic::save_entry_line(id_, {.account = 1600, .amount = Decimal(-121), .relation = 2001, .invoice = 555,
                                             .origin = 4711},
                                       {}));
  const auto origin_of_line_1 = [this] {
    return entry_lines(id_, [] {
      return std::to_string(GBJ.REGEL.value().to_int()) + ":" + std::to_string(GBJ.ORGID.value()) + ":" +
             trimmed(GBJ.OMSCHRIJVING.str());
    });
  };
  EXPECT_EQ(origin_of_line_1(), (std::vector<std::string>{"0:0:Memoriaal", "1:4711:Memoriaal"}));
  auto entry = open_entry();
  Screen e = entry.screen();
  e.select_row("?Regels", 0);
  e.press("?CHANGE:1");
  Screen line = entry.screen();
  line.type("?GBJ:OMSCHRIJVING", "Factuur 555 oud");
  line.press("?OK");
  Screen back = entry.screen();
  back.press("?OK");
  if (!entry.ended()) entry.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(entry.result(), 1);
  EXPECT_EQ(origin_of_line_1(), (std::vector<std::string>{"0:0:Memoriaal", "1:4711:Factuur 555 oud"}));
}

// The open items of the line's relation, as the list of open items would choose one: a
// creditor's invoice 555 of 100,00 with 98,00 to pay before 20-03-2026.
void offer_open_item() {
  ovbase::set_procedure_finder([](std::string_view name) -> ovbase::NamedProcedure {
    if (name == "UpdateGrootboekJournaal") return [](const std::vector<std::string>&) { UpdateGrootboekJournaal(); };
    if (name != "BrowseOpenposten") return {};
    return [](const std::vector<std::string>& arguments) {
      (void)ovlogic::take_request();
      OPP.clear();
      OPP.RELATIE = std::stoi(arguments.at(0));
      OPP.FACTUUR = 555;
      OPP.SALDO = Decimal(-100);
      OPP.BETALINGSKORTINGSALDO = Decimal(-98);
      OPP.BETALINGSKORTINGVERVALDATUM = rt::make_date(2026, 3, 20);
      ovlogic::set_response(rt::ui::Response::Completed);
    };
  });
}

// Paying an open item with its payment discount: the amount that closes it, the discount on
// its own line; without the discount's account nothing of the line is kept.
TEST_P(LineFormTest, AnOpenItemIsPaidWithItsPaymentDiscount) {
  accounts({{8900, "Betalingskortingen"}});
  offer_open_item();
  auto entry = open_entry();
  Screen e = entry.screen();
  e.press("?INSERT:1");
  Screen line = entry.screen();
  EXPECT_FALSE(line.enabled("?BUTTON:OPENPOSTEN"));  // only for a relation's line
  line.type("?GBJ:RELATIE", "2001");
  EXPECT_TRUE(line.hidden("?LOC:BETALINGSKORTINGACCEPTEREN"));
  line.press("?BUTTON:OPENPOSTEN");
  EXPECT_EQ(trimmed(line.value("?LOC:BEDRAG")), "100,00");
  EXPECT_EQ(trimmed(line.value("?GBJ:FACTUUR")), "555");
  EXPECT_EQ(trimmed(line.value("?GBJ:OMSCHRIJVING")), "Betaling factuur 555");
  EXPECT_FALSE(line.hidden("?LOC:BETALINGSKORTINGACCEPTEREN"));
  EXPECT_EQ(trimmed(line.text("?LOC:BETALINGSKORTING")), "-2,00");
  EXPECT_EQ(trimmed(line.text("?LOC:BETALINGSKORTINGVERVALDATUM")), "20-03-2026");
  line.check("?LOC:BETALINGSKORTINGACCEPTEREN", true);
  line.press("?OK");
  Screen refused = entry.screen();
  EXPECT_EQ(refused.message().text,
            "De betalingskorting kon niet worden geboekt,|Fout: U heeft geen rekening opgegeven voor het boeken van "
            "betalingskortingen.");
  refused.answer(MessageAnswer::Ok);
  EXPECT_EQ(stored_lines(), std::vector<std::string>{});
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningBetalingskortingen", "8900");
  line.press("?OK");
  Screen back = entry.screen();
  EXPECT_EQ(back.rows("?Regels").size(), 2U);
  EXPECT_EQ(stored_lines(), (std::vector<std::string>{"0:1900:-98", "1:1600:100", "2:8900:-2"}));
  back.press("?OK");
  if (!entry.ended()) entry.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(entry.result(), 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, LineFormTest, ::testing::Values("sqlite", "postgres"));

using LineFormScreens = ovcodes::testing::ScreensOn<LineFormWorld>;

TEST_F(LineFormScreens, TheLineForm) {
  auto entry = open_entry();
  Screen e = entry.screen();
  e.press("?INSERT:1");
  Screen line = entry.screen();
  line.type("?GBJ:REKENING", "4000");
  line.type("?LOC:BEDRAG", "121");
  line.type("?GBJ:BTWCODE", "2");
  settle();
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(line.ref().id(), "ovledger_regel.png"));
  line.press("?Annuleren");
  if (entry.screen().kind() == rt::ui::WindowKind::Message) entry.screen().answer(MessageAnswer::Yes);
  entry.screen().press("?Annuleren");
  if (!entry.ended()) entry.screen().answer(MessageAnswer::Yes);
  entry.result();
}

TEST_F(LineFormScreens, TheLineFormWithAnOpenItem) {
  offer_open_item();
  auto entry = open_entry();
  Screen e = entry.screen();
  e.press("?INSERT:1");
  Screen line = entry.screen();
  line.type("?GBJ:RELATIE", "2001");
  line.press("?BUTTON:OPENPOSTEN");
  settle();
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(line.ref().id(), "ovledger_regel_openpost.png"));
  line.press("?Annuleren");
  if (entry.screen().kind() == rt::ui::WindowKind::Message) entry.screen().answer(MessageAnswer::Yes);
  entry.screen().press("?Annuleren");
  if (!entry.ended()) entry.screen().answer(MessageAnswer::Yes);
  entry.result();
}

}  // namespace line_form_test
}  // namespace ovledger::testing
