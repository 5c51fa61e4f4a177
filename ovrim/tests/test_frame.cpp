// The frame driven as a user would, with the session layer's answers stood in for.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <memory>
#include <mutex>
#include <tuple>
#include <string>
#include <thread>
#include <vector>

#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/windows.h"
#include "ovlogic/settings.h"
#include "ovrim/frame_settings.h"
#include "ovrim/frame_window.h"
#include "ovrim/hoofdmenu.h"
#include "ovrim/program.h"
#include "ovrim/tests/program_libraries.h"
#include "ovadmin/session/administration_files.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/thread.h"
#include "runtime/data/file_manager.h"
#include "runtime/ui/driver.h"
#include "tests/wait.h"

namespace ovrim {
namespace {

using rt::ui::testing::Driver;
using rt::ui::testing::Screen;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the program's main window on a driver thread and steers it as a user would, while the
// services behind it are replaced by lambdas. SetUp fills services_ with answers that succeed, a
// test changes some of them before the frame starts, and start_frame hands them to run_frame. The
// lambdas write what was asked of them to log_, and the tests compare that log, in order, with
// what the window shows. Log entries come from the frame's thread and are read on the test's
// thread, so log_ is reached under mutex_.
class FrameTest : public ovadmin::testing::SessionTest {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    add_administration(2, "Tweede administratie");
    // Zero means success for this answer and for those of the login and of init_admin below. A
    // test that wants a step to fail puts a lambda returning 1 in its place.
    services_.init_applicatie = [] {
      IP::ENABLED = 1;
      return std::uint8_t{0};
    };
    // Reports the login's outcome without setting the user's globals. Those come from sign_on in
    // start_frame, which reads the same signed_on_ flag, so the answer and the globals agree.
    services_.aanmelden = [this] {
      note("AANMELDEN");
      return signed_on_ ? std::uint8_t{0} : std::uint8_t{1};
    };
    // Notes the number before judging it, so a refused attempt shows up in the log too. A number
    // other than 1 or 2 returns 1 and leaves GLO::ADMIN and GLO::ADMINNAME as they were.
    services_.init_admin = [this](std::int16_t number, std::string_view) {
      note("INITADMIN(" + std::to_string(number) + ")");
      if (number != 1 && number != 2) return std::uint8_t{1};
      GLO::ADMIN = number;
      GLO::ADMINNAME = number == 1 ? "Testadministratie" : "Tweede administratie";
      return std::uint8_t{0};
    };
    // Passes on to the real rights lookup instead of a fixed answer, so a right that a test stores
    // with set_right decides which commands are enabled.
    services_.bevoegdheid = [](std::string_view user, std::int16_t right) {
      return Ovlogic::GETBEVOEGDHEID(user, right);
    };
    services_.default_printer = [] { return std::string("Kantoorprinter"); };
    services_.add_remove_temp_file = [this](std::string_view file, std::uint8_t mode) {
      note("ADDREMOVETEMPFILE(" + std::string(file) + "," + std::to_string(mode) + ")");
    };
    // Records the call and drops the procedure, so nothing runs on a second thread. Arguments are
    // joined by commas and empty ones stay visible: an empty one, a date and another empty one
    // give "(,date,)". A test that wants real threads sets start to nullptr.
    services_.start = [this](std::string name, Procedure, Arguments arguments) {
      std::string call = name + "(";
      for (std::size_t i = 0; i < arguments.size(); ++i) call += (i ? "," : "") + arguments[i];
      note("start " + call + ")");
    };
    // Procedures called on the frame's thread say so; started ones never run here.
    auto called = [this](std::string name) { return [this, name](const Arguments&) { note(name); }; };
    // A command whose procedure is not in this map is disabled, so these three entries decide what
    // the menus offer by default. Tests add entries by name, or replace the map with
    // program_procedures().
    services_.procedures = {{"BROWSELAND", called("BROWSELAND")},
                            {"PRESETVOORRAAD", called("PRESETVOORRAAD")},
                            {"APPINFO", called("APPINFO")}};
  }

  // The frame's thread works on the session's tables, so the driver is finished and destroyed
  // before the base class takes the session down. driver_ is null when a test ended before
  // start_frame.
  void TearDown() override {
    if (driver_) driver_->finish();
    driver_.reset();
    SessionTest::TearDown();
  }

