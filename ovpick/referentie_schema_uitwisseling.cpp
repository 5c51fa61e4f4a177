/*
 * Writes the reference chart to an XML file and replaces the chart from such a file, each with a
 * window that shows the progress. For the export a process manager walks a view of the table and
 * hands each record to a writer, whose file takes its final place only at the commit. For the
 * import a window checks the input and then runs a replacement job in short slices from its timer,
 * so that it can still take a cancel in between. The writer and the job hold the outcome and the
 * reason of a failure, which the code here turns into messages.
 */
#include "ovpick/referentie_schema_uitwisseling.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/windows.h"
#include "ovpick/ovpick.h"
#include "ovpick/referentie_schema_uitwisseling_xml.h"
#include "runtime/core/ini.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace ovpick {

namespace {

namespace fs = std::filesystem;
using rt::ui::ControlId;
using rt::ui::Next;

constexpr const char* export_failed = "Het Referentie Grootboekschema kon niet worden geëxporteerd.";

// The reason goes behind a bar, which starts a new line in the message; without a reason no bar is
// added, so no empty line shows.
void show_failure(std::string text, const std::string& why = {}) {
  if (!why.empty()) text += "|" + why;
  ovlogic::tell(
      {.title = "Fout", .text = std::move(text), .icon = rt::MessageIcon::Stop, .buttons = rt::MessageButtons::Ok});
}

// ------------------------------------------------------------------------------------------
// Export

class ExportProcess final : public rt::ui::ProcessManager {
public:
  // The writer is only borrowed: the caller must have begun it, must keep it alive until run() has
  // returned, and commits or abandons it afterwards.
  ExportProcess(rt::ui::Window& w, rt::View& view, rgs::Writer& writer)
      : ProcessManager(w, "ExportReferentieGrootboekschema", view, *Access::REFERENTIEGROOTBOEKSCHEMA),
        writer_(writer) {
    set_percent_suffix(" Voltooid");
  }

  // Set when the writer did not take a record. The caller reads it after run() to know why the
  // process was closed.
  bool write_failed = false;

  bool init() override {
    if (!ProcessManager::init()) return false;
    window().set_caption("Processing Records");
    return true;
  }

  // Works on the record now in the RGS buffer. The level is a number and is written as plain
  // digits, 3 as "3"; the other fields go over as they are, without trimming here. The first
  // record the writer does not take ends the run.
  Next take_record() override {
    const rgs::Account a{RGS.CODE.str(),
                         RGS.NUMMER.str(),
                         RGS.OMSCHRIJVING.str(),
                         RGS.DC.str(),
                         std::to_string(RGS.NIVEAU.value()),
                         RGS.OMSLAGCODE.str()};
    if (writer_.add(a)) return Next::Default;
    write_failed = true;
    return Next::Close;
  }

private:
  rgs::Writer& writer_;
};

std::string version_comment() {
  return std::string(CON::APPLICATIE) + " Versie " + CON::VERSIE.to_string() + " Build " + std::to_string(CON::BUILD);
}

// ------------------------------------------------------------------------------------------
// Import

fs::path import_folder() {
  // With an error code current_path does not throw but gives an empty path on failure. The working
  // folder serves as the default when the ImportFolder setting is read.
  std::error_code ec;
  const fs::path working = fs::current_path(ec);
  const rt::IniFile appset{fs::path(CON::VOORKEUREN.get())};
  return fs::path(ovlogic::read_appset(appset, "ImportFolder", working));
}

// The variables behind the window's controls. Both the window specification and ImportWindow refer
// to them, so they must be created before the window and outlive it.
struct ImportLocals {
  std::string bron;          // LOC:BRON
  std::string verwijderen;   // LOC:VERWIJDEREN: "", "Ja" or "Nee" as chosen
  std::string status = "Voortgang";
  int percent = 0;
};

// The control names are the link with ImportWindow, whose constructor looks its ids up by the same
// texts; a name changed here has to change there too.
rt::ui::WindowSpec import_spec(ImportLocals& l) {
  using namespace rt::ui;
  ControlSpec source = entry("?LOC:BRON", bind(l.bron), "@s255");
  source.width(60);
  ControlSpec choose = button("?Bestand", "");
  choose.icon("Icons\\magnifier.ico").tip("Selecteer importbestand");
  // The choices start with an empty one, so nothing is chosen beforehand; start() does not go on
  // until the user has picked Ja or Nee.
  ControlSpec drop = drop_list("?LOC:VERWIJDEREN", bind(l.verwijderen), "|Ja|Nee");
  drop.width(8);
  // The bar and the status line stay hidden until a run starts: start() shows them and
  // ready_again() hides them again.
  ControlSpec bar = progress("?Voortgang", 0, 100);
  bar.bind(bind(l.percent)).hidden();
  ControlSpec status = string("?Status", bind(l.status));
  status.width(60).hidden();
  WindowSpec spec{.caption = "Importeren Referentie Grootboekschema", .icon = "Icons\\inbox_download.ico"};
  spec.controls = {
      sheet("?CurrentTab",
            {tab("Algemeen",
                 {
                     row({prompt("&Bronbestand:"), std::move(source), std::move(choose)}),
                     row({prompt("Bestaande &koppelingen verwijderen:"), std::move(drop)}),
                     std::move(bar),
                     std::move(status),
                 })}),
      row({button("?Start", "Start").default_button(), button("?Annuleren", "Annuleren").tip("Bewerking annuleren")}),
  };
  return spec;
}

// Without run_ the window waits for input. From start() on, run_ holds the job, the timer drives
// it and the input controls are disabled. end() and stop() turn the timer off and release the job;
// after that the window can start another run, except after a success.
class ImportWindow final : public rt::ui::WindowManager {
public:
  ImportWindow(rt::ui::Window& w, ImportLocals& l, fs::path folder)
      : WindowManager(w, "ImportReferentieGrootboekschema"), l_(l), folder_(std::move(folder)) {
    source_ = w.id_of("?LOC:BRON");
    choose_ = w.id_of("?Bestand");
    unlink_ = w.id_of("?LOC:VERWIJDEREN");
    bar_ = w.id_of("?Voortgang");
    status_ = w.id_of("?Status");
    start_ = w.id_of("?Start");
    cancel_ = w.id_of("?Annuleren");
    set_cancel_control(cancel_);
  }

