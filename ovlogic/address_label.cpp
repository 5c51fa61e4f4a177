/*
 * Builds a relation's printable address block from the row in the global REL buffer, reading
 * delivery address, person and country rows into their own buffers as needed. GETADRESLABEL makes
 * sure REL holds the relation, then label_of_buffer picks the attention line and the address and
 * collects the lines in a Block. A failed open or read of the relation or delivery address gives
 * an empty label, while a failed person lookup only drops the attention line and a failed country
 * lookup prints the code.
 */
#include "ovlogic/address_label.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/addresses.h"
#include "ovlogic/adopted.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"

namespace ovlogic {

namespace {

using rt::data::Status;

// The name of a country code, the code itself where LAND has no name for it.
std::string country_name(const std::string& code) {
  rt::FileManager& file = manager_of(Access::LAND, LND);
  const rt::OpenGuard use(file, use_silent);
  if (!use) return code;
  LND.clear();
  LND.CODE = code;
  if (file.try_fetch(LND.CodeKey) != Status::Ok) return code;
  const std::string name = rt::stripped(LND.NAAM.str());
  // A LAND row with a blank name counts as no name too, so the country line never disappears here.
  return name.empty() ? code : name;
}

// The person's name when the person belongs to `relation`; empty otherwise.
std::string person_of(std::int32_t relation, std::int32_t person) {
  // Contact "0" and a relation without a default contact end here, before any file is opened.
  if (person <= 0) return {};
  rt::FileManager& file = manager_of(Access::PERSOON, PER);
  const rt::OpenGuard use(file, use_silent);
  if (!use) return {};
  PER.clear();
  PER.NUMMER = person;
  // The lookup is by person number alone, so the relation is compared afterwards; a number of
  // another relation's contact prints no name.
  if (file.try_fetch(PER.NummerKey) != Status::Ok || PER.RELATIE.value() != relation) return {};
  return rt::stripped(Ovlogic::GETCONTACTPERSOON());
}

// False for an empty string, so a blank contact never reaches std::stol; a sign or an inner blank
// also gives false.
bool only_digits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The address block's lines from its parts; blank parts leave no line.
struct Block {
  std::vector<std::string> lines;
  void add(std::string line) {
    line = rt::stripped(line);
    if (!line.empty()) lines.push_back(std::move(line));
  }
  void add_place(std::string_view postcode, std::string_view place) {
    const std::string p = rt::stripped(postcode), q = rt::stripped(place);
    // Two blanks between postcode and place, as the postal services ask.
    add(p.empty() ? q : q.empty() ? p : p + "  " + q);
  }
  void add_country(std::string_view code) {
    const std::string c = rt::stripped(code);
    // Case is ignored, so "nl" counts as home when the own country is "NL"; a blank code is taken
    // as home as well.
    if (!c.empty() && rt::compare_nocase(c, own_country()) != 0) add(country_name(c));
  }
  std::string text() const {
    std::string out;
    for (const std::string& l : lines) {
      if (!out.empty()) out += '\n';
      out += l;
    }
    return out;
  }
};

// The label of the relation in the RELATIE buffer.
std::string label_of_buffer(std::string_view kind, std::int32_t address, std::string_view contact) {
  const std::int32_t relation = static_cast<std::int32_t>(REL.NUMMER.value());
  const std::string how = rt::stripped(contact);
  std::string attention;
  if (how == "S") {
    attention = person_of(relation, static_cast<std::int32_t>(REL.CONTACTPERSOON.value()));
  } else if (how == "A") {
    attention = rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "ContactPersoonFactuur"));
  } else if (only_digits(how) && how.size() <= 9) {
    // Nine digits give at most 999999999, which fits std::int32_t, so neither std::stol nor the
    // cast can overflow. A longer number leaves the attention line out.
    attention = person_of(relation, static_cast<std::int32_t>(std::stol(how)));
  }

  Block b;
  if (address != 0) {
    rt::FileManager& file = manager_of(Access::AFLEVERADRES, AFL);
    const rt::OpenGuard use(file, use_silent);
    if (!use) return {};
    AFL.clear();
    AFL.RELATIE = relation;
    AFL.NUMMER = address;
    // Without this delivery address the label is empty rather than falling back on the relation's
    // own address.
    if (file.try_fetch(AFL.RelatieKey) != Status::Ok) return {};
    b.add(rt::stripped(AFL.NAAM.str()).empty() ? REL.NAAM.str() : AFL.NAAM.str());
    b.add(AFL.NAAMEXTRA.str());
    // Tested before the prefix goes on, because "t.a.v. " alone is not blank and add would keep
    // it.
    if (!attention.empty()) b.add("t.a.v. " + attention);
    b.add(Ovlogic::FORMATADRESREGEL(AFL.ADRES.str(), static_cast<std::int32_t>(AFL.HUISNUMMER.value()),
                                    AFL.TOEVOEGING.str()));
    b.add_place(AFL.POSTCODE.str(), AFL.PLAATS.str());
    b.add_country(AFL.LAND.str());
    return b.text();
  }

  b.add(REL.NAAM.str());
  b.add(REL.NAAMEXTRA.str());
  if (!attention.empty()) b.add("t.a.v. " + attention);
  const std::string k = rt::stripped(kind);
  // One filled field is enough for the postal address: with only PLAATS2 set, the label prints
  // that place and no street. The addition TOEVOEGING2 does not count.
  const bool postal = k == "P" && !(rt::stripped(REL.ADRES2.str()).empty() && REL.HUISNUMMER2.value() == 0 &&
                                    rt::stripped(REL.POSTCODE2.str()).empty() && rt::stripped(REL.PLAATS2.str()).empty());
  if (postal) {
    b.add(Ovlogic::FORMATADRESREGEL(REL.ADRES2.str(), static_cast<std::int32_t>(REL.HUISNUMMER2.value()),
                                    REL.TOEVOEGING2.str()));
    b.add_place(REL.POSTCODE2.str(), REL.PLAATS2.str());
  } else {
    b.add(Ovlogic::FORMATADRESREGEL(REL.ADRES.str(), static_cast<std::int32_t>(REL.HUISNUMMER.value()),
                                    REL.TOEVOEGING.str()));
    b.add_place(REL.POSTCODE.str(), REL.PLAATS.str());
  }
  b.add_country(REL.LAND.str());
  if (k.empty() || k == "T") {
    if (!rt::stripped(REL.TELEFOON.str()).empty()) b.add("Tel: " + REL.TELEFOON.str());
    if (!rt::stripped(REL.EMAIL.str()).empty()) b.add("E-mail: " + REL.EMAIL.str());
  }
  return b.text();
}

}  // namespace

}  // namespace ovlogic

namespace Ovlogic {

std::string GETADRESLABEL(std::int32_t relation, std::string_view kind, std::int32_t address, std::string_view contact) {
  // Must come before the buffer test, since a REL buffer with number 0 would match relation 0.
  if (relation == 0) return {};
  if (REL.NUMMER.value() == relation) return ovlogic::label_of_buffer(kind, address, contact);
  rt::FileManager& file = ovlogic::manager_of(Access::RELATIE, REL);
  const rt::OpenGuard use(file, ovlogic::use_silent);
  if (!use) return {};
  REL.clear();
  REL.NUMMER = relation;
  if (file.try_fetch(REL.NummerKey) != rt::data::Status::Ok) return {};
  // The label is complete before `use` is destroyed, as the return value is made first.
  return ovlogic::label_of_buffer(kind, address, contact);
}

}  // namespace Ovlogic
