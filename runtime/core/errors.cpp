/*
 * Turns a message number into a box on the screen, and the user's answer into a Severity. The
 * setters keep what was going on (procedure, file, field, key, error codes) in a record per
 * thread; a report finds its number in the fixed table, fills the placeholders from that record
 * and hands the text to one function that shows it and counts it. The context has to be set before
 * the report, because it is read at the moment the text is built. message_text builds the same
 * text without showing or counting anything.
 */
#include "runtime/core/errors.h"
#include "runtime/core/fault.h"

#include "runtime/core/messages.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace rt {

namespace {

// 16, 24, 30 and 47 to 56 serve parts of the runtime that record access never reaches; their
// severities and texts are ours, as is 57: an auto-numbered key at the end of its numbers.
constexpr CatalogueMessage catalogue[] = {
    {1, Severity::Notify, "Record Retrieval Error",
     "Error: (%ErrorText) attempting to access a record from the %File file.  Returning to previous window."},
    {2, Severity::Notify, "Access Denied",
     "Could not get write access to %File so trying read-only."},
    {3, Severity::Question, "Record Added",
     "This record has been added to the file. Do you want to add another record?"},
    {4, Severity::Notify, "Item niet aangemaakt",
     "Er is een fout opgetreden tijdens het aanmaken van een item.|Bestand: %File|Fout: %ErrorText."},
    {5, Severity::Notify, "Add New Record?",
     "Record match not found, do you wish to add a new one?"},
    {6, Severity::Notify, "File Access Error",
     "File %File could not be closed.  Error: %ErrorText."},
    {7, Severity::Notify, "Item niet gewijzigd",
     "Dit item is gewijzigd door een andere gebruiker of proces."},
    {8, Severity::Notify, "Item niet gewijzigd",
     "Dit item is gewijzigd door een andere gebruiker of proces. Deze gegevens worden nu getoond. Gebruik Ctrl+H om uw wijzigingen terug te herstellen."},
    {9, Severity::Notify, "Fout",
     "Dit item is gewijzigd of verwijderd door een andere gebruiker.|Fout: (%ErrorText) voor toegang tot een item van %File bestand."},
    {10, Severity::Question, "Wijzigingen niet opslaan!",
     "Weet u zeker dat u wilt annuleren?"},
    {11, Severity::Question, "Bevestig verwijderen",
     "Weet u zeker dat u het geselecteerde record wilt verwijderen?"},
    {12, Severity::Fatal, "Bestand aanmaken",
     "Fout: (%ErrorText) tijdens het aanmaken %File."},
    {13, Severity::Notify, "Item niet verwijderd",
     "Een fout (%ErrorText) is opgetreden tijdens het verwijderen van een item in het bestand %File"},
    {14, Severity::Notify, "Ongeldige actie",
     "Met dit formulier kunt u geen item verwijderen"},
    {15, Severity::Notify, "Geen unieke waarde",
     "Dubbele waarde niet toegestaan voor index: %Message"},
    {16, Severity::Notify, "SQL Execution Error",
     "Error: (%ErrorText) attempting to execute an SQL statement on the %File file."},
    {18, Severity::Notify, "Fout",
     "De waarde van %Field moet voorkomen in het %Message bestand."},
    {19, Severity::Notify, "Fout",
     "De waarde van %Field moet een van deze zijn: %Message."},
    {20, Severity::Notify, "Fout",
     "De waarde voor %Field moet tussen de waarde %Message liggen."},
    {21, Severity::Notify, "Fout",
     "De waarde van %Field moet lager zijn dan %Message."},
    {22, Severity::Notify, "Fout",
     "De waarde van %Field moet hoger zijn dan %Message."},
    {23, Severity::Notify, "File Load Error",
     "%File File Load Error.  Error: %ErrorText."},
    {24, Severity::Notify, "WMF Parser Error",
     "The picture file %Message could not be opened."},
    {25, Severity::Notify, "Ongeldige actie",
     "Met dit formulier kunt u geen item toevoegen"},
    {26, Severity::Fatal, "Ongeldig bestand",
     "%File heeft een ongeldig formaat.|Fout: %ErrorCode - %Error|Bestandsfout: %FileErrorCode - %FileError|"},
    {27, Severity::Notify, "Transactie fout",
     "Fout: (%ErrorText) bij opzetten van een transactieframe voor bestand %File."},
    {28, Severity::Notify, "Geen items",
     "Er zijn geen gegevens gevonden voor verwerking."},
    {29, Severity::Fatal, "File Access Error",
     "File %File could not be opened.  Error: %ErrorText."},
    {30, Severity::Program, "Procedure not defined",
     "The procedure %Message is not defined."},
    {31, Severity::Notify, "Item niet gewijzigd",
     "Een fout (%ErrorText) is opgetreden tijdens het wijzigen van een item in het bestand %File"},
    {32, Severity::Fatal, "Index niet bijgewerkt",
     "Fout: (%ErrorText) herstellen index voor %File."},
    {33, Severity::Notify, "Ongeldige index",
     "%File index is ongeldig. Bestand her-indexeren."},
    {34, Severity::Notify, "Item niet geladen",
     "Het item is in gebruik door een andere gebruiker of proces in het %File bestand."},
    {36, Severity::Notify, "Referentiële integriteitfout",
     "Dit item is gerelateerd aan een ander bestand %File en kan niet worden verwijderd zolang deze relatie bestaat."},
    {37, Severity::Notify, "Referentiële integriteitfout",
     "Dit item is gerelateerd aan een ander bestand %File. De gekoppelde velden staan geen wijzigingen toe en zijn hersteld naar de originele waarden."},
    {38, Severity::Question, "Auto Increment Error",
     "Attempts to automatically number this record have failed.|File: %File|Key: %Key|Error: %ErrorText.|Try Again?"},
    {39, Severity::Question, "Item niet verwijderd",
     "Er is een fout opgetreden tijdens het verwijderen van dit item. Wilt u het opnieuw proberen?"},
    {40, Severity::Question, "Item niet gewijzigd",
     "Er is een fout opgetreden bij het wijzigen van dit item. Wilt u het opnieuw proberen?", true},
    {41, Severity::Question, "Gegevens opslaan",
     "Wilt u de wijzigingen opslaan?"},
    {42, Severity::Question, "Beginning of File Error",
     "The beginning of the file %File was encountered. Do you want to start again from the end of the file?"},
    {43, Severity::Question, "End of File Error",
     "The end of the file %File was encountered. Do you want to start again from the beginning?"},
    {44, Severity::Notify, "Ongeldige actie",
     "Met dit formulier kunt u geen item wijzigen"},
    {45, Severity::Program, "File Usage Error",
     "Attempt to use file (%File) before it was opened"},
    {46, Severity::Notify, "View Open Error",
     "Error: (%ErrorText) attempting to open the current VIEW. Filter and Range Limits ignored."},
    {47, Severity::Notify, "Unsupported QBE Column",
     "The column %Message cannot be used to query by example."},
    {48, Severity::Notify, "SMTP Error",
     "Error: (%ErrorText) attempting to send mail through the SMTP server %Message."},
    {49, Severity::Notify, "NNTP Error",
     "Error: (%ErrorText) attempting to reach the news server %Message."},
    {50, Severity::Notify, "Winsock Error",
     "Error: (%ErrorText) on the network connection to %Message."},
    {51, Severity::Notify, "WMF Parser Error",
     "The picture file %Message has an unknown format."},
    {52, Severity::Notify, "WMF Parser Error",
     "The picture file %Message is damaged."},
    {53, Severity::Notify, "WMF Parser Error",
     "There is not enough memory to show the picture %Message."},
    {54, Severity::Notify, "WMF Parser Error",
     "The picture file %Message holds a drawing command that cannot be shown."},
    {55, Severity::Notify, "Report Writer Error",
     "The report %Message could not be loaded."},
    {56, Severity::Notify, "Report Writer Error",
     "Error: (%ErrorText) attempting to print the report %Message."},
    {57, Severity::Notify, "Nummering",
     "Alle nummers zijn gebruikt: het hoogste nummer (%Message) is al in gebruik. Vul zelf een nummer in dat nog vrij is."},
};

// Empty, with zero codes, at the start of each thread. A report reads the context without clearing
// it, so a value left by an earlier operation turns up in the next message whose text asks for it.
struct ThreadContext {
  // Has no placeholder: it reaches a message only through with_procedure and report_fault.
  std::string procedure;
  std::string file;
  std::string field;
  std::string key;
  int error_code = 0;
  std::string error;
  // Code 0 together with an empty file_error means there is no driver error; either one being set
  // brings the bracketed part into error_text.
  int file_error_code = 0;
  std::string file_error;
  // Only ever goes up, so a caller compares two readings taken around its operation rather than
  // testing for zero.
  std::uint64_t reported = 0;
  int last_reported = 0;
};

// Each thread has its own copy, so no lock is needed and a report cannot pick up the file name
// that another window has set.
thread_local ThreadContext t_context;

// Code 0 stands for "no number": 0 with "Disk full" gives "Disk full", while 5 with "Disk full"
// gives "5 - Disk full".
std::string code_and_text(int code, const std::string& text) {
  if (code == 0) return text;
  return std::to_string(code) + " - " + text;
}

// Error 5 "Open failed" with file error 32 "in use" gives "5 - Open failed (32 - in use)". The two
// errors are set separately, so a new set_error leaves the old bracketed part standing until
// set_file_error(0, "") removes it.
std::string error_text(const ThreadContext& c) {
  std::string s = code_and_text(c.error_code, c.error);
  // The text counts as much as the code: a file error with code 0 and text "in use" still adds "
  // (in use)".
  if (c.file_error_code != 0 || !c.file_error.empty())
    s += " (" + code_and_text(c.file_error_code, c.file_error) + ")";
  return s;
}

// Placeholders that share a prefix are tried longest first, so "%FileError" is never read as
// "%File" followed by "Error". Substituted values are not scanned again: a field description
// that happens to hold "%File" stays as it is.
std::string substitute(std::string_view text, const ThreadContext& c, std::string_view message) {
  // The first row that matches wins, so the order of the rows is what puts the longest name first.
  // With "%Error" above "%ErrorCode", message 26 would show the error's text followed by "Code". A
  // new placeholder must stand above any row whose name is the beginning of its own. All values
  // are built beforehand, including those the text never names.
  const std::pair<std::string_view, std::string> values[] = {
      {"%ErrorText", error_text(c)},
      {"%ErrorCode", std::to_string(c.error_code)},
      {"%Error", c.error},
      {"%FileErrorCode", std::to_string(c.file_error_code)},
      {"%FileError", c.file_error},
      {"%File", c.file},
      {"%Field", c.field},
      {"%Message", std::string(message)},
      {"%Key", c.key},
  };
  std::string out;
  out.reserve(text.size() + 32);
  std::size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    if (text[i] == '%') {
      for (const auto& [name, value] : values) {
        if (text.substr(i).starts_with(name)) {
          out += value;
          // Steps over the name in the template; the value went to `out` only, so its length plays
          // no part here.
          i += name.size();
          replaced = true;
          break;
        }
      }
    }
    // A '%' that begins no known name is copied like any other character, so "50% korting" comes
    // out unchanged. The step of one also keeps the loop moving.
    if (!replaced) out += text[i++];
  }
  return out;
}

