// The order form's document print windows as a person meets them: the quote and the
// confirmation to a printer, a sheet or a mail (the address, the mail settings, the datasheets,
// the follow-up, the payment request), the pick list's settings kept after a cancel and its
// landscape report, and the label's layout and price. The reports are stand-ins called by name.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/procedures.h"
#include "ovtrade/orders/print_windows.h"
#include "ovtrade/tests/order_form_world.h"
#include "runtime/core/ini.h"
#include "runtime/report/print_job.h"

namespace ovtrade::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

// Each test opens a print window on a stored order or an article, works it through its Screen and
// then compares two things: the window's answer and the text lines of the procedures it called.
// Those lines come from the finder that SetUp() installs, which hands out a recorder for the names
// in present_ and nothing for others. calls() hands over the lines and empties the list, so it is
// read after the run's result. Order 1 belongs to a customer who gets paper, order 2 to the one
// below.
constexpr std::int32_t mailer = 300;  // a customer who gets quotes and confirmations by mail

// Holds the recorder, the globals to put back and the helpers that start a window. What a test
// sets in present_ and printed_ must be in place before the window looks a procedure up or calls
// it, because the recorder reads both at that moment.
class PrintWindows : public OrderWorld<TradeTest> {
protected:
  void SetUp() override {
    OrderWorld::SetUp();
    // The settings file is kept aside and replaced by one in the test's own folder, so what
    // appset() writes stays out of the user's settings.
    settings_file_ = CON::VOORKEUREN.get();
    CON::VOORKEUREN = (folder_ / "appset.ini").string();
    printer_ = GLO::PRINTER.get();
    // The printer a recorded line shows when no printer of the document's own applies.
    GLO::PRINTER = "Standaard";
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      const std::string n(name);
      // An empty answer tells the window that there is no such procedure; tests use this to take a
      // service away.
      if (!among(n, present_)) return {};
      return [this, n](const std::vector<std::string>& a) {
        std::string line = n;
        // A space goes before each argument, also an empty one, so blanks can be counted: "P
        // @Offertes" is the argument P, then an empty argument, then the printer.
        for (const std::string& s : a) line += " " + s;
        // Read while the report is being called, because the window's printer is gone again once
        // the window has closed.
        if (n.starts_with("Report")) line += " @" + rt::report::current_printer();
        // The number of datasheets in the queue at the moment of printing; the queue is empty
        // again after the window.
        if (n == "ReportOfferte" || n == "ReportBevestiging") line += " #" + std::to_string(GLO::BIJLAGEQUEUE.size());
        if (n == "OpvolgingOfferte") line += " request " + std::to_string(GLOBALREQUEST);
        // The window's calls and the test's calls() share this list, so both take the mutex; the
        // line is built before the lock is taken.
        const std::scoped_lock lock(mutex_);
        calls_.push_back(line);
        if (n == "TIKKIEBETAALVERZOEK") return rt::ui::Result::of_text("TOKEN-1");
        return rt::ui::Result::of_byte(printed_);
      };
    });
    // The two mail flags make the windows on order 2 open on the mail, and layout 31 goes before
    // the administration's layout for a quote.
    insert(Access::RELATIE, [] {
      REL.NUMMER = mailer;
      REL.SOORT = "D";
      REL.NAAM = "Maalderij de Hoop";
      REL.VALUTA = "EUR";
      REL.EMAIL = "inkoop@dehoop.nl";
      REL.EMAILOFFERTE = 1;
      REL.EMAILBEVESTIGING = 1;
      REL.LAYOUTOFFERTE = 31;
    });
    // Two quote layouts let a test tell the customer's (31) from the administration's (3); two
    // label layouts let it change from 10 to 11.
    for (const auto& [number, kind, text] : {std::tuple{3, "O", "Offerte"}, std::tuple{31, "O", "Offerte met foto's"},
                                             std::tuple{4, "B", "Bevestiging"}, std::tuple{10, "E", "Etiket klein"},
                                             std::tuple{11, "E", "Etiket groot"}})
      insert(Access::LAYOUT, [&] {
        LAY.NUMMER = number;
        LAY.SOORT = kind;
        LAY.OMSCHRIJVING = text;
      });
    store_order({.number = 1});
    store_order({.number = 2});
    // store_order() is not given a customer here, so the order is changed to the mail customer
    // afterwards.
    change_order(2, [] { VKO.RELATIE = mailer; });
    insert(Access::ARTIKEL, [] {
      ART.CODE = "ZAK";
      ART.OMSCHRIJVING = "Zak voer";
      ART.DATASHEET = "/sheets/zak.pdf";
    });
    // The line ties order 2 to ZAK, whose datasheet is the file the attachments tab lists.
    store_line(2, "1", "ZAK", "Zak voer", "4", "0", "12.50");
    // Complete mail settings, so that a mail goes through unless a test empties one of them.
    SMTP::SERVER = "127.0.0.1";
    SMTP::PORT = 2525;
    SMTP::SENDERADDRESS = "verkoop@bedrijf.nl";
  }
  void TearDown() override {
    // The finder holds a pointer to this fixture, so it has to go before the fixture does.
    ovbase::set_procedure_finder(nullptr);
    CON::VOORKEUREN = settings_file_;
    GLO::PRINTER = printer_;
    // Single tests switch these on. Resetting them here also covers a test that stops halfway on a
    // failed assert.
    GLO::USERSKIPVOORKEURPRINTER = 0;
    GLO::TIKKIEACTIEF = 0;
    EDI::PAKLIJST = 0;
    SMTP::SERVER = "";
    SMTP::PORT = 0;
    SMTP::SENDERADDRESS = "";
    OrderWorld::TearDown();
  }

  // Compares whole names with their case, so a procedure counts as present only under its exact
  // spelling.
  static bool among(const std::string& n, const std::vector<std::string>& names) {
    for (const std::string& s : names)
      if (s == n) return true;
    return false;
  }
  template <class Change>
  static void change_order(std::int32_t order, Change change) {
    Access::VERKOOPORDER->open();
    VKO.clear();
    VKO.NUMMER = order;
    // Leaves the helper when the order is not found, so that change() never works on an empty
    // record.
    ASSERT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), rt::data::Status::Ok);
    change();
    ASSERT_EQ(Access::VERKOOPORDER->try_update(), rt::data::Status::Ok);
    Access::VERKOOPORDER->close();
  }
  // Opens the file anew by its current path, so the key goes to the test's own settings file.
  void appset(const char* key, const char* value) { rt::IniFile(CON::VOORKEUREN.get()).put("AppSet", key, value); }

  // The window of `procedure` on the order in the buffer, its customer beside it: its answer.
  template <class Body>
  rt::ui::testing::Run<int> on_order(const char* procedure, std::int32_t order, Body body) {
    // order and body are captured by value because the window goes on running after on_order() has
    // returned.
    return driver_->start(procedure, [order, body] {
      Relate::VERKOOPORDER->open();
      Relate::RELATIE->open();
      VKO.clear();
      VKO.NUMMER = order;
      Access::VERKOOPORDER->fetch(VKO.NummerKey);
      REL.clear();
      // The customer's key comes from the order, so the order has to be fetched first.
      REL.NUMMER = VKO.RELATIE.value();
      Access::RELATIE->fetch(REL.NummerKey);
      // The answer is kept until the files are closed, since the window needs both records and
      // their files while it is open.
      const int answer = body();
      Relate::RELATIE->close();
      Relate::VERKOOPORDER->close();
      return answer;
    });
  }
  rt::ui::testing::Run<int> quote(std::int32_t order) {
    return on_order("PresetOfferte", order, [] { return static_cast<int>(PresetOfferte()); });
  }
  rt::ui::testing::Run<int> confirmation(std::int32_t order, const char* amount) {
    // Only the pointer is captured, so amount must outlive the run; the callers pass string
    // literals.
    return on_order("PresetBevestiging", order, [amount] { return static_cast<int>(PresetBevestiging(dec(amount))); });
  }

  std::vector<std::string> calls() {
    const std::scoped_lock lock(mutex_);
    // Takes the lines and leaves an empty list, so each comparison sees only what was called since
    // the one before.
    return std::exchange(calls_, {});
  }

  // The payment request and the EDI procedure are not in this list; the tests that need them add
  // them.
  std::vector<std::string> present_ = {"ReportOfferte", "ReportBevestiging", "ReportPaklijst", "ReportPaklijstLandscape",
                                       "ReportArtikelEtiket", "OpvolgingOfferte"};
  // What the recorder answers for all but the payment request: 1 is a document that went out, 0
  // one that did not.
  std::uint8_t printed_ = 1;
  std::mutex mutex_;
  std::vector<std::string> calls_;
  std::string settings_file_, printer_;
};

