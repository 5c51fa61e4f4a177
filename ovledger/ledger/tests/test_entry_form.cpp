// The journal entry form: its tab, caption and columns per kind, the header's rules, the
// totals and the balance question, what a cancelled new entry leaves, and Shift+Ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovledger/ledger/entry_form.h"
#include "ovledger/ledger/tests/journal_world.h"
#include "ovbase/procedures.h"
#include "ovledger/ovledger.h"
#include "ovlogic/ledger.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/ui/kit/registry.h"
#include "runtime/core/date.h"

namespace ovledger::testing {
namespace entry_form_test {

using rt::Decimal;
using rt::MessageAnswer;
using rt::ui::testing::Screen;

// A purchase, a bank and a memorial journal, a creditor and a debtor in groups of their own.
class EntryFormWorld : public JournalWorld {
protected:
  // Fixtures that name no store of their own get `on_server` false. EntryFormTest overrides this
  // and decides by its parameter.
  void SetUp() override { set_up(false); }
  // Seeds the ledger the tests share. When start_ledger answers false nothing below runs, so no
  // table is touched. An ASSERT that fails in here counts as a failure of SetUp, and googletest
  // then skips the test's body.
  void set_up(bool on_server) {
    if (!start_ledger(on_server)) return;
    accounts({{1100, "Bank"}, {1300, "Debiteuren"}, {1600, "Crediteuren"}, {1900, "Vraagposten"},
              {4000, "Kantoorkosten"}, {8000, "Omzet"}});
    // The fourth value is the journal's own account. Journals 2, 3 and 5 have 1100; a new entry of
    // journal 2 is expected to start with it as its counter account.
    journals({{1, "Inkoop", "I"}, {2, "Bank", "B", 1100}, {3, "Kas", "K", 1100}, {4, "Verkoop", "V"},
              {5, "Telebankieren", "T", 1100}, {6, "Memoriaal", "M"}});
    rt::FileManager& groups = *Access::GROEP;
    ASSERT_EQ(groups.open(), rt::Severity::Benign);
    // The group carries the account an invoice is booked against: debtor 1001 is in group 2, so a
    // sales entry for it must end up with account 1300.
    for (const auto& [number, kind, account] : {std::tuple{1, "C", 1600}, std::tuple{2, "D", 1300}}) {
      // GRP is one shared record buffer; cleared per round, so the second group takes over nothing
      // from the first.
      GRP.clear();
      GRP.NUMMER = static_cast<std::int16_t>(number);
      GRP.SOORT = kind;
      GRP.REKENING = account;
      ASSERT_EQ(groups.try_insert_unchecked(), rt::data::Status::Ok);
    }
    groups.close();
    rt::FileManager& relations = *Access::RELATIE;
    ASSERT_EQ(relations.open(), rt::Severity::Benign);
    // The group numbers must be those inserted above, of the same kind: 2001 is a creditor in
    // group 1, 1001 a debtor in group 2.
    for (const auto& [number, kind, group, name] :
         {std::tuple{2001, "C", 1, "Veevoer Oost"}, std::tuple{1001, "D", 2, "Boerderij De Hoeve"}}) {
      REL.clear();
      REL.NUMMER = number;
      REL.SOORT = kind;
      REL.GROEP = static_cast<std::int16_t>(group);
      REL.NAAM = name;
      // Each relation gets one sort of costs and not the other, so a test can see both the text
      // that shows and the control that stays hidden.
      if (number == 2001) {
        REL.ORDERKOSTEN = *Decimal::parse("12.50");
        REL.ORDERKOSTENVERVALLEN = Decimal(250);
      } else {
        REL.VERZENDKOSTEN = *Decimal::parse("7.50");
      }
      ASSERT_EQ(relations.try_insert_unchecked(), rt::data::Status::Ok);
    }
    relations.close();
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningSluit", "1900");
  }

  // An entry of journal `journal` with lines of these accounts and amounts, through the core.
  static std::int32_t entry(int journal, const std::vector<std::pair<std::int32_t, int>>& lines,
                            std::int32_t relation = 0) {
    // The callback fills the header in DBJ, and the lines go along as pairs of account and amount.
    // The counter account is set here for journals 2 and 3; the others are booked without one from
    // this helper.
    return book_entry(
        [journal, relation] {
          DBJ.DAGBOEK = static_cast<std::uint8_t>(journal);
          DBJ.RELATIE = relation;
          DBJ.OMSCHRIJVING = "Afschrift";
          if (journal == 2 || journal == 3) DBJ.REKENING = 1100;
        },
        lines);
  }

