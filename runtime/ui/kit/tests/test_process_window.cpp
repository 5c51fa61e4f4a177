// The declared process window: work on a worker while the window answers, a failure and a
// second try, a stop asked first; work in steps on the window's own thread, stopped between two
// steps.
#include "runtime/ui/kit/process_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/ui/desktop.h"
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

// A request merely waited for: the window shows what it sends, and "Annuleren" stops it without
// a question.
TEST_F(ProcessWindowTest, WithoutAQuestionAnnulerenStopsAtOnceAndThePromptShowsWhatIsSent) {
  auto run = driver_.start("PostSomething", [] {
    ProcessWindowDecl d{.procedure = "PostSomething", .caption = "Verzenden", .prompt = "SOAP bericht:",
                        .prompt_text = "17", .start_at_once = true, .busy_status = "Bezig",
                        .stopped_status = "Gestopt"};
    d.prepare = [](Window&) {
      return ProcessWork{.run = [](const std::atomic<bool>& stop) {
                           while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                           return std::string("gestopt");
                         },
                         .refusal = {}};
    };
    return run_process_window(d, Call{});
  });
  Screen w = run.screen();
  EXPECT_EQ(w.text("?Onderwerp"), "17");
  EXPECT_TRUE(ovtest::eventually([&] { return w.text("?Status") == "Bezig"; }));
  w.press("?Annuleren");
  EXPECT_EQ(run.result(), Response::Cancelled);
}

// The user's click on "Annuleren" of the window captioned `caption`, as the desktop sends it,
// without waiting for the window's thread (which is busy).
void click_cancel(const std::string& caption) {
  for (const WindowRef& ref : open_windows())
    if (const auto s = ref.snapshot(); s && s->caption == caption)
      if (const Control* c = s->find("?Annuleren")) ref.post({.kind = EventKind::Accepted, .control = c->id});
}

// Three steps on the window's own thread, one after the other, the bar following them; or the
// user stops the work while the second runs (and says Yes): the third is never taken.
TEST_F(ProcessWindowTest, WorkInStepsRunsOnTheWindowsThreadAndStopsBetweenTwoSteps) {
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "done");
    std::vector<std::string> seen;  // per step: its number and the bar before it
    std::thread::id window_thread, step_thread;
    std::promise<void> second_runs, go_on;
    // The user, who clicks while the second step runs.
    std::thread user([&] {
      if (!stop) return;
      second_runs.get_future().wait();
      click_cancel("Ophalen");
      go_on.set_value();
    });
    auto run = driver_.start("FetchSteps", [&] {
      window_thread = std::this_thread::get_id();
      ProcessWindowDecl d{.procedure = "FetchSteps", .caption = "Ophalen", .start_at_once = true,
                          .stopped_status = "Gestopt", .stop_title = "Stoppen", .stop_question = "Nog bezig. Stoppen?"};
      int done = 0;
      d.prepare = [&](Window& w) {
        return ProcessWork{.step = [&](std::string&) {
                             step_thread = std::this_thread::get_id();
                             ++done;
                             seen.push_back(std::to_string(done) + "@" + w.control(w.id_of("?Progress")).value);
                             if (stop && done == 2) {
                               second_runs.set_value();
                               go_on.get_future().wait();
                             }
                             return done < 3;
                           },
                           .steps = 3};
      };
      d.done = [&done](Window&) { done = 100; };
      const Response r = run_process_window(d, Call{});
      return Outcome{r, done};
    });
    if (stop) {
      Screen ask = run.screen();
      EXPECT_EQ(ask.message().text, "Nog bezig. Stoppen?");
      ask.answer(MessageAnswer::Yes);
    }
    const Outcome o = run.result();
    user.join();
    EXPECT_EQ(step_thread, window_thread);
    EXPECT_EQ(o.response, stop ? Response::Cancelled : Response::Completed);
    EXPECT_EQ(o.done, stop ? 2 : 100);
    const std::vector<std::string> expected =
        stop ? std::vector<std::string>{"1@0", "2@33"} : std::vector<std::string>{"1@0", "2@33", "3@66"};
    EXPECT_EQ(seen, expected);
  }
}

}  // namespace
}  // namespace rt::ui::kit_testing
