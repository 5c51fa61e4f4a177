#include "ovadmin/session/system_layouts.h"

#include <array>
#include <string>

#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/windows.h"
#include "runtime/core/messages.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/status.h"

namespace ovadmin {

namespace {

// The numbers the new-administration wizard writes into the layout settings, with the kinds
// the preferences' lookups ask for.
constexpr std::array<SystemLayout, 10> layouts = {{
    {1, "R", "Rekeningoverzicht"},
    {3, "A", "Prijsaanvraag"},
    {4, "I", "Inkooporder"},
    {5, "O", "Offerte"},
    {6, "B", "Orderbevestiging"},
    {7, "P", "Pakbon"},
    {8, "V", "Verzendetiket"},
    {9, "F", "Factuur"},
    {10, "E", "Artikeletiket"},
    {12, "C", "Afroepcontract"},
}};

}  // namespace

std::span<const SystemLayout> system_layouts() { return layouts; }

bool add_missing_system_layouts() {
  rt::FileManager& file = *Access::LAYOUT;
  const rt::OpenGuard use(&file, {.report = true, .keep_position = true});
  if (!use) return false;
  for (const SystemLayout& l : layouts) {
    LAY.clear();
    LAY.NUMMER = l.number;
    const rt::data::Status st = file.try_fetch(LAY.NummerKey);
    if (st == rt::data::Status::Ok) continue;
    if (st != rt::data::Status::NoRecord) {
      file.report(rt::FileManager::Operation::Read, st);
      return false;
    }
    LAY.clear();
    LAY.NUMMER = l.number;
    LAY.SOORT = l.kind;
    LAY.OMSCHRIJVING = l.description;
    LAY.DOCUMENT = l.description;
    LAY.SYSTEEM = 1;
    LAY.FONT = "Arial";
    LAY.FONTSIZE = 9;
    if (file.insert() != rt::Severity::Benign) return false;
  }
  return true;
}

}  // namespace ovadmin

namespace ovadmin {

namespace {

// One row of the reminder layout; what it does not name stays empty or 0.
struct ReminderRow {
  std::uint8_t band, type;
  std::int16_t x, y;
  std::uint16_t height, width;
  std::string_view text = {};
  std::string_view align = {};
  std::uint8_t transparent = 1;
  std::string_view description = {};
  std::uint8_t font_size = 0;
  std::uint8_t bold = 0;
  std::int32_t colour = 0;
  std::uint8_t hidden = 0;
  std::uint16_t band_editor_height = 0;
};

// Controls 1 to 35 in turn; the five band rows are 1, 9, 20, 25 and 35.
constexpr std::array<ReminderRow, 35> reminder_rows = {{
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

void add_reminder_layout() {
  rt::FileManager& layouts = *Access::LAYOUT;
  const rt::OpenGuard use(&layouts, {.report = true, .keep_position = true});
  if (!use) return;
  LAY.clear();
  LAY.NUMMER = 2;
  if (layouts.try_fetch(LAY.NummerKey) != rt::data::Status::NoRecord) return;
  LAY.clear();
  LAY.NUMMER = 2;
  LAY.OMSCHRIJVING = "Aanmaning";
  LAY.SOORT = "M";
  LAY.SYSTEEM = 1;
  LAY.FONT = "Arial";
  LAY.FONTSIZE = 9;
  if (layouts.try_insert() != rt::data::Status::Ok) return;

  rt::FileManager& controls = *Access::LAYOUTCONTROL;
  const rt::OpenGuard use_controls(&controls, {.report = true, .keep_position = true});
  if (!use_controls) return;
  std::uint16_t number = 0;
  for (const ReminderRow& r : reminder_rows) {
    LYC.clear();
    LYC.LAYOUT = 2;
    LYC.CONTROL = ++number;
    LYC.SYSTEM = 1;
    LYC.BAND = r.band;
    LYC.TYPE = r.type;
    LYC.XPOS = r.x;
    LYC.YPOS = r.y;
    LYC.HOOGTE = r.height;
    LYC.BREEDTE = r.width;
    LYC.TEKST = r.text;
    LYC.UITLIJNING = r.align;
    LYC.TRANSPARANT = r.transparent;
    LYC.OMSCHRIJVING = r.description;
    LYC.FONTSIZE = r.font_size;
    LYC.FONTBOLD = r.bold;
    LYC.FONTCOLOR = r.colour;
    LYC.HIDE = r.hidden;
    LYC.BANDEDITORHOOGTE = r.band_editor_height;
    const rt::data::Status st = controls.try_insert();
    if (st != rt::data::Status::Ok)
      ovlogic::tell({.title = "Fout",
                     .text = "Foutcode: " + std::to_string(static_cast<int>(st)) + " " +
                             std::string(rt::data::status_text(st)),
                     .icon = rt::MessageIcon::Stop});
  }
}

}  // namespace ovadmin