  // Starts the form with request 1, a new entry. The last callback primes the DBJ buffer as a
  // caller would: the file is opened, the buffer cleared, and year and journal set. The year 2026
  // is what the date rule later measures a typed date against.
  rt::ui::testing::Run<int> new_entry(int journal) {
    return run("UpdateDagboekJournaal", [] { UpdateDagboekJournaal(0, 0, 0); }, 1, [journal] {
      Relate::DAGBOEKJOURNAAL->open();
      DBJ.clear();
      DBJ.BOEKJAAR = 2026;
      DBJ.DAGBOEK = static_cast<std::uint8_t>(journal);
    });
  }

  // The stored lines of entry `id` as "regel:rekening:bedrag", line 0 included.
  static std::vector<std::string> stored_lines(std::int32_t id) { return entry_lines(id, line_account_amount); }
  // Counts the entry headers by walking the ID key until the first status that is not Ok. The walk
  // reads into DBJ, so a caller must take what it needs from that buffer beforehand.
  static int entries() {
    rt::FileManager& f = *Access::DAGBOEKJOURNAAL;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    int n = 0;
    // Starts the walk at the beginning of the ID order, whatever DBJ held before.
    f.set(&DBJ.IDkey);
    while (f.try_next() == rt::data::Status::Ok) ++n;
    f.close();
    return n;
  }
};

// On the embedded store and on the PostgreSQL test server.
class EntryFormTest : public EntryFormWorld, public ::testing::WithParamInterface<const char*> {
protected:
  // The store is picked by comparing text: "postgres" means the server, another value the embedded
  // store.
  void SetUp() override { set_up(std::string(GetParam()) == "postgres"); }
};

// Books one entry per kind and opens it for change. Bank and cash share a tab but head their
// amount columns differently, Af and Bij against Uitgave and Ontvangst, so the headers are
// compared as well as the tab.
TEST_P(EntryFormTest, EachKindShowsItsTabCaptionAndColumns) {
  struct Case {
    int journal;
    const char* caption;
    const char* tab;
    std::vector<std::string> headers;  // the columns shown
  };
  const std::vector<Case> cases = {
      {1, "Journaalpost wijzigen (inkoopfactuur)", "?TAB:INKOOPVERKOOP",
       {"Reg", "Per", "Rekening", "Naam", "Debet", "Credit", "Kostenplaats"}},
      {2, "Journaalpost wijzigen (bankboek)", "?TAB:KASBANK",
       {"Reg", "Per", "Datum", "Rekening", "Naam", "Omschrijving", "Af", "Bij", "Kostenplaats"}},
      {3, "Journaalpost wijzigen (kasboek)", "?TAB:KASBANK",
       {"Reg", "Per", "Datum", "Rekening", "Naam", "Omschrijving", "Uitgave", "Ontvangst", "Kostenplaats"}},
      {6, "Journaalpost wijzigen (memoriaal)", "?TAB:MEMORIAAL",
       {"Reg", "Per", "Datum", "Rekening", "Naam", "Omschrijving", "Debet", "Credit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const std::int32_t id = entry(c.journal, {{4000, 100}, {8000, -40}}, c.journal == 1 ? 2001 : 0);
    // Request 2 opens an existing entry for change, which is why the captions say "wijzigen".
    auto form = open_entry(id, 2);
    Screen f = form.screen();
    EXPECT_EQ(f.caption(), c.caption);
    for (const char* tab : {"?TAB:INKOOPVERKOOP", "?TAB:KASBANK", "?TAB:MEMORIAAL"})
      EXPECT_EQ(f.hidden(tab), std::string(tab) != c.tab) << tab;
    // A column the kind does not use stays in the list with width 0, so the width decides what
    // counts as shown.
    std::vector<std::string> headers;
    for (const auto& col : f.list("?Regels").columns)
      if (col.width > 0) headers.push_back(col.header);
    EXPECT_EQ(headers, c.headers);
    // Line 0 never shows; the list holds the two lines, amounts split in debit and credit.
    const auto rows = f.rows("?Regels");
    // Fatal on purpose: the next line indexes the first row.
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0][0], "1");
    // The counter entry is the lines' sum with its sign turned: 100 - 40 = 60, shown as -60,00.
    EXPECT_EQ(trimmed(f.text("?LOC:TEGENBOEKING")), "-60,00");
    // A purchase entry tells the supplier's order costs.
    if (c.journal == 1) {
      EXPECT_EQ(f.text("?ORDERKOSTEN"), "Orderkosten 12,50 (vervalt vanaf 250,00)");
    }
    // Nothing was changed, so the cancel is expected to end the form without a question; the
    // result is read straight away.
    f.press("?Annuleren");
    EXPECT_EQ(form.result(), 2);
  }
}

// Walks a new sales entry through two refusals, then saves it and reads the stored header to see
// what the form filled in by itself.
TEST_P(EntryFormTest, ARelationOfTheOtherKindIsRefusedAndAGoodOneBringsItsAccount) {
  auto form = new_entry(4);
  Screen f = form.screen();
  EXPECT_EQ(f.caption(), "Nieuwe journaalpost aanmaken (verkoopfactuur)");
  EXPECT_EQ(f.focus(), "?DBJ:RELATIE");
  // 2001 is a creditor, while a sales journal wants a debtor.
  f.type("?DBJ:RELATIE", "2001");
  // screen() gives the window in front at that moment, here the message box. The form itself stays
  // reachable through `f` once the box is answered.
  Screen box = form.screen();
  EXPECT_EQ(box.message().text, "U heeft een ongeldig debiteurennummer opgegeven.");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(trimmed(f.value("?DBJ:RELATIE")), "");
  f.type("?DBJ:RELATIE", "1001");
  // A date outside the booking year is not kept: after the message 31-12-2027 has become
  // 31-12-2026, the last day of the entry's year.
  f.type("?DBJ:DATUM", "31-12-2027");
  Screen year = form.screen();
  EXPECT_EQ(year.message().text, "De boekingsdatum valt niet binnen het huidige boekjaar");
  year.answer(MessageAnswer::Ok);
  EXPECT_EQ(f.value("?DBJ:DATUM"), "31-12-2026");
  f.press("?OK");
  EXPECT_EQ(form.result(), 1);
  // Fatal, because the read below takes the first entry in ID order and must not hit another one.
  ASSERT_EQ(entries(), 1);
  Relate::DAGBOEKJOURNAAL->open();
  DBJ.clear();
  Access::DAGBOEKJOURNAAL->set(&DBJ.IDkey);
  ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_next(), rt::data::Status::Ok);
  EXPECT_EQ(DBJ.RELATIE.value(), 1001);
  // Never typed: it comes from the debtor's group, 1001 to group 2 to account 1300.
  EXPECT_EQ(DBJ.REKENING.value(), 1300);
  // No invoice number was entered, so the entry's document number serves as one.
  EXPECT_EQ(DBJ.FACTUUR.value(), DBJ.STUKNUMMER.value());
  Relate::DAGBOEKJOURNAAL->close();
}

// Refused, the relation still clears the due date and takes its address along, as a good one does.
TEST_P(EntryFormTest, ARefusedRelationStillClearsTheDueDateAndTheAddress) {
  auto form = new_entry(4);
  Screen f = form.screen();
  // A good relation goes in first, so that there is an address to lose; otherwise the empty label
  // at the end would prove nothing.
  f.type("?DBJ:RELATIE", "1001");
  EXPECT_NE(trimmed(f.text("?LOC:ADRESLABEL")), "");
  // Typed after the relation, since choosing a relation clears the due date.
  f.type("?DBJ:VERVALDATUM", "15-03-2026");
  EXPECT_EQ(f.value("?DBJ:VERVALDATUM"), "15-03-2026");
  f.type("?DBJ:RELATIE", "2001");
  form.screen().answer(MessageAnswer::Ok);
  EXPECT_EQ(trimmed(f.value("?DBJ:RELATIE")), "");
  EXPECT_EQ(trimmed(f.value("?DBJ:VERVALDATUM")), "");
  EXPECT_EQ(trimmed(f.text("?LOC:ADRESLABEL")), "");
  EXPECT_EQ(f.focus(), "?DBJ:RELATIE");
  f.press("?Annuleren");
  // Cancelling a changed entry may ask first. The form is asked whether it has ended, so the test
  // goes on either way.
  if (!form.ended()) form.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(form.result(), 2);
}

// The relation's order and shipping costs show whatever the kind of entry, each only when set.
TEST_P(EntryFormTest, TheRelationsCostsShowForPurchaseAndSalesAlike) {
  struct Case {
    int journal;
    std::int32_t relation;
    const char* order_costs;  // empty: hidden
    const char* shipping_costs;
  };
  // The relations were seeded with one sort of costs each, so in both cases one control shows and
  // the other is hidden.
  for (const Case& c : {Case{1, 2001, "Orderkosten 12,50 (vervalt vanaf 250,00)", ""},
                        Case{4, 1001, "", "Verzendkosten 7,50"}}) {
    SCOPED_TRACE(c.journal);
    const std::int32_t id = entry(c.journal, {{4000, 100}}, c.relation);
    auto form = open_entry(id, 2);
    Screen f = form.screen();
    for (const auto& [control, text] : {std::pair{"?ORDERKOSTEN", c.order_costs}, std::pair{"?VERZENDKOSTEN", c.shipping_costs}}) {
      // An empty expected text means the control must be hidden; its text is then not looked at.
      EXPECT_EQ(f.hidden(control), std::string(text).empty()) << control;
      if (!std::string(text).empty()) {
        EXPECT_EQ(f.text(control), text);
      }
    }
    f.press("?Annuleren");
    if (!form.ended()) form.screen().answer(MessageAnswer::Yes);
    form.result();
  }
}

// A flagged entry shows its flag from the start; one without a flag the grey one.
TEST_P(EntryFormTest, AnEntryOpensWithItsFlagsIcon) {
  // Two markers are tried: 3 has an icon of its own, and 0 means no flag.
  for (const auto& [marker, icon] : {std::pair{3, "Icons\\bolgroen.ico"}, std::pair{0, "~Icons\\flag_grey.ico"}}) {
    const std::int32_t id = entry(6, {{4000, 100}, {8000, -100}});
    // The marker is written straight into the stored header, before the form opens. The record is
    // fetched by its ID first, so the update changes this one field and keeps the rest.
    ASSERT_EQ(Access::DAGBOEKJOURNAAL->open(), rt::Severity::Benign);
    DBJ.clear();
    DBJ.ID = id;
    ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey), rt::data::Status::Ok);
    DBJ.MARKER = static_cast<std::uint8_t>(marker);
    ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_update(), rt::data::Status::Ok);
    Access::DAGBOEKJOURNAAL->close();
    auto form = open_entry(id, 2);
    Screen f = form.screen();
    EXPECT_EQ(f.control("?BUTTON:MARKER").icon, icon);
    f.press("?Annuleren");
    if (!form.ended()) form.screen().answer(MessageAnswer::Yes);
    form.result();
  }
}

