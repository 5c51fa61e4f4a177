// The declared print options window: the output choice reaches the report, and what each way
// of closing answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/default_ini.h"
#include "runtime/ui/kit/tests/kit_fixture.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;

// Runs the options window over the code table's fixture. The declarations and the variables they
// are bound to live inside the function given to the driver, so they last as long as the window;
// what a test wants to compare is returned by value from there.
class KitPrintOptionsTest : public CodeTableTest {
protected:
  struct Outcome {
    Response response;
    std::vector<std::string> reports;  // the output of each report run
  };

  // The report only adds the output letter it is given, so the list shows both how often it ran
  // and with which choice. It is filled while the window runs and copied into the outcome
  // afterwards.
  testing::Run<Outcome> options(Request request, bool resizable = false) {
    return driver_->start("PresetCode", [this, request, resizable] {
      std::vector<std::string> reports;
      const PrintOptionsDecl d{.procedure = "PresetCode",
                               .plural = "codes",
                               .report = [&reports](std::string_view output) { reports.emplace_back(output); },
                               .resizable = resizable};
      const Response r = run_print_options(d, recording_call(request, settings_.get(), calls_));
      return Outcome{r, reports};
    });
  }

  // Needed by `recording_call` to build the call; the tests here judge the window by its response
  // and its report, and do not read what is recorded.
  Calls calls_;
};

TEST_F(KitPrintOptionsTest, TheChosenOutputReachesTheReportAndOnlyALookupIsCancelled) {
  struct Case {
    Request request;
    const char* choice;  // empty: left at "Printer"
    const char* button;  // empty: the close box
    Response response;
    std::vector<std::string> reports;
  };
  // With no request, cancelling and the close box answer Completed just as "?OK" does, so only the
  // empty report list tells them apart. With Select the same two ways of closing answer Cancelled.
  // The reports hold the value of a choice, not its text: "Printer" gives "P", "Excel" gives "E".
  for (const Case& c : {Case{Request::None, "", "?OK", Response::Completed, {"P"}},
                        Case{Request::None, "Excel", "?OK", Response::Completed, {"E"}},
                        Case{Request::None, "Excel", "?Annuleren", Response::Completed, {}},
                        Case{Request::None, "", "", Response::Completed, {}},
                        Case{Request::Select, "", "?Annuleren", Response::Cancelled, {}},
                        Case{Request::Select, "", "", Response::Cancelled, {}}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.request)) + " " + c.choice + " " + c.button);
    auto run = options(c.request);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Afdrukken codes");
    // The window opens on "Printer", so the sheet's picture starts hidden; a choice then swaps the
    // two pictures.
    EXPECT_EQ(s.hidden("?ExcelPicture"), true);
    if (*c.choice != '\0') {
      s.choose("?Uitvoer", c.choice);
      EXPECT_TRUE(s.hidden("?PrinterPicture"));
      EXPECT_FALSE(s.hidden("?ExcelPicture"));
    }
    if (*c.button != '\0') s.press(c.button);
    else s.close();
    const Outcome o = run.result();
    EXPECT_EQ(o.response, c.response);
    EXPECT_EQ(o.reports, c.reports);
  }
}

TEST_F(KitPrintOptionsTest, OnlyAWindowDeclaredResizableTakesANewSize) {
  for (bool resizable : {false, true}) {
    auto run = options(Request::None, resizable);
    Screen s = run.screen();
    // Checked both ways, so neither a window that is always resizable nor one that never is would
    // pass.
    EXPECT_EQ(s.snapshot()->resizable, resizable);
    s.close();
    run.result();
  }
}

