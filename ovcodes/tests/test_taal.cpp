// The languages with their fixed texts: which texts a language gets when, the texts changed in
// place, the text form's refusals, and GETTEKSTTAAL itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/general/taal.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovlogic/language_texts.h"
#include "runtime/core/text.h"
#include "runtime/data/relation_manager.h"

namespace ovcodes::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

// Checks the languages and their fixed texts through the language form, the text form and
// GETTEKSTTAAL. language seeds rows, form runs UpdateTaal on one of them, and texts and keys_of
// read back what is stored. The main scenario stands in texts_of_languages, so that it can run as
// it is and again on the data server. Its steps build on each other: the texts added by the
// changes are what the later delete is measured against.
class TaalTest : public CodeTableTest {
protected:
  void language(const char* code, const char* name, std::vector<std::string> keys = {}) {
    insert(Access::TAAL, [&] {
      TAL.CODE = code;
      TAL.OMSCHRIJVING = name;
    });
    for (const std::string& key : keys)
      insert(Access::TAALTEKST, [&] {
        TLT.TAAL = code;
        TLT.SLEUTEL = key;
        // The prefix sets a seeded text apart from the fixed one, so a test can see which of the
        // two it got.
        TLT.TEKST = "Eigen " + key;
      });
  }

  // The stored texts as "language|key|text", in key order.
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    rt::FileManager& file = *Access::TAALTEKST;
    // A table that does not open gives an empty list, which fails a comparison that expects texts.
    if (file.open() != rt::Severity::Benign) return out;
    file.set(&TLT.TaalKey);
    while (file.try_next() == rt::data::Status::Ok)
      out.push_back(strip(TLT.TAAL.str()) + "|" + strip(TLT.SLEUTEL.str()) + "|" + strip(TLT.TEKST.str()));
    file.close();
    return out;
  }
  // Cuts the middle part out of "language|key|text": for "EN|Aanhef man|x" it starts at 3 and
  // takes 13 - 2 - 1 = 10 characters. Matching on the code with its bar keeps a longer code with
  // the same beginning out.
  std::vector<std::string> keys_of(const std::string& code) {
    std::vector<std::string> out;
    for (const std::string& t : texts())
      if (t.starts_with(code + "|")) out.push_back(t.substr(code.size() + 1, t.find('|', code.size() + 1) - code.size() - 1));
    return out;
  }

  // The language form on the stored language `code`.
  rt::ui::testing::Run<int> form(std::string code, int request) {
    return driver_->start("UpdateTaal", [code, request] {
      Relate::TAAL->open();
      TAL.CODE = code;
      // An empty code means a new language, for which there is no record to fetch.
      if (!code.empty()) Access::TAAL->fetch(TAL.CodeKey);
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateTaal();
      Relate::TAAL->close();
      return int{GLOBALRESPONSE};
    });
  }

  void texts_of_languages() {
    const std::vector<std::string> sorted_fixed = {"Aanhef algemeen", "Aanhef man",      "Aanhef vrouw",
                                                   "Mindering voorschot", "PXO aanmelden", "PXO afmelden",
                                                   "Tekst voorschot",     "Voorschotnota"};
    std::vector<std::string> eight_but_one = sorted_fixed;
    // One fixed key goes and a foreign one comes, so the number of texts stays eight. A check by
    // count would find nothing missing; only a check by key adds "Aanhef vrouw".
    std::erase(eight_but_one, "Aanhef vrouw");
    eight_but_one.push_back("Extra");
    language("NL", "Nederlands");
    language("EN", "Engels", eight_but_one);
    language("DE", "Duits");

    // Changed: a language without texts gets the eight, one with eight but one key gets that
    // key; the list shows them in key order.
    struct Case {
      const char* code;
      int request;
      std::vector<std::string> keys;
    };
    std::vector<std::string> nine = sorted_fixed;
    // Position 3 is where "Extra" falls in key order, between "Aanhef vrouw" and "Mindering
    // voorschot".
    nine.insert(nine.begin() + 3, "Extra");
    // DE is opened with request 6, a view, and must get no texts, neither in the list nor in the
    // table.
    for (const Case& c : {Case{"NL", 2, sorted_fixed}, Case{"EN", 2, nine}, Case{"DE", 6, {}}}) {
      SCOPED_TRACE(c.code);
      auto run = form(c.code, c.request);
      Screen f = run.screen();
      f.choose_tab("?CurrentTab", "Teksten");
      // Twelve lines give room for the longest case, nine texts.
      f.resize_list("?Teksten", 12);
      std::vector<std::string> shown;
      for (const auto& row : f.rows("?Teksten")) shown.push_back(strip(row[0]));
      EXPECT_EQ(shown, c.keys);
      EXPECT_EQ(keys_of(c.code), c.keys) << "stored";
      EXPECT_EQ(f.enabled("?TekstenWijzigen"), c.request == 2) << "no change of a text in a view";
      if (c.request == 2) {
        // "Wijzigen" opens the selected text's cell; only the text is changed, in the list,
        // and stored at once.
        f.select_row("?Teksten", 1);
        f.press("?TekstenWijzigen");
        EXPECT_EQ(f.list("?Teksten").edit_column, 1);
        EXPECT_EQ(f.list("?Teksten").edit_requests, 1u);
        f.edit_cell("?Teksten", 1, 1, "Dear Sir");
        EXPECT_EQ(strip(f.rows("?Teksten")[1][1]), "Dear Sir");
        // The form is cancelled on purpose: the text changed in the list was stored by then and
        // must survive, which the check on "Dear Sir" after the loop confirms.
        f.press("?Annuleren");
      } else {
        f.press("?OK");
      }
      run.result();
    }
    const std::vector<std::string> stored = texts();
    // Row 1 of NL is "Aanhef man", the second key in order.
    EXPECT_NE(std::find(stored.begin(), stored.end(), std::string("NL|Aanhef man|Dear Sir")), stored.end());

    // A new language has no texts until it is stored.
    auto add = form("", 1);
    Screen f = add.screen();
    f.type("?TAL:CODE", "FR");
    f.choose_tab("?CurrentTab", "Teksten");
    EXPECT_TRUE(f.rows("?Teksten").empty());
    EXPECT_FALSE(f.enabled("?Teksten"));
    f.choose_tab("?CurrentTab", "Algemeen");
    f.type("?TAL:OMSCHRIJVING", "Frans");
    f.press("?OK");
    EXPECT_EQ(add.result(), 1);
    // Saving a new language adds no fixed texts; they come when the stored language is opened for
    // a change.
    EXPECT_TRUE(keys_of("FR").empty());

    // Deleting a language takes its texts with it and leaves its relations without one.
    raw_insert(Access::RELATIE, [] {
      REL.NUMMER = 1;
      REL.NAAM = "Jansen";
      REL.TAAL = "EN";
    });
    auto del = form("EN", 3);
    del.screen().answer(MessageAnswer::Yes);
    EXPECT_EQ(del.result(), 1);
    EXPECT_TRUE(keys_of("EN").empty());
    // NL still has its eight texts, so the delete was limited to the texts of EN.
    EXPECT_EQ(keys_of("NL").size(), 8u);
    ASSERT_EQ(Access::RELATIE->open(), rt::Severity::Benign);
    REL.NUMMER = 1;
    ASSERT_EQ(Access::RELATIE->fetch(REL.NummerKey), rt::Severity::Benign);
    // The relation itself stays; only its language is emptied.
    EXPECT_EQ(strip(REL.TAAL.str()), "");
    Access::RELATIE->close();
  }
};