// A bank entry's line menu books open items as the four buttons do; other kinds' menus lack them.
TEST_P(EntryFormTest, ABankEntrysLineMenuBooksOpenItemsAsItsButtonsDo) {
  // Declared before the finder and the forms, so it outlives the callbacks that write to it. It is
  // read after form.result(), when the form's thread no longer adds to it.
  std::vector<std::string> calls;  // what the open-item list was asked, on the form's thread
  // Takes the finder away on leaving the test, as that finder holds a reference to the local
  // `calls`. Locals are destroyed in reverse order, so both forms are gone before this runs.
  struct Finder {
    ~Finder() { ovbase::set_procedure_finder(nullptr); }
  } const uninstalled_after;
  // Answers for the two procedures the menu items call. For another name it returns an empty
  // procedure, which means that none was found.
  ovbase::set_procedure_finder([&calls](std::string_view name) -> ovbase::NamedProcedure {
    if (name == "BrowseOpenposten")
      return [&calls](const std::vector<std::string>& a) { calls.push_back(a.at(0) + " " + a.at(2)); };
    // Plays a selection list in which the user picked a relation: creditor 2001 for "C", otherwise
    // debtor 1001. The number goes into REL and is returned too, and GLOBALRESPONSE 1 reports the
    // choice as completed.
    if (name == "SelectRelatie")
      return [](const std::vector<std::string>& a) {
        REL.NUMMER = a.at(0) == "C" ? 2001 : 1001;
        GLOBALREQUEST = 0;
        GLOBALRESPONSE = 1;
        return rt::ui::Result::of_long(static_cast<std::int32_t>(REL.NUMMER.value()));
      };
    return {};
  });
  const std::vector<std::string> items = {"Ontvangsten", "per Debiteur", "Betalingen", "per Crediteur"};
  const std::int32_t bank = entry(2, {{4000, 100}});
  auto form = open_entry(bank, 2);
  Screen f = form.screen();
  for (const std::string& item : items) {
    // The menu is opened anew for each item, so its full contents are checked four times.
    f.context_menu("?Regels", 0);
    Screen menu = form.screen();
    const std::vector<std::string> shown = menu.items();
    for (const std::string& i : items) EXPECT_NE(std::find(shown.begin(), shown.end(), i), shown.end()) << i;
    menu.choose_item(item);
  }
  f.press("?Annuleren");
  if (!form.ended()) form.screen().answer(MessageAnswer::Yes);
  form.result();
  // Kept in the order of `items`. Receipts ask for the kind "D" and payments for "C"; the two
  // "per" items first select a relation and pass its number, hence 1001 and 2001.
  EXPECT_EQ(calls, (std::vector<std::string>{"D T", "1001 T", "C T", "2001 T"}));
  // The counterpart: a memorial entry's menu may hold none of the four items.
  const std::int32_t memorial = entry(6, {{4000, 100}, {8000, -100}});
  auto other = open_entry(memorial, 2);
  Screen m = other.screen();
  m.context_menu("?Regels", 0);
  Screen menu = other.screen();
  for (const std::string& i : menu.items()) EXPECT_EQ(std::find(items.begin(), items.end(), i), items.end()) << i;
  menu.close();
  m.press("?Annuleren");
  if (!other.ended()) other.screen().answer(MessageAnswer::Yes);
  other.result();
}

