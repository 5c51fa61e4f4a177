// The conversion of a file's cells: numbers as Dutch users and comma-separated files write
// them, dates in the three forms, the rules of each kind of field, and the names and links of
// the header row.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ovadmin/imports/import_kind.h"
#include "ovadmin/imports/import_run.h"
#include "ovadmin/imports/import_values.h"
#include "ovbase/dictionary/relation_tables.h"
#include "runtime/core/date.h"

namespace ovadmin::imports {
namespace {

// Turns a refusal into the word "geweigerd", so one text comparison covers both outcomes and a
// cell refused by mistake cannot pass for the number 0.
std::string shown(const std::optional<rt::Decimal>& d) { return d ? d->to_string() : "geweigerd"; }

TEST(ImportValues, NumbersReadAsTheFileWritesThem) {
  struct Case {
    const char* cell;
    const char* dutch;
    const char* point;
  };
  // The same cell can mean two numbers: "1.234" is 1234 in Dutch notation, where three digits
  // follow the dot, and 1.234 with a decimal point, while "12.5" is 12.5 in both. An empty cell
  // counts as 0, not as a refusal. Groups of the wrong length, as in "1.23,4", are refused instead
  // of being read in part.
  const Case cases[] = {
      {"", "0", "0"},
      {"  12 ", "12", "12"},
      {"12,5", "12.5", "geweigerd"},
      {"12.5", "12.5", "12.5"},
      {"1.234,56", "1234.56", "geweigerd"},
      {"1,234.56", "geweigerd", "1234.56"},
      {"1.234", "1234", "1.234"},
      {"1.234.567", "1234567", "geweigerd"},
      {"-3", "-3", "-3"},
      {"12,50-", "-12.50", "geweigerd"},
      {",5", "0.5", "geweigerd"},
      {"12,3,4", "geweigerd", "geweigerd"},
      {"1.23,4", "geweigerd", "geweigerd"},
      {"12a", "geweigerd", "geweigerd"},
      {"EUR 5", "geweigerd", "geweigerd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(read_number(c.cell, Numbers::Dutch)), c.dutch) << c.cell;
    EXPECT_EQ(shown(read_number(c.cell, Numbers::Point)), c.point) << c.cell;
  }
}

TEST(ImportValues, DatesInTheirThreeForms) {
  struct Case {
    const char* cell;
    rt::DateNum date;  // -1 refused
  };
  // An empty cell is date 0 and is accepted. Day-first dates take hyphens or slashes, but not both
  // in one cell; year-first dates take hyphens only. A two-digit year is refused, and so is
  // 29-02-2025, since 2025 is no leap year.
  const Case cases[] = {
      {"", 0},
      {"02-03-2026", rt::make_date(2026, 3, 2)},
      {"2-3-2026", rt::make_date(2026, 3, 2)},
      {"2/3/2026", rt::make_date(2026, 3, 2)},
      {"2026-03-02", rt::make_date(2026, 3, 2)},
      {"29-02-2025", -1},
      {"02-03-26", -1},
      {"2026/03/02", -1},
      {"2-3/2026", -1},
      {"morgen", -1},
  };
  for (const Case& c : cases) {
    const std::optional<rt::DateNum> d = read_date(c.cell);
    // A refusal becomes -1 to keep it apart from 0, the valid result of an empty cell.
    EXPECT_EQ(d ? *d : -1, c.date) << c.cell;
  }
}

TEST(ImportValues, EachRuleFillsItsFieldOrSaysWhyNot) {
  struct Case {
    // Points into the shared REL buffer, so rows that name the same field write to the same
    // storage one after another.
    rt::FieldBase* field;
    Rule rule;
    const char* cell;
    const char* stored;  // as the field shows it
    const char* refused;
    const char* warning;
  };
  const std::string long_name(45, 'x');
  // Refused rows expect the cleared value, "0" or "0.00", so a refusal must leave nothing half
  // stored. A warning goes with a stored value: 1.500,125 is kept as 1500.13. Under FlagJ "ja"
  // gives 0 without a message, where FlagJN gives 1.
  const Case cases[] = {
      {&REL.NAAM, Rule::Text, "De Vries", "De Vries", "", ""},
      {&REL.POSTCODE, Rule::Text, "1234 AB extra", "1234 AB", "", "De tekst is ingekort tot 7 tekens."},
      {&REL.RAYON, Rule::Upper, "nb", "NB", "", ""},
      {&REL.GROEP, Rule::Whole, "12", "12", "", ""},
      {&REL.GROEP, Rule::Whole, "40000", "0", "Het getal is te groot voor dit veld.", ""},
      {&REL.BETALINGSCONDITIE, Rule::Whole, "2,5", "0", "Geen geheel getal.", ""},
      {&REL.KVK, Rule::Whole, "onbekend", "0", "Geen geldig getal.", ""},
      {&REL.KREDIETLIMIET, Rule::Decimal, "1.500,125", "1500.13", "", "Afgerond op 2 decimalen."},
      {&REL.KREDIETLIMIET, Rule::Decimal, "12345678,00", "0.00", "Het getal is te groot voor dit veld.", ""},
      {&REL.INCASSOMANDAATDATUM, Rule::Date, "31-12-2025", "", "", ""},
      {&REL.INCASSOMANDAATDATUM, Rule::Date, "31-13-2025", "", "Geen geldige datum (dd-mm-jjjj).", ""},
      {&REL.LEVERINGSSTOP, Rule::FlagJN, "ja", "1", "", ""},
      {&REL.LEVERINGSSTOP, Rule::FlagJN, "1", "1", "", ""},
      {&REL.LEVERINGSSTOP, Rule::FlagJN, "nee", "0", "", ""},
      {&REL.LEVERINGSSTOP, Rule::FlagJ, "ja", "0", "", ""},
      {&REL.LEVERINGSSTOP, Rule::FlagJ, "j", "1", "", ""},
  };
  for (const Case& c : cases) {
    // Without this the row with 40000 would still show the 12 that the row before it stored in
    // GROEP.
    c.field->clear();
    const Assigned a = assign(*c.field, c.rule, c.cell, Numbers::Dutch);
    EXPECT_EQ(a.refused, c.refused) << c.cell;
    EXPECT_EQ(a.warning, c.warning) << c.cell;
    // The stored column is left empty for dates, also for the valid one, so their display is not
    // compared here; the valid date is checked by value after the loop.
    if (c.rule != Rule::Date) {
      EXPECT_EQ(c.field->to_display(), c.stored) << c.cell;
    }
  }
  // Starts from 0, so the date found below can only come from this call.
  REL.INCASSOMANDAATDATUM = 0;
  (void)assign(REL.INCASSOMANDAATDATUM, Rule::Date, "31-12-2025", Numbers::Dutch);
  EXPECT_EQ(static_cast<std::int32_t>(REL.INCASSOMANDAATDATUM), rt::make_date(2025, 12, 31));
}

TEST(ImportValues, HeaderNamesAndLinkingByLabel) {
  // Outer blanks go, inner runs shrink to one blank and names are cut at 30 characters. The empty
  // name stays in the result, so positions still match the file's columns.
  EXPECT_EQ(source_names({"Naam", "  Post   code  ", "", std::string(40, 'a')}),
            (std::vector<std::string>{"Naam", "Post code", "", std::string(30, 'a')}));
  const std::unique_ptr<ImportKind> debtors = import_kind("D");
  ASSERT_NE(debtors, nullptr);
  // "Postcode" and "Email" stand twice among the targets: a column of the name takes the first
  // one still free, and a name no target has links nothing.
  const std::vector<std::size_t> links =
      auto_links(*debtors, {"Naam", "Postcode", "Onbekend", "Email", "Plaats", "Postcode"});
  // The index in links is the target and the value is the column, counted from 1 with 0 for no
  // link. The text "4=1" thus says that target 4 takes column 1, "Naam".
  std::vector<std::string> linked;
  for (std::size_t t = 0; t < links.size(); ++t)
    if (links[t] != 0) linked.push_back(std::to_string(t + 1) + "=" + std::to_string(links[t]));
  // The two "Postcode" columns, 2 and 6, land on targets 7 and 10 in file order. Column 3,
  // "Onbekend", appears nowhere.
  EXPECT_EQ(linked, (std::vector<std::string>{"4=1", "7=2", "8=5", "10=6", "19=4"}));
}

}  // namespace
}  // namespace ovadmin::imports