  Next take_accepted(const rt::ui::Event& e) override {
    if (e.control == choose_) {
      choose_file();
      return Next::Handled;
    }
    if (e.control == start_) {
      start();
      return Next::Handled;
    }
    // During a run the button stops the work and the window stays open. At other times it goes on
    // to the base, for which it is the cancel control. The pointer is tested first because run_ is
    // null outside a run.
    if (e.control == cancel_ && run_ && run_->running()) {
      stop();
      return Next::Handled;
    }
    return WindowManager::take_accepted(e);
  }

  Next take_window_event(const rt::ui::Event& e) override {
    // A timer event that arrives when no run is going passes to the base, so tick() can use run_
    // without testing it.
    if (e.kind == rt::ui::EventKind::Timer && run_ && run_->running()) {
      tick();
      return Next::Handled;
    }
    return WindowManager::take_window_event(e);
  }

  // Closing the window in the middle of a run cancels and releases the job before the base takes
  // the close, without the message that stop() gives.
  Next take_close_event() override {
    if (run_ && run_->running()) {
      run_->cancel();
      run_.reset();
    }
    return WindowManager::take_close_event();
  }

private:
  void choose_file() {
    rt::ui::DialogRequest ask{.kind = rt::ui::DialogKind::OpenFile, .title = "Selecteer bestand"};
    ask.filters = {{"XML bestand", "*.xml"}};
    ask.folder = folder_.string();
    ask.file = std::string(rt::rtrim(l_.bron));
    const rt::ui::DialogAnswer answer = rt::ui::show_dialog(ask);
    // A dismissed dialog leaves the earlier name as it was. The entry shows a name set from code
    // only after it is displayed again.
    if (answer.chosen) {
      l_.bron = answer.file;
      window().display(source_);
    }
  }

  // Checks in the order of the controls: a source, its existence, the choice about the links, and
  // last the confirmation. An empty field gets the focus without a message. Each early return
  // comes before the job is created, so nothing has to be undone.
  void start() {
    const std::string source(rt::rtrim(l_.bron));
    if (source.empty()) {
      window().select(source_);
      return;
    }
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as a missing file and does not
    // throw. A folder is turned down as well.
    if (!fs::is_regular_file(fs::path(source), ec)) {
      show_failure("Het door u gekozen bestand bestaat niet.");
      return;
    }
    if (rt::rtrim(l_.verwijderen).empty()) {
      window().select(unlink_);
      return;
    }
    if (!ovlogic::ask({.title = "Importeren",
                       .text = "Weet u zeker dat u het importproces wilt starten?",
                       .icon = rt::MessageIcon::Question,
                       .buttons = rt::MessageButtons::YesNo,
                       .default_answer = rt::MessageAnswer::Yes}))
      return;
    // The choice becomes a yes or no here: "Ja" is compared as "JA" and gives true, "Nee" gives
    // false.
    run_ = std::make_unique<rgs::Replacement>(fs::path(source), rt::upper(rt::rtrim(l_.verwijderen)) == "JA");
    // The job can be over as soon as it is made; end() then reports the result, and the timer and
    // the progress controls are never started.
    if (!run_->running()) {
      end();
      return;
    }
    // With these disabled the input stays as the job received it, and a second start cannot
    // replace a running job.
    for (ControlId id : {source_, choose_, unlink_, start_}) window().disable(id);
    window().unhide(bar_);
    window().unhide(status_);
    l_.percent = 0;
    // Forgetting the phase last shown makes show_progress() write the status text even if this run
    // begins in that same phase.
    shown_phase_.reset();
    show_progress();
    window().set_timer(rt::ui::ProcessManager::default_timer);
  }

