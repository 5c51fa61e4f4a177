/*
 * Runs small window procedures under a headless Driver, each on a thread of its own, and works
 * them through Screen handles as a user would: typing, pressing, choosing and closing. The test
 * thread reads what a window published in its snapshot, while the procedure's own variables come
 * back through the run's result once its loop has ended. So a test first acts on the screen, then
 * ends the window, and only then asks for the result. Scripted lets a test put its own reaction in
 * front of the WindowManager's. Two tests do without the screen and check a Window's bindings and
 * snapshots directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "runtime/core/date.h"
#include "runtime/core/errors.h"
#include "runtime/core/settings_store.h"
#include "runtime/core/thread.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/popup.h"
#include "runtime/ui/window_manager.h"
#include "tests/temp_folder.h"

namespace rt::ui {
namespace {

using testing::Driver;
using testing::DriverError;
using testing::MenuEntry;
using testing::Screen;

// A window manager whose accepted buttons a test scripts.
struct Scripted : WindowManager {
  using WindowManager::WindowManager;
  // Asked before the WindowManager. An answer other than Next::Default is final, and Next::Default
  // hands the event on, which is what keeps a control set with set_close_control or set_ok_control
  // working in a scripted window.
  std::function<Next(const Event&)> on_accepted;
  // The same arrangement for events of the window itself, such as the timer's. A hook that only
  // watches must return Next::Default, or the manager's own handling of the event is skipped.
  std::function<Next(const Event&)> on_window_event;
  Next take_accepted(const Event& e) override {
    // The hook is optional, and calling an empty std::function would throw std::bad_function_call,
    // so it is tested first.
    if (on_accepted) {
      Next s = on_accepted(e);
      if (s != Next::Default) return s;
    }
    return WindowManager::take_accepted(e);
  }
  Next take_window_event(const Event& e) override {
    if (on_window_event) {
      Next s = on_window_event(e);
      if (s != Next::Default) return s;
    }
    return WindowManager::take_window_event(e);
  }
};

// Takes one form through the whole round: bound values out to the screen, typed text back through
// the pictures, and the variables handed over as one string. They are locals of the procedure, so
// that string is the only way the test thread sees them.
TEST(WindowModel, TypedTextReachesItsVariableThroughThePictureAndRefusedTextKeepsTheFocus) {
  Driver d;
  auto run = d.start("Invoer", [] {
    std::string naam = "Jansen", wachtwoord;
    Decimal bedrag(0);
    std::int32_t datum = 0;
    std::uint8_t actief = 0;
    std::string soort = "B";
    WindowSpec spec{.caption = "Invoer"};
    spec.controls = {
        row({prompt("Naam:"), entry("?Naam", bind(naam), "@s10")}),
        row({prompt("Wachtwoord:"), entry("?Wachtwoord", bind(wachtwoord), "@s8").password()}),
        row({prompt("Bedrag:"), entry("?Bedrag", bind(bedrag), "@n10`2")}),
        row({prompt("Datum:"), entry("?Datum", bind(datum), "@d17")}),
        check("?Actief", "Actief", bind(actief)),
        drop_list("?Soort", bind(soort), "Aankoop|#A|Bestelling|#B"),
        button("?OK", "OK"),
    };
    Window w(std::move(spec));
    WindowManager m(w, "Invoer");
    m.set_ok_control(w.id_of("?OK"));
    Response r = m.run();
    // The response comes first as a number: 1 is what the OK control gives. The amount is written
    // by Decimal itself, not by the picture, so it reads "12.00" with a point where the screen
    // shows a comma.
    return std::to_string(static_cast<int>(r)) + "|" + naam + "|" + wachtwoord + "|" + bedrag.to_string() + "|" +
           std::to_string(datum) + "|" + std::to_string(actief) + "|" + soort;
  });

  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Invoer");
  EXPECT_EQ(s.procedure(), "Invoer");
  EXPECT_EQ(s.value("?Naam"), "Jansen");
  EXPECT_EQ(s.value("?Actief"), "0");
  EXPECT_EQ(s.value("?Soort"), "B");
  EXPECT_EQ(s.focus(), "?Naam");  // the first control that takes input

  // A password entry is marked for the screen; the driver types into it as into any entry.
  EXPECT_TRUE(s.control("?Wachtwoord").password);
  EXPECT_FALSE(s.control("?Naam").password);
  s.type("?Wachtwoord", "geheim");
  // The picture takes the comma as decimal sign, groups the thousands with a point, fills up to
  // two decimals and pads on the left: "1234,5" becomes "  1.234,50", ten characters wide.
  s.type("?Bedrag", "1234,5");
  EXPECT_EQ(s.value("?Bedrag"), "  1.234,50");
  // Single digits are accepted for day and month; the value shown is the picture's form of the
  // date, with the zeros added.
  s.type("?Datum", "5-3-2026");
  EXPECT_EQ(s.value("?Datum"), "05-03-2026");

  // Puts the focus in another field first, so that finding it in ?Bedrag afterwards is due to the
  // refused text.
  s.focus("?Naam");
  s.type("?Bedrag", "twaalf");
  EXPECT_EQ(s.value("?Bedrag"), "twaalf");  // nothing the user typed is lost
  EXPECT_TRUE(s.control("?Bedrag").invalid);
  EXPECT_EQ(s.focus(), "?Bedrag");
  // An accepted text clears the mark that the refused one left, and it is this 12 that ends up in
  // the result.
  s.type("?Bedrag", "12");
  EXPECT_FALSE(s.control("?Bedrag").invalid);

  s.check("?Actief", true);
  // The list pairs each text shown with the value after its '#', so choosing "Aankoop" stores "A".
  // "Verkoop" is not in the list: the driver throws and the variable keeps "A", as the result
  // shows.
  s.choose("?Soort", "Aankoop");
  EXPECT_THROW(s.choose("?Soort", "Verkoop"), DriverError);
  s.press("?OK");
  EXPECT_EQ(run.result(), "1|Jansen|geheim|12.00|" + std::to_string(make_date(2026, 3, 5)) + "|1|A");
}

// Works on the Window alone, with no driver and no event loop: a control's value is a copy of its
// variable, brought up to date by display().
TEST(WindowModel, DisplayShowsEveryBoundVariableAgainAlsoOneBoundLaterAndNoneUnbound) {
  std::string a = "a1", b = "b1", c = "c1";
  WindowSpec spec{.caption = "Bindingen"};
  spec.controls = {entry("?A", bind(a), "@s4"), entry("?B", nullptr, "@s4"), entry("?C", bind(c), "@s4")};
  Window w(std::move(spec));
  const ControlId ea = w.id_of("?A"), eb = w.id_of("?B"), ec = w.id_of("?C");
  // ?B was declared without a variable and gets one here, after the window was built; display()
  // must find this binding as well as those from the spec.
  w.bind(eb, bind(b));
  w.bind(ec, bind(c));  // bound twice: shown as once
  a = "a2", b = "b2", c = "c2";
  w.display();
  EXPECT_EQ(w.control(ea).value, "a2");
  EXPECT_EQ(w.control(eb).value, "b2");
  EXPECT_EQ(w.control(ec).value, "c2");
  // Unbinding leaves the control with the last value it showed. That is why ?B still reads "b2"
  // below although b is "b3" by then.
  w.bind(eb, nullptr);
  a = "a3", b = "b3", c = "c3";
  w.display();
  EXPECT_EQ(w.control(ea).value, "a3");
  EXPECT_EQ(w.control(eb).value, "b2");
  EXPECT_EQ(w.control(ec).value, "c3");
}

// The second window runs inside the first one's event handler, on the same thread. The first loop
// cannot go on until m2.run() returns, and its window is marked blocked for that time.
TEST(WindowModel, ASecondWindowOnTheThreadBlocksTheFirstUntilItCloses) {
  Driver d;
  auto run = d.start("Eerste", [] {
    WindowSpec spec{.caption = "Eerste"};
    spec.controls = {button("?Tweede", "Tweede"), button("?Sluiten", "Sluiten")};
    Window w(std::move(spec));
    Scripted m(w, "Eerste");
    m.set_close_control(w.id_of("?Sluiten"), Response::Completed);
    int second = 0;
    m.on_accepted = [&](const Event& e) {
      // Other controls go on to the manager; without this ?Sluiten would open the second window
      // too and never close the first.
      if (e.control != w.id_of("?Tweede")) return Next::Default;
      WindowSpec spec2{.caption = "Tweede"};
      spec2.controls = {button("?OK", "OK")};
      Window w2(std::move(spec2));
      WindowManager m2(w2, "Tweede");
      m2.set_ok_control(w2.id_of("?OK"));
      second = static_cast<int>(m2.run());
      return Next::Handled;
    };
    Response r = m.run();
    return std::pair(static_cast<int>(r), second);
  });

  Screen first = run.screen();
  first.press("?Tweede");
  // Asks the run again, because it answers with the window now in front on its thread. The handle
  // in first still refers to the first window, so both can be examined side by side.
  Screen second = run.screen();
  EXPECT_EQ(second.caption(), "Tweede");
  EXPECT_TRUE(first.snapshot()->blocked);
  EXPECT_THROW(first.press("?Sluiten"), DriverError);
  second.press("?OK");
  // The press returns after the second window has gone, so the first can be checked at once
  // without a wait of the test's own.
  EXPECT_FALSE(second.open());
  EXPECT_FALSE(first.snapshot()->blocked);
  EXPECT_EQ(run.screen().caption(), "Eerste");
  first.press("?Sluiten");
  EXPECT_EQ(run.result(), std::pair(1, 1));
}

// A thread number goes to the next thread as soon as its thread has ended: a run's screen is
// its own thread's, never that of the procedure that has its number now.
TEST(WindowModel, ARunThatHasEndedShowsNoWindowOfTheThreadThatGotItsNumber) {
  Driver d;
  auto window = [](const char* caption) {
    return [caption] {
      WindowSpec spec{.caption = caption};
      spec.controls = {button("?Sluiten", "Sluiten")};
      Window w(std::move(spec));
      WindowManager m(w, caption);
      m.set_close_control(w.id_of("?Sluiten"), Response::Completed);
      return static_cast<int>(m.run());
    };
  };
  auto first = d.start("Eerste", window("Eerste"));
  first.screen().press("?Sluiten");
  EXPECT_EQ(first.result(), 1);
  join_all();  // its number is free now
  auto second = d.start("Tweede", window("Tweede"));
  // The test rests on the number being used again. If the threads had different numbers, the
  // refusal below would prove nothing, so it stops here.
  ASSERT_EQ(second.thread(), first.thread());
  EXPECT_THROW(first.screen(), DriverError);
  Screen s = second.screen();
  EXPECT_EQ(s.caption(), "Tweede");
  s.press("?Sluiten");
  EXPECT_EQ(second.result(), 1);
}

// Tries each barred control in two ways: through the driver, which refuses with an exception, and
// then by posting the event straight to the window, where no exception is raised and the event has
// to disappear unseen.
TEST(WindowModel, EventsAUserCouldNotCauseAreDropped) {
  Driver d;
  auto run = d.start("Invoer", [] {
    std::string code = "A1";
    int presses = 0;
    WindowSpec spec{.caption = "Invoer"};
    spec.controls = {entry("?Code", bind(code), "@s4").read_only(),
                     button("?Uit", "Uit").disabled(), button("?Verborgen", "Verborgen").hidden(),
                     group("Groep", {button("?Binnen", "Binnen")}).disabled()};
    Window w(std::move(spec));
    Scripted m(w, "Invoer");
    // Counts every accepted event, whichever control it came from, so a single one that got
    // through would change the "0" in the result.
    m.on_accepted = [&](const Event&) {
      ++presses;
      return Next::Handled;
    };
    m.run();
    return code + "|" + std::to_string(presses);
  });
  Screen s = run.screen();
  EXPECT_THROW(s.type("?Code", "B2"), DriverError);
  EXPECT_THROW(s.press("?Uit"), DriverError);
  EXPECT_THROW(s.press("?Binnen"), DriverError);  // its group is disabled
  // Posting needs control ids, and the snapshot gives them also for the hidden and disabled
  // controls.
  auto snap = s.snapshot();
  for (const char* name : {"?Code", "?Uit", "?Verborgen", "?Binnen"})
    s.ref().post(Event{.kind = EventKind::Accepted, .control = snap->find(name)->id, .text = "B2"});
  // The events were posted past the driver's own methods, so the test itself waits until the
  // procedure has dealt with them. Closing sooner could end the loop before they were looked at.
  d.wait_idle(run.thread());
  s.close();
  EXPECT_EQ(run.result(), "A1|0");
}

TEST(WindowModel, AButtonsKeyPressesItWhileItIsEnabledAndOtherKeysReachTheManager) {
  Driver d;
  auto run = d.start("Toetsen", [] {
    int printed = 0;
    std::vector<std::string> keys;
    WindowSpec spec{.caption = "Toetsen", .keys = {ctrl(letter('h'))}};
    // This entry is bound to a pair of functions instead of a variable: it always reads as empty
    // and accepts any text. It is only here to have a field from which keys can be sent.
    spec.controls = {entry("?Code", bind([] { return std::string(); }, [](std::string_view) { return true; }), "@s4"),
                     button("?Afdrukken", "Afdrukken").key(plain(KeyCode::F5)),
                     button("?Uit", "Uit")};
    Window w(std::move(spec));
    struct M : Scripted {
      using Scripted::Scripted;
      std::vector<std::string>* keys = nullptr;
      // Notes each key that reaches a field together with the field's name, such as "F5@?Code",
      // and returns Next::Default.
      Next take_field_event(const Event& e) override {
        if (e.kind == EventKind::Key) keys->push_back(key_name(e.key) + "@" + window().control(e.control).name);
        return Next::Default;
      }
    } m(w, "Toetsen");
    m.keys = &keys;
    m.on_accepted = [&](const Event& e) {
      if (e.control == w.id_of("?Afdrukken")) ++printed;
      if (e.control == w.id_of("?Uit")) w.disable(w.id_of("?Afdrukken"));
      return Next::Handled;
    };
    m.run();
    std::string out = std::to_string(printed);
    for (const auto& k : keys) out += " " + k;
    return out;
  });
  Screen s = run.screen();
  // Only the key the window spec declares is listed; the F5 that belongs to the button is not.
  EXPECT_EQ(s.snapshot()->keys, std::vector<Keystroke>{ctrl(letter('h'))});
  // The same key is sent on both sides of disabling its button. The first F5 presses ?Afdrukken
  // and is counted, without being noted as a key; after ?Uit has disabled the button, F5 sent from
  // ?Code arrives as an ordinary key. Hence "1 F5@?Code Ctrl+H@?Code".
  s.key(plain(KeyCode::F5));
  s.press("?Uit");
  s.key("?Code", plain(KeyCode::F5));
  s.key("?Code", ctrl(letter('h')));
  s.close();
  EXPECT_EQ(run.result(), "1 F5@?Code Ctrl+H@?Code");
}

// Every field with a lookup opens it by the same key, from that field only, and the lookup
// button's tooltip names the key unless it names one of its own.
TEST(WindowModel, TheLookupKeyInAFieldPressesThatFieldsLookupButton) {
  Driver d;
  auto run = d.start("Opzoeken", [] {
    std::string land, leverancier, naam;
    std::vector<std::string> pressed;
    WindowSpec spec{.caption = "Opzoeken"};
    spec.controls = {
        row({prompt("Land:"), entry("?Land", bind(land), "@s3"),
             button("?LandZoek", "...").tip("Selecteer een land").lookup(), string("?LandNaam", "")}),
        row({prompt("Leverancier:"), entry("?Leverancier", bind(leverancier), "@n8"),
             button("?LeverancierZoek", "...").tip("Selecteer een leverancier (F8)").lookup()}),
        row({prompt("Naam:"), entry("?Naam", bind(naam), "@s20"), button("?Wis", "Wis")}),
        row({prompt("Later:"), entry("?Later", bind(naam), "@s20"), button("?LaterZoek", "...").lookup()}),
        button("?Uit", "Uit")};
    Window w(std::move(spec));
    // Replaces the tooltip after the window was built, to show that the key's name is added at
    // that moment too and not only when the spec is read.
    w.set_tooltip(w.id_of("?LaterZoek"), "Selecteer een groep");
    Scripted m(w, "Opzoeken");
    m.on_accepted = [&](const Event& e) {
      const std::string& name = w.control(e.control).name;
      // ?Uit switches the first lookup off and is left out of the list, so the result holds lookup
      // presses only.
      if (name == "?Uit") w.disable(w.id_of("?LandZoek"));
      else pressed.push_back(name);
      return Next::Handled;
    };
    m.run();
    std::string out;
    for (const auto& p : pressed) out += p + " ";
    return out;
  });
  Screen s = run.screen();
  // Several fields have a lookup, yet the key is listed once, since it is the same for all of
  // them.
  EXPECT_EQ(s.snapshot()->keys, std::vector<Keystroke>{lookup_key}) << "the front end is to post it";
  EXPECT_EQ(s.tooltip("?LandZoek"), "Selecteer een land (F6)");
  EXPECT_EQ(s.tooltip("?LeverancierZoek"), "Selecteer een leverancier (F8)");
  EXPECT_EQ(s.tooltip("?LaterZoek"), "Selecteer een groep (F6)") << "a tooltip set at run time too";
  EXPECT_EQ(s.tooltip("?Wis"), "");
  s.key("?Land", plain(KeyCode::F6));
  // The "(F8)" in this button's tooltip is only text: it keeps "(F6)" from being added, but F6
  // still presses the button.
  s.key("?Leverancier", plain(KeyCode::F6));
  s.key("?Naam", plain(KeyCode::F6));  // no lookup there: nothing
  s.press("?Uit");                     // the land's lookup disabled: its key presses nothing
  s.key("?Land", plain(KeyCode::F6));
  s.close();
  EXPECT_EQ(run.result(), "?LandZoek ?LeverancierZoek ");
}

// One message box and the way it is left: the buttons it offers, the answer given, what
// show_message must return for it, and the button texts from left to right.
struct BoxCase {
  MessageButtons buttons;
  std::optional<MessageAnswer> answer;  // none: the close box
  MessageAnswer expected;
  std::vector<std::string> texts;
};

// A snapshot copies only the controls changed since the last one (a list's page, not the whole
// window again); what it shares must be what the window still holds, and an earlier snapshot
// keeps what it showed.
TEST(WindowModel, ASnapshotTakesEveryChangeAndSharesOnlyWhatNoneTouched) {
  Driver d;
  auto run = d.start("Delen", [] {
    // Opens a window without running a manager, so nothing but the calls below changes it between
    // the two snapshots.
    Window w(WindowSpec{.caption = "Delen", .controls = {button("?Een", "Een"), button("?Twee", "Twee"),
                                                        button("?Drie", "Drie")}});
    w.open();
    const auto first = w.ref().snapshot();
    w.set_text(w.id_of("?Twee"), "Twee bis");
    w.enable(w.id_of("?Drie"), false);
    w.enable(w.id_of("?Een"), true);  // as it was: no change
    // Changes are gathered in the window until it publishes, so the three calls above lead to one
    // new snapshot.
    w.publish();
    const auto second = w.ref().snapshot();
    // Compares addresses, not contents: the untouched first button must be the very same object in
    // both snapshots. Enabling it above, while it was already enabled, must not have cost a copy.
    EXPECT_EQ(&first->controls[0], &second->controls[0]);
    EXPECT_EQ(second->find("?Twee")->text, "Twee bis");
    EXPECT_FALSE(second->find("?Drie")->enabled);
    // Looks at the earlier snapshot after the change. A reader on another thread may still hold
    // it, so a changed control has to be a new object and may not be altered in place.
    EXPECT_EQ(first->find("?Twee")->text, "Twee");
    EXPECT_TRUE(first->find("?Drie")->enabled);
    w.publish();  // nothing changed: nothing published
    EXPECT_EQ(w.ref().snapshot(), second);
  });
  // Waits for the procedure to end; an exception thrown in it would come out here.
  run.result();
}

TEST(MessageBoxes, AreModalWindowsWithDutchButtonsAndCloseToTheSafeAnswer) {
  // The cases without an answer are closed by the close box and give the most reserved choice on
  // offer: No for Ja/Nee, Cancel where there is one, Abort for the three-way question, and Ok when
  // that is the only button.
  const BoxCase cases[] = {
      {MessageButtons::Ok, std::nullopt, MessageAnswer::Ok, {"OK"}},
      {MessageButtons::YesNo, MessageAnswer::Yes, MessageAnswer::Yes, {"Ja", "Nee"}},
      {MessageButtons::YesNo, std::nullopt, MessageAnswer::No, {"Ja", "Nee"}},
      {MessageButtons::YesNoCancel, std::nullopt, MessageAnswer::Cancel, {"Ja", "Nee", "Annuleren"}},
      {MessageButtons::OkCancel, MessageAnswer::Ok, MessageAnswer::Ok, {"OK", "Annuleren"}},
      {MessageButtons::RetryCancel, MessageAnswer::Retry, MessageAnswer::Retry, {"Opnieuw", "Annuleren"}},
      {MessageButtons::AbortRetryIgnore, MessageAnswer::Ignore, MessageAnswer::Ignore, {"Afbreken", "Opnieuw", "Negeren"}},
      {MessageButtons::AbortRetryIgnore, std::nullopt, MessageAnswer::Abort, {"Afbreken", "Opnieuw", "Negeren"}},
  };
  Driver d;
  for (const BoxCase& c : cases) {
    auto run = d.start("Vraag", [&c] {
      return show_message(Message{"Titel", "Regel een|Regel twee", MessageIcon::Warning, c.buttons});
    });
    Screen s = run.screen();
    EXPECT_EQ(s.kind(), WindowKind::Message);
    EXPECT_EQ(s.caption(), "Titel");
    EXPECT_EQ(s.message().text, "Regel een|Regel twee");
    // A bar in the message text stands for a line break. The message keeps the text as it was
    // given, and only the control that shows it has the bar replaced.
    EXPECT_EQ(s.text("?Text"), "Regel een\nRegel twee");
    EXPECT_EQ(s.message().icon, MessageIcon::Warning);
    std::vector<std::string> texts;
    // The box also has controls for its text and its icon, so the buttons are picked out by kind;
    // their order is checked as well.
    for (const Control& b : s.snapshot()->controls)
      if (b.kind == ControlKind::Button) texts.push_back(b.text);
    EXPECT_EQ(texts, c.texts);
    if (c.answer) s.answer(*c.answer);
    else s.close();
    EXPECT_EQ(run.result(), c.expected);
  }
}

// The box shows the standard icon of its kind, or the picture the message names in its place.
TEST(MessageBoxes, ShowThePictureAMessageNamesInPlaceOfItsStandardIcon) {
  const struct {
    std::string picture, shown;
  } cases[] = {{"", "Icons\\stop.ico"}, {"~Icons\\cross.ico", "~Icons\\cross.ico"}};
  Driver d;
  for (const auto& c : cases) {
    auto run = d.start("Melding", [&c] {
      return show_message(Message{.title = "Gereed", .text = "Klaar", .icon = MessageIcon::Stop, .picture = c.picture});
    });
    Screen s = run.screen();
    // The message keeps its picture field as given, empty in the first case. The standard icon's
    // file name is found only in the control that shows it.
    EXPECT_EQ(s.message().picture, c.picture);
    const Control* icon = s.snapshot()->find("?Icon");
    // Stops the test before the pointer is used if the box has no such control.
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->icon, c.shown);
    s.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result(), MessageAnswer::Ok);
  }
}

TEST(MessageBoxes, TheErrorObjectsQuestionsBlockTheWindowThatAsked) {
  Driver d;
  auto run = d.start("Vrager", [] {
    WindowSpec spec{.caption = "Vrager"};
    spec.controls = {button("?Verwijderen", "Verwijderen")};
    Window w(std::move(spec));
    Scripted m(w, "Vrager");
    std::vector<Severity> answers;
    m.on_accepted = [&](const Event&) {
      // The question is asked from within the handler, so its box opens on the window's own thread
      // and throw_message returns only once it is answered. What the caller gets is a severity,
      // not the button.
      answers.push_back(ErrorObject().throw_message(11));
      return Next::Handled;
    };
    m.run();
    return answers;
  });
  Screen s = run.screen();
  // Asks twice in one window, which also shows that it accepts presses again after a box has
  // closed. No gives Severity::Cancel and Yes gives Severity::Benign, in that order in the result.
  for (MessageAnswer a : {MessageAnswer::No, MessageAnswer::Yes}) {
    s.press("?Verwijderen");
    Screen box = run.screen();
    EXPECT_EQ(box.caption(), "Bevestig verwijderen");
    EXPECT_EQ(box.message().text, "Weet u zeker dat u het geselecteerde record wilt verwijderen?");
    EXPECT_EQ(box.message().icon, MessageIcon::Question);
    EXPECT_TRUE(s.snapshot()->blocked);
    // The question offers no OK. The driver refuses the answer and the box stays open, so the real
    // answer can follow.
    EXPECT_THROW(box.answer(MessageAnswer::Ok), DriverError);
    box.answer(a);
  }
  s.close();
  EXPECT_EQ(run.result(), (std::vector<Severity>{Severity::Cancel, Severity::Benign}));
}

TEST(Popups, GiveTheChosenItemOrZeroWhenDismissed) {
  Driver d;
  const std::vector<PopupItem> items = {{"&Toevoegen"}, {"-"}, {"&Wijzigen", false}, {"Afdrukken"}};
  for (bool dismiss : {false, true}) {
    auto run = d.start("Menu", [&] { return popup(items); });
    Screen s = run.screen();
    EXPECT_EQ(s.kind(), WindowKind::Popup);
    EXPECT_EQ(s.items(), (std::vector<std::string>{"&Toevoegen", "-", "&Wijzigen", "Afdrukken"}));
    EXPECT_THROW(s.choose_item("Wijzigen"), DriverError);
    if (dismiss) s.close();
    else s.choose_item("Afdrukken");
    EXPECT_EQ(run.result(), dismiss ? 0 : 4);
  }
}

TEST(WindowModel, TheKeypadDecimalKeyTypesACommaOnlyInDecimalCommaFieldsWhileTheWorkstationAsks) {
  Driver d;
  auto run = d.start("Bedragen", [] {
    Decimal bedrag(0), punt(0);
    int aantal = 0;
    std::string naam;
    WindowSpec spec{.caption = "Bedragen"};
    // Of these pictures only "@n10`2" is a number with a decimal comma. "@n10.2" has a point,
    // "@n5" has no decimals, and "@d6`" has the same backtick but is a date, so the backtick alone
    // must not decide it.
    spec.controls = {entry("?Bedrag", bind(bedrag), "@n10`2"), entry("?Punt", bind(punt), "@n10.2"),
                     entry("?Aantal", bind(aantal), "@n5"), entry("?Naam", bind(naam), "@s20"),
                     entry("?Datum", bind(naam), "@d6`")};
    Window w(std::move(spec));
    WindowManager m(w, "Bedragen");
    m.run();
  });
  Screen s = run.screen();
  struct Case {
    bool setting;
    const char* field;
    bool comma;
  };
  const Keystroke one = plain(letter('1')), five = plain(letter('5'));
  for (Case c : {Case{true, "?Bedrag", true}, Case{true, "?Punt", false}, Case{true, "?Aantal", false},
                 Case{true, "?Naam", false}, Case{true, "?Datum", false}, Case{false, "?Bedrag", false}}) {
    // The setting changes while the window is already open. The focus then goes by way of ?Naam,
    // so that the field under test is entered after the change.
    set_keypad_comma_setting(c.setting);
    s.focus("?Naam");
    s.focus(c.field);
    EXPECT_EQ(s.keypad_comma(), c.comma) << c.field << " setting " << c.setting;
    if (std::string(c.field) == "?Naam") {
      // Shows the key giving its ordinary point in a text field: 1, point and 5 make "1.5",
      // Backspace takes the 5 away and the last key puts it back.
      s.type_keys(c.field, {one, plain(KeyCode::KeypadDecimal), five, plain(KeyCode::Backspace), five});
      EXPECT_EQ(s.value(c.field), "1.5");
    }
  }
  // What the key typed reaches the variable through the picture: "1,5" is one and a half.
  set_keypad_comma_setting(true);
  s.type_keys("?Bedrag", {one, plain(KeyCode::KeypadDecimal), five});
  EXPECT_EQ(s.value("?Bedrag"), "      1,50");
  // F5 yields no character, so it cannot be typed into a field and the driver refuses it.
  EXPECT_THROW(s.type_keys("?Bedrag", {plain(KeyCode::F5)}), DriverError);
  // The setting belongs to no window and would outlast this one, so it is switched off again for
  // whatever runs next.
  set_keypad_comma_setting(false);
  s.close();
  run.result();
}

TEST(WindowModel, AFocusMoveTheUserMadeBeforeTheProcedureMovedTheFocusIsDropped) {
  Driver d;
  auto run = d.start("Velden", [] {
    std::string code, naam;
    WindowSpec spec{.caption = "Velden"};
    spec.controls = {entry("?Code", bind(code), "@s4"), entry("?Naam", bind(naam), "@s20"),
                     button("?OK", "OK")};
    Window w(std::move(spec));
    Scripted m(w, "Velden");
    // The quiet check of a field: an empty code keeps the focus in the field.
    m.on_accepted = [&](const Event& e) {
      if (e.control == w.id_of("?Code") && code.empty()) {
        // Puts the focus back by the procedure's own doing. A move that the user made before this,
        // and that is still waiting, is out of date from here on and must not be carried out.
        w.select(e.control);
        return Next::Handled;
      }
      return Next::Default;
    };
    m.run();
  });
  Screen s = run.screen();
  const ControlId code = s.control("?Code").id, naam = s.control("?Naam").id;
  // The serial tells the front end that the procedure moved the focus. It is kept here to tell
  // such moves from those in which the window only followed the user.
  const std::uint64_t serial = s.snapshot()->focus_serial;

  // Leaving the code for the name, as the front end posts it: the code's text, then the focus.
  auto leave = [&](const char* text) {
    // Both events are posted in one call, so the move to ?Naam is already on its way when the
    // procedure handles the text. Posted one at a time with a wait between, they would not meet
    // the case under test.
    s.ref().post_all({Event{.kind = EventKind::Accepted, .control = code, .text = text},
                      Event{.kind = EventKind::Selected, .control = naam}});
    d.wait_idle(run.thread());
  };
  leave("");
  EXPECT_EQ(s.focus(), "?Code");
  EXPECT_GT(s.snapshot()->focus_serial, serial);  // the front end is to follow
  const std::uint64_t refused = s.snapshot()->focus_serial;
  // With "NL" the check passes and the handler returns Next::Default. The same pair of events now
  // moves the focus, and the serial stays as it was.
  leave("NL");
  EXPECT_EQ(s.focus(), "?Naam");
  EXPECT_EQ(s.snapshot()->focus_serial, refused);  // following the user moves nothing back
  s.focus("?Code");  // a later move of the user's own counts again
  EXPECT_EQ(s.focus(), "?Code");
  s.close();
  run.result();
}

TEST(WindowModel, ContextMenusSelectTheRowUnderTheMouseAndActivationReachesTheWindow) {
  Driver d;
  auto run = d.start("Lijst", [] {
    WindowSpec spec{.caption = "Lijst"};
    spec.controls = {list("?Lijst", {column("Code", bind([] { return std::string(); }, nullptr), 40)})};
    Window w(std::move(spec));
    // Fills the rows directly in the control, reached by its id; the column's own binding yields
    // only empty text.
    for (const char* code : {"A", "B", "C"}) w.change(1).list.rows.push_back(ListRow{{ListCell{code}}});
    std::vector<std::string> seen;
    struct M : Scripted {
      using Scripted::Scripted;
      std::vector<std::string>* seen = nullptr;
      Next take_event(const Event& e) override {
        // Notes the selected row at the moment the event comes in. "menu@2" therefore proves that
        // the row under the mouse was selected before the manager heard of the menu, so a handler
        // may rely on the selection.
        if (e.kind == EventKind::ContextMenu)
          seen->push_back("menu@" + std::to_string(window().control(e.control).list.selected));
        if (e.kind == EventKind::Key) seen->push_back(key_name(e.key));
        if (e.kind == EventKind::GainFocus || e.kind == EventKind::LoseFocus) seen->push_back(event_name(e.kind));
        return Scripted::take_event(e);
      }
    } m(w, "Lijst");
    m.seen = &seen;
    m.run();
    return seen;
  });
  Screen s = run.screen();
  s.context_menu("?Lijst", 2);
  // The menu key of the keyboard arrives as a key event, not as a context menu event: it adds
  // "Menu" to the list and no second "menu@" entry.
  s.key("?Lijst", plain(KeyCode::ContextMenu));
  // Rows count from zero, so with three of them row 3 does not exist. The driver refuses it and
  // the procedure sees nothing.
  EXPECT_THROW(s.context_menu("?Lijst", 3), DriverError);
  s.activate(false);
  s.activate();
  s.close();
  EXPECT_EQ(run.result(), (std::vector<std::string>{"menu@2", "Menu", "LoseFocus", "GainFocus"}));
}

TEST(FrameWindow, MenusToolbarAndStatusBarAreReadAndWorkedLikeOnTheScreen) {
  Driver d;
  auto run = d.start("Hoofdmenu", [] {
    WindowSpec spec{.caption = "Ovrim", .timer = 0, .kind = WindowKind::Frame};
    spec.controls = {
        menu("?FILEMENU", "&Bestand",
             {menu_item("?PRINTSETUP", "Printerinstelling").tip("Printer kiezen"),
              menu("?EXPORT", "Exporteren", {menu_item("?EXPORTJOURNAAL", "Journaalposten")}),
              separator(),
              menu_item("?EXIT", "Sluiten").tip("Deze applicatie afsluiten").key(ctrl(letter('q')))}),
        menu_item("?PROJECTENDOSSIER", "Dossier"),  // on the menu bar itself
        menu("?WINDOWMENU", "&Venster",
             {menu_item("?TILE", "Naast elkaar").action(StdAction::Tile),
              menu_item("?RASTER", "Raster").checked(false), menu_item("?HIDDEN", "Verborgen").hidden()}),
        toolbar("?TOOLBAR", {button("?BUTTON:BASIS", {}).icon("Icons\\folder_database.ico").tip("Selecteer een administratie")}),
        status_bar("?STATUS", {0, 80, 80, 80}),
    };
    Window w(std::move(spec));
    Scripted m(w, "Hoofdmenu");
    std::vector<std::string> chosen;
    m.on_accepted = [&](const Event& e) {
      const std::string& name = w.control(e.control).name;
      chosen.push_back(name);
      if (name == "?PRINTSETUP") w.set_status_text(3, "Printer: PDF");
      // Disables the menu around the item, not the item itself, so the refusal further on shows
      // that an item depends on the menus that hold it.
      if (name == "?EXPORTJOURNAAL") w.disable(w.id_of("?EXPORT"));
      if (name == "?EXIT") return Next::Close;
      return Next::Handled;
    };
    // Status bar sections count from one, so 4 is the last of the four. The text is set before the
    // loop starts and must already be there in the first screen.
    w.set_status_text(4, "Gebruiker: Jansen");
    w.set_mdi_look({.tabs = true, .tabs_at_bottom = true, .tab_style = 7, .scroll_bars = true});
    m.run();
    // The window still exists after its loop has ended, so the check mark can be read here. The
    // handler never touched it: choosing the item is what turned it over.
    chosen.push_back(w.checked(w.id_of("?RASTER")) ? "raster aan" : "raster uit");
    return chosen;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.kind(), WindowKind::Frame);
  // An unknown tab style is the standard one.
  EXPECT_EQ(s.snapshot()->mdi_look, (MdiLook{.tabs = true, .tabs_at_bottom = true, .tab_style = 0, .scroll_bars = true}));
  std::vector<MenuEntry> bar = s.menu_bar();
  ASSERT_EQ(bar.size(), 3u);
  EXPECT_EQ(bar[1].name, "?PROJECTENDOSSIER");
  EXPECT_FALSE(bar[1].menu);
  // Takes out the item that stands on the bar by itself, so bar[1] is the ?WINDOWMENU menu from
  // here on. This changes only the test's copy: a fresh menu_bar() further down has that menu at
  // [2] again.
  bar.erase(bar.begin() + 1);
  EXPECT_EQ(bar[0].text, "&Bestand");
  ASSERT_EQ(bar[0].items.size(), 4u);
  EXPECT_EQ(bar[0].items[0].help, "Printer kiezen");
  EXPECT_TRUE(bar[0].items[1].menu);
  EXPECT_EQ(bar[0].items[1].items.at(0).name, "?EXPORTJOURNAAL");
  EXPECT_TRUE(bar[0].items[2].separator);
  EXPECT_EQ(bar[0].items[3].key, ctrl(letter('q')));
  // The value has three states: false is an item that can carry a check mark and has none, and no
  // value at all is an item without one, like ?TILE.
  EXPECT_EQ(bar[1].items[1].checked, std::optional<bool>(false));
  EXPECT_EQ(bar[1].items[0].checked, std::nullopt);
  EXPECT_TRUE(bar[1].items[2].hidden);

  EXPECT_EQ(s.status(), (std::vector<std::string>{"", "", "", "Gebruiker: Jansen"}));
  s.choose_menu("?PRINTSETUP");
  EXPECT_EQ(s.status(3), "Printer: PDF");
  EXPECT_THROW(s.status(5), DriverError);
  s.choose_menu("?EXPORTJOURNAAL");
  EXPECT_THROW(s.choose_menu("?EXPORTJOURNAAL"), DriverError);  // its menu is disabled now
  EXPECT_THROW(s.choose_menu("?HIDDEN"), DriverError);
  EXPECT_THROW(s.choose_menu("?BUTTON:BASIS"), DriverError);  // a button, not a menu item
  s.choose_menu("?RASTER");
  EXPECT_EQ(s.menu_bar()[2].items[1].checked, std::optional<bool>(true));
  s.press("?BUTTON:BASIS");
  s.choose_menu("?TILE");
  s.choose_menu("?PROJECTENDOSSIER");
  s.choose_menu("?EXIT");
  // Each choice that got through is listed once, in order, toolbar button included; the refused
  // choices left no trace.
  EXPECT_EQ(run.result(), (std::vector<std::string>{"?PRINTSETUP", "?EXPORTJOURNAAL", "?RASTER", "?BUTTON:BASIS",
                                                    "?TILE", "?PROJECTENDOSSIER", "?EXIT", "raster aan"}));
}

TEST(WindowModel, TimerEventsArriveUntilTheTimerStops) {
  Driver d;
  auto run = d.start("Klok", [] {
    WindowSpec spec{.caption = "Klok", .timer = 1};
    Window w(std::move(spec));
    Scripted m(w, "Klok");
    int ticks = 0;
    m.on_window_event = [&](const Event& e) {
      // The kind is tested first, so other window events are not counted. Completion is posted at
      // the third tick exactly; a tick handled after that would make the result 4.
      if (e.kind == EventKind::Timer && ++ticks == 3) m.post_completed();
      return Next::Default;
    };
    m.run();
    return ticks;
  });
  EXPECT_EQ(run.result(), 3);
}

TEST(HeadlessDriver, FollowsWindowsOnThreadsThatItsProceduresStart) {
  Driver d;
  auto run = d.start("Hoofdmenu", [] {
    WindowSpec spec{.caption = "Hoofdmenu"};
    spec.controls = {button("?Lijst", "Lijst")};
    Window w(std::move(spec));
    Scripted m(w, "Hoofdmenu");
    m.on_accepted = [](const Event&) {
      // Started by the procedure and not by the driver, so the test has no run for this thread and
      // must find its window by name with wait_for. The handler returns at once, unlike one that
      // runs a second window itself.
      rt::start("Lijst", [] {
        WindowSpec spec2{.caption = "Lijst"};
        spec2.controls = {button("?OK", "OK")};
        Window w2(std::move(spec2));
        WindowManager m2(w2, "Lijst");
        m2.set_ok_control(w2.id_of("?OK"));
        m2.run();
      });
      return Next::Handled;
    };
    m.run();
  });
  run.screen().press("?Lijst");
  Screen lijst = d.wait_for("Lijst");
  EXPECT_NE(lijst.ref().thread(), run.thread());
  EXPECT_FALSE(run.screen().snapshot()->blocked);  // a window of another thread blocks nothing
  lijst.press("?OK");  // its thread ends rather than becoming idle again
  EXPECT_FALSE(lijst.open());
  run.screen().close();
  run.result();
}

TEST(HeadlessDriver, HandsOnWhatAProcedureThrew) {
  Driver d;
  // The return type has to be written out, since a body that only throws would be taken to return
  // void. The exception crosses to the test thread and is thrown again when the result is asked
  // for.
  auto run = d.start("Fout", []() -> int { throw std::runtime_error("kapot"); });
  EXPECT_THROW(run.result(), std::runtime_error);
}

// Gives a test a temporary folder for its settings and removes it afterwards, so that no placement
// is left for another run to find.
class Placement : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = ovtest::make_temp_folder("ovrim-ui");
  }
  void TearDown() override {
    // With an error code remove_all reports a failure instead of throwing, so a file still in use
    // does not fail the test during clean-up.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::filesystem::path folder_;
};

TEST_F(Placement, AWindowOpensWhereTheUserLeftItAndCloseControlsGiveTheirResponses) {
  // Declared before the driver and so destroyed after it, because the procedures on the driver's
  // threads hold a reference to it.
  SettingsStore store("Ovrim27", folder_);
  Driver d;
  auto procedure = [&store] {
    WindowSpec spec{.caption = "Plaats", .resizable = true};
    spec.controls = {button("?OK", "OK"), button("?Annuleren", "Annuleren"), button("?Sluiten", "Sluiten").hidden()};
    Window w(std::move(spec));
    WindowManager m(w, "UpdatePlaats");
    m.set_settings(&store);
    m.set_ok_control(w.id_of("?OK"));
    m.set_cancel_control(w.id_of("?Annuleren"));
    return m.run();
  };
  auto first = d.start("UpdatePlaats", procedure);
  Screen s = first.screen();
  // Nothing is stored yet, so the window opens with the default placement. This makes the equality
  // in the second run meaningful.
  EXPECT_EQ(s.snapshot()->placement, WindowPlacement{});
  s.resize({10, 20, 300, 200, false});
  s.press("?OK");
  EXPECT_EQ(first.result(), Response::Completed);

  auto second = d.start("UpdatePlaats", procedure);
  // The second run builds a new window from the same spec; the store is all the two share, so the
  // placement can only have come from there.
  EXPECT_EQ(second.screen().snapshot()->placement, (WindowPlacement{10, 20, 300, 200, false}));
  second.screen().press("?Annuleren");
  EXPECT_EQ(second.result(), Response::Cancelled);

  auto third = d.start("UpdatePlaats", procedure);
  // Closing the window without pressing a button counts as cancelling, just as ?Annuleren does.
  // ?Sluiten is hidden and was given no response here.
  third.screen().close();
  EXPECT_EQ(third.result(), Response::Cancelled);
}

}  // namespace
}  // namespace rt::ui
