// The groups: their list and form per kind, the kind checks of accounts and VAT codes, the
// agreement choice, the picture picker and the colour, and the report's columns.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovcodes/tests/groep_fixture.h"
#include "ovcodes/trade/groep.h"
#include "ovlogic/table_report.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/dialog.h"
#include "tests/recording_opener.h"

namespace ovcodes::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

// Tells whether the control is part of the window at all. A control that is there but hidden or
// disabled still counts.
bool has(const Screen& s, std::string_view name) {
  for (const rt::ui::Control& c : s.snapshot()->controls)
    if (c.name == name) return true;
  return false;
}

using GroepFormTest = GroepTest;

// "Annuleren", confirmed where the form asks.
template <class Run>
void cancel(Run& run, Screen& f) {
  // Cancelling a form whose values were changed brings up a question, and an untouched form simply
  // ends. ended() tells the two apart, and result() then waits for the run to finish. Tests that
  // change nothing press the button themselves.
  f.press("?Annuleren");
  if (!run.ended()) run.screen().answer(MessageAnswer::Yes);
  run.result();
}

// The five groups are stored with their kinds mixed, so numbers 1 and 5 appearing together under
// "A" shows that rows are chosen by kind and not by range.
TEST_F(GroepFormTest, TheListOfAKindShowsOnlyItsGroupsWithItsCaptionAndIconAlsoAsALookup) {
  seed_group(1, "Fruit", "A");
  seed_group(2, "Groothandel", "D");
  seed_group(3, "Leveranciers", "C");
  seed_group(4, "Beurs", "P");
  seed_group(5, "Groente", "A");
  // The last case is a kind that does not exist: it gets the caption and icon of the prospects,
  // but no rows, not even the prospect group 4.
  const struct {
    const char* kind;
    const char* caption;
    const char* icon;
    std::vector<std::vector<std::string>> rows;
  } cases[] = {
      {"A", "Artikelgroepen", "~Icons\\bricks.ico", {{"1", "Fruit"}, {"5", "Groente"}}},
      {"D", "Debiteurengroepen", "~Icons\\user_green.ico", {{"2", "Groothandel"}}},
      {"C", "Crediteurengroepen", "~Icons\\user_red.ico", {{"3", "Leveranciers"}}},
      {"P", "Prospectgroepen", "~Icons\\user_orange.ico", {{"4", "Beurs"}}},
      {"X", "Prospectgroepen", "~Icons\\user_orange.ico", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Request 0 opens the list for maintenance and 4 opens it as a lookup. The lookup replaces the
    // caption with a general one, while the icon and the rows still follow the kind.
    for (int request : {0, 4}) {
      auto run = start_group(BrowseGroep, c.kind, request);
      Screen s = run.screen();
      EXPECT_EQ(s.caption(), request == 0 ? c.caption : "Selecteer een groep");
      EXPECT_EQ(s.snapshot()->icon, c.icon);
      std::vector<std::vector<std::string>> rows;
      // The number is padded on the left to the width of its picture, so the blanks are cut off
      // before comparing: "   5" becomes "5". The number must not be blank, as substr would then
      // throw.
      for (auto row : s.rows("?Browse")) rows.push_back({row[0].substr(row[0].find_first_not_of(' ')), row[1]});
      EXPECT_EQ(rows, c.rows);
      s.close();
      run.result();
    }
  }
}

TEST_F(GroepFormTest, EachKindShowsItsOwnRowsAndTabs) {
  // The controls whose presence depends on the kind. Each case is compared with this complete set,
  // so a row that appears where it should not is caught as well: for "P" two of the thirteen must
  // be there and the other eleven must not.
  const std::vector<std::string> all = {"?GRP:REKENING",   "?GRP:REKENINGOPBRENGST", "?GRP:REKENINGKOSTEN",
                                        "?GRP:BTWCODE",    "?GRP:BTWCODEINKOOP",     "?LOC:Afspraak",
                                        "?GRP:AFBEELDING", "?GRP:DATASHEET",         "?GRP:REKENINGVOORSCHOTNOTA",
                                        "?GRP:KLEUR",      "?GRP:INTRASTAT",         "?Afspraken",
                                        "?Boom"};
  // The same account field is labelled differently for articles, so its prompt is checked by text.
  // Null marks the prospects, which have no such field.
  const struct {
    const char* kind;
    std::vector<std::string> shown;
    const char* account_prompt;
  } cases[] = {
      {"D",
       {"?GRP:REKENING", "?GRP:REKENINGOPBRENGST", "?GRP:REKENINGKOSTEN", "?GRP:BTWCODE", "?LOC:Afspraak",
        "?GRP:REKENINGVOORSCHOTNOTA", "?GRP:INTRASTAT"},
       "&Rekening:"},
      {"C", {"?GRP:REKENING", "?GRP:BTWCODE"}, "&Rekening:"},
      {"P", {"?GRP:REKENINGOPBRENGST", "?GRP:BTWCODE"}, nullptr},
      {"A",
       {"?GRP:REKENING", "?GRP:REKENINGOPBRENGST", "?GRP:REKENINGKOSTEN", "?GRP:BTWCODE", "?GRP:BTWCODEINKOOP",
        "?LOC:Afspraak", "?GRP:AFBEELDING", "?GRP:DATASHEET", "?GRP:KLEUR", "?Afspraken", "?Boom"},
       "&Voorraadrekening:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto run = start_group(UpdateGroep, c.kind, 1);
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), "Groep toevoegen");
    for (const std::string& name : all) {
      const bool expected = std::find(c.shown.begin(), c.shown.end(), name) != c.shown.end();
      EXPECT_EQ(has(f, name), expected) << name;
    }
    EXPECT_EQ(f.focus(), "?GRP:NAAM");
    // With a null prompt the loop matches nothing and both sides of the check below are false.
    // That the field itself is gone was already checked through `all`.
    bool prompt_found = false;
    for (const rt::ui::Control& ctl : f.snapshot()->controls)
      if (c.account_prompt != nullptr && ctl.text == c.account_prompt) prompt_found = true;
    EXPECT_EQ(prompt_found, c.account_prompt != nullptr);
    f.press("?Annuleren");
    run.result();
  }
}