// The layout: the customer's, else the administration's; the printer the workstation's unless the
// user skips those; Excel and e-mail never preview; Cancel prints nothing.
TEST_F(PrintWindows, AQuotePrintsOnItsPrinterWithTheCustomersLayoutAndASheetNeverPreviews) {
  Ovlogic::PUTBASISVAR(1, "LayoutOfferte", "3");
  appset("Offerteprinter", "Offertes");
  struct Case {
    bool skip_printers;
    const char* output;  // empty: the printer
    bool preview;
    const char* button;
    int answer;
    std::vector<std::string> calls;
  };
  // The second argument is 0 with a preview and 1 without. The Excel case ticks the preview first
  // and still records 1, so the sheet drops a choice already made. In the second case the skip
  // flag turns "Offertes" into "Standaard".
  for (const Case& c : {Case{false, "", true, "?OK", 1, {"ReportOfferte 3 0 P  @Offertes #0"}},
                        Case{true, "", false, "?OK", 1, {"ReportOfferte 3 1 P  @Standaard #0"}},
                        Case{false, "Excel", true, "?OK", 1, {"ReportOfferte 3 1 E  @Offertes #0"}},
                        Case{false, "", true, "?Annuleren", 0, {}}}) {
    SCOPED_TRACE(std::string(c.output) + " " + c.button);
    GLO::USERSKIPVOORKEURPRINTER = c.skip_printers ? 1 : 0;
    auto run = quote(1);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Offerte afdrukken");
    EXPECT_EQ(s.value("?Uitvoer"), "P");
    EXPECT_TRUE(s.hidden("?LOC:EMAIL"));
    EXPECT_FALSE(s.hidden("?IMAGE:PRINTER"));
    EXPECT_EQ(s.value("?LOC:PRINTER"), c.skip_printers ? "Standaard" : "Offertes");
    // The list shows the description, but its value is the layout's number.
    EXPECT_EQ(s.value("?LAY:Omschrijving"), "3");
    if (c.preview) s.check("?LOC:VOORBEELDOPSCHERM", true);
    if (*c.output != '\0') {
      s.choose("?Uitvoer", c.output);
      EXPECT_FALSE(s.enabled("?LOC:VOORBEELDOPSCHERM"));
      EXPECT_FALSE(s.enabled("?LOC:PRINTER"));
      EXPECT_TRUE(s.hidden("?BUTTON:PRINTER"));
      EXPECT_FALSE(s.hidden("?IMAGE:EXCEL"));
    }
    s.press(c.button);
    EXPECT_EQ(run.result(), c.answer);
    EXPECT_EQ(calls(), c.calls);
  }
  // Read with no window open: the printer was set for the report and taken back after it.
  EXPECT_EQ(rt::report::current_printer(), "") << "the printer was the window's only";
}

