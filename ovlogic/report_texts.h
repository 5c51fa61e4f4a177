#pragma once
// The texts that every report prints in its page header and footer.

#include <cstdint>
#include <string>

namespace Ovlogic {

// The identification line of the open administration: its number in three digits, " - " and
// its name, and with a fiscal year other than 0 " - boekjaar " and the year:
// "001 - Handelmaatschappij Jansen - boekjaar 2026". Empty when no administration is open.
std::string GETBASISID(std::int16_t year);

// The footer text of every report: "Afgedrukt door " + the signed-on user's name + " met " +
// the program's name and version ("Afgedrukt door Jan Jansen met Ovrim 2.73c"). Without a
// signed-on user the part "door ..." is left out.
std::string GETPRINTSTRINGREPORTFOOTER();

}  // namespace Ovlogic