// The lookup for callers that must have a valid number. The fault carries the place of this throw,
// not that of the caller who passed the number, because fault() takes its default location here;
// the number in the text is the lead to follow.
const CatalogueMessage& entry(int number) {
  const CatalogueMessage* m = find_message(number);
  if (!m) rt::fault<std::out_of_range>("no message number " + std::to_string(number));
  return *m;
}

// Counts after the service has returned: a box that is still open is not in the count yet, and if
// the service throws, nothing is counted. The number is kept for last_reported(), with 0 for a
// report outside the catalogue.
MessageAnswer show(Message message, int number) {
  MessageAnswer answer = message_service()->show(message);
  ++t_context.reported;
  t_context.last_reported = number;
  return answer;
}

// The '|' puts the name on a line of its own. With no procedure set the text stays as it is,
// rather than ending in an empty "Procedure:" line.
std::string with_procedure(std::string text) {
  if (!t_context.procedure.empty()) text += "|Procedure: " + t_context.procedure;
  return text;
}

}  // namespace

// A view of the static table itself, so it stays valid for the whole run and nothing is copied.
std::span<const CatalogueMessage> message_catalogue() { return catalogue; }

// A binary search, so the rows must stay in ascending order of number; a row out of place could be
// missed. Gaps are fine: 17 lands on the row of 18, the numbers differ and the result is null. The
// pointer refers to the static table and is not to be freed.
const CatalogueMessage* find_message(int number) {
  auto it = std::lower_bound(std::begin(catalogue), std::end(catalogue), number,
                             [](const CatalogueMessage& m, int n) { return m.number < n; });
  return it != std::end(catalogue) && it->number == number ? &*it : nullptr;
}

