#include "ovlogic/addresses.h"

#include <string>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/adopted.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"

namespace Ovlogic {

namespace {

// Appends `part` without its surrounding blanks, one blank after what is there already.
void append_word(std::string& out, std::string_view part) {
  while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
  part = rt::rtrim(part);
  if (part.empty()) return;
  if (!out.empty()) out += ' ';
  out += part;
}

// The thread's POSTCODE manager, or one of this library's own over the thread's buffer (a
// thread that the root library gave no managers).
rt::FileManager& postcode_file() {
  if (Access::POSTCODE != nullptr) return *Access::POSTCODE;
  thread_local rt::FileManager own(PST);
  if (rt::ErrorObject* errors = ovlogic::adopted_errors()) own.set_errors(*errors);
  return own;
}

}  // namespace

std::string FORMATADRESREGEL(std::string_view street, std::int32_t number, std::string_view addition) {
  std::string line;
  append_word(line, street);
  if (number != 0) append_word(line, std::to_string(number));
  append_word(line, addition);
  return rt::fit_string(line, 50);
}

std::string GETPLAATSNAAM(std::string_view country, std::int32_t digits) {
  std::string land(rt::rtrim(country));
  if (land.empty()) land = "NL";
  rt::FileManager& file = postcode_file();
  const rt::OpenGuard use(file, ovlogic::use_silent);
  if (!use) return {};
  // The range that starts at or below the number, nearest first; it holds the number when
  // it also ends at or above it (ranges do not overlap).
  rt::View view(file);
  view.order(&PST.CODEKEY);
  view.filter(0, "LAND", rt::data::Condition::Op::Eq, land, true);
  view.filter(0, "CODEVAN", rt::data::Condition::Op::Le, std::int64_t{digits});
  if (view.open() != rt::data::Status::Ok) return {};
  std::string place;
  if (view.last(1) == rt::data::Status::Ok && view.size() == 1) {
    const auto& range = static_cast<const POSTCODE&>(view.row(0));
    if (range.CODETOT.value() >= digits) place = std::string(rt::rtrim(range.PLAATS.str()));
  }
  view.close();
  return place;
}

std::string contact_name(const PERSOON& person) {
  std::string name;
  if (person.GESLACHT.str() == "A") {
    // A department has no first name or infix: its name is the surname field.
    append_word(name, person.NAAM.str());
    return name;
  }
  append_word(name, person.VOORNAAM.str().empty() ? person.VOORLETTERS.str() : person.VOORNAAM.str());
  append_word(name, person.TUSSENVOEGSEL.str());
  append_word(name, person.NAAM.str());
  return name;
}

std::string GETCONTACTPERSOON() { return contact_name(PER); }

std::string contact_list_name(std::string_view surname, std::string_view initials, std::string_view infix) {
  std::string after;
  append_word(after, initials);
  append_word(after, infix);
  std::string name;
  append_word(name, surname);
  if (!after.empty()) name += (name.empty() ? "" : ", ") + after;
  const std::string fitted = rt::fit_string(name, 50);
  return std::string(rt::rtrim(fitted));
}

}  // namespace Ovlogic

namespace ovlogic {

std::int32_t postcode_digits(std::string_view postcode) {
  std::int32_t value = 0;
  std::size_t i = 0;
  while (i < postcode.size() && postcode[i] == ' ') ++i;
  for (; i < postcode.size() && postcode[i] >= '0' && postcode[i] <= '9' && value < 100'000'000; ++i)
    value = value * 10 + (postcode[i] - '0');
  return value;
}

std::string postcode_picture(std::string_view country) { return country == "NL" ? "@K#### ^^Kb" : "@s7"; }

}  // namespace ovlogic
