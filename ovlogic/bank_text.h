#pragma once
// Text as the banks' payment files take it: only the letters, digits and the few signs of the
// Latin set that every bank in the euro area reads (a-z, A-Z, 0-9, / - ? : ( ) . , ' + and the
// blank). A name or place typed with accents still reaches the bank readable.

#include <string>
#include <string_view>

namespace ovlogic {

// `utf8` in that set: an accented letter becomes its base letter ("é" "e", "Ł" "L"), a ligature
// or a letter written with two its two letters ("ß" "ss", "Æ" "AE", "ĳ" "ij", "Þ" "TH"), any
// other character a blank. A byte that is no UTF-8 is read as code page 1252, as the stored
// texts are. Trailing blanks are removed (a field ends there or is padded); nothing else is cut.
std::string bank_latin(std::string_view utf8);

}  // namespace ovlogic