void ErrorObject::set_procedure_name(std::string name) { t_context.procedure = std::move(name); }
std::string ErrorObject::procedure_name() const { return t_context.procedure; }
void ErrorObject::set_file(std::string display_name) { t_context.file = std::move(display_name); }
void ErrorObject::set_field(std::string description) { t_context.field = std::move(description); }
void ErrorObject::set_key(std::string description) { t_context.key = std::move(description); }

void ErrorObject::set_error(int code, std::string text) {
  t_context.error_code = code;
  t_context.error = std::move(text);
}

void ErrorObject::set_file_error(int code, std::string text) {
  t_context.file_error_code = code;
  t_context.file_error = std::move(text);
}

std::string ErrorObject::message_text(int number, std::string_view message) const {
  return substitute(entry(number).text, t_context, message);
}

// The number is looked up here for the text and again in show_as for the title and kind, so an
// unknown number faults before any box appears.
Severity ErrorObject::throw_message(int number, std::string_view message) {
  return show_as(number, substitute(entry(number).text, t_context, message));
}

// The text is shown as given: placeholders are filled by throw_message, not here, so a "%File" in
// a caller's own text would appear literally. The title is never substituted either.
Severity ErrorObject::show_as(int number, std::string text) {
  const CatalogueMessage& m = entry(number);
  Message box{std::string(m.title), std::move(text)};
  switch (m.severity) {
    // No row of the catalogue has these kinds now; one that did would give its result without a
    // box and without moving the count.
    case Severity::Benign:
    case Severity::Cancel:
      return m.severity;
    case Severity::Question:
      box.icon = MessageIcon::Question;
      // Message 40 is the one row that sets with_cancel, and so the one that shows three buttons.
      box.buttons = m.with_cancel ? MessageButtons::YesNoCancel : MessageButtons::YesNo;
      box.default_answer = MessageAnswer::Yes;
      switch (show(std::move(box), number)) {
        case MessageAnswer::Yes: return Severity::Benign;
        // With three buttons, No gives Cancel and Annuleren gives Notify, so the caller can tell
        // them apart. With two buttons a Cancel answer counts as No.
        case MessageAnswer::Cancel: return m.with_cancel ? Severity::Notify : Severity::Cancel;
        default: return Severity::Cancel;
      }
    case Severity::Program:
    case Severity::Fatal:
      box.icon = MessageIcon::Stop;
      box.text = with_procedure(std::move(box.text));
      break;
    case Severity::Notify:
      box.icon = MessageIcon::Exclamation;
      break;
  }
  // There is nothing to choose in these boxes, so the answer is dropped and the row's own severity
  // is the result.
  show(std::move(box), number);
  return m.severity;
}

// In procedure "Facturen", a `what` of "bad index|Plaats: a.cpp, regel 5" gives three lines: the
// sentence with the procedure's name, "bad index" and the place. Any '|' in `what` thus breaks the
// line, which is the form describe_exception delivers.
Severity ErrorObject::report_fault(std::string_view what) {
  std::string text = "Er is een programmafout opgetreden";
  if (!t_context.procedure.empty()) text += " in " + t_context.procedure;
  text += ".|";
  text += what;
  // Number 0 makes last_reported() return 0 although reported_count() has moved.
  show(Message{"Programmafout", std::move(text), MessageIcon::Stop}, 0);
  return Severity::Program;
}

std::uint64_t ErrorObject::reported_count() const { return t_context.reported; }
int ErrorObject::last_reported() const { return t_context.last_reported; }

}  // namespace rt