  void note(std::string s) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(s));
  }
  // Returns a copy made under the lock, so a matcher can walk through it while the frame's thread
  // goes on adding notes.
  std::vector<std::string> log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  // Called once the frame is open, this drops the login and opening entries, so that a test can
  // list just what its own actions caused.
  void clear_log() {
    std::lock_guard lock(mutex_);
    log_.clear();
  }

  // Signs JAN on (the login's globals) and starts the frame.
  void start_frame() {
    // Signing on happens before the frame's thread exists, so the user's globals are in place when
    // the login lambda answers. For a cancelled login it is skipped.
    if (signed_on_) sign_on("JAN");
    driver_ = std::make_unique<Driver>();
    run_ = std::make_unique<rt::ui::testing::Run<void>>(
        driver_->start("Hoofdmenu", [this] { run_frame(services_); }));
  }
  Screen open_frame() {
    start_frame();
    return screen();
  }
  // Gives the window that is now in front on the frame's thread. While a message box is open that
  // is the box and not the frame, so tests keep the frame's own Screen from open_frame in a
  // separate variable.
  Screen screen() { return run_->screen(); }

  // The user's last administration as the USERS table holds it.
  std::int64_t stored_last_administration() {
    // Reads through the shared USR record: it is cleared, given the key JAN and then overwritten
    // by the fetch. Whatever USR held before is lost. The expectations do not stop the helper, so
    // after a failed fetch the returned number means nothing.
    rt::FileManager* users = Access::USERS;
    EXPECT_EQ(users->open(), rt::Severity::Benign);
    USR.clear();
    USR.CODE = "JAN";
    EXPECT_EQ(users->try_fetch(USR.CodeKey), rt::data::Status::Ok);
    users->close();
    return USR.ADMINISTRATIE.value();
  }

  // Posts the timer event itself, so no test has to sit out the interval, and waits until the
  // frame's thread is idle. What the tick changed can be checked as soon as this returns.
  void tick(Screen& s) {
    s.ref().post(rt::ui::Event{.kind = rt::ui::EventKind::Timer});
    driver_->wait_idle(run_->thread());
  }

  FrameServices services_;
  // Set before start_frame: it decides both whether the globals are filled and what the login
  // lambda answers.
  bool signed_on_ = true;
  std::unique_ptr<Driver> driver_;
  std::unique_ptr<rt::ui::testing::Run<void>> run_;
  std::mutex mutex_;
  std::vector<std::string> log_;
};

TEST_F(FrameTest, CancelledLoginClosesTheFrameAndLeavesTheUserAsHeWas) {
  signed_on_ = false;
  start_frame();
  // Waits for the frame to end by itself, so the log is complete when it is compared. No INITADMIN
  // entry may appear after the refused login, but the call about temporary files is still made.
  run_->result();
  EXPECT_THAT(log(), ElementsAre("AANMELDEN", "ADDREMOVETEMPFILE(,3)"));
  EXPECT_EQ(stored_last_administration(), 1);
}

TEST_F(FrameTest, FailedApplicationStartEndsTheFrameBeforeTheLogin) {
  services_.init_applicatie = [] { return std::uint8_t{1}; };
  start_frame();
  run_->result();
  EXPECT_THAT(log(), ElementsAre("ADDREMOVETEMPFILE(,3)"));
}

TEST_F(FrameTest, ADataServerThatIsNotReachedEndsTheFrameBeforeTheLogin) {
  // Replaces the silent lambda from SetUp by one that notes its call, so the log can show that the
  // application start comes before the data server is tried.
  services_.init_applicatie = [this] {
    note("INITAPPLICATIE");
    return std::uint8_t{0};
  };
  services_.reach_data_server = [this] {
    note("reach data server");
    return std::uint8_t{1};
  };
  start_frame();
  run_->result();
  EXPECT_THAT(log(), ElementsAre("INITAPPLICATIE", "reach data server", "ADDREMOVETEMPFILE(,3)"));
}

