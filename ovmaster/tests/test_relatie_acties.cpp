// The relation form's actions: the buttons per kind, right and request, the side windows found
// by name, the memo, the bank number's eleven test, the document folder's files and the
// prospect's conversion.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/documents.h"
#include "ovlogic/settings.h"
#include "ovmaster/relations/relatie_acties.h"
#include "ovmaster/relations/relatie_form.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/core/date.h"
#include "runtime/core/ini.h"
#include "runtime/data/relation_manager.h"
#include "runtime/office/desktop_open.h"
#include "tests/recording_opener.h"

namespace ovmaster::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

// Two more prospects, 3002 and 3003, are seeded after this one, because a conversion changes the
// stored record for good.
constexpr int debtor = 1001, creditor = 2001, prospect = 3001;

// A test seeds the relations, sets rights, procedures or folders, and then starts the form through
// form(), which runs it under the driver while the test works its screens. Rights and procedures
// have to be set before the form is started.
class RelatieActiesTest : public RelationTest {
protected:
  // The procedure finder captures this fixture, so it must be taken away before the fixture is
  // destroyed. Refused rights live in a global table and are allowed again here, even when a test
  // stopped halfway.
  void TearDown() override {
    for (int right : rights_refused_) GLO::USERBEVOEGDHEID[right] = 0;
    ovbase::set_procedure_finder(nullptr);
    RelationTest::TearDown();
  }

  // Each relation's documents in a folder of its own under the test's folder.
  std::filesystem::path document_folders() {
    // The first setting is the root of the documents; the second gives each relation a folder
    // named by its number, so 1001 gets "Documenten/1001".
    const std::filesystem::path root = folder_ / "Documenten";
    EXPECT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "DocFolder", root.string()), 0);
    EXPECT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "DocFolderKlant", "1"), 0);
    return root;
  }

  // Three groups and a relation of each kind in them; first in a test.
  void seed_relations() {
    seed({{"NL", "Nederland", 1, 0}, {"BE", "België", 1, 0}});
    // Kind D is a debtor, C a creditor and P a prospect. The group numbers 1, 2 and 3 are the ones
    // the relations below refer to.
    for (auto [number, name, kind] : {std::tuple{1, "Groothandel", "D"}, std::tuple{2, "Leveranciers", "C"},
                                      std::tuple{3, "Prospects", "P"}}) {
      insert(Access::GROEP, [&] {
        GRP.NUMMER = number;
        GRP.NAAM = name;
        GRP.SOORT = kind;
      });
    }
    for (auto [number, kind, group] : {std::tuple{debtor, "D", 1}, std::tuple{creditor, "C", 2},
                                       std::tuple{prospect, "P", 3}, std::tuple{prospect + 1, "P", 3},
                                       std::tuple{prospect + 2, "P", 3}}) {
      insert(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.NAAM = "Van Dijk Agrarisch";
        REL.SOORT = kind;
        REL.GROEP = group;
        REL.LAND = "NL";
        REL.WEBSITE = "www.vandijk.nl";
        REL.EMAIL = "info@vandijk.nl";
      });
    }
  }

  // In this table 1 refuses a right and 0 allows it. The number is remembered so that TearDown can
  // undo it.
  void refuse(int right) {
    GLO::USERBEVOEGDHEID[right] = 1;
    rights_refused_.push_back(right);
  }

  // The program's table of procedures, holding these names: each records its call.
  void procedures(std::set<std::string> names) {
    // A name outside the set yields an empty procedure, which the form takes as not available and
    // answers with a disabled button. The set is captured by value, since the finder lives longer
    // than this call. A second call replaces the finder but leaves the recorded calls, so counts
    // go on from earlier ones.
    ovbase::set_procedure_finder([this, names](std::string_view name) -> ovbase::NamedProcedure {
      if (!names.count(std::string(name))) return {};
      return [this, n = std::string(name)](const std::vector<std::string>& arguments) {
        // Procedures run on threads of their own, so the list is changed under the lock before the
        // waiting test is woken.
        const std::lock_guard lock(mutex_);
        started_.push_back(n + "(" + join(arguments) + ")");
        cv_.notify_all();
      };
    });
  }
  static std::string join(const std::vector<std::string>& arguments) {
    std::string out;
    // {"1001", ""} becomes "1001","" with the quotes included. The quotes keep empty arguments
    // visible, and make the text non-empty after the first argument, so the comma is right even
    // when that one was empty.
    for (const std::string& a : arguments) out += (out.empty() ? "" : ",") + ("\"" + a + "\"");
    return out;
  }
  // The calls started so far, once there are at least `count` (waits with a limit).
  std::vector<std::string> started(std::size_t count) {
    std::unique_lock lock(mutex_);
    // After ten seconds without enough calls the wait gives up and returns what there is, so a
    // missing call ends in a failed comparison and not in a test that hangs. The list is copied
    // while the lock is held.
    cv_.wait_for(lock, std::chrono::seconds(10), [&] { return started_.size() >= count; });
    return started_;
  }

  static std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }

  // UpdateRelatie on the stored relation `number` (0: a new one of `kind`).
  rt::ui::testing::Run<int> form(int number, int request, const char* kind = "D") {
    // The whole life of the form happens inside the run: open, fetch, request, form, close. For
    // number 0 the record stays cleared. The tests pass 1 to add, 2 to change and 6 to show only.
    return driver_->start("UpdateRelatie", [number, request, kind] {
      Relate::RELATIE->open();
      REL.clear();
      if (number != 0) {
        REL.NUMMER = number;
        Access::RELATIE->fetch(REL.NummerKey);
      }
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateRelatie(kind);
      // Taken before the file is closed and returned as the result of the run; it is 1 after a
      // form ended with OK.
      const int response = GLOBALRESPONSE;
      Relate::RELATIE->close();
      return response;
    });
  }

  static bool present(const Screen& s, const char* name) {
    // The driver throws when a control does not exist, and that is the only way absence shows.
    // Only its own error is caught, so other exceptions still fail the test.
    try {
      s.control(name);
      return true;
    } catch (const rt::ui::testing::DriverError&) {
      return false;
    }
  }

  // The stored relation's kind and group.
  std::string stored(int number) {
    Access::RELATIE->open();
    REL.clear();
    REL.NUMMER = number;
    // Gives kind and group in one text, "D1" for a debtor in group 1, or "missing" when the fetch
    // fails. It uses the shared record buffer, so call it once the form has ended.
    std::string out = "missing";
    if (Access::RELATIE->fetch(REL.NummerKey) == rt::Severity::Benign)
      out = REL.SOORT.str() + std::to_string(REL.GROEP.value());
    Access::RELATIE->close();
    return out;
  }

  std::vector<int> rights_refused_;
  // Guards started_, which is written by the procedures' threads and read by the test.
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> started_;
};


