#include "ovlogic/layouts.h"

#include <array>
#include <optional>

#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"

namespace ovlogic {

namespace {

constexpr std::array<LayoutKind, 12> kinds = {{
    {"R", "Rekeningoverzicht", "Rekeningoverzicht"},
    {"M", "Aanmaning", "Aanmaning"},
    {"O", "Offerte", "Offerte"},
    {"B", "Orderbevestiging", "Orderbevestiging"},
    {"P", "Pakbon", "Pakbon"},
    {"F", "Factuur", "Factuur"},
    {"A", "Aanvraag", "Prijsaanvraag"},
    {"I", "Inkooporder", "Inkooporder"},
    {"V", "Verzendetiket", "Verzendetiket"},
    {"E", "Artikeletiket", "Artikeletiket"},
    {"W", "Werkbon", "Werkbon"},
    {"C", "Afroepcontract", "Afroepcontract"},
}};

// The page area's width in each orientation, and how much higher a portrait page is.
constexpr int portrait_width = 380;
constexpr int landscape_width = 570;
constexpr int height_difference = 190;

}  // namespace

std::span<const LayoutKind> layout_kinds() { return kinds; }

std::string_view layout_kind_text(std::string_view letter) {
  for (const LayoutKind& k : kinds)
    if (k.letter == letter) return k.column_text;
  return {};
}

std::string layout_kind_choices() {
  std::string out;
  for (const LayoutKind& k : kinds) {
    if (!out.empty()) out += '|';
    out += std::string(k.list_name) + "|#" + std::string(k.letter);
  }
  return out;
}

std::uint8_t proposed_layout_number(std::uint8_t highest_seen) {
  const auto next = static_cast<std::uint8_t>(highest_seen + 1);
  return next < first_user_layout ? static_cast<std::uint8_t>(first_user_layout) : next;
}

bool turn_layout_bands(std::uint8_t layout, bool landscape) {
  rt::FileManager& file = manager_of(Access::LAYOUTCONTROL, LYC);
  const rt::OpenGuard use(&file, {.report = true, .keep_position = true});
  if (!use) return false;
  LYC.clear();
  LYC.LAYOUT = layout;
  file.set_from(LYC.LayoutKey);
  std::optional<rt::RecordPosition> last_band;
  while (file.try_next() == rt::data::Status::Ok && LYC.LAYOUT == layout) {
    if (LYC.TYPE != 0) continue;
    LYC.BREEDTE = landscape ? landscape_width : portrait_width;
    if (file.update() != rt::Severity::Benign) return false;
    last_band = file.position();
  }
  if (!last_band) return true;
  if (file.reget(*last_band) != rt::Severity::Benign) return false;
  LYC.YPOS = static_cast<std::int16_t>(LYC.YPOS.value() + (landscape ? -height_difference : height_difference));
  return file.update() == rt::Severity::Benign;
}

}  // namespace ovlogic
