/*
 * Checks the article code in the thread's ART buffer and returns the message for the user, or an
 * empty text. The length rule comes first, from two settings of the administration, and only a
 * code that passes it is looked up in the table. Both CHECKARTIKELCODE forms use the same check;
 * the one with a window also reports the fault and moves the focus.
 */
#include "ovlogic/article_codes.h"

#include <exception>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/adopted.h"
#include "ovlogic/checks.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/window.h"

namespace ovlogic {

namespace {

constexpr int code_size = 14;  // ART:Code

int setting_number(std::string_view key) {
  try {
    return std::stoi(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key, "0"));
  } catch (const std::exception&) {
    // std::stoi throws on text without a number and on one too large for an int. Either counts as
    // 0, which sets no length rule.
    return 0;
  }
}

// The thread's article manager, or one of this library's own over the same buffer (a thread
// that the root library gave no managers).
rt::FileManager& article_manager() {
  if (Access::ARTIKEL != nullptr) return *Access::ARTIKEL;
  thread_local rt::FileManager own(ART);
  if (rt::ErrorObject* errors = adopted_errors()) own.set_errors(*errors);
  return own;
}

// Whether another stored article than the one the manager last read has `code`.
bool code_taken(std::string_view code, bool new_article) {
  rt::FileManager& file = article_manager();
  const rt::OpenGuard use(file, use_silent);
  if (!use) return false;  // an unreadable table is the insert's to report
  // The row must be noted before the fetch, which moves the manager's position. A new article has
  // no row yet, so 0 stands in for it.
  const rt::data::RowId own = new_article ? 0 : file.position().row;
  file.buffer().clear();
  ART.CODE = code;
  if (file.try_fetch(ART.CodeKey) != rt::data::Status::Ok) return false;
  return file.position().row != own;
}

}  // namespace

std::string article_code_length_fault(std::string_view code, int positions, bool variable) {
  code = rt::rtrim(code);
  if (code.empty()) return "U bent verplicht een artikelcode op te geven.";
  // Outside 1 to 14 any length passes, but an empty code has already been refused above.
  if (positions < 1 || positions > code_size) return {};
  const auto length = static_cast<int>(rt::char_count(code));
  if (variable) {
    if (length > positions)
      return "De artikelcode mag uit maximaal " + std::to_string(positions) + " posities bestaan.";
  } else if (length != positions) {
    return "De artikelcode moet uit " + std::to_string(positions) + " posities bestaan.";
  }
  return {};
}

std::string article_code_fault(bool new_article) {
  // The code is copied because code_taken clears the ART buffer; a view into it would lose its
  // text before the search and the message.
  const std::string code(rt::rtrim(ART.CODE.str()));
  std::string fault = article_code_length_fault(code, setting_number("PositiesArtikel"),
                                                setting_number("PositiesArtikelVar") == 1);
  if (fault.empty() && code_taken(code, new_article)) fault = "Er bestaat al een artikel met de code " + code + ".";
  return fault;
}

}  // namespace ovlogic

namespace Ovlogic {

std::string CHECKARTIKELCODE(std::int32_t /*control*/) { return ovlogic::article_code_fault(false); }

std::string CHECKARTIKELCODE(rt::ui::Window& window, rt::ui::ControlId control) {
  std::string fault = ovlogic::article_code_fault(false);
  if (!fault.empty()) {
    // The message comes before the focus change, so the user returns to the field to correct it.
    FOUTIEVEINVOER(fault);
    window.select(control);
  }
  return fault;
}

}  // namespace Ovlogic
