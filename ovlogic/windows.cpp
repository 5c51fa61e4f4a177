/*
 * Connects the window kit to the two globals through which window procedures receive a request and
 * give a response. A window takes its request first, which clears both globals, runs with the
 * resulting Call, and writes its response last, because windows called in between use the same
 * globals. Calls to other windows set the request, run the procedure and read the response before
 * returning.
 */
#include "ovlogic/windows.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/procedures.h"
#include "ovlogic/addresses.h"
#include "ovlogic/reservations.h"
#include "ovlogic/settings.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/kit/print_options.h"

namespace ovlogic {

// `number` is captured by reference and `reread` as a pointer, so both must outlive the form's use
// of these functions. The first lambda copies `kind` and the second moves it, so they must stay in
// this order.
void reserve_document(rt::ui::FormDecl& form, std::string kind, rt::FieldBase& number, const rt::Key* reread) {
  // What was reserved, for the release: the buffer may hold another record by then.
  const auto held = std::make_shared<std::int32_t>(0);
  form.reserve = [kind, &number, reread, held, table = form.access] {
    *held = static_cast<std::int32_t>(number.get_int());
    if (Ovlogic::UPDATEIPHOLD(kind, *held, 1) != 0) return false;
    if (reread == nullptr) return true;
    // Clearing wipes the key field as well, so the number is put back from `held` before the
    // fetch.
    table->buffer().clear();
    number.set_int(*held);
    if (table->try_fetch(*reread) == rt::data::Status::Ok) return true;
    Ovlogic::UPDATEIPHOLD(kind, *held, 3);
    return false;
  };
  form.release = [kind = std::move(kind), held] { Ovlogic::UPDATEIPHOLD(kind, *held, 3); };
}

rt::ui::Request take_request() {
  const auto request = static_cast<rt::ui::Request>(GLOBALREQUEST);
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  return request;
}

void set_request(rt::ui::Request request) { GLOBALREQUEST = static_cast<std::uint8_t>(request); }

void set_response(rt::ui::Response response) { GLOBALRESPONSE = static_cast<std::uint8_t>(response); }

rt::ui::Response last_response() { return static_cast<rt::ui::Response>(GLOBALRESPONSE); }

void clear_hand_off() { GLO::STARTPROCESS = 0; }

void carry_out_hand_off(std::string_view process, std::int64_t document) {
  if (GLO::STARTPROCESS == 0) return;
  // Cleared before the call, so that a request the procedure sets itself is not wiped afterwards.
  GLO::STARTPROCESS = 0;
  (void)ovbase::call_procedure(process, {std::to_string(document)});
}

rt::ui::Response call_window(const std::function<void()>& procedure, rt::ui::Request request) {
  set_request(request);
  procedure();
  return last_response();
}

rt::ui::Call take_call(rt::SettingsStore* settings) {
  return rt::ui::Call{
      .request = take_request(),
      .refused = [](std::int16_t right) { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right) != 0; },
      .settings = settings,
      .call = [](rt::ui::Procedure procedure, rt::ui::Request request) { return call_window(procedure, request); },
      .call_with =
          [](rt::ui::ArgumentProcedure procedure, std::string_view argument, rt::ui::Request request) {
            // Capturing the view is enough because call_window runs the lambda before it returns.
            return call_window([procedure, argument] { procedure(argument); }, request);
          },
      .call_child =
          [](rt::ui::ChildFormProcedure procedure, rt::ui::Request form, rt::ui::Request request) {
            return call_window([procedure, form] { procedure(form); }, request);
          },
  };
}

void run_list(const rt::ui::ListDecl& list, rt::SettingsStore* settings) {
  const rt::ui::Call call = take_call(settings);
  set_response(rt::ui::run_list(list, call));
}

void run_form(const rt::ui::FormDecl& form, rt::SettingsStore* settings) {
  // Qualified because argument-dependent lookup would also find rt::ui::run_form, which takes a
  // form and a Call too.
  ovlogic::run_form(form, take_call(settings));
}

void run_form(const rt::ui::FormDecl& form, const rt::ui::Call& call) { set_response(rt::ui::run_form(form, call)); }

void run_print_options(const rt::ui::PrintOptionsDecl& options, rt::SettingsStore* settings) {
  const rt::ui::Call call = take_call(settings);
  set_response(rt::ui::run_print_options(options, call));
}

rt::ui::AddressBlock address_block(rt::FieldBase& country, rt::FieldBase& postcode, rt::FieldBase& place) {
  return {.country = &country,
          .postcode = &postcode,
          .place = &place,
          .picture = [](std::string_view land) { return postcode_picture(land); },
          .place_of = [](std::string_view land,
                         std::string_view code) { return Ovlogic::GETPLAATSNAAM(land, postcode_digits(code)); }};
}

void tell(const rt::Message& message) { rt::message_service()->show(message); }

// A plain OK counts as no buttons named, and only then are Yes/No and the default No filled in.
// Other buttons keep their own default, and an answer other than Yes gives false.
bool ask(rt::Message message) {
  if (message.buttons == rt::MessageButtons::Ok) {
    message.buttons = rt::MessageButtons::YesNo;
    message.default_answer = rt::MessageAnswer::No;
  }
  return rt::message_service()->show(message) == rt::MessageAnswer::Yes;
}

void run_window(std::initializer_list<rt::OpenGuard::Table> tables, rt::SettingsStore* settings,
                const std::function<rt::ui::Response(const rt::ui::Call& call)>& body) {
  const rt::ui::Call call = take_call(settings);
  // This answer stands when a table cannot be opened. Windows called by `body` can overwrite it,
  // so the result of `body` is written after it returns.
  set_response(rt::ui::Response::Cancelled);
  if (tables.size() > 0) {
    const rt::OpenGuard open(tables);
    if (open) set_response(body(call));
  } else {
    set_response(body(call));
  }
}

}  // namespace ovlogic
