// The declared process window: work on a worker while the window answers, a failure and a
// second try, a stop asked first.
#include "runtime/ui/kit/process_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>

#include "runtime/ui/driver.h"
#include "tests/wait.h"

namespace rt::ui::kit_testing {
namespace {

using rt::MessageAnswer;
using testing::Driver;
using testing::Screen;

// Work the test finishes by hand: each start takes the next answer the test gives.
class ProcessWindowTest : public ::testing::Test {
 protected:
  struct Outcome {
    Response response;
    int done = 0;
  };

  testing::Run<Outcome> open(std::string refusal = {}) {
    return driver_.start("SendSomething", [this, refusal] {
      int done = 0;
      ProcessWindowDecl d{.procedure = "SendSomething", .caption = "Verzenden", .start_text = "Verzenden",
                          .start_at_once = true, .tick = 1, .busy_status = "Bezig", .failed_status = "Mislukt",
                          .stopped_status = "Gestopt", .stop_title = "Stoppen", .stop_question = "Nog bezig. Stoppen?",
                          .failure_title = "Fout", .failure_lead = "Niet gelukt"};
      d.prepare = [this, refusal](Window&) {
        ++starts_;
        if (!refusal.empty() && starts_ == 1) return ProcessWork{.run = {}, .refusal = refusal};
        return ProcessWork{.run = [answer = answer_](const std::atomic<bool>& stop) {
                             auto f = answer->get_future();
                             while (f.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
                               if (stop) return std::string("gestopt");
                             return f.get();
                           },
                           .refusal = {}};
      };
      d.done = [&done](Window&) { ++done; };
      const Response r = run_process_window(d, Call{});
      return Outcome{r, done};
    });
  }
  // Gives the running work its answer and readies the next one.
  void answer(const std::string& error) {
    auto given = answer_;
    answer_ = std::make_shared<std::promise<std::string>>();
    given->set_value(error);
  }

  Driver driver_;
  std::atomic<int> starts_ = 0;
  std::shared_ptr<std::promise<std::string>> answer_ = std::make_shared<std::promise<std::string>>();
};

TEST_F(ProcessWindowTest, AFailureIsToldAndTheSecondTryCompletes) {
  auto run = open();
  Screen w = run.screen();
  EXPECT_TRUE(ovtest::eventually([&] { return w.text("?Status") == "Bezig"; }));
  EXPECT_FALSE(w.enabled("?Start"));
  EXPECT_TRUE(ovtest::eventually([&] { return std::stoi(w.value("?Progress")) >= 2; }));
  answer("De server weigert.");
  Screen box = driver_.wait_for("Fout");
  EXPECT_EQ(box.message().title, "Fout");
  EXPECT_EQ(box.message().text, "Niet gelukt||De server weigert.");
  box.answer(MessageAnswer::Ok);
  Screen again = run.screen();
  EXPECT_EQ(again.text("?Status"), "Mislukt");
  EXPECT_EQ(again.text("?Start"), "Opnieuw");
  EXPECT_TRUE(again.enabled("?Start"));
  EXPECT_EQ(again.value("?Progress"), "0");
  again.press("?Start");
  EXPECT_TRUE(ovtest::eventually([&] { return starts_ == 2; }));
  answer({});
  const Outcome o = run.result();
  EXPECT_EQ(o.response, Response::Completed);
  EXPECT_EQ(o.done, 1);
}

TEST_F(ProcessWindowTest, ClosingWhileWorkingAsksAndOnlyYesStopsIt) {
  auto run = open();
  Screen w = run.screen();
  EXPECT_TRUE(ovtest::eventually([&] { return starts_ == 1; }));
  w.press("?Annuleren");
  Screen ask = run.screen();
  EXPECT_EQ(ask.message().title, "Stoppen");
  EXPECT_EQ(ask.message().text, "Nog bezig. Stoppen?");
  ask.answer(MessageAnswer::No);
  EXPECT_EQ(run.screen().text("?Status"), "Bezig");
  EXPECT_FALSE(w.enabled("?Start"));
  w.close();
  run.screen().answer(MessageAnswer::Yes);
  const Outcome o = run.result();  // the worker saw the stop: no failure is told
  EXPECT_EQ(o.response, Response::Cancelled);
  EXPECT_EQ(o.done, 0);
}

TEST_F(ProcessWindowTest, ARefusalIsToldWithoutWorkAndAnIdleWindowClosesWithoutAsking) {
  auto run = open("Geen adres.");
  Screen box = run.screen();
  EXPECT_EQ(box.message().text, "Niet gelukt||Geen adres.");
  box.answer(MessageAnswer::Ok);
  Screen w = run.screen();
  EXPECT_EQ(w.text("?Status"), "Mislukt");
  EXPECT_TRUE(w.enabled("?Start"));
  w.press("?Annuleren");
  const Outcome o = run.result();
  EXPECT_EQ(o.response, Response::Cancelled);
  EXPECT_EQ(starts_, 1);
}

}  // namespace
}  // namespace rt::ui::kit_testing
