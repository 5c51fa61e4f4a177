// The window wiring: a window takes its caller's request from the globals, calls the windows
// it opens with theirs, asks the signed-on user's rights and answers in the globals.
#include <gtest/gtest.h>

#include "ovbase/dictionary/globals_session.h"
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

}  // namespace
}  // namespace ovlogic::testing
