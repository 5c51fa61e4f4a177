#include "ovlogic/windows.h"

#include "ovbase/dictionary/globals_session.h"
#include "ovlogic/requests.h"
#include "ovlogic/settings.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/kit/print_options.h"

namespace ovlogic {

rt::ui::Call take_call(rt::SettingsStore* settings) {
  return rt::ui::Call{
      .request = take_request(),
      .refused = [](std::int16_t right) { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right) != 0; },
      .settings = settings,
      .call = call_window,
  };
}

rt::ui::Response call_window(rt::ui::Procedure procedure, rt::ui::Request request) {
  set_request(request);
  procedure();
  return last_response();
}

void run_list(const rt::ui::ListDecl& list, rt::SettingsStore* settings) {
  const rt::ui::Call call = take_call(settings);
  set_response(rt::ui::run_list(list, call));
}

void run_form(const rt::ui::FormDecl& form, rt::SettingsStore* settings) {
  const rt::ui::Call call = take_call(settings);
  set_response(rt::ui::run_form(form, call));
}

void run_print_options(const rt::ui::PrintOptionsDecl& options, rt::SettingsStore* settings) {
  const rt::ui::Call call = take_call(settings);
  set_response(rt::ui::run_print_options(options, call));
}

}  // namespace ovlogic
