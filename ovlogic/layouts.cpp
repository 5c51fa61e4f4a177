#include "ovlogic/layouts.h"

#include <algorithm>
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

// How much higher a portrait page is than a landscape one.
constexpr int height_difference = 190;

// Controls 1 to 35 in turn; the five band rows are 1, 9, 20, 25 and 35.
constexpr std::array<LayoutRowSeed, 35> reminder_rows = {{
    {1, 0, 40, 20, 200, 380, {}, {}, 0, "Kop", 9},
    {1, 2, 0, 0, 0, 0, "Aanmaning", {}, 1, {}, 18, 1},
    {1, 2, 83, 0, 0, 0, "Kopie", {}, 1, {}, 18, 1, 0x808080, 1},
    {1, 1, 22, 96, 46, 154, {}, {}, 0, {}, 10},
    {1, 2, 0, 170, 0, 0, "Kenmerk:"},
    {1, 1, 36, 170, 0, 0, "@s20"},
    {1, 2, 290, 170, 0, 0, "Plaatsnaam,"},
    {1, 1, 340, 170, 0, 0, "@d6-"},
    {2, 0, 0, 0, 80, 380, {}, {}, 0, "Aanhef"},
    {2, 2, 0, 0, 0, 0, "[aanhef]"},
    {2, 2, 0, 20, 0, 0,
     "Uit onze administratie blijkt dat onderstaande facturen nog niet door u zijn voldaan. Wij verzoeken u het "
     "verschuldigde"},
    {2, 2, 0, 30, 0, 0, "bedrag binnen"},
    {2, 1, 45, 30, 0, 0, "@n_8~ dagen~", "C"},
    {2, 2, 79, 30, 0, 0, "aan ons over te maken op rekening ........"},
    {2, 6, 50, 64, 12, 260, {}, {}, 0},
    {2, 2, 70, 66, 0, 30, "Factuur", "R"},
    {2, 2, 130, 66, 0, 30, "Datum", "R"},
    {2, 2, 180, 66, 0, 20, "Oud", "R"},
    {2, 2, 280, 66, 0, 20, "Saldo", "R"},
    {3, 0, 0, 0, 0, 380, {}, {}, 0, "Openstaandeposten", 0, 0, 0, 0, 10},
    {3, 1, 50, 0, 0, 50, "@n_10", "R"},
    {3, 1, 110, 0, 0, 50, "@d6-", "R"},
    {3, 1, 180, 0, 0, 20, "@n_4", "R"},
    {3, 1, 250, 0, 0, 50, "@n-13`2", "R"},
    {4, 0, 0, 0, 100, 380, {}, {}, 0, "Totaal"},
    {4, 5, 260, 0, 0, 40, {}, {}, 0},
    {4, 2, 204, 2, 0, 0, "Totaal"},
    {4, 1, 240, 2, 0, 0, "@s1"},
    {4, 1, 250, 2, 0, 50, "@n-13`2", "R"},
    {4, 5, 260, 12, 0, 40, {}, {}, 0},
    {4, 5, 260, 13, 0, 40, {}, {}, 0},
    {4, 2, 0, 25, 0, 0, "Indien dit bedrag inmiddels aan ons is betaald kunt u deze brief als niet verzonden beschouwen."},
    {4, 2, 0, 50, 0, 0, "Hoogachtend,"},
    {4, 2, 0, 90, 0, 0, "Uw naam"},
    {5, 0, 40, 630, 40, 380, {}, {}, 0, "Staart"},
}};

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

std::optional<std::uint8_t> next_layout_number() {
  rt::FileManager& file = manager_of(Access::LAYOUT, LAY);
  const rt::OpenGuard use(&file, {.report = true, .keep_position = true});
  if (!use) return std::nullopt;
  int highest = 0;
  file.set(&LAY.NummerKey);
  while (file.try_next() == rt::data::Status::Ok) highest = std::max(highest, static_cast<int>(LAY.NUMMER.value()));
  if (highest >= 255) return std::nullopt;
  return static_cast<std::uint8_t>(std::max(highest + 1, first_user_layout));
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
    LYC.BREEDTE = static_cast<std::uint16_t>(layout_page_width(landscape));
    if (file.update() != rt::Severity::Benign) return false;
    last_band = file.position();
  }
  if (!last_band) return true;
  if (file.reget(*last_band) != rt::Severity::Benign) return false;
  LYC.YPOS = static_cast<std::int16_t>(LYC.YPOS.value() + (landscape ? -height_difference : height_difference));
  return file.update() == rt::Severity::Benign;
}

LayoutScale layout_scale(int page_area_width, bool landscape) {
  return {.page_area = page_area_width, .units = layout_page_width(landscape)};
}

namespace {
// a * b / c rounded half away from zero, without overflow for any stored value.
int scaled(int a, int b, int c) {
  if (c == 0) return 0;
  const long long n = static_cast<long long>(a) * b;
  const long long q = (2 * (n < 0 ? -n : n) + c) / (2LL * c);
  return static_cast<int>(n < 0 ? -q : q);
}
}  // namespace

int LayoutScale::to_report(int layout_units) const { return scaled(layout_units, page_area, units); }
int LayoutScale::to_layout(int report_units) const { return scaled(report_units, units, page_area); }

LayoutRowLook layout_row_look(const LayoutRowStyle& row, std::string_view layout_font, int layout_size,
                              std::string_view fallback_font) {
  LayoutRowLook look;
  const std::string_view font = rt::rtrim(row.font);
  const std::string_view head_font = rt::rtrim(layout_font);
  look.font = std::string(!font.empty() ? font : !head_font.empty() ? head_font : fallback_font);
  look.size = row.size != 0 ? row.size : layout_size;
  look.styled = row.bold || row.italic;
  look.bold = row.bold;
  look.italic = row.italic;
  if (row.width != 0) look.width = row.width;
  if (row.height != 0 || row.line) look.height = row.height;
  look.hidden = row.hidden;
  return look;
}

std::span<const LayoutRowSeed> reminder_layout_rows() { return reminder_rows; }

}  // namespace ovlogic