TEST_F(FrameTest, OpensTheUsersAdministrationAndShowsWhoWorksWhere) {
  // Set before the frame opens, because the status bar is checked straight after opening. The day
  // is padded with a blank to two places, so 9 March reads " 9-03-2026" and two blanks follow the
  // colon.
  GLO::BOEKINGSDATUM = rt::make_date(2026, 3, 9);
  Screen s = open_frame();
  EXPECT_EQ(s.kind(), rt::ui::WindowKind::Frame);
  EXPECT_EQ(s.caption(), "Ovrim 2,73c (IP)");
  EXPECT_THAT(log(), ElementsAre("AANMELDEN", "INITADMIN(1)"));
  EXPECT_EQ(s.status(zone_booking_date), "Boekingsdatum:  9-03-2026");
  EXPECT_EQ(s.status(zone_printer), "Printer: Kantoorprinter");
  EXPECT_EQ(s.status(zone_user), "Gebruiker: Jan Jansen");
  EXPECT_EQ(GLO::PRINTER.get(), "Kantoorprinter");
  // The administration's number is padded with zeros to three digits: 1 becomes 001.
  EXPECT_EQ(s.text("?LOC:ADMINISTRATIE"), "001 - Testadministratie");
  EXPECT_EQ(s.snapshot()->timer, 6000);
  EXPECT_TRUE(s.hidden("?GROOTBOEKNOGTEBOEKEN"));
  for (std::string_view b : {button_online_orders, button_online_warning, button_woocommerce_orders})
    EXPECT_TRUE(s.hidden(b)) << b;
  EXPECT_FALSE(s.enabled("?BUTTON:DASHBOARD")) << "its procedure is not in the program";
}

// A command is usable when its procedure is in the program and the rights allow it.
TEST_F(FrameTest, CommandsNeedTheirProcedureAndTheRight) {
  Screen s = open_frame();
  EXPECT_TRUE(s.enabled("?STAMLANDEN"));
  EXPECT_FALSE(s.enabled("?STAMARTIKELEN"));
  EXPECT_TRUE(s.enabled("?HELPINFO"));
  EXPECT_TRUE(s.enabled("?EXIT"));
  // Its procedure, UPDATEWACHTWOORD, is not in the map from SetUp. The test about the own password
  // adds it and can then choose this command.
  EXPECT_FALSE(s.enabled("?BESTANDWIJZIGENWACHTWOORD"));

  s.choose_menu("?STAMLANDEN");
  // The booking date that counts is the one at the click.
  GLO::BOEKINGSDATUM = rt::make_date(2026, 1, 31);
  s.choose_menu("?VOORRAADOVERZICHTENHISTORISCH");
  s.choose_menu("?HELPINFO");
  EXPECT_THAT(log(), ElementsAre("AANMELDEN", "INITADMIN(1)", "start BROWSELAND()",
                                 "start PRESETVOORRAAD(," + std::to_string(rt::make_date(2026, 1, 31)) + ",)",
                                 "start APPINFO()"));
}

// The program's own wiring: the relation commands and buttons are there as soon as the
// master-data library is, and each starts its list on a thread of its own, the kind passed.
TEST_F(FrameTest, RelationCommandsStartTheirListsOnThreadsOfTheirOwn) {
  ovrim::testing::start_program_libraries();
  // The init_admin lambda sets just the number and the name, so the test itself sets the file
  // names of administration 1 before any list opens its tables.
  ovadmin::set_administration_file_names(1);
  services_.procedures = program_procedures();
  // With no start service the frame runs the procedures on real threads, and the windows they open
  // can be found by caption through the driver.
  services_.start = nullptr;
  Screen s = open_frame();
  for (const char* command : {"?STAMDEBITEUREN", "?STAMCREDITEUREN", "?STAMPROSPECTS", "?STAMCONTACTPERSONEN",
                              "?BUTTON:DEBITEUREN", "?BUTTON:CREDITEUREN", "?BUTTON:PROSPECTS",
                              "?BUTTON:CONTACTPERSONEN"})
    EXPECT_TRUE(s.enabled(command)) << command;

  s.choose_menu("?STAMDEBITEUREN");
  s.press("?BUTTON:PROSPECTS");
  Screen debtors = driver_->wait_for("Debiteuren");
  Screen prospects = driver_->wait_for("Prospects");
  // The two lists differ by the kind their command passed, and the icon shows that each window
  // received its own.
  EXPECT_EQ(debtors.snapshot()->icon, "Icons\\user_green.ico");
  EXPECT_EQ(prospects.snapshot()->icon, "Icons\\user_orange.ico");
  debtors.close();
  prospects.close();
}