// The date's calendar: the day picked runs the date rule as a typed date does; in a view, and
// beside the date of an invoice the program made, it is shut.
TEST_P(EntryFormTest, TheDateCalendarRunsTheDateRuleAndIsShutInAView) {
  // Goes through the calendar twice, once to a day outside the booking year and once by keyboard
  // to a day within it, then opens a stored entry to view.
  auto form = new_entry(6);
  Screen f = form.screen();
  for (const char* calendar : {"?DBJ:DATUMKalender", "?DBJ:VERVALDATUMKalender"})
    EXPECT_EQ(f.tooltip(calendar), "Selecteer een datum") << calendar;
  f.press("?DBJ:DATUMKalender");
  // 5 January 2027 lies outside 2026, so the pick must bring the same message and the same
  // fallback to 31-12-2026 as typing it would.
  form.screen().choose_day("?Maand", rt::make_date(2027, 1, 5));
  Screen year = form.screen();
  EXPECT_EQ(year.message().text, "De boekingsdatum valt niet binnen het huidige boekjaar");
  year.answer(MessageAnswer::Ok);
  EXPECT_EQ(f.value("?DBJ:DATUM"), "31-12-2026");
  f.press("?DBJ:DATUMKalender");
  Screen grid = form.screen();
  // The calendar opens on the date now in the field, and its value is that date's number as text.
  EXPECT_EQ(grid.value("?Maand"), std::to_string(rt::make_date(2026, 12, 31)));
  // Home moves to the first day of the month shown and Enter picks it: from 31-12-2026 to
  // 1-12-2026. The field pads the day with a space.
  grid.key(rt::ui::plain(rt::ui::KeyCode::Home));
  grid.key(rt::ui::plain(rt::ui::KeyCode::Enter));
  EXPECT_EQ(f.value("?DBJ:DATUM"), " 1-12-2026");
  f.press("?Annuleren");
  if (!form.ended()) form.screen().answer(MessageAnswer::Yes);
  form.result();
  const std::int32_t id = entry(6, {{4000, 100}, {8000, -100}});
  // Request 6 opens the entry to view.
  auto view = open_entry(id, 6);
  Screen v = view.screen();
  EXPECT_FALSE(v.enabled("?DBJ:DATUMKalender"));
  v.press("?OK");
  view.result();
}

