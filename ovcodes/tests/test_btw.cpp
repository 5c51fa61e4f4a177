// The VAT codes: the rules of their form in both settings of fictitious VAT, and the kinds
// their lookup offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovcodes/finance/btw.h"
#include "ovcodes/finance/dagboek.h"
#include "ovcodes/tests/finance_fixture.h"
#include "runtime/ui/form_manager.h"

namespace ovcodes::testing {
namespace {

using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

using BtwTest = FinanceTest;

// The text of the prompt that leads a control's row.
std::string prompt_of(const Screen& f, const char* name) {
  // Relies on the form numbering a prompt directly before its control, so the prompt has the
  // control's id less one. When another kind of control has that id the answer is empty, which
  // fails a comparison with the expected text.
  const rt::ui::ControlId id = f.control(name).id;
  for (const rt::ui::Control& c : f.snapshot()->controls)
    if (c.id == id - 1 && c.kind == rt::ui::ControlKind::Prompt) return c.text;
  return {};
}

// The rules' states as six flags: VAT account required, "Verlegd" enabled, "Fictief" enabled,
// payable account shown, closing account shown, ratio and invoice text shown. Each shown
// account is required with its button shown, and the VAT account's button follows it too.
std::string flags(const std::vector<std::pair<std::string, rt::ui::ControlState>>& states) {
  // Finds a control's state by name. A missing one fails the test and yields a default state, so
  // that the remaining checks can still run.
  auto of = [&states](const std::string& name) {
    for (const auto& [control, state] : states)
      if (control == name) return state;
    ADD_FAILURE() << "no state of " << name;
    return rt::ui::ControlState{};
  };
  for (const char* account : {"?BTW:REKENING", "?BTW:FICTIEFREKENINGAFDRACHT", "?BTW:FICTIEFREKENINGVORDERING"}) {
    // The VAT account stays in view and is asked when it is enabled; the two fictitious accounts
    // are asked when they are shown. Hence the different flag read for the first.
    const bool asked = std::string(account) == "?BTW:REKENING" ? !of(account).disabled : !of(account).hidden;
    EXPECT_EQ(of(account).required, asked) << account;
    EXPECT_EQ(of(std::string(account) + "Zoek").hidden, !asked) << account;
  }
  EXPECT_TRUE(of("?BTW:ONBELAST").disabled);
  // Ratio and invoice text come and go together, so the last flag needs to look at the ratio only.
  EXPECT_EQ(of("?BTW:VERLEGDPERCENTAGE").hidden, of("?BTW:VERLEGDOMSCHRIJVING").hidden);
  std::string out;
  // The order here is the order of the digits. A code at 0 % with reverse charge gives "010001":
  // "Verlegd" can be ticked and its ratio and text are shown, while no account is asked.
  for (bool b : {of("?BTW:REKENING").required, !of("?BTW:VERLEGD").disabled, !of("?BTW:FICTIEF").disabled,
                 !of("?BTW:FICTIEFREKENINGAFDRACHT").hidden, !of("?BTW:FICTIEFREKENINGVORDERING").hidden,
                 !of("?BTW:VERLEGDPERCENTAGE").hidden})
    out += b ? '1' : '0';
  return out;
}

TEST_F(BtwTest, TheRulesInBothSettingsOfFictitiousVat) {
  struct Case {
    const char* what;
    bool vat_amount;  // "FictieveBTW" is "B"
    VatCode code;
    const char* values;  // after the user's action, as vat_code_now() shows them
    const char* states;  // flags() of the states that follow
  };
  const std::string standard(btw_reverse_charge_text.substr(0, 12));
  // `values` reads kind, percentage, VAT account, reverse charge, ratio, text, fictitious, payable
  // and closing account. In the second case the 0 % turns account 1500 into 0, and the ticked
  // reverse charge turns ratio 0 into 30 and brings the standard text, cut to 12 characters. The
  // setting decides about the closing account: on the base amount it is emptied when the code is
  // not fictitious, on the VAT amount a 1700 stays although the field is hidden.
  for (const Case& c : {
           Case{"a sales code with a percentage", false, {1, "Hoog", "V", "21", 1500},
                "V|21.00|1500|0|0||0|0|0", "100000"},
           Case{"0 % clears the VAT account; reverse charge gets its ratio and text", false,
                {1, "Verlegd", "I", "0", 1500, 1}, "I|0.00|0|1|30|Wij verzoeke|0|0|0", "010001"},
           Case{"reverse charge keeps a ratio and text of its own", false,
                {1, "Verlegd", "I", "0", 0, 1, 0, 0, 0, 40, "Eigen tekst"}, "I|0.00|0|1|40|Eigen tekst|0|0|0", "010001"},
           Case{"a fictitious purchase code asks both accounts and cannot be reverse charge", false,
                {1, "Invoer", "I", "0", 0, 1, 1, 1600, 1700, 30, "x"}, "I|0.00|0|0|0||1|1600|1700", "001110"},
           Case{"a sales code is not fictitious", false, {1, "Fout", "V", "0", 0, 0, 1, 1600, 1700},
                "V|0.00|0|0|0||0|0|0", "010000"},
           Case{"a code with a percentage is not fictitious on the base amount", false,
                {1, "Fout", "I", "9", 1500, 0, 1, 1600, 1700}, "I|9.00|1500|0|0||0|0|0", "100000"},
           Case{"on the VAT amount a code with a percentage may be fictitious, without a closing account", true,
                {1, "Invoer", "I", "21", 1500, 0, 1, 1600, 1700}, "I|21.00|1500|0|0||1|1600|1700", "101100"},
           Case{"on the VAT amount a sales code is not fictitious either", true,
                {1, "Fout", "V", "0", 0, 0, 1, 1600, 1700}, "V|0.00|0|0|0||0|0|1700", "010000"},
           Case{"not fictitious: no payable account", true, {1, "Nul", "I", "0", 0, 0, 0, 1600},
                "I|0.00|0|0|0||0|0|0", "011000"},
           Case{"on the VAT amount a reverse-charge purchase code may still be ticked fictitious", true,
                {1, "Verlegd", "I", "0", 0, 1, 0, 0, 0, 40, "Eigen tekst"}, "I|0.00|0|1|40|Eigen tekst|0|0|0", "011001"},
       }) {
    SCOPED_TRACE(c.what);
    // The record is emptied and filled anew for each case, and the values are set before the
    // states, because the states are worked out from what the record then holds.
    BTW.clear();
    fill(c.code);
    btw_rule_values(c.vat_amount);
    EXPECT_EQ(vat_code_now(), c.values);
    EXPECT_EQ(flags(btw_rule_states(c.vat_amount)), c.states);
    // The rules hold still once applied.
    btw_rule_values(c.vat_amount);
    // The form can apply the rules after each action of the user, so a second pass may not change
    // what the first one made.
    EXPECT_EQ(vat_code_now(), c.values);
  }
  // The cases spell out the start of the standard text; this ties those letters to the text
  // itself.
  EXPECT_EQ(standard, "Wij verzoeke");
}

TEST_F(BtwTest, TheFormSetsOnlyStatesAtOpenAndTheUsersActionChangesTheValues) {
  // The accounts must exist for the form to show their names beside the numbers.
  accounts({{1500, "Af te dragen BTW"}, {1600, "Fictief af te dragen"}, {1700, "Korting"}});
  // Stored before the rules: a sales code marked fictitious, with a VAT account at 0 %.
  vat_codes({{1, "Oud", "V", "0", 1500, 0, 1, 1600}});
  // "B" is the setting on the VAT amount, in which only the payable account is shown for
  // fictitious VAT.
  fictitious_vat("B");
  auto form = run("UpdateBtw", UpdateBtw, 2, vat_row(1));
  Screen f = form.screen();
  EXPECT_EQ(f.caption(), "BTW-code wijzigen");
  EXPECT_EQ(f.value("?BTW:FICTIEF"), "1") << "nothing changes at open";
  // A sales code cannot be ticked fictitious, so the box is disabled, yet the stored tick remains.
  // The payable account below follows that tick and is shown.
  EXPECT_FALSE(f.enabled("?BTW:FICTIEF"));
  EXPECT_EQ(f.value("?BTW:REKENING"), "001500");
  EXPECT_FALSE(f.enabled("?BTW:REKENING"));
  EXPECT_TRUE(f.hidden("?BTW:REKENINGZoek"));
  EXPECT_FALSE(f.hidden("?BTW:FICTIEFREKENINGAFDRACHT"));
  EXPECT_TRUE(f.hidden("?BTW:FICTIEFREKENINGVORDERING"));
  EXPECT_EQ(prompt_of(f, "?BTW:FICTIEFREKENINGAFDRACHT"), "Fictieve afdracht:");
  // Each account shows its own name, from the one chart buffer.
  EXPECT_EQ(f.text("?BTW:REKENINGNaam"), "Af te dragen BTW");
  EXPECT_EQ(f.text("?BTW:FICTIEFREKENINGAFDRACHTNaam"), "Fictief af te dragen");
  f.type("?BTW:REKENINGKORTING", "1700");
  EXPECT_EQ(f.text("?BTW:REKENINGKORTINGNaam"), "Korting");
  // Looking up 1700 has replaced the account in the shared chart buffer; the name shown for the
  // VAT account must not change with it.
  EXPECT_EQ(f.text("?BTW:REKENINGNaam"), "Af te dragen BTW");
  // A percentage: the VAT account is asked, and the sales code loses its fictitious VAT.
  f.type("?BTW:PERCENTAGE", "21");
  EXPECT_EQ(f.value("?BTW:FICTIEF"), "0");
  EXPECT_TRUE(f.hidden("?BTW:FICTIEFREKENINGAFDRACHT"));
  EXPECT_TRUE(f.enabled("?BTW:REKENING"));
  f.press("?OK");
  EXPECT_EQ(form.result(), 1);
  // Account 1500 survives because the rules first ran on the values after 21 was typed; at 0 %
  // they would have emptied it. The fictitious tick went, and account 1600 with it.
  EXPECT_EQ(stored_vat_code(1), "V|21.00|1500|0|0||0|0|0");
}

TEST_F(BtwTest, ANewCodeIsASalesCodeAndTicksItsRulesInTheBaseAmountSetting) {
  accounts({{1600, "Fictief af te dragen"}, {1700, "Fictief te vorderen"}});
  vat_codes({{1, "Hoog", "V", "21"}});
  // "G" is the setting on the base amount: both fictitious accounts are asked, and the prompt
  // reads "Afdracht rekening:" instead of "Fictieve afdracht:".
  fictitious_vat("G");
  auto list = run("BrowseBtw", [] { BrowseBtw(""); }, 0);
  Screen l = list.screen();
  l.press("?Toevoegen");
  Screen f = list.screen();
  EXPECT_EQ(f.caption(), "Nieuwe BTW-code aanmaken");
  EXPECT_EQ(f.focus(), "?BTW:OMSCHRIJVING");
  EXPECT_EQ(f.value("?BTW:CODE"), " 2");
  EXPECT_EQ(f.value("?BTW:SOORT"), "V");
  EXPECT_TRUE(f.hidden("?BTW:VERLEGDPERCENTAGE"));
  f.type("?BTW:OMSCHRIJVING", "Invoer");
  // Ticking reverse charge on a code without a ratio fills in 30, as the rules do for a stored 0.
  f.check("?BTW:VERLEGD", true);
  EXPECT_FALSE(f.hidden("?BTW:VERLEGDPERCENTAGE"));
  EXPECT_EQ(f.value("?BTW:VERLEGDPERCENTAGE"), " 30%");
  // The order matters: while reverse charge is ticked, or the code is a sales code, "Fictief" is
  // disabled in this setting. So the tick goes first, then the kind changes, and only then can
  // fictitious VAT be chosen.
  f.check("?BTW:VERLEGD", false);
  f.choose("?BTW:SOORT", "Inkoop");
  f.check("?BTW:FICTIEF", true);
  EXPECT_EQ(prompt_of(f, "?BTW:FICTIEFREKENINGAFDRACHT"), "Afdracht rekening:");
  EXPECT_FALSE(f.hidden("?BTW:FICTIEFREKENINGVORDERING"));
  // Both accounts are asked; a blank one opens the chart's list, and cancelled it stops "OK".
  f.press("?OK");
  EXPECT_TRUE(f.open());
  // The form stops at the first blank account, the payable one, and nothing is stored yet.
  EXPECT_EQ(f.focus(), "?BTW:FICTIEFREKENINGAFDRACHT");
  f.type("?BTW:FICTIEFREKENINGAFDRACHT", "1600");
  f.type("?BTW:FICTIEFREKENINGVORDERING", "1700");
  f.press("?OK");
  EXPECT_EQ(l.rows("?Browse"), (Rows{{" 1", "Hoog", "21,00", "Verkoop"}, {" 2", "Invoer", " 0,00", "Inkoop"}}));
  l.close();
  list.result();
  // No percentage was typed, so it is 0.00. The ratio of 30 from the short-lived reverse charge
  // has been set back to 0.
  EXPECT_EQ(stored_vat_code(2), "I|0.00|0|0|0||1|1600|1700");
}

TEST_F(BtwTest, TheLookupOffersTheCodesOfTheCallersKind) {
  vat_codes({{1, "Inkoop hoog", "I", "21"}, {2, "Verkoop hoog", "V", "21"}, {3, "Inkoop laag", "I", "9"}});
  struct Case {
    const char* kind;
    std::vector<std::string> codes;
  };
  const std::vector<std::string> purchase{"Inkoop hoog", "Inkoop laag"}, sales{"Verkoop hoog"},
      all{"Inkoop hoog", "Verkoop hoog", "Inkoop laag"};
  // I, C, K and B ask for purchase codes, V and D for sales codes; M, O, T and an empty kind
  // filter nothing.
  for (const Case& c : {Case{"I", purchase}, Case{"C", purchase}, Case{"K", purchase}, Case{"B", purchase},
                        Case{"V", sales}, Case{"D", sales}, Case{"M", all}, Case{"O", all}, Case{"T", all},
                        Case{"", all}}) {
    SCOPED_TRACE(c.kind);
    const std::string kind = c.kind;
    // Request 4 opens the list to select from. Closed without a choice it returns 2; the data
    // server test below presses "Selecteren" and gets 1.
    auto lookup = run("BrowseBtw", [kind] { BrowseBtw(kind); }, 4);
    Screen l = lookup.screen();
    EXPECT_EQ(l.caption(), "Selecteer een BTW-code");
    std::vector<std::string> shown;
    for (const auto& row : l.rows("?Browse")) shown.push_back(row[1]);
    EXPECT_EQ(shown, c.codes);
    l.close();
    EXPECT_EQ(lookup.result(), 2);
  }
}

}  // namespace
}  // namespace ovcodes::testing