// A customer who takes his quotes by mail: the window opens on the mail with his first address;
// the printer takes the address away, the mail gives it back; no address, or mail settings
// that are not complete, keep the window open; the datasheets go along only while ticked.
TEST_F(PrintWindows, AQuoteByMailNeedsAnAddressAndCompleteSettingsAndTakesTheMarkedDatasheets) {
  auto run = quote(2);
  Screen s = run.screen();
  EXPECT_EQ(s.value("?Uitvoer"), "M");
  EXPECT_FALSE(s.hidden("?IMAGE:EMAIL"));
  EXPECT_TRUE(s.hidden("?IMAGE:PRINTER"));
  EXPECT_FALSE(s.hidden("?LOC:EMAIL"));
  EXPECT_EQ(s.value("?LOC:EMAIL"), "inkoop@dehoop.nl");
  EXPECT_FALSE(s.enabled("?LOC:VOORBEELDOPSCHERM"));
  EXPECT_EQ(s.value("?LAY:Omschrijving"), "31") << "the customer's own layout";
  // The attachments tab opens only once the datasheet box is ticked.
  EXPECT_FALSE(s.enabled("?TabBijlagen"));

  s.choose("?Uitvoer", "Printer");
  EXPECT_TRUE(s.hidden("?LOC:EMAIL"));
  EXPECT_TRUE(s.hidden("?LOC:BIJLAGE"));
  // The address is emptied and not just hidden, so a printed quote carries none; in the lines of
  // the test above that argument is blank.
  EXPECT_EQ(s.value("?LOC:EMAIL"), "");
  s.choose("?Uitvoer", "E-mail");
  EXPECT_EQ(s.value("?LOC:EMAIL"), "inkoop@dehoop.nl");

  s.type("?LOC:EMAIL", "");
  s.press("?OK");
  Screen told = driver_->wait_for("Fout");
  EXPECT_EQ(told.message().text, "U bent verplicht een e-mailadres op te geven");
  told.answer(MessageAnswer::Ok);
  EXPECT_TRUE(s.open());
  EXPECT_EQ(s.value("?Uitvoer"), "M") << "the choices stay";
  // Differs from the customer's own address, so the recorded line proves that the typed one is
  // used.
  s.type("?LOC:EMAIL", "jan@dehoop.nl");

  // Emptied while the window is open: the settings are checked at OK, so restoring the server
  // below is enough to let the same window go on.
  SMTP::SERVER = "";
  s.press("?OK");
  Screen settings = driver_->wait_for("Fout");
  EXPECT_EQ(settings.message().text,
            "De e-mailinstellingen zijn niet volledig: geef de SMTP-server op bij de instellingen.");
  settings.answer(MessageAnswer::Ok);
  EXPECT_TRUE(s.open());
  SMTP::SERVER = "127.0.0.1";

  s.check("?LOC:BIJLAGE", true);
  EXPECT_TRUE(s.enabled("?TabBijlagen"));
  // Ticking the box fills the list from the order's lines: one marked row with the datasheet of
  // ZAK.
  EXPECT_EQ(s.rows("?BIJLAGEQUEUE"), (std::vector<std::vector<std::string>>{{"1", "/sheets/zak.pdf"}}));
  s.check("?LOC:BIJLAGE", false);
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(calls(), std::vector<std::string>{"ReportOfferte 31 1 M jan@dehoop.nl @Standaard #0"})
      << "cleared before OK, the datasheets stay home";
  EXPECT_TRUE(GLO::BIJLAGEQUEUE.empty());

  // A new window proposes the customer's address again; the one typed before was not kept. This
  // time the sheet goes along, as #1 shows.
  auto again = quote(2);
  Screen a = again.screen();
  a.check("?LOC:BIJLAGE", true);
  a.press("?OK");
  EXPECT_EQ(again.result(), 1);
  EXPECT_EQ(calls(), std::vector<std::string>{"ReportOfferte 31 1 M inkoop@dehoop.nl @Standaard #1"});
}

