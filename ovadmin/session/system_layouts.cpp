/*
 * Seeds the layout tables: one function adds the missing header rows from a fixed list, the other
 * adds layout 2 and then its control rows. Both work through the shared record buffers, filling
 * the number, fetching by key and inserting only when the fetch answers that there is no record. A
 * row that is already there is therefore never overwritten, and calling either function again adds
 * no second copy. Open guards hold the tables for the length of a call and ask for the caller's
 * position to be kept.
 */
#include "ovadmin/session/system_layouts.h"

#include <array>
#include <string>

#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/layouts.h"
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
    // Only "no record" proves that the number is free. After another status it is unknown whether
    // the row exists, so the error is reported and the loop stops.
    if (st != rt::data::Status::NoRecord) {
      file.report(rt::FileManager::Operation::Read, st);
      return false;
    }
    // The fetch worked on this same buffer, so the new row is built up from blank again.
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


}  // namespace

void add_reminder_layout() {
  rt::FileManager& layouts = *Access::LAYOUT;
  const rt::OpenGuard use(&layouts, {.report = true, .keep_position = true});
  if (!use) return;
  LAY.clear();
  LAY.NUMMER = 2;
  // Ends here both when layout 2 is found and when reading fails.
  if (layouts.try_fetch(LAY.NummerKey) != rt::data::Status::NoRecord) return;
  LAY.clear();
  LAY.NUMMER = 2;
  LAY.OMSCHRIJVING = "Aanmaning";
  LAY.SOORT = "M";
  LAY.SYSTEEM = 1;
  LAY.FONT = "Arial";
  LAY.FONTSIZE = 9;
  // The header goes in first, so without it no control rows are written.
  if (layouts.try_insert() != rt::data::Status::Ok) return;

  rt::FileManager& controls = *Access::LAYOUTCONTROL;
  const rt::OpenGuard use_controls(&controls, {.report = true, .keep_position = true});
  if (!use_controls) return;
  std::uint16_t number = 0;
  for (const ovlogic::LayoutRowSeed& r : ovlogic::reminder_layout_rows()) {
    LYC.clear();
    LYC.LAYOUT = 2;
    // Numbers follow the order of the seed rows from 1. A row that fails to insert still uses up
    // its number.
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
    // A failed control is shown to the user and the loop goes on with the next one.
    if (st != rt::data::Status::Ok)
      ovlogic::tell({.title = "Fout",
                     .text = "Foutcode: " + std::to_string(static_cast<int>(st)) + " " +
                             std::string(rt::data::status_text(st)),
                     .icon = rt::MessageIcon::Stop});
  }
}

}  // namespace ovadmin
