#pragma once
// A small window that asks one question and answers its caller with the letter of the button
// the user pressed: "Betaal" 'B', "Incasso" 'I'. Closing it otherwise (the close box, Esc, a
// button without a letter) answers `closed`.
//
//   ChoiceDecl d{.procedure = "GetOpdrachtSoort", .caption = "Kies opdrachtsoort",
//                .lines = {"Wilt u betalings- of incasso-opdrachten invoeren?"},
//                .buttons = {{.text = "&Betaal", .answer = 'B'}, {.text = "&Incasso", .answer = 'I'}}};
//   const char kind = run_choice(d, call);
//
// The question is "?Vraag" (one string per line, "?Vraag2" ...); each button is "?" and its text
// without the "&" ("?Betaal"), in a row under the question, the first the default.

#include <string>
#include <vector>

#include "runtime/ui/kit/call.h"

namespace rt::ui {

struct ChoiceButton {
  std::string text;
  char answer = ' ';  // ' ': the button closes the window unanswered
  std::string tip;
};

struct ChoiceDecl {
  std::string procedure;  // the error context and the key of the kept position
  std::string caption;
  std::string icon;
  std::vector<std::string> lines;
  std::vector<ChoiceButton> buttons;
  char closed = ' ';
};

// The name of a button's control: "?" and its text without "&".
std::string choice_button_name(const ChoiceButton& button);

// Runs the window on the calling thread and answers the letter of the button pressed.
char run_choice(const ChoiceDecl& decl, const Call& call);

}  // namespace rt::ui
