#pragma once
// A window around one piece of work that takes a while and must not stop the window answering
// (a mail going out): a progress bar, a status line, a button that starts the work and, after a
// failure or a stop, starts it again under its second text, and "Annuleren".
//
//   ProcessWindowDecl d{.procedure = "WindowSendMail", .caption = "Verzenden e-mail", ...};
//   d.prepare = [&](Window&) { return ProcessWork{.run = [m](const std::atomic<bool>& stop) {
//                                return send(m, stop); }}; };
//   d.done = [&](Window&) { log(); };
//   return run_process_window(d, call);
//
// The work runs on a thread of its own; it answers empty when it succeeded, else the text of
// its failure, and looks at `stop` while it waits. The bar moves on by one every `tick`
// hundredths up to `ceiling` while the work runs (the work tells nothing of its progress), and
// the worker wakes the window when it ends. A success fills the bar, runs `done` on the
// window's thread and closes the window (Completed). A failure shows its message, the status
// `failed_status` and the button's second text; nothing else changes, so the user may try
// again (or, declared `ask_again`, is asked at once). Closing the window while the work runs asks `stop_question` first: No keeps it open and
// working, Yes stops the work and waits for the worker before the window goes (Cancelled);
// without a question "Annuleren" stops it at once (a request that is merely waited for).
// A `prompt` shows a line above the bar: the prompt and its text (what is being sent).
//
// Work in steps (ProcessWork::step) runs on the window's thread instead, a step at a time, and
// stops between two steps when the user closes the window and says Yes.
//
// The controls are "?Progress", "?Status", "?Start" and "?Annuleren", and with a prompt
// "?Onderwerp".

#include <atomic>
#include <functional>
#include <string>

#include "runtime/ui/kit/call.h"

namespace rt::ui {

class Window;

// What the worker does, prepared on the window's thread; or a refusal, told as a failure of
// the work, when there is nothing to do.
struct ProcessWork {
  std::function<std::string(const std::atomic<bool>& stop)> run;
  std::string refusal;
  // Or, in place of `run`, work that needs the window's own thread (its tables: a service asked
  // row by row), done there one step at a time between the window's events, so that the user
  // can stop it between two steps: each call does the next step and answers whether more
  // remain; setting `error` ends the work as a failure. `steps` of them move the bar (0: it
  // moves by one a step).
  std::function<bool(std::string& error)> step;
  int steps = 0;
};

struct ProcessWindowDecl {
  std::string procedure;  // the error context and the key of the kept position
  std::string caption;
  // A line above the bar (empty: none): "SOAP bericht:" and the row's number.
  std::string prompt;
  std::string prompt_text;
  std::string start_text = "Start";
  std::string again_text = "Opnieuw";
  // The button is pressed as the window opens.
  bool start_at_once = false;
  int tick = 25;     // hundredths of a second
  int ceiling = 90;  // percent
  std::string busy_status;     // while the work runs
  std::string failed_status;   // after a failure
  std::string stopped_status;  // after the user stopped it
  // The question before a window closes while the work runs (Yes and No, No the default);
  // empty: it closes and stops the work without asking.
  std::string stop_title;
  std::string stop_question;
  // A failure's message: its title, and the text before the work's own (two line breaks apart;
  // empty: the work's text alone).
  std::string failure_title;
  std::string failure_lead;
  // A failure asks its message as a question (Yes and No, Yes the default): Yes starts the work
  // again at once, No ends the window.
  bool ask_again = false;

  std::function<ProcessWork(Window&)> prepare;
  std::function<void(Window&)> done;
};

// Runs the window on the calling thread: Completed when the work succeeded, else Cancelled.
Response run_process_window(const ProcessWindowDecl& decl, const Call& call);

}  // namespace rt::ui