TEST_F(TaalTest, AStoredLanguageOpenedForAChangeGetsEachMissingFixedTextAndItsTextsChangeInPlace) {
  texts_of_languages();
}

TEST_F(TaalTest, TheSameOnTheDataServer) {
  // Called ahead of the scenario, which then seeds and reads its rows after the switch.
  if (!use_data_server()) return;
  texts_of_languages();
}

TEST_F(TaalTest, TheTextFormOnlyChangesAndShows) {
  language("NL", "Nederlands", {"Aanhef man"});
  struct Case {
    int request;
    const char* title;
    const char* text;
  };
  // Adding and deleting are refused with a message instead of a form, and the answer is 2, as for
  // a cancelled action.
  for (const Case c : {Case{1, "Ongeldige actie", "Met dit formulier kunt u geen item toevoegen"},
                       Case{3, "Ongeldige actie", "Met dit formulier kunt u geen item verwijderen"}}) {
    auto run = driver_->start("UpdateTaalTekst", [c] {
      GLOBALREQUEST = static_cast<std::uint8_t>(c.request);
      UpdateTaalTekst();
      return int{GLOBALRESPONSE};
    });
    Screen box = run.screen();
    EXPECT_EQ(box.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(box.caption(), c.title);
    EXPECT_EQ(box.message().text, c.text);
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 2);
  }
  auto change = driver_->start("UpdateTaalTekst", [] {
    Relate::TAALTEKST->open();
    // Language and key together identify a text, so both are set before the fetch along TaalKey.
    TLT.TAAL = "NL";
    TLT.SLEUTEL = "Aanhef man";
    Access::TAALTEKST->fetch(TLT.TaalKey);
    GLOBALREQUEST = 2;
    UpdateTaalTekst();
    Relate::TAALTEKST->close();
    return int{GLOBALRESPONSE};
  });
  Screen f = change.screen();
  EXPECT_EQ(f.caption(), "wijzigen");
  EXPECT_EQ(f.focus(), "?TLT:TAAL");
  f.type("?TLT:TEKST", "Geachte heer");
  f.press("?OK");
  EXPECT_EQ(change.result(), 1);
  // Still one row, now with the new text: the form changed the existing row and added none.
  EXPECT_EQ(texts(), std::vector<std::string>{"NL|Aanhef man|Geachte heer"});
}

