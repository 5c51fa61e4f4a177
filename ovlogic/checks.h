#pragma once
// Small checks and helpers that many windows call: whether a folder is usable, the notice of
// a wrong entry, the signed-on user's CRM reminder list, and the checks of the values a Dutch
// office types on every form that holds them (postcode, VAT number, e-mail, KvK number).

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {
class FieldBase;
}

namespace ovlogic {

// What the check of a typed value says. A refusal: the value cannot be right and is not
// stored. A warning: the value may be right after all (a checksum a number the authority
// issued may not follow), so the user is told and it stays. Nothing: the value is sound, or
// blank (none of these values is required), or of a form the check does not know.
struct ValueCheck {
  enum class Level : std::uint8_t { Sound, Warning, Refusal };
  Level level = Level::Sound;
  std::string text;  // Dutch, names the value and says what is wrong with it

  bool refused() const { return level == Level::Refusal; }
  bool warned() const { return level == Level::Warning; }
};

// Tells the user a warning ("Let op", exclamation, OK) and returns when it has been read;
// a refusal or a sound value says nothing (a form shows a refusal where it refuses).
void tell_warning(const ValueCheck& check);

// A Dutch postcode (country "NL", as the entry's picture has it) is four digits, the first not 0, and two letters,
// with or without a blank between them; small letters pass (the entry makes capitals). Other
// countries' postcodes are not checked.
ValueCheck check_postcode(std::string_view country, std::string_view postcode);

// A VAT number with its country letters in front, or digits only, when `country` (the
// relation's) says whose number it is. Blanks and dots between the characters are left out.
// The number must have the form its country gives it within the EU (NL: NL, nine digits, B,
// two digits); a Dutch number whose digits pass neither the eleven test nor the modulo-97 test
// is a warning. A country without a known form is not checked.
ValueCheck check_vat_number(std::string_view country, std::string_view number);

// One e-mail address, or several separated by ";" or ",", each as local@domain.tld: one "@",
// no blanks, a domain of at least two parts, the last of letters only.
ValueCheck check_email(std::string_view addresses);
// One address only, where a mail goes out from it (a sender): a list is refused.
ValueCheck check_single_email(std::string_view address);

// A Dutch Chamber of Commerce number has eight digits, written with its leading zero where it
// has one; the registers issue none below 01000000, so a shorter number is refused. 0 is none.
// Numbers of other countries' registers are not checked.
ValueCheck check_kvk(std::string_view country, std::int64_t number);

// A relation's group is one of its own kind ("D" debtor groups for a debtor, "C" creditor
// groups for a creditor, "P" for a prospect). 0 and a group that does not exist pass: whether
// it must exist is the table's rule.
ValueCheck check_relation_group(std::string_view relation_kind, std::int32_t group);

// The check of a field of the RELATIE, PERSOON or AFLEVERADRES buffer that holds one of the
// values above (IBAN, postcode, VAT number, e-mail address, KvK number, group), with the
// country of its own record and the relation's kind; any other field is sound. A relation's
// postcode of only zeros passes: the relation form stores it blank. Every form of relations,
// their persons and their delivery addresses asks this.
ValueCheck check_relation_field(const rt::FieldBase& field);
// The same check as a form's field rule: the refusal's text, or empty where the value may stand.
std::string relation_field_refusal(const rt::FieldBase& field);

// The supplier of a purchase price is a creditor. 0 and a relation that does not exist pass:
// the form's lookup finds those.
ValueCheck check_supplier(std::int32_t relation);

}  // namespace ovlogic

namespace Ovlogic {

// Whether `folder` can hold the program's files: 0 when it exists (made, with the folders
// above it, when `create` is 1) and a file can be written in it; nonzero when not, and for an
// empty name. Silent.
std::uint8_t CHECKDIR(std::string_view folder, std::uint8_t create);

// Tells the user that an entry is wrong ("Foutieve invoer", exclamation, OK) and returns when
// it has been read.
void FOUTIEVEINVOER(std::string_view message);

// Keeps the process-wide reminder list GLO::HERINNERING in step with the activity in the
// calling thread's ACTIVITEIT buffer. Mode 1 adds its reminder (or renews the one there is),
// mode 2 renews it keeping whether it has been shown, mode 3 removes it. An activity has a
// reminder when its reminder switch is on, it is not completed and it is the signed-on
// user's; the reminder falls its minutes before the activity starts (at midnight when it has
// no start time). Modes 1 and 2 remove the reminder of an activity that no longer has one.
void UPDATECRMQUEUE(std::uint8_t mode);

}  // namespace Ovlogic
