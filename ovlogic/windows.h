#pragma once
// The business wiring of the window kit (runtime/ui/kit), once for every library: a declared
// window takes its request from GLOBALREQUEST, asks the signed-on user's rights through
// GETBEVOEGDHEID, calls the windows it opens through GLOBALREQUEST/GLOBALRESPONSE, and answers
// in GLOBALRESPONSE (1 completed, 2 cancelled), as every caller of a list or a form expects.
// A library's procedure is one line:
//
//   void BrowseLand() { ovlogic::run_list(ovcodes::land_list(), Ovcodes::settings()); }
//
// `settings` is the calling library's store of window positions and sort orders.

#include "runtime/ui/kit/call.h"

namespace rt {
class SettingsStore;
}

namespace rt::ui {
struct FormDecl;
struct ListDecl;
struct PrintOptionsDecl;
}  // namespace rt::ui

namespace ovlogic {

// What a window procedure hands the kit: the caller's request, taken over (the request globals
// are cleared at once, so that the windows it calls start clean), the rights, `settings`, and
// the way it calls other window procedures.
rt::ui::Call take_call(rt::SettingsStore* settings);

// Calls a window procedure on this thread with `request` and reads its answer.
rt::ui::Response call_window(rt::ui::Procedure procedure, rt::ui::Request request);

// Run the declared window on the calling thread, from GLOBALREQUEST to GLOBALRESPONSE.
void run_list(const rt::ui::ListDecl& list, rt::SettingsStore* settings);
void run_form(const rt::ui::FormDecl& form, rt::SettingsStore* settings);
void run_print_options(const rt::ui::PrintOptionsDecl& options, rt::SettingsStore* settings);

}  // namespace ovlogic