// Closes the form without storing, saying no to the question about unsaved changes if it asks.
template <class Run>
void cancel(Run& run, Screen& form) {
  form.press("?Annuleren");
  // A form without changes ends at once and leaves no message to answer, so the end of the run is
  // checked first.
  if (!run.ended()) run.screen().answer(MessageAnswer::Yes);
  run.result();
}

// The windows of debtors and creditors together. Handing over the full list makes the buttons
// depend on kind, rights and request alone.
const std::vector<std::string> every_side_window = {
    "BrowseSubgrootboekkaart", "BrowseOpenposten",   "BrowseArtikelVerkopen", "BrowseArtikelInkopen",
    "WindowGrafiekOmzet",      "BrowseVerkoopFactuur", "BrowseVerkoopOrder",  "BrowseInkoopOrder"};

TEST_F(RelatieActiesTest, TheButtonsFollowKindRightsAndRequest) {
  seed_relations();
  procedures({every_side_window.begin(), every_side_window.end()});
  // "-" absent, "h" hidden, "o" shown but disabled, "+" usable; in the order of `buttons`.
  const std::vector<const char*> buttons = {"?Document", "?Herinnering", "?Grootboek", "?Openposten", "?Historie",
                                            "?Omzet",    "?Facturen",    "?Orders",    "?Website",    "?Email",
                                            "?VIES",     "?REL:LABEL",   "?Debiteur",  "?Crediteur"};
  struct Case {
    const char* what;
    int number;
    int request;
    std::vector<int> refused;
    std::string expected;
  };
  // Each position in the text is a button. Refusing 201 disables only ?Facturen for a debtor, but
  // together with 250 it also takes ?Historie, ?Omzet and ?Orders. A creditor's buttons are hidden
  // for 181, 301 and 310, while 182 only disables ?Openposten. Showing the relation disables the
  // reminder, website, mail, VIES and label buttons, yet leaves the side windows usable.
  const Case cases[] = {
      {"debtor", debtor, 2, {}, "++++++++++++--"},
      {"debtor without ledger card", debtor, 2, {161}, "++o+++++++++--"},
      {"debtor without invoices", debtor, 2, {201}, "++++++o+++++--"},
      {"debtor without invoices and orders", debtor, 2, {201, 250}, "++++oooo++++--"},
      {"debtor shown", debtor, 6, {}, "+o++++++oooo--"},
      {"creditor", creditor, 2, {}, "+++++--+++++--"},
      {"creditor without history, orders, card", creditor, 2, {310, 301, 181}, "++h+h--h++++--"},
      {"creditor without open items", creditor, 2, {182}, "+++o+--+++++--"},
      {"prospect", prospect, 2, {}, "++------++++++"},
      {"prospect shown", prospect, 6, {}, "+o------oooooo"},
  };
  for (const Case& c : cases) {
    for (int right : c.refused) refuse(right);
    auto run = form(c.number, c.request);
    Screen f = run.screen();
    std::string got;
    // Absence is asked first and hiding second, so a hidden button counts as "h" whether or not it
    // is enabled.
    for (const char* b : buttons)
      got += !present(f, b) ? '-' : f.hidden(b) ? 'h' : f.enabled(b) ? '+' : 'o';
    EXPECT_EQ(got, c.expected) << c.what;
    // This also covers the debtor cases with refused rights, so tooltip and icon must be there on
    // a disabled button too.
    if (c.number == debtor && c.request == 2) {
      EXPECT_EQ(f.tooltip("?Openposten"), "Toon openstaande posten");
      EXPECT_EQ(f.control("?Orders").icon, "Icons\\door_out.ico");
    }
    if (c.number == creditor && c.refused.empty()) {
      EXPECT_EQ(f.control("?Orders").icon, "~Icons\\door_in.ico");
    }
    f.press("?Annuleren");
    run.result();
    // Without this the next case would start with the rights of this one still refused; TearDown
    // comes only after the last case.
    for (int right : c.refused) GLO::USERBEVOEGDHEID[right] = 0;
  }
}