// Options declared before the output choice stand above it, those after below it, and the
// output's prompt reads as declared; the report finds what the user chose in them.
TEST_F(KitPrintOptionsTest, OptionsStandAboveAndBelowTheOutputChoice) {
  auto run = driver_->start("PresetCode", [this] {
    // Each option writes to its bound variable, and the report reads those variables on "?OK". The
    // start values "A" and 0 differ from what the user picks, so a report that ran before the
    // choices were stored would give "A0P" and not "N1P".
    std::string order = "A";
    std::uint8_t extra = 0;
    std::string heard;
    PrintOptionsDecl d{.procedure = "PresetCode",
                       .plural = "codes",
                       .report = [&](std::string_view output) { heard = order + std::to_string(extra) + std::string(output); },
                       .options = {check("?Extra", "Extra", bind(extra))}};
    // The list's string pairs each text with the value stored for it: choosing "Naam" puts "N" in
    // `order`.
    d.options_before = {row({prompt("Sorteren &op:"), drop_list("?Sorteer", bind(order), "Code|#A|Naam|#N")})};
    d.output_prompt = "&Uitvoer naar:";
    run_print_options(d, recording_call(Request::None, settings_.get(), calls_));
    return heard;
  });
  Screen s = run.screen();
  // Reads the order of the controls from the snapshot. Prompts are noted by their text, which also
  // checks the declared wording of the output's prompt; the other kinds are noted by name.
  std::vector<std::string> order;
  for (const Control& c : s.snapshot()->controls)
    if (c.kind == ControlKind::Prompt || c.kind == ControlKind::DropList || c.kind == ControlKind::Check)
      order.push_back(c.kind == ControlKind::Prompt ? c.text : c.name);
  EXPECT_EQ(order, (std::vector<std::string>{"Sorteren &op:", "?Sorteer", "&Uitvoer naar:", "?Uitvoer", "?Extra"}));
  s.choose("?Sorteer", "Naam");
  s.check("?Extra", true);
  s.press("?OK");
  EXPECT_EQ(run.result(), "N1P");
}