namespace ovcodes::testing {
namespace {

// The kind's condition reaches the server as a bound value, and a journal and a VAT code are
// stored there through their forms.
TEST_F(BtwTest, OnTheDataServerTheLookupFiltersByKindAndTheFormsStore) {
  if (!use_data_server()) return;
  accounts({{1100, "Bank"}});
  vat_codes({{1, "Inkoop hoog", "I", "21"}, {2, "Verkoop hoog", "V", "21"}});
  journals({{1, "Bank", "B", 1100}});
  // With one code of each kind stored, a single row of the right name shows that the condition
  // worked on the server.
  for (const auto& [kind, shown] : {std::pair{"B", "Inkoop hoog"}, std::pair{"D", "Verkoop hoog"}}) {
    const std::string k = kind;
    auto lookup = run("BrowseBtw", [k] { BrowseBtw(k); }, 4);
    Screen l = lookup.screen();
    // Stops the test when the list is empty, since the next line reads its first row.
    ASSERT_EQ(l.rows("?Browse").size(), 1u) << kind;
    EXPECT_EQ(l.rows("?Browse")[0][1], shown);
    l.press("?Selecteren");
    EXPECT_EQ(lookup.result(), 1);
  }
  auto vat = run("UpdateBtw", UpdateBtw, 2, vat_row(2));
  Screen v = vat.screen();
  // The percentage goes to 0 first, because "Verlegd" is disabled for a code with a percentage.
  // The tick then brings the ratio of 30 and the standard text into the stored record.
  v.type("?BTW:PERCENTAGE", "0");
  v.check("?BTW:VERLEGD", true);
  v.press("?OK");
  EXPECT_EQ(vat.result(), 1);
  EXPECT_EQ(stored_vat_code(2), "V|0.00|0|1|30|Wij verzoeke|0|0|0");

  auto journal = run("UpdateDagboek", UpdateDagboek, 2, journal_row(1));
  Screen j = journal.screen();
  j.choose("?DGB:SOORT", "Kas");
  j.press("?OK");
  EXPECT_EQ(journal.result(), 1);
  // Only the kind has changed, from B to K; the name and account 1100 are stored as they were.
  EXPECT_EQ(stored_journals(), std::vector<std::string>{"1|Bank|K|1100|||0"});
}

}  // namespace
}  // namespace ovcodes::testing
