#pragma once
// The fixed texts per language (TAALTEKST) that documents and mails print in a customer's
// language: the advance invoices' texts, the salutations and the portal's access mails.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ovlogic {

// The keys every language has, in the order the language form asks for them.
inline constexpr std::array<std::string_view, 8> fixed_text_keys = {
    "Voorschotnota",   "Mindering voorschot", "Tekst voorschot", "Aanhef man",
    "Aanhef vrouw",    "Aanhef algemeen",     "PXO aanmelden",   "PXO afmelden",
};

// The Dutch text a key starts with where a language does not have it yet: the built-in text of
// a fixed key, else the key itself.
std::string default_language_text(std::string_view key);

// The language a relation reads: REL:TAAL, "NL" for a relation without one or one that is not
// found. Leaves RELATIE's buffer and position as it found them.
std::string relation_language(std::int32_t relation);

}  // namespace ovlogic

namespace Ovlogic {

// The text under `key` in `language`, right blanks removed. An empty language with a relation
// means the relation's language ("NL" when it has none). A language that does not have the key
// yet gets it, with the default text, which is returned; an empty language without a relation
// returns the default and stores nothing. Reads and writes on the caller's thread and leaves the
// buffers and positions of TAALTEKST and RELATIE as it found them; a store that cannot be read
// or written gives the default, silently.
std::string GETTEKSTTAAL(std::string_view language, std::string_view key, std::int32_t relation = 0);

}  // namespace Ovlogic
