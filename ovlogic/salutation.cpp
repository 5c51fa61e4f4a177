#include "ovlogic/salutation.h"

#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/language_texts.h"
#include "runtime/core/text.h"

namespace Ovlogic {

namespace {

std::string trimmed_both(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace

std::string GETAANHEF() {
  const std::string sex(rt::upper(trimmed_both(PER.GESLACHT.get_text())));
  const auto relation = static_cast<std::int32_t>(REL.NUMMER.value());
  if (sex != "M" && sex != "V") return GETTEKSTTAAL({}, "Aanhef algemeen", relation);
  std::string text = GETTEKSTTAAL({}, sex == "V" ? "Aanhef vrouw" : "Aanhef man", relation);
  std::string infix = trimmed_both(PER.TUSSENVOEGSEL.get_text());
  if (!infix.empty()) infix = rt::upper(infix.substr(0, 1)) + infix.substr(1);
  for (const std::string& part : {infix, trimmed_both(PER.NAAM.get_text())})
    if (!part.empty()) text += " " + part;
  return text;
}

}  // namespace Ovlogic
