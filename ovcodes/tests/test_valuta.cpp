// The currencies: the list's delete guard, the form's currency rule, the rename of the base
// currency, the settings a rate change writes, and the report printed and exported.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/finance/valuta.h"
#include "ovcodes/tests/ledger_world.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/trade/land.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "runtime/data/driver.h"
#include "runtime/data/relation_manager.h"

namespace ovcodes::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::ctrl;
using rt::ui::letter;
using rt::ui::testing::Screen;

// Steers the currency form and the currency list as a user would, then checks what was stored: the
// currency's row, the rates kept in the settings and the code of the base currency. form() starts
// UpdateValuta on another thread, while the test works its windows through Screen and collects the
// response with result(). After that, stored_rate() and setting() read the outcome from storage
// and not from the window. A response of 1 means the form was stored, 2 that it was cancelled.
class ValutaTest : public CodeTableTest {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    build_ledger_world();
    // A currency that no ledger account uses, and a fiscal year before this one.
    insert(Access::VALUTA, [] {
      VAL.CODE = "GBP";
      VAL.NAAM = "Britse pond";
      VAL.KOERS = *rt::Decimal::parse("1.15");
      VAL.AFRONDING = *rt::Decimal::parse("0.01");
    });
    insert(Access::BASISJAAR, [] {
      BAJ.NUMMER = 1;
      BAJ.JAAR = 2025;
    });
  }

  // The currency form on a thread of its own, on the row of `code` (none: a new one).
  rt::ui::testing::Run<int> form(int request, std::string code = {}) {
    // Both values are captured by copy, because the lambda runs on another thread and may outlive
    // this call.
    return driver_->start("UpdateValuta", [request, code] {
      Relate::VALUTA->open();
      if (!code.empty()) {
        VAL.CODE = code;
        Access::VALUTA->fetch(VAL.CodeKey);
      }
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateValuta();
      Relate::VALUTA->close();
      return int{GLOBALRESPONSE};
    });
  }

  // Gives the rate without trailing zeros, so 0.900000 compares as "0.9", or "-" when no row has
  // the code. The "-" lets a test show that a rename stored nothing, or that the old code is gone.
  static std::string stored_rate(const char* code) {
    rt::FileManager& file = *Access::VALUTA;
    file.open();
    VAL.clear();
    VAL.CODE = code;
    const bool found = file.try_fetch(VAL.CodeKey) == rt::data::Status::Ok;
    file.close();
    return found ? VAL.KOERS.value().normalized().to_string() : "-";
  }

  // "Annuleren" after an edit asks whether to store it; without one the form just closes.
  static void dismiss_question(const rt::ui::testing::Run<int>& run, MessageAnswer answer) {
    // screen() throws DriverError when no further window comes. That is a normal outcome here, so
    // it is swallowed; a window other than a message is left as it is.
    try {
      Screen s = run.screen();
      if (s.kind() == rt::ui::WindowKind::Message) s.answer(answer);
    } catch (const rt::ui::testing::DriverError&) {
    }
  }

  static std::string setting(const std::string& key) { return Ovlogic::GETBASISVAR(1, key); }
};

TEST_F(ValutaTest, TheCurrencyRuleFixesTheBaseCurrencyAndShowsTheInverseOfAForeignOne) {
  {
    auto run = form(2, "EUR");
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), "Valutasoort wijzigen");
    // The other rates are expressed against the base currency, so its own rate stays at 1 and is
    // closed, together with code, sign and rounding.
    for (const char* closed : {"?VAL:CODE", "?VAL:MUNT", "?VAL:KOERS", "?VAL:AFRONDING"})
      EXPECT_FALSE(f.enabled(closed)) << closed;
    EXPECT_TRUE(f.enabled("?VAL:NAAM"));
    EXPECT_TRUE(f.hidden("?LOC:InverseKoers"));
    // The rate reads as the form shows it, padded and with a decimal comma, while the rounding
    // reads with a point. The rates typed below use a point too.
    EXPECT_EQ(f.value("?VAL:KOERS"), "  1,000000");
    EXPECT_EQ(f.value("?VAL:AFRONDING"), "0.01");
    // Ctrl+U opens the code, and closes it again.
    f.key(ctrl(letter('u')));
    EXPECT_TRUE(f.enabled("?VAL:CODE"));
    f.key(ctrl(letter('u')));
    EXPECT_FALSE(f.enabled("?VAL:CODE"));
    f.press("?Annuleren");
    run.result();
  }
  struct Case {
    const char* rate;
    const char* line;  // the inverse rounded to six decimals, not the rate
    const char* refusal;
  };
  // The line shows 1 divided by the rate: 1 / 1.08 = 0.9259259..., rounded to 0,925926. A rate of
  // 0 has no inverse and must be refused.
  for (const Case& c : {Case{"0.9", "1 EUR = 1,111111 USD", ""}, Case{"1.08", "1 EUR = 0,925926 USD", ""},
                        Case{"3", "1 EUR = 0,333333 USD", ""},
                        Case{"0", "1 EUR = 1,111111 USD", "De koers moet groter zijn dan 0."}}) {
    SCOPED_TRACE(c.rate);
    auto run = form(2, "USD");
    Screen f = run.screen();
    EXPECT_FALSE(f.hidden("?LOC:InverseKoers"));
    // Each round opens on the stored rate of 0.9, and 1 / 0.9 gives 1,111111. This holds as long
    // as the round before stored nothing.
    EXPECT_EQ(f.value("?LOC:InverseKoers"), "1 EUR = 1,111111 USD");
    f.type("?VAL:KOERS", c.rate);
    EXPECT_EQ(f.text("?Melding"), c.refusal);
    // The inverse is compared just for accepted rates; for a refused one the message is what
    // counts.
    if (*c.refusal == 0) {
      EXPECT_EQ(f.value("?LOC:InverseKoers"), c.line);
    }
    f.press("?Annuleren");
    dismiss_question(run, MessageAnswer::Yes);
    run.result();
  }
  // Every round was left with "Annuleren" and Yes to a question if one came, and none of the typed
  // rates may have reached the table.
  EXPECT_EQ(stored_rate("USD"), "0.9");

  // A new currency starts at rate 1 and rounding 0.01, and is never revalued.
  auto run = form(1);
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Nieuwe valutasoort aanmaken");
  EXPECT_EQ(f.value("?VAL:KOERS"), "  1,000000");
  EXPECT_EQ(f.value("?VAL:AFRONDING"), "0.01");
  f.type("?VAL:CODE", "CHF");
  f.type("?VAL:NAAM", "Zwitserse frank");
  f.type("?VAL:KOERS", "1.05");
  f.choose("?VAL:AFRONDING", "1");
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(stored_rate("CHF"), "1.05");
  // The rate went from the initial 1 to 1.05 within the form, yet no last rate may be kept for a
  // currency that is new.
  EXPECT_EQ(setting("LaatsteKoers2026CHF"), "");
}