TEST_F(GroepFormTest, AccountsAndVatCodesOfTheWrongKindAreRefusedAndCleared) {
  seed_ledger();
  // Account 8000 is refused where a balance sheet account is required, and 1000 is taken. VAT code
  // 1 is for sales and 2 for purchases: debtors and prospects take 1, creditors take 2, and the
  // purchase code of an article group takes 2 as well.
  const struct {
    const char* kind;
    const char* field;
    const char* typed;
    const char* message;  // null: taken, with the text beside it
    const char* beside;
  } cases[] = {
      {"A", "?GRP:REKENING", "8000", "U bent verplicht hier een balansrekening op te geven.", ""},
      {"D", "?GRP:REKENING", "1000", nullptr, "Kas"},
      {"C", "?GRP:BTWCODE", "1", "U heeft een ongeldige BTW-code opgegeven.", ""},
      {"C", "?GRP:BTWCODE", "2", nullptr, "Inkoop hoog (21%)"},
      {"D", "?GRP:BTWCODE", "2", "U heeft een ongeldige BTW-code opgegeven.", ""},
      {"P", "?GRP:BTWCODE", "1", nullptr, "Hoog (21%)"},
      {"P", "?GRP:BTWCODE", "2", "U heeft een ongeldige BTW-code opgegeven.", ""},
      {"A", "?GRP:BTWCODEINKOOP", "1", "U heeft een ongeldige BTW-code opgegeven.", ""},
      {"A", "?GRP:BTWCODEINKOOP", "2", nullptr, "Inkoop hoog (21%)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.field + " " + c.typed);
    auto run = start_group(UpdateGroep, c.kind, 1);
    Screen f = run.screen();
    // The check runs as soon as the value is entered, without "OK". From then on run.screen() is
    // the message box, while `f` still refers to the form beneath it.
    f.type(c.field, c.typed);
    if (c.message != nullptr) {
      Screen box = run.screen();
      EXPECT_EQ(box.message().text, c.message);
      box.answer(MessageAnswer::Ok);
      // A refused value is cleared, and a cleared number may be shown as blanks or as zeros.
      // Finding no other character accepts both, and the focus must be back on the field for
      // another try.
      EXPECT_EQ(f.value(c.field).find_first_not_of(" 0"), std::string::npos) << f.value(c.field);
      EXPECT_EQ(f.focus(), c.field);
    }
    // The text beside a field is named after the field with "Naam" behind it. It must be empty
    // after a refusal, so that no description of the rejected number is left standing.
    EXPECT_EQ(f.text(std::string(c.field) + "Naam"), c.beside);
    cancel(run, f);
  }
}

// The form does open for an unknown kind; the refusal comes at "OK". It stays open after the
// message, so the test has to cancel it, and the table must still be empty afterwards.
TEST_F(GroepFormTest, AGroupOfAnUnknownKindIsNotStored) {
  auto run = start_group(UpdateGroep, "X", 1);
  Screen f = run.screen();
  f.type("?GRP:NAAM", "Onbekend");
  f.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.message().text, "Onbekende groepsoort.");
  box.answer(MessageAnswer::Ok);
  cancel(run, f);
  EXPECT_EQ(groups(), std::vector<std::string>{});
}

