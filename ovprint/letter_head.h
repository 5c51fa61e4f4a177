#pragma once
// The head of the letters to a relation about what it owes: the reminder and the account
// statement. Both choose the contact on the address the same way and greet the person they
// choose; they differ in the contact of last resort and in the salutation's wording.

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::report {
class PrintJob;
}

namespace ovprint {

enum class LetterKind : std::uint8_t {
  Reminder,   // "Geachte mevrouw Van Dijk," / "Geachte meneer Jansen," / "Geachte relatie,"
  Statement,  // "Geachte mevrouw Van Dijk," / "Geachte heer Jansen," / "Geachte relatie,"
};

struct LetterHead {
  // The contact on the address label: the relation's reminder contact, else its invoice
  // contact, else "A" (the administration's attention text) when "ContactPersoonFactuur" is
  // set, else "0" none (the reminder) or "S" the relation's default contact (the statement).
  std::string contact;
  std::string address;     // the postal address label with that contact
  std::string salutation;  // empty unless asked for
};

// The head for the relation in the thread's RELATIE buffer. `greet`: the layout left the
// salutation control at "[aanhef]", so the person is read and greeted: the reminder contact,
// else the invoice contact, else (the contact not being "A") the general contact person; a
// person who is not there, or none, is "Geachte relatie,". The PERSOON buffer holds the person.
LetterHead letter_head(LetterKind kind, bool greet);

// The salutation for the person in the PERSOON buffer, `found` false for none.
std::string salutation(LetterKind kind, bool found);

// Prints the letter head band once per letter, however often it is asked.
class LetterHeadBand {
 public:
  explicit LetterHeadBand(std::string_view band) : band_(band) {}
  void print(rt::report::PrintJob& job);
  bool printed() const { return printed_; }

 private:
  std::string band_;
  bool printed_ = false;
};

}  // namespace ovprint