  // Most of each tick goes to the work; between ticks the window takes "Annuleren".
  void tick() {
    // The end of the slice is taken from the steady clock, so a change of the system time cannot
    // stretch or shorten it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(80);
    run_->run(until);
    if (run_->running()) {
      show_progress();
    } else {
      // end() releases run_, so nothing after this call may use the job.
      end();
    }
  }

  // Called once at the start and after each slice that leaves the job running. The status text and
  // the bar are redrawn only when their value has changed, which spares the window needless
  // drawing.
  void show_progress() {
    const rgs::Replacement::Phase phase = run_->phase();
    if (phase != shown_phase_) {
      shown_phase_ = phase;
      switch (phase) {
        case rgs::Replacement::Phase::Checking: l_.status = "XML bestand inlezen"; break;
        case rgs::Replacement::Phase::Unlinking: l_.status = "Huidige RGS ontkoppelen"; break;
        case rgs::Replacement::Phase::Emptying: l_.status = "Huidige RGS verwijderen"; break;
        case rgs::Replacement::Phase::Adding: l_.status = "Referentie Grootboekschema inlezen"; break;
        default: break;
      }
      window().display(status_);
    }
    // Checking reports a fraction of its own; the other phases divide the steps done by the total,
    // so the bar can fall back when checking ends. With 2 of 3 steps done it shows 67. A total of
    // zero counts as complete and gives 100, which also avoids the division.
    double fraction = run_->checked_fraction();
    if (phase != rgs::Replacement::Phase::Checking)
      fraction = run_->steps_total() > 0 ? static_cast<double>(run_->steps_done()) / static_cast<double>(run_->steps_total()) : 1;
    const int percent = std::clamp(static_cast<int>(std::lround(fraction * 100)), 0, 100);
    if (percent != l_.percent) {
      l_.percent = percent;
      window().display(bar_);
    }
  }

  // Stopped by "Annuleren" while running: nothing has changed.
  void stop() {
    // The job is cancelled and the timer turned off before the message, which waits for the user.
    // The job itself is released after it, by ready_again().
    run_->cancel();
    window().set_timer(0);
    ovlogic::tell({.title = "Importeren",
                   .text = "Het importeren is geannuleerd; er is niets gewijzigd.",
                   .icon = rt::MessageIcon::Information,
                   .buttons = rt::MessageButtons::Ok});
    ready_again();
  }

  // Brings the window back to its state before the run but keeps the file name and the choice, so
  // the user can correct them and start again. The closing display() shows the bound values anew.
  void ready_again() {
    run_.reset();
    for (ControlId id : {source_, choose_, unlink_, start_}) window().enable(id);
    window().hide(bar_);
    l_.status = "Voortgang";
    window().hide(status_);
    window().display();
  }

  // Reached from tick() when the job has finished, and from start() when it was over at once, in
  // which case no timer was set.
  void end() {
    window().set_timer(0);
    using Phase = rgs::Replacement::Phase;
    switch (run_->phase()) {
      // After a success the window stays open to show the counts. The start button is disabled and
      // the cancel button now reads "Sluiten"; with run_ released, pressing it goes to the base.
      // The return skips ready_again(), which would hide the result and enable the start button.
      case Phase::Done: {
        l_.percent = 100;
        l_.status = "Er zijn " + std::to_string(run_->added()) + " van de " + std::to_string(run_->accounts()) +
                    " items geïmporteerd.";
        // Added only when ledger accounts are left with a code that is gone; one such account gets
        // the singular wording.
        if (run_->orphaned_links() > 0)
          l_.status += " " + std::to_string(run_->orphaned_links()) +
                       (run_->orphaned_links() == 1 ? " grootboekrekening verwijst" : " grootboekrekeningen verwijzen") +
                       " naar een code die niet meer bestaat.";
        window().disable(start_);
        window().set_text(cancel_, "Sluiten");
        window().set_tooltip(cancel_, {});
        window().display();
        run_.reset();
        return;
      }
      // A refused file is explained by the faults found in it, a failed run by the job's own
      // reason. Both leave the window ready for another try.
      case Phase::Refused:
        show_failure(run_->faults().message(run_->file()));
        break;
      case Phase::Failed:
        show_failure("Het Referentie Grootboekschema kon niet worden geïmporteerd; er is niets gewijzigd.",
                     run_->failure());
        break;
      default:
        break;
    }
    ready_again();
  }

