#include "ovadmin/session/system_layouts.h"

#include <array>

#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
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