// A bank entry takes no relation first, so the form starts in the description, where a sales entry
// starts in the relation.
TEST_P(EntryFormTest, ACancelledNewEntryLeavesNothingAndItsIdIsNotGivenAgain) {
  auto form = new_entry(2);
  Screen f = form.screen();
  EXPECT_EQ(f.caption(), "Nieuwe journaalpost aanmaken (bankboek)");
  EXPECT_EQ(f.focus(), "?DBJ:OMSCHRIJVING");
  // Primed from the journal: its account is the counter account.
  EXPECT_EQ(trimmed(f.value("?DBJ:REKENING")), "1100");
  f.press("?Annuleren");
  if (!form.ended()) form.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(form.result(), 2);
  EXPECT_EQ(entries(), 0);
  // Booked after the cancel to see which id comes next. It must be above 1, as the cancelled entry
  // had already used an id.
  const std::int32_t next = entry(6, {});
  EXPECT_GT(next, 1);
}

// Opens the same entry twice, answering No and then Yes. The No round is cancelled and stores
// nothing, so the second round finds the same 100 still to book.
TEST_P(EntryFormTest, AMemorialEntryThatDoesNotBalanceAsksBeforeItIsSaved) {
  const std::int32_t id = entry(6, {{4000, 100}});
  // A result of -1 means the form stays open after the answer, so that round has to cancel it by
  // itself.
  for (const auto& [answer, result] : {std::pair{MessageAnswer::No, -1}, std::pair{MessageAnswer::Yes, 1}}) {
    auto form = open_entry(id, 2);
    Screen f = form.screen();
    EXPECT_EQ(trimmed(f.text("?LOC:NOGTEBOEKEN")), "100,00");
    f.press("?OK");
    Screen box = form.screen();
    EXPECT_EQ(box.caption(), "Boekingscontrole");
    EXPECT_EQ(box.message().text, "U heeft nog een saldo te boeken, weet u zeker dat u de journaalpost wilt opslaan?");
    box.answer(answer);
    if (result < 0) {
      // No brings the user back to the lines, where the difference can be booked.
      EXPECT_EQ(f.focus(), "?Regels");
      f.press("?Annuleren");
      if (!form.ended()) form.screen().answer(MessageAnswer::Yes);
      EXPECT_EQ(form.result(), 2);
    } else {
      EXPECT_EQ(form.result(), 1);
    }
  }
  // Stored balanced all the same: the difference on the closing account.
  EXPECT_EQ(stored_lines(id), (std::vector<std::string>{"0:1900:-100", "1:4000:100"}));
}