// After a quote that went out, and only then, the follow-up is offered when the administration
// asks for it ("1", nothing else).
TEST_F(PrintWindows, AQuoteThatWentOutOffersItsFollowUp) {
  struct Case {
    const char* setting;
    std::uint8_t printed;
    bool asked;
    MessageAnswer answer;
    bool planned;
  };
  // The third case has the setting on but a report that answers 0, so nothing is asked. Where no
  // question comes, the answer in the case is unused.
  for (const Case& c : {Case{"1", 1, true, MessageAnswer::Yes, true}, Case{"1", 1, true, MessageAnswer::No, false},
                        Case{"1", 0, false, MessageAnswer::Yes, false}, Case{"2", 1, false, MessageAnswer::Yes, false},
                        Case{"", 1, false, MessageAnswer::Yes, false}}) {
    SCOPED_TRACE(std::string(c.setting) + " " + std::to_string(c.printed));
    Ovlogic::PUTBASISVAR(1, "OfferteOpvolging", c.setting);
    printed_ = c.printed;
    auto run = quote(1);
    run.screen().press("?OK");
    if (c.asked) {
      Screen q = driver_->wait_for("Offerte opvolging");
      EXPECT_EQ(q.message().text, "Wilt u een opvolgactie voor offerte 1 inplannen?");
      q.answer(c.answer);
    }
    // The window's answer is the report's, whatever the user says to the follow-up.
    EXPECT_EQ(run.result(), c.printed);
    const std::vector<std::string> made = calls();
    // Fatal, because back() below may not be called on an empty list.
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.size(), c.planned ? 2u : 1u);
    if (c.planned) {
      // The follow-up comes after the report, and GLOBALREQUEST is 1 at the moment it is called.
      EXPECT_EQ(made.back(), "OpvolgingOfferte request 1");
    }
  }
}

