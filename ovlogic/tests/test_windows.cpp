// The window wiring: a window takes its caller's request from the globals, calls the windows
// it opens with theirs, asks the signed-on user's rights and answers in the globals.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/procedures.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "ovlogic/windows.h"

namespace ovlogic::testing {
namespace {

using rt::ui::Request;
using rt::ui::Response;
using Windows = OvlogicTest;

// A window procedure called from the window under test: it notes the request it found.
thread_local int t_inner_request = -1;
void InnerWindow() {
  t_inner_request = static_cast<int>(take_request());
  set_response(Response::Completed);
}

TEST_F(Windows, AWindowTakesItsRequestCallsAnotherWithItsOwnAndAnswersInTheGlobals) {
  set_request(Request::Change);
  bool ran = false;
  run_window({}, nullptr, [&ran](const rt::ui::Call& call) {
    ran = true;
    EXPECT_EQ(call.request, Request::Change);
    EXPECT_EQ(GLOBALREQUEST, 0) << "taken over, so that the windows it calls start clean";
    EXPECT_EQ(call.call_procedure(InnerWindow, Request::Select), Response::Completed);
    EXPECT_EQ(t_inner_request, static_cast<int>(Request::Select));
    return Response::Cancelled;
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(last_response(), Response::Cancelled);
}

TEST_F(Windows, TheRightsAreTheSignedOnUsersAndRightZeroIsNeverRefused) {
  run_window({}, nullptr, [](const rt::ui::Call& call) {
    for (std::uint8_t level : {1, 0}) {
      GLO::USERBEVOEGDHEID[8] = level;
      EXPECT_EQ(call.is_refused(8), level != 0);
    }
    EXPECT_FALSE(call.is_refused(0));
    return Response::Completed;
  });
  EXPECT_EQ(last_response(), Response::Completed);
}

TEST_F(Windows, AWindowWhoseTableCannotBeOpenedDoesNotRunAndIsCancelled) {
  set_request(Request::Insert);
  bool ran = false;
  run_window({static_cast<rt::FileManager*>(nullptr)}, nullptr, [&ran](const rt::ui::Call&) {
    ran = true;
    return Response::Completed;
  });
  EXPECT_FALSE(ran);
  EXPECT_EQ(last_response(), Response::Cancelled);
  EXPECT_EQ(GLOBALREQUEST, 0);
}

// A form that closes asking for its document to be carried on hands it over once: the process
// is called with the document's number, the request is gone after, and a form that did not ask,
// or a process that is not there, calls nothing.
TEST_F(Windows, AFormsHandOffCallsTheProcessOnceForTheDocumentItShowedLast) {
  std::vector<std::string> calls;
  ovbase::set_procedure_finder([&calls](std::string_view name) -> ovbase::NamedProcedure {
    if (name != "PresetVerkoopOrder") return {};
    return [&calls](const std::vector<std::string>& arguments) { calls.push_back(arguments.at(0)); };
  });
  const struct {
    std::uint8_t asked;
    std::string_view process;
    std::vector<std::string> calls;
  } cases[] = {
      {0, "PresetVerkoopOrder", {}},
      {1, "PresetVerkoopOrder", {"4711"}},
      {1, "PresetNietAanwezig", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.asked) + " " + std::string(c.process));
    calls.clear();
    GLO::STARTPROCESS = 1;
    clear_hand_off();
    EXPECT_EQ(GLO::STARTPROCESS, 0) << "a form called afterwards starts without a request";
    GLO::STARTPROCESS = c.asked;  // as the form leaves it when it closes
    carry_out_hand_off(c.process, 4711);
    carry_out_hand_off(c.process, 4711);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(GLO::STARTPROCESS, 0);
  }
  ovbase::set_procedure_finder(nullptr);
}

}  // namespace
}  // namespace ovlogic::testing
