/*
 * Declares the warehouse list and form and carries out the deletion of a warehouse. The form hands
 * its delete to delete_warehouse, which reads the warehouse's lines, asks one question, then
 * repeats the check and does the work inside a transaction over MAGAZIJN and REGEL. WarehouseLines
 * carries the findings between these steps, and the small helpers above turn them into messages.
 */
#include "ovcodes/trade/magazijn.h"

#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/windows.h"
#include "runtime/core/errors.h"
#include "runtime/core/messages.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovcodes {

using rt::ui::Align;
using Kind = rt::ui::FormField::Kind;

namespace {

void refuse(const std::string& text) {
  ovlogic::tell(
      {.title = "Fout", .text = text, .icon = rt::MessageIcon::Stop, .buttons = rt::MessageButtons::Ok});
}

// Tells why the warehouse stays, from what its lines say; false when nothing stands in the way.
bool refused_by(const WarehouseLines& lines) {
  // Open documents are tested before stock, so a warehouse with both gets just this message.
  if (lines.open_documents) {
    refuse("Het magazijn kan niet worden verwijderd, er staan nog regels van openstaande documenten op dit magazijn.");
    return true;
  }
  if (lines.stock) {
    refuse("Het magazijn kan niet worden verwijderd, er is nog voorraad aanwezig.");
    return true;
  }
  return false;
}

// Adds that nothing was changed, so a caller must have dropped its work, or failed to commit it,
// before calling this. The reason is passed as a full sentence with its own full stop.
void nothing_changed(const std::string& why) {
  ovlogic::tell({.title = "Magazijn niet verwijderd",
                 .text = why + " Er is niets gewijzigd.",
                 .icon = rt::MessageIcon::Exclamation});
}

}  // namespace

rt::ui::ListDecl magazijn_browse(std::string_view) {
  rt::ui::ListDecl b;
  b.procedure = "BrowseMagazijn";
  b.access = Access::MAGAZIJN;
  b.relate = Relate::MAGAZIJN;
  b.caption = "Magazijnen";
  b.select_caption = "Selecteer een magazijn";
  // The number column's icon value refers to this list: "1" shows the cart, "0" shows none.
  b.icons = {"Icons\\cart.ico"};
  b.columns = {
      // The warehouses whose stock the portal offers show a cart.
      {.header = "Nr.", .field = &MAG.NUMMER, .width = 40, .picture = "@n02b", .align = Align::Center,
       .header_align = Align::Center,
       .icon = rt::ui::bind([] { return std::string(MAG.ONLINE != 0 ? "1" : "0"); }, nullptr)},
      {.header = "Naam", .field = &MAG.NAAM, .width = 80},
  };
  b.orders = {{"Algemeen", &MAG.NummerKey}};
  b.tips = {
      .insert = "Een nieuw magazijn aanmaken",
      .change = "Geselecteerde magazijn wijzigen",
      .remove = "Geselecteerde magazijn verwijderen",
      .view = "Geselecteerde magazijn raadplegen",
      .select = "Kies het geselecteerde magazijn",
      .print = "Afdrukken of exporteren (F5)",
  };
  b.print_key = rt::ui::plain(rt::ui::KeyCode::F5);
  b.right = 13;
  b.keep_sort = false;
  b.form = UpdateMagazijn;
  b.print_options = PresetMagazijn;
  b.reread_after_print = true;
  return b;
}

rt::ui::FormDecl magazijn_form() {
  rt::ui::FormDecl f;
  f.procedure = "UpdateMagazijn";
  f.access = Access::MAGAZIJN;
  f.relate = Relate::MAGAZIJN;
  f.captions = {"Magazijn raadplegen", "Nieuw magazijn aanmaken", "Magazijn wijzigen"};
  f.tabs = {{"Algemeen",
             {
                 rt::ui::spin({.prompt = "Nummer:", .field = &MAG.NUMMER, .picture = "@n02b",
                               .tooltip = "Geef hier het unieke magazijnnummer op", .low = 1, .high = 99}),
                 rt::ui::entry({.prompt = "Naam:", .field = &MAG.NAAM, .width = 30,
                                .tooltip = "Geef hier de naam of omschrijving van het magazijn op"}),
                 rt::ui::check({.prompt = "Reguliere voorraad", .field = &MAG.REGULIER,
                                .tooltip = "Geef aan of het magazijn reguliere handelsvoorraad betreft"}),
                 rt::ui::check({.prompt = "Voorraad online beschikbaar stellen", .field = &MAG.ONLINE}),
             }}};
  // The number is the first control, yet the cursor starts in the name. The control is found by
  // its id, the same text that control_states uses below.
  f.before_show = [](rt::ui::Window& w) { w.select(w.id_of("?MAG:NAAM")); };
  f.list = [] { return magazijn_browse(); };
  // A new warehouse starts out marked as regular stock.
  f.prime = [] { MAG.REGULIER = 1; };
  // A warehouse without a name cannot be told from the others where it is picked.
  f.control_states = [] {
    return std::vector<std::pair<std::string, rt::ui::ControlState>>{{"?MAG:NAAM", {.required = true}}};
  };
  // Replaces the plain delete of the row, which would leave the warehouse's lines out of account.
  f.delete_record = delete_warehouse;
  return f;
}