TEST_P(EntryFormTest, ShiftInsFreesTheNumberAfterTheSelectedLineAndAViewChangesNothing) {
  const std::int32_t id = entry(6, {{4000, 100}, {4000, 50}, {8000, -150}});
  {
    // In a block of its own, so the view is gone before the same entry is opened for change.
    auto form = open_entry(id, 6);
    Screen f = form.screen();
    EXPECT_EQ(f.caption(), "Journaalpost raadplegen (memoriaal)");
    EXPECT_FALSE(f.enabled("?INSERT:1"));
    f.select_row("?Regels", 1);
    f.key("?Regels", rt::ui::shift(rt::ui::KeyCode::Insert));
    f.press("?OK");
    // Even with OK a view answers 2, the same as a cancel, because it saved nothing.
    EXPECT_EQ(form.result(), 2);
  }
  EXPECT_EQ(stored_lines(id), (std::vector<std::string>{"1:4000:100", "2:4000:50", "3:8000:-150"}));
  auto form = open_entry(id, 2);
  Screen f = form.screen();
  f.select_row("?Regels", 1);
  f.key("?Regels", rt::ui::shift(rt::ui::KeyCode::Insert));
  // The list shows the new number at once; the stored lines are compared after OK.
  EXPECT_EQ(f.rows("?Regels").at(2).at(0), "4");
  f.press("?OK");
  EXPECT_EQ(form.result(), 1);
  EXPECT_EQ(stored_lines(id), (std::vector<std::string>{"1:4000:100", "2:4000:50", "4:8000:-150"}));
}

// Three ways to be kept from changing: a rate that moved, a closed period under an existing entry,
// and a closed period under a new one. In the first two a message comes first and the form then
// opens to view.
TEST_P(EntryFormTest, AClosedPeriodOrAChangedRateOpensTheEntryToView) {
  // Booked before the period is closed further down, as an entry from when it was still open.
  const std::int32_t id = entry(6, {{4000, 100}, {8000, -100}});
  {
    // A foreign entry whose currency's rate moved on since it was booked.
    insert(Access::SCHEMA, [] {
      SCH.NUMMER = 1150;
      SCH.NAAM = "Bank USD";
      SCH.SOORT = "B";
      SCH.VALUTA = "USD";
    });
    insert(Access::VALUTA, [] {
      VAL.CODE = "USD";
      // The currency now stands at 11 / 10 = 1.1, while the entry below is given rate 1; that
      // difference is what turns the form into a view.
      VAL.KOERS = Decimal(11) / Decimal(10);
    });
    const std::int32_t foreign = entry(6, {{4000, 100}, {8000, -100}});
    // The currency and the old rate are set directly on the stored header, as the helper that
    // books the entry does not take them.
    ASSERT_EQ(Access::DAGBOEKJOURNAAL->open(), rt::Severity::Benign);
    DBJ.clear();
    DBJ.ID = foreign;
    ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey), rt::data::Status::Ok);
    DBJ.VALUTA = "USD";
    DBJ.KOERS = Decimal(1);
    ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_update(), rt::data::Status::Ok);
    Access::DAGBOEKJOURNAAL->close();
    auto form = open_entry(foreign, 2);
    Screen told = form.screen();
    EXPECT_EQ(told.caption(), "Koersverschil");
    told.answer(MessageAnswer::Ok);
    // Asked for again after the answer, since the screen in front was the message and is now the
    // form.
    Screen f = form.screen();
    EXPECT_EQ(f.caption(), "Journaalpost raadplegen (memoriaal)");
    // The correction button shows when the rate is the cause; for a closed period it is expected
    // to be hidden.
    EXPECT_FALSE(f.hidden("?CORRECTIE:1"));
    EXPECT_TRUE(f.read_only("?DBJ:OMSCHRIJVING"));
    f.press("?OK");
    EXPECT_EQ(form.result(), 2);
  }
  // The period is closed after the rate check, so the two causes do not mix in one form.
  rt::FileManager& years = *Access::BASISJAAR;
  ASSERT_EQ(years.open(), rt::Severity::Benign);
  rt::data::RowId row = 0;
  BAJ.clear();
  BAJ.NUMMER = 1;
  BAJ.JAAR = 2026;
  BAJ.PERIODEGESLOTEN[4] = 1;  // March
  ASSERT_EQ(years.table_store()->insert(BAJ, row), rt::data::Status::Ok);
  years.close();
  {
    auto form = open_entry(id, 2);
    Screen told = form.screen();
    EXPECT_EQ(told.caption(), "Boekingsperiode gesloten!");
    told.answer(MessageAnswer::Ok);
    Screen f = form.screen();
    EXPECT_EQ(f.caption(), "Journaalpost raadplegen (memoriaal)");
    EXPECT_TRUE(f.hidden("?CORRECTIE:1"));
    f.press("?OK");
    EXPECT_EQ(form.result(), 2);
  }
  // A new entry of a closed period is given up before its window opens.
  const int before = entries();
  auto form = new_entry(6);
  form.screen().answer(MessageAnswer::Ok);
  EXPECT_EQ(form.result(), 2);
  EXPECT_EQ(entries(), before);
}

