// The journals: the kind rule of their form, the checks of the bank account and IBAN, and
// their list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovcodes/finance/dagboek.h"
#include "ovcodes/tests/finance_fixture.h"

namespace ovcodes::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

using DagboekTest = FinanceTest;

constexpr const char* good_iban = "NL91ABNA0417164300";

// Whether the contra account, its button, the bank account number, the IBAN and "Check"
// take input, as one text ("11000" = only the contra account and its button).
std::string usable(const Screen& f) {
  std::string out;
  for (const char* name : {"?DGB:REKENING", "?DGB:REKENINGZoek", "?DGB:BANKREKENING", "?DGB:IBAN", "?Check"})
    out += f.enabled(name) ? '1' : '0';
  return out;
}

TEST_F(DagboekTest, TheKindSetsTheStatesAtOpenAndItsValuesOnlyWhenTheUserChoosesIt) {
  accounts({{1000, "Kas"}, {1100, "Bank"}});
  struct Case {
    const char* from;
    std::int32_t rekening;  // stored
    const char* to;         // the kind chosen
    const char* at_open;    // usable() when the form opens
    const char* after;      // usable() after the choice
    const char* stored;     // nummer|naam|soort|rekening|bankrekening|iban|vervallen afterwards
  };
  for (const Case& c : {
           Case{"B", 1100, "Kas", "11111", "11000", "1|Dagboek|K|1100||NL91ABNA0417164300|0"},
           Case{"B", 1100, "Inkoop", "11111", "00000", "1|Dagboek|I|0|417164300|NL91ABNA0417164300|0"},
           Case{"T", 1100, "Balans", "11111", "00000", "1|Dagboek|O|0|417164300|NL91ABNA0417164300|0"},
           Case{"K", 1000, "Telebankieren", "11000", "11111", "1|Dagboek|T|1000|417164300|NL91ABNA0417164300|0"},
           // A stored purchase journal with a contra account keeps it when the form opens.
           Case{"I", 1000, "Memoriaal", "00000", "00000", "1|Dagboek|M|0|417164300|NL91ABNA0417164300|0"},
           Case{"I", 1000, "Bank", "00000", "11111", "1|Dagboek|B|1000|417164300|NL91ABNA0417164300|0"},
       }) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    journals({{1, "Dagboek", c.from, c.rekening, "417164300", good_iban}});
    auto form = run("UpdateDagboek", UpdateDagboek, 2, journal_row(1));
    Screen f = form.screen();
    EXPECT_EQ(usable(f), c.at_open);
    EXPECT_EQ(f.value("?DGB:BANKREKENING"), "417164300") << "nothing changes at open";
    EXPECT_EQ(f.text("?DGB:REKENINGNaam"), c.rekening == 1000 ? "Kas" : "Bank");
    f.choose("?DGB:SOORT", c.to);
    EXPECT_EQ(usable(f), c.after);
    // A contra account set to 0 takes its name away.
    EXPECT_EQ(f.text("?DGB:REKENINGNaam"), c.after[0] == '0' ? "" : c.rekening == 1000 ? "Kas" : "Bank");
    f.press("?OK");
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(stored_journals(), std::vector<std::string>{c.stored});
    ASSERT_EQ(Access::DAGBOEK->open(), rt::Severity::Benign);
    DGB.NUMMER = 1;
    ASSERT_EQ(Access::DAGBOEK->fetch(DGB.NummerKey), rt::Severity::Benign);
    ASSERT_EQ(Access::DAGBOEK->delete_record(), rt::Severity::Benign);
    Access::DAGBOEK->close();
  }
}

TEST_F(DagboekTest, ANewJournalIsNumberedAndACashJournalNeedsItsContraAccount) {
  accounts({{1000, "Kas"}});
  journals({{1, "Memoriaal", "M"}});
  auto list = run("BrowseDagboek", BrowseDagboek, 0);
  Screen l = list.screen();
  l.press("?Toevoegen");
  Screen f = list.screen();
  EXPECT_EQ(f.caption(), "Nieuw dagboek aanmaken");
  EXPECT_EQ(f.value("?DGB:NUMMER"), " 2");
  EXPECT_EQ(f.focus(), "?DGB:NAAM");
  f.type("?DGB:NAAM", "Kas");
  f.choose("?DGB:SOORT", "Kas");
  // No contra account: the chart's list opens, and cancelled it keeps the form open there.
  f.press("?OK");
  Screen accounts_list = list.screen();
  EXPECT_EQ(accounts_list.caption(), "Selecteer een grootboekrekening");
  accounts_list.close();
  EXPECT_TRUE(f.open());
  EXPECT_EQ(f.focus(), "?DGB:REKENING");
  f.type("?DGB:REKENING", "1000");
  EXPECT_EQ(f.text("?DGB:REKENINGNaam"), "Kas");
  f.press("?OK");
  EXPECT_EQ(l.rows("?Browse"), (Rows{{"", " 1", "Memoriaal", "      ", ""}, {"", " 2", "Kas", "001000", "Kas"}}));
  l.close();
  list.result();
}