bool delete_warehouse() {
  const auto warehouse = static_cast<std::uint8_t>(MAG.NUMMER.value());
  WarehouseLines lines;
  // Either half has already told the user why, so the refusal here is silent.
  if (!read_warehouse_lines(warehouse, lines) || refused_by(lines)) return false;
  // One of two questions is asked, never both: booked lines bring the warning about lost history,
  // otherwise the standard message 11 asks for confirmation. Unbooked lines alone take the second
  // path, though they are still detached later.
  if (lines.history) {
    if (!ovlogic::ask({.title = "Doorgaan?",
                       .text = "Als u door gaat is de voorraad historie niet meer toegankelijk.",
                       .icon = rt::MessageIcon::Question}))
      return false;
  } else if (Access::MAGAZIJN->errors().throw_message(11) != rt::Severity::Benign) {
    return false;
  }

  // Begun after the question, so no locks are held while the user makes up their mind.
  rt::Transaction tx({Access::MAGAZIJN, Access::REGEL}, rt::RelationManager::logout_timeout);
  if (tx.status() != rt::data::Status::Ok) {
    // Without a table to blame, the message is reported through MAGAZIJN.
    rt::FileManager& failed = tx.failed_table() != nullptr ? *tx.failed_table() : *Access::MAGAZIJN;
    failed.report_message(27, tx.status(), tx.error_text());
    return false;
  }
  // The lines as they stand now, held by the transaction until it ends: what was booked
  // between the question and here counts. Where there were lines the purge reads them as it
  // goes, and stops at a reason to keep the warehouse; else they are read here.
  if (!lines.any && (!read_warehouse_lines(warehouse, lines) || refused_by(lines))) return false;
  // Tested again and not as an else, because the reading just above may have found lines that were
  // booked during the question; those need detaching too.
  if (lines.any) {
    // Resets and refills the same findings while it goes, so what was read before the question no
    // longer counts.
    const PurgeOutcome purge = clear_warehouse_history(warehouse, &lines);
    if (purge.purge == Purge::Refused) {
      tx.rollback();
      // Called for its message alone; the findings now hold the reason that stopped the purge.
      refused_by(lines);
      return false;
    }
    // The lines detached up to this point are put back before the user reads that nothing changed.
    if (purge.purge == Purge::Cancelled) {
      tx.rollback();
      nothing_changed("Het verwijderen van het magazijn is afgebroken.");
      return false;
    }
    if (purge.purge == Purge::Failed) {
      tx.rollback();
      nothing_changed("Een regel van het magazijn kon niet worden gewijzigd (" + purge.error + ").");
      return false;
    }
  }
  // The relation rules say why when they refuse.
  if (Relate::MAGAZIJN->delete_record(false) != rt::Severity::Benign) return false;
  // Until this succeeds neither the detached lines nor the deleted row are final, so a failed
  // commit is reported as nothing changed.
  if (const rt::data::Status st = tx.commit(); st != rt::data::Status::Ok) {
    nothing_changed("Het verwijderen kon niet worden afgerond (" + tx.error_text() + ").");
    return false;
  }
  return true;
}

}  // namespace ovcodes

void BrowseMagazijn() { ovlogic::run_list(ovcodes::magazijn_browse(), Ovcodes::settings()); }

void UpdateMagazijn() { ovlogic::run_form(ovcodes::magazijn_form(), Ovcodes::settings()); }
