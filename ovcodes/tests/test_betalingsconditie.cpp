// The payment conditions: the kind filter of the list, the rules between method, term and
// discount, the discount's range, the delete refused while a journal document carries the
// condition, the saved key for the portal, and the report printed and exported.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/trade_codes_fixture.h"
#include "ovcodes/tests/portal_support.h"
#include "ovcodes/trade/betalingsconditie.h"
#include "ovlogic/report_texts.h"
#include "runtime/data/relation_manager.h"

namespace ovcodes::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

// Stores conditions past or through their form, opens the form and the list, and reads the stored
// records back as text. The field values pass through the global BTC record, which a later read or
// fill overwrites.
class ConditionTest : public TradeCodesTest {
protected:
  // The defaults make a plain condition: for purchase and sales, 30 days on account, without
  // discount, so that a test names only what matters to it. `discount` must be a number Decimal
  // can parse, with a point, because the result is used unchecked.
  void condition(int code, const char* text, int purchase = 1, int sales = 1, int term = 30,
                 const char* discount = "0", int discount_term = 0) {
    insert(Access::BETALINGSCONDITIE, [&] {
      BTC.CODE = code;
      BTC.OMSCHRIJVING = text;
      BTC.INKOOP = purchase;
      BTC.VERKOOP = sales;
      BTC.TERMIJN = term;
      BTC.BETAALWIJZE = "R";
      BTC.KORTING = *rt::Decimal::parse(discount);
      BTC.KORTINGTERMIJN = discount_term;
    });
  }
  // The stored conditions as "code|term|method|discount|discount term|text".
  static std::vector<std::string> stored_conditions() {
    // Reads along the code key, so the list runs in order of code and its back() is the highest. A
    // file that does not open gives an empty list, which then fails the caller's comparison.
    std::vector<std::string> out;
    rt::FileManager& f = *Access::BETALINGSCONDITIE;
    if (f.open() != rt::Severity::Benign) return out;
    f.set(&BTC.CodeKey);
    while (f.try_next() == rt::data::Status::Ok)
      out.push_back(std::to_string(BTC.CODE.value()) + "|" + std::to_string(BTC.TERMIJN.value()) + "|" +
                    BTC.BETAALWIJZE.str() + "|" + BTC.KORTING.value().to_string() + "|" +
                    std::to_string(BTC.KORTINGTERMIJN.value()) + "|" + BTC.KORTINGOMSCHRIJVING.str());
    f.close();
    return out;
  }
  // The last argument fills BTC with the wanted record for the form to work on. `request` is 2 to
  // change and 3 to delete; the run's result is 1 when that was done and 2 when it was not.
  rt::ui::testing::Run<int> form(int code, int request) {
    return run("UpdateBetalingsConditie", UpdateBetalingsConditie, request, [code] {
      Relate::BETALINGSCONDITIE->open();
      BTC.clear();
      BTC.CODE = code;
      Access::BETALINGSCONDITIE->fetch(BTC.CodeKey);
    });
  }
  // The codes the list shows when opened with `kind`.
  std::vector<std::string> listed(const std::string& kind) {
    // The first column is the code, padded to its width in the list (" 6"), which shown() takes
    // off. The list is closed before the result is awaited, since the procedure runs as long as
    // its window is open.
    auto r = run("BrowseBetalingsconditie", [kind] { BrowseBetalingsconditie(kind); }, 0);
    Screen s = r.screen();
    std::vector<std::string> out;
    for (const auto& row : s.rows("?Browse")) out.push_back(shown(row[0]));
    s.close();
    r.result();
    return out;
  }

  // The four conditions hold each combination of the two flags. Code 1 belongs in both filtered
  // lists, and code 4 may appear only when nothing is filtered.
  void kinds_narrow_the_list() {
    condition(1, "Beide");
    condition(2, "Alleen inkoop", 1, 0);
    condition(3, "Alleen verkoop", 0, 1);
    condition(4, "Geen van beide", 0, 0);
    const std::vector<std::string> all{"1", "2", "3", "4"}, purchase{"1", "2"}, sales{"1", "3"};
    struct Case {
      const char* kind;
      std::vector<std::string> codes;
    };
    for (const Case& c : std::vector<Case>{{"I", purchase},
                                           {"c", purchase},
                                           {"C  ", purchase},
                                           {"V", sales},
                                           {"d", sales},
                                           {"P", all},
                                           {"", all},
                                           {"M", all},
                                           {" V", all}})  // leading blanks are not ignored
      EXPECT_EQ(listed(c.kind), c.codes) << "'" << c.kind << "'";
  }
};