// Despite the test's name, Ctrl+U by itself clears nothing. It brings up the check box; ticking
// that hides the batch and returns the payment buttons, and OK then stores batch 0.
TEST_P(EntryFormTest, AnExportedTelebankingEntryLosesItsOrderButtonsUntilCtrlUClearsItsBatch) {
  const std::int32_t id = entry(5, {{1600, 50}});
  ASSERT_EQ(Access::DAGBOEKJOURNAAL->open(), rt::Severity::Benign);
  DBJ.clear();
  DBJ.ID = id;
  ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey), rt::data::Status::Ok);
  // Marks the stored entry as payment orders that went out in batch 17, which the caption and the
  // hidden buttons follow.
  DBJ.OPDRACHT = "B";
  DBJ.OPDRACHTBATCH = 17;
  ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_update(), rt::data::Status::Ok);
  Access::DAGBOEKJOURNAAL->close();
  auto form = open_entry(id, 2);
  Screen f = form.screen();
  EXPECT_EQ(f.caption(), "Journaalpost wijzigen (telebankieren) betaalopdrachten");
  for (const char* button : {"?BUTTON:ONTVANGSTEN", "?BUTTON:ONTVANGSTEN:DEBITEUR", "?BUTTON:BETALINGEN",
                             "?BUTTON:BETALINGEN:CREDITEUR"})
    EXPECT_TRUE(f.hidden(button)) << button;
  EXPECT_FALSE(f.hidden("?LOC:BATCH"));
  EXPECT_TRUE(f.hidden("?LOC:OPDRACHTOPNIEUW"));
  EXPECT_TRUE(f.hidden("?DBJ:INVOERCONTROLE"));
  f.key(rt::ui::Keystroke{rt::ui::letter('U'), rt::ui::modifier::Ctrl});
  EXPECT_FALSE(f.hidden("?LOC:OPDRACHTOPNIEUW"));
  f.check("?LOC:OPDRACHTOPNIEUW", true);
  EXPECT_TRUE(f.hidden("?LOC:BATCH"));
  EXPECT_FALSE(f.hidden("?BUTTON:BETALINGEN"));
  // The entry holds payment orders, so the receipts button stays hidden after the payments one is
  // back.
  EXPECT_TRUE(f.hidden("?BUTTON:ONTVANGSTEN"));
  f.press("?OK");
  EXPECT_EQ(form.result(), 1);
  ASSERT_EQ(Access::DAGBOEKJOURNAAL->open(), rt::Severity::Benign);
  DBJ.clear();
  DBJ.ID = id;
  ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey), rt::data::Status::Ok);
  // Without the export's windows the orders stay unexported: the batch is 0 until they are.
  EXPECT_EQ(DBJ.OPDRACHTBATCH.value(), 0);
  Access::DAGBOEKJOURNAAL->close();
}

