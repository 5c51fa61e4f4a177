#pragma once
// "Order verwerken": the window in which the user confirms how one sales order is processed
// (dates, packing slip number, parcels, which documents go out and how the delivered lines are
// invoiced), then order processing and, after its commit, the documents: packing slip and its
// copies, the mailed slip, a label per parcel, the invoice finalised and printed, and the
// order's note copied to the invoice. A document that fails is told; the processing stays.
//
// The rules that decide the window's choices are plain functions over its values, so that the
// tests hold them without a screen; the window maps their answer onto its controls.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/core/messages.h"

namespace ovtrade::orders {

// The packing slip number a processing on `date` proposes, from the stored packing slips and
// the setting "EerstePakbon".
struct SlipProposal {
  std::int32_t number = 1;
  std::int32_t lowest = 0;  // the lowest number the entry takes; 0: no bound
  bool editable = false;    // the first slip ever, or the first of a new fiscal year
  rt::DateNum date = 0;     // the date asked, moved up to the last slip's date when before it
  rt::DateNum lowest_date = 0;
  std::int32_t last_number = 0;  // the slip the proposal follows; 0: none
  rt::DateNum last_date = 0;
  // The slip goes into a free number of the previous fiscal year.
  bool previous_year = false;
  std::vector<rt::Message> messages;  // told before the window shows, in order
};
SlipProposal propose_slip_number(rt::DateNum date);

// What the window's rules read of the order, the customer and the user, once.
struct ProcessingFacts {
  bool direct_invoicing_refused = false;  // right 203
  bool production = false;
  bool one_time_debtor = false;
  bool has_note = false;
  // Payment requests are made (GLO:TIKKIEACTIEF, the request procedure there) and the order is in euros.
  bool payment_requests = false;
  std::uint8_t customer_payment_request = 0;  // REL:BetaalverzoekFactuur
  bool previous_year = false;
  std::int32_t last_invoice = 0;
  rt::DateNum last_invoice_date = 0;
  bool sync_invoice_date = true;  // "SyncFactuurDatum"
  std::string first_invoice_address, first_slip_address;
};

// The window's values (its LOC: variables).
struct ProcessingChoices {
  rt::DateNum date = 0, delivery = 0;
  rt::DateNum lowest_date = 0, highest_date = 0;
  rt::DateNum slip_lowest_date = 0;  // LOC:MinDatum: the earliest date the packing slip allows
  std::int16_t parcels = 1;
  std::string parcel_number;
  std::int32_t slip = 0, slip_lowest = 0;
  std::uint8_t print_slip = 1, mail_slip = 0;
  std::string slip_printer, slip_address;
  std::uint8_t slip_layout = 0;
  std::uint8_t print_labels = 1;
  std::uint8_t labels_put_aside = 0;  // the label box's value while the parcels are 0
  std::int16_t parcels_before = 1;
  std::string label_printer;
  std::uint8_t label_layout = 0;
  std::uint8_t collective = 0;
  std::uint8_t copy_note = 0;
  std::uint8_t invoice_now = 0;
  std::uint8_t block = 0;
  std::int32_t invoice = 0, invoice_lowest = 0;
  std::string invoice_printer;
  std::uint8_t invoice_layout = 0;
  std::string output = "P";
  std::string invoice_address;
  std::uint8_t payment_request = 0;
  std::uint8_t mail_client = 0;
  bool new_year_told = false;  // the first invoice of a new year was told
};

// What the rules leave the controls: on (enabled) or shown, by group.
struct ProcessingLooks {
  bool slip_printer = false;      // the slip's printer, its button, its layout
  bool labels_box = false;        // "Verzendetiket(ten) afdrukken"
  bool label_printer = false;     // the label printer, its button, its layout
  bool invoice_now = false;       // "Factuur afdrukken"
  bool collective_shown = true;   // the collective choice, its prompt and "Factuur blokkeren"
  bool collective = true;
  bool block = true;
  bool note = false;
  bool invoice_outputs = false;   // the invoice's printer, button, layout and output
  bool invoice_number = false;
  bool invoice_address = false;
  bool printer_image = false, email_image = false;
  bool payment_shown = false;
  bool slip_address = false;
  bool mail_client = false;
  std::vector<rt::Message> messages;  // told as the rules run, in order
};

// The control rules, run at set-up and after every change: they set the values that follow
// (cleared boxes, a preset address, a corrected date) and answer the controls' states.
ProcessingLooks apply_processing_rules(ProcessingChoices& c, const ProcessingFacts& f);

// Copies the note of order `order` to invoice `invoice` ("VKO" to "VKF"): true when there was
// none or it was copied.
bool copy_order_note(std::int32_t order, std::int32_t invoice);

// After the processing committed: the documents the choices ask for, for the order in the
// VERKOOPORDER buffer, the new packing slip in the VERKOOPPAKBON buffer and the invoice
// `invoice`. Each on its own printer; a document that fails is told and the next follows.
void produce_documents(const ProcessingChoices& c, std::int32_t invoice);

}  // namespace ovtrade::orders

// The window for order `order` (the one in the thread's VERKOOPORDER buffer).
void PresetVerkoopOrder(std::int32_t order);
