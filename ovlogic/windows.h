#pragma once
// The business wiring of the window kit (runtime/ui/kit), once for every library and the
// program's frame: a window takes its request from GLOBALREQUEST, asks the signed-on user's
// rights through GETBEVOEGDHEID, calls the windows it opens through GLOBALREQUEST and
// GLOBALRESPONSE, and answers in GLOBALRESPONSE (1 completed, 2 cancelled), as every caller of
// a list or a form expects. Procedures of other libraries read and write those globals as
// numbers; this program's windows touch them only through these functions.
//
// A library's declared window is one line:
//
//   void BrowseLand() { ovlogic::run_list(ovcodes::land_browse(), Ovcodes::settings()); }
//
// `settings` is the calling library's store of window positions and sort orders.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "runtime/core/messages.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/kit/call.h"

namespace rt {
class FieldBase;
class Key;
class SettingsStore;
}  // namespace rt

namespace rt::ui {
struct AddressBlock;
struct FormDecl;
struct ListDecl;
struct PrintOptionsDecl;
}  // namespace rt::ui

namespace ovlogic {

// ------------------------------------------------------------------------------------------
// Declared windows

// Run the declared window on the calling thread, from GLOBALREQUEST to GLOBALRESPONSE.
void run_list(const rt::ui::ListDecl& list, rt::SettingsStore* settings);
void run_form(const rt::ui::FormDecl& form, rt::SettingsStore* settings);
void run_print_options(const rt::ui::PrintOptionsDecl& options, rt::SettingsStore* settings);
// The same for a form whose declaration was built with `call` (take_call below), which the
// procedure took first because the declaration follows its request.
void run_form(const rt::ui::FormDecl& form, const rt::ui::Call& call);

// A document's reservation for its form (FormDecl::reserve and release), the one way every
// document takes it: through UPDATEIPHOLD, of `kind` ("VKO", "VKF", "IKO") and the value of its
// `number` field in the form's buffer when the form reserves; the release is of the number
// reserved. With `reread` (a key on that field alone) the record is read again once reserved,
// so that a stale buffer is never written back; a record gone meanwhile is released again and
// the form refused.
void reserve_document(rt::ui::FormDecl& form, std::string kind, rt::FieldBase& number,
                      const rt::Key* reread = nullptr);

// An address's country, postcode and place on a form: the postcode picture of the country
// (postcode_picture) and the place its POSTCODE range gives (GETPLAATSNAAM); a postcode no
// range holds keeps the place typed.
rt::ui::AddressBlock address_block(rt::FieldBase& country, rt::FieldBase& postcode, rt::FieldBase& place);

// ------------------------------------------------------------------------------------------
// Telling and asking the user, the one way every window does it: through the program's
// message service (a window in the program, the test's own answers in a test).

// Shows `message` with its button (OK unless it names others).
void tell(const rt::Message& message);
// Asks `message` with Yes and No, No the default, unless it names other buttons: true on Yes.
bool ask(rt::Message message);

// ------------------------------------------------------------------------------------------
// Windows written by hand

// Takes the caller's request, opens `tables` for the run (a table that cannot be opened shows
// its message and the window answers Cancelled), and answers what `body` gives.
void run_window(std::initializer_list<rt::OpenGuard::Table> tables, rt::SettingsStore* settings,
                const std::function<rt::ui::Response(const rt::ui::Call& call)>& body);

// Calls a window procedure on this thread with `request` and gives its answer.
rt::ui::Response call_window(const std::function<void()>& procedure, rt::ui::Request request);

// ------------------------------------------------------------------------------------------
// The globals underneath

// What a window procedure hands the kit: the caller's request, taken over, the rights,
// `settings`, and the way it calls other window procedures.
rt::ui::Call take_call(rt::SettingsStore* settings);

// The caller's request, taken over by the window it called: both globals are cleared at once,
// so that the procedures this window calls in turn start clean.
rt::ui::Request take_request();

// Before calling a form or list on this thread.
void set_request(rt::ui::Request request);

// The called window's answer, and the caller's reading of it afterwards.
void set_response(rt::ui::Response response);
rt::ui::Response last_response();

// A form's hand-off to what follows it: a form that closes on a document to be carried on
// ("Verwerken" on the order, "Factureren" on the invoice) sets GLO::STARTPROCESS, and its
// caller clears that before calling the form and carries it out after: when the form asked,
// the request is cleared and `process` is called by name with the number of the document the
// form showed last (nothing where `process` is not there).
void clear_hand_off();
void carry_out_hand_off(std::string_view process, std::int64_t document);

// The answer of a window that completed, or else cancelled.
using rt::ui::completed_or_cancelled;

}  // namespace ovlogic
