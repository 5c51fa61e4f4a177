// The four contact tables (functions, activity kinds, sectors, interests): one declaration each,
// driven alike through their lists and forms, and their differences as a table of cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/general/contact.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/raw_rows.h"
#include "runtime/core/text.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/driver.h"

namespace ovcodes::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;


// The values of one field over every row of a table, in the file's order.
std::vector<std::int64_t> values(rt::FileManager* file, const rt::FieldBase& field) {
  std::vector<std::int64_t> out;
  if (file->open() != rt::Severity::Benign) return out;
  file->set(nullptr);
  while (file->try_next() == rt::data::Status::Ok) out.push_back(field.get_int());
  file->close();
  return out;
}

struct Case {
  const char* table;
  void (*browse)();
  rt::FileManager* (*access)();
  rt::FieldBase& number;
  rt::FieldBase& text;
  const char* number_name;  // the form's control
  const char* text_name;
  std::int16_t right;
  // The list.
  const char* caption;
  const char* cell_of_7;  // the number's cell
  // The form.
  const char* insert_caption;
  const char* primed;        // the number a new row starts with
  const char* first_focus;   // the control that has the focus at opening
  const char* out_of_range;  // a number the table's rule refuses quietly (null: none)
  // What deleting number 7 leaves of its child rows' numbers.
  rt::FileManager* (*child)();
  rt::FieldBase& child_field;
  std::vector<std::int64_t> children_after_delete;
  bool delete_refused;
};

class ContactTablesTest : public CodeTableTest {};

TEST_F(ContactTablesTest, EachTableListsPrimesChecksAndDeletesAsItsDeclarationSays) {
  const Case cases[] = {
      {"functies", BrowseFunctie, [] { return Access::FUNCTIE; }, FNC.CODE, FNC.OMSCHRIJVING, "?FNC:CODE",
       "?FNC:OMSCHRIJVING", 14, "Functies contactpersonen", "7", "Een nieuwe functie toevoegen", "8",
       "?FNC:OMSCHRIJVING", "0", [] { return Access::PERSOON; }, PER.FUNCTIE, {3, 0, 0}, false},
      {"activiteitsoorten", BrowseActiviteitsoort, [] { return Access::ACTIVITEITSOORT; }, ASR.NUMMER,
       ASR.OMSCHRIJVING, "?ASR:NUMMER", "?ASR:OMSCHRIJVING", 15, "Activiteitsoorten", "7",
       "Een nieuwe activiteit toevoegen", "8", "?ASR:OMSCHRIJVING", nullptr, [] { return Access::ACTIVITEIT; },
       ACT.SOORT, {7, 7, 3}, true},
      {"branches", BrowseBranche, [] { return Access::BRANCHE; }, BRN.NUMMER, BRN.OMSCHRIJVING, "?BRN:NUMMER",
       "?BRN:OMSCHRIJVING", 16, "Branches", "7", "Een nieuwe branche toevoegen", "", "?BRN:NUMMER", "1000000",
       [] { return Access::RELATIEBRANCHE; }, RLB.BRANCHE, {3}, false},
      {"interesses", BrowseInteresse, [] { return Access::INTERESSE; }, INT.NUMMER, INT.OMSCHRIJVING,
       "?INT:NUMMER", "?INT:OMSCHRIJVING", 17, "Interesses", "7", "Een nieuwe interesse toevoegen", "8",
       "?INT:OMSCHRIJVING", "1000000", [] { return Access::PERSOONINTERESSE; }, PIN.INTERESSE, {3}, false},
  };
  // Two children of number 7 and one of number 3 in each child table.
  int child_number = 0;
  for (int n : {7, 7, 3}) {
    ++child_number;
    raw_insert(Access::PERSOON, [&] {
      PER.NUMMER = child_number;
      PER.FUNCTIE = n;
    });
    raw_insert(Access::ACTIVITEIT, [&] {
      ACT.NUMMER = child_number;
      ACT.SOORT = n;
    });
    raw_insert(Access::RELATIEBRANCHE, [&] {
      RLB.RELATIE = child_number;
      RLB.BRANCHE = n;
    });
    raw_insert(Access::PERSOONINTERESSE, [&] {
      PIN.PERSOON = child_number;
      PIN.INTERESSE = n;
    });
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    for (int n : {3, 7}) insert(c.access(), [&] {
        c.number.set_int(n);
        c.text.set_text("Nummer " + std::to_string(n));
      });

    auto run = driver_->start(c.table, [&c] {
      GLOBALREQUEST = 0;
      c.browse();
      return int{GLOBALRESPONSE};
    });
    Screen list = run.screen();
    EXPECT_EQ(list.caption(), c.caption);
    const auto rows = list.rows("?Browse");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(strip(rows[1][0]), c.cell_of_7);

    // A new row: its number, where the focus is, and a number out of range refused quietly.
    list.press("?Toevoegen");
    Screen form = run.screen();
    EXPECT_EQ(form.caption(), c.insert_caption);
    EXPECT_EQ(strip(form.value(c.number_name)), c.primed);
    EXPECT_EQ(form.focus(), c.first_focus);
    form.type(c.text_name, "Nieuw");
    if (c.out_of_range != nullptr) {
      form.type(c.number_name, c.out_of_range);
      EXPECT_EQ(form.focus(), c.number_name);
      form.press("?OK");
      // The write tells the rule's message; the form stays with the number to correct.
      if (Screen box = run.screen(); box.kind() == rt::ui::WindowKind::Message) {
        EXPECT_EQ(box.caption(), "Fout");
        box.answer(MessageAnswer::Ok);
      }
      EXPECT_TRUE(form.open());
      EXPECT_EQ(form.focus(), c.number_name);
    }
    form.type(c.number_name, "12");
    form.press("?OK");
    EXPECT_EQ(values(c.access(), c.number), (std::vector<std::int64_t>{3, 7, 12}));

    // Deleting number 7: its children follow the table's rule.
    list.select_row("?Browse", 1);
    list.press("?Verwijderen");
    run.screen().answer(MessageAnswer::Yes);
    if (c.delete_refused) {
      Screen box = run.screen();
      EXPECT_EQ(box.caption(), "Referentiële integriteitfout");
      box.answer(MessageAnswer::Ok);
    }
    std::vector<std::int64_t> children = values(c.child(), c.child_field);
    std::sort(children.begin(), children.end(), std::greater<>());
    EXPECT_EQ(children, c.children_after_delete);
    const std::vector<std::int64_t> left = values(c.access(), c.number);
    EXPECT_EQ(std::find(left.begin(), left.end(), 7) != left.end(), c.delete_refused);
    list.close();
    run.result();
  }
}