// The payment request: only by mail, with the service on, for a euro order of 0.01 up to and
// including 5000; leaving the mail clears it. Ctrl+L lets the user confirm only what is delivered.
TEST_F(PrintWindows, AConfirmationOffersAPaymentRequestOnlyWhereItMayAndCtrlLItsDeliveries) {
  GLO::TIKKIEACTIEF = 1;
  // The service needs both the flag above and a procedure by this name. The case without service
  // takes away only the name and leaves the flag at 1.
  present_.push_back("TIKKIEBETAALVERZOEK");
  insert(Access::VALUTA, [] {
    VAL.CODE = "USD";
    VAL.NAAM = "Dollar";
    VAL.KOERS = dec("0.9");
  });
  struct Case {
    const char* amount;
    const char* currency;
    bool service;
    bool offered;
  };
  // Both sides of the upper limit are tried: 5000 is offered, 5000.01 is not. An amount of 0 falls
  // below the lower one.
  for (const Case& c : {Case{"125.50", "EUR", true, true}, Case{"5000", "EUR", true, true},
                        Case{"5000.01", "EUR", true, false}, Case{"0", "EUR", true, false},
                        Case{"125.50", "USD", true, false}, Case{"125.50", "EUR", false, false}}) {
    SCOPED_TRACE(std::string(c.amount) + " " + c.currency);
    change_order(2, [&c] { VKO.VALUTA = c.currency; });
    // Removes the payment procedure only because it was added last; the end of the loop puts it
    // back in the same place for the next case.
    if (!c.service) present_.pop_back();
    auto run = confirmation(2, c.amount);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Orderbevestiging afdrukken");
    EXPECT_EQ(s.value("?Uitvoer"), "M");
    EXPECT_FALSE(s.hidden("?BUTTON:PRINTER"));
    // On the mail the printer button stays in sight but cannot be pressed.
    EXPECT_FALSE(s.enabled("?BUTTON:PRINTER"));
    EXPECT_EQ(!s.hidden("?LOC:BETAALVERZOEK"), c.offered);
    EXPECT_TRUE(s.hidden("?LOC:BETAALBEDRAG"));
    if (c.offered) {
      s.check("?LOC:BETAALVERZOEK", true);
      EXPECT_FALSE(s.hidden("?LOC:BETAALBEDRAG"));
      // Only 125.50 and 5000 are ever offered, so the first character is enough to pick the
      // expected text.
      EXPECT_EQ(s.text("?LOC:BETAALBEDRAG"), std::string("€ ") + (c.amount[0] == '5' ? "5.000,00" : "125,50"));
      s.choose("?Uitvoer", "Printer");
      EXPECT_TRUE(s.hidden("?LOC:BETAALVERZOEK"));
      EXPECT_TRUE(s.hidden("?LOC:BETAALBEDRAG"));
      s.choose("?Uitvoer", "E-mail");
      // The tick was lost on the way to the printer and does not come back with the mail, unlike
      // the address.
      EXPECT_EQ(s.value("?LOC:BETAALVERZOEK"), "0");
    }
    s.press("?Annuleren");
    EXPECT_EQ(run.result(), 0);
    EXPECT_EQ(calls(), std::vector<std::string>{}) << "no payment request and no print on cancel";
    if (!c.service) present_.push_back("TIKKIEBETAALVERZOEK");
  }

  // A request made at OK: its link goes on the confirmation.
  insert(Access::TIKKIE, [] {
    TIK.PAYMENTREQUESTTOKEN = "TOKEN-1";
    TIK.URL = "https://betaal.example/TOKEN-1";
  });
  // Sets the currency whatever the last case above left in the order.
  change_order(2, [] { VKO.VALUTA = "EUR"; });
  auto paid = confirmation(2, "125.50");
  Screen p = paid.screen();
  p.check("?LOC:BETAALVERZOEK", true);
  p.press("?OK");
  EXPECT_EQ(paid.result(), 1);
  // Dates are day numbers here, so the expected expiry is thirty days from now; day 80000 would
  // give 80030.
  const std::string expiry = std::to_string(rt::today() + 30);
  // The request comes first because its link is the last argument of the confirmation.
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "TIKKIEBETAALVERZOEK  V 2 EUR 125.50 " + expiry,
                         "ReportBevestiging 0 1 0 M inkoop@dehoop.nl https://betaal.example/TOKEN-1 @Standaard #0"}));

  auto run = confirmation(1, "10");
  Screen s = run.screen();
  EXPECT_EQ(s.value("?Uitvoer"), "P");
  EXPECT_FALSE(s.enabled("?LOC:ALLEENLEVERINGEN"));
  // Each Ctrl+L turns the box over: open for use, then closed and cleared, then open again with
  // the tick still to be set.
  s.key(rt::ui::ctrl(rt::ui::letter('L')));
  ASSERT_TRUE(s.enabled("?LOC:ALLEENLEVERINGEN"));
  s.check("?LOC:ALLEENLEVERINGEN", true);
  s.key(rt::ui::ctrl(rt::ui::letter('L')));
  EXPECT_EQ(s.value("?LOC:ALLEENLEVERINGEN"), "0") << "switched off, it is cleared";
  s.key(rt::ui::ctrl(rt::ui::letter('L')));
  s.check("?LOC:ALLEENLEVERINGEN", true);
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  // The third argument is 1 with the box ticked, where the mailed confirmation above had 0. The
  // three spaces after P are two empty arguments, address and link.
  EXPECT_EQ(calls(), std::vector<std::string>{"ReportBevestiging 0 1 1 P   @Standaard #0"});
}

