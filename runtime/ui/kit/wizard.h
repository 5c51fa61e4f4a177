#pragma once
// The wizard page engine: a window whose sheet shows one page (one tab) at a time, with
// "Vorige", "Volgende" and a finishing button ("Voltooien", "OK") under it. The engine is a
// component of the window's manager: it takes the page buttons and the finishing button before
// the manager sees them, so a wizard that saves a form's record stays a form.
//
//   WizardSpec spec;
//   spec.pages = {{.check = [&] { return name.empty() ? refuse("?Naam", "Geef een naam op") : passed(); }},
//                 {.skip = [&] { return !with_person; }},
//                 {}};
//   spec.tables = {&access, &years};
//   spec.complete = [&] { return store(); };  // inside one transaction over the tables
//   Wizard wizard(manager, std::move(spec));
//
// Pages follow the sheet's tabs in order. "Volgende" leaves a page only when its check
// passes, and goes to the next page that is not skipped; "Vorige" goes back to the previous
// one that is not skipped, without checks. The finishing button checks every page that is not
// skipped again, first to last; a refusal shows the page of its field, tells its message and
// puts the focus on the field. The buttons follow the page after every move (see FinishLook);
// a hook that changes what is skipped while the user stays on a page calls refresh().
//
// Without a `complete` hook the finishing button goes on to the manager once the checks pass
// (a form then saves its record as any form does); with one, the engine runs it in one
// transaction over `tables`, then `completed` after the commit, and ends the window with the
// response Completed.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/ui/window_manager.h"

namespace rt {
class FileManager;
}

namespace rt::ui {

// What a check or hook answers when it does not let the user on: the control that gets the
// focus, whose page is shown first (empty: the user stays where they are), and the message
// told (empty: the hook has told the user already, or the focus says enough).
struct Refusal {
  std::string field;
  std::string message;
};
using Verdict = std::optional<Refusal>;

inline Verdict passed() { return std::nullopt; }
inline Verdict refuse(std::string field, std::string message = {}) {
  return Refusal{std::move(field), std::move(message)};
}

struct WizardPage {
  // "Volgende" on this page, and the finishing button for every page that is not skipped.
  std::function<Verdict()> check;
  // While it holds the page is passed over, going forward and back.
  std::function<bool()> skip;
  // Each time the page is shown.
  std::function<void()> entered;
};

// How the finishing button stands beside "Volgende".
enum class FinishLook : std::uint8_t {
  // Shown on the last page only, in the place of "Volgende", which is hidden there.
  InsteadOfNext,
  // Always shown, enabled on the last page only; "Volgende" is disabled there.
  BesideNext,
};

// What the tabs of the pages that are not shown do.
enum class OtherPages : std::uint8_t {
  Hidden,    // only the current page's tab is shown
  Disabled,  // all are shown, only the current one can be chosen
};

struct WizardSpec {
  std::string sheet = "?Sheet";
  std::vector<WizardPage> pages;  // one for each tab of the sheet, in order
  std::string previous = "?Vorige";
  std::string next = "?Volgende";
  // Empty: the wizard has none, and its last page's own buttons end it.
  std::string finish = "?OK";
  FinishLook finish_look = FinishLook::InsteadOfNext;
  OtherPages other_pages = OtherPages::Hidden;

  // Tells the user a refusal's message; by default a message box titled "Fout".
  std::function<void(const std::string& message)> tell;

  // The finishing button, once every check passed: `complete` runs inside one transaction
  // over `tables` (none: without one), which commits when it passes and rolls back when it
  // refuses or throws; then `completed` runs after the commit, for what cannot be undone by a
  // rollback (opening what was made). A refusal of `completed` keeps the wizard open; it
  // undoes itself what it must.
  std::vector<FileManager*> tables;
  std::function<Verdict()> complete;
  std::function<Verdict()> completed;
};

class Wizard final : public WindowComponent {
public:
  // Adds itself to the manager; the window need not be open yet.
  Wizard(WindowManager& manager, WizardSpec spec);
  ~Wizard() override;
  Wizard(const Wizard&) = delete;
  Wizard& operator=(const Wizard&) = delete;

  // The page shown, from 1; 0 before the window's first reset.
  int page() const { return page_; }
  // Shows the page (or the nearest one after it that is not skipped, else before it).
  void show(int page);
  // Shows the field's page, tells the message, puts the focus on the field.
  void show_refusal(const Refusal& r);
  // The buttons again, after a hook changed what is skipped.
  void refresh();
  // Every page's check in order, stopping at the first refusal, which is shown; whether all
  // passed.
  bool check_all();

  void reset(bool force) override;
  Next take_event(const Event& e) override;

private:
  int neighbour(int from, int step) const;  // 0 when there is none
  bool skipped(int page) const;
  int page_of(ControlId id) const;
  Next finish();

  WindowManager& manager_;
  Window& window_;
  WizardSpec spec_;
  ControlId sheet_ = 0, previous_ = 0, next_ = 0, finish_ = 0;
  std::vector<ControlId> tabs_;
  int page_ = 0;
};

}  // namespace rt::ui