TEST_F(ConditionTest, TheKindNarrowsTheListWithoutRegardToCaseOrTrailingBlanks) { kinds_narrow_the_list(); }

TEST_F(ConditionTest, TheKindNarrowsTheListOnTheDataServerAlike) {
  // Without a data server the test ends here and passes with nothing checked.
  if (!use_data_server()) return;
  kinds_narrow_the_list();
}

// Needs no fixture or stored record, because the rules work on the BTC record in memory alone. In
// the last case cash turns the term of 30 into 0, while the discount of 0.01 still brings the
// standard text and leaves the discount term at 0.
TEST(ConditionRules, MethodTermAndDiscountFollowEachOther) {
  struct Case {
    const char* name;
    const char* method;
    int term;
    const char* discount;
    int discount_term;
    const char* text;
    int term_after;
    int discount_term_after;
    std::string text_after;
  };
  const std::string standard(default_discount_text);
  for (const Case& c : std::vector<Case>{
           {"cash keeps no term", "C", 14, "0", 0, "", 0, 0, ""},
           {"on account keeps its term", "R", 14, "0", 0, "", 14, 0, ""},
           {"no discount, no discount term or text", "R", 30, "0", 8, "eigen tekst", 30, 0, ""},
           {"a discount gets the standard text", "I", 30, "2", 8, "", 30, 8, standard},
           {"a text of the user's stays", "P", 30, "2.5", 8, "eigen tekst", 30, 8, "eigen tekst"},
           {"a tiny discount is a discount", "C", 30, "0.01", 0, "", 0, 0, standard},
       }) {
    SCOPED_TRACE(c.name);
    // Empties the record first, so that no field of the case before can pass for a result of this
    // one.
    BTC.clear();
    BTC.BETAALWIJZE = c.method;
    BTC.TERMIJN = c.term;
    BTC.KORTING = *rt::Decimal::parse(c.discount);
    BTC.KORTINGTERMIJN = c.discount_term;
    BTC.KORTINGOMSCHRIJVING = c.text;
    betalingsconditie_rules();
    EXPECT_EQ(BTC.TERMIJN.value(), c.term_after);
    EXPECT_EQ(BTC.KORTINGTERMIJN.value(), c.discount_term_after);
    EXPECT_EQ(BTC.KORTINGOMSCHRIJVING.str(), c.text_after);
  }
  // Two sentences around "of" on a line of its own.
  EXPECT_EQ(default_discount_text.size(), 282u);
  // The first sentence fills positions 0 to 149, so the line break before "of" starts at 150; the
  // six characters are two for each break and two for the word.
  EXPECT_EQ(default_discount_text.substr(150, 6), "\r\nof\r\n");
}

