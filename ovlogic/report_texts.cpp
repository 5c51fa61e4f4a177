/*
 * Composes the administration line and the footer line of reports from the session's globals,
 * leaving out parts that are empty.
 */
#include "ovlogic/report_texts.h"

#include <cstdio>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"

namespace Ovlogic {

std::string GETBASISID(std::int16_t year) {
  const int admin = GLO::ADMIN.load();
  if (admin == 0) return {};
  char number[8];
  // Pads to at least three digits: 7 becomes "007", while 1234 keeps all four.
  std::snprintf(number, sizeof number, "%03d", admin);
  std::string line = number;
  if (const std::string name = GLO::ADMINNAME.get(); !name.empty()) line += " - " + name;
  if (year != 0) line += " - boekjaar " + std::to_string(year);
  return line;
}

std::string GETPRINTSTRINGREPORTFOOTER() {
  std::string user = GLO::USERNAME.get();
  // Without a full name the user's code is printed; the "door" part disappears only when both are
  // empty.
  if (user.empty()) user = GLO::USER.get();
  std::string footer = "Afgedrukt";
  if (!user.empty()) footer += " door " + user;
  footer += " met " + std::string(CON::APPLICATIE) + " " + CON::VERSIE.round(2).to_string() +
            std::string(CON::VERSIEEXTENSIE);
  return footer;
}

}  // namespace Ovlogic
