/*
 * Builds a salutation from the shared PER and REL buffers: the sex code picks one of three
 * language texts, and the name is joined on for the two personal ones.
 */
#include "ovlogic/salutation.h"

#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/language_texts.h"
#include "runtime/core/text.h"

namespace Ovlogic {

namespace {

}  // namespace

std::string GETAANHEF() {
  const std::string sex(rt::upper(rt::stripped(PER.GESLACHT.get_text())));
  const auto relation = static_cast<std::int32_t>(REL.NUMMER.value());
  if (sex != "M" && sex != "V") return GETTEKSTTAAL({}, "Aanhef algemeen", relation);
  std::string text = GETTEKSTTAAL({}, sex == "V" ? "Aanhef vrouw" : "Aanhef man", relation);
  std::string infix = rt::stripped(PER.TUSSENVOEGSEL.get_text());
  // Only the first character is raised: "van der" becomes "Van der".
  if (!infix.empty()) infix = rt::upper(infix.substr(0, 1)) + infix.substr(1);
  for (const std::string& part : {infix, rt::stripped(PER.NAAM.get_text())})
    if (!part.empty()) text += " " + part;
  return text;
}

}  // namespace Ovlogic
