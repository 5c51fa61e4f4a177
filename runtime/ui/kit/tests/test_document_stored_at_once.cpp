// A document whose new header is stored before its form opens, its lines written by a form of
// their own: the kit creates it, reserves it, runs it as a change under the caption of a new
// one, discards it with its lines when it is given up and releases it last, however it ended.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/kit/tests/document_fixture.h"
#include "tests/temp_folder.h"

namespace rt::ui {
namespace {

using testing::Screen;
using namespace document_testing;

// What the document's hooks did, in order ("create 2", "reserve 2", "closed", "discard 2",
// "release 2"), and how the test wants them to answer.
struct Life {
  std::vector<std::string> log;
  std::string create_refused;   // create answers this (empty: stores document 2)
  bool reserve_refused = false;
  std::string discard_refused;  // discard answers this, without removing anything
  bool only_shown = false;      // the header's view_only
};

// The document on the procedure's thread: a new one is document 2, primed with a customer; its
// button "?Bij" writes a line as a line form would.
Response run_life(Life& life, Request request) {
  Tables t;
  Totals totals;
  const OpenGuard open({t.dkp, t.drg});
  if (request != Request::Insert) {
    t.DKP.NUMMER = 1;
    EXPECT_EQ(t.dkp.try_fetch(t.DKP.NummerKey), data::Status::Ok);
  } else {
    t.DKP.clear();
    t.DKP.KLANT = "Primed";
  }
  DocumentLines* lines = nullptr;
  const auto number = [&t] { return std::to_string(t.DKP.NUMMER.get_int()); };
  StoredAtOnce doc{
      .create = [&] {
        if (!life.create_refused.empty()) return life.create_refused;
        t.DKP.NUMMER = 2;
        t.DKP.STATUS = "O";
        if (t.dkp.try_insert() != data::Status::Ok) return std::string("not stored");
        life.log.push_back("create " + number());
        return std::string();
      },
      .declare = [&](const Call& call) -> std::optional<DocumentDecl> {
        life.log.push_back(std::string("declare ") + (call.request == Request::Insert ? "new " : "") + number());
        DocumentDecl d = document(t, totals);
        d.grid.stored = true;
        d.grid.buttons = {{.name = "?Bij", .text = "Bij", .action = [&] {
                             t.DRG.DOC = t.DKP.NUMMER.get_int();
                             t.DRG.VOLG = 1;
                             t.DRG.ARTIKEL = "KIWI";
                             t.DRG.AANTAL = 3;
                             EXPECT_EQ(t.drg.try_insert(), data::Status::Ok);
                             lines->reread();
                           }}};
        d.attached = [&lines](DocumentLines& l) { lines = &l; };
        d.header.reserve = [&] {
          life.log.push_back("reserve " + number());
          return !life.reserve_refused;
        };
        const std::string held = number();
        d.header.release = [&life, held] { life.log.push_back("release " + held); };
        if (life.only_shown) d.header.view_only = [] { return true; };
        return d;
      },
      .closed = [&](Response answer) {
        life.log.push_back(answer == Response::Completed ? "closed completed" : "closed cancelled");
      },
      .discard = [&]() -> std::string {
        life.log.push_back("discard 2");
        if (!life.discard_refused.empty()) return life.discard_refused;
        Transaction tx({&t.dkp, &t.drg});
        std::vector<std::int64_t> own;
        t.drg.set(&t.DRG.VolgKey);
        while (t.drg.try_next() == data::Status::Ok)
          if (t.DRG.DOC.get_int() == 2) own.push_back(t.DRG.VOLG.get_int());
        for (const std::int64_t volg : own) {
          t.DRG.DOC = 2;
          t.DRG.VOLG = volg;
          if (t.drg.try_fetch(t.DRG.VolgKey) != data::Status::Ok || t.drg.try_delete_record() != data::Status::Ok)
            return "line";
        }
        t.DKP.NUMMER = 2;
        if (t.dkp.try_fetch(t.DKP.NummerKey) != data::Status::Ok || t.dkp.try_delete_record() != data::Status::Ok)
          return "header";
        return tx.commit() == data::Status::Ok ? std::string() : std::string("commit");
      },
  };
  return run_document(doc, Call{.request = request});
}

class StoredAtOnceTest : public ::testing::Test {
protected:
  void SetUp() override {
    register_document_tables();
    folder_ = ovtest::make_temp_folder("ovrim-stored-at-once");
    data::set_store(Storage::Server, std::make_shared<data::SqliteStore>(folder_));
    driver_ = std::make_unique<testing::Driver>();
    seed_document();
    seeded_ = stored();
  }
  void TearDown() override {
    driver_.reset();
    data::set_store(Storage::Server, nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  testing::Run<Response> run(Request request) {
    return driver_->start("UpdateDocument", [this, request] { return run_life(life_, request); });
  }

  // Annuleren on a form the user changed asks first; the test says Yes.
  static void cancel(testing::Run<Response>& r, Screen& f) {
    f.press("?Annuleren");
    if (!r.ended() && r.screen().kind() == WindowKind::Message) r.screen().answer(MessageAnswer::Yes);
  }

  Life life_;
  std::vector<std::string> seeded_;
  std::filesystem::path folder_;
  std::unique_ptr<testing::Driver> driver_;
};

using Log = std::vector<std::string>;

TEST_F(StoredAtOnceTest, ANewOneIsStoredReservedAndKeptOnOkOrDiscardedWithItsLines) {
  enum class End : std::uint8_t { Ok, Annuleren, Closed };
  struct Case {
    const char* what;
    End end;
    bool kept;
  };
  for (const Case& c : {Case{"OK", End::Ok, true}, Case{"Annuleren", End::Annuleren, false},
                        Case{"closed without OK", End::Closed, false}}) {
    SCOPED_TRACE(c.what);
    life_ = {};
    auto r = run(Request::Insert);
    Screen f = r.screen();
    // Stored and numbered before the window opened, and changed under the new one's caption.
    EXPECT_EQ(f.caption(), "Document toevoegen");
    EXPECT_EQ(stored().size(), seeded_.size() + 1);
    EXPECT_EQ(f.value("?DKP:KLANT"), "Primed");
    f.press("?Bij");
    ASSERT_EQ(f.list("?Regels").rows.size(), 1u);
    f.type("?DKP:KLANT", "Pietersen");
    if (c.end == End::Ok) f.press("?OK");
    if (c.end == End::Annuleren) cancel(r, f);
    if (c.end == End::Closed) {
      f.close();
      if (!r.ended() && r.screen().kind() == WindowKind::Message) r.screen().answer(MessageAnswer::Yes);
    }
    EXPECT_EQ(r.result(), c.kept ? Response::Completed : Response::Cancelled);
    if (c.kept) {
      EXPECT_EQ(life_.log, (Log{"create 2", "declare new 2", "reserve 2", "closed completed", "release 2"}));
      EXPECT_EQ(stored(), (Log{seeded_[0], "2|O|Pietersen", seeded_[1], seeded_[2], "2|1|KIWI|3"}));
      // The next case starts from the seeded store again.
      life_.log.clear();
      Tables t;
      const OpenGuard open({t.dkp, t.drg});
      t.DKP.NUMMER = 2;
      ASSERT_EQ(t.dkp.try_fetch(t.DKP.NummerKey), data::Status::Ok);
      ASSERT_EQ(t.dkp.try_delete_record(), data::Status::Ok);
      t.DRG.DOC = 2;
      t.DRG.VOLG = 1;
      ASSERT_EQ(t.drg.try_fetch(t.DRG.VolgKey), data::Status::Ok);
      ASSERT_EQ(t.drg.try_delete_record(), data::Status::Ok);
    } else {
      // Discarded while still reserved, so that no other workstation takes it halfway.
      EXPECT_EQ(life_.log, (Log{"create 2", "declare new 2", "reserve 2", "closed cancelled", "discard 2", "release 2"}));
      EXPECT_EQ(stored(), seeded_) << "nothing of the new one is left";
    }
  }
}

TEST_F(StoredAtOnceTest, WhatIsRefusedBeforeTheFormOpensOpensNothingAndLeavesNothing) {
  struct Case {
    const char* what;
    Request request;
    std::string create_refused;
    bool reserve_refused;
    Log log;
    std::string told;  // empty: the hook itself tells, the kit tells nothing
  };
  const Case cases[] = {
      {"a create that fails", Request::Insert, "Er is geen nummer vrij.", false, {}, "Er is geen nummer vrij."},
      {"a new one whose reservation is refused", Request::Insert, "", true,
       {"create 2", "declare new 2", "reserve 2", "discard 2"}, ""},
      {"a stored one whose reservation is refused", Request::Change, "", true, {"declare 1", "reserve 1"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    life_ = {.create_refused = c.create_refused, .reserve_refused = c.reserve_refused};
    auto r = run(c.request);
    if (!c.told.empty()) {
      Screen box = r.screen();
      ASSERT_EQ(box.kind(), WindowKind::Message);
      EXPECT_EQ(box.message().title, "Fout");
      EXPECT_EQ(box.message().text, c.told);
      box.answer(MessageAnswer::Ok);
    }
    EXPECT_EQ(r.result(), Response::Cancelled);
    EXPECT_EQ(life_.log, c.log) << "no release of what was never reserved";
    EXPECT_EQ(stored(), seeded_);
  }
}

TEST_F(StoredAtOnceTest, AViewReservesNothingAndAChangeIsReleasedHoweverItEnds) {
  struct Case {
    const char* what;
    Request request;
    bool only_shown;
    const char* caption;
    Log log;
  };
  const Case cases[] = {
      {"a view", Request::View, false, "Document raadplegen", {"declare 1", "closed cancelled"}},
      {"a change the record allows only a look at", Request::Change, true, "Document raadplegen",
       {"declare 1", "closed cancelled"}},
      {"a change", Request::Change, false, "Document wijzigen", {"declare 1", "reserve 1", "closed cancelled", "release 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    life_ = {.only_shown = c.only_shown};
    auto r = run(c.request);
    Screen f = r.screen();
    EXPECT_EQ(f.caption(), c.caption);
    cancel(r, f);
    EXPECT_EQ(r.result(), Response::Cancelled);
    EXPECT_EQ(life_.log, c.log);
    EXPECT_EQ(stored(), seeded_) << "a stored one is never discarded";
  }
}

TEST_F(StoredAtOnceTest, ADiscardThatFailsIsToldAndTheReservationStillReleased) {
  life_ = {.discard_refused = "De nieuwe order kan niet worden verwijderd."};
  auto r = run(Request::Insert);
  r.screen().press("?Annuleren");
  Screen box = r.screen();
  ASSERT_EQ(box.kind(), WindowKind::Message);
  EXPECT_EQ(box.message().text, "De nieuwe order kan niet worden verwijderd.");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(r.result(), Response::Cancelled);
  EXPECT_EQ(life_.log, (Log{"create 2", "declare new 2", "reserve 2", "closed cancelled", "discard 2", "release 2"}));
}

// The line form of a stored grid: on the selected line as the store holds it, or on a new one
// that has the header's key; the lines read again afterwards, a line it added selected.
TEST_F(StoredAtOnceTest, ALineFormWorksOnTheSelectedOrANewLineAndTheLinesAreReadAgain) {
  struct Seen {
    std::vector<std::string> buffers;  // "doc|volg|artikel" as each form found the buffer
    std::vector<bool> ran;             // what line_form answered
  };
  Seen seen;
  auto r = driver_->start("UpdateDocument", [&seen] {
    Tables t;
    Totals totals;
    const OpenGuard open({t.dkp, t.drg});
    t.DKP.NUMMER = 1;
    EXPECT_EQ(t.dkp.try_fetch(t.DKP.NummerKey), data::Status::Ok);
    DocumentLines* lines = nullptr;
    const auto look = [&] {
      seen.buffers.push_back(std::to_string(t.DRG.DOC.get_int()) + "|" + std::to_string(t.DRG.VOLG.get_int()) + "|" +
                             std::string(t.DRG.ARTIKEL.get_text()));
    };
    DocumentDecl d = document(t, totals);
    d.grid.stored = true;
    d.attached = [&lines](DocumentLines& l) { lines = &l; };
    d.grid.buttons = {
        {.name = "?Wijzig", .text = "Wijzig", .action = [&] {
           seen.ran.push_back(lines->line_form(Request::Change, [&] {
             look();
             t.DRG.AANTAL = 9;
             EXPECT_EQ(t.drg.try_update(), data::Status::Ok) << "the table stands on the line";
           }));
         }},
        // A line and the one that follows it, as an article with a deposit line would.
        {.name = "?Bij", .text = "Bij", .action = [&] {
           seen.ran.push_back(lines->line_form(Request::Insert, [&] {
             look();
             for (auto [volg, artikel] : {std::pair{3, "KIWI"}, {4, "STATIEGELD"}}) {
               t.DRG.VOLG = volg;
               t.DRG.ARTIKEL = artikel;
               t.DRG.AANTAL = 1;
               EXPECT_EQ(t.drg.try_insert(), data::Status::Ok);
             }
           }));
         }},
    };
    return run_document(d, Call{.request = Request::Change});
  });
  Screen f = r.screen();
  f.select_row("?Regels", 1);
  f.press("?Wijzig");
  std::string aantal = f.rows("?Regels").at(1).at(3);
  aantal.erase(0, aantal.find_first_not_of(' '));
  EXPECT_EQ(aantal, "9") << "read again";
  EXPECT_EQ(f.selected("?Regels"), 1);
  f.select_row("?Regels", 0);
  f.press("?Bij");
  ASSERT_EQ(f.rows("?Regels").size(), 4u);
  EXPECT_EQ(f.selected("?Regels"), 2) << "the first line added, not the last";
  f.press("?Annuleren");
  EXPECT_EQ(r.result(), Response::Cancelled);
  EXPECT_EQ(seen.buffers, (std::vector<std::string>{"1|2|PEER", "1|0|"}));
  EXPECT_EQ(seen.ran, (std::vector<bool>{true, true}));
}

// The line form's buttons as the kit declares them: their states from what the form says of
// itself and of the selected line, their actions, Enter and the keys.
struct LineFormRun {
  bool there = true, insertable = true, any_line = false;
  std::vector<std::string> opened;  // "Change" per form opened
};

testing::Run<Response> run_line_form(testing::Driver& driver, LineFormRun& run, Request request) {
  return driver.start("UpdateDocument", [&run, request] {
    Tables t;
    Totals totals;
    const OpenGuard open({t.dkp, t.drg});
    t.DKP.NUMMER = 1;
    EXPECT_EQ(t.dkp.try_fetch(t.DKP.NummerKey), data::Status::Ok);
    DocumentDecl d = document(t, totals);
    d.grid.stored = true;
    const auto name = [](Request r) {
      return r == Request::Insert ? "Insert" : r == Request::Change ? "Change" : r == Request::Delete ? "Delete" : "View";
    };
    // A line delivered in full is not changed any more.
    d.grid.line_form = LineForm{
        .open = [&run, name](Request r) { run.opened.push_back(name(r)); },
        .there = [&run] { return run.there; },
        .insertable = [&run] { return run.insertable; },
        .changeable = [&t] { return t.DRG.GELEVERD.get_int() < t.DRG.AANTAL.get_int(); },
        .any_line = run.any_line};
    d.grid.buttons = line_buttons(":1");
    // A button that acts on the selected line as the store holds it, whatever the buffer held.
    DocumentLines* lines = nullptr;
    d.attached = [&lines](DocumentLines& l) { lines = &l; };
    d.grid.buttons.push_back({.name = "?Lees", .text = "Lees", .action = [&] {
                                t.DRG.ARTIKEL = "ANDERS";
                                const bool found = lines->fetch_selected();
                                run.opened.push_back(std::string(found ? "" : "none ") + std::string(t.DRG.ARTIKEL.get_text()));
                              }, .in_view = true});
    return run_document(d, Call{.request = request});
  });
}

TEST_F(StoredAtOnceTest, TheLineFormsButtonsFollowTheFormAndTheSelectedLine) {
  struct Case {
    const char* what;
    Request request;
    LineFormRun run;
    int row;                    // selected: 0 delivered in full, 1 open
    std::vector<bool> enabled;  // ?INSERT:1, ?CHANGE:1, ?DELETE:1, ?VIEW:1
  };
  const std::vector<Case> cases = {
      {"an open line", Request::Change, {}, 1, {true, true, true, true}},
      {"a line delivered in full", Request::Change, {}, 0, {true, false, false, true}},
      {"no line to add", Request::Change, {.insertable = false}, 1, {false, true, true, true}},
      {"no form", Request::Change, {.there = false}, 1, {false, false, false, false}},
      {"a view", Request::View, {}, 1, {false, false, false, true}},
  };
  for (const Case& c : cases) {
    LineFormRun run = c.run;
    auto r = run_line_form(*driver_, run, c.request);
    Screen f = r.screen();
    f.select_row("?Regels", c.row);
    std::vector<bool> enabled;
    for (const char* b : {"?INSERT:1", "?CHANGE:1", "?DELETE:1", "?VIEW:1"}) enabled.push_back(f.enabled(b));
    EXPECT_EQ(enabled, c.enabled) << c.what;
    f.press("?Annuleren");
    EXPECT_EQ(r.result(), Response::Cancelled) << c.what;
  }
}

TEST_F(StoredAtOnceTest, TheLineFormsButtonsEnterAndKeysOpenTheFormForTheirRequest) {
  for (const Request request : {Request::Change, Request::View}) {
    LineFormRun run;
    auto r = run_line_form(*driver_, run, request);
    Screen f = r.screen();
    EXPECT_EQ(f.text("?INSERT:1"), "Toevoegen");
    f.select_row("?Regels", 1);
    f.open_row("?Regels", 1);
    if (request == Request::View) {
      f.press("?VIEW:1");
      f.press("?Lees");
      EXPECT_EQ(run.opened, (std::vector<std::string>{"View", "View", "PEER"})) << "Enter in a view looks";
    } else {
      f.press("?CHANGE:1");
      f.key("?Regels", plain(KeyCode::Insert));
      f.key("?Regels", plain(KeyCode::Delete));
      EXPECT_EQ(run.opened, (std::vector<std::string>{"Change", "Change", "Insert", "Delete"}));
    }
    f.press("?Annuleren");
    EXPECT_EQ(r.result(), Response::Cancelled);
  }
}

}  // namespace
}  // namespace rt::ui
