/*
 * Checks values typed on forms before they are stored, tests whether a folder can be written to,
 * and keeps the signed-on user's reminder list up to date. A value check normalises its input,
 * lets a blank or zero value pass, and returns a ValueCheck whose Dutch text the form can show.
 * check_relation_field chooses the check by which buffer field it is handed, and
 * relation_field_refusal reduces that result to text. The REL, PER, AFL and ACT buffers are read
 * directly, so the caller must have filled them first. UPDATECRMQUEUE changes the shared list
 * GLO::HERINNERING under one mutex.
 */
#include "ovlogic/checks.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/bank_checks.h"
#include "ovlogic/lookups.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"

namespace ovlogic {

namespace {

// Compares plain ASCII ranges, so the outcome does not depend on the locale and bytes of 128 and
// up are never digits or letters.
bool digit_char(char c) { return c >= '0' && c <= '9'; }
bool letter_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The cast matters: char may be signed, and std::toupper is undefined for negative values other
// than EOF.
char upper_char(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

ValueCheck refusal(std::string text) { return {ValueCheck::Level::Refusal, std::move(text)}; }
ValueCheck warning(std::string text) { return {ValueCheck::Level::Warning, std::move(text)}; }

// Returns its own string rather than a view, so the result outlives the argument. Text of blanks
// only becomes empty, which the callers take as "nothing entered".
std::string stripped(std::string_view s) {
  const std::string_view t = rt::rtrim(s);
  const std::size_t start = t.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(t.substr(start));
}

// Case and surrounding blanks do not matter, so " nl" counts. A blank country is not Dutch here,
// so check_postcode and check_kvk then pass the value, whereas check_vat_number takes a blank
// country as NL.
bool dutch(std::string_view country) {
  const std::string c = stripped(country);
  return c.size() == 2 && upper_char(c[0]) == 'N' && upper_char(c[1]) == 'L';
}

// The forms of the VAT numbers of the EU's countries (and the United Kingdom's) after their
// country letters: 9 a digit, A a letter, X a letter or digit, anything else itself. Greece
// writes EL in front.
struct VatForm {
  std::string_view country;
  // Nine places because RO has nine lengths. Countries with fewer forms leave empty entries at the
  // end, which check_vat_number has to skip. The first entry must be filled, since the refusal
  // builds its example from it.
  std::array<std::string_view, 9> forms;
};

constexpr std::array<VatForm, 29> vat_forms{{
    {"AT", {"U99999999"}},
    {"BE", {"0999999999", "1999999999"}},
    {"BG", {"999999999", "9999999999"}},
    {"CY", {"99999999A"}},
    {"CZ", {"99999999", "999999999", "9999999999"}},
    {"DE", {"999999999"}},
    {"DK", {"99999999"}},
    {"EE", {"999999999"}},
    {"EL", {"999999999"}},
    {"ES", {"X9999999X"}},
    {"FI", {"99999999"}},
    {"FR", {"XX999999999"}},
    {"GB", {"999999999", "999999999999"}},
    {"HR", {"99999999999"}},
    {"HU", {"99999999"}},
    {"IE", {"9X99999A", "9X99999AA"}},
    {"IT", {"99999999999"}},
    {"LT", {"999999999", "999999999999"}},
    {"LU", {"99999999"}},
    {"LV", {"99999999999"}},
    {"MT", {"99999999"}},
    {"NL", {"999999999B99"}},
    {"PL", {"9999999999"}},
    {"PT", {"999999999"}},
    {"RO", {"99", "999", "9999", "99999", "999999", "9999999", "99999999", "999999999", "9999999999"}},
    {"SE", {"999999999999"}},
    {"SI", {"99999999"}},
    {"SK", {"9999999999"}},
    {"XI", {"999999999", "999999999999"}},
}};

// The lengths must be equal, so a country that allows several lengths needs a form for each. Since
// 9, A and X are placeholders, a form cannot demand one of those characters literally; others,
// such as the B in the Dutch form, must match exactly and in capitals.
bool fits(std::string_view value, std::string_view form) {
  if (value.size() != form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const char c = value[i];
    switch (form[i]) {
      case '9': if (!digit_char(c)) return false; break;
      case 'A': if (!letter_char(c)) return false; break;
      case 'X': if (!digit_char(c) && !letter_char(c)) return false; break;
      default: if (c != form[i]) return false;
    }
  }
  return true;
}

// A number of the form, to show the user: digits counted from 1, letters A.
std::string example_of(std::string_view form) {
  std::string out;
  int digit = 1;
  for (char f : form) {
    // The counter wraps through 0 after 9 and skips the letters: 999999999B99 becomes
    // 123456789B01. An X is shown as a digit, which it also accepts.
    if (f == '9' || f == 'X') out += static_cast<char>('0' + digit++ % 10);
    else out += f == 'A' ? 'A' : f;
  }
  return out;
}

// The Dutch checksums: the older numbers' eleven test over the nine digits (weights 9 to 2,
// the last digit the remainder), and the modulo-97 test of the newer ones over the whole
// number, letters counted from A = 10 as in an IBAN.
bool dutch_vat_checksum(std::string_view digits12) {
  // Expects a number that already fits the Dutch form, as the characters are used as digits
  // without a test. For 123456782B01 the weighted sum is 9+16+21+24+25+24+21+16 = 156, and 156 %
  // 11 = 2 equals the ninth digit, so it passes.
  int sum = 0;
  for (int i = 0; i < 8; ++i) sum += (digits12[static_cast<std::size_t>(i)] - '0') * (9 - i);
  if (sum % 11 != 10 && sum % 11 == digits12[8] - '0') return true;
  // The remainder is taken at every character, so the long number never has to fit in an int. A
  // letter stands for two digits (N is 23, L is 21, B is 11), hence the factor 100 instead of 10.
  int rest = 0;
  const std::string whole = "NL" + std::string(digits12);
  for (char c : whole) {
    if (digit_char(c)) rest = (rest * 10 + (c - '0')) % 97;
    else rest = (rest * 100 + (c - 'A' + 10)) % 97;
  }
  return rest == 1;
}

// Takes one trimmed, non-empty address and returns either a refusal or a sound result, never a
// warning. The @ is counted first, so that the split into name and domain below is unambiguous.
ValueCheck check_one_email(std::string_view address) {
  const std::string shown(address);
  const std::size_t at = address.find('@');
  if (at == std::string_view::npos)
    return refusal("Het e-mailadres " + shown + " mist de @ (naam@domein.nl).");
  if (address.find('@', at + 1) != std::string_view::npos)
    return refusal("Het e-mailadres " + shown + " bevat meer dan één @.");
  // The cast keeps bytes of 128 and up from turning negative and being taken for control
  // characters, so accented letters pass this test.
  for (char c : address)
    if (c == ' ' || c == '<' || c == '>' || c == '(' || c == ')' || c == '[' || c == ']' || c == '\\' ||
        c == '"' || c == ':' || static_cast<unsigned char>(c) < 32)
      return refusal("Het e-mailadres " + shown + " bevat een teken dat er niet in mag: '" + std::string(1, c) + "'.");
  const std::string_view local = address.substr(0, at);
  const std::string_view domain = address.substr(at + 1);
  if (local.empty()) return refusal("Het e-mailadres " + shown + " heeft geen naam voor de @.");
  // front() and back() need a non-empty name, so the test for an empty one must stay before this.
  if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos)
    return refusal("In het e-mailadres " + shown + " staat een punt aan het begin, aan het eind of dubbel.");
  const std::string no_domain = "Het e-mailadres " + shown + " heeft na de @ geen volledig domein (zoals domein.nl).";
  if (domain.empty() || domain.find('.') == std::string_view::npos) return refusal(no_domain);
  // Walks the domain label by label: "mail.domein.nl" gives "mail", "domein", "nl". A doubled dot
  // or one at either end gives an empty label and is refused.
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = domain.find('.', start);
    const std::string_view label = domain.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // The empty test comes first because front() and back() are undefined on an empty label. 63 is
    // the longest label DNS allows.
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return refusal(no_domain);
    for (char c : label)
      if (!digit_char(c) && !letter_char(c) && c != '-' && static_cast<unsigned char>(c) < 128) return refusal(no_domain);
    if (dot == std::string_view::npos) {
      // The last part names the top-level domain: letters (or an internationalised "xn--").
      const bool letters = label.size() >= 2 && std::all_of(label.begin(), label.end(), [](char c) {
                             return letter_char(c) || static_cast<unsigned char>(c) >= 128;
                           });
      if (!letters && !label.starts_with("xn--")) return refusal(no_domain);
      break;
    }
    start = dot + 1;
  }
  return {};
}

}  // namespace

