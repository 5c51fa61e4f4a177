#pragma once
// Text as the banks' payment files take it: only the letters, digits and the few signs of the
// Latin set that every bank in the euro area reads (a-z, A-Z, 0-9, / - ? : ( ) . , ' + and the
// blank). A name or place typed with accents still reaches the bank readable.

#include <string>
#include <string_view>

namespace ovlogic {

// `utf8` in that set: an accented letter becomes its base letter ("é" "e", "Ł" "L"), a ligature
// its two letters ("ß" "ss", "Æ" "AE", "ĳ" "ij"), any other character a blank. Nothing is cut.
std::string bank_latin(std::string_view utf8);

}  // namespace ovlogic