// A window of several kinds of output: its own choices with their pictures (two sharing one),
// a further tab, a hook that follows every accepted control with the output chosen then, and
// one on "OK" that may keep the window open without running the report.
TEST_F(KitPrintOptionsTest, OwnOutputsTabsAndHooksFollowTheUser) {
  auto run = driver_->start("PresetCode", [this] {
    std::string file;
    std::vector<std::string> heard;
    PrintOptionsDecl d{.procedure = "PresetCode",
                       .plural = "codes",
                       .report = [&](std::string_view output) { heard.push_back("report " + std::string(output)); }};
    // Each output gives its text, its value, the name of its picture and the icon. Since "P" and
    // "T" name the same picture, going from one to the other has to leave it in sight; only "W"
    // hides it.
    d.outputs = {{"Printer", "P", "?PrinterPicture", "Icons\\print.ico"},
                 {"Etiketten", "T", "?PrinterPicture", "Icons\\print.ico"},
                 {"Word", "W", "?WordPicture", "Icons\\export_word.ico"}};
    d.general_tab = "&Algemeen";
    d.options = {entry("?Bestand", bind(file), "@s40")};
    d.tabs = {tab("&Filter", {button("?Label", "Label")})};
    // `on_accepted` is not called as the window opens, so the entry's first state has to be set
    // here. Without it "?Bestand" would open enabled while "Printer" is chosen.
    d.before_show = [](Window& w) { w.disable(w.id_of("?Bestand")); };
    // The output passed is already the new one when the accepted control is the choice itself:
    // choosing "Etiketten" is heard as "?Uitvoer T". That lets the hook enable the entry for "W"
    // at once.
    d.on_accepted = [&](Window& w, std::string_view control, std::string_view output) {
      heard.push_back(std::string(control) + " " + std::string(output));
      w.enable(w.id_of("?Bestand"), output == "W");
    };
    // True lets the report run, false keeps the window open. Outputs other than "W" pass without a
    // file; for "W" with an empty `file` the focus goes to the entry, so that the user sees what
    // is asked for.
    d.before_report = [&](Window& w, std::string_view output) {
      if (output != "W" || !file.empty()) return true;
      w.select(w.id_of("?Bestand"));
      return false;
    };
    run_print_options(d, recording_call(Request::None, settings_.get(), calls_));
    return heard;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.value("?Uitvoer"), "P");
  EXPECT_FALSE(s.enabled("?Bestand"));
  EXPECT_FALSE(s.hidden("?PrinterPicture"));
  EXPECT_TRUE(s.hidden("?WordPicture"));
  s.choose("?Uitvoer", "Etiketten");
  EXPECT_FALSE(s.hidden("?PrinterPicture"));
  s.choose("?Uitvoer", "Word");
  EXPECT_TRUE(s.hidden("?PrinterPicture"));
  EXPECT_FALSE(s.hidden("?WordPicture"));
  EXPECT_TRUE(s.enabled("?Bestand"));
  // The output still stands when the user is on another tab: the button there is heard as "?Label
  // W".
  s.choose_tab("?CurrentTab", "&Filter");
  s.press("?Label");
  s.press("?OK");  // no file: the window stays, the focus on the entry
  EXPECT_TRUE(s.open());
  EXPECT_EQ(s.focus(), "?Bestand");
  s.type("?Bestand", "brief.docx");
  s.press("?OK");
  // Neither press of "?OK" is in the list, so `on_accepted` does not hear that button, and the
  // first press left no "report W". Choosing a tab is not heard either.
  EXPECT_EQ(run.result(), (std::vector<std::string>{"?Uitvoer T", "?Uitvoer W", "?Label W", "?Bestand W", "report W"}));
}

TEST_F(KitPrintOptionsTest, AnOptionOfTheSheetFollowsTheOutputChoiceUnderItsOwnCaption) {
  auto run = driver_->start("PresetCode", [this] {
    std::uint8_t extra = 0;
    std::vector<std::string> heard;
    PrintOptionsDecl d{.procedure = "PresetCode",
                       .plural = "codes",
                       .report = [&](std::string_view output) { heard.push_back(std::string(output) + std::to_string(extra)); },
                       .options = {check("?Extra", "Extra", bind(extra))}};
    d.caption = "Codes afdrukken";
    // Unlike `on_accepted`, this hook also runs as the window opens, which is why the option
    // starts disabled without a `before_show`. It changes the bound variable and not the control;
    // the screen shows the new value after the hook.
    d.on_output = [&](Window& w, std::string_view output) {
      heard.push_back("<" + std::string(output));
      w.enable(w.id_of("?Extra"), output == output_sheet);
      if (output != output_sheet) extra = 0;
    };
    run_print_options(d, recording_call(Request::None, settings_.get(), calls_));
    return heard;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Codes afdrukken");
  EXPECT_FALSE(s.control("?Extra").enabled) << "the printer's window opens without the sheet's option";
  s.choose("?Uitvoer", "Excel");
  ASSERT_TRUE(s.control("?Extra").enabled);
  s.check("?Extra", true);
  s.choose("?Uitvoer", "Printer");
  EXPECT_FALSE(s.control("?Extra").enabled);
  EXPECT_EQ(s.value("?Extra"), "0") << "leaving the sheet clears its option on the screen too";
  s.choose("?Uitvoer", "Excel");
  s.check("?Extra", true);
  s.press("?OK");
  // "<P" comes from the opening, the next three from the choices. The report then gives "E1": the
  // tick set before going to the printer was cleared, the one set after coming back counts.
  EXPECT_EQ(run.result(), (std::vector<std::string>{"<P", "<E", "<P", "<E", "E1"}));
}

// A document's window: a printer with its dialog, a list of layouts, an output that sends with
// its recipient and files to send along, and an option a key switches on. What each output
// asks for shows and follows the choice; the report finds the user's choices.
TEST_F(KitPrintOptionsTest, PrinterLayoutsRecipientAndMarkedFilesFollowTheOutput) {
  // What the report found and which files were opened, kept apart because a file is opened while
  // the window is still up and the report runs only on "?OK".
  struct Heard {
    std::string report;
    std::vector<std::string> opened;
  };
  auto run = driver_->start("PresetCode", [this] {
    std::string printer = "Kantoor";
    std::uint8_t layout = 7;  // not among the rows: kept
    std::string email;
    std::uint8_t only = 0;
    std::vector<MarkedFile> files = {{true, "/data/a.pdf"}, {false, "/data/b.pdf"}};
    Heard heard;
    PrintOptionsDecl d{.procedure = "PresetCode", .plural = "codes"};
    d.outputs = {{"Printer", "P", "?IMAGE:PRINTER", "Icons\\print.ico"},
                 {"Excel", "E", "?IMAGE:EXCEL", "Icons\\table_excel.ico"},
                 {"E-mail", "M", "?IMAGE:EMAIL", "Icons\\email_go.ico"}};
    // Opens on the mail although "Printer" is declared first, so the parts that belong to the mail
    // are in sight from the start and those of the printer are not.
    d.first_output = [] { return std::string("M"); };
    // For the outputs in `not_for` the printer's entry is disabled and the button for its dialog
    // is hidden. "P" is not in the list, so choosing it gives both back.
    d.printer = {.printer = &printer, .not_for = {"E", "M"}};
    d.row_choice = {.value = bind(layout), .rows = [] { return std::vector<Choice>{{"Standaard", "1"}, {"Eigen", "20"}}; }};
    // The address opens with the first of `addresses`. The controls in `with` show and hide along
    // with it, here the tab of the files to send.
    d.address = {.address = &email, .addresses = {"inkoop@klant.nl", "jan@klant.nl"}, .with = {"?TabBijlagen"}};
    d.marked_files = {.files = &files, .open = [&heard](const std::string& f) { heard.opened.push_back(f); }};
    d.options = {check("?Alleen", "Alleen leveringen", bind(only)).disabled()};
    d.keyed_options = {{ctrl(letter('L')), "?Alleen"}};
    // Looks at the option's own state and not at the output, so an option the key has switched on
    // keeps its value when the output changes; only a disabled one is set to 0.
    d.on_output = [&only](Window& w, std::string_view) {
      if (!w.control(w.id_of("?Alleen")).enabled) only = 0;
    };
    d.report = [&](std::string_view output) {
      heard.report = std::string(output) + " " + printer + " " + std::to_string(layout) + " " + email + " " +
                     std::to_string(only);
      // One sign per file in the order of `files`: the marks at the start would read " + -".
      for (const MarkedFile& f : files) heard.report += f.marked ? " +" : " -";
    };
    run_print_options(d, recording_call(Request::None, settings_.get(), calls_));
    return heard;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.value("?Uitvoer"), "M");
  EXPECT_FALSE(s.hidden("?IMAGE:EMAIL"));
  EXPECT_TRUE(s.hidden("?IMAGE:PRINTER"));
  EXPECT_FALSE(s.enabled("?LOC:PRINTER"));
  EXPECT_TRUE(s.hidden("?BUTTON:PRINTER"));
  EXPECT_FALSE(s.hidden("?LOC:EMAIL"));
  EXPECT_EQ(s.value("?LOC:EMAIL"), "inkoop@klant.nl");
  EXPECT_EQ(s.control("?LAY:Omschrijving").choices.size(), 2u);

  // Leaving the mail hides the address and its tab and also empties the address, so a report to
  // the printer is not handed an address left over from the mail.
  s.choose("?Uitvoer", "Printer");
  EXPECT_TRUE(s.hidden("?LOC:EMAIL"));
  EXPECT_TRUE(s.hidden("?TabBijlagen"));
  EXPECT_EQ(s.value("?LOC:EMAIL"), "");
  EXPECT_TRUE(s.enabled("?LOC:PRINTER"));
  s.press("?BUTTON:PRINTER");
  // The dialog is a screen of its own, waited for by its caption. The printer in its answer goes
  // into the entry of the window behind it.
  Screen dialog = driver_->wait_for("Selecteer een printer");
  EXPECT_EQ(dialog.dialog().kind, DialogKind::Printer);
  dialog.answer(DialogAnswer{.chosen = true, .printer = "Magazijn"});
  EXPECT_EQ(s.value("?LOC:PRINTER"), "Magazijn");

  s.choose("?Uitvoer", "E-mail");
  EXPECT_EQ(s.value("?LOC:EMAIL"), "inkoop@klant.nl") << "back to the mail: the first address again";
  s.choose("?LOC:EMAIL", "jan@klant.nl");
  EXPECT_FALSE(s.enabled("?Alleen"));
  // The same key switches the option on and off. It is pressed three times in all, with a tick
  // between, so that the last tick is made on an option that was cleared and not one that kept its
  // 1.
  s.key(ctrl(letter('L')));
  ASSERT_TRUE(s.enabled("?Alleen"));
  s.check("?Alleen", true);
  s.key(ctrl(letter('L')));
  EXPECT_FALSE(s.enabled("?Alleen"));
  EXPECT_EQ(s.value("?Alleen"), "0") << "switched off, the option is cleared";
  s.key(ctrl(letter('L')));
  s.check("?Alleen", true);

  ASSERT_EQ(s.control("?BIJLAGEQUEUE").list.rows.size(), 2u);
  // The first cell of a row holds the file's mark as "0" or "1". Both marks are turned round, so
  // the report can only match if each edit reaches its own entry of `files`.
  s.edit_cell("?BIJLAGEQUEUE", 0, 0, "0");
  s.edit_cell("?BIJLAGEQUEUE", 1, 0, "1");
  EXPECT_EQ(s.control("?BIJLAGEQUEUE").list.rows[1].cells[0].text, "1");
  // Opening a row hands the path of that row's file to `open`; row 1 is "/data/b.pdf". It does not
  // depend on the mark.
  s.open_row("?BIJLAGEQUEUE", 1);
  s.choose("?LAY:Omschrijving", "Eigen");
  s.press("?OK");
  const Heard h = run.result();
  // In turn: the output, the printer from the dialog, the layout 20 that "Eigen" stands for in
  // place of 7, the second address, the option ticked, then the first file unmarked and the second
  // marked.
  EXPECT_EQ(h.report, "M Magazijn 20 jan@klant.nl 1 - +");
  EXPECT_EQ(h.opened, std::vector<std::string>{"/data/b.pdf"});
}

// The group choice: its box, off as the window opens, enables the prompt and the list of the
// rows read then; the report takes the group only while the box is on, and a group chosen
// before the box went off comes back with it. It stands where it is declared among the options
// before the output choice.
TEST_F(KitPrintOptionsTest, TheGroupChoiceGivesItsGroupOnlyWhileItsBoxIsOn) {
  struct Case {
    std::vector<bool> boxes;  // the box's states in turn after choosing "Zaden"
    std::int16_t report;      // what the report takes
  };
  // The four lists differ in length, so the length is enough to name the case in the trace. In the
  // third the group 12 has been chosen but the box is off, so the report takes 0.
  for (const Case& c : {Case{{}, 0}, Case{{true}, 12}, Case{{true, false}, 0}, Case{{true, false, true}, 12}}) {
    SCOPED_TRACE(c.boxes.size());
    auto run = driver_->start("PresetCode", [this] {
      std::uint8_t on = 0;
      std::int16_t group = 0;
      std::string order = "C";
      // A start value no case expects: 0 is a valid outcome for "no group", so a report that never
      // ran has to look different.
      std::int16_t heard = -1;
      PrintOptionsDecl d{.procedure = "PresetCode", .plural = "codes"};
      // Both lists are bound to the same variable and both have a row with the value "C", so each
      // opens on a row of its own. They are there to give the group something to stand between.
      d.options_before = {row({prompt("&Magazijn:"), drop_list("?Magazijn", bind(order), "Hal|#C")}),
                          row({prompt("&Sorteren op:"), drop_list("?Sorteer", bind(order), "Code|#C|Naam|#N")})};
      // `before` is a position in `options_before`, counted from 0: 1 puts the box and its list in
      // front of the second row, between "?Magazijn" and "?Sorteer".
      d.group = {.on = &on, .group = &group, .rows = [] {
                   return std::vector<Choice>{{"Kunstmest", "3"}, {"Zaden", "12"}};
                 }, .before = 1};
      // `chosen_group` is asked when the report runs, with the pointers to the box and the group,
      // so it judges the box as the user left it.
      d.report = [&](std::string_view) { heard = chosen_group(d.group); };
      run_print_options(d, recording_call(Request::None, settings_.get(), calls_));
      return heard;
    });
    Screen s = run.screen();
    std::vector<std::string> order;
    for (const Control& ctl : s.snapshot()->controls)
      if (ctl.kind == ControlKind::DropList || ctl.kind == ControlKind::Check) order.push_back(ctl.name);
    EXPECT_EQ(order, (std::vector<std::string>{"?Magazijn", "?LOC:FilterGroep", "?LOC:Groep", "?Sorteer", "?Uitvoer"}));
    EXPECT_EQ(s.text("?LOC:FilterGroep"), "Slechts één artikelgroep afdrukken");
    EXPECT_EQ(s.value("?LOC:FilterGroep"), "0");
    EXPECT_FALSE(s.enabled("?LOC:Groep"));
    EXPECT_FALSE(s.enabled("?LOC:Groep:Prompt"));
    EXPECT_EQ(s.tooltip("?LOC:Groep"), "Selecteer een artikelgroep");
    EXPECT_EQ(s.control("?LOC:Groep").choices, (std::vector<Choice>{{"Kunstmest", "3"}, {"Zaden", "12"}}));
    // The group is chosen only the first time the box goes on. In the case that ends with the box
    // on again, 12 can therefore only come from the earlier choice.
    bool chosen = false;
    for (bool box : c.boxes) {
      s.check("?LOC:FilterGroep", box);
      EXPECT_EQ(s.enabled("?LOC:Groep"), box);
      EXPECT_EQ(s.enabled("?LOC:Groep:Prompt"), box);
      if (box && !chosen) {
        s.choose("?LOC:Groep", "Zaden");
        chosen = true;
      }
    }
    s.press("?OK");
    EXPECT_EQ(run.result(), c.report);
  }
}

// Two filters that exclude each other: ticking one empties and switches off the other and
// disables its box, its own field usable; clearing it empties its value and frees the other.
// The sheet forces the short list on, disabled; the printer gives the box back as it was.
TEST_F(KitPrintOptionsTest, FiltersExcludeEachOtherAndTheSheetForcesItsOption) {
  // Everything the report can see of the filters, compared as one value; a filter that is off must
  // also have left its value empty.
  struct Heard {
    std::uint8_t customer_on, territory_on, short_list;
    std::int32_t customer;
    std::string territory;
    bool operator==(const Heard&) const = default;
  };
  auto run = driver_->start("PresetCode", [this] {
    std::uint8_t customer_on = 0, territory_on = 0, short_list = 0;
    std::int32_t customer = 0;
    std::string territory;
    Heard heard{};
    PrintOptionsDecl d{.procedure = "PresetCode", .plural = "codes"};
    // The prompts are given names of their own here, because `with` lists by name the controls a
    // filter switches, and a prompt has to follow its field.
    d.options_before = {check("?LOC:FilterRelatie", "Slechts één klant afdrukken", bind(customer_on)),
                        row({prompt("&Klant:", "?LOC:Relatie:Prompt"), entry("?LOC:Relatie", bind(customer), "@n_8")}),
                        check("?LOC:FilterRayon", "Slechts één rayon of verkoper afdrukken", bind(territory_on)),
                        row({prompt("&Rayon:", "?LOC:Rayon:Prompt"), entry("?LOC:Rayon", bind(territory), "@s2")})};
    d.options = {check("?LOC:Verkort", "Verkorte lijst afdrukken", bind(short_list))};
    // `on` is the variable behind the box and `check` the box itself; `with` is what the box makes
    // usable and `clear` empties the filter's value. The window works out the exclusion from the
    // entries of this list.
    d.exclusive_filters = {{.on = &customer_on, .check = "?LOC:FilterRelatie",
                            .with = {"?LOC:Relatie", "?LOC:Relatie:Prompt"}, .clear = [&] { customer = 0; }},
                           {.on = &territory_on, .check = "?LOC:FilterRayon",
                            .with = {"?LOC:Rayon", "?LOC:Rayon:Prompt"}, .clear = [&] { territory.clear(); }}};
    d.forced_options = {{.output = "E", .value = &short_list, .control = "?LOC:Verkort"}};
    d.report = [&](std::string_view) { heard = {customer_on, territory_on, short_list, customer, territory}; };
    run_print_options(d, recording_call(Request::None, settings_.get(), calls_));
    return heard;
  });
  Screen s = run.screen();
  for (const char* name : {"?LOC:Relatie", "?LOC:Relatie:Prompt", "?LOC:Rayon", "?LOC:Rayon:Prompt"})
    EXPECT_FALSE(s.enabled(name)) << name;
  EXPECT_TRUE(s.enabled("?LOC:FilterRelatie"));
  EXPECT_TRUE(s.enabled("?LOC:FilterRayon"));
  EXPECT_TRUE(s.enabled("?LOC:Verkort"));
  // With this box on, the customer's box is disabled, so the user has to untick the one before
  // ticking the other; the two flags are never both set here.
  s.check("?LOC:FilterRayon", true);
  EXPECT_TRUE(s.enabled("?LOC:Rayon"));
  EXPECT_FALSE(s.enabled("?LOC:FilterRelatie"));
  s.type("?LOC:Rayon", "JA");
  s.check("?LOC:FilterRayon", false);
  // Unticking has emptied "JA". The value is stripped first so that blanks from the entry's
  // picture do not count as content.
  EXPECT_EQ(rt::stripped(s.value("?LOC:Rayon")), "");
  EXPECT_FALSE(s.enabled("?LOC:Rayon"));
  EXPECT_TRUE(s.enabled("?LOC:FilterRelatie"));
  s.check("?LOC:FilterRelatie", true);
  EXPECT_TRUE(s.enabled("?LOC:Relatie"));
  EXPECT_FALSE(s.enabled("?LOC:FilterRayon"));
  s.type("?LOC:Relatie", "710");
  s.choose("?Uitvoer", "Excel");
  // The output "E" sets the bound value to 1 and disables the box, so the user cannot take the
  // option off while the sheet is chosen.
  EXPECT_EQ(s.value("?LOC:Verkort"), "1");
  EXPECT_FALSE(s.enabled("?LOC:Verkort"));
  s.choose("?Uitvoer", "Printer");
  EXPECT_TRUE(s.enabled("?LOC:Verkort"));
  // Going back enables the box but leaves the 1 that the sheet set. It is unticked by hand here,
  // which is where the 0 for `short_list` in the result comes from.
  EXPECT_EQ(s.value("?LOC:Verkort"), "1");
  s.check("?LOC:Verkort", false);
  s.press("?OK");
  EXPECT_EQ(run.result(), (Heard{1, 0, 0, 710, ""}));
}

// A window that names its entry opens with the output kept under it and keeps the one chosen
// on "OK", before the report runs; "Annuleren" keeps nothing, and a kept value that is not
// among the choices opens with the first. A window without an entry keeps nothing.
TEST_F(KitPrintOptionsTest, AKeptOutputComesBackWhenTheWindowOpensAgain) {
  set_default_ini_folder(folder_);
  // The destructor sets the folder back however the test ends, also when the ASSERT further down
  // returns early; otherwise later tests would go on using this test's folder.
  struct Reset {
    ~Reset() { set_default_ini_folder({}); }
  } reset;
  // Opens the window once and gives "<output at opening> <output reported>/<value in the ini>",
  // with "+sheet" where the sheet's picture shows. The ini is read inside the report, which proves
  // the choice was kept before the report ran. For an empty `kept` the value under "Codes" is read
  // instead, to show that it was left alone.
  const auto open = [this](std::string kept, const char* choice, const char* button) {
    auto run = driver_->start("PresetCode", [this, kept] {
      std::string heard;
      PrintOptionsDecl d{.procedure = "PresetCode", .plural = "codes"};
      d.kept_output = kept;
      d.report = [&heard, kept](std::string_view output) {
        heard = std::string(output) + "/" + default_ini().get("Uitvoer", kept.empty() ? "Codes" : kept, "-");
      };
      run_print_options(d, recording_call(Request::None, settings_.get(), calls_));
      return heard;
    });
    Screen s = run.screen();
    const std::string shown = s.value("?Uitvoer") + (s.hidden("?ExcelPicture") ? "" : "+sheet");
    if (*choice != '\0') s.choose("?Uitvoer", choice);
    s.press(button);
    return shown + " " + run.result();
  };
  // The calls build on each other through the ini, so their order matters: the second keeps "E",
  // the third opens with it and cancels after choosing the printer, and the fourth finds "E" still
  // there. After a cancel nothing follows the blank, since no report ran.
  EXPECT_EQ(open("Codes", "", "?OK"), "P P/P");
  EXPECT_EQ(open("Codes", "Excel", "?OK"), "P E/E");
  EXPECT_EQ(open("Codes", "Printer", "?Annuleren"), "E+sheet ");
  EXPECT_EQ(open("Codes", "", "?OK"), "E+sheet E/E");
  EXPECT_EQ(open("Andere", "", "?OK"), "P P/P") << "each report keeps its own";
  EXPECT_EQ(open("", "", "?OK"), "P P/E") << "a window without an entry opens with the printer and keeps nothing";
  // "X" is the value of no choice. The window opens on "P", and "?OK" then writes "P" over it.
  ASSERT_TRUE(default_ini().put("Uitvoer", "Codes", "X"));
  EXPECT_EQ(open("Codes", "", "?OK"), "P P/P");
}

TEST_F(KitPrintOptionsTest, AWindowThatStaysOpenRunsTheReportOnEachOkUntilCancelled) {
  for (const char* end : {"?Annuleren", "", "?OK"}) {
    SCOPED_TRACE(*end != '\0' ? end : "the close box");
    auto run = driver_->start("PresetCode", [this] {
      std::vector<std::string> reports;
      PrintOptionsDecl d{.procedure = "PresetCode", .plural = "codes",
                         .report = [&reports](std::string_view output) { reports.emplace_back(output); }};
      // Open until a third run.
      d.stays_open = [&reports] { return reports.size() < 3; };
      const Response r = run_print_options(d, recording_call(Request::None, settings_.get(), calls_));
      return Outcome{r, reports};
    });
    Screen s = run.screen();
    s.press("?OK");
    s.choose("?Uitvoer", "Excel");
    s.press("?OK");
    if (*end != '\0') s.press(end);
    else s.close();
    const Outcome o = run.result();
    EXPECT_EQ(o.response, Response::Completed);
    // The third run reports "E" again, because the choice made before the second run still stands
    // while the window is open. Cancelling or closing after two runs keeps those two reports and
    // still answers Completed.
    EXPECT_EQ(o.reports, std::string(end) == "?OK" ? (std::vector<std::string>{"P", "E", "E"})
                                                   : (std::vector<std::string>{"P", "E"}));
  }
}

}  // namespace
}  // namespace rt::ui::kit_testing
