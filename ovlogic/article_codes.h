#pragma once
// The check of an article code that the article windows ask when a code is typed: its length
// as the administration wants it and, for a new article, that no other article has it.
//
// The administration's settings "PositiesArtikel" (1 to 14; another value or none: any length
// up to the field's 14) and "PositiesArtikelVar" ("1": the code may be shorter) decide the
// length. Trailing blanks do not count. The texts, each one line of at most 80 characters:
//   "U bent verplicht een artikelcode op te geven."
//   "De artikelcode moet uit <n> posities bestaan."
//   "De artikelcode mag uit maximaal <n> posities bestaan."
//   "Er bestaat al een artikel met de code <code>."

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/ui/event.h"

namespace rt::ui {
class Window;
}

namespace ovlogic {

// Why `code` is no acceptable article code, by its length alone; empty when it is one.
std::string article_code_length_fault(std::string_view code, int positions, bool variable);

// Why the code in the calling thread's ARTIKEL buffer is not acceptable, empty when it is. A
// stored article with the code counts against it, unless the article is not new and that
// stored article is the record the thread's article manager last read (a form on its own
// article). The buffer and the manager's position are left as they were.
std::string article_code_fault(bool new_article);

}  // namespace ovlogic

namespace Ovlogic {

// The fault of the code in the ARTIKEL buffer (see article_code_fault, the article taken as
// not new), empty when acceptable. Silent.
std::string CHECKARTIKELCODE(std::int32_t control);

// The same, and a fault is told to the user as a wrong entry and the focus put on `control`
// of `window`.
std::string CHECKARTIKELCODE(rt::ui::Window& window, rt::ui::ControlId control);

}  // namespace Ovlogic