// The stock menu's count list opens its options window on a thread of its own.
TEST_F(FrameTest, TheStockMenusCountListOpensItsOptionsWindow) {
  ovrim::testing::start_program_libraries();
  ovadmin::set_administration_file_names(1);
  services_.procedures = program_procedures();
  services_.start = nullptr;
  Screen s = open_frame();
  // An assertion and not an expectation: a disabled command opens no window, and the wait for its
  // caption below would be pointless.
  ASSERT_TRUE(s.enabled("?VOORRAADOVERZICHTENTELLIJST"));
  s.choose_menu("?VOORRAADOVERZICHTENTELLIJST");
  Screen options = driver_->wait_for("Afdrukken tellijst");
  EXPECT_EQ(options.procedure(), "PresetTellijst");
  options.press("?Annuleren");
}

// The stock menu's reports and the economic stock open their windows on threads of their own.
TEST_F(FrameTest, TheStockMenusReportsOpenTheirWindows) {
  ovrim::testing::start_program_libraries();
  ovadmin::set_administration_file_names(1);
  services_.procedures = program_procedures();
  services_.start = nullptr;
  Screen s = open_frame();
  // Each row also names the control that closes its window, since the economic stock list closes
  // with "?Sluiten" and the options windows with "?Annuleren".
  const struct {
    const char *command, *caption, *procedure, *close;
  } cases[] = {
      {"?VOORRAADOVERZICHTENOMZETSNELHEID", "Afdrukken omzetsnelheid voorraad per artikel", "PresetOmzetsnelheid",
       "?Annuleren"},
      {"?VOORRAADOVERZICHTENINCOURANT", "Afdrukken incourante voorraad", "PresetVoorraadIncourant", "?Annuleren"},
      {"?VOORRAADOVERZICHTENCONTROLEVVP", "Controle magazijnprijs (v.v.p.)", "PresetControleMagazijnprijs",
       "?Annuleren"},
      {"?VOORRAADECONOMISCH", "Economische voorraad", "BrowseVoorraadEconomisch", "?Sluiten"},
      {"?VOORRAADOVERZICHTENECONOMISCH", "Afdrukken economische voorraadlijst", "PresetVoorraadEconomisch",
       "?Annuleren"},
      {"?VOORRAADOVERZICHTENMATERIAALVERBRUIK", "Materiaalverbruik", "PresetMateriaalVerbruik", "?Annuleren"},
      {"?VOORRAADOVERZICHTENMINMAX", "Afdrukken voorraad overschrijding", "PresetMinMax", "?Annuleren"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_TRUE(s.enabled(c.command));
    s.choose_menu(c.command);
    Screen window = driver_->wait_for(c.caption);
    EXPECT_EQ(window.procedure(), c.procedure);
    window.press(c.close);
  }
}

// The analysis menus open the sales targets per customer, territory or country, the turnover
// trend of customers or suppliers and the article totals' options, each captioned by what the
// menu passed and on a thread of its own: "Klant" chosen twice gives two windows.
TEST_F(FrameTest, TheAnalysisMenusOpenTheirWindowsByWhatTheyPass) {
  ovrim::testing::start_program_libraries();
  ovadmin::set_administration_file_names(1);
  services_.procedures = program_procedures();
  services_.start = nullptr;
  Screen s = open_frame();
  // Several commands share one procedure here, so the procedure's name alone does not tell them
  // apart. The caption shows that the right argument arrived.
  const struct {
    const char *command, *caption, *procedure;
  } cases[] = {
      {"?VERKOOPOVERZICHTENDOELENKLANT", "Verkoopdoelen klant", "WindowVerkoopdoelen"},
      {"?VERKOOPOVERZICHTENDOELENRAYON", "Verkoopdoelen rayon/verkoper", "WindowVerkoopdoelen"},
      {"?VERKOOPOVERZICHTENDOELENLAND", "Verkoopdoelen land", "WindowVerkoopdoelen"},
      {"?VERKOOPOVERZICHTENOMZETVERLOOPKLANTEN", "Omzetverloop klanten", "WindowOmzetverloopDebiteuren"},
      {"?INKOOPOVERZICHTENINKOPENVERLOOP", "Omzetverloop leveranciers", "WindowOmzetverloopDebiteuren"},
      {"?VOORRAADOVERZICHTENARTIKELTOTAAL", "Artikel totaaloverzicht", "PresetArtikelTotaalOverzicht"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_TRUE(s.enabled(c.command));
    s.choose_menu(c.command);
    Screen window = driver_->wait_for(c.caption);
    EXPECT_EQ(window.procedure(), c.procedure);
    window.close();
  }
  // The second window stays when the first is closed.
  s.choose_menu("?VERKOOPOVERZICHTENDOELENKLANT");
  Screen first = driver_->wait_for("Verkoopdoelen klant");
  s.choose_menu("?VERKOOPOVERZICHTENDOELENKLANT");
  // Both windows carry the same caption. Closing the first before waiting again means that the
  // window found next is the second one.
  first.close();
  EXPECT_FALSE(first.open());
  Screen second = driver_->wait_for("Verkoopdoelen klant");
  EXPECT_TRUE(second.open());
  second.close();
}

// The stock menu's "Muteren magazijnprijzen" opens the revaluation window on a thread of its own.
TEST_F(FrameTest, TheStockMenusRevaluationOpensItsWindow) {
  ovrim::testing::start_program_libraries();
  ovadmin::set_administration_file_names(1);
  services_.procedures = program_procedures();
  services_.start = nullptr;
  Screen s = open_frame();
  // Booking today: no warning about the period comes first.
  GLO::BOEKINGSDATUM = rt::today();
  ASSERT_TRUE(s.enabled("?VOORRAADMUTERENMAGAZIJNPRIJZEN"));
  s.choose_menu("?VOORRAADMUTERENMAGAZIJNPRIJZEN");
  Screen options = driver_->wait_for("Nieuwe magazijnprijzen activeren");
  EXPECT_EQ(options.procedure(), "PresetMagazijnprijzen");
  EXPECT_EQ(options.value("?LOC:Proef"), "1");
  options.press("?Annuleren");
}

// The toolbar's navigation buttons reach the list of the window the user works in, and are
// switched off while no window can take them.
TEST_F(FrameTest, NavigationButtonsScrollTheListOfTheActiveWindow) {
  Screen s = open_frame();
  for (std::string_view b : navigation_buttons()) EXPECT_FALSE(s.enabled(b)) << b;

  // Filled on the list's thread and read on the test's thread, hence the mutex. Both are locals
  // that the list's lambda uses by reference, so the test waits for list.result() before it leaves
  // them.
  std::mutex taken_mutex;
  std::vector<rt::ui::EventKind> taken;
  struct Recorder : rt::ui::WindowManager {
    using WindowManager::WindowManager;
    std::function<void(rt::ui::EventKind)> on_scroll;
    rt::ui::Next take_event(const rt::ui::Event& e) override {
      // Takes just the scroll events that carry a control. The range test leans on the order of
      // EventKind: the six kinds expected below must lie between ScrollUp and ScrollBottom. Other
      // events go to the base class, so the close button keeps working.
      if (e.control != 0 && e.kind >= rt::ui::EventKind::ScrollUp && e.kind <= rt::ui::EventKind::ScrollBottom) {
        on_scroll(e.kind);
        return rt::ui::Next::Handled;
      }
      return WindowManager::take_event(e);
    }
  };
  auto list = driver_->start("Lijst", [&] {
    std::string cell;
    rt::ui::Window w(rt::ui::WindowSpec{
        .caption = "Lijst",
        .controls = {rt::ui::list("?Lijst", {rt::ui::column("Code", rt::ui::bind(cell), 40)}),
                     rt::ui::button("?Sluiten", "Sluiten")}});
    w.change(w.id_of("?Lijst")).list.navigable = true;
    Recorder m(w, "Lijst");
    m.on_scroll = [&](rt::ui::EventKind k) {
      std::lock_guard lock(taken_mutex);
      taken.push_back(k);
    };
    m.set_close_control(w.id_of("?Sluiten"), rt::ui::Response::Completed);
    m.run();
  });
  Screen l = list.screen();
  // The frame learns on its own thread that a list window is now active. Without this wait a
  // button could be pressed while it is still switched off.
  driver_->wait_idle(run_->thread());
  for (std::string_view b : navigation_buttons()) s.press(b);
  // A press is handled on the frame's thread and passed on to the list's thread, so the list's
  // thread must be idle before the recorded kinds are read.
  driver_->wait_idle(list.thread());
  {
    std::lock_guard lock(taken_mutex);
    using K = rt::ui::EventKind;
    EXPECT_THAT(taken, ElementsAre(K::ScrollTop, K::PageUp, K::ScrollUp, K::ScrollDown, K::PageDown, K::ScrollBottom));
  }
  l.press("?Sluiten");
  list.result();
  driver_->wait_idle(run_->thread());
  for (std::string_view b : navigation_buttons()) EXPECT_FALSE(s.enabled(b)) << b;
}

TEST_F(FrameTest, RefusedRightDisablesItsCommand) {
  // Stored before the frame opens, so that it counts when the commands are first enabled. The
  // refusal hits the single command; the menu that holds it stays usable.
  set_right("JAN", 8, 1);
  Screen s = open_frame();
  EXPECT_FALSE(s.enabled("?STAMLANDEN"));
  EXPECT_TRUE(s.enabled("?STAM"));
}

TEST_F(FrameTest, FailedOpeningLeavesOnlyTheChoiceOfAnotherAdministration) {
  // Plays a user who picks administration 2: it fills the BAS record and answers Completed, which
  // the frame follows up with INITADMIN(2).
  services_.procedures["BROWSEBASIS"] = [this](const Arguments&) {
    note("BROWSEBASIS request " + std::to_string(GLOBALREQUEST));
    BAS.NUMMER = 2;
    BAS.NAAM = "Tweede administratie";
    BAS.VALUTA = "EUR";
    ovlogic::set_response(rt::ui::Response::Completed);
  };
  services_.procedures["WIZARDBASIS"] = [this](const Arguments&) {
    note("WIZARDBASIS request " + std::to_string(GLOBALREQUEST));
    ovlogic::set_response(rt::ui::Response::Completed);
  };
  // Wraps the lambda from SetUp, which is copied into open before the assignment replaces it.
  // Number 1 is noted and refused here; another number goes to the copy, so 2 opens and is noted
  // there.
  services_.init_admin = [this, open = services_.init_admin](std::int16_t number, std::string_view pw) {
    return number == 1 ? (note("INITADMIN(1)"), std::uint8_t{1}) : open(number, pw);
  };
  Screen s = open_frame();
  for (std::string_view m : administration_menus()) EXPECT_FALSE(s.enabled(m)) << m;
  for (std::string_view b : administration_buttons()) EXPECT_FALSE(s.enabled(b)) << b;
  // With no administration open the timer is off. It returns to 6000 once administration 2 has
  // opened.
  EXPECT_EQ(s.snapshot()->timer, 0);
  EXPECT_TRUE(s.enabled("?FILEMENU"));
  EXPECT_TRUE(s.enabled("?BUTTON:BASIS"));
  EXPECT_TRUE(s.enabled("?HELPMENU"));

  // Creating an administration does not bring the menus back.
  s.choose_menu("?BESTANDADMINISTRATIEWIZARD");
  EXPECT_FALSE(s.enabled("?STAM"));

  // Choosing one that opens does, and closing keeps it for the next sign-on.
  s.choose_menu("?BESTANDADMINISTRATIESELECTEER");
  EXPECT_THAT(log(), ElementsAre("AANMELDEN", "INITADMIN(1)", "WIZARDBASIS request 1",
                                 "BROWSEBASIS request 4", "INITADMIN(2)"));
  // The "Dossier" item has no procedure in the program yet.
  for (std::string_view m : administration_menus())
    EXPECT_EQ(s.control(m).enabled, m != "?PROJECTENDOSSIER") << m;
  EXPECT_TRUE(s.enabled("?STAMLANDEN"));
  EXPECT_EQ(s.text("?LOC:ADMINISTRATIE"), "002 - Tweede administratie");
  EXPECT_EQ(GLO::ADMIN.load(), 2);
  EXPECT_EQ(s.snapshot()->timer, 6000);

  s.choose_menu("?EXIT");
  // The choice is looked up in the USERS table after the frame has ended, because closing is what
  // stores it.
  run_->result();
  EXPECT_EQ(stored_last_administration(), 2);
}

TEST_F(FrameTest, LastAdministrationThatIsGoneBecomes999) {
  rt::FileManager* users = Access::USERS;
  ASSERT_EQ(users->open(), rt::Severity::Benign);
  USR.CODE = "JAN";
  ASSERT_EQ(users->try_fetch(USR.CodeKey), rt::data::Status::Ok);
  // Administration 7 does not exist in this session, so the frame asks for 999 instead. The
  // init_admin lambda refuses that number, which leaves the menus disabled. The record is fetched
  // first so that the update changes this one field.
  USR.ADMINISTRATIE = 7;
  ASSERT_EQ(users->try_update(), rt::data::Status::Ok);
  users->close();

  Screen s = open_frame();
  EXPECT_THAT(log(), ElementsAre("AANMELDEN", "INITADMIN(999)"));
  EXPECT_EQ(GLO::USERADMINISTRATIE.load(), 999);
  EXPECT_FALSE(s.enabled("?GROOTBOEK"));
}

// Another administration changes the file names of every thread: neither a switch nor a new
// administration while another window or process runs.
TEST_F(FrameTest, SwitchingAndCreatingWaitUntilNoOtherWindowRuns) {
  services_.procedures["BROWSEBASIS"] = [this](const Arguments&) { note("BROWSEBASIS"); };
  services_.procedures["WIZARDBASIS"] = [this](const Arguments&) { note("WIZARDBASIS"); };
  Screen s = open_frame();
  clear_log();

  // A thread that runs until released: by the test, or at its end however it ends.
  auto release = std::make_shared<std::atomic<bool>>(false);
  // Frees the background thread when a failed assertion leaves the test early. Otherwise the
  // thread would wait for ever. The notify is needed because a waiting thread need not notice the
  // new value without it.
  struct Release {
    std::shared_ptr<std::atomic<bool>> flag;
    ~Release() {
      *flag = true;
      flag->notify_all();
    }
  } release_at_end{release};
  // Waits while the flag is false and returns at once if it is already true, so a release that
  // comes before the wait is not lost.
  rt::start("Achtergrond", [release] { release->wait(false); });

  const struct {
    const char* control;
    bool menu;
    const char* title;
    const char* text;
  } cases[] = {
      {"?BUTTON:BASIS", false, "Openen administratie",
       "U kunt pas een administratie openen, als alle schermen van de huidige administratie zijn gesloten."},
      {"?BESTANDADMINISTRATIESELECTEER", true, "Openen administratie",
       "U kunt pas een administratie openen, als alle schermen van de huidige administratie zijn gesloten."},
      {"?BESTANDADMINISTRATIEWIZARD", true, "Aanmaken nieuwe administratie",
       "U kunt de pas een administratie aanmaken, als alle schermen van de huidige administratie zijn "
       "gesloten."},
  };
  for (const auto& c : cases) {
    if (c.menu)
      s.choose_menu(c.control);
    else
      s.press(c.control);
    Screen box = screen();
    ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message) << c.control;
    EXPECT_EQ(box.message().title, c.title);
    EXPECT_EQ(box.message().text, c.text);
    EXPECT_EQ(box.message().icon, rt::MessageIcon::Exclamation);
    box.answer(rt::MessageAnswer::Ok);
  }
  EXPECT_THAT(log(), IsEmpty());

  *release = true;
  release->notify_all();
  // The thread ends some time after its release, so the count is polled. The one thread left is
  // the frame's own.
  ASSERT_TRUE(ovtest::eventually([] { return rt::procedure_threads_alive() == 1; }))
      << "the background thread did not end";
  s.press("?BUTTON:BASIS");
  EXPECT_THAT(log(), ElementsAre("BROWSEBASIS"));
}

TEST_F(FrameTest, ClosingIsRefusedWhileNutrientMessagesAreToBeSentNow) {
  services_.procedures["KRINGLOOPWIJZER"] = [](const Arguments&) {};
  // Changed by the test and read on the frame's thread, hence atomic. The answer 1 makes the frame
  // start KRINGLOOPWIJZER and stay open; 0 lets it close.
  std::atomic<int> answer{1};
  services_.unsent_nutrient_messages = [&answer] { return static_cast<std::uint8_t>(answer.load()); };
  Screen s = open_frame();
  clear_log();

  // Esc closes dialogs, never the program.
  s.key(rt::ui::plain(rt::ui::KeyCode::Escape));
  EXPECT_THAT(log(), IsEmpty());

  s.close();
  EXPECT_TRUE(s.open());
  EXPECT_THAT(log(), ElementsAre("start KRINGLOOPWIJZER()"));

  answer = 0;
  s.choose_menu("?EXIT");
  run_->result();
  EXPECT_THAT(log(), ElementsAre("start KRINGLOOPWIJZER()", "ADDREMOVETEMPFILE(,3)"));
}

TEST_F(FrameTest, TimerShowsIndicatorsThatAreOnAndStartsDueReminders) {
  // Switches on just the indicator for online orders. The WooCommerce one has no setting, so its
  // button stays hidden and its check is not called, although that check would answer 1.
  put_appset("OnlineOrderindicator", "1", user_section("JAN"));
  std::atomic<int> orders{1};
  std::atomic<int> woocommerce_checks{0};
  services_.check_online_orders = [&orders] { return static_cast<std::uint8_t>(orders.load()); };
  services_.check_woocommerce_orders = [&woocommerce_checks] {
    ++woocommerce_checks;
    return std::uint8_t{1};
  };
  services_.procedures["HERINNERINGCRM"] = [](const Arguments&) {};
  Screen s = open_frame();
  EXPECT_FALSE(s.hidden(button_online_orders));

  // Of the three reminders one may start: 7 was due yesterday, 8 is due tomorrow, and 9 was due
  // yesterday but is already marked GEOPEND.
  GLO::HERINNERING.add({.NUMMER = 7, .DATUM = rt::today() - 1, .TIJD = 1});
  GLO::HERINNERING.add({.NUMMER = 8, .DATUM = rt::today() + 1, .TIJD = 1});
  GLO::HERINNERING.add({.NUMMER = 9, .DATUM = rt::today() - 1, .TIJD = 1, .GEOPEND = 1});
  orders = 0;
  clear_log();
  tick(s);
  EXPECT_TRUE(s.hidden(button_online_orders));
  EXPECT_TRUE(s.hidden(button_woocommerce_orders));
  EXPECT_EQ(woocommerce_checks, 0) << "an indicator that is off is never checked";
  EXPECT_THAT(log(), ElementsAre("start HERINNERINGCRM(7)"));
}

TEST_F(FrameTest, OwnPasswordIsChangedOnTheFramesThread) {
  // The note shows what the frame prepared before the call: request 2 and the record of JAN in
  // USR. The entry lacks the word "start", which proves that the procedure was called directly.
  services_.procedures["UPDATEWACHTWOORD"] = [this](const Arguments&) {
    note("UPDATEWACHTWOORD request " + std::to_string(GLOBALREQUEST) + " for " + USR.CODE.str() + " " +
         USR.NAAM.str());
  };
  Screen s = open_frame();
  clear_log();
  s.choose_menu("?BESTANDWIJZIGENWACHTWOORD");
  EXPECT_THAT(log(), ElementsAre("UPDATEWACHTWOORD request 2 for JAN Jan Jansen"));
}

TEST_F(FrameTest, PrinterSetUpChoosesThePrinterOrSaysThatThereIsNone) {
  // Starts as false, so the first choice must end in the message, without the dialog and with the
  // old printer kept. The second choice, after it turns true, reaches the dialog.
  std::atomic<bool> installed = false;
  services_.printer_installed = [&installed] { return installed.load(); };
  services_.printer_dialog = [this]() -> std::optional<std::string> {
    note("printer dialog");
    return std::string("Magazijnprinter");
  };
  Screen s = open_frame();
  clear_log();
  s.choose_menu("?PRINTSETUP");
  Screen box = screen();
  ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(box.message().title, "Printerinstelling");
  EXPECT_EQ(box.message().text,
            "Er is op deze werkplek geen printer geïnstalleerd. Voeg een printer toe in de printerinstellingen "
            "van het besturingssysteem en kies daarna opnieuw Printerinstelling.");
  box.answer(rt::MessageAnswer::Ok);
  EXPECT_THAT(log(), IsEmpty());
  EXPECT_EQ(s.status(zone_printer), "Printer: Kantoorprinter");

  installed = true;
  s.choose_menu("?PRINTSETUP");
  EXPECT_THAT(log(), ElementsAre("printer dialog"));
  EXPECT_EQ(s.status(zone_printer), "Printer: Magazijnprinter");
  EXPECT_EQ(GLO::PRINTER.get(), "Magazijnprinter");
}

TEST_F(FrameTest, BankNumbersAreExportedOnlyAfterConfirmation) {
  services_.procedures["PROCESSBANKNUMMERS"] = [](const Arguments&) {};
  Screen s = open_frame();
  clear_log();
  // No comes first and Yes second. Exactly one start in the log after both rounds shows that No
  // started nothing.
  for (rt::MessageAnswer a : {rt::MessageAnswer::No, rt::MessageAnswer::Yes}) {
    s.choose_menu("?BESTANDEXPORTERENBANKNUMMERS");
    Screen box = screen();
    EXPECT_EQ(box.message().title, "Bevestiging");
    EXPECT_EQ(box.message().text, "Weet u zeker dat u de banknummers wilt exporteren?");
    box.answer(a);
  }
  EXPECT_THAT(log(), ElementsAre("start PROCESSBANKNUMMERS()"));
}

}  // namespace
}  // namespace ovrim