TEST_F(ConditionTest, ANewConditionFollowsTheHighestCodeAndTheFormKeepsItsRules) {
  // Five stored codes make 6 the one the form must propose, the highest plus one.
  for (int code = 1; code <= 5; ++code) condition(code, "Bestaand");
  auto r = run("BrowseBetalingsconditie", [] { BrowseBetalingsconditie(""); }, 0);
  Screen list = r.screen();
  EXPECT_EQ(list.caption(), "Betalingscondities");
  list.press("?Toevoegen");
  Screen f = r.screen();
  EXPECT_EQ(f.caption(), "Een nieuwe betalingsconditie aanmaken");
  EXPECT_EQ(shown(f.value("?BTC:CODE")), "6");
  EXPECT_EQ(shown(f.value("?BTC:INKOOP")), "1");
  EXPECT_EQ(shown(f.value("?BTC:VERKOOP")), "1");
  EXPECT_EQ(f.focus(), "?BTC:OMSCHRIJVING");
  // The form enables and disables a whole row, so the state is read from the control's parent,
  // found by its id in a new snapshot on each call. A row that is not found counts as disabled.
  const auto row_enabled = [&f](const char* name) {
    const rt::ui::ControlId row = f.control(name).parent;
    for (const rt::ui::Control& c : f.snapshot()->controls)
      if (c.id == row) return c.enabled;
    return false;
  };
  EXPECT_FALSE(row_enabled("?BTC:KORTINGTERMIJN"));
  EXPECT_FALSE(row_enabled("?BTC:KORTINGOMSCHRIJVING"));

  f.type("?BTC:OMSCHRIJVING", "Contant bij aflevering");
  f.type("?BTC:TERMIJN", "14");
  // The rule for cash sets the term of 14 to 0, which the form shows as blank, and disables its
  // row.
  f.choose("?BTC:BETAALWIJZE", "Contant");
  EXPECT_EQ(shown(f.value("?BTC:TERMIJN")), "");
  EXPECT_FALSE(row_enabled("?BTC:TERMIJN"));
  // Going back to on account opens the row again, but the 14 is gone: the rule overwrote it and
  // nothing kept it.
  f.choose("?BTC:BETAALWIJZE", "Rekening");
  EXPECT_TRUE(row_enabled("?BTC:TERMIJN"));
  EXPECT_EQ(shown(f.value("?BTC:TERMIJN")), "") << "0 until typed";

  // The discount opens the row of its term and fills the standard text at once, before "OK" is
  // pressed.
  f.type("?BTC:KORTING", "2,5");
  EXPECT_EQ(shown(f.value("?BTC:KORTING")), "2,50%");
  EXPECT_TRUE(row_enabled("?BTC:KORTINGTERMIJN"));
  EXPECT_EQ(shown(f.value("?BTC:KORTINGOMSCHRIJVING")), std::string(default_discount_text));
  // A discount without its term is not stored; the form keeps what was typed.
  f.press("?OK");
  // The message names the field by its prompt, "binnen". After the answer the focus goes to that
  // field, and the form is still open with its values.
  Screen box = r.screen();
  EXPECT_EQ(box.caption(), "Fout");
  EXPECT_EQ(box.message().text, "De waarde voor binnen moet worden ingevuld.");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(f.focus(), "?BTC:KORTINGTERMIJN");
  EXPECT_EQ(shown(f.value("?BTC:OMSCHRIJVING")), "Contant bij aflevering");
  // Above 100 percent is refused quietly here and with its message on OK.
  f.type("?BTC:KORTING", "100,5");
  // The focus has not moved on from the refused value. The 100 typed next is the highest discount
  // the field takes.
  EXPECT_EQ(f.focus(), "?BTC:KORTING");
  f.type("?BTC:KORTING", "100");
  f.type("?BTC:KORTINGTERMIJN", "8");
  f.press("?OK");
  // The new condition has the highest code and so stands last in the list, its code padded to "
  // 6".
  EXPECT_EQ(list.rows("?Browse").back(), (std::vector<std::string>{" 6", "Contant bij aflevering"}));
  // The term is stored as 0, since choosing cash emptied it and it was not typed again after the
  // return to on account.
  EXPECT_EQ(stored_conditions().back(), "6|0|R|100.00|8|" + std::string(default_discount_text));
  list.close();
  r.result();
}

TEST_F(ConditionTest, DeletingIsRefusedWhileAJournalDocumentCarriesTheCondition) {
  condition(1, "Dertig dagen");
  condition(2, "Veertien dagen");
  {  // a booked document on condition 1, stored past the journal's own checks
    ASSERT_EQ(Access::DAGBOEKJOURNAAL->open(), rt::Severity::Benign);
    DBJ.clear();
    DBJ.BETALINGSCONDITIE = 1;
    rt::data::RowId id = 0;
    ASSERT_EQ(Access::DAGBOEKJOURNAAL->table_store()->insert(DBJ, id), rt::data::Status::Ok);
    Access::DAGBOEKJOURNAAL->close();
  }
  // Request 3 first asks for confirmation. Only after the "Yes" does the check on the journal run
  // and its own message appear, so two windows are answered before the result comes.
  auto refused = form(1, 3);
  refused.screen().answer(MessageAnswer::Yes);
  Screen box = refused.screen();
  EXPECT_EQ(box.caption(), "Referentiële integriteitfout");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(refused.result(), 2);
  {
    rt::FileManager& f = *Access::DAGBOEKJOURNAAL;
    ASSERT_EQ(f.open(), rt::Severity::Benign);
    // No key is needed to read the file here: it holds a single document, which comes first in
    // whatever order.
    f.set(nullptr);
    ASSERT_EQ(f.try_next(), rt::data::Status::Ok);
    EXPECT_EQ(DBJ.BETALINGSCONDITIE.value(), 1) << "the document keeps its condition";
    f.close();
  }
  // No document carries condition 2, so the same steps now end in 1 without a second message, and
  // condition 1 is the one left.
  auto deleted = form(2, 3);
  deleted.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(deleted.result(), 1);
  EXPECT_EQ(stored_conditions().size(), 1u);
}