TEST_F(RelatieActiesTest, SideWindowsStartByNameWithTheRelationAndWaitForTheirProcedures) {
  seed_relations();
  // Only the open items and the orders exist so far.
  procedures({"BrowseOpenposten", "BrowseVerkoopOrder", "BrowseInkoopOrder"});
  auto run = form(debtor, 2);
  Screen f = run.screen();
  // No right is refused here: these buttons are off only because their procedures are not found.
  for (const char* missing : {"?Grootboek", "?Historie", "?Omzet", "?Facturen"}) EXPECT_FALSE(f.enabled(missing)) << missing;
  f.press("?Openposten");
  f.press("?Orders");
  // Each runs on a thread of its own: in no particular order.
  EXPECT_EQ(sorted(started(2)), (std::vector<std::string>{"BrowseOpenposten(\"1001\",\"\",\"\")", "BrowseVerkoopOrder(\"1001\")"}));
  f.press("?Annuleren");
  run.result();

  // The finder is replaced between two forms, and the newly opened one finds the other procedures.
  procedures({every_side_window.begin(), every_side_window.end()});
  auto second = form(debtor, 2);
  Screen g = second.screen();
  for (const char* b : {"?Grootboek", "?Historie", "?Omzet", "?Facturen"}) g.press(b);
  // The list still holds the two calls of the first form, so four more make six, and the
  // comparison starts at the third.
  const std::vector<std::string> six = started(6);
  EXPECT_EQ(sorted({six.begin() + 2, six.end()}),
            (std::vector<std::string>{"BrowseArtikelVerkopen(\"1001\",\"\")", "BrowseSubgrootboekkaart(\"1001\")",
                                      "BrowseVerkoopFactuur(\"0\",\"1001\")", "WindowGrafiekOmzet(\"1001\",\"\",\"\")"}));
  g.press("?Annuleren");
  second.result();

  // A creditor's history and orders are its purchases.
  auto third = form(creditor, 2);
  Screen h = third.screen();
  h.press("?Historie");
  h.press("?Orders");
  // Six earlier calls plus these two; the first six are skipped below.
  const std::vector<std::string> eight = started(8);
  EXPECT_EQ(sorted({eight.begin() + 6, eight.end()}),
            (std::vector<std::string>{"BrowseArtikelInkopen(\"2001\",\"\")", "BrowseInkoopOrder(\"2001\")"}));
  h.press("?Annuleren");
  third.result();
}