void tell_warning(const ValueCheck& check) {
  if (!check.warned()) return;
  rt::message_service()->show({.title = "Let op",
                               .text = check.text,
                               .icon = rt::MessageIcon::Exclamation,
                               .buttons = rt::MessageButtons::Ok});
}

// A blank postcode or a country other than NL passes. The blanks are taken out to test the
// characters, while the text as typed decides whether a blank stood in the right place.
ValueCheck check_postcode(std::string_view country, std::string_view postcode) {
  const std::string code = stripped(postcode);
  if (code.empty() || !dutch(country)) return {};
  std::string packed;
  for (char c : code)
    if (c != ' ') packed += upper_char(c);
  // The size test comes first and guards the indexing. Six characters packed and at most seven
  // typed leave room for one blank, which must be at index 4: "1234 AB" passes, "123 4AB" does
  // not.
  const bool sound = packed.size() == 6 && packed[0] >= '1' && packed[0] <= '9' &&
                     std::all_of(packed.begin() + 1, packed.begin() + 4, digit_char) && letter_char(packed[4]) &&
                     letter_char(packed[5]) && code.size() <= 7 && (code.size() == 6 || code[4] == ' ');
  if (sound) return {};
  return refusal("De postcode " + code + " is geen Nederlandse postcode: vier cijfers en twee letters, zoals 1234 AB.");
}