// The pick list keeps its two choices for the next time after a cancel too; its line order comes
// from the administration; "PaklijstLandscape" 1 prints the landscape list; no EDI here.
TEST_F(PrintWindows, APickListKeepsItsChoicesAfterACancelAndPrintsLandscapeWhereSet) {
  Ovlogic::PUTBASISVAR(1, "Paklijstsortering", "L");
  appset("Paklijstprinter", "Magazijn");
  auto run = on_order("PresetPaklijst", 1, [] { return static_cast<int>(PresetPaklijst()); });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Magazijnpaklijst afdrukken");
  EXPECT_TRUE(s.hidden("?Uitvoer"));
  // EDI::PAKLIJST is off in this test, which keeps the button away; the next test switches it on.
  EXPECT_TRUE(s.hidden("?BUTTON:EDI"));
  EXPECT_EQ(s.value("?LOC:SORTEREN"), "L");
  EXPECT_EQ(s.value("?LOC:PRINTER"), "Magazijn");
  s.check("?LOC:LEVEREN", true);
  s.press("?Annuleren");
  EXPECT_EQ(run.result(), 0);
  // The ticked choice is stored as "1" and the untouched one as "0", although the window was
  // cancelled.
  EXPECT_EQ(Ovlogic::GETBASISVAR(1, "PaklijstLeveren"), "1");
  EXPECT_EQ(Ovlogic::GETBASISVAR(1, "PaklijstSkipUitgebreid"), "0");

  // The tick stored by the cancelled window is still there in both rounds. The line order is
  // chosen by hand in each, which changes the administration's "L" into "R".
  for (const char* landscape : {"", "1"}) {
    appset("PaklijstLandscape", landscape);
    auto again = on_order("PresetPaklijst", 1, [] { return static_cast<int>(PresetPaklijst()); });
    Screen a = again.screen();
    EXPECT_EQ(a.value("?LOC:LEVEREN"), "1");
    a.choose("?LOC:SORTEREN", "Orderregel");
    a.press("?OK");
    EXPECT_EQ(again.result(), 1);
    // An empty setting starts with the terminating zero and so expects the ordinary list. The
    // landscape report takes fewer arguments than the ordinary one.
    EXPECT_EQ(calls(), std::vector<std::string>{*landscape == '1' ? "ReportPaklijstLandscape 1 R 0 @Magazijn"
                                                                  : "ReportPaklijst 1 R 1 0 0 P @Magazijn"});
  }
}

