#pragma once
// The warehouses (MAGAZIJN): their list, which is also the warehouse lookup of the other
// libraries, their form, their print options window and their report; and the purge of a
// warehouse's stock history that lets a warehouse with booked lines be deleted. Each window
// takes its request from GLOBALREQUEST and answers in GLOBALRESPONSE (see ovlogic/windows.h).
//
// A warehouse goes whole or not at all: one question, then one transaction that checks the
// stock again, detaches every line of the warehouse behind a progress window and deletes the
// warehouse. "Annuleren" or any failure on the way rolls all of it back.

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::ui {
struct FormDecl;
struct ListDecl;
struct PrintOptionsDecl;
}  // namespace rt::ui

namespace ovlogic {
struct TableReport;
}

namespace ovcodes {

// The declarations of the windows and the report, on the calling thread's buffer and managers.
rt::ui::ListDecl magazijn_browse(std::string_view argument = {});
rt::ui::FormDecl magazijn_form();
rt::ui::PrintOptionsDecl magazijn_preset();
ovlogic::TableReport magazijn_report();

// What the document lines of a warehouse say about deleting it.
struct WarehouseLines {
  bool any = false;       // a line carries the warehouse
  bool history = false;   // a line was booked in it
  bool stock = false;     // an article's booked lines do not balance to 0
  bool open_documents = false;  // an unbooked line of a document still open carries it
};
// Reads the lines of `warehouse` along the warehouse key; false when they cannot be read (the
// user has been told).
bool read_warehouse_lines(std::uint8_t warehouse, WarehouseLines& out);

// Detaches every line of `warehouse` behind the progress window, inside the transaction the
// caller has begun. With `check` each line is first read as read_warehouse_lines reads it,
// into `check`, and the run stops as Refused where the lines say the warehouse stays (stock,
// or a line of an open document): the check inside the transaction, without a reading of its
// own.
enum class Purge : std::uint8_t { Done, Cancelled, Failed, Refused };
struct PurgeOutcome {
  Purge purge = Purge::Done;
  std::string error;  // Failed: the store's reason
};
PurgeOutcome clear_warehouse_history(std::uint8_t warehouse, WarehouseLines* check = nullptr);

// Deletes the warehouse in the buffer as one whole (see above); true when it is gone.
bool delete_warehouse();
}  // namespace ovcodes

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseMagazijn();
// The form: insert (1), change (2), delete (3), view (6).
void UpdateMagazijn();
// The print options window of the warehouses.
void PresetMagazijn();
// The report of all warehouses: "E" into a spreadsheet, anything else printed.
void ReportMagazijn(std::string_view output);
// Detaches every document line of `warehouse` from it: inside the caller's transaction when
// one is active (the caller keeps or drops the work), else in one of its own, kept whole or
// not at all.
void ProcessClearMagazijnHistorie(std::uint8_t warehouse);