TEST_F(GroepFormTest, TheAgreementChoiceKeepsOneOfDiscountAndBreakLevel) {
  seed_ledger();
  // The last two values are the discount and the break level. Group 1 starts with a discount of 10
  // and group 2 with neither, which are the two starting states of the agreement choice.
  seed_group(1, "Groothandel", "D", 10, 0);
  seed_group(2, "Winkels", "D", 0, 0);
  {
    auto run = start_group(UpdateGroep, "D", 2, 1);
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), "Groep wijzigen");
    // The choice is derived from the stored row: a discount gives "K", and a group with neither
    // gives an empty choice, as the second block shows. The field that was not chosen is disabled.
    EXPECT_EQ(f.value("?LOC:Afspraak"), "K");
    EXPECT_TRUE(f.enabled("?GRP:AFSPRAAKKORTING"));
    EXPECT_FALSE(f.enabled("?GRP:AFSPRAAKSTAFFEL"));
    // Switching to the break level moves the right to type from one field to the other. The old
    // discount of 10 is not cleared by hand here; the stored row must nevertheless have 0.00.
    f.choose("?LOC:Afspraak", " &Staffel:");
    EXPECT_FALSE(f.enabled("?GRP:AFSPRAAKKORTING"));
    EXPECT_TRUE(f.enabled("?GRP:AFSPRAAKSTAFFEL"));
    f.type("?GRP:AFSPRAAKSTAFFEL", "3");
    f.type("?GRP:REKENING", "1000");
    f.press("?OK");
    EXPECT_EQ(run.result(), 1);
  }
  {
    auto run = start_group(UpdateGroep, "D", 2, 2);
    Screen f = run.screen();
    EXPECT_EQ(f.value("?LOC:Afspraak"), "");
    EXPECT_FALSE(f.enabled("?GRP:AFSPRAAKKORTING"));
    EXPECT_FALSE(f.enabled("?GRP:AFSPRAAKSTAFFEL"));
    f.press("?Annuleren");
    run.result();
  }
  // Group 1 has swapped its discount for level 3, and group 2 is unchanged because its form was
  // cancelled.
  EXPECT_EQ(groups(), (std::vector<std::string>{"1|Groothandel|D|1000|0|0.00|3|", "2|Winkels|D|0|0|0.00|0|"}));
}

