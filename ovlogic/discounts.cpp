/*
 * Derives the display pictures of relation numbers and discounts from settings.
 */
#include "ovlogic/discounts.h"

#include <exception>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovlogic/settings.h"
#include "runtime/ui/window.h"

namespace Ovlogic {

std::string relation_number_picture(std::int64_t positions) {
  // A relation number is a LONG: nine digits always fit.
  if (positions < 1 || positions > 9) positions = 8;
  // 6 positions give "@n_6b"; 0 or 12 give "@n_8b".
  return "@n_" + std::to_string(positions) + "b";
}

std::string SETRELATIENUMMERSTRING() {
  std::int64_t positions = 0;
  // std::stoll throws on text that is no number or is too large; positions then stays 0, which
  // relation_number_picture turns into 8.
  try {
    positions = std::stoll(GETBASISVAR(GLO::ADMIN.load(), "PositiesRelatie", "0"));
  } catch (const std::exception&) {
  }
  return relation_number_picture(positions);
}

std::string discount_picture() { return GLO::DECIMALEKORTING.load() == 1 ? "@n7.2~%~b" : "@n4~%~b"; }

void WIJZIGINVOERKORTING(rt::ui::Window& window, rt::ui::ControlId control) {
  window.set_picture(control, discount_picture());
}

}  // namespace Ovlogic