TEST_F(RelatieActiesTest, VatNumberWithOrWithoutItsCountry) {
  struct Case {
    const char* stored;
    const char* country;
    ViesSubject expected;
  };
  // A country code in the number wins over the relation's country: "NL 12345678B01" with country
  // BE gives NL, and the space goes. Without a code the country is used, as for "0123456749" with
  // BE. An empty number gives two empty parts, even though the country is known.
  const Case cases[] = {
      {"NL123456789B01", "NL", {"NL", "123456789B01"}},
      {"NL 12345678B01", "BE", {"NL", "12345678B01"}},
      {"123456789B01", "NL", {"NL", "123456789B01"}},
      {"0123456749", "BE", {"BE", "0123456749"}},
      {"DE123456789", "NL", {"DE", "123456789"}},
      {"", "NL", {"", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(vies_subject(c.stored, c.country), c.expected) << c.stored;
}

TEST_F(RelatieActiesTest, ABankNumberThatFailsTheElevenTestIsCleared) {
  seed_relations();
  auto run = form(debtor, 2);
  Screen f = run.screen();
  f.choose_tab("?CurrentTab", "&Financieel");
  struct Case {
    const char* typed;
    const char* kept;
  };
  // 123456789 passes (its weighted sum is 165); one less does not; giro numbers are not tested.
  for (const Case c : {Case{"123456788", ""}, Case{"123456789", "123456789"}, Case{"P1234567", "P1234567"}}) {
    // The weights run from 9 down to 1: 9+16+21+24+25+24+21+16+9 = 165 = 15 x 11. With 8 as the
    // last digit the sum is 164, which leaves 10, so that number is cleared.
    f.type("?REL:BANK", c.typed);
    EXPECT_EQ(strip(f.value("?REL:BANK")), c.kept) << c.typed;
    // The user is kept on the emptied field, to type the number again.
    if (*c.kept == '\0') {
      EXPECT_EQ(f.focus(), "?REL:BANK");
    }
  }
  // The accepted number has changed the record, so the form may ask before it closes; cancel()
  // handles both ways.
  cancel(run, f);
}

// Files with a time each, written to the relation's folder (newest last).
void write_files(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  std::filesystem::create_directories(folder);
  // Starting thirty days back keeps the times in the past, and steps of 25 hours put each file on
  // a date of its own.
  auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 30);
  for (const std::string& name : names) {
    // The temporary stream is closed at the end of this statement; only then is the time set, so
    // that writing cannot change it afterwards.
    std::ofstream(folder / name) << name;
    std::filesystem::last_write_time(folder / name, when);
    when += std::chrono::hours(25);
  }
}

std::vector<std::string> names(const Screen& s) {
  std::vector<std::string> out;
  for (const auto& row : s.rows("?Bestanden")) out.push_back(row.at(0));
  return out;
}

TEST_F(RelatieActiesTest, TheDocumentFolderListsItsFilesByFilterAndSortColumn) {
  seed_relations();
  EXPECT_EQ(Ovlogic::GETDOCUMENTPATH(debtor, 1), (document_folders() / "1001").string());
  const std::filesystem::path folder = Ovlogic::GETDOCUMENTPATH(debtor, 0);
  // The names try the filters: extensions in mixed case, both .doc and .docx, and "oud.docm.bak",
  // which has a Word extension in the middle but must not count as a Word document.
  write_files(folder, {"offerte.PDF", "brief.Docx", "Aanbod.doc", "lijst.xlsx", "notities.txt", "oud.docm.bak"});
  std::filesystem::create_directories(folder / "archief.pdf");  // a folder is no document
  // Records the paths it is asked to open, so no program is started on the desktop.
  auto opener = std::make_shared<ovtest::RecordingOpener>();
  const auto previous = rt::office::set_document_opener(opener);

  auto run = form(debtor, 2);
  Screen f = run.screen();
  f.choose_tab("?CurrentTab", "Bestanden");
  // "CrmSorteer" is 1 unless the user chose otherwise: by name.
  EXPECT_EQ(names(f), (std::vector<std::string>{"Aanbod.doc", "brief.Docx", "lijst.xlsx", "notities.txt",
                                                "offerte.PDF", "oud.docm.bak"}));
  // Away from the first row, so that the checks below show that choosing a filter puts the
  // selection back on row 0.
  f.select_row("?Bestanden", 3);
  struct Case {
    const char* filter;
    std::vector<std::string> shown;
  };
  for (const Case& c : {Case{"Word documenten", {"Aanbod.doc", "brief.Docx"}}, Case{"PDF bestanden", {"offerte.PDF"}},
                        Case{"Excel werkbladen", {"lijst.xlsx"}}}) {
    f.choose("?LOC:Filter", c.filter);
    EXPECT_EQ(names(f), c.shown) << c.filter;
    EXPECT_EQ(f.selected("?Bestanden"), 0) << c.filter;
    EXPECT_TRUE(f.enabled("?Openen")) << c.filter;
  }
  f.choose("?LOC:Filter", "Alle bestanden");
  f.header_click("?Bestanden", 1);  // the date: newest first
  // In the columns' sort mark 0 means not sorted by and -1 descending. The order expected next is
  // the reverse of the order in which the files were written.
  EXPECT_EQ(f.list("?Bestanden").columns.at(0).sort, 0);
  EXPECT_EQ(f.list("?Bestanden").columns.at(1).sort, -1);
  EXPECT_EQ(names(f), (std::vector<std::string>{"oud.docm.bak", "notities.txt", "lijst.xlsx", "Aanbod.doc",
                                                "brief.Docx", "offerte.PDF"}));
  // Row 2, counted from 0, of the list by date is "lijst.xlsx", the one path the opener may have
  // recorded at the end.
  f.select_row("?Bestanden", 2);
  f.press("?Openen");
  // After opening, the focus is back on the list and not left on the button.
  EXPECT_EQ(f.focus(), "?Bestanden");
  // A file that is no document is refused, named, and not opened.
  f.open_row("?Bestanden", 0);
  // The refusal is a message on top of the form, so it has to be answered before the form can be
  // used again.
  rt::ui::testing::Screen refused = run.screen();
  ASSERT_EQ(refused.kind(), rt::ui::WindowKind::Message);
  EXPECT_NE(refused.message().text.find("oud.docm.bak"), std::string::npos) << refused.message().text;
  refused.answer(rt::MessageAnswer::Ok);
  EXPECT_EQ(opener->opened(), (std::vector<std::filesystem::path>{folder / "lijst.xlsx"}));
  f = run.screen();
  f.press("?Annuleren");
  run.result();

  // A relation being added has no folder yet: nothing to list or open.
  auto adding = form(0, 1);
  Screen n = adding.screen();
  n.choose_tab("?CurrentTab", "Bestanden");
  EXPECT_TRUE(n.rows("?Bestanden").empty());
  EXPECT_FALSE(n.enabled("?Openen"));
  n.press("?Annuleren");
  adding.result();
  // The opener is global; the former one is put back for later tests.
  rt::office::set_document_opener(previous);
}

TEST_F(RelatieActiesTest, TheDocumentFolderFollowsTheUsersFilterAndAnEmptyFolderOpensNothing) {
  seed_relations();
  document_folders();
  const std::filesystem::path folder = Ovlogic::GETDOCUMENTPATH(creditor, 1);
  write_files(folder, {"a.pdf", "b.doc"});
  const std::string settings_file = CON::VOORKEUREN.get();
  // Points the preferences at a file in the test's own folder. The path is global, so the old one
  // is kept above and restored at the end.
  CON::VOORKEUREN = (folder_ / "appset.ini").string();
  // Written before the form starts, which takes its first filter from it. The lower case "p" must
  // come out as "P" in the form.
  rt::IniFile(CON::VOORKEUREN.get()).put(ovlogic::user_section(GLO::USER.get()), "CrmFilter", "p");
  auto run = form(creditor, 2);
  Screen f = run.screen();
  f.choose_tab("?CurrentTab", "Bestanden");
  EXPECT_EQ(f.value("?LOC:Filter"), "P");
  EXPECT_EQ(names(f), std::vector<std::string>{"a.pdf"});
  std::filesystem::remove(folder / "a.pdf");
  f.choose("?LOC:Filter", "Word documenten");
  EXPECT_EQ(names(f), std::vector<std::string>{"b.doc"});
  std::filesystem::remove(folder / "b.doc");
  // The folder is read again when a filter is chosen: a.pdf was listed at the start but has been
  // removed since, so the list must now be empty.
  f.choose("?LOC:Filter", "PDF bestanden");
  EXPECT_TRUE(f.rows("?Bestanden").empty());
  EXPECT_FALSE(f.enabled("?Openen"));
  f.press("?Annuleren");
  run.result();
  CON::VOORKEUREN = settings_file;
}

TEST_F(RelatieActiesTest, AProspectBecomesADebtorOrCreditorOnlyWhenConfirmed) {
  seed_relations();
  struct Case {
    int number;
    const char* button;
    MessageAnswer answer;
    const char* group;  // typed before OK; empty: none
    std::string stored;
  };
  // Each case has a prospect of its own. Saying no leaves kind and group alone, so OK stores P3
  // again; yes with group 1 or 2 stores D1 or C2.
  const Case cases[] = {
      {prospect, "?Debiteur", MessageAnswer::No, "", "P3"},
      {prospect + 1, "?Debiteur", MessageAnswer::Yes, "1", "D1"},
      {prospect + 2, "?Crediteur", MessageAnswer::Yes, "2", "C2"},
  };
  for (const Case& c : cases) {
    auto run = form(c.number, 2, "P");
    Screen f = run.screen();
    f.press(c.button);
    Screen box = run.screen();
    EXPECT_EQ(box.caption(), "Bevestiging");
    EXPECT_EQ(box.message().text, std::string("Weet u zeker dat u deze prospect wilt omzetten in een ") +
                                      (c.button == std::string("?Debiteur") ? "debiteur?" : "crediteur?"));
    // Enter alone must not convert a prospect, so the default is no.
    EXPECT_EQ(box.message().default_answer, MessageAnswer::No);
    box.answer(c.answer);
    // The prospect's group does not go along to the new kind: the field is emptied and a group is
    // typed below.
    if (c.answer == MessageAnswer::Yes) {
      EXPECT_EQ(strip(f.value("?REL:GROEP")), "");
    }
    if (*c.group != '\0') f.type("?REL:GROEP", c.group);
    // The form keeps the prospect's layout until it is opened again.
    EXPECT_FALSE(f.hidden("?Debiteur")) << c.button;
    EXPECT_FALSE(f.hidden("?Crediteur")) << c.button;
    EXPECT_TRUE(f.hidden("?TabAfspraken")) << c.button;  // a debtor's and a creditor's tab
    f.press("?OK");
    EXPECT_EQ(run.result(), 1) << c.button;
    // Read after the run has ended, when OK has stored the record.
    EXPECT_EQ(stored(c.number), c.stored) << c.button;
  }
}

TEST_F(RelatieActiesTest, TheLabelChosenIsStoredWithOkAndTheIbanCheckTellsItsVerdict) {
  seed_relations();
  auto run = form(debtor, 2);
  Screen f = run.screen();
  EXPECT_EQ(f.tooltip("?REL:LABEL"), "Kenmerk een debiteur met een label");
  f.press("?REL:LABEL");
  Screen picker = run.screen();
  EXPECT_EQ(picker.caption(), "Kies een kleur");
  // Rows count from 0, and the row's number is what is stored as the label: row 3 is the green tag
  // and is read back as 3 below.
  picker.select_row("?Kleuren", 3);
  picker.press("?Kiezen");
  // The button takes the new icon at once, before OK has stored anything.
  EXPECT_EQ(f.control("?REL:LABEL").icon, "Icons\\tag_green.ico");
  f.choose_tab("?CurrentTab", "&Financieel");
  f.type("?REL:IBAN", "NL91ABNA0417164300");
  f.press("?CheckIBAN");
  Screen box = run.screen();
  EXPECT_EQ(box.caption(), "IBAN controle");
  box.answer(MessageAnswer::Ok);
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  // Read from the file and not from the form, to show that OK stored both the label and the IBAN.
  Access::RELATIE->open();
  REL.clear();
  REL.NUMMER = debtor;
  ASSERT_EQ(Access::RELATIE->fetch(REL.NummerKey), rt::Severity::Benign);
  EXPECT_EQ(REL.LABEL.value(), 3);
  EXPECT_EQ(REL.IBAN.str(), "NL91ABNA0417164300");
  Access::RELATIE->close();
}

TEST_F(RelatieActiesTest, TheReminderEditsTheRelationsNote) {
  seed_relations();
  // A note is found by the code "REL" and the relation's number. The text tells whether its date
  // is today's, and "none" means that there is no record at all.
  auto read_note = [] {
    Access::MEMOSYSTEEM->open();
    MMS.clear();
    MMS.CODE = "REL";
    MMS.ID = debtor;
    std::string out = "none";
    if (Access::MEMOSYSTEEM->try_fetch(MMS.CodeKey) == rt::data::Status::Ok)
      out = MMS.MEMO.str() + (MMS.DATUM.get_int() == rt::today() ? " (vandaag)" : " (andere dag)");
    Access::MEMOSYSTEEM->close();
    return out;
  };
  struct Step {
    const char* typed;  // nullptr: "Annuleren"
    std::string note;
  };
  // The steps build on each other: a note is written, cancelling keeps it, an empty text removes
  // its record, and cancelling without a note creates none.
  for (const Step& s : {Step{"Altijd eerst bellen", "Altijd eerst bellen (vandaag)"}, Step{nullptr, "Altijd eerst bellen (vandaag)"},
                       Step{"", "none"}, Step{nullptr, "none"}}) {
    auto run = form(debtor, 2);
    Screen f = run.screen();
    f.press("?Herinnering");
    Screen note = run.screen();
    EXPECT_EQ(note.caption(), "Notitie");
    if (s.typed != nullptr) {
      note.type("?MMS:MEMO", s.typed);
      note.press("?OK");
    } else {
      note.type("?MMS:MEMO", "weggooien");
      note.press("?Annuleren");
    }
    // The relation's form is still open here, so the note is stored by its own OK and does not
    // wait for that of the relation.
    EXPECT_EQ(read_note(), s.note) << (s.typed ? s.typed : "Annuleren");
    f.press("?Annuleren");
    run.result();
  }
}

TEST_F(RelatieActiesTest, TheNoteAndTheConversionOnTheDataServer) {
  if (!use_data_server()) return;
  // Seeded after the switch, so that the records are written to the data server.
  seed_relations();
  auto run = form(prospect, 2, "P");
  Screen f = run.screen();
  f.press("?Herinnering");
  Screen note = run.screen();
  note.type("?MMS:MEMO", "Belt terug in maart");
  note.press("?OK");
  // The note is stored first and the prospect converted in the same form, so both kinds of writing
  // pass through one session.
  f.press("?Debiteur");
  run.screen().answer(MessageAnswer::Yes);
  f.type("?REL:GROEP", "1");
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(stored(prospect), "D1");
  Access::MEMOSYSTEEM->open();
  MMS.clear();
  MMS.CODE = "REL";
  // The key holds the relation's number and not its kind, so the note is still found after the
  // prospect has become a debtor.
  MMS.ID = prospect;
  EXPECT_EQ(Access::MEMOSYSTEEM->try_fetch(MMS.CodeKey), rt::data::Status::Ok);
  EXPECT_EQ(MMS.MEMO.str(), "Belt terug in maart");
  Access::MEMOSYSTEEM->close();
}

}  // namespace
}  // namespace ovmaster::testing