// The group's default discount is entered as every other discount: with two decimals only where
// the installation keeps them, and a typed fraction is stored as the entry reads it.
TEST_F(GroepFormTest, TheDefaultDiscountTakesTheInstallationsDecimals) {
  seed_ledger();
  seed_group(1, "Groothandel", "D", 10, 0);
  // The setting is global, so it is remembered here and put back at the end for the tests that
  // follow.
  const std::uint8_t kept = GLO::DECIMALEKORTING.load();
  // The same typed "12,5" gives two results: without decimals it is rounded to 13 and stored as
  // 13.00, with two decimals it is stored as 12.50. The second case edits the row the first one
  // left, so it starts from 13.00.
  const struct {
    std::uint8_t decimals;
    const char* picture;
    const char* stored;
  } cases[] = {{0, "@n4~%~b", "1|Groothandel|D|1000|0|13.00|0|"}, {1, "@n7.2~%~b", "1|Groothandel|D|1000|0|12.50|0|"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.decimals));
    // Must be set before the form starts, because the picture of the field is checked as soon as
    // the form is open.
    GLO::DECIMALEKORTING = c.decimals;
    auto run = start_group(UpdateGroep, "D", 2, 1);
    Screen f = run.screen();
    EXPECT_EQ(f.control("?GRP:AFSPRAAKKORTING").picture, c.picture);
    f.type("?GRP:AFSPRAAKKORTING", "12,5");
    f.type("?GRP:REKENING", "1000");
    f.press("?OK");
    EXPECT_EQ(run.result(), 1);
    EXPECT_EQ(groups(), std::vector<std::string>{c.stored});
  }
  GLO::DECIMALEKORTING = kept;
}

TEST_F(GroepFormTest, APictureInsideTheFolderIsStoredRelativeOneOutsideOrTooLongIsRefused) {
  const std::filesystem::path pictures = folder_ / "Afbeeldingen";
  std::filesystem::create_directories(pictures / "Fruit");
  GLO::MAPAFBEELDING = pictures.string();
  seed_group(1, "Fruit", "A");
  // None of the picture files is created. The accepted case passes on its path alone, so this form
  // does not require the picture to exist.
  const std::string outside = (folder_ / "elders" / "appel.jpg").string();
  // The name is 41 letters and ".jpg", 45 characters below the pictures folder. The file is inside
  // that folder, so it is the length that has it refused.
  const std::string too_long = (pictures / std::string(41, 'x')).string() + ".jpg";
  const struct {
    std::string chosen;
    const char* stored;  // null: refused with this message's start
    std::string refusal;
  } cases[] = {
      {(pictures / "Fruit" / "appel.jpg").string(), "Fruit/appel.jpg", ""},
      {outside, nullptr, "Het bestand " + outside + " staat niet in de map " + pictures.string()},
      {too_long, nullptr, "De naam van het bestand is te lang"},
  };
  // One form serves all three cases, so each refusal must leave the path accepted in the first
  // case, "Fruit/appel.jpg", as it was.
  auto run = start_group(UpdateGroep, "A", 2, 1);
  Screen f = run.screen();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    const std::string before = f.value("?GRP:AFBEELDING");
    f.press("?GRP:AFBEELDINGKies");
    Screen d = run.screen();
    EXPECT_EQ(d.dialog().title, "Selecteer een afbeelding");
    // The dialog starts in the pictures folder each time, also when the field already holds a file
    // from a subfolder.
    EXPECT_EQ(d.dialog().folder, pictures.string());
    d.answer(rt::ui::DialogAnswer{.chosen = true, .file = c.chosen});
    if (c.stored == nullptr) {
      Screen box = run.screen();
      EXPECT_EQ(box.caption(), "Foutieve invoer");
      // Just the start of the message is compared; what follows it is left free.
      EXPECT_EQ(box.message().text.rfind(c.refusal, 0), 0u) << box.message().text;
      box.answer(MessageAnswer::Ok);
      EXPECT_EQ(f.value("?GRP:AFBEELDING"), before);
    } else {
      EXPECT_EQ(f.value("?GRP:AFBEELDING"), c.stored);
    }
  }
  // A cancelled dialog changes nothing.
  const std::string kept = f.value("?GRP:AFBEELDING");
  f.press("?GRP:AFBEELDINGKies");
  run.screen().answer(rt::ui::DialogAnswer{.chosen = false});
  EXPECT_EQ(f.value("?GRP:AFBEELDING"), kept);
  cancel(run, f);
}


