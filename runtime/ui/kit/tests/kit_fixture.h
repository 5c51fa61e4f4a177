#pragma once
// The kit's declarations over the window model's small code table (runtime/ui/tests/
// code_table.h), and a Call that records what the window asked of the procedures it calls.

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/kit/print_options.h"
#include "tests/code_table.h"

namespace rt::ui::kit_testing {

using fixture::Tables;

// Stand-ins for the procedures a list calls; the recording Call tells them apart.
inline void CodeForm() {}
inline void CodePrintOptions() {}

// What the windows of a test asked of the procedures they called, across threads.
class Calls {
public:
  void add(std::string what) {
    const std::scoped_lock lock(mutex_);
    calls_.push_back(std::move(what));
  }
  std::vector<std::string> taken() {
    const std::scoped_lock lock(mutex_);
    return std::exchange(calls_, {});
  }

private:
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

// "form 2" for the form called with a change, "print 0" for the print options window.
inline Call recording_call(Request request, SettingsStore* settings, Calls& calls, bool refused = false) {
  return Call{
      .request = request,
      .refused = [refused](std::int16_t) { return refused; },
      .settings = settings,
      .call =
          [&calls](Procedure p, Request r) {
            calls.add(std::string(p == &CodeForm ? "form " : "print ") + std::to_string(static_cast<int>(r)));
            return Response::Cancelled;
          },
  };
}

inline ListDecl code_list(Tables& t) {
  ListDecl b;
  b.procedure = "BrowseCode";
  b.access = &t.access;
  b.relate = &t.relate;
  b.caption = "Codes";
  b.select_caption = "Selecteer een code";
  b.columns = {{.header = "Code", .field = &t.TST.CODE, .width = 28},
               {.header = "Naam", .field = &t.TST.NAAM, .width = 100, .sortable = true}};
  b.orders = {{"Algemeen", &t.TST.CodeKey}, {"Naam", &t.TST.NaamKey}};
  b.expired = &t.TST.VERVALLEN;
  b.expired_text = "Toon vervallen codes";
  b.right = 8;
  b.form = CodeForm;
  b.print_options = CodePrintOptions;
  return b;
}

}  // namespace rt::ui::kit_testing
