#pragma once
// The error object: the numbered messages that record access and the forms report by number,
// and the context (table, field, key, the driver's last error, the running procedure) that is
// set just before a report and substituted into its text.
//
// The context is kept per thread, not per object: every window runs on a thread of its own and
// sets its own procedure name, and the program has one error object that every library and
// thread reports through. Two ErrorObject values on one thread therefore share that thread's
// context; nothing about an ErrorObject is shared between threads except the fixed catalogue.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rt {

// Outcome of an operation and kind of a message; the values are the ones callers test.
enum class Severity : int {
  Benign = 0,    // success; nothing to report
  Question = 1,  // ask the user yes or no
  Program = 2,   // a fault of the program
  Fatal = 3,     // the caller cannot go on
  Cancel = 4,    // the user cancelled
  Notify = 5,    // failed, and the user has been told
};

struct CatalogueMessage {
  int number;
  Severity severity;
  std::string_view title;
  std::string_view text;  // with placeholders; a '|' starts a new line
  // A question that also offers "Annuleren": Yes is Benign, No is Cancel, Annuleren is Notify.
  bool with_cancel = false;
};

// Every numbered message, in number order.
std::span<const CatalogueMessage> message_catalogue();
// Null for a number that is not in the catalogue.
const CatalogueMessage* find_message(int number);

class ErrorObject {
public:
  // Context of the calling thread. Each stays as set until it is set again.
  void set_procedure_name(std::string name);
  std::string procedure_name() const;
  void set_file(std::string display_name);      // %File
  void set_field(std::string description);      // %Field
  void set_key(std::string description);        // %Key
  void set_error(int code, std::string text);   // %ErrorCode, %Error
  void set_file_error(int code, std::string text);  // %FileErrorCode, %FileError (the driver's own)

  // The message's text with the calling thread's context substituted and `message` for
  // %Message; the '|' line breaks stay. %ErrorText is "code - text" of the error (the text
  // alone when the code is 0), followed by " (code - text)" of the file error when one is set.
  // An unknown number is a fault of the caller: std::out_of_range.
  std::string message_text(int number, std::string_view message = {}) const;

  // Shows the message and returns the operation's result:
  //   Question: asks yes/no; Benign for "yes", Cancel for anything else;
  //   Program, Fatal, Notify: shows the message and returns its severity. After Fatal the
  //   caller must not go on; ending the program is the program's decision, not this object's.
  // A program or fatal message names the running procedure on its last line.
  Severity throw_message(int number, std::string_view message = {});
  // The same for message `number` (its title, kind and answers) with a text that says more
  // than the catalogue's can: a duplicate that names the row it duplicates.
  Severity show_as(int number, std::string text);

  // A fault outside the catalogue (an exception that reached the top of a procedure): shown as
  // a program error naming the running procedure; returns Program.
  Severity report_fault(std::string_view what);

  // How many messages this thread has shown, and the number of the last one (0 when none, or
  // when the last was a fault outside the catalogue). A caller that sees the count move while
  // its operation ran knows the user has been told, and shows no second message.
  std::uint64_t reported_count() const;
  int last_reported() const;
};

}  // namespace rt