TEST_F(GroepFormTest, OnlyADatasheetThatIsThereAndIsAPdfGoesToTheDesktop) {
  const std::filesystem::path sheets = folder_ / "Datasheets";
  std::filesystem::create_directories(sheets);
  // The temporary stream is closed at the end of the statement, so the contents are on disk before
  // the form looks at the file.
  std::ofstream(sheets / "fruit.pdf") << "%PDF-1.4";
  std::ofstream(sheets / "fruit.txt") << "tekst";
  GLO::MAPDATASHEET = sheets.string();
  auto opener = std::make_shared<ovtest::RecordingOpener>();
  // Opened documents are recorded and not started on the desktop. The opener is shared by the
  // process and is put back at the end of the test.
  auto previous = rt::office::set_document_opener(opener);
  seed_group(1, "Fruit", "A");
  auto run = start_group(UpdateGroep, "A", 2, 1);
  Screen f = run.screen();
  EXPECT_FALSE(f.enabled("?OpenPDF"));
  // One file that is fine, one that exists but is not a PDF, and one with the right extension that
  // does not exist.
  const struct {
    const char* stored;
    bool opened;
  } cases[] = {{"fruit.pdf", true}, {"fruit.txt", false}, {"weg.pdf", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    f.type("?GRP:DATASHEET", c.stored);
    // The button becomes available for any name that is filled in, including the two bad ones; the
    // file itself is checked when the button is pressed.
    EXPECT_TRUE(f.enabled("?OpenPDF"));
    f.press("?OpenPDF");
    if (!c.opened) {
      Screen box = run.screen();
      EXPECT_EQ(box.caption(), "Foutieve invoer");
      box.answer(MessageAnswer::Ok);
    }
  }
  // Exactly one document was opened, by its full path: the datasheet folder joined with the name
  // stored in the group.
  EXPECT_EQ(opener->opened(), std::vector<std::filesystem::path>{sheets / "fruit.pdf"});
  cancel(run, f);
  rt::office::set_document_opener(previous);
}

TEST_F(GroepFormTest, ACancelledColourDialogKeepsTheColour) {
  seed_group(1, "Fruit", "A");
  auto run = start_group(UpdateGroep, "A", 2, 1);
  Screen f = run.screen();
  f.press("?GRP:KLEUR");
  Screen d = run.screen();
  EXPECT_EQ(d.dialog().title, "Selecteer een kleur");
  // The field shows the colour as a decimal number, so 0x0000FF reads "255". Choosing a colour
  // first matters: a cancelled dialog then has a value that it could wrongly clear.
  d.answer(rt::ui::DialogAnswer{.chosen = true, .colour = 0x0000FF});
  EXPECT_EQ(f.value("?GRP:KLEUR"), std::to_string(0x0000FF));
  f.press("?GRP:KLEUR");
  run.screen().answer(rt::ui::DialogAnswer{.chosen = false});
  EXPECT_EQ(f.value("?GRP:KLEUR"), std::to_string(0x0000FF));
  cancel(run, f);
}

// The report's description is built directly from the kind, with no window and no stored groups.
// Articles add "Afbeelding" and "Datasheet" behind the seven columns that every kind has.
TEST_F(GroepFormTest, TheReportOfAKindHasItsTitleAndArticleGroupsTwoMoreSheetColumns) {
  const struct {
    const char* kind;
    const char* title;
    std::vector<std::string> sheet;
  } cases[] = {
      {"C", "Crediteurengroepen", {"Groep", "Naam", "Soort", "Rekening", "Opbrengst", "Kosten", "BTW"}},
      {"A", "Artikelgroepen",
       {"Groep", "Naam", "Soort", "Rekening", "Opbrengst", "Kosten", "BTW", "Afbeelding", "Datasheet"}},
      {"D", "Debiteurengroepen", {"Groep", "Naam", "Soort", "Rekening", "Opbrengst", "Kosten", "BTW"}},
      {"P", "Prospectgroepen", {"Groep", "Naam", "Soort", "Rekening", "Opbrengst", "Kosten", "BTW"}},
  };
  for (const auto& c : cases) {
    const ovlogic::TableReport r = groep_report(c.kind);
    EXPECT_EQ(r.title, c.title);
    std::vector<std::string> titles;
    for (const ovlogic::SheetColumn& col : r.sheet) titles.push_back(col.title);
    EXPECT_EQ(titles, c.sheet) << c.kind;
  }
}

}  // namespace
}  // namespace ovcodes::testing