TEST_F(TaalTest, GettekstaalAddsAMissingKeyAndFollowsTheRelationsLanguage) {
  language("EN", "Engels", {"Aanhef man"});
  raw_insert(Access::RELATIE, [] {
    REL.NUMMER = 5;
    REL.TAAL = "EN";
  });
  raw_insert(Access::RELATIE, [] { REL.NUMMER = 6; });
  struct Case {
    const char* language;
    const char* key;
    int relation;
    const char* text;
  };
  // A language passed in is used directly. Without one, relation 5 leads to EN and its seeded
  // text, and relation 6, which has no language, to the Dutch fixed text. With neither, the fixed
  // text comes back all the same. "Mindering voorschot" is not yet stored for EN and gets its key
  // as its text.
  for (const Case c : {Case{"EN", "Aanhef man", 0, "Eigen Aanhef man"}, Case{"", "Aanhef man", 5, "Eigen Aanhef man"},
                       Case{"", "Aanhef vrouw", 6, "Geachte mevrouw"}, Case{"", "Aanhef algemeen", 0, "Geachte heer/mevrouw"},
                       Case{"EN", "Mindering voorschot", 0, "Mindering voorschot"}}) {
    SCOPED_TRACE(std::string(c.language) + "/" + c.key);
    auto run = driver_->start("GETTEKSTTAAL", [c] { return Ovlogic::GETTEKSTTAAL(c.language, c.key, c.relation); });
    EXPECT_EQ(run.result(), c.text);
  }
  // The relation without a language reads Dutch; an empty language without a relation stores nothing.
  EXPECT_EQ(texts(), (std::vector<std::string>{"EN|Aanhef man|Eigen Aanhef man",
                                               "EN|Mindering voorschot|Mindering voorschot",
                                               "NL|Aanhef vrouw|Geachte mevrouw"}));
}

}  // namespace
}  // namespace ovcodes::testing