// With a line form that books a line with its VAT as a sub-line: the list shows the sub-line
// without a number, and a sub-line can be looked at but neither changed nor deleted.
TEST_P(EntryFormTest, ASubLineIsShownWithoutNumberAndIsNeitherChangedNorDeleted) {
  // Starts without lines, so the rows seen later come from the line form below.
  const std::int32_t id = entry(6, {});
  struct Finder {
    ~Finder() { ovbase::set_procedure_finder(nullptr); }
  } const uninstalled_after;
  // Supplies the line form the Insert button calls. For request 1 it books through the core a line
  // of 100 on 4000 with a sub-line of 21 on 1900; for another request it books nothing and just
  // reports completion.
  ovbase::set_procedure_finder([](std::string_view name) -> ovbase::NamedProcedure {
    if (name != "UpdateGrootboekJournaal") return {};
    return [](const std::vector<std::string>&) {
      if (GLOBALREQUEST == 1) {
        // The entry form has put its entry's id in the line buffer before the call, which is how
        // the line finds its entry.
        const auto entry_id = static_cast<std::int32_t>(GBJ.ID.value());
        const ovlogic::Outcome<Decimal> saved = ovlogic::save_entry_line(
            entry_id, {.account = 4000, .amount = Decimal(100)}, {{.account = 1900, .amount = Decimal(21)}});
        EXPECT_TRUE(saved) << saved.message;
      }
      // The request is reset and the response set to 1, as a completed window leaves them for its
      // caller.
      GLOBALREQUEST = 0;
      GLOBALRESPONSE = 1;
    };
  });
  auto form = open_entry(id, 2);
  Screen f = form.screen();
  // With an empty list there is no line to change.
  EXPECT_FALSE(f.enabled("?CHANGE:1"));
  f.press("?INSERT:1");
  const auto rows = f.rows("?Regels");
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0][0], "1");
  EXPECT_EQ(rows[1][0], "");
  // The sub-line counts in the total: 100 + 21 = 121, turned to -121,00.
  EXPECT_EQ(trimmed(f.text("?LOC:TEGENBOEKING")), "-121,00");
  f.select_row("?Regels", 1);
  EXPECT_FALSE(f.enabled("?CHANGE:1"));
  EXPECT_FALSE(f.enabled("?DELETE:1"));
  EXPECT_TRUE(f.enabled("?VIEW:1"));
  f.select_row("?Regels", 0);
  EXPECT_TRUE(f.enabled("?CHANGE:1"));
  EXPECT_TRUE(f.enabled("?DELETE:1"));
  f.press("?OK");
  form.screen().answer(MessageAnswer::Yes);  // a memorial entry that does not balance
  EXPECT_EQ(form.result(), 1);
  EXPECT_EQ(stored_lines(id), (std::vector<std::string>{"0:1900:-121", "1:4000:100", "1.1:1900:21"}));
}

// As the walk over every declared window opens it: primed by its callers' step, in each request
// it takes, with none of the other windows it calls there.
TEST_P(EntryFormTest, TheRegisteredFormOpensForEachRequestItTakes) {
  // The lookup may find nothing, and `w` is dereferenced from here on, hence the fatal check.
  const std::optional<rt::ui::DeclaredWindow> w = rt::ui::declared_window("UpdateDagboekJournaal");
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(rt::ui::parameters_of(*w).size(), 3U);
  for (rt::ui::Request request : rt::ui::requests_of(*w)) {
    SCOPED_TRACE(static_cast<int>(request));
    // Runs the window's own priming step, if it has one, on the same thread as the call, so the
    // buffers it fills are there when the window opens.
    auto run = driver_->start("UpdateDagboekJournaal", [&w, request] {
      if (w->before != nullptr) w->before();
      const std::vector<std::string> call{"0", "0", "0"};
      return ovlogic::call_window([&] { rt::ui::run_declared(*w, call); }, request);
    });
    Screen s = run.screen();
    // A message as the first screen would mean that the form refused to open for this request; its
    // text is printed to tell why.
    EXPECT_NE(s.kind(), rt::ui::WindowKind::Message) << s.caption() << ": " << s.message().text;
    s.close();
    if (!run.ended()) run.screen().answer(MessageAnswer::Yes);
    const rt::ui::Response answer = run.result();
    // How a closed form answers depends on the request, so both outcomes pass.
    EXPECT_TRUE(answer == rt::ui::Response::Completed || answer == rt::ui::Response::Cancelled);
  }
  // A new entry closed unsaved is gone again.
  EXPECT_EQ(entries(), 0);
}

// Runs the whole suite once per store; the text reaches SetUp through GetParam.
INSTANTIATE_TEST_SUITE_P(Stores, EntryFormTest, ::testing::Values("sqlite", "postgres"));

using EntryFormScreens = ovcodes::testing::ScreensOn<EntryFormWorld>;

// Saves a picture of the form for three kinds of entry. The pictures are not compared here; the
// test fails when a window does not settle or a file cannot be saved.
TEST_F(EntryFormScreens, PurchaseBankAndMemorialEntries) {
  for (const auto& [journal, file] : {std::pair{1, "ovledger_inkoop.png"}, std::pair{2, "ovledger_bank.png"},
                                      std::pair{6, "ovledger_memoriaal.png"}}) {
    const std::int32_t id = entry(journal, {{4000, 121}, {8000, -21}}, journal == 1 ? 2001 : 0);
    auto form = open_entry(id, 2);
    Screen f = form.screen();
    settle();
    // The window must have come to rest before the picture is taken, or it could show a half-drawn
    // form.
    ASSERT_TRUE(app_->settle());
    EXPECT_TRUE(app_->save_screenshot(f.ref().id(), file));
    f.press("?Annuleren");
    // Waits for the form to end before the next entry is booked.
    form.result();
  }
}

}  // namespace entry_form_test
}  // namespace ovledger::testing