// With pick lists going to an external warehouse, "EDI" asks first; its own outcome is the
// window's answer (an order without lines to deliver is no EDI order), and no pick list prints.
TEST_F(PrintWindows, AnEdiOrderAnswersItsOwnOutcomeInPlaceOfThePickList) {
  EDI::PAKLIJST = 1;
  present_.push_back("ProcessPaklijstEDI");
  // Both outcomes are tried, so the window's answer is shown to follow the procedure and not
  // merely the press of the button.
  for (const std::uint8_t outcome : {0, 1}) {
    printed_ = outcome;
    auto run = on_order("PresetPaklijst", 1, [] { return static_cast<int>(PresetPaklijst()); });
    Screen s = run.screen();
    ASSERT_FALSE(s.hidden("?BUTTON:EDI"));
    s.press("?BUTTON:EDI");
    Screen no = driver_->wait_for("Bevestiging");
    EXPECT_EQ(no.message().text, "Weet u zeker dat u een EDI opdracht wilt aanmaken?");
    // Refusing leaves the window open and calls nothing: the single recorded line at the end
    // belongs to the second press.
    no.answer(MessageAnswer::No);
    EXPECT_TRUE(s.open());
    s.press("?BUTTON:EDI");
    driver_->wait_for("Bevestiging").answer(MessageAnswer::Yes);
    EXPECT_EQ(run.result(), outcome);
    EXPECT_EQ(calls(), std::vector<std::string>{"ProcessPaklijstEDI 1"});
  }
}

// Labels: layout 10 the first time, kept after a cancel; a price only for an article of the list
// (a line's label is always without), "Geen" passed and kept blank; the chosen currency.
TEST_F(PrintWindows, ALabelProposesLayoutTenAndPassesNoPriceAsBlank) {
  appset("Labelprinter", "Zebra");
  // The same flag sends a quote to "Standaard"; here "Zebra" is still expected.
  GLO::USERSKIPVOORKEURPRINTER = 1;  // not for labels
  // The window's own answer is not used, so the run returns a fixed 0 and the tests look at the
  // recorded calls and the stored settings.
  auto label = [this](const char* article) {
    return driver_->start("PresetArtikelEtiket", [article] {
      PresetArtikelEtiket(article);
      return 0;
    });
  };
  auto run = label("ZAK");
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Artikeletiket afdrukken");
  EXPECT_EQ(s.value("?LAY:Omschrijving"), "10");
  EXPECT_EQ(s.value("?LOC:PRINTER"), "Zebra");
  EXPECT_FALSE(s.hidden("?LOC:PRIJS"));
  EXPECT_EQ(s.value("?VAL:Code"), "EUR");
  // Changed before the cancel, so the stored 11 can only come from this choice.
  s.choose("?LAY:Omschrijving", "Etiket groot");
  s.press("?Annuleren");
  run.result();
  EXPECT_EQ(Ovlogic::GETBASISVAR(1, "LayoutArtikeletiket"), "11");
  EXPECT_EQ(calls(), std::vector<std::string>{});

  auto priced = label("ZAK");
  Screen p = priced.screen();
  EXPECT_EQ(p.value("?LAY:Omschrijving"), "11");
  p.choose("?LOC:PRIJS", "Geen");
  p.type("?LOC:AANTAL", "3");
  p.type("?LOC:TEKST", "Actie");
  p.press("?OK");
  priced.result();
  // The double space after ZAK is the blank price. After the currency and the text come layout 11
  // and the 3 typed as the number.
  EXPECT_EQ(calls(), std::vector<std::string>{"ReportArtikelEtiket ZAK  EUR Actie 11 3 1 @Zebra"});
  EXPECT_EQ(Ovlogic::GETBASISVAR(1, "PrijsArtikeletiket"), "");

  // The step before left this setting blank; with "S" in it a label that wrongly stored its blank
  // price would show.
  Ovlogic::PUTBASISVAR(1, "PrijsArtikeletiket", "S");
  auto line = label("");
  Screen l = line.screen();
  EXPECT_TRUE(l.hidden("?LOC:PRIJS"));
  EXPECT_TRUE(l.hidden("?VAL:Code"));
  l.press("?OK");
  line.result();
  // Three spaces before EUR: article and price are both empty, although a price setting is stored.
  // The text is empty too, hence the double space before 11.
  EXPECT_EQ(calls(), std::vector<std::string>{"ReportArtikelEtiket   EUR  11 1 1 @Zebra"});
  EXPECT_EQ(Ovlogic::GETBASISVAR(1, "PrijsArtikeletiket"), "S") << "a line's label leaves the price setting";
}

}  // namespace
}  // namespace ovtrade::testing