TEST_F(DagboekTest, AFailedElevenTestKeepsTheTextWithItsReasonAndAWrongIbanStopsOk) {
  accounts({{1100, "Bank"}});
  journals({{1, "Bank", "B", 1100}, {2, "Kas", "K", 1100, "", "NL00 FOUT"}});
  auto form = run("UpdateDagboek", UpdateDagboek, 2, journal_row(1));
  Screen f = form.screen();
  struct Case {
    const char* number;
    const char* message;
  };
  for (const Case& c : {Case{"417164301", "Het bankrekeningnummer 417164301 voldoet niet aan de elfproef."},
                        Case{"P1234567", ""}, Case{"12345678", ""}, Case{"417164300", ""}}) {
    f.type("?DGB:BANKREKENING", c.number);
    EXPECT_EQ(f.value("?DGB:BANKREKENING"), c.number) << "the text stays";
    EXPECT_EQ(f.text("?Melding"), c.message) << c.number;
    if (*c.message != '\0') {
      EXPECT_EQ(f.focus(), "?DGB:BANKREKENING");
    }
  }

  // "Check" tells the verdict and changes nothing.
  f.type("?DGB:IBAN", "NL91ABNA0417164301");
  f.press("?Check");
  Screen verdict = form.screen();
  EXPECT_EQ(verdict.caption(), "IBAN controle");
  EXPECT_EQ(verdict.message().text, "IBAN is ongeldig.|De controlecijfers van dit IBAN kloppen niet.");
  verdict.answer(MessageAnswer::Ok);
  EXPECT_EQ(f.value("?DGB:IBAN"), "NL91ABNA0417164301");
  // "OK" stores no wrong IBAN of a bank journal.
  f.press("?OK");
  Screen refused = form.screen();
  EXPECT_EQ(refused.caption(), "Fout");
  EXPECT_EQ(refused.message().text,
            "Het IBAN NL91ABNA0417164301 is ongeldig. De controlecijfers van dit IBAN kloppen niet.");
  refused.answer(MessageAnswer::Ok);
  EXPECT_EQ(f.focus(), "?DGB:IBAN");
  f.type("?DGB:IBAN", good_iban);
  f.press("?Check");
  Screen valid = form.screen();
  EXPECT_EQ(valid.message().text, "IBAN is geldig.");
  valid.answer(MessageAnswer::Ok);
  f.press("?OK");
  EXPECT_EQ(form.result(), 1);

  // A cash journal's IBAN is disabled: a wrong one stored long ago does not stop "OK".
  auto cash = run("UpdateDagboek", UpdateDagboek, 2, journal_row(2));
  Screen k = cash.screen();
  k.type("?DGB:NAAM", "Kas zaak");
  k.press("?OK");
  EXPECT_EQ(cash.result(), 1);
  EXPECT_EQ(stored_journals(), (std::vector<std::string>{"1|Bank|B|1100|417164300|NL91ABNA0417164300|0",
                                                         "2|Kas zaak|K|1100||NL00 FOUT|0"}));
}

TEST_F(DagboekTest, TheListHidesExpiredJournalsAlsoInALookupAndJoinsTheAccountsName) {
  accounts({{1100, "Bank"}});
  journals({{1, "Bank", "B", 1100}, {2, "Oude bank", "B", 1100, "", "", 1}, {3, "Inkoop", "I"}});
  GLO::USERBEVOEGDHEID[4] = 1;  // no right to add journals from a lookup
  auto lookup = run("BrowseDagboek", BrowseDagboek, 4);
  Screen l = lookup.screen();
  EXPECT_EQ(l.caption(), "Selecteer een dagboek");
  EXPECT_FALSE(l.enabled("?Toevoegen"));
  EXPECT_EQ(l.rows("?Browse"), (Rows{{"", " 1", "Bank", "001100", "Bank"}, {"", " 3", "Inkoop", "      ", ""}}));
  EXPECT_EQ(l.list("?Browse").columns[0].width, 0);
  l.check("?ToonVervallen", true);
  EXPECT_EQ(l.rows("?Browse").size(), 3u);
  EXPECT_EQ(l.list("?Browse").columns[0].width, 14);
  EXPECT_EQ(l.control("?ToonVervallen").text, "Toon vervallen dagboeken");
  l.select_row("?Browse", 1);
  l.press("?Selecteren");
  EXPECT_EQ(lookup.result(), 1);
}

}  // namespace
}  // namespace ovcodes::testing