// A change to 1.2 is stored in every case. If ledger accounts use the currency, the old rate is
// also kept under "LaatsteKoers", year and code, even when the question is answered No. The key of
// 2026 gets the old rate; the key of 2025 gets it if it was empty or 0. So with USD at 0.9 and
// 0.85 kept for 2025, the result is 0.9 for 2026 and still 0.85 for 2025.
TEST_F(ValutaTest, ARateChangeAsksForTheRevaluationOnlyWhereLedgerAccountsUseTheCurrency) {
  struct Case {
    const char* what;
    const char* code;
    const char* before_previous_year;  // "LaatsteKoers2025" before the change
    bool asked;
    MessageAnswer answer;
    const char* this_year;
    const char* previous_year;
  };
  const Case cases[] = {
      {"no ledger account in pounds", "GBP", "", false, MessageAnswer::No, "", ""},
      {"declined", "USD", "", true, MessageAnswer::No, "0.9", "0.9"},
      {"the year before already kept", "USD", "0.85", true, MessageAnswer::No, "0.9", "0.85"},
      {"the year before kept as 0", "USD", "0", true, MessageAnswer::No, "0.9", "0.9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Three cases share USD, so both years are emptied first; otherwise the 0.9 kept by one case
    // would count as already kept in the next.
    for (const char* year : {"2025", "2026"}) Ovlogic::PUTBASISVAR(1, std::string("LaatsteKoers") + year + c.code, "");
    if (*c.before_previous_year) Ovlogic::PUTBASISVAR(1, std::string("LaatsteKoers2025") + c.code, c.before_previous_year);
    // Read before the form changes it, to be put back at the end of the round.
    const std::string was = stored_rate(c.code);
    auto run = form(2, c.code);
    Screen f = run.screen();
    f.type("?VAL:KOERS", "1.2");
    f.press("?OK");
    if (c.asked) {
      Screen ask = run.screen();
      EXPECT_EQ(ask.caption(), "Herwaarderen");
      EXPECT_EQ(ask.message().text, "U heeft de valutakoers aangepast, wilt u grootboekrekening(en) herwaarderen?");
      ask.answer(c.answer);
    }
    // Without a question the form ends right after "?OK", so for the pounds the response is
    // collected here with no second window in between.
    EXPECT_EQ(run.result(), 1);
    EXPECT_EQ(stored_rate(c.code), "1.2");
    EXPECT_EQ(setting(std::string("LaatsteKoers2026") + c.code), c.this_year);
    EXPECT_EQ(setting(std::string("LaatsteKoers2025") + c.code), c.previous_year);
    // Back to the rate it had for the next case.
    rt::FileManager& file = *Access::VALUTA;
    // The rate is put back through the file manager, without the form and its question. The fetch
    // loads the whole row first, so that the update changes nothing but the rate.
    file.open();
    VAL.CODE = c.code;
    file.fetch(VAL.CodeKey);
    VAL.KOERS = *rt::Decimal::parse(was);
    file.update();
    file.close();
  }

  // Yes opens the revaluation window with the currency and both rates.
  auto run = form(2, "USD");
  Screen f = run.screen();
  f.type("?VAL:KOERS", "1");
  f.press("?OK");
  run.screen().answer(MessageAnswer::Yes);
  Screen window = run.screen();
  EXPECT_EQ(window.caption(), "Herwaarderen vreemde valuta rekening(en)");
  EXPECT_EQ(window.value("?LOC:VALUTA"), "USD");
  EXPECT_EQ(window.value("?LOC:KOERSOUD"), "  0,900000");
  EXPECT_EQ(window.value("?LOC:KOERSNIEUW"), "  1,000000");
  window.press("?Annuleren");
  // The currency was already stored when this window opened, so cancelling the revaluation leaves
  // the form's response at 1.
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(setting("LaatsteKoers2026USD"), "0.9");
}

// The code of the base currency lives in its own row, in GLO::ADMINVALUTA and in the BASIS record,
// and these have to agree. Two renames are refused first, for different reasons, and must leave
// the old code in place; the third succeeds and must change all three.
TEST_F(ValutaTest, TheBaseCurrencyCannotBeDeletedAndItsRenameChangesTheAdministrationToo) {
  auto list = driver_->start("BrowseValuta", [] {
    GLOBALREQUEST = 0;
    BrowseValuta();
    return int{GLOBALRESPONSE};
  });
  Screen l = list.screen();
  EXPECT_EQ(l.caption(), "Valutasoorten");
  EXPECT_EQ(l.rows("?Browse")[0], (std::vector<std::string>{"EUR", "Euro", "\u20ac", "  1,000000"}));
  // Row 0 is the base currency, as the check above has just shown.
  l.select_row("?Browse", 0);
  l.press("?Verwijderen");
  Screen refused = list.screen();
  EXPECT_EQ(refused.caption(), "Niet toegestaan");
  EXPECT_EQ(refused.message().text, "U kunt de basisvaluta niet verwijderen");
  refused.answer(MessageAnswer::Ok);
  EXPECT_EQ(list.screen().caption(), "Valutasoorten") << "no form opened";

  // While the list is open on another thread the rename is refused; nothing is stored.
  {
    auto run = form(2, "EUR");
    Screen f = run.screen();
    f.key(ctrl(letter('u')));
    f.type("?VAL:CODE", "EUX");
    f.press("?OK");
    Screen box = run.screen();
    EXPECT_EQ(box.message().text, "Sluit eerst de andere vensters voordat u de code van de basisvaluta wijzigt.");
    box.answer(MessageAnswer::Ok);
    // A refusal leaves the form open with the edit in it, so the test still has to cancel it and
    // gets 2.
    EXPECT_TRUE(f.open());
    f.press("?Annuleren");
    dismiss_question(run, MessageAnswer::Yes);
    EXPECT_EQ(run.result(), 2);
  }
  // The list must be closed before the next attempts, since an open window elsewhere is itself a
  // reason to refuse.
  l.close();
  list.result();
  EXPECT_EQ(stored_rate("EUX"), "-");
  EXPECT_EQ(GLO::ADMINVALUTA.get(), "EUR");

  // An administration record that cannot be updated keeps the currency's old code as well.
  {
    // Administration 9 makes the update of the administration record fail. The number goes back to
    // 1 at the end of the block, because the last rename has to succeed on record 1.
    GLO::ADMIN = 9;
    auto run = form(2, "EUR");
    Screen f = run.screen();
    f.key(ctrl(letter('u')));
    f.type("?VAL:CODE", "EUX");
    f.press("?OK");
    Screen box = run.screen();
    EXPECT_EQ(box.message().text, "De code van de basisvaluta kan niet in de administratie worden opgeslagen.");
    box.answer(MessageAnswer::Ok);
    EXPECT_TRUE(f.open());
    f.press("?Annuleren");
    dismiss_question(run, MessageAnswer::Yes);
    EXPECT_EQ(run.result(), 2);
    GLO::ADMIN = 1;
  }
  EXPECT_EQ(stored_rate("EUX"), "-");
  EXPECT_EQ(stored_rate("EUR"), "1");
  EXPECT_EQ(GLO::ADMINVALUTA.get(), "EUR");

  auto run = form(2, "EUR");
  Screen f = run.screen();
  f.key(ctrl(letter('u')));
  f.type("?VAL:CODE", "EUX");
  f.press("?OK");
  // No message comes this time: the list is closed and the administration can be updated, so the
  // form ends straight after "?OK".
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(stored_rate("EUX"), "1");
  EXPECT_EQ(stored_rate("EUR"), "-");
  EXPECT_EQ(GLO::ADMINVALUTA.get(), "EUX");
  rt::FileManager& basis = *Access::BASIS;
  basis.open();
  BAS.NUMMER = 1;
  // The record is read from the table, since the global alone would not show that the new code was
  // stored. ASSERT stops the test if the fetch fails, before the buffer is compared.
  ASSERT_EQ(basis.try_fetch(BAS.NummerKey), rt::data::Status::Ok);
  EXPECT_EQ(BAS.VALUTA.str(), "EUX");
  basis.close();
}

}  // namespace
}  // namespace ovcodes::testing