// Works on the number in capitals without blanks, dots and hyphens, finds the country, then tests
// the form and, for NL, the digits. Messages show the number as it was typed.
ValueCheck check_vat_number(std::string_view country, std::string_view number) {
  std::string packed;
  for (char c : number)
    if (c != ' ' && c != '.' && c != '-') packed += upper_char(c);
  if (packed.empty()) return {};
  std::string land;
  std::string rest = packed;
  // Two leading letters are taken as the country and win over the relation's own country.
  // "NL123456782B01" is split into NL and 123456782B01; without the letters, the country argument
  // decides.
  if (packed.size() >= 2 && letter_char(packed[0]) && letter_char(packed[1])) {
    land = packed.substr(0, 2);
    rest = packed.substr(2);
  } else {
    land = stripped(country);
    for (char& c : land) c = upper_char(c);
    if (land.empty()) land = "NL";
  }
  // The table lists Greece under EL, while a relation's country or a typed prefix may say GR.
  if (land == "GR") land = "EL";
  const auto known = std::find_if(vat_forms.begin(), vat_forms.end(), [&](const VatForm& f) { return f.country == land; });
  if (known == vat_forms.end()) return {};
  const std::string shown = stripped(number);
  // Without the test for empty forms, a bare "NL" would leave an empty rest that fits the unused
  // entries of the table, and would pass.
  const bool fitting = std::any_of(known->forms.begin(), known->forms.end(),
                                   [&](std::string_view form) { return !form.empty() && fits(rest, form); });
  if (!fitting)
    return refusal("Het btw-nummer " + shown + " heeft niet de vorm van een btw-nummer van " + land + ", zoals " +
                   land + example_of(known->forms.front()) + ".");
  // Only reached when the rest fits the form, which gives dutch_vat_checksum the twelve characters
  // it indexes.
  if (land == "NL" && !dutch_vat_checksum(rest))
    return warning("Het btw-nummer " + shown +
                   " lijkt niet te kloppen: de controle van de cijfers faalt. Controleer het nummer (VIES).");
  return {};
}