  ImportLocals& l_;
  fs::path folder_;
  ControlId source_ = 0, choose_ = 0, unlink_ = 0, bar_ = 0, status_ = 0, start_ = 0, cancel_ = 0;
  std::unique_ptr<rgs::Replacement> run_;
  std::optional<rgs::Replacement::Phase> shown_phase_;
};

}  // namespace

}  // namespace ovpick

void ExportReferentieGrootboekschema() {
  using namespace ovpick;
  ovlogic::take_request();
  // Declared before the writer and the view, and therefore destroyed after them: the guard
  // outlasts everything here that works on the table.
  const rt::OpenGuard open(*Access::REFERENTIEGROOTBOEKSCHEMA);
  if (!open) return;
  const std::string folder = GLO::ADMINMAP.get();
  // The setting can end in blanks, which would otherwise become part of the folder's name.
  const fs::path target = fs::path(std::string(rt::rtrim(folder))) / std::string(rgs::file_name);
  std::error_code ec;
  const bool existed = fs::exists(target, ec);
  // Declining to overwrite is reported with the same message as a failed export. Whether the file
  // existed is kept, because the message after a cancel depends on it too.
  if (existed && !ovlogic::ask({.title = "Bevestiging",
                                .text = "Wilt u het bestaande bestand overschrijven?|" + target.string(),
                                .icon = rt::MessageIcon::Question,
                                .buttons = rt::MessageButtons::YesNo,
                                .default_answer = rt::MessageAnswer::Yes})) {
    show_failure(export_failed);
    return;
  }
  // Written beside the old file and put in its place at the end: the old file stays as it was
  // until the new one is whole.
  rgs::Writer writer;
  if (!writer.begin(target, version_comment(), rgs::timestamp(std::chrono::system_clock::now()))) {
    show_failure(export_failed, writer.why());
    return;
  }
  // The view is ordered by the code key, and the process gets that same key for its progress, so
  // the bar follows the order in which the records are read and written.
  rt::View view(*Access::REFERENTIEGROOTBOEKSCHEMA);
  view.order(&RGS.CodeKey);
  rt::ui::Window w(rt::ui::progress_window_spec("Referentie Grootboekschema exporteren", ""));
  ExportProcess process(w, view, writer);
  process.set_settings(Ovpick::settings());
  process.set_progress_key(RGS.CodeKey);
  process.set_timer(rt::ui::ProcessManager::default_timer);
  process.run();

  using Outcome = rt::ui::ProcessManager::Outcome;
  // Tested before the cancel: a record the writer did not take also closes the process, and that
  // must not be reported as the user's choice.
  if (process.write_failed || process.outcome() == Outcome::Failed) {
    show_failure(export_failed, writer.why());
    return;
  }
  if (process.outcome() == Outcome::Cancelled) {
    // Gives up what was written so far before telling the user that the old file is unchanged or
    // that there is none.
    writer.abandon();
    ovlogic::tell({.title = "Exporteren",
                   .text = std::string("Het exporteren is geannuleerd; ") +
                           (existed ? "het bestaande bestand is niet gewijzigd." : "er is geen bestand geschreven."),
                   .icon = rt::MessageIcon::Information,
                   .buttons = rt::MessageButtons::Ok});
    return;
  }
  // The last step can still fail, so its result is tested too. A success gives no message.
  if (!writer.commit()) show_failure(export_failed, writer.why());
}

void ImportReferentieGrootboekschema() {
  using namespace ovpick;
  ovlogic::take_request();
  ImportLocals l;
  const fs::path folder = import_folder();
  // Proposes the file name the export uses, but in the import folder, which need not be the folder
  // the export writes to.
  l.bron = (folder / std::string(rgs::file_name)).string();
  const rt::OpenGuard open({Relate::REFERENTIEGROOTBOEKSCHEMA, Access::SCHEMA});
  if (!open) return;
  rt::ui::Window w(import_spec(l));
  // The manager looks up its controls in `w`, so the window has to exist first; on return the two
  // are destroyed before `l`, which they refer to.
  ImportWindow window(w, l, folder);
  window.set_settings(Ovpick::settings());
  window.run();
}