TEST_F(ConditionTest, ARenumberedConditionHandsThePortalItsFormerCodeAndTheKeyIsEmptiedAfterwards) {
  condition(3, "Dertig dagen");
  // Writes down, at the moment of the call, the code then in BTC and the saved former code. That
  // shows the key is still filled when the portal is told, although it must be empty after the
  // form.
  auto recorder = std::make_shared<PortalCalls>([](std::string_view table, std::uint8_t) {
    return std::string(table) + " " + std::to_string(BTC.CODE.value()) + " was " +
           std::to_string(B2B::SAVEBETALINGSCONDITIE);
  });
  // The producers are set for the whole program, so the former ones are kept and put back below,
  // as is the DIRECTSYNC switch; otherwise later tests would report to this recorder.
  auto previous = ovbase::set_sync_producers(recorder);
  B2B::DIRECTSYNC = 1;
  // The cancelled round has to come first: it leaves code 3 stored for the second round to fetch,
  // whereas "OK" renumbers it to 7.
  for (bool ok : {false, true}) {
    auto r = run("UpdateBetalingsConditie",
                 [] {
                   // The saved key is looked at inside the procedure, right after the form
                   // returns. A key left filled makes the result 99, which matches neither the 1
                   // nor the 2 expected below.
                   UpdateBetalingsConditie();
                   // What the thread keeps after the form.
                   if (B2B::SAVEBETALINGSCONDITIE != 0) GLOBALRESPONSE = 99;
                 },
                 2, [] {
                   Relate::BETALINGSCONDITIE->open();
                   BTC.CODE = 3;
                   Access::BETALINGSCONDITIE->fetch(BTC.CodeKey);
                 });
    Screen f = r.screen();
    f.type("?BTC:CODE", "7");
    if (ok) {
      f.press("?OK");
    } else {
      // With a code typed, cancelling may first ask a question; "Yes" to it lets the form close.
      f.press("?Annuleren");
      if (Screen ask = r.screen(); ask.kind() == rt::ui::WindowKind::Message) ask.answer(MessageAnswer::Yes);
    }
    EXPECT_EQ(r.result(), ok ? 1 : 2);
  }
  ovbase::set_sync_producers(previous);
  B2B::DIRECTSYNC = 0;
  // One call in all: the cancelled round told the portal nothing, and the saved one gave the new
  // code with the old.
  EXPECT_EQ(recorder->calls(), std::vector<std::string>{"BTC 7 was 3"});
}

TEST_F(ConditionTest, TheReportShowsTheDiscountWithItsDecimalsOnPaperAndInTheSheet) {
  condition(1, "Dertig dagen netto");
  // Condition 1 has no discount and condition 2 has 2.5 percent within 8 days, so both shapes of a
  // line are seen in one report.
  condition(2, "Korting", 1, 1, 30, "2.5", 8);
  auto sheet = run("PresetBetalingsconditie", PresetBetalingsconditie, 0);
  Screen s = sheet.screen();
  EXPECT_EQ(s.caption(), "Afdrukken betalingscondities");
  s.choose("?Uitvoer", "Excel");
  s.press("?OK");
  EXPECT_EQ(sheet.result(), 1);
  // Four rows of five columns are read, where "-" is a cell the sheet does not hold. The condition
  // without discount leaves its last two cells out, and the empty fourth row shows that nothing
  // follows the lines.
  EXPECT_EQ(sheet_rows(4, 5), (Rows{{"Code", "Omschrijving", "Termijn in dagen", "Korting in %", "In dagen"},
                                    {"1", "Dertig dagen netto", "30", "-", "-"},
                                    {"2", "Korting", "30", "2.5", "8"},
                                    {"-", "-", "-", "-", "-"}}));

  auto print = run("PresetBetalingsconditie", PresetBetalingsconditie, 0);
  print.screen().press("?OK");
  // Blank texts are left out, so condition 1 gives three texts and condition 2 five. On paper the
  // discount reads "2,50%", where the sheet holds the plain 2.5.
  EXPECT_EQ(printed("Afdrukvoorbeeld Betalingscondities", "Code"),
            (std::vector<std::string>{"Code", "Omschrijving", "Termijn", "Betalingskorting", "Kortingstermijn",
                                      "1", "Dertig dagen netto", "30 dagen",
                                      "2", "Korting", "30 dagen", "2,50%", "8 dagen",
                                      Ovlogic::GETPRINTSTRINGREPORTFOOTER()}));
  EXPECT_EQ(print.result(), 1);
}

}  // namespace
}  // namespace ovcodes::testing