ValueCheck check_email(std::string_view addresses) {
  const std::string whole = stripped(addresses);
  if (whole.empty()) return {};
  std::size_t start = 0;
  // The bound includes the size itself: after a separator at the end, start equals the size, and
  // substr there still gives a valid empty part.
  while (start <= whole.size()) {
    const std::size_t end = whole.find_first_of(";,", start);
    const std::string one = stripped(std::string_view(whole).substr(start, end == std::string::npos ? std::string::npos : end - start));
    // A separator at the end or doubled leaves nothing to check there.
    if (!one.empty())
      if (ValueCheck c = check_one_email(one); c.refused()) return c;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

// The separators are looked for before the address check, so that a list gets the message about
// lists instead of one about a second @.
ValueCheck check_single_email(std::string_view address) {
  const std::string one = stripped(address);
  if (one.empty()) return {};
  if (one.find_first_of(";,") != std::string::npos)
    return refusal("Vul hier één e-mailadres in, geen lijst: " + one + ".");
  return check_one_email(one);
}

// Refuses only when the group exists and its kind differs from the relation's; a blank kind or an
// unknown group passes.
ValueCheck check_relation_group(std::string_view relation_kind, std::int32_t group) {
  const std::string want = stripped(relation_kind);
  if (group == 0 || want.empty()) return {};
  const std::optional<std::string> kind = group_kind(group);
  if (!kind || rt::compare_nocase(*kind, want) == 0) return {};
  const auto word = [](std::string_view k) -> std::string {
    // front() is undefined on an empty text, so an empty kind is replaced by a blank and falls to
    // the default word.
    switch (k.empty() ? ' ' : upper_char(k.front())) {
      case 'D': return "debiteurengroep";
      case 'C': return "crediteurengroep";
      case 'P': return "prospectgroep";
      case 'A': return "artikelgroep";
      default: return "groep van een andere soort";
    }
  };
  return refusal("Groep " + std::to_string(group) + " is een " + word(*kind) + "; kies een " + word(want) + ".");
}

// Fields are recognised by address, not by name or content. The argument must therefore be the
// field in the buffer itself; a copy or a field of a cloned record matches nothing and comes back
// as sound.
ValueCheck check_relation_field(const rt::FieldBase& field) {
  const std::string country = REL.LAND.str();
  if (&field == &REL.IBAN) return check_iban(REL.IBAN.str());
  if (&field == &REL.POSTCODE || &field == &REL.POSTCODE2) {
    const std::string_view code = field.get_text();
    // substr(4) is valid here because starts_with has shown that there are at least four
    // characters.
    if (code.starts_with("0000") && rt::rtrim(code.substr(4)).empty()) return {};
    return check_postcode(country, code);
  }
  if (&field == &REL.BTWREGNR) return check_vat_number(country, REL.BTWREGNR.str());
  if (&field == &REL.EMAIL) return check_email(REL.EMAIL.str());
  if (&field == &PER.EMAIL) return check_email(PER.EMAIL.str());
  if (&field == &PER.EMAILPRIVE) return check_email(PER.EMAILPRIVE.str());
  if (&field == &AFL.EMAIL) return check_email(AFL.EMAIL.str());
  // A delivery address is judged by its own country, not by the one of the relation read above.
  if (&field == &AFL.POSTCODE) return check_postcode(AFL.LAND.str(), AFL.POSTCODE.get_text());
  if (&field == &REL.KVK) return check_kvk(country, REL.KVK.value());
  if (&field == &REL.GROEP) return check_relation_group(REL.SOORT.str(), static_cast<std::int32_t>(REL.GROEP.value()));
  return {};
}

// A warning gives an empty text here, just as a sound value does. A form that wants to show
// warnings has to call check_relation_field and tell_warning itself.
std::string relation_field_refusal(const rt::FieldBase& field) {
  const ValueCheck c = check_relation_field(field);
  return c.refused() ? c.text : std::string();
}

// Looks the relation up twice, first of any kind and then as "C", and refuses only when the first
// finds it and the second does not.
ValueCheck check_supplier(std::int32_t relation) {
  if (relation == 0 || !relation_name(relation) || relation_name(relation, "C")) return {};
  return refusal("Relatie " + std::to_string(relation) + " is geen crediteur; kies een leverancier.");
}

ValueCheck check_kvk(std::string_view country, std::int64_t number) {
  if (number == 0 || !dutch(country)) return {};
  // As a number the value has lost its leading zero, so the lower bound of 1000000 stands for
  // 01000000: 1234567 passes as 01234567, while 999999 and negative numbers are refused.
  if (number >= 1000000 && number <= 99999999) return {};
  return refusal("Het KvK-nummer " + std::to_string(number) + " heeft geen acht cijfers.");
}

}  // namespace ovlogic

namespace Ovlogic {

namespace {

constexpr rt::TimeNum hundredths_per_minute = 6000;
constexpr rt::TimeNum hundredths_per_day = 24 * 60 * hundredths_per_minute;

// The list's rows are replaced as a whole (remove, then add); one writer at a time keeps two
// writers from interleaving those steps.
std::mutex g_reminder_writer;

// Judges the activity in the ACT buffer, so that must hold the activity meant. The user name is
// compared without regard to case.
bool has_reminder() {
  return ACT.HERINNERING.value() != 0 && ACT.VOLTOOID.value() == 0 &&
         rt::compare_nocase(ACT.GEBRUIKER.str(), GLO::USER.get()) == 0;
}

// Builds the row from the ACT buffer and does not set GEOPEND; UPDATECRMQUEUE does so where the
// shown state must survive.
ovbase::Reminder reminder_of_buffer() {
  ovbase::Reminder r;
  r.NUMMER = static_cast<std::int32_t>(ACT.NUMMER.value());
  r.ONDERWERP = ACT.ONDERWERP.str();
  r.DATUMSTART = ACT.DATUMSTART;
  r.TIJDSTART = ACT.TIJDSTART;
  // Hundredths since midnight of the start, then back by the minutes, across days if need be.
  const std::int64_t start = ACT.TIJDSTART != 0 ? ACT.TIJDSTART - 1 : 0;
  // Computed in 64 bits and allowed to go negative. A start at 00:10 (60000) with 30 minutes gives
  // -120000; the loop adds a day of 8640000, giving 8520000, which is 23:40 on the day before.
  std::int64_t moment = start - static_cast<std::int64_t>(ACT.MINUTEN.value()) * hundredths_per_minute;
  std::int64_t day = r.DATUMSTART;
  while (moment < 0) {
    moment += hundredths_per_day;
    --day;
  }
  day += moment / hundredths_per_day;
  moment %= hundredths_per_day;
  // A day that ends at or before 0, as with an activity without a start date, is stored as 0, no
  // date.
  r.DATUM = day > 0 ? static_cast<rt::DateNum>(day) : 0;
  // Stored times count from 1, with 0 meaning no time, so the 1 taken off the start is put back;
  // midnight becomes 1.
  r.TIJD = static_cast<rt::TimeNum>(moment + 1);
  return r;
}

}  // namespace

// Tries an actual write rather than reading permissions. Errors go into ec or the stream state,
// and the caller learns of them through the return value.
std::uint8_t CHECKDIR(std::string_view folder, std::uint8_t create) {
  const std::string name(rt::rtrim(folder));
  if (name.empty()) return 1;
  const std::filesystem::path path(name);
  std::error_code ec;
  // The outcome is not looked at here, because the is_directory test that follows covers both a
  // failed creation and a name that belongs to a file.
  if (create == 1) std::filesystem::create_directories(path, ec);
  if (!std::filesystem::is_directory(path, ec)) return 1;
  // Whether a file can be made there, with a name no other caller uses at the same time.
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path probe =
      path / (".ovrim-probe-" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) +
              "-" + std::to_string(counter++));
  bool writable = false;
  {
    // The inner block closes the stream before the probe is removed, since Windows does not
    // normally delete a file that is still open. The flush makes a failed write show up now
    // instead of at closing, where it would go unnoticed.
    std::ofstream out(probe, std::ios::binary | std::ios::trunc);
    writable = static_cast<bool>(out << 'x') && static_cast<bool>(out.flush());
  }
  std::filesystem::remove(probe, ec);
  return writable ? 0 : 1;
}

void FOUTIEVEINVOER(std::string_view message) {
  rt::message_service()->show({.title = "Foutieve invoer",
                               .text = std::string(message),
                               .icon = rt::MessageIcon::Exclamation,
                               .buttons = rt::MessageButtons::Ok});
}

// Removes the activity's row in every mode and then adds a fresh one if needed, so repeated calls
// leave no duplicates. Modes outside 1 to 3 do nothing.
void UPDATECRMQUEUE(std::uint8_t mode) {
  if (mode < 1 || mode > 3) return;
  const std::int32_t number = static_cast<std::int32_t>(ACT.NUMMER.value());
  // Taken before the rows are read, so that no other call can change the shown state between
  // reading it and putting it back.
  std::lock_guard lock(g_reminder_writer);
  // Must be read before the removal, which discards the row holding it. It stays 0 when the
  // activity had no reminder yet.
  std::uint8_t shown = 0;
  for (const ovbase::Reminder& r : GLO::HERINNERING.rows())
    if (r.NUMMER == number) shown = r.GEOPEND;
  GLO::HERINNERING.remove_if([number](const ovbase::Reminder& r) { return r.NUMMER == number; });
  // Leaving after the removal is what deletes a reminder: in mode 3, and in modes 1 and 2 when the
  // activity was completed, switched off or given to another user.
  if (mode == 3 || !has_reminder()) return;
  ovbase::Reminder r = reminder_of_buffer();
  if (mode == 2) r.GEOPEND = shown;
  GLO::HERINNERING.add(std::move(r));
}

}  // namespace Ovlogic
