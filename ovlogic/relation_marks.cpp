/*
 * Supplies the label tags and region codes for relations, from the session's globals, the user's
 * rights and the workstation's preferences. GETRAYONVERKOPER depends on the REL buffer when the
 * preset does not apply, so the caller must have loaded the relation first.
 */
#include "ovlogic/relation_marks.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"

namespace ovlogic {

std::vector<std::string> relation_label_icons() {
  return {"Icons\\tag_purple.ico", "Icons\\tag_blue.ico",   "Icons\\tag_green.ico",
          "Icons\\tag_yellow.ico", "Icons\\tag_orange.ico", "Icons\\tag_red.ico"};
}

// Out-of-range labels become 0, which also keeps relation_label_text from indexing TEKSTLABEL
// outside 1 to 6.
int relation_label_icon(int label) { return label >= 1 && label <= 6 ? label : 0; }

std::string relation_label_text(int label) {
  return relation_label_icon(label) != 0 ? GLO::TEKSTLABEL[label].get() : std::string();
}

bool held_to_own_region() {
  constexpr std::int16_t own_orders_and_invoices = 257;
  // An answer of 0 for this right means the user is held.
  return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), own_orders_and_invoices) == 0;
}

// Copied into a string because the view must not outlive the value it looks at; a one-character
// code gives one character.
std::string own_region() { return std::string(std::string_view(GLO::USER.get()).substr(0, 2)); }

}  // namespace ovlogic

namespace Ovlogic {

std::string GETRAYONVERKOPER() {
  const std::string file = CON::VOORKEUREN.get();
  if (!file.empty()) {
    const rt::IniFile ini{std::filesystem::path(file)};
    if (ovlogic::setting_integer(ovlogic::read_appset(ini, "PresetUser", {}), 0, 1) == 1) return ovlogic::own_region();
  }
  return std::string(rt::rtrim(REL.RAYON.str()));
}

}  // namespace Ovlogic
