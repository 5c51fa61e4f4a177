/*
 * Finds a text by language and key in TLT and adds it there when it is missing. GETTEKSTTAAL works
 * out the default text first, then the language, if need be from the relation, and only then opens
 * the text file, so each early exit can return that default. Both lookups go through a shared
 * record buffer, which is cleared before the key fields are set.
 */
#include "ovlogic/language_texts.h"

#include <utility>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/adopted.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"

namespace ovlogic {

std::string relation_language(std::int32_t relation) {
  rt::FileManager& file = manager_of(Access::RELATIE, REL);
  const rt::OpenGuard use(file, use_silent);
  // A file that does not open gives the same answer as an unknown relation.
  if (!use) return "NL";
  file.buffer().clear();
  REL.NUMMER = relation;
  if (file.try_fetch(REL.NummerKey) != rt::data::Status::Ok) return "NL";
  std::string language(rt::rtrim(REL.TAAL.str()));
  return language.empty() ? "NL" : language;
}

std::string default_language_text(std::string_view key) {
  static constexpr std::pair<std::string_view, std::string_view> defaults[] = {
      {"Voorschotnota", "Voorschotnota"},
      {"Mindering voorschot", "Mindering voorschot"},
      {"Tekst voorschot", "Voorschot op uw order"},
      {"Aanhef man", "Geachte heer"},
      {"Aanhef vrouw", "Geachte mevrouw"},
      {"Aanhef algemeen", "Geachte heer/mevrouw"},
      {"PXO aanmelden", "U bent aangemeld voor onze bestelportal."},
      {"PXO afmelden", "U bent afgemeld voor onze bestelportal."},
  };
  // Case does not matter: "AANHEF MAN" gives "Geachte heer".
  for (const auto& [k, text] : defaults)
    if (rt::compare_nocase(k, key) == 0) return std::string(text);
  return std::string(key);
}

}  // namespace ovlogic

namespace Ovlogic {

std::string GETTEKSTTAAL(std::string_view language, std::string_view key, std::int32_t relation) {
  std::string fallback = ovlogic::default_language_text(key);
  std::string code(rt::rtrim(language));
  if (code.empty()) {
    if (relation == 0) return fallback;
    code = ovlogic::relation_language(relation);
  }
  rt::FileManager& file = ovlogic::manager_of(Access::TAALTEKST, TLT);
  const rt::OpenGuard use(file, ovlogic::use_silent);
  if (!use) return fallback;
  file.buffer().clear();
  TLT.TAAL = code;
  TLT.SLEUTEL = std::string(key);
  // A stored text that is blank comes back empty; the default does not replace it.
  if (file.try_fetch(TLT.TaalKey) == rt::data::Status::Ok) return std::string(rt::rtrim(TLT.TEKST.str()));
  // The language gets the key, with the text it starts with.
  file.buffer().clear();
  // The clear wiped the key fields too, so they are set again.
  TLT.TAAL = code;
  TLT.SLEUTEL = std::string(key);
  TLT.GROOTTE = 255;
  TLT.TEKST = fallback;
  (void)file.try_insert();
  return fallback;
}

}  // namespace Ovlogic
