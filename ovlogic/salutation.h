#pragma once
// The salutation of a letter or document for the relation and person the caller has in its
// RELATIE and PERSOON buffers.

#include <string>

namespace Ovlogic {

// "Aanhef man" or "Aanhef vrouw" in the relation's language (by PER:GESLACHT "M" or "V"), then
// the person's infix with a capital first letter and surname, single blanks between: "Geachte
// heer Van Dijk". Any other person (a department, none) gets "Aanhef algemeen" alone. Reads the
// language texts through GETTEKSTTAAL; the buffers stay as they were.
std::string GETAANHEF();

}  // namespace Ovlogic