TEST_F(ContactTablesTest, ListsDifferInTheirSortMemoryPrintKeyAndLookupPrinting) {
  struct ListCase {
    const char* table;
    void (*browse)();
    rt::FileManager* (*access)();
    rt::FieldBase& number;
    std::int16_t right;
    bool sort_kept;
    bool f5_prints;
    bool prints_in_lookup;
  };
  const ListCase cases[] = {
      {"BrowseFunctie", BrowseFunctie, [] { return Access::FUNCTIE; }, FNC.CODE, 14, true, false, false},
      {"BrowseActiviteitsoort", BrowseActiviteitsoort, [] { return Access::ACTIVITEITSOORT; }, ASR.NUMMER, 15, true,
       true, true},
      {"BrowseBranche", BrowseBranche, [] { return Access::BRANCHE; }, BRN.NUMMER, 16, false, false, false},
      {"BrowseInteresse", BrowseInteresse, [] { return Access::INTERESSE; }, INT.NUMMER, 17, false, true, false},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.table);
    for (int n : {1, 2}) insert(c.access(), [&] { c.number.set_int(n); });
    program_settings().remove(c.table, "SortHeader_1");
    auto open = [this, &c](int request) {
      return driver_->start(c.table, [&c, request] {
        GLOBALREQUEST = static_cast<std::uint8_t>(request);
        c.browse();
        return int{GLOBALRESPONSE};
      });
    };
    {  // Sorted descending by the number, closed and opened again.
      auto run = open(0);
      Screen list = run.screen();
      list.header_click("?Browse", 0);
      list.header_click("?Browse", 0);
      EXPECT_EQ(strip(list.rows("?Browse")[0][0]), "2");
      // F5: the print options window, or nothing.
      list.key("?Browse", rt::ui::plain(rt::ui::KeyCode::F5));
      Screen after = run.screen();
      EXPECT_EQ(after.ref() != list.ref(), c.f5_prints);
      if (after.ref() != list.ref()) after.press("?Annuleren");
      list.close();
      run.result();
    }
    {
      auto run = open(0);
      Screen list = run.screen();
      EXPECT_EQ(strip(list.rows("?Browse")[0][0]), c.sort_kept ? "2" : "1");
      list.close();
      run.result();
    }
    {  // A lookup for a user without the table's right: no adding, and printing where declared.
      GLO::USERBEVOEGDHEID[c.right] = 1;
      auto run = open(4);
      Screen list = run.screen();
      EXPECT_FALSE(list.enabled("?Toevoegen"));
      EXPECT_EQ(!list.hidden("?Afdrukken"), c.prints_in_lookup);
      list.close();
      run.result();
      GLO::USERBEVOEGDHEID[c.right] = 0;
    }
  }
}

}  // namespace
}  // namespace ovcodes::testing
